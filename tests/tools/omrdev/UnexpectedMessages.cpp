// The page tests have no user to answer a box: a recognition message would
// open a modal one that nobody closes, and the test program would wait for
// ever (on the main thread), or post it to an event loop that never runs (on
// a worker) and hide it. Every message that no test captures fails the test
// that met it, with its text, and gets the answer a program without windows
// gives. A test that expects a message sets its own handler for its time.
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Recognition/PageAnalysis/RecognitionMessages.h"

#include <gtest/gtest.h>

namespace qv::omrdev_test {
namespace {

int FailTheTest(const char* text, const char* caption, UINT type)
{
    ADD_FAILURE() << "recognition message \"" << (caption != nullptr ? caption : "") << ": "
                  << (text != nullptr ? text : "") << "\"";
    return (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
}

class UnexpectedMessagesFail : public ::testing::Environment {
public:
    void SetUp() override { m_previous = SetRecognitionMessageHandler(FailTheTest); }
    void TearDown() override { SetRecognitionMessageHandler(m_previous); }

private:
    RecognitionMessageHandler m_previous = nullptr;
};

[[maybe_unused]] ::testing::Environment* const g_registered =
    ::testing::AddGlobalTestEnvironment(new UnexpectedMessagesFail);

} // namespace
} // namespace qv::omrdev_test
