// Grace notes: a small note with a short stem just left of a note group.
// Left of each group, over the staff's height, a stroke 1.5 to 3.1 spaces
// long with a head at its foot is looked for; its ink is classified by the
// grace-note classifier, and a grace note becomes an item of the grace-note
// manager, emitted as a grace chord of one note before the group. The
// ordinary note groups a grace item covers are taken out of their staff
// (they were the grace note read as a note).
#pragma once

#include "Recognition/Locators/LocMgr.h"
#include "Recognition/PageAnalysis/PageRects.h"

#include <functional>

namespace qv {

class CLocStem;
class CPageLocator;
class CRunImage;
class PageContext;
struct StaveParams;

// Items: the grace note's zone (its stem and head), its head and the
// head's position code.
class CLocMgrGraceNotes : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
    struct TGraceData : TLocMgrData {
        int32_t notePos = 0;
        IntRect head;
    };
    // Appends the grace note unless its zone overlaps an item's by half of
    // the smaller area or more; false then.
    bool AddGrace(int nStaff, const IntRect& zone, const IntRect& head, int nNotePos);
    void EmitItem(int i, CScoreBuilder& builder, int nCursor) override;
};

// The grace stem in zone (right and bottom exclusive; s the staff space, a
// the staff's head width): true with the zone narrowed to the stem, a head
// wide, and grown down over the head at its foot.
bool FindGraceStem(const CRunImage& runs, IntRect& zone, int s, int a);

// The classifier's answer for the ink of a zone: '0' for no grace note.
using GraceClassifier = std::function<char(const IntRect& zone)>;
// The grace note left of stem's group on staff, into graces. True when one
// was added.
bool FindGraceNote(const CRunImage& runs, const CLocStem& stem, int staff, const StaveParams& params,
                   CLocMgrGraceNotes& graces, const GraceClassifier& classify);

// Every group of every five-line staff; the groups the grace notes cover
// are removed, and so are the rests under them (the rest pass reads a
// grace note as a rest). classify defaults to the grace-note classifier;
// it is asked about every zone whose stroke is no located note's stem (for
// training, too), before the key and time signatures the other passes read
// are refused.
void LocateGraceNotes(PageContext& page, CPageLocator& locator, CLocMgrGraceNotes& graces, GraceClassifier classify = {});

// Grace notes the note passes located as note groups: a one-note group
// whose head is at most three quarters as wide as the staff's middle head
// and whose stem is at most four fifths as long as its middle stem becomes
// a grace note, and the group is taken out of its staff. Staves of fewer
// than four groups are left alone (no middle to measure against). The
// number of grace notes added.
int LocateSmallHeadGraces(const PageContext& page, CPageLocator& locator, CLocMgrGraceNotes& graces);

} // namespace qv
