// A note's names, its played messages and its file bytes in both modes, and
// its pitch edited through its parameter.
#include "MidiScoreDocument.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiTrack.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace qv;

// Checks a note without playing it: how a pitch number becomes a name, how file bytes are read and
// written back, and how texts and edits treat the note's values. Most cases build notes on the
// stack or in a one-system model; the last opens a score document, because its rule concerns notes
// that belong to a staff. Velocity and duration each have a performed and a nominal value, and the
// mode passed in picks one. Channel and transposition come from the attached instrument.
TEST(MidiNoteTest, NoteNames)
{
    struct Case {
        int pitch;
        const char* name;
    };
    // Pitch divided by 12 gives the octave and the remainder the pitch class: 127 is 10 * 12 + 7,
    // hence "G-10".
    for (const Case& c : {Case{60, "C-5"}, Case{63, "D#-5"}, Case{64, "E-5"}, Case{65, "F-5"}, Case{66, "F#-5"},
                          Case{71, "B-5"}, Case{0, "C-0"}, Case{127, "G-10"}})
        EXPECT_STREQ(CMidiNote::GetNoteName(c.pitch).GetString(), c.name) << c.pitch;
    EXPECT_STREQ(CMidiNote::GetPitchClassName(70).GetString(), "A#");
    int nOctave = 0;
    int nStep = 0;
    bool bSharp = false;
    CMidiNote::SplitPitch(66, &nOctave, &nStep, &bSharp);
    EXPECT_EQ(nOctave, 5);
    // Steps count the natural notes from C as 0, so 66, six semitones above C, is F (3) with the
    // sharp flag set.
    EXPECT_EQ(nStep, 3);
    EXPECT_TRUE(bSharp);
}

TEST(MidiNoteTest, ReadingMakesNoteOffsOfVelocityZeroAndHoldsBytes)
{
    CMidiNote note(1, 0, 0);
    // The two bytes are pitch and velocity; a velocity of 0 turns the event into a note-off with
    // velocity 64 in both values.
    const BYTE off[] = {0x3C, 0x00};
    ASSERT_TRUE(note.ReadData(2, off));
    EXPECT_EQ(note.GetStoredStatus(), 0x80);
    EXPECT_EQ(note.GetPitch(), 60);
    EXPECT_EQ(note.GetVelocity(), 64);
    EXPECT_EQ(note.GetNominalVelocity(), 64);

    CMidiNote high(2, 0, 0);
    // Here 0x90 is a pitch of 144, not a status, and 0xC8 a velocity of 200; both are held to 127.
    const BYTE bytes[] = {0x90, 0xC8};
    ASSERT_TRUE(high.ReadData(2, bytes));
    EXPECT_EQ(high.GetStoredStatus(), 0x90);
    EXPECT_EQ(high.GetPitch(), 127);
    EXPECT_EQ(high.GetVelocity(), 127);

    const BYTE shortData[] = {0x3C};
    EXPECT_FALSE(high.ReadData(2, shortData));
}

TEST(MidiNoteTest, WritesTransposedPitchAndTheModesVelocity)
{
    CMidiInstrument instrument;
    instrument.SetChannel(3);
    instrument.SetTransposition(12);
    CMidiNote note(1, 120, 80);
    note.SetInstrument(&instrument);
    note.SetOnVelocities(80, 100, false);
    note.SetOffVelocities(40, 40, false);

    CMidiWriteBuffer buffer;
    ASSERT_TRUE(note.Write(&buffer, MIDI_MODE_NOMINAL));
    ASSERT_TRUE(note.Write(&buffer, MIDI_MODE_PERFORMED));
    ASSERT_TRUE(note.WriteEnd(&buffer, MIDI_MODE_PERFORMED));
    // Pitch 120 + 12 is 132, held to 127. Nominal mode writes velocity 100, performed mode 80, and
    // the end repeats the on velocity 80, not the off velocity 40.
    EXPECT_EQ(buffer, (std::vector<BYTE>{0x93, 127, 100, 0x93, 127, 80, 0x83, 127, 80}));

    // Played, the note sounds its own pitch; the note-off carries the
    // note-off velocity.
    EXPECT_EQ(note.GetMessage(1), 0x507893u);
    // The status is in the lowest byte, then pitch, then velocity: 0x83, 0x78 (120), 0x28 (40).
    EXPECT_EQ(note.GetMessage(-1), 0x287883u);
    EXPECT_EQ(note.GetMessage(0), 0u);
    EXPECT_STREQ(note.GetDescription().GetString(), "C-10");

    EXPECT_EQ(instrument.GetEventCount(), 1);
    EXPECT_EQ(instrument.GetNoteCount(), 1);
    note.SetInstrument(nullptr);
    EXPECT_EQ(instrument.GetNoteCount(), 0);
}

