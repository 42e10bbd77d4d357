/*
 * Forwards the multimedia calls to two things registered at run time: a MIDI port system behind a
 * pointer and a pair of timer hooks. Each MIDI call that needs the system tests the pointer first,
 * so calls made before registration or after removal end in an error code or a zero count. Nothing
 * about open ports or running timers is kept here.
 */
#include "Mac/MacMFC/WinApi/Multimedia.h"

#include "Mac/MacMFC/WinApi/NotImplemented.h"

namespace qv {

namespace {

// Borrowed, not owned: replacing it deletes nothing, so whoever registers an object must clear the
// pointer before that object dies.
IMidiPortSystem* s_pMidiPortSystem = nullptr;
MultimediaTimerHooks s_timerHooks;

} // namespace

IMidiPortSystem* GetMidiPortSystem()
{
    return s_pMidiPortSystem;
}

void SetMidiPortSystem(IMidiPortSystem* pSystem)
{
    s_pMidiPortSystem = pSystem;
}

MultimediaTimerHooks& GetMultimediaTimerHooks()
{
    return s_timerHooks;
}

// The callback and instance arguments are not passed on; only opening an input port hands them
// over.
MMRESULT midiOutOpen(HMIDIOUT* phmo, UINT uDeviceID, DWORD_PTR, DWORD_PTR, DWORD fdwOpen)
{
    return s_pMidiPortSystem != nullptr ? s_pMidiPortSystem->OpenOutput(phmo, uDeviceID, fdwOpen) : MMSYSERR_ERROR;
}

// Output and input ports close through the same ClosePort, which has just the handle to tell them
// apart.
MMRESULT midiOutClose(HMIDIOUT hmo)
{
    return s_pMidiPortSystem != nullptr ? s_pMidiPortSystem->ClosePort(hmo) : MMSYSERR_ERROR;
}

MMRESULT midiOutReset(HMIDIOUT)
{
    return s_pMidiPortSystem != nullptr ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

MMRESULT midiOutShortMsg(HMIDIOUT hmo, DWORD dwMsg)
{
    if (s_pMidiPortSystem == nullptr || hmo == nullptr)
        return MMSYSERR_ERROR;
    return s_pMidiPortSystem->SendShortMessage(hmo, dwMsg);
}

UINT midiOutGetNumDevs()
{
    return s_pMidiPortSystem != nullptr ? s_pMidiPortSystem->GetOutputCount() : 0;
}

MMRESULT midiOutGetDevCaps(UINT_PTR uDeviceID, MIDIOUTCAPSA* pmoc, UINT cbmoc)
{
    return s_pMidiPortSystem != nullptr ? s_pMidiPortSystem->GetOutputCaps(uDeviceID, pmoc, cbmoc) : MMSYSERR_ERROR;
}

MMRESULT midiOutGetVolume(HMIDIOUT, DWORD*)
{
    return s_pMidiPortSystem != nullptr ? MMSYSERR_NOTSUPPORTED : MMSYSERR_ERROR;
}

MMRESULT midiOutSetVolume(HMIDIOUT, DWORD)
{
    return s_pMidiPortSystem != nullptr ? MMSYSERR_NOTSUPPORTED : MMSYSERR_ERROR;
}

MMRESULT midiInOpen(HMIDIIN* phmi, UINT uDeviceID, DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen)
{
    return s_pMidiPortSystem != nullptr
               ? s_pMidiPortSystem->OpenInput(phmi, uDeviceID, dwCallback, dwInstance, fdwOpen)
               : MMSYSERR_ERROR;
}

MMRESULT midiInClose(HMIDIIN hmi)
{
    return s_pMidiPortSystem != nullptr ? s_pMidiPortSystem->ClosePort(hmi) : MMSYSERR_ERROR;
}

MMRESULT midiInStart(HMIDIIN hmi)
{
    return s_pMidiPortSystem != nullptr ? s_pMidiPortSystem->StartInput(hmi) : MMSYSERR_ERROR;
}

MMRESULT midiInStop(HMIDIIN hmi)
{
    return s_pMidiPortSystem != nullptr ? s_pMidiPortSystem->StopInput(hmi) : MMSYSERR_ERROR;
}

UINT midiInGetNumDevs()
{
    return 0;
}

MMRESULT timeGetDevCaps(TIMECAPS* ptc, UINT)
{
    // Comes before the null check, so a call without a record is reported too.
    QV_NOT_IMPLEMENTED_WARN("Audio Time");
    if (ptc == nullptr)
        return MMSYSERR_INVALPARAM;
    ptc->wPeriodMin = 10;
    ptc->wPeriodMax = 0xFFFFFFFF;
    return MMSYSERR_NOERROR;
}

UINT_PTR timeSetEvent(UINT uDelay, UINT uResolution, LPTIMECALLBACK lpTimeProc, DWORD_PTR dwUser, UINT fuEvent)
{
    if (s_timerHooks.pfnCreate == nullptr)
        return 0;
    return s_timerHooks.pfnCreate(uDelay, uResolution, lpTimeProc, dwUser, fuEvent);
}

MMRESULT timeKillEvent(UINT_PTR uTimerID)
{
    // Zero is what timeSetEvent returns when no timer started, so handing that result straight
    // back is refused before the hook sees it.
    if (uTimerID == 0 || s_timerHooks.pfnDestroy == nullptr)
        return MMSYSERR_INVALPARAM;
    s_timerHooks.pfnDestroy(uTimerID);
    return MMSYSERR_NOERROR;
}

} // namespace qv
