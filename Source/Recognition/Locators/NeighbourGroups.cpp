/*
 * Settles conflicts between note groups that claim the same ink, and between note groups and key
 * signatures. ResolveStemOverlaps compares the groups of one stave, ResolveCrossStaffOverlaps
 * those of two neighbouring staves, and DropKeySignItemsOnNotes the signature items with the
 * groups on their staff. The pair tests may take heads, signs or stem length from a group
 * themselves, but leave removing a whole group to the page pass: they return 1, and bAGoes says
 * whether it is the first of the two. The passes count on stems being stored from right to left
 * and stop scanning by that order.
 */
#include "Recognition/Locators/NeighbourGroups.h"

#include "Recognition/Locators/LocMgrKeySign.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/MarkFinders.h"
#include "Recognition/Locators/NoteGroupChecks.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/Locators/SharedStems.h"
#include "Recognition/Locators/StemNotes.h"
#include "Recognition/Locators/StemSplit.h"
#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/PageAnalysis/StaveParams.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

// Rectangles that merely share an edge do not meet: columns 0 to 10 and 10 to 20 give false.
bool RectsMeet(const IntRect& a, const IntRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Negative when the two are apart: 0 to 10 against 15 to 20 gives -5. Callers compare it with a
// positive least overlap, so such pairs fail without a separate test.
int OverlapWidth(const IntRect& a, const IntRect& b)
{
    return std::min(a.right, b.right) - std::max(a.left, b.left);
}

int OverlapHeight(const IntRect& a, const IntRect& b)
{
    return std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
}

IntRect Intersection(const IntRect& a, const IntRect& b)
{
    return IntRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
}

bool HasAccidental(const CLocNote& note)
{
    return note.AccidentalKind != -1;
}

// The side heads hang on: left of a stem going up, right of one going down.
bool OnExpectedSide(const CLocStem& stem, const CLocNote& note)
{
    return (note.LeftOfStem != 0) == (stem.Direction == 0);
}

// A stem with beam lines at an end or flags is a note's stem; a stroke
// without either may be a sign's or a letter's.
bool CarriesBeamOrFlag(const CLocStem& stem)
{
    return stem.Ends[0].HasLines() || stem.Ends[1].HasLines() || stem.FlagCount > 0;
}

// Goes from the last note to the first, so that a removal leaves the lower indexes in step with
// marks. The bounds of an emptied group are not updated; callers must look at NoteCount.
void RemoveMarkedNotes(CLocStem& stem, const int* marks)
{
    for (int i = stem.NoteCount - 1; i >= 0; --i)
        if (marks[i] != 0)
            RemoveNote(stem, i, false);
    SortNotes(stem);
    if (stem.NoteCount > 0)
        stem.UpdateBounds(true);
}

// Single notes of opposite stems at one position are two voices in unison
// and both stay; otherwise the shorter stem is the false one.
int DecideSingleNotes(CLocStem& a, CLocStem& b, bool& bAGoes, int matched)
{
    if (matched > 0)
        return 0;
    // With stems of equal height the second group goes.
    bAGoes = a.StemRect.Height() < b.StemRect.Height();
    return 1;
}

} // namespace

void CopyAccidental(CLocNote& target, const CLocNote& source)
{
    // A source without a sign must not wipe out one the target already has.
    if (!HasAccidental(source))
        return;
    target.AccidentalKind = source.AccidentalKind;
    target.AccidentalRect = source.AccidentalRect;
}

void ClearAccidental(CLocNote& note)
{
    note.AccidentalKind = -1;
    note.AccidentalValue = 0;
    note.AccidentalRect = IntRect{};
}

// Rates from 0 to 2 how much the group looks like a real stem with heads at one end, on the proper
// side. For a staff height of 40, an end counts as near within 10 rows, and a stem over 23 rows
// earns one point by itself.
int StemShapeScore(const CLocStem& stem, const StaveParams& params, const CLocStem& other)
{
    const int H = params.staffHeight;
    const int c = (H + 2) / 4;
    const int dTop = stem.NotesRect.top - stem.StemRect.top;
    const int dBottom = stem.StemRect.bottom - stem.NotesRect.bottom;
    const int longStem = stem.StemRect.Height() > (4 * H + 6) / 7 ? 1 : 0;
    if (dTop < c && c < dBottom && stem.RightCount >= stem.LeftCount)
        return 1 + longStem;
    if (dTop > c && dBottom < c && stem.LeftCount >= stem.RightCount)
        return 1 + longStem;
    // Here the heads do not decide: an upward stem that crosses the flags of a downward neighbour
    // and runs on well below its own heads also gets the shape point.
    if (stem.Direction == 0 && other.Direction == 1 && other.FlagCount > 0 &&
        RectsMeet(other.FlagsRect, stem.StemRect) && dBottom > c)
        return 1 + longStem;
    return longStem;
}

