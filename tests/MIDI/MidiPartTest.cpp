// Musical time of a MIDI part: system lengths, bar:beat:tick conversions and
// their texts, systems appended on demand, and the order of measures waiting
// for synchronisation.
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

using namespace qv;

namespace {

// A stand-alone model: one part with its control track and one ordinary
// track, and systems of the given metra (numerator, denominator).
std::unique_ptr<CMidi> MakeMusicalTimeModel(std::initializer_list<std::pair<int, int>> metra)
{
    auto pMidi = std::make_unique<CMidi>();
    CMidiPart* pPart = pMidi->InsertNewPart(0);
    pPart->AppendTrack(new CMidiTrack(0, pPart, false));
    for (const auto& [numerator, denominator] : metra)
        pPart->AppendSystem(true)->SetMetrum(numerator, denominator, 120, 8);
    return pMidi;
}

} // namespace

TEST(MidiPartTimeTest, SystemLengthsFollowTheMetrumAndTheBarCount)
{
    auto pMidi = MakeMusicalTimeModel({{3, 4}, {4, 4}, {6, 8}, {4, 0}});
    CMidiPart* pPart = pMidi->GetPart(0);
    struct Case {
        int system, barLength, ticksPerBeat, start;
    };
    for (const Case& c : {Case{0, 360, 120, 0}, Case{1, 480, 120, 360}, Case{2, 360, 60, 840}, Case{3, 0, 0, 1200}}) {
        const CMidiSystem* pSystem = pPart->GetSystem(c.system);
        EXPECT_EQ(pSystem->GetBarLength(), c.barLength) << c.system;
        EXPECT_EQ(pSystem->GetTicksPerBeat(), c.ticksPerBeat) << c.system;
        EXPECT_EQ(pSystem->GetStart(), c.start) << c.system;
        EXPECT_EQ(pSystem->GetMeasureCount(), 2) << c.system;
    }
    // The beats of a bar count in the bar's own system: beat 2 of bar 3 is
    // an eighth into the 6/8 system.
    EXPECT_EQ(pPart->BarBeatTickToTime(2, 1, 0), 900);

    // A multi-bar column is as long as its bars, and the starts after it move.
    pPart->GetSystem(0)->SetBarCount(4);
    EXPECT_EQ(pPart->GetSystem(0)->GetLength(), 1440);
    EXPECT_EQ(pPart->GetSystem(1)->GetStart(), 1440);
    // Bar numbers count the bars before, whichever time was asked last.
    EXPECT_STREQ(pPart->FormatTime(1930, MIDI_TIME_BAR_BEAT_TICK).GetString(), "6:1:0010");
    EXPECT_STREQ(pPart->FormatTime(370, MIDI_TIME_BAR_BEAT_TICK).GetString(), "2:1:0010");
    EXPECT_EQ(pPart->GetBarIndex(pPart->GetSystem(3)), 6);
    EXPECT_EQ(pPart->GetLastBarNumber(), 7);
    pPart->GetSystem(0)->SetBarCount(0);
    EXPECT_EQ(pPart->GetSystem(0)->GetBarCount(), 1);
    EXPECT_EQ(pPart->GetLastBarNumber(), 4);

    // A denominator of 0 gives no beats: the whole rest stays ticks.
    int nBeats = -1, nRest = -1;
    pPart->GetSystem(3)->SplitTicks(77, &nBeats, &nRest);
    EXPECT_EQ(nBeats, 0);
    EXPECT_EQ(nRest, 77);
    int nBar = -1, nBeat = -1, nTick = -1;
    pPart->TimeToBarBeatTick(1300, &nBar, &nBeat, &nTick);
    EXPECT_EQ(nBar, 3);
    EXPECT_EQ(nBeat, 0);
    EXPECT_EQ(nTick, 100);
    // A numerator of 0 gives bars without length: beats do not spill over
    // them (nothing loops or divides by zero) and count at the beat's length.
    pPart->GetSystem(3)->SetMetrum(0, 4, 120, 8);
    EXPECT_EQ(pPart->GetSystem(3)->GetLength(), 0);
    EXPECT_EQ(pPart->BarBeatTickToTime(5, 3, 0), 1200 + 3 * 120);
}

