#include "Recognition/PageContext.h"
#include "Recognition/PageAnalysis/BarlinePass.h"
#include "Recognition/PageAnalysis/RecognitionMessages.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "LocatedPage.h"
#include "TiffPage.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace qv;

namespace {

// Writes a one-page TIFF, black where ink(x, y) is true.
void WriteTiff(const std::string& path, int width, int height, const std::function<bool(int, int)>& ink,
               uint16_t photometric = PHOTOMETRIC_MINISWHITE, uint16_t bits = 1, float dpi = 300)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, bits == 1 ? COMPRESSION_CCITTFAX4 : COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, dpi);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, dpi);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
    std::vector<uint8_t> row(std::size_t(bits == 1 ? (width + 7) / 8 : width));
    for (int y = 0; y < height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < width; ++x) {
            const bool black = ink(x, y);
            if (bits == 1) {
                const bool one = photometric == PHOTOMETRIC_MINISWHITE ? black : !black;
                if (one)
                    row[std::size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            } else {
                row[std::size_t(x)] = black ? 0 : 255;
            }
        }
        TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    }
    TIFFClose(tif);
}

bool StaffInk(int x, int y)
{
    if (x < 100 || x >= 1100)
        return false;
    for (int top : {100, 400})
        for (int j = 0; j < 5; ++j)
            if (y >= top + 20 * j && y < top + 20 * j + 3)
                return true;
    return x == 300 && y > 50 && y < 650; // a stroke across both staves
}

} // namespace

TEST(PageContext, FindsTheStavesOfATiffPage)
{
    QTemporaryDir dir;
    for (uint16_t photometric : {PHOTOMETRIC_MINISWHITE, PHOTOMETRIC_MINISBLACK}) {
        const std::string path = (dir.path() + "/page.tif").toStdString();
        WriteTiff(path, 1203, 700, StaffInk, photometric, 1, 200);
        TiffPage tiff;
        std::string error;
        ASSERT_TRUE(ReadTiffPage(path, 0, tiff, error)) << error;
        PageContext ctx;
        ASSERT_TRUE(ctx.SetPage(tiff.width, tiff.height, tiff.xPixelsPerMetre, tiff.yPixelsPerMetre,
                                std::move(tiff.bits)));
        EXPECT_EQ(ctx.dpi, 200);
        EXPECT_EQ(ctx.pageUnit, 3);
        EXPECT_EQ(ctx.sixthInch, 33);
        ASSERT_EQ(ctx.FindStaves(), PageContext::StaveResult::Found);
        ASSERT_EQ(ctx.staffTable->staffCount, 2);
        EXPECT_EQ(ctx.staffTable->entries[1].breakpoints[4].lineY[0], 401);
        // Padding bits past the width are white: row counts hold only the page's ink.
        EXPECT_EQ(ctx.runImage.RowRecord(101)[2], 1000);
        EXPECT_EQ(ctx.onStaffBarlines->lists[0].Count(), 0);
        ASSERT_TRUE(ctx.AllocateWorkBuffers());
        ctx.SelectStaffWindow(3);
        EXPECT_EQ(ctx.workBuffers[10], ctx.workBuffers[8] + 3 * 1024);
    }
}

TEST(PageContext, SlantedStavesAreTurnedLevelAndFoundAgain)
{
    // Two staves at 300 dpi falling 35 pixels over 2000 columns (1 degree).
    const int width = 2400, height = 1400;
    PageBitmapInfo info;
    ASSERT_TRUE(DescribePage(info, width, height));
    std::vector<uint8_t> bits(info.imageBytes, 0xFF);
    auto ink = [&](int x, int y) { // y from the top; rows are stored bottom-up, a 0 bit black
        bits[std::size_t(height - 1 - y) * info.bytesPerRow + std::size_t(x / 8)] &= uint8_t(~(0x80 >> (x % 8)));
    };
    for (int x = 200; x < 2200; ++x) {
        const int drop = (x - 200) * 35 / 2000;
        for (int top : {400, 800})
            for (int j = 0; j < 5; ++j)
                for (int t = 0; t < 3; ++t)
                    ink(x, top + drop + 20 * j + t);
    }
    PageContext ctx;
    ASSERT_TRUE(ctx.SetPage(width, height, 0, 0, bits));
    ASSERT_EQ(ctx.FindStaves(), PageContext::StaveResult::Found);
    // The line's rows at the end breakpoints come from a straight line fitted
    // through its pieces, so the drift is the line's own 34 pixels.
    EXPECT_EQ(ctx.staffTable->entries[0].topLineDrift, 34);
    EXPECT_EQ(ctx.staffTable->skew, 59); // (1999 + 17) / 34
    EXPECT_EQ(ctx.deskewDegrees, 0);

    ASSERT_EQ(ctx.FindStavesDeskewed(), PageContext::StaveResult::Found);
    EXPECT_NEAR(ctx.deskewDegrees, -0.9710, 0.0001); // -atan(1 / 59): counter-clockwise, the right ends rise
    ASSERT_EQ(ctx.staffTable->staffCount, 2);
    for (int i = 0; i < 2; ++i) {
        const StaffEntry& e = ctx.staffTable->entries[i];
        EXPECT_LE(std::abs(e.topLineDrift), 3) << i;
        // The middle of the page stays where it was.
        EXPECT_NEAR(e.breakpoints[e.breakpointCount / 2].lineY[0], 401 + 400 * i + 17, 1) << i;
    }
    EXPECT_EQ(ctx.staffTable->skew, 0);

    // A level page is analysed once, as it is.
    std::vector<uint8_t> level(info.imageBytes, 0xFF);
    bits.swap(level);
    for (int x = 200; x < 2200; ++x)
        for (int j = 0; j < 5; ++j)
            for (int t = 0; t < 3; ++t)
                ink(x, 600 + 20 * j + t);
    ASSERT_TRUE(ctx.SetPage(width, height, 0, 0, bits));
    ASSERT_EQ(ctx.FindStavesDeskewed(), PageContext::StaveResult::Found);
    EXPECT_EQ(ctx.deskewDegrees, 0);
    EXPECT_EQ(ctx.bits, bits);
}

