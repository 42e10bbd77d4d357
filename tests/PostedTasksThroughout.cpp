// Score files and MusicXML files open behind the progress window, which shows
// once a load outlasts its first tick and is closed only by its own timer, a
// posted task. The program's application runs posted tasks; a test program's
// plain one does not, so a load slowed past the first tick (a busy machine,
// the sanitisers) would leave the window open for good and the test waiting.
// Test programs that open such files link this and run the posted tasks
// throughout, as the program does.
#include "PostedTasks.h"

#include <gtest/gtest.h>

#include <memory>

namespace qv::test {
namespace {

class PostedTasksThroughout : public ::testing::Environment {
public:
    void SetUp() override { m_tasks = std::make_unique<PostedTasks>(); }
    void TearDown() override { m_tasks.reset(); }

private:
    std::unique_ptr<PostedTasks> m_tasks;
};

[[maybe_unused]] ::testing::Environment* const g_registered =
    ::testing::AddGlobalTestEnvironment(new PostedTasksThroughout);

} // namespace
} // namespace qv::test
