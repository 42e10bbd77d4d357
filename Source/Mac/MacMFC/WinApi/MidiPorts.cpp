/*
 * Gives Win32-style MIDI calls a choice of MIDI systems, reached through back ends that create one
 * input and one output object. A port set takes the first back end that opens, and the addresses
 * of its two objects serve as the handles. Requests pass through Attempt, which turns exceptions
 * into result codes. Output words are unpacked into bytes and sent; input bytes take the opposite
 * way, from the back end through OnInputData to the registered callback. CreatePorts must come
 * before opening, and OpenInput before StartInput.
 */
#include "Mac/MacMFC/WinApi/MidiPorts.h"

#include "Base/Logging.h"
#include "Mac/MacMFC/WinApi/TimeFunctions.h"

#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace qv {

// ----------------------------------------------------------- RtMidi back end

namespace {

// The calls every RtMidi object answers, over one RtMidiIn or RtMidiOut.
template <class Base, class RtObject>
class RtMidiPort : public Base {
public:
    // Forwards whatever the RtMidi object takes after the API: a client name for output, a client
    // name and a queue limit for input.
    template <class... Args>
    explicit RtMidiPort(RtMidi::Api api, Args&&... args) : m_object(api, std::forward<Args>(args)...)
    {
    }

    unsigned GetPortCount() override { return m_object.getPortCount(); }
    // RtMidi only warns about a port number it does not have and answers an
    // empty name; such a number is an error here.
    std::string GetPortName(unsigned nPort) override
    {
        if (nPort >= m_object.getPortCount())
            throw std::out_of_range("no MIDI port " + std::to_string(nPort));
        return m_object.getPortName(nPort);
    }
    void OpenPort(unsigned nPort, const std::string& strPortName) override { m_object.openPort(nPort, strPortName); }
    void ClosePort() override { m_object.closePort(); }
    bool IsPortOpen() const override { return m_object.isPortOpen(); }

protected:
    RtObject m_object;
};

class RtMidiOutputObject : public RtMidiPort<MidiOutputObject, RtMidiOut> {
public:
    using RtMidiPort::RtMidiPort;
    void SendMessage(const std::vector<unsigned char>& message) override { m_object.sendMessage(&message); }
};

class RtMidiInputObject : public RtMidiPort<MidiInputObject, RtMidiIn> {
public:
    using RtMidiPort::RtMidiPort;

    void SetCallback(DataCallback callback) override
    {
        // Stored before RtMidi learns of it, so Deliver finds the function in place at the first
        // message. RtMidi keeps the raw this pointer, so the object must stay alive while the
        // callback is set.
        m_callback = std::move(callback);
        m_object.setCallback(&RtMidiInputObject::Deliver, this);
    }
    void CancelCallback() override { m_object.cancelCallback(); }

private:
    // Static because RtMidi takes a plain function pointer; the object comes back through
    // pUserData. RtMidi's own time stamp is dropped, as OnInputData measures time itself.
    static void Deliver(double, std::vector<unsigned char>* pMessage, void* pUserData)
    {
        auto* pSelf = static_cast<RtMidiInputObject*>(pUserData);
        if (pMessage != nullptr && pSelf->m_callback)
            pSelf->m_callback(*pMessage);
    }

