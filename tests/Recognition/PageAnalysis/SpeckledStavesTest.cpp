#include "Recognition/PageAnalysis/SpeckledStaves.h"
#include "Recognition/PageAnalysis/StaveFinder.h"
#include "Recognition/PageContext.h"
#include "Image/ImageRotate.h"

#include "TestPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace qv::test {
namespace {

// A small generator, so that every run draws the same specks.
struct SpeckDice {
    uint32_t state;
    int Next(int n)
    {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % uint32_t(n));
    }
};

struct DrawnStaff {
    int left, right;
    double top, space, rise; // rise: rows the lines climb from left to right
    double Y(int line, int x) const { return top + line * space - rise * (x - left) / (right - left); }
};

// What a scan's threshold leaves of a staff of lines under a pixel thick:
// specks of two to five columns on about one column in six (fewer for a
// wider gap), each on the line's own row.
void DrawSpeckledLines(TestPage& page, SpeckDice& dice, const DrawnStaff& s, int gap = 30)
{
    for (int j = 0; j < 5; ++j)
        for (int x = s.left + dice.Next(20); x < s.right;) {
            const int length = 2 + dice.Next(4);
            for (int c = x; c < std::min(s.right, x + length); ++c)
                page.Set(c, int(std::lround(s.Y(j, c))));
            x += length + 4 + dice.Next(gap);
        }
}

// Heads with stems across the staff and a barline at each end: whole ink,
// as the scan keeps it.
void DrawNotes(TestPage& page, const DrawnStaff& s)
{
    const int space = int(s.space);
    for (int x = s.left + 60, k = 0; x + 40 < s.right; x += 70, ++k) {
        const int head = int(s.Y(0, x)) + (k % 7) * space / 2 - space / 2;
        DrawHeadOval(page, x, head, space + 5, space);
        page.Fill(x + space + 3, head - 3 * space, x + space + 5, head + space / 2);
    }
    for (const int x : {s.left, s.right - 2})
        page.Fill(x, int(s.Y(0, x)), x + 2, int(s.Y(4, x)) + 1);
}

// The scan's stray specks over the whole page.
void DrawNoise(TestPage& page, SpeckDice& dice, int count)
{
    for (int k = 0; k < count; ++k) {
        const int x = dice.Next(page.info.width - 3), y = dice.Next(page.info.height - 3);
        page.Fill(x, y, x + 1 + dice.Next(3), y + 1 + dice.Next(2));
    }
}

// A page of two speckled staves of a small staff's spacing at 300 dpi,
// rising 20 rows over their width (a scan turned under a degree), with
// notes on both and noise around them.
std::vector<DrawnStaff> DrawTwoSpeckledStaves(TestPage& page)
{
    const std::vector<DrawnStaff> staves = {{100, 1700, 140.0, 13.0, 20.0}, {100, 1700, 440.0, 13.0, 20.0}};
    SpeckDice dice{7};
    for (const DrawnStaff& s : staves) {
        DrawSpeckledLines(page, dice, s);
        DrawNotes(page, s);
    }
    DrawNoise(page, dice, 500);
    return staves;
}

// The sharpness the row rule gives along slope t, run by run: the squares
// of the counts of the rows the runs round to (halves away from zero).
int64_t SpeckSharpnessByTheRule(const std::vector<SpeckRun>& runs, int width, double t)
{
    std::map<long, int64_t> counts;
    for (const SpeckRun& r : runs)
        ++counts[std::lround(double(r.y) - t * double(r.x - width / 2))];
    int64_t sum = 0;
    for (const auto& entry : counts)
        sum += entry.second * entry.second;
    return sum;
}

// Runs of a page of width x height: five rows of specks falling `rise`
// rows over the width, and noise. On a page read as scanned (halves) every
// middle row is whole or half; on a turned one each is moved by its own
// fraction of a row.
std::vector<SpeckRun> SpeckRunsOfLines(SpeckDice& dice, int width, int height, double rise, bool halves)
{
    std::vector<SpeckRun> runs;
    for (int x = 0; x < width; ++x) {
        std::vector<float> ys;
        for (int j = 0; j < 5; ++j)
            if (dice.Next(4) == 0)
                ys.push_back(float(std::lround(2 * (100 + 20 * j + rise * x / width))) / 2);
        for (int k = dice.Next(3); k > 0; --k)
            ys.push_back(float(dice.Next(2 * height)) / 2);
        for (float& y : ys)
            if (!halves)
                y += float(dice.Next(1000) - 500) / 1000;
        std::sort(ys.begin(), ys.end());
        for (const float y : ys)
            runs.push_back({x, y});
    }
    return runs;
}

} // namespace

