// Neighbouring note groups on hand-made groups (staff height 80, heads 20
// by 14): a sign's stroke taken for a stem, heads that are another stem's
// flags, heads two groups share (a second beside a stem, two voices), a
// sign counted twice or held by the key signature, heads standing on the
// neighbouring staff.
#include "Recognition/Locators/LocMgrKeySign.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/NeighbourGroups.h"
#include "Recognition/Locators/StemNotes.h"
#include "Recognition/PageAnalysis/StaveParams.h"
#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::test {
namespace {

struct SharedHead {
    int notePos;
    int centre;
    bool left;
    bool solid = true;
};

// A stem at x (2 wide) from top to bottom with heads beside it, its
// direction from where the heads hang.
CLocStem HandGroup(int x, int top, int bottom, const std::vector<SharedHead>& heads)
{
    CLocStem stem;
    stem.StemRect = stem.Bounds = IntRect{x, top, x + 2, bottom};
    for (const SharedHead& h : heads) {
        CLocNote& note = stem.Note(stem.NoteCount++);
        note.Take(h.notePos, IntRect{h.left ? x - 20 : x + 2, h.centre - 7, h.left ? x : x + 22, h.centre + 7});
        note.LeftOfStem = h.left ? 1 : 0;
        note.Solid = h.solid ? 1 : 0;
    }
    SortNotes(stem);
    stem.UpdateBounds(true);
    stem.UpdateDirection();
    return stem;
}

void GiveSign(CLocNote& note, const IntRect& sign)
{
    note.AccidentalKind = 1;
    note.AccidentalRect = sign;
}

std::vector<int> HeadPositions(const CLocStem& stem)
{
    std::vector<int> out;
    for (int i = 0; i < stem.NoteCount; ++i)
        out.push_back(stem.NoteOrder[i]->NotePos);
    return out;
}

StaveParams NeighbourParams()
{
    StaveParams params;
    params.staffHeight = 80;
    return params;
}

} // namespace

TEST(NeighbourGroups, ASharpsStrokeIsNoStemButAStemBesideASignStays)
{
    const StaveParams params = NeighbourParams();
    // A chord up at x 300 whose head carries a sharp 20-40 px left of the
    // head; the sharp's right stroke (x 276) was read as a stem with a head.
    CLocStem chord = HandGroup(300, 100, 190, {{132, 183, true}});
    GiveSign(chord.Note(0), IntRect{262, 165, 280, 205});
    CLocStem stroke = HandGroup(276, 160, 210, {{131, 193, true}});
    bool bAGoes = false;
    EXPECT_EQ(StemIsAccidentalStroke(chord, stroke, bAGoes, params), 1);
    EXPECT_FALSE(bAGoes); // the stroke, B, goes
    // The same with the roles exchanged names A.
    CLocStem stroke2 = HandGroup(276, 160, 210, {{131, 193, true}});
    EXPECT_EQ(StemIsAccidentalStroke(stroke2, chord, bAGoes, params), 1);
    EXPECT_TRUE(bAGoes);

    // A long stem through the sign is cut at its top and keeps its heads
    // above it.
    CLocStem tall = HandGroup(276, 40, 200, {{138, 47, false}, {136, 57, false}});
    EXPECT_EQ(StemIsAccidentalStroke(chord, tall, bAGoes, params), 0);
    EXPECT_EQ(tall.StemRect.bottom, 165);
    EXPECT_EQ(HeadPositions(tall), (std::vector<int>{138, 136}));

    // Stems that overlap in x are never taken for a sign's stroke.
    CLocStem overlapping = HandGroup(301, 160, 210, {{131, 193, true}});
    EXPECT_EQ(StemIsAccidentalStroke(chord, overlapping, bAGoes, params), 0);
    EXPECT_EQ(overlapping.NoteCount, 1);
}

TEST(NeighbourGroups, HollowHeadsOnAFlagAreTheFlag)
{
    const StaveParams params = NeighbourParams();
    // An eighth up with its flag to the right of the stem's top.
    CLocStem eighth = HandGroup(200, 60, 180, {{132, 173, true}});
    eighth.FlagCount = 1;
    eighth.FlagsRect = IntRect{202, 60, 222, 110};
    // A stem just right of the flag (3 px) going up with no head right of it.
    CLocStem next = HandGroup(205, 70, 120, {{140, 80, true, false}});
    next.Direction = 0;
    bool bAGoes = true;
    EXPECT_EQ(NotesAreFlags(eighth, next, bAGoes, params), 1);
    EXPECT_FALSE(bAGoes);
    // A chord with a head right of its stem too: only its hollow head on
    // the flag goes.
    CLocStem chord = HandGroup(214, 60, 180, {{140, 80, true, false}, {133, 166, false}, {132, 173, true}});
    EXPECT_EQ(NotesAreFlags(eighth, chord, bAGoes, params), 0);
    EXPECT_EQ(HeadPositions(chord), (std::vector<int>{133, 132}));
}

