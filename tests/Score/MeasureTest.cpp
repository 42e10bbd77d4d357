// Measures: the chunk list, the searches, time and x, the times of the
// vertical events.
#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/Rest.h"
#include "Score/TempoMark.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

class MeasureTest : public ::testing::Test {
protected:
    MeasureTest()
        : m_grid(2, 3)
        , m_pMeasure(m_grid.Measure(0, 1))
    {
    }
    // An event at x with a rest of the code in each given slot.
    CVerticalEventChunk* Event(int x, std::initializer_list<std::pair<int, int>> slotsAndCodes)
    {
        CVerticalEventChunk* pEvent = m_grid.InsertEvent(m_pMeasure, x);
        for (auto [slot, code] : slotsAndCodes) {
            auto* pRest = new CRestChunk(m_grid.NewId(), code, 0);
            pRest->SetVoice(slot);
            EXPECT_TRUE(pRest->SetVerticalEvent(pEvent));
        }
        return pEvent;
    }
    CTempoMarkChunk* Mark(int x)
    {
        auto* pMark = new CTempoMarkChunk(m_grid.NewId());
        pMark->SetPosition(x);
        pMark->SetMeasure(m_pMeasure);
        return pMark;
    }

    ScoreGrid m_grid;
    CMeasure* m_pMeasure;
};

} // namespace

TEST_F(MeasureTest, TimeOfAChunkIsInterpolatedBetweenTheEvents)
{
    // Half of an empty 4/4 measure is a half note, with the time signature
    // and without one.
    CTempoMarkChunk* pMark = Mark(16384);
    EXPECT_EQ(pMark->GetTime(), 86016);
    CTimeSignatureChunk fourFour(m_grid.NewId());
    fourFour.Set(4, 4, true);
    m_grid.System(1)->SetTimeSignature(&fourFour);
    EXPECT_EQ(pMark->GetTime(), 86016);
    m_grid.System(1)->SetTimeSignature(nullptr);
    // Between an event at 8192 (time 0) and the measure's end.
    Event(8192, {{0, 4}});
    EXPECT_EQ(pMark->GetTime(), (0x2A000 * (16384 - 8192)) / (32768 - 8192));
    // A chunk left of the measure counts from x 0; one without measure has time 0.
    pMark->SetPosition(-100);
    m_pMeasure->SortChunks();
    EXPECT_EQ(pMark->GetTime(), 0);
    CTempoMarkChunk loose(1);
    EXPECT_EQ(loose.GetTime(), 0);
}

TEST_F(MeasureTest, TicksAndPositionsFollowTheTimeSignature)
{
    EXPECT_EQ(m_pMeasure->TicksToX(0x2A000), 32768);
    EXPECT_EQ(m_pMeasure->XToTicks(32768), 0x2A000);
    CTimeSignatureChunk threeFour(m_grid.NewId());
    threeFour.Set(3, 4, true);
    m_grid.System(1)->SetTimeSignature(&threeFour);
    EXPECT_EQ(m_pMeasure->GetMeasureLength(), 3 * 43008);
    EXPECT_EQ(m_pMeasure->TicksToX(43008), 10922);
    EXPECT_EQ(m_pMeasure->XToTicks(16384), 64512);
    // A meter of length 0 cannot be set: the measure goes on counting in 3/4.
    EXPECT_FALSE(threeFour.Set(0, 4, true));
    EXPECT_EQ(m_pMeasure->TicksToX(43008), 10922);
    m_grid.System(1)->SetTimeSignature(nullptr);
}

