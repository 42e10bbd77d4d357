// Duration chunks: lengths in ticks, voice slots of vertical events.
#include "Ids/StringIds.h"
#include "Score/DurationChunk.h"
#include "Score/Rest.h"
#include "Score/Tuplet.h"
#include "Score/VerticalEvent.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace qv;
using namespace qv::test;

TEST(DurationChunkTest, TicksOfCodesDotsAndTuplets)
{
    struct Tuplet {
        int actual, normal;
    };
    struct Case {
        int code, dots;
        std::vector<Tuplet> tuplets;
        int ticks;
        int divisions;
    };
    const Case cases[] = {
        {1, 0, {}, 344064, 1},
        {4, 0, {}, 43008, 1},
        {9, 0, {}, 1344, 32},
        {4, 2, {}, 43008 + 21504 + 10752, 4},
        {5, 1, {{3, 2}}, 21504, 12},            // a dotted eighth in a triplet
        {6, 0, {{5, 4}, {3, 2}}, 5734, 60},    // 10752 * 4 / 5 = 8601, then * 2 / 3
        {6, 2, {{3, 2}}, (10752 + 5376 + 2688) * 2 / 3, 48},
        // Codes a damaged file may hold: the shift is taken modulo 32.
        {0, 0, {}, 0, 1},
        {0, 3, {}, 0, 8},
        {33, 0, {}, 344064, 1 << 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " dots " << c.dots);
        CRestChunk rest(1, c.code, c.dots);
        std::vector<std::unique_ptr<CTupletChunkData>> tuplets;
        for (const Tuplet& t : c.tuplets) {
            tuplets.push_back(std::make_unique<CTupletChunkData>(2));
            ASSERT_TRUE(tuplets.back()->SetRatio(t.actual, t.normal, CString()));
            rest.AddTuplet(tuplets.back().get());
        }
        EXPECT_EQ(rest.GetTicks(true), c.ticks);
        EXPECT_EQ(rest.GetTicks(false), c.ticks);
        if (c.code == 33)
            continue; // the divisions of a code past 9 only need to stay defined
        EXPECT_EQ(rest.GetDivisionsNeeded(), c.divisions);
        if (c.tuplets.empty()) {
            EXPECT_EQ(DurationTicks(c.code, c.dots), c.ticks);
        }
    }
    // A tuplet that goes first leaves the chunk's list.
    CRestChunk rest(1, 5, 0);
    {
        CTupletChunkData triplet(2);
        rest.AddTuplet(&triplet);
        EXPECT_EQ(rest.GetTicks(true), 14336);
    }
    EXPECT_TRUE(rest.GetTuplets().empty());
    EXPECT_EQ(rest.GetTicks(true), 21504);
}

TEST(DurationChunkTest, VoiceSlotsOfAnEvent)
{
    ScoreGrid grid(1, 1);
    CVerticalEventChunk* pEvent = grid.InsertEvent(grid.Measure(0, 0), 0);
    auto rest = [&](int voice) {
        auto* pRest = new CRestChunk(grid.NewId(), 4, 0);
        pRest->SetVoice(voice);
        return pRest;
    };
    CRestChunk* pFirst = rest(0);
    CRestChunk* pThird = rest(2);
    ASSERT_TRUE(pFirst->SetVerticalEvent(pEvent));
    ASSERT_TRUE(pThird->SetVerticalEvent(pEvent));
    // Slot -1: the lowest free slot, reported back.
    CRestChunk* pSecond = rest(-1);
    ASSERT_TRUE(pSecond->SetVerticalEvent(pEvent));
    EXPECT_EQ(pSecond->GetVoice(), 1);
    EXPECT_EQ(pEvent->GetVoiceChunk(1), pSecond);
    // An occupied slot refuses the chunk, which stays detached.
    std::unique_ptr<CRestChunk> pRefused(rest(2));
    int slot = 2;
    EXPECT_FALSE(pEvent->AddDurationChunk(pRefused.get(), &slot));
    EXPECT_EQ(pRefused->GetVerticalEvent(), nullptr);
    EXPECT_EQ(pEvent->GetVoiceChunk(2), pThird);
    // Moving voice 1 to slot 0 exchanges the two voices.
    EXPECT_TRUE(pEvent->MoveVoice(pSecond, 0, 1));
    EXPECT_EQ(pEvent->GetVoiceChunk(0), pSecond);
    EXPECT_EQ(pEvent->GetVoiceChunk(1), pFirst);
    EXPECT_EQ(pSecond->GetVoice(), 0);
    EXPECT_EQ(pFirst->GetVoice(), 1);
    // The layer follows the first voice a chunk was given.
    EXPECT_EQ(pThird->GetLayer(), 3);
    // Detaching empties the slot.
    pThird->Detach(true);
    EXPECT_EQ(pEvent->GetVoiceChunk(2), nullptr);
    EXPECT_EQ(pEvent->FindFreeVoice(), 2);
    EXPECT_FALSE(pEvent->IsVoiceFree(4));
}

