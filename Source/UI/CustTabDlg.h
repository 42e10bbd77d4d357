// The custom tablature dialog: the tuning of a tablature staff, its number
// of strings (1 to 20) and the open-string pitch of each. A label names the
// tablature template with exactly this tuning; the buttons load a template
// or save the tuning as one (the user's "tab_templates.dat").
//
// The caller copies the staff's tuning into m_tuning, runs the dialog and
// after IDOK takes m_tuning back (all 20 pitches, also those beyond the
// count); after Cancel m_tuning is the caller's again. The dialog changes
// no score itself. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/StaticTabTree.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Score/StaffTemplates.h"

#include <array>

namespace Ui {
class CCustTabDlg;
}

namespace qv {

struct TabTuning {
    // Six strings of a guitar in standard tuning, the others E-5.
    TabTuning();

    // Open-string MIDI pitches of strings 1..20, string 1 (the top line) first.
    std::array<int, TAB_TEMPLATE_MAX_STRINGS> pitches;
    int nStrings = 6;
};

class CCustTabDlg : public CDialog, public CCustTabDlgIds {
    Q_OBJECT
public:
    // The label follows the pitches this long after the last change.
    static constexpr UINT kNameTimer = 1;
    static constexpr UINT kNameDelayMilliseconds = 200;

    explicit CCustTabDlg(CWnd* pParentWnd = nullptr);
    ~CCustTabDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(UINT_PTR nIDEvent) override;

    virtual void OnStringCountChanged();
    virtual void OnLoadTemplate();
    virtual void OnSaveTemplate();
    virtual void OnPitchChanged();

    Ui::CCustTabDlg* Form() const;

    // In and out.
    TabTuning m_tuning;

private:
    void ShowStringRows();
    void UpdateTemplateName();

    std::array<CComboBox, TAB_TEMPLATE_MAX_STRINGS> m_stringCombos;
    std::array<CStatic, TAB_TEMPLATE_MAX_STRINGS> m_stringLabels;
    CStatic m_templateName;
    TabTemplates m_templates;
    // The caller's tuning, given back by Cancel.
    TabTuning m_openedWith;
    // Changes are not followed while the dialog opens or closes.
    bool m_bInitialised = false;
};

} // namespace qv
