// The program runs the long jobs of its libraries (a score file's load, an
// import, a conversion, a recognition's finish) behind the progress window,
// which it installs at start-up. Test programs that run such jobs link this
// and install it too, so that the jobs run there as in the program: on the
// window's worker thread, the window shown once a job outlasts its first tick.
#include "UI/ProgressDlg.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

class ProgressWindowThroughout : public ::testing::Environment {
public:
    void SetUp() override { CProgressDlg::InstallProgressRunner(); }
    void TearDown() override { SetProgressRunner(nullptr); }
};

[[maybe_unused]] ::testing::Environment* const g_progressWindowInstalled =
    ::testing::AddGlobalTestEnvironment(new ProgressWindowThroughout);

} // namespace
} // namespace qv::test
