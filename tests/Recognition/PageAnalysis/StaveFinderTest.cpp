#include "TestPage.h"

#include "Recognition/PageAnalysis/StaveFinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using namespace qv;
using qv::test::TestPage;

namespace {

// Draws a staff of `lines` lines, `spacing` apart, `thickness` thick, from
// top line y over [x0, x1); returns the centre y of each line.
std::vector<int> DrawStaff(TestPage& page, int x0, int x1, int y, int lines = 5, int spacing = 20,
                           int thickness = 3)
{
    std::vector<int> centres;
    for (int j = 0; j < lines; ++j) {
        const int top = y + j * spacing;
        page.Fill(x0, top, x1, top + thickness);
        centres.push_back(top + thickness / 2);
    }
    return centres;
}

struct Found {
    bool ok = false;
    std::unique_ptr<StaffTable> table = std::make_unique<StaffTable>();
    std::unique_ptr<CStaveFinder> finder;
};

Found FindStaves(TestPage& page)
{
    Found f;
    const CRunImage& runs = page.Runs();
    f.finder = std::make_unique<CStaveFinder>(&runs, &page.info);
    f.ok = f.finder->Run();
    if (f.ok)
        f.finder->WriteStaffTable(*f.table);
    return f;
}

// Gives the finder staves of level lines 1000 wide at the given rows, as the
// grouping would have left them.
void AddStaves(CStaveFinder& finder, const std::vector<std::vector<int>>& staves, int thickness)
{
    for (const std::vector<int>& ys : staves) {
        StaveFinderStaff* staff = finder.NewStaff();
        for (int y : ys) {
            StaveFinderLine* line = finder.NewLine();
            line->pieces.push_back(IntRect{100, y, 1100, y + thickness});
            CStaveFinder::ComputeMeanY(*line);
            finder.TakeLine(*staff, *line);
        }
    }
}

std::vector<int> LineCounts(const StaffTable& t)
{
    std::vector<int> counts;
    for (int i = 0; i < t.staffCount; ++i)
        counts.push_back(t.entries[i].breakpoints[0].lineCount);
    return counts;
}

// The page holds one staff whose lines lie within a pixel of y at every
// breakpoint.
void ExpectOneStaffAt(TestPage& page, const std::vector<int>& y)
{
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.table->staffCount, 1);
    for (int k = 0; k < 9; ++k)
        for (std::size_t j = 0; j < y.size(); ++j)
            EXPECT_NEAR(f.table->entries[0].breakpoints[k].lineY[j], y[j], 1) << "bp " << k << " line " << j;
}

} // namespace

TEST(StaveFinder, FindsFiveLineStavesWithTheirGeometry)
{
    TestPage page(1200, 900);
    const auto a = DrawStaff(page, 100, 1100, 100);
    const auto b = DrawStaff(page, 100, 1100, 400);
    const auto c = DrawStaff(page, 100, 1100, 700);
    // Some symbols on the staves: noteheads and a stem.
    for (int x = 200; x < 1000; x += 90)
        page.Fill(x, 131, x + 22, 149);
    page.Fill(500, 380, 503, 500);
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.table->staffCount, 3);
    const std::vector<int>* truth[] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        const StaffEntry& e = f.table->entries[i];
        EXPECT_EQ(e.breakpointCount, 9);
        EXPECT_NEAR(e.left, 100, 2);
        EXPECT_NEAR(e.right, 1100, 2);
        EXPECT_EQ(e.lineSpacing, 20);
        EXPECT_EQ(e.lineThickness, 3);
        EXPECT_EQ(e.splitFlags, 0);
        for (int k = 0; k < 9; ++k) {
            EXPECT_EQ(e.breakpoints[k].x, e.left + k * (e.right - e.left) / 8);
            ASSERT_EQ(e.breakpoints[k].lineCount, 5);
            EXPECT_EQ(e.breakpoints[k].pageSpacing, 20);
            for (int j = 0; j < 5; ++j)
                EXPECT_NEAR(e.breakpoints[k].lineY[j], (*truth[i])[j], 1) << "staff " << i << " bp " << k;
        }
    }
    EXPECT_EQ(f.table->currentEntry, &f.table->entries[0]);
}

TEST(StaveFinder, SymbolsTouchingALineDoNotMoveIt)
{
    TestPage page(1200, 500);
    const auto y = DrawStaff(page, 100, 1100, 200);
    // Noteheads hanging below the second line and standing on the fourth, close together.
    for (int x = 110; x < 1090; x += 40) {
        page.Fill(x, 223, x + 22, 236);
        page.Fill(x + 20, 250, x + 42, 260);
    }
    ExpectOneStaffAt(page, y);
}

TEST(StaveFinder, BeamsLyingOnALineDoNotPullItAway)
{
    // Lines two pixels thick; beams lie under the second line (line and beam
    // make one band ten rows deep) and on the fifth.
    TestPage page(1600, 600);
    const auto y = DrawStaff(page, 100, 1500, 200, 5, 24, 2);
    page.Fill(400, 224, 700, 234);
    page.Fill(1000, 288, 1300, 298);
    ExpectOneStaffAt(page, y);
}

TEST(StaveFinder, AThickPieceAtALinesEndDoesNotBendIt)
{
    // A beam under the second line runs up to the final barline, so the
    // band of line and beam crosses the barline's strokes.
    TestPage page(1600, 600);
    const auto y = DrawStaff(page, 100, 1500, 200, 5, 24, 2);
    page.Fill(1250, 224, 1462, 234);
    page.Fill(1468, 200, 1472, 298);
    page.Fill(1486, 200, 1500, 298);
    ExpectOneStaffAt(page, y);
}

TEST(StaveFinder, SlantedLinesAreFollowedAtEveryBreakpoint)
{
    // A staff slanted as a page scanned a degree askew (one row down every
    // 57 columns), lines three and two rows thick: a line is a staircase, and
    // at every breakpoint the table must name the middle row of its ink there.
    for (int thickness : {3, 2}) {
        TestPage page(2000, 700);
        const int left = 100, right = 1900, step = 57;
        for (int x = left; x < right; x += step)
            for (int j = 0; j < 5; ++j) {
                const int top = 200 + j * 24 + (x - left) / step;
                page.Fill(x, top, std::min(x + step, right), top + thickness);
            }
        Found f = FindStaves(page);
        ASSERT_TRUE(f.ok);
        ASSERT_EQ(f.table->staffCount, 1);
        const StaffEntry& e = f.table->entries[0];
        for (int k = 0; k < 9; ++k) {
            const int x = std::clamp(e.breakpoints[k].x, left, right - 1);
            for (int j = 0; j < 5; ++j) {
                const int middle = 200 + j * 24 + (x - left) / step + (thickness - 1) / 2;
                EXPECT_NEAR(e.breakpoints[k].lineY[j], middle, 1) << "thickness " << thickness << " bp " << k
                                                                  << " line " << j;
            }
        }
    }
}

TEST(StaveFinder, FretNumbersOnALineDoNotBendIt)
{
    // Tablature: fret numbers stand on the third line near the breakpoint
    // columns, the line cut for each, their strokes touching it from above
    // and below.
    TestPage page(1600, 600);
    const auto y = DrawStaff(page, 100, 1500, 150, 6, 30, 2);
    for (int x = 265; x < 1400; x += 175) {
        page.Fill(x - 4, 210, x + 20, 212, false);
        page.Fill(x, 205, x + 14, 209);
        page.Fill(x + 10, 205, x + 14, 217);
        page.Fill(x, 213, x + 16, 217);
    }
    ExpectOneStaffAt(page, y);
}

