#include "Mac/MacMFC/App/LanguageManager.h"

#include "Base/Logging.h"
#include "Mac/MacMFC/IO/Paths.h"
#include "Mac/MacMFC/Properties/MacPreferences.h"
#include "Mac/MacMFC/Resources/ResourceMaps.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTranslator>

namespace qv {

namespace {

constexpr const char* kProfileSection = "Language";
constexpr const char* kProfileEntry = "Language";

// The interface languages, in the order the choosers offer them. The names are
// what the settings store keeps and are never translated.
struct LanguageEntry {
    QLocale::Language language;
    const char* name;
    const char* code; // used in resource names
};
constexpr LanguageEntry kLanguages[] = {
    {QLocale::English, "English", "eng"},
    {QLocale::German, "Deutsch", "ger"},
};

const LanguageEntry* FindLanguage(QLocale::Language language)
{
    for (const LanguageEntry& entry : kLanguages) {
        if (entry.language == language)
            return &entry;
    }
    return nullptr;
}

// Exactly a supported language's name gives that language; anything else no choice.
QLocale::Language LanguageOfName(const QString& name)
{
    for (const LanguageEntry& entry : kLanguages) {
        if (name == QLatin1String(entry.name))
            return entry.language;
    }
    return QLocale::AnyLanguage;
}

constexpr int kProgramTranslator = 0;
constexpr int kQtTranslator = 1;

CMacPreferences LanguageProfile()
{
    return CMacPreferences(QCoreApplication::organizationName().toUtf8().constData(),
                           QCoreApplication::applicationName().toUtf8().constData(), 0);
}

} // namespace

LanguageManager::LanguageManager() = default;

LanguageManager::~LanguageManager()
{
    // The pictures go back to English with the translations this manager owns.
    if (m_bPicturesOfLanguage)
        SetIconLanguage(std::string());
}

QString LanguageManager::ReadStoredLanguageName()
{
    return LanguageProfile().GetString(kProfileSection, kProfileEntry, "").ToQString();
}

void LanguageManager::WriteStoredLanguageName(const QString& name)
{
    LanguageProfile().WriteString(kProfileSection, kProfileEntry, name.toUtf8().constData());
}

QLocale::Language LanguageManager::GetLanguage() const
{
    return LanguageOfName(ReadStoredLanguageName());
}

QString LanguageManager::GetLanguageName(QLocale::Language language)
{
    const LanguageEntry* entry = FindLanguage(language);
    return entry ? QString::fromLatin1(entry->name) : QString();
}

QString LanguageManager::GetLanguageCode(QLocale::Language language)
{
    const LanguageEntry* entry = FindLanguage(language);
    return entry ? QString::fromLatin1(entry->code) : QString();
}

const QList<QLocale::Language>& LanguageManager::GetSupportedLanguages()
{
    static const QList<QLocale::Language> languages = [] {
        QList<QLocale::Language> list;
        for (const LanguageEntry& entry : kLanguages)
            list.append(entry.language);
        return list;
    }();
    return languages;
}

QLocale::Language LanguageManager::GetPreferredLanguage(const QLocale& system)
{
    // The languages the user reads, best first (for the system's locale from
    // LANGUAGE, else LC_ALL, LC_MESSAGES or LANG), not the locale's number
    // and date formats, which may well be another country's.
    for (const QString& name : system.uiLanguages()) {
        const QLocale::Language language = QLocale(name).language();
        if (FindLanguage(language) != nullptr)
            return language;
    }
    return QLocale::English;
}

void LanguageManager::SetLanguage(QLocale::Language language)
{
    WriteStoredLanguageName(GetLanguageName(language));
}

void LanguageManager::SetLanguageByName(const QString& name)
{
    SetLanguage(LanguageOfName(name));
}

QTranslator* LanguageManager::GetTranslator(int key)
{
    std::unique_ptr<QTranslator>& translator = m_translators[key];
    if (!translator)
        translator = std::make_unique<QTranslator>();
    return translator.get();
}

void LanguageManager::Load()
{
    const QLocale::Language language = GetLanguage();
    const QLocale locale = language == QLocale::AnyLanguage ? QLocale::c() : QLocale(language, QLocale::AnyScript, QLocale::AnyTerritory);
    const QString folder = GetProgramDataPath("translations").ToQString() + QLatin1Char('/');

    QTranslator* program = GetTranslator(kProgramTranslator);
    if (!program->load(locale, QStringLiteral("Quavermill"), QStringLiteral("_"), folder)) {
        LOG(WARNING) << "Translation file not loaded";
        return;
    }
    QCoreApplication::installTranslator(program);
    // The ribbon's labels are drawn into its pictures: they follow the menus.
    SetIconLanguage(GetLanguageCode(language).toStdString());
    m_bPicturesOfLanguage = true;

    QTranslator* qt = GetTranslator(kQtTranslator);
    if (qt->load(locale, QStringLiteral("qt"), QStringLiteral("_"), folder))
        QCoreApplication::installTranslator(qt);
    else
        LOG(WARNING) << "Qt translation file not loaded from directory: " << folder.toStdString();
}

} // namespace qv
