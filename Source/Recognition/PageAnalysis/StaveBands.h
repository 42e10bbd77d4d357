// The three bands in which the symbol passes look for the objects of one
// staff: the band above it, the staff's own band and the band below it,
// each kept clear of the neighbouring staves.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

namespace qv {

struct StaffEntry;

struct StaveBands {
    ShortRect start; // filled by the caller
    ShortRect upper;
    ShortRect middle;
    ShortRect lower;
};

// The bands of the whole staff (from its left to its right end). previous
// and next are the neighbouring staves (null when there is none); the band
// above stays below the staff above, the band below above the staff below
// and inside the page. Returns 1.
int StaffBands(const StaffEntry& staff, const StaffEntry* previous, const StaffEntry* next, int pageHeight,
               StaveBands& bands);

} // namespace qv
