/*
 * Makes the inputs image tests need and reads results back: images in memory filled by a callback,
 * TIFF files written through libtiff or assembled byte by byte, plain file access and program
 * runs. Writers and readers of bilevel images share one layout, the leftmost pixel in the top bit
 * of a byte, so what MakeImage sets is what PixelSet and CountSet see. No helper asserts: a failed
 * image is null, a failed TIFF false and a failed run an empty string, which the caller has to
 * check.
 */
#include "ImageTestSupport.h"

#include <QtCore/QProcess>

#include <tiffio.h>

#include <fstream>
#include <iterator>

namespace qv::testing {

ImagePtr MakeImage(int nType, int nWidth, int nHeight, const std::function<int(int x, int y)>& fill)
{
    ImagePtr pImage(NewImageDesc());
    // CreateImage takes the height before the width, the reverse of this function's own order.
    if (!pImage || CreateImage(pImage.get(), nHeight, nWidth, nType) != kImageOk)
        return nullptr;
    // Below 8 bits this is 0, so a 4-bit image gets no bytes from the loop and stays all zero
    // whatever fill returns.
    const int nBytesPerPixel = pImage->dib->biBitCount / 8;
    // Bilevel pixels are only ORed in below, so the rows must start clear; this also gives the row
    // padding a known value.
    std::memset(pImage->bits, 0, std::size_t(pImage->bytesPerRow) * nHeight);
    for (int y = 0; y < nHeight; ++y) {
        BYTE* pRow = GetImageRow(pImage.get(), y);
        for (int x = 0; x < nWidth; ++x) {
            const int v = fill(x, y);
            if (nType == kImageBilevel) {
                if (v)
                    pRow[x >> 3] |= BYTE(0x80 >> (x & 7));
            } else {
                // Low byte first: 0x010203 in a 24-bit image is stored as 03 02 01, that is blue,
                // green, red. An 8-bit image keeps just the low byte, so 300 becomes 44.
                for (int k = 0; k < nBytesPerPixel; ++k)
                    pRow[x * nBytesPerPixel + k] = BYTE(v >> (8 * k));
            }
        }
    }
    return pImage;
}

ImagePtr MakeBilevel(int nWidth, int nHeight, const std::function<bool(int x, int y)>& ink)
{
    return MakeImage(kImageBilevel, nWidth, nHeight, [&](int x, int y) { return ink(x, y) ? 1 : 0; });
}

bool PixelSet(const ImageDesc* pImage, int x, int y)
{
    // For x = 10 this tests byte 1 with mask 0x20. Nothing checks the range, so x and y must lie
    // inside the image.
    return (GetImageRow(pImage, y)[x >> 3] & (0x80 >> (x & 7))) != 0;
}

long CountSet(const ImageDesc* pImage)
{
    long nCount = 0;
    // Going by the width rather than by whole bytes keeps the padding bits at the end of a row out
    // of the count.
    for (int y = 0; y < GetImageHeight(pImage); ++y)
        for (int x = 0; x < GetImageWidth(pImage); ++x)
            nCount += PixelSet(pImage, x, y);
    return nCount;
}

bool WriteTiff(const std::string& strPath, const std::vector<TiffPageSpec>& pages)
{
    TIFF* pTiff = TIFFOpen(strPath.c_str(), "w");
    if (pTiff == nullptr)
        return false;
    bool bOk = true;
    for (const TiffPageSpec& page : pages) {
        TIFFSetField(pTiff, TIFFTAG_IMAGEWIDTH, page.nWidth);
        TIFFSetField(pTiff, TIFFTAG_IMAGELENGTH, page.nHeight);
        TIFFSetField(pTiff, TIFFTAG_BITSPERSAMPLE, page.nBits);
        TIFFSetField(pTiff, TIFFTAG_SAMPLESPERPIXEL, page.nSamples);
        TIFFSetField(pTiff, TIFFTAG_PHOTOMETRIC, page.nPhotometric);
        TIFFSetField(pTiff, TIFFTAG_PLANARCONFIG, page.nPlanar);
        TIFFSetField(pTiff, TIFFTAG_COMPRESSION, page.nCompression);
        TIFFSetField(pTiff, TIFFTAG_ROWSPERSTRIP, page.nHeight);
        if (page.nOrientation != 0)
            TIFFSetField(pTiff, TIFFTAG_ORIENTATION, page.nOrientation);
        if (page.nResolutionUnit != 0)
            TIFFSetField(pTiff, TIFFTAG_RESOLUTIONUNIT, page.nResolutionUnit);
        if (page.fXResolution != 0.0f)
            TIFFSetField(pTiff, TIFFTAG_XRESOLUTION, page.fXResolution);
        if (page.fYResolution != 0.0f)
            TIFFSetField(pTiff, TIFFTAG_YRESOLUTION, page.fYResolution);
        // The photometric RGB accounts for three samples, so the fourth has to be declared as an
        // extra one.
        if (page.nSamples > 2 && page.nPhotometric == PHOTOMETRIC_RGB && page.nSamples == 4) {
            const std::uint16_t extra = EXTRASAMPLE_UNSPECIFIED;
            TIFFSetField(pTiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        // libtiff works this out from the tags set above, so it has to come after them. With 16
        // pixels of three 8-bit samples it is 48 bytes when interleaved and 16 when each plane is
        // separate.
        const tmsize_t nLine = TIFFScanlineSize(pTiff);
        std::vector<std::uint8_t> line(std::size_t(nLine), 0);
        const std::uint16_t nPlanes = page.nPlanar == PLANARCONFIG_SEPARATE ? page.nSamples : 1;
        for (std::uint16_t s = 0; s < nPlanes && bOk; ++s)
            for (std::uint32_t y = 0; y < page.nHeight && bOk; ++y) {
                for (tmsize_t i = 0; i < nLine; ++i)
                    line[std::size_t(i)] = page.data ? page.data(std::uint32_t(i), y, s) : 0;
                bOk = TIFFWriteScanline(pTiff, line.data(), y, s) >= 0;
            }
        // Ends this page and starts an empty directory, which is why every page sets all its tags
        // again. After a failure later pages write nothing and bOk stays false.
        bOk = bOk && TIFFWriteDirectory(pTiff);
    }
    TIFFClose(pTiff);
    return bOk;
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    // Stream buffer iterators copy every byte, white space included. A file that can't be opened
    // gives an empty vector, just like an empty file.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& strPath, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

QString RunProgram(const QString& strProgram, const QStringList& arguments, int* pExitCode)
{
    QProcess process;
    process.start(strProgram, arguments);
    // Also false when the program could not start. *pExitCode is then left as it was, so the
    // caller should initialise it.
    if (!process.waitForFinished(60000))
        return {};
    if (pExitCode != nullptr)
        *pExitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

} // namespace qv::testing

namespace qv::testing {

std::vector<std::uint8_t> BuildRawTiff(const RawTiff& spec)
{
    // Byte order mark, the number 42 and four bytes kept free for the directory offset, which is
    // known only once the pixels are in.
    std::vector<std::uint8_t> out = {'I', 'I', 42, 0, 0, 0, 0, 0};
    auto put16 = [&out](std::uint16_t v) {
        out.push_back(std::uint8_t(v));
        out.push_back(std::uint8_t(v >> 8));
    };
    auto put32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(std::uint8_t(v >> (8 * i)));
    };
    out.insert(out.end(), spec.pixels.begin(), spec.pixels.end());
    // TIFF wants a directory at an even offset: 5 pixel bytes end at 13, so one zero moves the
    // directory to 14.
    if (out.size() % 2)
        out.push_back(0);
    const std::uint32_t nDirectory = std::uint32_t(out.size());
    out[4] = std::uint8_t(nDirectory);
    out[5] = std::uint8_t(nDirectory >> 8);
    out[6] = std::uint8_t(nDirectory >> 16);
    out[7] = std::uint8_t(nDirectory >> 24);
    // Only a negative value means "derive it"; 0 and up goes into the file as given, so a test can
    // describe a strip that doesn't match the pixels.
    const std::uint32_t nOffset = spec.nStripOffset >= 0 ? std::uint32_t(spec.nStripOffset) : 8;
    const std::uint32_t nBytes = spec.nStripBytes >= 0 ? std::uint32_t(spec.nStripBytes) : std::uint32_t(spec.pixels.size());
    struct Entry {
        std::uint16_t nTag, nType;
        std::uint32_t nValue;
    };
    // A BitsPerSample of several samples needs its values elsewhere: one
    // sample keeps the tag inline, which is all these files use.
    const Entry entries[] = {
        {256, 4, spec.nWidth},  {257, 4, spec.nHeight}, {258, 3, spec.nBits},  {259, 3, spec.nCompression},
        {262, 3, spec.nPhotometric}, {273, 4, nOffset}, {277, 3, spec.nSamples}, {278, 4, spec.nHeight},
        {279, 4, nBytes},
    };
    put16(std::uint16_t(std::size(entries)));
    for (const Entry& e : entries) {
        put16(e.nTag);
        put16(e.nType);
        put32(1);
        // A 16-bit value fills the first half of the four-byte value field and zeros the rest,
        // keeping each entry at 12 bytes.
        if (e.nType == 3) {
            put16(std::uint16_t(e.nValue));
            put16(0);
        } else {
            put32(e.nValue);
        }
    }
    // A next-directory offset of 0 marks the last page.
    put32(0);
    return out;
}

} // namespace qv::testing