TEST(SpeckledStaves, StavesWhoseLinesAreSpecksAreFoundAlongTheirSlant)
{
    TestPage page(1800, 700);
    const std::vector<DrawnStaff> drawn = DrawTwoSpeckledStaves(page);
    const CRunImage& runs = page.Runs();
    // No line piece is long enough to chain: the page shows no staff.
    CStaveFinder finder(&runs, &page.info);
    EXPECT_FALSE(finder.Run());

    const std::vector<SpeckledStaff> staves = FindSpeckledStaves(runs, 300);
    ASSERT_EQ(staves.size(), drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(i);
        const DrawnStaff& d = drawn[i];
        EXPECT_NEAR(staves[i].left, d.left, d.space);
        EXPECT_NEAR(staves[i].right, d.right, d.space);
        for (const int x : {d.left + 40, (d.left + d.right) / 2, d.right - 40})
            for (int j = 0; j < 5; ++j)
                EXPECT_NEAR(staves[i].Y(j, x), d.Y(j, x), 1.0) << "line " << j << " at " << x;
    }
}

// The rows are counted column by column where every run lies on a whole or
// half row; each run is rounded as the rule rounds it, also in a column
// whose shift falls on a half row exactly (t * 64 = 1/2 below).
TEST(SpeckledStaves, RowSharpnessIsTheRulesAtEverySlope)
{
    const int width = 640, height = 400;
    const double maxSlope = 0.035;
    for (const bool halves : {true, false})
        for (const double rise : {-9.0, 0.0, 14.5}) {
            SCOPED_TRACE(testing::Message() << "halves " << halves << " rise " << rise);
            SpeckDice dice{uint32_t(11 + rise)};
            const std::vector<SpeckRun> runs = SpeckRunsOfLines(dice, width, height, rise, halves);
            SpeckRowSharpness sharpness(runs, width, height, maxSlope);
            std::vector<double> slopes = {0, 1.0 / 128, -1.0 / 128, 3.0 / 128, 1.0 / 256, -maxSlope, maxSlope};
            for (double t = -maxSlope; t <= maxSlope; t += 0.0013)
                slopes.push_back(t);
            for (const double t : slopes)
                EXPECT_EQ(sharpness(t), SpeckSharpnessByTheRule(runs, width, t)) << "slope " << t;
            // The search's slope is the first sharpest one it steps on, and
            // close to the lines' own.
            const double step = 1.0 / width;
            double best = 0;
            int64_t most = SpeckSharpnessByTheRule(runs, width, 0);
            for (double t = -maxSlope; t <= maxSlope; t += step)
                if (const int64_t s = SpeckSharpnessByTheRule(runs, width, t); s > most)
                    most = s, best = t;
            const double coarse = best;
            for (double t = coarse - step; t <= coarse + step; t += step / 8)
                if (const int64_t s = SpeckSharpnessByTheRule(runs, width, t); s > most)
                    most = s, best = t;
            const double found = SharpestSpeckSlope(runs, width, height, maxSlope);
            EXPECT_EQ(found, best);
            EXPECT_NEAR(found, rise / width, 1.5 / width);
        }
}

TEST(SpeckledStaves, AStaffWhoseSpecksThinnedOutOverPartOfItsWidthRunsAsTheStavesBesideIt)
{
    // Staves of one width with notes and barlines along all of them, where
    // the specks of some staves' lines reach over part of it only (a choir's
    // voices on a scan that lost their lines there): the first staff's two
    // thirds of the way, the third's the right third, the fifth's the left
    // third. The first staff is indented and the last one is a short last
    // line of music: no music goes on beyond them, and they keep those
    // ends.
    TestPage page(1800, 1500);
    std::vector<DrawnStaff> staves;
    for (int i = 0; i < 7; ++i)
        staves.push_back({i == 0 ? 300 : 100, i < 6 ? 1700 : 900, 100.0 + 200 * i, 13.0, i < 6 ? 20.0 : 10.0});
    const int speckedFrom[] = {300, 100, 1150, 100, 100, 100, 100};
    const int speckedTo[] = {1150, 1700, 1700, 1700, 650, 1700, 900};
    SpeckDice dice{11};
    for (std::size_t i = 0; i < staves.size(); ++i) {
        DrawnStaff specked = staves[i];
        specked.left = speckedFrom[i];
        specked.right = speckedTo[i];
        specked.top = staves[i].Y(0, specked.left);
        specked.rise = staves[i].rise * (specked.right - specked.left) / (staves[i].right - staves[i].left);
        DrawSpeckledLines(page, dice, specked, 14);
        DrawNotes(page, staves[i]);
        for (int x = staves[i].left + 400; x < staves[i].right - 100; x += 400)
            page.Fill(x, int(staves[i].Y(0, x)), x + 2, int(staves[i].Y(4, x)) + 1);
    }
    DrawNoise(page, dice, 700);

    const std::vector<SpeckledStaff> found = FindSpeckledStaves(page.Runs(), 300);
    ASSERT_EQ(found.size(), staves.size());
    for (std::size_t i = 0; i < staves.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(found[i].left, staves[i].left, 2 * staves[i].space);
        EXPECT_NEAR(found[i].right, staves[i].right, 2 * staves[i].space);
        EXPECT_NEAR(found[i].Y(0, 400), staves[i].Y(0, 400), 1.0);
    }
}

