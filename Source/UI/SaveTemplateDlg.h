// Asks for the name to save a staff template under; the flavour lists the
// names its library has, so the user may pick one to overwrite. OK with a
// name of blanks only keeps the dialog open; after OK the caller reads the
// name without leading and trailing blanks (blanks inside stay: the caller
// writes them as underscores). GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/Buttons.h"
#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

#include <vector>

namespace Ui {
class CSaveTemplateDlg;
}

namespace qv {

// The name box of the form is an editable combo: its wrapper is of that
// kind, so that the data exchange finds the control and attaches to it.
class CSaveTemplateNameCombo : public CComboBox {
public:
    CSaveTemplateNameCombo() { m_nControlKind = kKindEditComboBox; }
};

class CSaveTemplateDlg : public CDialog, public CSaveTemplateDlgIds {
    Q_OBJECT
public:
    explicit CSaveTemplateDlg(CWnd* pParentWnd = nullptr);
    ~CSaveTemplateDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    CString m_strNewName;

protected:
    // Lists the names in the given order, leaving the typed text alone.
    void FillNames(const std::vector<CString>& names);

    CButton m_okButton;
    CSaveTemplateNameCombo m_combo;
};

// Lists the built-in tablature names too, so that one may be replaced by
// the user's own tuning.
class CCustTabSaveTemplateDlg : public CSaveTemplateDlg {
    Q_OBJECT
public:
    explicit CCustTabSaveTemplateDlg(CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
};

class CDrumSetSaveTemplateDlg : public CSaveTemplateDlg {
    Q_OBJECT
public:
    explicit CDrumSetSaveTemplateDlg(CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
};

} // namespace qv
