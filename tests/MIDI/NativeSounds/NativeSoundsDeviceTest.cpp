// The built-in sound devices' MIDI-out procedures: results and log lines for
// bad input, the device list, and what a note-on reaches the device as.
#include "MIDI/NativeSounds/NativeSoundsDevice.h"

#include "Base/Logging.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

// Calls the MIDI-out procedures with good and bad arguments and checks their result codes and log
// lines. The fixture sends log messages to a capture function, which appends them to one static
// list that SetUp empties, so a test sees only its own lines. RecordingSoundsDevice takes the
// place of a synthesiser: tests pass its address as the device handle, read what reached
// SendShortMessage from m_sent, and use its two switches to make closing or sending fail.
std::vector<std::string>& NativeSoundsLogLines()
{
    static std::vector<std::string> s_lines;
    return s_lines;
}

bool NativeSoundsCaptureLog(int, const char*, int, const std::string& text)
{
    NativeSoundsLogLines().push_back(text);
    return false;
}

bool NativeSoundsLogHas(const std::string& strText)
{
    for (const std::string& strLine : NativeSoundsLogLines()) {
        // Matches part of a line, so a test need not know what else the log text holds.
        if (strLine.find(strText) != std::string::npos)
            return true;
    }
    return false;
}

// A device that keeps what reaches its raw send and closes as told.
class RecordingSoundsDevice : public CNativeSoundsDevice {
public:
    explicit RecordingSoundsDevice(int nIndex) : CNativeSoundsDevice(nIndex) {}
    bool Open() override { return true; }
    bool Close() override { return m_bCloses; }
    bool Reset() override { return true; }
    // A fixed, uneven pattern, so the test can tell that the value passes through the volume
    // procedure whole.
    std::pair<bool, DWORD> GetVolume() override { return {true, 0x12345678}; }
    bool SetVolume(DWORD) override { return true; }
    bool SendShortMessage(DWORD dwMessage) override
    {
        // Kept before the answer is given, so a message the device refuses is recorded too.
        m_sent.push_back(dwMessage);
        return m_bSends;
    }
    std::vector<DWORD> m_sent;
    bool m_bCloses = true;
    bool m_bSends = true;
};

class NativeSoundsProcedures : public ::testing::Test {
protected:
    void SetUp() override
    {
        NativeSoundsLogLines().clear();
        logging::SetLogMessageHandler(&NativeSoundsCaptureLog);
    }
    // Clears the handler instead of restoring an earlier one.
    void TearDown() override { logging::SetLogMessageHandler(nullptr); }
};

TEST_F(NativeSoundsProcedures, CapabilitiesNameTheFiveDevicesAndRefuseBadArguments)
{
    EXPECT_EQ(NativeSoundsGetNumDevs(), 5u);
    const char* const names[] = {"Soundfont A", "Soundfont B", "Soundfont C", "Soundfont D", "VST"};
    for (UINT i = 0; i < 5; ++i) {
        MIDIOUTCAPSA caps{};
        // The third argument is the record size the caller claims. 44 is accepted, while 52 is
        // refused below with 11, the same answer as for a null record.
        ASSERT_EQ(NativeSoundsGetDevCaps(i, &caps, 44), 0u);
        EXPECT_STREQ(caps.szPname, names[i]);
        EXPECT_EQ(caps.wTechnology, 7);
        // The four soundfont devices report 5 and the VST device, index 4, reports 0.
        EXPECT_EQ(caps.dwSupport, i < 4 ? 5u : 0u);
    }
    MIDIOUTCAPSA caps{};
    EXPECT_EQ(NativeSoundsGetDevCaps(0, &caps, 52), 11u);
    EXPECT_EQ(NativeSoundsGetDevCaps(0, nullptr, 44), 11u);
    // Devices are numbered 0 to 4, so 5 is the first number out of range; it has its own code, 2,
    // apart from the 11 for bad arguments.
    EXPECT_EQ(NativeSoundsGetDevCaps(5, &caps, 44), 2u);
    EXPECT_EQ(GetSoundfontDeviceNames(), (std::vector<CString>{"Soundfont A", "Soundfont B"}));
    // A second set of names, counted from one: index 3 is "FluidSynth Device 4" here but
    // "Soundfont D" in the capabilities. Past the last device the name is empty.
    EXPECT_EQ(GetNativeSoundsDeviceName(3), CString("FluidSynth Device 4"));
    EXPECT_EQ(GetNativeSoundsDeviceName(5), CString());
}

