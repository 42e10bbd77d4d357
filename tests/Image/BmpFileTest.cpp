/*
 * Builds small bitmap files byte by byte and checks how the image library reads, counts, binarizes
 * and writes them. A BmpSpec passes through BuildBmp and the fixture's Write into a scratch
 * folder, and the reader under test then gets the path. Malformed files come from setting header
 * fields that contradict the bytes present. The last test goes the other way: it writes images
 * from memory, checks the file's layout and reads the file back.
 */
#include "Image/BmpFile.h"
#include "Image/ImageFiles.h"

#include "ImageTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qv {
namespace {

using namespace qv::testing;

// A bitmap file written field by field: 4 x 2 pixels, the palette given as
// (blue, green, red) triples, rows of pixel bytes bottom row first.
struct BmpSpec {
    // The tests fill this struct by position, so the field order matters: BmpSpec{8, 0, 4, 2, ...}
    // sets depth, compression, width and height.
    std::uint16_t nBits = 8;
    std::uint32_t nCompression = 0;
    std::int32_t nWidth = 4;
    // A negative height marks rows stored top-down. BuildBmp writes it as its 32-bit two's
    // complement, so -2 becomes 0xFFFFFFFE.
    std::int32_t nHeight = 2;
    std::vector<std::array<std::uint8_t, 3>> palette;
    // BuildBmp copies these bytes as they are, so a caller pads each row to a multiple of 4
    // itself: a 4-pixel row of 1 bit takes 4 bytes, the last three of them zero.
    std::vector<std::uint8_t> rows; // padded rows as stored
    // Held in 64 bits so that -1 can mean "not given" while the whole unsigned 32-bit range of the
    // stored field stays usable.
    std::int64_t nFileSizeField = -1;   // -1: the real length
    std::int64_t nPixelOffsetField = -1; // -1: after the palette
};

// Lays out the 14-byte file header, the 40-byte info header, the palette and the rows. It checks
// nothing, so a spec can describe a file that contradicts itself.
std::vector<std::uint8_t> BuildBmp(const BmpSpec& spec)
{
    std::vector<std::uint8_t> out;
    // BMP fields are little-endian, so the low byte goes first whatever the host's byte order.
    auto put16 = [&out](std::uint32_t v) {
        out.push_back(std::uint8_t(v));
        out.push_back(std::uint8_t(v >> 8));
    };
    auto put32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(std::uint8_t(v >> (8 * i)));
    };
    // 54 is the two headers, 14 + 40 bytes, and a palette entry takes 4 bytes. With 256 entries
    // the pixels start at 54 + 1024 = 1078.
    const std::uint32_t nPixelOffset = std::uint32_t(54 + 4 * spec.palette.size());
    const std::uint32_t nLength = std::uint32_t(nPixelOffset + spec.rows.size());
    out.push_back('B');
    out.push_back('M');
    put32(spec.nFileSizeField >= 0 ? std::uint32_t(spec.nFileSizeField) : nLength);
    put16(0);
    put16(0);
    put32(spec.nPixelOffsetField >= 0 ? std::uint32_t(spec.nPixelOffsetField) : nPixelOffset);
    put32(40);
    put32(std::uint32_t(spec.nWidth));
    put32(std::uint32_t(spec.nHeight));
    put16(1);
    put16(spec.nBits);
    put32(spec.nCompression);
    put32(std::uint32_t(spec.rows.size()));
    put32(11811);
    put32(7874);
    put32(std::uint32_t(spec.palette.size()));
    put32(0);
    for (const auto& entry : spec.palette) {
        out.insert(out.end(), entry.begin(), entry.end());
        // The fourth byte of a stored palette entry is reserved.
        out.push_back(0);
    }
    out.insert(out.end(), spec.rows.begin(), spec.rows.end());
    return out;
}

std::vector<std::array<std::uint8_t, 3>> GreyRamp(int nEntries, int nStep)
{
    std::vector<std::array<std::uint8_t, 3>> palette;
    for (int i = 0; i < nEntries; ++i)
        palette.push_back({std::uint8_t(i * nStep), std::uint8_t(i * nStep), std::uint8_t(i * nStep)});
    return palette;
}

class BmpFileTest : public ::testing::Test {
protected:
    // Calls with the default name overwrite the same file, so a test that needs two files at once
    // passes a name.
    std::string Write(const BmpSpec& spec, const char* lpszName = "image.bmp")
    {
        const std::string strPath = m_folder.Path(lpszName);
        WriteFileBytes(strPath, BuildBmp(spec));
        return strPath;
    }
    ScratchFolder m_folder;
};

// One row of the header table. nTopLeftByte is not looked at when nType is -1.
struct BmpCase {
    const char* lpszName;
    BmpSpec spec;
    int nType;           // -1: refused
    int nTopLeftByte;    // first byte of the top row after reading
};

