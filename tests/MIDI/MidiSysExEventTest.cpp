// System-exclusive and escaped system messages: their file bytes, reading,
// the data exchange that keeps the escape's type, and their names.
#include "MIDI/MidiEventFactory.h"
#include "MIDI/MidiSysExEvent.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qv;

TEST(MidiSysExEventTest, BytesWrittenAndRead)
{
    CMidiSysExEvent sysex(1);
    sysex.SetBytes({0x43, 0x10, 0x4C, 0x00, 0xF7});
    CMidiWriteBuffer buffer;
    ASSERT_TRUE(sysex.Write(&buffer, 0));
    EXPECT_EQ(buffer, (CMidiWriteBuffer{0xF0, 0x05, 0x43, 0x10, 0x4C, 0x00, 0xF7}));
    EXPECT_EQ(sysex.GetMessageCount(), 0);

    CMidiSysCommon position(2, 0xF2);
    position.SetBytes({0x10, 0x20});
    buffer.clear();
    ASSERT_TRUE(position.Write(&buffer, 0));
    EXPECT_EQ(buffer, (CMidiWriteBuffer{0xF7, 0x03, 0xF2, 0x10, 0x20}));

    // An escape read from a file takes its first byte as the type.
    std::unique_ptr<CMidiTrackEvent> pRead(CreateMidiEvent(3, 0xF7, 0));
    const BYTE bytes[] = {0xF2, 0x10, 0x20};
    ASSERT_TRUE(pRead->ReadData(3, bytes));
    auto* pCommon = static_cast<CMidiSysCommon*>(pRead.get());
    EXPECT_EQ(pCommon->GetType(), 0xF2);
    EXPECT_EQ(pCommon->GetBytes(), (std::vector<BYTE>{0x10, 0x20}));
    EXPECT_EQ(pCommon->GetData(), (std::vector<BYTE>{0xF2, 0x10, 0x20}));
    pCommon->SetData({0xF3, 0x05});
    EXPECT_EQ(pCommon->GetType(), 0xF3);
    EXPECT_EQ(pCommon->GetBytes(), (std::vector<BYTE>{0x05}));

    // A length beyond the bytes that remain is refused before anything is
    // taken.
    std::unique_ptr<CMidiTrackEvent> pShort(CreateMidiEvent(4, 0xF0, 0));
    EXPECT_FALSE(pShort->ReadData(0x0FFFFFFF, bytes));
    EXPECT_FALSE(pShort->ReadData(-1, bytes));
    EXPECT_TRUE(static_cast<CMidiSysExEvent*>(pShort.get())->GetBytes().empty());

    std::unique_ptr<CMidiTrackEvent> pCopy(position.Clone());
    EXPECT_EQ(static_cast<CMidiSysCommon*>(pCopy.get())->GetData(), position.GetData());
}

TEST(MidiSysExEventTest, TypeNames)
{
    EXPECT_STREQ(CMidiSysCommon(1, 0xF9).GetParamText(0, 0).GetString(), "Simple");
    EXPECT_STREQ(CMidiSysCommon(1, 0xF6).GetParamText(0, 0).GetString(), "Tune Request");
    EXPECT_STREQ(CMidiSysExEvent(1).GetParamText(0, 0).GetString(), "System Exclusive");
}
