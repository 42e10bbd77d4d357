#include "UI/TupletPropertiesDlg.h"

#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

#include "ui_TupletPropertiesDlg.h"
#include <QtWidgets/QLineEdit>

namespace qv {

CTupletPropertiesDlg::CTupletPropertiesDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CTupletPropertiesDlg>([](Ui::CTupletPropertiesDlg& ui, QVQtDialog*) {
        SetControlID(ui.spin1, IDC_DIVISION_SPIN, 0);
        SetControlID(ui.spin1->GetBuddyEdit(), IDC_DIVISION_EDIT, 0);
        SetControlID(ui.spin2, IDC_VALUE_SPIN, 0);
        SetControlID(ui.spin2->GetBuddyEdit(), IDC_VALUE_EDIT, 0);
        SetControlID(ui.check1, IDC_HIDE_VALUE_NUMBER, 0);
        SetControlID(ui.combo1, IDC_VALUE_NUMBER_SCOPE, 0);
        SetControlID(ui.check2, IDC_HIDE_SYMBOL, 0);
        SetControlID(ui.combo6, IDC_SYMBOL_SCOPE, 0);
    });
}

CTupletPropertiesDlg::~CTupletPropertiesDlg()
{
    // The spins' edit wrappers hang below the members: they go while they exist.
    DestroyWindow();
}

void CTupletPropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_TextInt(pDX, IDC_DIVISION_EDIT, m_nDivision);
    DDX_TextInt(pDX, IDC_VALUE_EDIT, m_nValue);
    DDX_Check(pDX, IDC_HIDE_VALUE_NUMBER, m_bHideValueNumber);
    DDX_CBIndex(pDX, IDC_VALUE_NUMBER_SCOPE, m_nValueNumberScope);
    DDX_Check(pDX, IDC_HIDE_SYMBOL, m_bHideSymbol);
    DDX_CBIndex(pDX, IDC_SYMBOL_SCOPE, m_nSymbolScope);
}

BOOL CTupletPropertiesDlg::OnInitDialog()
{
    if (QVQtDialog* pWidget = GetDialogWidget()) {
        if (auto* pForm = pWidget->GetForm<Ui::CTupletPropertiesDlg>()) {
            pForm->spin1->setRange(kMinimumNumber, kMaximumNumber);
            pForm->spin2->setRange(kMinimumNumber, kMaximumNumber);
        }
    }
    return CDialog::OnInitDialog();
}

} // namespace qv
