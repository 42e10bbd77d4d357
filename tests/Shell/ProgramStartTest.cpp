// The program as a whole, started under a virtual X server with a fresh
// profile: what a user sees at the first and later starts, how it ends, and
// what its log holds.
#include "ShownWidgets.h"
#include "XvfbSession.h"

#include "Shell/Quavermill4Doc.h"
#include "Score/Score.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>

#include <algorithm>

using qv::testing::ReadShownWidgets;
using qv::testing::ShownWidget;
using qv::testing::XvfbSession;

namespace {

const QString kShownProductTitle = QStringLiteral("Quavermill 64 ZR Ballader Edition");
const QString kLanguageDialogTitle = QStringLiteral("Language Settings");
const QString kTaskWindowTitle = QStringLiteral("Quavermill Task Window");
const QString kGermanTaskWindowTitle = QStringLiteral("Quavermill-Aufgabenfenster");
// Sanitized start-up and shut-down are slow; these are upper bounds.
constexpr int kWindowTimeoutMs = 60000;
constexpr int kExitTimeoutMs = 60000;

QStringList ReadLines(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

bool HasLineContaining(const QStringList& lines, const QString& strText)
{
    for (const QString& line : lines) {
        if (line.contains(strText))
            return true;
    }
    return false;
}

// Waits until the log holds a line with the text.
bool WaitForLogLine(const QString& strPath, const QString& strText, int nTimeoutMs)
{
    const QDeadlineTimer deadline(nTimeoutMs);
    while (!deadline.hasExpired()) {
        if (HasLineContaining(ReadLines(strPath), strText))
            return true;
        QThread::msleep(50);
    }
    return false;
}

// Language and start counter stored and the start-up windows off, so that
// neither the language dialog, the first-start About box nor the welcome
// and task windows come up.
void SeedProfile(XvfbSession& session, const char* pszLanguage, int nStarts)
{
    auto pSettings = session.Settings();
    pSettings->setValue("Language/Language", pszLanguage);
    pSettings->setValue("Settings/92", nStarts); // property 146, the start counter
    pSettings->setValue("Settings/43", 0);   // property 67, the start-up windows
    pSettings->sync();
}

// A score file of one empty part, written as the program writes one.
bool WriteScoreFile(const QString& strPath)
{
    qv::CQuavermill4Doc document;
    auto* pScore = new qv::CScore;
    document.SetScore(pScore);
    pScore->InsertPartUndoable(document.CreateTransaction(), 0);
    return document.OnSaveDocument(strPath.toUtf8().constData());
}

int StoredStarts(XvfbSession& session)
{
    return session.Settings()->value("Settings/92", -1).toInt();
}

class ProgramStartTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_session.IsReady()) << "Xvfb did not start"; }

    QString LogPath() const { return m_session.HomePath() + "/quavermill.log"; }

    // Closes the main window once start-up has finished, as a user would,
    // and expects a clean end.
    void CloseMainWindowAndExpectCleanExit(bool bWaitForStartup = true)
    {
        const unsigned long mainWindow = m_session.WaitForWindow(kShownProductTitle, kWindowTimeoutMs);
        ASSERT_NE(mainWindow, 0u) << "no main window";
        if (bWaitForStartup) {
            ASSERT_TRUE(WaitForLogLine(LogPath(), "Start-up done", kWindowTimeoutMs));
        }
        EXPECT_EQ(m_session.CloseAndWaitForExit(mainWindow, kExitTimeoutMs), 0);
    }

    // The windows of a start without autosaved scores: the welcome dialog,
    // then (only once it has gone) the task window, each closed as a user
    // closes it; with a name, a screenshot of each is kept.
    void CloseStartupWindows(const QString& strWelcomeTitle, const QString& strScreenshotName = QString(),
                             const QString& strTaskTitle = kTaskWindowTitle)
    {
        const unsigned long welcome = m_session.WaitForWindow(strWelcomeTitle, kWindowTimeoutMs);
        ASSERT_NE(welcome, 0u) << "no welcome dialog";
        EXPECT_FALSE(m_session.HasWindow(strTaskTitle)) << "the task window came before the welcome dialog";
        KeepScreenshot(strScreenshotName + "-welcome");
        ASSERT_TRUE(m_session.CloseWindow(welcome, kWindowTimeoutMs)) << "the welcome dialog stayed up";
        const unsigned long taskWindow = m_session.WaitForWindow(strTaskTitle, kWindowTimeoutMs);
        ASSERT_NE(taskWindow, 0u) << "no task window after the welcome dialog";
        KeepScreenshot(strScreenshotName + "-taskwindow");
        m_session.RequestClose(taskWindow);
    }

    void KeepScreenshot(const QString& strName)
    {
        if (strName.startsWith('-'))
            return;
        QThread::msleep(300); // the window's first paint
        const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
        QDir().mkpath(strFolder);
        m_session.Screenshot().save(strFolder + "/" + strName + ".png");
    }

    // Starts the program with the system language given by LANG alone (no
    // LC_ALL, LC_MESSAGES or LANGUAGE to outrank it).
    bool StartUnderSystemLanguage(const char* pszLang)
    {
        for (const char* pszName : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            m_session.SetEnvironment(pszName, "");
        m_session.SetEnvironment("LANG", pszLang);
        return m_session.StartProgram({"--log-file=" + LogPath()});
    }

    XvfbSession m_session;
};

} // namespace