TEST(StaveFinder, PiecesOffTheStaffsCourseAreDropped)
{
    // Lines of a found staff as a page gave them (two-pixel lines 14 apart):
    // the edges of slanted beams chained into the bottom line (climbing 9
    // rows off it and back) and into the start of the top line (a beam's
    // slice 7 rows below it), and a notehead merged into the fourth line.
    // Pieces that lie more than a line's thickness off the place the other
    // four lines give the line, or that are taller than a line can be, go;
    // pieces that hold the line's place stay.
    struct Case {
        int line;
        std::vector<IntRect> pieces;
    };
    const Case cases[] = {
        {4, {{183, 193, 787, 195}, {787, 189, 833, 192}, {833, 185, 882, 189}, {882, 188, 954, 192},
             {954, 192, 1003, 195}, {1003, 193, 1620, 195}}},
        {0, {{183, 145, 265, 150}, {265, 137, 1620, 139}}},
        {3, {{183, 179, 850, 181}, {850, 179, 950, 188}, {950, 179, 1620, 181}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        TestPage page(1700, 300);
        CStaveFinder finder(&page.Runs(), &page.info);
        StaveFinderStaff* staff = finder.NewStaff();
        for (int j = 0; j < 5; ++j) {
            StaveFinderLine* line = finder.NewLine();
            line->pieces = j == c.line ? c.pieces : std::vector<IntRect>{{183, 138 + 14 * j - 1, 1620, 138 + 14 * j + 1}};
            finder.TakeLine(*staff, *line);
        }
        finder.DropPiecesOffTheStaff();
        const std::size_t kept = staff->lines[std::size_t(c.line)]->pieces.size();
        EXPECT_LT(kept, c.pieces.size());
        EXPECT_GE(kept, 1u);
        auto table = std::make_unique<StaffTable>();
        finder.WriteStaffTable(*table);
        ASSERT_EQ(table->staffCount, 1);
        for (int k = 0; k < 9; ++k)
            for (int j = 0; j < 5; ++j)
                EXPECT_NEAR(table->entries[0].breakpoints[k].lineY[j], 138 + 14 * j, 1) << "bp " << k << " line " << j;
    }
    // Bowed lines, all bowed alike, stay as they are.
    TestPage page(1700, 300);
    CStaveFinder finder(&page.Runs(), &page.info);
    StaveFinderStaff* staff = finder.NewStaff();
    std::vector<std::vector<IntRect>> bowed;
    for (int j = 0; j < 5; ++j) {
        StaveFinderLine* line = finder.NewLine();
        for (int x = 100, k = 0; x < 1600; x += 100, ++k) {
            const int sag = k < 8 ? k : 15 - k;
            line->pieces.push_back(IntRect{x, 130 + 14 * j + sag, x + 100, 132 + 14 * j + sag});
        }
        bowed.push_back(line->pieces);
        finder.TakeLine(*staff, *line);
    }
    finder.DropPiecesOffTheStaff();
    for (std::size_t j = 0; j < 5; ++j)
        for (std::size_t i = 0; i < 15; ++i)
            EXPECT_TRUE(staff->lines[j]->pieces[i] == bowed[j][i]) << "line " << j << " piece " << i;
}

TEST(StaveFinder, PagesWithoutAFiveLineStaffFail)
{
    TestPage empty(600, 400);
    EXPECT_FALSE(FindStaves(empty).ok);
    TestPage black(600, 400);
    black.Fill(0, 0, 600, 400);
    EXPECT_FALSE(FindStaves(black).ok);
    TestPage four(1200, 600);
    DrawStaff(four, 100, 1100, 100, 4);
    DrawStaff(four, 100, 1100, 300, 3);
    EXPECT_FALSE(FindStaves(four).ok);
    TestPage text(1200, 600);
    for (int y = 50; y < 550; y += 12)
        for (int x = 60; x < 1100; x += 9)
            text.Fill(x, y, x + 5, y + 7);
    EXPECT_FALSE(FindStaves(text).ok);
}

TEST(StaveFinder, ScannerBorderIsOutsideTheContent)
{
    TestPage page(1200, 700);
    page.Fill(0, 0, 40, 700); // black border, every column more than half black
    DrawStaff(page, 150, 1100, 200);
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    EXPECT_GE(f.finder->ContentRect().left, 40);
    EXPECT_EQ(f.table->staffCount, 1);
}

TEST(StaveFinder, GapsInALine)
{
    TestPage page(1200, 600);
    const auto y = DrawStaff(page, 100, 1100, 200);
    page.Fill(500, 200, 504, 203, false); // a 4-column gap in the top line
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.table->staffCount, 1);
    EXPECT_EQ(f.table->entries[0].breakpoints[4].lineY[0], y[0]);
}

TEST(StaveFinder, TablatureAndPercussionLinesAreKept)
{
    TestPage page(1400, 1000);
    const auto five = DrawStaff(page, 100, 1300, 100);
    const auto six = DrawStaff(page, 100, 1300, 350, 6, 24);
    const auto one = DrawStaff(page, 100, 1300, 700, 1);
    // Ink above the percussion line (notes on stems) keeps it.
    for (int x = 200; x < 1200; x += 100)
        page.Fill(x, 670, x + 3, 700);
    page.Fill(300, 850, 900, 870); // a line of text below: the percussion line is not the page's margin
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(LineCounts(*f.table), (std::vector<int>{5, 6, 1}));
    EXPECT_EQ(f.table->entries[1].lineSpacing, 24);
    EXPECT_NEAR(f.table->entries[2].breakpoints[4].lineY[0], one[0], 1);
    EXPECT_EQ(f.table->entries[2].lineSpacing, f.finder->PageLineSpacing());
}

TEST(StaveFinder, AnOuterSixthLineWellWithinASpaceOfTheStaffIsDropped)
{
    // Lines 19 apart with a sixth 15 under the fifth or over the first: on
    // a scan the linker can follow a beam slanting from one line to the
    // next and leave a line of the pieces it passed over. Read with six
    // lines, every head of the staff stood a step off. Six lines evenly
    // apart (tablature) stay six.
    TestPage page(1200, 800);
    for (int y : {100, 119, 138, 157, 176, 191, 300, 319, 338, 357, 376, 395, 485, 500, 519, 538, 557, 576})
        page.Fill(100, y, 1100, y + 3);
    CStaveFinder finder(&page.Runs(), &page.info);
    AddStaves(finder,
              {{100, 119, 138, 157, 176, 191}, {300, 319, 338, 357, 376, 395}, {485, 500, 519, 538, 557, 576}}, 3);
    StaffTable table;
    ASSERT_TRUE(finder.WriteStaffTable(table));
    EXPECT_EQ(LineCounts(table), (std::vector<int>{5, 6, 5}));
    for (int k = 0; k < kMaxBreakpoints; ++k) {
        EXPECT_NEAR(table.entries[0].breakpoints[k].lineY[4], 177, 1) << "bp " << k;
        EXPECT_NEAR(table.entries[2].breakpoints[k].lineY[0], 501, 1) << "bp " << k;
    }
    EXPECT_EQ(table.entries[0].lineSpacing, 19);
    EXPECT_EQ(table.entries[2].lineSpacing, 19);
}

TEST(StaveFinder, OneLineWithoutInkAboveIsDropped)
{
    TestPage page(1400, 900);
    DrawStaff(page, 100, 1300, 100);
    DrawStaff(page, 100, 1300, 600, 1); // a plain rule
    page.Fill(300, 850, 900, 870);
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(LineCounts(*f.table), (std::vector<int>{5}));
}

TEST(StaveFinder, ShortFragmentsNeedAMatchingStaff)
{
    TestPage page(1400, 1000);
    DrawStaff(page, 100, 1300, 100);
    DrawStaff(page, 100, 1300, 350, 4);      // same ends as the five-line staff: kept
    DrawStaff(page, 100, 700, 650, 4);       // half width, no five-line staff of its ends: dropped
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(LineCounts(*f.table), (std::vector<int>{5, 4}));
}

TEST(StaveFinder, ALineOfLyricsUnderAStaffIsNoStaff)
{
    // An indented first staff, a second staff and under it a line of text
    // that begins some spaces in, where the first staff begins, and ends
    // with the staves: its letters' tops and feet chain into two lines.
    TestPage page(1400, 800);
    DrawStaff(page, 250, 1300, 100);
    DrawStaff(page, 100, 1300, 350);
    for (int x = 230; x + 16 <= 1300; x += 21) {
        if ((x - 230) % 105 == 84)
            continue; // a space between words
        page.Fill(x, 530, x + 16, 533);
        page.Fill(x, 541, x + 16, 544);
        page.Fill(x, 530, x + 3, 544);
        page.Fill(x + 13, 530, x + 16, 544);
    }
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(LineCounts(*f.table), (std::vector<int>{5, 5}));
}

TEST(StaveFinder, MissingMiddleLineIsFilledIn)
{
    TestPage page(1400, 700);
    DrawStaff(page, 100, 1300, 100);
    const auto y = DrawStaff(page, 100, 1300, 350);
    page.Fill(100, 390, 1300, 393, false); // remove the middle line of the second staff
    page.Fill(100, 390, 600, 393);         // ... but keep its left half: two pieces of line remain
    page.Fill(700, 390, 1300, 393);
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(LineCounts(*f.table), (std::vector<int>{5, 5}));
    EXPECT_NEAR(f.table->entries[1].breakpoints[0].lineY[2], y[2], 1);
}

TEST(StaveFinder, TheOnlyStaffWithALineInTwoIsFound)
{
    // A tie lying along the middle line took a stretch of it: the staff has
    // four whole lines and two halves, and no other staff holds five.
    TestPage page(1400, 500);
    const auto y = DrawStaff(page, 100, 1300, 200);
    page.Fill(600, 240, 700, 243, false);
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(LineCounts(*f.table), (std::vector<int>{5}));
    for (int k : {0, 4, 8})
        EXPECT_NEAR(f.table->entries[0].breakpoints[k].lineY[2], y[2], 1) << "bp " << k;
}

TEST(StaveFinder, AStaffOfOneShortMeasureIsFound)
{
    // 200 columns of a 2480-column page: narrower than a tenth of the page.
    TestPage page(2480, 600);
    const auto y = DrawStaff(page, 300, 500, 200, 5, 15, 2);
    page.Fill(380, 160, 382, 245); // a note's stem
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(LineCounts(*f.table), (std::vector<int>{5}));
    EXPECT_NEAR(f.table->entries[0].breakpoints[4].lineY[4], y[4], 1);
}

TEST(StaveFinder, AStaffWhoseLinesAScanCutShortAtDifferentColumnsIsFound)
{
    // The page's only staff, its thin lines ending where the scan lost their
    // last stretch: the first, third and fifth stop 90 columns before the
    // second and fourth, which reach the closing barline. Grouped by their
    // ends the lines made two staves lying in each other's gaps (three lines
    // and two), and the page held no staff at all.
    TestPage page(2480, 600);
    std::vector<int> y;
    for (int j = 0; j < 5; ++j) {
        const int top = 200 + 17 * j;
        page.Fill(360, top, j % 2 == 1 ? 990 : 900, top + 2);
        y.push_back(top);
    }
    page.Fill(988, 200, 991, 270); // the closing barline
    page.Fill(500, 190, 502, 240); // a stem
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(LineCounts(*f.table), (std::vector<int>{5}));
    for (int j = 0; j < 5; ++j)
        EXPECT_NEAR(f.table->entries[0].breakpoints[4].lineY[j], y[j], 1) << "line " << j;
    EXPECT_NEAR(f.table->entries[0].right, 990, 3);
}

TEST(StaveFinder, AStaffWhoseLinesAScanLostBeyondDifferentColumnsOnEveryStaffOfASystemIsFound)
{
    // Two whole staves, then a system of three whose every line the scan
    // lost from some column on, each where its own loss began (the columns
    // of a generated choir page's last system, at 400 dpi): lines of one
    // staff end up to 280 columns apart, and lines of neighbouring staves a
    // few columns apart, so the grouping by ends dealt them out across the
    // staves, the filter dropped them, and only the two whole staves were
    // found.
    TestPage page(2480, 1100);
    for (int top : {150, 300})
        DrawStaff(page, 150, 2300, top, 5, 17, 2);
    const int ends[3][5] = {{1100, 990, 1040, 1105, 965}, {1045, 920, 1013, 1041, 971}, {857, 745, 1024, 983, 755}};
    for (int s = 0; s < 3; ++s)
        for (int j = 0; j < 5; ++j)
            page.Fill(150, 500 + 140 * s + 17 * j, ends[s][j], 502 + 140 * s + 17 * j);
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(LineCounts(*f.table), (std::vector<int>{5, 5, 5, 5, 5}));
    for (int s = 0; s < 3; ++s) {
        const StaffEntry& entry = f.table->entries[2 + s];
        EXPECT_NEAR(entry.left, 150, 3) << "staff " << s;
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(entry.breakpoints[0].lineY[j], 500 + 140 * s + 17 * j, 1) << "staff " << s << " line " << j;
    }
}

TEST(StaveFinder, TheOtherSideOfAStaffFoundByItsOneSideIsNoStaffOfItsOwn)
{
    // The third staff's left sides end together and are found as a staff;
    // its right sides, which the scan lost from different columns on, share
    // only the end at the staves' right edge, across blank paper: the staff
    // is found once, not again as a second part beside itself.
    TestPage page(2480, 800);
    for (int top : {150, 300})
        DrawStaff(page, 150, 2300, top, 5, 17, 2);
    const int starts[5] = {1700, 1500, 1620, 1560, 1800};
    for (int j = 0; j < 5; ++j) {
        page.Fill(150, 500 + 17 * j, 1100, 502 + 17 * j);
        page.Fill(starts[j], 500 + 17 * j, 2300, 502 + 17 * j);
    }
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(LineCounts(*f.table), (std::vector<int>{5, 5, 5}));
    EXPECT_NEAR(f.table->entries[2].left, 150, 3);
}

TEST(StaveFinder, LedgerLinesBesideALineTheScanBrokeAreNoStaff)
{
    // A staff whose bottom line a scan broke in two, with a run of notes
    // under it on five ledger lines each: the filter saw four lines there
    // and kept the stack of ledger lines as a staff of five.
    TestPage page(1700, 900);
    DrawStaff(page, 80, 1580, 200, 5, 14, 2);
    for (int j = 0; j < 4; ++j)
        page.Fill(80, 500 + 14 * j, 1580, 502 + 14 * j);
    page.Fill(80, 556, 830, 558);
    page.Fill(870, 556, 1580, 558);
    for (int j = 0; j < 5; ++j)
        page.Fill(1360, 570 + 14 * j, 1545, 572 + 14 * j);
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(LineCounts(*f.table), (std::vector<int>{5, 5}));
}

TEST(StaveFinder, SplitSystemPartsAreFlagged)
{
    TestPage page(1600, 1000);
    // A system part on the left and a coda fragment to its right.
    DrawStaff(page, 100, 900, 150);
    DrawStaff(page, 100, 900, 400);
    DrawStaff(page, 1000, 1500, 150);
    DrawStaff(page, 1000, 1500, 400);
    // Ink at the start of the staves keeps the end trimming away from them.
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.table->staffCount, 4);
    EXPECT_LT(f.table->entries[0].left, 200);
    EXPECT_EQ(f.table->entries[0].splitFlags, kSplitLeftPart | kSplitLeftFirst);
    EXPECT_EQ(f.table->entries[1].splitFlags, kSplitLeftPart | kSplitLeftLast);
    EXPECT_GT(f.table->entries[2].left, 900);
    EXPECT_EQ(f.table->entries[2].splitFlags, kSplitRightPart | kSplitRightFirst);
    EXPECT_EQ(f.table->entries[3].splitFlags, kSplitRightPart | kSplitRightLast);
}

