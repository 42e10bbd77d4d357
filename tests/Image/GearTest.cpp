/*
 * Tests the page holder CGear from loading through fitting, rotating, copying and saving, then the
 * bitmap class CImage. Most pages are drawn in memory or written to a scratch folder with marks at
 * known places, so that single pixels tell which page was loaded and which way round its bits are.
 * That polarity runs through the tests: files and the display image hold ink as set bits, while a
 * loaded gear's m_pSource holds paper as set bits. An ink pixel is therefore expected to be clear
 * in m_pSource.
 */
#include "Image/Gear.h"
#include "Image/Image.h"
#include "Image/ImageFiles.h"
#include "Image/ImageOps.h"

#include "ImageTestSupport.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace qv::testing;

class GearTest : public ::testing::Test {
protected:
    // A TIFF file of bilevel pages with 10 % ink (a band on the left), saved
    // with ink as set bits as files hold it.
    std::string WritePages(const char* lpszName, int nPages, int nWidth = 40, int nHeight = 20)
    {
        ShellPtr pShell(NewImageShell());
        for (int i = 0; i < nPages; ++i) {
            // The single pixel at x = 20 + i in the top row identifies the page: page 1 has it at
            // 20, page 2 at 21, page 3 at 22.
            ImagePtr pPage = MakeBilevel(nWidth, nHeight, [nWidth, i](int x, int y) { return x < nWidth / 10 || (y == 0 && x == 20 + i); });
            SetXRes(pPage.get(), 300);
            SetYRes(pPage.get(), 300);
            AddImage(pShell.get(), pPage.get());
            // Frees the descriptor struct alone; what it points to now belongs to the shell, so
            // the ImagePtr deleter must not run on it.
            std::free(pPage.release());
        }
        const std::string strPath = m_folder.Path(lpszName);
        // EXPECT and not ASSERT, because ASSERT macros return without a value and cannot stand in
        // a function that returns a string.
        EXPECT_EQ(SaveImages(strPath.c_str(), pShell.get(), kFormatTiffG4), kImageOk);
        return strPath;
    }
    ScratchFolder m_folder;
};

TEST_F(GearTest, LoadPageStatusCodes)
{
    const std::string strTwo = WritePages("two.tif", 2);
    CGear gear;
    // Page numbers start at 1, so page 3 of a two-page file is the first one past its end.
    EXPECT_EQ(gear.LoadPage(strTwo.c_str(), 3, 0), kGearPageBeyondFile);
    EXPECT_FALSE(gear.HasImage());
    // The status of the last load is also kept in the gear, for callers that did not keep the
    // return value.
    EXPECT_EQ(gear.m_nStatus, kGearPageBeyondFile);

    const std::string strText = m_folder.Path("notes.txt");
    WriteFileBytes(strText, {'h', 'e', 'l', 'l', 'o'});
    // A file that exists but is no image gives kGearNoPages, while a missing file or a null path
    // below gives kImageFailed.
    EXPECT_EQ(gear.LoadPage(strText.c_str(), 1, 0), kGearNoPages);
    EXPECT_FALSE(gear.HasImage());

    EXPECT_EQ(gear.LoadPage(m_folder.Path("missing.tif").c_str(), 1, 0), kImageFailed);
    EXPECT_EQ(gear.LoadPage(nullptr, 1, 0), kImageFailed);

    ASSERT_EQ(gear.LoadPage(strTwo.c_str(), 2, 0), 0);
    ASSERT_TRUE(gear.HasImage());
    EXPECT_FALSE(PixelSet(gear.m_pSource, 21, 0)) << "page 2 has its mark at x = 21";
    EXPECT_TRUE(PixelSet(gear.m_pSource, 20, 0));
    // 300 dots per inch are kept as 300 x 39 pixels per metre, which read
    // back through the metric conversion as 297.
    EXPECT_EQ(gear.GetDpi(), 297.0);
    CSize size;
    gear.GetSize(size);
    EXPECT_EQ(size.cx, 40);
    EXPECT_EQ(size.cy, 20);
    int nWidth = 0, nHeight = 0;
    EXPECT_EQ(gear.GetBitCount(&nWidth, &nHeight), 1);
    EXPECT_EQ(nWidth, 40);
    EXPECT_EQ(gear.IsBilevel(), 1);
    EXPECT_EQ(gear.m_rcImage, CRect(0, 0, 40, 20));
}

