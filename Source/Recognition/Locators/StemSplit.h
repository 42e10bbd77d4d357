// Operations on stems that may carry two voices or a piece cut off by a
// gap: the search for a white gap across a stem.
#pragma once

namespace qv {

class CLocStem;

// The first gap across the stem's columns [left, right) in the rows after
// from towards to (to itself not visited): at least two gap rows with stem
// rows before and after them. Strict: the white run at column left covers
// the whole stem width; loose: the stem's ink at left stops short of its
// middle column. Returns 1 with the gap's first and last row in the
// direction of travel, else 0 with both -1.
int FindStemGap(const CLocStem& stem, bool bStrict, int from, int to, int left, int right, int& first, int& last);

} // namespace qv
