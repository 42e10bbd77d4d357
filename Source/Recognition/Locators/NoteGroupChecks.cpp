/*
 * Settles which heads, dots, marks and stem strokes of a note group are kept, and which groups
 * stay on the page. CheckNoteGroups runs the page pass: shared stem copies first, then the split
 * of two-voice stems, then overlaps between groups, and last ValidateNoteGroup, which repairs a
 * group or asks for its removal. ResolveNoteConflicts, DropHeadsInsideBeamStacks and the trimming
 * and dropping functions are separate entries that edit the same CLocStem in place. Removing a
 * head shifts the indices after it, so removal loops run backwards or look at the same index
 * again, and note order, rectangles and direction are refreshed before later steps read them.
 */
#include "Recognition/Locators/NoteGroupChecks.h"

#include "Recognition/Locators/GroupMarks.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/MarkFinders.h"
#include "Recognition/Locators/NeighbourGroups.h"
#include "Recognition/Locators/NoteDots.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/Locators/SharedStems.h"
#include "Recognition/Locators/StemSplit.h"
#include "Recognition/Locators/StemNotes.h"
#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/PageAnalysis/StaveParams.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace qv {

namespace {

// Two heads at one position: both stay on a stem long past them; near a
// stem end only the one on the side where a head sits at that end (right
// at the top, left at the bottom).
void ResolveSamePlacePairs(CLocStem& stem)
{
    for (int k = 0; k < stem.NoteCount; ++k)
        for (int l = k + 1; l < stem.NoteCount; ++l) {
            const CLocNote& a = stem.Note(k);
            const CLocNote& b = stem.Note(l);
            // In a group of exactly two, any pair at one position is examined; in a larger group
            // only a solid head against a hollow one. Equal kinds there are left to the selection
            // by fit in ResolveNoteConflicts.
            if (a.NotePos != b.NotePos || (a.Solid == b.Solid && stem.NoteCount != 2))
                continue;
            const int y = (a.HeadRect.top + a.HeadRect.bottom) / 2, h = a.HeadRect.Height();
            // A head centre at least one head height from both stem ends counts as mid-stem. With
            // a stem from 100 to 170 and heads 10 high, centres from 110 to 160 keep both heads.
            if (y >= stem.StemRect.top + h && y <= stem.StemRect.bottom - h)
                continue;
            const bool nearTop = y - stem.StemRect.top < stem.StemRect.bottom - y;
            // Near the top a left head k loses, near the bottom a right head k loses; otherwise l
            // goes. When both heads hang on the same side the test still picks exactly one of
            // them.
            const int loser = nearTop == (a.LeftOfStem != 0) ? k : l;
            RemoveNote(stem, loser, false);
            // The next note now stands at the index examined: look at it again.
            if (loser == k)
                l = k;
            else
                --l;
        }
}

// Two hollow heads a step apart read as hollow, solid, hollow: the solid
// one is their overlap.
void DropOverlapOfHollowHeads(CLocStem& stem)
{
    int hollow = 0;
    for (int i = 0; i < stem.NoteCount; ++i)
        hollow += stem.Note(i).Solid == 0;
    // Needs at least three heads and no fewer hollow than solid ones, so hollow, solid, hollow
    // passes with 2 against 1.
    if (stem.NoteCount <= 2 || hollow < stem.NoteCount - hollow)
        return;
    // The three heads must be neighbours in the Notes array, on one side, and a step apart in the
    // same direction. Positions 3, 4, 5 and 5, 4, 3 both match, 3, 4, 3 does not.
    for (int i = 0; i + 2 < stem.NoteCount; ++i) {
        const CLocNote& a = stem.Note(i);
        const CLocNote& b = stem.Note(i + 1);
        const CLocNote& c = stem.Note(i + 2);
        const int step = b.NotePos - a.NotePos;
        if (!a.Solid && b.Solid && !c.Solid && a.LeftOfStem == b.LeftOfStem && b.LeftOfStem == c.LeftOfStem &&
            std::abs(step) == 1 && c.NotePos - b.NotePos == step) {
            RemoveNotesOfKind(stem, 0);
            return;
        }
    }
}

// Is a better than b? Near-equal fits go by position (the note end of the
// stem) or by the kind most heads of the group have.
bool BetterFit(const CLocStem& stem, const CLocNote& a, const CLocNote& b, bool bSolidMajority)
{
    // Scores closer than 0.001 count as equal, so the rules below decide instead of rounding
    // noise.
    if (std::fabs(a.FitScore - b.FitScore) >= 0.001)
        return a.FitScore > b.FitScore;
    if (a.Solid && b.Solid)
        return stem.Direction == 1 ? a.NotePos < b.NotePos : a.NotePos > b.NotePos;
    // Neither hollow head beats the other, so the caller keeps the one with the lower index.
    if (!a.Solid && !b.Solid)
        return false;
    return (a.Solid != 0) == bSolidMajority;
}

} // namespace

