// Inserting, deleting and changing chords, notes and rests as undo steps:
// what undo and redo give back, and which steps merge.
#include "Ids/StringIds.h"
#include "Score/Note.h"
#include "Score/Operations/MultiOperation.h"
#include "Score/Operations/OpNote.h"
#include "Score/Operations/OpStem.h"
#include "Score/Rest.h"
#include "Score/Stem.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qv;
using namespace qv::test;

namespace {


// Fixture for the undo tests. Google Test builds a fresh fixture for each test, so each one starts
// with its own grid and history. Edits go through T() between Begin and End to form one undo step.
// Tests then compare values or look chords up by id, since a pointer taken before a deletion need
// not be the object that undo brings back.
class ChordOperationsTest : public ::testing::Test {
protected:
    CTransaction* T() { return m_grid.Transaction(); }
    CMeasure* Measure() { return m_grid.Measure(0, 0); }
    // The chord in the slot of the event with this id, found afresh.
    CStemChunk* ChordAt(DWORD nEventId, int nSlot)
    {
        // A null result covers three cases: no event with that id, an empty slot, or a slot that
        // holds something other than a chord, such as a rest. dynamic_cast passes a null pointer
        // through, so the lookup needs no check of its own.
        auto* pEvent = dynamic_cast<CVerticalEventChunk*>(Measure()->FindChunkById(nEventId));
        return pEvent != nullptr ? dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(nSlot)) : nullptr;
    }
    // A copy of a note's values that outlives the note, so the state before a deletion can be
    // compared with the state after undo. The defaulted comparison covers all five fields; a field
    // added here is compared too, but States must also fill it.
    struct NoteState {
        DWORD id;
        DWORD word;
        int accidental;
        int velocity;
        int headKind;
        bool operator==(const NoteState&) const = default;
    };
    // Keeps the order of GetNotes, so comparing two results also checks the number of notes and
    // their order.
    static std::vector<NoteState> States(const CStemChunk* pStem)
    {
        std::vector<NoteState> states;
        for (const CNoteChunk* pNote : pStem->GetNotes())
            states.push_back({pNote->GetId(), pNote->GetPitchWord(), pNote->GetAccidental(), pNote->GetVelocity(),
                              pNote->GetHeadKind()});
        return states;
    }
    // A three-note chord in slot 1 of a new event, inserted as one step.
    CStemChunk* InsertTriad(CVerticalEventChunk* pEvent)
    {
        T()->Begin(IDS_UNDO_INSERT_NOTE);
        CStemChunk* pStem = T()->InsertStem(pEvent, 1, 5);
        // The words are given out of order on purpose. The chord keeps its notes by rising pitch,
        // so afterwards index 0 is 0x88000, index 1 is 0x88002 and index 2 is 0x88004; the tests
        // rely on these indices.
        for (DWORD word : {0x88004u, 0x88000u, 0x88002u})
            T()->InsertNote(pStem, word);
        T()->End();
        return pStem;
    }

    ScoreGrid m_grid{1, 1};
};

} // namespace

