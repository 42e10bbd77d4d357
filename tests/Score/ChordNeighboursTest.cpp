// What a chord does with its neighbours: the chords its ties lead to (and
// the voice they keep together), joining the beams of the chords beside it
// in its voice, and deleting the marks of one side through their hit item.
#include "Ids/StringIds.h"
#include "Score/Beam.h"
#include "Score/Note.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Rest.h"
#include "Score/Stem.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qv;
using namespace qv::test;

namespace {

constexpr int kChordNeighboursEighth = 5;
constexpr DWORD kChordNeighboursMiddleB = 0x88004;

class ChordNeighboursTest : public ::testing::Test {
protected:
    ChordNeighboursTest()
        : m_grid(1, 1)
    {
    }
    CTransaction* T() { return m_grid.Transaction(); }
    CMeasure* M() { return m_grid.Measure(0, 0); }
    CStemChunk* Chord(int x, std::vector<DWORD> words = {kChordNeighboursMiddleB}, int nCode = kChordNeighboursEighth, int nSlot = 0)
    {
        CVerticalEventChunk* pEvent = m_grid.InsertEvent(M(), x);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CStemChunk* pStem = T()->InsertStem(pEvent, nSlot, nCode);
        for (DWORD word : words)
            T()->InsertNote(pStem, word);
        T()->End();
        return pStem;
    }
    void Tie(CNoteChunk* pStart, CNoteChunk* pEnd)
    {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        const DWORD id = T()->NewObjectId();
        T()->Execute(new COpLongChunkCreate(M()->GetStaff(), MakeTag("tie-"), id, 0));
        CLongChunkData* pTie = M()->GetStaff()->FindLongChunkData(id);
        T()->Execute(new COpLongChunkAssociate(pTie, pStart));
        T()->Execute(new COpLongChunkAssociate(pTie, pEnd));
        T()->End();
    }
    CBeamChunkData* Beam(std::initializer_list<CStemChunk*> stems)
    {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CBeamChunkData* pBeam = CreateBeamUndoable(T(), M()->GetStaff());
        for (CStemChunk* pStem : stems)
            T()->Execute(new COpLongChunkAssociate(pBeam, pStem));
        T()->End();
        return pBeam;
    }
    template <class Edit> void Step(Edit edit)
    {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        edit();
        T()->End();
    }
    static CBeamChunkData* BeamOf(const CDurationChunk* pChord) { return dynamic_cast<CBeamChunkData*>(pChord->GetBeam()); }

    ScoreGrid m_grid;
};

CNoteChunk* NoteAt(const CStemChunk* pChord, int nIndex)
{
    return pChord->GetNotes()[size_t(nIndex)];
}

} // namespace

TEST_F(ChordNeighboursTest, TheTiedChordIsTheOneEveryTieLeadsTo)
{
    CStemChunk* pFirst = Chord(2000, {kChordNeighboursMiddleB, kChordNeighboursMiddleB + 2});
    CStemChunk* pSecond = Chord(8000, {kChordNeighboursMiddleB, kChordNeighboursMiddleB + 2});
    CStemChunk* pThird = Chord(14000, {kChordNeighboursMiddleB + 2});
    EXPECT_EQ(pFirst->GetTiedChord(1), nullptr);
    // One note tied, the other not: the tie decides.
    Tie(NoteAt(pFirst, 0), NoteAt(pSecond, 0));
    EXPECT_EQ(pFirst->GetTiedChord(1), pSecond);
    EXPECT_EQ(pSecond->GetTiedChord(0), pFirst);
    EXPECT_EQ(pFirst->GetTiedChord(0), nullptr);
    EXPECT_EQ(pSecond->GetTiedChord(1), nullptr);
    // Two ties into the same chord agree; a tie into another chord does not.
    Tie(NoteAt(pFirst, 1), NoteAt(pSecond, 1));
    EXPECT_EQ(pFirst->GetTiedChord(1), pSecond);
    CStemChunk* pOther = Chord(20000, {kChordNeighboursMiddleB + 4});
    Tie(NoteAt(pSecond, 1), NoteAt(pThird, 0));
    Tie(NoteAt(pSecond, 0), NoteAt(pOther, 0));
    EXPECT_EQ(pSecond->GetTiedChord(1), nullptr);
    // A rest has none.
    CVerticalEventChunk* pEvent = m_grid.InsertEvent(M(), 26000);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CRestChunk* pRest = T()->InsertRest(pEvent, 0, 4);
    T()->End();
    EXPECT_EQ(pRest->GetTiedChord(0), nullptr);
}

