/*
 * Draws small pages of known ink and checks the lookups, counts and growing rectangles of the run
 * image, then the fits, histograms and scans over plain arrays of counts. The page tests draw with
 * Fill first, call Runs() next and query what it returns. Edges follow two conventions: Fill and
 * the profile rectangles leave out their right and bottom edge, while the run lists and the
 * rectangles grown over ink end on the last black pixel itself.
 */
#include "TestPage.h"

#include "Recognition/PageAnalysis/ProfileAnalysis.h"

#include <gtest/gtest.h>

using namespace qv;
using qv::test::TestPage;

// A position off the page reads as white with both ends equal, so the colour alone does not tell
// it from paper. A row lookup gives 0, 0 left of, above or below the page and the width twice to
// its right.
TEST(RunImageQueries, RunFindsOutsideThePage)
{
    TestPage page(40, 10);
    page.Fill(5, 2, 12, 3);
    const CRunImage& runs = page.Runs();
    struct Case {
        int x, y;
        int start, end, colour;
    } cases[] = {
        {-1, 2, 0, 0, 1},  {3, 10, 0, 0, 1},  {3, -1, 0, 0, 1}, {40, 2, 40, 40, 1},
        {7, 2, 5, 12, 0},  {2, 2, 0, 5, 1},
        {30, 2, 12, 40, 1}, // trailing white run: from the last black run to the width, not the padding
    };
    for (const Case& c : cases) {
        // x goes in as the column asked about and comes back as the start of its run. The -7 is an
        // end that no case expects, so an output left unset would show.
        int16_t x = int16_t(c.x), end = -7;
        EXPECT_EQ(runs.FindRunInRow(x, end, c.y), c.colour) << c.x << "," << c.y;
        EXPECT_EQ(x, c.start) << c.x << "," << c.y;
        EXPECT_EQ(end, c.end) << c.x << "," << c.y;
    }
    int16_t y = 2, end = 0;
    EXPECT_EQ(runs.FindRunInColumn(6, y, end), 0);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(end, 3);
    y = 20;
    EXPECT_EQ(runs.FindRunInColumn(6, y, end), 1);
    EXPECT_EQ(y, 10);
    EXPECT_EQ(end, 10);
}

// The result equals max less min in these calls, such as 2 - 1 = 1 for the first rectangle. It is
// 0 for equal counts and also for a rectangle that leaves the page, so 0 alone does not tell the
// two apart.
TEST(RunImageQueries, RowAndColumnProfiles)
{
    TestPage page(30, 12);
    page.Fill(0, 0, 1, 1);   // row 0: 1
    page.Fill(0, 1, 2, 2);   // row 1: 2
    page.Fill(10, 5, 20, 12); // rows 5..11: 10
    const CRunImage& runs = page.Runs();
    int16_t min = -1, max = -1, mean = -1;
    int16_t profile[12];

    EXPECT_EQ(runs.RowProfile(ShortRect{0, 0, 30, 2}, min, max, mean, profile), 1);
    EXPECT_EQ(mean, 2); // (3 + 1) / 2
    EXPECT_EQ(min, 1);
    EXPECT_EQ(max, 2);

    EXPECT_EQ(runs.RowProfile(ShortRect{0, 5, 30, 6}, min, max, mean, profile), 0);
    EXPECT_EQ(min, 10);
    EXPECT_EQ(max, 10);
    EXPECT_EQ(mean, 10);

    EXPECT_EQ(runs.RowProfile(ShortRect{12, 10, 30, 12}, min, max, mean, profile), 0);
    EXPECT_EQ(profile[0], 8);
    // Bottom 13 is one past the 12 rows: the rectangle is refused whole, not cut to the page, and
    // min, max and mean are set to 0.
    EXPECT_EQ(runs.RowProfile(ShortRect{12, 10, 30, 13}, min, max, mean, profile), 0);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 0);
    EXPECT_EQ(mean, 0);

    int32_t sum = -1;
    EXPECT_EQ(runs.ColumnProfile(ShortRect{9, 0, 12, 12}, min, max, mean, profile, &sum), 7);
    EXPECT_EQ(profile[0], 0);
    EXPECT_EQ(profile[1], 7);
    EXPECT_EQ(sum, 14);
    EXPECT_EQ(runs.ColumnProfile(ShortRect{9, 0, 31, 12}, min, max, mean, profile, &sum), 0);
    EXPECT_EQ(sum, 0);
}

