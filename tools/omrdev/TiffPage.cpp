#include "TiffPage.h"

#include "Image/ImageDesc.h"
#include "Image/ImageOps.h"
#include "Image/TiffFile.h"
#include "Recognition/PageAnalysis/RunImage.h"

#include <cmath>
#include <memory>

namespace qv {

namespace {

struct TiffCloser {
    void operator()(TiffHandle* handle) const { CloseTiff(handle); }
};

struct ImageDeleter {
    void operator()(ImageDesc* image) const { DeleteImage(image); }
};

} // namespace

bool ReadTiffPage(const std::string& path, int index, TiffPage& page, std::string& error, bool bGrey)
{
    std::unique_ptr<TiffHandle, TiffCloser> tiff(OpenTiffRead(path.c_str()));
    if (!tiff) {
        error = "cannot open " + path + " as a TIFF file";
        return false;
    }
    for (int i = 0; i < index; ++i)
        if (NextTIFFImage(tiff.get()) != 1) {
            error = "the file has no page " + std::to_string(index + 1);
            return false;
        }
    std::unique_ptr<ImageDesc, ImageDeleter> image(NewImageDesc());
    if (!image) {
        error = "out of memory";
        return false;
    }
    const int code = ReadTiffPage(tiff.get(), image.get());
    if (code != kImageOk) {
        error = "page " + std::to_string(index + 1) + " cannot be read (" +
                (code == kImageBadArgument ? "unsupported or damaged layout" : "unreadable rows or no memory") + ")";
        return false;
    }
    if (bGrey && GetImageType(image.get()) == kImageGrey) {
        std::unique_ptr<ImageDesc, ImageDeleter> bilevel(NewImageDesc());
        if (!bilevel || ThresholdImageUnderPaper(bilevel.get(), image.get(), ComputeGreyThreshold(image.get())) != kImageOk) {
            error = "page " + std::to_string(index + 1) + " cannot be made bilevel";
            return false;
        }
        image = std::move(bilevel);
    }
    if (GetImageType(image.get()) != kImageBilevel) {
        // The image library's words for a page it cannot read as text.
        error = "page " + std::to_string(index + 1) + (bGrey ? ": Image type not handled" : " is not a 1-bit image");
        return false;
    }
    const int width = GetImageWidth(image.get()), height = GetImageHeight(image.get());
    PageBitmapInfo info;
    if (!DescribePage(info, width, height)) {
        error = "page size " + std::to_string(width) + "x" + std::to_string(height) + " is not supported";
        return false;
    }
    page.width = width;
    page.height = height;
    // The library keeps whole dots per inch as dpi x 39 pixels per metre; the
    // page takes true pixels per metre, so that a 300 dpi file is a 300 dpi page.
    page.xPixelsPerMetre = int(std::lround(GetXRes(image.get()) / 0.0254));
    page.yPixelsPerMetre = int(std::lround(GetYRes(image.get()) / 0.0254));
    page.bits.assign(info.imageBytes, 0xFF);

    // The library's bilevel rows are bottom-up like the page's, with a set bit
    // black; in the page a 0 bit is black and the padding stays white.
    const std::size_t rowBytes = std::size_t(width + 7) / 8;
    const uint8_t lastMask = uint8_t(0xFF << (8 - (width % 8 == 0 ? 8 : width % 8)));
    for (int y = 0; y < height; ++y) {
        const BYTE* in = GetImageRow(image.get(), y);
        uint8_t* out = page.bits.data() + std::size_t(height - 1 - y) * info.bytesPerRow;
        for (std::size_t i = 0; i < rowBytes; ++i)
            out[i] = uint8_t(~in[i]);
        out[rowBytes - 1] = uint8_t(out[rowBytes - 1] | ~lastMask);
    }
    return true;
}

} // namespace qv
