// Picks the name of a staff template to load. The flavour fills the list
// from its own library, reloaded from disk when the dialog opens; after OK
// the caller reads the selected name and looks it up in that same library
// (an empty list gives an empty name, which the caller ignores).
// GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Score/StaffTemplates.h"

#include <vector>

namespace Ui {
class CLoadTemplateDlg;
}

namespace qv {

class CLoadTemplateDlg : public CDialog, public CLoadTemplateDlgIds {
    Q_OBJECT
public:
    explicit CLoadTemplateDlg(CWnd* pParentWnd = nullptr);
    ~CLoadTemplateDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;

    CString m_strSelected;

protected:
    // Lists the names in the given order and selects the first.
    void FillNames(const std::vector<CString>& names);

    CComboBox m_combo;
};

class CCustTabLoadTemplateDlg : public CLoadTemplateDlg {
    Q_OBJECT
public:
    explicit CCustTabLoadTemplateDlg(CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;

    // The library the names were listed from.
    TabTemplates m_templates;
};

class CDrumSetLoadTemplateDlg : public CLoadTemplateDlg {
    Q_OBJECT
public:
    explicit CDrumSetLoadTemplateDlg(CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;

    // The library the names were listed from.
    DrumSetTemplates m_templates;
};

} // namespace qv
