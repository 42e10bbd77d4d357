// Augmentation dots of a note group: up to three dots in a band right of
// each head, and a second search for a dot the first missed, given to the
// nearest note without one. The second search grows the blob from a seed
// run and asks the dot network about the blobs its shape leaves open.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

namespace qv {

class CLocStem;
class CPageLocator;
struct StaveParams;

// Up to three dots beside each note (full search only); a location
// exception ends the step for the stem.
void FindNoteDots(CLocStem& stem, const StaveParams& params);
// At most one dot, for one note without dots. CLocExc_BadNumNote for a
// note index above 15.
void FindStrayDot(CLocStem& stem, const StaveParams& params);
// Whether the dot network gives a dot for the a x a window centred on r;
// false for a <= 0 or a window leaving the page.
bool IsDotAt(CPageLocator& locator, const SizeRect& r, int a);
// The first dot in the search rectangle, rows from its middle outward,
// that overlaps none of the obstacles; all zero when none.
SizeRect FindDotNear(CPageLocator& locator, SizeRect rect, const SizeRect* pObstacles, int nObstacles,
                     const StaveParams& params);
// The blob grown from the seed run [x0, x1) of row y; a zero width or
// height when it is no dot.
SizeRect TestDotSeed(CPageLocator& locator, int x0, int x1, int y, const SizeRect& rect, const SizeRect* pObstacles,
                     int nObstacles, const StaveParams& params);
// The box grown row by row from the seed run in direction -1 (up) or +1
// (down) within rect; closed when a row without overlapping ink ended it.
SizeRect GrowBlob(const CPageLocator& locator, int x0, int x1, int y, const SizeRect& rect, int direction,
                  const StaveParams& params, bool& bClosed);

} // namespace qv