TEST_F(GearTest, ASparseScanWhosePaperDarkensLoadsWithWhitePaper)
{
    // A 300 dpi grey scan holding one staff line (rows 199 and 200, 85
    // greys below its paper) on paper that darkens from 246 to 190 across
    // the page: the histogram's threshold alone fell between greys of the
    // paper and loaded most of the page as ink.
    TiffPageSpec scan;
    scan.nWidth = 900;
    scan.nHeight = 400;
    scan.nResolutionUnit = 2;
    scan.fXResolution = scan.fYResolution = 300.0f;
    scan.data = [](std::uint32_t x, std::uint32_t y, std::uint16_t) {
        // Integer arithmetic: the paper is 246 at x = 0 and 190 at x = 899. The line runs from 240
        // - 85 = 155 at its left end to 222 - 85 = 137 at its right, so its ink is darker than the
        // darkest paper and the two can be separated.
        const int paper = 246 - 56 * int(x) / 899;
        return std::uint8_t(x >= 100 && x < 400 && (y == 199 || y == 200) ? paper - 85 : paper);
    };
    const std::string strPath = m_folder.Path("scan.tif");
    ASSERT_TRUE(WriteTiff(strPath, {scan}));
    CGear gear;
    ASSERT_EQ(gear.LoadPage(strPath.c_str(), 1, 0), 0);
    ASSERT_EQ(GetImageType(gear.m_pSource), kImageBilevel);
    // The paper is the set bits: the ink is the line and nothing else.
    EXPECT_EQ(900L * 400 - CountSet(gear.m_pSource), 600);
    // The first and last pixels of the line are ink, and x = 400 just after its end is paper
    // again. The count of 600 is 300 columns by 2 rows.
    EXPECT_FALSE(PixelSet(gear.m_pSource, 100, 199));
    EXPECT_FALSE(PixelSet(gear.m_pSource, 399, 200));
    EXPECT_TRUE(PixelSet(gear.m_pSource, 400, 200));
}

TEST_F(GearTest, APageLoadsAloneWhateverTheOtherPagesHold)
{
    // Page 1 bilevel, page 2 of a depth the reader refuses, page 3 grey.
    TiffPageSpec bilevel;
    bilevel.nBits = 1;
    // Photometric 0 is WhiteIsZero in TIFF, so set bits are black and 0x80 makes the leftmost
    // pixel of a row ink.
    bilevel.nPhotometric = 0;
    bilevel.data = [](std::uint32_t nByte, std::uint32_t, std::uint16_t) { return nByte == 0 ? 0x80 : 0x00; };
    TiffPageSpec deep;
    deep.nBits = 16;
    TiffPageSpec grey;
    // At 8 bits a byte is a pixel: x = 0 to 3 are dark and the rest is light, so x = 15 below must
    // come out as paper.
    grey.data = [](std::uint32_t nByte, std::uint32_t, std::uint16_t) { return nByte < 4 ? 10 : 240; };
    const std::string strPath = m_folder.Path("mixed.tif");
    ASSERT_TRUE(WriteTiff(strPath, {bilevel, deep, grey}));

    CGear gear;
    ASSERT_EQ(gear.LoadPage(strPath.c_str(), 1, 0), 0);
    EXPECT_FALSE(PixelSet(gear.m_pSource, 0, 0)) << "the one ink pixel of page 1";
    // The page exists but cannot be read, which gives a different status from a page number
    // outside the file. The load of page 3 that follows shows that the gear can be used again
    // after the failure.
    EXPECT_EQ(gear.LoadPage(strPath.c_str(), 2, 0), kGearNoPages);
    ASSERT_EQ(gear.LoadPage(strPath.c_str(), 3, 0), 0);
    EXPECT_EQ(GetImageType(gear.m_pSource), kImageBilevel);
    EXPECT_FALSE(PixelSet(gear.m_pSource, 0, 0)) << "the grey page's dark part is ink";
    EXPECT_TRUE(PixelSet(gear.m_pSource, 15, 0));
    EXPECT_EQ(gear.LoadPage(strPath.c_str(), 4, 0), kGearPageBeyondFile);
    // Page 0 is out of range on the low side and gets the same status as a page past the end.
    EXPECT_EQ(gear.LoadPage(strPath.c_str(), 0, 0), kGearPageBeyondFile);

    int nPages = 0;
    ImagePtr pPage(LoadImagePageBinarized(strPath.c_str(), 3, &nPages, 0));
    EXPECT_TRUE(pPage);
    // The count covers the pages of the file, including page 2, which the reader refuses.
    EXPECT_EQ(nPages, 3);

    // A bitmap file has one page.
    ImagePtr pBilevel = MakeBilevel(9, 3, [](int x, int) { return x == 2; });
    const ImageDesc* images[] = {pBilevel.get()};
    ASSERT_EQ(SaveImagesAs(m_folder.Path("one.bmp").c_str(), images, 1, kFormatBmp), kImageOk);
    ImagePtr pFromBmp(LoadImagePageBinarized(m_folder.Path("one.bmp").c_str(), 1, &nPages, 0));
    ASSERT_TRUE(pFromBmp);
    // This loader returns ink as set bits, so the ink column at x = 2 is set. A page loaded
    // through CGear has it clear.
    EXPECT_TRUE(PixelSet(pFromBmp.get(), 2, 1));
    EXPECT_EQ(LoadImagePageBinarized(m_folder.Path("one.bmp").c_str(), 2, &nPages, 0), nullptr);
    // The page count is filled in even though the requested page does not exist, so a caller can
    // tell how far it may go.
    EXPECT_EQ(nPages, 1);
    EXPECT_EQ(gear.LoadPage(m_folder.Path("one.bmp").c_str(), 2, 0), kGearPageBeyondFile);
}

