// Meta events' file bytes, their reading from files that claim more than
// they hold, and the data exchange through GetData and SetData.
#include "MIDI/MidiEventFactory.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiMetaText.h"
#include "MIDI/MidiSignatureEvents.h"
#include "MIDI/MidiTempo.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qv;

namespace {

// Checks meta events in both directions: the bytes they write, and what they accept when read from
// a file or given data directly. The write checks go through this helper, which collects one
// event's output in a buffer and returns it for comparison. The read checks pass a claimed length
// together with the bytes really present, and then make sure that refused input leaves the old
// value standing.
std::vector<BYTE> MetaEventBytes(const CMidiTrackEvent& event)
{
    CMidiWriteBuffer buffer;
    EXPECT_TRUE(event.Write(&buffer, MIDI_MODE_NOMINAL));
    return buffer;
}

} // namespace

TEST(MidiMetaEventTest, KindsWriteTheirBytes)
{
    CMidiMetaEOT end(1);
    EXPECT_EQ(MetaEventBytes(end), (std::vector<BYTE>{0xFF, 0x2F, 0x00}));

    CMidiMetaNumber sequence(2, 0, 0x00);
    // 258 is 0x0102, written high byte first after a length of 2. The same class writes a single
    // byte for type 0x20 below, so the type decides the width.
    sequence.SetValue(258);
    EXPECT_EQ(MetaEventBytes(sequence), (std::vector<BYTE>{0xFF, 0x00, 0x02, 0x01, 0x02}));

    CMidiMetaNumber prefix(3, 0, 0x20);
    prefix.SetValue(3);
    EXPECT_EQ(MetaEventBytes(prefix), (std::vector<BYTE>{0xFF, 0x20, 0x01, 0x03}));

    CMidiTempo tempo(4);
    // 500000 is 0x07A120, which fills the three data bytes.
    tempo.SetMicrosecondsPerQuarter(500000);
    EXPECT_EQ(MetaEventBytes(tempo), (std::vector<BYTE>{0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}));

    CMidiMetaSMPTE smpte(5);
    smpte.SetOffset({1, 2, 3, 4, 5});
    EXPECT_EQ(MetaEventBytes(smpte), (std::vector<BYTE>{0xFF, 0x54, 0x05, 1, 2, 3, 4, 5}));

    // 200 bytes of data take a two-byte length.
    CMidiMetaData data(6, 0x7F);
    data.SetData(std::vector<BYTE>(200, 0x11));
    const std::vector<BYTE> bytes = MetaEventBytes(data);
    // 0xFF, the type, two length bytes and 200 data bytes make 204. The length is split into
    // groups of seven bits: 200 = 1 * 128 + 72, giving 0x81 with the continuation bit set, then
    // 0x48.
    ASSERT_EQ(bytes.size(), 204u);
    EXPECT_EQ(bytes[2], 0x81);
    EXPECT_EQ(bytes[3], 0x48);
    EXPECT_STREQ(data.GetParamText(0, MIDI_MODE_PERFORMED).GetString(), "# Sequencer Specific");
}

