// The clef finder's shape tests on the run-length page image.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

#include <cstdint>

namespace qv {

class CRunImage;

// The percussion clef: two upright bars a little apart, each reaching from
// the second stave line to the fourth. window spans the staff (its top the
// top line, its bottom the bottom line); profile holds, per column of the
// window, the black pixels of the band from a space below the top line to
// a space above the bottom line. A pair of bar columns more than a fifth of a space
// and less than a space apart scores 0.5 for each bar whose ink starts at the second line and ends at
// the fourth; out becomes the pair's box (second to fourth line). The
// score after the last column is returned, 0 when there is no such pair.
double FindPercussionClef(const CRunImage& runs, const ShortRect& window, const int16_t* profile, ShortRect& out);

} // namespace qv
