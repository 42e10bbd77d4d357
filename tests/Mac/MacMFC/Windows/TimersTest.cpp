// Multimedia timers: a periodic callback on a thread of its own. (Window
// timers are tested with the window operations that start and kill them.)
#include "Mac/MacMFC/Windows/Timers.h"

#include "Mac/MacMFC/WinApi/Multimedia.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qv {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// What a timer's callbacks saw: when each started, on which thread, with
// which arguments.
struct CallbackLog {
    // Guards the logged fields, which the timer thread writes while the test reads. The work time
    // is set before a timer starts and is read without the lock.
    std::mutex mutex;
    std::vector<Clock::time_point> starts;
    std::vector<std::thread::id> threads;
    UINT_PTR timerId = 0;
    DWORD_PTR user = 0;
    std::chrono::milliseconds work{0};

    // Takes the lock itself, so a caller must not already hold it; std::mutex cannot be locked
    // twice by one thread.
    std::size_t Count()
    {
        std::lock_guard lock(mutex);
        return starts.size();
    }
    // Waits up to five seconds for n callbacks.
    bool WaitFor(std::size_t n)
    {
        const auto deadline = Clock::now() + 5s;
        while (Count() < n && Clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        // Counts once more, so a callback that arrives just at the deadline still counts.
        return Count() >= n;
    }
};

// The user value carries the address of the log, which therefore has to outlive the timer.
void Record(UINT_PTR uTimerID, UINT uMsg, DWORD_PTR dwUser, DWORD_PTR dw1, DWORD_PTR dw2)
{
    auto* log = reinterpret_cast<CallbackLog*>(dwUser);
    {
        std::lock_guard lock(log->mutex);
        log->starts.push_back(Clock::now());
        log->threads.push_back(std::this_thread::get_id());
        log->timerId = uTimerID;
        log->user = dwUser;
    }
    EXPECT_EQ(uMsg, 0u);
    EXPECT_EQ(dw1, 0u);
    EXPECT_EQ(dw2, 0u);
    // Sleeps outside the lock so that the test can still read the count during a long callback.
    std::this_thread::sleep_for(log->work);
}

TEST(MultimediaTimerTest, OnlyPeriodicTimersStart)
{
    CallbackLog log;
    CMultimediaTimer timer;
    EXPECT_FALSE(timer.SetEvent(5, 1, &Record, reinterpret_cast<DWORD_PTR>(&log), 0));
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_FALSE(timer.RunLoop()) << "no thread was made";
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(log.Count(), 0u);
}

TEST(MultimediaTimerTest, CallbacksRunOnTheTimerThreadOnePeriodAfterTheLastEnded)
{
    CallbackLog log;
    log.work = 3ms;
    auto timer = std::make_unique<CMultimediaTimer>();
    // Taken before the timer starts, so the measured delay cannot come out shorter than the real
    // one.
    const auto started = Clock::now();
    ASSERT_TRUE(timer->SetEvent(5, 1, &Record, reinterpret_cast<DWORD_PTR>(&log), TIME_PERIODIC));
    ASSERT_TRUE(log.WaitFor(6));
    // Ends the timer before its log is examined, and well before the log goes out of scope.
    timer.reset();

    std::lock_guard lock(log.mutex);
    EXPECT_GE(log.starts[0] - started, 5ms) << "the first callback comes one period after the start";
    for (std::size_t i = 1; i < log.starts.size(); ++i) {
        // With a period of 5 ms and 3 ms of work, starts lie at least 8 ms apart; a fixed 5 ms
        // rhythm would fail here.
        EXPECT_GE(log.starts[i] - log.starts[i - 1], 8ms) << "period plus the callback's own time, " << i;
        EXPECT_EQ(log.threads[i], log.threads[0]);
    }
    EXPECT_NE(log.threads[0], std::this_thread::get_id());
    EXPECT_EQ(log.user, reinterpret_cast<DWORD_PTR>(&log));
}

TEST(MultimediaTimerTest, PeriodZeroRunsBackToBack)
{
    CallbackLog log;
    // Declared after the log and so destroyed first, which keeps the log alive for the last
    // callback.
    CMultimediaTimer timer;
    ASSERT_TRUE(timer.SetEvent(0, 0, &Record, reinterpret_cast<DWORD_PTR>(&log), TIME_PERIODIC));
    EXPECT_TRUE(log.WaitFor(200));
}

TEST(MultimediaTimerTest, StopEndsTheLoopAfterTheCurrentWait)
{
    CallbackLog log;
    CMultimediaTimer timer;
    ASSERT_TRUE(timer.SetEvent(150, 1, &Record, reinterpret_cast<DWORD_PTR>(&log), TIME_PERIODIC));
    ASSERT_TRUE(log.WaitFor(1));
    EXPECT_TRUE(timer.Stop());
    // Covers more than two periods of 150 ms, so a loop that kept running would add to the count.
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_FALSE(timer.IsRunning());
}

TEST(MultimediaTimerTest, DeletingATimerAtOnceNeitherHangsNorCalls)
{
    CallbackLog log;
    for (int i = 0; i < 20; ++i) {
        // The timer is deleted at the end of each pass, normally long before its first callback
        // would be due after 30 ms.
        auto timer = std::make_unique<CMultimediaTimer>();
        ASSERT_TRUE(timer->SetEvent(30, 1, &Record, reinterpret_cast<DWORD_PTR>(&log), TIME_PERIODIC));
    }
    EXPECT_EQ(log.Count(), 0u);
}

TEST(MultimediaTimerTest, TimeSetEventMakesTheTimerItsId)
{
    // A copy of the process-wide hooks, put back at the end so that other tests find them as they
    // were.
    const MultimediaTimerHooks saved = GetMultimediaTimerHooks();
    InstallMultimediaTimerHooks();
    CallbackLog log;
    const UINT_PTR id = timeSetEvent(2, 1, &Record, reinterpret_cast<DWORD_PTR>(&log), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(log.WaitFor(2));
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_NOERROR);
    EXPECT_EQ(log.timerId, id);
    const std::size_t count = log.Count();
    // Ten periods of 2 ms pass, enough for a surviving thread to be noticed.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(log.Count(), count) << "killing waits for the thread";
    // Without TIME_PERIODIC no timer is made, and the id is 0.
    EXPECT_EQ(timeSetEvent(2, 1, &Record, 0, 0), 0u);
    GetMultimediaTimerHooks() = saved;
}

} // namespace
} // namespace qv