TEST(PageContext, PagesWithoutStavesAreNotRecognised)
{
    PageContext ctx;
    PageBitmapInfo info;
    DescribePage(info, 800, 600);
    ASSERT_TRUE(ctx.SetPage(800, 600, 0, 0, std::vector<uint8_t>(info.imageBytes, 0xFF)));
    EXPECT_EQ(ctx.dpi, 300);
    EXPECT_EQ(ctx.FindStaves(), PageContext::StaveResult::NoStaves);
    EXPECT_FALSE(ctx.SetPage(800, 600, 0, 0, std::vector<uint8_t>(10, 0xFF)));
    EXPECT_FALSE(ctx.SetPage(40000, 600, 0, 0, {}));
}

// The classifier engine's page is the bitmap turned top-down, a byte a
// pixel: paper (a set bit) 255, ink 0, up to the last pixel of a row whose
// width is no multiple of eight.
TEST(PageContext, TheEnginesGreyPageHoldsEveryPixelOfTheBitmap)
{
    const int height = 37;
    for (const int width : {83, 96}) {
        SCOPED_TRACE(width);
        PageBitmapInfo info;
        ASSERT_TRUE(DescribePage(info, width, height));
        std::vector<uint8_t> bits(info.imageBytes);
        std::mt19937 noise{unsigned(width)};
        for (uint8_t& byte : bits)
            byte = uint8_t(noise());
        PageContext ctx;
        ASSERT_TRUE(ctx.SetPage(width, height, 0, 0, std::move(bits)));
        ASSERT_TRUE(ctx.StartEngine());
        ASSERT_EQ(ctx.engineImage.size(), std::size_t(width) * height);
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t byte = ctx.bits[std::size_t(height - 1 - y) * info.bytesPerRow + std::size_t(x / 8)];
                const uint8_t expected = (byte & (0x80 >> (x % 8))) ? 255 : 0;
                wrong += ctx.engineImage[std::size_t(y) * width + std::size_t(x)] != expected ? 1 : 0;
            }
        EXPECT_EQ(wrong, 0);
    }
}

namespace {

std::vector<std::string> g_pageMessages;

int CapturePageMessage(const char* text, const char* caption, UINT)
{
    g_pageMessages.push_back(std::string(caption) + ": " + text);
    return IDOK;
}

} // namespace

TEST(PageContext, APageOfMoreStavesThanTheTableHoldsWarnsOnceAndKeepsThirtySix)
{
    // Narrow staves, 12 px apart, one every 90 rows: 37 fit on the page.
    for (const int staves : {36, 37}) {
        PageBitmapInfo info;
        DescribePage(info, 1400, 3400);
        std::vector<uint8_t> bits(info.imageBytes, 0xFF);
        for (int k = 0; k < staves; ++k)
            for (int j = 0; j < 5; ++j)
                for (int y = 40 + 90 * k + 12 * j; y < 42 + 90 * k + 12 * j; ++y)
                    for (int x = 100; x < 1300; ++x)
                        bits[std::size_t(info.height - 1 - y) * info.bytesPerRow + std::size_t(x / 8)] &=
                            uint8_t(~(0x80 >> (x % 8)));
        PageContext ctx;
        ASSERT_TRUE(ctx.SetPage(1400, 3400, 11811, 11811, std::move(bits)));
        g_pageMessages.clear();
        const RecognitionMessageHandler previous = SetRecognitionMessageHandler(CapturePageMessage);
        const PageContext::StaveResult found = ctx.FindStaves();
        // Searched again, as a turned page is: still one warning.
        ctx.FindStaves();
        SetRecognitionMessageHandler(previous);
        ASSERT_EQ(found, PageContext::StaveResult::Found) << staves;
        EXPECT_EQ(ctx.staffTable->staffCount, 36) << staves;
        if (staves == 36)
            EXPECT_TRUE(g_pageMessages.empty());
        else
            EXPECT_EQ(g_pageMessages, std::vector<std::string>{"WARNING: This version recognize up to 36 staves on page."});
    }
}

