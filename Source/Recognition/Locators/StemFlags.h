// The flags hanging on a stem without beams: 0 for a quarter or a half, 1
// for an eighth, 2 for a sixteenth, up to 5. The ink that sticks out right
// of the stem row by row tells where the flags are; the flag network then
// counts them on a square around that place. Engravings with hymnal fonts
// draw flags as solid blocks, which are counted by their height instead.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

#include <vector>

namespace qv {

class CPageLocator;
class CRunImage;
struct StaveParams;

// Flags right of the stem (top, bottom exclusive): side 1 looks for them at
// the stem's top (a head at its bottom), side 0 at its bottom. 0 to 5; on a
// count above 0 flagBox is the ink taken for the flags, else it is left as
// it was.
int CountStemFlags(CPageLocator& locator, const IntRect& stem, int side, IntRect& flagBox, const StaveParams& params);

// The blocks of thick ink right of the stem, one flag per staff space of
// block height (not bounded by 5); each block counted is united into flagBox.
int CountHymnalFlags(const CRunImage& runs, const IntRect& stem, int side, IntRect& flagBox,
                     const StaveParams& params);

// The protrusion profile of a stem cleaned for the peak search: values above
// limit and jumps of more than 5 are dropped, and so is a value beside a gap
// whose other neighbour is gone or falls below two thirds of it; the gaps are
// then filled by straight lines (from 0 before the first value, halving
// after the last).
void CleanFlagProfile(std::vector<int>& profile, int limit);

} // namespace qv
