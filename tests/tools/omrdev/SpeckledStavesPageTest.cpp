#include "Recognition/PageContext.h"

#include "Image/ImageRotate.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/SpeckledStaves.h"
#include "TiffPage.h"
#include "TurnedTruth.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace qv;

TEST(SpeckledStavesPage, StavesWhoseLinesAScanLeftAsSpecksAreReadFromTheSpecks)
{
    // The first system of a scan-like 300 dpi page by Verovio (s01012 p1):
    // two staves of a small staff's spacing whose lines, 0.9 px thick, the
    // bilevel page kept on a fifth of their columns, in specks. The finder
    // chained beams and a line of text into one staff of spacing 39, and
    // the page read no note right. The specks' rows give both staves, each
    // line where the page's truth has it (a row's middle, r + 0.5, within a
    // pixel at both ends).
    TiffPage tiff;
    std::string error;
    ASSERT_TRUE(ReadTiffPage(OMRDEV_PAGES_DIR + "/two-staves-lines-left-as-specks-verovio-300dpi-scan-g4.tif", 0, tiff,
                             error))
        << error;
    PageContext ctx;
    ASSERT_TRUE(ctx.SetPage(tiff.width, tiff.height, tiff.xPixelsPerMetre, tiff.yPixelsPerMetre, tiff.bits));
    ASSERT_EQ(ctx.FindStaves(), PageContext::StaveResult::Found);
    ASSERT_EQ(ctx.staffTable->staffCount, 2);
    // The truth's lines at the staves' ends, in the page's rows.
    struct Truth {
        double left, right;
        double atLeft[5], atRight[5];
        double Y(int j, int x) const { return atLeft[j] + (atRight[j] - atLeft[j]) * (x - left) / (right - left); }
    };
    const Truth truth[2] = {
        {149.65, 2397.43, {76.96, 89.72, 102.46, 115.22, 127.98}, {59.30, 72.06, 84.81, 97.57, 110.33}},
        {150.86, 2398.65, {231.80, 244.55, 257.31, 270.07, 282.82}, {214.15, 226.90, 239.66, 252.42, 265.17}},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const StaffEntry& staff = ctx.staffTable->entries[i];
        EXPECT_NEAR(staff.left, truth[i].left, 13);
        EXPECT_NEAR(staff.right, truth[i].right, 13);
        EXPECT_NEAR(staff.lineSpacing, 13, 1);
        for (int k = 0; k < staff.breakpointCount; ++k) {
            const StaveBreakpoint& b = staff.breakpoints[k];
            ASSERT_EQ(b.lineCount, 5);
            for (int j = 0; j < 5; ++j)
                EXPECT_NEAR(b.lineY[j] + 0.5, truth[i].Y(j, b.x), 1.0) << "line " << j << " at " << b.x;
        }
    }

    // As the recogniser reads it, the page is turned level by the staves'
    // slant (0.45 degrees) and read again, both staves whole.
    ASSERT_TRUE(ctx.SetPage(tiff.width, tiff.height, tiff.xPixelsPerMetre, tiff.yPixelsPerMetre, std::move(tiff.bits)));
    ASSERT_EQ(ctx.FindStavesDeskewed(), PageContext::StaveResult::Found);
    EXPECT_NEAR(ctx.deskewDegrees, 0.45, 0.05);
    ASSERT_EQ(ctx.staffTable->staffCount, 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(ctx.staffTable->entries[i].breakpoints[0].lineCount, 5) << i;
}

namespace {

PageContext::StaveResult ReadStavesOfSpeckledPage(const std::string& name, PageContext& ctx)
{
    TiffPage tiff;
    std::string error;
    if (!ReadTiffPage(OMRDEV_PAGES_DIR + "/" + name, 0, tiff, error)) {
        ADD_FAILURE() << error;
        return PageContext::StaveResult::Failed;
    }
    if (!ctx.SetPage(tiff.width, tiff.height, tiff.xPixelsPerMetre, tiff.yPixelsPerMetre, std::move(tiff.bits)))
        return PageContext::StaveResult::Failed;
    return ctx.FindStavesDeskewed();
}

// A staff of the page's truth: its ends' columns and its lines' rows there.
struct TruthStaffLines {
    double left, right;
    double atLeft[5], atRight[5];
};

// Every line of the staff read within a pixel of the truth's, at each of its
// breakpoints, the truth moved where the page's turn put it.
void ExpectStaffOnTruthLines(const PageContext& ctx, const StaffEntry& staff, const TruthStaffLines& t)
{
    const ShearTurn turn(ctx.deskewDegrees, ctx.info.width, ctx.info.height);
    for (int k = 0; k < staff.breakpointCount; ++k) {
        const StaveBreakpoint& b = staff.breakpoints[k];
        ASSERT_EQ(b.lineCount, 5);
        for (int j = 0; j < 5; ++j) {
            const double slope = (t.atRight[j] - t.atLeft[j]) / (t.right - t.left);
            const double y = omrdev_test::TurnedLineY(turn, t.atLeft[j] - slope * t.left, slope, b.x);
            EXPECT_NEAR(b.lineY[j] + 0.5, y, 1.0) << "line " << j << " at " << b.x;
        }
    }
}

} // namespace

TEST(SpeckledStavesPage, AStaffOfASlantedScanWhoseLinePiecesDidNotChainIsReadFromItsSpecks)
{
    // The top of a scan-like 200 dpi page by Verovio (f-23a), slanted a
    // third of a degree and read level: the line pieces of its second,
    // short staff (a fifth of the page wide) chained into none, though its
    // lines are whole; the specks' rows show it, and the copy with them
    // drawn gives it, each line within a pixel of the page's truth.
    PageContext ctx;
    ASSERT_EQ(ReadStavesOfSpeckledPage("short-staff-of-a-slanted-scan-verovio-200dpi-scan-g4.tif", ctx),
              PageContext::StaveResult::Found);
    EXPECT_EQ(ctx.deskewDegrees, 0);
    ASSERT_EQ(ctx.staffTable->staffCount, 2);
    const TruthStaffLines truth{
        73.97, 531.02, {301.03, 315.21, 329.38, 343.56, 357.74}, {298.52, 312.70, 326.87, 341.05, 355.22}};
    const StaffEntry& staff = ctx.staffTable->entries[1];
    EXPECT_NEAR(staff.left, truth.left, 14);
    EXPECT_NEAR(staff.right, truth.right, 14);
    ExpectStaffOnTruthLines(ctx, staff, truth);
}

TEST(SpeckledStavesPage, APageKeptLevelOverItsTurnedReadingIsGivenBackBitForBit)
{
    // The second system of a choir page by Verovio (s01003 p3, 200 dpi
    // scan-like), four staves whose lines are specks: the vote turns it, but
    // turned it holds fewer whole staves, so its level reading is kept. The
    // level page stands aside while the turned one is read; given back, it
    // is the page as it was, every bit, for the passes that read it next.
    TiffPage tiff;
    std::string error;
    ASSERT_TRUE(
        ReadTiffPage(OMRDEV_PAGES_DIR + "/choir-clefs-tails-parted-verovio-200dpi-scan-g4.tif", 0, tiff, error))
        << error;
    PageContext ctx;
    ASSERT_TRUE(ctx.SetPage(tiff.width, tiff.height, tiff.xPixelsPerMetre, tiff.yPixelsPerMetre, std::move(tiff.bits)));
    const std::vector<uint8_t> level = ctx.bits;
    ASSERT_EQ(ctx.FindStavesDeskewed(), PageContext::StaveResult::Found);
    ASSERT_EQ(ctx.deskewDegrees, 0);
    EXPECT_EQ(ctx.staffTable->staffCount, 4);
    EXPECT_TRUE(ctx.bits == level);
}

TEST(SpeckledStavesPage, WhatTheSpecksAddBesideTheStavesFoundIsAStaffOfThePage)
{
    // Beside the staves the line pieces gave, the specks' rows add only a
    // staff of the page's: on a turned scan (Verovio, 300 dpi, 0.66
    // degrees) the two upper staves the pieces missed; over a slanted
    // LilyPond staff, none for the row of chord diagrams above it, whose
    // five frets a space apart the specks take for a staff where the
    // diagrams stand (blank between them).
    struct Case {
        const char* page;
        int staves;
        bool turned;
    };
    for (const Case& c : {Case{"two-staves-missed-on-a-turned-scan-verovio-300dpi-scan-g4.tif", 3, true},
                          Case{"chord-diagrams-over-a-slanted-staff-lilypond-300dpi-scan-g4.tif", 1, false}}) {
        SCOPED_TRACE(c.page);
        PageContext ctx;
        ASSERT_EQ(ReadStavesOfSpeckledPage(c.page, ctx), PageContext::StaveResult::Found);
        EXPECT_EQ(ctx.deskewDegrees != 0, c.turned);
        ASSERT_EQ(ctx.staffTable->staffCount, c.staves);
        for (int i = 0; i < c.staves; ++i) {
            const StaffEntry& staff = ctx.staffTable->entries[i];
            EXPECT_NEAR(staff.lineSpacing, 21, 1) << i;
            for (int k = 0; k < staff.breakpointCount; ++k)
                EXPECT_EQ(staff.breakpoints[k].lineCount, 5) << i;
        }
    }
}

TEST(SpeckledStavesPage, AStaffTheSpecksAddStartsWhereItsLinesStartNotAtTheNameBesideIt)
{
    // The turned Verovio scan whole (its staves only): the specks that end
    // the indented first staff on the left lie on the strokes of its part's
    // name, two spaces before its lines begin. Drawn from there, the staff
    // started left of its lines, and its clef and time signature, looked
    // for at its start, were not read (and a whole-note chord stood before
    // the bar's first note). Its lines begin at 474 as on the clean page.
    PageContext ctx;
    ASSERT_EQ(ReadStavesOfSpeckledPage("indented-staff-beside-a-part-name-verovio-300dpi-scan-g4.tif", ctx),
              PageContext::StaveResult::Found);
    ASSERT_EQ(ctx.staffTable->staffCount, 3);
    EXPECT_NEAR(ctx.staffTable->entries[0].left, 474, 4);
    EXPECT_NEAR(ctx.staffTable->entries[0].right, 2350, 4);
    EXPECT_NEAR(ctx.staffTable->entries[1].left, 109, 4);
}

TEST(SpeckledStavesPage, LinesDrawnBesideTheStavesFoundDoNotCostAStaffTheyHad)
{
    // A 400 dpi scan slanted 0.66 degrees, three staves, the last short:
    // turned level, the finder chains only the short staff, and the specks
    // show the two long ones beside it. The copy with those two drawn read
    // them and lost the short one, and that reading of two staves, taken
    // for holding more than one, then won over the level page's three.
    PageContext ctx;
    ASSERT_EQ(ReadStavesOfSpeckledPage("short-staff-lost-when-turned-verovio-400dpi-scan-g4.tif", ctx),
              PageContext::StaveResult::Found);
    ASSERT_EQ(ctx.staffTable->staffCount, 3);
    // Every staff keeps its five lines, its top line at its left end where
    // the level page has it (column, row), or where the turn put it: the
    // turned reading wins only with the short staff kept (and the two long
    // ones run on to their last barlines, which the scan left standing
    // where their lines' ends were lost).
    const double lefts[] = {610, 138, 142}, tops[] = {208, 561, 909};
    std::optional<ShearTurn> turn;
    if (ctx.deskewDegrees != 0)
        turn.emplace(ctx.deskewDegrees, ctx.info.width, ctx.info.height);
    for (int i = 0; i < 3; ++i) {
        const StaffEntry& staff = ctx.staffTable->entries[i];
        ASSERT_GT(staff.breakpointCount, 0) << i;
        EXPECT_EQ(staff.breakpoints[0].lineCount, 5) << i;
        const double top = turn ? omrdev_test::TurnedPoint(*turn, lefts[i], tops[i]).second : tops[i];
        EXPECT_NEAR(staff.breakpoints[0].lineY[0], top, 14) << i;
    }
}

TEST(SpeckledStavesPage, AChoirPageReadFromItsSpecksIsTurnedByTheSlantTheSpecksShow)
{
    // A scan-like 300 dpi choir page by Verovio (s01003 p3), slanted 1.18
    // degrees, two systems of four staves whose lines are specks. Read level
    // from the copy with the specks' lines drawn, the finder's staves voted
    // a slant of one row in 59 to 66 columns, where the specks' rows show
    // one in 49, and the page turned short of its slant (0.87 to 0.97
    // degrees) read its notes off their lines. It is turned by the specks'
    // slant, its eight staves whole.
    PageContext ctx;
    ASSERT_EQ(ReadStavesOfSpeckledPage("choir-lines-left-as-specks-verovio-300dpi-scan-g4.tif", ctx),
              PageContext::StaveResult::Found);
    EXPECT_NEAR(ctx.deskewDegrees, -1.18, 0.03);
    ASSERT_EQ(ctx.staffTable->staffCount, 8);
    for (int i = 0; i < 8; ++i) {
        const StaffEntry& staff = ctx.staffTable->entries[i];
        EXPECT_NEAR(staff.lineSpacing, 18, 1) << i;
        for (int k = 0; k < staff.breakpointCount; ++k)
            EXPECT_EQ(staff.breakpoints[k].lineCount, 5) << i;
    }
}

TEST(SpeckledStavesPage, AStaffIsReadOnItsOwnLinesNotOnARowOfInkASpaceBeyondThem)
{
    // Scan-like 300 dpi pages by Verovio, slanted, whose lines the bilevel
    // page kept as specks. Beside a staff's faint outer line, a row of other
    // ink a space beyond it showed as many specks: ledger lines over the
    // upper staff of a piano system (s01012 p1, read as the recogniser reads
    // it, at the image library's 11,700 pixels per metre), chord names and
    // a tempo mark over a voice's first staff (s01007 p1). The specks' rows
    // took the staff a line off, over a stretch of the page where that row
    // is inked: the piano system's upper staff was then lost and its lower
    // one read as a system of its own; the voice's staff was read a line
    // high. Every staff is read on its own lines, each within a pixel of
    // the page's truth (moved where the page's turn put it).
    struct Case {
        const char* page;
        int pixelsPerMetre; // 0: the file's own
        std::vector<TruthStaffLines> staves;
        int systems;
    };
    const Case cases[] = {
        {"speckled-piano-staff-under-ledger-lines-verovio-300dpi-scan-g4.tif",
         11700,
         {{138.93, 2400.39, {116.78, 129.54, 142.29, 155.05, 167.80}, {99.02, 111.78, 124.53, 137.29, 150.04}},
          {140.04, 2401.50, {257.10, 269.86, 282.61, 295.37, 308.11}, {239.34, 252.10, 264.85, 277.61, 290.36}},
          {142.03, 2403.57, {511.65, 524.41, 537.16, 549.92, 562.68}, {493.89, 506.65, 519.40, 532.16, 544.92}},
          {143.14, 2404.67, {651.96, 664.72, 677.47, 690.23, 702.99}, {634.20, 646.96, 659.71, 672.47, 685.23}}},
         2},
        {"speckled-staff-under-chord-names-verovio-300dpi-scan-g4.tif",
         0,
         {{190.43, 2436.36, {73.31, 86.06, 98.82, 111.57, 124.32}, {112.34, 125.09, 137.85, 150.61, 163.35}},
          {145.68, 2432.44, {307.14, 319.90, 332.65, 345.40, 358.16}, {346.88, 359.64, 372.39, 385.14, 397.90}}},
         2},
    };
    auto check = [](const Case& c) {
        TiffPage tiff;
        std::string error;
        ASSERT_TRUE(ReadTiffPage(OMRDEV_PAGES_DIR + "/" + c.page, 0, tiff, error)) << error;
        const int xPerMetre = c.pixelsPerMetre != 0 ? c.pixelsPerMetre : tiff.xPixelsPerMetre;
        const int yPerMetre = c.pixelsPerMetre != 0 ? c.pixelsPerMetre : tiff.yPixelsPerMetre;
        PageContext ctx;
        ASSERT_TRUE(ctx.SetPage(tiff.width, tiff.height, xPerMetre, yPerMetre, std::move(tiff.bits)));
        ASSERT_EQ(ctx.FindStavesDeskewed(), PageContext::StaveResult::Found);
        ASSERT_NE(ctx.deskewDegrees, 0);
        ASSERT_EQ(ctx.staffTable->staffCount, int(c.staves.size()));
        int systems = 0;
        for (int first = 0; first < ctx.staffTable->staffCount; first = LastStaffOfSystem(*ctx.staffTable, first) + 1)
            ++systems;
        EXPECT_EQ(systems, c.systems);
        for (std::size_t i = 0; i < c.staves.size(); ++i) {
            SCOPED_TRACE("staff " + std::to_string(i));
            ExpectStaffOnTruthLines(ctx, ctx.staffTable->entries[i], c.staves[i]);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        check(c);
    }
}

TEST(SpeckledStavesPage, AShortStaffOfSparseSpecksIsReadOnItsLinesWhicheverWayTheTurnRounds)
{
    // The short last system of a scan-like 300 dpi piano page by Verovio
    // (s01012 p1, slanted 0.45 degrees), a third of the page wide, whose
    // lines the bilevel page kept as sparse specks; under the upper staff,
    // a row of ledger lines a space below its bottom line. The specks of
    // the faint top line reached along no more of the staff than the ledger
    // lines did, and the staff was read a line low: on the whole page when
    // it was turned level by 0.4476 degrees (the slant its specks show)
    // rather than 0.4407 (the drawn lines' vote), on this cut of it at
    // either turn. Both staves are read on their own lines at both turns,
    // within a pixel of the page's truth (moved where the turn put it).
    TiffPage tiff;
    std::string error;
    ASSERT_TRUE(ReadTiffPage(OMRDEV_PAGES_DIR + "/speckled-short-last-system-of-a-piano-page-verovio-300dpi-scan-g4.tif",
                             0, tiff, error))
        << error;
    PageContext page;
    ASSERT_TRUE(page.SetPage(tiff.width, tiff.height, tiff.xPixelsPerMetre, tiff.yPixelsPerMetre, std::move(tiff.bits)));
    const TruthStaffLines truth[2] = {
        {144.86, 1025.93, {111.79, 124.55, 137.31, 150.06, 162.82}, {104.87, 117.63, 130.39, 143.14, 155.90}},
        {145.97, 1027.03, {252.10, 264.86, 277.62, 290.37, 303.13}, {245.19, 257.95, 270.71, 283.46, 296.21}},
    };
    for (const double degrees : {0.4407, 0.4476}) {
        SCOPED_TRACE(testing::Message() << "turned by " << degrees);
        std::vector<uint8_t> bits = page.bits;
        ShearRotateRows(bits.data(), page.info.width, page.info.height, 1, degrees);
        CRunImage image(&page.info, &page.sixthInch, &page.pageUnit);
        ASSERT_TRUE(image.Create(bits.data()));
        const ShearTurn turn(degrees, page.info.width, page.info.height);
        const std::vector<SpeckledStaff> staves = FindSpeckledStaves(image, page.dpi, &turn);
        ASSERT_EQ(staves.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(testing::Message() << "staff " << i);
            const TruthStaffLines& t = truth[i];
            for (const int x : {staves[i].left, (staves[i].left + staves[i].right) / 2, staves[i].right})
                for (int j = 0; j < 5; ++j) {
                    const double slope = (t.atRight[j] - t.atLeft[j]) / (t.right - t.left);
                    const double y = omrdev_test::TurnedLineY(turn, t.atLeft[j] - slope * t.left, slope, x);
                    EXPECT_NEAR(staves[i].Y(j, x) + 0.5, y, 1.0) << "line " << j << " at " << x;
                }
        }
    }
}

TEST(SpeckledStavesPage, AStaffEndsWithTheStaffItsSystemBarlineJoinsItTo)
{
    // Three piano systems of a scan-like 300 dpi page by Verovio (s01012
    // p1), slanted 0.45 degrees, read as the recogniser reads it: the
    // specks of the first system's upper staff thinned out under its clef
    // and key, and those of the last, short system's lower staff before its
    // last two bars. Too few strokes cross either stretch for the page's
    // ends to be taken: the upper staff was read from its first notes and
    // stood as a system of its own, the lower staff lost two bars. The line
    // that opens the system and the closing barline run down through both
    // staves, and each staff ends where its system does.
    TiffPage tiff;
    std::string error;
    ASSERT_TRUE(ReadTiffPage(OMRDEV_PAGES_DIR + "/speckled-staves-ending-at-their-system-barlines-verovio-300dpi-scan-g4.tif",
                             0, tiff, error))
        << error;
    PageContext ctx;
    ASSERT_TRUE(ctx.SetPage(tiff.width, tiff.height, 11700, 11700, std::move(tiff.bits)));
    ASSERT_EQ(ctx.FindStavesDeskewed(), PageContext::StaveResult::Found);
    ASSERT_NE(ctx.deskewDegrees, 0);
    // The truth's middle line at each staff's ends.
    struct Ends {
        double left, yLeft, right, yRight;
    };
    const Ends truth[] = {
        {138.93, 142.29, 2400.39, 124.53}, {140.04, 282.61, 2401.50, 264.85},  {142.03, 537.16, 2403.57, 519.40},
        {143.14, 677.47, 2404.67, 659.71}, {144.86, 897.31, 1025.93, 890.39}, {145.97, 1037.62, 1027.03, 1030.71},
    };
    ASSERT_EQ(ctx.staffTable->staffCount, 6);
    int systems = 0;
    for (int first = 0; first < ctx.staffTable->staffCount; first = LastStaffOfSystem(*ctx.staffTable, first) + 1)
        ++systems;
    EXPECT_EQ(systems, 3);
    const ShearTurn turn(ctx.deskewDegrees, ctx.info.width, ctx.info.height);
    for (int i = 0; i < 6; ++i) {
        const StaffEntry& staff = ctx.staffTable->entries[i];
        const double left = omrdev_test::TurnedPoint(turn, truth[i].left, truth[i].yLeft).first;
        const double right = omrdev_test::TurnedPoint(turn, truth[i].right, truth[i].yRight).first;
        EXPECT_NEAR(staff.left, left, 13) << "staff " << i;
        EXPECT_NEAR(staff.right, right, 13) << "staff " << i;
    }
}

TEST(SpeckledStavesPage, AStaffWithNoLineLeftBetweenTwoIsReadFromItsBarlines)
{
    // The top of a scan-like 400 dpi lead sheet by Verovio (s01007 p1,
    // rows 100-1800, columns 0-2100), slanted a degree, one staff a system:
    // the scan left the third staff's lines no speck at all, only its clef,
    // key, notes and barlines, and the staves read from the specks of the
    // others left a gap as wide as two there. The barlines give it; each of
    // its lines lies within a pixel of the page's truth (moved where the
    // page's turn put it), and the staves above and below stay as read.
    PageContext ctx;
    ASSERT_EQ(ReadStavesOfSpeckledPage("staff-with-no-line-left-between-two-verovio-400dpi-scan-g4.tif", ctx),
              PageContext::StaveResult::Found);
    ASSERT_NE(ctx.deskewDegrees, 0);
    ASSERT_EQ(ctx.staffTable->staffCount, 5);
    // The page's truth, rows 100 higher in the crop.
    const TruthStaffLines truth{188.08,
                                3237.47,
                                {785.35, 802.36, 819.36, 836.36, 853.37},
                                {838.34, 855.35, 872.36, 889.35, 906.36}};
    const StaffEntry& staff = ctx.staffTable->entries[2];
    ASSERT_GT(staff.breakpointCount, 0);
    EXPECT_LT(staff.left, 550);
    EXPECT_GT(staff.right, 2000);
    ExpectStaffOnTruthLines(ctx, staff, truth);
    for (int i : {1, 3})
        EXPECT_EQ(ctx.staffTable->entries[i].breakpoints[0].lineCount, 5) << i;
}

TEST(SpeckledStavesPage, AShortStaffReadFromItsMarksTakesTheSlantOfItsBarlineAndStems)
{
    // The top of a scan-like 400 dpi page by Verovio (f-24c, the rest of the
    // page left white): one short staff whose lines the scan took away, a
    // part's name before it, turned 1.74 degrees for a slant of 1.11 from
    // the page's runs. Its rows, read from the marks the lines left on its
    // barline and stems, first took a space of 17.5 for 17 and the name's
    // slant, and ran 4.8 pixels off the truth; then, fitted to the marks by
    // the strokes' ends too (a row inside the lines), a space of 16.83 and
    // half the slant the turn left, 1.3 pixels off near the staff's left
    // end. They lie within 1.2 pixels of it over the staff's width (on the
    // whole page, whose breakpoints fall on other columns, within one).
    PageContext ctx;
    ASSERT_EQ(ReadStavesOfSpeckledPage("short-staff-read-from-marks-verovio-400dpi-scan-g4.tif", ctx),
              PageContext::StaveResult::Found);
    ASSERT_EQ(ctx.staffTable->staffCount, 1);
    ASSERT_NE(ctx.deskewDegrees, 0);
    const TruthStaffLines t{
        340.18, 662.35, {161.22, 178.23, 195.24, 212.24, 229.25}, {155.0, 172.01, 189.01, 206.02, 223.03}};
    const ShearTurn turn(ctx.deskewDegrees, ctx.info.width, ctx.info.height);
    const double left = omrdev_test::TurnedPoint(turn, t.left, t.atLeft[2]).first;
    const double right = omrdev_test::TurnedPoint(turn, t.right, t.atRight[2]).first;
    const StaffEntry& staff = ctx.staffTable->entries[0];
    int read = 0;
    for (int k = 0; k < staff.breakpointCount; ++k) {
        const StaveBreakpoint& b = staff.breakpoints[k];
        if (b.x < left || b.x > right)
            continue;
        ++read;
        ASSERT_EQ(b.lineCount, 5);
        for (int j = 0; j < 5; ++j) {
            const double slope = (t.atRight[j] - t.atLeft[j]) / (t.right - t.left);
            const double y = omrdev_test::TurnedLineY(turn, t.atLeft[j] - slope * t.left, slope, b.x);
            EXPECT_NEAR(b.lineY[j] + 0.5, y, 1.2) << "line " << j << " at " << b.x;
        }
    }
    EXPECT_GE(read, 3);
}
