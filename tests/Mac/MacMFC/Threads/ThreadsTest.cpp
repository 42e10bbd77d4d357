#include "Mac/MacMFC/Threads/MacThread.h"
#include "Mac/MacMFC/Threads/SyncObjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace qv {
namespace {

using namespace std::chrono_literals;

// A wait that should end long before this, unless something is stuck.
constexpr auto kLongWait = 10s;
// Long enough for a waiter that was wrongly let through to have got through.
constexpr auto kShortWait = 50ms;

// Locks the object on another thread; the future is ready once Lock returned.
std::future<BOOL> LockElsewhere(CSyncObject& object)
{
    return std::async(std::launch::async, [&object] { return object.Lock(INFINITE); });
}

bool IsWaiting(const std::future<BOOL>& pending)
{
    return pending.wait_for(kShortWait) == std::future_status::timeout;
}

// A Lock on another thread waits while the object is taken, and gets through
// once this thread unlocks it (that thread then gives it back).
void ExpectLockWaitsUntilUnlock(CSyncObject& object)
{
    std::future<BOOL> pending = std::async(std::launch::async, [&object] {
        const BOOL bLocked = object.Lock(INFINITE);
        object.Unlock();
        return bLocked;
    });
    EXPECT_TRUE(IsWaiting(pending));
    object.Unlock();
    ASSERT_EQ(pending.wait_for(kLongWait), std::future_status::ready);
    EXPECT_TRUE(pending.get());
}

TEST(SemaphoreTest, StartsFullWithZeroInitialCountAndPassesOneLockPerUnlock)
{
    CSemaphore semaphore(0, 2);
    std::future<BOOL> first = LockElsewhere(semaphore);
    EXPECT_TRUE(IsWaiting(first));

    EXPECT_TRUE(semaphore.Unlock());
    EXPECT_TRUE(semaphore.Unlock());
    ASSERT_EQ(first.wait_for(kLongWait), std::future_status::ready);
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(semaphore.Lock(0));

    ExpectLockWaitsUntilUnlock(semaphore);
}

TEST(SemaphoreTest, BinarySemaphorePassesOneHolderAtATime)
{
    CSemaphore semaphore(1, 1);
    EXPECT_TRUE(semaphore.Lock(0)); // the time-out is not a limit: free, so it passes
    ExpectLockWaitsUntilUnlock(semaphore);
}

TEST(SemaphoreTest, UnlockReportsUnitsTakenAndNeverGoesBelowNone)
{
    CSemaphore semaphore(0, 2); // both units taken
    LONG previous = -1;
    EXPECT_TRUE(semaphore.Unlock(5, &previous));
    EXPECT_EQ(previous, 2);
    EXPECT_TRUE(semaphore.Unlock(1, &previous));
    EXPECT_EQ(previous, 0);

    // Exactly the two units are free: an over-large unlock made no extra room.
    semaphore.Lock();
    semaphore.Lock();
    ExpectLockWaitsUntilUnlock(semaphore);
}

TEST(SemaphoreTest, InitialCountAboveMaximumLetsInNoMoreThanTheMaximum)
{
    CSemaphore semaphore(5, 2);
    LONG previous = -1;
    semaphore.Unlock(0, &previous);
    EXPECT_EQ(previous, 0);
    semaphore.Lock();
    semaphore.Lock();
    ExpectLockWaitsUntilUnlock(semaphore);
}

TEST(CriticalSectionTest, OwnerMayReenterWhileOtherThreadsAreKeptOut)
{
    CCriticalSection section;
    ASSERT_TRUE(section.Lock());
    ASSERT_TRUE(section.Lock()); // the same thread enters again
    EXPECT_TRUE(section.TryLock());
    section.Unlock();

    auto tryElsewhere = [&section] {
        return std::async(std::launch::async, [&section] {
                   const BOOL bGot = section.TryLock();
                   if (bGot)
                       section.Unlock();
                   return bGot;
               }).get();
    };
    section.Unlock();
    EXPECT_FALSE(tryElsewhere()) << "still held once";
    section.Unlock();
    EXPECT_TRUE(tryElsewhere());

    section.Lock();
    ExpectLockWaitsUntilUnlock(section);
    EXPECT_TRUE(section.TryLock());
    section.Unlock();
}

TEST(SyncObjectTest, BaseTakesNothingAndCountedUnlockOfCriticalSectionDoesNothing)
{
    CCriticalSection section;
    EXPECT_FALSE(section.CSyncObject::Lock(INFINITE));
    EXPECT_TRUE(section.Unlock(3, nullptr));
    EXPECT_TRUE(std::async(std::launch::async, [&section] {
                    const BOOL bGot = section.TryLock();
                    section.Unlock();
                    return bGot;
                }).get());
}

// A worker that signals when it is running and then sleeps before it records
// that it finished, so that a caller that did not wait for it would see it
// unfinished. It relies on the base destructor's join alone, so Run touches
// no member of the object once it has signalled.
class CSleepyWorker : public CMacThread {
public:
    CSleepyWorker(CSemaphore& started, std::atomic<int>& finished)
        : m_started(started)
        , m_finished(finished)
    {
    }

protected:
    void Run() override
    {
        std::atomic<int>& finished = m_finished;
        m_started.Unlock();
        std::this_thread::sleep_for(kShortWait);
        ++finished;
    }

private:
    CSemaphore& m_started;
    std::atomic<int>& m_finished;
};

TEST(MacThreadTest, DestructorWaitsForRunToReturn)
{
    CSemaphore started(0, 1);
    std::atomic<int> finished = 0;
    auto worker = std::make_unique<CSleepyWorker>(started, finished);
    EXPECT_TRUE(worker->Start());
    started.Lock();
    worker.reset();
    EXPECT_EQ(finished, 1);
}

TEST(MacThreadTest, NeverStartedThreadIsDestroyedAtOnce)
{
    CSemaphore started(0, 1);
    std::atomic<int> finished = 0;
    const auto before = std::chrono::steady_clock::now();
    {
        CSleepyWorker worker(started, finished);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - before, kShortWait);
    EXPECT_EQ(finished, 0);
}

TEST(MacThreadTest, JoinedThreadCanBeStartedAgain)
{
    CSemaphore started(0, 1);
    std::atomic<int> finished = 0;
    CSleepyWorker worker(started, finished);
    worker.Start();
    worker.Join();
    EXPECT_EQ(finished, 1);
    worker.Join(); // nothing left to wait for
    worker.Start();
    worker.Join();
    EXPECT_EQ(finished, 2);
}

// The recognition driver's pattern: one worker per slice of a job, a completion
// semaphore that each worker gives a unit back to, and the driver waiting for
// as many units as it started workers.
class CSliceWorker : public CMacThread {
public:
    CSliceWorker(CSemaphore& done, const std::vector<int>& input, size_t first, size_t count)
        : m_done(done)
        , m_input(input)
        , m_first(first)
        , m_count(count)
    {
    }
    ~CSliceWorker() override { Join(); }

