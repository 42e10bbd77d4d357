#include "Image/ImageRotate.h"
#include "Recognition/PageContext.h"
#include "TiffPage.h"
#include "TurnedTruth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace qv;

namespace {

// Reads the test page `file` into ctx.
void ReadPage(const std::string& file, PageContext& ctx)
{
    TiffPage tiff;
    std::string error;
    ASSERT_TRUE(ReadTiffPage(OMRDEV_PAGES_DIR + "/" + file, 0, tiff, error)) << error;
    ASSERT_TRUE(ctx.SetPage(tiff.width, tiff.height, tiff.xPixelsPerMetre, tiff.yPixelsPerMetre,
                            std::move(tiff.bits)));
}

// Reads the test page `file` into ctx and finds its staves, unturned.
void FindStavesOn(const std::string& file, PageContext& ctx)
{
    ASSERT_NO_FATAL_FAILURE(ReadPage(file, ctx));
    ASSERT_EQ(ctx.FindStaves(), PageContext::StaveResult::Found);
}

// Reads the test page `file` into ctx and finds its staves, turned level
// where it leans, as the recognition reads a page: as many as given.
void FindStavesTurnedOn(const std::string& file, PageContext& ctx, int staves)
{
    ASSERT_NO_FATAL_FAILURE(ReadPage(file, ctx));
    ASSERT_EQ(ctx.FindStavesDeskewed(), PageContext::StaveResult::Found);
    ASSERT_EQ(ctx.staffTable->staffCount, staves);
}

// Every line of the staff at every breakpoint within a pixel (or the
// tolerance) of where the engraving put it: running straight from left[j]
// at x0 to right[j] at x1 (their middles, on the scale where row r spans r
// to r + 1).
void ExpectLinesBetween(const StaffEntry& staff, double x0, double x1, const std::vector<double>& left,
                        const std::vector<double>& right, double tolerance = 1.0)
{
    for (int k = 0; k < staff.breakpointCount; ++k) {
        const StaveBreakpoint& bp = staff.breakpoints[k];
        ASSERT_EQ(bp.lineCount, int(left.size()));
        const double t = (bp.x + 0.5 - x0) / (x1 - x0);
        for (std::size_t j = 0; j < left.size(); ++j)
            EXPECT_NEAR(bp.lineY[j] + 0.5, left[j] + t * (right[j] - left[j]), tolerance)
                << "bp " << k << " line " << j;
    }
}

// Each of the table's first staves has five lines at every breakpoint, a
// space apart from tops[i] down, falling `fall` rows from x0 to x1, within
// the tolerance.
void ExpectFiveLineStavesAt(const StaffTable& t, const std::vector<double>& tops, double space, double tolerance,
                            double x0 = 0, double x1 = 1, double fall = 0)
{
    for (std::size_t i = 0; i < tops.size(); ++i) {
        const StaffEntry& staff = t.entries[i];
        for (int k = 0; k < staff.breakpointCount; ++k) {
            const StaveBreakpoint& bp = staff.breakpoints[k];
            ASSERT_EQ(bp.lineCount, 5) << "staff " << i << " bp " << k;
            const double down = fall * (bp.x + 0.5 - x0) / (x1 - x0);
            for (int j = 0; j < 5; ++j)
                EXPECT_NEAR(bp.lineY[j] + 0.5, tops[i] + space * j + down, tolerance)
                    << "staff " << i << " bp " << k << " line " << j;
        }
    }
}

} // namespace

