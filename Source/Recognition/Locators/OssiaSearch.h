// The ossia search of a page: small five-line staves printed above a staff
// for part of its width. Each one found joins the staff table just above
// its staff, with empty barline lists of its own, so that every later pass
// reads it as one more staff of the system.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

#include <vector>

namespace qv {

class CPageLocator;
class CRunImage;
class PageContext;
struct BarlineTable;
struct StaffTable;

// The stretches above staff d of the table where a small staff may stand:
// rows between the staff above (or a dozen spaces up) and d's top line
// that hold a black run at least five spaces long, each stretch the
// columns such runs share, left to right and as tall as the band.
std::vector<IntRect> OssiaSearchAreas(const CRunImage& runs, const StaffTable& table, int d);

// A staff the stave finder found in a system that covers at most three
// quarters of the staff below it, with lines no further apart, is an ossia
// over that staff: it gets the partial-staff mark. Returns how many.
int MarkPartialStaves(StaffTable& table);

// The staves found partial are marked (MarkPartialStaves); then searches
// every other staff of the page for ossias and inserts each found into
// the staff table before its staff, and an empty list into both barline
// tables at the same index. A table of 36 staves takes none. Returns the
// number of ossias marked and inserted.
int FindOssias(const CRunImage& runs, StaffTable& table, BarlineTable* pOnStaff, BarlineTable* pGaps,
               CPageLocator& locator);
// The same on the page's run image and tables.
int FindPageOssias(PageContext& page, CPageLocator& locator);

} // namespace qv
