// Tracks and measures of a MIDI part: events placed at ticks, notes split at
// bar lines into tied notes, the event order of a measure, instrument counts
// and the track and part structure with its lookups.
#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Score/Part.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qv;

namespace {

// One part of 4/4 bars (480 ticks at the default division) with its control
// track and one ordinary track.
struct MidiTrackTestModel {
    std::unique_ptr<CMidi> pMidi = std::make_unique<CMidi>();
    CMidiPart* pPart = nullptr;
    CMidiTrack* pTrack = nullptr;

    explicit MidiTrackTestModel(int nSystems)
    {
        pPart = pMidi->InsertNewPart(0);
        pTrack = new CMidiTrack(0, pPart, false);
        pPart->AppendTrack(pTrack);
        for (int i = 0; i < nSystems; ++i)
            pPart->AppendSystem(true);
    }
};

// A program change: any channel event other than a note serves the order.
class MidiTrackTestProgramChange : public CMidiEvent {
public:
    explicit MidiTrackTestProgramChange(int nId) : CMidiEvent(nId) { m_nStatus = 0xC0; }
    DWORD GetMessage(int) const override { return GetStatus(1); }
    bool Write(CMidiWriteBuffer*, int) const override { return true; }
};

} // namespace

TEST(MidiTrackTest, SetNoteDurationSplitsAtBarLinesIntoTiedNotes)
{
    MidiTrackTestModel model(1);
    auto* pNote = new CMidiNote(7, 64);
    ASSERT_TRUE(model.pTrack->MoveEventTo(pNote, 280, false));
    ASSERT_TRUE(model.pTrack->SetNoteDuration(pNote, 500));
    EXPECT_EQ(pNote->GetDuration(), 200);
    CMidiNote* pTied = pNote->GetTieNext();
    ASSERT_NE(pTied, nullptr);
    EXPECT_EQ(pTied->GetDuration(), 300);
    EXPECT_EQ(pTied->GetTime(), 480);
    EXPECT_EQ(pTied->GetMeasure(), model.pTrack->GetMeasure(1)); // the second bar was appended
    EXPECT_TRUE(pTied->IsNew());
    EXPECT_EQ(pNote->GetTotalDuration(MIDI_MODE_PERFORMED), 500);

    // Shorter again: the tied note goes.
    ASSERT_TRUE(model.pTrack->SetNoteDuration(pNote, 150));
    EXPECT_EQ(pNote->GetDuration(), 150);
    EXPECT_EQ(pNote->GetTieNext(), nullptr);
    EXPECT_EQ(model.pTrack->GetMeasure(1)->GetEventCount(), 0);

    // Over three bars the chain reuses nothing and gets two new notes.
    ASSERT_TRUE(model.pTrack->MoveNoteTo(pNote, 400, 1000));
    EXPECT_EQ(pNote->GetDuration(), 80);
    ASSERT_NE(pNote->GetTieNext(), nullptr);
    EXPECT_EQ(pNote->GetTieNext()->GetDuration(), 480);
    ASSERT_NE(pNote->GetTieNext()->GetTieNext(), nullptr);
    EXPECT_EQ(pNote->GetTieNext()->GetTieNext()->GetDuration(), 440);
}

