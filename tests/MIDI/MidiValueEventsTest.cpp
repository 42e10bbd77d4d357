// The value events' own bytes: what they play, write to a file and read
// back, and what a short file gives them.
#include "MIDI/MidiEventFactory.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiValueEvents.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qv;

namespace {

// Each call starts with an empty buffer, so a comparison sees the bytes of this one event only. A
// failed write is reported without ending the test.
std::vector<BYTE> ValueEventBytes(const CMidiTrackEvent& event, int nMode = MIDI_MODE_PERFORMED)
{
    CMidiWriteBuffer buffer;
    EXPECT_TRUE(event.Write(&buffer, nMode));
    return buffer;
}

} // namespace

// A coarse controller holds 14 bits: 0x1234 splits into 0x24 (36) in bits 7-13 and 0x34 (52) in
// bits 0-6. Messages carry the status in the lowest byte, so 0x2401B2 is control change on channel
// 2, controller 1, value 0x24. In the written bytes, the 0x00 between the two messages is the
// delta time of the second.
TEST(MidiValueEventsTest, CoarseControllerPlaysAndWritesItsCoarsePart)
{
    // Declared before the event so that it is destroyed after it; the event refers to the
    // instrument for its channel.
    CMidiInstrument instrument;
    instrument.SetChannel(2);
    CMidiControlEvent modulation(1);
    modulation.SetInstrument(&instrument);
    modulation.SetController(1);
    modulation.SetControlValue(0x1234);
    EXPECT_EQ(modulation.GetMessage(1), 0x2401B2u);
    EXPECT_EQ(modulation.GetMessage(2), 0x3421B2u); // the fine part under controller 33
    // The count stays 1 although message 2 can be asked for, so a caller that goes by the count
    // gets the coarse part alone.
    EXPECT_EQ(modulation.GetMessageCount(), 1);
    // A file keeps the fine part too: it follows under controller 33 at the
    // same tick (a file's data entry with its fine part read back the same).
    EXPECT_EQ(ValueEventBytes(modulation), (std::vector<BYTE>{0xB2, 0x01, 0x24, 0x00, 0xB2, 0x21, 0x34}));
    EXPECT_STREQ(modulation.GetParamText(5, MIDI_MODE_PERFORMED).GetString(), "36");
    EXPECT_STREQ(modulation.GetParamText(6, MIDI_MODE_PERFORMED).GetString(), "52");
    EXPECT_STREQ(modulation.GetParamText(0, MIDI_MODE_PERFORMED).GetString(), "@ Modulation");
    EXPECT_EQ(modulation.GetParamCount(), 7);

    // Reading a coarse controller takes the byte as bits 7-13.
    const BYTE bytes[] = {0x01, 0x24};
    // The data starts at the controller number, without the status byte. With no fine part given,
    // the low seven bits are zero: 0x24 << 7 = 0x1200.
    CMidiControlEvent read(2);
    ASSERT_TRUE(read.ReadData(2, bytes));
    EXPECT_EQ(read.GetControlValue(), 0x24 << 7);

    // Setting a plain controller's value keeps seven bits; coarse and fine
    // setters follow the controller's kind.
    CMidiControlEvent expression(3);
    expression.SetController(64);
    expression.SetControlValue(0x1FF);
    EXPECT_EQ(expression.GetControlValue(), 0x7F);
    // A coarse value belongs in bits 7-13, outside the seven bits controller 64 keeps, so the
    // result is 0, neither 5 nor the earlier 0x7F.
    expression.SetCoarseValue(5);
    EXPECT_EQ(expression.GetControlValue(), 0);
    // Only the low seven bits change: the coarse 0x24 stays as 0x1200, and 5 is added to it.
    modulation.SetFineValue(0x05);
    EXPECT_EQ(modulation.GetControlValue(), 0x1205);
    // A number past the end of the table gets the name of the last controller, 127.
    EXPECT_STREQ(CMidiControlEvent::GetControllerName(500).GetString(), "~ Poly Mode On");
    modulation.SetInstrument(nullptr);
}

// Muting changes what is written, not what is stored: the file gets volume 0 while the event still
// answers 100, so unmuting brings the old value back without setting it again.
TEST(MidiValueEventsTest, VolumeOfAMutedInstrumentIsWrittenSilent)
{
    CMidiInstrument instrument;
    CMidiControlEvent volume(1);
    volume.SetInstrument(&instrument);
    volume.SetController(7);
    volume.SetCoarseValue(100);
    instrument.SetMute(true);
    EXPECT_EQ(ValueEventBytes(volume), (std::vector<BYTE>{0xB0, 0x07, 0x00}));
    EXPECT_EQ(volume.GetCoarseValue(), 100);
    instrument.SetMute(false);
    EXPECT_EQ(ValueEventBytes(volume), (std::vector<BYTE>{0xB0, 0x07, 100}));
    volume.SetInstrument(nullptr);
}

