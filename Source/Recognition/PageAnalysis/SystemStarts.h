// The page's systems from the strokes at the staves' left ends: two
// neighbouring staves whose left ends a vertical stroke joins across the
// whole gap between them stand in one system. Runs after the stave finder,
// before the barline pass, which reads and corrects the flags it writes.
#pragma once

#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"

namespace qv {

// Writes systemFlags (2 a stroke at the left end, 4 joined below, 8 joined
// above) and the link flags (0x14 on the upper, 0x18 on the lower staff of a
// joined pair). Returns the number of joined pairs.
int FindSystemStarts(const CRunImage& image, StaffTable& table, int pageUnit);

} // namespace qv
