/*
 * Writes small TIFF files into a scratch folder, reads them back through the image library and
 * compares image types, pixels, resolutions, compression values and result codes. Input comes from
 * three sources: page specifications given to WriteTiff, byte-level files from BuildRawTiff whose
 * tags may contradict their data, and the library's own save functions. ReadFirstPage opens one
 * page and exposes its result code, while LoadImagePages, LoadImagePagesBinarized and
 * CountImagePages work on whole files and must agree with it about what is refused. Some tests run
 * the external programs tiffinfo and gs, which have to be available, so that the saved files are
 * judged by something other than the library itself.
 */
#include "Image/BmpFile.h"
#include "Image/ImageFiles.h"
#include "Image/ImageOps.h"
#include "Image/TiffFile.h"

#include "ImageTestSupport.h"
#include "Mac/MacMFC/IO/FullDiskSandbox.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <tiffio.h>

#include <filesystem>
#include <fstream>

namespace qv {
namespace {

using namespace qv::testing;

// A file that does not open returns null and leaves *pResult as it was, so a caller that checks
// the code should preset it. The handle is closed before the result is examined, which covers the
// failing read as well.
ImagePtr ReadFirstPage(const std::string& strPath, int* pResult = nullptr)
{
    TiffHandle* pHandle = OpenTiffRead(strPath.c_str());
    if (pHandle == nullptr)
        return nullptr;
    ImagePtr pImage(NewImageDesc());
    const int nResult = ReadTiffPage(pHandle, pImage.get());
    CloseTiff(pHandle);
    if (pResult != nullptr)
        *pResult = nResult;
    // The explicit move is needed: inside a conditional expression the local variable is not moved
    // on return by itself, and the owning pointer would have to be copied.
    return nResult == kImageOk ? std::move(pImage) : nullptr;
}

// One combination of tags and what the reader makes of it. With the TIFF tag values, nPhotometric
// is 0 for white is zero, 1 for black is zero and 2 for RGB; nPlanar is 1 for interleaved samples
// and 2 for separate planes.
struct LayoutCase {
    const char* lpszName;
    std::uint16_t nBits, nSamples, nPhotometric, nPlanar;
    // The test tells the two apart by sign: a negative value is taken as a refusal code, so image
    // types must not be negative.
    int nExpectedType; // or the refusal code
};

class TiffLayout : public ::testing::TestWithParam<LayoutCase> {
protected:
    ScratchFolder m_folder;
};

// Runs once for each LayoutCase. A refused layout must fail in ReadFirstPage, in the loader and in
// the page count alike; an accepted one must give the expected type, and then a byte of the last
// row is checked against the formula that wrote it.
TEST_P(TiffLayout, PagesMapOntoImageTypes)
{
    const LayoutCase& c = GetParam();
    TiffPageSpec page;
    page.nWidth = 5;
    page.nHeight = 3;
    page.nBits = c.nBits;
    page.nSamples = c.nSamples;
    page.nPhotometric = c.nPhotometric;
    page.nPlanar = c.nPlanar;
    // The value depends on column, row and plane, so a byte fetched from the wrong place shows up:
    // byte 4 of row 2 is 4 * 3 + 2 * 40 + 1 = 93, while the same byte of row 1 is 53.
    page.data = [](std::uint32_t nByte, std::uint32_t nLine, std::uint16_t nPlane) {
        return std::uint8_t(nByte * 3 + nLine * 40 + nPlane * 100 + 1);
    };
    const std::string strPath = m_folder.Path("layout.tif");
    ASSERT_TRUE(WriteTiff(strPath, {page}));
    int nResult = 0;
    ImagePtr pImage = ReadFirstPage(strPath, &nResult);
    if (c.nExpectedType < 0) {
        EXPECT_EQ(nResult, c.nExpectedType);
        EXPECT_FALSE(pImage);
        std::uint16_t nCompression = 0;
        EXPECT_EQ(LoadImagePages(strPath.c_str(), &nCompression), nullptr) << "the list is released";
        // Starting at -1 proves that CountImagePages writes the 0 itself when it fails.
        int nCount = -1;
        EXPECT_EQ(CountImagePages(strPath.c_str(), &nCount), kImageFailed) << "a page no load takes is not counted";
        EXPECT_EQ(nCount, 0);
        return;
    }
    ASSERT_TRUE(pImage);
    ASSERT_EQ(GetImageType(pImage.get()), c.nExpectedType);
    EXPECT_EQ(GetImageWidth(pImage.get()), 5);
    EXPECT_EQ(GetImageHeight(pImage.get()), 3);
    const BYTE* pRow = GetImageRow(pImage.get(), 2);
    if (c.nBits == 1) {
        // Five one-bit pixels fit in one byte. The stored value is 81 or 0x51; a page where black
        // is zero must come back as 0xAE, because a set bit means black in a bilevel image. The
        // whole byte is compared, including the three bits past the width.
        const BYTE stored = std::uint8_t(0 * 3 + 2 * 40 + 1);
        EXPECT_EQ(pRow[0], c.nPhotometric == PHOTOMETRIC_MINISBLACK ? BYTE(~stored) : stored);
    } else if (c.nPlanar == PLANARCONFIG_SEPARATE) {
        // Pixel 1 of row 2: byte 1 of each plane's scanline, interleaved.
        for (int s = 0; s < c.nSamples; ++s)
            EXPECT_EQ(pRow[c.nSamples + s], std::uint8_t(1 * 3 + 2 * 40 + s * 100 + 1)) << s;
    } else {
        // Byte 4 is the fifth pixel of a grey row but the second sample of pixel 1 in an RGB row;
        // both hold 93. The grey page where white is zero passes here too, so grey values are not
        // inverted the way bilevel ones are.
        EXPECT_EQ(pRow[4], std::uint8_t(4 * 3 + 2 * 40 + 1)); // samples stay in file order
    }
}

INSTANTIATE_TEST_SUITE_P(
    BitsAndSamples, TiffLayout,
    ::testing::Values(LayoutCase{"bilevel white is zero", 1, 1, 0, 1, kImageBilevel},
                      LayoutCase{"bilevel black is zero", 1, 1, 1, 1, kImageBilevel},
                      LayoutCase{"grey", 8, 1, 1, 1, kImageGrey},
                      LayoutCase{"grey white is zero kept", 8, 1, 0, 1, kImageGrey},
                      LayoutCase{"grey with alpha", 8, 2, 1, 1, kImageTwoSample},
                      LayoutCase{"rgb", 8, 3, 2, 1, kImageRgb},
                      LayoutCase{"rgb planes", 8, 3, 2, 2, kImageRgb},
                      LayoutCase{"rgba", 8, 4, 2, 1, kImageRgb32},
                      LayoutCase{"2 bits", 2, 1, 1, 1, kImageBadArgument},
                      LayoutCase{"4 bits", 4, 1, 1, 1, kImageBadArgument},
                      LayoutCase{"16 bits", 16, 1, 1, 1, kImageBadArgument},
                      LayoutCase{"5 samples", 8, 5, 1, 1, kImageBadArgument}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) {
        // GoogleTest rejects spaces in parameter names, and the names must stay unique after the
        // replacement.
        std::string strName = info.param.lpszName;
        std::replace(strName.begin(), strName.end(), ' ', '_');
        return strName;
    });

// GoogleTest constructs the fixture anew for each test, and the scratch folder with it, so tests
// can use the same file names without meeting each other's files.
class TiffFileTest : public ::testing::Test {
protected:
    std::string Path(const char* lpszName) const { return m_folder.Path(lpszName); }
    ScratchFolder m_folder;
};

// Loads one file twice, once with the pages as stored and once reduced to bilevel, then checks the
// page count for a file that exists and one that does not.
TEST_F(TiffFileTest, ATwoPageFileLoadsAsStoredAndBinarized)
{
    TiffPageSpec bilevel;
    bilevel.nBits = 1;
    bilevel.nPhotometric = PHOTOMETRIC_MINISBLACK;
    bilevel.data = [](std::uint32_t nByte, std::uint32_t, std::uint16_t) { return nByte == 0 ? 0xF0 : 0xFF; };
    TiffPageSpec grey;
    // The first four pixels of each row are dark and the rest light. Binarized, that gives 1111
    // 0000, the 0xF0 expected below, with the leftmost pixel in the highest bit.
    grey.data = [](std::uint32_t nByte, std::uint32_t, std::uint16_t) { return nByte < 4 ? 10 : 240; };
    const std::string strPath = Path("two.tif");
    ASSERT_TRUE(WriteTiff(strPath, {bilevel, grey}));

    std::uint16_t nCompression = 0;
    ShellPtr pPages(LoadImagePages(strPath.c_str(), &nCompression));
    ASSERT_TRUE(pPages);
    ASSERT_EQ(pPages->count, 2);
    // 1 is the TIFF tag value for uncompressed data.
    EXPECT_EQ(nCompression, 1);
    EXPECT_EQ(GetImageType(GetShellImage(pPages.get(), 0)), kImageBilevel);
    EXPECT_EQ(GetImageRow(GetShellImage(pPages.get(), 0), 0)[0], 0x0F) << "black is zero: inverted";
    EXPECT_EQ(GetImageType(GetShellImage(pPages.get(), 1)), kImageGrey);

    ShellPtr pBilevel(LoadImagePagesBinarized(strPath.c_str(), &nCompression, 0));
    ASSERT_TRUE(pBilevel);
    ASSERT_EQ(pBilevel->count, 2);
    EXPECT_EQ(GetImageType(GetShellImage(pBilevel.get(), 1)), kImageBilevel);
    EXPECT_EQ(GetImageRow(GetShellImage(pBilevel.get(), 1), 3)[0], 0xF0) << "the dark pixels are set";

    int nCount = 0;
    EXPECT_EQ(CountImagePages(strPath.c_str(), &nCount), kImageOk);
    EXPECT_EQ(nCount, 2);
    // nCount still holds 2 from the successful call, so the 0 afterwards shows that a failed count
    // resets it.
    EXPECT_EQ(CountImagePages(Path("missing.tif").c_str(), &nCount), kImageFailed);
    EXPECT_EQ(nCount, 0);
}

// nUnit holds the TIFF resolution unit: 1 for none, 2 for inch, 3 for centimetre. The two expected
// values are always dots per inch.
struct ResolutionCase {
    const char* lpszName;
    std::uint32_t nWidth;
    std::uint16_t nUnit;
    float fX, fY;
    int nXDpi, nYDpi;
};

TEST_F(TiffFileTest, ResolutionFromTheTags)
{
    // Centimetre values are multiplied by 2.54, so 300 becomes 762. Without a unit the numbers
    // count only as a ratio: 72 and 72 give 620 both ways instead of 72, and 144 to 72 doubles the
    // horizontal value to 1240. Values that make no sense, such as 1e30 or -5, fall back to the
    // same 200 as a page with no tags.
    const ResolutionCase cases[] = {
        {"no tags", 16, 0, 0, 0, 200, 200},
        {"inch", 16, 2, 300, 600, 300, 600},
        {"centimetre", 16, 3, 300, 300, 762, 762},
        {"no unit", 2480, 1, 72, 72, 620, 620},
        {"no unit, aspect", 2480, 1, 144, 72, 1240, 620},
        {"absurd values", 16, 2, 1e30f, -5, 200, 200},
    };
    for (const ResolutionCase& c : cases) {
        TiffPageSpec page;
        page.nWidth = c.nWidth;
        page.nHeight = 2;
        page.nResolutionUnit = c.nUnit;
        page.fXResolution = c.fX;
        page.fYResolution = c.fY;
        const std::string strPath = Path("resolution.tif");
        ASSERT_TRUE(WriteTiff(strPath, {page})) << c.lpszName;
        ImagePtr pImage = ReadFirstPage(strPath);
        ASSERT_TRUE(pImage) << c.lpszName;
        EXPECT_EQ(GetXRes(pImage.get()), c.nXDpi) << c.lpszName;
        EXPECT_EQ(GetYRes(pImage.get()), c.nYDpi) << c.lpszName;
    }
}

TEST_F(TiffFileTest, OrientationBottomLeftReadsTheFirstScanlineIntoTheBottomRow)
{
    // Each scanline carries its own number times 50, so the three rows hold 0, 50 and 100 and
    // their order can be read from the first byte.
    for (std::uint16_t nOrientation : {ORIENTATION_TOPLEFT, ORIENTATION_BOTRIGHT, ORIENTATION_BOTLEFT}) {
        TiffPageSpec page;
        page.nHeight = 3;
        page.nOrientation = nOrientation;
        page.data = [](std::uint32_t, std::uint32_t nLine, std::uint16_t) { return std::uint8_t(nLine * 50); };
        const std::string strPath = Path("orientation.tif");
        ASSERT_TRUE(WriteTiff(strPath, {page}));
        ImagePtr pImage = ReadFirstPage(strPath);
        ASSERT_TRUE(pImage);
        // Only bottom-left turns the rows round. Bottom-right is expected in stored order, just
        // like top-left, so the reader does not honour that orientation.
        const bool bFlipped = nOrientation == ORIENTATION_BOTLEFT;
        EXPECT_EQ(GetImageRow(pImage.get(), 0)[0], bFlipped ? 100 : 0) << nOrientation;
        EXPECT_EQ(GetImageRow(pImage.get(), 2)[0], bFlipped ? 0 : 100) << nOrientation;
    }
}

// Builds three pages, saves them as Group 4, lets tiffinfo confirm the tags of each directory and
// compares the reloaded pixels with the originals kept in pages.
TEST_F(TiffFileTest, SavedPagesCarryTheirTagsAndComeBackUnchanged)
{
    std::vector<ImagePtr> pages;
    ImageShell* pShell = NewImageShell();
    for (int i = 0; i < 3; ++i) {
        // The widths 77, 78 and 79 and the shifted pattern make each page distinct, so pages that
        // come back in the wrong order are noticed.
        ImagePtr pPage = MakeBilevel(77 + i, 40, [i](int x, int y) { return (x + y + i) % 5 == 0; });
        SetXRes(pPage.get(), 300);
        SetYRes(pPage.get(), 300);
        ImagePtr pCopy(NewImageDesc());
        ASSERT_EQ(CopyImage(pCopy.get(), pPage.get()), kImageOk);
        ASSERT_EQ(AddImage(pShell, pCopy.get()), kImageOk);
        // The shell keeps what the descriptor pointed to. release() stops ImagePtr's deleter from
        // running, and free gives back the descriptor block alone, which requires NewImageDesc to
        // allocate it with malloc.
        std::free(pCopy.release());
        pages.push_back(std::move(pPage));
    }
    ShellPtr pOwned(pShell);
    const std::string strPath = Path("three.tif");
    ASSERT_EQ(SaveImages(strPath.c_str(), pShell, kFormatTiffG4Long), kImageOk);

    const QString strInfo = RunProgram("tiffinfo", {QString::fromStdString(strPath)});
    // The tool prints one such heading per page; the counts of 3 that follow mean that each page
    // carries the tag, not just the first.
    EXPECT_EQ(strInfo.count("TIFF Directory"), 3) << strInfo.toStdString();
    EXPECT_EQ(strInfo.count("CCITT Group 4"), 3);
    EXPECT_EQ(strInfo.count("Software: PELOR"), 3);
    EXPECT_EQ(strInfo.count(QRegularExpression("DateTime: \\d{4}:\\d\\d:\\d\\d \\d\\d:\\d\\d:\\d\\d")), 3);
    EXPECT_TRUE(strInfo.contains("min-is-white"));
    EXPECT_TRUE(strInfo.contains("Resolution: 300, 300"));

    std::uint16_t nCompression = 0;
    ShellPtr pBack(LoadImagePages(strPath.c_str(), &nCompression));
    ASSERT_TRUE(pBack);
    ASSERT_EQ(pBack->count, 3);
    EXPECT_EQ(nCompression, kTiffGroup4);
    for (int i = 0; i < 3; ++i) {
        const ImageDesc* pRead = GetShellImage(pBack.get(), i);
        ASSERT_EQ(GetImageWidth(pRead), 77 + i);
        EXPECT_EQ(GetXRes(pRead), 300);
        // (77 + i) / 8 is 9 for all three widths, so 72 pixels are compared. The last 5 to 7
        // pixels share a byte with the padding bits and are left out.
        for (int y = 0; y < 40; ++y)
            ASSERT_EQ(std::memcmp(GetImageRow(pRead, y), GetImageRow(pages[i].get(), y), (77 + i) / 8), 0) << i;
    }
}

// Covers the raw, LZW and PackBits codes with a bilevel and a grey page, then the refused
// arguments, the bitmap format and the different choice of compression in SaveImage.
TEST_F(TiffFileTest, EveryFormatCodeRoundTrips)
{
    ImagePtr pBilevel = MakeBilevel(21, 9, [](int x, int y) { return x * y % 3 == 1; });
    // The largest value is 20 * 12 + 8 = 248, so no pixel overflows its byte.
    ImagePtr pGrey = MakeImage(kImageGrey, 21, 9, [](int x, int y) { return x * 12 + y; });
    struct FormatCase {
        int nFormat;
        const char* lpszCompression;
    };
    for (const FormatCase& f : {FormatCase{kFormatTiffRaw, "None"}, FormatCase{kFormatTiffRawLong, "None"},
                                FormatCase{kFormatTiffLzw, "LZW"}, FormatCase{kFormatTiffLzwLong, "LZW"},
                                FormatCase{kFormatTiffPackBits, "PackBits"}, FormatCase{kFormatTiffPackBitsLong, "PackBits"}}) {
        for (const ImageDesc* pImage : {pBilevel.get(), pGrey.get()}) {
            const std::string strPath = Path("format.tif");
            // The address of the loop variable serves as an array of one image.
            ASSERT_EQ(SaveImagesAs(strPath.c_str(), &pImage, 1, f.nFormat), kImageOk) << f.nFormat;
            EXPECT_TRUE(RunProgram("tiffinfo", {QString::fromStdString(strPath)}).contains(f.lpszCompression)) << f.nFormat;
            std::uint16_t nCompression = 0;
            ShellPtr pBack(LoadImagePages(strPath.c_str(), &nCompression));
            ASSERT_TRUE(pBack);
            const ImageDesc* pRead = GetShellImage(pBack.get(), 0);
            ASSERT_EQ(GetImageType(pRead), GetImageType(pImage));
            // A bilevel row of 21 pixels has two full bytes and a third with 5 pixels and padding,
            // which is not compared; a grey row has one byte per pixel.
            const std::size_t nBytes = GetImageType(pImage) == kImageBilevel ? 2 : 21;
            for (int y = 0; y < 9; ++y)
                ASSERT_EQ(std::memcmp(GetImageRow(pRead, y), GetImageRow(pImage, y), nBytes), 0) << f.nFormat;
        }
    }
    const ImageDesc* images[] = {pBilevel.get(), pGrey.get()};
    // 77 is no known format code. It has to be refused before a file is created, which the next
    // check confirms.
    EXPECT_EQ(SaveImagesAs(Path("bad.tif").c_str(), images, 2, 77), kImageBadArgument);
    EXPECT_FALSE(std::filesystem::exists(Path("bad.tif")));
    EXPECT_EQ(SaveImagesAs(nullptr, images, 2, kFormatTiffG4), kImageBadArgument);

    // A bitmap file holds the first image only.
    ASSERT_EQ(SaveImagesAs(Path("first.bmp").c_str(), images, 2, kFormatBmp), kImageOk);
    std::uint16_t nCompression = 0;
    // The same loader accepts bitmap files and reports kCompressionBitmap where a TIFF file would
    // give its compression tag.
    ShellPtr pBmp(LoadImagePages(Path("first.bmp").c_str(), &nCompression));
    ASSERT_TRUE(pBmp);
    EXPECT_EQ(pBmp->count, 1);
    EXPECT_EQ(nCompression, kCompressionBitmap);
    EXPECT_EQ(GetImageType(GetShellImage(pBmp.get(), 0)), kImageBilevel);

    // One image: 40 is uncompressed, anything else Group 4.
    ASSERT_EQ(SaveImage(Path("one.tif").c_str(), pBilevel.get(), kFormatTiffRawLong), kImageOk);
    EXPECT_TRUE(RunProgram("tiffinfo", {QString::fromStdString(Path("one.tif"))}).contains("Compression Scheme: None"));
    // SaveImagesAs wrote real LZW for this code above; SaveImage treats the same code as Group 4.
    // The two functions do not share their reading of the format codes.
    ASSERT_EQ(SaveImage(Path("one.tif").c_str(), pBilevel.get(), kFormatTiffLzw), kImageOk);
    EXPECT_TRUE(RunProgram("tiffinfo", {QString::fromStdString(Path("one.tif"))}).contains("CCITT Group 4"));
}

TEST_F(TiffFileTest, ABlankGroup4PageReads)
{
    // The smallest Group 4 data there is: one bit per row.
    ImagePtr pBlank = MakeBilevel(2550, 3300, [](int, int) { return false; });
    const std::string strPath = Path("blank.tif");
    ASSERT_EQ(SaveImage(strPath.c_str(), pBlank.get(), kFormatTiffG4), kImageOk);
    // 3300 rows at one bit each need 413 bytes, which leaves room for the header and tags below
    // the limit. The decoded page is about 1 MB, so any plausibility check on strip sizes has to
    // let this ratio through.
    EXPECT_LT(ReadFileBytes(strPath).size(), 1000u);
    ImagePtr pBack = ReadFirstPage(strPath);
    ASSERT_TRUE(pBack);
    EXPECT_EQ(GetImageHeight(pBack.get()), 3300);
    EXPECT_EQ(BlackRatio(pBack.get()), 0.0);
}

// A save must be all or nothing: on failure a new name does not appear, an old file keeps its
// bytes and no temporary file stays behind.
TEST_F(TiffFileTest, AFailedSaveLeavesNothingUnderTheName)
{
    ImagePtr pBilevel = MakeBilevel(16, 4, [](int x, int) { return x < 3; });
    ImagePtr pRgb = MakeImage(kImageRgb, 16, 4, [](int, int) { return 0; });
    // The writable page comes first and the RGB page second, so a multi-page save fails only after
    // it has accepted a page.
    const ImageDesc* images[] = {pBilevel.get(), pRgb.get()};

    // A new file: the second page cannot be written, so there is no file.
    const std::string strNew = Path("new.tif");
    EXPECT_NE(SaveImagesAs(strNew.c_str(), images, 2, kFormatTiffG4), kImageOk);
    EXPECT_FALSE(std::filesystem::exists(strNew));
    // A grey page cannot be Group 4: the single-page save fails the same way.
    ImagePtr pGrey = MakeImage(kImageGrey, 16, 4, [](int, int) { return 9; });
    EXPECT_NE(SaveImage(strNew.c_str(), pGrey.get(), kFormatTiffG4), kImageOk);
    EXPECT_FALSE(std::filesystem::exists(strNew));

    // An existing file keeps its contents.
    const std::string strOld = Path("old.tif");
    ASSERT_EQ(SaveImage(strOld.c_str(), pBilevel.get(), kFormatTiffG4), kImageOk);
    const std::vector<std::uint8_t> before = ReadFileBytes(strOld);
    // The RGB page stops an LZW save just as it stops a Group 4 save, this time with a file
    // already under the name.
    EXPECT_NE(SaveImagesAs(strOld.c_str(), images, 2, kFormatTiffLzw), kImageOk);
    EXPECT_EQ(ReadFileBytes(strOld), before);
    ShellPtr pEmpty(NewImageShell());
    // An empty shell has no first image for the bitmap to hold, and the failure must not touch the
    // old file either.
    EXPECT_EQ(SaveImages(strOld.c_str(), pEmpty.get(), kFormatBmp), kImageBmpWriteFailed);
    EXPECT_EQ(ReadFileBytes(strOld), before);
    // Nothing else is left in the folder either.
    int nFiles = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(strOld).parent_path()))
        ++nFiles;
    // The one file is old.tif. A leftover from the failed saves to either name would raise the
    // count.
    EXPECT_EQ(nFiles, 1);

