#include "TestPage.h"

#include "Recognition/PageAnalysis/LineTracing.h"

#include <gtest/gtest.h>

using namespace qv;
using qv::test::TestPage;

namespace {

struct Ends {
    ShortPoint a, b;
};

Ends TraceH(TestPage& page, ShortRect rect, int gap)
{
    Ends e;
    EXPECT_EQ(TraceHorizontalLine(page.Runs(), rect, gap, e.a, e.b), 1);
    return e;
}

} // namespace

TEST(LineTracing, StraightRunGivesItsEnds)
{
    TestPage page(300, 60);
    page.Fill(40, 30, 200, 31);
    const Ends e = TraceH(page, ShortRect{100, 20, 120, 40}, 0);
    EXPECT_EQ(e.a, (ShortPoint{40, 30}));
    EXPECT_EQ(e.b, (ShortPoint{200, 30}));
}

TEST(LineTracing, FollowsAStaircaseOfOverlappingPieces)
{
    // sixthInch 50: T = 38. Pieces of 100 pixels, each one row lower and
    // starting 20 pixels before the previous one ends.
    TestPage page(800, 60);
    for (int k = 0; k < 6; ++k)
        page.Fill(10 + 80 * k, 10 + k, 110 + 80 * k, 11 + k);
    const Ends e = TraceH(page, ShortRect{10, 8, 40, 12}, 0);
    EXPECT_EQ(e.a, (ShortPoint{10, 10}));
    EXPECT_EQ(e.b, (ShortPoint{510, 15}));

    TestPage touching(800, 60);
    for (int k = 0; k < 3; ++k)
        touching.Fill(10 + 100 * k, 10 + k, 110 + 100 * k, 11 + k);
    const Ends t = TraceH(touching, ShortRect{10, 8, 40, 12}, 0);
    EXPECT_EQ(t.b, (ShortPoint{110, 10}));
}

TEST(LineTracing, ContinuationMustBeLongerThanTheThreshold)
{
    // T = 38: a piece one row up exactly 38 long is not taken, 39 is.
    for (int length : {38, 39}) {
        TestPage page(400, 60);
        page.Fill(50, 30, 150, 31);
        page.Fill(140, 29, 140 + length, 30);
        const Ends e = TraceH(page, ShortRect{50, 25, 60, 35}, 0);
        EXPECT_EQ(e.b.x, length == 38 ? 150 : 140 + length) << length;
    }
    // Two rows up needs more than 2T, and the row between must be black.
    TestPage two(400, 60);
    two.Fill(50, 30, 150, 31);
    two.Fill(120, 28, 240, 29);
    const Ends e = TraceH(two, ShortRect{50, 25, 60, 35}, 0);
    EXPECT_EQ(e.b.x, 150); // row 29 is white at x = 149: row 28 is never looked at
    two.Fill(148, 29, 150, 30);
    const Ends f = TraceH(two, ShortRect{50, 25, 60, 35}, 0);
    EXPECT_EQ(f.b, (ShortPoint{240, 28}));
}

TEST(LineTracing, GapBridging)
{
    struct Case {
        int gap;
        int maxGap;
        int right;
    } cases[] = {{4, 0, 150}, {4, 5, 200}, {5, 5, 150}};
    for (const Case& c : cases) {
        TestPage page(400, 60);
        page.Fill(50, 30, 150, 31);
        page.Fill(150 + c.gap, 30, 200, 31);
        page.Fill(30, 30, 150 + c.gap, 31);
        page.Fill(150, 30, 150 + c.gap, 31, false);
        const Ends e = TraceH(page, ShortRect{60, 25, 70, 35}, c.maxGap);
        EXPECT_EQ(e.b.x, c.right) << c.gap << "/" << c.maxGap;
    }
}

TEST(LineTracing, VerticalLineAndItsEligibility)
{
    TestPage page(100, 300);
    page.Fill(40, 50, 42, 250);
    ShortPoint top, bottom;
    TraceVerticalLine(page.Runs(), ShortRect{30, 100, 60, 120}, 0, top, bottom);
    EXPECT_EQ(top, (ShortPoint{40, 50}));
    EXPECT_EQ(bottom, (ShortPoint{40, 250}));

    // A long run from above that ends just inside the rectangle loses to a
    // shorter one lying inside it.
    TestPage above(100, 300);
    above.Fill(20, 0, 21, 105);
    above.Fill(60, 110, 61, 160);
    TraceVerticalLine(above.Runs(), ShortRect{10, 100, 80, 200}, 0, top, bottom);
    EXPECT_EQ(top, (ShortPoint{60, 110}));
    EXPECT_EQ(bottom, (ShortPoint{60, 160}));
}

TEST(LineTracing, VerticalLineBelowManyRunsOfItsColumn)
{
    // Beads above and into the rectangle: its columns' runs are read from
    // the rectangle's top, a dozen runs down their columns, and on past the
    // beads to the line.
    TestPage page(100, 400);
    for (int y = 10; y < 200; y += 8)
        page.Fill(45, y, 46, y + 4);
    page.Fill(45, 230, 46, 310);
    page.Fill(60, 240, 61, 300);
    ShortPoint top, bottom;
    TraceVerticalLine(page.Runs(), ShortRect{40, 151, 80, 320}, 0, top, bottom);
    EXPECT_EQ(top, (ShortPoint{45, 230}));
    EXPECT_EQ(bottom, (ShortPoint{45, 310}));
}