TEST(MidiValueEventsTest, PitchBendEdgesRoundTrip)
{
    struct Case {
        int value;
        BYTE low;
        BYTE high;
    };
    // The bend is written as value + 8192 in 14 bits, low seven bits first. For 1 that is 8193,
    // giving 0x01 then 0x40; this case would show swapped bytes, which -8192 and 8191 could not.
    for (const Case& c : {Case{-8192, 0x00, 0x00}, Case{0, 0x00, 0x40}, Case{8191, 0x7F, 0x7F}, Case{1, 0x01, 0x40}}) {
        CMidiPitchBend bend(1);
        bend.SetBendValue(c.value);
        EXPECT_EQ(ValueEventBytes(bend), (std::vector<BYTE>{0xE0, c.low, c.high})) << c.value;
        const BYTE bytes[] = {c.low, c.high};
        CMidiPitchBend read(2);
        ASSERT_TRUE(read.ReadData(2, bytes));
        EXPECT_EQ(read.GetBendValue(), c.value);
    }
}

TEST(MidiValueEventsTest, ProgramPressureAndKeyPressureBytes)
{
    CMidiInstrument instrument;
    instrument.SetChannel(5);
    instrument.SetTransposition(12);
    instrument.SetProgram(40);

    CMidiProgramChange program(1);
    program.SetInstrument(&instrument);
    program.SetProgram(19);
    EXPECT_EQ(ValueEventBytes(program), (std::vector<BYTE>{0xC5, 19}));
    // From here the event's own program 19 is passed over for the instrument's 40 (0x28).
    program.SetFollowInstrument(true);
    EXPECT_EQ(program.GetProgram(), 40); // follows: the instrument's program sounds
    EXPECT_EQ(program.GetMessage(1), 0x28C5u);
    std::unique_ptr<CMidiTrackEvent> pCopy(program.Clone());
    auto* pProgramCopy = static_cast<CMidiProgramChange*>(pCopy.get());
    // A copy no longer follows the instrument, but takes over the program that was sounding, 40,
    // and not the 19 set earlier.
    EXPECT_FALSE(pProgramCopy->FollowsInstrument());
    EXPECT_EQ(pProgramCopy->GetProgram(), 40);
    pCopy.reset();

    CMidiChannelPressure pressure(2);
    pressure.SetPressure(0x55);
    EXPECT_EQ(ValueEventBytes(pressure), (std::vector<BYTE>{0xD0, 0x55}));

    // A key pressure sounds at the instrument's transposition, held in 0-127.
    CMidiKeyPressure key(3);
    key.SetInstrument(&instrument);
    key.SetKey(120);
    key.SetPressure(9);
    // 120 + 12 = 132 is beyond the MIDI range and is held at 127. The parameter text below still
    // names the untransposed key 120, so the transposition applies to output only.
    EXPECT_EQ(ValueEventBytes(key), (std::vector<BYTE>{0xA5, 127, 9}));
    EXPECT_STREQ(key.GetParamText(4, MIDI_MODE_PERFORMED).GetString(), "C-10");
    // The key byte 0x90 (144) is above 127. It is held to the limit and not masked, which would
    // have given 16.
    const BYTE bytes[] = {0x90, 0x20};
    ASSERT_TRUE(key.ReadData(2, bytes));
    EXPECT_EQ(key.GetKey(), 127);

    program.SetInstrument(nullptr);
    key.SetInstrument(nullptr);
}

TEST(MidiValueEventsTest, ShortDataIsRefusedAndTheFactoryKnowsTheKinds)
{
    struct Case {
        int status;
        int dataLength;
    };
    // Only one byte exists here, so events that need two must refuse the length before they touch
    // the second.
    const BYTE one[] = {0x10};
    for (const Case& c : {Case{0x80, 2}, Case{0x93, 2}, Case{0xA0, 2}, Case{0xB0, 2}, Case{0xC0, 1}, Case{0xD0, 1},
                          Case{0xE0, 2}}) {
        std::unique_ptr<CMidiTrackEvent> pEvent(CreateMidiEvent(1, c.status, 0));
        ASSERT_NE(pEvent, nullptr) << c.status;
        // The stored status drops the channel: 0x93 is kept as 0x90.
        EXPECT_EQ(pEvent->GetStoredStatus(), c.status & 0xF0);
        EXPECT_EQ(GetMidiChannelDataLength(c.status), c.dataLength);
        EXPECT_FALSE(pEvent->ReadData(0, {})) << c.status;
        EXPECT_EQ(pEvent->ReadData(1, one), c.dataLength == 1) << c.status;
    }
    // A status that makes no event yields null, so callers must check the factory's result. The
    // data length is 0 for 0xF0 because it is not a channel message.
    EXPECT_EQ(CreateMidiEvent(1, 0xF8, 0), nullptr);
    EXPECT_EQ(GetMidiChannelDataLength(0xF0), 0);
}