TEST(StaveFinder, AtMostThirtySixStavesAreWritten)
{
    TestPage page(800, 2100);
    for (int i = 0; i < 40; ++i)
        DrawStaff(page, 50, 750, 20 + i * 52, 5, 8, 2);
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.finder->Staves().size(), 40u);
    EXPECT_EQ(f.table->staffCount, 36);
    EXPECT_NEAR(f.table->entries[35].breakpoints[0].lineY[0], 20 + 35 * 52, 1);
}

TEST(StaveFinder, TenLinesSplitAtTheWidestGap)
{
    TestPage page(1200, 800);
    const CRunImage& runs = page.Runs();
    CStaveFinder finder(&runs, &page.info);
    StaveFinderStaff* staff = finder.NewStaff();
    for (int j = 0; j < 10; ++j) {
        StaveFinderLine* line = finder.NewLine();
        const int y = 100 + j * 20 + (j >= 5 ? 60 : 0);
        line->pieces.push_back(IntRect{100, y, 1100, y + 3});
        CStaveFinder::ComputeMeanY(*line);
        finder.TakeLine(*staff, *line);
    }
    // Seven evenly spaced lines are split too, at their first largest gap.
    StaveFinderStaff* seven = finder.NewStaff();
    for (int j = 0; j < 7; ++j) {
        StaveFinderLine* line = finder.NewLine();
        line->pieces.push_back(IntRect{100, 600 + 20 * j, 1100, 603 + 20 * j});
        CStaveFinder::ComputeMeanY(*line);
        finder.TakeLine(*seven, *line);
    }
    finder.SplitStaves();
    std::vector<std::size_t> sizes;
    for (const auto& s : finder.Staves())
        sizes.push_back(s->lines.size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{5, 5, 1, 6}));
}