TEST_F(ChordOperationsTest, DeletedChordComesBackWholeUnderItsIds)
{
    CVerticalEventChunk* pEvent = m_grid.InsertEvent(Measure(), 4096);
    CStemChunk* pStem = InsertTriad(pEvent);
    ASSERT_NE(pStem, nullptr);
    ASSERT_EQ(pStem->GetNotes().size(), 3u);
    EXPECT_EQ(pStem->GetVoice(), 1);
    EXPECT_EQ(pStem->GetBottomPitch(), 0x88000u);
    // Values that a fresh chord and fresh notes would not have.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pStem->SetHeightUndoable(T(), -1200);
    ArticulationSet set = pStem->GetArticulations();
    set[ArticulationSet::ACCENT] = -1;
    pStem->SetArticulationsUndoable(T(), set);
    pStem->SetDotsUndoable(T(), 1, false);
    // Each of the three notes gets a different changed field, so a value that came back on the
    // wrong note would show in the comparison.
    pStem->GetNoteAt(2)->SetAccidentalUndoable(T(), ACCIDENTAL_FLAT);
    pStem->GetNoteAt(0)->SetVelocityUndoable(T(), 100);
    pStem->GetNoteAt(1)->SetHeadKindUndoable(T(), 2);
    T()->End();
    // Ids and note states are read before the deletion, because pStem is not used again after it.
    const DWORD eventId = pEvent->GetId();
    const DWORD stemId = pStem->GetId();
    const std::vector<NoteState> before = States(pStem);

    // Called with no step open, the deletion makes a step of its own: a single undo brings the
    // chord back with the values set in the step before.
    EXPECT_TRUE(pStem->DeleteUndoable(T()));
    EXPECT_EQ(ChordAt(eventId, 1), nullptr);
    ASSERT_TRUE(m_grid.History().Undo());
    CStemChunk* pBack = ChordAt(eventId, 1);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetId(), stemId);
    EXPECT_EQ(pBack->GetStemHeight(), -1200);
    EXPECT_EQ(pBack->GetArticulations()[ArticulationSet::ACCENT], -1);
    EXPECT_EQ(pBack->GetDots(), 1);
    EXPECT_EQ(pBack->GetDurationCode(), 5);
    EXPECT_EQ(States(pBack), before);

    ASSERT_TRUE(m_grid.History().Redo());
    EXPECT_EQ(ChordAt(eventId, 1), nullptr);
    // Back to before the insertion, and the insertion again.
    ASSERT_TRUE(m_grid.History().Undo());
    // Three undos in all: the deletion, the changed values, then the insertion. The redo that
    // follows brings back only the insertion, so the three notes return without the later changes.
    ASSERT_TRUE(m_grid.History().Undo());
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(ChordAt(eventId, 1), nullptr);
    ASSERT_TRUE(m_grid.History().Redo());
    ASSERT_NE(ChordAt(eventId, 1), nullptr);
    EXPECT_EQ(ChordAt(eventId, 1)->GetNotes().size(), 3u);
    EXPECT_EQ(ChordAt(eventId, 1)->GetNoteAt(2)->GetPitchWord(), 0x88004u);
}

TEST_F(ChordOperationsTest, InsertionIntoAnOccupiedSlot)
{
    CVerticalEventChunk* pEvent = m_grid.InsertEvent(Measure(), 0);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CRestChunk* pRest = T()->InsertRest(pEvent, 0, 4);
    ASSERT_NE(pRest, nullptr);
    // A rest does not replace what stands in its slot.
    EXPECT_EQ(T()->InsertRest(pEvent, 0, 5), nullptr);
    // A chord replaces a rest, and is itself kept.
    CStemChunk* pStem = T()->InsertStem(pEvent, 0, 4);
    ASSERT_NE(pStem, nullptr);
    EXPECT_EQ(pEvent->GetVoiceChunk(0), pStem);
    // The slot already holds a chord, so the call returns that chord and ignores the new duration
    // code: it stays 4, not 6.
    EXPECT_EQ(T()->InsertStem(pEvent, 0, 6), pStem);
    EXPECT_EQ(pStem->GetDurationCode(), 4);
    // The lowest free slot for -1; the slot taken is what the inverse removes.
    CStemChunk* pSecond = T()->InsertStem(pEvent, -1, 4);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond->GetVoice(), 1);
    T()->End();
    // One undo takes back the rest, the chord that replaced it and the second chord. The replaced
    // rest must not be left behind, hence the count of 0.
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pEvent->CountVoiceChunks(), 0);
}