TEST_F(GearTest, ALoadedPageKeepsItsPaperAsSetBitsAndShowsItsInk)
{
    const std::string strPath = WritePages("page.tif", 1);
    CGear gear;
    ASSERT_EQ(gear.LoadPage(strPath.c_str(), 1, 0), 0);
    // BlackRatio gives the share of set bits, which here are paper. The ink is 4 x 20 + 1 = 81 of
    // 800 pixels, which leaves about 0.9.
    EXPECT_NEAR(BlackRatio(gear.m_pSource), 0.9, 0.01);
    EXPECT_FALSE(PixelSet(gear.m_pSource, 0, 5));
    EXPECT_TRUE(PixelSet(gear.m_pSource, 30, 5));
    // Entry 0 stays white and entry 1 black although the set bits are paper, so the palette does
    // not tell which bits of m_pSource are ink.
    const RGBQUAD* pPalette = GetImagePalette(gear.m_pSource);
    EXPECT_EQ(pPalette[0].rgbRed, 255);
    EXPECT_EQ(pPalette[1].rgbRed, 0);

    // The display image is the page at 100 %, top row first in memory, ink set.
    ASSERT_NE(gear.m_pDisplay, nullptr);
    EXPECT_EQ(GetImageWidth(gear.m_pDisplay), 40);
    const BYTE* pTopInMemory = gear.m_pDisplay->bits;
    EXPECT_EQ(pTopInMemory[0], 0xF0) << "the band of ink at x = 0 ... 3";
    // Byte 2 covers x = 16 to 23 with the leftmost pixel in the high bit, so x = 20 is 0x80 >> 4 =
    // 0x08.
    EXPECT_EQ(pTopInMemory[2], 0x08) << "the mark at x = 20 of the top row";
    const BYTE* pSecondInMemory = gear.m_pDisplay->bits + gear.m_pDisplay->bytesPerRow;
    EXPECT_EQ(pSecondInMemory[0], 0xF0);
    EXPECT_EQ(pSecondInMemory[2], 0x00);
}

