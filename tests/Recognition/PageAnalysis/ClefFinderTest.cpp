// The percussion clef test on drawn staves.
#include "Recognition/PageAnalysis/ClefFinder.h"

#include "TestPage.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::test {

// A staff of 1-pixel lines 10 pixels apart from row 20 (window 20..60, a
// space of 10), with two bars of width 3 drawn from row barTop to barBottom
// (exclusive), the second gap columns after the first.
TEST(ClefFinder, APercussionClefIsTwoBarsFromTheSecondLineToTheFourth)
{
    const struct {
        const char* what;
        int bars;
        int gap;
        int barTop;
        int barBottom;
        double score;
    } cases[] = {
        {"two bars from line to line", 2, 4, 30, 51, 1.0},
        // Three tenths of a space apart, as one engraver sets them.
        {"bars three pixels apart", 2, 3, 30, 51, 1.0},
        {"bars a pixel apart (one thick bar)", 2, 1, 30, 51, 0.0},
        {"one bar", 1, 4, 30, 51, 0.0},
        {"bars a space apart", 2, 10, 30, 51, 0.0},
        {"bars across the whole staff (a double barline)", 2, 4, 20, 61, 0.0},
        {"bars starting two pixels below the second line", 2, 4, 32, 53, 0.0},
    };
    for (const auto& c : cases) {
        TestPage page(120, 80);
        for (int k = 0; k < 5; ++k)
            page.Fill(0, 20 + 10 * k, 120, 21 + 10 * k);
        for (int b = 0; b < c.bars; ++b)
            page.Fill(40 + b * (3 + c.gap), c.barTop, 43 + b * (3 + c.gap), c.barBottom);
        const CRunImage& runs = page.Runs();
        const ShortRect window{30, 20, 90, 60};
        std::vector<int16_t> profile(std::size_t(window.right - window.left));
        int16_t min = 0, max = 0, mean = 0;
        runs.ColumnProfile(ShortRect{window.left, 30, window.right, 50}, min, max, mean, profile.data());
        ShortRect out;
        EXPECT_DOUBLE_EQ(FindPercussionClef(runs, window, profile.data(), out), c.score) << c.what;
        if (c.score > 0 && c.gap == 4) {
            EXPECT_EQ(out.left, 42) << c.what; // the first bar's last column
            EXPECT_EQ(out.right, 47) << c.what; // the second bar's first column
            EXPECT_EQ(out.top, 30) << c.what;
            EXPECT_EQ(out.bottom, 50) << c.what;
        }
    }
}

} // namespace qv::test
