#include "Recognition/PageRecognizer.h"

#include "Recognition/PageAnalysis/LocExceptions.h"

#include <gtest/gtest.h>

#include <new>

using namespace qv;

// An index exception passes every locator pass by design; left to the
// worker it ended the whole program (the worker catches standard exceptions
// only). Each kind now fails its page alone.
TEST(PageRecognizer, AnExceptionNoPassHandledFailsThePageAlone)
{
    const std::function<bool()> failing[] = {
        [] () -> bool { throw CLocExc_BadNumStem(256); },
        [] () -> bool { throw CLocExc_BadNumStave(36); },
        [] () -> bool { throw CLocExc_NoEmptyStem(); },
        [] () -> bool { throw CLocExc_BadRect(IntRect{4, 4, 4, 9}); },
        [] () -> bool { throw std::bad_alloc(); },
        [] () -> bool { throw 1; },
    };
    for (const auto& passes : failing)
        EXPECT_FALSE(CPageRecognizer::RunPagePasses(2, passes));
    EXPECT_TRUE(CPageRecognizer::RunPagePasses(2, [] { return true; }));
    EXPECT_FALSE(CPageRecognizer::RunPagePasses(2, [] { return false; }));
}