// Tests whether the left stem is really the upright stroke of an accidental belonging to the right
// group. On the way the left group may lose stem length and heads even when the result is 0.
int StemIsAccidentalStroke(CLocStem& a, CLocStem& b, bool& bAGoes, const StaveParams& params)
{
    // Stems that share columns have no left and right one, so a sign cannot stand between a stem
    // and its neighbour's head.
    if (a.StemRect.left < b.StemRect.right && b.StemRect.left < a.StemRect.right)
        return 0;
    const bool aRight = a.StemRect.left >= b.StemRect.right;
    CLocStem& r = aRight ? a : b;
    CLocStem& l = aRight ? b : a;
    // Set in advance for the case that the left group goes; it has a meaning when 1 is returned.
    bAGoes = !aRight;
    const int S = params.staffHeight;
    try {
        for (int i = 0; i < r.NoteCount; ++i) {
            const CLocNote& note = r.Note(i);
            if (!HasAccidental(note))
                continue;
            const IntRect sign = note.AccidentalRect;
            if (RectsMeet(sign, l.StemRect)) {
                // The stem is cut at the sign, keeping the part above it if the stem begins there
                // and the part below it otherwise. For a staff height of 40, a remainder under 30
                // rows is no stem any more.
                if (l.StemRect.top < sign.top)
                    l.StemRect.bottom = sign.top;
                else
                    l.StemRect.top = sign.bottom;
                if (l.StemRect.Height() < (3 * S + 2) / 4)
                    return 1;
                for (int k = l.NoteCount - 1; k >= 0; --k) {
                    const IntRect& head = l.Note(k).HeadRect;
                    // Heads that the shortened stem no longer reaches cannot belong to it.
                    if (head.top > l.StemRect.bottom || head.bottom < l.StemRect.top)
                        RemoveNote(l, k, false);
                }
            }
            // Heads lying on the sign are its own ink read as notes. For a staff height of 40 they
            // must overlap it by 5 pixels both ways.
            const int least = (S + 4) / 8;
            for (int k = l.NoteCount - 1; k >= 0; --k) {
                const IntRect& head = l.Note(k).HeadRect;
                if (OverlapWidth(head, sign) >= least && OverlapHeight(head, sign) >= least)
                    RemoveNote(l, k, false);
            }
            // Checked before sorting and updating, which are done for groups that still have
            // notes.
            if (l.NoteCount == 0)
                return 1;
            SortNotes(l);
            l.UpdateBounds(true);
        }
    } catch (const CLocExc&) {
        return 0;
    }
    return 0;
}

// Tests both ways round whether one group was made from the flags of the other. Each pass takes
// one group as the owner of the flags and the other as the suspect.
int NotesAreFlags(CLocStem& a, CLocStem& b, bool& bAGoes, const StaveParams& params)
{
    const int S = params.staffHeight;
    for (int pass = 0; pass < 2; ++pass) {
        CLocStem& f = pass == 0 ? a : b;
        CLocStem& g = pass == 0 ? b : a;
        // The group that goes is G, the one F's flags explain.
        bAGoes = pass == 1;
        if (f.FlagCount <= 0 || !RectsMeet(f.StemRect, g.NotesRect))
            continue;
        // A stem just right of the flagged one, in the same direction and with no heads on its
        // right, goes as a whole. For a staff height of 40 the distance may be 0 to 12.
        const int apart = g.StemRect.left - f.StemRect.right;
        if (f.Direction == g.Direction && apart >= 0 && apart < S / 3 && g.RightCount == 0)
            return 1;
        bool removed = false;
        // Otherwise the suspect loses just those heads that are not Solid and lie on the flags,
        // and goes if none are left.
        for (int k = g.NoteCount - 1; k >= 0; --k)
            if (!g.Note(k).Solid && RectsMeet(g.Note(k).HeadRect, f.FlagsRect)) {
                RemoveNote(g, k, false);
                removed = true;
            }
        if (g.NoteCount == 0)
            return 1;
        if (removed) {
            SortNotes(g);
            g.UpdateBounds(true);
        }
    }
    return 0;
}

