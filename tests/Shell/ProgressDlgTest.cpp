// Long jobs behind the progress dialog: nested ranges, the worker thread,
// cancelling, the times the dialog shows and the multi-worker position.
#include "UI/ProgressDlg.h"

#include "Mac/MacMFC/Dialogs/DialogHost.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Mac/MacMFC/WinApi/TimeFunctions.h"

#include "ui_ProgressDlg.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace qv;
using namespace std::chrono_literals;

namespace {

class ProgressDlgTest : public ::testing::Test {
protected:
    // The dialog's timer ticks arrive as posted tasks.
    void SetUp() override { QCoreApplication::instance()->installEventFilter(&m_tasks); }

    // Calls check on the GUI thread every 20 ms while a dialog runs, until it
    // returns true.
    static void PollWhileRunning(std::function<bool()> check)
    {
        auto* pTimer = new QTimer(QCoreApplication::instance());
        QObject::connect(pTimer, &QTimer::timeout, pTimer, [pTimer, check] {
            if (check())
                pTimer->deleteLater();
        });
        pTimer->start(20);
    }

    GlobalEventFilter m_tasks;
};

// A dialog whose ranges the test drives on its own thread, on a clock the
// test moves on (starting where it likes, e.g. just before the tick count
// wraps around).
class ProgressProbe : public CProgressDlg {
public:
    explicit ProgressProbe(DWORD nStartTick = 1000)
        : CProgressDlg(Task([](CProgressDlg*) { return true; })), m_nNow(nStartTick)
    {
        SetTickSource([this] { return m_nNow; });
    }
    void AdvanceSeconds(DWORD nSeconds) { m_nNow += nSeconds * 1000; }

private:
    DWORD m_nNow;
};

// Waits up to ten seconds for flag (a task must not hang the suite).
bool WaitFor(const std::atomic<bool>& flag)
{
    for (int i = 0; i < 1000 && !flag; ++i)
        std::this_thread::sleep_for(10ms);
    return flag;
}

} // namespace

TEST_F(ProgressDlgTest, NestedRangesFollowTheWorkedExample)
{
    ProgressProbe dialog;
    EXPECT_DOUBLE_EQ(dialog.GetPosition(), 0.0);
    dialog.BeginRange(4);
    EXPECT_DOUBLE_EQ(dialog.Step(1), 0.25);
    dialog.BeginRange(2);
    EXPECT_DOUBLE_EQ(dialog.Step(1), 0.375);
    EXPECT_DOUBLE_EQ(dialog.Step(1), 0.5);
    dialog.EndRange();
    // Back at the start of the subdivided step; the shown position stays.
    EXPECT_DOUBLE_EQ(dialog.GetCurrent(), 0.25);
    EXPECT_DOUBLE_EQ(dialog.GetPosition(), 0.5);
    EXPECT_DOUBLE_EQ(dialog.Step(1), 0.5);
    dialog.Step(1);
    EXPECT_DOUBLE_EQ(dialog.Step(1), 1.0);
    EXPECT_DOUBLE_EQ(dialog.SetStep(2), 0.5);
    dialog.SetStatusText(CString("Merging"));
    EXPECT_DOUBLE_EQ(dialog.GetPosition(), 0.5) << "a new status text keeps the step";
}

TEST_F(ProgressDlgTest, EndRangeRightAfterBeginRangeRestoresTheStateAndAnEmptyRangeIsOneStep)
{
    ProgressProbe dialog;
    dialog.BeginRange(3);
    dialog.Step(1);
    const double dBefore = dialog.GetCurrent();
    dialog.BeginRange(5);
    dialog.EndRange();
    EXPECT_DOUBLE_EQ(dialog.GetCurrent(), dBefore);
    EXPECT_DOUBLE_EQ(dialog.Step(1), 2.0 / 3.0);

    // A score without parts reaches BeginRange(0): no division by zero.
    dialog.BeginRange(0);
    EXPECT_DOUBLE_EQ(dialog.Step(1), 1.0);
    dialog.EndRange();
    EXPECT_DOUBLE_EQ(dialog.GetCurrent(), 2.0 / 3.0);
    // Closing the outer range gives the whole job one step again; an EndRange
    // without a range leaves the state alone.
    dialog.EndRange();
    EXPECT_DOUBLE_EQ(dialog.Step(1), 1.0);
    dialog.EndRange();
    EXPECT_DOUBLE_EQ(dialog.Step(0), 1.0);
}