TEST_F(GearTest, FitToAreaCentresThePage)
{
    CGear gear;
    ImagePtr pPage = MakeBilevel(2480, 3508, [](int x, int) { return x % 7 != 0; });
    // pPage still frees its image at the end of the test, so the gear has to keep a copy of its
    // own.
    ASSERT_EQ(gear.SetImage(pPage.get()), 0);
    CRect rect;
    int nScale = 0;
    ASSERT_EQ(gear.FitToArea(CSize(500, 500), &rect, &nScale), 0);
    // The height limits the scale: 500 / 3508 = 0.1425, and 2480 x 0.1425 gives 353 columns. The
    // spare 147 are halved to a left margin of 73, and 73 + 353 = 426.
    EXPECT_EQ(rect, CRect(73, 0, 426, 500));
    // The percentage is cut to a whole number, but the display image is not sized from it: 14 % of
    // 3508 would be 491 rows, not the 500 expected below.
    EXPECT_EQ(nScale, 14);
    EXPECT_EQ(gear.m_nScale, 14);
    ASSERT_NE(gear.m_pDisplay, nullptr);
    EXPECT_EQ(GetImageWidth(gear.m_pDisplay), 353);
    EXPECT_EQ(GetImageHeight(gear.m_pDisplay), 500);

    // A wide page in a tall window.
    ImagePtr pWide = MakeBilevel(400, 100, [](int, int) { return true; });
    ASSERT_EQ(gear.SetImage(pWide.get()), 0);
    // The scale pointer may be null; m_nScale is set all the same. Here the width limits: 400 x
    // 100 at 50 % is 200 x 50, and (300 - 50) / 2 = 125 is the top margin.
    ASSERT_EQ(gear.FitToArea(CSize(200, 300), &rect, nullptr), 0);
    EXPECT_EQ(rect, CRect(0, 125, 200, 175));
    EXPECT_EQ(gear.m_nScale, 50);

    // An area without width cannot hold a page, and a gear without an image has nothing to fit.
    // Both fail.
    EXPECT_EQ(gear.FitToArea(CSize(0, 300), &rect, &nScale), kImageFailed);
    CGear empty;
    EXPECT_EQ(empty.FitToArea(CSize(200, 300), &rect, &nScale), kImageFailed);
}

TEST_F(GearTest, SavingWithAppendAddsThePageLastAndKeepsTheHolder)
{
    const std::string strTwo = WritePages("two.tif", 2, 48, 16);
    const std::string strOther = WritePages("other.tif", 3, 48, 16);
    CGear gear;
    ASSERT_EQ(gear.LoadPage(strOther.c_str(), 3, 0), 0);
    // A copy of the pixels from before the saves, to compare with afterwards.
    ImagePtr pBefore(NewImageDesc());
    ASSERT_EQ(CopyImage(pBefore.get(), gear.m_pSource), kImageOk);

    ASSERT_EQ(gear.Save(strTwo.c_str(), kFormatTiffG4Long, 1), 0);
    // Files hold ink as set bits and the gear holds paper, so the bits must differ in the file
    // while those in the gear stay as they were. 16 is the page height in rows.
    EXPECT_EQ(std::memcmp(gear.m_pSource->bits, pBefore->bits, std::size_t(pBefore->bytesPerRow) * 16), 0);
    int nCount = 0;
    ASSERT_EQ(CountImagePages(strTwo.c_str(), &nCount), 0);
    EXPECT_EQ(nCount, 3);
    CGear last;
    ASSERT_EQ(last.LoadPage(strTwo.c_str(), 3, 0), 0);
    // The appended page is page 3 of the other file, recognised by its mark at 22. A clear bit is
    // ink.
    EXPECT_FALSE(PixelSet(last.m_pSource, 22, 0)) << "the page of the other file, with its mark at x = 22";
    EXPECT_TRUE(PixelSet(last.m_pSource, 21, 0));

    // Without append the file holds the one page, ink set as files keep it.
    const std::string strOne = m_folder.Path("one.tif");
    ASSERT_EQ(gear.Save(strOne.c_str(), kFormatTiffG4Long, 0), 0);
    std::uint16_t nCompression = 0;
    ShellPtr pBack(LoadImagePages(strOne.c_str(), &nCompression));
    ASSERT_TRUE(pBack);
    // Read back without a gear, the set bits are ink: 4 x 16 + 1 = 65 of 768 pixels, or 0.085,
    // which is why the tolerance is 0.02.
    EXPECT_NEAR(BlackRatio(GetShellImage(pBack.get(), 0)), 0.1, 0.02);

    CGear empty;
    EXPECT_EQ(empty.Save(strOne.c_str(), kFormatTiffG4Long, 0), kImageFailed);

    // Appending to a file that does not read leaves it as it was; to a file
    // that is not there makes it.
    TiffPageSpec deep;
    deep.nBits = 16;
    const std::string strDeep = m_folder.Path("deep.tif");
    ASSERT_TRUE(WriteTiff(strDeep, {deep, deep}));
    // The whole file is kept, so that the check after the refused append covers its every byte.
    const std::vector<std::uint8_t> before = ReadFileBytes(strDeep);
    EXPECT_EQ(gear.Save(strDeep.c_str(), kFormatTiffG4Long, 1), kImageFailed);
    EXPECT_EQ(ReadFileBytes(strDeep), before);
    // The gear's pixels must also be unchanged after a save that fails.
    EXPECT_EQ(std::memcmp(gear.m_pSource->bits, pBefore->bits, std::size_t(pBefore->bytesPerRow) * 16), 0);
    ASSERT_EQ(gear.Save(m_folder.Path("fresh.tif").c_str(), kFormatTiffG4Long, 1), 0);
    ASSERT_EQ(CountImagePages(m_folder.Path("fresh.tif").c_str(), &nCount), 0);
    EXPECT_EQ(nCount, 1);
}

