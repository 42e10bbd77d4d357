// Pixel operations of the image library: global thresholds chosen from the
// histogram, inversion, cropping and pixel runs. Bilevel images have set bits
// black (palette entry 1); grey images have 0 black and 255 white; a grey
// value strictly below a threshold becomes a set bit.
#pragma once

#include "Image/ImageDesc.h"

namespace qv {

// The threshold (20 ... 254) of an 8-bit grey image: the split of the
// histogram whose two-level picture correlates best with the image, plus 20.
int ComputeGreyThreshold(const ImageDesc* pImage);
// A bilevel image of the grey source into an empty destination: 0, -4 for a
// source that is not grey, or the CreateImage code. Resolution kept,
// placement zero.
int ThresholdImage(ImageDesc* pDestination, const ImageDesc* pSource, int nThreshold);
// ThresholdImage, but no pixel's threshold above four fifths of the paper
// around it (the brightest of the 90th percentiles of the blocks of a third
// of an inch about it, carried smoothly between blocks): the loaders' rule
// for pages nobody chose a threshold for. On a sparse scanned page whose
// paper darkens towards one side the histogram's split falls between greys
// of the paper, and the global threshold alone turned most of the page black.
int ThresholdImageUnderPaper(ImageDesc* pDestination, const ImageDesc* pSource, int nThreshold);
// Makes a grey, 24-bit, 32-bit or two-sample image bilevel in place; a
// bilevel image is left as it is. 0, or -1 (null, other types, failure).
int ThresholdInPlace(ImageDesc* pImage, int nThreshold);
// ThresholdInPlace, then, for an image that was not bilevel before, makes the
// majority of its bits set (the paper of a page) and the palette white,
// black. 0 or -1.
int BinarizeImage(ImageDesc** ppImage, int nThreshold);
// BinarizeImage for a page whose dark side is known to be its ink (a scan):
// the grey at or above the threshold, the paper, becomes the set bits however
// much of the page is ink. A scan mostly dark (a wide border, a black page)
// came out as its own negative under the majority rule. 0 or -1.
int BinarizeDarkAsInk(ImageDesc** ppImage, int nThreshold);
// Palette entry 0 white and entry 1 black, as bilevel pages are shown.
void SetWhiteBlackPalette(ImageDesc* pImage);
// The fraction of set bits over the whole bytes of each row.
double BlackRatio(const ImageDesc* pImage);
// Complements a bilevel image (whole rows) or a grey image (its pixels); -4
// for other types, which stay as they are.
int Invert(ImageDesc* pImage);
// Invert for callers that only care about a missing image: -1 for null, else 0.
int InvertImage(ImageDesc* pImage);
int InvertImage(ImageDesc** ppImage);
// The part of the image at (x, y) of the size given, clipped at the right and
// bottom edges; null when nothing of it lies inside or memory runs out.
ImageDesc* CropImage(const ImageDesc* pImage, int x, int y, int nWidth, int nHeight);
// The rectangle, which must lie inside the source, into an empty destination:
// 0, -4 (outside, bad type) or the CreateImage code.
int ExtractImageRect(ImageDesc* pDestination, const ImageDesc* pSource, int x, int y, int nWidth, int nHeight);
// Sets (nValue non-zero) or clears the pixels of a rectangle of a bilevel
// image, clipped to the image: 0, or -1 for other types.
int SetPixelRun(ImageDesc* pImage, int x, int y, int nWidth, int nHeight, int nValue);

} // namespace qv