TEST_F(ProgramStartTest, FirstStartAsksForTheLanguageThenGreetsWithoutAnAboutBox)
{
    // A system language the program does not offer: English is shown.
    ASSERT_TRUE(StartUnderSystemLanguage("fr_FR.UTF-8"));

    const unsigned long languageDialog = m_session.WaitForWindow(kLanguageDialogTitle, kWindowTimeoutMs);
    ASSERT_NE(languageDialog, 0u) << "no language dialog";
    EXPECT_FALSE(m_session.HasWindow(kShownProductTitle)) << "the main window came before the language dialog";
    // Closing the dialog stores the language shown in it, English.
    m_session.RequestClose(languageDialog);

    // The welcome dialog greets; an About box came before it.
    CloseStartupWindows("Welcome", "ProgramStart-FirstStart");
    EXPECT_FALSE(m_session.HasWindow("About " + kShownProductTitle));

    CloseMainWindowAndExpectCleanExit();
    EXPECT_EQ(m_session.Settings()->value("Language/Language").toString(), QString("English"));
    EXPECT_EQ(StoredStarts(m_session), 1);

    const QStringList lines = ReadLines(LogPath());
    ASSERT_FALSE(lines.isEmpty());
    const QRegularExpression prefix(R"(^\[\d+:\d+:\d{4}/\d{6}\.\d{3}:\d+:(INFO|WARNING|ERROR):[^()\]]+\(\d+\)\] )");
    for (const QString& line : lines)
        EXPECT_TRUE(prefix.match(line).hasMatch()) << line.toStdString();
    EXPECT_TRUE(HasLineContaining(lines, "Start number 1"));
    EXPECT_TRUE(HasLineContaining(lines, "Program ends"));
}

TEST_F(ProgramStartTest, EveryStartCountsAndWritesAFreshLog)
{
    SeedProfile(m_session, "English", 41);
    ASSERT_TRUE(m_session.StartProgram({"--log-file=" + LogPath()}));
    CloseMainWindowAndExpectCleanExit();
    EXPECT_EQ(StoredStarts(m_session), 42);
    EXPECT_TRUE(HasLineContaining(ReadLines(LogPath()), "Start number 42"));

    ASSERT_TRUE(m_session.StartProgram({"--log-file=" + LogPath()}));
    EXPECT_FALSE(m_session.HasWindow(kLanguageDialogTitle));
    CloseMainWindowAndExpectCleanExit();
    EXPECT_EQ(StoredStarts(m_session), 43);
    const QStringList lines = ReadLines(LogPath());
    EXPECT_TRUE(HasLineContaining(lines, "Start number 43"));
    EXPECT_FALSE(HasLineContaining(lines, "Start number 42")) << "the log of the earlier run was kept";
}