TEST(TiffPage, RefusesWhatIsNotABilevelPage)
{
    QTemporaryDir dir;
    TiffPage page;
    std::string error;
    EXPECT_FALSE(ReadTiffPage((dir.path() + "/missing.tif").toStdString(), 0, page, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);

    const std::string grey = (dir.path() + "/grey.tif").toStdString();
    WriteTiff(grey, 40, 30, StaffInk, PHOTOMETRIC_MINISBLACK, 8);
    EXPECT_FALSE(ReadTiffPage(grey, 0, page, error));
    EXPECT_NE(error.find("not a 1-bit image"), std::string::npos);

    const std::string one = (dir.path() + "/one.tif").toStdString();
    WriteTiff(one, 40, 30, StaffInk);
    EXPECT_FALSE(ReadTiffPage(one, 1, page, error));
    EXPECT_NE(error.find("no page 2"), std::string::npos);

    const std::string damaged = (dir.path() + "/damaged.tif").toStdString();
    WriteTiff(damaged, 400, 300, [](int x, int y) { return (x * 7 + y * 3) % 5 == 0; });
    QFile file(QString::fromStdString(damaged));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.resize(file.size() / 2);
    file.close();
    EXPECT_FALSE(ReadTiffPage(damaged, 0, page, error));
}

namespace {

// Gives the page context a page of the committed test pages.
void SetCommittedPage(PageContext& ctx, const std::string& file)
{
    TiffPage tiff;
    std::string error;
    ASSERT_TRUE(ReadTiffPage(OMRDEV_PAGES_DIR + "/" + file, 0, tiff, error)) << error;
    ASSERT_TRUE(ctx.SetPage(tiff.width, tiff.height, tiff.xPixelsPerMetre, tiff.yPixelsPerMetre,
                            std::move(tiff.bits)));
}

// Reads a committed test page as the recognition does, turned where it
// leans, through the barline pass; it must hold the given staves.
void FindBarlinesOnCommittedPage(PageContext& ctx, const std::string& file, int staves)
{
    ASSERT_NO_FATAL_FAILURE(SetCommittedPage(ctx, file));
    ASSERT_EQ(ctx.FindStavesDeskewed(), PageContext::StaveResult::Found);
    ASSERT_TRUE(ctx.GetBarlines());
    ASSERT_EQ(ctx.staffTable->staffCount, staves);
}

// The staff's cell i (1 the first) stands at x, within 3 px, of the kind.
void ExpectCellAt(const StaveBarlineList& list, int i, int x, int kind)
{
    EXPECT_NEAR(list.cells[i].left, x, 3) << "cell " << i;
    EXPECT_TRUE(list.cells[i].kind & kind) << "cell " << i;
}

} // namespace

TEST(PageContext, TheFeetOfALineOfWordsUnderAStaffAreNoOneLineStaff)
{
    // An engraved page's only staff at 200 dpi and the line of words under
    // it ("1. empty M inval.M M=0 M=5"): the letters' feet chain into a line
    // as long as the staff, with ink above it (the letters), and were read
    // as a percussion line; paper lies on half its columns.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(SetCommittedPage(ctx, "words-feet-under-a-staff-lilypond-200dpi-g4.tif"));
    ASSERT_EQ(ctx.FindStaves(), PageContext::StaveResult::Found);
    ASSERT_EQ(ctx.staffTable->staffCount, 1);
    EXPECT_EQ(ctx.staffTable->entries[0].breakpoints[0].lineCount, 5);
}

TEST(PageContext, ABassStaffWithItsNameOnTheMiddleLineIsOneStaff)
{
    // Four choir staves of an engraved page at 400 dpi, most notes taken out.
    // "Bass" stands on the last staff's middle line and the bracket's lower
    // tip touches it, so that line's pieces lie mostly below it; the staff was
    // found as a staff of two lines above one of three.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(SetCommittedPage(ctx, "choir-bass-name-at-middle-line-400dpi-g4.tif"));
    ASSERT_EQ(ctx.FindStaves(), PageContext::StaveResult::Found);
    ASSERT_EQ(ctx.staffTable->staffCount, 4);
    const StaffEntry& bass = ctx.staffTable->entries[3];
    EXPECT_NEAR(bass.left, 338, 2);
    for (int k = 0; k < bass.breakpointCount; ++k) {
        ASSERT_EQ(bass.breakpoints[k].lineCount, 5) << "bp " << k;
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(bass.breakpoints[k].lineY[j], 882 + 22.75 * j, 1.5) << "bp " << k << " line " << j;
    }
}

namespace {

// Reads a cut of an engraved page holding one piano system and checks that
// its two staves are joined by a brace and by no bracket.
void ExpectOneBracedPianoSystem(const std::string& file)
{
    TiffPage tiff;
    std::string error;
    ASSERT_TRUE(ReadTiffPage(OMRDEV_PAGES_DIR + "/" + file, 0, tiff, error)) << error;
    PageContext ctx;
    ASSERT_TRUE(ctx.SetPage(tiff.width, tiff.height, tiff.xPixelsPerMetre, tiff.yPixelsPerMetre,
                            std::move(tiff.bits)));
    ASSERT_EQ(ctx.FindStavesDeskewed(), PageContext::StaveResult::Found);
    ASSERT_TRUE(ctx.GetBarlines());
    ASSERT_EQ(ctx.staffTable->staffCount, 2);
    const StaffEntry& upper = ctx.staffTable->entries[0];
    const StaffEntry& lower = ctx.staffTable->entries[1];
    EXPECT_EQ(upper.braceFlags, kJoinsStaffBelow);
    EXPECT_EQ(lower.braceFlags, kJoinsStaffAbove);
    EXPECT_EQ(upper.bracketFlags, 0);
    EXPECT_EQ(lower.bracketFlags, 0);
}

} // namespace

TEST(PageContext, APianoBraceAcrossANarrowGapAt400DpiIsNoBracket)
{
    // A piano system of an engraved page at 400 dpi. Across the gap the
    // brace's middle thins out slowly from a wide start, which the fit's
    // tolerance in pixels refused by a fraction: the stroke was then taken
    // for a bracket.
    ExpectOneBracedPianoSystem("piano-brace-narrow-gap-400dpi-g4.tif");
}

TEST(PageContext, ABracketsStrokeThinningOutLikeABracesIsABracketWhereNoBraceStands)
{
    // Three staves of an orchestral page by Verovio, 400 dpi scan-like: a
    // bracket joins the first two, and an outer one, ending at the third,
    // runs past them all. In the gap above the third staff the scan's ragged
    // edges made the outer bracket's stroke thin out with the height as a
    // brace's middle does: the stroke was taken for the brace's, and with no
    // brace end beside the staves the two were joined by nothing.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(
        FindBarlinesOnCommittedPage(ctx, "nested-brackets-ragged-outer-end-verovio-400dpi-scan-g4.tif", 3));
    const int joined[3] = {kJoinsStaffBelow, kJoinsStaffAbove | kJoinsStaffBelow, kJoinsStaffAbove};
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(ctx.staffTable->entries[s].bracketFlags, joined[s]) << "staff " << s;
        EXPECT_EQ(ctx.staffTable->entries[s].braceFlags, 0) << "staff " << s;
    }
}

