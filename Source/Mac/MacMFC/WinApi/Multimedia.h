// The Win32 multimedia functions that playback calls: MIDI ports and the
// periodic timer. MIDI goes to the program's MIDI port system, which
// registers itself here while it exists; the timer comes from the window
// layer's multimedia timer, which installs its hooks here. Without them, the
// functions answer as Win32 does when no device exists.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace qv {

using MMRESULT = UINT;
using HMIDIOUT = void*;
using HMIDIIN = void*;

inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_ERROR = 1;
inline constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;

// The output capability record: 44 bytes.
struct MIDIOUTCAPSA {
    char szPname[32];   // port name, at most 31 characters and a zero
    WORD wTechnology;   // 1: a MIDI port
    WORD wVoices;
    WORD wNotes;
    WORD wChannelMask;
    DWORD dwSupport;
};
static_assert(sizeof(MIDIOUTCAPSA) == 44);

struct TIMECAPS {
    UINT wPeriodMin;
    UINT wPeriodMax;
};

// Called with (timer, 0, user value, 0, 0) on the timer's own thread.
using LPTIMECALLBACK = void (*)(UINT_PTR uTimerID, UINT uMsg, DWORD_PTR dwUser, DWORD_PTR dw1, DWORD_PTR dw2);
inline constexpr UINT TIME_PERIODIC = 0x0001;

// The program's MIDI ports. Handles are the port objects of the system.
class IMidiPortSystem {
public:
    virtual ~IMidiPortSystem() = default;
    virtual MMRESULT OpenOutput(HMIDIOUT* phmo, UINT uDeviceID, DWORD fdwOpen) = 0;
    virtual MMRESULT OpenInput(HMIDIIN* phmi, UINT uDeviceID, DWORD_PTR dwCallback, DWORD_PTR dwInstance,
                               DWORD fdwOpen) = 0;
    // Closes an input or output port.
    virtual MMRESULT ClosePort(void* hPort) = 0;
    virtual MMRESULT SendShortMessage(HMIDIOUT hmo, DWORD dwMsg) = 0;
    virtual UINT GetOutputCount() = 0;
    virtual MMRESULT GetOutputCaps(UINT_PTR uDeviceID, MIDIOUTCAPSA* pmoc, UINT cbmoc) = 0;
    virtual MMRESULT StartInput(HMIDIIN hmi) = 0;
    virtual MMRESULT StopInput(HMIDIIN hmi) = 0;
};

// The MIDI port system; null when MIDI is not available.
IMidiPortSystem* GetMidiPortSystem();
void SetMidiPortSystem(IMidiPortSystem* pSystem);

// The periodic timer behind timeSetEvent. pfnCreate makes and starts a timer
// and returns it as its id, 0 when it cannot start; pfnDestroy stops and
// deletes one.
struct MultimediaTimerHooks {
    UINT_PTR (*pfnCreate)(UINT uDelay, UINT uResolution, LPTIMECALLBACK lpTimeProc, DWORD_PTR dwUser,
                          UINT fuEvent) = nullptr;
    void (*pfnDestroy)(UINT_PTR uTimerID) = nullptr;
};
MultimediaTimerHooks& GetMultimediaTimerHooks();

// Without a MIDI system every function below answers MMSYSERR_ERROR, and the
// two counts 0.
MMRESULT midiOutOpen(HMIDIOUT* phmo, UINT uDeviceID, DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen);
MMRESULT midiOutClose(HMIDIOUT hmo);
// Nothing to reset: 0.
MMRESULT midiOutReset(HMIDIOUT hmo);
// MMSYSERR_ERROR also for a null port.
MMRESULT midiOutShortMsg(HMIDIOUT hmo, DWORD dwMsg);
UINT midiOutGetNumDevs();
MMRESULT midiOutGetDevCaps(UINT_PTR uDeviceID, MIDIOUTCAPSA* pmoc, UINT cbmoc);
// Port volume is not offered: MMSYSERR_NOTSUPPORTED.
MMRESULT midiOutGetVolume(HMIDIOUT hmo, DWORD* pdwVolume);
MMRESULT midiOutSetVolume(HMIDIOUT hmo, DWORD dwVolume);
MMRESULT midiInOpen(HMIDIIN* phmi, UINT uDeviceID, DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen);
MMRESULT midiInClose(HMIDIIN hmi);
MMRESULT midiInStart(HMIDIIN hmi);
MMRESULT midiInStop(HMIDIIN hmi);
// Input ports are not counted: 0.
UINT midiInGetNumDevs();

// Reports itself as "Audio Time" and answers periods of 10 ms to 0xFFFFFFFF;
// MMSYSERR_INVALPARAM without a record.
MMRESULT timeGetDevCaps(TIMECAPS* ptc, UINT cbtc);
// A started periodic timer as its id; 0 when it cannot start.
UINT_PTR timeSetEvent(UINT uDelay, UINT uResolution, LPTIMECALLBACK lpTimeProc, DWORD_PTR dwUser, UINT fuEvent);
// Stops and deletes the timer: 0; MMSYSERR_INVALPARAM for 0.
MMRESULT timeKillEvent(UINT_PTR uTimerID);

} // namespace qv