TEST_F(ProgramStartTest, AFileArgumentThatCannotBeOpenedIsReportedOnceTheMainWindowExists)
{
    SeedProfile(m_session, "English", 1);
    const QString strMissing = m_session.HomePath() + "/missing.roz";
    ASSERT_TRUE(m_session.StartProgram({strMissing, "--log-file=" + LogPath()}));
    const unsigned long mainWindow = m_session.WaitForWindow(kShownProductTitle, kWindowTimeoutMs);
    ASSERT_NE(mainWindow, 0u);
    // The message box carries the program's name as the main window does.
    const unsigned long box = m_session.WaitForOtherWindow(kShownProductTitle, mainWindow, kWindowTimeoutMs);
    ASSERT_NE(box, 0u) << "the file that is not there was not reported";
    m_session.RequestClose(box);
    // The open has ended once its result is logged.
    ASSERT_TRUE(WaitForLogLine(LogPath(), "Document not opened: " + strMissing, kWindowTimeoutMs));
    EXPECT_EQ(m_session.CloseAndWaitForExit(mainWindow, kExitTimeoutMs), 0);

    const QStringList lines = ReadLines(LogPath());
    EXPECT_TRUE(HasLineContaining(lines, "Application opened with file path argument"));
    EXPECT_EQ(lines.filter("Openning document file... " + strMissing).size(), 1);
    EXPECT_TRUE(HasLineContaining(lines, strMissing + " was not found."));
    EXPECT_TRUE(HasLineContaining(lines, "Document not opened: " + strMissing));
    const int nDone = int(lines.indexOf(QRegularExpression(".*Start-up done$")));
    const int nOpen = int(lines.indexOf(QRegularExpression(".*Openning document file.*")));
    EXPECT_GE(nDone, 0);
    EXPECT_GT(nOpen, nDone) << "the file was opened before start-up had finished";
}

TEST_F(ProgramStartTest, AScoreOrMusicXmlFileArgumentOpensInAWindow)
{
    SeedProfile(m_session, "English", 1);
    const QString strScore = m_session.HomePath() + "/etude.roz";
    ASSERT_TRUE(WriteScoreFile(strScore));
    const QString strMusicXml = m_session.HomePath() + "/etude.xml";
    QFile musicXml(strMusicXml);
    ASSERT_TRUE(musicXml.open(QIODevice::WriteOnly));
    musicXml.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="3.1">
  <part-list><score-part id="P1"><part-name>Flute</part-name></score-part></part-list>
  <part id="P1"><measure number="1">
    <attributes><divisions>1</divisions><clef><sign>G</sign><line>2</line></clef></attributes>
    <note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration><type>whole</type></note>
  </measure></part>
</score-partwise>
)");
    musicXml.close();

    for (const QString& strPath : {strScore, strMusicXml}) {
        SCOPED_TRACE(strPath.toStdString());
        ASSERT_TRUE(m_session.StartProgram({strPath, "--log-file=" + LogPath()}));
        // The main window's title names the active document.
        const unsigned long mainWindow =
            m_session.WaitForWindow(kShownProductTitle + " - " + QFileInfo(strPath).completeBaseName(), kWindowTimeoutMs);
        ASSERT_NE(mainWindow, 0u) << "no window shows the document";
        EXPECT_EQ(m_session.CloseAndWaitForExit(mainWindow, kExitTimeoutMs), 0);
        EXPECT_TRUE(HasLineContaining(ReadLines(LogPath()), "Document opened: " + strPath));
    }
}