TEST_F(GearTest, CopiesRotationAndColours)
{
    CGear source;
    ImagePtr pPage = MakeBilevel(60, 40, [](int x, int) { return x != 10; });
    // RGBQUAD is ordered blue, green, red, so green is 20. This unusual colour shows below whether
    // the palette travels with the image.
    GetImagePalette(pPage.get())[0] = RGBQUAD{10, 20, 30, 0};
    ASSERT_EQ(source.SetImage(pPage.get()), 0);
    EXPECT_EQ(GetImagePalette(source.m_pSource)[0].rgbGreen, 20);
    source.m_nScale = 50;
    // Writing m_nScale directly does not move the rectangles; UpdateRects derives them. 60 x 40 at
    // 50 % gives 30 x 20.
    source.UpdateRects();
    EXPECT_EQ(source.m_rcDisplay, CRect(0, 0, 30, 20));

    CGear copy;
    ASSERT_EQ(copy.CopyFrom(source), 0);
    EXPECT_EQ(copy.m_nScale, 50);
    EXPECT_EQ(copy.m_rcDisplay, CRect(0, 0, 30, 20));
    // The copy has an image of its own, so rotating or clearing it leaves the source alone.
    EXPECT_NE(copy.m_pSource, source.m_pSource);
    EXPECT_EQ(GetImagePalette(copy.m_pSource)[0].rgbGreen, 20);

    ASSERT_EQ(copy.Rotate(15.0, 1), 0);
    // The page grows to hold the turned corners: 60 cos 15° + 40 sin 15° is about 68 columns.
    // m_rcImage has to follow the new width.
    EXPECT_GT(GetImageWidth(copy.m_pSource), 60);
    EXPECT_EQ(GetImagePalette(copy.m_pSource)[0].rgbGreen, 20) << "the palette survives the rotation";
    EXPECT_EQ(copy.m_rcImage.Width(), GetImageWidth(copy.m_pSource));
    ASSERT_EQ(copy.Rotate(3.0, 0), 0);

    EXPECT_EQ(copy.SetColours(2, COLORREF(-1), 0x123456), 0);
    // COLORREF(-1) has all 32 bits set, but the stored colour is plain white, 0xFFFFFF.
    EXPECT_EQ(copy.m_crLight, 0xFFFFFFu);
    EXPECT_EQ(copy.m_crDark, 0x123456u);
    EXPECT_EQ(copy.m_nColourMode, 2);
    EXPECT_EQ(copy.Clear(), 0);
    // From here the gear is empty: the operations return kImageFailed, while GetDpi and IsBilevel
    // answer 0.
    EXPECT_FALSE(copy.HasImage());
    EXPECT_EQ(copy.SetColours(0, 0, 0), kImageFailed);
    EXPECT_EQ(copy.Rotate(10, 1), kImageFailed);
    EXPECT_EQ(copy.GetDpi(), 0.0);
    EXPECT_EQ(copy.IsBilevel(), 0);
    EXPECT_EQ(copy.SetImage(nullptr), kImageFailed);
    CGear empty;
    EXPECT_EQ(copy.CopyFrom(empty), kImageFailed);
}

TEST_F(GearTest, NewGearImageNormalisesBilevelImages)
{
    ImageDesc* pBlank = nullptr;
    ASSERT_EQ(NewGearImage(10, 20, nullptr, &pBlank), 0);
    EXPECT_DOUBLE_EQ(BlackRatio(pBlank), 1.0) << "a blank page is all paper";
    // The new image comes back through the pointer and belongs to the caller, who deletes it.
    DeleteImage(pBlank);

    // A packed DIB with entry 0 white and few set bits: inverted to paper.
    std::vector<std::uint8_t> dib(40 + 8 + 4 * 4, 0);
    BITMAPINFOHEADER header{40, 16, 4, 1, 1, 0, 16, 7800, 7800, 2, 2};
    std::memcpy(dib.data(), &header, 40);
    dib[40] = dib[41] = dib[42] = 255;
    dib[48] = 0x80;
    ImageDesc* pImage = nullptr;
    // The width and height arguments are 0 because the size comes from the header. One of the 64
    // pixels is set, so the inverted image has 63 / 64 = 0.98 set.
    ASSERT_EQ(NewGearImage(0, 0, reinterpret_cast<BITMAPINFOHEADER*>(dib.data()), &pImage), 0);
    EXPECT_GT(BlackRatio(pImage), 0.9);
    DeleteImage(pImage);
    EXPECT_EQ(NewGearImage(1, 1, nullptr, nullptr), kImageFailed);
    // Rounds 300 / 0.0254 = 11,811.02, a closer value than the factor 39 gives for a loaded page.
    EXPECT_EQ(DpiToPixelsPerMetre(300), 11811);
}

