/*
 * Drives the midiOut and midiIn functions through a real MidiPortSet with a fake MIDI system
 * beneath it. Constructing a set makes it the one those functions use, CreatePorts must then
 * succeed before a port can be opened, and destroying the set takes it out of use. FakeBackEnd
 * supplies port objects that share one FakeMidiSystem, where a test sets port names and failure
 * switches beforehand and reads sent bytes, names and the input callback afterwards. The last test
 * leaves the fakes out and lets the set choose a MIDI system of the machine.
 */
#include "Mac/MacMFC/WinApi/MidiPorts.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qv;

namespace {

using MidiPortsBytes = std::vector<unsigned char>;

// What the fake MIDI system saw, and how it should fail. Shared with the
// test, since the port set owns the back end and its objects.
struct FakeMidiSystem {
    // One port exists by default, so device 0 can be opened without further set-up.
    std::vector<std::string> portNames{"Synth A"};
    std::vector<MidiPortsBytes> sent;
    std::vector<std::string> clients;
    unsigned inputQueueLimit = 0;
    std::string openedPortName;
    unsigned openedPort = 0;
    bool failCreate = false;
    bool failOpen = false;
    bool failSend = false;
    bool failClose = false;
    bool failCount = false;
    // Filled when input starts and emptied when it stops. A test calls it to play the part of an
    // arriving message.
    MidiInputObject::DataCallback inputCallback;
};

// Throws as the MIDI objects do on failure; the port set has to catch this and answer with a
// result code.
void FailIf(bool fail, const char* what)
{
    if (fail)
        throw std::runtime_error(what);
}

// Holds the port functions that input and output have in common. It keeps a reference to the
// system, which therefore has to outlive the port.
template <class Base>
class FakePort : public Base {
public:
    explicit FakePort(FakeMidiSystem& system) : m_system(system) {}
    unsigned GetPortCount() override
    {
        FailIf(m_system.failCount, "count");
        return unsigned(m_system.portNames.size());
    }
    std::string GetPortName(unsigned nPort) override
    {
        FailIf(nPort >= m_system.portNames.size(), "no such port");
        return m_system.portNames[nPort];
    }
    void OpenPort(unsigned nPort, const std::string& strPortName) override
    {
        // The switch and an index past the last port fail alike, before anything is recorded or
        // the port counts as open.
        FailIf(m_system.failOpen || nPort >= m_system.portNames.size(), "open");
        m_system.openedPort = nPort;
        m_system.openedPortName = strPortName;
        m_open = true;
    }
    void ClosePort() override
    {
        // Throws before m_open is cleared, so a port that failed to close still reports itself
        // open.
        FailIf(m_system.failClose, "close");
        m_open = false;
    }
    bool IsPortOpen() const override { return m_open; }

protected:
    FakeMidiSystem& m_system;
    bool m_open = false;
};

class FakeOutput : public FakePort<MidiOutputObject> {
public:
    using FakePort::FakePort;
    void SendMessage(const MidiPortsBytes& message) override
    {
        FailIf(m_system.failSend, "send");
        m_system.sent.push_back(message);
    }
};

class FakeInput : public FakePort<MidiInputObject> {
public:
    using FakePort::FakePort;
    void SetCallback(DataCallback callback) override { m_system.inputCallback = std::move(callback); }
    // An empty callback tests as false, which is how a test sees that input has stopped.
    void CancelCallback() override { m_system.inputCallback = nullptr; }
};

class FakeBackEnd : public MidiBackEnd {
public:
    explicit FakeBackEnd(FakeMidiSystem& system) : m_system(system) {}
    std::unique_ptr<MidiInputObject> CreateInput(const std::string& strClientName, unsigned nQueueLimit) override
    {
        // Throws before the client name is recorded, so a refused object leaves no trace in the
        // system.
        FailIf(m_system.failCreate, "no sequencer");
        m_system.clients.push_back(strClientName);
        m_system.inputQueueLimit = nQueueLimit;
        return std::make_unique<FakeInput>(m_system);
    }
    std::unique_ptr<MidiOutputObject> CreateOutput(const std::string& strClientName) override
    {
        FailIf(m_system.failCreate, "no sequencer");
        m_system.clients.push_back(strClientName);
        return std::make_unique<FakeOutput>(m_system);
    }

private:
    FakeMidiSystem& m_system;
};

// What the input callback was called with.
struct InputCall {
    HMIDIIN handle;
    UINT message;
    DWORD_PTR instance;
    DWORD_PTR param1;
    DWORD_PTR param2;
};
// Global because RecordInput is a plain function with no object to write to; SetUp clears it for
// each test of the fixture.
std::vector<InputCall> g_inputCalls;

void RecordInput(HMIDIIN hmi, UINT wMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1, DWORD_PTR dwParam2)
{
    g_inputCalls.push_back({hmi, wMsg, dwInstance, dwParam1, dwParam2});
}

// midiInOpen takes its callback as an integer, so the function's address is converted here.
const DWORD_PTR kRecordInput = reinterpret_cast<DWORD_PTR>(&RecordInput);

class MidiPortsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_inputCalls.clear();
        // The set owns the back end, so the test keeps its view of events through m_system, which
        // the fakes only refer to.
        m_pPorts = std::make_unique<MidiPortSet>(std::make_unique<FakeBackEnd>(m_system));
        ASSERT_TRUE(m_pPorts->CreatePorts());
    }

    HMIDIOUT OpenOutput()
    {
        HMIDIOUT handle = nullptr;
        EXPECT_EQ(midiOutOpen(&handle, 0, 0, 0, 0), MMSYSERR_NOERROR);
        return handle;
    }

    // Must stay declared before m_pPorts: members are destroyed in reverse order, so the port set
    // and its fakes go while the system they refer to still exists.
    FakeMidiSystem m_system;
    std::unique_ptr<MidiPortSet> m_pPorts;
};

} // namespace

