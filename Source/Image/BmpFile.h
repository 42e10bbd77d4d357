// Windows bitmap files (uncompressed, little-endian) of page images, read and
// written field by field. A file is accepted only when its length is the one
// its file header gives and its headers, palette and rows lie inside it; a
// compressed file is recognised and refused.
#pragma once

#include "Image/ImageDesc.h"

#include <cstdint>

namespace qv {

// What the readers report as the compression of a file.
inline constexpr std::uint16_t kCompressionBitmap = 1024;
inline constexpr std::uint16_t kCompressionCompressedBitmap = 1025;

// The image of a bitmap file as stored (a 1-bit file with set bits black, an
// 8-bit file as grey levels) in a new one-page list; null when the file is no
// acceptable bitmap. *pCompression becomes 1024, or 1025 for a compressed
// bitmap file.
ImageShell* ReadBmpFile(const char* lpszPath, std::uint16_t* pCompression);
// The same with a grey image made bilevel by its computed threshold; other
// types give null.
ImageShell* LoadBmpPages(const char* lpszPath, std::uint16_t* pCompression);
// Writes the first image of the list: 0, or -2 when there is none or the
// file cannot be written whole (nothing is then left under the name).
int WriteBmpFile(const char* lpszPath, const ImageShell* pShell);

} // namespace qv
