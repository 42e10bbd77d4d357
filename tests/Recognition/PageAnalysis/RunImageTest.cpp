/*
 * Checks the run lists built from a page's bitmap, one record per row and per column, against
 * records written out by hand and against counts taken pixel by pixel. A record holds its own
 * length in word 0, the length of the record before it in word 1 and its black pixels in word 2.
 * After the header come the positions where the colour changes, starting from white. Row records
 * run on over the padding at the end of the row, column records stop at the page height. Tests
 * draw before they call Runs(), and after later drawing they build the lists anew before reading
 * them.
 */
#include "TestPage.h"

#include "Recognition/PageAnalysis/RecognitionMessages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

using namespace qv;
using qv::test::TestPage;

namespace {

// Copies a whole record, header included, for comparison. The pointer must not be null, because
// word 0 is read at once for the length; a row off the page has no record to pass.
std::vector<int16_t> Record(const int16_t* rec)
{
    return std::vector<int16_t>(rec, rec + rec[0]);
}

// Keeps only the boundaries after the header. They come in pairs: an even entry starts a black run
// and the odd entry after it is one past that run's end.
std::vector<int16_t> Boundaries(const int16_t* rec)
{
    return std::vector<int16_t>(rec + kRunRecordHeader, rec + rec[0]);
}

} // namespace

TEST(RunImage, AllWhitePageHasClosedEmptyRuns)
{
    TestPage page(40, 20);
    const CRunImage& runs = page.Runs();
    const int16_t L = int16_t(page.info.bytesPerRow * 8);
    // Eight header words and the pair L, L make the length 10. The pair is an empty black run at
    // the end, so even a white row has a closing boundary. L is 64 for these 40 pixels because of
    // the padding, while the columns close at 20. Word 1 is 0 in the first record, which has none
    // before it.
    EXPECT_EQ(Record(runs.RowRecord(0)), (std::vector<int16_t>{10, 0, 0, 0, 0, 0, 0, 0, L, L}));
    EXPECT_EQ(Record(runs.RowRecord(19)), (std::vector<int16_t>{10, 10, 0, 0, 0, 0, 0, 0, L, L}));
    EXPECT_EQ(Record(runs.ColumnRecord(0)), (std::vector<int16_t>{10, 0, 0, 0, 0, 0, 0, 0, 20, 20}));
    EXPECT_EQ(Record(runs.ColumnRecord(39)), (std::vector<int16_t>{10, 10, 0, 0, 0, 0, 0, 0, 20, 20}));
    EXPECT_EQ(runs.RowRecord(20), nullptr);
    EXPECT_EQ(runs.ColumnRecord(-1), nullptr);
}

TEST(RunImage, RowBoundariesAtTheEdges)
{
    TestPage page(32, 3); // no padding: the row is exactly 32 pixels long
    page.Fill(0, 0, 3, 1);   // starts black
    page.Fill(29, 1, 32, 2); // ends black
    page.Fill(5, 2, 9, 3);
    page.Fill(12, 2, 13, 3);
    const CRunImage& runs = page.Runs();
    // A row that starts black has 0 as its first boundary. This one ends white and is closed by 32
    // twice; row 1 ends black, so the end of its run at 32 already closes it and no pair is added.
    EXPECT_EQ(Boundaries(runs.RowRecord(0)), (std::vector<int16_t>{0, 3, 32, 32}));
    EXPECT_EQ(Boundaries(runs.RowRecord(1)), (std::vector<int16_t>{29, 32}));
    EXPECT_EQ(Boundaries(runs.RowRecord(2)), (std::vector<int16_t>{5, 9, 12, 13, 32, 32}));
    EXPECT_EQ(runs.RowRecord(2)[2], 5);
    EXPECT_EQ(Boundaries(runs.ColumnRecord(0)), (std::vector<int16_t>{0, 1, 3, 3}));
    EXPECT_EQ(Boundaries(runs.ColumnRecord(31)), (std::vector<int16_t>{1, 2, 3, 3}));
}