TEST(NeighbourGroups, SharedHeadsAreMatchedByPosition)
{
    CLocStem a = HandGroup(220, 100, 190, {{132, 183, true}, {136, 143, true}});
    CLocStem b = HandGroup(200, 100, 190, {{132, 183, false}});
    GiveSign(b.Note(0), IntRect{170, 170, 180, 196});
    int marksA[16], marksB[16], matched = 0, overlapping = 0, lo = 0, hi = 0;
    const IntRect everything{0, 0, 1000, 1000};
    EXPECT_EQ(MatchSharedNotes(a, b, everything, marksA, marksB, matched, overlapping, lo, hi), 1);
    EXPECT_EQ(matched, 1);
    EXPECT_EQ(lo, 132);
    EXPECT_EQ(hi, 132);
    // The sign of the shared head reaches the group that lacked it.
    const int shared = a.Note(0).NotePos == 132 ? 0 : 1;
    EXPECT_EQ(a.Note(shared).AccidentalKind, 1);
    EXPECT_EQ(marksA[shared], 1);
    EXPECT_EQ(marksA[1 - shared], 0);
    // A head met at another position is overlapping; no match leaves the
    // lowest shared position at 255.
    CLocStem c = HandGroup(200, 100, 190, {{131, 186, false}});
    EXPECT_EQ(MatchSharedNotes(a, c, everything, marksA, marksB, matched, overlapping, lo, hi), 1);
    EXPECT_EQ(matched, 0);
    EXPECT_EQ(overlapping, 1);
    EXPECT_EQ(lo, 255);
    EXPECT_EQ(marksB[0], 2);
    // Heads outside the zone are not looked at.
    EXPECT_EQ(MatchSharedNotes(a, b, IntRect{0, 0, 1000, 100}, marksA, marksB, matched, overlapping, lo, hi), 0);
}

TEST(NeighbourGroups, TheStemOnWhoseSideAHeadHangsKeepsIt)
{
    const StaveParams params = NeighbourParams();
    // Two stems up 22 px apart; the head between them hangs left of the
    // right stem and was also read right of the left one, whose own head
    // (a step lower) is left of it: a chord's second read twice.
    CLocStem right = HandGroup(222, 90, 190, {{133, 176, true}});
    CLocStem left = HandGroup(200, 80, 190, {{133, 176, false}, {131, 186, true}});
    bool bAGoes = true;
    EXPECT_EQ(ResolveSharedNotes(right, left, bAGoes, params), 0);
    EXPECT_EQ(HeadPositions(right), (std::vector<int>{133}));
    EXPECT_EQ(HeadPositions(left), (std::vector<int>{131}));

    // Single notes of opposite stems at one position are two voices in
    // unison: both stay.
    CLocStem up = HandGroup(220, 60, 183, {{132, 176, true}});
    CLocStem down = HandGroup(200, 176, 300, {{132, 176, false}});
    EXPECT_EQ(ResolveSharedNotes(up, down, bAGoes, params), 0);
    EXPECT_EQ(up.NoteCount, 1);
    EXPECT_EQ(down.NoteCount, 1);

    // Two stems up both holding one head on their proper side: the one
    // with the better shape keeps it (the left one, whose head hangs at its
    // foot); the other, with the head halfway up, goes.
    CLocStem a = HandGroup(220, 60, 250, {{132, 176, true}});
    CLocStem b = HandGroup(219, 90, 184, {{132, 176, true}});
    EXPECT_EQ(ResolveSharedNotes(a, b, bAGoes, params), 1);
    EXPECT_TRUE(bAGoes);

    // A beamed chord down and, just left of it, a sign's stroke whose head
    // overlaps the chord's heads: shapes alike, the beamed stem keeps every
    // head and the stroke goes (a scan's sharp before a 16th chord).
    CLocStem chord = HandGroup(452, 788, 973, {{136, 790, false}, {133, 823, false}, {131, 845, false}, {129, 866, false}});
    chord.Ends[1].leftCount = 2;
    chord.UpdateDirection();
    CLocStem stroke = HandGroup(442, 812, 877, {{132, 834, false}});
    EXPECT_EQ(ResolveSharedNotes(chord, stroke, bAGoes, params), 1);
    EXPECT_FALSE(bAGoes);
    EXPECT_EQ(HeadPositions(chord), (std::vector<int>{136, 133, 131, 129}));
}