TEST(MidiTrackTest, MoveEventToCountsAnEndAsInsideOnlyWhenAsked)
{
    MidiTrackTestModel model(1);
    auto* pEvent = new CMidiMetaEvent(3, 0x01);
    ASSERT_TRUE(model.pTrack->MoveEventTo(pEvent, 480, true));
    EXPECT_EQ(pEvent->GetMeasure(), model.pTrack->GetMeasure(0));
    EXPECT_EQ(pEvent->GetTimeOffset(), 480);
    EXPECT_EQ(model.pPart->GetSystemCount(), 1);
    EXPECT_TRUE(model.pTrack->MoveEventTo(pEvent, 480, true)); // already there

    auto* pLater = new CMidiMetaEvent(4, 0x01);
    ASSERT_TRUE(model.pTrack->MoveEventTo(pLater, 480, false));
    EXPECT_EQ(model.pPart->GetSystemCount(), 2);
    EXPECT_EQ(pLater->GetMeasure(), model.pTrack->GetMeasure(1));
    EXPECT_EQ(pLater->GetTimeOffset(), 0);
    // An event moved to a time its system does not cover changes measure.
    ASSERT_TRUE(model.pTrack->MoveEventTo(pEvent, 500, false));
    EXPECT_EQ(model.pTrack->GetMeasure(0)->GetEventCount(), 0);
    EXPECT_EQ(model.pTrack->GetMeasure(1)->GetEvents().back(), pEvent);
    ASSERT_TRUE(model.pTrack->MoveEventTo(pEvent, 480, false));
    EXPECT_EQ(model.pTrack->GetMeasure(1)->GetEvents().front(), pEvent);
    pLater->DetachFromMeasure(pLater->GetMeasure(), true);

    // Moving the system moves the event's absolute time with it.
    model.pPart->GetFirstSystem()->SetMetrum(3, 4, 120, 8);
    EXPECT_EQ(pEvent->GetTime(), 360);
    EXPECT_EQ(model.pTrack->FindEventAt(360, 0xFF, 0x01), pEvent);
    EXPECT_EQ(model.pTrack->FindEventAt(300, 0xFF, 0x01), nullptr);
    EXPECT_EQ(model.pTrack->FindLastEventBefore(361, 0xFF, 0x01), pEvent);
    EXPECT_EQ(model.pTrack->FindLastEventBefore(360, 0xFF, 0x01), nullptr);
}

TEST(MidiTrackTest, MeasureKeepsEachEventOnceInPlayOrder)
{
    // The instrument outlives the model, whose notes release it as they go.
    CMidiInstrument instrument;
    MidiTrackTestModel model(1);
    CMidiMeasure* pMeasure = model.pTrack->GetFirstMeasure();
    instrument.SetChannel(3);
    instrument.SetPort(2);

    auto* pNote = new CMidiNote(1, 60);
    pNote->SetTimes(120, 120);
    pNote->SetInstrument(&instrument);
    auto* pProgram = new MidiTrackTestProgramChange(2);
    pProgram->SetTimes(120, 120);
    pProgram->SetInstrument(&instrument);
    EXPECT_TRUE(pMeasure->AddEvent(pNote));
    EXPECT_TRUE(pMeasure->AddEvent(pProgram));
    // A second AddEvent of a listed event must not list it twice (the
    // measure would destroy it twice).
    EXPECT_TRUE(pMeasure->AddEvent(pNote));
    EXPECT_FALSE(pNote->AttachToMeasure(pMeasure));
    ASSERT_EQ(pMeasure->GetEventCount(), 2);
    EXPECT_EQ(pMeasure->GetEvents().front(), pProgram); // a program change first at one tick
    EXPECT_EQ(model.pTrack->GetNoteCount(&instrument), 1);
    EXPECT_EQ(model.pTrack->GetInstrumentUseCount(&instrument), 2);

    // The status word carries the channel and the port.
    EXPECT_EQ(pNote->GetStatus(1) & 0xFF, 0x93u);
    EXPECT_EQ(pNote->GetStatus(1) >> 24, 2u);

    EXPECT_TRUE(pMeasure->RemoveEvent(pNote, true));
    EXPECT_TRUE(pMeasure->RemoveEvent(pProgram, false));
    EXPECT_EQ(model.pTrack->GetInstrumentUseCount(&instrument), 0);
    EXPECT_EQ(pProgram->GetNominalTime(), 0); // detached
    EXPECT_EQ(pMeasure->FindEventById(2), nullptr);
    delete pProgram;
}

