// Editing vertical events: the clearance a move must keep (also with no
// event after it, in a measure whose page width differs from the 0..32768
// of its places), spanner markers following a move, paste with and without
// a merge, the palette tools an event takes, and the bulk edits of its voices.
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/Beam.h"
#include "Score/LongChunk.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Note.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Slur.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

constexpr DWORD kVerticalEventEditingMiddleB = 0x88004;

class VerticalEventEditingTest : public ::testing::Test {
protected:
    // Measures 8000 layout units wide: their page x and their places differ.
    VerticalEventEditingTest()
        : m_grid(1, 3, 8000)
    {
    }
    CTransaction* T() { return m_grid.Transaction(); }
    CMeasure* M(int nSystem) { return m_grid.Measure(0, nSystem); }
    CStemChunk* Chord(int nSystem, int x, int nVoice = 0, CVerticalEventChunk* pEvent = nullptr,
                      DWORD nWord = kVerticalEventEditingMiddleB)
    {
        if (pEvent == nullptr)
            pEvent = m_grid.InsertEvent(M(nSystem), x);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CStemChunk* pStem = T()->InsertStem(pEvent, nVoice, 5);
        if (pStem != nullptr)
            T()->InsertNote(pStem, nWord);
        T()->End();
        return pStem;
    }
    CVerticalEventChunk* Event(CStemChunk* pChord) { return pChord->GetVerticalEvent(); }
    std::vector<CVerticalEventChunk*> Events(int nSystem)
    {
        std::vector<CVerticalEventChunk*> events;
        for (CVerticalEventChunk* p = M(nSystem)->FindNextEvent(nullptr); p != nullptr; p = M(nSystem)->FindNextEvent(p))
            events.push_back(p);
        return events;
    }
    // The clearance an event without accidentals keeps from its neighbours.
    int Margin() const
    {
        const int s = m_grid.Measure(0, 0)->GetSpacingUnit();
        return s + s / 4 < 2 ? 1 : s + s / 4;
    }

    ScoreGrid m_grid;
};

} // namespace

TEST_F(VerticalEventEditingTest, MovesKeepClearOfTheNeighbours)
{
    CVerticalEventChunk* pPrev = Event(Chord(0, 4000));
    CVerticalEventChunk* pEvent = Event(Chord(0, 10000));
    CVerticalEventChunk* pNext = Event(Chord(0, 16000));
    const int m = Margin();
    ASSERT_GT(m, 1);
    int proposed = -1;
    EXPECT_FALSE(pPrev->AcceptsPosition(0, &proposed));
    EXPECT_EQ(proposed, 1);
    EXPECT_TRUE(pEvent->AcceptsPosition(12000, &proposed));
    EXPECT_EQ(proposed, 12000);
    // Past the next event: just before it; past the previous: just after it.
    EXPECT_FALSE(pEvent->AcceptsPosition(20000, &proposed));
    EXPECT_EQ(proposed, pNext->GetPosition() - m);
    EXPECT_FALSE(pEvent->AcceptsPosition(3000, &proposed));
    EXPECT_EQ(proposed, pPrev->GetPosition() + m);
    // Squeezed between close neighbours the event stays where it is.
    CVerticalEventChunk* pTight = Event(Chord(1, 10010));
    Chord(1, 10000);
    Chord(1, 10020);
    EXPECT_FALSE(pTight->AcceptsPosition(20000, &proposed));
    EXPECT_EQ(proposed, 10010);
}

TEST_F(VerticalEventEditingTest, WithoutANextEventTheRoomEndsAtTheMeasuresEdgeInPlaces)
{
    // The measure is 8000 layout units wide; the events stand at places
    // 10000 and 30000 of 32768. Moving the last one left past the first
    // proposes the first one's place plus the clearance, not a page x.
    CVerticalEventChunk* pFirst = Event(Chord(0, 10000));
    CVerticalEventChunk* pLast = Event(Chord(0, 30000));
    int proposed = -1;
    EXPECT_FALSE(pLast->AcceptsPosition(5000, &proposed));
    EXPECT_EQ(proposed, pFirst->GetPosition() + Margin());
    EXPECT_TRUE(pLast->AcceptsPosition(32000, &proposed));
    EXPECT_EQ(proposed, 32000);
    // Through the drag path, too.
    int adjusted = -1;
    EXPECT_FALSE(pLast->AdjustPosition(5000, &adjusted, 0));
    EXPECT_EQ(adjusted, pFirst->GetPosition() + Margin());
}