TEST(RunImage, PolarityZeroReadsTheInvertedBitmap)
{
    TestPage page(50, 30);
    page.Fill(3, 4, 20, 9);
    page.Fill(33, 0, 34, 30);
    TestPage inverted(50, 30);
    inverted.bits = page.bits;
    // The padding bytes are flipped as well, since the row records cover them and would otherwise
    // differ between the two pages.
    for (uint8_t& b : inverted.bits)
        b = uint8_t(~b);
    inverted.info.polarity = 0;
    const CRunImage& a = page.Runs();
    const CRunImage& b = inverted.Runs();
    for (int y = 0; y < 30; ++y)
        EXPECT_EQ(Record(a.RowRecord(y)), Record(b.RowRecord(y))) << "row " << y;
    for (int x = 0; x < 50; ++x)
        EXPECT_EQ(Record(a.ColumnRecord(x)), Record(b.ColumnRecord(x))) << "column " << x;
}

TEST(RunImage, OffsetIndexAndRecordChains)
{
    TestPage page(40, 17);
    page.Fill(0, 16, 40, 17);
    const CRunImage& runs = page.Runs();
    // Two index entries (rows 0 and 16); the first row record at word 6.
    const int16_t* first = runs.RowRecord(0);
    EXPECT_EQ(first - runs.RowList(), 6);
    int32_t entry1;
    // An index entry is a 32-bit offset in words from the start of the list. It takes two 16-bit
    // words, so entry 1 lies at word 2, and its bytes are copied because the list is typed as
    // int16_t.
    std::memcpy(&entry1, runs.RowList() + 2, sizeof entry1);
    const int16_t* row16 = first;
    for (int i = 0; i < 16; ++i)
        row16 = CRunImage::NextRecord(row16);
    EXPECT_EQ(row16, runs.RowRecord(16));
    EXPECT_EQ(row16 - runs.RowList(), entry1);
    EXPECT_EQ(Boundaries(row16), (std::vector<int16_t>{0, 40, 64, 64}));

    // Word 1 of the first column of a group is word 0 of the previous column.
    TestPage wide(70, 20);
    wide.Fill(15, 0, 16, 20);
    wide.Fill(15, 3, 16, 5, false);
    const CRunImage& w = wide.Runs();
    // Column 15 is black but for rows 3 and 4. Its boundaries 0, 3, 5, 20 and the eight header
    // words make 12, where a white column has 10, so a length taken from the wrong neighbour would
    // show.
    EXPECT_EQ(w.ColumnRecord(16)[1], w.ColumnRecord(15)[0]);
    EXPECT_EQ(w.ColumnRecord(15)[0], 12);
    EXPECT_EQ(w.ColumnRecord(48)[1], w.ColumnRecord(47)[0]);
}

