// The marks of a note group: the articulation, fermata, bowing and mordent
// tests run around the group's stem and heads, each mark recorded as a bit
// of the group's MarkFlags with its rectangle in MarkRects.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

namespace qv {

class CLocStem;
class CRunImage;
struct StaveParams;

// Runs the zone tests on the group (bowings only with bBowings, staccatos
// only when no fermata was found) and then the mordent search, on the run
// image of the group's page locator. 1 when any mark bit is set.
int FindGroupMarks(CLocStem& group, const StaveParams& params, bool bBowings);
// A fermata over (-1) or under (1) the symbol in r (a rest), by the
// zone test of a group's fermata; 0 when there is none.
int FindFermataAt(const CRunImage& runs, const IntRect& r, const StaveParams& params);
// Whether r lies inside a fermata of the group, the fermata's rectangle
// grown by half its size on every side.
bool InsideFermata(const CLocStem& group, const IntRect& r);
// The recognition option of bowings (on without an application).
bool BowingsOption();

} // namespace qv
