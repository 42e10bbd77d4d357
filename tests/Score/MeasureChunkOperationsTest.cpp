// The atoms of measure chunks: deletion and re-creation under the same id,
// moves that merge, moves between measures, and refusals.
#include "Ids/StringIds.h"
#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "Score/MeasureChunk.h"
#include "Score/Operations/MultiOperation.h"
#include "Score/Operations/OpMeasureChunk.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/TempoMark.h"
#include "Score/VerticalEvent.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// Exercises the undoable changes of chunks in the three successive measures of one staff. Changes
// made between Begin and End of the grid's transaction form one history step, which the tests then
// undo and redo. A deleted chunk comes back under its old id, so after an undo or redo the tests
// look it up by id instead of keeping the pointer. Beyond the chunk's own values they check what
// depends on it: the order within the measure, and the clef or key in force in later measures.
class MeasureChunkOperationsTest : public ::testing::Test {
protected:
    MeasureChunkOperationsTest()
        : m_grid(1, 3)
    {
    }
    CTransaction* T() { return m_grid.Transaction(); }
    CMeasure* M(int nSystem) { return m_grid.Measure(0, nSystem); }
    // Inserts the mark in a closed step of its own, so every call adds one step to the history.
    // Tests that count steps take their count after calling it.
    CTempoMarkChunk* Mark(int nSystem, int x)
    {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CTempoMarkChunk* pMark = T()->InsertTempoMark(M(nSystem), x, T()->NewObjectId());
        T()->End();
        return pMark;
    }

    ScoreGrid m_grid;
};

} // namespace

TEST_F(MeasureChunkOperationsTest, DeletedChunkComesBackWithItsPitchAndHiddenFlag)
{
    CTempoMarkChunk* pMark = Mark(1, 3000);
    ASSERT_NE(pMark, nullptr);
    const DWORD id = pMark->GetId();
    // Pitch and visibility change in a separate step from the deletion, so the first undo must
    // restore the changed values, and only the next one goes back to the defaults.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pMark->SetPitchPosUndoable(T(), 0x08801400);
    pMark->SetHiddenUndoable(T(), true);
    T()->End();

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_TRUE(pMark->DeleteUndoable(T()));
    T()->End();
    EXPECT_EQ(M(1)->FindChunkById(id), nullptr);

    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = dynamic_cast<CTempoMarkChunk*>(M(1)->FindChunkById(id));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetPosition(), 3000);
    EXPECT_EQ(pBack->GetPitchPos(), 0x08801400);
    EXPECT_TRUE(pBack->IsHidden());
    // The chunk has to be tied to its measure again, not merely listed in it.
    EXPECT_EQ(pBack->GetMeasure(), M(1));

    ASSERT_TRUE(m_grid.History().Redo());
    EXPECT_EQ(M(1)->FindChunkById(id), nullptr);
    // Undoing both steps reaches the chunk by id through the re-created one.
    ASSERT_TRUE(m_grid.History().Undo());
    ASSERT_TRUE(m_grid.History().Undo());
    // The redo removed the chunk found earlier and the undo made another, so the pointer has to be
    // fetched afresh.
    pBack = dynamic_cast<CTempoMarkChunk*>(M(1)->FindChunkById(id));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetPitchPos(), int(CTempoMarkChunk::kDefaultPitchPos));
    EXPECT_FALSE(pBack->IsHidden());
}

TEST_F(MeasureChunkOperationsTest, WithoutHistoryTheChunkGoesAtOnce)
{
    CTransaction builder(nullptr, nullptr, nullptr);
    // This transaction has no history to write to, and is told directly which score it works on.
    builder.SetScoreOverride(m_grid.Score());
    // No Begin is needed here, whereas the grid's own transaction refuses an insertion without an
    // open step.
    CVerticalEventChunk* pEvent = builder.InsertVerticalEvent(M(0), 100);
    ASSERT_NE(pEvent, nullptr);
    EXPECT_FALSE(builder.IsOpen());
    EXPECT_TRUE(pEvent->DeleteUndoable(&builder));
    EXPECT_TRUE(M(0)->GetChunks().empty());
    EXPECT_EQ(m_grid.History().GetStepCount(), 0);
}