// Pairs the heads of both groups within the zone. A mark of 1 means the same head at the same
// position, 2 an overlap at different positions, 0 untouched. lo and hi span the matched positions
// and stay at 255 and 0 without a match.
int MatchSharedNotes(CLocStem& a, CLocStem& b, const IntRect& zone, int* marksA, int* marksB, int& matched,
                     int& overlapping, int& lo, int& hi)
{
    std::fill(marksA, marksA + kMaxStemNotes, 0);
    std::fill(marksB, marksB + kMaxStemNotes, 0);
    matched = overlapping = hi = 0;
    lo = 255;
    bool gaveA = false, gaveB = false;
    try {
        for (int i = 0; i < a.NoteCount; ++i) {
            CLocNote& na = a.Note(i);
            if (!RectsMeet(na.HeadRect, zone))
                continue;
            const int w = na.HeadRect.Width(), h = na.HeadRect.Height();
            for (int j = 0; j < b.NoteCount; ++j) {
                CLocNote& nb = b.Note(j);
                // A head 20 wide and 15 high needs an overlap of at least 4 columns and 3 rows;
                // less is treated as mere contact.
                if (!RectsMeet(na.HeadRect, nb.HeadRect) || 5 * OverlapWidth(na.HeadRect, nb.HeadRect) < w ||
                    6 * OverlapHeight(na.HeadRect, nb.HeadRect) < h)
                    continue;
                if (na.NotePos == nb.NotePos) {
                    ++matched;
                    marksA[i] = marksB[j] = 1;
                    lo = std::min<int>(lo, na.NotePos);
                    hi = std::max<int>(hi, na.NotePos);
                    // A sign found by just one of the groups is given to the other as well, so
                    // that it survives whichever head is removed later.
                    if (HasAccidental(na) != HasAccidental(nb)) {
                        if (HasAccidental(na)) {
                            CopyAccidental(nb, na);
                            gaveB = true;
                        } else {
                            CopyAccidental(na, nb);
                            gaveA = true;
                        }
                    }
                    break;
                }
                if (marksA[i] == 0)
                    ++overlapping;
                marksA[i] = 2;
                // A mark of 1 set by an earlier head of a must not be weakened to 2.
                if (marksB[j] == 0)
                    marksB[j] = 2;
            }
        }
        if (gaveA)
            a.UpdateBounds(true);
        if (gaveB)
            b.UpdateBounds(true);
    } catch (const CLocExc&) {
        // A failure counts as no shared heads, so the caller leaves both groups standing.
        return 0;
    }
    return matched > 0 || overlapping > 0 ? 1 : 0;
}