TEST_F(ProgressDlgTest, ATickShowsTheBarTheTimesAndTheStatus)
{
    struct Case {
        double dPosition;
        DWORD nStartTick;
        DWORD nSeconds;
        int nBar;
        const char* pszElapsed;
        const char* pszRemaining; // empty: no estimate yet
        const char* pszTotal;
    };
    const Case cases[] = {
        {0.005, 1000, 40, 5, "00:00:40", "", ""},
        {0.25, 1000, 90, 250, "00:01:30", "00:04:30", "00:06:00"},
        {0.5, 1000, 100 * 3600, 500, "100:00:00", "100:00:00", "200:00:00"},
        // The tick count wraps around after 49.7 days; the times do not jump.
        {0.25, 0xFFFFFFFFu - 30000, 90, 250, "00:01:30", "00:04:30", "00:06:00"},
    };
    for (const Case& c : cases) {
        ProgressProbe dialog(c.nStartTick);
        ASSERT_TRUE(dialog.Create(CProgressDlg::IDD));
        Ui::CProgressDlg* pForm = dialog.Form();
        ASSERT_NE(pForm, nullptr);
        dialog.SetPosition(c.dPosition);
        dialog.AdvanceSeconds(c.nSeconds);
        // One tick of the dialog's own timer.
        dialog.OnTimer(CProgressDlg::kTimerId);
        EXPECT_EQ(pForm->progressBar->value(), c.nBar) << c.dPosition;
        EXPECT_EQ(pForm->time1Label->text(), QString(c.pszElapsed)) << c.dPosition;
        EXPECT_EQ(pForm->time2Label->text(), QString(c.pszRemaining)) << c.dPosition;
        EXPECT_EQ(pForm->time3Label->text(), QString(c.pszTotal)) << c.dPosition;
        EXPECT_TRUE(pForm->progressBar->isVisible());
    }

    // A new clock: the elapsed time starts again while the estimates stay
    // until the position passes 1 % again; a position past the end leaves the
    // bar where it was.
    ProgressProbe dialog;
    ASSERT_TRUE(dialog.Create(CProgressDlg::IDD));
    Ui::CProgressDlg* pForm = dialog.Form();
    dialog.SetStatusText(258u); // by string id
    dialog.SetPosition(0.25);
    dialog.AdvanceSeconds(90);
    dialog.UpdateProgress();
    EXPECT_EQ(pForm->messageLabel->text(), QString("Recognition process, please wait..."));
    dialog.RestartClock();
    EXPECT_DOUBLE_EQ(dialog.GetPosition(), 0.0);
    dialog.AdvanceSeconds(2);
    dialog.UpdateProgress();
    EXPECT_EQ(pForm->time1Label->text(), QString("00:00:02"));
    EXPECT_EQ(pForm->time2Label->text(), QString("00:04:30"));
    EXPECT_EQ(pForm->time3Label->text(), QString("00:06:00"));
    EXPECT_EQ(pForm->progressBar->value(), 0);
    dialog.SetPosition(1.5);
    dialog.UpdateProgress();
    EXPECT_EQ(pForm->progressBar->value(), 0);
}

