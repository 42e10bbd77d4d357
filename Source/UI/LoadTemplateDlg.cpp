/*
 * Offers template names in a combo and hands back the chosen text. The two derived dialogs differ
 * in the library they reload and list, once the base has initialised.
 */
#include "UI/LoadTemplateDlg.h"

#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"

#include "ui_LoadTemplateDlg.h"

namespace qv {

CLoadTemplateDlg::CLoadTemplateDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CLoadTemplateDlg>(
        [](Ui::CLoadTemplateDlg& ui, QVQtDialog*) { SetControlID(ui.templateCombo, IDC_TEMPLATE, 0); });
}

CLoadTemplateDlg::~CLoadTemplateDlg()
{
    // The window goes while m_combo, bound to one of its controls, still exists; members are
    // destroyed only after this body.
    DestroyWindow();
}

void CLoadTemplateDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TEMPLATE, m_combo);
    DDX_CBString(pDX, IDC_TEMPLATE, m_strSelected);
}

void CLoadTemplateDlg::FillNames(const std::vector<CString>& names)
{
    m_combo.ResetContent();
    for (const CString& strName : names)
        m_combo.AddString(strName);
    if (!names.empty())
        m_combo.SetCurSel(0);
}

CCustTabLoadTemplateDlg::CCustTabLoadTemplateDlg(CWnd* pParentWnd) : CLoadTemplateDlg(pParentWnd) {}

BOOL CCustTabLoadTemplateDlg::OnInitDialog()
{
    // Must come first: the base initialisation runs the data exchange that binds m_combo, which
    // FillNames then fills.
    CLoadTemplateDlg::OnInitDialog();
    m_templates.Reload();
    FillNames(m_templates.GetNames());
    return TRUE;
}

CDrumSetLoadTemplateDlg::CDrumSetLoadTemplateDlg(CWnd* pParentWnd) : CLoadTemplateDlg(pParentWnd) {}

BOOL CDrumSetLoadTemplateDlg::OnInitDialog()
{
    CLoadTemplateDlg::OnInitDialog();
    m_templates.Reload();
    FillNames(m_templates.GetNames());
    return TRUE;
}

} // namespace qv