TEST(StaveLines, AScannedSlantedStaffIsReadUpToItsFinalBarline)
{
    // One staff of a 400 dpi scan-like page, read as it lies, its lines'
    // last pieces long, each a few steps of the line's staircase that the
    // piece's middle holds level, and the final barline leaves the last
    // breakpoint few columns of line. Where the engraving put the lines, at
    // the staff's ends.
    struct Case {
        const char* file;
        double x0, x1;
        std::vector<double> left, right;
    };
    const Case cases[] = {
        // The top of a page: a staff falling 6.3 rows over its width, ending
        // in a thin and a thick barline. The table put three lines 1.2 to
        // 1.6 px below their ink there.
        {"slanted-staff-final-barline-400dpi-scan-g4.tif", 361.41, 788.85, {174.59, 202.27, 229.94, 257.6, 285.28},
         {168.27, 195.94, 223.61, 251.28, 278.95}},
        // A page of one short staff falling 15 rows over its 750 columns.
        // Over the last quarter the top and middle lines are each one piece
        // four rows tall: a window of one piece showed no slope, and its
        // middle, held level to the staff's end, put both lines 2 px above
        // their ink there.
        {"short-slanted-staff-lines-whole-to-its-end-verovio-400dpi-scan-g4.tif", 674.23, 1423.77,
         {204.49, 232.84, 261.17, 289.52, 317.86}, {219.74, 248.09, 276.42, 304.76, 333.11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PageContext ctx;
        ASSERT_NO_FATAL_FAILURE(FindStavesOn(c.file, ctx));
        ASSERT_EQ(ctx.staffTable->staffCount, 1);
        ExpectLinesBetween(ctx.staffTable->entries[0], c.x0, c.x1, c.left, c.right);
    }
}

TEST(StaveLines, TheLinesOfAPageTurnedLevelLieWhereTheTurnPutThem)
{
    // Two staves of lines three rows thick falling 1.1 degrees, drawn from
    // straight lines. The turn lifts every column by whole rows, so a
    // turned line steps a row up or down every 50 or so columns, and the
    // line was already a staircase of rows before: the mean of the runs
    // around a breakpoint lay across such steps, and lines came out a row
    // off the turned page's ink (1.1 to 1.5 px from where the turn put them
    // on the pages of the suite).
    const int width = 2480, height = 1200;
    const double slope = std::tan(1.1 / 57.29577951308232);
    PageBitmapInfo info;
    ASSERT_TRUE(DescribePage(info, width, height));
    std::vector<uint8_t> bits(info.imageBytes, 0xFF);
    const double tops[2] = {300.3, 640.7};
    for (int x = 240; x < 2240; ++x)
        for (const double top : tops)
            for (int j = 0; j < 5; ++j) {
                const double middle = top + 21.6 * j + slope * (x + 0.5);
                for (int y = int(middle) - 3; y <= int(middle) + 3; ++y)
                    if (std::abs(y + 0.5 - middle) < 1.5)
                        bits[std::size_t(height - 1 - y) * info.bytesPerRow + std::size_t(x / 8)] &=
                            uint8_t(~(0x80 >> (x % 8)));
            }
    PageContext ctx;
    ASSERT_TRUE(ctx.SetPage(width, height, 0, 0, bits));
    ASSERT_EQ(ctx.FindStavesDeskewed(), PageContext::StaveResult::Found);
    ASSERT_NE(ctx.deskewDegrees, 0);
    ASSERT_EQ(ctx.staffTable->staffCount, 2);
    const ShearTurn turn(ctx.deskewDegrees, width, height);
    for (int i = 0; i < 2; ++i) {
        const StaffEntry& staff = ctx.staffTable->entries[i];
        for (int k = 0; k < staff.breakpointCount; ++k) {
            const StaveBreakpoint& bp = staff.breakpoints[k];
            ASSERT_EQ(bp.lineCount, 5);
            for (int j = 0; j < 5; ++j) {
                const double truth = omrdev_test::TurnedLineY(turn, tops[i] + 21.6 * j, slope, bp.x);
                EXPECT_NEAR(bp.lineY[j] + 0.5, truth, 0.75) << "staff " << i << " bp " << k << " line " << j;
            }
        }
    }
}

TEST(StaveLines, APercussionLineWithItsPartNameChainedOnIsAStaffOfItsOwn)
{
    // Three staves of one system, cut from engraved pages: the part names
    // of the middle staff and of the one-line percussion staff under it are
    // set level with the middle line and with the percussion line, and
    // chain onto them from far left of the staves. The percussion line was
    // lost with the middle line it grouped with, and the system's barlines
    // with it. The lines are level.
    struct Case {
        const char* file;
        std::vector<std::vector<double>> lines;
    };
    const Case cases[] = {
        {"percussion-names-chained-verovio-300dpi-g4.tif",
         {{58.27, 79.53, 100.79, 122.06, 143.32}, {270.88, 292.14, 313.4, 334.66, 355.92}, {483.49}}},
        {"percussion-names-chained-lilypond-300dpi-g4.tif",
         {{47.7, 68.45, 89.21, 109.96, 130.72}, {234.5, 255.25, 276.01, 296.76, 317.52}, {462.81}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PageContext ctx;
        ASSERT_NO_FATAL_FAILURE(FindStavesOn(c.file, ctx));
        ASSERT_EQ(ctx.staffTable->staffCount, int(c.lines.size()));
        for (std::size_t s = 0; s < c.lines.size(); ++s) {
            SCOPED_TRACE("staff " + std::to_string(s));
            ExpectLinesBetween(ctx.staffTable->entries[s], 0.0, 1.0, c.lines[s], c.lines[s]);
        }
    }
}

TEST(StaveLines, StavesWhoseNamesChainOntoTheirLinesAreFoundWhole)
{
    // A 200 dpi scan-like page of three staves, slanted 7 rows over their
    // width, each with its part name set level with a line. The names chain
    // a line of each staff into one group of three lines, staves apart, and
    // the staves themselves into groups of two to four lines: with no whole
    // staff on the page the repair could not take the locked lines back,
    // took the names' lines instead or found no staff, and the page was
    // read turned with its first staff cut short.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(FindStavesOn("three-staves-names-on-their-lines-200dpi-scan-g4.tif", ctx));
    ASSERT_EQ(ctx.staffTable->staffCount, 3);
    const std::vector<std::vector<double>> left = {{106.8, 120.9, 135.1, 149.3, 163.4},
                                                   {262.7, 276.9, 291.0, 305.2, 319.4},
                                                   {418.6, 432.8, 446.9, 461.1, 475.3}};
    const std::vector<std::vector<double>> right = {{113.7, 127.9, 142.0, 156.2, 170.4},
                                                    {269.6, 283.8, 298.0, 312.1, 326.3},
                                                    {425.6, 439.7, 453.9, 468.1, 482.2}};
    for (std::size_t s = 0; s < 3; ++s) {
        SCOPED_TRACE("staff " + std::to_string(s));
        EXPECT_NEAR(ctx.staffTable->entries[s].left, 305, 4);
        ExpectLinesBetween(ctx.staffTable->entries[s], 305.0, 927.4, left[s], right[s]);
    }
}

TEST(StaveLines, ScannedThinLinesKeepTheirClefsOnTheStaff)
{
    // A piano system of a 300 dpi scan-like page whose one-pixel lines the
    // scan broke into dashes: after the clefs, columns lack a line or two
    // all along, and the left end, moved past the last such column within
    // a staff's height of the start, came out a hundred pixels in, past
    // the clef, which the clef search then never saw: every pitch of both
    // staves was wrong.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(FindStavesOn("piano-staves-clefs-on-broken-lines-verovio-300dpi-scan-g4.tif", ctx));
    ASSERT_EQ(ctx.staffTable->staffCount, 2);
    // Where the engraving starts the staves; their clefs begin 13 px in.
    const double starts[] = {245.6, 246.7};
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE("staff " + std::to_string(s));
        EXPECT_EQ(ctx.staffTable->entries[s].breakpoints[0].lineCount, 5);
        EXPECT_NEAR(ctx.staffTable->entries[s].left, starts[s], 10);
    }
}

TEST(StaveLines, AStaffWhoseLinesAScanLostBeforeItsFirstBarlineStartsAtItsClef)
{
    // The one staff of a 400 dpi scan-like page (f-22b by Verovio, its top
    // 300 rows) whose lines the scan took away before the first barline:
    // the clef, the time and four notes stand on no line. The staff was
    // read from that barline, 963 for 383, and its clef, time and notes
    // were lost. Its treble clef, as tall as no other sign there, shows
    // where it starts.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(
        FindStavesTurnedOn("staff-lines-lost-before-the-first-barline-verovio-400dpi-scan-g4.tif", ctx, 1));
    const StaffEntry& staff = ctx.staffTable->entries[0];
    EXPECT_NEAR(staff.left, 382.76, 10);
    ExpectLinesBetween(staff, 382.76, 2009.14, {107.93, 124.94, 141.95, 158.95, 175.96},
                       {110.06, 127.07, 144.08, 161.08, 178.09});
}

TEST(StaveLines, TurningAPageNeverLosesAStaffTheLevelPageReadWhole)
{
    // A 200 dpi scan-like page of thin lines, leaning 0.6 degrees: the level
    // reading has staves of five lines across the page (the others broke
    // into fewer lines), and the turned page once regrouped the lines so that
    // only the first of them was left, beside a fragment at the page's foot.
    const std::string page = "pitches-intervals-level-staves-verovio-200dpi-scan-g4.tif";
    auto pageWideStaves = [](const StaffTable& table) {
        return std::count_if(table.entries, table.entries + table.staffCount, [](const StaffEntry& e) {
            return e.breakpointCount >= 1 && e.breakpoints[0].lineCount >= 4 && e.right - e.left > 1000;
        });
    };
    PageContext level;
    ASSERT_NO_FATAL_FAILURE(FindStavesOn(page, level));
    const auto levelStaves = pageWideStaves(*level.staffTable);
    ASSERT_GE(levelStaves, 2);

    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(ReadPage(page, ctx));
    ASSERT_EQ(ctx.FindStavesDeskewed(), PageContext::StaveResult::Found);
    EXPECT_GE(pageWideStaves(*ctx.staffTable), levelStaves);
}

TEST(StaveLines, AMiddleLineTheThresholdDroppedWholeIsPutBack)
{
    // A piano page whose bass staves' middle line the engraver set across
    // two rows of grey, each too pale for the threshold: the bilevel page
    // has no ink of it at all. Read as four lines a space and a third
    // apart, every note of those staves was read a few steps off.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(FindStavesOn("piano-middle-line-lost-verovio-300dpi-g4.tif", ctx));
    ASSERT_EQ(ctx.staffTable->staffCount, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ctx.staffTable->entries[i].breakpoints[0].lineCount, 5) << "staff " << i;
    const std::vector<double> second{688.49, 701.25, 714.0, 726.76, 739.51};
    ExpectLinesBetween(ctx.staffTable->entries[3], 148.37, 2409.5, second, second);
    const std::vector<double> fourth{1443.52, 1456.28, 1469.04, 1481.79, 1494.55};
    ExpectLinesBetween(ctx.staffTable->entries[7], 148.37, 1029.06, fourth, fourth);
    EXPECT_EQ(ctx.staffTable->entries[3].lineSpacing, 12);
}

TEST(StaveLines, AStaffThatLostAMiddleLineKeepsItsTopLineOnTheGrid)
{
    // The first system of s01002 by Verovio p2 at 200 dpi, clean: the
    // engraver set the lines across two rows of grey, and the tenor staff
    // (the third) lost its middle line whole. Its top line had a sixteenth
    // beam's run three rows above it chained on. Taken as a spacing apart
    // each, the other lines put the top line on the beam's run, so the
    // line's own pieces were dropped as lying off the staff and the run
    // kept: four lines, the staff's spacing 16 rows for 11, and its notes
    // read a step or two off. The lines beyond a gap of two spacings now
    // stand a place further on the staff's grid.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(FindStavesTurnedOn("choir-middle-line-lost-beam-on-top-line-verovio-200dpi-g4.tif", ctx, 3));
    const std::vector<double> tenor{329.31, 340.65, 351.99, 363.33, 374.67};
    ExpectLinesBetween(ctx.staffTable->entries[2], 109.76, 1591.05, tenor, tenor);
}

TEST(StaveLines, AStaffThatLostTwoLinesTakesThemWhereOneStillRuns)
{
    // The last system's alto and tenor staves of s01002 by Verovio p2 at
    // 200 dpi, clean. The tenor lost its second line whole (two pale rows of
    // grey), and where a beam slants down to two rows over its top line the
    // line's stretch went with the beam; each of the two parts left stood
    // as a line of its own and was dropped. The staff kept its lower three
    // lines, its clef's reach did not tell on which side the other two were
    // lost, and it was read with three lines, its notes on the wrong ones. The
    // top line still runs along its row of the grid: the two lines are put
    // back above.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(FindStavesTurnedOn("choir-two-top-lines-lost-one-broken-verovio-200dpi-g4.tif", ctx, 2));
    const std::vector<double> tenor{155.73, 167.07, 178.41, 189.75, 201.09};
    const StaffEntry& staff = ctx.staffTable->entries[1];
    for (int k = 0; k < staff.breakpointCount; ++k) {
        const StaveBreakpoint& bp = staff.breakpoints[k];
        ASSERT_EQ(bp.lineCount, 5) << "bp " << k;
        // The lines put back stand on the grid of the staff's whole spacing,
        // a row and a bit above the drawn top line.
        for (std::size_t j = 0; j < tenor.size(); ++j)
            EXPECT_NEAR(bp.lineY[j] + 0.5, tenor[j], 1.5) << "bp " << k << " line " << j;
    }
}

TEST(StaveLines, ALineReachingToTheStaffBelowLeavesItsLinesTogether)
{
    // A clean 200 dpi page of key signatures crowded with sharps and flats
    // (the top of the extreme keys page by Verovio): the first staff's
    // middle line has its part name chained on and starts at the margin, as
    // the second staff's lines do. It began a group of its own that took the
    // second staff's two lowest lines from the nearer group of its upper
    // three, and the filter, with only the short last staff whole, dropped
    // both: the second staff was lost.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(FindStavesOn("crowded-keys-name-on-a-line-verovio-200dpi-g4.tif", ctx));
    ASSERT_EQ(ctx.staffTable->staffCount, 3);
    const std::vector<double> second{304.46, 318.64, 332.82, 346.99, 361.17};
    EXPECT_NEAR(ctx.staffTable->entries[1].left, 79, 3);
    ExpectLinesBetween(ctx.staffTable->entries[1], 78.76, 1575.32, second, second);
}

TEST(StaveLines, APartNamesFeetBesideAStaffTakeNoPlaceAmongItsLines)
{
    // A clean 400 dpi page of eleven short staves, each with its part name
    // in the margin (the transposing instruments page by LilyPond). On the
    // seventh staff, "Trumpet in Bb", the name chained onto the second and
    // middle lines, and the feet of the words, chained on into the clef, lay
    // within half a spacing of where the staff's lower lines looked for the
    // middle one: the staff took them and left its top line a staff of one
    // line (twelve staves, one of spacing 20).
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(FindStavesOn("eleven-staves-names-on-their-lines-lilypond-400dpi-g4.tif", ctx));
    ASSERT_EQ(ctx.staffTable->staffCount, 11);
    const std::vector<double> seventh{1656.1, 1683.77, 1711.45, 1739.12, 1766.79};
    ExpectLinesBetween(ctx.staffTable->entries[6], 393.69, 1057.85, seventh, seventh);
}

TEST(StaveLines, LinesRunningOnIntoAPartNameLeaveTheStaffAtItsStartLine)
{
    // The top five staves of the transposing instruments page by LilyPond,
    // 300 dpi scan-like, slanted 7 rows over their width and read as they
    // lie. The letters of "Clarinet in Eb" chained onto the first staff's
    // third and fourth lines, 3 and 9 spaces before the others begin: the
    // staff started in the name, out of reach of the system's start line,
    // and stood as a system of its own.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(FindStavesOn("part-names-run-on-from-two-lines-lilypond-300dpi-scan-g4.tif", ctx));
    const StaffTable& t = *ctx.staffTable;
    ASSERT_EQ(t.staffCount, 5);
    EXPECT_NEAR(t.entries[0].left, 263, 3);
    for (int s = 0; s + 1 < t.staffCount; ++s)
        EXPECT_NE(t.entries[s].systemFlags & kSystemJoinsBelow, 0) << "staff " << s;
}

TEST(StaveLines, APartNameLevelWithTwoLinesLeavesThemTwoLines)
{
    // A 200 dpi scan slanted a third of a degree, read as it lies (the top
    // two systems of a choir page by LilyPond): the name "Soprano" in the
    // margin lies level with the first staff's third and fourth lines, and
    // its letters and the bracket chained pieces of both rows into one line,
    // which then took the pieces of either row on across the page. The
    // staff read as four lines, one of them halfway between the third and
    // fourth rows (or as three lines and a staff of one line).
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(FindStavesOn("soprano-name-level-with-two-lines-lilypond-200dpi-scan-g4.tif", ctx));
    ASSERT_EQ(ctx.staffTable->staffCount, 8);
    ExpectLinesBetween(ctx.staffTable->entries[0], 233.44, 1570.29, {201.32, 214.47, 227.62, 240.76, 253.91},
                       {194.13, 207.28, 220.43, 233.57, 246.72});
}

TEST(StaveLines, InkChainedBesideAStaffsLineIsNoSixthLine)
{
    struct Case {
        const char* file;
        int staves, staff;
        double x0, x1;
        std::vector<double> left, right;
    };
    const Case cases[] = {
        // The lower systems of the same choir page: strokes of the name
        // "Bass" and of the clef, chained into a short line four rows above
        // the last staff's middle line, grouped with that line and went into
        // the staff with it when its groups merged: six lines, spacing 10
        // for 13.
        {"bass-name-beside-the-middle-line-lilypond-200dpi-scan-g4.tif", 7, 6, 150.16, 1580.75,
         {1146.97, 1160.11, 1173.26, 1186.41, 1199.56}, {1139.28, 1152.42, 1165.57, 1178.72, 1191.87}},
        // A page of one short staff, its lines scanned as dashes: the three
        // noteheads in the space under the middle line chained into a line
        // as long as the staff, 8 rows under the middle line, and the staff
        // was read with six lines.
        {"short-staff-heads-chained-between-two-lines-verovio-300dpi-scan-g4.tif", 1, 0, 463.61, 794.51,
         {153.05, 174.31, 195.57, 216.83, 238.1}, {150.73, 171.99, 193.25, 214.51, 235.78}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PageContext ctx;
        ASSERT_NO_FATAL_FAILURE(FindStavesOn(c.file, ctx));
        ASSERT_EQ(ctx.staffTable->staffCount, c.staves);
        ExpectLinesBetween(ctx.staffTable->entries[c.staff], c.x0, c.x1, c.left, c.right);
    }
}

TEST(StaveLines, StavesWhoseLinesAScanLostAcrossTheMiddleAreReadOnce)
{
    // A choir page scanned thin and slanted a degree (s01002 by Verovio, p3,
    // 400 dpi scan-like): turned level, every line of several staves is lost
    // over the middle third of the page, each at its own columns. The left
    // and right halves grouped as two staves over the same columns, each with
    // halves of both sides, and a left half alone as a staff of one line on
    // the staff's top line: one staff read twice or thrice. The third
    // system's bass kept each line's first and last stretches; every other
    // line went with a line of words into staves of three and four lines,
    // read as a staff of four lines and one of six beside it.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(ReadPage("choir-lines-lost-across-the-middle-verovio-400dpi-scan-g4.tif", ctx));
    ASSERT_EQ(ctx.FindStavesDeskewed(), PageContext::StaveResult::Found);
    const StaffTable& t = *ctx.staffTable;
    ASSERT_EQ(t.staffCount, 16);
    for (int i : {10, 11, 12}) {
        const StaffEntry& staff = t.entries[i];
        EXPECT_LT(staff.left, 235) << "staff " << i;
        EXPECT_GT(staff.right, 3170) << "staff " << i;
        for (int k = 0; k < staff.breakpointCount; ++k)
            EXPECT_EQ(staff.breakpoints[k].lineCount, 5) << "staff " << i << " bp " << k;
        EXPECT_NEAR(staff.lineSpacing, 22, 1) << "staff " << i;
    }
    for (int a = 0; a < t.staffCount; ++a)
        for (int b = 0; b < t.staffCount; ++b) {
            const StaffEntry& A = t.entries[a];
            const StaffEntry& B = t.entries[b];
            const int left = std::max(A.left, B.left), right = std::min(A.right, B.right);
            if (a == b || right <= left)
                continue;
            // Every line of A on a line of B over their common columns.
            const StaveBreakpoint la = StaffEntryLinesAt(A, (left + right) / 2);
            const StaveBreakpoint lb = StaffEntryLinesAt(B, (left + right) / 2);
            bool onB = true;
            for (int i = 0; i < la.lineCount && onB; ++i)
                onB = std::any_of(lb.lineY, lb.lineY + lb.lineCount, [&](int y) { return std::abs(y - la.lineY[i]) <= 3; });
            EXPECT_FALSE(onB) << "staff " << a << " lies on staff " << b;
        }
}

TEST(StaveLines, AStaffWhoseLineCountChangesGoesOnToItsEnd)
{
    // A part whose staff has five lines in its first bar, four at the rows
    // between them in the next, two of those in the last (LilyPond's line
    // changes), under a one-line staff that spans all three bars. The five
    // lines end where the change comes: they made the only five-line staff
    // and the lines beyond went, with the one-line staff, whose end matched
    // no five-line staff's (or no staff was found where a part name chained
    // onto that line). The staff goes on with the lines that begin there:
    // nine rows half a space apart, to the closing barline.
    struct Case {
        const char* page;
        bool turned;
    };
    for (const Case& c : {Case{"line-count-changing-from-bar-to-bar-lilypond-400dpi-g4.tif", false},
                          Case{"line-count-changing-from-bar-to-bar-lilypond-300dpi-scan-g4.tif", true}}) {
        SCOPED_TRACE(c.page);
        PageContext ctx;
        ASSERT_NO_FATAL_FAILURE(ReadPage(c.page, ctx));
        ASSERT_EQ(c.turned ? ctx.FindStavesDeskewed() : ctx.FindStaves(), PageContext::StaveResult::Found);
        const StaffTable& t = *ctx.staffTable;
        ASSERT_EQ(t.staffCount, 2);
        EXPECT_EQ(t.entries[0].breakpoints[0].lineCount, 1);
        EXPECT_EQ(t.entries[1].breakpoints[0].lineCount, 9);
        // Both staves run on to the closing barline.
        const int closing = c.turned ? 1018 : 1358;
        for (int s = 0; s < 2; ++s)
            EXPECT_NEAR(t.entries[s].right, closing, 8) << "staff " << s;
        if (!c.turned)
            ExpectLinesBetween(t.entries[1], 393.69, 1358.98,
                               {404.7, 418.54, 432.37, 446.21, 460.04, 473.88, 487.72, 501.55, 515.39},
                               {404.7, 418.54, 432.37, 446.21, 460.04, 473.88, 487.72, 501.55, 515.39});
    }
}

TEST(StaveLines, ALostLineKeptOverPartOfTheStaffIsPutBackBetweenTheOthers)
{
    // The last two systems of a 200 dpi scan-like page by LilyPond, slanted
    // 0.73 degrees and turned level. The last staff's fourth line came out
    // of the turn in two: its left two thirds a line of its own, its right
    // third chained onto the third line. The staff was read with four lines
    // (the gap of two spacings left open: the line between was refused for
    // missing more than a fifth of the staff's width) and its clef and first
    // notes with it. A line at the lost one's place that runs over half the
    // staff is that line.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(FindStavesTurnedOn("lost-fourth-line-half-kept-lilypond-200dpi-scan-g4.tif", ctx, 4));
    const StaffEntry& last = ctx.staffTable->entries[3];
    for (int k = 0; k < last.breakpointCount; ++k) {
        const StaveBreakpoint& bp = last.breakpoints[k];
        ASSERT_EQ(bp.lineCount, 5) << "bp " << k;
        for (int j = 0; j + 1 < 5; ++j)
            EXPECT_NEAR(bp.lineY[j + 1] - bp.lineY[j], 14, 2) << "bp " << k << " gap " << j;
    }
}

TEST(StaveLines, ALostLineOfALevelStaffKeptOverPartOfItIsPutBackBeforeALineOfWordsBelow)
{
    // A short last staff of a 200 dpi scan-like page by Verovio, lying
    // level, over a line of words ("normal settings restored"). The scan
    // left its fourth line as dashes over its first fifth, so the line ran
    // over four fifths of the staff only, which was taken for a line between
    // the staff's only on a turned page; the staff instead took the words'
    // feet two spacings under its bottom line as its fifth line, 26 px below
    // where the engraving put it.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(
        FindStavesTurnedOn("short-staff-line-dashed-over-its-start-text-below-verovio-200dpi-scan-g4.tif", ctx, 1));
    ExpectLinesBetween(ctx.staffTable->entries[0], 79.82, 589.02, {49.47, 63.64, 77.82, 91.99, 106.17},
                       {50.14, 64.31, 78.49, 92.66, 106.84});
}

TEST(StaveLines, AStaffOfATurnedPageThatLostItsLowerLinesGetsThemBackWhereItsClefReaches)
{
    // The last piano system of a 200 dpi scan-like page by Verovio, slanted
    // 0.22 degrees and turned level. The bass staff's two lower lines, under
    // beams and chords, came out of the threshold too pale to chain, and it
    // was read with three lines: its brace end was not seen, and the staves
    // were read as joined by a bracket. On a page read as it lies the bass
    // clef's height names the lost lines' side; on a turned page the clef
    // was not asked.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(FindStavesTurnedOn("piano-bass-lines-lost-below-turned-verovio-200dpi-scan-g4.tif", ctx, 2));
    EXPECT_GT(ctx.deskewDegrees, 0.1);
    const StaffEntry& bass = ctx.staffTable->entries[1];
    for (int k = 0; k < bass.breakpointCount; ++k) {
        const StaveBreakpoint& bp = bass.breakpoints[k];
        ASSERT_EQ(bp.lineCount, 5) << "bp " << k;
        EXPECT_NEAR(bp.lineY[0], 206, 2) << "bp " << k; // the top line, as read before
        for (int j = 0; j + 1 < 5; ++j)
            EXPECT_NEAR(bp.lineY[j + 1] - bp.lineY[j], 14.3, 1.5) << "bp " << k << " gap " << j;
    }
}

TEST(StaveLines, AnIndentedFirstStaffWhoseLinesAScanCutShortIsFound)
{
    // A 400 dpi scan-like page slanted two thirds of a degree, kept as it
    // lies: the scan cut the lines of the first staff, indented for the part
    // name, short at columns from 1,418 to 2,668, so they share only their
    // start, and the page read the four whole staves below it alone.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(FindStavesTurnedOn("indented-staff-lines-cut-short-verovio-400dpi-scan-g4.tif", ctx, 5));
    const StaffTable& t = *ctx.staffTable;
    const StaffEntry& first = t.entries[0];
    EXPECT_NEAR(first.left, 655, 8);
    // Its lines where the engraving put them: within a pixel over the
    // columns all of them reach, and within two beyond, where the turned
    // reading lost the staff and the level one kept it carries each line on
    // along the staff's slope past its last piece (held level there, the
    // lines lay up to 15 px off the ink, taken for each other's).
    const double left[] = {299.93, 328.28, 356.62, 384.97, 413.31}, right[] = {329.15, 357.5, 385.84, 414.18, 442.52};
    int checked = 0;
    for (int k = 0; k < first.breakpointCount; ++k) {
        const StaveBreakpoint& bp = first.breakpoints[k];
        ASSERT_EQ(bp.lineCount, 5);
        checked += bp.x <= 1418;
        const double s = (bp.x + 0.5 - 655.49) / (3173.89 - 655.49);
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(bp.lineY[j] + 0.5, left[j] + s * (right[j] - left[j]), bp.x <= 1418 ? 1.0 : 2.0)
                << "bp " << k << " line " << j;
    }
    EXPECT_GE(checked, 3);
}

TEST(StaveLines, AChoirPageWhoseLinesAScanLostOverLongStretchesKeepsEveryStaffWhole)
{
    // A scan-like 300 dpi choir page, slanted about a degree, whose paper
    // greys towards its middle and its foot: the threshold took the thin
    // lines away over long stretches, each line over its own columns. The
    // second system's tenor and bass kept their right halves as lines the
    // filter left alone and as staves of one and three lines kept for
    // ending where the staves end (the tenor was read with six lines, the
    // bass with one); the last system's lines begin after their clefs,
    // where the scan left them as dashes. The third system's tenor kept
    // only dashes and stretches over columns of their own, no two lines
    // ending alike: it was lost, and the page read 15 staves. Those staves
    // are read with five lines over the whole width, as the staves above
    // them are. Crops of the page are turned and read otherwise, hence the
    // whole page.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(ReadPage("choir-lines-lost-across-the-middle-verovio-300dpi-scan-g4.tif", ctx));
    ASSERT_EQ(ctx.FindStavesDeskewed(), PageContext::StaveResult::Found);
    ASSERT_EQ(ctx.staffTable->staffCount, 16);
    for (int i : {4, 5, 6, 7, 10, 12, 13, 14, 15}) {
        const StaffEntry& staff = ctx.staffTable->entries[i];
        EXPECT_LT(staff.left, 175) << "staff " << i;
        EXPECT_GT(staff.right, 2375) << "staff " << i;
        for (int k = 0; k < staff.breakpointCount; ++k)
            EXPECT_EQ(staff.breakpoints[k].lineCount, 5) << "staff " << i << " bp " << k;
        EXPECT_NEAR(staff.lineSpacing, 17, 1) << "staff " << i;
    }
    // The turn (0.87 degrees) leaves the page a tenth of a degree short of
    // its slant, and these staves kept no line over a long stretch of their
    // left halves: held level from where their lines end, they lay 2.5 to
    // 3 rows above the ink at the left end; carried on along the staff's
    // slope they follow it. The engraved lines' middles at the left and
    // right ends, as scanned.
    struct Engraved {
        int staff;
        double x0, x1, top0, top1;
    };
    const ShearTurn turn(ctx.deskewDegrees, ctx.info.width, ctx.info.height);
    for (const Engraved& e : {Engraved{6, 157.45, 2379.23, 1346.79, 1308.77},
                              Engraved{7, 160.83, 2382.61, 1544.35, 1506.32},
                              Engraved{13, 181.77, 2403.55, 2767.08, 2729.05}}) {
        const StaffEntry& staff = ctx.staffTable->entries[e.staff];
        const double slope = (e.top1 - e.top0) / (e.x1 - e.x0);
        for (int k = 0; k < staff.breakpointCount; ++k) {
            const StaveBreakpoint& bp = staff.breakpoints[k];
            for (int j = 0; j < bp.lineCount; ++j) {
                const double y0 = e.top0 + 17.0 * j - slope * e.x0;
                EXPECT_NEAR(bp.lineY[j] + 0.5, omrdev_test::TurnedLineY(turn, y0, slope, bp.x), 2.0)
                    << "staff " << e.staff << " bp " << k << " line " << j;
            }
        }
    }
}

TEST(StaveLines, ALoneSlantedStaffWhoseLinesAScanLeftAsDashesOverItsLeftHalfIsTurnedLevel)
{
    // A scan-like 300 dpi page of one staff falling a degree (28 rows over
    // its width), whose paper greys to the left: the lines are dashes up to
    // the middle of the staff, and chained only from there. Held level from
    // where they start, the lines drifted 13 rows across the staff, short of
    // the 16 a slant takes: the page was read level and its lines lay 10 to
    // 13 rows below the ink at the left end. Carried along the staff's slope
    // the lines show the slant, and the page is turned.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(FindStavesTurnedOn("lone-staff-dashed-over-its-left-half-verovio-300dpi-scan-g4.tif", ctx, 1));
    ASSERT_LT(ctx.deskewDegrees, -0.5);
    const StaffEntry& staff = ctx.staffTable->entries[0];
    EXPECT_LT(staff.left, 200);
    // The engraved lines' middles at the staff's ends, as scanned.
    const double x0 = 142.14, x1 = 1821.1, top0 = 128.37, top1 = 156.63, space = 21.26;
    const double slope = (top1 - top0) / (x1 - x0);
    const ShearTurn turn(ctx.deskewDegrees, ctx.info.width, ctx.info.height);
    for (int k = 0; k < staff.breakpointCount; ++k) {
        const StaveBreakpoint& bp = staff.breakpoints[k];
        ASSERT_EQ(bp.lineCount, 5);
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(bp.lineY[j] + 0.5, omrdev_test::TurnedLineY(turn, top0 + space * j - slope * x0, slope, bp.x), 1.0)
                << "bp " << k << " line " << j;
    }
}

TEST(StaveLines, LinesOfTwoStavesThatShareTheirEndsArePartedAndEachStaffRepaired)
{
    // A 200 dpi scan-like choir page, slanted a degree, whose paper greys to
    // the right: there the threshold broke the thin lines into dashes, and
    // only some lines still reach the staves' ends. The first system's
    // soprano kept its first and fourth lines whole, and the alto's first
    // and fourth with the tenor's first and third grouped as one staff six
    // spacings tall: the page read 15 staves for 16, the soprano with two
    // lines and the alto and tenor as one. Parted at that gap, each staff
    // takes back the lines between its own from the dashes; the soprano's
    // second line, shorter than the rest, once its fifth is back. Only the
    // staves are read.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(FindStavesTurnedOn("choir-lines-dashed-to-the-right-verovio-200dpi-scan-g4.tif", ctx, 16));
    const StaffTable& t = *ctx.staffTable;
    EXPECT_EQ(LastStaffOfSystem(t, 0), 3);
    for (auto [s, top] : {std::pair{0, 85}, std::pair{1, 226}, std::pair{2, 339}}) {
        const StaffEntry& staff = t.entries[s];
        ASSERT_GE(staff.breakpointCount, 2) << "staff " << s;
        for (int k = 0; k < staff.breakpointCount; ++k) {
            const StaveBreakpoint& bp = staff.breakpoints[k];
            ASSERT_EQ(bp.lineCount, 5) << "staff " << s << " bp " << k;
            // The turn left the staves drifting up three rows over the width.
            EXPECT_NEAR(bp.lineY[0], top - 1.5, 2.5) << "staff " << s << " bp " << k;
            EXPECT_NEAR(bp.lineY[4] - bp.lineY[0], 45, 2) << "staff " << s << " bp " << k;
        }
    }
}

TEST(StaveLines, ABeamSlantingIntoAStaffLineLeavesTheLineWhereItsInkIs)
{
    // Three staves of a 300 dpi choir page. Under the tenor's bottom line a
    // beam climbs into the line and merges with it for two hundred columns:
    // the slices of that thicker run (the beam's, below the line's rows)
    // were kept as the line's pieces where its own stretch before the beam
    // was lost to the line the beam carries on, and the table put the
    // bottom line two rows under its ink over the first third of the staff.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(FindStavesOn("beam-slanting-into-a-staff-line-verovio-300dpi-g4.tif", ctx));
    ASSERT_EQ(ctx.staffTable->staffCount, 3);
    // Level, as engraved.
    ExpectFiveLineStavesAt(*ctx.staffTable, {54.89, 241.98, 420.29}, 17.01, 1.0);
}

TEST(StaveLines, WholeStavesAScanLeftAsSpecksBetweenPartlyReadOnesOfATurnedPageAreFound)
{
    // The top two systems of a 200 dpi scan-like choir page, slanted 0.4
    // degrees: its thin lines are staircase dashes, each line kept over its
    // own columns. Turned level, the first system's bass, the second's
    // soprano and tenor chained into no staff at all, and three of the five
    // staves read kept four lines or three: the systems were read as 3 and 2
    // staves, every note of the lost staves given to others. Their specks
    // still show them, and a page that read so many of its staves in part
    // is searched for whole ones lost beside them.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(
        FindStavesTurnedOn("choir-staves-lost-whole-on-a-turned-page-verovio-200dpi-scan-g4.tif", ctx, 8));
    const StaffTable& t = *ctx.staffTable;
    EXPECT_EQ(LastStaffOfSystem(t, 0), 3);
    EXPECT_EQ(LastStaffOfSystem(t, 4), 7);
    // The staves found from their specks, where the turn put their top lines.
    for (auto [s, top] : {std::pair{3, 506}, std::pair{4, 701}, std::pair{6, 984}}) {
        const StaffEntry& staff = t.entries[s];
        ASSERT_GE(staff.breakpointCount, 1) << "staff " << s;
        EXPECT_EQ(staff.breakpoints[0].lineCount, 5) << "staff " << s;
        EXPECT_NEAR(staff.breakpoints[0].lineY[0], top, 2) << "staff " << s;
        EXPECT_NEAR(staff.lineSpacing, 12, 1) << "staff " << s;
        EXPECT_LT(staff.left, 130) << "staff " << s;
        EXPECT_GT(staff.right, 1300) << "staff " << s;
    }
    // The first system's soprano kept its upper four lines and its tenor its
    // upper three, each drifting two rows over the width where the turn
    // left it: their clefs name the lines lost below, and a staff that
    // level is no slanted one read as it lies.
    for (auto [s, top] : {std::pair{0, 94}, std::pair{2, 368}}) {
        const StaffEntry& staff = t.entries[s];
        for (int k = 0; k < staff.breakpointCount; ++k) {
            const StaveBreakpoint& bp = staff.breakpoints[k];
            ASSERT_EQ(bp.lineCount, 5) << "staff " << s << " bp " << k;
            EXPECT_NEAR(bp.lineY[0], top, 2) << "staff " << s << " bp " << k;
            EXPECT_NEAR(bp.lineY[4] - bp.lineY[0], 48, 2) << "staff " << s << " bp " << k;
        }
    }
}

TEST(StaveLines, AStaffChangingItsLinesAtEachMeasureIsFoundWhereANameChainedOntoOneOfThem)
{
    // A 300 dpi page of two parts: a one-line staff, and a staff that draws
    // five lines two spaces apart in its first measure and others in the
    // next two, nine rows of lines in all. No five lines run the whole
    // width together; the first measure's middle line chained onto the
    // name "Part 2" (through the bracket's lower tip) and lay apart from
    // the other four, so the page held no staff at all.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(FindStavesTurnedOn("line-changes-name-chained-onto-a-line-lilypond-300dpi-g4.tif", ctx, 2));
    const StaffTable& t = *ctx.staffTable;
    ASSERT_EQ(t.entries[0].breakpoints[0].lineCount, 1);
    const StaffEntry& changing = t.entries[1];
    EXPECT_NEAR(changing.left, 295, 6);
    for (int k = 0; k < changing.breakpointCount; ++k) {
        const StaveBreakpoint& bp = changing.breakpoints[k];
        ASSERT_EQ(bp.lineCount, 9) << "bp " << k;
        for (int j = 0; j < 9; ++j)
            EXPECT_NEAR(bp.lineY[j] + 0.5, 303.55 + 10.378 * j, 1.5) << "bp " << k << " line " << j;
    }
}

TEST(StaveLines, AStaffChangingItsLinesIsFoundOnALeaningScanWhereANameChainedOntoOneOfThem)
{
    // The same two parts at 200 dpi, scanned, the page leaning 0.9 degrees
    // (eight rows over the staff's width). The first measure's middle line
    // again chained onto "Part 2", whose letters lie on the line's row held
    // level (two to four rows above it followed along its lean), and it runs
    // on past the measure's end on the row: the page held no staff.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(
        FindStavesTurnedOn("line-changes-name-chained-onto-a-line-lilypond-200dpi-scan-g4.tif", ctx, 2));
    const StaffTable& t = *ctx.staffTable;
    ASSERT_EQ(t.entries[0].breakpoints[0].lineCount, 1);
    const StaffEntry& changing = t.entries[1];
    EXPECT_NEAR(changing.left, 182, 6);
    EXPECT_NEAR(changing.right, 665, 6);
    ASSERT_GE(changing.breakpointCount, 1);
    const StaveBreakpoint& first = changing.breakpoints[0];
    ASSERT_EQ(first.lineCount, 9);
    EXPECT_NEAR(first.lineY[0] + 0.5, 212.4, 2);
    EXPECT_NEAR(first.lineY[8] + 0.5, 267.8, 2);
}