TEST(RunImage, RunsAndCountsAgreeWithThePixels)
{
    // A random page large enough to make both lists grow several times.
    std::mt19937 rng(7);
    TestPage page(1003, 1210);
    for (int k = 0; k < 3000; ++k) {
        const int x = int(rng() % 1003), y = int(rng() % 1210);
        page.Fill(x, y, x + int(rng() % 40), y + int(rng() % 6));
    }
    for (int k = 0; k < 200000; ++k)
        page.Set(int(rng() % 1003), int(rng() % 1210), (rng() & 1) != 0);
    const CRunImage& runs = page.Runs();
    for (int y = 0; y < 1210; y += 7) {
        const int16_t* rec = runs.RowRecord(y);
        int black = 0;
        for (int x = 0; x < 1003; ++x) {
            black += page.Get(x, y);
            ASSERT_EQ(runs.PixelIsBlack(x, y), page.Get(x, y)) << x << "," << y;
        }
        // The last boundary is the padded end of the row, so this count takes in the padding. It
        // can equal the visible pixels' count only because the padding holds no ink here.
        EXPECT_EQ(CRunImage::CountBlackInSpan(rec, 0, rec[rec[0] - 1]), rec[2]);
        EXPECT_EQ(rec[2], black);
        for (int t = 0; t < 20; ++t) {
            const int a = int(rng() % 1003), b = a + int(rng() % 200);
            int expected = 0;
            for (int x = a; x < std::min(b, 1003); ++x)
                expected += page.Get(x, y);
            ASSERT_EQ(CRunImage::CountBlackInSpan(rec, a, std::min(b, 1003)), expected);
            int16_t start = int16_t(a), end = 0;
            const int colour = runs.FindRunInRow(start, end, y);
            ASSERT_EQ(colour, page.Get(a, y) ? 0 : 1);
            ASSERT_LE(start, a);
            ASSERT_GT(end, a);
            for (int x = start; x < end; ++x)
                ASSERT_EQ(page.Get(x, y), colour == 0);
            // The run must also be as long as it can be: the pixel on either side has the other
            // colour. At the page's edges there is no such pixel to read.
            if (start > 0) {
                ASSERT_NE(page.Get(start - 1, y), colour == 0);
            }
            if (end < 1003) {
                ASSERT_NE(page.Get(end, y), colour == 0);
            }
        }
    }
    for (int x = 0; x < 1003; x += 5) {
        const int16_t* rec = runs.ColumnRecord(x);
        int black = 0;
        for (int y = 0; y < 1210; ++y)
            black += page.Get(x, y);
        ASSERT_EQ(rec[2], black) << "column " << x;
        const int y = int(rng() % 1210);
        int16_t start = int16_t(y), end = 0;
        const int colour = runs.FindRunInColumn(x, start, end);
        ASSERT_EQ(colour, page.Get(x, y) ? 0 : 1);
        for (int k = start; k < end; ++k)
            ASSERT_EQ(page.Get(x, k), colour == 0);
    }
    // Column profiles of wide, of tall and of nearly page-high rectangles
    // agree with the pixels.
    for (int t = 0; t < 90; ++t) {
        // Three shapes take turns: up to the full width and 1 to 8 rows high, up to 100 wide and
        // 20 to 109 high, and up to 100 wide and 606 to 1210 high, which is more than half the
        // page. Left and top are drawn from what room remains, so the rectangle stays on the page.
        const int w = t % 3 == 0 ? 1 + int(rng() % 1003) : 1 + int(rng() % 100);
        const int left = int(rng() % (1003 - w + 1));
        const int h = t % 3 == 0 ? 1 + int(rng() % 8) : t % 3 == 1 ? 20 + int(rng() % 90) : 606 + int(rng() % 605);
        const int top = int(rng() % (1210 - h + 1));
        const ShortRect r{int16_t(left), int16_t(top), int16_t(left + w), int16_t(top + h)};
        std::vector<int16_t> profile(static_cast<std::size_t>(w));
        int16_t lo, hi, mean;
        int32_t sum = 0;
        runs.ColumnProfile(r, lo, hi, mean, profile.data(), &sum);
        int expectedSum = 0;
        for (int x = 0; x < w; ++x) {
            int expected = 0;
            for (int y = top; y < top + h; ++y)
                expected += page.Get(left + x, y);
            ASSERT_EQ(profile[std::size_t(x)], expected) << "rect " << left << "," << top << " " << w << "x" << h;
            expectedSum += expected;
        }
        ASSERT_EQ(sum, expectedSum);
        // Its column counts added to counts already held (the line test
        // adds the rows around a band to the band's own), at every height.
        std::vector<int32_t> added(static_cast<std::size_t>(w));
        // A different starting count in each column shows both a count that is overwritten and one
        // that is added to the wrong column.
        for (int x = 0; x < w; ++x)
            added[std::size_t(x)] = 1000 + x;
        runs.AddBlackColumns(top, top + h, left, left + w, added.data());
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(added[std::size_t(x)], 1000 + x + profile[std::size_t(x)])
                << "column " << left + x << " of rect " << left << "," << top << " " << w << "x" << h;
        // The same rectangle's row profile, read from all its rows at once.
        std::vector<int16_t> rowProfile(static_cast<std::size_t>(h));
        runs.RowProfile(r, lo, hi, mean, rowProfile.data());
        for (int y = 0; y < h; ++y) {
            int expected = 0;
            for (int x = left; x < left + w; ++x)
                expected += page.Get(x, top + y);
            ASSERT_EQ(rowProfile[std::size_t(y)], expected) << "rect " << left << "," << top << " " << w << "x" << h;
        }
        // The columns with ink in the rectangle or in a band below it (one
        // that may run off the page, which adds nothing).
        const int below = top + h + int(rng() % 12), belowEnd = below + 1 + int(rng() % 8);
        int inked = 0;
        for (int x = 0; x < w; ++x) {
            // A band whose end passes row 1210 is left out whole, even the rows of it that are
            // still on the page: rows 1205 to 1212 add nothing.
            bool any = profile[std::size_t(x)] > 0;
            for (int y = below; belowEnd <= 1210 && y < belowEnd; ++y)
                any = any || page.Get(left + x, y);
            inked += any;
        }
        ASSERT_EQ(runs.CountColumnsWithBlack(left, left + w, top, top + h, below, belowEnd), inked)
            << "rect " << left << "," << top << " " << w << "x" << h << ", rows " << below << "-" << belowEnd;
        // And which of the rectangle's columns hold ink at all.
        const std::size_t words = std::size_t(w + 63) / 64;
        // The words start with all bits set, so the call has to clear as well as set them, up to
        // the end of the last word. The leftmost column is the top bit: with w = 70, column 65 is
        // bit 62 of word 1, and the bits for 70 to 127 must be 0.
        std::vector<uint64_t> marks(words, ~uint64_t(0));
        runs.MarkColumnsWithBlack(left, left + w, top, top + h, marks.data());
        for (int x = 0; x < int(64 * words); ++x)
            ASSERT_EQ((marks[std::size_t(x / 64)] >> (63 - x % 64)) & 1,
                      x < w && profile[std::size_t(x)] > 0 ? 1u : 0u)
                << "column " << left + x << " of rect " << left << "," << top << " " << w << "x" << h;
    }
    // Column counts from the rows' bits over more rows than a byte counts.
    {
        std::vector<int32_t> counts(700, 0);
        runs.AddBlackColumns(3, 1207, 150, 850, counts.data());
        for (int x = 150; x < 850; x += 3) {
            int expected = 0;
            for (int y = 3; y < 1207; ++y)
                expected += page.Get(x, y);
            ASSERT_EQ(counts[std::size_t(x - 150)], expected) << "column " << x;
        }
    }
    // A rebuild after a change gives the lists of a fresh build.
    page.Fill(100, 100, 300, 140);
    ASSERT_EQ(page.runs->RebuildRunImage(page.bits.data()), 1);
    TestPage fresh(1003, 1210);
    fresh.bits = page.bits;
    const CRunImage& again = fresh.Runs();
    // These rows take in the changed ones, 100 to 139, and five on either side, whose records must
    // be right too although they may have moved in the list.
    for (int y = 95; y < 145; ++y)
        ASSERT_EQ(Record(page.runs->RowRecord(y)), Record(again.RowRecord(y)));
    // So does creating it again over its grown lists (a page read twice).
    page.Fill(0, 600, 1003, 640);
    ASSERT_TRUE(page.runs->Create(page.bits.data()));
    fresh.bits = page.bits;
    const CRunImage& third = fresh.Runs();
    for (int y = 595; y < 645; ++y) {
        ASSERT_EQ(Record(page.runs->RowRecord(y)), Record(third.RowRecord(y)));
        ASSERT_EQ(page.runs->CountBlackInRow(y, 0, 1003), third.CountBlackInRow(y, 0, 1003));
    }
    for (int x = 0; x < 1003; x += 17)
        ASSERT_EQ(Record(page.runs->ColumnRecord(x)), Record(third.ColumnRecord(x)));
}

