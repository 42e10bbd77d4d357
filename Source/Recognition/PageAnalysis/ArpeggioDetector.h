// Arpeggio signs: a tall, narrow wavy line whose two edges wave with the
// same, regular period. The symbol pass offers its tall thin candidates and
// the barline pass's gap scan asks whether the window of a stroke between
// two staves holds one (an arpeggio across a grand staff is no barline).
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"
#include "Recognition/PageAnalysis/RunImage.h"

#include <cstdint>

namespace qv {

// Room HasArpeggioLine gives the detector: a window a few staves high needs
// two values a row.
inline constexpr int kArpeggioLineScratch = 11644;

// Box: left, top, right, bottom, right and bottom exclusive; replaced by the
// refined box when the object is an arpeggio. scratch holds capacity values
// (one column profile, then two edge profiles of one value a row).
// periodLimit is the largest mean wave period accepted, in pixels.
bool DetectArpeggio(const CRunImage& image, IntRect& box, int16_t* scratch, int capacity, int periodLimit);

// Whether the window holds a wavy vertical line, with waves up to a fifth of
// its height long; the detector works in a buffer of this thread's own.
bool HasArpeggioLine(const CRunImage& image, const ShortRect& window);

// max - min of profile[from, to); 0x80000001 for an empty range.
int32_t ProfileRange(const int16_t* profile, int from, int to);

} // namespace qv