namespace {

// Two voices a step apart, engraved with the lower voice's stem down on
// the left and the upper voice's stem up on the right: their heads touch
// side by side between the stems. Each is a head of its own, on its stem's
// side, not one head read twice; the heads of marks and letters, on
// strokes shorter than stems, may still look alike.
bool HeadsOnlyTouchSideBySide(const CLocStem& a, const CLocStem& b, const StaveParams& params)
{
    // For a staff height of 40 both stems must be at least 30 high.
    const int least = (3 * params.staffHeight + 2) / 4;
    if (a.Direction == b.Direction || a.StemRect.Height() < least || b.StemRect.Height() < least)
        return false;
    bool touching = false;
    for (int i = 0; i < a.NoteCount; ++i)
        for (int j = 0; j < b.NoteCount; ++j) {
            const CLocNote& na = a.Note(i);
            const CLocNote& nb = b.Note(j);
            if (!RectsMeet(na.HeadRect, nb.HeadRect))
                continue;
            const int narrower = std::min(na.HeadRect.Width(), nb.HeadRect.Width());
            // One pair that breaks the rule decides against the whole: same position, an overlap
            // of half the narrower head or more, or a head on the wrong side of its stem. For
            // heads 20 wide that is 10 columns.
            if (na.NotePos == nb.NotePos || 2 * OverlapWidth(na.HeadRect, nb.HeadRect) >= narrower ||
                (na.LeftOfStem != 0) != (a.Direction == 0) || (nb.LeftOfStem != 0) != (b.Direction == 0))
                return false;
            touching = true;
        }
    return touching;
}

// The shared heads of two groups with stems of opposite directions and
// equal shapes. 1 when a group goes.
int ResolveOppositeEqual(CLocStem& a, CLocStem& b, bool& bAGoes, const StaveParams& params, int* marksA, int* marksB,
                         int matched, int lo, int hi)
{
    // Two single notes are settled by unison or stem length; the rest of the method divides
    // chords.
    if (a.NoteCount == 1 && b.NoteCount == 1)
        return DecideSingleNotes(a, b, bAGoes, matched);
    if (matched == 0)
        return 0;
    CLocStem& up = a.Direction == 0 ? a : b;
    CLocStem& down = a.Direction == 0 ? b : a;
    const bool upIsA = &up == &a;
    if (down.StemRect.top < up.StemRect.bottom) {
        // Two voices whose stems meet: each stem ends at the gap before the
        // other's heads, taking the heads beyond it along.
        const int o = (params.staffHeight + 2) / 4;
        const int pageHeight = a.pLocator != nullptr ? a.pLocator->PageHeight() : a.StemRect.bottom + o + 1;
        // A trim can uncover a further gap, so the search is repeated, with the number of rounds
        // limited in case nothing settles.
        for (int round = 0; round < kMaxStemNotes; ++round) {
            int upFirst = -1, upLast = -1, downFirst = -1, downLast = -1;
            // The upward stem is searched from its bottom to a little above the other's top, kept
            // on the page; for a staff height of 40 the margin is 10 rows.
            const int upTo = std::max(0, down.StemRect.top - o);
            const bool upGap =
                FindStemGap(up, true, up.StemRect.bottom, upTo, up.StemRect.left, up.StemRect.right, upFirst,
                            upLast) ||
                FindStemGap(up, false, up.StemRect.bottom, upTo, up.StemRect.left, up.StemRect.right, upFirst, upLast);
            const int downTo = std::min(pageHeight - 1, up.StemRect.bottom + o);
            const bool downGap = FindStemGap(down, true, down.StemRect.top, downTo, down.StemRect.left,
                                             down.StemRect.right, downFirst, downLast) ||
                                 FindStemGap(down, false, down.StemRect.top, downTo, down.StemRect.left,
                                             down.StemRect.right, downFirst, downLast);
            // With no gap in either stem there is no place to cut, and both groups stay as they
            // are.
            if (!upGap && !downGap)
                return 0;
            // Going up the stem the gap's last row is its top: the stem ends
            // above it; going down its last row is its bottom.
            if (upGap)
                TrimStem(up, up.StemRect.top, std::min(upFirst, upLast));
            if (downGap)
                TrimStem(down, std::max(downFirst, downLast) + 1, down.StemRect.bottom);
            if (up.NoteCount == 0 || down.NoteCount == 0) {
                // True both when a is the upward group and lost its heads, and when a is the
                // downward group and the upward one still has heads.
                bAGoes = (up.NoteCount == 0) == upIsA;
                return 1;
            }
            int count = 0, overlapping = 0;
            const IntRect zone = Intersection(a.NotesRect, b.NotesRect);
            // Trimming may have removed notes, so the old marks no longer fit the indexes and the
            // match is made afresh before they are used.
            MatchSharedNotes(a, b, zone, marksA, marksB, count, overlapping, lo, hi);
            DropWrongEndNotes(a, marksA);
            DropWrongEndNotes(b, marksB);
            if (a.NoteCount == 0 || b.NoteCount == 0) {
                bAGoes = a.NoteCount == 0;
                return 1;
            }
            if (a.NoteCount == 1 && b.NoteCount == 1)
                return DecideSingleNotes(a, b, bAGoes, count);
            // Once no head is held at the same position by both, the voices are separated.
            if (count == 0)
                return 0;
        }
        return 0;
    }
    // The stems do not meet here, so the shared heads are divided instead of the stems being cut.
    // p keeps the shared head at one end of the range and gives up its other marked heads, while q
    // gives up one at that end.
    CLocStem* p = &a;
    if ((b.Direction == 1 && a.NoteCount > 1) || b.NoteCount == 1)
        p = &b;
    CLocStem* q = p == &a ? &b : &a;
    int* marksP = p == &a ? marksA : marksB;
    int* marksQ = p == &a ? marksB : marksA;
    // With shared positions 4 and 6 and p going down, o is 6: q loses its 6 and p its 4, so both
    // heads keep one owner.
    const int o = p->Direction == 1 ? hi : lo;
    int dropQ[kMaxStemNotes] = {};
    for (int i = q->NoteCount - 1; i >= 0; --i)
        if (marksQ[i] != 0 && q->Note(i).NotePos == o) {
            dropQ[i] = 1;
            break;
        }
    int dropP[kMaxStemNotes] = {};
    for (int i = 0; i < p->NoteCount; ++i)
        dropP[i] = marksP[i] != 0 && p->Note(i).NotePos != o ? 1 : 0;
    // Both drop lists are complete before the first removal, because the marks refer to the notes
    // as they were matched.
    RemoveMarkedNotes(*q, dropQ);
    RemoveMarkedNotes(*p, dropP);
    return 0;
}

} // namespace

