#include "Recognition/PageAnalysis/SystemBarlineAlignment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qv;

namespace {

struct Cell {
    int left;
    int kind;
};

// Staves joined into systems by the given flags, each list holding cells
// 4 pixels wide at the given lefts.
struct Lists {
    explicit Lists(const std::vector<std::vector<Cell>>& staves, const std::vector<bool>& joinsBelow)
    {
        table = std::make_unique<StaffTable>();
        barlines = std::make_unique<BarlineTable>();
        table->staffCount = int(staves.size());
        for (std::size_t s = 0; s < staves.size(); ++s) {
            table->entries[s].systemFlags = joinsBelow[s] ? kSystemJoinsBelow : 0;
            StaveBarlineList& list = barlines->lists[s];
            list.cells[0].left = int16_t(staves[s].size() + 1);
            for (std::size_t k = 0; k < staves[s].size(); ++k)
                list.cells[k + 1] = BarlineCell{int16_t(staves[s][k].left), int16_t(100 * s),
                                                int16_t(staves[s][k].left + 4), int16_t(100 * s + 80),
                                                int16_t(staves[s][k].kind)};
        }
    }
    std::vector<std::pair<int, int>> Cells(int s) const
    {
        std::vector<std::pair<int, int>> out;
        const StaveBarlineList& list = barlines->lists[s];
        for (int k = 1; k < list.Count(); ++k)
            out.emplace_back(list.cells[k].left, list.cells[k].kind);
        return out;
    }

    std::unique_ptr<StaffTable> table;
    std::unique_ptr<BarlineTable> barlines;
};

using Expected = std::vector<std::vector<std::pair<int, int>>>;

} // namespace