    // A folder that does not exist: Group 4 reports -1, the others -5.
    ShellPtr pOne(NewImageShell());
    // Only one image is passed, the bilevel one, so the missing folder is the sole reason to fail.
    EXPECT_EQ(SaveImagesAs(Path("no/such.tif").c_str(), images, 1, kFormatTiffG4), kImageFailed);
    EXPECT_EQ(SaveImagesAs(Path("no/such.tif").c_str(), images, 1, kFormatTiffLzw), kImageTiffCreateFailed);
    // Called directly, WriteTiffFile gives the create error even for Group 4; the plain failure
    // code comes from SaveImagesAs.
    EXPECT_EQ(WriteTiffFile(Path("no/such.tif").c_str(), pBilevel.get(), kTiffGroup4), kImageTiffCreateFailed);
}

TEST_F(TiffFileTest, AFullDiskLeavesTheOldFile)
{
    // Path only builds names, so the folder itself is taken as the parent of a made-up file.
    const std::string strFolder = std::filesystem::path(Path("x")).parent_path().string();
    // The steps report by number instead of by assertion: 10 means the small page could not be
    // saved, 11 that the large save succeeded against expectation, 12 and 13 that a TIFF or bitmap
    // save spoiled the old file or gave the wrong code, and 14 that extra files were left.
    const int nExit = RunWithLittleRoom(strFolder, 16 * 1024, [this](LittleRoom) {
        ImagePtr pSmall = MakeBilevel(64, 16, [](int x, int) { return x < 8; });
        ImagePtr pLarge = MakeImage(kImageGrey, 300, 300, [](int x, int y) { return x ^ y; });
        const std::string strPath = Path("page.tif");
        if (SaveImage(strPath.c_str(), pSmall.get(), kFormatTiffG4) != kImageOk)
            return 10;
        const std::vector<std::uint8_t> before = ReadFileBytes(strPath);
        // 90 000 bytes of rows do not fit: the save fails in libtiff's writes.
        if (SaveImage(strPath.c_str(), pLarge.get(), kFormatTiffRawLong) == kImageOk)
            return 11;
        if (ReadFileBytes(strPath) != before)
            return 12;
        // The bitmap writer takes another path than libtiff, so the same shortage of room is tried
        // on it as well.
        const ImageDesc* images[] = {pLarge.get()};
        if (SaveImagesAs(strPath.c_str(), images, 1, kFormatBmp) != kImageBmpWriteFailed || ReadFileBytes(strPath) != before)
            return 13;
        int nFiles = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(strPath).parent_path()))
            ++nFiles;
        return nFiles == 1 ? 0 : 14;
    });
    EXPECT_EQ(nExit, 0);
}

