/*
 * Tags the user interface form and fills its language list, the one page here that answers the
 * base class's language calls. Languages are passed in and out as display names, so a name to be
 * selected has to match the text that LanguageManager supplied for its entry.
 */
#include "UI/Properties/PropertiesUIPage.h"

#include "Mac/MacMFC/App/LanguageManager.h"

#include <QtGui/QIcon>

#include "ui_PropertiesUIPage.h"

namespace qv {

QVQtPropertiesUIPage::QVQtPropertiesUIPage(QWidget* pParent) : QVQtPropertiesFormPage(nullptr, pParent)
{
    Ui::PropertiesUIPage& ui = *Form();
    const std::pair<QWidget*, int> uiPageControlsAbove[] = {
        {ui.chBoxKeepPlaybackOpen, 83}, {ui.chBoxFloatingMiniConsole, 8366}, {ui.chBoxShowActiveStaff, 65},
        {ui.chBoxShowMargins, 66},      {ui.chBoxOverlay, 73},               {ui.chBoxSuppressAutoOpen, 8377},
        {ui.chBoxShowTaskWindow, 67},
    };
    for (const auto& [pWidget, nID] : uiPageControlsAbove)
        Tag(pWidget, nID);
    // The language list is no property: one entry per language the program
    // speaks, by its display name.
    for (QLocale::Language language : LanguageManager::GetSupportedLanguages())
        ui.comboBoxLanguage->addItem(QIcon(), LanguageManager::GetLanguageName(language));
    const std::pair<QWidget*, int> uiPageControlsBelow[] = {
        {ui.comboViewMode, 8372},        {ui.comboViewPane, 8373},          {ui.chBoxShowSummary, 8249},
        {ui.chBoxShowSaveAsDialog, 8250}, {ui.chBoxLaunchUnifyScore, 530}, {ui.chBoxNonStandardStaffsDefault, 8393},
        {ui.chBoxShowChordNames, 532},
    };
    for (const auto& [pWidget, nID] : uiPageControlsBelow)
        Tag(pWidget, nID);
}

QVQtPropertiesUIPage::~QVQtPropertiesUIPage() = default;

void QVQtPropertiesUIPage::SetLanguageName(const CString& strName)
{
    // If the list is not editable, Qt selects the entry with this text and keeps the current one
    // when none matches.
    Form()->comboBoxLanguage->setCurrentText(strName.ToQString());
}

CString QVQtPropertiesUIPage::GetLanguageName() const
{
    return CString(Form()->comboBoxLanguage->currentText());
}

bool QVQtPropertiesUIPage::SelectLanguage(const CString& strName)
{
    SetLanguageName(strName);
    // True means that the page has a language list, not that the name was found in it.
    return true;
}

bool QVQtPropertiesUIPage::GetSelectedLanguage(CString& strName) const
{
    // The name is empty when no entry is selected, and the answer is still true.
    strName = GetLanguageName();
    return true;
}

} // namespace qv
