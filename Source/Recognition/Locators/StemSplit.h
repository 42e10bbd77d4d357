// Operations on stems that may carry two voices or a piece cut off by a
// gap: the search for a white gap across a stem, and the split of a stem
// that carries two voices into the upper group (heads at its bottom, stem
// up) and the lower group (heads at its top, stem down).
#pragma once

namespace qv {

class CLocStem;

// The first gap across the stem's columns [left, right) in the rows after
// from towards to (to itself not visited): at least two gap rows with stem
// rows before and after them. Strict: the white run at column left covers
// the whole stem width; loose: the stem's ink at left stops short of its
// middle column. Returns 1 with the gap's first and last row in the
// direction of travel, else 0 with both -1.
// Moves the lower group of the stem into lower (reset first): the notes
// below the split line (at a unison the head right of the stem), with the
// stem's bottom end and its beams. With solid and hollow heads mixed, the
// kinds part instead. CLocExc_NoEmptyNote when the lower group already
// holds 15 notes.
void SplitTwoVoiceStem(CLocStem& stem, CLocStem& lower);
// The solid or the hollow notes move into lower, by where the two kinds lie.
void SplitByHeadKind(CLocStem& stem, CLocStem& lower);
// Note i of the stem moves to the end of lower's table (both sides'
// counts follow); CLocExc_NoEmptyNote when lower holds 15 notes already,
// the stem then keeping it.
void MoveNoteToGroup(CLocStem& stem, CLocStem& lower, int i);

int FindStemGap(const CLocStem& stem, bool bStrict, int from, int to, int left, int right, int& first, int& last);

} // namespace qv