// Reading and writing handles have the same type, so the compiler cannot keep them apart. The
// reading functions have to check the mode at run time and refuse a writing handle with the same
// code as a null one.
TEST_F(TiffFileTest, AWriteHandleCannotStepThroughDirectories)
{
    TiffHandle* pHandle = OpenTiffWrite(Path("w.tif").c_str());
    ASSERT_NE(pHandle, nullptr);
    EXPECT_EQ(NextTIFFImage(pHandle), kImageBadArgument);
    ImageDesc image{};
    EXPECT_EQ(ReadTiffPage(pHandle, &image), kImageBadArgument);
    CloseTiff(pHandle);
    EXPECT_EQ(NextTIFFImage(nullptr), kImageBadArgument);
}

struct DamageCase {
    const char* lpszName;
    // The values are width, height, bits, samples, photometric, strip bytes, strip offset, strip
    // byte count and, optionally, compression. An offset or count of -1 leaves the builder to fill
    // in the true one; other values are written as they are, even when they are false.
    RawTiff spec;
};

TEST_F(TiffFileTest, DamagedFilesAreRefusedBeforeAnythingIsAllocated)
{
    // 16 bytes are exactly one 8 x 2 grey page, so the undamaged file below needs nothing more.
    const std::vector<std::uint8_t> pixels(16, 0x55);
    std::vector<DamageCase> cases;
    // The offset of 1 MB lies far outside the file, although the byte count of 16 is right for the
    // page.
    cases.push_back({"strip beyond the end", RawTiff{8, 2, 8, 1, 1, pixels, 1 << 20, 16}});
    // An uncompressed page whose strips cannot hold its rows: a small file
    // must not make the program allocate the page it claims.
    cases.push_back({"huge uncompressed page", RawTiff{30000, 30000, 8, 1, 1, pixels, -1, -1}});
    cases.push_back({"no width", RawTiff{0, 2, 8, 1, 1, pixels, -1, -1}});
    // Compressed strips far too small for the rows they claim.
    cases.push_back({"Group 4 bomb", RawTiff{6912, 30000, 1, 1, 0, pixels, -1, -1, 4}});
    // The page claims 900 million bytes from 16 bytes of data. The PackBits page claims 16
    // million, while two PackBits bytes expand to 128 at most, so 16 bytes yield 1024.
    cases.push_back({"LZW bomb", RawTiff{30000, 30000, 8, 1, 1, pixels, -1, -1, 5}});
    cases.push_back({"PackBits bomb", RawTiff{4000, 4000, 8, 1, 1, pixels, -1, -1, 32773}});
    for (const DamageCase& c : cases) {
        const std::string strPath = Path("damaged.tif");
        WriteFileBytes(strPath, BuildRawTiff(c.spec));
        int nResult = 0;
        EXPECT_FALSE(ReadFirstPage(strPath, &nResult)) << c.lpszName;
        std::uint16_t nCompression = 0;
        EXPECT_EQ(LoadImagePages(strPath.c_str(), &nCompression), nullptr) << c.lpszName;
        EXPECT_EQ(LoadImagePagesBinarized(strPath.c_str(), &nCompression, 0), nullptr) << c.lpszName;
        int nCount = -1;
        // Even counting fails here, so these faults are found from the tags and strip sizes,
        // without decoding a row.
        EXPECT_EQ(CountImagePages(strPath.c_str(), &nCount), kImageFailed) << c.lpszName;
    }
    // The undamaged file reads.
    WriteFileBytes(Path("good.tif"), BuildRawTiff(RawTiff{8, 2, 8, 1, 1, pixels, -1, -1}));
    ImagePtr pGood = ReadFirstPage(Path("good.tif"));
    ASSERT_TRUE(pGood);
    // This is the last of the 16 strip bytes, so the whole strip was read.
    EXPECT_EQ(GetImageRow(pGood.get(), 1)[7], 0x55);

    // Byte counts that do not fit the page are estimated again by libtiff
    // from the file's length: such a page reads (or is refused), within its
    // buffers.
    for (const RawTiff& spec : {RawTiff{8, 2, 8, 1, 1, pixels, 8, 1 << 30}, RawTiff{8, 3, 8, 1, 1, pixels, -1, -1}}) {
        WriteFileBytes(Path("repaired.tif"), BuildRawTiff(spec));
        int nResult = 0;
        // Either outcome is accepted, but pointer and code have to agree: an image with its full
        // height, or null with an error code.
        if (ImagePtr pImage = ReadFirstPage(Path("repaired.tif"), &nResult))
            EXPECT_EQ(GetImageHeight(pImage.get()), int(spec.nHeight));
        else
            EXPECT_NE(nResult, kImageOk);
    }

    // A truncated file: every cut of a valid one is refused or read, never a crash.
    const std::vector<std::uint8_t> whole = ReadFileBytes(Path("good.tif"));
    // The cuts run from an empty file to one that lacks only its last byte.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        WriteFileBytes(Path("cut.tif"), std::vector<std::uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(n)));
        std::uint16_t nCompression = 0;
        // The result is deliberately not checked; loading must merely come to an end. The count
        // below has to match its own return code, 1 page on success and 0 on failure.
        ShellPtr pPages(LoadImagePages(Path("cut.tif").c_str(), &nCompression));
        int nCount = -1;
        if (CountImagePages(Path("cut.tif").c_str(), &nCount) == kImageOk)
            EXPECT_EQ(nCount, 1) << n;
        else
            EXPECT_EQ(nCount, 0) << n;
    }
}