TEST(StaveFinder, AStaffWithNothingBelowItKeepsItsBottomLine)
{
    // The page's only staff, lines one pixel thick and nothing under the
    // staff: its bottom line is the last row of ink on the page, which the
    // content rectangle left out.
    TestPage page(1200, 500);
    const auto y = DrawStaff(page, 100, 1100, 200, 5, 20, 1);
    page.Fill(600, 200, 602, 281);
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(LineCounts(*f.table), (std::vector<int>{5}));
    for (int j = 0; j < 5; ++j)
        EXPECT_NEAR(f.table->entries[0].breakpoints[4].lineY[j], y[std::size_t(j)], 1) << "line " << j;
}

TEST(StaveFinder, StavesSetCloserThanTwoSpacesStayApart)
{
    // A tall score packed onto one page: five-line staves a space and a
    // third apart, the gap between them well under two spaces. They were
    // merged again after the split into staves of ten lines.
    TestPage page(1200, 900);
    std::vector<std::vector<int>> staves;
    for (int s = 0; s < 4; ++s)
        staves.push_back(DrawStaff(page, 100, 1100, 100 + s * (4 * 20 + 27)));
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(LineCounts(*f.table), (std::vector<int>{5, 5, 5, 5}));
    for (int s = 0; s < 4; ++s)
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(f.table->entries[s].breakpoints[4].lineY[j], staves[std::size_t(s)][std::size_t(j)], 1)
                << "staff " << s << " line " << j;
}

TEST(StaveFinder, TheTopsAndFeetOfWordsUnderAStaffDealtOutFromItsLinesAreNoStaff)
{
    // The middle staff's part name chains onto its top two lines, so they
    // group apart from its other three, which group with the tops and feet
    // of a line of chord names two spaces under the staff (starting at the
    // first note, and a space apart like the staff's lines): five lines.
    // Dealing the lines out again by the page's spacing gives the staff
    // back its five lines and leaves the words' two.
    TestPage page(1500, 1000);
    DrawStaff(page, 100, 1400, 100, 5, 20, 2);
    DrawStaff(page, 100, 1400, 300, 5, 20, 2);
    for (int row : {300, 320})
        for (int x = 20; x < 100; x += 13)
            page.Fill(x, row, x + 10, row + 2);
    for (int row : {428, 448})
        for (int x = 160; x < 1400; x += 13)
            page.Fill(x, row, x + 10, row + 2);
    DrawStaff(page, 100, 1400, 700, 5, 20, 2);
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(LineCounts(*f.table), (std::vector<int>{5, 5, 5}));
}

TEST(StaveFinder, AFiveLineStaffWithTheNextStaffsLineIsSplit)
{
    // Five lines 20 apart and a sixth 27 below them, the top line of a staff
    // set close under this one: it goes off on its own. Six lines evenly
    // spaced (tablature) and six whose wider gap is inside stay together.
    TestPage page(1200, 900);
    const CRunImage& runs = page.Runs();
    CStaveFinder finder(&runs, &page.info);
    AddStaves(finder, {{100, 120, 140, 160, 180, 207}, {300, 320, 340, 360, 380, 400}, {500, 520, 547, 567, 587, 607}},
              3);
    finder.SplitStaves();
    std::vector<std::size_t> sizes;
    for (const auto& s : finder.Staves())
        sizes.push_back(s->lines.size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{6, 6, 5, 1}));
}

TEST(StaveFinder, LinesOfPackedStavesLeftOnTheirNeighboursAreDealtOutAgain)
{
    // Four staves 20 apart with 27 between them, as a page of thirty staves
    // sets them. A bracket's tip had sent lines to groups of their own, so
    // the staves in the middle came out as four lines with the next staff's
    // top line, four more and two. A tablature staff next to a staff and a
    // staff whose middle line is lost keep their lines.
    using Groups = std::vector<std::vector<int>>;
    const Groups packed{{100, 120, 140, 160, 180}, {207, 227, 247, 267}, {287, 314, 334, 354},
                        {374, 394},                {421, 441, 461, 481, 501}};
    const struct {
        Groups found;
        std::vector<std::size_t> sizes;
    } cases[] = {
        {packed, {5, 5, 5, 5}},
        {{{100, 120, 140, 160, 180}, {207, 227, 247, 267, 287, 307}, {600, 620, 640, 660, 680}}, {5, 6, 5}},
        {{{100, 120, 140, 160, 180}, {207, 227, 267, 287}, {600, 620, 640, 660, 680}}, {5, 4, 5}},
    };
    for (const auto& c : cases) {
        TestPage page(1200, 900);
        const CRunImage& runs = page.Runs();
        CStaveFinder finder(&runs, &page.info);
        AddStaves(finder, c.found, 2);
        finder.RegroupPackedStaves();
        std::vector<std::size_t> sizes;
        std::vector<const StaveFinderStaff*> staves;
        for (const auto& s : finder.Staves())
            staves.push_back(s.get());
        std::sort(staves.begin(), staves.end(), [](const StaveFinderStaff* a, const StaveFinderStaff* b) {
            return a->lines.front()->meanY < b->lines.front()->meanY;
        });
        for (const StaveFinderStaff* s : staves)
            sizes.push_back(s->lines.size());
        EXPECT_EQ(sizes, c.sizes) << "first staff of " << c.found.size() << " groups, second " << c.found[1].size();
        if (c.found == packed && sizes == c.sizes)
            for (std::size_t k = 0; k < 4; ++k)
                EXPECT_EQ(staves[k]->lines.front()->meanY, 101 + 107 * int(k)) << "staff " << k;
    }
}

TEST(StaveFinder, AStaffsLinesDealtOutToThreeGroupsAreOneStaffAgain)
{
    // A slanted scan broke a staff's lines and the grouping dealt them out
    // as its middle line, its second and fifth, and its first and fourth
    // (f-41d's last staff). The staff packed a space and a third below,
    // whose top line went to a group of its own, keeps its lines: the
    // merged staff takes none beyond five.
    const std::vector<std::vector<int>> found{{140}, {120, 180}, {100, 160}, {207}, {227, 247, 267, 287}};
    TestPage page(1200, 500);
    const CRunImage& runs = page.Runs();
    CStaveFinder finder(&runs, &page.info);
    AddStaves(finder, found, 2);
    finder.MergeStaves();
    std::vector<std::vector<int>> rows;
    for (const auto& s : finder.Staves()) {
        std::vector<int> ys;
        for (const StaveFinderLine* line : s->lines)
            ys.push_back(line->meanY);
        std::sort(ys.begin(), ys.end());
        rows.push_back(ys);
    }
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::vector<int>>{{101, 121, 141, 161, 181}, {208, 228, 248, 268, 288}}));
}

TEST(StaveFinder, OverlappingPiecesTileTheLine)
{
    TestPage page(200, 100);
    const CRunImage& runs = page.Runs();
    CStaveFinder finder(&runs, &page.info);
    StaveFinderLine line;
    line.pieces = {IntRect{40, 12, 90, 16}, IntRect{10, 10, 50, 14}};
    finder.NormaliseLine(line);
    EXPECT_EQ(line.pieces, (std::vector<IntRect>{{10, 10, 40, 14}, {40, 11, 50, 15}, {50, 12, 90, 16}}));
    StaveFinderLine contained;
    contained.pieces = {IntRect{10, 10, 90, 14}, IntRect{20, 10, 50, 14}, IntRect{10, 10, 90, 13}};
    finder.NormaliseLine(contained);
    EXPECT_EQ(contained.pieces, (std::vector<IntRect>{{10, 10, 90, 13}}));
}

