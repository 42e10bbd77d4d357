// Pinholes in the ink of a scanned page: dust and paper grain leave white
// pixels inside solid beams, noteheads and thick barlines, and a beam with a
// hole in it is no longer one band of ink to the stem and beam passes (its
// stems lose their beams and the notes their durations). Such holes are a
// few pixels across whatever the music's size, far smaller than anything an
// engraver leaves white inside a symbol, so they are filled before the page
// is analysed.
#pragma once

#include "Recognition/PageAnalysis/RunImage.h"

#include <cstdint>
#include <vector>

namespace qv {

// The widest and tallest pinhole filled at a resolution: 3 pixels at 300
// dpi (a quarter of a millimetre), 2 at 200, 4 at 400.
int PinholeSide(int dpi);

// Fills every white area of the page (4-connected, so closed off by ink on
// every side) that fits a square of PinholeSide(dpi) pixels; the page's
// rows as the page context holds them (a 0 bit ink, rows padded as `info`
// says). Returns how many were filled.
int FillPinholes(std::vector<uint8_t>& bits, const PageBitmapInfo& info, int dpi);

} // namespace qv
