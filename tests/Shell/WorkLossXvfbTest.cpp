// The ways a user's work used to be lost, lived through in the program under
// a virtual X server: Save on an imported MusicXML file, a recognised score
// closed or killed, two instances on one file, and the mirror a killed save
// left. (A retrieved score killed again: AutosaveTest.) Each scene keeps
// screenshots of the questions the program asks.
#include "ShownWidgets.h"
#include "XvfbSession.h"

#include "Shell/OpenFileGuard.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Score.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QThread>

#include <csignal>

#include <signal.h>

using qv::testing::FindShown;
using qv::testing::ReadShownWidgets;
using qv::testing::ShownWidget;
using qv::testing::XvfbSession;

namespace {

const QString kWorkLossTitle = QStringLiteral("Quavermill 64 ZR Ballader Edition");
constexpr int kWorkLossTimeoutMs = 60000;

const QByteArray kWorkLossMusicXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="3.1">
  <part-list><score-part id="P1"><part-name>Flute</part-name></score-part></part-list>
  <part id="P1"><measure number="1">
    <attributes><divisions>1</divisions><clef><sign>G</sign><line>2</line></clef></attributes>
    <note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration><type>whole</type></note>
  </measure></part>
</score-partwise>
)";

QByteArray WorkLossContents(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WorkLossWrite(const QString& strPath, const QByteArray& bytes)
{
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A score file of the given number of empty parts, written as the program
// writes one.
bool WorkLossWriteScore(const QString& strPath, int nParts)
{
    qv::CQuavermill4Doc document;
    auto* pScore = new qv::CScore;
    document.SetScore(pScore);
    for (int i = 0; i < nParts; ++i)
        pScore->InsertPartUndoable(document.CreateTransaction(), i);
    return document.OnSaveDocument(strPath.toUtf8().constData());
}

int WorkLossPartCount(const QString& strPath)
{
    qv::CQuavermill4Doc document;
    if (!document.OnOpenDocument(strPath.toUtf8().constData()) || document.GetScore() == nullptr)
        return -1;
    return document.GetScore()->GetPartCount();
}

// Focuses the window and presses the keys there.
void WorkLossKeys(const XvfbSession& session, unsigned long window, const QStringList& keys)
{
    session.Xdotool({"windowfocus", "--sync", QString::number(window)});
    session.Xdotool(QStringList{"key"} + keys);
}

void WorkLossScreenshot(XvfbSession& session, const QString& strName)
{
    QThread::msleep(400); // the window's first paint
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    session.Screenshot().save(strFolder + "/WorkLoss-" + strName + ".png");
}

QString WorkLossLog(const QString& strPath)
{
    return QString::fromUtf8(WorkLossContents(strPath));
}

bool WorkLossWaitForLog(const QString& strPath, const QString& strText, int nTimeoutMs = kWorkLossTimeoutMs)
{
    const QDeadlineTimer deadline(nTimeoutMs);
    while (!deadline.hasExpired()) {
        if (WorkLossLog(strPath).contains(strText))
            return true;
        QThread::msleep(100);
    }
    return false;
}

// Clicks the middle of the named widget of the window named strWindow, once
// the widget probe reports it; false when it never shows.
bool WorkLossClick(const XvfbSession& session, const QString& strProbe, const QString& strWindow,
                   const QString& strWidget)
{
    const QDeadlineTimer deadline(kWorkLossTimeoutMs);
    while (!deadline.hasExpired()) {
        const QList<ShownWidget> widgets = ReadShownWidgets(strProbe);
        const ShownWidget* pWindow = FindShown(widgets, strWindow);
        const ShownWidget* pWidget = FindShown(widgets, strWidget);
        if (pWindow != nullptr && pWidget != nullptr) {
            QThread::msleep(300); // places settle once the window is laid out
            const QPoint point = pWindow->place.topLeft() + pWidget->place.center();
            session.Xdotool({"mousemove", "--sync", QString::number(point.x()), QString::number(point.y()),
                                      "click", "1"});
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

// The recovery copies the program keeps in its application-data folder.
QStringList WorkLossRecoveryCopies(const XvfbSession& session)
{
    QStringList copies;
    QDirIterator files(session.HomePath() + "/data", {"recover*.roz"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        copies.append(files.next());
    return copies;
}

class WorkLossXvfbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QV_NEEDS_XDOTOOL();
        ASSERT_TRUE(m_session.IsReady()) << "Xvfb did not start";
        // English, started before, no start-up windows.
        auto pSettings = m_session.Settings();
        pSettings->setValue("Language/Language", "English");
        pSettings->setValue("Settings/92", 41);
        pSettings->setValue("Settings/43", 0);
        pSettings->sync();
    }

    QString Home(const QString& strName) const { return m_session.HomePath() + "/" + strName; }

    // The main window once it shows the document of that name.
    unsigned long DocumentWindow(const QString& strBaseName)
    {
        return m_session.WaitForWindow(kWorkLossTitle + " - " + strBaseName, kWorkLossTimeoutMs);
    }

    XvfbSession m_session;
};

} // namespace

// Ctrl+S on an opened MusicXML file never writes a score file into it: Save
// goes to Save As, which proposes the same name with ".roz" beside it.
TEST_F(WorkLossXvfbTest, SaveOnAnImportedMusicXmlFileProposesAScoreFileBesideIt)
{
    const QString strXml = Home("flute.musicxml");
    ASSERT_TRUE(WorkLossWrite(strXml, kWorkLossMusicXml));
    const QString strLog = Home("program.log");
    ASSERT_TRUE(m_session.StartProgram({strXml, "--log-file=" + strLog}));
    const unsigned long mainWindow = DocumentWindow("flute");
    ASSERT_NE(mainWindow, 0u) << "no window shows the score";
    QThread::msleep(500);
    WorkLossKeys(m_session, mainWindow, {"ctrl+s"});
    const unsigned long saveAs = m_session.WaitForWindow("Save as", kWorkLossTimeoutMs);
    ASSERT_NE(saveAs, 0u) << "Save wrote in place";
    WorkLossScreenshot(m_session, "SaveImportedMusicXml");
    EXPECT_EQ(WorkLossContents(strXml), kWorkLossMusicXml);
    // The proposal taken as it stands.
    WorkLossKeys(m_session, saveAs, {"Return"});
    const QDeadlineTimer saved(kWorkLossTimeoutMs);
    while (!QFileInfo::exists(Home("flute.roz")) && !saved.hasExpired())
        QThread::msleep(100);
    EXPECT_EQ(WorkLossPartCount(Home("flute.roz")), 1) << "the proposal was no score file beside the MusicXML file";
    EXPECT_EQ(WorkLossContents(strXml), kWorkLossMusicXml) << "the MusicXML file was overwritten";
    // Saved: the window now names the score file and closes without a question.
    const unsigned long saveWindow = DocumentWindow("flute");
    ASSERT_NE(saveWindow, 0u);
    EXPECT_EQ(m_session.CloseAndWaitForExit(saveWindow, kWorkLossTimeoutMs), 0);
    EXPECT_TRUE(WorkLossLog(strLog).contains("Document opened: " + strXml));
}

// Two instances on one file. The first locks it (and clears the mirror a
// killed save left beside it); the second is warned, with the first's process
// id, and answering No opens nothing. A version saved over the file meanwhile
// is not replaced by the first's Save without asking. Once the first is
// killed, its lock is stale and the file opens again without a word.
TEST_F(WorkLossXvfbTest, TwoInstancesOnOneFileAreWarnedAndASaveDoesNotDropTheOthersVersion)
{
    const QString strScore = Home("duet.roz");
    ASSERT_TRUE(WorkLossWriteScore(strScore, 1));
    const QString strStaleMirror = Home(".duet.roz.mirror-Ab12Cd");
    ASSERT_TRUE(WorkLossWrite(strStaleMirror, QByteArray(4096, 'x')));
    const QString strLog = Home("first.log");
    ASSERT_TRUE(m_session.StartProgram({strScore, "--log-file=" + strLog}));
    const unsigned long firstWindow = DocumentWindow("duet");
    ASSERT_NE(firstWindow, 0u);
    EXPECT_FALSE(QFileInfo::exists(strStaleMirror)) << "the killed save's mirror stayed";
    const QString strLock = qv::COpenFileGuard::LockPathOf(qv::CString(strScore.toUtf8().constData())).ToQString();
    // The lock file is the session's, not this test process's.
    const QString strSessionLock =
        m_session.HomePath() + "/runtime/" + QFileInfo(strLock).dir().dirName() + "/" + QFileInfo(strLock).fileName();
    EXPECT_EQ(WorkLossContents(strSessionLock).trimmed(), QByteArray::number(m_session.Program().processId()));

    // The second instance: warned, No.
    const QString strSecondLog = Home("second.log");
    std::unique_ptr<QProcess> pSecond = m_session.StartOtherInstance({strScore, "--log-file=" + strSecondLog});
    ASSERT_NE(pSecond, nullptr);
    EXPECT_TRUE(WorkLossWaitForLog(strSecondLog, QString("File open in another instance (process %1): %2")
                                                     .arg(m_session.Program().processId())
                                                     .arg(strScore)));
    // The second's main window, without a document, and over it the box,
    // both under the program's name.
    const unsigned long secondWindow = m_session.WaitForWindow(kWorkLossTitle, kWorkLossTimeoutMs);
    ASSERT_NE(secondWindow, 0u);
    const unsigned long warning = m_session.WaitForOtherWindow(kWorkLossTitle, secondWindow, kWorkLossTimeoutMs);
    ASSERT_NE(warning, 0u) << "no warning";
    WorkLossScreenshot(m_session, "SecondInstanceWarned");
    WorkLossKeys(m_session, warning, {"Escape"});
    EXPECT_TRUE(WorkLossWaitForLog(strSecondLog, "Document not opened: " + strScore));
    pSecond->terminate();
    pSecond->waitForFinished(kWorkLossTimeoutMs);

    // Another version saved over the file: the first's Save asks, and Cancel
    // keeps that version.
    QThread::msleep(20); // a modification time of its own
    ASSERT_TRUE(WorkLossWriteScore(strScore, 3));
    WorkLossKeys(m_session, firstWindow, {"ctrl+s"});
    const unsigned long question = m_session.WaitForOtherWindow(kWorkLossTitle, firstWindow, kWorkLossTimeoutMs);
    ASSERT_NE(question, 0u) << "Save replaced the other version without asking";
    EXPECT_TRUE(WorkLossWaitForLog(strLog, "File changed on disk since it was opened or saved: " + strScore));
    WorkLossScreenshot(m_session, "ChangedOnDisk");
    WorkLossKeys(m_session, question, {"Escape"});
    QThread::msleep(1000);
    EXPECT_EQ(WorkLossPartCount(strScore), 3) << "the other version was replaced";

    // kill -9: the lock file stays, stale; the next start opens the file
    // without a warning.
    ::kill(pid_t(m_session.Program().processId()), SIGKILL);
    EXPECT_EQ(m_session.WaitForExit(kWorkLossTimeoutMs), -1);
    EXPECT_TRUE(QFileInfo::exists(strSessionLock));
    const QString strThirdLog = Home("third.log");
    ASSERT_TRUE(m_session.StartProgram({strScore, "--log-file=" + strThirdLog}));
    const unsigned long thirdWindow = DocumentWindow("duet");
    ASSERT_NE(thirdWindow, 0u);
    EXPECT_TRUE(WorkLossWaitForLog(strThirdLog, "Document opened: " + strScore));
    EXPECT_FALSE(WorkLossLog(strThirdLog).contains("another instance")) << "a dead instance's lock counted";
    EXPECT_EQ(WorkLossContents(strSessionLock).trimmed(), QByteArray::number(m_session.Program().processId()));
    EXPECT_EQ(m_session.CloseAndWaitForExit(thirdWindow, kWorkLossTimeoutMs), 0);
    EXPECT_FALSE(QFileInfo::exists(strSessionLock)) << "the lock outlived the window";
}

// A recognised score is work on no disk: closing the window asks whether to
// save it (it used to go without a word), and from the first moment a
// recovery copy holds it, so that a kill -9 does not lose it either.
TEST_F(WorkLossXvfbTest, ARecognisedScoreAsksBeforeItIsClosedAndOutlivesAKill)
{
    const QString strPage = QString::fromStdString(GOLDEN_PAGES_DIR) + "/s00101-verovio-p1-300dpi-g4.tif";
    ASSERT_TRUE(QFileInfo::exists(strPage));
    {
        // The recognition summary and the unifying of signatures do not
        // follow the run; the Save As dialog does.
        auto pSettings = m_session.Settings();
        pSettings->setValue("Settings/2039", 0); // property 8249
        pSettings->setValue("Settings/212", 0);  // property 530
        pSettings->setValue("Settings/203a", 1); // property 8250
    }
    const QString strProbe = Home("widgets.txt");
    m_session.SetEnvironment("QT_PLUGIN_PATH", QCoreApplication::applicationDirPath() + "/testplugins");
    m_session.SetEnvironment("QT_QPA_GENERIC_PLUGINS", "qvwidgetprobe:" + strProbe);
    ASSERT_TRUE(WorkLossWrite(Home(".startrecognition"), QByteArray()));
    const QString strLog = Home("program.log");
    ASSERT_TRUE(m_session.StartProgram({Home(".startrecognition"), "--log-file=" + strLog}));

    // File > Recognition: the page added through the dialog's file dialog,
    // then Begin Recognition.
    ASSERT_NE(m_session.WaitForWindow("Begin Recognition", kWorkLossTimeoutMs), 0u) << "no recognition dialog";
    ASSERT_TRUE(WorkLossClick(m_session, strProbe, "CRecognitionDlg", "addFilesButton"));
    const QString strFilesTitle = QStringLiteral("Select one or more files to open");
    const unsigned long files = m_session.WaitForWindow(strFilesTitle, kWorkLossTimeoutMs);
    ASSERT_NE(files, 0u) << "no file dialog";
    // On a loaded machine the dialog may take the focus late: the name is
    // typed again until the dialog takes it and goes.
    for (int nTry = 0; nTry < 5 && m_session.HasWindow(strFilesTitle); ++nTry) {
        QThread::msleep(300);
        WorkLossKeys(m_session, files, {"ctrl+a"});
        m_session.Xdotool({"type", "--delay", "5", strPage});
        m_session.Xdotool({"key", "Return"});
        const QDeadlineTimer taken(5000);
        while (m_session.HasWindow(strFilesTitle) && !taken.hasExpired())
            QThread::msleep(100);
    }
    ASSERT_FALSE(m_session.HasWindow(strFilesTitle)) << "the file dialog did not take the page";
    // Begin Recognition, again while the dialog stays (a click that came
    // before the page was listed found the button disabled).
    for (int nTry = 0; nTry < 5 && m_session.HasWindow("Begin Recognition"); ++nTry) {
        QThread::msleep(500);
        ASSERT_TRUE(WorkLossClick(m_session, strProbe, "CRecognitionDlg", "beginRecognitionButton"));
        const QDeadlineTimer begun(5000);
        while (m_session.HasWindow("Begin Recognition") && !begun.hasExpired())
            QThread::msleep(100);
    }
    ASSERT_FALSE(m_session.HasWindow("Begin Recognition")) << "Begin Recognition did not start";

    // The score shows and Save As follows; the user cancels it.
    constexpr int kRecognitionTimeoutMs = 240000; // a sanitized recognition of one page
    const unsigned long saveAs = m_session.WaitForWindow("Save as", kRecognitionTimeoutMs);
    ASSERT_NE(saveAs, 0u) << "no Save As after the recognition";
    WorkLossScreenshot(m_session, "RecognisedSaveAs");
    WorkLossKeys(m_session, saveAs, {"Escape"});
    const unsigned long mainWindow = DocumentWindow("s00101-verovio-p1-300dpi-g4");
    ASSERT_NE(mainWindow, 0u) << "no window shows the recognised score";
    const QDeadlineTimer gone(kWorkLossTimeoutMs);
    while (m_session.HasWindow("Save as") && !gone.hasExpired())
        QThread::msleep(100);
    const QStringList copies = WorkLossRecoveryCopies(m_session);
    ASSERT_EQ(copies.size(), 1) << "no recovery copy of the recognised score";

    // Closing the window asks; Cancel keeps the score open.
    m_session.RequestClose(mainWindow);
    const unsigned long question = m_session.WaitForWindow(kWorkLossTitle, kWorkLossTimeoutMs);
    ASSERT_NE(question, 0u) << "the recognised score was closed without a question";
    WorkLossScreenshot(m_session, "RecognisedScoreClosing");
    WorkLossKeys(m_session, question, {"Escape"});
    QThread::msleep(1000);
    EXPECT_TRUE(m_session.HasWindow(kWorkLossTitle + " - s00101-verovio-p1-300dpi-g4")) << "Cancel closed it";

    // kill -9: the recognised score is in its recovery copy.
    ::kill(pid_t(m_session.Program().processId()), SIGKILL);
    EXPECT_EQ(m_session.WaitForExit(kWorkLossTimeoutMs), -1);
    EXPECT_GE(WorkLossPartCount(copies.front()), 1);
}
