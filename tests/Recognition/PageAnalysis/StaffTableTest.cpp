#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/StaveFinder.h"
#include "Recognition/PageAnalysis/StaveParams.h"
#include "TestPage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace qv;
using qv::test::TestPage;

namespace {

// Breakpoints 100 pixels apart from x = 100; line j of breakpoint k at
// 200 + 10 j + 9 k.
StaffEntry SlopedEntry(int lines = 5)
{
    StaffEntry e;
    e.left = 100;
    e.right = 900;
    e.breakpointCount = 9;
    e.lineSpacing = 10;
    e.lineThickness = 2;
    for (int k = 0; k < 9; ++k) {
        e.breakpoints[k].x = 100 + 100 * k;
        e.breakpoints[k].lineCount = lines;
        e.breakpoints[k].pageSpacing = 10;
        for (int j = 0; j < lines; ++j)
            e.breakpoints[k].lineY[j] = 200 + 10 * j + 9 * k;
    }
    return e;
}

// A staff 2000 columns wide from x 100 whose top line drifts by drift
// pixels.
void SetSlantedStaff(StaffEntry& e, int lines, int drift)
{
    e.left = 100;
    e.right = 2100;
    e.breakpointCount = 2;
    e.breakpoints[0] = StaveBreakpoint{100, lines, {500}, 0};
    e.breakpoints[1] = StaveBreakpoint{2100, lines, {500 + drift}, 0};
}

} // namespace

TEST(StaffTable, LinesAtAColumn)
{
    const StaffEntry e = SlopedEntry();
    struct Case {
        int x;
        int result;
        int recordX;
        int topY;
    } cases[] = {
        {100, 0, 100, 200}, // at left: the first breakpoint whole
        {50, 0, 100, 200},
        {900, 0, 900, 272}, // at right: the last breakpoint
        {101, 1, 101, 200}, // 9 / 100 truncated
        {150, 1, 150, 204}, // 450 / 100
        {250, 1, 250, 213},
    };
    for (const Case& c : cases) {
        StaveBreakpoint record;
        record.x = c.x;
        EXPECT_EQ(StaffEntryLinesAtX(record, e), c.result) << c.x;
        EXPECT_EQ(record.x, c.recordX) << c.x;
        EXPECT_EQ(record.lineY[0], c.topY) << c.x;
        EXPECT_EQ(record.lineCount, 5);
        EXPECT_EQ(record.lineY[4], c.topY + 40) << c.x;
    }
}

TEST(StaffTable, InterpolationTruncatesTowardZero)
{
    StaffEntry e;
    e.left = 0;
    e.right = 2;
    e.breakpointCount = 2;
    e.breakpoints[0] = StaveBreakpoint{0, 1, {10}, 0};
    e.breakpoints[1] = StaveBreakpoint{2, 1, {7}, 0};
    StaveBreakpoint record;
    record.x = 1;
    EXPECT_EQ(StaffEntryLinesAtX(record, e), 1);
    EXPECT_EQ(record.lineY[0], 9); // 10 + (-3 x 1) / 2

    auto table = std::make_unique<StaffTable>();
    table->staffCount = 2;
    table->entries[1] = e;
    table->currentStaff = 1;
    StaffTable* current = table.get();
    record.x = 1;
    EXPECT_EQ(StaveLinesAtX(current, record), 1);
    EXPECT_EQ(record.lineY[0], 9);
}