TEST(StaveFinder, AnIndentedStaffWithAPartNameChainedToItsMiddleLineIsFound)
{
    // The first staff is indented for the part name; the name's letters end
    // in short strokes that step up into the middle line, so that line runs
    // on to the left of the staff and its pieces lie mostly below it.
    TestPage page(1400, 700);
    const auto y = DrawStaff(page, 300, 1300, 100, 5, 20, 2);
    DrawStaff(page, 60, 1300, 400, 5, 20, 2);
    int x = 66;
    for (int k = 0; k < 14; ++k, x += 13)
        page.Fill(x, 150, x + 8, 152);
    for (int row : {148, 146, 144, 142}) {
        page.Fill(x, row, x + 8, row + 2);
        x += 13;
    }
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(LineCounts(*f.table), (std::vector<int>{5, 5}));
    EXPECT_NEAR(f.table->entries[0].left, 300, 4);
    for (int k : {0, 4, 8})
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(f.table->entries[0].breakpoints[k].lineY[j], y[j], 1) << "bp " << k << " line " << j;
}

TEST(StaveFinder, AShortLastStaffWithAPartNameChainedToAnOuterLineIsFound)
{
    // The last system stops partway across the page, and the abbreviated
    // part name before it is set level with its top line (a letter's bar
    // joins it), so that line begins far left of the staff's other lines.
    // Once it is grouped apart from them, neither it nor the four lines
    // below end where the full-width staff ends.
    TestPage page(1400, 700);
    DrawStaff(page, 100, 1300, 100, 5, 20, 2);
    const auto y = DrawStaff(page, 300, 800, 400, 5, 20, 2);
    for (int x = 120; x < 290; x += 13)
        page.Fill(x, 400, x + 10, 402);
    // A lone rule ending where that staff ends, three spaces over it, stays
    // no line of the staff.
    page.Fill(200, 340, 800, 342);
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(LineCounts(*f.table), (std::vector<int>{5, 5}));
    EXPECT_NEAR(f.table->entries[1].left, 300, 4);
    EXPECT_NEAR(f.table->entries[1].right, 800, 4);
    for (int k : {0, 4, 8})
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(f.table->entries[1].breakpoints[k].lineY[j], y[j], 1) << "bp " << k << " line " << j;
}

TEST(StaveFinder, AnIndentedStaffWhoseLinesStopAtTwoColumnsIsFoundBesideAWholeStaff)
{
    // A scan lost the last stretch of the indented first staff's lines, of
    // the first, third and fifth at one column and of the other two at
    // another, so the grouping by ends deals them to a group of three and
    // one of two. Neither reaches the whole staff's end below.
    TestPage page(1500, 700);
    for (int j = 0; j < 5; ++j)
        page.Fill(400, 100 + 20 * j, j % 2 == 0 ? 1150 : 1300, 102 + 20 * j);
    DrawStaff(page, 100, 1400, 400, 5, 20, 2);
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(LineCounts(*f.table), (std::vector<int>{5, 5}));
    EXPECT_NEAR(f.table->entries[0].left, 400, 4);
    for (int k : {0, 4})
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(f.table->entries[0].breakpoints[k].lineY[j], 100 + 20 * j, 1) << "bp " << k << " line " << j;
}

TEST(StaveFinder, AStaffLackingALineIsKeptWhenTheFiveLineStavesAreShorter)
{
    // The page's only five-line staff is a short one. The long staff above
    // has its middle line in two halves (a long tie lay along it), so it
    // groups as four lines with a gap where the line belongs; it is kept
    // and repaired rather than dropped for not matching the short staff.
    TestPage page(1400, 700);
    const auto y = DrawStaff(page, 300, 1300, 100, 5, 20, 2);
    page.Fill(700, 140, 760, 142, false);
    DrawStaff(page, 60, 500, 400, 5, 20, 2);
    // Three rules of a footer at the staff's spacing, one gap wider: no staff.
    for (int row : {580, 620, 640})
        page.Fill(200, row, 1200, row + 2);
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(LineCounts(*f.table), (std::vector<int>{5, 5}));
    for (int k : {0, 8})
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(f.table->entries[0].breakpoints[k].lineY[j], y[j], 1) << "bp " << k << " line " << j;
}

namespace {

// A line falling `drop` rows over [x0, x1) from row y, drawn in steps of ten
// columns over [from, to), `thickness` rows thick.
void DrawSlantedLine(TestPage& page, int x0, int x1, int y, int drop, int from, int to, int thickness = 2)
{
    for (int x = from; x < to; x += 10) {
        const int row = y + drop * (x - x0) / (x1 - x0);
        page.Fill(x, row, std::min(x + 10, to), row + thickness);
    }
}

// A staff falling 10 rows over columns 100 to 1400, its lines 12.75 rows
// apart as a 200 dpi page has them; each line is drawn over its column
// ranges (top line first).
constexpr int kSlantX0 = 100, kSlantX1 = 1400, kSlantDrop = 10;
constexpr int kSlantRows[5] = {200, 213, 226, 238, 251};
constexpr std::pair<int, int> kWholeSlantLine{kSlantX0, kSlantX1};
void DrawSlantedStaff(TestPage& page, const std::vector<std::vector<std::pair<int, int>>>& lines)
{
    for (std::size_t j = 0; j < lines.size() && j < 5; ++j)
        for (auto [from, to] : lines[j])
            DrawSlantedLine(page, kSlantX0, kSlantX1, kSlantRows[j], kSlantDrop, from, to);
}

} // namespace

TEST(StaveFinder, AStaffLackingALineIsComparedWithTheStavesEndsAlongTheSlant)
{
    // A page of short staves slanted so that its lines rise 12 rows over
    // their 500 columns: the staves' ends step right down the page, and the
    // staff at the head of the page ends 31 columns left of the one at its
    // foot, more than the twentieth of the staves' width the filter allows.
    // The scan lost that staff's bottom line; its four lines still end
    // where the slant carries the five-line staff's ends.
    TestPage page(1000, 1600);
    for (int j = 0; j < 4; ++j)
        DrawSlantedLine(page, 299, 799, 100 + 20 * j, -12, 299, 799);
    for (int j = 0; j < 5; ++j)
        DrawSlantedLine(page, 330, 830, 1400 + 20 * j, -12, 330, 830);
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.table->staffCount, 2);
    const StaffEntry& e = f.table->entries[0];
    EXPECT_NEAR(e.left, 299, 4);
    EXPECT_NEAR(e.right, 799, 4);
    for (int k : {0, 4, 8})
        for (int j = 0; j < 4; ++j) {
            const double y = 100 + 20 * j - 12.0 * (e.breakpoints[k].x - 299) / 500 + 0.5;
            EXPECT_NEAR(e.breakpoints[k].lineY[j], y, 1) << "bp " << k << " line " << j;
        }
}

TEST(StaveFinder, LinesBrokenOnASlantedScanAreChainedAlongTheSlant)
{
    // A scan kept the outer lines whole but broke the second and third lines
    // into pieces that do not overlap. The staff falls 10 rows to the right,
    // so the left piece of the third line and the right piece of the second
    // lie, on average, where the band between the outer lines has its
    // middle; the pieces of each line lie at its own height along the slant.
    TestPage page(1500, 500);
    DrawSlantedStaff(page, {{kWholeSlantLine},
                            {{160, 660}, {710, 840}, {900, 1400}},
                            {{110, 880}, {990, 1320}},
                            {kWholeSlantLine},
                            {kWholeSlantLine}});
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(LineCounts(*f.table), (std::vector<int>{5}));
    const StaffEntry& e = f.table->entries[0];
    for (int k : {0, 2, 4, 6})
        for (int j = 0; j < 5; ++j) {
            const int x = e.breakpoints[k].x;
            const double y = kSlantRows[j] + double(kSlantDrop) * (x - kSlantX0) / (kSlantX1 - kSlantX0) + 0.5;
            EXPECT_NEAR(e.breakpoints[k].lineY[j], y, 1) << "bp " << k << " line " << j;
        }
}

TEST(StaveFinder, TheRightHalvesOfTwoBrokenLinesAreNoStaffOfTheirOwn)
{
    // The only staff of a slanted scan: dropouts took the top line's left
    // half and broke the fourth line in two. The right halves of those two
    // lines start and end together, so they first group as a staff of two
    // lines three spacings apart; the fourth line is still chained from its
    // halves, and the top line's right half then completes the staff.
    TestPage page(1500, 500);
    DrawSlantedStaff(page, {{{700, kSlantX1}},
                            {kWholeSlantLine},
                            {kWholeSlantLine},
                            {{kSlantX0, 640}, {710, kSlantX1}},
                            {kWholeSlantLine}});
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(LineCounts(*f.table), (std::vector<int>{5}));
}