TEST(RunImage, RowRecordsAndRowCountsAgreeWithTheBitsAtEveryRowWidth)
{
    // Rows are read 64 pixels at a time: widths whose padded rows end in
    // the middle of such a word or on its end, random bits in the padding
    // too, pixels that run across the words' edges, and both polarities.
    struct Case {
        int width;
        int polarity;
    };
    const Case cases[] = {{20, 1}, {33, 1}, {64, 1}, {100, 0}, {161, 1}, {3400, 1}, {3400, 0}};
    std::mt19937 rng(11);
    for (const Case& c : cases) {
        const int height = 9;
        TestPage page(c.width, height);
        page.info.polarity = int16_t(c.polarity);
        const int length = page.info.bytesPerRow * 8;
        for (int y = 0; y < height; ++y) {
            // The bitmap holds the bottom row first, so row 0 is at the end of the buffer.
            uint8_t* row = page.bits.data() + std::size_t(height - 1 - y) * page.info.bytesPerRow;
            for (int i = 0; i < page.info.bytesPerRow; ++i) {
                // Rows 0 and 1 are one colour; the others mix long runs and noise.
                const uint8_t r = uint8_t(rng());
                row[i] = y == 0 ? 0x00 : y == 1 ? 0xFF : y % 2 == 0 ? r : (i / 3) % 2 == 0 ? 0x00 : r | 0x0F;
            }
        }
        // Reads the bits without the run image, as the reference for all that follows. The top bit
        // of a byte is its leftmost pixel, and x may lie in the padding. With a polarity other
        // than 0 a clear bit is black.
        auto black = [&](int x, int y) {
            const uint8_t byte = page.bits[std::size_t(height - 1 - y) * page.info.bytesPerRow + std::size_t(x / 8)];
            const bool bit = (byte & (0x80 >> (x % 8))) != 0;
            return c.polarity != 0 ? !bit : bit;
        };
        const CRunImage& runs = page.Runs();
        int previousLength = 0;
        for (int y = 0; y < height; ++y) {
            std::vector<int16_t> expected{0, int16_t(previousLength), 0, 0, 0, 0, 0, 0};
            // Each row is taken to start white, so one that starts black gets a boundary at 0.
            bool colour = false;
            int count = 0;
            for (int x = 0; x < length; ++x) {
                if (black(x, y) != colour)
                    expected.push_back(int16_t(x));
                colour = black(x, y);
                count += colour ? 1 : 0;
            }
            expected.push_back(int16_t(length));
            // A row that ends white needs a second closing boundary, the end of an empty black
            // run. For a length of 32, an all-white row gives 32, 32 and an all-black one 0, 32.
            if (!colour)
                expected.push_back(int16_t(length));
            // The length and the black count are known only now, so they replace the zeros put in
            // above.
            expected[0] = int16_t(expected.size());
            expected[2] = int16_t(count);
            ASSERT_EQ(Record(runs.RowRecord(y)), expected) << "width " << c.width << " row " << y;
            previousLength = expected[0];
            for (int t = 0; t < 40; ++t) {
                // Drawing from width + 1 values lets a span end at the page's edge. Equal ends are
                // kept: an empty span counts 0 and has no black.
                int a = int(rng() % (c.width + 1)), b = int(rng() % (c.width + 1));
                if (a > b)
                    std::swap(a, b);
                int inSpan = 0;
                for (int x = a; x < b; ++x)
                    inSpan += black(x, y) ? 1 : 0;
                ASSERT_EQ(runs.CountBlackInRow(y, a, b), inSpan) << "width " << c.width << " row " << y;
                ASSERT_EQ(runs.RowHasBlack(y, a, b), inSpan > 0) << "width " << c.width << " row " << y << " " << a;
            }
        }
        const ShortRect all{0, 0, int16_t(c.width), int16_t(height)};
        std::vector<int16_t> profile(height);
        int16_t lo, hi, mean;
        runs.RowProfile(all, lo, hi, mean, profile.data());
        for (int y = 0; y < height; ++y)
            EXPECT_EQ(profile[std::size_t(y)], CRunImage::CountBlackInSpan(runs.RowRecord(y), 0, c.width));
        // Row 0 has only clear bits, padding included. At width 20 and polarity 1 its record
        // counts 32 black pixels, yet the profile must give 20.
        EXPECT_EQ(profile[0], c.polarity != 0 ? c.width : 0);
        EXPECT_EQ(profile[1], c.polarity != 0 ? 0 : c.width);
        // Rectangles across most of the row are counted from the row's count
        // less the pixels outside them, the padding's among them.
        for (int t = 0; t < 20; ++t) {
            const int a = int(rng() % (c.width / 4 + 1)), b = c.width - int(rng() % (c.width / 4 + 1));
            const int y0 = int(rng() % 3), y1 = height - int(rng() % 3);
            if (a >= b)
                continue;
            const ShortRect wide{int16_t(a), int16_t(y0), int16_t(b), int16_t(y1)};
            runs.RowProfile(wide, lo, hi, mean, profile.data());
            for (int y = y0; y < y1; ++y)
                ASSERT_EQ(profile[std::size_t(y - y0)], CRunImage::CountBlackInSpan(runs.RowRecord(y), a, b))
                    << "width " << c.width << " row " << y << " columns " << a << "-" << b;
        }
    }
}

