// Tracing of beam lines: a thick, straight, nearly level band of ink that
// leaves a stem at one of its ends, and the search for a further line of a
// stack of beams beside a stem.
#pragma once

#include "Recognition/PageAnalysis/BeamSegment.h"
#include "Recognition/PageAnalysis/PageRects.h"

namespace qv {

class CRunImage;
struct StaveParams;

// Follows a beam line from the stem's side column sideX towards farX. The
// rows from startY towards limitY are searched beside the stem for the first
// band of beam thickness that can be followed, straight and of even
// thickness, across crossing stems, for at least a third of the staff
// height. Returns 1 with the segment running from the stem side to the far
// end (its thickness negative when the search runs upward, the reference
// edge then the band's bottom) and the staff's beam thickness learnt from
// it; else 0 with the segment absent.
int TraceBeamFromStem(BeamSegment& segment, const CRunImage& runs, int sideX, int startY, int farX, int limitY,
                      StaveParams& params);

// A further beam line of the given slope beside a stem: the rows from near
// towards far (at the stem column stemX) are tried for a band that is mostly
// ink between stemX and sideLimitX. On success near and far become the
// line's near and far edge at the stem column (far one past the last row of
// the line) and third the far edge too. False when the rows or the columns
// are less than 4 apart or no band is there.
bool FindBeamLine(const CRunImage& runs, int& near, int& far, int& third, int stemX, int sideLimitX, double slope,
                  const StaveParams& params);

// True when the rectangle is at most 2 pixels wide or high, or at least five
// eighths of its pixels are black.
bool RectIsInked(const CRunImage& runs, const IntRect& rect);

} // namespace qv