TEST(StaveFinder, StackedLedgerLinesOfNeighbouringNotesAreNoStaff)
{
    // Four low notes, each with five ledger lines and a flat beside them:
    // the ledger lines chain from note to note into five short lines at the
    // staff's spacing, the first a spacing below the staff's bottom line.
    TestPage page(1400, 600);
    const auto y = DrawStaff(page, 100, 1300, 150, 5, 13, 2);
    for (int note = 0; note < 4; ++note) {
        const int x = 900 + 54 * note;
        for (int k = 1; k <= 5; ++k)
            page.Fill(x, y[4] + 13 * k, x + 24, y[4] + 13 * k + 2);
        page.Fill(x + 21, y[4] - 40, x + 23, y[4] + 13 * 5); // the stem
        page.Fill(x - 12, y[4] + 13 * 5 - 20, x - 10, y[4] + 13 * 5 + 4); // the flat
    }
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(LineCounts(*f.table), (std::vector<int>{5}));
    EXPECT_EQ(f.table->entries[0].left, 100);
}

TEST(StaveFinder, AnOuterLineLeftWholeOnlyOverPartOfTheStaffIsTakenBack)
{
    // Dropouts of a scan left the top line of the last staff whole only from
    // the staff's start over two fifths of its width, and in scraps too short
    // for a line after that.
    TestPage page(1400, 800);
    DrawStaff(page, 100, 1300, 100, 5, 13, 2);
    DrawStaff(page, 100, 1300, 260, 5, 13, 2);
    const auto y = DrawStaff(page, 100, 1300, 420, 5, 13, 2);
    page.Fill(100, 420, 1300, 422, false);
    page.Fill(100, 420, 580, 422);
    for (int x = 620; x < 1300; x += 60)
        page.Fill(x, 420, x + 6, 422);
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(LineCounts(*f.table), (std::vector<int>{5, 5, 5}));
    const StaffEntry& e = f.table->entries[2];
    for (int k : {0, 4, 8})
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(e.breakpoints[k].lineY[j], y[j], 1) << "bp " << k << " line " << j;
}

TEST(StaveFinder, AnOuterLineWholeOnlyOverPartOfASlantedStaffFollowsTheSlant)
{
    // As above on a page that falls 12 rows over the staff's width: past the
    // last piece of the top line the line goes on falling with the staff.
    TestPage page(1400, 800);
    const int x0 = 100, x1 = 1300, drop = 12;
    for (int top : {100, 260})
        for (int j = 0; j < 5; ++j)
            DrawSlantedLine(page, x0, x1, top + 13 * j, drop, x0, x1);
    for (int j = 1; j < 5; ++j)
        DrawSlantedLine(page, x0, x1, 420 + 13 * j, drop, x0, x1);
    DrawSlantedLine(page, x0, x1, 420, drop, x0, 580);
    for (int x = 620; x < 1300; x += 60)
        DrawSlantedLine(page, x0, x1, 420, drop, x, x + 6);
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(LineCounts(*f.table), (std::vector<int>{5, 5, 5}));
    const StaffEntry& e = f.table->entries[2];
    for (int k = 0; k < 9; ++k)
        for (int j = 0; j < 5; ++j) {
            const int x = e.breakpoints[k].x;
            const double y = 420 + 13 * j + double(drop) * (x - x0) / (x1 - x0) + 0.5;
            EXPECT_NEAR(e.breakpoints[k].lineY[j], y, 1) << "bp " << k << " line " << j;
        }
}

TEST(StaveFinder, TheOnlyStaffsMiddleLineRunningOnPastItsEndIsFilledIn)
{
    // A one-bar staff, the page's only one, whose middle line a speck past
    // the final barline carries on beyond the other lines' end: it groups
    // on its own and the staff of four lines must take it back.
    TestPage page(1400, 500);
    const auto y = DrawStaff(page, 500, 1040, 150, 5, 28, 3);
    page.Fill(500, 206, 1040, 209, false);
    page.Fill(500, 206, 1100, 209);
    page.Fill(1096, 203, 1103, 212);
    ExpectOneStaffAt(page, y);
}

TEST(StaveFinder, ScannedLinesBrokenFromTheClefOnAreTakenBack)
{
    // The page's only staff, as a scan left it: its two lower lines broken
    // into three pieces each, the first beginning only past the clef, an
    // eighth of the staff in. The chain of pieces must be allowed to start
    // there.
    TestPage page(1400, 500);
    const auto y = DrawStaff(page, 100, 1300, 150, 5, 20, 2);
    const int pieces[2][6] = {{260, 640, 700, 860, 900, 1300}, {320, 600, 680, 950, 1010, 1290}};
    for (int j : {3, 4}) {
        const int top = 150 + 20 * j;
        const int* x = pieces[j - 3];
        page.Fill(100, top, 1300, top + 2, false);
        for (int k = 0; k < 6; k += 2)
            page.Fill(x[k], top, x[k + 1], top + 2);
    }
    ExpectOneStaffAt(page, y);
}

namespace {

// Draws a thin line as a scan leaves it: dashes 10-40 columns long with
// gaps of 2-6 over x0..x1, and nothing over lostFrom..lostTo, the stretch
// where the paper's grey lifted the line above the threshold. The line
// falls drop rows from x0 to x1, a dash at a time.
void DrawScannedLine(TestPage& page, int x0, int x1, int top0, int lostFrom, int lostTo, uint32_t seed,
                     int drop = 0)
{
    auto next = [&seed](int lo, int hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + int((seed >> 16) % uint32_t(hi - lo + 1));
    };
    for (int x = x0; x < x1;) {
        const int end = std::min(x + next(10, 40), x1);
        const int top = top0 + drop * (x - x0) / (x1 - x0);
        if (x < lostFrom)
            page.Fill(x, top, std::min(end, lostFrom), top + 1);
        if (end > lostTo)
            page.Fill(std::max(x, lostTo), top, end, top + 1);
        x = end + next(2, 6);
    }
}

} // namespace

TEST(StaveFinder, ThinLinesAScanLostForAStretchAreJoinedAcrossIt)
{
    // Two staves of one-pixel lines that a scan broke into dashes and lost
    // over a stretch of 150-190 columns, each line over its own columns. The
    // halves' ends at the stretch differ from line to line, so neither half
    // groups into a staff; joined across the stretch, every line runs the
    // staff's width.
    TestPage page(1600, 700);
    for (int staff = 0; staff < 2; ++staff)
        for (int j = 0; j < 5; ++j)
            DrawScannedLine(page, 100, 1500, 150 + 270 * staff + 14 * j, 600 + 17 * j, 780 - 11 * j + 20 * staff,
                            uint32_t(7 + 5 * staff + j));
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(LineCounts(*f.table), (std::vector<int>{5, 5}));
    for (int staff = 0; staff < 2; ++staff) {
        const StaffEntry& e = f.table->entries[staff];
        // Without a clef the end trimming takes up to a staff's height off
        // the left end of dashed lines.
        EXPECT_LT(e.left, 100 + 60) << "staff " << staff;
        EXPECT_GT(e.right, 1480) << "staff " << staff;
        for (int k = 0; k < 9; ++k)
            for (int j = 0; j < 5; ++j)
                EXPECT_NEAR(e.breakpoints[k].lineY[j], 150 + 270 * staff + 14 * j, 1)
                    << "staff " << staff << " bp " << k << " line " << j;
    }
}

TEST(StaveFinder, HalvesOfALineLostForLongerThanAJoinGroupAcrossTheStretch)
{
    // A staff of dashed one-pixel lines on a page whose scan lost a stretch
    // of each line: too long to join (a quarter of the page) on the second
    // and third lines, a short one on the fourth. The staff's other lines
    // run through each long stretch, so the halves are one line of it; the
    // second staff keeps a gap across every line and stays two halves.
    TestPage page(1600, 700);
    const int lost[5][2] = {{0, 0}, {420, 820}, {900, 1300}, {640, 780}, {0, 0}};
    for (int j = 0; j < 5; ++j)
        DrawScannedLine(page, 100, 1500, 150 + 14 * j, lost[j][0], lost[j][1], uint32_t(31 + j), 6);
    for (int j = 0; j < 5; ++j)
        DrawScannedLine(page, 100, 1500, 420 + 14 * j, 700, 1000, uint32_t(41 + j), 6);
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    ASSERT_GE(f.table->staffCount, 1);
    const StaffEntry& e = f.table->entries[0];
    ASSERT_EQ(e.breakpointCount, 9);
    EXPECT_LT(e.left, 100 + 60);
    EXPECT_GT(e.right, 1480);
    for (int k = 0; k < 9; ++k) {
        ASSERT_EQ(e.breakpoints[k].lineCount, 5) << "bp " << k;
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(e.breakpoints[k].lineY[j], 150 + 14 * j + 6 * (e.breakpoints[k].x - 100) / 1400, 1)
                << "bp " << k << " line " << j;
    }
    for (int s = 1; s < f.table->staffCount; ++s) {
        const StaffEntry& lower = f.table->entries[s];
        EXPECT_TRUE(lower.right <= 700 + 30 || lower.left >= 1000 - 30) << "staff " << s;
    }
}

