// Helpers of the image library's tests: images with known pixels, TIFF files
// written tag by tag with libtiff, bitmap files written byte by byte, and a
// scratch folder.
#pragma once

#include "Image/ImageDesc.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv::testing {

struct ImageDeleter {
    void operator()(ImageDesc* pImage) const { DeleteImage(pImage); }
};
using ImagePtr = std::unique_ptr<ImageDesc, ImageDeleter>;

struct ShellDeleter {
    void operator()(ImageShell* pShell) const { FreeImageShell(pShell); }
};
using ShellPtr = std::unique_ptr<ImageShell, ShellDeleter>;

// A new image of the type with every pixel byte from fill(x, y) (bilevel: the
// bit value); null on failure.
ImagePtr MakeImage(int nType, int nWidth, int nHeight, const std::function<int(int x, int y)>& fill);
// A bilevel image with a set pixel at every (x, y) that ink(x, y) accepts.
ImagePtr MakeBilevel(int nWidth, int nHeight, const std::function<bool(int x, int y)>& ink);
bool PixelSet(const ImageDesc* pImage, int x, int y);
// The set pixels of a bilevel image.
long CountSet(const ImageDesc* pImage);

// One directory of a hand-made TIFF file.
struct TiffPageSpec {
    std::uint32_t nWidth = 16;
    std::uint32_t nHeight = 8;
    std::uint16_t nBits = 8;
    std::uint16_t nSamples = 1;
    std::uint16_t nPhotometric = 1; // BlackIsZero
    std::uint16_t nPlanar = 1;
    std::uint16_t nOrientation = 0; // 0: tag left out
    std::uint16_t nCompression = 1;
    std::uint16_t nResolutionUnit = 0; // 0: tag left out
    float fXResolution = 0.0f;        // 0: tag left out
    float fYResolution = 0.0f;
    // The byte at (byte column, scanline, sample plane) of the stored data.
    std::function<std::uint8_t(std::uint32_t nByte, std::uint32_t nLine, std::uint16_t nPlane)> data;
};
bool WriteTiff(const std::string& strPath, const std::vector<TiffPageSpec>& pages);

std::vector<std::uint8_t> ReadFileBytes(const std::string& strPath);
void WriteFileBytes(const std::string& strPath, const std::vector<std::uint8_t>& bytes);

// The output of a program run with arguments; empty when it did not run.
QString RunProgram(const QString& strProgram, const QStringList& arguments, int* pExitCode = nullptr);

class ScratchFolder {
public:
    std::string Path(const char* lpszName) const { return m_dir.path().toStdString() + '/' + lpszName; }

private:
    QTemporaryDir m_dir;
};

} // namespace qv::testing

namespace qv::testing {

// A little-endian TIFF file of one page written byte by byte: the header,
// the pixel bytes at offset 8, then one directory with the tags given
// (ImageWidth, ImageLength, BitsPerSample, Compression, Photometric,
// StripOffsets, SamplesPerPixel, RowsPerStrip, StripByteCounts). The strip
// offset and byte count are those of the pixel bytes unless given.
struct RawTiff {
    std::uint32_t nWidth = 8;
    std::uint32_t nHeight = 2;
    std::uint16_t nBits = 8;
    std::uint16_t nSamples = 1;
    std::uint16_t nPhotometric = 1;
    std::vector<std::uint8_t> pixels;
    std::int64_t nStripOffset = -1;
    std::int64_t nStripBytes = -1;
    std::uint16_t nCompression = 1;
};
std::vector<std::uint8_t> BuildRawTiff(const RawTiff& spec);

} // namespace qv::testing