TEST_F(ChordOperationsTest, DraggingMergesIntoOneAtom)
{
    CVerticalEventChunk* pEvent = m_grid.InsertEvent(Measure(), 0);
    CStemChunk* pStem = InsertTriad(pEvent);
    const DWORD eventId = pEvent->GetId();
    // A drag of three notes through several places is one step of one atom per note.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    for (int step = 1; step <= 4; ++step) {
        // Loops over a copy of the list, so a change to the chord's own list during a pitch change
        // cannot disturb the iteration.
        for (CNoteChunk* pNote : std::vector<CNoteChunk*>(pStem->GetNotes()))
            pNote->SetPitchWordUndoable(T(), pNote->GetPitchWord() + 1, true);
    }
    // Twelve calls leave three atoms. The notes take turns, so a change has to merge with the
    // earlier atom of the same note even when atoms of other notes were added in between. The
    // count is read before End, while the operation is still the current one.
    EXPECT_EQ(T()->GetCurrentOperation()->GetAtomCount(), 3);
    T()->End();
    // Four steps of 1 raise the lowest note from 0x88000 to 0x88004. Undo must return to the value
    // before the first step, not to the one before the last.
    EXPECT_EQ(pStem->GetBottomPitch(), 0x88004u);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(ChordAt(eventId, 1)->GetBottomPitch(), 0x88000u);
    EXPECT_EQ(ChordAt(eventId, 1)->GetTopPitch(), 0x88004u);
    // A pitch and then a velocity do not merge; stem drags do.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CNoteChunk* pNote = ChordAt(eventId, 1)->GetNoteAt(0);
    pNote->SetPitchWordUndoable(T(), 0x87FFE, true);
    pNote->SetVelocityUndoable(T(), 70);
    ChordAt(eventId, 1)->SetHeightUndoable(T(), 1000);
    ChordAt(eventId, 1)->SetHeightUndoable(T(), 1200);
    // One atom for the pitch, one for the velocity and one for both heights together.
    EXPECT_EQ(T()->GetCurrentOperation()->GetAtomCount(), 3);
    T()->End();
    ASSERT_TRUE(m_grid.History().Undo());
    // The merged height atom keeps the oldest value: undo gives the default height, not the 1000
    // set in between.
    EXPECT_EQ(ChordAt(eventId, 1)->GetStemHeight(), CStemChunk::kDefaultStemHeight);
}

TEST_F(ChordOperationsTest, NoteMovesToAnotherChordAndBack)
{
    CVerticalEventChunk* pEvent = m_grid.InsertEvent(Measure(), 0);
    CStemChunk* pFrom = InsertTriad(pEvent);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // The target chord is inserted in a step of its own, so undoing the move leaves it standing,
    // without notes.
    CStemChunk* pTo = T()->InsertStem(pEvent, 2, 5);
    T()->End();
    CNoteChunk* pTop = pFrom->GetNoteAt(2);
    const DWORD noteId = pTop->GetId();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pTop->ChangeStemUndoable(T(), pTo);
    T()->End();
    EXPECT_EQ(pFrom->GetNotes().size(), 2u);
    // The move keeps the note object itself, not just its id. After undo the note is looked up by
    // id only.
    EXPECT_EQ(pTo->FindChildById(noteId), pTop);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pTo->GetNotes().size(), 0u);
    EXPECT_NE(pFrom->FindChildById(noteId), nullptr);
    EXPECT_EQ(pFrom->GetTopPitch(), 0x88004u);
}

TEST_F(ChordOperationsTest, DeletedRestComesBackAtItsPlace)
{
    CVerticalEventChunk* pEvent = m_grid.InsertEvent(Measure(), 0);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CRestChunk* pRest = T()->InsertRest(pEvent, 2, 3);
    pRest->SetBasePitchUndoable(T(), 0x88006);
    T()->End();
    const DWORD restId = pRest->GetId();
    EXPECT_TRUE(pRest->DeleteUndoable(T()));
    EXPECT_EQ(pEvent->GetVoiceChunk(2), nullptr);
    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = dynamic_cast<CRestChunk*>(pEvent->GetVoiceChunk(2));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetId(), restId);
    EXPECT_EQ(pBack->GetBasePitch(), 0x88006u);
    EXPECT_EQ(pBack->GetDurationCode(), 3);
}