TEST_F(ChordNeighboursTest, TiedChordsKeepOneVoice)
{
    CStemChunk* pFirst = Chord(2000);
    CStemChunk* pSecond = Chord(8000);
    CStemChunk* pThird = Chord(14000);
    Tie(NoteAt(pFirst, 0), NoteAt(pSecond, 0));
    Tie(NoteAt(pSecond, 0), NoteAt(pThird, 0));
    // From the middle of the chain both ways.
    Step([&] { pSecond->SetVoiceUndoable(T(), 2); });
    EXPECT_EQ(pFirst->GetVoice(), 2);
    EXPECT_EQ(pSecond->GetVoice(), 2);
    EXPECT_EQ(pThird->GetVoice(), 2);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pFirst->GetVoice(), 0);
    EXPECT_EQ(pThird->GetVoice(), 0);
}

TEST_F(ChordNeighboursTest, TwoChordsOfOneColumnTiedToEachOtherTakeOneVoiceEach)
{
    // A tie read between the heads of two voices in one column: the chord
    // given voice 1 pushed the chord in that slot into its own, and that
    // chord, tied, took voice 1 back, and so on until the stack ran out.
    // The chain gives the voice to one chord of each column.
    CStemChunk* pBefore = Chord(2000);
    CStemChunk* pLower = Chord(8000);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CStemChunk* pUpper = T()->InsertStem(pLower->GetVerticalEvent(), 1, kChordNeighboursEighth);
    T()->InsertNote(pUpper, kChordNeighboursMiddleB + 2);
    T()->End();
    Tie(NoteAt(pBefore, 0), NoteAt(pLower, 0));
    Tie(NoteAt(pLower, 0), NoteAt(pUpper, 0));
    ASSERT_EQ(pLower->GetTiedChord(1), pUpper);
    ASSERT_EQ(pUpper->GetTiedChord(0), pLower);
    Step([&] { pBefore->SetVoiceUndoable(T(), 1); });
    EXPECT_EQ(pBefore->GetVoice(), 1);
    EXPECT_EQ(pLower->GetVoice(), 1);
    EXPECT_EQ(pUpper->GetVoice(), 0);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pBefore->GetVoice(), 0);
    EXPECT_EQ(pLower->GetVoice(), 0);
    EXPECT_EQ(pUpper->GetVoice(), 1);
}

TEST_F(ChordNeighboursTest, BeamToolsJoinTheNeighboursBeams)
{
    CStemChunk* a = Chord(2000);
    CStemChunk* b = Chord(6000);
    CStemChunk* c = Chord(10000);
    CStemChunk* d = Chord(14000);
    CStemChunk* e = Chord(18000);
    CStemChunk* f = Chord(22000);
    CBeamChunkData* pLeft = Beam({a, b});
    CBeamChunkData* pRight = Beam({d, e});
    const DWORD rightId = pRight->GetId();

    // The left tool ends the previous chord's beam with the chord.
    Step([&] { c->BeamLeftUndoable(T()); });
    EXPECT_EQ(BeamOf(c), pLeft);
    EXPECT_EQ(pLeft->GetStems(), (std::vector<CDurationChunk*> {a, b, c}));
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(c->GetBeam(), nullptr);

    // The middle tool joins both beams into one.
    Step([&] { c->BeamMiddleUndoable(T()); });
    EXPECT_EQ(pLeft->GetStems(), (std::vector<CDurationChunk*> {a, b, c, d, e}));
    EXPECT_EQ(M()->GetStaff()->FindLongChunkData(rightId), nullptr);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pLeft->GetStems(), (std::vector<CDurationChunk*> {a, b}));
    ASSERT_NE(M()->GetStaff()->FindLongChunkData(rightId), nullptr);
    EXPECT_EQ(BeamOf(d)->GetStems(), (std::vector<CDurationChunk*> {d, e}));

    // The right tool starts the next chord's beam with the chord.
    Step([&] { c->BeamRightUndoable(T()); });
    EXPECT_EQ(BeamOf(c)->GetStems(), (std::vector<CDurationChunk*> {c, d, e}));
    EXPECT_EQ(pLeft->GetStems(), (std::vector<CDurationChunk*> {a, b}));

    // A chord with no beamed neighbour gets a beam of its own that the
    // next chord of the voice can join.
    ASSERT_TRUE(m_grid.History().Undo());
    Step([&] { f->BeamRightUndoable(T()); });
    ASSERT_NE(BeamOf(f), nullptr);
    EXPECT_NE(BeamOf(f), BeamOf(e));
}

