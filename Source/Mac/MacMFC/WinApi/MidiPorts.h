// The program's MIDI ports: one input object and one output object of a MIDI
// back end (RtMidi over the ALSA sequencer, else over a running JACK server,
// else a MIDI system without ports, so that setting up never fails), behind the Win32-style MIDI
// functions of WinApi/Multimedia.h. A port handle is the address of the
// back end's input or output object; every input handle is the one input
// object and every output handle the one output object.
//
// Results are the Windows multimedia numbers: 0 success, 1 error, 2 bad port
// number, 7 no handle, 11 invalid parameter, 70 not a short message. Back-end
// failures never escape: each becomes its operation's result.
#pragma once

#include "Mac/MacMFC/WinApi/Multimedia.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

// One port object of a back end. Every operation may throw an exception
// derived from std::exception when the MIDI system refuses it.
class MidiPortObject {
public:
    virtual ~MidiPortObject() = default;
    virtual unsigned GetPortCount() = 0;
    virtual std::string GetPortName(unsigned nPort) = 0;
    virtual void OpenPort(unsigned nPort, const std::string& strPortName) = 0;
    virtual void ClosePort() = 0;
    virtual bool IsPortOpen() const = 0;
};

class MidiOutputObject : public MidiPortObject {
public:
    virtual void SendMessage(const std::vector<unsigned char>& message) = 0;
};

class MidiInputObject : public MidiPortObject {
public:
    // Called on the back end's input thread with each incoming message.
    using DataCallback = std::function<void(const std::vector<unsigned char>& message)>;
    virtual void SetCallback(DataCallback callback) = 0;
    virtual void CancelCallback() = 0;
};

// Makes the port objects; creation may throw as the operations do.
class MidiBackEnd {
public:
    virtual ~MidiBackEnd() = default;
    virtual std::unique_ptr<MidiInputObject> CreateInput(const std::string& strClientName, unsigned nQueueLimit) = 0;
    virtual std::unique_ptr<MidiOutputObject> CreateOutput(const std::string& strClientName) = 0;
    // "ALSA", "JACK", "none", ...
    virtual std::string GetApiName() const { return std::string(); }
};

// RtMidi over the ALSA sequencer. Without a sequencer device creating the
// objects fails.
std::unique_ptr<MidiBackEnd> CreateRtMidiBackEnd();

// The environment variable that chooses the MIDI system: alsa, jack, none
// (no platform ports) or auto (the default order).
inline constexpr const char* kMidiApiVariable = "QUAVERMILL_MIDI_API";
// The MIDI systems to try, in order, for a choice ("" for the default
// order: ALSA, then JACK when a JACK server seems to run); the one without
// ports always comes last.
std::vector<std::unique_ptr<MidiBackEnd>> CreatePlatformMidiBackEnds(const std::string& strChoice);
// The choice of the environment variable, lower case; "" for the default
// order (an unknown name is logged and counts as the default).
std::string GetChosenMidiApi();

// The program-wide MIDI port set; it registers itself with the multimedia
// functions while it exists.
class MidiPortSet : public IMidiPortSystem {
public:
    // Results beyond those of Multimedia.h.
    static constexpr MMRESULT kBadPort = 2;
    static constexpr MMRESULT kNoHandle = 7;
    static constexpr MMRESULT kNotShortMessage = 70;
    // The only kind of input notification offered: a callback function.
    static constexpr DWORD kCallbackFunction = 0x30000;
    // Messages to the input callback.
    static constexpr UINT kInputOpened = 961;
    static constexpr UINT kInputData = 963;

    static constexpr const char* kInputClientName = "ZARARAIn";
    static constexpr const char* kOutputClientName = "ZARARAOut";
    static constexpr const char* kPortName = "ZARARAPort";
    static constexpr unsigned kInputQueueLimit = 100;

    // The input callback: (handle, message, instance, first parameter, second parameter).
    using InputCallback = void (*)(HMIDIIN hmi, UINT wMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1,
                                   DWORD_PTR dwParam2);

    // An empty set over the MIDI systems the environment chooses (each next
    // one tried when one does not open), or over the given one alone.
    MidiPortSet();
    explicit MidiPortSet(std::unique_ptr<MidiBackEnd> pBackEnd);
    MidiPortSet(const MidiPortSet&) = delete;
    MidiPortSet& operator=(const MidiPortSet&) = delete;
    ~MidiPortSet() override;

    // Creates the input object and then the output object, each replacing an
    // earlier one; FALSE when the back end (and every one after it) fails.
    BOOL CreatePorts();
    // The name of the MIDI system in use.
    std::string GetApiName() const;

    MMRESULT OpenOutput(HMIDIOUT* phmo, UINT uDeviceID, DWORD fdwOpen) override;
    MMRESULT OpenInput(HMIDIIN* phmi, UINT uDeviceID, DWORD_PTR dwCallback, DWORD_PTR dwInstance,
                       DWORD fdwOpen) override;
    MMRESULT ClosePort(void* hPort) override;
    MMRESULT SendShortMessage(HMIDIOUT hmo, DWORD dwMsg) override;
    UINT GetOutputCount() override;
    MMRESULT GetOutputCaps(UINT_PTR uDeviceID, MIDIOUTCAPSA* pmoc, UINT cbmoc) override;
    MMRESULT StartInput(HMIDIIN hmi) override;
    MMRESULT StopInput(HMIDIIN hmi) override;

    // The number of bytes of a short message with this status byte; 0 when
    // it does not start a short message.
    static int ShortMessageLength(BYTE status);

private:
    // The port object a handle stands for, or null.
    MidiPortObject* PortOfHandle(void* handle) const;
    // Delivers one incoming message to the input callback.
    void OnInputData(const std::vector<unsigned char>& message);

    std::unique_ptr<MidiBackEnd> m_pBackEnd;
    std::vector<std::unique_ptr<MidiBackEnd>> m_fallbacks;
    std::unique_ptr<MidiOutputObject> m_pOutput;
    std::unique_ptr<MidiInputObject> m_pInput;
    InputCallback m_pfnInputCallback = nullptr;
    DWORD_PTR m_dwInstance = 0;
    DWORD m_dwInputStartTime = 0;
};

} // namespace qv