// The square is counted per row, the rectangle taller than wide per column. The result is the
// total, in which the corner pixel shared by both lines counts once: 10 + 10 - 1 = 19, then 9 + 10
// - 1 = 18.
TEST(RunImageQueries, RectProfileCountsAlongTheLongerSide)
{
    TestPage page(40, 40);
    page.Fill(0, 0, 40, 1); // row 0 black
    page.Fill(0, 0, 1, 40); // column 0 black
    const CRunImage& runs = page.Runs();
    int16_t profile[16] = {};
    EXPECT_EQ(runs.RectProfile(SizeRect{0, 0, 10, 10}, profile), 19);
    EXPECT_EQ(profile[0], 10); // per row: row 0 holds 10
    EXPECT_EQ(profile[1], 1);
    EXPECT_EQ(runs.RectProfile(SizeRect{0, 0, 9, 10}, profile), 18);
    EXPECT_EQ(profile[0], 10); // per column: column 0 holds 10
    EXPECT_EQ(profile[1], 1);
    EXPECT_EQ(runs.RectProfile(SizeRect{35, 35, 10, 10}, profile), 0); // partly outside
    EXPECT_EQ(runs.ColumnSums(SizeRect{0, 0, 3, 5}, profile), 7);
}

TEST(RunImageQueries, LineBandFollowsASlantedLine)
{
    TestPage page(100, 60);
    for (int x = 0; x <= 40; ++x)
        page.Fill(x, 10 + x, x + 1, 12 + x);
    const CRunImage& runs = page.Runs();
    std::vector<int16_t> profile(41);
    EXPECT_EQ(runs.LineBandProfile(0, 10, 40, 50, 2, profile.data()), 82);
    EXPECT_EQ(profile[40], 2);
    EXPECT_EQ(runs.LineBandProfile(0, 10, 40, 50, 1, profile.data()), 41);
    // An end column far off the page gives -1, while a span that ends before it starts gives 0,
    // like a band without ink.
    EXPECT_EQ(runs.LineBandProfile(0, 10, 20000, 20, 2, profile.data()), -1);
    EXPECT_EQ(runs.LineBandProfile(5, 10, 4, 20, 2, profile.data()), 0);
    // A band reaching below the page counts nothing.
    EXPECT_EQ(runs.LineBandProfile(0, 59, 3, 59, 2, profile.data()), 0);
}

// Intervals and listed runs are pairs of first and last pixel, both included, and the capacity
// counts pairs. Room for 2 is too little for the row's three runs, so the call returns 0. With
// room for 4 it returns 1 and the capacity comes back as the 3 runs listed.
TEST(RunImageQueries, RunLists)
{
    TestPage page(60, 20);
    page.Fill(2, 5, 5, 6);
    page.Fill(10, 5, 20, 6);
    page.Fill(30, 5, 31, 6);
    const CRunImage& runs = page.Runs();
    int32_t intervals[] = {0, 59};
    int32_t out[8] = {};
    int capacity = 2;
    EXPECT_EQ(runs.ListRowRuns(intervals, 1, 5, out, capacity, 0), 0);
    EXPECT_EQ(capacity, 2);
    capacity = 4;
    EXPECT_EQ(runs.ListRowRuns(intervals, 1, 5, out, capacity, 0), 1);
    EXPECT_EQ(capacity, 3);
    EXPECT_EQ(out[2], 10);
    EXPECT_EQ(out[3], 19);
    // A run over two intervals is listed once and whole.
    int32_t two[] = {12, 13, 15, 16};
    capacity = 4;
    EXPECT_EQ(runs.ListRowRuns(two, 2, 5, out, capacity, 0), 1);
    EXPECT_EQ(capacity, 1);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(out[1], 19);

    TestPage column(10, 30);
    column.Fill(4, 0, 5, 3);
    column.Fill(4, 10, 5, 14);
    column.Fill(4, 20, 5, 30);
    const CRunImage& c = column.Runs();
    std::vector<CRunImage::RunPair> found;
    c.ListColumnRuns({{0, 0}}, 4, found, SizeRect{}, 0, true);
    EXPECT_EQ(found, (std::vector<CRunImage::RunPair>{{0, 2}}));
    // The interval 9-9 only borders the run 10-13 and still lists it. The call replaces what found
    // held: the pair 0-2 is gone.
    c.ListColumnRuns({{9, 9}, {25, 26}}, 4, found, SizeRect{}, 0, true);
    EXPECT_EQ(found, (std::vector<CRunImage::RunPair>{{10, 13}, {20, 29}}));
    // Intervals and runs are cut to the clip rectangle's rows (11 to 25).
    c.ListColumnRuns({{9, 9}, {25, 26}}, 4, found, SizeRect{0, 11, 10, 15}, 0, true);
    EXPECT_EQ(found, (std::vector<CRunImage::RunPair>{{20, 25}}));
    c.ListColumnRuns({{12, 12}}, 4, found, SizeRect{0, 11, 10, 15}, 0, false);
    EXPECT_EQ(found, (std::vector<CRunImage::RunPair>{{11, 13}}));
}

