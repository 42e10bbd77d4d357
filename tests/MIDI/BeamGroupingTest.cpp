// The beats of one automatic beam group per time signature.
#include "MIDI/BeamGrouping.h"

#include <gtest/gtest.h>

using namespace qv;

// Checks GetBeamGroupBeats against a table; a mismatch prints its signature and the loop goes on.
TEST(BeamGroupingTest, BeatsPerGroupByDenominatorThenNumerator)
{
    struct Case {
        int numerator, denominator, beats;
    };
    // The numerator decides within one denominator: 4/4 gives 1, 6/4 gives 3. Denominators 16, 1
    // and even 0 expect 2.
    for (const Case& c : {Case{2, 2, 1}, Case{3, 2, 1}, Case{2, 4, 1}, Case{3, 4, 1}, Case{4, 4, 1}, Case{5, 4, 2},
                          Case{6, 4, 3}, Case{7, 4, 2}, Case{3, 8, 3}, Case{4, 8, 2}, Case{5, 8, 3}, Case{6, 8, 3},
                          Case{8, 8, 2}, Case{9, 8, 3}, Case{12, 8, 3}, Case{3, 16, 2}, Case{4, 1, 2}, Case{0, 0, 2}})
        EXPECT_EQ(GetBeamGroupBeats(c.numerator, c.denominator), c.beats) << c.numerator << "/" << c.denominator;
}
