#include "Recognition/PageAnalysis/BarlinePass.h"

#include "TestPage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace qv;
using qv::test::TestPage;

namespace {

// A table of level staves 200 pixels apart at 300 dpi (U = 4), joined into
// one system, with a blank page behind them.
struct SystemTable {
    explicit SystemTable(int staves) : page(1200, 200 * staves + 100)
    {
        table = std::make_unique<StaffTable>();
        table->staffCount = staves;
        for (int s = 0; s < staves; ++s) {
            table->entries[s] = qv::test::LevelStaffEntry(100, 1100, 100 + 200 * s, 20);
            if (s > 0)
                table->entries[s].systemFlags |= kSystemJoinsAbove;
            if (s + 1 < staves)
                table->entries[s].systemFlags |= kSystemJoinsBelow;
        }
        onStaff = std::make_unique<BarlineTable>();
        gaps = std::make_unique<BarlineTable>();
        pass = std::make_unique<CBarlinePass>(page.Runs(), *table, *onStaff, *gaps, 300);
    }
    // Gap strokes above staff s at the given columns, 3 wide.
    void GapStrokes(int s, std::vector<int> xs)
    {
        StaveBarlineList& list = gaps->lists[s];
        list.cells[0].left = 1;
        for (int x : xs)
            list.cells[list.cells[0].left++] = BarlineCell{int16_t(x), int16_t(200 * s), int16_t(x + 3),
                                                           int16_t(200 * s + 90), kBarThin};
    }
    std::vector<int> Merged() const
    {
        std::vector<int> lefts;
        for (int k = 1; k < gaps->lists[0].Count(); ++k)
            lefts.push_back(gaps->lists[0].cells[k].left);
        return lefts;
    }
    // Cells of staff s as (width, kind).
    void Cells(int s, std::vector<std::pair<int, int>> cells)
    {
        StaveBarlineList& list = onStaff->lists[s];
        list.cells[0].left = 1;
        int x = 200;
        for (const auto& [width, kind] : cells) {
            list.cells[list.cells[0].left++] = BarlineCell{int16_t(x), 100, int16_t(x + width), 190, int16_t(kind)};
            x += 200;
        }
    }
    std::vector<int> Kinds(int s) const
    {
        std::vector<int> kinds;
        for (int k = 1; k < onStaff->lists[s].Count(); ++k)
            kinds.push_back(onStaff->lists[s].cells[k].kind);
        return kinds;
    }

    TestPage page;
    std::unique_ptr<StaffTable> table;
    std::unique_ptr<BarlineTable> onStaff, gaps;
    std::unique_ptr<CBarlinePass> pass;
};

} // namespace

TEST(SystemBarlines, GapStrokesMergeIntoOnePositionEach)
{
    SystemTable t(3);
    // Staves exactly above each other: offsets, no slope. Strokes of two
    // gaps within the tolerance (U + U / 2 for three staves) are one line.
    t.GapStrokes(1, {300, 500, 900});
    t.GapStrokes(2, {305, 700, 906});
    t.pass->MergeSystemGapBarlines();
    EXPECT_EQ(t.table->entries[0].projectionMode, 2);
    EXPECT_EQ(t.Merged(), (std::vector<int>{300, 500, 700, 900}));
    EXPECT_EQ(t.gaps->lists[0].cells[0].top, 4); // the number merged
    for (int k = 1; k < t.gaps->lists[0].Count(); ++k)
        EXPECT_EQ(t.gaps->lists[0].cells[k].kind, kBarThick);
}

TEST(SystemBarlines, ProjectionModeFollowsHowTheStavesLie)
{
    struct Case {
        std::string name;
        std::vector<int> lefts; // each staff's left end
        int mode;
    } cases[] = {
        {"staves above each other", {100, 100, 100}, 2},
        {"a staff indented by less than 2 x U", {100, 107, 107}, 2},
        {"a step of 2 x U from one staff to the next", {100, 108, 108}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SystemTable t(int(c.lefts.size()));
        for (std::size_t s = 0; s < c.lefts.size(); ++s) {
            t.table->entries[s].left = c.lefts[s];
            t.table->entries[s].breakpoints[0].x = c.lefts[s];
        }
        t.pass->MergeSystemGapBarlines();
        EXPECT_EQ(t.table->entries[0].projectionMode, c.mode);
        EXPECT_EQ(t.table->entries[1].leftOffset, c.lefts[1] - c.lefts[0]);
    }
}

TEST(SystemBarlines, WidthsAreMadeAlikeAcrossTheSystem)
{
    SystemTable t(3);
    // Thin lines 3 wide, thick 12: two classes well apart. Position 2 is
    // missing (kind 0) in one staff but held by the others; position 3 is
    // thick in two staves of three.
    t.Cells(0, {{3, kBarStart}, {3, kBarThin}, {12, kBarThick}, {3, kBarThin | kBarWeak}});
    t.Cells(1, {{3, kBarThin}, {3, 0}, {12, kBarThick}, {3, kBarThin}});
    t.Cells(2, {{3, kBarThin}, {3, kBarThin}, {3, kBarThin}, {4, kBarThin}});
    t.pass->NormalizeSystemBarlineWidths(0, 3);
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(t.Kinds(s), (std::vector<int>{kBarThin, kBarThin, kBarThick, kBarThin})) << s;

    // One width class: every position is thin, whatever it was read as; an
    // empty cell (no line found there) stays rejected.
    SystemTable one(2);
    one.Cells(0, {{3, kBarThick}, {3, kBarThin}, {3, kBarThin}});
    one.Cells(1, {{4, kBarThin}, {3, 0}, {0, 0}});
    one.pass->NormalizeSystemBarlineWidths(0, 2);
    EXPECT_EQ(one.Kinds(0), (std::vector<int>{kBarThin, kBarThin, kBarThin}));
    EXPECT_EQ(one.Kinds(1), (std::vector<int>{kBarThin, kBarThin, 0}));
}

TEST(SystemBarlines, AMergedListThatWouldOverflowDropsTheSurplus)
{
    // Two gaps of 120 strokes each, none at the same place: 240 positions
    // for a list of 149 cells. The surplus is dropped (with a warning).
    SystemTable t(3);
    std::vector<int> upper, lower;
    for (int k = 0; k < 120; ++k) {
        upper.push_back(110 + 16 * k);
        lower.push_back(118 + 16 * k);
    }
    t.GapStrokes(1, upper);
    t.GapStrokes(2, lower);
    t.pass->MergeSystemGapBarlines();
    EXPECT_EQ(t.gaps->lists[0].Count(), kBarlineCells);
    EXPECT_EQ(t.gaps->lists[0].cells[0].top, kBarlineCells - 1);
    EXPECT_EQ(t.Merged().front(), 110);
}
