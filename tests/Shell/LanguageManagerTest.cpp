/*
 * Checks how the interface language is named, chosen, stored and loaded. Most tests drive a
 * LanguageManager and then look at the settings store behind it, or write the store directly and
 * ask the manager; the two Load tests look at the texts and icon paths the program gives
 * afterwards. Warnings go through a log handler into one list shared by the whole process, which
 * the fixture empties before each test. The store is found through the application name, so the
 * fixture must change that name before it clears or reads anything.
 */
#include "Mac/MacMFC/App/LanguageManager.h"

#include "Base/Logging.h"
#include "Mac/MacMFC/Properties/MacPreferences.h"
#include "Mac/MacMFC/Resources/ResourceMaps.h"
#include "Mac/MacMFC/Strings/StringTable.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include <string>
#include <vector>

using qv::LanguageManager;

namespace {

// The log handler is a plain function and cannot reach the fixture, so the list lives in a
// function-local static.
std::vector<std::string>& Warnings()
{
    static std::vector<std::string> lines;
    return lines;
}

bool CaptureWarning(int severity, const char*, int, const std::string& text)
{
    // Only this severity is kept: an error logged during a test does not make Warnings()
    // non-empty.
    if (severity == qv::logging::LOG_WARNING)
        Warnings().push_back(text);
    return true;
}

// Matches any part of a line, so a test names just the words it cares about.
bool Logged(const std::string& text)
{
    for (const std::string& line : Warnings()) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// A text of Qt's own catalogue, as the interface shows it.
QString QtCancelText()
{
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

// Each test keeps its language in a settings store of its own under the test
// organisation, and sees only the warnings it causes.
class LanguageManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedApplicationName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(m_savedApplicationName + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Comes after the renaming: Profile() goes by the current name, and would otherwise empty
        // the store of the unsuffixed name.
        Profile().Clear();
        Warnings().clear();
        qv::logging::SetLogMessageHandler(&CaptureWarning);
    }
    void TearDown() override
    {
        qv::logging::SetLogMessageHandler(nullptr);
        // Clears while the test's name is still set; with the name restored first, the test's own
        // store would be left behind.
        Profile().Clear();
        QCoreApplication::setApplicationName(m_savedApplicationName);
    }

    static qv::CMacPreferences Profile()
    {
        return qv::CMacPreferences(QCoreApplication::organizationName().toUtf8().constData(),
                                   QCoreApplication::applicationName().toUtf8().constData(), 0);
    }
    // The default tells a missing entry from a stored empty name: the first reads as "<absent>",
    // the second as "".
    static std::string StoredName() { return Profile().GetString("Language", "Language", "<absent>").ToStdString(); }

    QString m_savedApplicationName;
};

} // namespace

TEST_F(LanguageManagerTest, NamesAndCodesOfTheSupportedLanguages)
{
    EXPECT_EQ(LanguageManager::GetSupportedLanguages(), (QList<QLocale::Language>{QLocale::English, QLocale::German}));
    EXPECT_EQ(int(QLocale::English), 75);
    // A test below stores this number as text, "94", to show that it does not count as German.
    EXPECT_EQ(int(QLocale::German), 94);

    struct Case {
        QLocale::Language language;
        const char* name;
        const char* code;
    };
    // The last two rows are outside the supported list and give empty strings.
    const Case cases[] = {
        {QLocale::English, "English", "eng"},
        {QLocale::German, "Deutsch", "ger"},
        {QLocale::AnyLanguage, "", ""},
        {QLocale::French, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageManager::GetLanguageName(c.language), QString(c.name));
        EXPECT_EQ(LanguageManager::GetLanguageCode(c.language), QString(c.code));
    }
}

TEST_F(LanguageManagerTest, TheSystemsLanguageIsPreferredWhenItIsOneOfOurs)
{
    struct Case {
        const char* locale;
        QLocale::Language preferred;
    };
    // Only the language part decides, so de_AT gives German as de_DE does; a language not offered,
    // or the C locale, falls back to English.
    const Case cases[] = {
        {"de_DE", QLocale::German}, {"de_AT", QLocale::German}, {"en_GB", QLocale::English},
        {"fr_FR", QLocale::English}, {"C", QLocale::English},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanguageManager::GetPreferredLanguage(QLocale(QString::fromLatin1(c.locale))), c.preferred) << c.locale;
}

TEST_F(LanguageManagerTest, TheChoiceIsKeptInTheLanguageSection)
{
    LanguageManager manager;
    EXPECT_EQ(manager.GetLanguage(), QLocale::AnyLanguage);

    manager.SetLanguage(QLocale::German);
    EXPECT_EQ(StoredName(), "Deutsch");
    // A second manager finds the choice, so it went through the store and was not just held by the
    // first.
    EXPECT_EQ(LanguageManager().GetLanguage(), QLocale::German);

    manager.SetLanguageByName("English");
    EXPECT_EQ(StoredName(), "English");
    EXPECT_EQ(manager.GetLanguage(), QLocale::English);

    // No choice is stored as an empty name, so the next start asks again.
    manager.SetLanguage(QLocale::AnyLanguage);
    EXPECT_EQ(StoredName(), "");
    EXPECT_EQ(manager.GetLanguage(), QLocale::AnyLanguage);

    manager.SetLanguageByName("deutsch");
    EXPECT_EQ(StoredName(), "");
}

TEST_F(LanguageManagerTest, OnlyTheExactStoredNamesCount)
{
    LanguageManager manager;
    // Written past the manager: wrong case, all capitals, a trailing space, the language's English
    // name, and Qt's number for German.
    for (const char* stored : {"deutsch", "ENGLISH", "Deutsch ", "German", "94"}) {
        Profile().WriteString("Language", "Language", stored);
        EXPECT_EQ(manager.GetLanguage(), QLocale::AnyLanguage) << stored;
    }
}

TEST_F(LanguageManagerTest, LoadWithoutACatalogueLogsAndStaysEnglish)
{
    // The build makes German catalogues only.
    LanguageManager manager;
    manager.SetLanguage(QLocale::English);
    manager.Load();
    EXPECT_TRUE(Logged("Translation file not loaded"));
    // Only the program's own catalogue is reported as absent for English, not Qt's.
    EXPECT_FALSE(Logged("Qt translation file"));
    EXPECT_EQ(QtCancelText(), "Cancel");
}

TEST_F(LanguageManagerTest, LoadInstallsTheGermanCataloguesBesideTheProgram)
{
    constexpr int kOpenPicture = 521;
    // The build puts both catalogues there (target qv_translations).
    const QString folder = QCoreApplication::applicationDirPath() + "/translations/";
    // Stops here when a catalogue was not built, rather than failing later on every text.
    ASSERT_TRUE(QFile::exists(folder + "Quavermill_de.qm"));
    ASSERT_TRUE(QFile::exists(folder + "qt_de.qm"));

    // The program's own strings (a command prompt, the save question) and
    // one of Qt's: a missing or stale catalogue shows up as English.
    struct Case {
        qv::StringId id;
        const char* english;
        const char* german;
    };
    const Case cases[] = {
        {57601, "Open an existing document\nOpen", "Ein vorhandenes Dokument \u00f6ffnen\n\u00d6ffnen"},
        {61699, "Save changes to %1?", "\u00c4nderungen in %1 speichern?"},
    };
    {
        LanguageManager manager;
        manager.SetLanguage(QLocale::German);
        manager.Load();
        // The message after << is evaluated only on failure, so front() is not called on an empty
        // list.
        EXPECT_TRUE(Warnings().empty()) << Warnings().front();
        EXPECT_EQ(QtCancelText(), "Abbrechen");
        for (const Case& c : cases)
            EXPECT_EQ(qv::LoadStringText(c.id).ToStdString(), c.german) << c.id;
        // A dialog form's texts, by the form's class name.
        EXPECT_EQ(QCoreApplication::translate("CProgressDlg", "Remaining"), "Verbleibend");
        // The ribbon's Open button, whose label is drawn into its picture.
        EXPECT_STREQ(qv::FindIconPath(kOpenPicture), ":/icons/ger/toolbars/input_output/Open_color.svg");
    }
    // The translations and pictures go with the manager that owns them.
    EXPECT_STREQ(qv::FindIconPath(kOpenPicture), ":/icons/toolbars/input_output/Open_color.svg");
    EXPECT_EQ(QtCancelText(), "Cancel");
    for (const Case& c : cases)
        EXPECT_EQ(qv::LoadStringText(c.id).ToStdString(), c.english) << c.id;
}