TEST(DurationChunkTest, VoiceAndDotSettersWithAndWithoutHistory)
{
    ScoreGrid grid(1, 1);
    CTransaction* pTransaction = grid.Transaction();
    CVerticalEventChunk* pEvent = grid.InsertEvent(grid.Measure(0, 0), 0);
    auto* pRest = new CRestChunk(grid.NewId(), 4, 0);
    pRest->SetVoice(0);
    ASSERT_TRUE(pRest->SetVerticalEvent(pEvent));
    pRest->SetPermanentVoice(0);
    const int steps = grid.History().GetStepCount();

    // The voice it already has, also as its permanent voice: nothing recorded.
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pRest->SetVoiceUndoable(pTransaction, 0);
    pTransaction->End();
    EXPECT_EQ(grid.History().GetStepCount(), steps);

    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pRest->SetVoiceUndoable(pTransaction, 3);
    pRest->SetDotsUndoable(pTransaction, 9, false); // clamped to 6
    pTransaction->End();
    EXPECT_EQ(pEvent->GetVoiceChunk(3), pRest);
    EXPECT_EQ(pRest->GetDots(), 6);
    ASSERT_TRUE(grid.History().Undo());
    EXPECT_EQ(pEvent->GetVoiceChunk(0), pRest);
    EXPECT_EQ(pRest->GetVoice(), 0);
    EXPECT_EQ(pRest->GetDots(), 0);
    ASSERT_TRUE(grid.History().Redo());
    EXPECT_EQ(pRest->GetVoice(), 3);

    // Without a transaction the change is made at once.
    pRest->SetDotsUndoable(nullptr, -1, true);
    EXPECT_EQ(pRest->GetDots(), 5);
    pRest->SetVoiceUndoable(nullptr, 1);
    EXPECT_EQ(pEvent->GetVoiceChunk(1), pRest);
    EXPECT_EQ(grid.History().GetStepCount(), steps + 1);
}

TEST(DurationChunkTest, MovingToAnotherEventAndOtherAtomsAreUndone)
{
    ScoreGrid grid(1, 1);
    CTransaction* pTransaction = grid.Transaction();
    CVerticalEventChunk* pFrom = grid.InsertEvent(grid.Measure(0, 0), 0);
    CVerticalEventChunk* pTo = grid.InsertEvent(grid.Measure(0, 0), 16384);
    auto* pRest = new CRestChunk(grid.NewId(), 4, 0);
    pRest->SetVoice(2);
    ASSERT_TRUE(pRest->SetVerticalEvent(pFrom));
    auto* pOccupant = new CRestChunk(grid.NewId(), 4, 0);
    pOccupant->SetVoice(0);
    ASSERT_TRUE(pOccupant->SetVerticalEvent(pTo));

    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pRest->ChangeVerticalEventUndoable(pTransaction, pTo);
    pRest->SetPermanentVoiceUndoable(pTransaction, 1);
    pRest->SetHiddenUndoable(pTransaction, true);
    pRest->SetFermataUndoable(pTransaction, 0x1FF); // kept as a signed byte
    pTransaction->End();
    EXPECT_EQ(pTo->GetVoiceChunk(1), pRest); // the lowest free slot
    EXPECT_EQ(pFrom->CountVoiceChunks(), 0);
    EXPECT_EQ(pRest->GetPermanentVoice(), 1);
    EXPECT_TRUE(pRest->IsHidden());
    EXPECT_EQ(pRest->GetFermata(), -1);

    ASSERT_TRUE(grid.History().Undo());
    EXPECT_EQ(pFrom->GetVoiceChunk(2), pRest);
    EXPECT_EQ(pTo->CountVoiceChunks(), 1);
    EXPECT_EQ(pRest->GetPermanentVoice(), -1);
    EXPECT_FALSE(pRest->IsHidden());
    EXPECT_EQ(pRest->GetFermata(), 0);
    ASSERT_TRUE(grid.History().Redo());
    EXPECT_EQ(pTo->GetVoiceChunk(1), pRest);

    // Setters without a direct path do nothing without an open step.
    pRest->SetDurationCodeUndoable(pTransaction, 2);
    pRest->ClearPermanentVoiceUndoable(pTransaction);
    EXPECT_EQ(pRest->GetDurationCode(), 4);
    EXPECT_EQ(pRest->GetPermanentVoice(), 1);

    // A chunk without a layer takes its new voice's layer when it moves;
    // undo gives it back without one, and redo gives the voice's again.
    ASSERT_TRUE(grid.History().Undo());
    pRest->SetParam(CDurationChunk::PARAM_LAYER, 0);
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pRest->ChangeVerticalEventUndoable(pTransaction, pTo);
    pTransaction->End();
    EXPECT_EQ(pRest->GetLayer(), 2);
    ASSERT_TRUE(grid.History().Undo());
    EXPECT_EQ(pFrom->GetVoiceChunk(2), pRest);
    EXPECT_EQ(pRest->GetLayer(), 0);
    ASSERT_TRUE(grid.History().Redo());
    EXPECT_EQ(pRest->GetLayer(), 2);
}
