// Neighbouring note groups that claim the same ink. Once every stem of a
// staff has its notes, two groups may still overlap: one stem may be the
// vertical stroke of the other group's accidental, one group's heads may
// be the other's flags, both may hold the same heads (a chord's second
// drawn on the far side of the stem, two voices meeting), an accidental
// may be counted for both, or one that the key signature already holds;
// and a stem shared with the neighbouring staff may hold notes written on
// that staff. Each operation compares two groups and says what goes; the
// page's overlap passes walk the staves and remove the groups named.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

namespace qv {

class CLocStem;
class CPageLocator;
struct CLocNote;
struct KeySignatureItem;
struct StaveParams;

// The note's accidental (kind and box) goes to target when it has one.
void CopyAccidental(CLocNote& target, const CLocNote& source);
void ClearAccidental(CLocNote& note);

// How well the stem's shape fits its heads (0, 1 or 2): heads at its foot
// with the stem going up (or at its top going down) score 1, a long stem
// one more; the better score wins a head two groups share.
int StemShapeScore(const CLocStem& stem, const StaveParams& params, const CLocStem& other);

// In the operations below bAGoes tells, when the answer is 1, whether A
// (else B) is the group to remove.

// One stem is the stroke of an accidental of the other group (the stem
// right of it): the stroke is cut at the sign, a stroke left too short
// goes, as do heads the sign covers. 1 when a group goes.
int StemIsAccidentalStroke(CLocStem& a, CLocStem& b, bool& bAGoes, const StaveParams& params);
// One group's heads are the other's flags: a group just right of a
// flagged stem of the same direction with no head right of its stem goes,
// hollow heads on the flags are removed. 1 when a group goes.
int NotesAreFlags(CLocStem& a, CLocStem& b, bool& bAGoes, const StaveParams& params);
// Pairs of heads of A and B inside zone that overlap: the same position
// (matched, mark 1; a sign on one of them is copied to the other) or not
// (overlapping, mark 2). marksA and marksB (16 each, by table index) get
// the marks; lo and hi the lowest and highest matched position (255 and 0
// when none). 1 when any head of A meets one of B.
int MatchSharedNotes(CLocStem& a, CLocStem& b, const IntRect& zone, int* marksA, int* marksB, int& matched,
                     int& overlapping, int& lo, int& hi);
// Two groups holding the same heads: the wrong-end heads go first, then
// the better shaped stem keeps the shared heads (stems of opposite
// directions are cut at a gap between them where they meet). 1 when a
// group goes.
int ResolveSharedNotes(CLocStem& a, CLocStem& b, bool& bAGoes, const StaveParams& params);
// A's heads lose the signs that B's heads hold at the same place. 1 when
// A lost any.
int DropDuplicateAccidentals(CLocStem& a, const CLocStem& b, const StaveParams& params);
// The group's accidentals that the key-signature item covers: a sign
// right before its head is the note's own, and the item goes (bItemGoes,
// answer 1 at once), unless the item is a recognised signature of three
// signs or more beside a single note; otherwise the note loses the sign.
// 1 when anything changed.
int AccidentalsAgainstKeySignature(CLocStem& stem, const KeySignatureItem& item, bool& bItemGoes);
// The stem's heads that stand on the neighbouring staff (above with
// bUpward) take that staff: StaffOffset -1 or +1 and a position on it,
// the position of the other copy's head that overlaps most where there is
// one. Clears the shared-candidate mark; nothing more for one head.
void MoveNotesToStaff(CLocStem& stem, const StaveParams& params, const CLocStem& other,
                      const StaveParams& otherParams, bool bUpward);

// Within each staff, every pair of groups near each other: tenuto marks
// that are the other group's ledger lines go; groups whose boxes overlap
// go through the three tests above (the group named is removed from its
// staff and the beams), and when none removes one, A's signs that B holds
// too are dropped. A location exception skips the rest of that stem's
// pairs.
void ResolveStemOverlaps(CPageLocator& locator);
// Groups of neighbouring staves: of a stem shared by both, the copy whose
// staff holds its heads stays (the heads on the other staff move to it);
// a group of the lower staff whose heads or stem meet a group of the staff
// above goes, unless one of the tests above names the group to remove.
void ResolveCrossStaffOverlaps(CPageLocator& locator);

// The key manager's items that stand on notes: an item that is a note's
// own sign leaves the manager; a note that took a sign of the key
// signature for its own loses it.
void DropKeySignItemsOnNotes(CPageLocator& locator);

} // namespace qv
