// The beam lines at the two ends of a stem, as its EndSummary records them:
// how many lines leave the stem to the left and to the right, where their
// stack starts and how thick and steep one line is.
#pragma once

namespace qv {

class CLocStem;
struct StaveParams;

// Records the beam line whose top row at the stem is y, thickness c and
// columns beamLeft..beamRight at end e (0 top, 1 bottom): one line on each
// side the beam reaches past the stem by one and a half thicknesses, and
// the stem's end moved to the beam's outer edge. 0, with nothing counted,
// when the end has lines already or the beam reaches past the stem on
// neither side.
int EndSummaryAttach(CLocStem& stem, int y, int beamLeft, int beamRight, int c, double slope, int e);
// Counts the further lines of a stack inward from an end that has one line
// on one side and at most one on the other (sixteenths and shorter notes).
void EndSummaryRecheck(CLocStem& stem, int e, const StaveParams& params);
void EndSummaryClearCounts(CLocStem& stem, int e);

} // namespace qv
