// The filled-notehead test on drawn heads beside a stem (staff height 40,
// solid heads 11 wide on the staff).
#include "Recognition/PageAnalysis/NoteheadTests.h"
#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv::test {
namespace {

// An oval head tilted up to the right, inside [left, left + w) x [top, top + h).
void DrawOval(TestPage& page, int left, int top, int w, int h, bool hollow = false)
{
    const double cx = left + (w - 1) / 2.0, cy = top + (h - 1) / 2.0;
    const double a = w / 2.0, b = h / 2.0, tilt = -0.35;
    for (int y = top; y < top + h; ++y)
        for (int x = left; x < left + w; ++x) {
            const double dx = x - cx, dy = y - cy;
            const double u = (dx * std::cos(tilt) + dy * std::sin(tilt)) / a;
            const double v = (-dx * std::sin(tilt) + dy * std::cos(tilt)) / b;
            const double r = u * u + v * v;
            if (r <= 1.0 && !(hollow && r < 0.45))
                page.Set(x, y);
        }
}

} // namespace

TEST(NoteheadTests, SolidHeadsPassAndOthersDoNot)
{
    TestPage page(300, 100);
    page.Fill(10, 20, 24, 30);           // all ink: score 1 at once
    DrawOval(page, 50, 20, 14, 11);      // a filled head
    DrawOval(page, 90, 20, 14, 11, true); // a hollow one
    page.Fill(130, 20, 133, 31);         // a stroke: too narrow
    page.Fill(170, 20, 184, 22);         // two bars: too little ink
    page.Fill(170, 29, 184, 31);
    const CRunImage& runs = page.Runs();
    double score = -1;
    EXPECT_TRUE(ScoreSolidNotehead(runs, {10, 20, 24, 30}, true, 11, 40, &score));
    EXPECT_EQ(score, 1.0);
    EXPECT_TRUE(ScoreSolidNotehead(runs, {50, 20, 64, 31}, true, 11, 40, &score)) << score;
    EXPECT_GT(score, 0.85);
    EXPECT_FALSE(ScoreSolidNotehead(runs, {90, 20, 104, 31}, true, 11, 40, &score)) << score;
    EXPECT_FALSE(ScoreSolidNotehead(runs, {130, 20, 133, 31}, true, 11, 40, &score));
    EXPECT_FALSE(ScoreSolidNotehead(runs, {170, 20, 184, 31}, true, 11, 40, &score));
    EXPECT_EQ(score, 0.0);
    EXPECT_FALSE(ScoreSolidNotehead(runs, {50, 20, 51, 31}, true, 11, 40, &score));
}

} // namespace qv::test