TEST_F(MeasureChunkOperationsTest, DraggingThroughSeveralPlacesIsOneStep)
{
    CTempoMarkChunk* pMark = Mark(1, 1000);
    CTempoMarkChunk* pOther = Mark(1, 5000);
    const int steps = m_grid.History().GetStepCount();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // The three moves merge into one atom that leads from 1000 to 4000, so the undo goes straight
    // back to 1000 without passing 2000 or 3000.
    for (int x : {2000, 3000, 4000})
        pMark->SetPositionUndoable(T(), x);
    pOther->SetPositionUndoable(T(), 6000);
    T()->End();
    ASSERT_EQ(m_grid.History().GetStepCount(), steps + 1);
    // The moves of one chunk merged; the other chunk's move did not join them.
    EXPECT_EQ(m_grid.History().GetCurrentOperation()->GetAtomCount(), 2);
    // The measure keeps its chunks in order of position: the first mark is now at 4000 and the
    // other at 6000, so the other stays last.
    EXPECT_EQ(M(1)->GetChunks().back(), pOther);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pMark->GetPosition(), 1000);
    EXPECT_EQ(pOther->GetPosition(), 5000);
}

TEST_F(MeasureChunkOperationsTest, AnAtomWithoutAnOpenStepChangesNothing)
{
    CTempoMarkChunk* pMark = Mark(1, 1000);
    pMark->SetPositionUndoable(T(), 2000);
    pMark->SetPitchPosUndoable(T(), 0x08801000);
    pMark->SetMeasureUndoable(T(), M(2));
    EXPECT_EQ(pMark->GetPosition(), 1000);
    EXPECT_EQ(pMark->GetPitchPos(), int(CTempoMarkChunk::kDefaultPitchPos));
    EXPECT_EQ(pMark->GetMeasure(), M(1));
    // An insertion without an open step returns null, so a caller that has not called Begin cannot
    // use the result unchecked.
    EXPECT_EQ(T()->InsertVerticalEvent(M(1), 10), nullptr);
}

TEST_F(MeasureChunkOperationsTest, DraggingAFreeSymbolCrossesOneMeasureAtMost)
{
    CStaffLine line;
    // The order of this list tells the drag which measures come before and after, and where the
    // line ends.
    line.m_measures = {M(0), M(1), M(2)};
    struct Case {
        int system;
        // The drag target counted from the left edge of the mark's own measure, which is 32768
        // wide. It may be negative or beyond that width.
        int lineX;
        int expectedSystem;
        int expectedX;
    };
    // From measure 1, -49152 goes back one measure, and the position is the remainder brought into
    // range: -49152 + 2 * 32768 = 16384. To the right, 40000 - 32768 = 7232 in measure 2. At
    // either end of the line the mark stays in its measure and keeps the raw value.
    const Case cases[] = {
        {1, -49152, 0, 16384},   // 1.5 widths left: one measure back, at d mod 32768
        {1, 40000, 2, 7232},     // right into the next measure
        {0, -5000, 0, -5000},    // left of the line's first measure: stays negative
        {2, 40000, 2, 40000},    // right of its last measure: stays above 32768
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineX);
        // Each case drags a new mark that starts at 100, so no case depends on where an earlier
        // one ended.
        CTempoMarkChunk* pMark = Mark(c.system, 100);
        CDrawnItem item;
        item.owner = &line;
        item.handleKind = HANDLE_MOVE_FREE;
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        pMark->DragTo(&item, c.lineX, 0x08800800, T());
        T()->End();
        EXPECT_EQ(pMark->GetMeasure(), M(c.expectedSystem));
        EXPECT_EQ(pMark->GetPosition(), c.expectedX);
        // The pitch is taken over as given, whichever measure the mark lands in.
        EXPECT_EQ(pMark->GetPitchPos(), 0x08800800);
    }
    // Without the line's bounds, a measure with no neighbour clamps.
    CTempoMarkChunk* pMark = Mark(0, 100);
    // This item gets no owner, so the drag knows no line bounds. The same -5000 that stayed
    // negative above becomes 0 here.
    CDrawnItem item;
    item.handleKind = HANDLE_MOVE_FREE;
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pMark->DragTo(&item, -5000, 0x08800800, T());
    T()->End();
    EXPECT_EQ(pMark->GetPosition(), 0);
}