TEST_F(ProgramStartTest, AFileNamedOnTheCommandLineOpensWithoutTheStartUpWindows)
{
    // The start-up windows on: the welcome dialog and the task window used
    // to come up over the score the user had asked for (a double click in the
    // file manager starts the program with the file's name).
    SeedProfile(m_session, "English", 7);
    {
        auto pSettings = m_session.Settings();
        pSettings->setValue("Settings/43", 1); // property 67, the start-up windows
        pSettings->setValue("Settings/52", 1); // property 82, the welcome dialog
    }
    const QString strPath = m_session.HomePath() + "/asked.roz";
    ASSERT_TRUE(WriteScoreFile(strPath));
    ASSERT_TRUE(m_session.StartProgram({strPath, "--log-file=" + LogPath()}));
    const unsigned long mainWindow = m_session.WaitForWindow(kShownProductTitle + " - asked", kWindowTimeoutMs);
    ASSERT_NE(mainWindow, 0u) << "no window shows the score";
    ASSERT_TRUE(WaitForLogLine(LogPath(), "Start-up done", kWindowTimeoutMs));
    // What start-up posts has run once the program answers again.
    EXPECT_EQ(m_session.WaitForWindow("Welcome", 1500), 0u) << "the welcome dialog came up over the score";
    EXPECT_FALSE(m_session.HasWindow(kTaskWindowTitle)) << "the task window came up over the score";
    KeepScreenshot("ProgramStart-FileWithoutStartUpWindows");
    EXPECT_EQ(m_session.CloseAndWaitForExit(mainWindow, kExitTimeoutMs), 0);
    EXPECT_TRUE(HasLineContaining(ReadLines(LogPath()), "Document opened: " + strPath));

    // Without a file the same profile greets as before.
    ASSERT_TRUE(m_session.StartProgram({"--log-file=" + LogPath()}));
    CloseStartupWindows("Welcome");
    CloseMainWindowAndExpectCleanExit();
}

TEST_F(ProgramStartTest, HelpAndVersionAnswerOnTheTerminalAndOpenNothing)
{
    struct Case {
        const char* pszSwitch;
        const char* pszExpected;
    };
    for (const Case& c : {Case{"--help", "Usage: quavermill [FILE] [OPTION]..."}, Case{"-h", "--log-file[=PATH]"},
                          Case{"--version", "Quavermill 64 ZR Ballader Edition 11.6.113\n"}}) {
        SCOPED_TRACE(c.pszSwitch);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", m_session.HomePath() + "/home");
        environment.insert("XDG_CONFIG_HOME", m_session.HomePath() + "/config");
        environment.remove("DISPLAY"); // no window may be needed for this
        program.setProcessEnvironment(environment);
        program.start(QCoreApplication::applicationDirPath() + "/quavermill", {c.pszSwitch});
        ASSERT_TRUE(program.waitForFinished(kExitTimeoutMs));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_TRUE(QString::fromUtf8(program.readAllStandardOutput()).contains(c.pszExpected));
        EXPECT_FALSE(QFile::exists(m_session.SettingsPath())) << "the program started after answering";
    }
}

TEST_F(ProgramStartTest, TheFirstStartOffersTheSystemsLanguage)
{
    ASSERT_TRUE(StartUnderSystemLanguage("de_DE.UTF-8"));
    const unsigned long languageDialog = m_session.WaitForWindow(kLanguageDialogTitle, kWindowTimeoutMs);
    ASSERT_NE(languageDialog, 0u);
    // Closing stores the language the dialog shows.
    m_session.RequestClose(languageDialog);
    CloseStartupWindows("Willkommen", QString(), kGermanTaskWindowTitle);
    CloseMainWindowAndExpectCleanExit();
    EXPECT_EQ(m_session.Settings()->value("Language/Language").toString(), QString("Deutsch"));
}