TEST_F(MidiPortsTest, ShortMessagesSendTheBytesTheirStatusGives)
{
    const HMIDIOUT handle = OpenOutput();
    struct Case {
        DWORD message;
        MMRESULT result;
        MidiPortsBytes sent;
    };
    // The status is the lowest byte and the data bytes follow upwards, so 0x00403C90 is sent as 90
    // 3C 40. The status gives the length: three bytes for 90 and B3, two for C2 and F3, one for
    // F8. A lowest byte below 0x80, as in 0x2040, is no status, and F0 and F5 have no short form;
    // these are refused and nothing is sent.
    const Case cases[] = {
        {0x00403C90, MMSYSERR_NOERROR, {0x90, 0x3C, 0x40}}, // note on
        {0x00007FB3, MMSYSERR_NOERROR, {0xB3, 0x7F, 0x00}}, // controller
        {0x12345FC2, MMSYSERR_NOERROR, {0xC2, 0x5F}},       // program change: the bytes above are not sent
        {0x00002040, MidiPortSet::kNotShortMessage, {}},    // a data byte
        {0x000000F8, MMSYSERR_NOERROR, {0xF8}},             // timing clock
        {0x00000AF3, MMSYSERR_NOERROR, {0xF3, 0x0A}},       // song select
        {0x000000F0, MidiPortSet::kNotShortMessage, {}},    // system exclusive
        {0x000000F5, MidiPortSet::kNotShortMessage, {}},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the comparison sees the bytes of this message alone.
        m_system.sent.clear();
        EXPECT_EQ(midiOutShortMsg(handle, c.message), c.result) << std::hex << c.message;
        // An empty entry means that no message may go out. The comparison in the other branch
        // would instead demand one message without bytes.
        if (c.sent.empty())
            EXPECT_TRUE(m_system.sent.empty()) << std::hex << c.message;
        else
            EXPECT_EQ(m_system.sent, std::vector<MidiPortsBytes>{c.sent}) << std::hex << c.message;
    }
}

