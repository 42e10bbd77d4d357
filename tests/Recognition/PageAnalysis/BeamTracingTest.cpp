#include "TestPage.h"

#include "Recognition/PageAnalysis/BeamTracing.h"
#include "Recognition/PageAnalysis/StaveParams.h"

#include <gtest/gtest.h>

using namespace qv;
using qv::test::TestPage;

TEST(BeamTracing, ABeamIsFollowedPastANotchAScanBitIntoOneEdge)
{
    // A beam 9 rows thick (rows 200-208) from x 60 to the down stem at x 300
    // (rows 100-208), traced from the stem's foot leftward. A scan's white
    // notch under half the beam deep at one edge, 4 columns wide, leaves the
    // beam's other edge whole; a beam that thins to half for good is
    // followed no further.
    const struct {
        const char* name;
        IntRect notch;
        bool passed;
    } cases[] = {
        {"a notch in the bottom edge", {180, 205, 184, 209}, true},
        {"a notch in the top edge", {180, 200, 184, 204}, true},
        {"a beam thinning to half from x 184 leftward", {60, 205, 184, 209}, false},
    };
    const StaffEntry staff = qv::test::LevelStaffEntry(0, 400, 40, 20);
    for (const auto& c : cases) {
        TestPage page(400, 300);
        page.Fill(60, 200, 303, 209);
        page.Fill(300, 100, 303, 209);
        page.Fill(c.notch.left, c.notch.top, c.notch.right, c.notch.bottom, false);
        StaveParams params;
        params.staff = &staff;
        params.staffHeight = 80;
        params.medianStemWidth = 3;
        BeamSegment segment;
        ASSERT_EQ(TraceBeamFromStem(segment, page.Runs(), 299, 208, 0, 140, params), 1) << c.name;
        if (c.passed)
            EXPECT_LE(segment.x1, 62) << c.name;
        else
            EXPECT_GE(segment.x1, 183) << c.name;
    }
}