// Rows are stored bottom first, so the expected byte comes from the second half of the data: in
// the 8-bit case 50, not 1. The refused cases each break one thing; for example, height 3 needs 12
// bytes where 8 are stored, and a length field of 9999 stands against 1086 real bytes.
TEST_F(BmpFileTest, HeadersMapOntoImageTypes)
{
    const std::array<std::uint8_t, 3> black{0, 0, 0}, white{255, 255, 255};
    const std::vector<std::uint8_t> bilevelRows = {0x30, 0, 0, 0, 0xC0, 0, 0, 0};
    const std::vector<BmpCase> cases = {
        // Entry 0 black: the clear bits were black, the image is inverted.
        {"1 bit, black first", BmpSpec{1, 0, 4, 2, {black, white}, bilevelRows}, kImageBilevel, 0x3F},
        {"1 bit, white first", BmpSpec{1, 0, 4, 2, {white, black}, bilevelRows}, kImageBilevel, 0xC0},
        {"8 bits", BmpSpec{8, 0, 4, 2, GreyRamp(256, 1), {1, 2, 3, 4, 50, 60, 70, 80}}, kImageGrey, 50},
        {"4 bits", BmpSpec{4, 0, 4, 2, GreyRamp(16, 17), {0x12, 0x34, 0, 0, 0x56, 0x78, 0, 0}}, kImageGrey4, 0x56},
        {"24 bits", BmpSpec{24, 0, 4, 2, {}, std::vector<std::uint8_t>(24, 9)}, kImageRgb, 9},
        {"32 bits", BmpSpec{32, 0, 4, 2, {}, std::vector<std::uint8_t>(32, 7)}, kImageRgb32, 7},
        {"16 bits", BmpSpec{16, 0, 4, 2, {}, std::vector<std::uint8_t>(16, 5)}, kImageTwoSample, 5},
        {"2 bits", BmpSpec{2, 0, 4, 2, GreyRamp(4, 85), std::vector<std::uint8_t>(8, 0)}, -1, 0},
        {"top-down rows", BmpSpec{8, 0, 4, -2, GreyRamp(256, 1), std::vector<std::uint8_t>(8, 0)}, -1, 0},
        {"rows beyond the file", BmpSpec{8, 0, 4, 3, GreyRamp(256, 1), std::vector<std::uint8_t>(8, 0)}, -1, 0},
        {"huge claimed size", BmpSpec{24, 0, 100000, 100000, {}, std::vector<std::uint8_t>(24, 0)}, -1, 0},
        {"length differs", BmpSpec{8, 0, 4, 2, GreyRamp(256, 1), std::vector<std::uint8_t>(8, 0), 9999}, -1, 0},
        {"pixels inside the header", BmpSpec{8, 0, 4, 2, GreyRamp(256, 1), std::vector<std::uint8_t>(8, 0), -1, 20}, -1, 0},
        {"pixels after the end", BmpSpec{8, 0, 4, 2, GreyRamp(256, 1), std::vector<std::uint8_t>(8, 0), -1, 5000}, -1, 0},
    };
    for (const BmpCase& c : cases) {
        const std::string strPath = Write(c.spec);
        std::uint16_t nCompression = 0;
        ShellPtr pShell(ReadBmpFile(strPath.c_str(), &nCompression));
        // ReadBmpFile returns null for a refused file, so there is no image to look at and the
        // loop goes on after checking the page count.
        if (c.nType < 0) {
            EXPECT_FALSE(pShell) << c.lpszName;
            // Not a bitmap file then: tried as TIFF, which it is not either.
            int nCount = 7;
            EXPECT_EQ(CountImagePages(strPath.c_str(), &nCount), kImageFailed) << c.lpszName;
            EXPECT_EQ(nCount, 0);
            continue;
        }
        ASSERT_TRUE(pShell) << c.lpszName;
        ASSERT_EQ(pShell->count, 1);
        const ImageDesc* pImage = GetShellImage(pShell.get(), 0);
        EXPECT_EQ(nCompression, kCompressionBitmap);
        EXPECT_EQ(GetImageType(pImage), c.nType) << c.lpszName;
        EXPECT_EQ(GetImageRow(pImage, 0)[0], c.nTopLeftByte) << c.lpszName;
        // The two resolutions differ, so swapping the axes would fail here.
        EXPECT_EQ(pImage->dib->biXPelsPerMeter, 11811) << "pixels per metre are copied unchanged";
        EXPECT_EQ(pImage->dib->biYPelsPerMeter, 7874);
    }
}

