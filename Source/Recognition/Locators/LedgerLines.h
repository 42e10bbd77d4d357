// The line positions beside a stem or a stemless note: ledger lines found
// above and below the staff, the stave lines between them, and where no
// ledger line is seen, the position one line step on. Noteheads are looked
// for on these positions and in the spaces between them.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

#include <cstdint>

namespace qv {

class CRunImage;
struct StaveBreakpoint;
struct StaveParams;

struct LedgerResult {
    int count = 0;      // positions written
    int topCode = 0;    // NotePos of the top-most position written
    IntRect newLines;   // the new ledger lines; inverted (empty) when none
};

// Writes the y of every line position in the strip, top to bottom, into
// positions (at most capacity); returns the number of new ledger lines
// (those outside the exclusion's rows). lines: the staff's lines at the
// strip's centre column. Uses work buffers 4 and 5 of the parameters.
int LedgerLines(const IntRect& strip, const StaveBreakpoint& lines, int32_t* positions, int capacity,
                LedgerResult& result, const StaveParams& params, const CRunImage& runs, const IntRect& exclusion);

// The line step of the staff at the lines given (its stored spacing with
// fewer than two lines).
int LineStep(const StaveBreakpoint& lines, const StaveParams& params);

} // namespace qv