// Growing stops at the edge of the ink and leaves right and bottom on the last black column and
// row, 39 and 19, not one past them.
TEST(RunImageQueries, GrowingOverInk)
{
    TestPage page(60, 60);
    page.Fill(10, 10, 40, 20);
    const CRunImage& runs = page.Runs();
    ShortRect r{20, 12, 21, 14};
    EXPECT_EQ(runs.GrowRectSideways(r), 1);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 39);

    ShortRect limited{20, 12, 21, 14};
    EXPECT_EQ(runs.GrowRectWithin(limited, 8), 0); // stops at the limit although ink goes on
    EXPECT_EQ(limited.right - limited.left, 8);
    ShortRect small{20, 12, 21, 14};
    EXPECT_EQ(runs.GrowRectWithin(small, 40), 1);
    EXPECT_EQ(small.left, 10);
    EXPECT_EQ(small.right, 39);
    EXPECT_EQ(small.top, 10);
    EXPECT_EQ(small.bottom, 19);

    TestPage stem(40, 40);
    stem.Fill(10, 5, 13, 30); // a stroke 3 wide
    stem.Fill(0, 32, 40, 33); // a long line below a white row
    const CRunImage& s = stem.Runs();
    ShortRect box{10, 5, 12, 6};
    EXPECT_EQ(s.ExtendRectDown(box, 2), 1);
    EXPECT_EQ(box.bottom, 29);
}

TEST(RunImageQueries, RectangleHelpers)
{
    PageBitmapInfo page;
    DescribePage(page, 100, 50);
    ShortRect r{5, 5, 10, 10};
    EXPECT_EQ(GrowRectInPage(page, r, 2, 3), 1);
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.bottom, 13);
    ShortRect edge{1, 1, 99, 49};
    // A rectangle that would leave the page is still grown, but held at the edges, and the 0
    // reports the cut: 1 - 2 becomes 0 and 99 + 2 becomes 100.
    EXPECT_EQ(GrowRectInPage(page, edge, 2, 2), 0);
    EXPECT_EQ(edge.left, 0);
    EXPECT_EQ(edge.right, 100);
    ShortRect out{7, 7, 7, 7};
    EXPECT_EQ(ClipRectToPage(page, out, ShortRect{5, 5, 5, 9}), 0);
    EXPECT_EQ(out.left, 7);
    // Here a cut rectangle returns 1, since part of it is on the page. The 0 above stands for an
    // empty rectangle, which leaves the output as it was.
    EXPECT_EQ(ClipRectToPage(page, out, ShortRect{-5, 40, 20, 70}), 1);
    EXPECT_EQ(out.left, 0);
    EXPECT_EQ(out.bottom, 50);
    EXPECT_EQ(IntersectRect(out, ShortRect{0, 0, 10, 10}, ShortRect{10, 0, 20, 10}), 0);
    EXPECT_EQ(IntersectRect(out, ShortRect{0, 0, 10, 10}, ShortRect{5, 5, 20, 20}), 1);
    EXPECT_EQ(out.left, 5);
    EXPECT_EQ(out.right, 10);
}

