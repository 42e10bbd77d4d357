/*
 * Checks the image record from creation to release: the DIB block it owns, its rows, palette,
 * resolution, placement, conversion to grey, import of packed DIBs and the shell that holds
 * several records. The tests build an image with CreateImage or MakeImage, which fills pixels from
 * a callback, then read it back through the accessors and the record's own fields. ImagePtr owns
 * the images, except where a call takes one over or a bare record stands on the stack. Setup steps
 * use ASSERT because the lines after them dereference the result. The message test shares two
 * globals with the hook it installs.
 */
#include "Image/ImageDesc.h"
#include "Image/ImageOps.h"

#include "ImageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace qv {
namespace {

using testing::ImagePtr;
using testing::MakeImage;

// One image type with the layout expected for it. Rows are padded to a multiple of 4 bytes: 33
// pixels of 1 bit need 5 bytes and take 8, and 3 pixels of 24 bits need 9 and take 12.
struct RowCase {
    int nType;
    int nWidth;
    int nBytesPerRow;
    int nBitCount;
    DWORD nColours;
};

class ImageRowLayout : public ::testing::TestWithParam<RowCase> {};

TEST_P(ImageRowLayout, CreateImageBuildsTheBlockOfTheType)
{
    const RowCase& c = GetParam();
    ImagePtr pImage(NewImageDesc());
    // The height comes before the width here, whereas MakeImage takes the width first.
    ASSERT_EQ(CreateImage(pImage.get(), 3, c.nWidth, c.nType), kImageOk);
    EXPECT_EQ(GetBytesPerRow(pImage.get()), c.nBytesPerRow);
    const BITMAPINFOHEADER* pHeader = GetImageDib(pImage.get());
    EXPECT_EQ(pHeader->biSize, 40u);
    EXPECT_EQ(pHeader->biWidth, c.nWidth);
    EXPECT_EQ(pHeader->biHeight, 3);
    EXPECT_EQ(pHeader->biPlanes, 1);
    EXPECT_EQ(pHeader->biBitCount, c.nBitCount);
    EXPECT_EQ(pHeader->biClrUsed, c.nColours);
    EXPECT_EQ(pHeader->biClrImportant, c.nColours);
    EXPECT_EQ(pHeader->biSizeImage, DWORD(3 * c.nBytesPerRow));
    // The pixels follow the header and the 4-byte palette entries without a gap: at byte 48 for a
    // bilevel image with 2 entries, and at byte 40 for a 24-bit one with none.
    EXPECT_EQ(reinterpret_cast<const BYTE*>(pHeader) + 40 + 4 * c.nColours, pImage->bits);
    // A palette-index image is created with the grey ramp and so reads as grey.
    EXPECT_EQ(GetImageType(pImage.get()), c.nType == kImagePalette ? kImageGrey : c.nType);
}

INSTANTIATE_TEST_SUITE_P(Types, ImageRowLayout,
                         ::testing::Values(RowCase{kImageBilevel, 1, 4, 1, 2}, RowCase{kImageBilevel, 33, 8, 1, 2},
                                           RowCase{kImageRgb, 3, 12, 24, 0}, RowCase{kImageGrey, 5, 8, 8, 256},
                                           RowCase{kImagePalette, 4, 4, 8, 256}, RowCase{kImageGrey4, 9, 8, 4, 16},
                                           RowCase{kImageRgb32, 2, 8, 32, 0}, RowCase{kImageTwoSample, 3, 8, 16, 256}));

TEST(ImageDescTest, TypesAndSizesOutsideTheTableAllocateNothing)
{
    for (int nType : {5, 8, -1}) {
        ImageDesc image{};
        EXPECT_EQ(CreateImage(&image, 10, 10, nType), kImageBadArgument) << nType;
        EXPECT_EQ(image.dib, nullptr);
    }
    ImageDesc image{};
    // A height of 0 and a width of -3 are bad arguments, a different result from the one for a
    // size that is merely too large.
    EXPECT_EQ(CreateImage(&image, 0, 10, kImageGrey), kImageBadArgument);
    EXPECT_EQ(CreateImage(&image, 10, -3, kImageGrey), kImageBadArgument);
    // A size no file may make the program allocate counts as out of memory.
    EXPECT_EQ(CreateImage(&image, 1 << 20, 1 << 20, kImageRgb32), kImageFailed);
    EXPECT_EQ(image.dib, nullptr);
    EXPECT_EQ(NewBilevelImage(0, 5), nullptr);
}

// The share of the pixel rows' memory pages that are resident.
double ResidentShare(const ImageDesc* pImage)
{
    const std::uintptr_t nPage = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    // mincore accepts only a page-aligned start, so the address is rounded down to its page; the
    // mask works because a page size is a power of two.
    const auto nStart = std::uintptr_t(pImage->bits) & ~(nPage - 1);
    // The top row lies last in memory, so the end of firstRow is the end of the pixels.
    const auto nEnd = std::uintptr_t(pImage->firstRow + pImage->bytesPerRow);
    std::vector<unsigned char> pages((nEnd - nStart + nPage - 1) / nPage);
    if (::mincore(reinterpret_cast<void*>(nStart), nEnd - nStart, pages.data()) != 0)
        return -1.0;
    // Only the lowest bit of each entry tells whether the page is resident, so the others are
    // masked off.
    return double(std::count_if(pages.begin(), pages.end(), [](unsigned char c) { return (c & 1) != 0; }))
           / double(pages.size());
}

TEST(ImageDescTest, ABlockForRowsStillToComeTouchesNoneOfThem)
{
    // 64 MB of rows of 2000 bytes: clearing every row's padding touches
    // every memory page of them.
    const int nWidth = 16000, nHeight = 32000;
    ImagePtr pCleared(NewImageDesc());
    ASSERT_EQ(CreateImage(pCleared.get(), nHeight, nWidth, kImageBilevel), kImageOk);
    EXPECT_GT(ResidentShare(pCleared.get()), 0.9);
    // The first block is released before the second is made, so the two 64 MB blocks never exist
    // together.
    pCleared.reset();

    ImagePtr pBlock(NewImageDesc());
    ASSERT_EQ(CreateImageBlock(pBlock.get(), nHeight, nWidth, kImageBilevel), kImageOk);
    EXPECT_EQ(GetImageWidth(pBlock.get()), nWidth);
    EXPECT_EQ(GetImageHeight(pBlock.get()), nHeight);
    EXPECT_LT(ResidentShare(pBlock.get()), 0.1);
    // Writing to a row makes its pages resident, so this must come after the share has been
    // measured.
    BYTE* pRow = GetImageRow(pBlock.get(), 7);
    std::memset(pRow, 0xFF, std::size_t(pBlock->bytesPerRow));
    ClearRowPadding(pBlock.get(), 7);
    // 16000 pixels fill the 2000 bytes exactly, yet the last 4 bytes are cleared. ClearRowPadding
    // therefore has to run before a row's pixels are written; afterwards it would wipe the last 32
    // of them here.
    EXPECT_EQ(pRow[pBlock->bytesPerRow - 5], 0xFF);
    for (int i = pBlock->bytesPerRow - 4; i < pBlock->bytesPerRow; ++i)
        EXPECT_EQ(pRow[i], 0);
}

TEST(ImageDescTest, PalettesOfTheTypes)
{
    ImagePtr pBilevel(NewBilevelImage(2, 2));
    const RGBQUAD* p = GetImagePalette(pBilevel.get());
    // Entry 0 is white and entry 1 black, so a set bit is a black pixel.
    EXPECT_EQ(p[0].rgbRed + p[0].rgbGreen + p[0].rgbBlue, 3 * 255);
    EXPECT_EQ(p[1].rgbRed + p[1].rgbGreen + p[1].rgbBlue, 0);

    ImagePtr pGrey4 = MakeImage(kImageGrey4, 2, 2, [](int, int) { return 0; });
    // The 16 greys are 17 apart: entry 3 is 3 * 17 = 51 and entry 15 is 255.
    EXPECT_EQ(GetImagePalette(pGrey4.get())[15].rgbGreen, 255);
    EXPECT_EQ(GetImagePalette(pGrey4.get())[3].rgbRed, 51);
}

TEST(ImageDescTest, RowsAreAddressedFromTheTopAndStoredBottomUp)
{
    ImagePtr pImage = MakeImage(kImageGrey, 5, 4, [](int, int y) { return y * 10; });
    EXPECT_EQ(GetImageRow(pImage.get(), 3), pImage->bits);
    EXPECT_EQ(GetImageRow(pImage.get(), 0), pImage->firstRow);
    // Five grey pixels take 8 bytes, and the top one of 4 rows lies 3 rows past bits. Stepping one
    // row down the picture thus moves 8 bytes back, hence the negative step.
    EXPECT_EQ(GetImageRow(pImage.get(), 0), pImage->bits + 3 * 8);
    EXPECT_EQ(GetRowStep(pImage.get()), -8);
    EXPECT_EQ(GetImageRow(pImage.get(), 2)[4], 20);
}

TEST(ImageDescTest, ResolutionIsKeptAsPixelsPerMetre)
{
    ImagePtr pImage(NewBilevelImage(2, 2));
    EXPECT_EQ(GetXRes(pImage.get()), 200);
    EXPECT_EQ(GetYRes(pImage.get()), 200);
    // Dots per inch are converted with a whole factor of 39: 300 * 39 = 11700. Reading divides and
    // drops the rest, so 11811 comes back as 302 and not 300.
    SetXRes(pImage.get(), 300);
    EXPECT_EQ(pImage->dib->biXPelsPerMeter, 11700);
    SetYPelsPerMeter(pImage.get(), 11811);
    EXPECT_EQ(GetYRes(pImage.get()), 302);
}

TEST(ImageDescTest, CopyImageKeepsPixelsPaletteDotsPerInchPlacementAndTag)
{
    ImagePtr pSource = MakeImage(kImageGrey, 7, 3, [](int x, int y) { return x + 10 * y; });
    // Changing one entry breaks the grey ramp, which is why the copy reads as a palette image
    // below.
    GetImagePalette(pSource.get())[5] = RGBQUAD{1, 2, 3, 0};
    SetXPelsPerMeter(pSource.get(), 11811);
    SetYPelsPerMeter(pSource.get(), 11811);
    pSource->tag = 42;
    pSource->originX = 1.5;
    pSource->originY = -2.0;
    pSource->angle = 0.25;

    ImagePtr pCopy(NewImageDesc());
    ASSERT_EQ(CopyImage(pCopy.get(), pSource.get()), kImageOk);
    // The copy takes the resolution through dots per inch, so it is not exact: 11811 / 39 gives
    // 302, and 302 * 39 = 11778.
    EXPECT_EQ(pCopy->dib->biXPelsPerMeter, 11778);
    EXPECT_EQ(GetXRes(pCopy.get()), 302);
    EXPECT_EQ(GetYRes(pCopy.get()), 302);
    EXPECT_EQ(GetImageRow(pCopy.get(), 2)[6], 26);
    EXPECT_EQ(GetImagePalette(pCopy.get())[5].rgbGreen, 2);
    EXPECT_EQ(GetImageType(pCopy.get()), kImagePalette);
    EXPECT_EQ(pCopy->tag, 42);
    EXPECT_DOUBLE_EQ(pCopy->originX, 1.5);
    EXPECT_DOUBLE_EQ(pCopy->angle, 0.25);
}

TEST(ImageDescTest, AnEightBitImageIsGreyOnlyWithTheIdentityRamp)
{
    ImagePtr pImage = MakeImage(kImageGrey, 2, 2, [](int, int) { return 0; });
    EXPECT_EQ(GetImageType(pImage.get()), kImageGrey);
    // The first, a middle and the last entry are tried. Flipping the lowest bit of one channel is
    // enough to lose the grey type, and the second flip restores the ramp for the next round.
    for (int nEntry : {0, 128, 255}) {
        GetImagePalette(pImage.get())[nEntry].rgbRed ^= 1;
        EXPECT_EQ(GetImageType(pImage.get()), kImagePalette) << nEntry;
        GetImagePalette(pImage.get())[nEntry].rgbRed ^= 1;
    }
    EXPECT_EQ(GetImageType(nullptr), kImageBadArgument);
    ImageDesc empty{};
    EXPECT_EQ(GetImageType(&empty), kImageBadArgument);
}

TEST(ImageDescTest, PlacementFollowsTheDerivation)
{
    ImageDesc a{}, b{};
    a.originX = 10.0;
    a.originY = 20.0;
    a.angle = 0.5;
    a.tag = 7;
    // The offsets are added to the source's origin, 10 - 3 = 7 and 20 - 4 = 16, and the angle
    // given is added to its angle.
    UpdateImageTransform(&a, &b, -3.0, -4.0, 0.0);
    EXPECT_DOUBLE_EQ(b.originX, 7.0);
    EXPECT_DOUBLE_EQ(b.originY, 16.0);
    EXPECT_DOUBLE_EQ(b.angle, 0.5);
    EXPECT_EQ(b.tag, 7);
    const double c = std::acos(-1.0) / 2;
    // The result is derived from a again, not from what b held. A quarter turn takes (10, 20) to
    // (20, -10), compared with a tolerance because the cosine of the rounded angle is not exactly
    // 0.
    UpdateImageTransform(&a, &b, 0.0, 0.0, c);
    EXPECT_NEAR(b.originX, 20.0, 1e-9);
    EXPECT_NEAR(b.originY, -10.0, 1e-9);
}

// A packed 1-bit DIB of 8 x 2 pixels in a memory block: header, palette and
// rows (bottom row first), each row 4 bytes.
HGLOBAL PackedBilevelDib(RGBQUAD entry0, RGBQUAD entry1, std::size_t nCutShort = 0)
{
    // The header always claims the full 56 bytes; nCutShort only makes the block smaller than that
    // claim. The caller frees the block.
    const std::size_t nSize = 40 + 8 + 8 - nCutShort;
    HGLOBAL hBlock = GlobalAlloc(GMEM_ZEROINIT, nSize);
    auto* p = static_cast<BYTE*>(GlobalLock(hBlock));
    BITMAPINFOHEADER header{40, 8, 2, 1, 1, 0, 8, 11811, 11811, 2, 2};
    std::memcpy(p, &header, 40);
    std::memcpy(p + 40, &entry0, 4);
    std::memcpy(p + 44, &entry1, 4);
    if (nCutShort == 0) {
        p[48] = 0x0F; // bottom row
        p[52] = 0xF0; // top row
    }
    return hBlock;
}

TEST(ImageDescTest, PackedDibsBecomeImagesWithSetBitsBlack)
{
    const RGBQUAD black{0, 0, 0, 0}, white{255, 255, 255, 0};
    // Entry 0 black: the former clear bits are black, so the bits are inverted.
    HGLOBAL hDark = PackedBilevelDib(black, white);
    ImagePtr pFromDark(ImageFromDibHandle(hDark));
    // The handle stays the caller's, and the image is read after it is freed, so the image must
    // hold its own copy of the pixels.
    GlobalFree(hDark);
    ASSERT_TRUE(pFromDark);
    EXPECT_EQ(GetImageType(pFromDark.get()), kImageBilevel);
    EXPECT_EQ(GetImageRow(pFromDark.get(), 0)[0], 0x0F);
    EXPECT_EQ(GetImageRow(pFromDark.get(), 1)[0], 0xF0);
    // 11811 reads as 300 here, although the same value set with SetYPelsPerMeter reads as 302:
    // this path does not simply carry the header's field over.
    EXPECT_EQ(GetXRes(pFromDark.get()), 300);

    HGLOBAL hLight = PackedBilevelDib(white, black);
    ImagePtr pFromLight(ImageFromDibHandle(hLight));
    GlobalFree(hLight);
    ASSERT_TRUE(pFromLight);
    EXPECT_EQ(GetImageRow(pFromLight.get(), 0)[0], 0xF0);

    BITMAPINFOHEADER header{40, 8, 1, 1, 1, 0, 4, 5000, 6000, 2, 2};
    const RGBQUAD palette[2] = {black, white};
    const BYTE row[4] = {0x81, 0, 0, 0};
    ImagePtr pDirect(ImageFromDib(&header, palette, row));
    ASSERT_TRUE(pDirect);
    // Entry 0 is black here too, so 0x81 is stored inverted as 0x7E.
    EXPECT_EQ(GetImageRow(pDirect.get(), 0)[0], 0x7E);
    // ImageFromDib keeps the header's figure as it is; a trip through whole dots per inch would
    // have made it 5967.
    EXPECT_EQ(pDirect->dib->biYPelsPerMeter, 6000);
    EXPECT_EQ(ImageFromDib(nullptr, palette, row), nullptr);
    header.biBitCount = 2;
    EXPECT_EQ(ImageFromDib(&header, palette, row), nullptr);
}

TEST(ImageDescTest, APackedDibShorterThanItsHeaderClaimsIsRefused)
{
    HGLOBAL hShort = PackedBilevelDib({0, 0, 0, 0}, {255, 255, 255, 0}, 1);
    EXPECT_EQ(ImageFromDibHandle(hShort), nullptr);
    ImageDesc image{};
    EXPECT_EQ(ImageFromDibHandle(hShort, &image), kImageFailed);
    EXPECT_EQ(image.dib, nullptr);
    // Rows that claim more than the block holds.
    auto* pHeader = static_cast<BITMAPINFOHEADER*>(GlobalLock(hShort));
    // 1 << 20 rows of 4 bytes would need 4 MB, and the block has 55 bytes. The refused calls above
    // left the handle valid, so it can be reused and is freed only once.
    pHeader->biHeight = 1 << 20;
    EXPECT_EQ(ImageFromDibHandle(hShort), nullptr);
    GlobalFree(hShort);
    EXPECT_EQ(ImageFromDibHandle(nullptr), nullptr);
}

// The fill callback returns a pixel with its first byte in the lowest 8 bits, the next byte above
// it, and so on.
struct GreyCase {
    const char* lpszName;
    int nType;
    std::function<int(int x, int y)> fill;
    int nExpectedAt10; // the grey value of pixel (1, 0)
};

TEST(ImageDescTest, ConvertToGrey8ByType)
{
    // The expected greys match the mean of the three colour bytes, rounded down: (10 + 20 + 31) /
    // 3 gives 20. The fourth byte of a 32-bit pixel does not count, two samples give the first
    // one, and a set bilevel bit gives 0.
    const GreyCase cases[] = {
        {"bilevel", kImageBilevel, [](int x, int) { return x == 1 ? 1 : 0; }, 0},
        {"grey", kImageGrey, [](int, int) { return 77; }, 77},
        {"rgb", kImageRgb, [](int, int) { return 10 | 20 << 8 | 31 << 16; }, 20},
        {"rgb32", kImageRgb32, [](int, int) { return 200 | 100 << 8 | 0 << 16 | 255 << 24; }, 100},
        {"two samples", kImageTwoSample, [](int, int) { return 90 | 250 << 8; }, 90},
    };
    for (const GreyCase& c : cases) {
        ImagePtr pImage = MakeImage(c.nType, 3, 2, c.fill);
        SetXRes(pImage.get(), 300);
        ASSERT_EQ(ConvertToGrey8(pImage.get()), kImageOk) << c.lpszName;
        EXPECT_EQ(GetImageType(pImage.get()), kImageGrey) << c.lpszName;
        EXPECT_EQ(GetImageRow(pImage.get(), 0)[1], c.nExpectedAt10) << c.lpszName;
        EXPECT_EQ(GetXRes(pImage.get()), 300) << c.lpszName;
    }
    ImagePtr pBilevel = MakeImage(kImageBilevel, 3, 1, [](int x, int) { return x == 1; });
    ASSERT_EQ(ConvertToGrey8(pBilevel.get()), kImageOk);
    EXPECT_EQ(GetImageRow(pBilevel.get(), 0)[0], 255);

    for (int nType : {kImageGrey4}) {
        ImagePtr pImage = MakeImage(nType, 3, 2, [](int, int) { return 0; });
        EXPECT_EQ(ConvertToGrey8(pImage.get()), kImageFailed);
    }
    ImagePtr pPalette = MakeImage(kImageGrey, 3, 2, [](int, int) { return 0; });
    // One altered entry turns the grey image into a palette image, which the conversion refuses.
    GetImagePalette(pPalette.get())[9].rgbBlue = 0;
    EXPECT_EQ(ConvertToGrey8(pPalette.get()), kImageFailed);
    EXPECT_EQ(ConvertToGrey8(nullptr), kImageFailed);
}

TEST(ImageDescTest, ConvertRgbToGreyReleasesTheSource)
{
    ImagePtr pRgb = MakeImage(kImageRgb, 2, 2, [](int, int) { return 30 | 60 << 8 | 90 << 16; });
    // The function releases its source, so the pointer must give up ownership first or the image
    // would be freed twice.
    ImagePtr pGrey(ConvertRgbToGrey(pRgb.release()));
    ASSERT_TRUE(pGrey);
    EXPECT_EQ(GetImageRow(pGrey.get(), 1)[1], 60);
    // A source of another type gives nothing and is released all the same.
    EXPECT_EQ(ConvertRgbToGrey(NewBilevelImage(2, 2)), nullptr);
}

TEST(ImageDescTest, FreeImageDataLeavesAnEmptyRecord)
{
    ImagePtr pImage(NewBilevelImage(3, 3));
    // Only the block goes; the record stays with pImage and can still be queried.
    FreeImageData(pImage.get());
    EXPECT_EQ(pImage->dib, nullptr);
    EXPECT_EQ(pImage->bits, nullptr);
    EXPECT_EQ(GetImageType(pImage.get()), kImageBadArgument);
}

TEST(ImageDescTest, AShellOwnsCopiesOfTheRecordsAndGrowsBy128)
{
    ImageShell* pShell = NewImageShell();
    ASSERT_NE(pShell, nullptr);
    EXPECT_EQ(pShell->count, 0);
    EXPECT_EQ(pShell->capacity, 0);
    for (int i = 0; i < 129; ++i) {
        // Width and tag both follow from i, so a record found later can be told from its
        // neighbours.
        ImageDesc* pImage = NewBilevelImage(1, i + 1);
        pImage->tag = i;
        ASSERT_EQ(AddImage(pShell, pImage), kImageOk);
        EXPECT_NE(GetShellImage(pShell, i), pImage);
        // Only the original record is freed. Releasing its block as well would leave the shell's
        // copy pointing at freed memory.
        std::free(pImage); // the block is the list's now
        // The 128th image still fits; the 129th makes the capacity 256.
        if (i == 127) {
            EXPECT_EQ(pShell->capacity, 128);
        }
    }
    EXPECT_EQ(pShell->capacity, 256);
    EXPECT_EQ(pShell->count, 129);
    EXPECT_EQ(GetShellImage(pShell, 128)->tag, 128);
    EXPECT_EQ(GetImageWidth(GetShellImage(pShell, 40)), 41);
    FreeImageShell(pShell);
}

std::string g_strLastMessage;
int g_nMessages = 0;

// Stores the message as "routine/level: text" and counts it. The text is cut at 255 characters by
// the buffer. The results go to globals because a plain function pointer carries no state of its
// own.
void RecordMessage(const char* lpszRoutine, int nLevel, const char* lpszFormat, va_list args)
{
    char szText[256];
    std::vsnprintf(szText, sizeof szText, lpszFormat, args);
    g_strLastMessage = std::string(lpszRoutine) + "/" + std::to_string(nLevel) + ": " + szText;
    ++g_nMessages;
}

TEST(ImageDescTest, OnlyErrorsReachTheMessageHook)
{
    // The previous hook is kept and put back at the end, so that later tests do not report into
    // this recorder.
    const ImageLibMessageHook previous = SetImageLibMessageHook(&RecordMessage);
    g_nMessages = 0;
    ImageLibMessage("Test", kImageMsgTrace, "trace %d", 3);
    ImageLibMessage("Test", kImageMsgWarning, "warning");
    EXPECT_EQ(g_nMessages, 0);
    ImageLibMessage("Test", kImageMsgError, "failed at %d", 12);
    EXPECT_EQ(g_strLastMessage, "Test/1: failed at 12");
    // A refused type is reported there too.
    ImagePtr pRgb = MakeImage(kImageRgb, 2, 2, [](int, int) { return 0; });
    EXPECT_EQ(Invert(pRgb.get()), kImageBadArgument);
    EXPECT_EQ(g_strLastMessage, "Invert/1: Image type not handled");
    SetImageLibMessageHook(previous);
}

} // namespace
} // namespace qv