// Tests the limit kMaxTiffPageSide on both sides and in both directions: the limit itself reads,
// one pixel more is refused.
TEST_F(TiffFileTest, PagesLargerThanAnyPageOfMusicAreRefused)
{
    // 0xFF is a run of Group 4 "same as the row above" codes, one bit a row:
    // a valid white page of as many rows as the file has bits.
    struct SizeCase {
        std::uint32_t nWidth, nHeight;
        int nExpected;
    };
    const SizeCase cases[] = {
        {kMaxTiffPageSide, 8, kImageOk},
        {8, kMaxTiffPageSide, kImageOk},
        {kMaxTiffPageSide + 1, 8, kImageBadArgument},
        {8, kMaxTiffPageSide + 1, kImageBadArgument},
        // 11 KB that once took 1 GB and many seconds to decode.
        {90000, 90000, kImageBadArgument},
    };
    for (const SizeCase& c : cases) {
        // The strip holds at least one bit per row, so a refusal comes from the page's size and
        // not from a strip that is too short: 90000 rows get 11251 bytes, which are 90008 bits.
        const std::vector<std::uint8_t> strip(c.nHeight / 8 + 1, 0xFF);
        WriteFileBytes(Path("white.tif"), BuildRawTiff(RawTiff{c.nWidth, c.nHeight, 1, 1, 0, strip, -1, -1, 4}));
        int nResult = 1;
        ImagePtr pImage = ReadFirstPage(Path("white.tif"), &nResult);
        EXPECT_EQ(nResult, c.nExpected) << c.nWidth << " x " << c.nHeight;
        if (pImage) {
            EXPECT_EQ(GetImageHeight(pImage.get()), int(c.nHeight));
            // Photometric 0 means that white is zero, so a white page has no bit set.
            EXPECT_EQ(CountSet(pImage.get()), 0);
        }
    }
}