TEST_F(ChordNeighboursTest, BeamToolsPassOverANeighbourOfAnotherGraceState)
{
    CStemChunk* a = Chord(2000);
    CStemChunk* b = Chord(6000);
    CStemChunk* c = Chord(10000);
    CBeamChunkData* pBeam = Beam({a, b});
    Step([&] { c->GetVerticalEvent()->SetGraceKindUndoable(T(), GRACE_ACCIACCATURA); });
    Step([&] { c->BeamLeftUndoable(T()); });
    ASSERT_NE(BeamOf(c), nullptr);
    EXPECT_NE(BeamOf(c), pBeam);
    EXPECT_EQ(pBeam->GetStems(), (std::vector<CDurationChunk*> {a, b}));
}

// A deleted chord leaves its beam in the same step: the beam goes on over
// the others, a beam left with one chord dissolves, and undo brings the
// chord back into its beam.
TEST_F(ChordNeighboursTest, ADeletedChordLeavesItsBeamAndUndoPutsItBack)
{
    CStemChunk* a = Chord(2000);
    CStemChunk* b = Chord(6000);
    CStemChunk* c = Chord(10000);
    CBeamChunkData* pBeam = Beam({a, b, c});
    const DWORD beamId = pBeam->GetId();
    const DWORD bId = b->GetId();

    ASSERT_TRUE(b->DeleteUndoable(T()));
    EXPECT_EQ(pBeam->GetStems(), (std::vector<CDurationChunk*> {a, c}));
    ASSERT_TRUE(m_grid.History().Undo());
    ASSERT_EQ(pBeam->GetStemCount(), 3);
    EXPECT_EQ(pBeam->GetStems()[1]->GetId(), bId);
    EXPECT_EQ(BeamOf(pBeam->GetStems()[1]), pBeam);

    // Two chords deleted one after the other: the last one is set free and
    // the empty beam leaves the staff.
    auto* pMiddle = dynamic_cast<CStemChunk*>(pBeam->GetStems()[1]);
    ASSERT_NE(pMiddle, nullptr);
    ASSERT_TRUE(pMiddle->DeleteUndoable(T()));
    ASSERT_TRUE(c->DeleteUndoable(T()));
    EXPECT_EQ(a->GetBeam(), nullptr);
    EXPECT_EQ(M()->GetStaff()->FindLongChunkData(beamId), nullptr);
    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = dynamic_cast<CBeamChunkData*>(M()->GetStaff()->FindLongChunkData(beamId));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetStemCount(), 2);
    EXPECT_EQ(BeamOf(a), pBack);
}