TEST(StaffTable, SkewFromTheStavesDrift)
{
    // Staves 2000 columns wide at 300 dpi (wider than 16 sixth-inches of 50)
    // whose top line drifts by the given pixels; a narrow staff keeps the
    // drift its finder wrote.
    struct Case {
        std::vector<int> drifts;
        int32_t skew;
    } cases[] = {
        {{20}, 100},                      // (2000 + 10) / 20
        {{-20, -25, -30, -35, 0}, -76},   // one level staff is outvoted: (-100 - 80 - 67 - 57 - 2) / 4
        {{20, -20}, 0},                   // staves disagree: level
        {{10, -15, 15}, 0},               // all within the level band
        {{17, 40, 41, 100}, 59},          // every staff falls: (118 + 50 + 49 + 20 + 2) / 4
        {{-50}, -40},                     // (2000 + 25) / -50
        {{20, 20, 0, 0}, 0},              // two level staves keep the page level
        {{20, 20, 20, 20, 0}, 100},       // four falling against one level
    };
    for (const Case& c : cases) {
        auto table = std::make_unique<StaffTable>();
        table->staffCount = int(c.drifts.size());
        for (std::size_t i = 0; i < c.drifts.size(); ++i)
            SetSlantedStaff(table->entries[i], 5, c.drifts[i]);
        EXPECT_EQ(EstimateSkew(*table, 50), c.skew) << ::testing::PrintToString(c.drifts);
        EXPECT_EQ(table->skew, c.skew);
        EXPECT_EQ(table->entries[0].topLineDrift, c.drifts[0]);
    }

    // Below 300 dpi, where some staves lean and the rest are outvoted only
    // as level, the staves vote again with the band narrowed in proportion
    // (11 pixels at 200 dpi); a page whose staves all lie within 16 pixels
    // is left as it is, and at 300 dpi and above the band stays.
    struct ResolutionCase {
        int sixthInch;
        std::vector<int> drifts;
        int32_t skew;
    } byResolution[] = {
        {33, {17, 12, 12}, 151},     // (118 + 167 + 167 + 1) / 3
        {33, {-17, -11, -12}, -156}, // (-118 - 182 - 167 - 1) / 3
        {50, {17, 12, 12}, 0},
        {66, {17, 15, 15}, 0},
        {33, {12, 12, 12}, 0},
        {33, {17, 10, 12}, 0}, // one level staff still outvotes two
    };
    for (const ResolutionCase& c : byResolution) {
        auto table = std::make_unique<StaffTable>();
        table->staffCount = int(c.drifts.size());
        for (std::size_t i = 0; i < c.drifts.size(); ++i)
            SetSlantedStaff(table->entries[i], 5, c.drifts[i]);
        EXPECT_EQ(EstimateSkew(*table, c.sixthInch), c.skew)
            << c.sixthInch << " " << ::testing::PrintToString(c.drifts);
    }

    auto narrow = std::make_unique<StaffTable>();
    narrow->staffCount = 1;
    StaffEntry& e = narrow->entries[0];
    e.left = 100;
    e.right = 900; // 800 = 16 x 50: not wider
    e.topLineDrift = -30;
    e.breakpointCount = 2;
    e.breakpoints[0] = StaveBreakpoint{100, 5, {500}, 0};
    e.breakpoints[1] = StaveBreakpoint{900, 5, {520}, 0};
    EXPECT_EQ(EstimateSkew(*narrow, 50), -27); // (800 + 15) / -30, from the finder's drift
    EXPECT_EQ(e.topLineDrift, -30);
    EXPECT_EQ(narrow->currentEntry, &e);
}

TEST(StaffTable, AScanAt200DpiWhoseStavesSplitAtTheVotesPixelsIsTurned)
{
    // A 200 dpi page slanted half a degree (13 pixels over 1400 columns):
    // two staves 1400 columns wide drift 13 pixels, the wider third 17, so
    // the 16 pixels that hold at 300 dpi put them on both sides of the band
    // and the page was never turned.
    TestPage page(2100, 900, 200);
    for (int k = 0; k < 3; ++k) {
        const int top = 150 + 250 * k, right = k < 2 ? 1550 : 1980;
        for (int x = 150; x < right; ++x) {
            const int drop = (x - 150) * 13 / 1400;
            for (int j = 0; j < 5; ++j)
                page.Fill(x, top + drop + 14 * j, x + 1, top + drop + 14 * j + 2);
        }
    }
    CStaveFinder finder(&page.Runs(), &page.info);
    ASSERT_TRUE(finder.Run());
    auto table = std::make_unique<StaffTable>();
    finder.WriteStaffTable(*table);
    ASSERT_EQ(table->staffCount, 3);
    EXPECT_NEAR(EstimateSkew(*table, page.sixthInch), 1400 / 13, 8);
    EXPECT_GE(table->entries[2].topLineDrift, 16);
    EXPECT_LT(table->entries[0].topLineDrift, 16);
    // The two shorter staves lie on the wider one's slope, so the band of a
    // 300 dpi page turns it too.
    EXPECT_NEAR(EstimateSkew(*table, 50), 1400 / 13, 8);
}