TEST_F(MeasureTest, ChunksStaySortedByXAndEqualXKeepTheirOrder)
{
    CTempoMarkChunk* pLate = Mark(500);
    CTempoMarkChunk* pFirst = Mark(100);
    CTempoMarkChunk* pSecond = Mark(100);
    m_pMeasure->AddChunk(pFirst); // already in: one entry, sorted again
    ASSERT_EQ(m_pMeasure->GetChunks().size(), 3u);
    EXPECT_EQ(m_pMeasure->GetChunks()[0], pFirst);
    EXPECT_EQ(m_pMeasure->GetChunks()[1], pSecond);
    EXPECT_EQ(m_pMeasure->GetChunks()[2], pLate);

    EXPECT_EQ(m_pMeasure->FindNextChunk(pLate, 0), nullptr);
    EXPECT_EQ(m_pMeasure->FindNextChunk(pFirst, TAG_TEMPO_MARK), pSecond);
    EXPECT_EQ(m_pMeasure->FindPrevChunk(nullptr, TAG_TEMPO_MARK), pLate);
    CTempoMarkChunk stranger(1);
    EXPECT_EQ(m_pMeasure->FindNextChunk(&stranger, 0), nullptr);
    EXPECT_EQ(m_pMeasure->FindChunkById(pSecond->GetId()), pSecond);
    EXPECT_EQ(m_pMeasure->GetMinPitchPos(TAG_TEMPO_MARK, false), int(CTempoMarkChunk::kDefaultPitchPos));
    EXPECT_EQ(m_pMeasure->GetMinPitchPos(TAG_CLEF, false), 0x7FFFFFFF);

    // Removing keeps the others in order and destroys with the flag.
    CScoreObjectList removed;
    m_pMeasure->RemoveChunk(pFirst, true, &removed);
    EXPECT_EQ(removed, CScoreObjectList{pFirst});
    EXPECT_EQ(m_pMeasure->GetChunks().front(), pSecond);
}

TEST_F(MeasureTest, EventSearchesAndVoices)
{
    EXPECT_EQ(m_pMeasure->FindEventNearX(200, 0), nullptr);
    CVerticalEventChunk* pLeft = Event(100, {{0, 2}});
    EXPECT_NE(m_pMeasure->GetWholeMeasureRest(), nullptr);
    CVerticalEventChunk* pRight = Event(300, {{2, 2}});
    EXPECT_EQ(m_pMeasure->FindEventNearX(200, 0), pLeft); // equal distance: the earlier
    EXPECT_EQ(m_pMeasure->FindEventNearX(200, 1), pRight);
    EXPECT_EQ(m_pMeasure->FindEventNearX(99, -1), nullptr);
    EXPECT_EQ(m_pMeasure->FindEventAtX(300, true, false), pRight);
    EXPECT_EQ(m_pMeasure->GetWholeMeasureRest(), nullptr); // two events, even of whole rests
    EXPECT_EQ(m_pMeasure->CountEvents(), 2);
    EXPECT_EQ(m_pMeasure->CountUsedVoices(), 2);
    EXPECT_TRUE(m_pMeasure->HasVoice(2));
    EXPECT_FALSE(m_pMeasure->HasVoice(1));
    EXPECT_EQ(m_pMeasure->FindNextInVoice(nullptr, 2), pRight->GetVoiceChunk(2));
    EXPECT_EQ(m_pMeasure->FindNextDurationChunk(pLeft->GetVoiceChunk(0)), pRight->GetVoiceChunk(2));
    EXPECT_EQ(m_pMeasure->FindPrevInVoice(pRight->GetVoiceChunk(2), 0), pLeft->GetVoiceChunk(0));
}

TEST_F(MeasureTest, EventTimesFollowTheVoicesDurations)
{
    // Voice 0: quarter, quarter; voice 1: a half rest alongside.
    CVerticalEventChunk* pFirst = Event(1000, {{0, 4}, {1, 3}});
    CVerticalEventChunk* pSecond = Event(9000, {{0, 4}});
    CVerticalEventChunk* pThird = Event(17000, {{0, 3}, {1, 3}});
    EXPECT_EQ(pFirst->GetEventTime(), 0);
    EXPECT_EQ(pSecond->GetEventTime(), 43008);
    EXPECT_EQ(pThird->GetEventTime(), 86016);
    EXPECT_EQ(m_pMeasure->GetContentLength(), 172032);
    EXPECT_EQ(m_grid.System(1)->GetContentDuration(), 172032);
    // A chunk's time between events follows them.
    CTempoMarkChunk* pMark = Mark(5000);
    EXPECT_EQ(pMark->GetTime(), 43008 * (5000 - 1000) / (9000 - 1000));
}