    DataCallback m_callback;
};

class RtMidiBackEnd : public MidiBackEnd {
public:
    explicit RtMidiBackEnd(RtMidi::Api api) : m_api(api) {}
    std::unique_ptr<MidiInputObject> CreateInput(const std::string& strClientName, unsigned nQueueLimit) override
    {
        return std::make_unique<RtMidiInputObject>(m_api, strClientName, nQueueLimit);
    }
    std::unique_ptr<MidiOutputObject> CreateOutput(const std::string& strClientName) override
    {
        return std::make_unique<RtMidiOutputObject>(m_api, strClientName);
    }
    std::string GetApiName() const override { return RtMidi::getApiName(m_api); }

private:
    RtMidi::Api m_api;
};

// The layer of last resort: a MIDI system with no ports, so that the
// program starts and its built-in devices play where no platform MIDI works.
template <class Base>
class ZeroMidiPort : public Base {
public:
    unsigned GetPortCount() override { return 0; }
    // Throws like the RtMidi version does for an unknown number, so callers handle both back ends
    // in the same way.
    std::string GetPortName(unsigned nPort) override { throw std::out_of_range("no MIDI port " + std::to_string(nPort)); }
    void OpenPort(unsigned nPort, const std::string&) override
    {
        throw std::out_of_range("no MIDI port " + std::to_string(nPort));
    }
    void ClosePort() override {}
    bool IsPortOpen() const override { return false; }
};

class ZeroMidiOutput : public ZeroMidiPort<MidiOutputObject> {
public:
    void SendMessage(const std::vector<unsigned char>&) override { throw std::runtime_error("no MIDI port is open"); }
};

class ZeroMidiInput : public ZeroMidiPort<MidiInputObject> {
public:
    // Accepts the function and drops it, as no message can arrive without a port.
    void SetCallback(DataCallback) override {}
    void CancelCallback() override {}
};

class ZeroMidiBackEnd : public MidiBackEnd {
public:
    std::unique_ptr<MidiInputObject> CreateInput(const std::string&, unsigned) override
    {
        return std::make_unique<ZeroMidiInput>();
    }
    std::unique_ptr<MidiOutputObject> CreateOutput(const std::string&) override
    {
        return std::make_unique<ZeroMidiOutput>();
    }
    std::string GetApiName() const override { return "none"; }
};

// Runs one request to the MIDI system; its failure is logged and answered with false.
template <class Operation>
bool Attempt(const char* lpszOperation, Operation operation)
{
    // RtMidi's errors derive from std::exception and are caught here with the standard ones.
    // Whatever the operation did before it threw stays done, so callers clean up themselves.
    try {
        operation();
        return true;
    } catch (const std::exception& error) {
        LOG(WARNING) << "MIDI " << lpszOperation << " failed: " << error.what();
        return false;
    }
}

// Opens a port of the object under the program's port name.
MMRESULT OpenPortOf(MidiPortObject* pObject, UINT uDeviceID, const char* lpszOperation)
{
    // The port objects are null until CreatePorts has made them.
    if (pObject == nullptr)
        return MidiPortSet::kNoHandle;
    // A port the system does not list is refused before the back end sees
    // it: RtMidi's JACK back end without a running server crashes opening it.
    unsigned nCount = 0;
    // With two ports, numbers 0 and 1 pass and 2 is refused. When the count itself fails, the open
    // is still tried and its own outcome decides the result.
    if (Attempt("port count", [&] { nCount = pObject->GetPortCount(); }) && uDeviceID >= nCount)
        return MidiPortSet::kBadPort;
    const bool opened = Attempt(lpszOperation, [&] { pObject->OpenPort(uDeviceID, MidiPortSet::kPortName); });
    return opened ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

} // namespace

std::unique_ptr<MidiBackEnd> CreateRtMidiBackEnd()
{
    return std::make_unique<RtMidiBackEnd>(RtMidi::LINUX_ALSA);
}

// A JACK server leaves its sockets in /dev/shm (jack_<server>_<uid>_0, or
// jack-<uid> for the older server) or names itself in the environment.
bool JackServerSeemsRunning()
{
    if (std::getenv("JACK_DEFAULT_SERVER") != nullptr)
        return true;
    // With the error code given, a missing /dev/shm yields an empty loop instead of an exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
        // Searching backwards from position 0 tests the prefix alone: "jack_default_1000_0"
        // matches, "myjack" does not.
        if (entry.path().filename().string().rfind("jack", 0) == 0)
            return true;
    }
    return false;
}