TEST(StaffTable, AShortStaffVotesByItsSlopeNotByItsPixels)
{
    // A 300 dpi page slanted 0.65 degrees whose last system stops a third of
    // the way across: the page-wide staves drift 25 pixels, the short ones 9
    // on the same slant. Read by their pixels the short staves were level,
    // the vote split four against four and the page was not turned.
    struct Staff {
        int width, drift;
    };
    struct Case {
        std::vector<Staff> staves;
        int32_t skew;
    } cases[] = {
        {{{2256, 25}, {2256, 23}, {2256, 22}, {2256, 26}, {804, 9}, {804, 9}, {804, 9}, {804, 9}}, 92},
        {{{2256, -25}, {2256, -25}, {804, -9}, {804, -9}}, -90},
        // Short staves that are level, or wide ones that are, still hold the page.
        {{{2256, 25}, {2256, 25}, {804, 0}, {804, 1}}, 0},
        {{{2256, 0}, {2256, 2}, {804, 9}, {804, 9}}, 0},
        // On a clean page a short staff's pixel or two stays level.
        {{{2256, 1}, {804, 2}, {804, -2}}, 0},
    };
    for (const Case& c : cases) {
        auto table = std::make_unique<StaffTable>();
        table->staffCount = int(c.staves.size());
        for (std::size_t i = 0; i < c.staves.size(); ++i) {
            StaffEntry& e = table->entries[i];
            SetSlantedStaff(e, 5, c.staves[i].drift);
            e.right = e.left + c.staves[i].width;
            e.breakpoints[1].x = e.right;
        }
        std::string drifts;
        for (const Staff& s : c.staves)
            drifts += std::to_string(s.width) + ":" + std::to_string(s.drift) + " ";
        EXPECT_EQ(EstimateSkew(*table, 50), c.skew) << drifts;
        EXPECT_EQ(table->entries[c.staves.size() - 1].topLineDrift, c.staves.back().drift);
    }
}

TEST(StaffTable, SkewFromTheFiveLineStavesWhenFragmentsSpoilTheVote)
{
    // A skewed scan of thin lines: beside whole staves (five lines, spacing
    // 14 or 28) the finder left fragments of fewer lines. Where they make a
    // quarter of the staves and the vote over all of them fails, the
    // five-line staves decide, leaning by more than half their spacing.
    struct Staff {
        int lines;
        int spacing;
        int drift;
    };
    struct Case {
        std::vector<Staff> staves;
        int32_t skew;
    } cases[] = {
        // Level fragments outvote the staves: (-36 - 36 - 74 - 53 - 2) / 4.
        {{{1, 28, 1}, {2, 5, -55}, {5, 28, -55}, {5, 28, -56}, {5, 28, -27}, {5, 28, -38}, {5, 28, -10}, {1, 28, -4},
          {4, 44, -1}},
         -50},
        // Staves level by the vote's 15 pixels, slanted by half a space.
        {{{5, 14, 17}, {5, 14, 17}, {5, 14, 16}, {5, 14, 13}, {5, 14, 15}, {5, 14, 15}, {1, 14, 15}, {1, 14, 0}}, 130},
        // A five-line staff leaning the other way keeps the page level.
        {{{5, 14, 17}, {5, 14, 17}, {5, 14, 17}, {5, 14, -17}, {1, 14, 0}, {1, 14, 0}}, 0},
        // Two five-line staves are too few.
        {{{5, 14, 17}, {5, 14, 17}, {1, 14, 0}, {1, 14, 0}}, 0},
        // One fragment beside whole staves leaves the vote to decide.
        {{{5, 14, 17}, {5, 14, 17}, {5, 14, 16}, {5, 14, 13}, {5, 14, 15}, {5, 14, 15}, {1, 14, 15}}, 0},
    };
    for (const Case& c : cases) {
        auto table = std::make_unique<StaffTable>();
        table->staffCount = int(c.staves.size());
        for (std::size_t i = 0; i < c.staves.size(); ++i) {
            SetSlantedStaff(table->entries[i], c.staves[i].lines, c.staves[i].drift);
            table->entries[i].lineSpacing = c.staves[i].spacing;
        }
        EXPECT_EQ(EstimateSkew(*table, 50), c.skew) << "case " << &c - cases;
    }
}

