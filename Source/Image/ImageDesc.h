// Page images in memory. Every page image, whatever it came from, is an
// ImageDesc: a small record pointing to one heap block laid out exactly like
// a Windows device-independent bitmap (a 40-byte BITMAPINFOHEADER, the
// palette, then the pixel rows bottom-up, each padded to 4 bytes). Page
// analysis and recognition read their pages in this shape.
//
// The library is a set of free functions over these records: they return
// status codes (ImageLibReport.h) or new records (null on failure) and are
// not locked; a function may run on any thread that owns the images it is
// given.
#pragma once

#include "Image/ImageLibReport.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/WinApi/Memory.h"

#include <cstddef>
#include <cstdint>

namespace qv {

// The image types; 5 does not exist.
enum ImageType : int {
    kImageBilevel = 0,   // 1 bit per pixel, palette white then black, a set bit is black
    kImageGrey = 1,      // 8 bits, palette the grey ramp, 0 black, 255 white
    kImageRgb = 2,       // 24 bits, no palette
    kImagePalette = 3,   // 8-bit palette indices
    kImageGrey4 = 4,     // 4 bits, 16 greys
    kImageRgb32 = 6,     // 32 bits, no palette
    kImageTwoSample = 7, // 16 bits: two 8-bit samples, the grey sample first
};

struct ImageDesc {
    BITMAPINFOHEADER* dib; // header, palette and pixel rows in one block; null when empty
    BYTE* bits;            // first pixel byte: the bottom row
    std::int32_t bytesPerRow;
    BYTE* firstRow;        // the top row: bits + (height - 1) * bytesPerRow
    std::int32_t tag;      // carried along by copies and derived images
    double originX;        // placement relative to the image this one was derived from
    double originY;
    double angle;          // accumulated rotation in radians
};

// The pages of a file. The list owns its records and their blocks.
struct ImageShell {
    std::int32_t count;
    std::int32_t capacity;
    ImageDesc** items;
};

// Pixels per metre at creation (200 dots per inch).
inline constexpr LONG kDefaultPelsPerMeter = 7800;

// The largest image block CreateImage makes (the pixel rows and the head).
// Files may claim any size; a claim above this is treated as out of memory
// before anything is allocated. Tools that run the readers on hostile input
// lower it; the default holds a 1200 dots per inch colour page of A3 size.
std::size_t GetImageMemoryLimit();
void SetImageMemoryLimit(std::size_t nBytes);

// Bytes of one row of a width at a bit count, padded to 4; -1 when the
// row would not fit in the library's limits.
std::int64_t DibRowBytes(std::int64_t nWidth, int nBitCount);

ImageDesc* NewImageDesc();
// Builds the block for the type: 0, -1 out of memory (or beyond the memory
// limit), -4 for a type outside {0, 1, 2, 3, 4, 6, 7} or a size below 1.
// The pixel bytes are not initialised.
int CreateImage(ImageDesc* pImage, int nHeight, int nWidth, int nType);
// CreateImage without touching any byte of the rows, not even their padding
// words: a reader that fills the rows one by one clears each row's padding
// (ClearRowPadding) before it fills the row, so that the rows it never
// reaches (a file that fails early) never become resident memory.
int CreateImageBlock(ImageDesc* pImage, int nHeight, int nWidth, int nType);
// Clears the 4 bytes that end the row (row 0 the top row).
void ClearRowPadding(ImageDesc* pImage, int nRow);
ImageDesc* NewBilevelImage(int nHeight, int nWidth);
// Frees the block and empties the record (which stays).
void FreeImageData(ImageDesc* pImage);
// Frees the block and the record.
void DeleteImage(ImageDesc* pImage);
// Copies pixels, palette, resolution (rounded down to whole dots per inch),
// placement and tag into an empty destination: 0 or the CreateImage code.
int CopyImage(ImageDesc* pDestination, const ImageDesc* pSource);

// The type from the block; -4 for a null or empty record or an unknown depth.
int GetImageType(const ImageDesc* pImage);
int GetImageWidth(const ImageDesc* pImage);
int GetImageHeight(const ImageDesc* pImage);
int GetBytesPerRow(const ImageDesc* pImage);
BITMAPINFOHEADER* GetImageDib(const ImageDesc* pImage);
RGBQUAD* GetImagePalette(const ImageDesc* pImage);
// Row 0 is the top row.
BYTE* GetImageRow(const ImageDesc* pImage, int nRow);
// The address step from a row to the row below it: -bytesPerRow.
int GetRowStep(const ImageDesc* pImage);

// Resolution in dots per inch, kept as pixels per metre (dpi x 39).
int GetXRes(const ImageDesc* pImage);
int GetYRes(const ImageDesc* pImage);
void SetXRes(ImageDesc* pImage, int nDpi);
void SetYRes(ImageDesc* pImage, int nDpi);
void SetXPelsPerMeter(ImageDesc* pImage, LONG nPelsPerMeter);
void SetYPelsPerMeter(ImageDesc* pImage, LONG nPelsPerMeter);

// Sets the placement and tag of pResult, derived from pSource by a move of
// (dx, dy) after a rotation by dAngle radians.
void UpdateImageTransform(const ImageDesc* pSource, ImageDesc* pResult, double dx, double dy, double dAngle);

// A new image from a DIB's header and pixels (the palette only decides
// whether the result is inverted). The caller vouches for the pixel bytes.
ImageDesc* ImageFromDib(const BITMAPINFOHEADER* pHeader, const RGBQUAD* pPalette, const void* pPixels);
// A new image from a packed DIB in a memory block; null when the block does
// not hold what its header claims.
ImageDesc* ImageFromDibHandle(HGLOBAL hDib);
int ImageFromDibHandle(HGLOBAL hDib, ImageDesc* pImage);

// Grey conversions into an empty destination: 0 or the CreateImage code.
// ExpandBilevel: set bits 0, clear bits 255. RgbToGrey, Rgb32ToGrey: the mean
// of the first three bytes. TwoSampleToGrey: the first byte.
int ExpandBilevel(ImageDesc* pDestination, const ImageDesc* pSource);
int RgbToGrey(ImageDesc* pDestination, const ImageDesc* pSource);
int Rgb32ToGrey(ImageDesc* pDestination, const ImageDesc* pSource);
int TwoSampleToGrey(ImageDesc* pDestination, const ImageDesc* pSource);
// The grey conversion of a type (ExpandBilevel, RgbToGrey, Rgb32ToGrey,
// TwoSampleToGrey), null for grey images and types without one.
using GreyConversion = int (*)(ImageDesc* pDestination, const ImageDesc* pSource);
GreyConversion GreyConversionOf(int nType);
// The image takes the block and placement of pFrom, whose record is freed;
// its old block is released, its tag kept.
void TakeImageBlock(ImageDesc* pInto, ImageDesc* pFrom);
// Converts in place to an 8-bit grey image (from types 0, 1, 2, 6, 7): 0, or
// -1 for a null record, another type or a failure (the image then stays).
int ConvertToGrey8(ImageDesc* pImage);
// The grey image of a 24-bit image; the source record and block are released
// in every case.
ImageDesc* ConvertRgbToGrey(ImageDesc* pSource);

// Page lists.
ImageShell* NewImageShell();
// Stores a new record with the descriptor's fields: the block then belongs to
// the list, the caller's record stays the caller's. 0, or -1 (reported to the
// error hook) when memory runs out.
int AddImage(ImageShell* pShell, const ImageDesc* pImage);
// A new list of the one image, which takes its block and frees its record;
// null (the image deleted) when memory runs out, and for a null image.
ImageShell* NewImageShellOf(ImageDesc* pImage);
// No range check: callers keep to 0 ... count - 1.
ImageDesc* GetShellImage(const ImageShell* pShell, int nIndex);
void FreeImageShell(ImageShell* pShell);

} // namespace qv