TEST_F(VerticalEventEditingTest, MovingAnEventDragsTheSlurStartAlong)
{
    CStemChunk* pFirst = Chord(0, 4000);
    Chord(0, 12000);
    T()->Begin(IDS_UNDO_INSERT_SLUR);
    CSlurChunkData* pSlur = CreateSlurUndoable(T(), M(0), 3999, M(0), 20000);
    T()->End();
    ASSERT_NE(pSlur, nullptr);
    ASSERT_TRUE(pSlur->IsFirstCoveredEvent(Event(pFirst)));
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_TRUE(Event(pFirst)->SetPositionUndoable(T(), 6000));
    T()->End();
    EXPECT_EQ(Event(pFirst)->GetPosition(), 6000);
    EXPECT_EQ(static_cast<CMeasureChunk*>(pSlur->GetStart())->GetPosition(), 5999);
    // One undo step takes both back.
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(Event(pFirst)->GetPosition(), 4000);
    EXPECT_EQ(static_cast<CMeasureChunk*>(pSlur->GetStart())->GetPosition(), 3999);
}

TEST_F(VerticalEventEditingTest, MovingTheLastEventRightTakesTheSlurEndAlong)
{
    // The end marker snaps back to the last covered event whenever it
    // moves; the event it follows must not leave the slur on its way.
    CStemChunk* pFirst = Chord(0, 4000);
    CStemChunk* pLast = Chord(0, 12000);
    Chord(0, 24000);
    T()->Begin(IDS_UNDO_INSERT_SLUR);
    CSlurChunkData* pSlur = CreateSlurUndoable(T(), M(0), 3999, M(0), 12001);
    T()->End();
    ASSERT_NE(pSlur, nullptr);
    ASSERT_TRUE(pSlur->IsLastCoveredEvent(Event(pLast)));
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_TRUE(Event(pLast)->SetPositionUndoable(T(), 18000));
    T()->End();
    pSlur->Recalc();
    EXPECT_EQ(static_cast<CMeasureChunk*>(pSlur->GetEnd())->GetPosition(), 18001);
    EXPECT_EQ(pSlur->CountCoveredEvents(), 2);
    EXPECT_TRUE(pSlur->IsFirstCoveredEvent(Event(pFirst)));
    EXPECT_TRUE(pSlur->IsLastCoveredEvent(Event(pLast)));
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(Event(pLast)->GetPosition(), 12000);
    EXPECT_EQ(static_cast<CMeasureChunk*>(pSlur->GetEnd())->GetPosition(), 12001);
}

TEST_F(VerticalEventEditingTest, PasteMergesUnlessTiesBeamsOrGraceKeepApart)
{
    CStemChunk* pSource = Chord(0, 4000);
    CStemChunk* pExisting = Chord(1, 4000, 0, nullptr, 0x88000);
    CPasteAssociationsMap map;
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Event(pSource)->InsertCopyUndoable(M(1), T(), &map, nullptr, 0);
    T()->End();
    ASSERT_EQ(Events(1).size(), 1u);
    EXPECT_EQ(Event(pExisting)->CountVoiceChunks(), 2);
    EXPECT_EQ(map.Find(Event(pSource)->GetId()), nullptr);
    EXPECT_NE(map.Find(pSource->GetId()), nullptr);

    // A tied chord keeps its own event.
    CStemChunk* pNext = Chord(0, 12000);
    ASSERT_NE(pSource->GetNoteAt(0)->CreateTieUndoable(T(), pNext->GetNoteAt(0), false, true), nullptr);
    Chord(2, 4000, 0, nullptr, 0x88000);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Event(pSource)->InsertCopyUndoable(M(2), T(), &map, nullptr, 0);
    T()->End();
    EXPECT_EQ(Events(2).size(), 2u);
}