TEST_F(MeasureChunkOperationsTest, MovingToAnotherMeasureIsUndone)
{
    CTempoMarkChunk* pMark = Mark(0, 1000);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // The call changes measure and position together, and one undo has to bring back both.
    pMark->MoveToMeasureUndoable(T(), M(2), 500);
    T()->End();
    EXPECT_EQ(pMark->GetMeasure(), M(2));
    EXPECT_EQ(M(2)->GetChunks().size(), 1u);
    // The mark must leave the list of its old measure as well as enter the new one, or it would be
    // found in both.
    EXPECT_TRUE(M(0)->GetChunks().empty());
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pMark->GetMeasure(), M(0));
    EXPECT_EQ(pMark->GetPosition(), 1000);
    EXPECT_TRUE(M(2)->GetChunks().empty());
    ASSERT_TRUE(m_grid.History().Redo());
    EXPECT_EQ(pMark->GetMeasure(), M(2));
    EXPECT_EQ(pMark->GetPosition(), 500);
}

TEST_F(MeasureChunkOperationsTest, InsertionRefusesKindsOfOtherAtomsAndMissingTargets)
{
    // A clef is a real kind, but this atom does not create it; clefs go in through InsertClef. An
    // unknown tag and a missing measure are refused as well, and none of the three may leave a
    // chunk behind.
    EXPECT_FALSE(COpMeasureChunkIns::CreateChunk(MakeTag("clef"), 900, M(0), 0, 0));
    EXPECT_FALSE(COpMeasureChunkIns::CreateChunk(MakeTag("zzzz"), 900, M(0), 0, 0));
    EXPECT_FALSE(COpMeasureChunkIns::CreateChunk(TAG_VERTICAL_EVENT, 900, nullptr, 0, 0));
    EXPECT_TRUE(M(0)->GetChunks().empty());
    // A deletion whose chunk is gone when it is applied again fails and changes nothing.
    CTempoMarkChunk* pMark = Mark(0, 10);
    // The atom is built by hand and belongs to no step, so it has to be given the score in which
    // it looks for its chunk.
    COpMeasureChunkDel deletion(pMark);
    deletion.AttachDocument(nullptr);
    deletion.SetScore(m_grid.Score());
    M(0)->RemoveChunk(pMark, true, nullptr);
    // Makes the atom look the chunk up again instead of using the pointer it was built from. The
    // chunk has left the measure by then, so Apply returns false.
    deletion.ResetTarget();
    EXPECT_FALSE(deletion.Apply());
}

