/*
 * Asks for a template name in an editable combo box that offers the names already in a library.
 * Each derived dialog loads its own library as it opens and hands the names to FillNames; OnOK
 * leaves the trimmed name in m_strNewName for the caller.
 */
#include "UI/SaveTemplateDlg.h"

#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Windows/WndHandles.h"
#include "Score/StaffTemplates.h"

#include "ui_SaveTemplateDlg.h"

namespace qv {

CSaveTemplateDlg::CSaveTemplateDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CSaveTemplateDlg>([](Ui::CSaveTemplateDlg& ui, QVQtDialog*) {
        SetControlID(ui.newTemplateName, IDC_NEW_NAME, kKindEditComboBox);
    });
}

CSaveTemplateDlg::~CSaveTemplateDlg()
{
    DestroyWindow();
}

void CSaveTemplateDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_okButton);
    DDX_Control(pDX, IDC_NEW_NAME, m_combo);
    DDX_CBString(pDX, IDC_NEW_NAME, m_strNewName);
}

void CSaveTemplateDlg::OnOK()
{
    // A failed exchange keeps the dialog open.
    if (!UpdateData(TRUE))
        return;
    m_strNewName.TrimRight();
    m_strNewName.TrimLeft();
    // Without a name there is nothing to save under: the dialog stays.
    if (m_strNewName.IsEmpty())
        return;
    EndDialog(IDOK);
}

void CSaveTemplateDlg::FillNames(const std::vector<CString>& names)
{
    m_combo.ResetContent();
    for (const CString& strName : names)
        m_combo.AddString(strName);
    // Emptying a combo box also clears its edit field, so the name held in m_strNewName is written
    // back.
    UpdateData(FALSE);
}

CCustTabSaveTemplateDlg::CCustTabSaveTemplateDlg(CWnd* pParentWnd) : CSaveTemplateDlg(pParentWnd) {}

BOOL CCustTabSaveTemplateDlg::OnInitDialog()
{
    // The base goes first: its data exchange attaches m_combo, which FillNames needs.
    CSaveTemplateDlg::OnInitDialog();
    TabTemplates templates;
    templates.Reload();
    FillNames(templates.GetNames());
    return TRUE;
}

CDrumSetSaveTemplateDlg::CDrumSetSaveTemplateDlg(CWnd* pParentWnd) : CSaveTemplateDlg(pParentWnd) {}

BOOL CDrumSetSaveTemplateDlg::OnInitDialog()
{
    CSaveTemplateDlg::OnInitDialog();
    DrumSetTemplates templates;
    templates.Reload();
    FillNames(templates.GetNames());
    return TRUE;
}

} // namespace qv
