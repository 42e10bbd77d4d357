// The bridge from the image library to CImg, kept apart because the CImg
// header is large: only code that works with CImg includes this one.
#pragma once

#include "Image/ImageDesc.h"

#ifndef cimg_display
#define cimg_display 0
#endif
#include <CImg.h>

namespace qv {

// The pixels of an 8-bit image as a CImg image of unsigned bytes of the same
// width and height, top row first; an empty CImg image for anything else.
inline cimg_library::CImg<unsigned char> ImageToCImg(const ImageDesc* pImage)
{
    if (pImage == nullptr || pImage->dib == nullptr || pImage->dib->biBitCount != 8)
        return {};
    const int nWidth = GetImageWidth(pImage);
    const int nHeight = GetImageHeight(pImage);
    cimg_library::CImg<unsigned char> picture(unsigned(nWidth), unsigned(nHeight), 1, 1);
    for (int y = 0; y < nHeight; ++y)
        std::memcpy(picture.data(0, unsigned(y)), GetImageRow(pImage, y), std::size_t(nWidth));
    return picture;
}

} // namespace qv