TEST_F(VerticalEventEditingTest, GraceEventsPasteApartAndBeyondTheLastMeasureNothingIsPasted)
{
    CStemChunk* pSource = Chord(0, 4000);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Event(pSource)->SetGraceKindUndoable(T(), GRACE_ACCIACCATURA);
    T()->End();
    Chord(1, 4000, 0, nullptr, 0x88000);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Event(pSource)->InsertCopyUndoable(M(1), T(), nullptr, nullptr, 0);
    T()->End();
    ASSERT_EQ(Events(1).size(), 2u);
    EXPECT_EQ(Events(1)[0]->CountVoiceChunks() + Events(1)[1]->CountVoiceChunks(), 2);

    // An offset of one and a half measures from the second measure: the
    // third; of two and a half: past the staff's end.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Event(pSource)->InsertCopyUndoable(M(1), T(), nullptr, nullptr, 32768 + 16384);
    Event(pSource)->InsertCopyUndoable(M(1), T(), nullptr, nullptr, 2 * 32768 + 16384);
    T()->End();
    ASSERT_EQ(Events(2).size(), 1u);
    EXPECT_EQ(Events(2)[0]->GetPosition(), 4000 + 16384);
    EXPECT_EQ(Events(2)[0]->GetGraceKind(), GRACE_ACCIACCATURA);
}