TEST_F(NativeSoundsProcedures, BadHandlesAndDeviceNumbersAnswerTheirCodes)
{
    // A marker value that is only compared: a failed open must leave the caller's handle as it
    // was.
    HMIDIOUT hmo = reinterpret_cast<HMIDIOUT>(0x1);
    EXPECT_EQ(NativeSoundsOpen(&hmo, 5), 2u);
    EXPECT_EQ(hmo, reinterpret_cast<HMIDIOUT>(0x1));
    // Device 0 exists, so the 11 comes from the null handle pointer alone.
    EXPECT_EQ(NativeSoundsOpen(nullptr, 0), 11u);
    EXPECT_EQ(NativeSoundsClose(nullptr), 5u);
    EXPECT_TRUE(NativeSoundsLogHas("Closing attempt of invalid output device handle"));
    EXPECT_EQ(NativeSoundsReset(nullptr), 5u);
    EXPECT_TRUE(NativeSoundsLogHas("Reset attempt of invalid output device handle"));
    EXPECT_EQ(NativeSoundsShortMsg(nullptr, 0x90), 5u);
    DWORD dwVolume = 0;
    EXPECT_EQ(NativeSoundsGetVolume(nullptr, &dwVolume), 5u);
    EXPECT_EQ(NativeSoundsSetVolume(nullptr, 0), 5u);
}

TEST_F(NativeSoundsProcedures, ADeviceThatWillNotCloseAnswers65AndStays)
{
    RecordingSoundsDevice device(2);
    device.m_bCloses = false;
    EXPECT_EQ(NativeSoundsClose(&device), 65u);
    // The log counts devices from one, so index 2 appears as Device 3.
    EXPECT_TRUE(NativeSoundsLogHas("FluidSynth Device 3 cannot be finalized"));
    DWORD dwVolume = 0;
    // After the refused close the handle still works: volume and reset go on answering 0.
    EXPECT_EQ(NativeSoundsGetVolume(&device, &dwVolume), 0u);
    EXPECT_EQ(dwVolume, 0x12345678u);
    EXPECT_EQ(NativeSoundsSetVolume(&device, 7), 0u);
    EXPECT_EQ(NativeSoundsReset(&device), 0u);
    EXPECT_TRUE(NativeSoundsLogHas("FluidSynth Device 3 was successfully reset"));
}

// A note-on reaches the device with its own velocity and nothing before it:
// an Expression controller per note-on changed the loudness of every note
// still sounding on the channel, and velocity 1 turned into a note-off.
TEST_F(NativeSoundsProcedures, MessagesReachTheRawSendUnchanged)
{
    RecordingSoundsDevice device(0);
    // The status is in the lowest byte, then the two data bytes. 0x01403C91 is a note-on (0x90) on
    // channel nibble 1, key 0x3C (60), velocity 0x40 (64). The first message has velocity 1, the
    // lowest that is still a note-on. The top byte 0x01 is no part of the MIDI message, yet it
    // must arrive as well.
    const DWORD messages[] = {0x01013C90, 0x01403C91, 0x017F3C92, 0x01003C80, 0x01000AC3, 0x014000E0};
    for (DWORD dwMessage : messages)
        EXPECT_EQ(NativeSoundsShortMsg(&device, dwMessage), 0u);
    // Comparing the whole vector also proves the order and that no extra message was slipped in.
    EXPECT_EQ(device.m_sent, std::vector<DWORD>(std::begin(messages), std::end(messages)));
    device.m_bSends = false;
    // A send the device refuses reaches the caller as 67, not as success.
    EXPECT_EQ(NativeSoundsShortMsg(&device, 0x01403C90), 67u);
}

} // namespace
} // namespace qv
