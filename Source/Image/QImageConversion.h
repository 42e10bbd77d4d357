// Pages that arrive as Qt images (a scanner's transfer) become images of the
// image library: the same size, depth, resolution and pixels, rows stored
// bottom-up, with the default palette of the image type. A bilevel image
// whose colour 0 is the darker one is inverted, so that a set bit is black.
#pragma once

class QImage;

namespace qv {

struct ImageDesc;

// A new image, or null for a depth other than 1, 8, 16, 24 or 32 bits or
// when memory is short.
ImageDesc* ImageFromQImage(QImage* pImage);
// Fills an empty descriptor: 0, or -1 on failure.
int FillImageFromQImage(QImage* pImage, ImageDesc* pDesc);

} // namespace qv