TEST_F(MeasureChunkOperationsTest, UndoingAClefDeletionRestoresTypeVisibilityAndTuning)
{
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // Insertion and settings share one step, but the deletion below is another. Undoing that
    // deletion alone must therefore bring back type, tuning and visibility.
    CClefChunk* pClef = T()->InsertClef(M(1), 0, T()->NewObjectId());
    ASSERT_NE(pClef, nullptr);
    pClef->SetTypeUndoable(T(), CClefChunk::TYPE_TABLATURE);
    pClef->SetTabStringPitchUndoable(T(), 1, 47);
    pClef->SetHiddenUndoable(T(), true);
    T()->End();
    const DWORD id = pClef->GetId();
    // The clef governs its measure and the next; the first has none.
    EXPECT_EQ(M(1)->GetStartClef(), pClef);
    EXPECT_EQ(M(2)->GetStartClef(), pClef);
    EXPECT_EQ(M(0)->GetStartClef(), nullptr);

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_TRUE(pClef->DeleteUndoable(T()));
    T()->End();
    EXPECT_EQ(M(1)->FindChunkById(id), nullptr);
    // Measure 2 has no clef of its own and measure 0 has none to pass on, so nothing is left in
    // force.
    EXPECT_EQ(M(2)->GetStartClef(), nullptr);

    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = dynamic_cast<CClefChunk*>(M(1)->FindChunkById(id));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetType(), CClefChunk::TYPE_TABLATURE);
    EXPECT_TRUE(pBack->IsHidden());
    // String 0 was stored with its default when string 1 was set; string 2
    // was never stored and keeps the default tuning of a five-line staff.
    EXPECT_EQ(pBack->GetTabStringPitches(), (std::vector<int>{40, 47}));
    EXPECT_EQ(pBack->GetTabStringPitch(2), 50);
    // Later measures must refer to the re-created clef, not to the one that was deleted.
    EXPECT_EQ(M(2)->GetStartClef(), pBack);

    // Without a transaction the clef goes at once.
    EXPECT_TRUE(pBack->DeleteUndoable(nullptr));
    EXPECT_EQ(M(2)->GetStartClef(), nullptr);
}

TEST_F(MeasureChunkOperationsTest, KeySignaturesGovernTheirRunAndComeBackOnUndo)
{
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // The id comes first and the measure second, the other way round from InsertClef.
    CKeySignatureChunk* pFirst = T()->InsertKeySignature(T()->NewObjectId(), M(0));
    ASSERT_NE(pFirst, nullptr);
    pFirst->ChangeUndoable(T(), 2, CKeySignatureChunk::KIND_SHARPS, false);
    T()->End();
    // The key runs along the staff.
    EXPECT_EQ(M(2)->GetKeySignature(), pFirst);
    // A measure can be under a key that an earlier measure owns. GetKeySignature gives the key in
    // force, OwnsKeySignature tells whether it starts here.
    EXPECT_FALSE(M(2)->OwnsKeySignature());

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CKeySignatureChunk* pSecond = T()->InsertKeySignature(T()->NewObjectId(), M(1));
    // One flat is given as a count and a kind, and reads back as -1 from GetFifths.
    pSecond->ChangeUndoable(T(), 1, CKeySignatureChunk::KIND_FLATS, true);
    pSecond->SetHiddenUndoable(T(), true);
    T()->End();
    const DWORD id = pSecond->GetId();
    // The second key takes over from its own measure onwards, so measure 2 changes although
    // nothing was inserted there. The two keys are also linked to each other in both directions.
    EXPECT_EQ(M(2)->GetKeySignature(), pSecond);
    EXPECT_EQ(pFirst->GetNext(), pSecond);
    EXPECT_EQ(pSecond->GetPrevious(), pFirst);

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_TRUE(pSecond->DeleteUndoable(T()));
    T()->End();
    // With the second key gone, the first runs on through measures 1 and 2, and its link to a next
    // key must be cleared.
    EXPECT_EQ(M(1)->GetKeySignature(), pFirst);
    EXPECT_EQ(M(2)->GetKeySignature(), pFirst);
    EXPECT_EQ(pFirst->GetNext(), nullptr);

    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = M(1)->GetKeySignature();
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetId(), id);
    EXPECT_EQ(pBack->GetFifths(), -1);
    EXPECT_TRUE(pBack->GetShowCourtesy());
    EXPECT_TRUE(pBack->IsHidden());
    EXPECT_EQ(M(2)->GetKeySignature(), pBack);
    // The restored key governs from measure 1 only, so the one before it stays with the first.
    EXPECT_EQ(M(0)->GetKeySignature(), pFirst);
    // A measure owns one key signature at most.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // The insertion returns the key already there and not a new one, so the id passed in need not
    // be the id of the result.
    EXPECT_EQ(T()->InsertKeySignature(T()->NewObjectId(), M(1)), pBack);
    T()->End();
}

