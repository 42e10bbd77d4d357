// Rotation of bilevel and grey images: by right angles, by any angle into a
// larger canvas, or in place by three shears. Angles are in degrees.
#pragma once

#include "Image/ImageDesc.h"

#include <cmath>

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
// The same on the pixel rows of a DIB (bottom row first, each padded to four
// bytes) held without their header.
void ShearRotateRows(BYTE* pBits, int nWidth, int nHeight, int nDepth, double dAngle);

// The whole-pixel moves of ShearRotate on an image W x H: each row moves
// sideways, then each column along its rows, then each row again by the same
// amount. Whoever measures a page after the turn can tell from them where a
// pixel came from.
struct ShearTurn {
    ShearTurn(double dAngle, int nWidth, int nHeight);
    // Pixels row nMemoryRow (bottom row first) moves in the first row pass,
    // positive to the right.
    int RowShift(int nMemoryRow) const { return int((nHeight / 2 - nMemoryRow) * -dHalfTan + 0.5); }
    // The same in the last row pass. Its shifts step half a step away from
    // the first pass's: where both stepped on the same row (the columns near
    // the middle move by a row or two at most), an upright stroke moved two
    // pixels sideways at once, and a barline two pixels wide fell apart into
    // two halves that share no column.
    int LastRowShift(int nMemoryRow) const { return int(std::floor((nHeight / 2 - nMemoryRow) * -dHalfTan)); }
    // Rows column x moves, positive towards higher memory rows.
    int ColumnShift(int x) const { return int((nWidth / 2 - x) * dSin + 0.5); }

    double dHalfTan = 0;
    double dSin = 0;
    int nWidth = 0;
    int nHeight = 0;
};

} // namespace qv
