// The symbol dispatcher on a located page: every symbol the passes placed
// (note groups, barlines, clefs, key and time signatures, rests, whole
// notes, dynamics, measure repeats, chord diagrams, the text the page's
// engine read) is erased from a copy of the page, and what is left is cut
// into candidates and offered to the recognisers of what the earlier
// passes do not look for there: rests away from the note groups' columns
// (beside or under another voice), and fingering digits. The page's own
// bits and run image are as before afterwards.
#pragma once

#include "Recognition/Locators/Fingerings.h"

namespace qv {

class CPageLocator;
class CTextOcr;
class PageContext;

// What the dispatcher added to the page; the rests go into page.rests.
struct PageDispatchResult {
    int rests = 0;
    int wholeNotes = 0; // chords of whole notes, into page.wholeNoteChords
    int candidates = 0; // offered, before any was taken
};

// After the page's rests, whole notes, measure repeats and dynamics
// (LocateRests). pText is the page's text engine, or null; fingerings
// receives the digits when it is given.
PageDispatchResult DispatchPageLeftovers(PageContext& page, CPageLocator& locator, const CTextOcr* pText,
                                         FingeringCandidates* pFingerings = nullptr);

} // namespace qv