TEST(MidiTrackTest, LookupsOfWhatIsAbsentAnswerNullOrMinusOne)
{
    MidiTrackTestModel model(2);
    CMidi& midi = *model.pMidi;
    CMidiPart other(0, nullptr);
    CMidiTrack stranger(0, nullptr, false);

    EXPECT_EQ(midi.GetPart(-1), nullptr);
    EXPECT_EQ(midi.GetPart(1), nullptr);
    EXPECT_EQ(midi.IndexOfPart(&other), -1);
    EXPECT_EQ(midi.FindPartById(99), nullptr);
    EXPECT_EQ(model.pPart->GetTrack(2), nullptr);
    EXPECT_EQ(model.pPart->GetTrack(-1), nullptr);
    EXPECT_EQ(model.pPart->IndexOfTrack(&stranger), -1);
    EXPECT_EQ(model.pPart->FindTrackById(99), nullptr);
    EXPECT_FALSE(model.pPart->RemoveTrack(&stranger, false));
    EXPECT_FALSE(model.pPart->RemoveTrack(nullptr, false));
    EXPECT_EQ(model.pPart->GetSystem(2), nullptr);
    EXPECT_EQ(model.pPart->IndexOfSystem(nullptr), -1);
    EXPECT_EQ(model.pPart->GetBarIndex(nullptr), -1);
    EXPECT_EQ(model.pPart->GetFirstSystem()->GetMeasure(5), nullptr);
    EXPECT_EQ(model.pPart->GetFirstSystem()->GetTrackMeasure(&stranger), nullptr);
    EXPECT_EQ(model.pTrack->GetMeasure(2), nullptr);
    EXPECT_EQ(model.pTrack->FindMeasureById(99), nullptr);
    EXPECT_FALSE(model.pTrack->RemoveMeasure(stranger.GetFirstMeasure(), false, false));
    CMidiMeasure outside(0);
    EXPECT_FALSE(model.pTrack->InsertMeasure(3, &outside, nullptr));
    EXPECT_FALSE(model.pTrack->InsertMeasure(-1, &outside, nullptr));
    EXPECT_EQ(model.pTrack->FindNextEvent(nullptr), nullptr);
    EXPECT_EQ(model.pTrack->FindPrevEventOf(nullptr, 0x90, 0), nullptr);
    EXPECT_EQ(midi.GetTempoEventAt(1000), nullptr);

    // A model without parts.
    CMidi empty;
    EXPECT_EQ(empty.GetFirstTrack(), nullptr);
    EXPECT_EQ(empty.GetNextTrack(nullptr), nullptr);
    EXPECT_EQ(empty.GetBarCount(), 0);
    EXPECT_EQ(empty.GetPlayRangeStart(), 0);
    EXPECT_EQ(empty.GetPlayRangeEnd(), 1);
    empty.SetPlayRange(0, 0, false);
    EXPECT_EQ(empty.GetPlayRangeEnd(), 0);
}

TEST(MidiTrackTest, TracksAreNumberedAcrossPartsAndWalkedInOrder)
{
    MidiTrackTestModel model(2);
    CMidi& midi = *model.pMidi;
    CMidiPart* pSecond = midi.InsertNewPart(1);
    auto* pExtra = new CMidiTrack(0, pSecond, false);
    pSecond->AppendTrack(pExtra);
    EXPECT_EQ(pSecond->GetFirstTrackNumber(), 2);
    EXPECT_EQ(pExtra->GetGlobalNumber(), 3);
    EXPECT_EQ(model.pPart->GetTrackCount(true), 1);

    EXPECT_EQ(midi.GetNextTrack(nullptr), model.pPart->GetTrack(0));
    EXPECT_EQ(midi.GetNextTrack(model.pTrack), pSecond->GetTrack(0));
    EXPECT_EQ(midi.GetNextTrack(pExtra), nullptr);
    EXPECT_EQ(midi.GetPrevTrack(nullptr), pExtra);
    EXPECT_EQ(midi.GetPrevTrack(pSecond->GetTrack(0)), model.pTrack);

    // A track whose measure list is longer than the systems brings systems.
    auto* pLong = new CMidiTrack(0, pSecond, false);
    for (int i = 0; i < 3; ++i)
        pLong->AppendMeasure(new CMidiMeasure(0), nullptr);
    EXPECT_EQ(pSecond->GetSystemCount(), 3);
    pSecond->AppendTrack(pLong);
    EXPECT_EQ(pSecond->GetSystemCount(), 3);
    EXPECT_EQ(pSecond->GetSystem(2)->GetMeasure(2), pLong->GetMeasure(2));

    // Titles: the short form always in a one-part model.
    EXPECT_STREQ(pExtra->GetTitle(false).GetString(), "Part  2, Track  1");
    pExtra->SetName("Bass");
    EXPECT_STREQ(pExtra->GetTitle(true).GetString(), "1: Bass");
    EXPECT_STREQ(pSecond->GetTitle(false).GetString(), "Score Part  2");
    EXPECT_STREQ(pSecond->GetTitle(true).GetString(), "2");

    // Removing the first part's ordinary track renumbers the later part.
    EXPECT_TRUE(model.pPart->RemoveTrack(model.pTrack, true));
    EXPECT_EQ(pSecond->GetFirstTrackNumber(), 1);
    EXPECT_EQ(model.pPart->GetFirstSystem()->GetMeasureCount(), 1);
}