TEST(SpeckledStaves, NoStaffFromNoiseBeamsOrLedgerLines)
{
    struct Case {
        const char* what;
        void (*draw)(TestPage&, SpeckDice&);
        std::size_t staves;
    };
    const Case cases[] = {
        {"the scan's noise alone", [](TestPage& page, SpeckDice& dice) { DrawNoise(page, dice, 3000); }, 0},
        // Five beams a space apart over the page's width: thick ink, no line.
        {"a stack of beams",
         [](TestPage& page, SpeckDice& dice) {
             for (int j = 0; j < 5; ++j)
                 page.Fill(100, 200 + 13 * j, 1700, 206 + 13 * j);
             DrawNoise(page, dice, 500);
         },
         0},
        // Ledger lines two spaces under a staff, a space apart, under a
        // stretch of its notes: on the staff's grid, but no staff.
        {"ledger lines under a staff",
         [](TestPage& page, SpeckDice& dice) {
             const DrawnStaff staff{100, 1700, 120.0, 13.0, 0.0};
             DrawSpeckledLines(page, dice, staff);
             DrawNotes(page, staff);
             for (int x = 400; x < 800; x += 60)
                 for (int j = 0; j < 5; ++j)
                     page.Fill(x, 120 + 13 * (6 + j), x + 30, 121 + 13 * (6 + j));
             DrawNoise(page, dice, 500);
         },
         1},
        // Five rows a space apart with five specks each over two strips:
        // among the page's thousands of rows and spacings, as many fall on
        // some five rows by chance (a page of noise at 400 dpi showed one).
        {"five rows of a few specks",
         [](TestPage& page, SpeckDice& dice) {
             for (int j = 0; j < 5; ++j)
                 for (const int x : {410, 450, 500, 530, 570})
                     page.Set(x + 7 * j, 300 + 14 * j);
             DrawNoise(page, dice, 100);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestPage page(1800, 700);
        SpeckDice dice{11};
        c.draw(page, dice);
        EXPECT_EQ(FindSpeckledStaves(page.Runs(), 300).size(), c.staves);
    }
}

TEST(SpeckledStaves, BarlinesSettleAStaffThatItsLedgerLinesAndTextOutweigh)
{
    // Every note hangs under the staff on a ledger line, kept whole, with a
    // word under it: the ledger lines' row and the text's a space below it
    // hold more specks than the staff's sparse top lines, two spaces up. The
    // barlines run from the top line to the bottom one.
    TestPage page(1800, 500);
    const DrawnStaff s{100, 1700, 120.0, 17.0, 0.0};
    SpeckDice dice{5};
    DrawSpeckledLines(page, dice, s, 200);
    const int ledger = int(s.Y(4, 0) + s.space), text = int(s.Y(4, 0) + 2 * s.space);
    for (int x = s.left + 120, k = 0; x + 60 < s.right; x += 90, ++k) {
        page.Fill(x - 8, ledger, x + 30, ledger + 1);
        DrawHeadOval(page, x, ledger - 8, 22, 17);
        page.Fill(x + 19, ledger - 60, x + 21, ledger);
        for (int c = x - 10; c < x + 40; c += 9)
            page.Fill(c, text, c + 6, text + 2);
        if (k % 4 == 3)
            page.Fill(x + 50, int(s.Y(0, 0)), x + 53, int(s.Y(4, 0)) + 1);
    }
    DrawNoise(page, dice, 300);

    const std::vector<SpeckledStaff> staves = FindSpeckledStaves(page.Runs(), 300);
    ASSERT_EQ(staves.size(), 1u);
    for (int j = 0; j < 5; ++j)
        EXPECT_NEAR(staves[0].Y(j, 900), s.Y(j, 900), 1.0) << "line " << j;
}

TEST(SpeckledStaves, ThePageFindsTheStavesItsSpecksShowAndKeepsItsInk)
{
    // Through the page analysis: the finder reads the staves from a copy
    // with their lines drawn; the page the later passes read is untouched.
    TestPage page(1800, 700);
    const std::vector<DrawnStaff> drawn = DrawTwoSpeckledStaves(page);
    PageContext ctx;
    ASSERT_TRUE(ctx.SetPage(page.info.width, page.info.height, 11811, 11811, page.bits));
    const std::vector<uint8_t> filled = ctx.bits; // as the page's pinholes were filled
    ASSERT_EQ(ctx.FindStaves(), PageContext::StaveResult::Found);
    ASSERT_EQ(ctx.staffTable->staffCount, 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const StaffEntry& e = ctx.staffTable->entries[i];
        EXPECT_EQ(e.breakpoints[0].lineCount, 5);
        EXPECT_NEAR(e.lineSpacing, 13, 1);
        const int x = (drawn[std::size_t(i)].left + drawn[std::size_t(i)].right) / 2;
        const StaveBreakpoint lines = StaffEntryLinesAt(e, x);
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(lines.lineY[j], drawn[std::size_t(i)].Y(j, x), 1.5) << "line " << j;
    }
    // The top line's row at the staff's middle keeps its specks alone (the
    // drawn line would fill it).
    EXPECT_TRUE(ctx.bits == filled);
    EXPECT_LT(ctx.runImage.CountBlackInRow(130, 700, 1100), 200);
}

TEST(SpeckledStaves, TheDrawnCopysRunsTakenFromThePagesUndrawnRowsAreTheCopysOwn)
{
    // The copy the finder reads takes the page's row records where no line
    // was drawn: every record must be the one the copy's own bits give, on a
    // level page and a turned one (a line's rows then step with the turn's
    // round-off), with lines on the first and last rows and running off the
    // page, the second build reusing the first's blocks.
    TestPage page(700, 300);
    SpeckDice dice{3};
    DrawNoise(page, dice, 2000);
    SpeckledStaff level, falling, offThePage;
    level.left = 0, level.right = 699, level.slope = 0.004;
    falling.left = 40, falling.right = 650, falling.slope = -0.02;
    offThePage.left = 300, offThePage.right = 699, offThePage.slope = 0.03;
    for (int i = 0; i < 5; ++i) {
        level.lineY[i] = 250 + 12 * i;
        falling.lineY[i] = 180 + 13 * i;
        offThePage.lineY[i] = -13 + 20 * i;
    }
    const std::vector<SpeckledStaff> staves = {offThePage, level, falling};
    const CRunImage& runs = page.Runs();
    CRunImage copy(&page.info, &page.sixthInch, &page.pageUnit);
    const ShearTurn turn(0.8, page.info.width, page.info.height);
    for (const ShearTurn* t : {static_cast<const ShearTurn*>(nullptr), &turn}) {
        SCOPED_TRACE(t != nullptr ? "turned" : "level");
        std::vector<uint8_t> drawn = page.bits;
        std::vector<uint8_t> drawnRows;
        DrawSpeckledStaves(staves, page.info, drawn, t, &drawnRows);
        ASSERT_EQ(drawnRows.size(), std::size_t(page.info.height));
        EXPECT_EQ(drawnRows.front(), 1);
        EXPECT_EQ(drawnRows.back(), 1);
        EXPECT_GT(std::count(drawnRows.begin(), drawnRows.end(), 0), 100);
        ASSERT_TRUE(copy.CreateDrawnCopy(drawn.data(), runs, drawnRows));
        TestPage whole(page.info.width, page.info.height);
        whole.bits = drawn;
        const CRunImage& expected = whole.Runs();
        for (int y = 0; y < page.info.height; ++y) {
            const int16_t *a = copy.RowRecord(y), *b = expected.RowRecord(y);
            ASSERT_TRUE(std::equal(a, a + a[0], b, b + b[0])) << "row " << y;
        }
        for (int x = 0; x < page.info.width; ++x) {
            const int16_t *a = copy.ColumnRecord(x), *b = expected.ColumnRecord(x);
            ASSERT_TRUE(std::equal(a, a + a[0], b, b + b[0])) << "column " << x;
        }
    }
}

TEST(SpeckledStaves, AStaffOfWhichTheScanKeptOneLineWholeIsReadFromItsSpecks)
{
    // A slanted scan: the upper staff's lines whole, the lower staff's
    // bottom line whole and its other four left as specks. The finder reads
    // that line as a one-line staff; the specks show the staff it belongs
    // to, on that line's rows, and the staff is read with its five lines.
    TestPage page(1800, 700);
    const DrawnStaff whole{100, 1700, 140.0, 13.0, 20.0}, speckled{100, 1700, 440.0, 13.0, 20.0};
    SpeckDice dice{7};
    for (int x = whole.left; x < whole.right; ++x)
        for (int j = 0; j < 5; ++j)
            page.Set(x, int(std::lround(whole.Y(j, x))));
    DrawSpeckledLines(page, dice, speckled);
    for (int x = speckled.left; x < speckled.right; ++x)
        page.Set(x, int(std::lround(speckled.Y(4, x))));
    DrawNotes(page, whole);
    DrawNotes(page, speckled);
    DrawNoise(page, dice, 500);
    PageContext ctx;
    ASSERT_TRUE(ctx.SetPage(page.info.width, page.info.height, 11811, 11811, page.bits));
    ASSERT_EQ(ctx.FindStaves(), PageContext::StaveResult::Found);
    ASSERT_EQ(ctx.staffTable->staffCount, 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const DrawnStaff& drawn = i == 0 ? whole : speckled;
        const StaffEntry& e = ctx.staffTable->entries[i];
        const int x = (drawn.left + drawn.right) / 2;
        const StaveBreakpoint lines = StaffEntryLinesAt(e, x);
        ASSERT_EQ(lines.lineCount, 5);
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(lines.lineY[j], drawn.Y(j, x), 1.5) << "line " << j;
    }
}

} // namespace qv::test

namespace qv::test {
namespace {

// A 400 dpi staff whose lines a scan took away but for lone specks on
// their rows (specksPerLine of them): its four barlines, falling along the
// slant, the last at its end, heads with stems between them, a clef-like
// stroke at its start.
DrawnStaff DrawStaffOfBarlinesOnly(TestPage& page, int specksPerLine)
{
    const DrawnStaff s{120, 1500, 200.0, 17.0, -18.0};
    SpeckDice dice{11};
    for (int x = s.left + 300; x <= s.right; x += 360)
        page.Fill(x - 2, int(std::lround(s.Y(0, x))), x + 1, int(std::lround(s.Y(4, x))) + 1);
    page.Fill(s.left, int(s.Y(0, s.left)) - 20, s.left + 30, int(s.Y(4, s.left)) + 20);
    for (int x = s.left + 70, k = 0; x + 40 < s.right; x += 70, ++k) {
        if (std::abs((x - s.left) % 360 - 300) < 30)
            continue; // clear of the barlines
        const int head = int(s.Y(0, x)) + (k % 7) * 8;
        DrawHeadOval(page, x, head, 22, 17);
        page.Fill(x + 19, head - 50, x + 21, head + 8);
    }
    for (int j = 0; j < 5; ++j)
        for (int k = 0; k < specksPerLine; ++k) {
            const int x = s.left + 40 + dice.Next(s.right - s.left - 80);
            page.Fill(x, int(std::lround(s.Y(j, x))), x + 3, int(std::lround(s.Y(j, x))) + 1);
        }
    DrawNoise(page, dice, 200);
    return s;
}

} // namespace

TEST(BarlineStaves, AStaffWhoseLinesAreGoneStandsOnItsBarlines)
{
    TestPage page(1800, 500);
    const DrawnStaff s = DrawStaffOfBarlinesOnly(page, 3);
    // Too few specks for their rows to show the staff.
    EXPECT_TRUE(FindSpeckledStaves(page.Runs(), 400).empty());

    const std::vector<SpeckledStaff> staves = FindBarlineStaves(page.Runs(), 400);
    ASSERT_EQ(staves.size(), 1u);
    EXPECT_NEAR(staves[0].left, s.left, s.space);
    EXPECT_NEAR(staves[0].right, s.right, s.space);
    for (const int x : {s.left + 40, 840, s.right - 40})
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(staves[0].Y(j, x), s.Y(j, x), 1.0) << "line " << j << " at " << x;

    // Through the page analysis, which finds no staff from its line pieces.
    PageContext ctx;
    ASSERT_TRUE(ctx.SetPage(page.info.width, page.info.height, 15748, 15748, page.bits));
    ASSERT_EQ(ctx.FindStaves(), PageContext::StaveResult::Found);
    EXPECT_EQ(ctx.staffTable->staffCount, 1);
}

TEST(BarlineStaves, NoStaffFromStrokesWithoutTheLinesSpecks)
{
    // The same barlines with no speck left of the lines, and a clean row of
    // tall letters (strokes of one height on one level, with serifs and
    // bars beside them): neither is a staff.
    TestPage bare(1800, 500);
    DrawStaffOfBarlinesOnly(bare, 0);
    EXPECT_TRUE(FindBarlineStaves(bare.Runs(), 400).empty());

    TestPage text(1800, 300);
    for (int x = 100; x < 1700; x += 140) {
        text.Fill(x, 100, x + 8, 164);       // the letter's stroke
        text.Fill(x - 6, 162, x + 14, 164);  // its foot's serif
        text.Fill(x + 30, 130, x + 70, 133); // a neighbour's bar
        DrawHeadOval(text, x + 50, 140, 30, 24);
    }
    EXPECT_TRUE(FindBarlineStaves(text.Runs(), 400).empty());
}

TEST(BumpStaves, LeaningBarlinesOfATurnedPageGiveTheStaffItsTopLine)
{
    // A 400 dpi staff (space 17, top line on row 124) whose lines a scan
    // took away whole, on a page turned level by 1.7 degrees: the turn
    // leans each barline across four columns, the first holding only its
    // lower half, the third the whole of it; the lines' crossings widen it.
    // Read in its first column alone, a barline shows the lower three
    // lines only and the staff is not found.
    TestPage page(1200, 400);
    const int top = 124, space = 17;
    for (const int x : {300, 600, 900, 1150}) {
        page.Fill(x, 158, x + 1, top + 4 * space + 1);
        page.Fill(x + 1, 155, x + 2, top + 4 * space + 1);
        page.Fill(x + 2, top, x + 3, top + 4 * space + 1);
        page.Fill(x + 3, top, x + 4, 160);
        for (int j = 1; j < 4; ++j)
            page.Fill(x - 1, top + j * space - 1, x + 5, top + j * space + 2);
    }
    const ShearTurn turn(1.7, page.info.width, page.info.height);
    const std::vector<SpeckledStaff> staves = FindBumpStaves(page.Runs(), 400, &turn);
    ASSERT_EQ(staves.size(), 1u);
    for (int j = 0; j < 5; ++j)
        EXPECT_NEAR(staves[0].Y(j, 600), top + j * space, 1.5) << "line " << j;
    EXPECT_LE(staves[0].left, 300);
    EXPECT_GE(staves[0].right, 1150);
}

} // namespace qv::test

namespace qv::test {

TEST(BumpStaves, LettersBeforeASlantedStaffDoNotTiltItsLines)
{
    // A 400 dpi staff (space 17) whose lines a scan took away whole,
    // falling a row in 70 columns, its four barlines widened where the
    // lines crossed them; before it, the upright strokes of its part's
    // name, whose serifs widen them on two rows that lie level. The fit
    // through all those marks leaned toward the letters and the lines
    // drifted off the barlines' marks; they run through them.
    TestPage page(1300, 400);
    const double space = 17, slope = 1.0 / 70;
    auto top = [&](int x) { return 124 + slope * (x - 600); };
    for (const int x : {600, 750, 900, 1050}) {
        const int t = int(std::lround(top(x)));
        page.Fill(x, t, x + 3, t + 4 * int(space) + 1);
        for (int j = 1; j < 4; ++j)
            page.Fill(x - 1, t + j * int(space) - 1, x + 4, t + j * int(space) + 1);
    }
    const int serifs[] = {141, 147, 158, 138, 152, 141, 156};
    for (int k = 0; k < 7; ++k) {
        const int x = 150 + 30 * k;
        page.Fill(x, 134, x + 3, 163);
        page.Fill(x - 1, serifs[k] - 1, x + 4, serifs[k] + 1);
    }
    const std::vector<SpeckledStaff> staves = FindBumpStaves(page.Runs(), 400);
    ASSERT_EQ(staves.size(), 1u);
    for (const int x : {600, 1050})
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(staves[0].Y(j, x), top(x) + j * space, 1.0) << "line " << j << " at " << x;
}

} // namespace qv::test
