// Image files as the rest of the program sees them: a path is read as a
// bitmap file or a PNG file (one grey page) when it is one and as TIFF
// otherwise, and images are written by format code.
#pragma once

#include "Image/ImageDesc.h"

#include <cstdint>

namespace qv {

// Format codes of SaveImages and SaveImagesAs. The long forms are 40 with a
// selector in the upper 16 bits.
inline constexpr int kFormatTiffRaw = 1;
inline constexpr int kFormatTiffRawLong = 40;
inline constexpr int kFormatTiffG4 = 4;
inline constexpr int kFormatTiffG4Long = 262184;
inline constexpr int kFormatTiffLzw = 5;
inline constexpr int kFormatTiffLzwLong = 524328;
inline constexpr int kFormatTiffPackBits = 32773;
inline constexpr int kFormatTiffPackBitsLong = 65576;
inline constexpr int kFormatBmp = 1024;

// The pages as stored; *pCompression becomes the TIFF Compression tag, 1024
// for a bitmap file or 1025 for a compressed one. Null on failure.
ImageShell* LoadImagePages(const char* lpszPath, std::uint16_t* pCompression);
// The pages made bilevel (asking the user for each grey page's threshold when
// bAsk is set); null on failure.
ImageShell* LoadImagePagesBinarized(const char* lpszPath, std::uint16_t* pCompression, int bAsk);
// Page nPage (from 1) of a file as a bilevel image, as the binarising loader
// makes it, without reading the file's other pages; null when the page is
// not there or does not read. *pnPageCount receives the file's number of
// pages (0 for a file that is no image).
ImageDesc* LoadImagePageBinarized(const char* lpszPath, int nPage, int* pnPageCount, int bAsk);
// 0 and the number of pages; -2040 for a compressed bitmap file; -1
// otherwise, with the count 0. TIFF and PNG pages are counted from their
// headers without decoding them (a page whose rows are damaged counts, and
// fails when it is loaded); a bitmap file is read.
int CountImagePages(const char* lpszPath, int* pCount);

// Every save writes "PELOR" as the Software text and leaves nothing under the
// path when it fails.
// One image: format 40 uncompressed TIFF, any other Group 4.
int SaveImage(const char* lpszPath, const ImageDesc* pImage, int nFormat);
// The list by format code (1024: a bitmap file of the first image): 0, -4 for
// an unknown code, or the writer's code.
int SaveImages(const char* lpszPath, const ImageShell* pShell, int nFormat);
// Copies of the images as SaveImages would write them: -4 for a null path or
// array, -1 out of memory.
int SaveImagesAs(const char* lpszPath, const ImageDesc* const* ppImages, int nCount, int nFormat);

} // namespace qv