TEST(MidiMetaEventTest, LengthsAreBoundedByTheBytesThatRemain)
{
    const BYTE three[] = {0x07, 0xA1, 0x20};
    struct Case {
        int type;
        int length;
        size_t available;
        bool ok;
    };
    // Type 0x7F takes whatever length fits the bytes present, while 0x00 and 0x51 also refuse a
    // length below their own 2 or 3 even when enough bytes remain. Type 0x2F accepts a claimed
    // length of 3 with nothing available.
    for (const Case& c : {Case{0x7F, 3, 3, true}, Case{0x7F, 1000000, 3, false}, Case{0x7F, -1, 3, false},
                          Case{0x60, 0x0FFFFFFF, 3, false}, Case{0x00, 2, 2, true}, Case{0x00, 1, 3, false},
                          Case{0x00, 2, 1, false}, Case{0x51, 3, 3, true}, Case{0x51, 2, 3, false},
                          Case{0x51, 3, 2, false}, Case{0x54, 5, 3, false}, Case{0x2F, 3, 0, true}}) {
        // Each case gets a new event, so no result depends on an earlier read.
        std::unique_ptr<CMidiTrackEvent> pEvent(CreateMidiEvent(1, 0xFF, c.type));
        ASSERT_NE(pEvent, nullptr);
        EXPECT_EQ(pEvent->ReadData(c.length, CMidiReadBytes(three, c.available)), c.ok)
            << c.type << " length " << c.length << " of " << c.available;
    }

    // A refused read leaves the event as it was.
    CMidiMetaData data(1, 0x01);
    data.SetData({'a', 'b'});
    EXPECT_FALSE(data.ReadData(10, three));
    EXPECT_EQ(data.GetData(), (std::vector<BYTE>{'a', 'b'}));

    CMidiTempo tempo(2);
    // High byte first: 7 * 65536 + 161 * 256 + 32 = 500000.
    ASSERT_TRUE(tempo.ReadData(3, three));
    EXPECT_EQ(tempo.GetMicrosecondsPerQuarter(), 500000);

    // The kinds a type makes.
    std::unique_ptr<CMidiTrackEvent> pLyric(CreateMidiMetaEvent(3, 0x05));
    EXPECT_NE(dynamic_cast<CMidiLyricText*>(pLyric.get()), nullptr);
    std::unique_ptr<CMidiTrackEvent> pName(CreateMidiMetaEvent(4, 0x03));
    EXPECT_NE(dynamic_cast<CMidiMetaText*>(pName.get()), nullptr);
    std::unique_ptr<CMidiTrackEvent> pKey(CreateMidiMetaEvent(5, 0x59));
    EXPECT_NE(dynamic_cast<CMidiMetaKeySignature*>(pKey.get()), nullptr);
    std::unique_ptr<CMidiTrackEvent> pTime(CreateMidiMetaEvent(6, 0x58));
    EXPECT_NE(dynamic_cast<CMidiTimeSignature*>(pTime.get()), nullptr);
    std::unique_ptr<CMidiTrackEvent> pOther(CreateMidiMetaEvent(7, 0x7F));
    EXPECT_NE(dynamic_cast<CMidiMetaData*>(pOther.get()), nullptr); // kept as bytes
}

TEST(MidiMetaEventTest, DataExchangeDecodesAndShortDataChangesNothing)
{
    CMidiMetaNumber sequence(1, 0, 0x00);
    // Only the first two bytes count. GetData returns just those two, so the surplus 0x56 is
    // dropped.
    sequence.SetData({0x12, 0x34, 0x56});
    EXPECT_EQ(sequence.GetValue(), 0x1234);
    EXPECT_EQ(sequence.GetData(), (std::vector<BYTE>{0x12, 0x34}));
    // One byte is too short for this type, so the value set before remains.
    sequence.SetData({0x01});
    EXPECT_EQ(sequence.GetValue(), 0x1234);

    CMidiMetaSMPTE smpte(2);
    smpte.SetData({9, 8, 7, 6, 5});
    EXPECT_EQ(smpte.GetData(), (std::vector<BYTE>{9, 8, 7, 6, 5}));

    std::unique_ptr<CMidiTrackEvent> pCopy(smpte.Clone());
    // The cast is unchecked and relies on Clone returning the same class as the original.
    EXPECT_EQ(static_cast<CMidiMetaSMPTE*>(pCopy.get())->GetOffset(), smpte.GetOffset());

    struct Case {
        int type;
        const char* name;
    };
    // The names are looked up by type number alone, without an event; 0x60 gets the name for
    // undefined types.
    for (const Case& c : {Case{0x00, "# Number"}, Case{0x05, "# Lyric"}, Case{0x21, "# Port Prefix"},
                          Case{0x59, "# Key Signature"}, Case{0x60, "# Undefined"}})
        EXPECT_STREQ(CMidiMetaEvent::GetTypeName(c.type).GetString(), c.name) << c.type;
}