// First the special pairs and overlaps are cleared, then heads are taken greedily from the best
// fit down. A head stays only if it has room beside those already taken, so a poor fit can never
// push out a better one that was accepted before it.
void ResolveNoteConflicts(CLocStem& stem, const StaveParams& params)
{
    stem.UpdateNoteRects();
    stem.UpdateDirection();
    // Taken marks the accepted heads during the selection below, so values left from earlier must
    // be cleared first.
    for (int i = 0; i < stem.NoteCount; ++i)
        stem.Note(i).Taken = 0;
    ResolveSamePlacePairs(stem);
    DropOverlapOfHollowHeads(stem);

    int solid = 0;
    for (int i = 0; i < stem.NoteCount; ++i)
        solid += stem.Note(i).Solid != 0;
    // Counted after the two clean-ups above, so heads they removed have no vote. A tie counts as
    // solid.
    const bool solidMajority = solid >= stem.NoteCount - solid;
    // Seven quarters of the staff height, rounded: with a staff height of 40 the stem must be at
    // least 70 long.
    const bool longStem = stem.StemRect.Height() >= (7 * params.staffHeight + 2) / 4;
    std::vector<bool> chosen(std::size_t(stem.NoteCount), false);
    // Each round settles one head, accepted or not, so there is always an unchosen one left and
    // best is a valid index after the search.
    for (int round = 0; round < stem.NoteCount; ++round) {
        int best = -1;
        for (int i = 0; i < stem.NoteCount; ++i)
            if (!chosen[std::size_t(i)] && (best < 0 || BetterFit(stem, stem.Note(i), stem.Note(best), solidMajority)))
                best = i;
        chosen[std::size_t(best)] = true;
        CLocNote& note = stem.Note(best);
        bool free = true;
        for (int j = 0; j < stem.NoteCount && free; ++j) {
            const CLocNote& kept = stem.Note(j);
            if (j == best || !kept.Taken)
                continue;
            const int apart = std::abs(kept.NotePos - note.NotePos);
            // On the same side heads must be at least two positions apart. On opposite sides
            // neighbours are fine, and one shared position is allowed only on a long stem. With a
            // left head taken at 4, a left head at 5 is refused, a right head at 5 is kept, and a
            // right head at 4 needs the long stem.
            free = kept.LeftOfStem == note.LeftOfStem ? apart > 1 : (apart != 0 || longStem);
        }
        note.Taken = free ? 1 : 0;
    }
    for (int i = stem.NoteCount - 1; i >= 0; --i)
        if (!stem.Note(i).Taken)
            RemoveNote(stem, i, false);

    int lowest = -1, highest = -1;
    solid = 0;
    for (int i = 0; i < stem.NoteCount; ++i) {
        const CLocNote& note = stem.Note(i);
        solid += note.Solid != 0;
        if (lowest < 0 || note.NotePos < stem.Note(lowest).NotePos)
            lowest = i;
        if (highest < 0 || note.NotePos > stem.Note(highest).NotePos)
            highest = i;
    }
    // A hollow head at the foot of a group of solid ones, right of the stem
    // and close to its bottom, is the stem's end, not a head.
    stem.HasSolid = solid > 0 ? 1 : 0;
    if (stem.NoteCount >= 2 && solid > 0 && solid < stem.NoteCount && stem.Note(highest).Solid &&
        !stem.Note(lowest).Solid && !stem.Note(highest).LeftOfStem && !stem.Note(lowest).LeftOfStem) {
        const IntRect& head = stem.Note(lowest).HeadRect;
        // The gap must be below both half the stem and two head heights. For a stem of 70 and a
        // head of 10 the limit is min(35, 20) = 20 rows.
        if (stem.StemRect.bottom - head.bottom < std::min(stem.StemRect.Height() / 2, 2 * head.Height()))
            RemoveNote(stem, lowest, false);
    }
}

