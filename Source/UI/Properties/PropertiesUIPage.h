// The "User Interface" page of the program's preferences: the interface
// language, the playback console, how scores are viewed and edited, the task
// window at start and what follows a recognition. The language is no
// property: the dialog selects the current one in the page's list when it
// opens and hands the chosen name to the language service when it commits.
#pragma once

#include "UI/Properties/PropertiesPage.h"

namespace Ui {
class PropertiesUIPage;
}

namespace qv {

class QVQtPropertiesUIPage : public QVQtPropertiesFormPage<Ui::PropertiesUIPage> {
public:
    static constexpr StringId kTitle = 50002;
    explicit QVQtPropertiesUIPage(QWidget* pParent);
    ~QVQtPropertiesUIPage() override;

    // Makes the language of that display name current; a name the list does
    // not have leaves the list as it is.
    void SetLanguageName(const CString& strName);
    // The display name of the current language.
    CString GetLanguageName() const;

    bool SelectLanguage(const CString& strName) override;
    bool GetSelectedLanguage(CString& strName) const override;
};

} // namespace qv
