// Notes written on a neighbouring staff: the visiting event that stands for
// their chord there, its clef and accidental context, and how it follows
// its owner.
#include "Ids/StringIds.h"
#include "Score/VisitingEvent.h"
#include "NoteFixtures.h"
#include "RozFixtures.h"
#include "Score/Clef.h"
#include "Score/Note.h"
#include "Score/Stem.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qv;
using namespace qv::test;

namespace {

// On a bass clef: middle C, and F below it.
constexpr int kBassMiddleC = 32778;
constexpr int kBassF3 = 32774;

void SetClef(ScoreGrid& grid, CMeasure* pMeasure, int nType)
{
    grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CClefChunk* pClef = grid.Transaction()->InsertClef(pMeasure, 0, grid.NewId());
    pClef->SetTypeUndoable(grid.Transaction(), nType);
    grid.Transaction()->End();
}

std::vector<CVisitingVe*> Visitors(const CMeasure* pMeasure)
{
    std::vector<CVisitingVe*> visitors;
    for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
        if (pChunk->GetTag() == TAG_VISITING_EVENT)
            visitors.push_back(static_cast<CVisitingVe*>(pChunk));
    }
    return visitors;
}

Bytes Saved(CScore* pScore)
{
    CRozWriter writer;
    EXPECT_TRUE(pScore->Write(&writer, false));
    return WrittenBytes(writer);
}

// Treble above, bass below.
class VisitingEventTest : public ::testing::Test {
protected:
    VisitingEventTest()
        : m_grid(2, 1)
    {
        SetClef(m_grid, Upper(), CClefChunk::TYPE_TREBLE);
        SetClef(m_grid, Lower(), CClefChunk::TYPE_BASS);
    }
    CMeasure* Upper() const { return m_grid.Measure(0, 0); }
    CMeasure* Lower() const { return m_grid.Measure(1, 0); }

    ScoreGrid m_grid;
};

} // namespace

TEST_F(VisitingEventTest, ANoteOnTheStaffBelowSoundsByThatStaffsClefAndContext)
{
    CNoteChunk* pOwnLower = AddNote(m_grid, Lower(), 500, PITCH_WORD_OWN_STAFF | kBassF3, ACCIDENTAL_NONE);
    CNoteChunk* pLaterLower = AddNote(m_grid, Lower(), 3000, PITCH_WORD_OWN_STAFF | kBassF3, ACCIDENTAL_NONE);
    CNoteChunk* pMiddleC = AddNote(m_grid, Upper(), 1000, PITCH_WORD_STAFF_BELOW | kBassMiddleC, ACCIDENTAL_NONE);
    CStemChunk* pChord = static_cast<CStemChunk*>(pMiddleC->GetStem());
    auto* pSharpF = new CNoteChunk(m_grid.NewId(), PITCH_WORD_STAFF_BELOW | kBassF3, ACCIDENTAL_SHARP);
    pChord->AddNote(pSharpF);
    const Bytes before = Saved(m_grid.Score());

    // The bass clef of the staff below, not the treble clef of the chord's own.
    EXPECT_EQ(pMiddleC->GetSoundingPitch(false), 60);
    EXPECT_EQ(pSharpF->GetSoundingPitch(false), 54);
    const std::vector<CVisitingVe*> visitors = Visitors(Lower());
    ASSERT_EQ(visitors.size(), 1u);
    CVisitingVe* pVisiting = visitors[0];
    CVerticalEventChunk* pEvent = pMiddleC->GetVerticalEvent();
    EXPECT_EQ(pVisiting->GetOwner(), pEvent);
    EXPECT_EQ(pVisiting->GetPosition(), 1000);
    EXPECT_EQ(pEvent->GetVisitingEvent(PITCH_WORD_STAFF_BELOW), pVisiting);
    EXPECT_EQ(pEvent->GetVisitingEvent(PITCH_WORD_STAFF_ABOVE), nullptr);
    EXPECT_EQ(pEvent->GetClefForStaff(PITCH_WORD_STAFF_BELOW)->GetType(), CClefChunk::TYPE_BASS);

    // The sharp holds on the lower staff after the chord, not before it,
    // and leaves the chord's own staff alone.
    EXPECT_EQ(pOwnLower->GetSoundingPitch(false), 53);
    EXPECT_EQ(pLaterLower->GetSoundingPitch(false), 54);
    EXPECT_EQ(pEvent->GetContextAfter(), AccidentalContext {});
    // F3: MIDI octave 4, step F.
    EXPECT_EQ(pVisiting->GetContextAfter()[4][3], 1);
    EXPECT_EQ(pVisiting->GetContextBefore()[4][3], 0);

    // Visiting events are never stored.
    EXPECT_EQ(Saved(m_grid.Score()), before);
    EXPECT_FALSE(Lower()->IsEmpty());
}