// Decides who owns heads that two groups both hold. Heads at the wrong end of a stem go first;
// then the shape scores decide, and on a tie the rules for opposite or equal directions.
int ResolveSharedNotes(CLocStem& a, CLocStem& b, bool& bAGoes, const StaveParams& params)
{
    if (!RectsMeet(a.NotesRect, b.NotesRect) || HeadsOnlyTouchSideBySide(a, b, params))
        return 0;
    int marksA[kMaxStemNotes], marksB[kMaxStemNotes];
    int matched = 0, overlapping = 0, lo = 255, hi = 0;
    // Each round that removes wrong-end heads shrinks a group: at most one
    // round per head.
    for (int round = 0; round <= 2 * kMaxStemNotes; ++round) {
        const IntRect zone = Intersection(a.NotesRect, b.NotesRect);
        if (!MatchSharedNotes(a, b, zone, marksA, marksB, matched, overlapping, lo, hi))
            return 0;
        // Its removals make the marks stale, hence the new round below whenever either group lost
        // a head.
        const int droppedA = DropWrongEndNotes(a, marksA);
        if (a.NoteCount == 0) {
            bAGoes = true;
            return 1;
        }
        const int droppedB = DropWrongEndNotes(b, marksB);
        if (b.NoteCount == 0) {
            bAGoes = false;
            return 1;
        }
        if (droppedA || droppedB) {
            if (!RectsMeet(a.NotesRect, b.NotesRect))
                return 0;
            continue;
        }
        const int dA = StemShapeScore(a, params, b);
        const int dB = StemShapeScore(b, params, a);
        if (a.Direction != b.Direction) {
            // The group with the poorer shape gives up its marked heads and keeps the rest; it
            // goes as a whole only when nothing is left.
            if (dA != dB) {
                CLocStem& loser = dA < dB ? a : b;
                RemoveMarkedNotes(loser, dA < dB ? marksA : marksB);
                if (loser.NoteCount == 0) {
                    bAGoes = &loser == &a;
                    return 1;
                }
                return 0;
            }
            return ResolveOppositeEqual(a, b, bAGoes, params, marksA, marksB, matched, lo, hi);
        }
        // Stems in the same direction: first the shape, then beams or flags, then the position.
        // Heads hang left of an upward stem, so the left one of two goes; for downward stems it is
        // the right one. At equal positions a loses.
        bool bGoes;
        if (dA != dB)
            bGoes = dB < dA;
        else if (CarriesBeamOrFlag(a) != CarriesBeamOrFlag(b))
            bGoes = CarriesBeamOrFlag(a);
        else if (a.Direction == 0)
            bGoes = b.StemRect.left < a.StemRect.left;
        else
            bGoes = a.StemRect.left < b.StemRect.left;
        CLocStem& loser = bGoes ? b : a;
        bAGoes = !bGoes;
        int wrong = 0;
        for (int i = 0; i < loser.NoteCount; ++i)
            wrong += !OnExpectedSide(loser, loser.Note(i));
        // A group whose heads are all on the wrong side is false as a whole.
        if (wrong == loser.NoteCount)
            return 1;
        // Every head on its proper side: the loser gives up the heads it
        // shares and keeps the rest (a chord beside a sign's stroke keeps
        // its heads that the stroke's group never reached).
        int drop[kMaxStemNotes] = {};
        for (int i = 0; i < loser.NoteCount; ++i)
            drop[i] = wrong == 0 ? (bGoes ? marksB[i] : marksA[i]) : OnExpectedSide(loser, loser.Note(i)) ? 0 : 1;
        RemoveMarkedNotes(loser, drop);
        return loser.NoteCount == 0 ? 1 : 0;
    }
    return 0;
}

// Clears signs of a that b holds too, and leaves b as it is, so the order of the arguments decides
// who keeps the sign. For a staff height of 40 the signs must share at least 5 columns and 10
// rows.
int DropDuplicateAccidentals(CLocStem& a, const CLocStem& b, const StaveParams& params)
{
    const int S = params.staffHeight;
    bool cleared = false;
    for (int j = 0; j < b.NoteCount; ++j) {
        const CLocNote& nb = b.Note(j);
        if (!HasAccidental(nb))
            continue;
        for (int i = 0; i < a.NoteCount; ++i) {
            CLocNote& na = a.Note(i);
            if (HasAccidental(na) && OverlapWidth(na.AccidentalRect, nb.AccidentalRect) >= S / 8 &&
                OverlapHeight(na.AccidentalRect, nb.AccidentalRect) >= S / 4) {
                ClearAccidental(na);
                cleared = true;
            }
        }
    }
    if (cleared)
        a.UpdateBounds(true);
    return cleared ? 1 : 0;
}

// Decides whether a sign claimed by both a note and a key signature item belongs to one or the
// other. Either the item is reported to go, or the note loses its sign.
int AccidentalsAgainstKeySignature(CLocStem& stem, const KeySignatureItem& item, bool& bItemGoes)
{
    bItemGoes = false;
    int changed = 0;
    for (int i = 0; i < stem.NoteCount; ++i) {
        CLocNote& note = stem.Note(i);
        if (!HasAccidental(note) || !RectsMeet(note.AccidentalRect, item.rect))
            continue;
        const int gap = note.HeadRect.left - note.AccidentalRect.right;
        // A recognised signature of three or more signs outweighs the sign of a single note,
        // however near it stands. A chord does not give way like this.
        const bool signature = item.recognised != 0 && item.accidentalCount + item.naturalCount > 2 &&
                               stem.NoteCount < 2;
        // A sign less than a head's width from its head is the note's own. The first such note
        // settles the matter, and the remaining notes are not looked at.
        if (gap < note.HeadRect.Width() && !signature) {
            bItemGoes = true;
            return 1;
        }
        ClearAccidental(note);
        changed = 1;
    }
    if (changed)
        stem.UpdateBounds(true);
    return changed;
}

