// The filled-notehead test on drawn heads beside a stem (staff height 40,
// solid heads 11 wide on the staff).
#include "Recognition/PageAnalysis/NoteheadTests.h"
#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace qv::test {

TEST(NoteheadTests, SolidHeadsPassAndOthersDoNot)
{
    TestPage page(300, 100);
    page.Fill(10, 20, 24, 30);           // all ink: score 1 at once
    DrawHeadOval(page, 50, 20, 14, 11);      // a filled head
    DrawHeadOval(page, 90, 20, 14, 11, true, 0.45); // a hollow one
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

// A stem at the page's edge offers head candidates that reach past it (two
// piano pages whose lowest stems end on their last rows crashed here): the
// candidate is measured on the rows the page has.
TEST(NoteheadTests, AHeadCutByThePageEdgeIsMeasuredOnTheRowsThePageHas)
{
    TestPage page(100, 40);
    page.Fill(10, 30, 24, 40); // a head's upper part on the page's last rows
    page.Fill(50, 0, 64, 6);   // a lower part on its first rows
    for (const IntRect& c : {IntRect{10, 30, 24, 41}, IntRect{10, 32, 24, 45}, IntRect{50, -5, 64, 6}}) {
        double score = -1;
        ScoreSolidNotehead(page.Runs(), c, true, 11, 40, &score);
        EXPECT_GE(score, 0.0) << c.top;
        EXPECT_LE(score, 1.0) << c.top;
    }
}

// Pixels cut from scans ('#' ink), drawn with their top-left corner at
// (left, top).
void DrawNoteheadScanCut(TestPage& page, int left, int top, std::initializer_list<const char*> rows)
{
    int y = top;
    for (const char* row : rows) {
        for (int x = 0; row[x] != 0; ++x)
            if (row[x] == '#')
                page.Set(left + x, y);
        ++y;
    }
}

// A scan's dropouts leave pinholes in solid heads; a head on a line with a
// five-pixel hole (a 200 dpi scan, staff height 50) failed the test and its
// group lost the note. The middle of a C clef on a 300 dpi scan (staff
// height 58) has a hole as small beside its strokes, and stays no head.
TEST(NoteheadTests, APinholedHeadPassesAndAClefsMiddleDoesNot)
{
    TestPage page(200, 100);
    DrawNoteheadScanCut(page, 20, 10,
            {"....................###...", "....................###...", "....................###...",
             "....................###...", "............###########...", "...........############...",
             "..........#############...", "........###############...", "........#.#############...",
             ".......#...#############..", "#########.################", "##########################",
             "......###############.....", "......##############......", "......##############......",
             ".......###########........", "........#########.........", "..........####............"});
    DrawNoteheadScanCut(page, 100, 40,
            {"..###..#####.......", "..###..######....##", "..###.#############", "..###.####...######",
             "..########....####.", "###################", "###################", "..################.",
             "..###.#############", "..###..######....##", "..###..#####.......", "..###...###........"});
    const CRunImage& runs = page.Runs();
    double score = -1;
    EXPECT_TRUE(ScoreSolidNotehead(runs, {26, 15, 40, 26}, true, 15, 50, &score)) << score;
    EXPECT_FALSE(ScoreSolidNotehead(runs, {100, 40, 119, 52}, false, 19, 58, &score)) << score;
}

TEST(NoteheadTests, HollowHeadsPassAndOthersDoNot)
{
    // Heads 27 x 21 in a space (code 131) or on a line (132, the stave line
    // through the middle) of a staff of space 20; hollow heads 25 wide there.
    TestPage page(400, 100);
    DrawHeadOval(page, 20, 20, 27, 21, true, 0.45); // hollow in a space
    DrawHeadOval(page, 70, 20, 27, 21, true, 0.45); // hollow on a line
    page.Fill(60, 29, 110, 32);
    DrawHeadOval(page, 120, 20, 27, 21);       // solid
    DrawHeadOval(page, 170, 20, 27, 21, true, 0.45); // hollow but cut open on its left
    page.Fill(170, 27, 180, 34, false);
    const CRunImage& runs = page.Runs();
    struct Case {
        int left;
        int position;
        bool hollow;
    };
    for (const Case& c : {Case{20, 131, true}, Case{70, 132, true}, Case{120, 131, false}, Case{170, 131, false}}) {
        SCOPED_TRACE(c.left);
        HeadMeasure measure;
        measure.candidate = {c.left, 20, c.left + 27, 41};
        measure.side = 1;
        measure.position = c.position;
        measure.confirmed = 1;
        EXPECT_EQ(ScoreHollowNotehead(runs, measure, 25, 3), c.hollow) << measure.score;
        if (c.hollow)
            EXPECT_EQ(measure.confirmed, 0);
    }
}

} // namespace qv::test