TEST(StaffTable, SkewFromTheLongRunsOfAPageWhoseLinesBrokeUp)
{
    // A scan that kept only dashes of its staff lines (12 pixels of every
    // 20, 2 pixels thick), with a row of words: the slant comes from the
    // runs alone, the staves and the words lying along it.
    struct Case {
        double degrees; // positive when the lines fall to the right
        int32_t skew;
    } cases[] = {
        {1.0, 57},    // 1 / tan(1 degree) = 57.3
        {-0.7, -82},  // 81.8
        {0.25, 230},  // 229.2
        {-2.5, -23},  // 22.9, near the steepest slant searched
        {0, 0},
    };
    for (const Case& c : cases) {
        test::TestPage page(2400, 1400);
        const double slope = std::tan(c.degrees / 57.29577950560105);
        for (int top : {300, 700})
            for (int j = 0; j < 5; ++j)
                for (int x = 200; x < 2200; ++x)
                    if (x % 20 < 12) {
                        const int y = top + 20 * j + int(std::lround((x - 1200) * slope));
                        page.Fill(x, y, x + 1, y + 2);
                    }
        for (int x = 300; x < 2100; x += 40) // letters of a line of words
            page.Fill(x, 1100 + int(std::lround((x - 1200) * slope)), x + 20, 1130 + int(std::lround((x - 1200) * slope)));
        const int32_t skew = EstimateSkewFromRuns(page.Runs(), page.sixthInch);
        // To the column: the sharpest of all drifts searched, either way
        // from level, and the parabola through its neighbours.
        EXPECT_EQ(skew, c.skew) << c.degrees;
    }

    // A blank page, and one of specks, show no slant.
    test::TestPage blank(2400, 1400);
    EXPECT_EQ(EstimateSkewFromRuns(blank.Runs(), blank.sixthInch), 0);
    test::TestPage specks(2400, 1400);
    for (int y = 10; y < 1400; y += 37)
        for (int x = (y * 7) % 50; x < 2400; x += 53)
            specks.Set(x, y);
    EXPECT_EQ(EstimateSkewFromRuns(specks.Runs(), specks.sixthInch), 0);
}

TEST(StaffTable, ShortRectangles)
{
    ShortRect out{1, 2, 3, 4};
    EXPECT_EQ(ShortRectUnion(out, ShortRect{0, 0, 5, 5}, ShortRect{7, 7, 7, 9}), 0);
    EXPECT_EQ(out.left, 1);
    EXPECT_EQ(ShortRectUnion(out, ShortRect{0, 3, 5, 5}, ShortRect{7, 1, 9, 9}), 1);
    EXPECT_EQ(out.left, 0);
    EXPECT_EQ(out.top, 1);
    EXPECT_EQ(out.right, 9);
    EXPECT_EQ(ShortRectOverlapsX(ShortRect{0, 0, 10, 5}, ShortRect{10, 0, 20, 5}), 0); // only touching
    EXPECT_EQ(ShortRectOverlapsX(ShortRect{0, 0, 10, 5}, ShortRect{9, 50, 20, 55}), 1);
    EXPECT_EQ(ShortRectOverlapsX(ShortRect{0, 0, 30, 5}, ShortRect{9, 0, 20, 5}), 1);
    EXPECT_EQ(ShortRectOverlapsX(ShortRect{0, 0, 10, 5}, ShortRect{3, 0, 3, 5}), 0);
    ShortRect moved{1, 2, 3, 4};
    EXPECT_EQ(ShortRectOffset(moved, 5, -2), 1);
    EXPECT_EQ(moved.left, 6);
    EXPECT_EQ(moved.bottom, 2);
    EXPECT_TRUE(ShortRectIsEmpty(ShortRect{3, 0, 3, 5}));
}

