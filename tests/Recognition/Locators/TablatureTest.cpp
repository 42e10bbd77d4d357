// Tablature frets: digits on the lines of a six-line staff between its
// barlines, a leading 1 joined with the digit after it, frets one above the
// other grouped into one chord, and only four- and six-line staves read.
#include "Recognition/Locators/Tablature.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace qv::test {
namespace {

// A staff of the given lines (3 thick, 20 apart, the top one at row 100)
// from x 0 to 800, barlines at 100 and 700, and digit blobs on its lines;
// the reader reads the digit of the blob whose middle lies in its box.
struct TabPage {
    // A digit's blob, and a spur of one row that far left of it close over
    // the line (a 4's slant and bar): the digit reads only from a box that
    // takes its spur in, a 1 from one that holds the blob alone.
    struct Digit {
        int x;
        int line;
        int width;
        int value;
        int spur = 0;
    };
    TabPage(std::vector<Digit> ds, int lines = 6) : bits(800, 300), digits(std::move(ds))
    {
        for (int j = 0; j < lines; ++j)
            bits.Fill(0, 100 + 20 * j, 800, 103 + 20 * j);
        for (const Digit& d : digits) {
            bits.Fill(d.x, 93 + 20 * d.line, d.x + d.width, 110 + 20 * d.line);
            if (d.spur > 0)
                bits.Fill(d.x - d.spur, 97 + 20 * d.line, d.x, 98 + 20 * d.line);
        }
        bits.Runs();
        table.staffCount = 1;
        table.entries[0] = LevelStaffEntry(0, 800, 100, 20);
        for (StaveBreakpoint& b : table.entries[0].breakpoints) {
            b.lineCount = lines;
            for (int j = 0; j < lines; ++j)
                b.lineY[j] = 101 + 20 * j;
        }
        StaveBarlineList& list = barlines.lists[0];
        list.cells[0].left = 2;
        list.cells[1].left = 100, list.cells[1].right = 103;
        list.cells[2].left = 700, list.cells[2].right = 703;
        // What lies after the last barline is no measure of the staff.
        list.cells[3].left = 790, list.cells[3].right = 0;
    }
    // Two digits in one box read as no number.
    CTabReader Read(std::vector<int> pitched = {}, std::vector<std::pair<int, IntRect>> clefs = {})
    {
        CTabReader reader(&*bits.runs);
        reader.SetPitchedStaves(std::move(pitched));
        reader.SetClefBoxes(std::move(clefs));
        reader.Run(table, barlines, [this](const IntRect& r) {
            int value = -1;
            int held = 0;
            for (const Digit& d : digits) {
                const int cx = d.x + d.width / 2;
                const int cy = 101 + 20 * d.line;
                if (cx >= r.left && cx < r.right && cy >= r.top && cy < r.bottom) {
                    value = r.left <= d.x - d.spur ? d.value : 1;
                    ++held;
                }
            }
            return held == 1 ? value : -1;
        });
        return reader;
    }

    TestPage bits;
    std::vector<Digit> digits;
    StaffTable table;
    BarlineTable barlines;
};

std::vector<std::pair<int, int>> LinesAndFrets(const CTabColumn& column)
{
    std::vector<std::pair<int, int>> out;
    for (const CTabFret& f : column.frets)
        out.push_back({f.line, f.value});
    return out;
}

} // namespace

TEST(Tablature, DigitsOnTheLinesBecomeFretsAndChordsOfThem)
{
    // 1 then 2 on line 2: fret 12; 2 then 1 on line 4: frets 2 and 1; a 0
    // on line 0 above a 7 on line 3: one chord of two.
    TabPage page({{200, 2, 6, 1}, {212, 2, 10, 2}, {300, 4, 10, 2}, {318, 4, 6, 1}, {500, 0, 10, 0}, {501, 3, 10, 7}});
    const CTabReader reader = page.Read();
    const auto& columns = reader.Columns();
    ASSERT_EQ(columns.size(), 4u);
    std::vector<std::vector<std::pair<int, int>>> found;
    for (const CTabColumn& c : columns)
        found.push_back(LinesAndFrets(c));
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::vector<std::pair<int, int>>>{
                         {{0, 0}, {3, 7}}, {{2, 12}}, {{4, 1}}, {{4, 2}}}));
    EXPECT_TRUE(reader.HitsFret({200, 133, 222, 150}));
    EXPECT_FALSE(reader.HitsFret({600, 133, 620, 150}));

    // A five-line staff is no tablature, nor one read with four lines under
    // a treble clef (a line found short); a digit running into its
    // measure's end is not read.
    EXPECT_TRUE(TabPage({{200, 2, 10, 3}}, 5).Read().Columns().empty());
    EXPECT_EQ(TabPage({{200, 2, 10, 3}}, 4).Read().Columns().size(), 1u);
    EXPECT_TRUE(TabPage({{200, 2, 10, 3}}, 4).Read({0}).Columns().empty());
    EXPECT_TRUE(TabPage({{690, 2, 10, 3}}).Read().Columns().empty());
    // Nor one after the last barline, where the cell after it holds no
    // barline of the staff.
    EXPECT_TRUE(TabPage({{740, 2, 10, 3}}).Read().Columns().empty());
}

