// The welcome dialog of start-up: its banner and help pages in the interface
// language, the setting that decides whether it shows again, which only OK
// with the box ticked turns off, and its wait for the open of a file named
// on the command line.
#include "AppTestSupport.h"
#include "CapturedUrls.h"

#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/App/LanguageManager.h"
#include "Shell/MainFrm.h"
#include "Shell/Quavermill4.h"
#include "UI/HelpWindow.h"
#include "UI/TaskDlg.h"
#include "UI/WelcomeDlg.h"

#include "Score/ApplicationProperty.h"

#include "Mac/MacMFC/Threads/Progress.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"

#include <gtest/gtest.h>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextBrowser>

#include <atomic>

namespace qv {
namespace {

using testing::TheApp;

// What the user does in the welcome dialog once it is up.
enum class WelcomeAnswer { Ok, TickAndOk, TickAndClose };

// Answers the welcome dialog when it shows; records whether it did.
void AnswerWelcomeDialog(WelcomeAnswer answer, bool* pShown)
{
    QTimer::singleShot(0, [answer, pShown] {
        auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (pDialog == nullptr || pDialog->objectName() != "CWelcomeDlg")
            return;
        *pShown = true;
        if (answer != WelcomeAnswer::Ok)
            pDialog->findChild<QCheckBox*>("dontShowAgainCheckbox")->setChecked(true);
        if (answer == WelcomeAnswer::TickAndClose)
            pDialog->close();
        else
            pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
}

TEST(WelcomeDialog, OnlyOkWithTheBoxTickedStopsItShowingAtStartUp)
{
    CMainFrame* pFrame = TheApp().GetMainFrame();
    ASSERT_NE(pFrame, nullptr);
    const struct {
        WelcomeAnswer answer;
        BOOL bStored;
    } kAnswers[] = {{WelcomeAnswer::Ok, TRUE}, {WelcomeAnswer::TickAndClose, TRUE}, {WelcomeAnswer::TickAndOk, FALSE}};
    for (const auto& entry : kAnswers) {
        SCOPED_TRACE(int(entry.answer));
        TheApp().SetBool(PROP_SHOW_WELCOME, TRUE);
        bool bShown = false;
        AnswerWelcomeDialog(entry.answer, &bShown);
        pFrame->ShowWelcome();
        EXPECT_TRUE(bShown);
        EXPECT_EQ(TheApp().GetBool(PROP_SHOW_WELCOME), entry.bStored);
    }
    // Turned off, it does not come up at all.
    bool bShown = false;
    AnswerWelcomeDialog(WelcomeAnswer::Ok, &bShown);
    pFrame->ShowWelcome();
    testing::RunPostedTasks();
    EXPECT_FALSE(bShown);
    EXPECT_EQ(TheApp().GetBool(PROP_SHOW_WELCOME), FALSE);
    TheApp().SetBool(PROP_SHOW_WELCOME, TRUE);
}

// Holds a progress window that is ending (hidden, its event loop not yet
// returned) for a while and runs the events that come meanwhile, as the
// last round of the window's loop does on a busy machine.
class ProgressWindowEndingSlowly : public QObject {
public:
    ProgressWindowEndingSlowly() { qApp->installEventFilter(this); }
    ~ProgressWindowEndingSlowly() override { qApp->removeEventFilter(this); }
    int Held() const { return m_nHeld; }

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Hide && pWatched->objectName() == "CProgressDlg" && !m_bHolding) {
            m_bHolding = true;
            ++m_nHeld;
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 400) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                QThread::msleep(5);
            }
            m_bHolding = false;
        }
        return false;
    }

private:
    bool m_bHolding = false;
    int m_nHeld = 0;
};

// Holds each task behind a progress window until its window has shown. The
// window comes up only for a task that outlasts its first tick (about a
// second), so without this whether an open shows it depends on the file's
// size and the machine's speed and load; with it a small file's open shows it
// on any machine.
class EveryProgressWindowShows : public QObject {
public:
    EveryProgressWindowShows()
    {
        s_bShown = false;
        qApp->installEventFilter(this);
        s_pOuter = SetProgressRunner(&RunOnceShown);
    }
    ~EveryProgressWindowShows() override
    {
        SetProgressRunner(s_pOuter);
        qApp->removeEventFilter(this);
    }

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Show && pWatched->objectName() == "CProgressDlg")
            s_bShown = true;
        return false;
    }

private:
    static bool RunOnceShown(const ProgressTask& task, ProgressCancel cancel)
    {
        s_bShown = false;
        return s_pOuter(
            [&task](IProgress* pProgress) {
                // Bounded, so that a window that never shows fails the test
                // instead of hanging it.
                const QDeadlineTimer deadline(60000);
                while (!s_bShown && !deadline.hasExpired())
                    QThread::msleep(5);
                return task(pProgress);
            },
            cancel);
    }

    static inline std::atomic<bool> s_bShown{false};
    static inline ProgressRunner s_pOuter = nullptr;
};

