/*
 * Binds the picture export form to the dialog's public members and keeps the numbers in range on
 * the way in and out. The form factory gives the controls their ids, DoDataExchange moves values
 * between those ids and the members, OnInitDialog sets the ranges of the spins, and OnOK clamps
 * what was typed. The caller must set the members before the dialog runs, since the ranges are
 * worked out once, at opening.
 */
#include "UI/PictureExportDlg.h"

#include "Mac/MacMFC/Dialogs/DataExchange.h"

#include "ui_PictureExportDlg.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>

#include <algorithm>

namespace qv {

CPictureExportDlg::CPictureExportDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CPictureExportDlg>([this](Ui::CPictureExportDlg& ui, QVQtDialog*) {
        // A spin and its edit need an id each: the number is exchanged through the edit, while the
        // spin is wrapped for its range and position.
        SetControlID(ui.spinBoxResolution, IDC_RESOLUTION_SPIN, 0);
        SetControlID(ui.spinBoxResolution->GetBuddyEdit(), IDC_RESOLUTION_EDIT, 0);
        SetControlID(ui.spinBoxFirstPage, IDC_FIRST_SPIN, 0);
        SetControlID(ui.spinBoxFirstPage->GetBuddyEdit(), IDC_FIRST_EDIT, 0);
        SetControlID(ui.spinBoxLastPage, IDC_LAST_SPIN, 0);
        SetControlID(ui.spinBoxLastPage->GetBuddyEdit(), IDC_LAST_EDIT, 0);
        SetControlID(ui.checkBoxSelection, IDC_SELECTION_CHECK, 0);
        // The page range means nothing for the selection's one picture.
        QObject::connect(ui.checkBoxSelection, &QCheckBox::toggled, ui.spinBoxFirstPage,
                         [pFirst = ui.spinBoxFirstPage, pLast = ui.spinBoxLastPage](bool bOnly) {
                             pFirst->setEnabled(!bOnly);
                             pLast->setEnabled(!bOnly);
                         });
    });
}

CPictureExportDlg::~CPictureExportDlg()
{
    // The wrappers of the spins' edits hang below the spin members: they go
    // while those still exist.
    DestroyWindow();
}

void CPictureExportDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_TextInt(pDX, IDC_RESOLUTION_EDIT, m_nDpi);
    DDX_TextInt(pDX, IDC_FIRST_EDIT, m_nFirstPage);
    DDX_TextInt(pDX, IDC_LAST_EDIT, m_nLastPage);
    DDX_Control(pDX, IDC_RESOLUTION_SPIN, m_spinResolution);
    DDX_Control(pDX, IDC_FIRST_SPIN, m_spinFirst);
    DDX_Control(pDX, IDC_LAST_SPIN, m_spinLast);
    DDX_Check(pDX, IDC_SELECTION_CHECK, m_bOnlySelection);
}

BOOL CPictureExportDlg::OnInitDialog()
{
    // Drops a preset choice before the base call loads the check box, which is disabled below and
    // could not be unchecked by the user.
    if (!m_bHasSelection)
        m_bOnlySelection = FALSE;
    if (!CDialog::OnInitDialog())
        return FALSE;
    // A page count of zero or less counts as one page, because std::clamp needs a lower bound that
    // is not above the upper one.
    const int nPages = std::max(1, m_nPageCount);
    const struct {
        CSpinButtonCtrl& spin;
        int nEdit;
        int nMin;
        int nMax;
        int nValue;
    } kPictureSpins[] = {{m_spinResolution, IDC_RESOLUTION_EDIT, kMinDpi, kMaxDpi, m_nDpi},
                         {m_spinFirst, IDC_FIRST_EDIT, 1, nPages, m_nFirstPage},
                         {m_spinLast, IDC_LAST_EDIT, 1, nPages, m_nLastPage}};
    for (const auto& entry : kPictureSpins) {
        entry.spin.SetRange(short(entry.nMin), short(entry.nMax));
        entry.spin.SetBuddy(GetDlgItem(entry.nEdit));
        // A preset outside the range is shown at its nearest end: first page 7 of a 4-page score
        // shows 4.
        entry.spin.SetPos(std::clamp(entry.nValue, entry.nMin, entry.nMax));
    }
    GetDlgItem(IDC_SELECTION_CHECK)->EnableWindow(m_bHasSelection ? TRUE : FALSE);
    return TRUE;
}

void CPictureExportDlg::OnOK()
{
    // The base call comes first because it reads the controls into the members; clamping before it
    // would be overwritten by the typed text.
    CDialog::OnOK();
    const int nPages = std::max(1, m_nPageCount);
    m_nDpi = std::clamp(m_nDpi, kMinDpi, kMaxDpi);
    m_nFirstPage = std::clamp(m_nFirstPage, 1, nPages);
    // The first page must already be clamped here, as it is the lower bound: with 5 pages, first 4
    // and last 2, the last page becomes 4.
    m_nLastPage = std::clamp(m_nLastPage, m_nFirstPage, nPages);
    m_bOnlySelection = m_bHasSelection && m_bOnlySelection ? TRUE : FALSE;
}

} // namespace qv
