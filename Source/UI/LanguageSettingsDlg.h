// The first-start language chooser: the user picks the interface language
// from the languages the program offers. OK and closing the window both store
// the choice; it takes effect when the translations are loaded.
#pragma once

#include "Mac/MacMFC/Dialogs/Dialog.h"

namespace Ui {
class CLanguageSettingsDlg;
}

namespace qv {

class LanguageManager;

class CLanguageSettingsDlg : public CDialog {
    Q_OBJECT
public:
    CLanguageSettingsDlg(LanguageManager* pLanguageManager, CWnd* pParentWnd = nullptr);
    ~CLanguageSettingsDlg() override;

    void OnOK() override;
    void OnClose() override;

    Ui::CLanguageSettingsDlg* Form() const;

private:
    void StoreSelection();

    LanguageManager* m_pLanguageManager;
};

} // namespace qv
