/*
 * Stands in for the platform's MIDI output by handing its own procedures to the registration
 * functions, so that what the port code sends ends up in a list a test can read. The procedures
 * and the static methods share one state object, which outlives each test; Install therefore
 * resets it, and must run before any port is opened. Sent messages are appended in order of
 * arrival, and Take or TakeMessages empties the list.
 */
#include "Timer/Timer16CaptureDevice.h"

#include <cstring>
#include <utility>

namespace qv {

namespace {

struct Timer16CaptureState {
    std::mutex mutex;
    std::vector<CapturedMidiMessage16> messages;
    MMRESULT nVolumeAnswer = MMSYSERR_NOERROR;
    // Only its address is used: a non-null handle, the same for every open.
    int nHandle = 0;
};

Timer16CaptureState& CaptureState16()
{
    static Timer16CaptureState s_state;
    return s_state;
}

UINT CaptureGetNumDevs16()
{
    return 1;
}

MMRESULT CaptureGetDevCaps16(UINT_PTR, MIDIOUTCAPSA* pCaps, UINT)
{
    *pCaps = MIDIOUTCAPSA{};
    std::strcpy(pCaps->szPname, "Capture");
    return MMSYSERR_NOERROR;
}

MMRESULT CaptureOpen16(HMIDIOUT* phmo, UINT)
{
    *phmo = &CaptureState16().nHandle;
    return MMSYSERR_NOERROR;
}

MMRESULT CaptureClose16(HMIDIOUT)
{
    return MMSYSERR_NOERROR;
}

MMRESULT CaptureReset16(HMIDIOUT)
{
    return MMSYSERR_NOERROR;
}

MMRESULT CaptureShortMsg16(HMIDIOUT, DWORD dwMessage)
{
    std::lock_guard lock(CaptureState16().mutex);
    // The clock is read under the lock, so times never decrease along the list. Note-on, key 60,
    // velocity 100 is kept as 0x643C90.
    CaptureState16().messages.push_back({dwMessage, std::chrono::steady_clock::now()});
    return MMSYSERR_NOERROR;
}

MMRESULT CaptureGetVolume16(HMIDIOUT, DWORD* pdwVolume)
{
    *pdwVolume = 0xFFFFFFFF;
    return MMSYSERR_NOERROR;
}

MMRESULT CaptureSetVolume16(HMIDIOUT, DWORD)
{
    // With an error here velocities are scaled instead: 100 at 50 % arrives as 50.
    return CaptureState16().nVolumeAnswer;
}

} // namespace

void Timer16CaptureDevice::Install()
{
    RegisterCustomMidiOutGetNumDevsProc16(&CaptureGetNumDevs16);
    RegisterCustomMidiOutGetDevCapsAProc16(&CaptureGetDevCaps16);
    RegisterCustomMidiOutOpenProc16(&CaptureOpen16);
    RegisterCustomMidiOutCloseProc16(&CaptureClose16);
    RegisterCustomMidiOutResetProc16(&CaptureReset16);
    RegisterCustomMidiOutShortMsgProc16(&CaptureShortMsg16);
    RegisterCustomMidiOutGetVolumeProc16(&CaptureGetVolume16);
    RegisterCustomMidiOutSetVolumeProc16(&CaptureSetVolume16);
    SetVolumeAnswer(MMSYSERR_NOERROR);
    // Drops what an earlier test left untaken.
    Take();
}

void Timer16CaptureDevice::Uninstall()
{
    RegisterCustomMidiOutGetNumDevsProc16(nullptr);
    RegisterCustomMidiOutGetDevCapsAProc16(nullptr);
    RegisterCustomMidiOutOpenProc16(nullptr);
    RegisterCustomMidiOutCloseProc16(nullptr);
    RegisterCustomMidiOutResetProc16(nullptr);
    RegisterCustomMidiOutShortMsgProc16(nullptr);
    RegisterCustomMidiOutGetVolumeProc16(nullptr);
    RegisterCustomMidiOutSetVolumeProc16(nullptr);
}

std::vector<CapturedMidiMessage16> Timer16CaptureDevice::Take()
{
    std::lock_guard lock(CaptureState16().mutex);
    // Copying and emptying under one lock means no message is lost or returned twice.
    return std::exchange(CaptureState16().messages, {});
}

std::vector<DWORD> Timer16CaptureDevice::TakeMessages()
{
    std::vector<DWORD> messages;
    for (const CapturedMidiMessage16& message : Take())
        messages.push_back(message.dwMessage);
    return messages;
}

void Timer16CaptureDevice::SetVolumeAnswer(MMRESULT nResult)
{
    std::lock_guard lock(CaptureState16().mutex);
    CaptureState16().nVolumeAnswer = nResult;
}

} // namespace qv