TEST_F(MeasureTest, NeighboursAlongTheStaffAndInTheColumn)
{
    EXPECT_EQ(m_pMeasure->GetPrevMeasureOfStaff(), m_grid.Measure(0, 0));
    EXPECT_EQ(m_pMeasure->GetNextMeasureOfStaff(), m_grid.Measure(0, 2));
    EXPECT_EQ(m_grid.Measure(0, 2)->GetNextMeasureOfStaff(), nullptr);
    EXPECT_EQ(m_pMeasure->GetIndexInStaff(), 1);
    EXPECT_EQ(m_pMeasure->GetMeasureBelow(false), m_grid.Measure(1, 1));
    m_grid.Measure(1, 1)->SetShownInLayout(false);
    EXPECT_EQ(m_pMeasure->GetMeasureBelow(true), nullptr);
    EXPECT_EQ(m_grid.Measure(1, 1)->GetMeasureAbove(true), m_pMeasure);
    // An ossia staff above the second staff.
    m_pMeasure->GetStaff()->SetOssiaKind(CStaff::KIND_OSSIA_ABOVE);
    EXPECT_EQ(m_grid.Measure(1, 1)->CountOssiaAbove(), 1);
    EXPECT_EQ(m_grid.Measure(1, 1)->CountOssiaBelow(), 0);
    EXPECT_EQ(m_pMeasure->CountOssiaAbove(), -1);
    EXPECT_TRUE(m_pMeasure->IsOnSpecialStaff());
}

TEST_F(MeasureTest, ClefsAreCarriedAlongTheStaffAndLetGoWhenDestroyed)
{
    auto* pBass = new CClefChunk(m_grid.NewId());
    pBass->SetType(CClefChunk::TYPE_BASS);
    pBass->SetMeasure(m_grid.Measure(0, 0));
    CVerticalEventChunk* pEvent = Event(4000, {{0, 4}});
    auto* pTreble = new CClefChunk(m_grid.NewId());
    pTreble->SetPosition(2000);
    pTreble->SetMeasure(m_pMeasure);
    m_pMeasure->GetStaff()->RefreshClefChain();
    EXPECT_EQ(m_grid.Measure(0, 0)->GetStartClef(), pBass);
    EXPECT_EQ(m_pMeasure->GetStartClef(), pBass);
    EXPECT_EQ(m_pMeasure->GetEndClef(), pTreble);
    EXPECT_EQ(m_grid.Measure(0, 2)->GetStartClef(), pTreble);
    EXPECT_EQ(pEvent->GetClef(), pTreble);
    // The clef leaves: no measure or event keeps a pointer to it.
    m_pMeasure->RemoveChunk(pTreble, true, nullptr);
    EXPECT_EQ(m_pMeasure->GetEndClef(), pBass);
    EXPECT_EQ(m_grid.Measure(0, 2)->GetStartClef(), pBass);
    EXPECT_EQ(pEvent->GetClefPointer(), nullptr);
    EXPECT_EQ(pEvent->GetClef(), pBass);

    // A measure added after one with a clef change goes on in the new clef,
    // and takes over the key in force.
    auto* pChange = new CClefChunk(m_grid.NewId());
    pChange->SetPosition(3000);
    pChange->SetMeasure(m_grid.Measure(0, 2));
    m_pMeasure->GetStaff()->UpdateClefContexts();
    auto* pKey = new CKeySignatureChunk(m_grid.NewId());
    pKey->AttachToMeasure(m_grid.Measure(0, 2));
    auto* pSystem = new CSystem(m_grid.NewId());
    m_pMeasure->GetSystemManager()->SetSystemAt(3, pSystem);
    auto* pAdded = new CMeasure(m_grid.NewId());
    pAdded->AttachToStaff(pSystem, m_pMeasure->GetStaff());
    EXPECT_EQ(pAdded->GetStartClef(), pChange);
    EXPECT_EQ(pAdded->GetKeySignature(), pKey);
    EXPECT_FALSE(pAdded->OwnsKeySignature());
    EXPECT_FALSE(pAdded->IsVisible());
}
