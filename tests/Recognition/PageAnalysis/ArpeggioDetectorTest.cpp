#include "Recognition/PageAnalysis/ArpeggioDetector.h"
#include "Recognition/PageAnalysis/BarlinePass.h"
#include "Recognition/PageAnalysis/StaffSystems.h"

#include "TestPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

using namespace qv;
using qv::test::TestPage;

namespace {

// A wavy vertical line: its middle swings amplitude pixels either side of x
// with the given period, thick pixels wide, from top to bottom.
void DrawWavyLine(TestPage& page, int x, int top, int bottom, int amplitude, int period, int thick)
{
    for (int y = top; y < bottom; ++y) {
        const int middle =
            x + int(std::lround(amplitude * std::sin(2 * std::numbers::pi * (y - top) / double(period))));
        page.Fill(middle - thick / 2, y, middle - thick / 2 + thick, y + 1);
    }
}

struct Detected {
    bool found = false;
    IntRect box;
};

Detected Detect(TestPage& page, IntRect box, int periodLimit, int capacity = 4000)
{
    std::vector<int16_t> scratch(std::size_t(capacity) + 8);
    Detected d;
    d.box = box;
    d.found = DetectArpeggio(page.Runs(), d.box, scratch.data(), capacity, periodLimit);
    return d;
}

} // namespace

TEST(ArpeggioDetector, AWavyLineIsAnArpeggioAndStraightOrBrokenStrokesAreNot)
{
    // 300 dpi, staff space 25: an arpeggio waves about once a space.
    struct Case {
        const char* what;
        int amplitude, period, thick;
        int gapAt; // a white row at this offset from the top, 0 for none
        bool arpeggio;
    };
    const Case cases[] = {
        {"a wavy line a space a wave", 4, 22, 5, 0, true},
        {"a straight stroke (barline, stem)", 0, 22, 5, 0, false},
        {"a wavy line broken by a white row", 4, 22, 5, 75, false},
        {"waves longer than one and a half spaces", 4, 40, 5, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestPage page(200, 300);
        DrawWavyLine(page, 100, 50, 210, c.amplitude, c.period, c.thick);
        if (c.gapAt > 0)
            page.Fill(80, 50 + c.gapAt, 120, 51 + c.gapAt, false);
        const Detected d = Detect(page, IntRect{88, 50, 113, 210}, 25);
        EXPECT_EQ(d.found, c.arpeggio);
        if (d.found) {
            // The refined box lies on the line's ink.
            EXPECT_GE(d.box.left, 88);
            EXPECT_LE(d.box.right, 113);
            EXPECT_LE(d.box.left, 100 - 4 - 2);
            EXPECT_GE(d.box.right, 100 + 4 + 2);
        }
    }
}

TEST(ArpeggioDetector, ABoxLessThanTwiceAsHighAsWideOrTooBigForTheScratchIsRefused)
{
    TestPage page(200, 300);
    DrawWavyLine(page, 100, 50, 210, 4, 22, 5);
    EXPECT_TRUE(Detect(page, IntRect{88, 50, 113, 210}, 25).found);
    // 25 wide needs 50 rows.
    EXPECT_FALSE(Detect(page, IntRect{88, 100, 113, 149}, 25).found);
    // Two edge values a row do not fit: refused, nothing written past it.
    EXPECT_FALSE(Detect(page, IntRect{88, 50, 113, 210}, 25, 200).found);
    // Leaving the page.
    EXPECT_FALSE(Detect(page, IntRect{88, 50, 113, 320}, 25).found);
}

TEST(ArpeggioDetector, TheGapScanAcceptsLongerWavesThanTheSymbolPass)
{
    // Waves 40 long: more than one and a half spaces (25), within one and a
    // half fifths of a 300-row window.
    TestPage page(200, 400);
    DrawWavyLine(page, 100, 40, 340, 4, 40, 5);
    EXPECT_FALSE(Detect(page, IntRect{88, 40, 113, 340}, 25).found);
    EXPECT_TRUE(HasArpeggioLine(page.Runs(), ShortRect{88, 40, 113, 340}));
    // A straight line across the same window is no arpeggio.
    TestPage straight(200, 400);
    straight.Fill(98, 40, 103, 340);
    EXPECT_FALSE(HasArpeggioLine(straight.Runs(), ShortRect{88, 40, 113, 340}));
}

TEST(ArpeggioDetector, ProfileRangeIsMaxMinusMinEightAtATimeOrNot)
{
    std::mt19937 rng(7);
    std::vector<int16_t> v(64);
    for (auto& x : v)
        x = int16_t(int(rng() % 2000) - 1000);
    for (int from = 0; from < 20; ++from)
        for (int to = from + 1; to <= 64; ++to) {
            const auto [lo, hi] = std::minmax_element(v.begin() + from, v.begin() + to);
            ASSERT_EQ(ProfileRange(v.data(), from, to), *hi - *lo) << from << ".." << to;
        }
    EXPECT_EQ(ProfileRange(v.data(), 5, 5), int32_t(0x80000001u));
    EXPECT_EQ(ProfileRange(v.data(), 9, 3), int32_t(0x80000001u));
}

TEST(ArpeggioDetector, AnArpeggioAcrossAGrandStaffIsNoSystemBarline)
{
    // Two staves 20 apart (lines 3 thick) joined by barlines at 300, 500 and
    // 700, and an arpeggio from the upper staff's top to the lower staff's
    // bottom at 600: the gap scan takes the barlines and not the arpeggio.
    TestPage page(1200, 500);
    auto table = std::make_unique<StaffTable>();
    table->staffCount = 2;
    for (int s = 0; s < 2; ++s) {
        const int top = 100 + 200 * s;
        for (int j = 0; j < 5; ++j)
            page.Fill(100, top + j * 20, 1100, top + j * 20 + 3);
        table->entries[s] = qv::test::LevelStaffEntry(100, 1100, top, 20);
    }
    const int bottom = 383;
    page.Fill(100, 100, 103, bottom);
    for (int x : {300, 500, 700})
        page.Fill(x, 100, x + 3, bottom);
    DrawWavyLine(page, 600, 100, bottom, 3, 22, 8);
    auto onStaff = std::make_unique<BarlineTable>();
    auto gaps = std::make_unique<BarlineTable>();
    const CRunImage& runs = page.Runs();
    ASSERT_TRUE(GetSystems(runs, *table, 4));
    CBarlinePass pass(runs, *table, *onStaff, *gaps, 300);
    ASSERT_EQ(pass.GetBarlines(), 1);
    for (int s = 0; s < 2; ++s) {
        std::vector<int> lefts;
        for (int k = 1; k < onStaff->lists[s].Count(); ++k)
            lefts.push_back(onStaff->lists[s].cells[k].left);
        EXPECT_EQ(lefts, (std::vector<int>{100, 300, 500, 700})) << "staff " << s;
    }
}