TEST(MidiPartTimeTest, TicksAndBarBeatTickConvertBothWays)
{
    auto pMidi = MakeMusicalTimeModel({{4, 4}, {4, 4}});
    const CMidiPart* pPart = pMidi->GetPart(0);

    // Beyond the last system bars go on at its bar length.
    int nBar = -1, nBeat = -1, nTick = -1;
    pMidi->TimeToBarBeatTick(1000, &nBar, &nBeat, &nTick);
    EXPECT_EQ(nBar, 2);
    EXPECT_EQ(nBeat, 0);
    EXPECT_EQ(nTick, 40);
    EXPECT_STREQ(pPart->FormatTime(1000, MIDI_TIME_BAR_BEAT_TICK).GetString(), "3:1:0040");
    EXPECT_STREQ(pPart->FormatTime(1000, MIDI_TIME_TICKS).GetString(), "1000");

    // Beats beyond a bar spill into the next bar; nothing is appended.
    EXPECT_EQ(pPart->BarBeatTickToTime(1, 5, 0), 1080);
    EXPECT_EQ(pPart->BarBeatTickToTime(5, 0, 7), 2407);
    EXPECT_EQ(pPart->BarBeatTickToTime(-1, 0, 0), 0);
    EXPECT_EQ(pPart->GetSystemCount(), 2);
    // A bar number far beyond the piece is held at the largest tick.
    EXPECT_EQ(pPart->BarBeatTickToTime(INT_MAX, 0, 0), INT_MAX);
}

TEST(MidiPartTimeTest, ParseTimeReadsBothDisplayModes)
{
    auto pMidi = MakeMusicalTimeModel({{4, 4}, {3, 4}});
    struct Case {
        const char* text;
        int mode;
        int tick;
    };
    for (const Case& c : {Case{"3", 0, -1}, Case{"3:1", 0, 840}, Case{"1:1:0", 0, 0}, Case{"2:2:0010", 0, 610},
                          Case{"0:1:0", 0, -1}, Case{"1:1:-5", 0, -1}, Case{"abc", 0, -1}, Case{"", 0, -1},
                          Case{"99999999:1:0", 0, INT_MAX}, Case{"99999999999999999999:1:0", 0, INT_MAX}, Case{"2:x", 0, -1},
                          Case{" 2: 3", 0, 720}, Case{"0", 1, 0}, Case{"abc", 1, -1}, Case{" 42x", 1, 42},
                          Case{"99999999999", 1, -1}})
        EXPECT_EQ(pMidi->ParseTime(c.text, c.mode), c.tick) << '"' << c.text << "\" in mode " << c.mode;

    // A model without parts reads every time as 0 and shows none.
    CMidi empty;
    EXPECT_EQ(empty.ParseTime("3:1", 0), 0);
    EXPECT_TRUE(empty.FormatTime(100, 0).IsEmpty());
    int nBar = -1, nBeat = -1, nTick = 55;
    empty.TimeToBarBeatTick(100, &nBar, &nBeat, &nTick);
    EXPECT_EQ(nBar, 0);
    EXPECT_EQ(nBeat, 0);
    EXPECT_EQ(nTick, 55);
}

TEST(MidiPartTimeTest, ConversionsDoNotWrapAt32Bits)
{
    auto pMidi = MakeMusicalTimeModel({{4, 4}});
    const CMidiSystem* pSystem = pMidi->GetPart(0)->GetFirstSystem();
    // Beyond 6,241 MIDI ticks the score ticks no longer fit 32 bits on the way.
    EXPECT_EQ(pSystem->MidiToScoreTicks(7000), 2508800);
    EXPECT_EQ(pSystem->ScoreToMidiTicks(2508800), 7000);
    // Beyond about 4,295 ticks at 120 quarters a minute the product wrapped.
    EXPECT_EQ(MidiTicksToMilliseconds(120, 5000, 500000), 20833);
    EXPECT_EQ(pMidi->TicksToMilliseconds(120 * 600), 300000); // 600 quarters: five minutes
    EXPECT_EQ(MidiTicksToMilliseconds(0, 5000, 500000), 0);
    // Sixteen whole notes in one column at a division of 960.
    pMidi->SetDivision(960);
    EXPECT_EQ(pSystem->ScoreToMidiTicks(172032 * 16), 61440);
    EXPECT_EQ(pSystem->MidiToScoreTicks(61440), 172032 * 16);
}