TEST(StaveFinder, AStaffWhoseLinesAScanLostAtTheSameColumnsUnderItsNotesIsOneStaff)
{
    // Two staves of dashed one-pixel lines, every line of each lost over the
    // same columns 700-1000. Under the upper staff's stretch its notes stand
    // (heads and stems): one staff, read across the stretch. Across the
    // lower one's there is blank paper, as between a split system's parts:
    // two staves side by side.
    TestPage page(1600, 700);
    for (int staff = 0; staff < 2; ++staff)
        for (int j = 0; j < 5; ++j)
            DrawScannedLine(page, 100, 1500, 150 + 270 * staff + 14 * j, 700, 1000, uint32_t(51 + 7 * staff + j));
    for (int x = 712; x < 990; x += 36) {
        page.Fill(x, 171 - 2 * ((x / 36) % 4), x + 13, 181 - 2 * ((x / 36) % 4));
        page.Fill(x + 11, 130, x + 13, 176);
    }
    // Its closing barline: the end trimming keeps the staff up to it.
    page.Fill(1496, 150, 1500, 207);
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(LineCounts(*f.table), (std::vector<int>{5, 5, 5}));
    const StaffEntry& upper = f.table->entries[0];
    EXPECT_LT(upper.left, 100 + 60);
    EXPECT_GT(upper.right, 1480);
    EXPECT_EQ(upper.splitFlags, 0);
    for (int k = 0; k < 9; ++k)
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(upper.breakpoints[k].lineY[j], 150 + 14 * j, 1) << "bp " << k << " line " << j;
    for (int s = 1; s < 3; ++s) {
        const StaffEntry& lower = f.table->entries[s];
        EXPECT_TRUE(lower.right <= 700 + 30 || lower.left >= 1000 - 30) << "staff " << s;
        EXPECT_NE(lower.splitFlags, 0) << "staff " << s;
    }
}

TEST(StaveFinder, TheFeetAndTopsOfALineOfWordsAreNotJoinedIntoLines)
{
    // A line of words under the staff, ending where the staff ends: its
    // letters' tops, bars and feet chain into broken rows, word by word,
    // level with each other across the spaces between the words. Letters
    // stand over most of their columns, so the rows are not joined across
    // the spaces into lines that would make a staff of three.
    TestPage page(1600, 500);
    DrawStaff(page, 100, 1500, 150, 5, 14, 1);
    for (int word = 0; word < 8; ++word)
        for (int letter = 0; letter < 12; ++letter) {
            const int x = 354 + 150 * word + 8 * letter;
            page.Fill(x, 260, x + 2, 272);     // stem
            page.Fill(x, 260, x + 6, 261);     // top
            page.Fill(x + 2, 265, x + 6, 266); // bar
            page.Fill(x, 271, x + 6, 272);     // foot
        }
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(LineCounts(*f.table), (std::vector<int>{5}));
}

TEST(StaveFinder, AShortLastSystemWhoseStavesLostLinesWholeIsKept)
{
    // Its staves end where no five-line staff ends and none keeps five
    // lines; each lost a line inside (a thin line set across two rows), so
    // their lines lie on the page's grid.
    TestPage page(1400, 800, 200);
    DrawStaff(page, 100, 1300, 100, 5, 14, 1);
    for (const auto& [top, kept] : {std::pair{400, std::vector<int>{0, 2, 3, 4}}, {550, {0, 1, 3, 4}}})
        for (int j : kept)
            page.Fill(100, top + j * 14, 700, top + j * 14 + 1);
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(LineCounts(*f.table), (std::vector<int>{5, 5, 5}));
}

TEST(StaveFinder, LinesABilevelPageLostWholeArePutBackOnTheStaffsGrid)
{
    // A thin line the engraver set across two rows, each too pale for the
    // threshold, leaves no ink at all over the whole staff. The lost lines
    // inside a staff lie on its grid; an outer one is put back only on the
    // side the barlines reach or, where they run on through the system both
    // ways, the side on which the clef at the start reaches its height.
    struct Case {
        const char* name;
        std::vector<int> kept;  // of the lines 0-4, 14 px apart
        int barFrom, barTo;     // the barlines' ends as line numbers, -1 for none
        std::vector<int> lines; // the lines read
        int clefTop = 0, clefBottom = 0; // in tenths of a space from line 0; none where equal
        bool barNumber = false;          // a bar number just over the clef, beside its top
    };
    const std::vector<Case> cases = {
        {"the second lost", {0, 2, 3, 4}, -1, -1, {0, 1, 2, 3, 4}},
        {"the second and fifth lost, barlines to the foot", {0, 2, 3}, 0, 4, {0, 1, 2, 3, 4}},
        {"the top lost, barlines from the top", {1, 2, 3, 4}, 0, 4, {0, 1, 2, 3, 4}},
        {"the top lost, barlines running on through the system below", {1, 2, 3, 4}, 0, 12, {0, 1, 2, 3, 4}},
        {"the top lost, no barline to tell the side", {1, 2, 3, 4}, -1, -1, {1, 2, 3, 4}},
        {"a staff of four lines, its barlines ending on them", {0, 1, 2, 3}, 0, 3, {0, 1, 2, 3}},
        {"the top lost inside a system, a treble clef's reach", {1, 2, 3, 4}, -3, 12, {0, 1, 2, 3, 4}, -14, 56},
        {"the foot lost inside a system, a bass clef's reach", {0, 1, 2, 3}, -3, 12, {0, 1, 2, 3, 4}, 0, 34},
        {"the top and middle lost inside a system, a treble clef an octave down",
         {1, 3, 4}, -3, 12, {0, 1, 2, 3, 4}, -14, 66},
        {"the top lost inside a system, a sign at the start no clef's height", {1, 2, 3, 4}, -3, 12, {1, 2, 3, 4}, -5, 40},
        {"the top lost, no barline, a bar number beside the treble clef's top", {1, 2, 3, 4}, -1, -1, {0, 1, 2, 3, 4}, -14, 56, true},
        {"the three lowest lost, no barline, a treble clef's reach", {0, 1}, -1, -1, {0, 1, 2, 3, 4}, -14, 56},
        {"the three inner lost", {0, 4}, -1, -1, {0, 1, 2, 3, 4}},
        {"lines 2 and 3 lost, the foot three spaces under the others", {0, 1, 4}, -1, -1, {0, 1, 2, 3, 4}},
        {"lines 1 and 2 lost, the top three spaces over the others", {0, 3, 4}, -1, -1, {0, 1, 2, 3, 4}},
    };
    constexpr int kTop = 400, kSpace = 14;
    for (const Case& c : cases) {
        TestPage page(1400, 800, 200);
        DrawStaff(page, 100, 1300, 100, 5, kSpace, 1);
        for (int j : c.kept)
            page.Fill(100, kTop + j * kSpace, 1300, kTop + j * kSpace + 1);
        if (c.barFrom >= 0)
            for (int x : {400, 800, 1200})
                page.Fill(x, kTop + c.barFrom * kSpace, x + 2, kTop + c.barTo * kSpace + 1);
        if (c.clefTop != c.clefBottom) {
            // Two strokes a few columns apart, each across part of the staff
            // (no single stroke crosses it, as a barline does), joined.
            const int top = kTop + c.clefTop * kSpace / 10, bottom = kTop + c.clefBottom * kSpace / 10;
            const int middle = (top + bottom) / 2;
            page.Fill(108, top, 112, middle + 2);
            page.Fill(108, middle - 2, 122, middle + 2);
            page.Fill(118, middle - 2, 122, bottom + 1);
            if (c.barNumber)
                page.Fill(114, top - 12, 119, top);
        }
        Found f = FindStaves(page);
        EXPECT_TRUE(f.ok && f.table->staffCount == 2) << c.name;
        if (!f.ok || f.table->staffCount != 2)
            continue;
        const StaffEntry& e = f.table->entries[1];
        for (int k = 0; k < 9; ++k) {
            EXPECT_EQ(e.breakpoints[k].lineCount, int(c.lines.size())) << c.name << ", bp " << k;
            if (e.breakpoints[k].lineCount != int(c.lines.size()))
                break;
            for (std::size_t j = 0; j < c.lines.size(); ++j)
                EXPECT_NEAR(e.breakpoints[k].lineY[j], kTop + c.lines[j] * kSpace, 1)
                    << c.name << ", bp " << k << " line " << j;
        }
    }
}