TEST_F(ProgressDlgTest, TheTaskRunsOnAWorkerThreadAndOnlyTheGuiThreadShowsItsProgress)
{
    const std::thread::id guiThread = std::this_thread::get_id();
    std::thread::id taskThread;
    std::atomic<bool> bShown{false};
    CProgressDlg dialog([&](CProgressDlg* pDialog) {
        taskThread = std::this_thread::get_id();
        pDialog->BeginRange(4);
        pDialog->Step(2);
        pDialog->SetStatusText(CString("Reading pages"));
        // The dialog shows this state on one of its ticks while the task waits.
        if (!WaitFor(bShown))
            return false;
        pDialog->Step(2);
        pDialog->EndRange();
        return true;
    });

    std::mutex mutex;
    std::vector<std::thread::id> barThreads;
    bool bConnected = false;
    PollWhileRunning([&] {
        Ui::CProgressDlg* pForm = dialog.Form();
        if (pForm == nullptr)
            return false;
        if (!bConnected) {
            // Every change of the bar is recorded with the thread that made it.
            QObject::connect(pForm->progressBar, &QProgressBar::valueChanged, pForm->progressBar,
                             [&](int) {
                                 std::lock_guard lock(mutex);
                                 barThreads.push_back(std::this_thread::get_id());
                             },
                             Qt::DirectConnection);
            bConnected = true;
        }
        if (pForm->progressBar->value() == 500 && pForm->messageLabel->text() == "Reading pages") {
            bShown = true;
            return true;
        }
        return false;
    });

    EXPECT_TRUE(dialog.Run());
    EXPECT_TRUE(bShown);
    EXPECT_NE(taskThread, guiThread);
    EXPECT_TRUE(dialog.IsDone());
    EXPECT_EQ(dialog.Form(), nullptr) << "the dialog has closed";
    EXPECT_DOUBLE_EQ(dialog.GetPosition(), 1.0);
    ASSERT_FALSE(barThreads.empty());
    for (std::thread::id id : barThreads)
        EXPECT_EQ(id, guiThread);
}

TEST_F(ProgressDlgTest, RunReturnsTheTasksResultAndAThrownErrorReachesTheCaller)
{
    // A task that reports no progress and fails: the bar stays at 0 and the
    // dialog still closes.
    CProgressDlg failing([](CProgressDlg*) { return false; });
    EXPECT_FALSE(failing.Run());
    EXPECT_DOUBLE_EQ(failing.GetPosition(), 0.0);

    // The data pointer form.
    int nCalls = 0;
    CProgressDlg counting(
        [](CProgressDlg* pDialog, void* pData) {
            ++*static_cast<int*>(pData);
            return pDialog->m_pTaskData == pData;
        },
        &nCalls);
    counting.m_pTaskData = &nCalls;
    EXPECT_TRUE(counting.Run());
    EXPECT_EQ(nCalls, 1);

    // An exception leaving the task would end the program on the worker
    // thread; it reaches the caller of Run instead, with the dialog closed.
    CProgressDlg throwing([](CProgressDlg*) -> bool { throw std::runtime_error("File corrupted"); });
    EXPECT_THROW(throwing.Run(), std::runtime_error);
    EXPECT_EQ(throwing.Form(), nullptr);

    // A dialog without a task has nothing to run and shows nothing.
    CProgressDlg taskless(static_cast<CWnd*>(nullptr));
    EXPECT_FALSE(taskless.Run());
    EXPECT_FALSE(taskless.IsDone());
}