TEST(MidiPartTimeTest, GetSystemAtAppendsSystemsWithMeasuresForEveryTrack)
{
    auto pMidi = MakeMusicalTimeModel({{3, 4}});
    CMidiPart* pPart = pMidi->GetPart(0);
    EXPECT_EQ(pPart->FindSystemAt(5000, false), pPart->GetFirstSystem());
    CMidiSystem* pSystem = pPart->GetSystemAt(1400, false);
    // 360, then 4/4 systems of 480: 360-840, 840-1320, 1320-1800.
    EXPECT_EQ(pPart->GetSystemCount(), 4);
    EXPECT_EQ(pSystem, pPart->GetLastSystem());
    EXPECT_EQ(pSystem->GetStart(), 1320);
    for (int t = 0; t < pPart->GetTrackCount(); ++t) {
        EXPECT_EQ(pPart->GetTrack(t)->GetMeasureCount(), 4);
        EXPECT_NE(pSystem->GetMeasure(t), nullptr);
    }
    // The end counted as inside keeps a tick at a system's end in it.
    EXPECT_EQ(pPart->GetSystemAt(1800, true), pSystem);
    EXPECT_EQ(pPart->GetSystemCount(), 4);
    EXPECT_EQ(pPart->GetSystemAt(1800, false)->GetStart(), 1800);
    EXPECT_EQ(pPart->GetSystemCount(), 5);
    // A tick more bars away than any piece holds gets no system, and none
    // is appended for it (each of INT_MAX's 4.5 million bars was).
    EXPECT_EQ(pPart->GetSystemAt(INT_MAX, false), nullptr);
    EXPECT_EQ(pPart->GetSystemAt(1800 + 480 * CMidiPart::kMaxSystems, true), nullptr);
    EXPECT_EQ(pPart->GetSystemCount(), 5);
    // Up to the bound they are appended as before.
    EXPECT_NE(pPart->GetSystemAt(1800 + 480 * (CMidiPart::kMaxSystems - 10), false), nullptr);
    EXPECT_EQ(pPart->GetSystemCount(), CMidiPart::kMaxSystems - 5);
}

TEST(MidiPartTimeTest, SearchesByTickAnswerAlikeInAnyOrderAndAfterASystemLeaves)
{
    // 2/4, 3/4, 4/4, 3/4: starts 0, 240, 600, 1080, end 1440.
    auto pMidi = MakeMusicalTimeModel({{2, 4}, {3, 4}, {4, 4}, {3, 4}});
    CMidiPart* pPart = pMidi->GetPart(0);
    struct TickCase {
        int nTick;
        bool bEndInside;
        int nStart;
    };
    const TickCase cases[] = {{1200, false, 1080}, {0, false, 0}, {600, false, 600}, {600, true, 240},
                              {239, false, 0}, {5000, false, 1080}, {-10, false, 0}, {1080, true, 600}};
    // Forward, then backward, then forward again: each answer is the last
    // system starting by the tick, wherever the previous search ended.
    for (int nPass = 0; nPass < 2; ++nPass)
        for (const TickCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "tick " << c.nTick << " end inside " << c.bEndInside);
            EXPECT_EQ(pPart->FindSystemAt(c.nTick, c.bEndInside)->GetStart(), c.nStart);
        }
    // The search that ended on the last system does not lead the next one
    // into a system no longer in the list.
    CMidiSystem* pLast = pPart->FindSystemAt(1200, false);
    ASSERT_TRUE(pPart->RemoveSystem(pLast, true));
    delete pLast;
    EXPECT_EQ(pPart->FindSystemAt(1200, false)->GetStart(), 600);
    CMidiSystem* pAppended = pPart->GetSystemAt(1200, false);
    EXPECT_EQ(pAppended, pPart->GetLastSystem());
    EXPECT_EQ(pAppended->GetStart(), 1080);

    // Without the first system the bars count again from the one after it.
    CMidiSystem* pFirst = pPart->GetFirstSystem();
    ASSERT_TRUE(pPart->RemoveSystem(pFirst, true));
    EXPECT_EQ(pPart->GetBarIndex(pFirst), -1);
    delete pFirst;
    EXPECT_STREQ(pPart->FormatTime(370, MIDI_TIME_BAR_BEAT_TICK).GetString(), "2:1:0010");
    EXPECT_EQ(pPart->GetBarIndex(pPart->GetLastSystem()), 2);
    EXPECT_EQ(pPart->GetLastBarNumber(), 3);
}

