/*
 * Lets the user choose a kind of target and a number, with a separate value and range for each
 * kind. The chosen kind is a file-wide variable, so it survives from one opening to the next. A
 * status-bar request travels as two bits of the application's flags, which the constructor turns
 * into the kind and clears. One edit serves the three kinds, so its number is saved before the
 * kind changes.
 */
#include "UI/GotoDlg.h"

#include "Mac/MacMFC/Controls/Buttons.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Frames/StatusBar.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "UI/WindowsApp.h"

#include "ui_GotoDlg.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QLineEdit>

#include <algorithm>

namespace qv {

namespace {

// Bits 8 and 9 of the application's flags: a status-bar pane's request.
constexpr unsigned kGoToRequestMask = 0x300;
constexpr int kGoToRequestShift = 8;

int g_nGoToSelectedKind = kGoToMeasure;

// Returns a value so that it can initialise a namespace-scope variable and thus run without an
// explicit call.
bool InstallGoToSelectorHook()
{
    GetStatusBarHooks().pfnSetGoToSelector = &RequestGoToKind;
    return true;
}

// The status bar's panes reach the dialog through its hook, set with the
// dialog class.
[[maybe_unused]] const bool g_bGoToSelectorHookInstalled = InstallGoToSelectorHook();

} // namespace

int GetGoToSelectedKind()
{
    return g_nGoToSelectedKind;
}

// The number is not checked here and later indexes m_nMin, m_nMax and m_nValue, so it must be 0 to
// 2.
void SetGoToSelectedKind(int nKind)
{
    g_nGoToSelectedKind = nKind;
}

// The selector is the kind plus one, since zero bits mean no request: 3 becomes 0x300, which the
// constructor reads back as kind 2.
void RequestGoToKind(int nSelector)
{
    if (IWindowsApp* pApp = GetWindowsApp())
        pApp->RequestFlags() |= (unsigned(nSelector) << kGoToRequestShift) & kGoToRequestMask;
}

// ---------------------------------------------------------------- connector

CGoToCtrl::CGoToCtrl() = default;

CGoToCtrl::~CGoToCtrl() = default;

void CGoToCtrl::OnDraw(CDC* pDC)
{
    CRect rect;
    GetClientRect(&rect);
    // Runs from the middle of the right edge to the left edge at the kind's height: with top 0 and
    // bottom 90, kinds 0, 1 and 2 end at 0, 45 and 90.
    pDC->MoveTo(rect.right, (rect.top + rect.bottom) / 2);
    pDC->LineTo(rect.left, ((rect.top + rect.bottom) * m_nKind) / 2);
}

// ---------------------------------------------------------------- dialog

CGotoDlg::CGotoDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    if (IWindowsApp* pApp = GetWindowsApp(); pApp != nullptr && (pApp->RequestFlags() & kGoToRequestMask) != 0) {
        g_nGoToSelectedKind = int((pApp->RequestFlags() >> kGoToRequestShift) & 3) - 1;
        // The request is used up here, or later openings would fall back to it; the other flags
        // stay.
        pApp->RequestFlags() &= ~kGoToRequestMask;
    }
    RegisterFormFactory<Ui::CGotoDlg>([this](Ui::CGotoDlg& ui, QVQtDialog*) {
        QRadioButton* kinds[3] = {ui.radioButton1, ui.radioButton2, ui.radioButton3};
        for (int i = 0; i < 3; ++i) {
            SetControlID(kinds[i], IDC_FIRST_KIND + i, 0);
            // Group ids equal control ids, so idClicked delivers what CheckRadioButton expects.
            ui.buttonGroup->setId(kinds[i], IDC_FIRST_KIND + i);
        }
        SetControlID(ui.frame, IDC_CONNECTOR, 0);
        SetControlID(ui.label2, IDC_RANGE, 0);
        SetControlID(ui.label1, IDC_NUMBER_LABEL, 0);
        SetControlID(ui.scrollBar1, IDC_NUMBER_SPIN, 0);
        SetControlID(ui.scrollBar1->GetBuddyEdit(), IDC_NUMBER_EDIT, 0);
        SetControlID(ui.checkBox1, IDC_NEW_VIEW, 0);
        QObject::connect(ui.buttonGroup, &QButtonGroup::idClicked, this, [this](int nID) { OnKindClicked(UINT(nID)); });
    });
}