std::vector<std::unique_ptr<MidiBackEnd>> CreatePlatformMidiBackEnds(const std::string& strChoice)
{
    // The order is the order of trial. An empty choice gives ALSA, perhaps JACK, then the portless
    // one; "jack" gives JACK and the portless one; "none" gives just the last. The list is
    // therefore never empty, which the MidiPortSet constructor relies on when it takes the front.
    std::vector<std::unique_ptr<MidiBackEnd>> backEnds;
    if (strChoice == "alsa" || strChoice.empty())
        backEnds.push_back(std::make_unique<RtMidiBackEnd>(RtMidi::LINUX_ALSA));
    // Without a server RtMidi's JACK objects open with no ports and leak
    // their buffers: in the default order JACK is tried only when a server
    // seems to run.
    if (strChoice == "jack" || (strChoice.empty() && JackServerSeemsRunning()))
        backEnds.push_back(std::make_unique<RtMidiBackEnd>(RtMidi::UNIX_JACK));
    backEnds.push_back(std::make_unique<ZeroMidiBackEnd>());
    return backEnds;
}

// An empty result stands for the default order; an unset variable, "auto" and an unknown name all
// lead to it. Letter case does not matter, so "ALSA" works like "alsa".
std::string GetChosenMidiApi()
{
    const char* lpszChoice = std::getenv(kMidiApiVariable);
    std::string strChoice = lpszChoice != nullptr ? lpszChoice : "";
    std::transform(strChoice.begin(), strChoice.end(), strChoice.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (strChoice == "auto")
        strChoice.clear();
    if (!strChoice.empty() && strChoice != "alsa" && strChoice != "jack" && strChoice != "none") {
        LOG(WARNING) << kMidiApiVariable << "=" << strChoice << " names no MIDI system (alsa, jack, none): trying all";
        strChoice.clear();
    }
    return strChoice;
}

// ------------------------------------------------------------------ port set

MidiPortSet::MidiPortSet()
{
    std::vector<std::unique_ptr<MidiBackEnd>> backEnds = CreatePlatformMidiBackEnds(GetChosenMidiApi());
    // The first back end becomes the active one and the rest wait in order; no port object is made
    // before CreatePorts.
    m_pBackEnd = std::move(backEnds.front());
    for (size_t i = 1; i < backEnds.size(); ++i)
        m_fallbacks.push_back(std::move(backEnds[i]));
    SetMidiPortSystem(this);
}

// A set built on a given back end has no fallbacks, so CreatePorts tries that one alone.
MidiPortSet::MidiPortSet(std::unique_ptr<MidiBackEnd> pBackEnd)
    : m_pBackEnd(std::move(pBackEnd))
{
    SetMidiPortSystem(this);
}

MidiPortSet::~MidiPortSet()
{
    // Another set may have registered itself since, and its registration must stand. Signing off
    // comes before the ports are destroyed, so that OnInputData discards messages that still
    // arrive meanwhile.
    if (GetMidiPortSystem() == this)
        SetMidiPortSystem(nullptr);
    m_pInput.reset();
    m_pOutput.reset();
}

// The length counts the status byte: 3 for a note-on 0x90, 2 for a program change 0xC0, 1 for a
// clock 0xF8. The answer is 0 for bytes below 0x80, which are data rather than status, for the
// start of a system exclusive message 0xF0, and for 0xF4 and 0xF5.
int MidiPortSet::ShortMessageLength(BYTE status)
{
    if (status >= 0x80 && status <= 0xBF)
        return 3;
    if (status >= 0xC0 && status <= 0xDF)
        return 2;
    if (status >= 0xE0 && status <= 0xEF)
        return 3;
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    default:
        return status >= 0xF6 ? 1 : 0;
    }
}

BOOL MidiPortSet::CreatePorts()
{
    // Both objects are made in one attempt, so a back end counts as open only when input and
    // output both succeed.
    const auto create = [this] {
        return Attempt("set-up", [this] {
            m_pInput = m_pBackEnd->CreateInput(kInputClientName, kInputQueueLimit);
            m_pOutput = m_pBackEnd->CreateOutput(kOutputClientName);
        });
    };
    bool bCreated = create();
    // The next MIDI system when one does not open (ALSA without a sequencer
    // device, as on build machines): JACK, then the one without ports.
    while (!bCreated && !m_fallbacks.empty()) {
        // The input may exist although the output failed; the leftovers of the old back end go
        // before that back end is replaced.
        m_pInput.reset();
        m_pOutput.reset();
        LOG(INFO) << "MIDI system " << m_pBackEnd->GetApiName() << " did not open; trying "
                  << m_fallbacks.front()->GetApiName();
        // The failed back end is destroyed by this assignment and its successor leaves the list,
        // so each one is tried at most once and the loop ends.
        m_pBackEnd = std::move(m_fallbacks.front());
        m_fallbacks.erase(m_fallbacks.begin());
        bCreated = create();
    }
    if (bCreated && !m_pBackEnd->GetApiName().empty())
        LOG(INFO) << "MIDI system: " << m_pBackEnd->GetApiName();
    return bCreated ? TRUE : FALSE;
}

