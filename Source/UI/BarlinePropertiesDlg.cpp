/*
 * Moves the barline fields into the controls and back, and greys out the choices the opener has
 * ruled out. The enabling flags are read once, while the dialog opens, so they must be set before
 * it runs.
 */
#include "UI/BarlinePropertiesDlg.h"

#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

#include "ui_BarlinePropertiesDlg.h"

namespace qv {

CBarlinePropertiesDlg::CBarlinePropertiesDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CBarlinePropertiesDlg>([](Ui::CBarlinePropertiesDlg& ui, QVQtDialog*) {
        SetControlID(ui.check1, IDC_INVISIBLE, 0);
        SetControlID(ui.combo6, IDC_PAGE_LAYOUT, 0);
        SetControlID(ui.static1, IDC_REPEAT_LABEL, 0);
        SetControlID(ui.combo2, IDC_REPEAT, 0);
        SetControlID(ui.static2, IDC_PLAYBACK_LABEL, 0);
        SetControlID(ui.combo1, IDC_PLAYBACK, 0);
        SetControlID(ui.static3, IDC_PLAYBACK_HINT, 0);
        SetControlID(ui.check2, IDC_SPLIT, 0);
    });
}

CBarlinePropertiesDlg::~CBarlinePropertiesDlg() = default;

void CBarlinePropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The combo boxes exchange bare indexes, so the order of their entries defines the meaning of
    // the stored values.
    DDX_CBIndex(pDX, IDC_PLAYBACK, m_nPlayback);
    DDX_CBIndex(pDX, IDC_PAGE_LAYOUT, m_nPageLayout);
    DDX_Check(pDX, IDC_INVISIBLE, m_bInvisible);
    DDX_Check(pDX, IDC_SPLIT, m_bSplitSystems);
    DDX_CBIndex(pDX, IDC_REPEAT, m_nRepeat);
}

BOOL CBarlinePropertiesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const auto enable = [this](int nId, int bEnable) {
        if (CWnd* pControl = GetDlgItem(nId))
            pControl->EnableWindow(bEnable);
    };
    // Controls are only ever switched off here; otherwise they keep the state the form gives them.
    // A disabled control still takes part in the data exchange, so its value comes back unchanged
    // on OK.
    if (m_bSplitEnabled == FALSE)
        enable(IDC_SPLIT, FALSE);
    if (m_bRepeatEnabled == FALSE) {
        enable(IDC_REPEAT, FALSE);
        enable(IDC_REPEAT_LABEL, FALSE);
    }
    // The label and hint are greyed together with their combo box.
    if (m_bPlaybackEnabled == FALSE) {
        enable(IDC_PLAYBACK, FALSE);
        enable(IDC_PLAYBACK_LABEL, FALSE);
        enable(IDC_PLAYBACK_HINT, FALSE);
    }
    return TRUE;
}

} // namespace qv