TEST(MidiPartSyncTest, PendingMeasuresAreKeptOnceInMeasureOrder)
{
    auto pMidi = MakeMusicalTimeModel({{4, 4}, {4, 4}, {4, 4}, {4, 4}});
    CMidiPart* pPart = pMidi->GetPart(0);
    CMidiTrack* pTrack = pPart->GetTrack(1);
    for (int nSystem : {3, 1, 2, 3})
        pTrack->GetMeasure(nSystem)->Resynchronize(false);
    pPart->GetTrack(0)->GetMeasure(2)->Resynchronize(false);
    std::string order;
    for (const CMidiMeasure* pMeasure : pPart->GetPendingSync())
        order += std::to_string(pMeasure->GetSystem()->GetIndex()) + "." + std::to_string(pMeasure->GetTrack()->GetIndex()) + " ";
    // In one system the control track's measure comes last.
    EXPECT_EQ(order, "1.1 2.1 2.0 3.1 ");

    // Processing adds each system's control measure and empties the lists.
    pPart->ProcessPendingSync(true);
    EXPECT_TRUE(pPart->GetPendingSync().empty());
    // A measure that leaves its track leaves the lists.
    pTrack->GetMeasure(1)->Resynchronize(false);
    pTrack->RemoveMeasure(pTrack->GetMeasure(1), false, true);
    EXPECT_TRUE(pPart->GetPendingSync().empty());
}

TEST(MidiPartTimeTest, DurationsSplitIntoBarsBeatsAndTicksAcrossMetra)
{
    auto pMidi = MakeMusicalTimeModel({{4, 4}, {4, 4}, {3, 4}});
    const CMidiSystem* pFirst = pMidi->GetPart(0)->GetFirstSystem();
    struct Case {
        int ticks, bars, beats, rest;
    };
    // Past the last column bars go on at its length, both ways.
    for (const Case& c : {Case{1420, 3, 0, 100}, Case{250, 0, 2, 10}, Case{960, 2, 0, 0}, Case{2000, 4, 2, 80}}) {
        int nBars = -1, nBeats = -1, nTicks = -1;
        pFirst->SplitDuration(c.ticks, &nBars, &nBeats, &nTicks);
        EXPECT_EQ(nBars, c.bars) << c.ticks;
        EXPECT_EQ(nBeats, c.beats) << c.ticks;
        EXPECT_EQ(nTicks, c.rest) << c.ticks;
        EXPECT_EQ(pFirst->JoinDuration(c.bars, c.beats, c.rest), c.ticks) << c.ticks;
    }
}

TEST(MidiPartSyncTest, SelectedTrackRangeAndControlEventsOfAColumn)
{
    auto pMidi = MakeMusicalTimeModel({{4, 4}, {4, 4}});
    CMidiPart* pPart = pMidi->GetPart(0);
    auto* pAdded = new CMidiTrack(0, pPart, false);
    pPart->AppendTrack(pAdded);
    // A track added later fills its empty slots measure by measure.
    EXPECT_EQ(pPart->GetFirstSystem()->GetMeasure(2), nullptr);
    pAdded->AppendMeasure(new CMidiMeasure(0), nullptr);
    pAdded->AppendMeasure(new CMidiMeasure(0), nullptr);
    EXPECT_EQ(pPart->GetSystemCount(), 2);
    CMidiSystem* pSystem = pPart->GetFirstSystem();
    EXPECT_EQ(pSystem->GetMeasure(2), pAdded->GetFirstMeasure());
    int nFirst = -1, nLast = -1;
    EXPECT_FALSE(pSystem->GetSelectedTrackRange(&nFirst, &nLast));

    auto* pControlEvent = new CMidiMetaEvent(1, 0x01);
    pSystem->GetMeasure(0)->AddEvent(pControlEvent);
    pControlEvent->SetSelected(true);
    EXPECT_TRUE(pSystem->GetSelectedTrackRange(nullptr, nullptr));
    EXPECT_TRUE(pSystem->GetSelectedTrackRange(&nFirst, &nLast));
    EXPECT_EQ(nFirst, 0);
    EXPECT_EQ(nLast, 0);

    auto* pEvent = new CMidiMetaEvent(2, 0x01);
    pSystem->GetMeasure(2)->AddEvent(pEvent);
    pEvent->SetSelected(true);
    EXPECT_TRUE(pSystem->GetSelectedTrackRange(&nFirst, &nLast));
    EXPECT_EQ(nFirst, 2);
    EXPECT_EQ(nLast, 2);

    // The control events move to another column's control measure.
    pSystem->MoveControlEventsTo(pSystem->GetNext());
    EXPECT_EQ(pSystem->GetMeasure(0)->GetEventCount(), 0);
    EXPECT_EQ(pControlEvent->GetMeasure(), pSystem->GetNext()->GetMeasure(0));
    EXPECT_EQ(pControlEvent->GetTime(), 480);
}
