// Checks on a stem's note group that drop false heads: the same head found
// twice, at neighbouring positions or on both sides of the stem; heads at
// the wrong end, flag ends read as heads, stems too short for their group;
// dots and tenuto marks that another symbol explains; and the test of a
// stem that carries two voices.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

namespace qv {

class CLocStem;
class CPageLocator;
struct StaveParams;

// Keeps the best notes of a freshly searched stem that do not conflict:
// one head per position (near a stem end the one on the side a head sits
// there), no two within one position on one side, the better fit first.
void ResolveNoteConflicts(CLocStem& stem, const StaveParams& params);

// Keeps or discards a located group (1: discard): wrong-end heads go, mixed
// heads keep the solid ones, short stems and lone heads far from the stem's
// end are no groups; then its dots and marks are settled. Marks are looked
// for only with bMarks (bowings with bBowings).
int ValidateNoteGroup(CLocStem& stem, const StaveParams& params, bool bMarks = true, bool bBowings = true);
// Removes the notes on the side of the stem where its heads do not hang,
// walking from the note end; with a protection array (16 entries) only
// notes whose entry is non-zero may go. 1 when any went.
int DropWrongEndNotes(CLocStem& stem, const int* pProtect = nullptr);
// Cuts the stem to [top, bottom] and removes the notes left beyond it; 1
// when notes went.
int TrimStem(CLocStem& stem, int top, int bottom);
// Dots under r belong to the symbol there: removed or cut back. 1 when any
// changed.
int DropDotsUnder(CLocStem& stem, const IntRect& r);
// A tenuto mark that r (a ledger line), grown by a tenth of the staff's
// height, meets is that line. 1 when a bit was cleared.
int DropTenutoOnLedger(CLocStem& stem, const IntRect& r, const StaveParams& params);
// 1 when the stem carries two voices: beam lines at both ends, or heads on
// both sides with the stem reaching on past them at both ends.
int IsTwoVoiceStem(const CLocStem& stem, const StaveParams& params);

// A head read inside the beams that join the stems on either side of its
// stroke is that stack's ink: a stroke with no beam line of its own loses
// every such head.
void DropHeadsInsideBeamStacks(CPageLocator& locator);
// Every stem of every staff carrying two voices is split, the lower group
// inserted after it; groups that overlap their neighbours are resolved;
// then every group is validated (discarded stems leave their table and
// beams). A location exception skips that stem.
void CheckNoteGroups(CPageLocator& locator, bool bBowings);

} // namespace qv