TEST_F(ProgressDlgTest, CancelRaisesTheFlagAndTheDialogWaitsForTheTask)
{
    // The Cancel button, Escape and the window's close button all cancel.
    enum class Way { Button, Escape, CloseWindow };
    for (Way way : {Way::Button, Way::Escape, Way::CloseWindow}) {
        SCOPED_TRACE(int(way));
        std::atomic<bool> bCheckedOpen{false};
        std::atomic<bool> bSawCancel{false};
        CProgressDlg dialog([&](CProgressDlg* pDialog) {
            while (!pDialog->IsCancelled())
                std::this_thread::sleep_for(5ms);
            bSawCancel = true;
            // The dialog stays open until the task returns.
            WaitFor(bCheckedOpen);
            return false;
        });
        QElapsedTimer sinceCancel;
        PollWhileRunning([&] {
            Ui::CProgressDlg* pForm = dialog.Form();
            if (pForm == nullptr || !pForm->progressBar->isVisible())
                return false;
            QPushButton* pCancel = pForm->buttonBox->button(QDialogButtonBox::Cancel);
            if (!sinceCancel.isValid()) {
                QWidget* pWindow = pForm->progressBar->window();
                if (way == Way::Button) {
                    pCancel->click();
                } else if (way == Way::Escape) {
                    pCancel->setFocus();
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QCoreApplication::sendEvent(pWindow->focusWidget() ? pWindow->focusWidget() : pWindow, &press);
                } else {
                    pWindow->close();
                }
                sinceCancel.start();
                return false;
            }
            if (!bSawCancel) {
                if (sinceCancel.elapsed() > 5000) {
                    ADD_FAILURE() << "not cancelled";
                    dialog.SetCancelled();
                }
                return false;
            }
            EXPECT_FALSE(pCancel->isEnabled());
            EXPECT_TRUE(pForm->progressBar->isVisible());
            sinceCancel.restart();
            bCheckedOpen = true;
            return true;
        });
        EXPECT_FALSE(dialog.Run());
        EXPECT_TRUE(bCheckedOpen);
        EXPECT_TRUE(dialog.IsCancelled());
        // The next tick ends the dialog (one period, with room for a slow run).
        EXPECT_LT(sinceCancel.elapsed(), 2000);
    }
}

TEST_F(ProgressDlgTest, ATaskThatCannotBeCancelledShowsNoCancel)
{
    std::atomic<bool> bChecked{false};
    CProgressDlg dialog([&](CProgressDlg*) { return WaitFor(bChecked); });
    dialog.SetCancellable(false);
    PollWhileRunning([&] {
        Ui::CProgressDlg* pForm = dialog.Form();
        if (pForm == nullptr || !pForm->progressBar->isVisible())
            return false;
        EXPECT_FALSE(pForm->buttonBox->button(QDialogButtonBox::Cancel)->isVisible());
        // Escape and the close button do not stop it either.
        QWidget* pWindow = pForm->progressBar->window();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(pWindow, &press);
        pWindow->close();
        EXPECT_FALSE(dialog.IsCancelled());
        bChecked = true;
        return true;
    });
    EXPECT_TRUE(dialog.Run());
    EXPECT_TRUE(bChecked);
    EXPECT_FALSE(dialog.IsCancelled());
}

TEST_F(ProgressDlgTest, WindowlessTasksRunOnTheCallingThread)
{
    CProgressDlg::SetWindowlessTasks(true);
    std::thread::id taskThread;
    CProgressDlg dialog([&](CProgressDlg*) {
        taskThread = std::this_thread::get_id();
        return true;
    });
    const bool bResult = dialog.Run();
    CProgressDlg::SetWindowlessTasks(false);
    EXPECT_TRUE(bResult);
    EXPECT_EQ(taskThread, std::this_thread::get_id());
    EXPECT_TRUE(dialog.IsDone());
}

namespace {

// Counts the windows shown while it is installed.
class ShownProgressWindows : public QObject {
public:
    ShownProgressWindows() { QCoreApplication::instance()->installEventFilter(this); }
    ~ShownProgressWindows() override { QCoreApplication::instance()->removeEventFilter(this); }
    std::atomic<int> count{0};

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (const auto* pWidget = qobject_cast<QWidget*>(pObject);
            pEvent->type() == QEvent::Show && pWidget != nullptr && pWidget->isWindow())
            ++count;
        return false;
    }
};

} // namespace

