// Reads one page of a TIFF file as a 1-bit page for page analysis.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct TiffPage {
    int width = 0;
    int height = 0;
    int xPixelsPerMetre = 0; // 0 when the file gives no resolution
    int yPixelsPerMetre = 0;
    std::vector<uint8_t> bits; // bottom-up rows padded to 4 bytes, a 0 bit black, padding white
};

// Page `index` (0 the first) of a bilevel TIFF. False with a message in
// error when the file cannot be read or the page is not 1 bit per pixel;
// with bGrey a grey page is made bilevel at its histogram's threshold held
// under the paper around each pixel, as recognition's loader does, and only
// other pages are refused.
bool ReadTiffPage(const std::string& path, int index, TiffPage& page, std::string& error, bool bGrey = false);

} // namespace qv
