// Dark bands beside a staff: thick horizontal ink one staff space outside
// its outer lines (a ledger line, a beam), and the bands stacked beyond at
// the same spacing, handed over as groups of horizontally overlapping
// one-row boxes. The whole-note search reads the ledger lines from them.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"

#include <vector>

namespace qv {

// The lines of a staff at one column, for the y of any stave position there.
struct StaveLinesAt {
    StaveLinesAt(const StaffEntry& entry, int x);
    // The y of stave position p: 0 the top line, one step a half space
    // downwards (a space's middle for odd p), extrapolated beyond the outer
    // lines by the lines' mean spacing there.
    int Y(int p) const;

    StaveBreakpoint lines;
    int count = 1;
    int spacing = 0;
};

// StaveLinesAt(entry, x).Y(p); lineCount receives the lines at x.
int StavePositionYAt(const StaffEntry& entry, int x, int p, int* lineCount = nullptr);

struct DarkBand {
    IntRect box;       // the union of its dark row pairs
    int meanRow = 0;   // the mean of their middle rows
    int referenceRow = 0; // the row it was found from: the stave line, or the band before it
};

// The dark row pairs of a probe: a pair is dark when more than 700/1000 of
// its pixels are black. An empty box when none is.
DarkBand MeasureDarkRows(const CRunImage& image, const IntRect& probe);

// Bands a staff space above (or below) staff s between columns from and
// to, and the bands stacked beyond them, grouped: a group holds the boxes
// (x, mean row, width, 1) that overlap one another horizontally, from the
// staff outwards.
void FindBandGroups(const CRunImage& image, const StaffTable& staves, int s, int from, int to, bool above,
                    std::vector<std::vector<IntRect>>& groups);

} // namespace qv