TEST_F(TiffFileTest, DamagedGroup4RowsMakeThePageUnreadable)
{
    // The strip of a page with ink on every row, taken from a file the
    // library wrote, then stored again whole and damaged.
    ImagePtr pPage = MakeBilevel(800, 600, [](int x, int y) { return (x / 8 + y / 7) % 5 == 0; });
    ASSERT_EQ(SaveImage(Path("page.tif").c_str(), pPage.get(), kFormatTiffG4), kImageOk);
    std::vector<std::uint8_t> strip;
    {
        // Only strip 0 is fetched, still compressed. That relies on SaveImage storing the page as
        // a single strip; otherwise the "whole" case below could not rebuild all 600 rows.
        TIFF* pTiff = TIFFOpen(Path("page.tif").c_str(), "r");
        ASSERT_NE(pTiff, nullptr);
        strip.resize(std::size_t(TIFFRawStripSize(pTiff, 0)));
        ASSERT_EQ(TIFFReadRawStrip(pTiff, 0, strip.data(), tmsize_t(strip.size())), tmsize_t(strip.size()));
        TIFFClose(pTiff);
    }
    // noisyTail keeps the first third of the valid data and noise keeps none, so decoding goes
    // wrong partway down in one and from the start in the other.
    std::vector<std::uint8_t> noisyTail = strip, noise = strip;
    std::uint32_t nSeed = 12345;
    for (std::size_t i = 0; i < strip.size(); ++i) {
        // The fixed seed gives the same noise on each run. Unsigned arithmetic wraps without
        // error, and the top byte is used because the low bits of such a generator repeat after
        // short periods.
        nSeed = nSeed * 1103515245u + 12345u;
        noise[i] = std::uint8_t(nSeed >> 24);
        if (i >= strip.size() / 3)
            noisyTail[i] = noise[i];
    }
    struct StripCase {
        const char* lpszName;
        std::vector<std::uint8_t> bytes;
        int nExpected;
    };
    const StripCase cases[] = {
        {"whole", strip, kImageOk},
        // libtiff decodes these with warnings only, the rows it cannot read
        // left white.
        {"cut to a third", std::vector<std::uint8_t>(strip.begin(), strip.begin() + std::ptrdiff_t(strip.size() / 3)),
         kImageFailed},
        {"noise after a third", noisyTail, kImageFailed},
        {"noise", noise, kImageFailed},
    };
    for (const StripCase& c : cases) {
        WriteFileBytes(Path("damaged.tif"), BuildRawTiff(RawTiff{800, 600, 1, 1, 0, c.bytes, -1, -1, 4}));
        int nResult = 1;
        ImagePtr pImage = ReadFirstPage(Path("damaged.tif"), &nResult);
        EXPECT_EQ(nResult, c.nExpected) << c.lpszName;
        // An image is present only for the intact strip, and its ink must then equal that of the
        // page it was taken from.
        if (pImage) {
            EXPECT_EQ(CountSet(pImage.get()), CountSet(pPage.get())) << c.lpszName;
        }
        std::uint16_t nCompression = 0;
        ShellPtr pPages(LoadImagePagesBinarized(Path("damaged.tif").c_str(), &nCompression, 0));
        // The loader must return a shell exactly when the page read succeeds; a damaged page is
        // not handed over as a partly white one.
        EXPECT_EQ(pPages != nullptr, c.nExpected == kImageOk) << c.lpszName;
        // Counting reads the page's header only: the damage shows when the
        // page is loaded in its turn.
        int nCount = 0;
        EXPECT_EQ(CountImagePages(Path("damaged.tif").c_str(), &nCount), kImageOk) << c.lpszName;
        EXPECT_EQ(nCount, 1) << c.lpszName;
    }
}