TEST(LocExceptions, BufferIndexOutsideTheTableIsNotAnItemFailure)
{
    StaffEntry e = SlopedEntry();
    PageBitmapInfo page;
    DescribePage(page, 1000, 1000);
    StaveParams params;
    SetUpStaveParams(params, &e, &page, 10, 12, 0);
    int16_t buffers[kWorkBufferCount][4] = {};
    int16_t* table[kWorkBufferCount];
    for (int i = 0; i < kWorkBufferCount; ++i)
        table[i] = buffers[i];
    EXPECT_THROW(GetStaveParamBuffer(params, 0), CLocExc_BadStaveParamsTrBuf);
    params.workBuffers = table;
    EXPECT_EQ(GetStaveParamBuffer(params, 10), buffers[10]);

    for (int index : {11, -1}) {
        try {
            try {
                GetStaveParamBuffer(params, index);
                FAIL() << "no exception for " << index;
            } catch (const CLocExc&) {
                FAIL() << "an item handler caught a bad buffer number";
            }
        } catch (const CLocExc_BadNum& e) {
            EXPECT_EQ(e.GetNumber(), index);
            CString expected;
            expected.Format("CLocExc_BadStaveParamsTrBufNum(%d)", index);
            EXPECT_STREQ(e.GetText(), expected);
        }
    }
    EXPECT_STREQ(CLocExc().GetText(), "CLocExc - unknown");
    EXPECT_STREQ(CLocExc_BadNum(3).GetText(), "CLocExc_BadNum(3)");
    EXPECT_STREQ(CLocExc_BadStaveParamsCut().GetText(), "CLocExc_BadStaveParamsCut");
    const CLocExc& base = CLocExc_BadStaveParamsTrBuf();
    EXPECT_STREQ(base.GetText(), "CLocExc_BadStaveParamsTrBuf");
}

TEST(StaveParams, SetUpFromTheStaff)
{
    StaffEntry e = SlopedEntry();
    PageBitmapInfo page;
    DescribePage(page, 1000, 1000);
    StaveParams p;
    SetUpStaveParams(p, &e, &page, 10, 12, 33);
    EXPECT_EQ(p.valid, 1);
    EXPECT_EQ(p.staffHeight, 40);
    EXPECT_EQ(p.beamThickness.mean, 4); // h1 4, g 5, f 2
    EXPECT_EQ(p.beamThickness.weight, 1);
    EXPECT_DOUBLE_EQ(p.topLineSlope, 72.0 / 800.0);
    EXPECT_EQ(p.lineInkMedian, 33);
    EXPECT_EQ(StaveStartPoint(p).x, 100);
    EXPECT_EQ(StaveStartPoint(p).y, 200);

    AddFlaggedHeadWidth(p, 13);
    EXPECT_EQ(p.flaggedHeadWidth.count, 2);
    EXPECT_EQ(p.flaggedHeadWidth.sum, 23);
    EXPECT_EQ(p.flaggedHeadWidth.mean, 12);
    // A width over half as much again as the mean, or a third under it, is
    // no head's.
    AddFlaggedHeadWidth(p, 7);
    AddFlaggedHeadWidth(p, 19);
    EXPECT_EQ(p.flaggedHeadWidth.count, 2);
    EXPECT_EQ(p.flaggedHeadWidth.mean, 12);
    AddFlaggedHeadWidth(p, 8);
    EXPECT_EQ(p.flaggedHeadWidth.count, 3);

    AddBeamSample(p, 8, 3); // weight 1
    EXPECT_EQ(p.beamThickness.weight, 2);
    EXPECT_EQ(p.beamThickness.sum, 12);
    AddBeamSample(p, 8, 0); // weight 4
    EXPECT_EQ(p.beamThickness.weight, 6);
    EXPECT_EQ(p.beamThickness.sum, 44);
    EXPECT_EQ(p.beamThickness.mean, 7); // (3 + 44) / 6
    AddBeamSample(p, 8, 4);
    EXPECT_EQ(p.beamThickness.weight, 6);

    EXPECT_EQ(LineThicknessRatio(p), 40); // 1000 x 2 / 50
    EXPECT_TRUE(HasThinLines(p));
    EXPECT_EQ(MinBeamRun(p), 4); // max((40 + 8) / 16, 1, (7 + 1) / 2)

    IntRect r{-5, 2000, 1500, -1};
    ClampRectInsidePage(p, r);
    EXPECT_EQ(r, (IntRect{0, 999, 999, 0}));

    ResetStaveParams(p);
    EXPECT_EQ(p.valid, 0);
    EXPECT_EQ(p.staffHeight, 40);
    EXPECT_THROW(StaveStartPoint(p), CLocExc_BadStaveParamsCut);
}