TEST(SystemBarlineAlignment, StavesOfASystemAgreeOnTheirBarlines)
{
    // U = 4: tolerance 20 pixels. Kinds: 2 thin, 4 thick, 8 start, 0x10 dots.
    struct Case {
        std::string name;
        std::vector<std::vector<Cell>> staves;
        std::vector<bool> joinsBelow;
        Expected expected;
    } cases[] = {
        {"a barline two of three staves show is given to the third, a narrow cell",
         {{{100, 8}, {300, 2}, {500, 2}}, {{100, 8}, {302, 2}, {500, 2}}, {{100, 8}, {500, 2}}},
         {true, true, false},
         {{{100, 8}, {300, 2}, {500, 2}}, {{100, 8}, {302, 2}, {500, 2}}, {{100, 8}, {300, 2}, {500, 2}}}},
        {"a line one staff of two shows is dropped",
         {{{100, 8}, {300, 2}, {500, 2}}, {{100, 8}, {500, 2}}},
         {true, false},
         {{{100, 8}, {500, 2}}, {{100, 8}, {500, 2}}}},
        // (the width pass that follows makes thin and thick agree)
        {"each position takes the kind most staves read, keeping its own thick and start bits",
         {{{300, 2 | 0x10}}, {{301, 2 | 0x10}}, {{299, 4}}},
         {true, true, false},
         {{{300, 2 | 0x10}}, {{301, 2 | 0x10}}, {{299, 4 | 2 | 0x10}}}},
        {"every list of a system is cut to the shortest",
         {{{300, 2}, {500, 2}, {900, 2}}, {{300, 2}, {500, 2}}},
         {true, false},
         {{{300, 2}, {500, 2}}, {{300, 2}, {500, 2}}}},
        // (before, the third list cut every list to its own length: the
        // system lost all its barlines, or its closing line)
        {"a staff whose scan saw no barline takes those the others agree on",
         {{{100, 8}, {300, 2}, {500, 2}}, {{100, 8}, {302, 2}, {500, 2}}, {}},
         {true, true, false},
         {{{100, 8}, {300, 2}, {500, 2}}, {{100, 8}, {302, 2}, {500, 2}}, {{100, 8}, {300, 2}, {500, 2}}}},
        {"a staff that missed its line's closing barline takes it",
         {{{300, 2}, {500, 2}, {900, 4}}, {{300, 2}, {500, 2}, {901, 4}}, {{300, 2}, {500, 2}}},
         {true, true, false},
         {{{300, 2}, {500, 2}, {900, 4}}, {{300, 2}, {500, 2}, {901, 4}}, {{300, 2}, {500, 2}, {900, 4}}}},
        {"a single staff keeps its barlines beside a system that agrees",
         {{{300, 2}, {700, 4}}, {{300, 2}}, {{302, 2}}},
         {false, true, false},
         {{{300, 2}, {700, 4}}, {{300, 2}}, {{302, 2}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lists lists(c.staves, c.joinsBelow);
        AlignSystemBarlines(*lists.table, *lists.barlines, 4);
        for (std::size_t s = 0; s < c.expected.size(); ++s)
            EXPECT_EQ(lists.Cells(int(s)), c.expected[s]) << "staff " << s;
    }
    // The inserted cell is one page unit wide and takes the rows of the cell
    // it was put before.
    Lists lists(cases[0].staves, cases[0].joinsBelow);
    AlignSystemBarlines(*lists.table, *lists.barlines, 4);
    const BarlineCell& inserted = lists.barlines->lists[2].cells[2];
    EXPECT_EQ(inserted.right - inserted.left, 4);
    EXPECT_EQ(inserted.top, 200);
    // One given to a staff that had no cell there takes the staff's top and
    // bottom lines at its breakpoint nearest the barline.
    Lists missing(cases[5].staves, cases[5].joinsBelow);
    StaffEntry& third = missing.table->entries[2];
    third.breakpointCount = 2;
    third.breakpoints[0] = StaveBreakpoint{100, 5, {210, 230, 250, 270, 290}, 20};
    third.breakpoints[1] = StaveBreakpoint{1000, 5, {214, 234, 254, 274, 294}, 20};
    AlignSystemBarlines(*missing.table, *missing.barlines, 4);
    const BarlineCell& closing = missing.barlines->lists[2].cells[3];
    EXPECT_EQ(closing.left, 900);
    EXPECT_EQ(closing.right, 904);
    EXPECT_EQ(closing.top, 214);
    EXPECT_EQ(closing.bottom, 294);
}

TEST(SystemBarlineAlignment, AFullListTakesNoInsertionAndARemovalLeavesNoStaleCellBehind)
{
    // Staff 0 holds 149 cells (a full list of 150 with its head) and lacks
    // the barline at 55 that staves 1 and 2 show. The insertion is refused:
    // nothing is written past staff 0's list into staff 1's.
    std::vector<Cell> full;
    for (int k = 0; k < kBarlineCells - 1; ++k)
        full.push_back({k < 1 ? 10 : 100 + 40 * k, 2});
    std::vector<Cell> other = {{10, 2}, {55, 2}};
    for (int k = 1; k < kBarlineCells - 2; ++k)
        other.push_back({100 + 40 * k, 2});
    Lists lists({full, other, other}, {true, true, false});
    AlignSystemBarlines(*lists.table, *lists.barlines, 4);
    for (int s = 0; s < 3; ++s) {
        EXPECT_GE(lists.barlines->lists[s].Count(), 2) << "staff " << s;
        EXPECT_LE(lists.barlines->lists[s].Count(), kBarlineCells) << "staff " << s;
    }
    EXPECT_EQ(lists.Cells(1), lists.Cells(2));
    EXPECT_EQ(lists.Cells(1)[1].first, 55);

    // A column one staff of two shows is dropped; the cell its removal
    // moved down leaves no copy behind the list for a later vote.
    Lists two({{{100, 8}, {300, 2}, {500, 2}}, {{100, 8}, {500, 2}}}, {true, false});
    AlignSystemBarlines(*two.table, *two.barlines, 4);
    const StaveBarlineList& list = two.barlines->lists[0];
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.cells[3].left, 0);
    EXPECT_EQ(list.cells[3].kind, 0);
}

TEST(SystemBarlineAlignment, ABarlinesLinesGiveItsCodeAndItsType)
{
    // U = 4. Kinds: 2 thin, 4 thick, 0x10 beside repeat dots. Lines at
    // 100 and 110 (4 wide) are 6 apart, under 4U + U / 2.
    struct Case {
        const char* what;
        std::vector<int> kinds;
        int secondLeft;
        int code, type;
    } cases[] = {
        {"a thin line", {2}, 0, 0x81, 1},
        {"a line of no known width", {0}, 0, 0x80, 1},
        {"thick then thin", {4, 2}, 110, 0x83, 2},
        {"thick then thin with dots after", {4, 2 | 0x10}, 110, 0x88, 4},
        {"thin then thick", {2, 4}, 110, 0x84, 3},
        {"dots, thin then thick", {2 | 0x10, 4}, 110, 0x89, 5},
        {"two thick lines, dots on both sides", {4 | 0x10, 4 | 0x10}, 110, 0x91, 6},
        {"two thick lines, dots before", {4 | 0x10, 4}, 110, 0x90, 5},
        {"two thick lines, dots after", {4, 4 | 0x10}, 110, 0x8F, 4},
        {"two thin lines close together", {2, 2}, 110, 0x83, 2},
        {"two thin lines 4U + U / 2 apart keep the code before", {2, 2}, 122, 0x85, 3},
        {"thin, thick, thin", {2, 4, 2}, 110, 0x8C, 6},
        {"three lines of another pattern keep the code before", {2, 2, 2}, 110, 0x85, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BarlineCell> cells;
        for (std::size_t k = 0; k < c.kinds.size(); ++k) {
            const int left = k == 0 ? 100 : c.secondLeft + 10 * int(k - 1);
            cells.push_back({int16_t(left), 0, int16_t(left + 4), 80, int16_t(c.kinds[k])});
        }
        const int code = BarlineCodeOfCells(cells.data(), int(cells.size()), 4, 0x85);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(BarlineKindOfCode(code), c.type);
    }
    // Every code of the table and one outside it.
    const std::vector<int> types = {1, 1, 1, 2, 3, 3, 4, 5, 4, 5, 6, 6, 6, 1, 3, 4, 5, 6, 2};
    for (int code = 0x80; code <= 0x92; ++code)
        EXPECT_EQ(BarlineKindOfCode(code), types[std::size_t(code - 0x80)]) << std::hex << code;
    EXPECT_EQ(BarlineKindOfCode(0x93), 1);
    EXPECT_EQ(BarlineKindOfCode(0x7F), 1);
}