// Opening a score runs behind the dialog: a task done before the first tick
// (most files) still runs on the worker but shows no window and is not kept
// waiting for a tick; one still running then shows it. Off the GUI thread
// (a background job) the task runs where it is called, with no window.
TEST_F(ProgressDlgTest, OnlyATaskStillRunningAtTheFirstTickShowsTheWindow)
{
    ShownProgressWindows shown;
    std::thread::id taskThread;
    CProgressDlg quick([&](CProgressDlg* pDialog) {
        taskThread = std::this_thread::get_id();
        pDialog->BeginRange(2);
        pDialog->Step(2);
        return true;
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(quick.Run());
    EXPECT_LT(clock.elapsed(), qint64(CProgressDlg::kTimerMilliseconds));
    EXPECT_NE(taskThread, std::this_thread::get_id());
    EXPECT_TRUE(quick.IsDone());
    EXPECT_EQ(shown.count, 0);

    CProgressDlg slow([&](CProgressDlg*) {
        for (int i = 0; i < 1000 && shown.count == 0; ++i)
            std::this_thread::sleep_for(10ms);
        return shown.count > 0;
    });
    EXPECT_TRUE(slow.Run());
    EXPECT_EQ(shown.count, 1);

    std::thread::id caller;
    std::thread::id ran;
    bool bResult = false;
    std::thread background([&] {
        caller = std::this_thread::get_id();
        CProgressDlg dialog([&](CProgressDlg*) {
            ran = std::this_thread::get_id();
            return true;
        });
        bResult = dialog.Run();
    });
    background.join();
    EXPECT_TRUE(bResult);
    EXPECT_EQ(ran, caller);
    EXPECT_EQ(shown.count, 1);
}

TEST_F(ProgressDlgTest, SeveralWorkersShowTheirCombinedPosition)
{
    CMultithreadProgressDlg dialog(2, 3, [](CMultithreadProgressDlg*, void*) { return true; }, nullptr);
    // One unit done, one worker half-way through its unit, the other a quarter.
    dialog.m_nDone = 1;
    dialog.GetWorker(0)->BeginRange(2);
    dialog.GetWorker(0)->Step(1);
    dialog.GetWorker(1)->BeginRange(4);
    dialog.GetWorker(1)->Step(1);
    dialog.GetWorker(1)->SetStatusText(CString("Page 2"));
    EXPECT_DOUBLE_EQ(dialog.GetCombinedPosition(), (1 + 0.5 + 0.25) / 3);
    dialog.ResetWorker(1);
    EXPECT_DOUBLE_EQ(dialog.GetCombinedPosition(), (1 + 0.5) / 3);
    EXPECT_STREQ(dialog.GetWorker(1)->GetStatusText(), "");
    EXPECT_DOUBLE_EQ(dialog.GetWorker(1)->Step(1), 1.0) << "the worker's ranges start again";
    dialog.SetTotal(0);
    EXPECT_DOUBLE_EQ(dialog.GetCombinedPosition(), 0.0);
}

namespace {

// Two workers share four units; each reports through its own progress object
// and, once cancelled, stops at its next check.
struct SharedUnits {
    std::atomic<int> nNext{0};
    std::atomic<int> nFinished{0};
    bool bWaitForCancel = false;
};

bool RunWorkers(CMultithreadProgressDlg* pDialog, void* pData)
{
    auto* pUnits = static_cast<SharedUnits*>(pData);
    std::vector<std::thread> workers;
    std::atomic<bool> bCancelled{false};
    for (int i = 0; i < pDialog->GetWorkerCount(); ++i) {
        workers.emplace_back([pDialog, pUnits, i, &bCancelled] {
            CProgressDlg* pWorker = pDialog->GetWorker(i);
            while (pUnits->nNext++ < 4) {
                pDialog->ResetWorker(i);
                pWorker->BeginRange(2);
                pWorker->Step(1);
                while (pUnits->bWaitForCancel && !pWorker->IsCancelled())
                    std::this_thread::sleep_for(5ms);
                if (pWorker->IsCancelled()) {
                    pWorker->EndRange();
                    bCancelled = true;
                    return;
                }
                pWorker->Step(1);
                pWorker->EndRange();
                ++pDialog->m_nDone;
                ++pUnits->nFinished;
            }
            pDialog->ResetWorker(i);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    return !bCancelled;
}

} // namespace

// Three workers: two on a page each, half-way and at the start, one idle;
// the job waits until the test has looked at the window.
struct RowsShown {
    std::atomic<bool> bLookedAt{false};
};

bool WorkOnTwoPages(CMultithreadProgressDlg* pDialog, void* pData)
{
    auto* pShown = static_cast<RowsShown*>(pData);
    pDialog->GetWorker(0)->SetStatusText(CString("song.tif, p. 1"));
    pDialog->GetWorker(0)->BeginRange(2);
    pDialog->GetWorker(0)->Step(1);
    pDialog->GetWorker(1)->SetStatusText(CString("song.tif, p. 2"));
    for (int i = 0; i < 500 && !pShown->bLookedAt; ++i)
        std::this_thread::sleep_for(10ms);
    return pShown->bLookedAt;
}

TEST_F(ProgressDlgTest, EachWorkerOfAMultiWorkerJobHasARowWithItsPageAndItsProgress)
{
    RowsShown shown;
    CMultithreadProgressDlg dialog(3, 2, &WorkOnTwoPages, &shown);
    QStringList texts;
    QList<int> values;
    PollWhileRunning([&] {
        QWidget* pWidget = dialog.GetDialogWidget();
        if (pWidget == nullptr || !pWidget->isVisible())
            return false;
        auto* pFirst = pWidget->findChild<QLabel*>("workerStatus0");
        if (pFirst == nullptr || pFirst->text().isEmpty())
            return false;
        for (int i = 0; i < 4; ++i) {
            auto* pText = pWidget->findChild<QLabel*>(QString("workerStatus%1").arg(i));
            auto* pBar = pWidget->findChild<QProgressBar*>(QString("workerProgress%1").arg(i));
            if (pText == nullptr || pBar == nullptr)
                break;
            texts << pText->text();
            values << pBar->value();
        }
        const QString artefacts = QCoreApplication::applicationDirPath() + "/../artefacts";
        QDir().mkpath(artefacts);
        pWidget->grab().save(artefacts + "/MultiWorkerProgress.png");
        shown.bLookedAt = true;
        return true;
    });
    EXPECT_TRUE(dialog.RunJob());
    EXPECT_EQ(texts, QStringList({"song.tif, p. 1", "song.tif, p. 2", ""}));
    EXPECT_EQ(values, QList<int>({500, 0, 0}));
}

TEST_F(ProgressDlgTest, AMultiWorkerJobRunsToTheEndOrStopsEveryWorkerOnCancel)
{
    SharedUnits units;
    CMultithreadProgressDlg dialog(2, 4, &RunWorkers, &units);
    EXPECT_TRUE(dialog.RunJob());
    EXPECT_EQ(units.nFinished, 4);
    EXPECT_DOUBLE_EQ(dialog.GetCombinedPosition(), 1.0);

    SharedUnits waiting;
    waiting.bWaitForCancel = true;
    CMultithreadProgressDlg cancelled(2, 4, &RunWorkers, &waiting);
    PollWhileRunning([&] {
        Ui::CProgressDlg* pForm = cancelled.Form();
        // Both workers are half-way through their first unit.
        if (pForm == nullptr || pForm->progressBar->value() != 250)
            return false;
        pForm->buttonBox->button(QDialogButtonBox::Cancel)->click();
        return true;
    });
    EXPECT_FALSE(cancelled.RunJob());
    EXPECT_EQ(waiting.nFinished, 0);
    EXPECT_TRUE(cancelled.IsCancelled());
    EXPECT_TRUE(cancelled.GetWorker(0)->IsCancelled());
    EXPECT_TRUE(cancelled.GetWorker(1)->IsCancelled());
}