TEST(StaveParams, ThreeLinesOrFewerWidenByThePageSpacing)
{
    StaffEntry e = SlopedEntry(1);
    e.breakpointCount = 1;
    PageBitmapInfo page;
    DescribePage(page, 1000, 1000);
    StaveParams p;
    EXPECT_THROW(SetUpStaveParams(p, &e, &page, 10, 12, 0), CLocExc_BadStaveParamsCut);
    EXPECT_EQ(p.valid, 1);
    EXPECT_EQ(p.staffHeight, 20);
}

TEST(FuzzyScore, MembershipAndWeightedScore)
{
    FuzzyRule rules[3] = {
        {1, 0, 10, 4, 6, 4, 0},  // on plateauLow: 1
        {3, 0, 10, 4, 6, 8, 0},  // falling edge: (10 - 8) / 4 = 0.5
        {},
    };
    EXPECT_DOUBLE_EQ(FuzzyScore(rules, 3), (1 * 1.0 + 3 * 0.5) / 4);
    EXPECT_DOUBLE_EQ(rules[0].membership, 1.0);
    EXPECT_DOUBLE_EQ(rules[2].value, rules[2].membership);
    FuzzyRule steep[2] = {{1, 4, 10, 4, 6, 4.0 - 1e-9, 0}, {}};
    EXPECT_DOUBLE_EQ(FuzzyScore(steep, 2), 0);
    FuzzyRule edge[2] = {{1, 4, 10, 4.000001, 6, 4.0, 0}, {}};
    EXPECT_DOUBLE_EQ(FuzzyScore(edge, 2), 0.5);
    FuzzyRule single[1] = {{}};
    EXPECT_DOUBLE_EQ(FuzzyScore(single, 1), 0);
}

TEST(StaffTable, DamagedEntriesAreReadWithinTheirBounds)
{
    // Entries come from the finders; a damaged one must still not be read
    // outside its nine breakpoints nor divide by zero.
    StaffEntry e = SlopedEntry();
    e.breakpointCount = 0;
    StaveBreakpoint record;
    record.x = 2000;
    EXPECT_EQ(StaffEntryLinesAtX(record, e), 0);
    EXPECT_EQ(record.x, 100);
    e.breakpointCount = 40;
    record.x = 2000;
    EXPECT_EQ(StaffEntryLinesAtX(record, e), 0);
    EXPECT_EQ(record.x, 900);

    StaffEntry flat = SlopedEntry();
    flat.lineSpacing = 0;
    PageBitmapInfo page;
    DescribePage(page, 1000, 1000);
    StaveParams p;
    SetUpStaveParams(p, &flat, &page, 10, 12, 0);
    EXPECT_EQ(LineThicknessRatio(p), 0);
}
