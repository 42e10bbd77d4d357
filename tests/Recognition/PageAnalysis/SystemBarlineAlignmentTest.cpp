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
}