TEST_F(MeasureChunkOperationsTest, DraggingAlongTheMeasureAndTheLyricLine)
{
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CClefChunk* pMark = T()->InsertClef(M(1), 100, T()->NewObjectId());
    T()->End();
    CStaffLine line;
    // Measure 2 follows on this line, so the clamp below does not come from a missing neighbour:
    // this handle keeps the chunk in its measure, where the free one would cross over.
    line.m_measures = {M(1), M(2)};
    CDrawnItem item;
    item.owner = &line;
    item.handleKind = HANDLE_MOVE_X;
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pMark->DragTo(&item, 50000, 0, T()); // clamped to the measure's right edge
    T()->End();
    EXPECT_EQ(pMark->GetPosition(), 32768);
    EXPECT_EQ(pMark->GetMeasure(), M(1));

    // With this handle the drag changes the lyric position of the chunk's measure instead of
    // moving the chunk.
    item.handleKind = HANDLE_LYRIC_LINE;
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pMark->DragTo(&item, 0, 0x087FF000, T());
    T()->End();
    EXPECT_EQ(M(1)->GetLyricsPos(), 0x087FF000);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(M(1)->GetLyricsPos(), CMeasure::kDefaultLyricsPos);
}

// Chunks at one x keep their order through a deletion and its undo, however
// many go in the step: their order decides the clef in force and the times
// of the events.
TEST_F(MeasureChunkOperationsTest, UndoneDeletionsKeepTheOrderOfChunksAtOneX)
{
    CClefChunk* pClef = m_grid.InsertClef(M(1), 0, CClefChunk::TYPE_BASS);
    ASSERT_NE(pClef, nullptr);
    const DWORD clefId = pClef->GetId();
    for (int i = 0; i < 3; ++i) {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CVerticalEventChunk* pEvent = T()->InsertVerticalEvent(M(1), 0);
        ASSERT_NE(pEvent, nullptr);
        // Each rest gets a different last argument, 4, 5 and 6, so the three events are not
        // interchangeable.
        ASSERT_NE(T()->InsertRest(pEvent, 0, 4 + i), nullptr);
        T()->End();
    }
    Mark(1, 0);
    // Pairs each id with the event's time, or -1 for chunks that are not events, so a wrong order
    // and a wrong time both show up.
    const auto Order = [this] {
        std::vector<std::pair<DWORD, int>> order; // ids with the events' times
        for (const CMeasureChunk* pChunk : M(1)->GetChunks()) {
            const auto* pEvent = dynamic_cast<const CVerticalEventChunk*>(pChunk);
            order.emplace_back(pChunk->GetId(), pEvent != nullptr ? pEvent->GetEventTime() : -1);
        }
        return order;
    };
    const auto before = Order();
    // One clef, three events and one tempo mark, all at x 0, where position alone cannot tell
    // their order.
    ASSERT_EQ(before.size(), 5u);

    // The whole contents, first to last, and each chunk by itself.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // All five deletions fall into one step, so on undo each chunk must find its place while some
    // of its neighbours may still be missing.
    CSystemManager::DeleteMeasureContentsUndoable(M(1), T());
    T()->End();
    ASSERT_TRUE(M(1)->GetChunks().empty());
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(Order(), before);
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        // The chunk is taken from the list anew in each round, because the undo before it has
        // re-created chunks and older pointers no longer hold.
        CSystemManager::DeleteChunkUndoable(M(1)->GetChunks()[i], T());
        T()->End();
        ASSERT_TRUE(m_grid.History().Undo());
        EXPECT_EQ(Order(), before);
    }
    ASSERT_NE(M(1)->GetClefAt(0), nullptr);
    // The clef in force at x 0 must be the one inserted at the start, known by its id since the
    // object itself has been replaced.
    EXPECT_EQ(M(1)->GetClefAt(0)->GetId(), clefId);
}
