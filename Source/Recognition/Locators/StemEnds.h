// The beam lines leaving a stem at its top and bottom end, traced into the
// stem's two BeamSegment records; a short stub that a gap cuts off an end
// is trimmed when the beam starts below (above) it.
#pragma once

namespace qv {

class CLocStem;
struct StaveParams;

// Fills the stem's two segments (absent where no beam leaves the end) and
// may move its top or bottom to a gap; CLocExc_BadRect for an empty stem.
void DetectStemEnds(CLocStem& stem, StaveParams& params);

} // namespace qv