std::string MidiPortSet::GetApiName() const
{
    return m_pBackEnd ? m_pBackEnd->GetApiName() : std::string();
}

// Compares addresses before anything is dereferenced, so an unknown handle is merely turned down.
// The casts to MidiPortObject matter: the open calls store the address of that base, which as a
// void pointer need not equal the address of the derived type.
MidiPortObject* MidiPortSet::PortOfHandle(void* handle) const
{
    if (handle == nullptr)
        return nullptr;
    if (handle == static_cast<MidiPortObject*>(m_pInput.get()))
        return m_pInput.get();
    if (handle == static_cast<MidiPortObject*>(m_pOutput.get()))
        return m_pOutput.get();
    return nullptr;
}

MMRESULT MidiPortSet::OpenOutput(HMIDIOUT* phmo, UINT uDeviceID, DWORD fdwOpen)
{
    // Output takes no open flags at all, so a request for a callback is refused here.
    if (phmo == nullptr || fdwOpen != 0)
        return MMSYSERR_ERROR;
    const MMRESULT result = OpenPortOf(m_pOutput.get(), uDeviceID, "output open");
    if (result != MMSYSERR_NOERROR)
        return result;
    *phmo = static_cast<MidiPortObject*>(m_pOutput.get());
    return MMSYSERR_NOERROR;
}

