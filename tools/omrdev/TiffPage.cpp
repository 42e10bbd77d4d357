#include "TiffPage.h"

#include "Recognition/PageAnalysis/RunImage.h"

#include <tiffio.h>

#include <cmath>
#include <memory>

namespace qv {

namespace {

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};

void SilentHandler(const char*, const char*, va_list) {}

int PixelsPerMetre(float resolution, uint16_t unit)
{
    if (!(resolution > 0) || resolution > 1e6f)
        return 0;
    switch (unit) {
    case RESUNIT_CENTIMETER:
        return int(std::lround(resolution * 100.0));
    case RESUNIT_INCH:
        return int(std::lround(resolution / 0.0254));
    default:
        return 0;
    }
}

} // namespace

bool ReadTiffPage(const std::string& path, int index, TiffPage& page, std::string& error)
{
    TIFFSetWarningHandler(SilentHandler);
    TIFFSetErrorHandler(SilentHandler);
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFOpen(path.c_str(), "r"));
    if (!tif) {
        error = "cannot open " + path + " as a TIFF file";
        return false;
    }
    if (index < 0 || !TIFFSetDirectory(tif.get(), tdir_t(index))) {
        error = "the file has no page " + std::to_string(index + 1);
        return false;
    }
    uint32_t width = 0, height = 0;
    uint16_t bitsPerSample = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE, unit = RESUNIT_INCH;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
    if (bitsPerSample != 1 || samples != 1 ||
        (photometric != PHOTOMETRIC_MINISWHITE && photometric != PHOTOMETRIC_MINISBLACK)) {
        error = "page " + std::to_string(index + 1) + " is not a 1-bit image";
        return false;
    }
    if (width == 0 || height == 0 || width > uint32_t(kMaxRunImageSide) || height > uint32_t(kMaxRunImageSide)) {
        error = "page size " + std::to_string(width) + "x" + std::to_string(height) + " is not supported";
        return false;
    }
    float xres = 0, yres = 0;
    TIFFGetField(tif.get(), TIFFTAG_XRESOLUTION, &xres);
    TIFFGetField(tif.get(), TIFFTAG_YRESOLUTION, &yres);

    PageBitmapInfo info;
    DescribePage(info, int(width), int(height));
    page.width = int(width);
    page.height = int(height);
    page.xPixelsPerMetre = PixelsPerMetre(xres, unit);
    page.yPixelsPerMetre = PixelsPerMetre(yres, unit);
    page.bits.assign(info.imageBytes, 0xFF);

    const tmsize_t scanline = TIFFScanlineSize(tif.get());
    std::vector<uint8_t> row(std::size_t(std::max<tmsize_t>(scanline, 1)));
    const std::size_t rowBytes = (width + 7) / 8;
    // In the page a 0 bit is black: a min-is-white file (1 = black) is inverted.
    const bool invert = photometric == PHOTOMETRIC_MINISWHITE;
    const uint8_t lastMask = uint8_t(0xFF << (8 - (width % 8 == 0 ? 8 : width % 8)));
    for (uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tif.get(), row.data(), y, 0) < 0) {
            error = "page " + std::to_string(index + 1) + " is damaged at row " + std::to_string(y);
            return false;
        }
        uint8_t* out = page.bits.data() + std::size_t(height - 1 - y) * info.bytesPerRow;
        for (std::size_t i = 0; i < rowBytes && i < std::size_t(scanline); ++i)
            out[i] = invert ? uint8_t(~row[i]) : row[i];
        // Bits past the width stay white.
        out[rowBytes - 1] = uint8_t(out[rowBytes - 1] | ~lastMask);
    }
    return true;
}

} // namespace qv
