// The conventions every event follows: status names, parameter names, what a
// file for notation programs leaves out, copies, and the whole-model counts.
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"

#include <gtest/gtest.h>

using namespace qv;

// Both name lookups answer input they don't know with an empty string and not with an error, so
// known values are paired here with ones outside the known set.
TEST(MidiTrackEventTest, StatusAndParameterNames)
{
    struct Case {
        int status;
        const char* name;
    };
    // The lookup takes a status without its channel: 0x90 is named, but 0x91, the same note-on
    // with channel 1 in its low four bits, gives an empty name.
    for (const Case& c : {Case{0x80, "Note Off"}, Case{0x90, "Note On"}, Case{0xC0, "Program Change"},
                          Case{0xF0, "System Exclusive"}, Case{0xF7, "System Exclusive"}, Case{0xFF, "Meta Event"},
                          Case{0xF8, ""}, Case{0x91, ""}})
        EXPECT_STREQ(GetStatusName(c.status).GetString(), c.name) << c.status;

    CMidiNote note(1);
    EXPECT_STREQ(note.GetParamName(0).GetString(), "Status");
    EXPECT_STREQ(note.GetParamName(1).GetString(), "Channel"); // not in a score-linked measure
    EXPECT_STREQ(note.GetParamName(2).GetString(), "Time");
    EXPECT_TRUE(note.GetParamName(10).IsEmpty());
    EXPECT_TRUE(note.GetParamName(-1).IsEmpty());
    EXPECT_STREQ(note.GetParamText(0, MIDI_MODE_PERFORMED).GetString(), "Note On");
}

TEST(MidiTrackEventTest, GeneratedEventsAreLeftOutOfNotationFilesAndCopiesAreDetached)
{
    CMidi midi;
    CMidiPart* pPart = midi.InsertNewPart(0);
    pPart->AppendSystem(true);
    pPart->AppendSystem(true);
    auto* pNote = new CMidiNote(42, 62, 90);
    // The performed offset comes first, then the nominal one, both counted from the start of the
    // measure. Bar 1 starts at tick 480, so the note plays at 480 + 10 = 490 but is notated at
    // 480.
    pNote->SetTimes(10, 0);
    pNote->SetDurations(100, 120);
    // From here the measure owns the note and destroys it, so the test never deletes it.
    pPart->GetTrack(0)->GetMeasure(1)->AddEvent(pNote);
    EXPECT_EQ(pNote->GetTime(), 490);
    EXPECT_EQ(pNote->GetNominalTime(), 480);

    EXPECT_TRUE(pNote->IsWritable(MIDI_MODE_NOMINAL));
    pNote->SetGeneratingGroup(reinterpret_cast<CMidiNoteGroup*>(pNote)); // any group will do
    EXPECT_FALSE(pNote->IsWritable(MIDI_MODE_NOMINAL));
    EXPECT_TRUE(pNote->IsWritable(MIDI_MODE_PERFORMED));
    pNote->SetGeneratingGroup(nullptr);

    std::unique_ptr<CMidiTrackEvent> pCopy(pNote->Clone());
    auto* pNoteCopy = dynamic_cast<CMidiNote*>(pCopy.get());
    ASSERT_NE(pNoteCopy, nullptr);
    EXPECT_EQ(pNoteCopy->GetId(), 42);
    // The copy keeps its id, offsets and durations but belongs to no measure. With no bar start to
    // add, its nominal time is the bare offset 0 where the original answers 480.
    EXPECT_EQ(pNoteCopy->GetMeasure(), nullptr);
    EXPECT_EQ(pNoteCopy->GetTimeOffset(), 10);
    EXPECT_EQ(pNoteCopy->GetNominalDuration(), 120);
    EXPECT_EQ(pNoteCopy->GetNominalTime(), 0);

    // A note writes its three bytes; its backward message is the note-off
    // with its note-off velocity.
    CMidiWriteBuffer bytes;
    EXPECT_TRUE(pNote->Write(&bytes, MIDI_MODE_PERFORMED));
    EXPECT_EQ(bytes, (CMidiWriteBuffer{0x90, 62, 90}));
    // The message is packed with the status in the lowest byte: 0x80 note-off, 0x3E for key 62,
    // 0x5A for velocity 90.
    EXPECT_EQ(pNote->GetMessage(-1), 0x5A3E80u);
    CMidiTempo tempo(0);
    tempo.SetQuarterTempo(120);
    bytes.clear();
    EXPECT_TRUE(tempo.Write(&bytes, MIDI_MODE_PERFORMED));
    // The tempo is stored as microseconds per quarter, high byte first: 60,000,000 / 120 = 500,000
    // = 0x07A120.
    EXPECT_EQ(bytes, (CMidiWriteBuffer{0xFF, 0x51, 3, 0x07, 0xA1, 0x20}));
}

TEST(MidiTrackEventTest, ModelCountsBarsDurationsAndThePlayRange)
{
    CMidi midi;
    CMidiPart* pPart = midi.InsertNewPart(0);
    for (int i = 0; i < 3; ++i)
        pPart->AppendSystem(true);
    EXPECT_EQ(midi.GetEndTime(), 1440);
    EXPECT_EQ(midi.GetBarCount(), 3);
    pPart->GetLastSystem()->SetMetrum(3, 8, 24, 8); // a shorter last bar counts once
    EXPECT_EQ(midi.GetBarCount(), 3);

    struct Case {
        int code, ticks;
    };
    // Each step up in the code halves the length, starting at 960 ticks for code 1; code 0 has no
    // length.
    for (const Case& c : {Case{1, 960}, Case{2, 480}, Case{3, 240}, Case{4, 120}, Case{5, 60}, Case{0, 0}})
        EXPECT_EQ(midi.DurationCodeToTicks(c.code), c.ticks) << c.code;

    // Bars count from 0 and the end bar is included: bar 1 starts at 480, and bar 2 ends at 960 +
    // 180 = 1140, because three eighths are 180 ticks.
    midi.SetPlayRange(2, 1, false); // the order of the two bars does not matter
    EXPECT_EQ(midi.GetPlayRangeStart(), 480);
    EXPECT_EQ(midi.GetPlayRangeEnd(), 1140);
    midi.SetPlayRange(7, 9, false); // held to the last bar
    EXPECT_EQ(midi.GetPlayRangeStart(), 960);
    // With the flag set the bar numbers are ignored, as bar 0 alone would end at 480. The range
    // then runs to one tick past the model's end at 1140.
    midi.SetPlayRange(0, 0, true);
    EXPECT_EQ(midi.GetPlayRangeEnd(), 1141);
}