TEST(CImageTest, PasteIsClippedAtTheRightAndBottom)
{
    CImage page(100, 100);
    page.Fill(0);
    CImage stamp(10, 10);
    stamp.Fill(1);
    // The 10 x 10 stamp has room for 5 columns and 5 rows, so 25 pixels are set.
    page.Paste(95, 95, stamp);
    EXPECT_EQ(CountSet(page.GetImage()), 25);
    EXPECT_EQ(page.GetPixel(95, 95), 1);
    EXPECT_EQ(page.GetPixel(99, 99), 1);
    EXPECT_EQ(page.GetPixel(94, 99), 0);
}

TEST(CImageTest, PixelsRowsCropsAndOwnership)
{
    CImage image(20, 6);
    EXPECT_EQ(image.Fill(0), 0);
    image.SetPixel(3, 0, 1);
    // A value other than 0 sets the pixel, so the 5 reads back as 1.
    image.SetPixel(19, 5, 5);
    EXPECT_EQ(image.GetPixel(3, 0), 1);
    EXPECT_EQ(image.GetPixel(19, 5), 1);
    // Pixel 3 is 0x80 >> 3 = 0x10 in the first byte.
    EXPECT_EQ(image.GetRow(0)[0], 0x10);
    // Rows lie bottom-up in memory: the last row is at the start of the bits. The step to the next
    // row down is negative, 20 pixels padded to 4 bytes.
    EXPECT_EQ(image.GetRow(5), image.GetImage()->bits);
    EXPECT_EQ(image.GetRowStep(), -4);
    image.SetPixel(3, 0, 0);
    EXPECT_EQ(image.GetPixel(3, 0), 0);

    // An empty rectangle asks for the whole image.
    CImage whole = image.Crop(CRect());
    EXPECT_EQ(whole.GetWidth(), 20);
    EXPECT_EQ(whole.GetHeight(), 6);
    EXPECT_EQ(whole.GetPixel(19, 5), 1);
    // The rectangle reaches past the 20 x 6 image and is cut to 5 x 3. Pixel (4, 2) of the crop is
    // (19, 5) of the image.
    CImage part = image.Crop(CRect(15, 3, 25, 9));
    EXPECT_EQ(part.GetWidth(), 5);
    EXPECT_EQ(part.GetHeight(), 3);
    EXPECT_EQ(part.GetPixel(4, 2), 1);

    CImage moved(std::move(part));
    // The moved-from object gives up its pointer, so the image has one owner.
    EXPECT_EQ(part.GetImage(), nullptr);
    ImageDesc* pDetached = moved.Detach();
    EXPECT_EQ(moved.GetImage(), nullptr);
    // Detach hands the image to the caller and Attach takes it over, so the test does not delete
    // it. The width changes from 20 to 5.
    image.Attach(pDetached);
    EXPECT_EQ(image.GetWidth(), 5);

    // A packed 1-bit DIB whose palette has black first is inverted.
    std::vector<std::uint8_t> dib(40 + 8 + 4, 0);
    BITMAPINFOHEADER header{40, 8, 1, 1, 1, 0, 4, 7800, 7800, 2, 2};
    std::memcpy(dib.data(), &header, 40);
    // Sets entry 1 to white and leaves entry 0 black. The four clear bits of 0x0F are therefore
    // the ink, and inversion turns them into the set bits 0xF0.
    dib[44] = dib[45] = dib[46] = 255;
    dib[48] = 0x0F;
    CImage fromDib(reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()));
    ASSERT_NE(fromDib.GetImage(), nullptr);
    EXPECT_EQ(fromDib.GetRow(0)[0], 0xF0);
}

} // namespace
} // namespace qv
