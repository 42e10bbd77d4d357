// Writes the seed corpus of the image_files fuzz target: small bitmap and
// TIFF files of every layout the readers know, written by the library's own
// writers and by libtiff directly.
//
//   make_image_seeds <folder>
#include "Image/ImageFiles.h"
#include "Image/TiffFile.h"

#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace qv;

namespace {

// Builds a test image with CreateImage, which takes the height before the width, and fills it with
// bytes computed from position alone, so each run yields the same pixels. The caller owns the
// result and frees it with DeleteImage; null means that CreateImage refused the size or type.
ImageDesc* Pattern(int nType, int nWidth, int nHeight)
{
    ImageDesc* pImage = NewImageDesc();
    if (CreateImage(pImage, nHeight, nWidth, nType) != kImageOk)
        return nullptr;
    // Whole rows of bytesPerRow bytes are filled whatever the pixel type, so a byte may be eight
    // bilevel pixels or part of one colour pixel. The cast keeps the low eight bits. Byte 1 of row
    // 0 is 37 ^ 0x55 = 0x70; byte 0 of row 1 is 11 ^ 0xAA = 0xA1.
    for (int y = 0; y < nHeight; ++y)
        for (int i = 0; i < pImage->bytesPerRow; ++i)
            GetImageRow(pImage, y)[i] = BYTE((i * 37 + y * 11) ^ (y & 1 ? 0xAA : 0x55));
    SetXRes(pImage, 300);
    SetYRes(pImage, 300);
    return pImage;
}

// Saves nPages patterns as one file through the library's writer. nPages must not exceed 3, the
// size of the array.
bool SaveAs(const std::string& strPath, int nType, int nFormat, int nPages = 1)
{
    const ImageDesc* images[3] = {};
    // Each page has its own size: 19 x 7, 27 x 8, then 35 x 9. No width is a multiple of 8, so a
    // bilevel row ends inside a byte.
    for (int i = 0; i < nPages; ++i)
        images[i] = Pattern(nType, 19 + 8 * i, 7 + i);
    // The result is kept until the pages are freed, which happens whether or not the save
    // succeeded.
    const bool bOk = SaveImagesAs(strPath.c_str(), images, nPages, nFormat) == kImageOk;
    for (int i = 0; i < nPages; ++i)
        DeleteImage(const_cast<ImageDesc*>(images[i]));
    return bOk;
}

// A TIFF page of a layout the library does not write.
bool WriteLayout(const std::string& strPath, std::uint16_t nBits, std::uint16_t nSamples, std::uint16_t nPhotometric,
                 std::uint16_t nPlanar, std::uint16_t nOrientation, std::uint16_t nCompression)
{
    TIFF* pTiff = TIFFOpen(strPath.c_str(), "w");
    if (pTiff == nullptr)
        return false;
    TIFFSetField(pTiff, TIFFTAG_IMAGEWIDTH, 13);
    TIFFSetField(pTiff, TIFFTAG_IMAGELENGTH, 5);
    TIFFSetField(pTiff, TIFFTAG_BITSPERSAMPLE, nBits);
    TIFFSetField(pTiff, TIFFTAG_SAMPLESPERPIXEL, nSamples);
    TIFFSetField(pTiff, TIFFTAG_PHOTOMETRIC, nPhotometric);
    TIFFSetField(pTiff, TIFFTAG_PLANARCONFIG, nPlanar);
    // Only the tag changes with the orientation; the rows below are written in the same order for
    // each value.
    TIFFSetField(pTiff, TIFFTAG_ORIENTATION, nOrientation);
    TIFFSetField(pTiff, TIFFTAG_COMPRESSION, nCompression);
    // Five rows at two per strip give strips of 2, 2 and 1 rows, so the last one is short.
    TIFFSetField(pTiff, TIFFTAG_ROWSPERSTRIP, 2);
    // 118 dots per centimetre is about 300 per inch (118 x 2.54 = 299.7).
    TIFFSetField(pTiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER);
    TIFFSetField(pTiff, TIFFTAG_XRESOLUTION, 118.0f);
    TIFFSetField(pTiff, TIFFTAG_YRESOLUTION, 118.0f);
    // RGB accounts for three samples; the fourth has to be declared as an extra one, here alpha
    // not multiplied into the colours.
    if (nSamples == 4) {
        const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(pTiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    // Must hold the longest row: 13 pixels of four 8-bit samples take 52 bytes.
    unsigned char line[64];
    // Separate planes are written one after another, all five rows of each; interleaved samples go
    // out in a single pass.
    const std::uint16_t nPlanes = nPlanar == PLANARCONFIG_SEPARATE ? nSamples : 1;
    bool bOk = true;
    for (std::uint16_t s = 0; s < nPlanes; ++s)
        for (std::uint32_t y = 0; y < 5; ++y) {
            for (int i = 0; i < 64; ++i)
                line[i] = (unsigned char)(i * 29 + y * 7 + s);
            // After a failed row nothing more is written, but the loops run out and the file is
            // still closed.
            bOk = bOk && TIFFWriteScanline(pTiff, line, y, s) >= 0;
        }
    TIFFClose(pTiff);
    return bOk;
}

// A one-page Group 4 file whose strip holds the bytes given, as they are.
bool WriteGroup4Strip(const std::string& strPath, std::uint32_t nWidth, std::uint32_t nHeight,
                      std::vector<unsigned char> strip)
{
    TIFF* pTiff = TIFFOpen(strPath.c_str(), "w");
    if (pTiff == nullptr)
        return false;
    TIFFSetField(pTiff, TIFFTAG_IMAGEWIDTH, nWidth);
    TIFFSetField(pTiff, TIFFTAG_IMAGELENGTH, nHeight);
    TIFFSetField(pTiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(pTiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(pTiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    // One strip holds all rows, so strip 0 is the whole page.
    TIFFSetField(pTiff, TIFFTAG_ROWSPERSTRIP, nHeight);
    // The raw call bypasses the encoder: the bytes need not be valid Group 4 data or match the
    // height.
    const bool bOk = TIFFWriteRawStrip(pTiff, 0, strip.data(), tmsize_t(strip.size())) == tmsize_t(strip.size());
    TIFFClose(pTiff);
    return bOk;
}

// A Group 4 page cut in the middle of its strip: libtiff decodes the rest
// as white rows with warnings, which the reader takes for a damaged page.
bool WriteCutGroup4(const std::string& strPath)
{
    ImageDesc* pImage = Pattern(kImageBilevel, 64, 40);
    const bool bSaved = pImage != nullptr && SaveImage(strPath.c_str(), pImage, kFormatTiffG4) == kImageOk;
    DeleteImage(pImage);
    std::vector<unsigned char> strip;
    // When the save failed the file is not opened, and the strip stays empty, which makes the
    // function return false.
    if (TIFF* pTiff = bSaved ? TIFFOpen(strPath.c_str(), "r") : nullptr) {
        strip.resize(std::size_t(TIFFRawStripSize(pTiff, 0)));
        if (TIFFReadRawStrip(pTiff, 0, strip.data(), tmsize_t(strip.size())) != tmsize_t(strip.size()))
            strip.clear();
        TIFFClose(pTiff);
    }
    strip.resize(strip.size() / 2);
    // Rewrites the same path, already closed above. The size must repeat the pattern's 64 x 40,
    // since the codes depend on the row width and the missing rows must still be declared.
    return !strip.empty() && WriteGroup4Strip(strPath, 64, 40, strip);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string strFolder = argv[1];
    auto path = [&strFolder](const char* lpszName) { return strFolder + "/" + lpszName; };
    // The chain stops at the first failure, leaving later seeds unwritten and earlier ones in
    // place. Nothing here creates the folder.
    bool bOk = SaveAs(path("bilevel-g4-3pages.tif"), kImageBilevel, kFormatTiffG4Long, 3)
               && SaveAs(path("bilevel-raw.tif"), kImageBilevel, kFormatTiffRaw)
               && SaveAs(path("bilevel-packbits.tif"), kImageBilevel, kFormatTiffPackBits)
               && SaveAs(path("grey-lzw.tif"), kImageGrey, kFormatTiffLzw)
               && SaveAs(path("grey-raw-2pages.tif"), kImageGrey, kFormatTiffRawLong, 2)
               && SaveAs(path("bilevel.bmp"), kImageBilevel, kFormatBmp)
               && SaveAs(path("grey.bmp"), kImageGrey, kFormatBmp)
               && SaveAs(path("rgb.bmp"), kImageRgb, kFormatBmp)
               && SaveAs(path("rgb32.bmp"), kImageRgb32, kFormatBmp)
               && SaveAs(path("grey4.bmp"), kImageGrey4, kFormatBmp)
               && WriteLayout(path("rgb-planes.tif"), 8, 3, PHOTOMETRIC_RGB, PLANARCONFIG_SEPARATE, ORIENTATION_BOTLEFT,
                              COMPRESSION_NONE)
               && WriteLayout(path("rgba-deflate.tif"), 8, 4, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG, ORIENTATION_TOPLEFT,
                              COMPRESSION_ADOBE_DEFLATE)
               && WriteLayout(path("grey-alpha.tif"), 8, 2, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG,
                              ORIENTATION_BOTRIGHT, COMPRESSION_LZW)
               && WriteLayout(path("bilevel-black-is-zero.tif"), 1, 1, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG,
                              ORIENTATION_TOPLEFT, COMPRESSION_CCITTFAX3)
               && WriteLayout(path("grey-4bits.tif"), 4, 1, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG,
                              ORIENTATION_TOPLEFT, COMPRESSION_NONE)
               && WriteCutGroup4(path("group4-cut-strip.tif"))
               // A white page one pixel wider than any page the reader takes
               // (0xFF: one Group 4 code per row, "as the row above").
               && WriteGroup4Strip(path("group4-wider-than-a-page.tif"), kMaxTiffPageSide + 1, 8, {0xFF});
    return bOk ? 0 : 1;
}