TEST(RunImage, RunAtInsideTheLeadingWhiteRunStartsAtZero)
{
    TestPage page(64, 1);
    page.Fill(20, 0, 30, 1);
    const CRunImage& runs = page.Runs();
    int start = -1, end = -1;
    // The record's first boundary is 20, the end of the white run; nothing in it marks where that
    // run starts, so the 0 has to come from the lookup itself.
    EXPECT_EQ(CRunImage::RunAt(runs.RowRecord(0), 7, 64, start, end), 1);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 20);
}

TEST(RunImage, PagesTooLargeForSixteenBitRunsAreRefused)
{
    PageBitmapInfo info;
    // Boundaries are stored as int16_t, which limits the sides of a page. A refused size, too
    // large or zero, returns false and leaves the width at 0.
    EXPECT_FALSE(DescribePage(info, kMaxRunImageSide + 1, 10));
    EXPECT_FALSE(DescribePage(info, 10, 0));
    EXPECT_EQ(info.width, 0);
    ASSERT_TRUE(DescribePage(info, 2550, 3300));
    // 2550 pixels need 319 bytes, and the row is padded to 320.
    EXPECT_EQ(info.bytesPerRow, 320);
    EXPECT_EQ(info.imageBytes, 320u * 3300u);
}


namespace {

// Lies outside the test because the handler is a plain function with no argument to carry it. A
// test has to clear it before use.
std::vector<std::string> g_runImageMessages;

int CaptureRunImageMessage(const char* text, const char* caption, UINT type)
{
    g_runImageMessages.push_back(std::string(caption) + "|" + text + "|" + std::to_string(type));
    return 1;
}

} // namespace