TEST(Tablature, DigitsThatTheProfileCutsOrJoinsAreStillRead)
{
    // A 4 whose slant and bar hug the line: its box takes them in and it
    // reads 4, not the 1 of its upright alone. A 1 whose foot nearly
    // meets its 0 makes one box, read in two: fret 10.
    {
        TabPage page({{300, 1, 4, 4, 6}, {400, 3, 6, 1}, {408, 3, 11, 0}});
        const CTabReader reader = page.Read();
        std::vector<std::vector<std::pair<int, int>>> found;
        for (const CTabColumn& c : reader.Columns())
            found.push_back(LinesAndFrets(c));
        EXPECT_EQ(found, (std::vector<std::vector<std::pair<int, int>>>{{{1, 4}}, {{3, 10}}}));
    }
    // Ink filling a line's strip from edge to edge (a rest, a time
    // signature's figure) is no fret, nor a clef's letter on a line; a
    // fret under a stem of the rhythm whose foot comes within the strip
    // is one.
    TabPage tall({{200, 2, 10, 7}, {500, 1, 10, 7}, {600, 0, 8, 3}});
    tall.bits.Fill(200, 128, 210, 152);
    tall.bits.Fill(603, 40, 605, 92);
    tall.bits.Runs();
    const CTabReader reader = tall.Read({}, {{0, IntRect{495, 90, 515, 175}}});
    ASSERT_EQ(reader.Columns().size(), 1u);
    EXPECT_EQ(LinesAndFrets(reader.Columns()[0]), (std::vector<std::pair<int, int>>{{0, 3}}));
}

TEST(Tablature, TheRhythmOverTheStaffGivesEachChordItsDuration)
{
    // Over the top line (row 100, spaces of 20): stems from row 60 to 95
    // over the frets; one beam joins the first two, two the next two; a
    // lone stem; a stem half as long; a lone stem with a dot beside its
    // foot.
    TabPage page({{200, 2, 8, 1}, {260, 2, 8, 2}, {320, 2, 8, 3}, {380, 2, 8, 4}, {440, 2, 8, 5}, {500, 2, 8, 6},
                  {560, 2, 8, 7}});
    for (const int x : {203, 263, 323, 383, 443, 563})
        page.bits.Fill(x, 60, x + 2, 95);
    page.bits.Fill(503, 78, 505, 95);
    page.bits.Fill(203, 60, 265, 63);
    page.bits.Fill(323, 60, 385, 63);
    page.bits.Fill(323, 67, 385, 70);
    page.bits.Fill(568, 91, 571, 94);
    page.bits.Runs();
    const CTabReader reader = page.Read();
    std::vector<std::pair<int, int>> rhythm;
    for (const CTabColumn& c : reader.Columns())
        rhythm.push_back({c.code, c.dots});
    EXPECT_EQ(rhythm, (std::vector<std::pair<int, int>>{{5, 0}, {5, 0}, {6, 0}, {6, 0}, {4, 0}, {3, 0}, {4, 1}}));
    // Without any rhythm printed, nothing is read.
    const CTabReader bare = TabPage({{200, 2, 8, 1}, {300, 0, 8, 2}}).Read();
    ASSERT_EQ(bare.Columns().size(), 2u);
    for (const CTabColumn& c : bare.Columns())
        EXPECT_EQ(c.code, 0);
}

} // namespace qv::test