TEST_F(VisitingEventTest, TheVisitingEventFollowsItsOwnerAndLeavesWithIt)
{
    CNoteChunk* pNote = AddNote(m_grid, Upper(), 1000, PITCH_WORD_STAFF_BELOW | kBassF3, ACCIDENTAL_SHARP);
    CNoteChunk* pLower = AddNote(m_grid, Lower(), 2000, PITCH_WORD_OWN_STAFF | kBassF3, ACCIDENTAL_NONE);
    CVerticalEventChunk* pEvent = pNote->GetVerticalEvent();
    ASSERT_NE(pEvent->EnsureVisitingEvent(PITCH_WORD_STAFF_BELOW), nullptr);
    EXPECT_EQ(pLower->GetSoundingPitch(false), 54);

    // Moved past the lower note, the sharp no longer reaches it; undo
    // brings both back.
    CTransaction* pT = m_grid.Transaction();
    pT->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pEvent->SetPositionUndoable(pT, 3000);
    pT->End();
    ASSERT_EQ(Visitors(Lower()).size(), 1u);
    EXPECT_EQ(Visitors(Lower())[0]->GetPosition(), 3000);
    EXPECT_EQ(pLower->GetSoundingPitch(false), 53);
    m_grid.History().Undo();
    EXPECT_EQ(Visitors(Lower())[0]->GetPosition(), 1000);
    EXPECT_EQ(pLower->GetSoundingPitch(false), 54);

    // Deleting the event takes its visiting event away; undo brings the
    // chord back and a lookup makes a new one.
    const DWORD eventId = pEvent->GetId();
    pT->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pEvent->DeleteUndoable(pT);
    pT->End();
    EXPECT_TRUE(Visitors(Lower()).empty());
    EXPECT_EQ(pLower->GetSoundingPitch(false), 53);
    m_grid.History().Undo();
    auto* pBack = static_cast<CVerticalEventChunk*>(Upper()->FindChunkById(eventId));
    ASSERT_NE(pBack, nullptr);
    CNoteChunk* pNoteBack = static_cast<CNoteChunk*>(pBack->GetVoiceChunk(0)->GetFirstNote());
    EXPECT_EQ(pNoteBack->GetSoundingPitch(false), 54);
    EXPECT_EQ(Visitors(Lower()).size(), 1u);
    EXPECT_EQ(pLower->GetSoundingPitch(false), 54);

    // A visiting event deleted on its own lets its owner go; the next
    // lookup makes another.
    Visitors(Lower())[0]->DeleteUndoable(pT);
    EXPECT_EQ(pBack->GetVisitingEvent(PITCH_WORD_STAFF_BELOW), nullptr);
    EXPECT_EQ(pNoteBack->GetSoundingPitch(false), 54);
    EXPECT_EQ(Visitors(Lower()).size(), 1u);
}

TEST_F(VisitingEventTest, WithoutANeighbouringStaffTheEventAnswersForItself)
{
    // The lower staff has none below it, the upper none above.
    CNoteChunk* pBelow = AddNote(m_grid, Lower(), 1000, PITCH_WORD_STAFF_BELOW | kBassMiddleC, ACCIDENTAL_NONE);
    CNoteChunk* pAbove = AddNote(m_grid, Upper(), 1000, PITCH_WORD_STAFF_ABOVE | 32768, ACCIDENTAL_NONE);
    CVerticalEventChunk* pEvent = pBelow->GetVerticalEvent();
    const DWORD counter = *m_grid.Score()->GetIdCounter();
    EXPECT_EQ(pEvent->GetContextTable(PITCH_WORD_STAFF_BELOW), &pEvent->GetContextAfter());
    EXPECT_EQ(pEvent->GetClefForStaff(PITCH_WORD_STAFF_BELOW), pEvent->GetClef());
    EXPECT_EQ(pEvent->EnsureVisitingEvent(PITCH_WORD_STAFF_BELOW), nullptr);
    EXPECT_EQ(pEvent->EnsureVisitingEvent(PITCH_WORD_OWN_STAFF), nullptr);
    EXPECT_EQ(pBelow->GetSoundingPitch(false), 60);
    // The treble clef's bottom line: E4.
    EXPECT_EQ(pAbove->GetSoundingPitch(false), 64);
    EXPECT_EQ(*m_grid.Score()->GetIdCounter(), counter);
    EXPECT_TRUE(Visitors(Upper()).empty());
}

TEST_F(VisitingEventTest, ANoteOnTheStaffAboveVisitsIt)
{
    CNoteChunk* pNote = AddNote(m_grid, Lower(), 1000, PITCH_WORD_STAFF_ABOVE | 32768, ACCIDENTAL_FLAT);
    EXPECT_EQ(pNote->GetSoundingPitch(false), 63);
    ASSERT_EQ(Visitors(Upper()).size(), 1u);
    EXPECT_EQ(Visitors(Upper())[0]->GetStaffSelector(), PITCH_WORD_STAFF_ABOVE);
    CNoteChunk* pUpper = AddNote(m_grid, Upper(), 2000, PITCH_WORD_OWN_STAFF | 32768, ACCIDENTAL_NONE);
    EXPECT_EQ(pUpper->GetSoundingPitch(false), 63);
}
