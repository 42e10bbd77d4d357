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

TEST(SystemBarlineAlignment, TheStavesOfASlantedSystemAgreeWhereTheirBarlinesLieOver)
{
    // A page slanted a little and not turned: each staff of a five-staff
    // system starts and ends 8 pixels right of the one above, and so do its
    // barlines, the last staff's 32 pixels over (U = 4: tolerance 20). The
    // middle staff missed its second barline and takes it where its own
    // staff puts it. A staff that only starts elsewhere (its line starts
    // read apart) still lies as the first one does.
    std::vector<std::vector<Cell>> staves;
    for (int s = 0; s < 5; ++s)
        staves.push_back({{300 + 8 * s, 2}, {600 + 8 * s, 2}});
    staves[2].pop_back();
    Lists lists(staves, {true, true, true, true, false});
    for (int s = 0; s < 5; ++s) {
        lists.table->entries[s].left = int16_t(100 + 8 * s);
        lists.table->entries[s].right = int16_t(1000 + 8 * s);
    }
    AlignSystemBarlines(*lists.table, *lists.barlines, 4);
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ(lists.Cells(s), (std::vector<std::pair<int, int>>{{300 + 8 * s, 2}, {600 + 8 * s, 2}}))
            << "staff " << s;

    Lists apart({{{300, 2}}, {{300, 2}}, {{302, 2}}}, {true, true, false});
    for (int s = 0; s < 3; ++s) {
        apart.table->entries[s].left = 100;
        apart.table->entries[s].right = 1000;
    }
    apart.table->entries[1].left = 140;
    AlignSystemBarlines(*apart.table, *apart.barlines, 4);
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(apart.Cells(s).size(), 1u) << "staff " << s;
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

namespace {

// Staves as the score builder places them: the lines from x 48 (the
// staff's start), the first breakpoint at 50 and the last at 1000, five
// lines 20 apart.
void PlaceStaves(StaffTable& table)
{
    for (int s = 0; s < table.staffCount; ++s) {
        StaffEntry& e = table.entries[s];
        e.left = 48;
        e.right = 1000;
        e.breakpointCount = 2;
        for (int b = 0; b < 2; ++b) {
            e.breakpoints[b].x = b == 0 ? 50 : 1000;
            e.breakpoints[b].lineCount = 5;
            for (int l = 0; l < 5; ++l)
                e.breakpoints[b].lineY[l] = 100 * s + 20 * l;
        }
    }
}

struct WideCell {
    int left, width, kind;
};

std::unique_ptr<Lists> PlacedLists(const std::vector<std::vector<WideCell>>& staves, const std::vector<bool>& joins)
{
    std::vector<std::vector<Cell>> plain;
    for (const std::vector<WideCell>& staff : staves) {
        plain.emplace_back();
        for (const WideCell& c : staff)
            plain.back().push_back({c.left, c.kind});
    }
    auto lists = std::make_unique<Lists>(plain, joins);
    for (std::size_t s = 0; s < staves.size(); ++s)
        for (std::size_t k = 0; k < staves[s].size(); ++k)
            lists->barlines->lists[s].cells[k + 1].right = int16_t(staves[s][k].left + staves[s][k].width);
    PlaceStaves(*lists->table);
    return lists;
}

std::vector<std::vector<int>> CellColumns(const Lists& lists, int s)
{
    std::vector<std::vector<int>> out;
    const StaveBarlineList& list = lists.barlines->lists[s];
    for (int k = 1; k < list.Count(); ++k)
        out.push_back({list.cells[k].left, list.cells[k].right, list.cells[k].kind});
    return out;
}

} // namespace

TEST(SystemBarlineAlignment, NeighbouringLinesBecomeOneBarlineOfTheKindTheirLinesGive)
{
    // U = 4, a sixth of an inch 50. Kinds: 2 thin, 4 thick, 0x10 dots.
    // Each result: left, right and type of the system's barlines, then the
    // first staff's cells (left, right, kind) as the later passes read them.
    struct Bar {
        int left, right, type;
        bool operator==(const Bar&) const = default;
    };
    struct Case {
        const char* what;
        std::vector<std::vector<WideCell>> staves;
        std::vector<bool> joinsBelow;
        std::vector<Bar> bars;
        std::vector<std::vector<int>> cells;
    } cases[] = {
        {"lines 8U apart are two barlines, 8U - 1 apart one",
         {{{300, 4, 2}, {332, 4, 2}, {400, 4, 2}, {431, 4, 2}, {990, 4, 2}}},
         {false},
         {{300, 304, 1}, {332, 336, 1}, {400, 435, 1}},
         // the first bar opens at the staff's start (a cell just left of
         // it); the line's last line, 6 short of the staff's end, is
         // centred on it
         {{44, 47, 2}, {300, 304, 2}, {332, 336, 2}, {400, 435, 2}, {998, 1002, 2}}},
        {"the line's last line apart from the staff's end still ends a bar",
         {{{300, 7, 2}, {600, 8, 2}, {900, 4, 2}}},
         {false},
         // the last line, 96 short of the staff's end, is a barline
         // inside the line (its closing one lost)
         {{300, 307, 1}, {600, 608, 1}, {900, 904, 1}},
         {{44, 47, 2}, {300, 307, 2}, {600, 608, 2}, {900, 904, 2}}},
        {"double, final, repeat start, repeat end and both repeats; the pair's cell keeps both lines' bits",
         {{{200, 4, 2}, {210, 4, 2}, {300, 8, 4}, {312, 4, 2 | 0x10}, {400, 4, 2 | 0x10}, {410, 8, 4},
           {600, 4, 2}, {610, 8, 4}, {622, 4, 2}, {800, 4, 2}, {810, 8, 4}}},
         {false},
         {{200, 214, 2}, {300, 316, 4}, {400, 418, 5}, {600, 626, 6}, {800, 818, 3}},
         {{44, 47, 2}, {200, 214, 2}, {300, 316, 6 | 0x10}, {400, 418, 6 | 0x10}, {600, 626, 6}, {800, 818, 6}}},
        {"three lines open the line's first barline too",
         {{{200, 4, 2}, {210, 8, 4}, {222, 4, 2}, {700, 4, 2}, {900, 4, 2}}},
         {false},
         {{200, 226, 6}, {700, 704, 1}, {900, 904, 1}},
         {{44, 47, 6}, {200, 226, 6}, {700, 704, 2}, {900, 904, 2}}},
        {"a barline at the staff's start opens the line and ends no bar",
         {{{52, 4, 2}, {400, 4, 2}, {990, 4, 2}}, {{53, 4, 2}, {401, 4, 2}, {991, 4, 2}}},
         {true, false},
         {{400, 404, 1}},
         {{52, 56, 2}, {400, 404, 2}, {998, 1002, 2}}},
        {"a bracket's stroke left of the staff stays before it",
         {{{20, 4, 0x20}, {400, 4, 2}, {700, 4, 2}}},
         {false},
         {{400, 404, 1}, {700, 704, 1}},
         {{20, 24, 0x20}, {400, 404, 2}, {700, 704, 2}}},
        {"a first barline 51 past the staff's left end gets a start cell just before the staff",
         {{{101, 8, 2}, {900, 4, 2}}},
         {false},
         {{101, 109, 1}, {900, 904, 1}},
         {{44, 47, 2}, {101, 109, 2}, {900, 904, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Lists> lists = PlacedLists(c.staves, c.joinsBelow);
        std::vector<Bar> bars;
        for (const SystemBarline& b : GroupSystemBarlines(*lists->table, *lists->barlines, 4))
            if (b.firstStaff == 0)
                bars.push_back({b.left, b.right, BarlineKindOfCode(b.code)});
        FixStaffStartBarlines(*lists->table, *lists->barlines, 4, 50);
        EXPECT_EQ(bars, c.bars);
        EXPECT_EQ(CellColumns(*lists, 0), c.cells);
        // Every staff of a system holds one cell per barline.
        for (int s = 1; s < lists->table->staffCount; ++s)
            if (c.joinsBelow[std::size_t(s - 1)])
                EXPECT_EQ(lists->barlines->lists[s].Count(), lists->barlines->lists[0].Count()) << "staff " << s;
    }
    // One 50 past the staff's left end opens its bar with no start cell.
    std::unique_ptr<Lists> lists = PlacedLists({{{100, 8, 2}, {900, 4, 2}}}, {false});
    GroupSystemBarlines(*lists->table, *lists->barlines, 4);
    FixStaffStartBarlines(*lists->table, *lists->barlines, 4, 50);
    EXPECT_EQ(CellColumns(*lists, 0), (std::vector<std::vector<int>>{{100, 108, 2}, {900, 904, 2}}));
}