TEST_F(BmpFileTest, ACompressedBitmapIsRecognisedAndRefused)
{
    // Compression 1 is BI_RLE8, run-length coded rows.
    BmpSpec spec{8, 1, 4, 2, GreyRamp(256, 1), {2, 4, 1, 9}};
    const std::string strPath = Write(spec);
    std::uint16_t nCompression = 0;
    EXPECT_EQ(ReadBmpFile(strPath.c_str(), &nCompression), nullptr);
    // The result is null as for a broken file, so the compression value is what tells a caller
    // that this is a bitmap of an unsupported kind.
    EXPECT_EQ(nCompression, kCompressionCompressedBitmap);
    EXPECT_EQ(LoadImagePagesBinarized(strPath.c_str(), &nCompression, 0), nullptr);
    EXPECT_EQ(nCompression, kCompressionCompressedBitmap);
    int nCount = 3;
    EXPECT_EQ(CountImagePages(strPath.c_str(), &nCount), kImageCompressedBmp);
    EXPECT_EQ(nCount, 0);
}

TEST_F(BmpFileTest, BinarizedLoadingThresholdsGreyAndRefusesColour)
{
    std::vector<std::uint8_t> rows(8 * 4);
    // The two left pixels of each row are dark. Thresholded with ink as set bits, they give
    // 11000000, or 0xC0.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = i % 8 < 2 ? 10 : 230;
    const std::string strGrey = Write(BmpSpec{8, 0, 8, 4, GreyRamp(256, 1), rows});
    std::uint16_t nCompression = 0;
    ShellPtr pShell(LoadBmpPages(strGrey.c_str(), &nCompression));
    ASSERT_TRUE(pShell);
    const ImageDesc* pImage = GetShellImage(pShell.get(), 0);
    EXPECT_EQ(GetImageType(pImage), kImageBilevel);
    EXPECT_EQ(GetImageRow(pImage, 2)[0], 0xC0);

    // ReadBmpFile accepts 24 bits, as the header table shows, but the binarizing loader does not.
    const std::string strRgb = Write(BmpSpec{24, 0, 4, 2, {}, std::vector<std::uint8_t>(24, 0)}, "rgb.bmp");
    EXPECT_EQ(LoadBmpPages(strRgb.c_str(), &nCompression), nullptr);
}

TEST_F(BmpFileTest, WrittenFilesReadBackAndMatchTheFormat)
{
    ImagePtr pBilevel = MakeBilevel(13, 5, [](int x, int y) { return (x + y) % 4 == 0; });
    ImagePtr pGrey = MakeImage(kImageGrey, 7, 3, [](int x, int y) { return x * 30 + y; });
    ImagePtr pRgb = MakeImage(kImageRgb, 5, 2, [](int x, int y) { return x | y << 8 | 77 << 16; });
    for (const ImageDesc* pImage : {pBilevel.get(), pGrey.get(), pRgb.get()}) {
        const std::string strPath = m_folder.Path("written.bmp");
        ShellPtr pShell(NewImageShell());
        ImagePtr pCopy(NewImageDesc());
        ASSERT_EQ(CopyImage(pCopy.get(), pImage), kImageOk);
        ASSERT_EQ(AddImage(pShell.get(), pCopy.get()), kImageOk);
        // The shell now holds what the descriptor points to. release() keeps the ImagePtr deleter
        // from running, and free() gives back the descriptor struct alone.
        std::free(pCopy.release());
        ASSERT_EQ(WriteBmpFile(strPath.c_str(), pShell.get()), kImageOk);

        const std::vector<std::uint8_t> bytes = ReadFileBytes(strPath);
        const int nBitCount = pImage->dib->biBitCount;
        // A palette has 2^bits entries of 4 bytes: 8 bytes for 1 bit, 1024 for 8 bits, none for
        // 24.
        const std::size_t nPalette = nBitCount <= 8 ? 4u << nBitCount : 0u;
        const std::size_t nPixels = std::size_t(pImage->bytesPerRow) * GetImageHeight(pImage);
        ASSERT_EQ(bytes.size(), 54 + nPalette + nPixels);
        // Byte 10 is the low byte of the pixel offset. For 8 bits the offset 1078 is 0x436, so its
        // low byte is 54 again.
        EXPECT_EQ(bytes[10], std::uint8_t(54 + nPalette));

        std::uint16_t nCompression = 0;
        ShellPtr pBack(ReadBmpFile(strPath.c_str(), &nCompression));
        ASSERT_TRUE(pBack);
        const ImageDesc* pRead = GetShellImage(pBack.get(), 0);
        ASSERT_EQ(GetImageType(pRead), GetImageType(pImage));
        // Compares whole rows with their padding. For the bilevel image it also shows that the
        // written palette does not make the reader invert the bits.
        EXPECT_EQ(std::memcmp(pRead->bits, pImage->bits, nPixels), 0) << nBitCount;
    }
    ShellPtr pEmpty(NewImageShell());
    // A shell without images has its own error code, and the failed write must not leave an empty
    // file behind.
    EXPECT_EQ(WriteBmpFile(m_folder.Path("empty.bmp").c_str(), pEmpty.get()), kImageBmpWriteFailed);
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path("empty.bmp")));
}

} // namespace
} // namespace qv
