#include "Image/QImageConversion.h"

#include "Image/ImageDesc.h"
#include "Image/ImageOps.h"

#include <QtGui/QImage>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qv {

namespace {

// The image type of a depth; -1 for a depth the library has no type of.
int ImageTypeOfDepth(int nDepth)
{
    switch (nDepth) {
    case 1:
        return kImageBilevel;
    case 8:
        return kImagePalette;
    case 16:
        return kImageTwoSample;
    case 24:
        return kImageRgb;
    case 32:
        return kImageRgb32;
    default:
        return -1;
    }
}

int ColourSum(QRgb colour)
{
    return qBlue(colour) + qGreen(colour) + qRed(colour);
}

} // namespace

int FillImageFromQImage(QImage* pImage, ImageDesc* pDesc)
{
    if (pImage == nullptr || pDesc == nullptr)
        return -1;
    // A DIB stores its rows bottom-up.
    *pImage = pImage->mirrored(false, true);
    const int nWidth = pImage->width();
    const int nHeight = pImage->height();
    const int nDepth = pImage->depth();
    const QList<QRgb> colours = pImage->colorTable();
    const int nType = ImageTypeOfDepth(nDepth);
    if (nType < 0)
        return -1;
    if (CreateImage(pDesc, nHeight, nWidth, nType) != 0)
        return -1;
    pDesc->dib->biXPelsPerMeter = LONG(pImage->dotsPerMeterX());
    pDesc->dib->biYPelsPerMeter = LONG(pImage->dotsPerMeterY());
    // Both layouts pad rows to 4 bytes at the same depth; the block is
    // copied row by row all the same, so that a narrower Qt row never reads
    // past its image.
    const int nRowBytes = GetBytesPerRow(pDesc);
    const int nCopy = std::min<int>(nRowBytes, int(pImage->bytesPerLine()));
    for (int y = 0; y < nHeight; ++y)
        std::memcpy(pDesc->bits + std::size_t(y) * std::size_t(nRowBytes), pImage->constScanLine(y), std::size_t(nCopy));
    if (colours.size() >= 2 && nDepth != 8 && ColourSum(colours[0]) < ColourSum(colours[1]))
        Invert(pDesc);
    return 0;
}

ImageDesc* ImageFromQImage(QImage* pImage)
{
    ImageDesc* pDesc = NewImageDesc();
    if (pDesc == nullptr)
        return nullptr;
    if (FillImageFromQImage(pImage, pDesc) != 0) {
        DeleteImage(pDesc);
        return nullptr;
    }
    return pDesc;
}

} // namespace qv
