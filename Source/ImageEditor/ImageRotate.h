// Rotation of bilevel and grey images: by right angles, by any angle into a
// larger canvas, or in place by three shears. Angles are in degrees.
#pragma once

#include "ImageEditor/ImageDesc.h"

namespace qv {

// The 256 bytes with their bit order reversed.
extern const BYTE ReversedBits[256];

// Rotates a bilevel or grey source into an empty destination. With the flag
// set, a bilevel source is rotated by moving its set bits (the canvas grows,
// tiny angles that would not grow it copy the image) and the corners of a
// grey result are white; with it clear, every destination pixel is sampled
// from the source and the corners of a bilevel result are set. 90, -90 (also
// 270) and 180 (also -180) turn whole pixels; 0 copies.
// 0, -4 (other types), or the CreateImage code.
int Rotate(ImageDesc* pDestination, const ImageDesc* pSource, double dAngle, int nFlag);
// Rotate with the flag set; the image takes the result, and a quarter turn
// swaps the two resolutions. 0 or -1.
int RotateImageInPlace(ImageDesc* pImage, double dAngle);
// With a mode, the picture turns by the angle in whole degrees into a larger
// canvas (a bilevel image whose set bits are paper gets paper corners); without
// one, ShearRotate keeps the size. 0 or -1.
int RotateImage(ImageDesc* pImage, double dAngle, int nMode);
// Rotates the pixels of a DIB block in place by three shears; what moves past
// an edge is lost. Vacated pixels are set bits below 8 bits per pixel, zero
// bytes otherwise.
void ShearRotate(BITMAPINFOHEADER* pDib, double dAngle);

} // namespace qv
