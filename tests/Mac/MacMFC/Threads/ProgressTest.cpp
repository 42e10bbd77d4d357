// Long jobs run through the installed runner, or on the calling thread when
// the program installed none (a tool without windows).
#include "Mac/MacMFC/Threads/Progress.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace qv {
namespace {

// What the runner below saw of the last task it ran.
struct RunnerLog {
    int nRuns = 0;
    ProgressCancel cancel = ProgressCancel::kAllowed;
};
RunnerLog g_log;

// A runner as the program's window would be, without the window: the task
// reports to progress of the runner's own, cancelled before it starts.
bool CancellingRunner(const ProgressTask& task, ProgressCancel cancel)
{
    ++g_log.nRuns;
    g_log.cancel = cancel;
    CTaskProgress progress;
    progress.SetCancelled();
    return task(&progress);
}

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pKept = SetProgressRunner(nullptr);
        g_log = RunnerLog();
    }
    void TearDown() override { SetProgressRunner(m_pKept); }

private:
    ProgressRunner m_pKept = nullptr;
};

TEST_F(ProgressTest, WithoutARunnerTheTaskRunsHereWithRangesOfItsOwn)
{
    const std::thread::id caller = std::this_thread::get_id();
    double dHalfWay = 0.0;
    const bool bResult = RunWithProgress([&](IProgress* pProgress) {
        pProgress->BeginRange(2);
        pProgress->Step(1);
        pProgress->BeginRange(4);
        dHalfWay = pProgress->Step(2);
        pProgress->EndRange();
        return std::this_thread::get_id() == caller && !pProgress->IsCancelled();
    });
    EXPECT_TRUE(bResult);
    EXPECT_DOUBLE_EQ(dHalfWay, 0.75);
    EXPECT_FALSE(RunWithProgress([](IProgress*) { return false; })) << "the task's own result";
    EXPECT_FALSE(RunWithProgress(ProgressTask())) << "an empty task does nothing";
    EXPECT_THROW(RunWithProgress([](IProgress*) -> bool { throw std::runtime_error("corrupt"); }),
                 std::runtime_error);
}

TEST_F(ProgressTest, AnInstalledRunnerRunsEveryTaskUntilItIsTakenAway)
{
    EXPECT_EQ(SetProgressRunner(&CancellingRunner), nullptr);
    EXPECT_FALSE(RunWithProgress([](IProgress* pProgress) { return !pProgress->IsCancelled(); }));
    EXPECT_EQ(g_log.cancel, ProgressCancel::kAllowed);
    EXPECT_TRUE(RunWithProgress([](IProgress*) { return true; }, ProgressCancel::kNotAllowed));
    EXPECT_EQ(g_log.cancel, ProgressCancel::kNotAllowed);
    EXPECT_EQ(g_log.nRuns, 2);

    EXPECT_EQ(SetProgressRunner(nullptr), &CancellingRunner);
    EXPECT_TRUE(RunWithProgress([](IProgress* pProgress) { return !pProgress->IsCancelled(); }));
    EXPECT_EQ(g_log.nRuns, 2);
}

} // namespace
} // namespace qv