CGotoDlg::~CGotoDlg() = default;

Ui::CGotoDlg* CGotoDlg::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CGotoDlg>() : nullptr;
}

void CGotoDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CONNECTOR, m_connector);
}

BOOL CGotoDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The connector paints the form's frame.
    if (Ui::CGotoDlg* pForm = Form())
        pForm->frame->SetOwner(&m_connector);
    // On entry 0 disables the box; SaveValue later stores the box's state in the same field.
    if (m_nNewView == 0)
        if (CWnd* pCheck = GetDlgItem(IDC_NEW_VIEW))
            pCheck->EnableWindow(FALSE);
    if (auto* pSpin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_NUMBER_SPIN)))
        pSpin->SetBuddy(GetDlgItem(IDC_NUMBER_EDIT));
    const int nKind = g_nGoToSelectedKind;
    m_connector.m_nKind = nKind;
    CheckRadioButton(IDC_FIRST_KIND, IDC_LAST_KIND, IDC_FIRST_KIND + nKind);
    ShowRange(nKind);
    ShowValue(nKind);
    return TRUE;
}

void CGotoDlg::ShowRange(int nKind)
{
    CString strRange;
    strRange.Format("%d ... %d", m_nMin[nKind], m_nMax[nKind]);
    SetDlgItemText(IDC_RANGE, strRange);
    if (auto* pSpin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_NUMBER_SPIN)))
        pSpin->SetRange(short(m_nMin[nKind]), short(m_nMax[nKind]));
}

void CGotoDlg::ShowValue(int nKind)
{
    SetDlgItemInt(IDC_NUMBER_EDIT, UINT(m_nValue[nKind]), TRUE);
    if (auto* pSpin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_NUMBER_SPIN)))
        pSpin->SetPos(m_nValue[nKind]);
}

void CGotoDlg::SaveValue(int nKind)
{
    const int nTyped = int(GetDlgItemInt(IDC_NUMBER_EDIT, nullptr, TRUE));
    // With a range of 1 to 120, a typed 500 becomes 120 and -3 becomes 1.
    m_nValue[nKind] = std::min(std::max(nTyped, m_nMin[nKind]), m_nMax[nKind]);
    m_nNewView = int(IsDlgButtonChecked(IDC_NEW_VIEW));
}

void CGotoDlg::OnKindClicked(UINT nID)
{
    CheckRadioButton(IDC_FIRST_KIND, IDC_LAST_KIND, int(nID));
    m_connector.m_nKind = int(nID) - IDC_FIRST_KIND;
    m_connector.Invalidate(TRUE);
    // g_nGoToSelectedKind still names the previous kind here. Leaving kind 0 with 12 typed stores
    // 12 in m_nValue[0]; after the next line it would land in the new kind's slot.
    SaveValue(g_nGoToSelectedKind);
    g_nGoToSelectedKind = GetCheckedRadioButton(IDC_FIRST_KIND, IDC_LAST_KIND) - IDC_FIRST_KIND;
    ShowRange(g_nGoToSelectedKind);
    ShowValue(g_nGoToSelectedKind);
    if (CWnd* pSpin = GetDlgItem(IDC_NUMBER_SPIN))
        pSpin->Invalidate(TRUE);
}

void CGotoDlg::OnOK()
{
    g_nGoToSelectedKind = GetCheckedRadioButton(IDC_FIRST_KIND, IDC_LAST_KIND) - IDC_FIRST_KIND;
    // Read before the base call ends the dialog. Kinds left earlier were already saved by
    // OnKindClicked.
    SaveValue(g_nGoToSelectedKind);
    CDialog::OnOK();
}

} // namespace qv
