// Autosave: which changes and minutes write a score's recovery copy, where it
// goes, and which copies a start of the program may offer back.
#include "Shell/Autosave.h"

#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Shell/ApplicationProperties.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Operations/Transaction.h"
#include "Score/Score.h"

#include "Mac/MacMFC/Properties/Properties.h"

#include "IsolatedProfile.h"
#include "XvfbSession.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <csignal>
#include <memory>

using namespace qv;

namespace {

class AutosavePropertyOwner : public IPropertiesOwner {};

class AutosaveTest : public qv::testing::IsolatedProfileTest {
protected:
    AutosaveTest() : IsolatedProfileTest("autosave") {}

    void SetUp() override
    {
        IsolatedProfileTest::SetUp();
        m_formerTemp = qgetenv("TEMP");
        m_bHadTemp = qEnvironmentVariableIsSet("TEMP");
        // Two levels that do not exist yet, as on a fresh profile.
        qputenv("TEMP", AutosaveTemp().toUtf8());
        m_pProperties = std::make_unique<AutosavePropertyOwner>();
        DeclareApplicationProperties(*m_pProperties);
        RegisterApplicationDefaults(*m_pProperties);
        m_pFormerProperties = GetAppPointerSlot();
        GetAppPointerSlot() = m_pProperties.get();
    }
    void TearDown() override
    {
        GetAppPointerSlot() = m_pFormerProperties;
        m_pProperties.reset();
        if (m_bHadTemp)
            qputenv("TEMP", m_formerTemp);
        else
            qunsetenv("TEMP");
        IsolatedProfileTest::TearDown();
    }

    QString AutosaveTemp() const { return m_root.path() + "/fresh/temp"; }
    QString AutosaveFolder() const { return AutosaveTemp() + "/Autosave"; }
    QString CopyPath(const CAutosave& autosave) const
    {
        return AutosaveFolder() + "/" + QString::fromUtf8(autosave.GetFileName().GetString());
    }
    void SetRule(int nRule, int nMinutes, int nActions)
    {
        m_pProperties->SetLocalInt(PROP_AUTOSAVE_RULE, nRule);
        m_pProperties->SetLocalInt(PROP_AUTOSAVE_MINUTES, nMinutes);
        m_pProperties->SetLocalInt(PROP_AUTOSAVE_ACTIONS, nActions);
    }

    // A score document whose every edit adds a part: the part count tells
    // which edit a copy holds.
    struct AutosaveDocument {
        AutosaveDocument()
        {
            document.SetScore(new CScore);
            document.CreateTransaction();
        }
        void AddPart()
        {
            CTransaction* pTransaction = document.GetTransaction();
            pTransaction->Begin(IDS_UNDO_INSERT_NOTE);
            document.GetScore()->InsertPartUndoable(pTransaction, 0);
            pTransaction->End();
        }
        CQuavermill4Doc document;
    };

    // A process with the change rule and an interval of 5 makes five
    // changes and is killed as with kill -9. The child is forked, so that it
    // writes into this test's folder.
    void ChangeFiveTimesThenGetKilled()
    {
        SetRule(1, 5, 5);
        GTEST_FLAG_SET(death_test_style, "fast");
        EXPECT_EXIT(
            {
                AutosaveDocument doc;
                for (int i = 0; i < 5; ++i)
                    doc.AddPart();
                std::raise(SIGKILL);
            },
            ::testing::KilledBySignal(SIGKILL), "");
    }