TEST_F(ChordNeighboursTest, TheItemOfOneSideDeletesOnlyTheMarksOfThatSide)
{
    CStemChunk* pChord = Chord(4000);
    ArticulationSet set = pChord->GetArticulations();
    set[ArticulationSet::STACCATO] = -1;
    set[ArticulationSet::ACCENT] = 1;
    set[ArticulationSet::BOWING] = -1; // 255: down bow above
    set[ArticulationSet::SFORZATO] = 1;
    Step([&] {
        pChord->SetArticulationsUndoable(T(), set);
        pChord->SetFermataUndoable(T(), -1);
    });
    const int steps = m_grid.History().GetUndoCount();

    CDrawnItem above;
    above.flags = 0x200;
    EXPECT_TRUE(pChord->DeleteUndoable(T(), &above));
    EXPECT_EQ(m_grid.History().GetUndoCount(), steps + 1);
    EXPECT_EQ(pChord->GetArticulations()[ArticulationSet::STACCATO], 0);
    EXPECT_EQ(pChord->GetArticulations()[ArticulationSet::BOWING], 0);
    EXPECT_EQ(pChord->GetFermata(), 0);
    // The sforzato, counted with the marks above, stays; so does the accent below.
    EXPECT_EQ(pChord->GetArticulations()[ArticulationSet::SFORZATO], 1);
    EXPECT_EQ(pChord->GetArticulations()[ArticulationSet::ACCENT], 1);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pChord->GetArticulations(), set);
    EXPECT_EQ(pChord->GetFermata(), -1);

    // Below: the accent goes; the fermata above stays.
    CDrawnItem below;
    below.flags = 0x400;
    EXPECT_TRUE(pChord->DeleteUndoable(T(), &below));
    EXPECT_EQ(pChord->GetArticulations()[ArticulationSet::ACCENT], 0);
    EXPECT_EQ(pChord->GetArticulations()[ArticulationSet::STACCATO], -1);
    EXPECT_EQ(pChord->GetFermata(), -1);

    // Any other item deletes the chord.
    CVerticalEventChunk* pEvent = pChord->GetVerticalEvent();
    CDrawnItem head;
    EXPECT_TRUE(pChord->DeleteUndoable(T(), &head));
    EXPECT_EQ(pEvent->GetVoiceChunk(0), nullptr);
}

TEST_F(ChordNeighboursTest, TheFermataItemOfARestDeletesOnlyTheFermata)
{
    CVerticalEventChunk* pEvent = m_grid.InsertEvent(M(), 4000);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CRestChunk* pRest = T()->InsertRest(pEvent, 0, 4);
    pRest->SetFermataUndoable(T(), 1);
    T()->End();
    CDrawnItem below;
    below.flags = 0x400;
    EXPECT_TRUE(pRest->DeleteUndoable(T(), &below));
    EXPECT_EQ(pEvent->GetVoiceChunk(0), pRest);
    EXPECT_EQ(pRest->GetFermata(), 0);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pRest->GetFermata(), 1);
    CDrawnItem body;
    EXPECT_TRUE(pRest->DeleteUndoable(T(), &body));
    EXPECT_EQ(pEvent->GetVoiceChunk(0), nullptr);
}

TEST_F(ChordNeighboursTest, APastedRestKeepsItsValuesAndNeedsAFreeSlot)
{
    CVerticalEventChunk* pSource = m_grid.InsertEvent(M(), 4000);
    CVerticalEventChunk* pTarget = m_grid.InsertEvent(M(), 20000);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CRestChunk* pRest = T()->InsertRest(pSource, 1, 5);
    pRest->SetDotsUndoable(T(), 1, false);
    pRest->SetFermataUndoable(T(), -1);
    pRest->SetBasePitchUndoable(T(), 0x88006);
    T()->End();

    CPasteAssociationsMap map;
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pRest->PasteInto(pTarget, 1, T(), &map, nullptr);
    T()->End();
    auto* pCopy = dynamic_cast<CRestChunk*>(pTarget->GetVoiceChunk(1));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_NE(pCopy->GetId(), pRest->GetId());
    EXPECT_EQ(map.Find(pRest->GetId()), pCopy);
    EXPECT_EQ(pCopy->GetDurationCode(), 5);
    EXPECT_EQ(pCopy->GetDots(), 1);
    EXPECT_EQ(pCopy->GetFermata(), -1);
    EXPECT_EQ(pCopy->GetBasePitch(), 0x88006u);
    // The slot is taken now: a second paste makes nothing.
    CPasteAssociationsMap second;
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pRest->PasteInto(pTarget, 1, T(), &second, nullptr);
    T()->End();
    EXPECT_EQ(second.Find(pRest->GetId()), nullptr);
    EXPECT_EQ(pTarget->CountVoiceChunks(), 1);
}