MMRESULT MidiPortSet::OpenInput(HMIDIIN* phmi, UINT uDeviceID, DWORD_PTR dwCallback, DWORD_PTR dwInstance,
                                DWORD fdwOpen)
{
    // Input is the reverse of output: a function callback is required, and no other kind of
    // notification is accepted.
    if (phmi == nullptr || dwCallback == 0 || fdwOpen != kCallbackFunction)
        return MMSYSERR_INVALPARAM;
    const MMRESULT result = OpenPortOf(m_pInput.get(), uDeviceID, "input open");
    if (result != MMSYSERR_NOERROR)
        return result;
    *phmi = static_cast<MidiPortObject*>(m_pInput.get());
    // Both fields are in place before StartInput can connect the back end, so the input thread
    // finds them filled in.
    m_pfnInputCallback = reinterpret_cast<InputCallback>(dwCallback);
    m_dwInstance = dwInstance;
    // Called directly, before this function returns; the handle is already written, so the
    // callback may use it.
    m_pfnInputCallback(*phmi, kInputOpened, m_dwInstance, 0, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT MidiPortSet::ClosePort(void* hPort)
{
    MidiPortObject* pPort = PortOfHandle(hPort);
    if (pPort == nullptr)
        return MMSYSERR_INVALPARAM;
    // Closing a port that is not open counts as success. The object itself is kept, so the next
    // open hands out the same handle value.
    const bool closed = Attempt("close", [pPort] {
        if (pPort->IsPortOpen())
            pPort->ClosePort();
    });
    return closed ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

MMRESULT MidiPortSet::SendShortMessage(HMIDIOUT hmo, DWORD dwMsg)
{
    if (hmo == nullptr || hmo != static_cast<MidiPortObject*>(m_pOutput.get()))
        return MMSYSERR_INVALPARAM;
    // The status sits in the lowest byte and decides how many of the word's bytes are sent.
    const int length = ShortMessageLength(BYTE(dwMsg & 0xFF));
    if (length == 0)
        return kNotShortMessage;
    std::vector<unsigned char> message;
    // Lowest byte first: 0x007F3C90 becomes 90 3C 7F. For a two-byte message such as 0x05C0 the
    // loop stops after C0 05, and higher bytes are ignored.
    for (int i = 0; i < length; ++i)
        message.push_back(static_cast<unsigned char>((dwMsg >> (8 * i)) & 0xFF));
    return Attempt("send", [&] { m_pOutput->SendMessage(message); }) ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

UINT MidiPortSet::GetOutputCount()
{
    // Stays 0 when there is no output object or the count fails, so callers see a system without
    // ports rather than an error.
    UINT count = 0;
    if (m_pOutput)
        Attempt("port count", [&] { count = m_pOutput->GetPortCount(); });
    return count;
}

MMRESULT MidiPortSet::GetOutputCaps(UINT_PTR uDeviceID, MIDIOUTCAPSA* pmoc, UINT cbmoc)
{
    // A smaller size is allowed and gets just the leading part of the record; a larger one would
    // read beyond the local copy below.
    if (pmoc == nullptr || cbmoc > sizeof(MIDIOUTCAPSA))
        return MMSYSERR_INVALPARAM;
    if (cbmoc == 0)
        return MMSYSERR_NOERROR;
    if (!m_pOutput)
        return MMSYSERR_ERROR;
    std::string name;
    // A number beyond the last port makes GetPortName throw, which ends up here as the bad-port
    // code.
    if (!Attempt("port name", [&] { name = m_pOutput->GetPortName(unsigned(uDeviceID)); }))
        return kBadPort;
    // Starting from zeros ends the name properly, because at most one byte less than the field is
    // copied; a longer name is cut.
    MIDIOUTCAPSA caps{};
    std::memcpy(caps.szPname, name.data(), std::min(name.size(), sizeof caps.szPname - 1));
    caps.wTechnology = 1;
    std::memcpy(pmoc, &caps, cbmoc);
    return MMSYSERR_NOERROR;
}

MMRESULT MidiPortSet::StartInput(HMIDIIN hmi)
{
    if (hmi == nullptr || hmi != static_cast<MidiPortObject*>(m_pInput.get()))
        return MMSYSERR_INVALPARAM;
    // The function holds this set's address, so the set must outlive the connection; the
    // destructor destroys the input object for that reason among the first things it does.
    const bool started = Attempt("input start", [this] {
        m_pInput->SetCallback([this](const std::vector<unsigned char>& message) { OnInputData(message); });
    });
    m_dwInputStartTime = timeGetTime();
    return started ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

MMRESULT MidiPortSet::StopInput(HMIDIIN hmi)
{
    if (hmi == nullptr || hmi != static_cast<MidiPortObject*>(m_pInput.get()))
        return MMSYSERR_INVALPARAM;
    // Stops delivery but leaves the port open and the program's callback stored, so StartInput can
    // resume without a new open.
    return Attempt("input stop", [this] { m_pInput->CancelCallback(); }) ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

// Runs on the back end's input thread; reads the callback fields without a
// lock (the recording code that receives the message locks for itself).
void MidiPortSet::OnInputData(const std::vector<unsigned char>& message)
{
    // A set that is no longer the registered one stays silent, which also covers its own
    // destruction.
    if (GetMidiPortSystem() != this || m_pfnInputCallback == nullptr || message.empty())
        return;
    // Takes the shorter of the expected and the received length, so a cut-off message is not read
    // past its end; its absent bytes stay 0 in the packed word. System exclusive data has length 0
    // and is dropped.
    const int length = std::min(ShortMessageLength(message[0]), int(message.size()));
    if (length == 0)
        return;
    DWORD packed = 0;
    // The reverse of SendShortMessage: 90 3C 40 becomes 0x00403C90, with the status in the lowest
    // byte.
    for (int i = 0; i < length; ++i)
        packed |= DWORD(message[size_t(i)]) << (8 * i);
    HMIDIIN handle = static_cast<MidiPortObject*>(m_pInput.get());
    // The last argument is the time since StartInput, taken from the same clock that set the
    // start.
    m_pfnInputCallback(handle, kInputData, m_dwInstance, packed, timeGetTime() - m_dwInputStartTime);
}

} // namespace qv