    QTemporaryDir m_root;
    std::unique_ptr<AutosavePropertyOwner> m_pProperties;

private:
    QByteArray m_formerTemp;
    bool m_bHadTemp = false;
    IPropertiesOwner* m_pFormerProperties = nullptr;
};

// Parts in a score file as the program reads it back.
int AutosaveCopyPartCount(const QString& strPath)
{
    CQuavermill4Doc document;
    if (!document.OnOpenDocument(strPath.toUtf8().constData()) || document.GetScore() == nullptr)
        return -1;
    return document.GetScore()->GetPartCount();
}

QString AutosaveProgramLog(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Presses a key in the session's focused window: Return answers a message
// box with its default button, Escape with No.
void AutosavePressKey(const qv::testing::XvfbSession& session, const char* pszKey)
{
    QProcess xdotool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", session.Display());
    xdotool.setProcessEnvironment(environment);
    xdotool.start("xdotool", {"key", pszKey});
    xdotool.waitForFinished(10000);
}

// The program under a virtual X server with the settings of a user who has
// started it before, and the autosave folder under TEMP.
bool AutosaveStartProgram(qv::testing::XvfbSession& session, const QString& strTemp, const QString& strLog)
{
    auto pSettings = session.Settings();
    pSettings->setValue("Language/Language", "English");
    pSettings->setValue("Settings/92", 41); // started before: no first-start About box
    pSettings->setValue("Settings/43", 0); // property 67: no start-up windows
    pSettings->sync();
    session.SetEnvironment("TEMP", strTemp);
    return session.StartProgram({"--log-file=" + strLog});
}

} // namespace

TEST_F(AutosaveTest, TheFifthChangeWritesTheCopyIntoTheFreshAutosaveFolder)
{
    SetRule(1, 5, 5);
    AutosaveDocument doc;
    const QString strCopy = CopyPath(doc.document.GetAutosave());
    for (int i = 0; i < 4; ++i)
        doc.AddPart();
    for (int i = 0; i < 30; ++i)
        doc.document.GetAutosave().OnMinuteTick(); // minutes never write under this rule
    EXPECT_FALSE(QFileInfo::exists(strCopy));

    doc.AddPart();
    ASSERT_TRUE(QFileInfo::exists(strCopy)) << "the folder and its parents were made";
    EXPECT_EQ(AutosaveCopyPartCount(strCopy), 5);
    EXPECT_TRUE(doc.document.IsModified()) << "the copy leaves the document as it was";
    EXPECT_TRUE(doc.document.GetPathName().IsEmpty());

    // Undo and redo count as changes too: the tenth writes the copy again.
    doc.AddPart();
    doc.AddPart();
    ASSERT_TRUE(doc.document.GetHistory().Undo());
    ASSERT_TRUE(doc.document.GetHistory().Undo());
    ASSERT_TRUE(doc.document.GetHistory().Redo());
    EXPECT_EQ(AutosaveCopyPartCount(strCopy), 6);
}

TEST_F(AutosaveTest, EachRuleWritesOnlyOnItsOwnTrigger)
{
    struct Case {
        int nRule, nMinutes, nActions, nChanges, nTicks;
        bool bWritten;
    };
    const Case cases[] = {
        {0, 3, 5, 10, 2, false}, // minutes: changes never write
        {0, 3, 5, 0, 3, true},
        {2, 3, 5, 5, 0, true}, // both: either trigger
        {2, 3, 5, 0, 3, true},
        {2, 3, 5, 4, 2, false},
        {3, 1, 1, 10, 10, false}, // never
        {2, 0, 0, 10, 10, false}, // intervals of 0 from an edited store: off
        {1, 5, -3, 10, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "rule " << c.nRule << ", intervals " << c.nMinutes << "/" << c.nActions
                                        << ", " << c.nChanges << " changes, " << c.nTicks << " minutes");
        SetRule(c.nRule, c.nMinutes, c.nActions);
        AutosaveDocument doc;
        for (int i = 0; i < c.nChanges; ++i)
            doc.AddPart();
        for (int i = 0; i < c.nTicks; ++i) {
            // The score view's minute tick; its other timers count nothing.
            doc.document.OnViewTimer(1);
            doc.document.OnViewTimer(5);
            doc.document.OnViewTimer(6);
        }
        EXPECT_EQ(QFileInfo::exists(CopyPath(doc.document.GetAutosave())), c.bWritten);
    }
}

TEST_F(AutosaveTest, DocumentsTakeTheNextFileNumberAndWrapAfter9999)
{
    m_pProperties->SetInt(PROP_AUTOSAVE_FILE_NUMBER, 9998);
    CAutosave first;
    CAutosave second;
    EXPECT_STREQ(first.GetFileName().GetString(), "recover9999.roz");
    EXPECT_STREQ(second.GetFileName().GetString(), "recover0000.roz");
    EXPECT_EQ(m_pProperties->GetInt(PROP_AUTOSAVE_FILE_NUMBER), 0);
}

TEST_F(AutosaveTest, OnlyCopiesWhoseOwnerIsGoneAreOffered)
{
    SetRule(1, 5, 1);
    const QString strFolder = AutosaveFolder();
    {
        AutosaveDocument live;
        live.AddPart();
        const QString strCopy = CopyPath(live.document.GetAutosave());
        ASSERT_TRUE(QFileInfo::exists(strCopy));
        // A folder in the autosave folder is no copy either.
        ASSERT_TRUE(QDir(strFolder).mkpath("sub"));
        EXPECT_FALSE(CAutosave::HasRecoveryFiles()) << "a live document's copy was taken for a crashed run's";

        // Another document that was handed the same number (a second
        // instance read the same counter) writes under the next free one.
        m_pProperties->SetInt(PROP_AUTOSAVE_FILE_NUMBER, live.document.GetAutosave().GetFileNumber() - 1);
        AutosaveDocument twin;
        twin.AddPart();
        EXPECT_NE(twin.document.GetAutosave().GetFileName(), live.document.GetAutosave().GetFileName());
        EXPECT_EQ(AutosaveCopyPartCount(strCopy), 1);
        EXPECT_FALSE(CAutosave::HasRecoveryFiles());
    }
    // Closed documents leave nothing behind.
    EXPECT_EQ(QDir(strFolder).entryList(QDir::Files | QDir::Hidden).size(), 0);

    // A copy without an owner (no lock, or a lock nobody holds) is offered,
    // and the next document does not write over it.
    QFile orphan(strFolder + "/recover0042.roz");
    ASSERT_TRUE(orphan.open(QIODevice::WriteOnly));
    orphan.close();
    QFile staleLock(strFolder + "/recover0042.roz.lock");
    ASSERT_TRUE(staleLock.open(QIODevice::WriteOnly));
    staleLock.close();
    EXPECT_TRUE(CAutosave::HasRecoveryFiles());
    m_pProperties->SetInt(PROP_AUTOSAVE_FILE_NUMBER, 41);
    AutosaveDocument next;
    next.AddPart();
    EXPECT_STREQ(next.document.GetAutosave().GetFileName().GetString(), "recover0043.roz");
    EXPECT_EQ(QFileInfo(strFolder + "/recover0042.roz").size(), 0);
}

TEST_F(AutosaveTest, AKilledProgramsCopyIsOfferedAtTheNextStart)
{
    ChangeFiveTimesThenGetKilled();
    const QStringList copies = QDir(AutosaveFolder()).entryList({"recover*.roz"}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(AutosaveCopyPartCount(AutosaveFolder() + "/" + copies.front()), 5);
    EXPECT_TRUE(CAutosave::HasRecoveryFiles());
}

// The whole story as a user lives it: the fifth change writes the copy, the
// program is killed, the next start asks, and Yes brings the score back as
// an unnamed, modified document, whose window then asks whether to save it
// under a new name. The retrieved document keeps the copy as its own until it
// is saved or given up, so a second kill loses nothing either: the copy is
// still there, whole, to be offered at the next start. A second copy that
// does not open is reported, deleted, and does not stop the first.
TEST_F(AutosaveTest, AfterAKillTheNextStartRetrievesTheScoreAndASecondKillLosesNothing)
{
    QV_NEEDS_XDOTOOL();
    qv::testing::XvfbSession session;
    ASSERT_TRUE(session.IsReady()) << "Xvfb did not start";
    const QString strFolder = AutosaveFolder();
    ChangeFiveTimesThenGetKilled();
    const QStringList copies = QDir(strFolder).entryList({"recover*.roz"}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    QFile damaged(strFolder + "/recover9000.roz");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("no score file");
    damaged.close();

    const QString strLog = session.HomePath() + "/quavermill.log";
    ASSERT_TRUE(AutosaveStartProgram(session, AutosaveTemp(), strLog));

    // Return answers the question with Yes (and closes the report of the
    // damaged copy if that comes first); once the score is back, Escape
    // answers No to saving it and closes the report.
    const QDeadlineTimer deadline(180000);
    QString log;
    auto done = [&] {
        log = AutosaveProgramLog(strLog);
        return log.contains("Recovery copy retrieved") && log.contains("Recovery copy not retrieved") &&
               log.contains("Retrieved document shown");
    };
    while (!done() && !deadline.hasExpired() && session.Program().state() == QProcess::Running) {
        AutosavePressKey(session, log.contains("Recovery copy retrieved") ? "Escape" : "Return");
        QThread::msleep(1000);
    }
    const QString strCopy = strFolder + "/" + copies.front();
    EXPECT_TRUE(log.contains("Recovery copy retrieved: " + strCopy + ", 5 score parts, document path '', modified"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("Recovery copy not retrieved: " + strFolder + "/recover9000.roz")) << log.toStdString();
    EXPECT_TRUE(log.contains("Retrieved document shown: asking whether to save it")) << log.toStdString();
    EXPECT_EQ(QDir(strFolder).entryList(QDir::Files | QDir::Hidden), QStringList({copies.front(), copies.front() + ".lock"}))
        << "the retrieved document's copy went, or the damaged one stayed";
    EXPECT_FALSE(CAutosave::HasRecoveryFiles()) << "the retrieved document's copy is offered while it lives";
    ASSERT_EQ(session.Program().state(), QProcess::Running);
    const QString strArtefacts = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strArtefacts);
    session.Screenshot().save(strArtefacts + "/WorkLoss-RetrievedScore.png");

    // kill -9 before the retrieved score was saved.
    ::kill(pid_t(session.Program().processId()), SIGKILL);
    EXPECT_EQ(session.WaitForExit(60000), -1);
    EXPECT_EQ(AutosaveCopyPartCount(strCopy), 5) << "the second crash lost the retrieved work";
    EXPECT_TRUE(CAutosave::HasRecoveryFiles());
}

// No deletes a copy only once the user has confirmed that its work is lost;
// unconfirmed, the copy waits for the next start, and nothing more is asked in
// that run.
TEST_F(AutosaveTest, AnsweringNoDeletesACopyOnlyOnceConfirmed)
{
    QV_NEEDS_XDOTOOL();
    qv::testing::XvfbSession session;
    ASSERT_TRUE(session.IsReady()) << "Xvfb did not start";
    const QString strFolder = AutosaveFolder();
    ChangeFiveTimesThenGetKilled();
    ChangeFiveTimesThenGetKilled(); // the second takes the next free number
    ASSERT_EQ(QDir(strFolder).entryList({"recover*.roz"}, QDir::Files).size(), 2);

    const QString strLog = session.HomePath() + "/quavermill.log";
    const QString title = QStringLiteral("Quavermill 64 ZR Ballader Edition");
    // Escape answers the question No; then the confirmation is answered.
    const auto answerNoThen = [&](const char* pszConfirmation, const char* pszLogLine, const QString& strScreenshot) {
        ASSERT_TRUE(AutosaveStartProgram(session, AutosaveTemp(), strLog));
        const unsigned long mainWindow = session.WaitForWindow(title, 120000);
        ASSERT_NE(mainWindow, 0ul);
        const unsigned long question = session.WaitForOtherWindow(title, mainWindow, 120000);
        ASSERT_NE(question, 0ul) << "no question";
        AutosavePressKey(session, "Escape");
        const QDeadlineTimer closed(30000);
        while (session.HasWindow(title) && session.WaitForOtherWindow(title, mainWindow, 100) == question
               && !closed.hasExpired())
            QThread::msleep(100);
        ASSERT_NE(session.WaitForOtherWindow(title, mainWindow, 60000), 0ul) << "no confirmation";
        if (!strScreenshot.isEmpty()) {
            QThread::msleep(300);
            const QString strArtefacts = QCoreApplication::applicationDirPath() + "/../artefacts";
            QDir().mkpath(strArtefacts);
            session.Screenshot().save(strArtefacts + "/" + strScreenshot);
        }
        const QDeadlineTimer deadline(60000);
        while (!AutosaveProgramLog(strLog).contains(pszLogLine) && !deadline.hasExpired()) {
            AutosavePressKey(session, pszConfirmation);
            QThread::msleep(1000);
        }
        QThread::msleep(2000); // a further offer would have come by now
        EXPECT_EQ(session.WaitForOtherWindow(title, mainWindow, 100), 0ul) << "asked a second time";
        EXPECT_FALSE(AutosaveProgramLog(strLog).contains("Recovery copy retrieved"));
        EXPECT_EQ(session.CloseAndWaitForExit(mainWindow, 60000), 0);
    };
    answerNoThen("Escape", "Recovery copy kept for the next start", "WorkLoss-DiscardRecoveryCopy.png");
    EXPECT_EQ(QDir(strFolder).entryList({"recover*.roz"}, QDir::Files).size(), 2) << "deleted unconfirmed";
    answerNoThen("Return", "Recovery copy discarded", QString());
    EXPECT_EQ(QDir(strFolder).entryList({"recover*.roz"}, QDir::Files).size(), 1);
}