TEST(NeighbourGroups, ASignBothGroupsHoldStaysWithOne)
{
    const StaveParams params = NeighbourParams();
    CLocStem a = HandGroup(240, 100, 190, {{132, 183, true}});
    CLocStem b = HandGroup(200, 100, 190, {{132, 183, true}});
    GiveSign(a.Note(0), IntRect{165, 165, 178, 200});
    GiveSign(b.Note(0), IntRect{166, 166, 178, 199});
    EXPECT_EQ(DropDuplicateAccidentals(a, b, params), 1);
    EXPECT_EQ(a.Note(0).AccidentalKind, -1);
    EXPECT_EQ(b.Note(0).AccidentalKind, 1);
    // Signs that only touch are two signs.
    GiveSign(a.Note(0), IntRect{176, 165, 190, 200});
    EXPECT_EQ(DropDuplicateAccidentals(a, b, params), 0);
}

TEST(NeighbourGroups, AKeySignatureBesideANoteKeepsItsSignsUnlessTheSignIsTheNotes)
{
    CLocStem note = HandGroup(300, 100, 190, {{132, 183, true}});
    GiveSign(note.Note(0), IntRect{265, 165, 276, 200}); // 4 px before the head
    // A recognised signature of three sharps whose box takes in the sign:
    // it stays, the single note loses the sign.
    KeySignatureItem key(0, 0);
    key.recognised = 1;
    key.accidentalCount = 3;
    key.rect = IntRect{200, 120, 272, 200};
    bool bItemGoes = true;
    EXPECT_EQ(AccidentalsAgainstKeySignature(note, key, bItemGoes), 1);
    EXPECT_FALSE(bItemGoes);
    EXPECT_EQ(note.Note(0).AccidentalKind, -1);
    // A lone sign read as a one-sign key change is the note's own: the item goes.
    KeySignatureItem change(0, 0);
    change.recognised = 1;
    change.accidentalCount = 1;
    change.rect = IntRect{264, 165, 277, 200};
    GiveSign(note.Note(0), IntRect{265, 165, 276, 200});
    EXPECT_EQ(AccidentalsAgainstKeySignature(note, change, bItemGoes), 1);
    EXPECT_TRUE(bItemGoes);
    EXPECT_EQ(note.Note(0).AccidentalKind, 1);
}

TEST(NeighbourGroups, HeadsOnTheNeighbouringStaffMoveToIt)
{
    // The staff below: top line at 400, space 20 (height 80).
    const StaffEntry below = LevelStaffEntry(0, 1000, 399, 20);
    StaveParams own = NeighbourParams(), other = NeighbourParams();
    other.staff = &below;
    // A stem down from the upper staff into the lower one: heads at 240
    // (on the upper staff), 411 and 421 (on the lower staff's top lines).
    // The upper staff's bottom line is at 280 (128).
    CLocStem stem = HandGroup(500, 233, 440, {{132, 240, false}, {115, 411, false}, {114, 421, false}});
    stem.CrossStaffCandidate = 1;
    CLocStem copy; // the lower staff's copy holds one head only
    MoveNotesToStaff(stem, own, copy, other, false);
    EXPECT_EQ(stem.CrossStaffCandidate, 0);
    // From the bottom, every head but the last in that order (the top one):
    // each on the lower staff gets its position there.
    std::vector<int> offsets, positions;
    for (int i = 0; i < stem.NoteCount; ++i) {
        offsets.push_back(stem.NoteOrder[i]->StaffOffset);
        positions.push_back(stem.NoteOrder[i]->NotePos);
    }
    EXPECT_EQ(offsets, (std::vector<int>{0, 1, 1}));
    // 421 is the staff's second line from the top (134), 411 the space
    // above it (135).
    EXPECT_EQ(positions, (std::vector<int>{132, 135, 134}));
}

} // namespace qv::test