// Assigns the heads of a surviving shared stem that stand on the other staff to that staff. The
// other copy must still exist at this point, because its note positions are used.
void MoveNotesToStaff(CLocStem& stem, const StaveParams& params, const CLocStem& other, const StaveParams& otherParams,
                      bool bUpward)
{
    (void)params;
    stem.CrossStaffCandidate = 0;
    if (stem.NoteCount < 2 || otherParams.staff == nullptr)
        return;
    const int H = otherParams.staffHeight;
    const int T = EntrySpanAt(*otherParams.staff, stem.StemRect.left).top;
    const int B = T + H;
    // One position is an eighth of the staff height, half a space on five lines; the minimum of 1
    // protects the division below.
    const int g = std::max(1, (H + 4) / 8);
    SortNotes(stem);
    // From the end nearest that staff, every head but the farthest.
    for (int k = 0; k + 1 < stem.NoteCount; ++k) {
        CLocNote& note = *stem.NoteOrder[bUpward ? k : stem.NoteCount - 1 - k];
        const int h = note.HeadRect.Height();
        const int c = (note.HeadRect.top + note.HeadRect.bottom) / 2;
        // Heads whose middle lies more than half a head outside the other staff keep their own.
        if (c < T - h / 2 || c > B + h / 2)
            continue;
        note.StaffOffset = bUpward ? -1 : 1;
        int best = -1, bestOverlap = 0;
        // A head that the other copy read at the same place has its position counted from the
        // right staff already; the one with the largest overlap is taken.
        if (other.NoteCount >= 2)
            for (int j = 0; j + 1 < other.NoteCount; ++j) {
                const IntRect& head = other.Note(j).HeadRect;
                if (!RectsMeet(head, note.HeadRect))
                    continue;
                const int overlap = OverlapWidth(head, note.HeadRect) + OverlapHeight(head, note.HeadRect);
                if (best < 0 || overlap > bestOverlap) {
                    best = j;
                    bestOverlap = overlap;
                }
            }
        // Without such a head the position follows from the row, with 128 on the bottom line. For
        // a height of 40 a step is 5 rows, so a middle 10 rows above that line gives (2 + 10) / 5
        // + 128 = 130.
        note.NotePos = best >= 0 ? other.Note(best).NotePos : (g / 2 + B - c) / g + 128;
    }
}

namespace {

bool CarriesTenuto(const CLocStem& stem)
{
    return (stem.MarkFlags & (MarkTenutoAbove | MarkTenutoBelow)) != 0;
}

// A short line that one group took for a tenuto may be a ledger line of the other, so the marks
// are tested against the ledgers both ways.
void DropTenutosOnLedgers(CLocStem& j, CLocStem& k, const StaveParams& params)
{
    if (CarriesTenuto(j) && k.LedgerCount > 0)
        DropTenutoOnLedger(j, k.LedgerRect, params);
    if (CarriesTenuto(k) && j.LedgerCount > 0)
        DropTenutoOnLedger(k, j.LedgerRect, params);
}

} // namespace

void ResolveStemOverlaps(CPageLocator& locator)
{
    for (int i = 0; i < locator.StaveCount(); ++i) {
        CLocStave& stave = *locator.GetStave(i);
        const StaveParams& params = stave.Params();
        const int H = params.staffHeight;
        // Compares stem j with those after it in the list. Where j itself is removed, the next
        // stem moves into its place, so the index stays and the inner loop starts afresh.
        for (int j = 0; j < stave.StemCount();) {
            bool restart = false;
            // An exception ends the comparisons of this stem alone; the outer loop goes on with
            // the next.
            try {
                for (int k = j + 1; k < stave.StemCount();) {
                    CLocStem& a = stave.GetStem(j);
                    CLocStem& b = stave.GetStem(k);
                    // Stems are stored from right to left, so past this distance the later ones
                    // are out of reach. The staff height is slack for groups whose bounds reach
                    // out unevenly.
                    if (b.Bounds.right < a.Bounds.left - H)
                        break;
                    // Comes before the bounds test, so it also applies to near neighbours whose
                    // bounds do not meet.
                    DropTenutosOnLedgers(a, b, params);
                    if (!RectsMeet(a.Bounds, b.Bounds)) {
                        ++k;
                        continue;
                    }
                    // A stemless group's stem box is its heads' box: the
                    // tests of strokes and stem ends say nothing of it.
                    if (a.AddedByDispatcher || b.AddedByDispatcher) {
                        DropDuplicateAccidentals(a, b, params);
                        ++k;
                        continue;
                    }
                    bool bAGoes = false;
                    // The order matters: a later test runs only if the earlier ones returned 0,
                    // and then sees the groups as those left them. bAGoes comes from the test that
                    // returned 1.
                    const int goes = StemIsAccidentalStroke(a, b, bAGoes, params) ||
                                     NotesAreFlags(a, b, bAGoes, params) || ResolveSharedNotes(a, b, bAGoes, params);
                    if (!goes) {
                        DropDuplicateAccidentals(a, b, params);
                        // The heads both held may have left one of them empty.
                        if (a.NoteCount > 0 && b.NoteCount > 0) {
                            ++k;
                            continue;
                        }
                        bAGoes = a.NoteCount == 0;
                    }
                    if (bAGoes) {
                        locator.RemoveStem(i, j);
                        restart = true;
                        break;
                    }
                    // The next stem moves into place k, so k is not advanced.
                    locator.RemoveStem(i, k);
                }
            } catch (const CLocExc&) {
            }
            if (!restart)
                ++j;
        }
    }
}

