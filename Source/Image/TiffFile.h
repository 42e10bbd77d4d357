// TIFF files of page images, single- or multi-page, through libtiff.
//
// Reading maps the directories of a file onto images: 1 bit per sample gives
// a bilevel image, 8 bits a grey (1 sample), two-sample (2), 24-bit (3) or
// 32-bit (4) image; other depths and more than 4 samples are refused with -4.
// Sizes, strip counts, strip offsets and the rows compressed strips can make
// are checked against the file before anything is allocated. Writing stores bilevel pages as WhiteIsZero and grey
// pages as BlackIsZero, one strip per page, with the Software text and the
// local time.
//
// libtiff's errors and warnings go to the image library's message hook; the
// result codes say what failed. A page whose rows libtiff reports damaged
// while they decode does not read.
#pragma once

#include "Image/ImageDesc.h"

#include <cstdint>

typedef struct tiff TIFF;

namespace qv {

class CImageFileWriter;

// The largest width or height of a page the reader accepts, in pixels. No
// page of music comes near it (an A3 page at 1200 dots per inch is 19,843
// pixels tall), and recognition, whose page fields are 16-bit, refuses pages
// above it anyway; a file claiming more is damaged or crafted, and reading
// it would only spend up to the image memory limit on a page nothing can use.
inline constexpr std::uint32_t kMaxTiffPageSide = 32767;

// TIFF Compression tag values the writers use.
inline constexpr std::uint16_t kTiffNoCompression = 1;
inline constexpr std::uint16_t kTiffGroup4 = 4;
inline constexpr std::uint16_t kTiffLzw = 5;
inline constexpr std::uint16_t kTiffPackBits = 32773;

struct TiffHandle {
    TIFF* tiff;
    std::int32_t mode;   // 0 read, 1 write
    void* scratch;       // a row buffer of the reader, freed on close
    std::uint64_t nScratchSize;
    std::uint64_t nFileSize;       // of a file opened for reading
    CImageFileWriter* pWriter;     // the file a write handle writes
    bool bFailed;                  // a write or libtiff call failed
    bool bWarned;                  // libtiff warned since the reader last cleared it
};

// The text written into the Software tag of every page (at most 256 characters).
void SetTiffSoftware(const char* lpszSoftware);

TiffHandle* OpenTiffRead(const char* lpszPath);
// The file appears under its name only when CloseTiff completes it.
TiffHandle* OpenTiffWrite(const char* lpszPath);
// Closes the file and frees the handle. For a write handle: 0 when the file
// was written whole and now stands under its name, -5 when anything failed
// (nothing is then left under the name).
int CloseTiff(TiffHandle* pHandle);
// 1 when another directory was read, 0 at the end, -4 on a write handle.
int NextTIFFImage(TiffHandle* pHandle);
// The Compression tag of the current directory.
int GetTiffCompression(TiffHandle* pHandle, std::uint16_t* pCompression);

// Reads the current directory into an empty descriptor: 0, -4 (unsupported
// or damaged layout, or a side above kMaxTiffPageSide), -1 (unreadable rows,
// among them rows libtiff could only decode by filling them in) or the
// CreateImage code. The rows are touched only as they decode, so a page that
// fails early costs no memory for the rows it never reached.
int ReadTiffPage(TiffHandle* pHandle, ImageDesc* pImage);
// The pages of the file: every directory from the first, each with a layout
// ReadTiffPage takes (tags, size, strips inside the file). 0 and the count,
// or -4 (count 0) at the first page it does not take. No row is decoded: a
// page whose rows are damaged counts, and fails when it is read.
int CountTiffPages(TiffHandle* pHandle, int* pCount);
// Every directory from the current one on; null when any page fails.
ImageShell* LoadTiffPages(TiffHandle* pHandle);
// What a binarising load with bAsk set asks the user: it is given a grey
// page's computed threshold and returns the one to use. The image library has
// no windows, so the program installs its threshold dialog at start-up;
// without a question the computed threshold holds. Gives the one it replaced.
using ThresholdQuestion = int (*)(int nComputed);
ThresholdQuestion SetThresholdQuestion(ThresholdQuestion pQuestion);
// The same with every page made bilevel (grey pages by their computed
// threshold, or the user's when bAsk is set); null on failure.
ImageShell* LoadTiffPagesBinarized(TiffHandle* pHandle, int bAsk);
ImageShell* LoadTiffFileBinarized(const char* lpszPath, int bAsk);
// Page nPage (from 1) alone, made bilevel as LoadTiffPagesBinarized makes
// it, without reading the other pages; null when the page is not there or
// does not read. *pnPageCount receives the number of pages of the file.
ImageDesc* LoadTiffPageBinarized(TiffHandle* pHandle, int nPage, int* pnPageCount, int bAsk);

// Writes the tags and rows of one page (bilevel or grey) into the current
// directory: 0, -4 for other types, -5 when libtiff fails.
int CompressTIFF(TiffHandle* pHandle, const ImageDesc* pImage, std::uint16_t nCompression);
// CompressTIFF, then the directory is written.
int WriteTiffPage(TiffHandle* pHandle, const ImageDesc* pImage, std::uint16_t nCompression);
// A one-page file: 0, -5 when it cannot be created or completed, or the
// CompressTIFF code.
int WriteTiffFile(const char* lpszPath, const ImageDesc* pImage, std::uint16_t nCompression);
int SaveTiffG4(const char* lpszPath, const ImageDesc* pImage);
int SaveTiffRaw(const char* lpszPath, const ImageDesc* pImage);
// Every image of the list as one page: 0; when the file cannot be created -1
// (Group 4) or -5 (other compressions); when a page fails, -4 or -5 and no
// file.
int SaveShellTiff(const char* lpszPath, const ImageShell* pShell, std::uint16_t nCompression);

} // namespace qv