TEST(ProfileAnalysis, LineFitNeedsEnoughPoints)
{
    // The points fitted are (0,0), (1,5), (2,5) and (3,5): the 99 at index 0 is passed over and
    // the zeros from index 4 on are no points. The slope is (4 * 30 - 6 * 15) / (4 * 14 - 6 * 6) =
    // 30 / 20.
    const int16_t values[10] = {99, 5, 5, 5, 0, 0, 0, 0, 0, 0};
    float slope = -1, intercept = -1, error = -1;
    EXPECT_EQ(FitLineToProfile(values, 10, 1, slope, intercept, error), 4);
    // (0,0) counts as a point: three 5s over four points.
    EXPECT_NEAR(slope, 30.0f / 20.0f, 1e-5);
    // A refused fit returns 0 and leaves the slope at this 7, but sets the error to 0.
    slope = 7;
    EXPECT_EQ(FitLineToProfile(values, 10, 3, slope, intercept, error), 0);
    EXPECT_EQ(slope, 7);
    EXPECT_EQ(error, 0);

    const int16_t parabola[8] = {0, 1, 4, 9, 16, 25, 36, 49};
    float a, b, c;
    EXPECT_EQ(FitParabolaToProfile(parabola, 8, 1, a, b, c, error), 8);
    EXPECT_NEAR(a, 1.0f, 1e-3);
    EXPECT_NEAR(b, 0.0f, 1e-2);
}

TEST(ProfileAnalysis, HistogramAndScans)
{
    const int16_t values[10] = {0, 3, 3, 3, 7, 7, 2, 3, 9, 3};
    int16_t histogram[32] = {};
    EXPECT_EQ(ProfileHistogram(ShortRect{0, 0, 10, 12}, values, histogram), 5);
    EXPECT_EQ(histogram[8 + 3], 5);
    EXPECT_EQ(histogram[8 + 7], 2);
    EXPECT_EQ(ProfileHistogram(ShortRect{0, 0, 10, 2}, values, histogram), 0);

    int16_t reaching[6] = {};
    EXPECT_EQ(CountColumnsReaching(ShortRect{0, 0, 10, 6}, 1, 4, values, reaching), 0);
    EXPECT_EQ(reaching[0], 3);
    EXPECT_EQ(reaching[3], 3);
    EXPECT_EQ(reaching[4], 0);

    // Index 0 of the values stands for position 100. The last value of at least 7 is the 9 at
    // index 8, hence 108. When no value reaches the level, the result is one before the start, 99.
    EXPECT_EQ(LastAtLeast(7, 100, 110, values), 108);
    EXPECT_EQ(LastAtLeast(10, 100, 110, values), 99);
    EXPECT_EQ(LastBelow(3, 100, 110, values), 106);
}

TEST(ProfileAnalysis, HistogramPeakEndsForEveryLargestBin)
{
    // A band 20 pixels tall with one filled bin, reference value 4: the
    // search stops at a peak value of 4 + 4 / 4 = 5 or below.
    struct PeakCase {
        const char* name;
        int value;
        int16_t count;
        int peak;
    };
    const PeakCase cases[] = {
        {"below the stop value", 3, 16, 4},
        // Three rounds, the level falling by 2 each: the peak swaps between
        // the bins after and at the filled one and ends after it.
        {"above the stop value", 12, 16, 13},
        // An eighth of 4 is 0: the level never falls, and the peak swapped
        // for ever between 13 and 12.
        {"small bin above the stop value", 12, 4, 12},
        {"small bin below the stop value", 3, 4, 4},
        // No bin above the level: the peak steps down to the stop value.
        {"no bin above the level", 12, 2, 5},
    };
    for (const PeakCase& c : cases) {
        int16_t histogram[9 + 20 + 1] = {};
        histogram[3] = 20;
        histogram[6] = 4;
        // The filled bin's count also goes into word 7. An eighth of it is the step by which the
        // level falls: 16 / 8 = 2, but 2 / 8 is 0 in whole numbers.
        histogram[7] = c.count;
        histogram[8 + c.value] = c.count;
        EXPECT_EQ(FindHistogramPeak(histogram), c.peak) << c.name;
    }
}
