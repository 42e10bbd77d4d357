#include "MIDI/Timer/MidiOut16.h"

#include <mutex>

namespace qv {

namespace {

constexpr UINT kMidiOutInvalidHandle = 5;
constexpr UINT kMidiOutBadDevice = 2;

struct MidiOut16State {
    std::recursive_mutex lock;
    CustomMidiOutGetNumDevsProc pfnGetNumDevs = nullptr;
    CustomMidiOutGetDevCapsAProc pfnGetDevCaps = nullptr;
    CustomMidiOutOpenProc pfnOpen = nullptr;
    CustomMidiOutCloseProc pfnClose = nullptr;
    CustomMidiOutResetProc pfnReset = nullptr;
    CustomMidiOutShortMsgProc pfnShortMsg = nullptr;
    CustomMidiOutGetVolumeProc pfnGetVolume = nullptr;
    CustomMidiOutSetVolumeProc pfnSetVolume = nullptr;
    MidiOutPort16* ports[kTimer16PortCount] = {};
    DWORD dwEnabledMask = 0;
    bool bSoundEnabled = false;
    CWnd* pWindow = nullptr;
    UINT nLastResult = 0;
};

MidiOut16State& MidiOut16()
{
    static MidiOut16State s_state;
    return s_state;
}

template <typename Proc>
void RegisterMidiOutProc16(Proc MidiOut16State::*pSlot, Proc pfn)
{
    std::lock_guard lock(MidiOut16().lock);
    MidiOut16().*pSlot = pfn;
}

// An operation on an open port: the platform's function for a platform
// port, the registered procedure for a custom device.
template <typename Platform, typename Proc, typename... Args>
UINT RouteMidiOut16(MidiOutPort16* pPort, Platform platform, Proc MidiOut16State::*pSlot, Args... args)
{
    MidiOut16State& state = MidiOut16();
    std::lock_guard lock(state.lock);
    if (pPort == nullptr || pPort->nKind == 0)
        return kMidiOutInvalidHandle;
    if (pPort->nKind == 1)
        return platform(pPort->hDevice, args...);
    const Proc pfn = state.*pSlot;
    return pfn != nullptr ? pfn(pPort->hDevice, args...) : kMidiOutInvalidHandle;
}

UINT CustomDeviceCount16()
{
    MidiOut16State& state = MidiOut16();
    return state.pfnGetNumDevs != nullptr ? state.pfnGetNumDevs() : 0;
}

void CloseTablePort16(int nPort)
{
    MidiOut16State& state = MidiOut16();
    if (state.ports[nPort] == nullptr)
        return;
    MidiOutReset16(state.ports[nPort]);
    MidiOutClose16(state.ports[nPort]);
    state.ports[nPort] = nullptr;
}

UINT SendToPort16(int nPort, DWORD dwMessage)
{
    MidiOutPort16* pPort = MidiOut16().ports[nPort];
    return pPort != nullptr ? MidiOutShortMsg16(pPort, dwMessage) : kMidiOutInvalidHandle;
}

} // namespace

void RegisterCustomMidiOutGetNumDevsProc16(CustomMidiOutGetNumDevsProc pfn)
{
    RegisterMidiOutProc16(&MidiOut16State::pfnGetNumDevs, pfn);
}

void RegisterCustomMidiOutGetDevCapsAProc16(CustomMidiOutGetDevCapsAProc pfn)
{
    RegisterMidiOutProc16(&MidiOut16State::pfnGetDevCaps, pfn);
}

void RegisterCustomMidiOutOpenProc16(CustomMidiOutOpenProc pfn)
{
    RegisterMidiOutProc16(&MidiOut16State::pfnOpen, pfn);
}

void RegisterCustomMidiOutCloseProc16(CustomMidiOutCloseProc pfn)
{
    RegisterMidiOutProc16(&MidiOut16State::pfnClose, pfn);
}

void RegisterCustomMidiOutResetProc16(CustomMidiOutResetProc pfn)
{
    RegisterMidiOutProc16(&MidiOut16State::pfnReset, pfn);
}

void RegisterCustomMidiOutShortMsgProc16(CustomMidiOutShortMsgProc pfn)
{
    RegisterMidiOutProc16(&MidiOut16State::pfnShortMsg, pfn);
}

void RegisterCustomMidiOutGetVolumeProc16(CustomMidiOutGetVolumeProc pfn)
{
    RegisterMidiOutProc16(&MidiOut16State::pfnGetVolume, pfn);
}

void RegisterCustomMidiOutSetVolumeProc16(CustomMidiOutSetVolumeProc pfn)
{
    RegisterMidiOutProc16(&MidiOut16State::pfnSetVolume, pfn);
}

UINT MidiOutGetNumDevs16()
{
    std::lock_guard lock(MidiOut16().lock);
    return midiOutGetNumDevs() + CustomDeviceCount16();
}

UINT MidiOutGetDevCapsA16(UINT_PTR uDeviceID, MIDIOUTCAPSA* pCaps, UINT cbCaps)
{
    MidiOut16State& state = MidiOut16();
    std::lock_guard lock(state.lock);
    const UINT nCustom = CustomDeviceCount16();
    if (uDeviceID < nCustom)
        return state.pfnGetDevCaps != nullptr ? state.pfnGetDevCaps(uDeviceID, pCaps, cbCaps) : kMidiOutBadDevice;
    if (uDeviceID - nCustom < midiOutGetNumDevs())
        return midiOutGetDevCaps(uDeviceID - nCustom, pCaps, cbCaps);
    return kMidiOutBadDevice;
}

UINT MidiOutOpen16(MidiOutPort16** ppPort, UINT uDeviceID, DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen)
{
    if (ppPort == nullptr)
        return MMSYSERR_INVALPARAM;
    MidiOut16State& state = MidiOut16();
    std::lock_guard lock(state.lock);
    auto* pPort = new MidiOutPort16;
    UINT nResult = MMSYSERR_NOERROR;
    const UINT nCustom = CustomDeviceCount16();
    if (uDeviceID == kMidiMapperDevice) {
        pPort->nKind = 0;
    } else if (uDeviceID < nCustom) {
        pPort->nKind = 2;
        nResult = state.pfnOpen != nullptr ? state.pfnOpen(&pPort->hDevice, uDeviceID) : kMidiOutBadDevice;
    } else {
        pPort->nKind = 1;
        nResult = midiOutOpen(&pPort->hDevice, uDeviceID - nCustom, dwCallback, dwInstance, fdwOpen);
    }
    if (nResult != MMSYSERR_NOERROR) {
        delete pPort;
        *ppPort = nullptr;
        return nResult;
    }
    *ppPort = pPort;
    return MMSYSERR_NOERROR;
}

UINT MidiOutClose16(MidiOutPort16* pPort)
{
    if (pPort == nullptr)
        return kMidiOutInvalidHandle;
    MidiOut16State& state = MidiOut16();
    std::lock_guard lock(state.lock);
    UINT nResult = kMidiOutInvalidHandle;
    if (pPort->nKind == 1)
        nResult = midiOutClose(pPort->hDevice);
    else if (pPort->nKind == 2 && state.pfnClose != nullptr)
        nResult = state.pfnClose(pPort->hDevice);
    delete pPort;
    return nResult;
}

UINT MidiOutShortMsg16(MidiOutPort16* pPort, DWORD dwMessage)
{
    return RouteMidiOut16(pPort, &midiOutShortMsg, &MidiOut16State::pfnShortMsg, dwMessage);
}

UINT MidiOutReset16(MidiOutPort16* pPort)
{
    return RouteMidiOut16(pPort, &midiOutReset, &MidiOut16State::pfnReset);
}

UINT MidiOutGetVolume16(MidiOutPort16* pPort, DWORD* pdwVolume)
{
    return RouteMidiOut16(pPort, &midiOutGetVolume, &MidiOut16State::pfnGetVolume, pdwVolume);
}

UINT MidiOutSetVolume16(MidiOutPort16* pPort, DWORD dwVolume)
{
    return RouteMidiOut16(pPort, &midiOutSetVolume, &MidiOut16State::pfnSetVolume, dwVolume);
}

int InitializeDll16(CWnd* pWindow)
{
    MidiOut16State& state = MidiOut16();
    std::lock_guard lock(state.lock);
    DisableSound16();
    state.pWindow = pWindow;
    return 1;
}

void EnableSound16(DWORD dwPortMask)
{
    MidiOut16State& state = MidiOut16();
    std::lock_guard lock(state.lock);
    state.dwEnabledMask = dwPortMask;
    for (int nPort = 0; nPort < kTimer16PortCount; ++nPort) {
        const bool bWanted = (dwPortMask >> nPort & 1) != 0;
        if (bWanted && state.ports[nPort] == nullptr)
            MidiOutOpen16(&state.ports[nPort], UINT(nPort - 1), 0, 0, 0);
        else if (!bWanted)
            CloseTablePort16(nPort);
    }
    state.bSoundEnabled = true;
}

void DisableSound16()
{
    MidiOut16State& state = MidiOut16();
    std::lock_guard lock(state.lock);
    for (int nPort = 0; nPort < kTimer16PortCount; ++nPort)
        CloseTablePort16(nPort);
    state.bSoundEnabled = false;
    state.dwEnabledMask = 0;
}

void MidiMessage16(DWORD dwMessage, DWORD dwPortMask)
{
    if ((dwMessage & 0x80000000) != 0)
        return;
    MidiOut16State& state = MidiOut16();
    std::lock_guard lock(state.lock);
    const DWORD dwPort = dwMessage >> 24;
    DWORD dwMask = state.dwEnabledMask | dwPortMask;
    if (dwPort < DWORD(kTimer16PortCount))
        dwMask |= 1u << dwPort;
    if (!state.bSoundEnabled || dwMask != state.dwEnabledMask)
        EnableSound16(dwMask);
    const DWORD dwShort = dwMessage & 0xFFFFFF;
    if (dwPort < DWORD(kTimer16PortCount)) {
        state.nLastResult = SendToPort16(int(dwPort), dwShort);
        return;
    }
    for (int nPort = 0; nPort < kTimer16PortCount; ++nPort) {
        if (state.ports[nPort] != nullptr)
            state.nLastResult = SendToPort16(nPort, dwShort);
    }
}

DWORD GetEnabledPorts16()
{
    std::lock_guard lock(MidiOut16().lock);
    return MidiOut16().dwEnabledMask;
}

MidiOutPort16* GetOpenPort16(int nPort)
{
    std::lock_guard lock(MidiOut16().lock);
    return nPort >= 0 && nPort < kTimer16PortCount ? MidiOut16().ports[nPort] : nullptr;
}

UINT GetLastMidiOutResult16()
{
    std::lock_guard lock(MidiOut16().lock);
    return MidiOut16().nLastResult;
}

} // namespace qv
