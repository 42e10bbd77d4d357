// Walking a model in play order: the same-tick order, repeats with their
// jump markers, seeks, walking backward and measure-repeat signs.
#include "MIDI/Midi.h"
#include "MIDI/MidiEventOrder.h"
#include "MIDI/MidiIterator.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiValueEvents.h"
#include "Score/Measure.h"
#include "Score/System.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <utility>
#include <vector>

using namespace qv;

namespace {

// One part with its control track and one more track over three 4/4
// systems of 480 ticks, each system paired with a score system so that a
// play order can name it.
class IteratorBench : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pPart = m_midi.InsertNewPart(0);
        m_pPart->AppendTrack(new CMidiTrack(100, m_pPart, false));
        for (int i = 0; i < 3; ++i) {
            CMidiSystem* pSystem = m_pPart->AppendSystem(true);
            m_scoreSystems.push_back(std::make_unique<CSystem>(DWORD(200 + i)));
            pSystem->LinkScoreObject(m_scoreSystems.back().get());
        }
    }
    void TearDown() override
    {
        for (int i = 0; i < m_pPart->GetSystemCount(); ++i)
            m_pPart->GetSystem(i)->Unlink();
    }

    CMidiMeasure* Measure(int nTrack, int nSystem) const { return m_pPart->GetTrack(nTrack)->GetMeasure(nSystem); }
    template <class Event>
    Event* Add(Event* pEvent, int nTrack, int nSystem, int nOffset)
    {
        pEvent->SetTimes(nOffset, nOffset);
        Measure(nTrack, nSystem)->AddEvent(pEvent);
        return pEvent;
    }
    CPlayOrder Order(std::initializer_list<int> systems) const
    {
        CPlayOrder order;
        for (int nSystem : systems)
            order.push_back({nSystem, m_scoreSystems[size_t(nSystem)].get(), 0});
        return order;
    }
    // What the flat iterator reports, time and event, until it ends.
    static std::vector<std::pair<int, const CMidiTrackEvent*>> Walk(CMidiFlatIterator* pIterator, size_t nMax = 50)
    {
        std::vector<std::pair<int, const CMidiTrackEvent*>> seen;
        while (seen.size() < nMax && pIterator->Next())
            seen.emplace_back(pIterator->GetTime(), pIterator->GetCursor().GetEvent());
        return seen;
    }

    CMidi m_midi;
    CMidiPart* m_pPart = nullptr;
    std::vector<std::unique_ptr<CSystem>> m_scoreSystems;
};

} // namespace

TEST_F(IteratorBench, SameTickEventsComeInTheSameTimeOrderAndByTrack)
{
    auto* pPress = new CMidiControlEvent(1);
    pPress->SetController(64);
    pPress->SetControlValue(127);
    auto* pRelease = new CMidiControlEvent(2);
    pRelease->SetController(64);
    pRelease->SetControlValue(0);
    auto* pOff = new CMidiNote(3, 60, 0);
    pOff->MakeNoteOff();
    Add(new CMidiMetaEOT(4), 1, 0, 100);
    Add(pPress, 1, 0, 100);
    Add(pRelease, 1, 0, 100);
    Add(new CMidiProgramChange(5), 1, 0, 100);
    Add(pOff, 1, 0, 100);
    auto* pOn = Add(new CMidiNote(6, 64, 90), 1, 0, 100);
    auto* pText = Add(new CMidiMetaData(7, 0x01), 0, 0, 100);

    CMidiFlatIterator iterator(true, &m_midi, false);
    iterator.Seek(0, 0);
    std::vector<int> ids;
    for (const auto& [nTime, pEvent] : Walk(&iterator)) {
        EXPECT_EQ(nTime, 100);
        ids.push_back(pEvent->GetId());
    }
    // The control track (track number 0) first; then note-off, program
    // change, pedal release before press, the note, the end of track.
    EXPECT_EQ(pText->GetId(), 7);
    EXPECT_EQ(pOn->GetId(), 6);
    EXPECT_EQ(ids, (std::vector<int>{7, 3, 5, 2, 1, 6, 4}));
    EXPECT_TRUE(iterator.IsAtEnd());
    EXPECT_EQ(iterator.GetTime(), INT_MAX);

    // Across systems: the earlier system first; null last.
    auto* pLater = Add(new CMidiNote(8, 10, 90), 1, 2, 0);
    EXPECT_TRUE(CompareMidiEventsAcrossSystems(pOn, pLater));
    EXPECT_FALSE(CompareMidiEventsAcrossSystems(pLater, pOn));
    EXPECT_TRUE(CompareMidiEventsAcrossSystems(pLater, nullptr));
    EXPECT_FALSE(CompareMidiEventsAcrossSystems(nullptr, pLater));
    EXPECT_TRUE(CompareArpeggioNotes(pLater, pOn)); // lower pitch first
}