TEST_F(MidiPortsTest, PortsOpenUnderTheProgramsNames)
{
    // CreatePorts, called in SetUp, makes the input before the output, and the list keeps that
    // order.
    EXPECT_EQ(m_system.clients, (std::vector<std::string>{"ZARARAIn", "ZARARAOut"}));
    EXPECT_EQ(m_system.inputQueueLimit, 100u);

    // Changed after set-up on purpose: ports are looked up when they are asked for, so the new
    // list counts at once.
    m_system.portNames = {"A", "B"};
    HMIDIOUT first = nullptr;
    HMIDIOUT second = nullptr;
    EXPECT_EQ(midiOutOpen(&first, 1, 0, 0, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(m_system.openedPort, 1u);
    EXPECT_EQ(m_system.openedPortName, "ZARARAPort");
    // Opening again while the port is still open succeeds.
    EXPECT_EQ(m_pPorts->OpenOutput(&second, 0, 0), MMSYSERR_NOERROR);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, second); // one output object serves every handle
    EXPECT_EQ(midiOutGetNumDevs(), 2u);

    EXPECT_EQ(midiOutClose(first), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(first), MMSYSERR_NOERROR); // closing a closed port is no error
}

TEST_F(MidiPortsTest, InvalidRequestsAreRefused)
{
    HMIDIOUT handle = nullptr;
    EXPECT_EQ(m_pPorts->OpenOutput(nullptr, 0, 0), MMSYSERR_ERROR);
    // An output takes no callback flag; the refusal leaves the caller's handle null.
    EXPECT_EQ(m_pPorts->OpenOutput(&handle, 0, 0x30000), MMSYSERR_ERROR);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(midiOutShortMsg(nullptr, 0x90), MMSYSERR_ERROR);
    // An address that is not one of the set's own ports is an invalid parameter, whereas
    // midiOutShortMsg answers a null handle with the general error.
    int notAPort = 0;
    EXPECT_EQ(m_pPorts->SendShortMessage(&notAPort, 0x403C90), MMSYSERR_INVALPARAM);
    EXPECT_EQ(m_pPorts->ClosePort(&notAPort), MMSYSERR_INVALPARAM);
    EXPECT_EQ(midiInStart(nullptr), MMSYSERR_INVALPARAM);
    EXPECT_EQ(midiInStop(nullptr), MMSYSERR_INVALPARAM);
    EXPECT_TRUE(m_system.sent.empty());
}

TEST_F(MidiPortsTest, OutputCapabilitiesCarryTheShortenedName)
{
    // A name of 40 characters is cut to 31, and the terminating zero follows.
    m_system.portNames = {std::string(40, 'n')};
    MIDIOUTCAPSA caps;
    // The filler makes bytes the call did not write recognisable.
    std::memset(&caps, 0xEE, sizeof caps);
    EXPECT_EQ(midiOutGetDevCaps(0, &caps, 44), MMSYSERR_NOERROR);
    EXPECT_EQ(std::string(caps.szPname), std::string(31, 'n'));
    EXPECT_EQ(caps.wTechnology, 1);
    EXPECT_EQ(caps.wVoices, 0);
    EXPECT_EQ(caps.dwSupport, 0u);

    // One byte more than the 44 accepted above is refused, and so is a null buffer. The bad port
    // is tried with a valid buffer and size, so its own code comes through.
    EXPECT_EQ(midiOutGetDevCaps(0, &caps, 45), MMSYSERR_INVALPARAM);
    EXPECT_EQ(midiOutGetDevCaps(0, nullptr, 44), MMSYSERR_INVALPARAM);
    EXPECT_EQ(midiOutGetDevCaps(5, &caps, 44), MidiPortSet::kBadPort);

    // Only the requested bytes are written.
    std::memset(&caps, 0xEE, sizeof caps);
    EXPECT_EQ(midiOutGetDevCaps(0, &caps, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(BYTE(caps.szPname[0]), 0xEE);
    // Four bytes reach just the start of the name without a terminating zero, hence the string
    // built with a length.
    EXPECT_EQ(midiOutGetDevCaps(0, &caps, 4), MMSYSERR_NOERROR);
    EXPECT_EQ(std::string(caps.szPname, 4), "nnnn");
    EXPECT_EQ(BYTE(caps.szPname[4]), 0xEE);
}

TEST_F(MidiPortsTest, InputOpensWithANoticeAndDeliversPackedMessages)
{
    HMIDIIN handle = nullptr;
    // A callback needs both its address and the callback flag. With either missing the open is
    // refused and no notice is sent.
    EXPECT_EQ(midiInOpen(&handle, 0, kRecordInput, 77, 0), MMSYSERR_INVALPARAM);
    EXPECT_EQ(midiInOpen(&handle, 0, 0, 77, MidiPortSet::kCallbackFunction), MMSYSERR_INVALPARAM);
    EXPECT_TRUE(g_inputCalls.empty());

    EXPECT_EQ(midiInOpen(&handle, 0, kRecordInput, 77, MidiPortSet::kCallbackFunction), MMSYSERR_NOERROR);
    // The notice is already there when midiInOpen returns, and it carries the same handle the
    // caller receives.
    ASSERT_EQ(g_inputCalls.size(), 1u);
    EXPECT_EQ(g_inputCalls[0].handle, handle);
    EXPECT_EQ(g_inputCalls[0].message, 961u);
    EXPECT_EQ(g_inputCalls[0].instance, 77u);
    EXPECT_EQ(g_inputCalls[0].param1, 0u);
    EXPECT_EQ(m_system.openedPortName, "ZARARAPort");

    EXPECT_EQ(midiInStart(handle), MMSYSERR_NOERROR);
    ASSERT_TRUE(m_system.inputCallback);
    m_system.inputCallback({0xC5, 0x21});             // program change
    m_system.inputCallback({0x90, 0x3C, 0x40});       // note on
    m_system.inputCallback({0xF0, 0x7E, 0x01, 0xF7}); // system exclusive: not passed on
    m_system.inputCallback({0xFE});                   // active sensing
    // The opening notice and three messages make four; the system exclusive one adds no call.
    // Bytes are packed with the first one lowest, so C5 21 arrives as 0x21C5.
    ASSERT_EQ(g_inputCalls.size(), 4u);
    EXPECT_EQ(g_inputCalls[1].message, 963u);
    EXPECT_EQ(g_inputCalls[1].param1, 0x000021C5u);
    EXPECT_EQ(g_inputCalls[2].param1, 0x00403C90u);
    EXPECT_EQ(g_inputCalls[3].param1, 0x000000FEu);
    EXPECT_EQ(g_inputCalls[3].handle, handle);
    EXPECT_EQ(g_inputCalls[3].instance, 77u);
    EXPECT_LT(g_inputCalls[3].param2, 60000u); // milliseconds since the start

    EXPECT_EQ(midiInStop(handle), MMSYSERR_NOERROR);
    EXPECT_FALSE(m_system.inputCallback);
    EXPECT_EQ(midiInClose(handle), MMSYSERR_NOERROR);
}

TEST_F(MidiPortsTest, MidiErrorsBecomeResultCodes)
{
    const HMIDIOUT handle = OpenOutput();
    // The switches stay on once set, so each later call meets the earlier failures as well as its
    // own.
    m_system.failSend = true;
    EXPECT_EQ(midiOutShortMsg(handle, 0x403C90), MMSYSERR_ERROR);
    m_system.failClose = true;
    EXPECT_EQ(midiOutClose(handle), MMSYSERR_ERROR);
    m_system.failCount = true;
    // A count has no room for an error code, so a failure reads as no ports.
    EXPECT_EQ(midiOutGetNumDevs(), 0u);
    m_system.failOpen = true;
    HMIDIOUT other = nullptr;
    EXPECT_EQ(midiOutOpen(&other, 0, 0, 0, 0), MMSYSERR_ERROR);
    HMIDIIN input = nullptr;
    EXPECT_EQ(midiInOpen(&input, 0, kRecordInput, 0, MidiPortSet::kCallbackFunction), MMSYSERR_ERROR);
    // A failed open sends no notice to the callback.
    EXPECT_TRUE(g_inputCalls.empty());
}

TEST_F(MidiPortsTest, WithoutMidiTheFunctionsAnswerAsWithoutADevice)
{
    // Set-up fails where the MIDI system refuses the objects.
    FakeMidiSystem refusing;
    refusing.failCreate = true;
    // This second set takes over from the fixture's as the current one, so the calls below go to a
    // set that has no port objects.
    auto pRefused = std::make_unique<MidiPortSet>(std::make_unique<FakeBackEnd>(refusing));
    EXPECT_FALSE(pRefused->CreatePorts());
    HMIDIOUT handle = nullptr;
    // A set without port objects answers kNoHandle; with no set at all, further down, the same
    // call gives MMSYSERR_ERROR.
    EXPECT_EQ(midiOutOpen(&handle, 0, 0, 0, 0), MidiPortSet::kNoHandle);
    EXPECT_EQ(midiOutGetNumDevs(), 0u);
    MIDIOUTCAPSA caps{};
    EXPECT_EQ(midiOutGetDevCaps(0, &caps, sizeof caps), MMSYSERR_ERROR);

    // The playback set-up then destroys the set: no port set is left.
    pRefused.reset();
    m_pPorts.reset();
    EXPECT_EQ(GetMidiPortSystem(), nullptr);
    EXPECT_EQ(midiOutOpen(&handle, 0, 0, 0, 0), MMSYSERR_ERROR);
    EXPECT_EQ(midiOutGetNumDevs(), 0u);
    // The address of caps serves as a handle that is not null, so the failure comes from the
    // absent set.
    EXPECT_EQ(midiOutShortMsg(&caps, 0x90), MMSYSERR_ERROR);
}

// Set-up never fails: without a sequencer device (build machines have none)
// ALSA gives way to a running JACK server or to the system without ports,
// and the environment can choose a system, down to the one without ports.
TEST(MidiPortsRtMidiTest, SetUpFallsBackAndAlwaysSucceeds)
{
    const bool hasSequencer = QFileInfo::exists("/dev/snd/seq");
    struct Case {
        const char* lpszChoice;
        const char* lpszApi; // null: either ALSA or what follows it
    };
    // An empty or unknown choice leaves the selection to the set, and "NONE" shows that case does
    // not matter.
    const Case cases[] = {{"", nullptr}, {"none", "none"}, {"NONE", "none"}, {"no-such", nullptr}};
    const QByteArray previous = qgetenv(kMidiApiVariable);
    for (const Case& c : cases) {
        qputenv(kMidiApiVariable, c.lpszChoice);
        MidiPortSet ports;
        // The set registers itself on construction and goes at the end of each round, so the next
        // round starts without one.
        EXPECT_EQ(GetMidiPortSystem(), &ports);
        EXPECT_TRUE(ports.CreatePorts()) << c.lpszChoice;
        if (c.lpszApi != nullptr)
            EXPECT_EQ(ports.GetApiName(), c.lpszApi);
        else if (!hasSequencer)
            EXPECT_NE(ports.GetApiName(), "ALSA") << c.lpszChoice;
        // With ALSA the ports depend on the machine, so the checks for an empty system are passed
        // over.
        if (ports.GetApiName() == "ALSA")
            continue;
        HMIDIOUT handle = nullptr;
        EXPECT_EQ(ports.GetOutputCount(), 0u) << c.lpszChoice;
        // With no ports, device 0 is already out of range, which gives the bad-port code and not
        // the general error.
        EXPECT_EQ(ports.OpenOutput(&handle, 0, 0), MidiPortSet::kBadPort) << c.lpszChoice;
    }
    // qgetenv returns an empty array both for an unset variable and for an empty one, so an empty
    // value ends as unset.
    qputenv(kMidiApiVariable, previous);
    if (previous.isEmpty())
        qunsetenv(kMidiApiVariable);
}