TEST(PageContext, ABracketJustBeforeTheOpeningLineIsABracketWhereTheLinesAreReadFromIt)
{
    // A choir page by Verovio, 300 dpi scan-like, turned 0.6 degrees: two
    // systems of four staves, each joined by a bracket. Turned level, every
    // staff's lines are read from four columns left of the opening line, so
    // the bracket's right edge lay within a unit of the staves' start; in
    // the gap under the soprano, where the scan broke the opening line, the
    // bracket's stroke was the only one and was taken for the opening line,
    // and the soprano and alto were joined by nothing.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(
        FindBarlinesOnCommittedPage(ctx, "choir-bracket-beside-lines-read-from-it-verovio-300dpi-scan-g4.tif", 8));
    for (int system = 0; system < 2; ++system)
        for (int k = 0; k < 4; ++k) {
            const int s = 4 * system + k;
            const int joined = (k > 0 ? kJoinsStaffAbove : 0) | (k < 3 ? kJoinsStaffBelow : 0);
            EXPECT_EQ(ctx.staffTable->entries[s].bracketFlags, joined) << "staff " << s;
            EXPECT_EQ(ctx.staffTable->entries[s].braceFlags, 0) << "staff " << s;
        }
}

TEST(PageContext, TheLastStaffOfATallSlantedSystemKeepsItsOwnBarlines)
{
    // The eleven staves of the transposing instruments page by Verovio, one
    // system, 400 dpi scan-like, slanted 1.2 degrees and read as it lies:
    // each staff starts and ends some columns right of the one above, and
    // its barlines lie as far over. The last staff's right end was read 20
    // columns long, on specks beside its lines, so its two ends lay over by
    // different amounts and it was compared with the others as if it lay as
    // the first staff does: its opening and closing lines were taken for
    // strays and the first staff's columns put in their place, 55 to 60
    // columns left of its own.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(
        FindBarlinesOnCommittedPage(ctx, "tall-system-last-staff-end-read-long-verovio-400dpi-scan-g4.tif", 11));
    const StaveBarlineList& last = ctx.onStaffBarlines->lists[10];
    ASSERT_EQ(last.Count(), 4); // the opening line, the closing thin and thick lines
    const int printed[3] = {788, 1471, 1486};
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(last.cells[k + 1].left, printed[k], 3) << "cell " << k + 1;
}