TEST_F(VerticalEventEditingTest, PaletteToolsAnEventTakes)
{
    CVerticalEventChunk* pMain = Event(Chord(0, 4000));
    CVerticalEventChunk* pGrace = Event(Chord(0, 8000));
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pGrace->SetGraceKindUndoable(T(), GRACE_APPOGGIATURA);
    T()->End();
    const int insert = 0x10;
    struct Case {
        CVerticalEventChunk* pEvent;
        int tool;
        bool expected;
    };
    const Case cases[] = {
        {pGrace, ID_TOOL_NOTE_QUARTER, false}, {pGrace, ID_TOOL_NOTE_8TH, true}, {pGrace, ID_TOOL_LYRIC, false},
        {pGrace, ID_TOOL_REST_QUARTER, false},
        {pMain, ID_TOOL_NOTE_QUARTER, true},   {pMain, ID_TOOL_LYRIC, true},  {pMain, ID_TOOL_REST_QUARTER, true},
          {pMain, ID_TOOL_RITARDANDO, true},
        {pMain, ID_TOOL_STACCATO, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pEvent->MatchesFilter(nullptr, insert, c.tool, 0), c.expected) << c.tool;
    for (int voice = 1; voice < 4; ++voice)
        Chord(0, 0, voice, pMain);
    EXPECT_FALSE(pMain->MatchesFilter(nullptr, insert, ID_TOOL_NOTE_QUARTER, 0));
    EXPECT_FALSE(pMain->MatchesFilter(nullptr, insert, ID_TOOL_REST_QUARTER, 0));
    EXPECT_TRUE(pMain->MatchesFilter(nullptr, 0x1000, ID_TOOL_STACCATO, 0));
    EXPECT_FALSE(pMain->MatchesFilter(nullptr, 0x1000, ID_TOOL_STACCATO, 1));
}

TEST_F(VerticalEventEditingTest, SpreadingAndMergingVoices)
{
    // The spread event at 300 between events at 0 and 600, two voices selected.
    Chord(0, 0);
    CStemChunk* pLow = Chord(0, 300, 0);
    CVerticalEventChunk* pEvent = Event(pLow);
    CStemChunk* pHigh = Chord(0, 300, 1, pEvent);
    Chord(0, 600);
    pLow->SetPendingSelected();
    pHigh->SetPendingSelected();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pEvent->SpreadSelectedVoicesUndoable(T());
    T()->End();
    std::vector<int> places{Event(pLow)->GetPosition(), Event(pHigh)->GetPosition()};
    std::sort(places.begin(), places.end());
    EXPECT_EQ(places, (std::vector<int>{200, 300}));
    EXPECT_NE(Event(pLow), Event(pHigh));

    // A merge stops once the target is full.
    CVerticalEventChunk* pTarget = Event(Chord(1, 4000));
    Chord(1, 0, 1, pTarget);
    Chord(1, 0, 2, pTarget);
    CVerticalEventChunk* pSource = Event(Chord(1, 9000));
    Chord(1, 0, 1, pSource);
    EXPECT_FALSE(pSource->CanMergeWith(pTarget));
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pSource->MergeIntoUndoable(T(), pTarget);
    T()->End();
    EXPECT_EQ(pTarget->CountVoiceChunks(), 4);
    EXPECT_EQ(pSource->CountVoiceChunks(), 1);
}

TEST_F(VerticalEventEditingTest, DeletingTheOnlySelectedChordDeletesTheEvent)
{
    CStemChunk* pChord = Chord(0, 4000);
    const DWORD id = Event(pChord)->GetId();
    pChord->SetPendingSelected();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_EQ(Event(pChord)->DeleteSelectedUndoable(T()), -1);
    T()->End();
    EXPECT_EQ(M(0)->FindChunkById(id), nullptr);
    ASSERT_TRUE(m_grid.History().Undo());
    ASSERT_NE(M(0)->FindChunkById(id), nullptr);
}

TEST_F(VerticalEventEditingTest, VoiceQueries)
{
    CVerticalEventChunk* pEvent = Event(Chord(0, 4000));
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_NE(T()->InsertRest(pEvent, 2, 3), nullptr);
    T()->End();
    EXPECT_EQ(pEvent->CountVoices(true), 1);
    EXPECT_EQ(pEvent->CountVoices(false), 2);
    EXPECT_EQ(pEvent->GetShortestDuration(true), 0x2A000 / 8);
    EXPECT_EQ(pEvent->GetLongestDuration(true), 0x2A000 / 2);
    EXPECT_EQ(pEvent->CountNotes(), 1);
    EXPECT_EQ(pEvent->GetAverageVelocity(), 85);
    EXPECT_FALSE(pEvent->GetRecogRect().IsPresent());
    CVerticalEventChunk* pEmpty = m_grid.InsertEvent(M(1), 100);
    EXPECT_EQ(pEmpty->GetRecogLeft(), 0x7FFFFFFF);
    EXPECT_EQ(pEmpty->GetShortestDuration(true), 0);
    EXPECT_EQ(pEmpty->GetAverageVelocity(), 0);
}

TEST_F(VerticalEventEditingTest, NormalizedVoicesTakeTheirBeamsAlong)
{
    // A beam from a chord in voice 0 to one in voice 1.
    CStemChunk* pFirst = Chord(0, 4000, 0);
    CStemChunk* pSecond = Chord(0, 12000, 1);
    CStemChunk* pOther = Chord(0, 0, 0, Event(pSecond), 0x88000);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CBeamChunkData* pBeam = CreateBeamUndoable(T(), M(0)->GetStaff());
    ASSERT_NE(pBeam, nullptr);
    T()->Execute(new COpLongChunkAssociate(pBeam, pFirst));
    T()->Execute(new COpLongChunkAssociate(pBeam, pSecond));
    T()->End();
    ASSERT_EQ(pBeam->GetVoice(), 0);
    // The identity order moves no slot, but the beam follows the chord.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Event(pSecond)->NormalizeVoicesUndoable(T(), {0, 1, 2, 3}, true);
    T()->End();
    EXPECT_EQ(pSecond->GetVoice(), 1);
    EXPECT_EQ(pOther->GetVoice(), 0);
    EXPECT_EQ(pFirst->GetVoice(), 1);
    // Swapping the slots; a proposal that is no permutation does nothing.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Event(pSecond)->NormalizeVoicesUndoable(T(), {1, 0, 2, 3}, true);
    Event(pSecond)->NormalizeVoicesUndoable(T(), {1, 1, 2, 3}, true);
    T()->End();
    EXPECT_EQ(pSecond->GetVoice(), 0);
    EXPECT_EQ(pOther->GetVoice(), 1);
    EXPECT_EQ(pFirst->GetVoice(), 0);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pSecond->GetVoice(), 1);
    EXPECT_EQ(pFirst->GetVoice(), 1);
}
