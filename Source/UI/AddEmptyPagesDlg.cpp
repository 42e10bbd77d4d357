#include "UI/AddEmptyPagesDlg.h"

#include "Mac/MacMFC/Dialogs/DataExchange.h"

#include "ui_AddEmptyPagesDlg.h"

#include <QtWidgets/QLineEdit>

#include <algorithm>

namespace qv {

CAddEmptyPagesDlg::CAddEmptyPagesDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CAddEmptyPagesDlg>([this](Ui::CAddEmptyPagesDlg& ui, QVQtDialog*) {
        SetControlID(ui.spinBoxNSystems, IDC_SYSTEMS_SPIN, 0);
        SetControlID(ui.spinBoxNSystems->GetBuddyEdit(), IDC_SYSTEMS_EDIT, 0);
        SetControlID(ui.spinBoxNMeasures, IDC_MEASURES_SPIN, 0);
        SetControlID(ui.spinBoxNMeasures->GetBuddyEdit(), IDC_MEASURES_EDIT, 0);
    });
}

CAddEmptyPagesDlg::~CAddEmptyPagesDlg()
{
    // The wrappers of the spins' edits hang below the spin members: they go
    // while those still exist.
    DestroyWindow();
}

void CAddEmptyPagesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_TextInt(pDX, IDC_SYSTEMS_EDIT, m_nSystems);
    DDX_TextInt(pDX, IDC_MEASURES_EDIT, m_nMeasures);
    DDX_Control(pDX, IDC_SYSTEMS_SPIN, m_spinSystems);
    DDX_Control(pDX, IDC_MEASURES_SPIN, m_spinMeasures);
}

BOOL CAddEmptyPagesDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    const struct {
        CSpinButtonCtrl& spin;
        int nEdit;
        int nMax;
        int nValue;
    } kAddPagesSpins[] = {{m_spinSystems, IDC_SYSTEMS_EDIT, kMaxSystems, m_nSystems},
                          {m_spinMeasures, IDC_MEASURES_EDIT, kMaxMeasures, m_nMeasures}};
    for (const auto& entry : kAddPagesSpins) {
        entry.spin.SetRange(1, short(entry.nMax));
        entry.spin.SetBuddy(GetDlgItem(entry.nEdit));
        // The spin box is all the user sees of the number: a preset outside
        // the range shows, and comes back, as the nearest end of the range.
        entry.spin.SetPos(std::clamp(entry.nValue, 1, entry.nMax));
    }
    return TRUE;
}

} // namespace qv