TEST(PageContext, ASlantedScanWithNoStaffFoundIsTurnedByItsRuns)
{
    // A scan-like 200 dpi page (a suite file by Verovio) of one short staff,
    // slanted by 0.4 degrees, whose thin lines the bilevel page kept only in
    // pieces: unturned, the finder follows no line far enough for a staff,
    // so no staff could vote on the slant and the page was not recognised.
    // The page's runs measure the slant; turned level, the staff is found.
    TiffPage tiff;
    std::string error;
    ASSERT_TRUE(ReadTiffPage(OMRDEV_PAGES_DIR + "/short-staff-slanted-lines-lost-200dpi-scan-g4.tif", 0, tiff, error))
        << error;
    PageContext ctx;
    ASSERT_TRUE(ctx.SetPage(tiff.width, tiff.height, tiff.xPixelsPerMetre, tiff.yPixelsPerMetre, tiff.bits));
    EXPECT_EQ(ctx.FindStaves(), PageContext::StaveResult::NoStaves);

    ASSERT_TRUE(ctx.SetPage(tiff.width, tiff.height, tiff.xPixelsPerMetre, tiff.yPixelsPerMetre,
                            std::move(tiff.bits)));
    ASSERT_EQ(ctx.FindStavesDeskewed(), PageContext::StaveResult::Found);
    EXPECT_GT(ctx.deskewDegrees, 0.3); // clockwise: the lines rose to the right
    EXPECT_LT(ctx.deskewDegrees, 0.7);
    ASSERT_EQ(ctx.staffTable->staffCount, 1);
    const StaffEntry& staff = ctx.staffTable->entries[0];
    EXPECT_EQ(staff.breakpoints[0].lineCount, 5);
    EXPECT_EQ(staff.lineSpacing, 14);
}

TEST(PageContext, AStaffWhoseLinesAScanTookAwayIsReadFromTheMarksTheyLeftOnItsStrokes)
{
    // Two scan-like 400 dpi pages (suite files by Verovio at a small staff
    // size) of one short staff whose thin lines the bilevel page lost
    // altogether, not even specks left: a bar of clef changes with four
    // barlines, and a bar of three beamed eighths before a double barline.
    // Too few barlines stand for a staff read from their ends, and no staff
    // was found. Where the lines crossed the barlines and stems, those
    // widen by a few pixels: five rows a space apart.
    struct Case {
        const char* file;
        int barlines;
    } cases[] = {
        {"one-staff-lines-lost-clef-changes-verovio-400dpi-scan-g4.tif", 5},
        {"one-staff-lines-lost-three-eighths-verovio-400dpi-scan-g4.tif", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PageContext ctx;
        ASSERT_NO_FATAL_FAILURE(SetCommittedPage(ctx, c.file));
        ASSERT_EQ(ctx.FindStavesDeskewed(), PageContext::StaveResult::Found);
        ASSERT_EQ(ctx.staffTable->staffCount, 1);
        const StaffEntry& staff = ctx.staffTable->entries[0];
        EXPECT_EQ(staff.breakpoints[0].lineCount, 5);
        EXPECT_NEAR(staff.lineSpacing, 17, 1); // the truth's 17.0
        ASSERT_TRUE(ctx.GetBarlines());
        EXPECT_EQ(ctx.onStaffBarlines->lists[0].Count() - 1, c.barlines);
    }
}

TEST(PageContext, ABeadedStemFromAHeadUnderTheStaffToABeamOnItsTopLineIsNoBarline)
{
    // A staff of a scan-like 300 dpi page by Verovio (s01007 p1, bars
    // 16-19), its lines lost but for specks: the beamed eighths D4 B4, the
    // stem from the head under the staff to the beam on its top line as
    // tall as the staff. The scan broke the stem for one row just above the
    // head, and the gap was taken for the line's end, so the head no longer
    // told a stem: a barline split bar 18 in two.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(FindBarlinesOnCommittedPage(
        ctx, "beaded-stem-from-a-head-under-the-staff-to-its-beam-verovio-300dpi-scan-g4.tif", 1));
    const StaveBarlineList& list = ctx.onStaffBarlines->lists[0];
    std::vector<int> found;
    for (int i = 1; i < list.Count(); ++i)
        found.push_back(list.cells[i].left);
    const std::vector<int> printed = {842, 1555, 2016}; // the D4's stem stands at 1680
    ASSERT_EQ(found.size(), printed.size()) << ::testing::PrintToString(found);
    for (size_t i = 0; i < printed.size(); ++i)
        EXPECT_NEAR(found[i], printed[i], 3);
}