TEST_F(ProgramStartTest, TheLogKeepsItsLinesWhenTheProgramIsKilled)
{
    ASSERT_TRUE(m_session.StartProgram({"--log-file=" + LogPath()}));
    ASSERT_NE(m_session.WaitForWindow(kLanguageDialogTitle, kWindowTimeoutMs), 0u);
    // Each line is in the file as soon as it is logged, not when the program ends.
    const QStringList running = ReadLines(LogPath());
    EXPECT_TRUE(HasLineContaining(running, kShownProductTitle + " 11.6.113 starts"));
    EXPECT_TRUE(HasLineContaining(running, "No interface language chosen yet"));
    m_session.Program().terminate();
    EXPECT_EQ(m_session.WaitForExit(kExitTimeoutMs), -1) << "the program did not end by the signal";
    EXPECT_EQ(ReadLines(LogPath()), running);
}

TEST_F(ProgramStartTest, AnUnwritableLogFileLeavesTheProgramRunning)
{
    SeedProfile(m_session, "English", 1);
    ASSERT_TRUE(m_session.StartProgram({"--log-file=" + m_session.HomePath() + "/no/such/folder/q.log"}));
    // Closed as soon as it shows: a close during start-up ends the program too.
    CloseMainWindowAndExpectCleanExit(false);
    EXPECT_EQ(StoredStarts(m_session), 2);
}

TEST_F(ProgramStartTest, AFactoryResetClearsEverySettingOnce)
{
    SeedProfile(m_session, "English", 7);
    {
        auto pSettings = m_session.Settings();
        pSettings->setValue("ResetToFactoryDefault/ResetToFactoryDefault", 1);
        pSettings->setValue("Settings/41", 3); // property 65, show the active staff
    }
    ASSERT_TRUE(m_session.StartProgram({"--log-file=" + LogPath()}));
    // The reset forgets the language, so the dialog asks again; then the
    // start counter begins anew and the welcome dialog greets.
    const unsigned long languageDialog = m_session.WaitForWindow(kLanguageDialogTitle, kWindowTimeoutMs);
    ASSERT_NE(languageDialog, 0u);
    m_session.RequestClose(languageDialog);
    CloseStartupWindows("Welcome");
    CloseMainWindowAndExpectCleanExit();

    auto pSettings = m_session.Settings();
    EXPECT_FALSE(pSettings->contains("ResetToFactoryDefault/ResetToFactoryDefault"));
    EXPECT_FALSE(pSettings->contains("Settings/41"));
    EXPECT_EQ(StoredStarts(m_session), 1);

    // Once: the next start keeps the settings.
    ASSERT_TRUE(m_session.StartProgram({"--log-file=" + LogPath()}));
    CloseStartupWindows("Welcome");
    CloseMainWindowAndExpectCleanExit();
    EXPECT_EQ(StoredStarts(m_session), 2);
}

TEST_F(ProgramStartTest, TheWelcomeSettingLeavesOnlyTheTaskWindowAndTheTaskSettingNeither)
{
    SeedProfile(m_session, "English", 9);
    {
        auto pSettings = m_session.Settings();
        pSettings->setValue("Settings/43", 1);  // property 67, the start-up windows
        pSettings->setValue("Settings/52", 0); // property 82, the welcome dialog
    }
    ASSERT_TRUE(m_session.StartProgram({"--log-file=" + LogPath()}));
    const unsigned long taskWindow = m_session.WaitForWindow(kTaskWindowTitle, kWindowTimeoutMs);
    ASSERT_NE(taskWindow, 0u) << "no task window";
    EXPECT_FALSE(m_session.HasWindow("Welcome"));
    m_session.RequestClose(taskWindow);
    CloseMainWindowAndExpectCleanExit();
    EXPECT_FALSE(m_session.Settings()->value("Settings/52").toBool()) << "closing the task window changed the setting";

    // Without the start-up windows nothing modal holds the main window's close.
    m_session.Settings()->setValue("Settings/43", 0);
    ASSERT_TRUE(m_session.StartProgram({"--log-file=" + LogPath()}));
    CloseMainWindowAndExpectCleanExit();
}

