/*
 * Puts each help or updates address together from the site and the page path of the interface
 * language. The six getters differ only in the pair of paths they pass to HelpPageUrl, which picks
 * one of the two; nothing is opened or kept here.
 */
#include "UI/HelpLinks.h"

#include "LanguageManager.h"

namespace qv {

namespace {

// The page's address on the site of the interface language.
CString HelpPageUrl(const char* pszEnglishPath, const char* pszGermanPath)
{
    // The language is asked for at each call rather than remembered. The paths start with a slash
    // because the site constants end without one.
    LanguageManager manager;
    switch (manager.GetLanguage()) {
    case QLocale::English:
        return CString(QString(kHelpSiteEnglish) + pszEnglishPath);
    case QLocale::German:
        return CString(QString(kHelpSiteGerman) + pszGermanPath);
    default:
        return CString();
    }
}

} // namespace

CString GetHelpHomeUrl()
{
    return HelpPageUrl("/quavermill-online-help/ballader/index.php", "/quavermill-online-hilfe/ballader/index.php");
}

CString GetHelpSearchUrl()
{
    return HelpPageUrl("/quavermill-online-help/ballader/index.php?sc=1",
                       "/quavermill-online-hilfe/ballader/index.php?sc=1");
}

CString GetHelpIndexUrl()
{
    return HelpPageUrl("/quavermill-online-help/ballader/the-index.php",
                       "/quavermill-online-hilfe/ballader/stichwortverzeichnis.php");
}

CString GetHelpContentsUrl()
{
    return HelpPageUrl("/quavermill-online-help/ballader/table-of-contents.php",
                       "/quavermill-online-hilfe/ballader/inhaltsverzeichnis.php");
}

CString GetHelpShortcutsUrl()
{
    return HelpPageUrl("/quavermill-online-help/ballader/note_editor/shortcuts.php",
                       "/quavermill-online-hilfe/ballader/noteneditor/tastaturbefehle.php");
}

CString GetUpdatesUrl()
{
    return HelpPageUrl("/updates.html", "/quavermill/updates.php");
}

} // namespace qv