    long long m_sum = 0;                     // read by the driver after the join
    std::thread::id m_runThread;             // the thread Run ran on

protected:
    void Run() override
    {
        m_runThread = std::this_thread::get_id();
        std::this_thread::sleep_for(std::chrono::milliseconds(5 * m_first % 20));
        for (size_t i = m_first; i < m_first + m_count; ++i)
            m_sum += m_input[i];
        m_done.Unlock();
    }

private:
    CSemaphore& m_done;
    const std::vector<int>& m_input;
    size_t m_first;
    size_t m_count;
};

TEST(MacThreadTest, CompletionSemaphoreReturnsOnceEveryWorkerHasFinished)
{
    constexpr int kWorkers = 4;
    std::vector<int> input(1000);
    for (int i = 0; i < 1000; ++i)
        input[i] = i;

    CSemaphore done(0, kWorkers);
    std::vector<std::unique_ptr<CSliceWorker>> workers;
    for (int i = 0; i < kWorkers; ++i) {
        workers.push_back(std::make_unique<CSliceWorker>(done, input, size_t(i) * 250, 250));
        workers.back()->Start();
    }
    for (int i = 0; i < kWorkers; ++i)
        done.Lock(INFINITE);

    // Every slice is done before any thread is joined.
    long long total = 0;
    for (auto& worker : workers) {
        EXPECT_NE(worker->m_runThread, std::this_thread::get_id());
        total += worker->m_sum;
    }
    EXPECT_EQ(total, 999LL * 1000 / 2);
    workers.clear();
}

} // namespace
} // namespace qv