TEST_F(ChordOperationsTest, WithoutHistoryTheChangesAreMadeAtOnce)
{
    CVerticalEventChunk* pEvent = m_grid.InsertEvent(Measure(), 0);
    // A transaction built from three null pointers, used without Begin or End: each call changes
    // the score at once and still returns the new chord or note.
    CTransaction builder(nullptr, nullptr, nullptr);
    CStemChunk* pStem = builder.InsertStem(pEvent, 0, 4);
    ASSERT_NE(pStem, nullptr);
    CNoteChunk* pNote = builder.InsertNote(pStem, 0x88002);
    ASSERT_NE(pNote, nullptr);
    EXPECT_EQ(pNote->GetPitchWord(), 0x88002u);
    EXPECT_TRUE(pStem->DeleteUndoable(&builder));
    EXPECT_EQ(pEvent->GetVoiceChunk(0), nullptr);
}

TEST_F(ChordOperationsTest, UndoGivesAGraceNoteItsStoredVelocityBack)
{
    CVerticalEventChunk* pEvent = m_grid.InsertEvent(Measure(), 0);
    CStemChunk* pStem = InsertTriad(pEvent);
    // Set directly, not through the transaction, so it adds no undo step and the chord stays a
    // grace chord throughout.
    pEvent->SetGraceKind(GRACE_APPOGGIATURA);
    CNoteChunk* pNote = pStem->GetNoteAt(0);
    const DWORD noteId = pNote->GetId();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pNote->SetVelocityUndoable(T(), 100);
    T()->End();
    // The played velocity is 25 above the stored 100. Had the deletion recorded 125, undo would
    // store 125 and the next reading would rise again.
    EXPECT_EQ(pNote->GetEffectiveVelocity(), 125);
    // The deletion records the velocity as stored, not as played: undo must
    // not make the grace note louder each time.
    EXPECT_TRUE(pNote->DeleteUndoable(T()));
    EXPECT_EQ(pStem->FindChildById(noteId), nullptr);
    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = dynamic_cast<CNoteChunk*>(pStem->FindChildById(noteId));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetVelocity(), 100);
    EXPECT_EQ(pBack->GetPitchWord(), 0x88000u);
}


// A whole note has no stem but keeps the height it had as a quarter, and the
// file saves it: deleting the chord and undoing gives that height back.
TEST_F(ChordOperationsTest, UndoGivesAWholeNoteItsStoredStemHeightBack)
{
    CVerticalEventChunk* pEvent = m_grid.InsertEvent(Measure(), 1000);
    CStemChunk* pStem = InsertTriad(pEvent);
    const DWORD eventId = pEvent->GetId();
    T()->Begin(IDS_UNDO_INSERT_NOTE);
    pStem->SetHeightUndoable(T(), -2500);
    pStem->SetDurationCodeUndoable(T(), 2);
    T()->End();
    ASSERT_EQ(pStem->GetStoredStemHeight(), -2500);
    // The two getters differ here: the stored height is still -2500 while the effective one is 0.
    // A deletion that recorded the effective height would bring the chord back with 0.
    ASSERT_EQ(pStem->GetStemHeight(), 0);

    // Here the deletion runs inside a step that is already open and becomes part of it, so one
    // undo is again enough.
    T()->Begin(IDS_UNDO_INSERT_NOTE);
    ASSERT_TRUE(pStem->DeleteUndoable(T()));
    T()->End();
    ASSERT_TRUE(m_grid.History().Undo());
    CStemChunk* pBack = ChordAt(eventId, 1);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetDurationCode(), 2);
    EXPECT_EQ(pBack->GetStoredStemHeight(), -2500);
}
