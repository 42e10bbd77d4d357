// The user's choice of interface language, kept in the settings store, and
// the translations installed for it at start-up. The program is written in
// English; German is the only other interface language. A change of language
// takes effect at the next start.
#pragma once

#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QString>

#include <map>
#include <memory>

class QTranslator;

namespace qv {

class LanguageManager {
public:
    LanguageManager();
    LanguageManager(const LanguageManager&) = delete;
    LanguageManager& operator=(const LanguageManager&) = delete;
    ~LanguageManager();

    // The stored language: English for "English", German for "Deutsch",
    // AnyLanguage (0, no choice yet) for anything else or nothing.
    QLocale::Language GetLanguage() const;
    // "English", "Deutsch", or empty for any other language.
    static QString GetLanguageName(QLocale::Language language);
    // "eng", "ger", or empty for any other language; used in resource names.
    static QString GetLanguageCode(QLocale::Language language);
    // The languages the user can choose from: English, then German.
    static const QList<QLocale::Language>& GetSupportedLanguages();
    // The language a chooser offers before the user has chosen: the first
    // of the locale's interface languages that is one of ours (for the
    // system's locale: LANGUAGE, else LC_ALL, LC_MESSAGES or LANG), English
    // when none is.
    static QLocale::Language GetPreferredLanguage(const QLocale& system = QLocale::system());

    // Stores the language's name (an empty name for AnyLanguage, so that the
    // next start asks again).
    void SetLanguage(QLocale::Language language);
    // Stores the language of "English" or "Deutsch"; any other name stores no choice.
    void SetLanguageByName(const QString& name);

    // Installs the program's translation of the stored language from the
    // "translations" folder beside the program (or the installed share
    // folder, see GetProgramDataPath), then Qt's own. A missing
    // file is logged and leaves the interface in English. The command icons
    // whose labels are drawn into them take the pictures of the language
    // (SetIconLanguage) until the manager goes.
    void Load();

private:
    // The translator of a key (0 the program's, 1 Qt's), made on first use.
    QTranslator* GetTranslator(int key);

    // Where the choice is kept: section "Language", entry "Language" of the
    // application's settings.
    static QString ReadStoredLanguageName();
    static void WriteStoredLanguageName(const QString& name);

    std::map<int, std::unique_ptr<QTranslator>> m_translators;
    bool m_bPicturesOfLanguage = false;
};

} // namespace qv
