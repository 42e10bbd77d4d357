// A stem becomes a note group: the heads measured at the places along it,
// checked, sorted top to bottom and tested against the stem's direction;
// and the small operations on a group's note table.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

namespace qv {

class CLocStem;
class CPageLocator;
struct CLocNote;
struct StaveParams;

// Measures a notehead at rect beside the stem into note (LeftOfStem,
// NotePos, HeadRect, Solid, FitScore, Taken). A hollow head is shown to the
// notehead network when the note's ClassifyHollow is set: "solid" makes it
// solid, "none" rejects it. Non-zero when a head was measured.
int MeasureNotehead(CPageLocator& locator, CLocNote& note, bool bLeftOfStem, int nNotePos, const IntRect& rect,
                    const StaveParams& params);

// The whole search of one stem; 1 when it became a note group.
// CLocExc_BadRect for a stem with an empty rectangle.
int LocateStemNotes(CLocStem& stem, StaveParams& params);
// The flags of a group with a solid head and no beam line at either end
// (FlagCount, FlagsRect reaching the stem's end); none otherwise.
void CountFlags(CLocStem& stem, const StaveParams& params);
// The heads of the stem's candidates, checked and sorted; their number.
int CollectStemNotes(CLocStem& stem, StaveParams& params);
// Second-list candidates that do not repeat a note and that the solid-head
// network takes for a head become notes.
void VerifySecondTries(CLocStem& stem, const StaveParams& params);

// Removes note n (0 to NoteCount - 1, else CLocExc_BadNumNote(n)); with
// bAlsoOrder its pointer leaves NoteOrder too. NoteOrder is not rebuilt.
void RemoveNote(CLocStem& stem, int n, bool bAlsoOrder);
// Key 1 removes every hollow note, key 0 every solid one.
void RemoveNotesOfKind(CLocStem& stem, int nKey);
// Recounts the sides and orders NoteOrder from the top of the page down
// (at one position the note right of the stem first).
void SortNotes(CLocStem& stem);
// The group's dots: the dot count most of its notes have (ties to the
// smaller), and the right edge of those dots, which the bounds reach.
void SetGroupDots(CLocStem& stem);

} // namespace qv