TEST(StaveLines, ANameChainedOntoALineIsCutOffWhereOneNeighbourRunsOnIntoTheBracket)
{
    // The same two parts at 400 dpi, scanned, leaning 0.9 degrees. The first
    // measure's middle line chained onto "2"; of the lines beside it the one
    // below runs on into the bracket, 35 columns before the one above
    // starts, and the cut wanted the two to start within a twentieth of the
    // line's width (35). The staff was read with five of its nine rows, the
    // first measure's outer lines with the later measures' inner ones.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(
        FindStavesTurnedOn("line-changes-name-chained-onto-a-line-lilypond-400dpi-scan-g4.tif", ctx, 2));
    const StaffEntry& changing = ctx.staffTable->entries[1];
    EXPECT_NEAR(changing.left, 389, 6);
    EXPECT_NEAR(changing.right, 1358, 6);
    for (int k = 0; k < changing.breakpointCount; ++k) {
        const StaveBreakpoint& bp = changing.breakpoints[k];
        ASSERT_EQ(bp.lineCount, 9) << "bp " << k;
        for (int j = 1; j < 9; ++j)
            EXPECT_NEAR(bp.lineY[j] - bp.lineY[j - 1], 13.85, 2.5) << "bp " << k << " line " << j;
    }
}

TEST(StaveLines, StavesWhoseLinesABracketAndANameLengthenedAreFoundWhole)
{
    // The left part of a page of nineteen staves in brackets, their part
    // names beside them, scanned. At 300 dpi the last staff's lines start at
    // three columns: its outer lines at the opening line, two inner ones at
    // the bracket beside it, its middle line chained onto "Tuba" (eleven
    // rows high). At 200 dpi the bracket touches the lines of the fifth and
    // sixth staves but for one or two, which start at the opening line a
    // bracket's width further right, and the scan cut two lines of each
    // short at their end. No two lines of those staves were grouped
    // together; each was read as one-line staves, the pages as 20 and 22.
    struct Staff {
        int index;
        double x0, x1;
        std::vector<double> left, right;
    };
    struct Case {
        const char* page;
        std::vector<Staff> staves;
    };
    const Case cases[] = {
        {"staff-groups-lines-lengthened-by-a-bracket-hook-and-a-name-verovio-300dpi-scan-g4.tif",
         {{18, 600.2, 1145.44, {3194.29, 3215.55, 3236.8, 3258.06, 3279.32},
           {3197.66, 3218.92, 3240.17, 3261.43, 3282.69}}}},
        {"staff-groups-lines-lengthened-by-brackets-and-cut-short-verovio-200dpi-scan-g4.tif",
         {{4, 409.94, 773.43, {542.15, 556.33, 570.5, 584.67, 598.84}, {544.4, 558.58, 572.75, 586.92, 601.09}},
          {5, 409.24, 772.73, {655.54, 669.71, 683.88, 698.06, 712.23}, {657.78, 671.95, 686.12, 700.3, 714.47}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        PageContext ctx;
        ASSERT_NO_FATAL_FAILURE(FindStavesTurnedOn(c.page, ctx, 19));
        for (const Staff& s : c.staves) {
            SCOPED_TRACE(s.index);
            const StaffEntry& staff = ctx.staffTable->entries[s.index];
            EXPECT_NEAR(staff.left, s.x0, 6);
            ExpectLinesBetween(staff, s.x0, s.x1, s.left, s.right);
        }
    }
}

TEST(StaveLines, StavesPackedASpaceAndAThirdApartAreFoundAsDrawnWhereTheirOuterLinesMerge)
{
    // The lower two thirds of a 300 dpi page of thirty staves 20.76 px a
    // space, set a space and a third apart, or an eighth of a space where
    // two staves' outer lines run into one band (five such pairs here, and
    // the last four staves a chain of seventeen lines). Brackets and braces
    // moved the lines' left ends, so the grouping by ends dealt lines to the
    // staves above and below: staves of four and six lines, and the merged
    // lines went to one staff only. The last line also chained onto the
    // words under the staff.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(FindStavesTurnedOn("packed-staves-outer-lines-merged-lilypond-300dpi-g4.tif", ctx, 21));
    // A line of a merged pair is read from its own side of the band, whose
    // rows the two lines share: the band's middle put the last staff's top
    // line 1.02 px below where it was drawn.
    ExpectFiveLineStavesAt(*ctx.staffTable,
                           {12.87, 98.59, 205.06, 311.53, 422.36, 533.20, 644.03, 750.50, 836.22, 942.69, 1049.16,
                            1155.64, 1262.11, 1347.83, 1454.30, 1540.02, 1646.49, 1757.33, 1843.04, 1928.76, 2014.48},
                           20.756, 1.0);
    // Every staff begins at the opening line (x 295), the one with a C
    // clef, whose thick bar stands within a space of it, and the staff
    // under it too: both began at that bar.
    for (int i = 0; i < ctx.staffTable->staffCount; ++i)
        EXPECT_NEAR(ctx.staffTable->entries[i].left, 295, 20.756 / 4) << "staff " << i;
}

TEST(StaveLines, PackedStavesOfAScanAreReadInOrderFromTheirOpeningLineEachFromItsSideOfABand)
{
    struct Case {
        const char* file;
        std::vector<double> tops;
        double space, x0, x1, fall; // x0: the opening line
    };
    // Every staff begins at the system's opening line: the clefs of staves
    // set so close reach into the gaps between them, and were taken for the
    // line joining them, so most staves began past their clef.
    const Case cases[] = {
        // Six of those staves on the 300 dpi scan (falling two rows over the
        // width): the first two staves' outer lines run into one band there
        // too, whose rows both staves take, so neither staff's box lies
        // wholly above the other's and the two came out in the wrong order.
        {"packed-staves-outer-lines-merged-lilypond-300dpi-scan-g4.tif",
         {15.86, 101.58, 208.04, 314.51, 425.34, 536.18}, 20.756, 296.0, 786.0, 2.0},
        // Six on the 200 dpi scan (13.84 px a space, falling 1.34 rows): the
        // second staff's bottom line and the third's top line, drawn 1.5 px
        // apart, run into one band three rows thick, a row more than a line.
        // Both staves took the band's rows, and its middle put the upper line
        // 1.4 px below and the lower one 1.2 px above where they were drawn.
        {"packed-staves-band-of-two-lines-lilypond-200dpi-scan-g4.tif",
         {26.25, 97.23, 154.38, 225.36, 296.34, 370.23}, 13.837, 98.0, 425.0, 1.34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PageContext ctx;
        ASSERT_NO_FATAL_FAILURE(FindStavesTurnedOn(c.file, ctx, int(c.tops.size())));
        ExpectFiveLineStavesAt(*ctx.staffTable, c.tops, c.space, 1.0, c.x0, c.x1, c.fall);
        for (int i = 0; i < ctx.staffTable->staffCount; ++i)
            EXPECT_NEAR(ctx.staffTable->entries[i].left, c.x0, c.space / 4) << "staff " << i;
    }
}

TEST(StaveLines, PackedStavesAreFoundOnAScanWhereFewOfThemWereReadWhole)
{
    // The top half of the page at 400 dpi, scanned (falling 2.7 rows over
    // the staves' width, thin lines lost in stretches): the grouping read
    // four of its fourteen staves as five even lines, only two of them next
    // to each other, and the rest as staves of one to seven lines. The lines
    // over the staves' right half, dealt again, show the packed staves.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(
        FindStavesTurnedOn("packed-staves-few-read-whole-lilypond-400dpi-scan-g4.tif", ctx, 14));
    ExpectFiveLineStavesAt(*ctx.staffTable,
                           {150.31, 298.08, 445.86, 593.64, 741.40, 889.18, 1036.96, 1184.73, 1332.51, 1474.47,
                            1588.76, 1730.73, 1872.68, 2020.46},
                           27.674, 2.0, 398.0, 1051.0, 2.675);
}

TEST(StaveLines, AnIndentedFirstStaffOfALevelPageWhoseLinesAScanCutShortApartIsFound)
{
    // A 200 dpi scan read level, its first staff indented for the part name
    // (x 320, the others from x 80). The scan cut each of its thin lines
    // short at its own column (x 1015 to 1528 for 1579), so no two shared
    // their right ends, and the regrouping of lines sharing an end took
    // only a staff starting or ending where a whole staff does: the staff
    // was lost.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(ReadPage("indented-first-staff-lines-cut-short-apart-verovio-200dpi-scan-g4.tif", ctx));
    ASSERT_EQ(ctx.FindStavesDeskewed(), PageContext::StaveResult::Found);
    const StaffEntry& first = ctx.staffTable->entries[0];
    EXPECT_NEAR(first.left, 320, 8);
    ExpectLinesBetween(first, 320.15, 1579.19, {103.79, 117.97, 132.14, 146.32, 160.49},
                       {108.1, 122.28, 136.45, 150.63, 164.8});
}

TEST(StaveLines, AnInnerLineThatBeamsLieAlongKeepsToTheGridOfTheLinesAroundIt)
{
    // The one short staff of a scan slanted 1.18 degrees and read level:
    // two and three beams lie along its fourth line for five spacings and
    // more, and no run there is as thin as a line. The wider window's runs
    // and the fit through the pieces (beam and line alike) followed the
    // beams, the fourth line 1.3 rows high at 200 dpi and up to 4.75 at
    // 300 dpi, while the lines around it were read from their own ink.
    struct Crop {
        const char* file;
        double x0, x1;
        std::vector<double> left, right;
    };
    const std::vector<Crop> crops = {
        {"beams-along-the-fourth-line-of-a-slanted-staff-lilypond-200dpi-scan-g4.tif", 115.95, 492.51,
         {98.17, 112.01, 125.85, 139.68, 153.52}, {90.44, 104.28, 118.11, 131.95, 145.79}},
        {"beams-along-the-fourth-line-of-a-slanted-staff-lilypond-300dpi-scan-g4.tif", 163.8, 728.41,
         {137.22, 157.98, 178.72, 199.48, 220.23}, {125.63, 146.38, 167.13, 187.88, 208.64}},
    };
    for (const Crop& crop : crops) {
        SCOPED_TRACE(crop.file);
        PageContext ctx;
        ASSERT_NO_FATAL_FAILURE(FindStavesTurnedOn(crop.file, ctx, 1));
        ExpectLinesBetween(ctx.staffTable->entries[0], crop.x0, crop.x1, crop.left, crop.right);
    }
}

TEST(StaveLines, EveryStaffOfALevelScanIsFoundOnceBesideRowsOfWordsAndLinesCutShortApart)
{
    // The same scan. The words under its third staff chained the tops and
    // feet of their letters into lines at rows 565 and 571 (x 208-299) and
    // 575 (x 1305-1558), which the filter kept as a staff of three lines for
    // spanning most of the staves' width and ending where they end: 7
    // staves for 6, the one below the words read as the fifth.
    // The second staff's lines are stretches over columns of their own (x
    // 104-1486, 97-232 and 315-1136, 304-1052, 232-1255, 87-1528), and only
    // the bottom one was kept, as a staff of one line ending where the staff
    // below ends. The gap the staff left (376 rows) was no wider than the
    // median step between the whole staves, one of which had lost a line;
    // the chain of lines a space apart took the dash at x 97-232 and went no
    // further. Its middle line at the staff's start, where the scan left no
    // ink of it before the clef, is read a row low (320 for 319).
    struct Staff {
        int index;
        double x0, x1;
        std::vector<double> left, right;
        double tolerance;
    };
    const std::vector<Staff> staves = {
        {1, 81.57, 1578.62, {291.12, 305.3, 319.48, 333.65, 347.83}, {296.24, 310.42, 324.6, 338.77, 352.95}, 1.25},
        {3, 80.28, 1577.17, {667.4, 681.58, 695.75, 709.93, 724.11}, {672.52, 686.7, 700.87, 715.05, 729.23}, 1.0},
    };
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(
        FindStavesTurnedOn("indented-first-staff-lines-cut-short-apart-verovio-200dpi-scan-g4.tif", ctx, 6));
    for (const Staff& staff : staves) {
        SCOPED_TRACE("staff " + std::to_string(staff.index));
        ExpectLinesBetween(ctx.staffTable->entries[staff.index], staff.x0, staff.x1, staff.left, staff.right,
                           staff.tolerance);
    }
}