TEST_F(TiffFileTest, ScanlinesWiderThanTheImageRowAreCut)
{
    // 1 bit per sample with three samples: the page is bilevel, its scanlines
    // are three times as long as its rows.
    TiffPageSpec page;
    // 64 pixels make a bilevel row of 8 bytes, while three samples per pixel make a scanline of
    // 24.
    page.nWidth = 64;
    page.nHeight = 4;
    page.nBits = 1;
    page.nSamples = 3;
    page.nPhotometric = PHOTOMETRIC_RGB;
    page.data = [](std::uint32_t nByte, std::uint32_t, std::uint16_t) { return std::uint8_t(nByte); };
    ASSERT_TRUE(WriteTiff(Path("wide.tif"), {page}));
    ImagePtr pImage = ReadFirstPage(Path("wide.tif"));
    ASSERT_TRUE(pImage);
    EXPECT_EQ(GetImageType(pImage.get()), kImageBilevel);
    // Byte 7 is the last one that belongs to the row; the other 16 must be dropped, not written
    // past it. RGB photometric is not the black-is-zero case, so the value comes through
    // uninverted.
    EXPECT_EQ(GetImageRow(pImage.get(), 0)[7], 7);
}

TEST_F(TiffFileTest, GhostscriptPagesLoadBinarizedAndSaveAsGroup4)
{
    // Three pages of grey rectangles, made into a PDF and then into a grey
    // TIFF file by Ghostscript, as PDF input reaches the program.
    const std::string strPostScript = Path("pages.ps");
    {
        // The stream lives in its own block so that it is flushed and closed before gs opens the
        // file.
        std::ofstream out(strPostScript);
        out << "%!PS\n";
        // Page n has a dark rectangle 200 points wide and 20n high, and a mid-grey rule of 300 x 2
        // points. The growing height makes the pages distinguishable by their ink.
        for (int nPage = 1; nPage <= 3; ++nPage)
            out << "0.2 setgray " << 50 * nPage << " 100 200 " << 20 * nPage << " rectfill\n"
                << "0.5 setgray 72 600 300 2 rectfill showpage\n";
    }
    const QString strPdf = QString::fromStdString(Path("pages.pdf"));
    const QString strTiff = QString::fromStdString(Path("pages.tif"));
    int nExit = -1;
    // -dNOPAUSE and -dBATCH keep gs from waiting for input between pages and at the end, which
    // would hang the test.
    RunProgram("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-sOutputFile=" + strPdf,
                      QString::fromStdString(strPostScript)},
               &nExit);
    ASSERT_EQ(nExit, 0);
    // -r100 sets the resolution that the GetXRes check and the ink estimate below depend on.
    RunProgram("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=tiffgray", "-r100", "-sOutputFile=" + strTiff, strPdf},
               &nExit);
    ASSERT_EQ(nExit, 0);

    std::uint16_t nCompression = 0;
    ShellPtr pPages(LoadImagePagesBinarized(strTiff.toUtf8().constData(), &nCompression, 0));
    ASSERT_TRUE(pPages);
    ASSERT_EQ(pPages->count, 3);
    for (int i = 0; i < 3; ++i) {
        const ImageDesc* pPage = GetShellImage(pPages.get(), i);
        EXPECT_EQ(GetImageType(pPage), kImageBilevel);
        EXPECT_EQ(GetXRes(pPage), 100);
        // The dark rectangle is ink: 200 x 20n points at 100 dots per inch.
        const double dInk = BlackRatio(pPage) * GetImageWidth(pPage) * GetImageHeight(pPage);
        // One point is 100 / 72 pixels, so page 1 should have about 7716 + 1157 = 8873 black
        // pixels. The tolerance of 2000 is wider than the 1157 of the mid-grey rule, which may
        // therefore fall on either side of the threshold, but narrower than the 7716 between two
        // pages.
        EXPECT_NEAR(dInk, 200.0 * 20 * (i + 1) * (100.0 / 72) * (100.0 / 72) + 300 * 2 * (100.0 / 72) * (100.0 / 72),
                    2000.0)
            << i;
    }

    const QString strG4 = QString::fromStdString(Path("pages-g4.tif"));
    // The binarized shell can go straight to the saver, since all of its pages are now bilevel as
    // Group 4 requires.
    ASSERT_EQ(SaveImages(strG4.toUtf8().constData(), pPages.get(), kFormatTiffG4Long), kImageOk);
    const QString strInfo = RunProgram("tiffinfo", {strG4});
    EXPECT_EQ(strInfo.count("TIFF Directory"), 3) << strInfo.toStdString();
    EXPECT_EQ(strInfo.count("Compression Scheme: CCITT Group 4"), 3);
    EXPECT_EQ(strInfo.count("Software: PELOR"), 3);
    EXPECT_EQ(strInfo.count("DateTime: "), 3);
    int nCount = 0;
    EXPECT_EQ(CountImagePages(strG4.toUtf8().constData(), &nCount), kImageOk);
    EXPECT_EQ(nCount, 3);
}

} // namespace
} // namespace qv