namespace {

// Of the two copies of a shared stem, o on the lower staff and L on the
// upper one: whether o stays. The group's reach into either staff tells;
// a group in the gap goes by where its heads stand and by its ledger
// lines, which lie nearer the staff they belong to.
bool LowerCopyStays(const CLocStem& o, const CLocStem& L, const StaveParams& lowerParams,
                    const StaveParams& upperParams)
{
    // v is the upper staff's bottom, top the lower staff's top and g the gap between them; a is
    // the middle of the heads. The tests below run from the clearest evidence to the weakest, and
    // the first that applies decides.
    const int x = o.StemRect.left;
    const int v = EntrySpanAt(*upperParams.staff, x).bottom;
    const int top = EntrySpanAt(*lowerParams.staff, x).top;
    const int g = top - v;
    const int a = (o.NotesRect.top + o.NotesRect.bottom) / 2;
    const int P = (o.Bounds.left + o.Bounds.right) / 2;
    // S and T tell how far the group reaches into the upper and the lower staff. If it enters
    // either, the deeper reach wins.
    const int S = EntrySpanAt(*upperParams.staff, P).bottom - o.Bounds.top;
    const int T = o.Bounds.bottom - EntrySpanAt(*lowerParams.staff, P).top;
    if (S > 0 || T > 0)
        return S < T;
    // In the outer quarters of the gap the heads alone decide. With the staves at 100 and 140, a
    // middle above 110 means the upper staff and one from 130 on the lower.
    if (a < v + g / 4)
        return false;
    if (a >= top - g / 4)
        return true;
    const int mid = (v + top + 1) / 2;
    // A copy with ledger lines beats one without. When both have none, the half of the gap
    // decides.
    if (o.LedgerCount <= 0)
        return L.LedgerCount <= 0 && a > mid;
    if (L.LedgerCount <= 0)
        return true;
    const int H = lowerParams.staffHeight;
    const int V = H / 2;
    const IntRect R{std::min(o.LedgerRect.left, L.LedgerRect.left), std::min(o.LedgerRect.top, L.LedgerRect.top),
                    std::max(o.LedgerRect.right, L.LedgerRect.right),
                    std::max(o.LedgerRect.bottom, L.LedgerRect.bottom)};
    const int X = L.LedgerRect.top;
    const int Y = o.LedgerRect.bottom;
    // Both sets of ledger lines together end more than half a staff height before the lower staff,
    // so they belong to the upper one; the next test is its mirror image.
    if (R.bottom < top - V)
        return false;
    if (R.top > v + V)
        return true;
    // Compares the distance of the ledgers from either staff, with a quarter of the staff height
    // as margin. For staves at 100 and 140, height 40, X 118 and Y 132, both sides are 8 and the
    // lower copy stays.
    if (X - H / 4 - v >= top - Y)
        return true;
    if (top - H / 4 - Y >= X - v)
        return false;
    // The ledgers are undecided, so the stem is asked: one that ends in the upper half of the gap
    // belongs to the upper staff, one that begins in the lower half to the lower.
    if (o.StemRect.bottom < v + (g + 1) / 2)
        return false;
    if (top - (g + 1) / 2 < o.StemRect.top)
        return true;
    if (V / 4 + L.LedgerRect.bottom < Y && a > mid)
        return true;
    if (X < o.LedgerRect.top - V / 4 && a < mid)
        return false;
    if (o.LedgerCount == 1)
        return L.LedgerCount == 1 && o.NotesRect.top - v >= top - o.NotesRect.bottom;
    if (L.LedgerCount != 1) {
        // The lines of one staff's ledgers stand a space apart; another
        // staff's seen from here stand wider.
        const int oSpacing = o.LedgerRect.Height() / std::max(1, o.LedgerCount - 1);
        const int lSpacing = L.LedgerRect.Height() / std::max(1, L.LedgerCount - 1);
        return oSpacing < lSpacing;
    }
    return true;
}

} // namespace