TEST_F(ProgramStartTest, GermanLoadsTheProgramsCatalogue)
{
    // What stayed English or in inches under German with a score open: the
    // status bar's "Ready", the palettes' tool search and the page size.
    SeedProfile(m_session, "Deutsch", 4);
    const QString strScore = m_session.HomePath() + "/etude.roz";
    ASSERT_TRUE(WriteScoreFile(strScore));
    const QString strProbe = m_session.HomePath() + "/widgets.txt";
    m_session.SetEnvironment("QT_PLUGIN_PATH", QCoreApplication::applicationDirPath() + "/testplugins");
    m_session.SetEnvironment("QT_QPA_GENERIC_PLUGINS", "qvwidgetprobe:" + strProbe);
    for (const char* pszName : {"LC_ALL", "LC_MEASUREMENT", "LANGUAGE"})
        m_session.SetEnvironment(pszName, "");
    m_session.SetEnvironment("LANG", "de_DE.UTF-8");
    ASSERT_TRUE(m_session.StartProgram({strScore, "--log-file=" + LogPath()}));
    const unsigned long mainWindow = m_session.WaitForWindow(kShownProductTitle + " - etude", kWindowTimeoutMs);
    ASSERT_NE(mainWindow, 0u);
    const auto shows = [](const QList<ShownWidget>& widgets, const QString& strText) {
        return std::any_of(widgets.begin(), widgets.end(),
                           [&strText](const ShownWidget& widget) { return widget.title.trimmed() == strText; });
    };
    QList<ShownWidget> widgets;
    const QDeadlineTimer deadline(kWindowTimeoutMs);
    do {
        QThread::msleep(100);
        widgets = ReadShownWidgets(strProbe);
    } while (!shows(widgets, "Bereit") && !deadline.hasExpired());
    KeepScreenshot("ProgramStart-German");
    EXPECT_TRUE(shows(widgets, "Bereit")) << "the status bar";
    EXPECT_FALSE(shows(widgets, "Ready"));
    EXPECT_TRUE(shows(widgets, "Werkzeugsuche")) << "the tool search";
    EXPECT_FALSE(shows(widgets, "Tool Search"));
    EXPECT_TRUE(shows(widgets, "215.9 x 279.4 mm")) << "the page size in the status bar, in millimetres";
    EXPECT_EQ(m_session.CloseAndWaitForExit(mainWindow, kExitTimeoutMs), 0);
    EXPECT_FALSE(HasLineContaining(ReadLines(LogPath()), "Translation file not loaded"));
}

// With no audio driver the first FluidSynth device cannot start; the program
// starts anyway and its log lists the outputs and what FluidSynth offers.
TEST_F(ProgramStartTest, StartsWithoutASoundDeviceAndLogsTheSoundOutputs)
{
    SeedProfile(m_session, "English", 5);
    auto pSettings = m_session.Settings();
    pSettings->setValue("Settings/20ec", "audio.driver:no-such-driver"); // property 8364, device 1's settings
    pSettings->sync();
    ASSERT_TRUE(m_session.StartProgram({"--log-file=" + LogPath()}));
    CloseMainWindowAndExpectCleanExit();
    const QStringList lines = ReadLines(LogPath());
    EXPECT_TRUE(HasLineContaining(lines, "MIDI output ports: 0 MIDI Mapper, 1 Soundfont A, 2 Soundfont B"));
    EXPECT_TRUE(HasLineContaining(lines, "FluidSynth audio drivers: "));
    EXPECT_TRUE(HasLineContaining(lines, "Program ends"));
    EXPECT_EQ(m_session.Settings()->value("Settings/20ec").toString(), QString("audio.driver:no-such-driver"));
}