TEST(RunImage, GrowthFailureShowsItsMessageAndFailsTheBuild)
{
    TestPage page(64, 20);
    g_runImageMessages.clear();
    // The earlier handler is kept and put back below. Only EXPECT checks may stand in between: a
    // failing ASSERT would return from the test and leave the capturing handler in place.
    const RecognitionMessageHandler previous = SetRecognitionMessageHandler(CaptureRunImageMessage);
    // A block that cannot grow: no handle to reallocate.
    HGLOBAL handle = nullptr;
    int16_t* base = nullptr;
    uint32_t capacity = 0;
    // With a capacity of 0 there is no room for even the first record, so the build has to grow
    // the block at once and fails there with result 0.
    EXPECT_EQ(CRunImage::BuildRowRuns(page.info, page.bits.data(), handle, base, capacity), 0);
    EXPECT_EQ(CRunImage::BuildColumnRuns(page.info, page.bits.data(), handle, base, capacity), 0);
    SetRecognitionMessageHandler(previous);
    const std::string expected = std::string("ERROR|") +
                                 "Not enought memory. Check whether you really process music notation sheet and "
                                 "whether staffline are horizaonally oriented|16";
    // Each of the two failed builds shows its message exactly once. The text is compared letter by
    // letter, so a change of its wording has to be made here too.
    EXPECT_EQ(g_runImageMessages, (std::vector<std::string>{expected, expected}));
    EXPECT_EQ(capacity, 0u);
}