// Makes two runs over each pair of staves. The first settles stems found on both staves as
// cross-staff candidates, the second what still overlaps after that.
void ResolveCrossStaffOverlaps(CPageLocator& locator)
{
    for (int c = 1; c < locator.StaveCount(); ++c) {
        const int d = UpperPartnerStaff(locator, c);
        if (d < 0)
            continue;
        CLocStave& lower = *locator.GetStave(c);
        CLocStave& upper = *locator.GetStave(d);
        const StaveParams& lowerParams = lower.Params();
        const StaveParams& upperParams = upper.Params();
        if (lowerParams.staff == nullptr || upperParams.staff == nullptr)
            continue;
        // The two copies of a shared stem that both kept heads: one stays,
        // and its heads on the other staff move to it.
        try {
            int from = 0;
            for (int u = 0; u < lower.StemCount();) {
                CLocStem& o = lower.GetStem(u);
                bool removedO = false;
                if (o.CrossStaffCandidate) {
                    const int x = o.StemRect.left;
                    // Both lists run from right to left, so the search can resume where the last
                    // one stopped, one place back in case that stem also meets this one.
                    int L = std::max(0, from - 1);
                    for (; L < upper.StemCount() && upper.GetStem(L).StemRect.right >= x; ++L) {
                        CLocStem& l = upper.GetStem(L);
                        if (!l.CrossStaffCandidate || !RectsMeet(l.StemRect, o.StemRect))
                            continue;
                        if (CarriesTenuto(l) && o.LedgerCount > 0)
                            DropTenutoOnLedger(l, o.LedgerRect, upperParams);
                        if (CarriesTenuto(o) && l.LedgerCount > 0)
                            DropTenutoOnLedger(o, l.LedgerRect, lowerParams);
                        if (LowerCopyStays(o, l, lowerParams, upperParams)) {
                            // Heads are moved before the other copy is removed, since their
                            // positions are taken from it; the references to the removed stem are
                            // not used afterwards.
                            MoveNotesToStaff(o, lowerParams, l, upperParams, true);
                            locator.RemoveStem(d, L);
                        } else {
                            MoveNotesToStaff(l, upperParams, o, lowerParams, false);
                            locator.RemoveStem(c, u);
                            removedO = true;
                        }
                        // A stem has one copy on the other staff, so the search ends with the
                        // first that meets it.
                        break;
                    }
                    from = L;
                }
                if (!removedO)
                    ++u;
            }
        } catch (const CLocExc&) {
        }
        int start = 0;
        try {
            for (int u = 0; u < lower.StemCount();) {
                bool removedU = false;
                // Goes back two places, because the bounds of neighbouring groups may overlap and
                // an earlier upper group may reach this one too.
                int p = std::max(0, start - 2);
                for (; p < upper.StemCount(); ++p) {
                    CLocStem& down = lower.GetStem(u);
                    CLocStem& up = upper.GetStem(p);
                    if (up.Bounds.right < down.Bounds.left)
                        break;
                    // Groups added by the dispatcher have no real stem, so the stroke and overlap
                    // tests do not apply to them.
                    if (!RectsMeet(up.Bounds, down.Bounds) || up.AddedByDispatcher || down.AddedByDispatcher)
                        continue;
                    bool bAGoes = false;
                    if (StemIsAccidentalStroke(down, up, bAGoes, lowerParams)) {
                        if (bAGoes) {
                            locator.RemoveStem(c, u);
                            removedU = true;
                            break;
                        }
                        locator.RemoveStem(d, p);
                        // The loop's own step then lands on the stem that moved into the freed
                        // place.
                        --p;
                        continue;
                    }
                    // Heads on heads or a stem through the other's heads cannot both be right, and
                    // the lower staff's group goes. Stems that merely cross each other are left
                    // alone.
                    if (RectsMeet(down.NotesRect, up.NotesRect) || RectsMeet(down.StemRect, up.NotesRect) ||
                        RectsMeet(down.NotesRect, up.StemRect)) {
                        locator.RemoveStem(c, u);
                        removedU = true;
                        break;
                    }
                }
                start = p;
                if (!removedU)
                    ++u;
            }
        } catch (const CLocExc&) {
        }
    }
}

// An item goes when a note on its staff has the better claim to one of its signs. Otherwise the
// item stays, and the notes may have lost signs to it.
void DropKeySignItemsOnNotes(CPageLocator& locator)
{
    CLocMgrKeySign& keys = locator.Keys();
    try {
        for (int n = 0; n < keys.GetCount();) {
            const KeySignatureItem& item = keys.ItemAt(n);
            // An item with a staff index out of range has no groups to be compared with and is
            // kept.
            CLocStave* pStave = item.staff >= 0 && item.staff < locator.StaveCount() ? locator.GetStave(item.staff)
                                                                                     : nullptr;
            bool itemGoes = false;
            for (int k = 0; pStave != nullptr && k < pStave->StemCount() && !itemGoes; ++k) {
                CLocStem& stem = pStave->GetStem(k);
                // Right to left: a stem that ends before the item's right edge
                // is past it.
                if (stem.Bounds.right < item.rect.right)
                    break;
                // This group begins right of the item, and groups farther left may still meet it.
                if (stem.Bounds.left >= item.rect.right)
                    continue;
                // The return value is not needed, since changes to the notes are complete by then;
                // itemGoes ends the loop.
                AccidentalsAgainstKeySignature(stem, item, itemGoes);
            }
            // Removal brings the next item to index n, so n moves on only when the item stays.
            if (itemGoes)
                keys.RemoveAt(n);
            else
                ++n;
        }
    } catch (const CLocExc&) {
    }
}

} // namespace qv
