// The voice order proposed for a time point, and the measure's voice
// normalisation that applies it along the staff.
#include "Ids/StringIds.h"
#include "Score/Stem.h"
#include "Score/VoicesStruct.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qv;
using namespace qv::test;

namespace {

constexpr DWORD kLow = 0x88000;
constexpr DWORD kHigh = 0x88008;

using Order = CVoicesStruct::Order;

class VoicesStructTest : public ::testing::Test {
protected:
    VoicesStructTest()
        : m_grid(1, 2)
    {
    }
    CMeasure* M(int nSystem = 0) { return m_grid.Measure(0, nSystem); }
    CTransaction* T() { return m_grid.Transaction(); }
    // An event whose slots hold quarter chords of one note each (0: empty).
    CVerticalEventChunk* Event(int x, const std::vector<DWORD>& words, CMeasure* pMeasure = nullptr)
    {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CVerticalEventChunk* pEvent = T()->InsertVerticalEvent(pMeasure != nullptr ? pMeasure : M(), x);
        for (int slot = 0; slot < int(words.size()); ++slot) {
            if (words[size_t(slot)] != 0)
                T()->InsertNote(T()->InsertStem(pEvent, slot, 4), words[size_t(slot)]);
        }
        T()->End();
        return pEvent;
    }
    static Order Propose(const CVerticalEventChunk* pEvent)
    {
        Order order{-1, -1, -1, -1};
        EXPECT_TRUE(CVoicesStruct::ProposeOrder(pEvent, &order));
        return order;
    }
    static DWORD TopWord(const CVerticalEventChunk* pEvent, int nSlot)
    {
        const CDurationChunk* pVoice = pEvent->GetVoiceChunk(nSlot);
        return pVoice != nullptr ? pVoice->GetTopPitch() : 0;
    }

    ScoreGrid m_grid;
};

} // namespace

// At the start of a measure nothing is continued: fixed voices stay, the
// others go highest first, stem up first on equal height, empty slots last.
TEST_F(VoicesStructTest, TheFirstEventTakesTheDefaultOrder)
{
    EXPECT_EQ(Propose(Event(1000, {0, kLow, kHigh})), (Order{2, 1, 0, 3}));

    CVerticalEventChunk* pFixed = Event(5000, {kHigh, kLow, 0, kHigh + 2}, M(1));
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pFixed->GetVoiceChunk(0)->SetPermanentVoiceUndoable(T(), 0);
    T()->End();
    EXPECT_EQ(Propose(pFixed), (Order{0, 3, 1, 2}));
}

TEST_F(VoicesStructTest, ALaterEventContinuesTheVoicesBeforeIt)
{
    // Voice 0 low, voice 1 high: the next event keeps that, though its
    // own default would put the high chord first.
    Event(1000, {kLow, kHigh});
    CVerticalEventChunk* pSame = Event(9000, {kLow + 1, kHigh - 1});
    EXPECT_EQ(Propose(pSame), (Order{0, 1, 2, 3}));
    CVerticalEventChunk* pSwapped = Event(17000, {kHigh, kLow});
    EXPECT_EQ(Propose(pSwapped), (Order{1, 0, 2, 3}));
}

TEST_F(VoicesStructTest, AFixedVoiceIsNeverMoved)
{
    Event(1000, {kLow, kHigh});
    CVerticalEventChunk* pEvent = Event(9000, {kHigh, kLow});
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pEvent->GetVoiceChunk(0)->SetPermanentVoiceUndoable(T(), 0);
    T()->End();
    EXPECT_EQ(Propose(pEvent)[0], 0);
}

// The measure applies the proposals to every event, in one undo step with
// the caller's.
TEST_F(VoicesStructTest, TheMeasureNormalisesItsEventsAndUndoRestoresThem)
{
    CVerticalEventChunk* pFirst = Event(1000, {kLow, kHigh});
    CVerticalEventChunk* pSecond = Event(9000, {kHigh, kLow});
    CVerticalEventChunk* pNextBar = Event(1000, {kLow, kHigh}, M(1));
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    M()->NormalizeOwnVoicesUndoable(T());
    T()->End();
    // The first event takes the default order, the second follows it; the
    // next measure is left alone.
    EXPECT_EQ(TopWord(pFirst, 0), kHigh);
    EXPECT_EQ(TopWord(pSecond, 0), kHigh);
    EXPECT_EQ(pSecond->GetVoiceChunk(0)->GetVoice(), 0);
    EXPECT_EQ(TopWord(pNextBar, 0), kLow);

    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(TopWord(pFirst, 0), kLow);
    EXPECT_EQ(TopWord(pSecond, 0), kHigh);

    // The whole walk goes on to the end of the staff.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    M()->NormalizeVoicesUndoable(T(), false, false);
    T()->End();
    EXPECT_EQ(TopWord(pNextBar, 0), kHigh);
}
