// The way a chord's stem points by the engraver's rules, for chords whose
// direction neither the user nor a file fixed (an import asks it of every
// chord its file leaves open).
#pragma once

namespace qv {

class CStemChunk;

// True for down: a chord of a beam that stands between two staves (its
// chords written on both) towards the beam, the upper staff's down and the
// lower staff's up; otherwise in a measure of several voices, voices 1 and 3 up and
// voices 2 and 4 down (a beamed chord as its beam's first chord); otherwise
// a grace chord up, a beamed chord with its beam (down when the heads of the
// beam's chords, on average, lie on or above the middle line) and any other
// chord down when the middle of its outer notes lies on or above the middle
// line (the outer note further from the line decides). Heads on the staff
// above or below count a staff's height and as much room beyond it (16
// steps) higher or lower. A chord of such a beam with notes on both staves
// points from its own staff to the beam, which crosses its stem. Whole notes and
// breves have no stem and answer true, as CStemChunk::IsStemDown does.
bool IsNaturalStemDown(const CStemChunk* pChord);

// The stem height (positive, in steps x 256) at which the chord's stem,
// pointing down (or up), reaches from its outer note to the middle line of
// its staff; 0 when its notes are on another staff or the stem points
// towards the line from its far side. Engravers draw the stems of notes
// far beyond the staff that long.
int StemHeightToMiddleLine(const CStemChunk* pChord, bool bDown);

} // namespace qv