TEST(PageContext, BarlinesOfAStaffWhoseLinesAScanBrokeOverAThirdOfItAreFound)
{
    // The second staff of a scan-like 400 dpi page by Verovio (f-01b,
    // bars 9-19): its lines are dotted and thinned over a third of their
    // columns, so the column weight's peak fell on the broken columns (3,
    // where the five whole lines weigh 14), and the stave lines beside
    // every barline where they are whole counted as a notehead beside it.
    // Four of the eleven barlines were lost.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(FindBarlinesOnCommittedPage(
        ctx, "staff-lines-broken-over-a-third-of-the-columns-verovio-400dpi-scan-g4.tif", 1));
    EXPECT_EQ(ctx.staffTable->entries[0].lineThickness, 14);
    const StaveBarlineList& list = ctx.onStaffBarlines->lists[0];
    std::vector<int> found;
    for (int i = 1; i < list.Count(); ++i)
        found.push_back(list.cells[i].left);
    const std::vector<int> printed = {548, 790, 1062, 1336, 1578, 1850, 2128, 2370, 2646, 2924, 3166};
    ASSERT_EQ(found.size(), printed.size()) << ::testing::PrintToString(found);
    for (size_t i = 0; i < printed.size(); ++i)
        EXPECT_NEAR(found[i], printed[i], 4);
}

TEST(PageContext, ABarlineAScanBrokeIntoBeadsOverTheLowestSpaceIsABarline)
{
    // The staff of a scan-like 400 dpi page by Verovio (f-61h): its lines
    // are lost, and the scan broke the thin barline of bar 3 into beads over
    // the lowest space, too short for the trace to bridge, so the line
    // seemed to stop short of the bottom line and was taken for a stem.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(
        FindBarlinesOnCommittedPage(ctx, "barline-beaded-over-the-lowest-space-verovio-400dpi-scan-g4.tif", 1));
    const StaveBarlineList& list = ctx.onStaffBarlines->lists[0];
    std::vector<int> found;
    for (int i = 1; i < list.Count(); ++i)
        found.push_back(list.cells[i].left);
    const std::vector<int> printed = {462, 834, 1206, 1577, 1586};
    ASSERT_EQ(found.size(), printed.size()) << ::testing::PrintToString(found);
    for (size_t i = 0; i < printed.size(); ++i)
        EXPECT_NEAR(found[i], printed[i], 4);
}

