#include "Recognition/PageAnalysis/BarlinePass.h"

#include "TestPage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace qv;
using qv::test::TestPage;

namespace {

// One five-line staff of 3-pixel lines, 20 apart, top line at y = 100, from
// x = 100 to 1100; its column weight is that of the five lines.
constexpr int kPlacedLeft = 100, kPlacedRight = 1100, kPlacedTop = 100, kPlacedSpace = 20, kBottom = kPlacedTop + 4 * kPlacedSpace + 3;
constexpr int kLineX = 500;

struct CheckPage {
    explicit CheckPage(int dpi = 300) : page(1200, 400, dpi), dpi(dpi)
    {
        page.pageUnit = int16_t(std::max(dpi / 64, 1));
        for (int j = 0; j < 5; ++j)
            page.Fill(kPlacedLeft, kPlacedTop + j * kPlacedSpace, kPlacedRight, kPlacedTop + j * kPlacedSpace + 3);
        table = std::make_unique<StaffTable>();
        table->staffCount = 1;
        table->entries[0] = qv::test::LevelStaffEntry(kPlacedLeft, kPlacedRight, kPlacedTop, kPlacedSpace);
        table->entries[0].lineThickness = 15;
        onStaff = std::make_unique<BarlineTable>();
        gaps = std::make_unique<BarlineTable>();
    }
    CBarlinePass& Pass()
    {
        pass = std::make_unique<CBarlinePass>(page.Runs(), *table, *onStaff, *gaps, dpi);
        return *pass;
    }
    // The line over the staff's rows, as placement hands it to the checks.
    static ShortRect Line(int width = 3) { return {kLineX, kPlacedTop, int16_t(kLineX + width), kBottom}; }

    TestPage page;
    int dpi;
    std::unique_ptr<StaffTable> table;
    std::unique_ptr<BarlineTable> onStaff, gaps;
    std::unique_ptr<CBarlinePass> pass;
};

} // namespace

TEST(PlacedBarlineChecks, LineWidthClassFromCoreAndShoulders)
{
    // Profiles of a window 40 columns wide and 83 rows high at 300 dpi (U =
    // 4): a core at the max, shoulders at the outer level W + W / 4 = 18.
    struct Case {
        std::string name;
        int core, shoulders;
        int expected;
    } cases[] = {
        {"thin line", 3, 0, kBarThin},
        {"thick line", 12, 0, kBarThick},
        {"a line 4 x U wide is no barline", 16, 0, 0},
        {"shoulders 1.5 x U wider than the core", 3, 6, 0},
        {"narrow shoulders still thin", 3, 2, kBarThin},
    };
    CheckPage c;
    CBarlinePass& pass = c.Pass();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<int16_t> profile(40, 9);
        const int left = 20 - k.core / 2;
        for (int i = left - k.shoulders / 2; i < left + k.core + (k.shoulders + 1) / 2; ++i)
            profile[std::size_t(i)] = 20;
        for (int i = left; i < left + k.core; ++i)
            profile[std::size_t(i)] = 83;
        const ShortRect window{480, kPlacedTop, 520, kBottom};
        EXPECT_EQ(pass.LineWidthClass(window, 15 + 15 / 4, 83, 12, profile.data()), k.expected);
    }
}

TEST(PlacedBarlineChecks, NoteheadsBesideThePlacedLine)
{
    struct Case {
        std::string name;
        int dpi;
        std::function<void(TestPage&)> draw;
        int heads;    // CheckBarlineHeads (high resolution only)
        int interior; // CheckBarlineInterior
    };
    const std::vector<Case> cases = {
        {"a clean barline", 300, [](TestPage&) {}, 1, 1},
        // A small blob in a space beside the line: the flank's minimum lies
        // above W but below 1.5 x W.
        {"a notehead-sized dark flank", 300, [](TestPage& p) { p.Fill(kLineX - 9, kPlacedTop + 25, kLineX, kPlacedTop + 33); },
         -2, 0},
        {"a line running on far above the staff", 300, [](TestPage& p) { p.Fill(kLineX, 30, kLineX + 3, kPlacedTop); }, 1,
         -1},
        // At low resolution only the ends are checked.
        {"low resolution: the flank is not examined", 150,
         [](TestPage& p) { p.Fill(kLineX - 9, kPlacedTop + 25, kLineX, kPlacedTop + 33); }, 0, 1},
        {"low resolution: a line running on above", 150, [](TestPage& p) { p.Fill(kLineX, 30, kLineX + 3, kPlacedTop); },
         0, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CheckPage c(k.dpi);
        c.page.Fill(kLineX, kPlacedTop, kLineX + 3, kBottom);
        k.draw(c.page);
        CBarlinePass& pass = c.Pass();
        if (k.dpi > 192) {
            EXPECT_EQ(pass.CheckBarlineHeads(0, CheckPage::Line(), kPlacedSpace), k.heads);
        }
        EXPECT_EQ(pass.CheckBarlineInterior(0, CheckPage::Line()), k.interior);
    }
}

TEST(PlacedBarlineChecks, WhereThePlacedLineEnds)
{
    struct Case {
        std::string name;
        int dpi;
        int top, bottom; // the drawn line's rows
        int32_t barlineLinks;
        int above, below;
    };
    const std::vector<Case> cases = {
        {"a barline ending at the staff", 300, kPlacedTop, kBottom, 0, 1, 1},
        // A stem running on far above: without a link below it is only
        // accepted when it runs on below the staff as well.
        {"a line running on far above only", 300, 10, kBottom, 0, 0, 1},
        {"a line running on far below only", 300, kPlacedTop, 390, 0, 1, 0},
        {"a line through the staff from far above to far below", 300, 10, 390, 0, 1, 1},
        // Linked below, a line must come down well past the staff.
        {"linked below, ending at the staff", 300, kPlacedTop, kBottom, kSystemJoinsBelow, 0, 1},
        {"linked below, running on down", 300, kPlacedTop, 390, kSystemJoinsBelow, 1, 0},
        {"low resolution: ending at the staff", 150, kPlacedTop, kBottom, 0, 1, 1},
        {"low resolution: running on above", 150, 30, kBottom, 0, 0, 1},
        {"low resolution: running on below", 150, kPlacedTop, 260, 0, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CheckPage c(k.dpi);
        c.page.Fill(kLineX, k.top, kLineX + 3, k.bottom);
        c.table->entries[0].barlineLinkFlags = k.barlineLinks;
        CBarlinePass& pass = c.Pass();
        EXPECT_EQ(pass.CheckBarlineAbove(CheckPage::Line()), k.above);
        EXPECT_EQ(pass.CheckBarlineBelow(CheckPage::Line()), k.below);
    }
}