TEST(StartupWindows, WaitUntilTheOpenOfStartUpIsOverEvenOnceItsProgressWindowHasGone)
{
    CMainFrame* pFrame = TheApp().GetMainFrame();
    ASSERT_NE(pFrame, nullptr);
    SetApplicationBoolProperty(PROP_SHOW_TASK_WINDOW, true);
    ASSERT_TRUE(ApplicationBoolProperty(PROP_SHOW_TASK_WINDOW, false));
    TheApp().SetBool(PROP_SHOW_WELCOME, TRUE);

    // Each start-up window, answered as it shows; whether the open was over then.
    bool bOpenReturned = false;
    std::vector<std::string> shown;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* pDialog = QApplication::activeModalWidget();
        if (pDialog == nullptr)
            return;
        const QString strName = pDialog->objectName();
        if (strName == "CWelcomeDlg") {
            shown.push_back(bOpenReturned ? "welcome after the open" : "welcome during the open");
            pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        } else if (strName == "CTaskDlg") {
            shown.push_back(bOpenReturned ? "task window after the open" : "task window during the open");
            CTaskDlg::CloseTaskWindow();
        }
    });
    answerer.start(10);

    // As start-up posts them: the open of the file named, then the windows.
    ProgressWindowEndingSlowly ending;
    EveryProgressWindowShows shows;
    const QString strPath = QStringLiteral(QV_SHARED_DATA_DIR "/musicxml-suite/01a-Pitches-Pitches.xml");
    PostTask([&] {
        TheApp().OpenDocumentFile(strPath.toUtf8().constData());
        bOpenReturned = true;
    });
    TheApp().ShowStartupWindows(false);
    const QDeadlineTimer deadline(120000);
    while (shown.size() < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    answerer.stop();
    SetApplicationBoolProperty(PROP_SHOW_TASK_WINDOW, false);
    const bool bOpened = !testing::OpenScoreDocuments().empty();
    TheApp().CloseAllDocuments(FALSE);
    testing::RunPostedTasks();

    ASSERT_EQ(ending.Held(), 1) << "the open showed no progress window";
    EXPECT_TRUE(bOpened);
    EXPECT_EQ(shown, (std::vector<std::string>{"welcome after the open", "task window after the open"}));
}

TEST(StartupWindows, ATaskWindowOpenedOnceAScoresWindowHasShownStaysPastTheScoresStartUpTick)
{
    // The score window's start-up tick (once a second) closes a task window
    // that came up while the score was opening. The start-up task window
    // comes up once the open is over, often before that tick: it must stay.
    CMainFrame* pFrame = TheApp().GetMainFrame();
    ASSERT_NE(pFrame, nullptr);
    const QString strPath = QStringLiteral(QV_SHARED_DATA_DIR "/musicxml-suite/01a-Pitches-Pitches.xml");
    ASSERT_NE(TheApp().OpenDocumentFile(strPath.toUtf8().constData()), nullptr);

    bool bShown = false;
    bool bStillUp = false;
    QElapsedTimer sinceShown;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        CTaskDlg* pOpen = CTaskDlg::GetOpenTaskWindow();
        if (!bShown) {
            bShown = pOpen != nullptr && pOpen->GetSafeHwnd()->isVisible();
            if (bShown)
                sinceShown.start();
            return;
        }
        // Past two ticks of the score window, whichever way they fell.
        if (sinceShown.elapsed() < 2500)
            return;
        bStillUp = pOpen != nullptr;
        CTaskDlg::CloseTaskWindow();
        answerer.stop();
    });
    answerer.start(10);
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] { CTaskDlg::CloseTaskWindow(); });
    fallback.start(60000);
    pFrame->OnTaskWindow();
    answerer.stop();
    TheApp().CloseAllDocuments(FALSE);
    testing::RunPostedTasks();

    EXPECT_TRUE(bShown);
    EXPECT_TRUE(bStillUp) << "the score's start-up tick closed the task window the user had";
}

TEST(WelcomeDialog, BannerFollowsTheLanguageAndTheButtonsOpenTheHelpWindow)
{
    LanguageManager& languages = TheApp().GetLanguageManager();
    const QLocale::Language before = languages.GetLanguage();
    testing::CapturedUrls captured;
    for (QLocale::Language language : {QLocale::English, QLocale::German, QLocale::French}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        languages.SetLanguage(language);
        CWelcomeDlg dialog;
        ASSERT_TRUE(dialog.Create(CWelcomeDlg::IDD));
        QWidget* pWindow = dialog.GetSafeHwnd();
        const QPixmap banner = pWindow->findChild<QLabel*>("welcomeBannerLabel")->pixmap();
        if (language == QLocale::French)
            EXPECT_TRUE(banner.isNull());
        else
            EXPECT_EQ(banner.size(), QSize(450, 132));
        pWindow->show();
        // Each button shows its page of the help installed with the program,
        // in every language (the web pages it opened were made up).
        const struct {
            const char* pszButton;
            CHelpWindow::Page page;
        } kButtons[] = {{"gettingStartedButton", CHelpWindow::Page::ReadMe},
                        {"tableOfContentsButton", CHelpWindow::Page::ReadMe},
                        {"keyboardShortcutsButton", CHelpWindow::Page::Shortcuts}};
        for (const auto& button : kButtons) {
            SCOPED_TRACE(button.pszButton);
            pWindow->findChild<QPushButton*>(button.pszButton)->click();
            testing::RunPostedTasks();
            CHelpWindow* pHelp = CHelpWindow::Instance();
            ASSERT_NE(pHelp, nullptr);
            EXPECT_TRUE(pHelp->isVisible());
            EXPECT_EQ(pHelp->findChild<QTabWidget*>("helpTabs")->currentWidget(), static_cast<QWidget*>(pHelp->Browser(button.page)));
        }
        EXPECT_TRUE(pWindow->isVisible()) << "a help page closed the dialog";
        EXPECT_TRUE(captured.urls.isEmpty()) << "a web page was asked for";
        delete CHelpWindow::Instance();
        if (language == QLocale::English) {
            QCoreApplication::processEvents();
            const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
            QDir().mkpath(strFolder);
            pWindow->grab().save(strFolder + "/WelcomeDlg.png");
        }
    }
    languages.SetLanguage(before);
}

} // namespace
} // namespace qv