TEST_F(IteratorBench, RepeatIsPlayedWithOneJumpMarkerAPartAndGrowingTimes)
{
    const CMidiTrackEvent* notes[3];
    for (int i = 0; i < 3; ++i)
        notes[i] = Add(new CMidiNote(10 + i, 60 + i, 80), 1, i, 0);
    const CMidiTrackEvent* pText = Add(new CMidiMetaData(20, 0x01), 0, 0, 10);
    const CPlayOrder order = Order({0, 1, 0, 1, 2});

    CMidiFlatIterator iterator(true, m_pPart, &order, false);
    iterator.Seek(0, 0);
    const std::vector<std::pair<int, const CMidiTrackEvent*>> expected = {
        {0, notes[0]}, {10, pText}, {480, notes[1]}, {960, nullptr}, {960, notes[0]},
        {970, pText},  {1440, notes[1]}, {1920, notes[2]}};
    EXPECT_EQ(Walk(&iterator), expected);

    // Seeking to the start of an entry plays that entry; where the second
    // pass starts the jump into it is reported first.
    iterator.Seek(0, 480);
    ASSERT_TRUE(iterator.Next());
    EXPECT_EQ(iterator.GetTime(), 480);
    EXPECT_EQ(iterator.GetCursor().GetEvent(), notes[1]);
    iterator.Seek(0, 960);
    ASSERT_TRUE(iterator.Next());
    EXPECT_EQ(iterator.GetCursor().GetEvent(), nullptr);
    ASSERT_TRUE(iterator.Next());
    EXPECT_EQ(iterator.GetTime(), 960);
    EXPECT_EQ(iterator.GetCursor().GetEvent(), notes[0]);
    EXPECT_EQ(iterator.GetCurrentIterator()->GetPlayIndex(), 2);

    // Before the start, the first event; past the end, nothing.
    iterator.Seek(0, -5);
    ASSERT_TRUE(iterator.Next());
    EXPECT_EQ(iterator.GetCursor().GetEvent(), notes[0]);
    iterator.Seek(0, 5000);
    EXPECT_FALSE(iterator.Next());

    // Backward from the end: the last entry at its start offset, then back
    // through the repeat, where the jump shows as a marker at the end of
    // the system entered.
    iterator.SetDirection(false, 0, 2400);
    const std::vector<std::pair<int, const CMidiTrackEvent*>> backward = {
        {1920, notes[2]}, {1440, notes[1]}, {970, pText}, {960, notes[0]}, {960, nullptr}, {480, notes[1]}};
    EXPECT_EQ(Walk(&iterator, backward.size()), backward);
}

// An iterator over chosen tracks walks only those, and in the same order as
// one over the whole part whatever the order they were given in.
TEST_F(IteratorBench, AnIteratorOverChosenTracksWalksThoseInTheSameOrder)
{
    const CMidiTrackEvent* pNote = Add(new CMidiNote(10, 60, 80), 1, 0, 0);
    const CMidiTrackEvent* pText = Add(new CMidiMetaData(20, 0x01), 0, 0, 0);
    const CMidiTrackEvent* pLater = Add(new CMidiNote(11, 62, 80), 1, 1, 30);

    CMidiFlatIterator staffOnly(true, std::vector<CMidiTrack*>{m_pPart->GetTrack(1)}, false);
    staffOnly.Seek(0, 0);
    EXPECT_EQ(Walk(&staffOnly), (std::vector<std::pair<int, const CMidiTrackEvent*>>{{0, pNote}, {510, pLater}}));

    CMidiFlatIterator both(true, std::vector<CMidiTrack*>{m_pPart->GetTrack(1), nullptr, m_pPart->GetTrack(0)}, false);
    both.Seek(0, 0);
    CMidiFlatIterator whole(true, m_pPart, nullptr, false);
    whole.Seek(0, 0);
    const std::vector<std::pair<int, const CMidiTrackEvent*>> expected = Walk(&whole);
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(expected[0].second, pText) << "the control track first at one tick";
    EXPECT_EQ(Walk(&both), expected);
}

