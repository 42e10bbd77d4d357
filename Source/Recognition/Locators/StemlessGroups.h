// StemlessGroups: whole notes as note groups. The whole-note passes find
// heads without a stem, as symbols; the collector gathers them per staff
// into stemless groups (one record per chord, heads at one x merged), and
// once every whole note of the page is known it finishes each group as the
// stem search would a chord (a head read twice a step apart, its marks, its
// dots, a tenuto that is a ledger line) and puts it into its staff's stem
// table, where the later passes and the emission see it as any other group.
#pragma once

#include "Recognition/Locators/LocStem.h"
#include "Recognition/PageAnalysis/PageRects.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qv {

class CPageLocator;
struct WholeNoteHit;

class StemlessGroups {
public:
    // One empty list per staff workspace of the locator.
    explicit StemlessGroups(CPageLocator& locator);
    StemlessGroups(const StemlessGroups&) = delete;
    StemlessGroups& operator=(const StemlessGroups&) = delete;

    // The heads one symbol gave on a staff: into the staff's first group
    // whose centre lies within twice the first head's width of it (only the
    // positions it lacks), else into a new group. False without heads or
    // without lists; a group refuses heads beyond its 16.
    bool AddHeads(int nStaff, const std::vector<WholeNoteHit>& heads);
    // The ledger lines between a head at the position and the staff, read
    // in a strip around its rectangle (0 on the staff).
    int LedgerCountFor(int nNotePos, const IntRect& rect, int nStaff) const;
    // Finishes every group and puts it into its staff's table; a group
    // whose finishing throws a location exception is left out. False
    // without lists.
    bool Finish(bool bBowings);
    // A copy of the group into the staff's stem table, before the first
    // stem left of it (the beams renumber their stems).
    void InsertIntoStave(int nStaff, const CLocStem& group);
    // The group holding the head is a breve.
    void MarkBreve(int nStaff, const IntRect& head);
    // The head whose box this is carries the sign read before it (its
    // accidental code).
    void SetAccidental(int nStaff, const IntRect& head, int nKind);
    // Every collected group is dropped.
    void Free();

    int GroupCount(int nStaff) const;
    const CLocStem& Group(int nStaff, int n) const { return *m_groups[std::size_t(nStaff)][std::size_t(n)]; }

private:
    void FinishGroup(CLocStem& group, int nStaff, bool bBowings);

    CPageLocator& m_locator;
    std::vector<std::vector<std::unique_ptr<CLocStem>>> m_groups;
};

// The page's whole-note chords (each the heads one symbol gave) as
// stemless groups in their staves' tables; a chord whose first head
// isBreve takes is a breve, and a head whose box a sign names (the box and
// its accidental code) carries it.
void InsertWholeNoteGroups(const std::vector<std::vector<WholeNoteHit>>& chords, CPageLocator& locator,
                           bool bBowings, const std::vector<std::pair<IntRect, int>>& signs = {},
                           const std::function<bool(const WholeNoteHit&)>& isBreve = nullptr);

} // namespace qv