TEST(MidiTrackTest, RangeSelectionReachesMeasuresAndEventsByTimeAndVoice)
{
    CMidiInstrument instrument; // outlives the model's notes
    MidiTrackTestModel model(2);
    instrument.SetChannel(1);
    auto* pNote = new CMidiNote(1, 60);
    pNote->SetInstrument(&instrument);
    model.pTrack->MoveNoteTo(pNote, 600, 60);
    auto* pText = new CMidiMetaEvent(2, 0x01);
    model.pTrack->MoveEventTo(pText, 100, false);

    // Open bounds: everything, the note only when its channel's bit is set.
    model.pTrack->SetPendingSelectedInRange(-1, -1, 0);
    EXPECT_TRUE(model.pTrack->GetMeasure(0)->IsPendingSelected());
    EXPECT_TRUE(model.pTrack->GetMeasure(1)->IsPendingSelected());
    EXPECT_TRUE(pText->IsPendingSelected());
    EXPECT_FALSE(pNote->IsPendingSelected());
    model.pMidi->ClearPendingSelectedAll(true);
    EXPECT_FALSE(model.pTrack->IsAnyPendingSelected());

    model.pTrack->SetPendingSelectedInRange(500, 700, 1u << 1);
    EXPECT_FALSE(pText->IsPendingSelected());
    EXPECT_TRUE(pNote->IsPendingSelected());
    EXPECT_FALSE(model.pTrack->GetMeasure(0)->IsPendingSelected());
    EXPECT_EQ(model.pTrack->GetRangeFrom(), 500);

    // From beyond the end only the track itself, with the range opened.
    model.pMidi->ClearPendingSelectedAll(true);
    model.pTrack->SetPendingSelectedInRange(5000, -1, ~DWORD(0));
    EXPECT_TRUE(model.pTrack->IsPendingSelected());
    EXPECT_EQ(model.pTrack->GetRangeFrom(), -1);
    EXPECT_FALSE(model.pTrack->GetMeasure(1)->IsPendingSelected());

    model.pMidi->CommitSelectionAll(true);
    EXPECT_TRUE(model.pTrack->IsSelected());
    EXPECT_FALSE(pNote->IsSelected());
}

TEST(MidiTrackTest, EndOfTrackFollowsTheLastSystemOfAScorePart)
{
    CPart scorePart(1);
    MidiTrackTestModel model(0);
    model.pPart->LinkScoreObject(&scorePart);
    model.pPart->AppendSystem(false); // tracks without staves get measures all the same
    const CMidiMetaEOT* pEnd = model.pTrack->GetEndOfTrack();
    ASSERT_NE(pEnd, nullptr);
    EXPECT_EQ(pEnd->GetTime(), 480);
    EXPECT_EQ(pEnd->GetMeasure(), model.pTrack->GetMeasure(0));

    model.pPart->AppendSystem(false);
    EXPECT_EQ(model.pTrack->GetEndOfTrack(), pEnd);
    EXPECT_EQ(pEnd->GetTime(), 960);
    // A note ending with the track sorts before the end of track.
    auto* pNote = new CMidiNote(0);
    model.pTrack->GetMeasure(1)->AddEvent(pNote);
    pNote->SetTimes(480, 480);
    model.pTrack->GetMeasure(1)->InsertEventInOrder(pNote, nullptr);
    EXPECT_EQ(model.pTrack->GetMeasure(1)->GetEvents().back(), pEnd);

    // The measure that holds it goes, and a new one ends the shorter track.
    model.pTrack->RemoveMeasure(model.pTrack->GetMeasure(1), false, true);
    ASSERT_NE(model.pTrack->GetEndOfTrack(), nullptr);
    EXPECT_EQ(model.pTrack->GetEndOfTrack()->GetTime(), 480);

    // A stand-alone track keeps its end where it is put.
    MidiTrackTestModel alone(1);
    EXPECT_EQ(alone.pTrack->GetEndOfTrack(), nullptr);
    EXPECT_TRUE(alone.pTrack->SetEndTime(700));
    EXPECT_EQ(alone.pTrack->GetEndOfTrack()->GetTime(), 700);
    alone.pPart->AppendSystem(true);
    EXPECT_EQ(alone.pTrack->GetEndOfTrack()->GetTime(), 700);
}