TEST(MidiNoteTest, VelocitiesAreHeldAndSetOverTheTieChain)
{
    CMidiNote first(1, 60, 200);
    EXPECT_EQ(first.GetVelocity(), 127);
    CMidiNote second(2, 60, 64);
    CMidiNote third(3, 60, 64);
    second.SetTiePrevious(&first);
    third.SetTiePrevious(&second);
    // Set from the middle note, so the change must travel both ways along the ties; -5 is held to
    // 0.
    second.SetOnVelocities(-5, 90, true);
    for (const CMidiNote* pNote : {&first, &second, &third}) {
        EXPECT_EQ(pNote->GetVelocity(), 0);
        EXPECT_EQ(pNote->GetNominalVelocity(), 90);
    }
}

TEST(MidiNoteTest, ChannelAndDurationTexts)
{
    CMidi midi;
    CMidiPart* pPart = midi.InsertNewPart(0);
    pPart->AppendSystem(true);
    auto* pNote = new CMidiNote(1, 60, 80);
    pNote->SetDurations(140, 600);
    EXPECT_TRUE(pNote->GetParamText(3, MIDI_MODE_PERFORMED).IsEmpty()); // no system yet
    pPart->GetTrack(0)->GetMeasure(0)->AddEvent(pNote);
    // 140 ticks are one beat of 120 and 20 over. Durations count bars and beats from 0, unlike
    // positions, which start at 1.
    EXPECT_STREQ(pNote->GetParamText(3, MIDI_MODE_PERFORMED).GetString(), "0:1:0020");
    EXPECT_STREQ(pNote->GetParamText(3, MIDI_MODE_NOMINAL).GetString(), "1:1:0000");

    CMidiInstrument instrument;
    instrument.SetChannel(9);
    EXPECT_STREQ(pNote->GetParamText(1, MIDI_MODE_PERFORMED).GetString(), "0"); // no instrument: -1 + 1
    pNote->SetInstrument(&instrument);
    EXPECT_STREQ(pNote->GetParamText(1, MIDI_MODE_PERFORMED).GetString(), "10");
    // The instrument is declared after the model and so is destroyed first; the note must let go
    // of it before that.
    pNote->SetInstrument(nullptr);
}

TEST(MidiNoteTest, AStaffNotesPitchIsNotEditedInTheModel)
{
    // A staff's note is spelled on its staff: changing it there refills the
    // measure, which would replace the MIDI note under an open parameter.
    CQuavermill4Doc document;
    ASSERT_TRUE(OpenMidiScoreDocument(&document, "score-notation"));
    CMeasure* pMeasure = document.GetScore()->GetPart(0)->GetSystemManager()->GetSystem(1)->GetMeasure(0);
    auto* pChord = dynamic_cast<CStemChunk*>(pMeasure->FindNextMainEvent(nullptr)->GetVoiceChunk(0));
    ASSERT_NE(pChord, nullptr);
    auto* pNote = dynamic_cast<CMidiNote*>(pChord->GetNotes().front()->GetMidiNote());
    ASSERT_NE(pNote, nullptr);
    EXPECT_EQ(pNote->CreateParam(4), nullptr);
    // Built directly, since CreateParam gives none, and with a changed pitch, so the refusal can't
    // come from an unchanged value.
    CMidiPitchParam pitch(pNote->GetPitch() + 7, pNote, 4);
    EXPECT_FALSE(pNote->SetParam(document.GetTransaction(), &pitch));
    EXPECT_EQ(document.GetHistory().GetUndoCount(), 0);
}