TEST(StaveFinder, AStaffWhoseStartAScanLostToDashesStartsWhereTheDashesDo)
{
    // A staff whose thin lines a scan kept whole only from column 560 on
    // (the foot of a choir page, where the paper's grey lifted their first
    // stretch above the threshold): before that column each line is short
    // runs of dashes, around the clef. The staff was read from 560, without
    // its clef, and as a system of its own. Below two whole staves it starts
    // with them; alone on its page, where the dashes start. A staff that
    // does begin there, with paper or a line of words before it, still
    // begins there.
    enum class Before { Dashes, Paper, Words };
    const struct {
        Before before;
        bool alone;
        int left;
    } cases[] = {{Before::Dashes, false, 150}, {Before::Paper, false, 560}, {Before::Words, false, 560},
                 {Before::Dashes, true, 150},  {Before::Paper, true, 560},  {Before::Words, true, 560}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.before) << (c.alone ? " alone" : " below two staves"));
        TestPage page(2480, 800);
        if (!c.alone)
            for (int top : {150, 300})
                DrawStaff(page, 150, 2300, top, 5, 17, 2);
        const int top = 500;
        DrawStaff(page, 560, 2300, top, 5, 17, 2);
        if (c.before == Before::Dashes) {
            // Runs of dashes 70 columns long, 44 apart: each too short to
            // be taken for a line.
            for (int j = 0; j < 5; ++j)
                for (int run = 150 + 9 * j; run < 545; run += 114)
                    for (int x = run, k = j; x < std::min(run + 70, 545); x += 14 + 2 * (k % 3), ++k)
                        page.Fill(x, top + 17 * j, x + 6, top + 17 * j + 2);
            page.Fill(180, top - 12, 186, top + 80); // the clef
        } else if (c.before == Before::Words) {
            // Letters over the staff's three middle lines.
            for (int x = 160; x < 540; x += 24)
                page.Fill(x, top + 5, x + 14, top + 63);
        }
        Found f = FindStaves(page);
        ASSERT_TRUE(f.ok);
        ASSERT_EQ(LineCounts(*f.table), (c.alone ? std::vector<int>{5} : std::vector<int>{5, 5, 5}));
        const StaffEntry& staff = f.table->entries[c.alone ? 0 : 2];
        EXPECT_NEAR(staff.left, c.left, 3);
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(staff.breakpoints[0].lineY[j], top + 17 * j, 1) << "line " << j;
    }
}

namespace {

// A line under a pixel thick, falling `drop` rows over [x0, x1) from row
// y0 (fractional), as a bilevel page keeps it: whole on each row, lost over
// `lost` columns around every column where it steps to the next row.
void DrawLineLostWhereItSteps(TestPage& page, int x0, int x1, double y0, double drop, int lost)
{
    auto rowAt = [&](int x) { return int(std::floor(y0 + drop * (x - x0) / (x1 - x0))); };
    std::vector<int> steps;
    for (int x = x0 + 1; x < x1; ++x)
        if (rowAt(x) != rowAt(x - 1))
            steps.push_back(x);
    for (int x = x0; x < x1; ++x) {
        const bool kept = std::none_of(steps.begin(), steps.end(), [&](int s) { return std::abs(x - s) < lost / 2; });
        if (kept)
            page.Set(x, rowAt(x));
    }
}

} // namespace

TEST(StaveFinder, ThinLinesASlantedScanLostWhereTheyStepARowAreJoinedAcrossTheLoss)
{
    // Three staves of a page read as it lies, slanted 6 rows over their
    // width at 200 dpi, their lines 11.34 rows apart: every line is whole on
    // each of its rows and lost over 50 columns where it steps to the next,
    // each line at its own columns. Each dash runs whole up to the loss, so
    // none is broken as a speckled line is; the dashes of the staff's lines
    // end apart, and the grouping by ends dealt them to separate groups.
    TestPage page(1654, 800, 200);
    const double tops[3] = {142.8, 400.3, 620.6};
    for (double top : tops)
        for (int j = 0; j < 5; ++j)
            DrawLineLostWhereItSteps(page, 170, 1590, top + 11.34 * j, 6, 50);
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(LineCounts(*f.table), (std::vector<int>{5, 5, 5}));
    for (int s = 0; s < 3; ++s) {
        const StaffEntry& e = f.table->entries[s];
        for (int k : {0, 4, 8})
            for (int j = 0; j < 5; ++j) {
                const double y = tops[s] + 11.34 * j + 6.0 * (e.breakpoints[k].x - 170) / 1420;
                EXPECT_NEAR(e.breakpoints[k].lineY[j], y, 1.5) << "staff " << s << " bp " << k << " line " << j;
            }
    }
}

TEST(StaveFinder, AStaffLeftWithTwoLinesIsComparedWithWhereItsNeighboursLinesBegin)
{
    // The upper staff's middle line ran into a part name set level with it
    // and begins in the margin; the lower staff kept only its second and
    // fourth lines whole, its others from the middle of the page on. Its
    // two lines begin where the upper staff's lines do.
    TestPage page(1600, 700, 200);
    DrawStaff(page, 110, 1500, 100, 5, 12, 1);
    page.Fill(66, 124, 110, 125);
    for (int x = 66; x < 104; x += 9)
        page.Fill(x, 116, x + 2, 124);
    for (int j = 0; j < 5; ++j)
        page.Fill(j == 1 || j == 3 ? 110 : 800, 400 + 12 * j, 1500, 401 + 12 * j);
    // The closing barlines, which the end trimming keeps the staves up to.
    for (int top : {100, 400})
        page.Fill(1497, top, 1500, top + 49);
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.table->staffCount, 2);
    const StaffEntry& e = f.table->entries[1];
    EXPECT_GT(e.right, 1490);
    const StaveBreakpoint& last = e.breakpoints[e.breakpointCount - 1];
    for (int y : {412, 436})
        EXPECT_TRUE(std::any_of(last.lineY, last.lineY + last.lineCount, [y](int l) { return std::abs(l - y) <= 1; }))
            << "line " << y;
}

TEST(StaveFinder, AStaffWhoseLinesAScanLostOverItsLastMeasuresRunsOnToItsBarlines)
{
    // A slanted staff (rising a row every 150 columns) whose lines the
    // scan's threshold kept only over its first half, up to column 1200,
    // while its barlines, every 200 columns, still stand on its outer lines
    // to the last at 2000. The staff ends at that barline, its lines carried
    // on through the barlines' ends; without it the staff ended at 1200 and
    // the barlines beyond it were on no staff.
    TestPage page(2400, 500);
    const auto top = [](int x, int j) { return 200 + 17 * j - (x - 200) / 150; };
    for (int x = 200; x < 1200; ++x)
        for (int j = 0; j < 5; ++j)
            page.Fill(x, top(x, j), x + 1, top(x, j) + 2);
    for (int x = 400; x <= 2000; x += 200)
        page.Fill(x, top(x, 0), x + 3, top(x, 4) + 2);
    Found f = FindStaves(page);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.table->staffCount, 1);
    const StaffEntry& staff = f.table->entries[0];
    EXPECT_NEAR(staff.right, 2003, 3);
    for (int k = 0; k < staff.breakpointCount; ++k) {
        const StaveBreakpoint& b = staff.breakpoints[k];
        ASSERT_EQ(b.lineCount, 5);
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(b.lineY[j], top(b.x, j) + 1, 1) << "line " << j << " at " << b.x;
    }
}