namespace {

bool Meets(const IntRect& a, const IntRect& b)
{
    // Right and bottom edges are exclusive: columns 0 to 10 and 10 to 20 only touch and do not
    // meet.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The side heads hang on: left of the stem when it points up.
bool ExpectedSide(const CLocStem& stem, const CLocNote& note)
{
    return (note.LeftOfStem != 0) == (stem.Direction == 0);
}

} // namespace

// Removes heads that do not fit the stem direction, walking from the note end. pProtect, if given,
// is indexed like Notes, and an entry of 0 keeps that head whatever the walk decides. Returns 1
// when a head was removed; the group may then be empty, which callers must check.
int DropWrongEndNotes(CLocStem& stem, const int* pProtect)
{
    if (stem.NoteCount == 0)
        return 0;
    if (stem.NoteCount == 1) {
        const CLocNote& note = stem.Note(0);
        // Uses the side counts and Direction already held by the stem, so both must be current on
        // entry.
        const bool expected = stem.Direction == 0 ? stem.LeftCount == 1 : stem.RightCount == 1;
        if (expected && ExpectedSide(stem, note))
            return 0;
        if (pProtect != nullptr && pProtect[0] == 0)
            return 0;
        RemoveNote(stem, 0, true);
        stem.UpdateBounds(true);
        stem.UpdateDirection();
        return 1;
    }
    SortNotes(stem);
    // From the note end: the bottom for a stem up, the top for one down.
    std::vector<CLocNote*> walk(stem.NoteOrder, stem.NoteOrder + stem.NoteCount);
    if (stem.Direction == 0)
        std::reverse(walk.begin(), walk.end());
    std::vector<bool> marked(walk.size(), false);
    bool metExpected = false;
    const CLocNote* previous = nullptr;
    for (std::size_t k = 0; k < walk.size(); ++k) {
        const CLocNote& note = *walk[k];
        // Heads before the first one on the expected side are marked. If no head is on that side,
        // all are marked.
        if (!metExpected) {
            if (ExpectedSide(stem, note)) {
                metExpected = true;
                previous = &note;
            } else
                marked[k] = true;
            continue;
        }
        // Compared with the last unmarked head. The same position is a duplicate, and a neighbour
        // on the same side would overlap; a neighbour on the other side is a normal second.
        // Anything further away must return to the expected side. On a stem up, left 2, right 3,
        // left 4 all stay, but a right head at 6 is marked.
        const int apart = std::abs(note.NotePos - previous->NotePos);
        if (apart == 0 || (apart == 1 && note.LeftOfStem == previous->LeftOfStem))
            marked[k] = true;
        else if (apart != 1 && !ExpectedSide(stem, note))
            marked[k] = true;
        if (!marked[k])
            previous = &note;
    }
    std::vector<int> remove;
    for (std::size_t k = 0; k < walk.size(); ++k) {
        if (!marked[k])
            continue;
        const int index = int(walk[k] - stem.Notes);
        // Protection comes after the walk, so a protected head that was marked is kept but never
        // served as the reference for the heads after it.
        if (pProtect != nullptr && pProtect[index] == 0)
            continue;
        remove.push_back(index);
    }
    if (remove.empty())
        return 0;
    // Indices were gathered in walk order. Removing from the highest down keeps the remaining ones
    // valid.
    std::sort(remove.rbegin(), remove.rend());
    for (const int index : remove)
        RemoveNote(stem, index, false);
    SortNotes(stem);
    stem.UpdateBounds(true);
    stem.UpdateDirection();
    return 1;
}

// Only ever shortens the stroke; limits outside it are ignored. The result tells whether heads
// were lost, so a stem that was shortened without losing any returns 0.
int TrimStem(CLocStem& stem, int top, int bottom)
{
    bool changed = false;
    if (top > stem.StemRect.top) {
        stem.StemRect.top = top;
        changed = true;
    }
    if (bottom < stem.StemRect.bottom) {
        stem.StemRect.bottom = bottom;
        changed = true;
    }
    if (!changed || stem.NoteCount == 0)
        return 0;
    bool removed = false;
    for (int i = stem.NoteCount - 1; i >= 0; --i) {
        const IntRect& head = stem.Note(i).HeadRect;
        // About a sixth of the head height: a head of 12 gives 2. With the stem ending at 100, a
        // head starting at 97 stays and one starting at 98 goes, as it hardly touches the stroke.
        const int slack = (head.Height() + 3) / 6;
        if (head.top + slack >= stem.StemRect.bottom || head.bottom - slack <= stem.StemRect.top) {
            RemoveNote(stem, i, false);
            removed = true;
        }
    }
    if (removed && stem.NoteCount > 0) {
        SortNotes(stem);
        stem.UpdateBounds(true);
    }
    return removed ? 1 : 0;
}

// Takes away dots covered by r, for each note by itself, and then rebuilds the group's dots.
// Returns 1 if any note changed.
int DropDotsUnder(CLocStem& stem, const IntRect& r)
{
    if (stem.GroupDotCount == 0)
        return 0;
    bool changed = false;
    for (int i = 0; i < stem.NoteCount; ++i) {
        CLocNote& note = stem.Note(i);
        if (note.DotCount == 0 || !Meets(note.DotRect, r))
            continue;
        const int w = note.DotRect.Width();
        const int overlap = std::min(note.DotRect.right, r.right) - std::max(note.DotRect.left, r.left);
        // A single dot is dropped on any contact. Several dots go together once more than three
        // quarters of their width is covered: for a width of 20, from 16 columns on.
        if (note.DotCount == 1 || overlap > (3 * w + 2) / 4) {
            note.DotCount = 0;
            note.DotRect = IntRect{};
        } else {
            // What lies outside r, in columns.
            IntRect rest = note.DotRect;
            // One side survives. If r starts inside the dots, only the part left of it is kept,
            // even when dots also show to its right.
            if (r.left <= rest.left)
                rest.left = std::max(rest.left, r.right);
            else
                rest.right = std::min(rest.right, r.left);
            const int rw = rest.Width(), rh = rest.Height();
            // Estimates the dots from the width in half heights: one dot takes two, each further
            // dot three more with its gap. For height 8, widths 8, 20 and 32 give 1, 2 and 3.
            const int count = rh > 0 ? ((rh / 4 + rw) / ((rh + 1) / 2) + 2) / 3 : 0;
            note.DotRect = rest;
            // The estimate may only lower the count, since cutting the rectangle cannot add dots.
            if (count < note.DotCount)
                note.DotCount = count;
        }
        changed = true;
    }
    if (!changed)
        return 0;
    SetGroupDots(stem);
    return 1;
}

int DropTenutoOnLedger(CLocStem& stem, const IntRect& r, const StaveParams& params)
{
    if ((stem.MarkFlags & (MarkTenutoAbove | MarkTenutoBelow)) == 0)
        return 0;
    // The ledger area grows by a tenth of the staff height up and down, 4 rows for 40, but not
    // sideways, so a mark must still share columns with it.
    const int grow = (params.staffHeight + 5) / 10;
    const IntRect line{r.left, r.top - grow, r.right, r.bottom + grow};
    bool cleared = false;
    for (const int32_t bit : {MarkTenutoBelow, MarkTenutoAbove})
        if ((stem.MarkFlags & bit) && Meets(stem.MarkRects[MarkIndex(bit)], line)) {
            stem.MarkFlags &= ~bit;
            stem.MarkRects[MarkIndex(bit)] = IntRect{};
            cleared = true;
        }
    return cleared ? 1 : 0;
}

int IsTwoVoiceStem(const CLocStem& stem, const StaveParams& params)
{
    if (stem.NoteCount < 2)
        return 0;
    // Beam lines at both ends are enough by themselves, whatever the sides of the heads.
    if (stem.Ends[0].HasLines() && stem.Ends[1].HasLines())
        return 1;
    int left = 0, right = 0;
    IntRect notes;
    for (int i = 0; i < stem.NoteCount; ++i) {
        ++(stem.Note(i).LeftOfStem ? left : right);
        UniteRect(notes, stem.Note(i).HeadRect);
    }
    const int reach = 3 * params.staffHeight / 8;
    // Otherwise heads must hang on both sides and the stroke must run past the whole set of heads
    // at both ends, each time by three eighths of the staff height, 15 rows for 40.
    return left > 0 && right > 0 && notes.top - stem.StemRect.top >= reach &&
                   stem.StemRect.bottom - notes.bottom >= reach
               ? 1
               : 0;
}

// Returns 1 when the group should be discarded and 0 when it stays; the caller does the removal.
// The stem is edited on the way, so even a discarded group may have lost heads. Direction is
// settled first because the wrong-end, length and flag tests all depend on it.
int ValidateNoteGroup(CLocStem& stem, const StaveParams& params, bool bMarks, bool bBowings)
{
    const int S = params.staffHeight;
    stem.UpdateDirection();
    DropWrongEndNotes(stem);
    if (stem.NoteCount == 0)
        return 1;
    int solid = 0;
    for (int i = 0; i < stem.NoteCount; ++i)
        solid += stem.Note(i).Solid != 0;
    if (solid > 0 && solid < stem.NoteCount)
        RemoveNotesOfKind(stem, 1);
    SortNotes(stem);
    stem.UpdateNoteRects();
    const CLocNote& top = *stem.NoteOrder[0];
    const CLocNote& bottom = *stem.NoteOrder[stem.NoteCount - 1];
    if (stem.StemRect.Height() < (3 * S + 2) / 4) {
        // On a stem shorter than three quarters of the staff height, the heads must not lie nearer
        // the free end than the note end. Equal distances pass.
        const int dTop = top.HeadRect.top - stem.StemRect.top, dBottom = stem.StemRect.bottom - bottom.HeadRect.bottom;
        if ((dTop < dBottom && stem.Direction == 0) || (dBottom < dTop && stem.Direction == 1))
            return 1;
    }
    if (stem.NoteCount == 1) {
        const IntRect& head = stem.Note(0).HeadRect;
        // A lone head must keep a quarter of the staff height, 10 rows for 40, away from the free
        // end, on stems of every length.
        if ((stem.Direction == 1 && head.bottom > stem.StemRect.bottom - (S + 2) / 4) ||
            (stem.Direction == 0 && head.top < stem.StemRect.top + (S + 2) / 4))
            return 1;
    }
    // Counted again because the mixed group above may have lost heads.
    solid = 0;
    for (int i = 0; i < stem.NoteCount; ++i)
        solid += stem.Note(i).Solid != 0;
    stem.HasSolid = solid > 0 ? 1 : 0;
    if (stem.StemRect.Height() <= (3 * S + 4) / 8)
        return 1;
    FindNoteDots(stem, params);
    SetGroupDots(stem);
    // Solid heads over the flags at the flag end are parts of the flags.
    if (solid > 1 && stem.FlagCount > 0) {
        // The index advances only when nothing was removed, and the last head is never taken, so
        // this step cannot empty the group.
        for (int i = 0; i < stem.NoteCount && stem.NoteCount > 1;) {
            const CLocNote& note = stem.Note(i);
            const IntRect& head = note.HeadRect;
            const int over = std::min(head.bottom, stem.FlagsRect.bottom) - std::max(head.top, stem.FlagsRect.top);
            const int h = head.Height();
            const bool atFlagEnd = stem.Direction == 0 ? head.top - stem.StemRect.top < 3 * h / 2
                                                       : stem.StemRect.bottom - head.bottom < 3 * h / 2;
            // More than half the head's height must lie in the flag rows, and it must start within
            // one and a half head heights of the free end; heads further down the stem stay even
            // where long flags reach them.
            if (note.Solid && Meets(head, stem.FlagsRect) && 2 * over > h && atFlagEnd) {
                RemoveNote(stem, i, false);
                if (stem.NoteCount == 1)
                    break;
            } else
                ++i;
        }
        SortNotes(stem);
    }
    stem.UpdateNoteRects();
    // Cuts the stroke back to the outermost head at the note end. It is never lengthened, and the
    // free end is untouched. NotesRect has to be refreshed first, as heads may just have gone.
    if (stem.Direction == 0 && stem.NotesRect.bottom < stem.StemRect.bottom)
        stem.StemRect.bottom = stem.NotesRect.bottom;
    if (stem.Direction == 1 && stem.NotesRect.top > stem.StemRect.top)
        stem.StemRect.top = stem.NotesRect.top;
    stem.UpdateBounds(false);
    if (bMarks)
        FindGroupMarks(stem, params, bBowings);
    // Must follow the search for marks, since it clears tenuto marks that search may have set on a
    // ledger line.
    if (stem.LedgerCount > 0)
        DropTenutoOnLedger(stem, stem.LedgerRect, params);
    return 0;
}

namespace {

// The rows [top, bottom] a beam stack between the stems left and right
// covers at column x, from the lines each stem holds towards the other at
// end e; false where either holds none.
bool BeamRowsBetween(const CLocStem& left, const CLocStem& right, int e, int x, int* pTop, int* pBottom)
{
    const EndSummary& a = left.Ends[e];
    const EndSummary& b = right.Ends[e];
    if (a.rightCount == 0 || b.leftCount == 0)
        return false;
    const int xa = (left.StemRect.left + left.StemRect.right) / 2;
    const int xb = (right.StemRect.left + right.StemRect.right) / 2;
    // Guards the division below and keeps the two stems in left to right order.
    if (xb <= xa)
        return false;
    // Straight line between the two stem centres. With centres 100 and 200, x = 150 and rows 40
    // and 60, the result is 40 + 20 * 50 / 100 = 50.
    auto at = [&](int ya, int yb) { return ya + (yb - ya) * (x - xa) / (xb - xa); };
    const int outer = at(a.stackStartY, b.stackStartY);
    const int inner = at(a.rightInnerY, b.leftInnerY);
    *pTop = std::min(outer, inner);
    *pBottom = std::max(outer, inner);
    return true;
}

} // namespace

// Looks at stems that have heads but no beam lines of their own, and removes heads whose centre
// lies in the beam stack spanned by the nearest beamed stems on both sides. The stem itself stays,
// possibly without heads.
void DropHeadsInsideBeamStacks(CPageLocator& locator)
{
    for (int i = 0; i < locator.StaveCount(); ++i) {
        CLocStave& stave = *locator.GetStave(i);
        for (int n = 0; n < stave.StemCount(); ++n) {
            CLocStem& stem = stave.GetStem(n);
            if (stem.NoteCount == 0 || stem.Ends[0].HasLines() || stem.Ends[1].HasLines())
                continue;
            const int x = (stem.StemRect.left + stem.StemRect.right) / 2;
            for (int e = 0; e < 2; ++e) {
                // The nearest stems on either side with beam lines at this
                // end; their lines must run towards the stroke.
                const CLocStem* pLeft = nullptr;
                const CLocStem* pRight = nullptr;
                for (int k = 0; k < stave.StemCount(); ++k) {
                    const CLocStem& other = stave.GetStem(k);
                    const int ox = (other.StemRect.left + other.StemRect.right) / 2;
                    // Equal centres also exclude the stem itself.
                    if (ox == x || !other.Ends[e].HasLines())
                        continue;
                    // A reference to the pointer, so the assignment below updates pLeft or pRight
                    // directly.
                    const CLocStem*& nearest = ox < x ? pLeft : pRight;
                    if (nearest == nullptr ||
                        std::abs(ox - x) < std::abs((nearest->StemRect.left + nearest->StemRect.right) / 2 - x))
                        nearest = &other;
                }
                int top = 0;
                int bottom = 0;
                if (pLeft == nullptr || pRight == nullptr || !BeamRowsBetween(*pLeft, *pRight, e, x, &top, &bottom))
                    continue;
                for (int k = stem.NoteCount - 1; k >= 0; --k) {
                    const IntRect& head = stem.Note(k).HeadRect;
                    const int centre = (head.top + head.bottom) / 2;
                    if (centre >= top && centre <= bottom)
                        RemoveNote(stem, k, true);
                }
            }
        }
    }
}

void CheckNoteGroups(CPageLocator& locator, bool bBowings)
{
    // Of two copies of a stem shared by neighbouring staves, read alike,
    // the one whose staff holds the heads stays.
    ResolveSharedStemCopies(locator);
    for (int i = 0; i < locator.StaveCount(); ++i) {
        CLocStave& stave = *locator.GetStave(i);
        // Backwards, so a lower half inserted at n + 1 does not move the stems still to be visited
        // and is not split again itself.
        for (int n = stave.StemCount() - 1; n >= 0; --n) {
            CLocStem& stem = stave.GetStem(n);
            if (!IsTwoVoiceStem(stem, stave.Params()))
                continue;
            // The split works on copies. If it throws or leaves a half without heads, the stem in
            // the stave is unchanged.
            CLocStem upper(stem);
            CLocStem lower(&locator);
            try {
                SplitTwoVoiceStem(upper, lower);
            } catch (const CLocExc&) {
                continue; // the stem stays whole
            }
            if (lower.NoteCount == 0 || upper.NoteCount == 0 || stave.StemCount() >= 255)
                continue;
            // The whole stroke's flags were sought at the one end its
            // direction named; each voice's flags hang at its own free end.
            for (CLocStem* half : {&upper, &lower}) {
                half->FlagCount = 0;
                half->FlagsRect = IntRect{};
                half->HasSolid = 0;
                // Each half gets this from its own heads, as the value of the whole stem may come
                // from the other voice.
                for (int k = 0; k < half->NoteCount; ++k)
                    half->HasSolid = half->HasSolid || half->Note(k).Solid != 0;
                CountFlags(*half, stave.Params());
                if (half->FlagCount > 0)
                    UniteRect(half->Bounds, half->FlagsRect);
            }
            stem = upper;
            stave.InsertStemAt(n + 1, lower);
            locator.Beams().StemInserted(i, n, true);
        }
    }
    // Groups that claim the same heads, strokes or signs: within a staff,
    // then between neighbouring staves.
    ResolveStemOverlaps(locator);
    if (locator.StaveCount() > 1)
        ResolveCrossStaffOverlaps(locator);
    for (int i = 0; i < locator.StaveCount(); ++i) {
        CLocStave& stave = *locator.GetStave(i);
        // Backwards again, because RemoveStem takes out the entry at n. Stems without heads are
        // skipped and stay in the stave.
        for (int n = stave.StemCount() - 1; n >= 0; --n) {
            CLocStem& stem = stave.GetStem(n);
            if (stem.NoteCount == 0)
                continue;
            int discard = 0;
            try {
                discard = ValidateNoteGroup(stem, stave.Params(), true, bBowings);
            } catch (const CLocExc&) {
                // A failed check is no reason to discard: the group stays with whatever changes
                // were made before the exception.
                continue;
            }
            if (discard)
                locator.RemoveStem(i, n);
        }
    }
}

} // namespace qv