TEST_F(IteratorBench, MeasureRepeatPlaysTheMeasureBeforeAtItsOwnTime)
{
    const CMidiTrackEvent* pNote = Add(new CMidiNote(1, 60, 80), 1, 0, 30);
    CMeasure repeating(300);
    repeating.SetRepeatFlag(true);
    Measure(1, 1)->LinkScoreObject(&repeating);

    CMidiTrackIterator iterator(true, m_pPart->GetTrack(1), nullptr, false);
    iterator.Seek(0, 0);
    ASSERT_TRUE(iterator.Next());
    EXPECT_EQ(iterator.GetTime(), 30);
    EXPECT_EQ(iterator.GetCursor().GetPositionMeasure(), nullptr); // in its own measure
    ASSERT_TRUE(iterator.Next());
    EXPECT_EQ(iterator.GetCursor().GetEvent(), pNote);
    EXPECT_EQ(iterator.GetTime(), 510);
    EXPECT_EQ(iterator.GetCursor().GetPositionMeasure(), Measure(1, 1));
    EXPECT_EQ(iterator.GetCursor().GetTime(), 510);
    EXPECT_FALSE(iterator.Next());
    EXPECT_TRUE(iterator.IsAtEnd());
    Measure(1, 1)->Unlink();
}

TEST(MidiIteratorTest, ModelWithoutPartsYieldsNothing)
{
    CMidi midi;
    CMidiFlatIterator iterator(true, &midi, true);
    iterator.Seek(0, 0);
    EXPECT_FALSE(iterator.Next());
    EXPECT_EQ(iterator.GetTime(), INT_MAX);
    EXPECT_EQ(iterator.GetCurrentIterator(), nullptr);
}

TEST_F(IteratorBench, PlayerEditsUnderALiveIteratorAndTurningBack)
{
    const CMidiTrackEvent* pFirst = Add(new CMidiNote(1, 60, 80), 1, 0, 0);
    CMidiTrackEvent* pSecond = Add(new CMidiNote(2, 62, 80), 1, 0, 100);
    const CMidiTrackEvent* pThird = Add(new CMidiNote(3, 64, 80), 1, 1, 0);
    const CMidiTrackEvent* pText = Add(new CMidiMetaData(4, 0x01), 0, 0, 50);

    CMidiFlatIterator iterator(true, &m_midi, false);
    iterator.Seek(0, 0);
    ASSERT_TRUE(iterator.Next());
    ASSERT_TRUE(iterator.Next());
    ASSERT_TRUE(iterator.Next());
    ASSERT_EQ(iterator.GetCursor().GetEvent(), pSecond);

    // The event being played is deleted: the iterator stands on the next.
    iterator.OnEventRemoved(pSecond);
    Measure(1, 0)->RemoveEvent(pSecond, true);
    EXPECT_EQ(iterator.GetCursor().GetEvent(), pThird);
    EXPECT_EQ(iterator.GetTime(), 480);

    // Turning back: the iterator with the greatest time becomes current, and
    // the next step goes backward from it.
    iterator.SwitchDirection(false);
    EXPECT_FALSE(iterator.IsForward());
    EXPECT_EQ(iterator.GetCurrentIterator()->GetTrack(), m_pPart->GetTrack(1));
    ASSERT_TRUE(iterator.Next());
    EXPECT_EQ(iterator.GetCursor().GetEvent(), pText);
    ASSERT_TRUE(iterator.Next());
    EXPECT_EQ(iterator.GetCursor().GetEvent(), pFirst);

    // A track taken away leaves the walk to the others; the iterator stands
    // on an event again at once.
    iterator.SetDirection(true, 0, 0);
    iterator.RemoveTrack(m_pPart->GetTrack(0));
    EXPECT_EQ(iterator.GetCursor().GetEvent(), pFirst);
    std::vector<const CMidiTrackEvent*> events;
    while (iterator.Next())
        events.push_back(iterator.GetCursor().GetEvent());
    EXPECT_EQ(events, (std::vector<const CMidiTrackEvent*>{pThird}));
}
