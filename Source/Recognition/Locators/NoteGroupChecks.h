// Checks on a stem's note group that drop false heads: the same head found
// twice, at neighbouring positions or on both sides of the stem.
#pragma once

namespace qv {

class CLocStem;
struct StaveParams;

// Keeps the best notes of a freshly searched stem that do not conflict:
// one head per position (near a stem end the one on the side a head sits
// there), no two within one position on one side, the better fit first.
void ResolveNoteConflicts(CLocStem& stem, const StaveParams& params);

} // namespace qv
