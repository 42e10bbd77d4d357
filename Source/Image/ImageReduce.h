// Reduction of bilevel pages to small grey or bilevel images for display.
// A grey cell value is 255 - (set bits x 255 / cell area): ink is dark.
#pragma once

#include "Image/ImageDesc.h"

namespace qv {

// A grey image of the given size into an empty destination; the 2:1 case
// goes through HalveToGrey. 0, -1 (a size below 1, no memory) or the
// CreateImage code. The resolution is the source's, not rescaled.
int ScaleToGrey(ImageDesc* pDestination, const ImageDesc* pSource, int nWidth, int nHeight);
// Half the width and height, from 2 x 2 cells: 0 or the CreateImage code.
int HalveToGrey(ImageDesc* pDestination, const ImageDesc* pSource);
// ScaleToGrey, then ThresholdImage: a new bilevel image, null on failure.
ImageDesc* ScaleAndThreshold(const ImageDesc* pSource, int nWidth, int nHeight, int nThreshold);

} // namespace qv