TEST(PageContext, DottedAndDashedBarlinesAreBarlines)
{
    // Bars of a page of barline styles (f-46a), both engravers: a dotted
    // barline (a dot in every space), a dashed one (dashes half a space
    // long), then a heavy one. The dashes are too short for the trace of a
    // line, the ragged ends of LilyPond's dashes and its round dots keep few
    // columns at the line's max, which the width measure took for ink wider
    // than a line, and Verovio's small dots hold too little ink to be a
    // candidate at all.
    struct Case {
        const char* file;
        int dotted, dashed;
    } cases[] = {
        {"dotted-and-dashed-barlines-verovio-300dpi-scan-g4.tif", 261, 477},
        {"dotted-and-dashed-barlines-lilypond-300dpi-g4.tif", 222, 535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PageContext ctx;
        ASSERT_NO_FATAL_FAILURE(FindBarlinesOnCommittedPage(ctx, c.file, 1));
        const StaveBarlineList& list = ctx.onStaffBarlines->lists[0];
        ASSERT_EQ(list.Count() - 1, 3);
        EXPECT_NEAR((list.cells[1].left + list.cells[1].right) / 2, c.dotted, 3);
        ExpectCellAt(list, 2, c.dashed, kBarThin);
        EXPECT_TRUE(list.cells[3].kind & kBarThick);
    }
}

TEST(PageContext, ShortTickAndFinalBarlinesAreBarlines)
{
    struct Cell {
        int index, x, kind;
    };
    struct Case {
        const char* file;
        int count;
        std::vector<Cell> cells;
    } cases[] = {
        // Bars 10-12 of f-46a by Verovio: a short barline from the second
        // line to the fourth, then the final thin line. Shorter than the
        // staff, it was taken for a stem; a stem has its head, beam or flag
        // beside an end.
        {"short-barline-over-the-middle-lines-verovio-300dpi-g4.tif", 2, {{1, 196, kBarThin}}},
        // Bars 7-11 of f-46a by Verovio: a double heavy barline, a tick
        // barline (from a space above the top line down to the second line),
        // then a short one. Over the staff the tick holds one space of ink,
        // too little for a candidate of the scan; a stem reaching the staff
        // from a head above it runs on past the middle line and has its head
        // at an end.
        {"tick-barline-from-above-the-staff-verovio-300dpi-g4.tif", 4, {{3, 702, kBarThin}, {4, 946, kBarThin}}},
        // The last staff of a scan-like 400 dpi page by Verovio (f-13a), a
        // third of the page wide, ending in a final barline. Right of the
        // heavy line lies paper past the lines' ends, left of it the gap to
        // the thin line holds the lines: the flanks differed by the lines'
        // weight and the heavy line was rejected as a stroke with ink beside
        // it.
        {"final-barline-ending-a-short-staff-verovio-400dpi-scan-g4.tif", 3, {{2, 396, kBarThin}, {3, 406, kBarThick}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PageContext ctx;
        ASSERT_NO_FATAL_FAILURE(FindBarlinesOnCommittedPage(ctx, c.file, 1));
        const StaveBarlineList& list = ctx.onStaffBarlines->lists[0];
        ASSERT_EQ(list.Count() - 1, c.count);
        for (const Cell& cell : c.cells)
            ExpectCellAt(list, cell.index, cell.x, cell.kind);
    }
}

TEST(PageContext, AStemFromTheStaffAboveDownToABeamIsNoBarlineOfTheSystem)
{
    // The first system of f-43d by LilyPond, scan-like 200 dpi: a stem from
    // a head on the upper staff's bottom line runs down across the gap to a
    // beam inside the lower staff. It crosses the gap as a line joining the
    // staves does, and the lower staff took it for a barline of the system
    // (x 517); a barline crosses every space of each staff, the stem leaves
    // the lowest spaces bare.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(FindBarlinesOnCommittedPage(ctx, "cross-staff-stem-down-to-a-beam-lilypond-200dpi-scan-g4.tif", 2));
    for (int staff : {0, 1}) {
        SCOPED_TRACE(staff);
        const StaveBarlineList& list = ctx.onStaffBarlines->lists[staff];
        ASSERT_EQ(list.Count() - 1, 4);
        ExpectCellAt(list, 1, 206, kBarThin);
        ExpectCellAt(list, 2, 624, kBarThin);
        ExpectCellAt(list, 3, 852, kBarThin);
        ExpectCellAt(list, 4, 859, kBarThick);
    }
}

TEST(PageContext, ASlantedScanWhoseLevelReadingChainsLinesAcrossIsTurned)
{
    // A scan-like 300 dpi page by Verovio of three systems of two staves,
    // slanted by 1.1 degrees: its lines fall three line spacings over the
    // width. Read level, pieces chain across neighbouring lines into staves
    // of 3, 4 and 9 lines and five-line staves lying level, which outvote the
    // two that kept the slant, and the page was read as ten staves unturned.
    // The runs measure the slant; turned level, every staff is read whole.
    TiffPage tiff;
    std::string error;
    ASSERT_TRUE(ReadTiffPage(OMRDEV_PAGES_DIR + "/three-piano-systems-slanted-a-degree-verovio-300dpi-scan-g4.tif", 0,
                             tiff, error))
        << error;
    PageContext ctx;
    ASSERT_TRUE(ctx.SetPage(tiff.width, tiff.height, tiff.xPixelsPerMetre, tiff.yPixelsPerMetre,
                            std::move(tiff.bits)));
    ASSERT_EQ(ctx.FindStavesDeskewed(), PageContext::StaveResult::Found);
    EXPECT_GT(ctx.deskewDegrees, 1.0); // the lines rose to the right
    EXPECT_LT(ctx.deskewDegrees, 1.2);
    ASSERT_EQ(ctx.staffTable->staffCount, 6);
    for (int i = 0; i < 6; ++i) {
        const StaffEntry& staff = ctx.staffTable->entries[i];
        EXPECT_EQ(staff.breakpoints[0].lineCount, 5) << "staff " << i;
        EXPECT_EQ(staff.lineSpacing, 14) << "staff " << i;
        EXPECT_GT(staff.right - staff.left, 2100) << "staff " << i;
    }
}

TEST(PageContext, AStaffWhoseLinesAreAPixelThickIsReadWholeAndLevel)
{
    // A 200 dpi suite page (11c by Verovio) whose one staff has lines a pixel
    // thick, which the bilevel page keeps only in short pieces: all five are
    // read, level, from the staff's start to its end (the truth: lines at
    // 105.5 + 14.18 k, x 316.7 to 1107.3). Where no piece chains into a staff
    // the long runs through the page's middle give it (their own tests).
    TiffPage tiff;
    std::string error;
    ASSERT_TRUE(ReadTiffPage(OMRDEV_PAGES_DIR + "/one-staff-thin-lines-verovio-200dpi-g4.tif", 0, tiff, error))
        << error;
    PageContext ctx;
    ASSERT_TRUE(ctx.SetPage(tiff.width, tiff.height, tiff.xPixelsPerMetre, tiff.yPixelsPerMetre, tiff.bits));
    ASSERT_EQ(ctx.FindStavesDeskewed(), PageContext::StaveResult::Found);
    ASSERT_EQ(ctx.staffTable->staffCount, 1);
    const StaffEntry& staff = ctx.staffTable->entries[0];
    EXPECT_NEAR(staff.left, 317, 2);
    EXPECT_NEAR(staff.right, 1107, 2);
    EXPECT_EQ(staff.lineSpacing, 14);
    EXPECT_EQ(ctx.pageLineSpacing, 14);
    for (int k = 0; k < staff.breakpointCount; ++k) {
        ASSERT_EQ(staff.breakpoints[k].lineCount, 5);
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(staff.breakpoints[k].lineY[j] + 0.5, 105.53 + 14.176 * j, 1.0) << k << " " << j;
    }
    // The barline pass reads the staff the long runs gave.
    EXPECT_TRUE(ctx.GetBarlines());
}

TEST(PageContext, StavesWithoutClefKeyOrTimeGiveNoneAndSayNothing)
{
    // Two bare staves (with a system line): the clef, key and time readers
    // find nothing at their starts, give nothing to the managers and show
    // no message.
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/bare.tif").toStdString();
    WriteTiff(path, 1203, 700, StaffInk, PHOTOMETRIC_MINISWHITE, 1, 200);
    static std::vector<std::string> messages;
    messages.clear();
    const RecognitionMessageHandler previous = SetRecognitionMessageHandler([](const char* text, const char*, UINT) {
        messages.emplace_back(text);
        return IDOK;
    });
    {
        omrdev_test::LocatedPage page(path);
        ASSERT_EQ(page.ctx.staffTable->staffCount, 2);
        EXPECT_EQ(page.locator->Clefs().GetCount(), 0);
        EXPECT_TRUE(page.ctx.keySignatures.empty());
        EXPECT_TRUE(page.ctx.timeSignatures.empty());
    }
    SetRecognitionMessageHandler(previous);
    EXPECT_TRUE(messages.empty());
}

TEST(PageContext, PianoBracesOnAScannedPageAreFound)
{
    // Piano systems of a scan-like 200 dpi page, neither brace found before:
    // a speck touching the brace's middle in the gap widens its stroke by
    // columns of a few pixels; beside the middle of the other brace the
    // part name's "o" reaches a quarter of the gap's height and was judged
    // with the brace as one stroke.
    for (const char* file : {"piano-brace-speck-200dpi-scan-g4.tif", "piano-brace-part-name-200dpi-scan-g4.tif"}) {
        SCOPED_TRACE(file);
        ExpectOneBracedPianoSystem(file);
    }
}

TEST(PageContext, ABracketsStrokeLeftOfTheStavesStartIsNoBarlineOfASystem)
{
    // Ten staves of a thirty-part page (f-41c by LilyPond), 300 dpi scan,
    // set a space and a third apart in systems of four to six staves. The
    // scan of a staff records the strokes left of its start (brackets beside
    // the opening line at x 265-286) but keeps none; staves of a system hold
    // more or fewer of them, so the system's width normalisation, which
    // takes each position's width across its staves, lined such a stroke up
    // with another staff's opening line and made it a thick barline; on
    // staff 6 the system's alignment had placed one there from staff 7.
    PageContext ctx;
    ASSERT_NO_FATAL_FAILURE(FindBarlinesOnCommittedPage(
        ctx, "packed-staves-brackets-beside-the-opening-line-lilypond-300dpi-scan-g4.tif", 10));
    for (int s : {4, 5, 6, 7, 8}) {
        const StaveBarlineList& list = ctx.onStaffBarlines->lists[s];
        for (int k = 1; k < list.Count(); ++k)
            if (list.cells[k].kind != 0)
                EXPECT_GE(list.cells[k].left, 286) << "staff " << s << " cell " << k;
    }
}
