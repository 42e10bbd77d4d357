/*
 * Sends MIDI messages through one table of output ports, each backed by a platform device, a
 * registered custom device or the mapper. EnableSound16 opens and closes ports to match a mask,
 * and SendToTablePort16 hands a message to one port and keeps the result. The table lives in the
 * single Timer16State that the playback timer also works on. Public calls nest (MidiMessage16
 * calls EnableSound16, which calls MidiOutOpen16), so the lock must let the thread that holds it
 * take it again.
 */
#include "MIDI/Timer/MidiOut16.h"

#include "MIDI/Timer/Timer16State.h"

#include <algorithm>

namespace qv {

namespace {

constexpr UINT kMidiOutInvalidHandle = 5;
constexpr UINT kMidiOutBadDevice = 2;

// One body serves all eight slots through a pointer to member. A null procedure empties its slot,
// which the users of the slots test for before calling.
template <typename Proc>
void RegisterMidiOutProc16(Proc Timer16State::*pSlot, Proc pfn)
{
    Timer16Guard lock;
    Timer16().*pSlot = pfn;
}

// An operation on an open port: the platform's function for a platform
// port, the registered procedure for a custom device.
template <typename Platform, typename Proc, typename... Args>
UINT RouteMidiOut16(MidiOutPort16* pPort, Platform platform, Proc Timer16State::*pSlot, Args... args)
{
    // A mapper record has no device, so a message to an open port 0 ends here with the same answer
    // as a null port.
    if (pPort == nullptr || pPort->nKind == 0)
        return kMidiOutInvalidHandle;
    if (pPort->nKind == 1)
        return platform(pPort->hDevice, args...);
    // The slot is read at each call, not when the port opens, so a newly registered procedure
    // serves ports that are already open.
    const Proc pfn = Timer16().*pSlot;
    return pfn != nullptr ? pfn(pPort->hDevice, args...) : kMidiOutInvalidHandle;
}

// This count is the offset between Timer16 device numbers and platform ones: with 2 custom
// devices, device 2 is platform device 0 and its port number is 3. A changed count therefore
// renumbers the platform devices.
UINT CustomDeviceCount16()
{
    Timer16State& state = Timer16();
    return state.pfnGetNumDevs != nullptr ? state.pfnGetNumDevs() : 0;
}

// Silences an open port; closing it also gives the device back the volume
// it had before we set ours, and resets it.
void ClosePort16(int nPort, bool bClose)
{
    Timer16State& state = Timer16();
    MidiOutPort16* pPort = state.ports[nPort];
    if (pPort == nullptr)
        return;
    // Clicks go out without being marked in the key bitmap, so SilencePort16 would send no
    // note-off for one; it has to end while the port is still open.
    if (nPort == state.nMetronomePort)
        EndSoundingClick16();
    SilencePort16(nPort);
    if (!bClose)
        return;
    Timer16PortVolume& volume = state.volumes[nPort];
    // 0xFFFFFFFF: never read from the device, so nothing to give back.
    if (volume.dwSaved != 0 && volume.dwSaved != 0xFFFFFFFF)
        MidiOutSetVolume16(pPort, volume.dwSaved);
    // Silence, volume, reset and close all need the open handle, so the close comes last. It frees
    // the record, and the slot must then be nulled, since a null slot is what marks a port as
    // closed.
    MidiOutReset16(pPort);
    MidiOutClose16(pPort);
    state.ports[nPort] = nullptr;
}

// A freshly enabled port asks its device to take the requested volume; a
// device that cannot has the velocities scaled instead.
void ApplyPortVolume16(int nPort)
{
    Timer16State& state = Timer16();
    Timer16PortVolume& volume = state.volumes[nPort];
    MidiOutPort16* pPort = state.ports[nPort];
    // A percentage of 0 or more means that velocity scaling is already chosen for this port, so
    // the device is not asked again.
    if (pPort == nullptr || volume.nPercent >= 0)
        return;
    DWORD dwSaved = 0;
    if (pPort->nKind == 2 && MidiOutGetVolume16(pPort, &dwSaved) == MMSYSERR_NOERROR)
        volume.dwSaved = dwSaved;
    // The left volume is the low word and the right one the high word: left 0x8000 with right
    // 0xFFFF gives 0xFFFF8000. On success the negative -2 keeps SendTakenMessage16 from scaling
    // velocities on top of the device's own volume.
    if (MidiOutSetVolume16(pPort, DWORD(volume.wLeft) | DWORD(volume.wRight) << 16) == MMSYSERR_NOERROR) {
        volume.nPercent = -2;
        return;
    }
    // The louder side decides, since a velocity has no sides: 32768 and 10000 give 32768 * 100 /
    // 65535 = 50 percent. Full volume becomes -1, which means no scaling.
    const int nMax = std::max(volume.wLeft, volume.wRight);
    volume.nPercent = nMax == 65535 ? -1 : nMax * 100 / 65535;
}

} // namespace

// The state is constructed at the first call, so procedures can be registered before main runs,
// whatever the order of static initialisation.
Timer16State& Timer16()
{
    static Timer16State s_state;
    return s_state;
}

// Bits 24-31, the port number, are cut off before the device sees the message. A closed or
// out-of-range port sends nothing and leaves the invalid-handle code as the last result. The lock
// is not taken here; the callers in these files hold it.
UINT SendToTablePort16(int nPort, DWORD dwMessage)
{
    Timer16State& state = Timer16();
    MidiOutPort16* pPort = nPort >= 0 && nPort < kTimer16PortCount ? state.ports[nPort] : nullptr;
    state.nLastResult = pPort != nullptr ? MidiOutShortMsg16(pPort, dwMessage & 0xFFFFFF) : kMidiOutInvalidHandle;
    return state.nLastResult;
}

void RegisterCustomMidiOutGetNumDevsProc16(CustomMidiOutGetNumDevsProc pfn)
{
    RegisterMidiOutProc16(&Timer16State::pfnGetNumDevs, pfn);
}

void RegisterCustomMidiOutGetDevCapsAProc16(CustomMidiOutGetDevCapsAProc pfn)
{
    RegisterMidiOutProc16(&Timer16State::pfnGetDevCaps, pfn);
}

void RegisterCustomMidiOutOpenProc16(CustomMidiOutOpenProc pfn)
{
    RegisterMidiOutProc16(&Timer16State::pfnOpen, pfn);
}

void RegisterCustomMidiOutCloseProc16(CustomMidiOutCloseProc pfn)
{
    RegisterMidiOutProc16(&Timer16State::pfnClose, pfn);
}

void RegisterCustomMidiOutResetProc16(CustomMidiOutResetProc pfn)
{
    RegisterMidiOutProc16(&Timer16State::pfnReset, pfn);
}

void RegisterCustomMidiOutShortMsgProc16(CustomMidiOutShortMsgProc pfn)
{
    RegisterMidiOutProc16(&Timer16State::pfnShortMsg, pfn);
}

void RegisterCustomMidiOutGetVolumeProc16(CustomMidiOutGetVolumeProc pfn)
{
    RegisterMidiOutProc16(&Timer16State::pfnGetVolume, pfn);
}

void RegisterCustomMidiOutSetVolumeProc16(CustomMidiOutSetVolumeProc pfn)
{
    RegisterMidiOutProc16(&Timer16State::pfnSetVolume, pfn);
}

UINT MidiOutGetNumDevs16()
{
    Timer16Guard lock;
    return midiOutGetNumDevs() + CustomDeviceCount16();
}

UINT MidiOutGetDevCapsA16(UINT_PTR uDeviceID, MIDIOUTCAPSA* pCaps, UINT cbCaps)
{
    Timer16State& state = Timer16();
    Timer16Guard lock;
    const UINT nCustom = CustomDeviceCount16();
    if (uDeviceID < nCustom)
        return state.pfnGetDevCaps != nullptr ? state.pfnGetDevCaps(uDeviceID, pCaps, cbCaps) : kMidiOutBadDevice;
    // Smaller numbers were handled above, so the unsigned subtraction cannot wrap. The mapper's
    // number falls in neither range and gets the bad-device answer.
    if (uDeviceID - nCustom < midiOutGetNumDevs())
        return midiOutGetDevCaps(uDeviceID - nCustom, pCaps, cbCaps);
    return kMidiOutBadDevice;
}

// On success the caller owns the new record until it passes it to MidiOutClose16.
UINT MidiOutOpen16(MidiOutPort16** ppPort, UINT uDeviceID, DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen)
{
    if (ppPort == nullptr)
        return MMSYSERR_INVALPARAM;
    Timer16State& state = Timer16();
    Timer16Guard lock;
    auto* pPort = new MidiOutPort16;
    UINT nResult = MMSYSERR_NOERROR;
    const UINT nCustom = CustomDeviceCount16();
    // Port 0 arrives here as UINT(0 - 1), which is 0xFFFFFFFF, the mapper's number. Its record
    // opens without touching a device.
    if (uDeviceID == kMidiMapperDevice) {
        pPort->nKind = 0;
    } else if (uDeviceID < nCustom) {
        pPort->nKind = 2;
        nResult = state.pfnOpen != nullptr ? state.pfnOpen(&pPort->hDevice, uDeviceID) : kMidiOutBadDevice;
    } else {
        pPort->nKind = 1;
        nResult = midiOutOpen(&pPort->hDevice, uDeviceID - nCustom, dwCallback, dwInstance, fdwOpen);
    }
    // The null pointer matters as much as the code: EnableSound16 ignores the result and relies on
    // the slot staying null when a device refuses.
    if (nResult != MMSYSERR_NOERROR) {
        delete pPort;
        *ppPort = nullptr;
        return nResult;
    }
    *ppPort = pPort;
    return MMSYSERR_NOERROR;
}

// The pointer is dead after this call, so whoever keeps it in a table must clear the slot, as
// ClosePort16 and StopEcho16 do.
UINT MidiOutClose16(MidiOutPort16* pPort)
{
    if (pPort == nullptr)
        return kMidiOutInvalidHandle;
    Timer16State& state = Timer16();
    Timer16Guard lock;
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
    return RouteMidiOut16(pPort, &midiOutShortMsg, &Timer16State::pfnShortMsg, dwMessage);
}

UINT MidiOutReset16(MidiOutPort16* pPort)
{
    return RouteMidiOut16(pPort, &midiOutReset, &Timer16State::pfnReset);
}

UINT MidiOutGetVolume16(MidiOutPort16* pPort, DWORD* pdwVolume)
{
    return RouteMidiOut16(pPort, &midiOutGetVolume, &Timer16State::pfnGetVolume, pdwVolume);
}

UINT MidiOutSetVolume16(MidiOutPort16* pPort, DWORD dwVolume)
{
    return RouteMidiOut16(pPort, &midiOutSetVolume, &Timer16State::pfnSetVolume, dwVolume);
}

int InitializeDll16(CWnd* pWindow)
{
    Timer16Guard lock;
    // Closing comes before the reset because it needs the key bitmap and the saved volumes, which
    // ResetOutputState16 clears.
    DisableSound16();
    ResetOutputState16();
    Timer16().pWindow = pWindow;
    return 1;
}

void EnableSound16(DWORD dwPortMask)
{
    Timer16State& state = Timer16();
    Timer16Guard lock;
    // The mask holds what was asked for, not what opened. A port whose device refuses keeps its
    // bit, so MidiMessage16 does not try to open it again for every message.
    state.dwEnabledMask = dwPortMask;
    int nInUse = 0;
    for (int nPort = 0; nPort < kTimer16PortCount; ++nPort) {
        const bool bWanted = (dwPortMask >> nPort & 1) != 0;
        if (!bWanted) {
            // Every port outside the mask closes, not only those below its
            // highest bit: one left open would escape AllNotesOff16.
            ClosePort16(nPort, true);
            continue;
        }
        // One past the highest wanted port: mask binary 101 gives 3, with port 1 closed in
        // between. AllNotesOff16 uses it as its loop bound.
        nInUse = nPort + 1;
        // An open port is left as it is, so widening the mask does not cut notes on ports already
        // in use.
        if (state.ports[nPort] == nullptr)
            MidiOutOpen16(&state.ports[nPort], UINT(nPort - 1), 0, 0, 0);
        ApplyPortVolume16(nPort);
    }
    state.nPortsInUse = nInUse;
    // The lowest port of the mask, whether or not it opened, or 0 for an empty mask.
    const auto firstEnabled = [&] {
        for (int nPort = 0; nPort < kTimer16PortCount; ++nPort) {
            if ((dwPortMask >> nPort & 1) != 0)
                return nPort;
        }
        return 0;
    };
    if (state.nMetronomePort >= kTimer16PortCount || state.ports[state.nMetronomePort] == nullptr)
        state.nMetronomePort = firstEnabled();
    // An echo port of 255 is kept. Any other is replaced when it lies outside the table or is
    // closed; the range is tested first because the number is used as an index.
    if (state.nEchoPort != 255 && (state.nEchoPort >= kTimer16PortCount || state.ports[state.nEchoPort] == nullptr))
        state.nEchoPort = firstEnabled();
    state.bSoundEnabled = true;
    state.bAccentSounding = false;
    state.bNormalSounding = false;
    RebuildClickMessages16();
}

void DisableSound16()
{
    Timer16State& state = Timer16();
    Timer16Guard lock;
    for (int nPort = 0; nPort < kTimer16PortCount; ++nPort)
        ClosePort16(nPort, true);
    // From here SendTakenMessage16 drops buffered messages, whereas a channel message given to
    // MidiMessage16 switches the sound on again.
    state.bSoundEnabled = false;
    state.dwEnabledMask = 0;
    state.nPortsInUse = 0;
}

void SilencePort16(int nPort)
{
    Timer16State& state = Timer16();
    Timer16Guard lock;
    if (nPort < 0 || nPort >= kTimer16PortCount || state.ports[nPort] == nullptr)
        return;
    for (int nChannel = 0; nChannel < 16; ++nChannel) {
        const int nIndex = nPort * 16 + nChannel;
        // Controller 64 with value 0 lifts the sustain pedal first, so that the keys released next
        // are not held by it. On channel 2 the message is 0x40B2.
        SendToTablePort16(nPort, 0xB0 | DWORD(nChannel) | 64 << 8);
        for (int nKey = 0; nKey < 128; ++nKey) {
            // Each channel has 128 bits in words of 32: key 60 is bit 28 of word 1. The bits hold
            // keys after transposition, so each note-off names the key the device received.
            DWORD& dwWord = state.keyBits[nIndex][nKey >> 5];
            const DWORD dwBit = 1u << (nKey & 31);
            if ((dwWord & dwBit) == 0)
                continue;
            dwWord &= ~dwBit;
            SendToTablePort16(nPort, 0x80 | DWORD(nChannel) | DWORD(nKey) << 8);
        }
        state.soundingCount[nIndex] = 0;
        // Controllers 120 and 123 also reach notes the bitmap does not know, such as those sent
        // directly through MidiMessage16.
        SendToTablePort16(nPort, 0xB0 | DWORD(nChannel) | 120 << 8);
        SendToTablePort16(nPort, 0xB0 | DWORD(nChannel) | 123 << 8);
    }
}

void MidiMessage16(DWORD dwMessage, DWORD dwPortMask)
{
    Timer16State& state = Timer16();
    Timer16Guard lock;
    if ((dwMessage & 0x80000000) != 0) {
        ApplyControlMessage16(dwMessage, dwPortMask);
        return;
    }
    const DWORD dwPort = dwMessage >> 24;
    // The new mask is a union with the enabled one, so a message can open ports but not close any.
    // Port numbers 32 to 127 add no bit and lead to the broadcast below.
    DWORD dwMask = state.dwEnabledMask | dwPortMask;
    if (dwPort < DWORD(kTimer16PortCount))
        dwMask |= 1u << dwPort;
    if (!state.bSoundEnabled || dwMask != state.dwEnabledMask)
        EnableSound16(dwMask);
    if (dwPort < DWORD(kTimer16PortCount)) {
        // Messages sent from here skip the transposition, velocity scaling, filters and key
        // bookkeeping that buffered events get in SendTakenMessage16.
        SendToTablePort16(int(dwPort), dwMessage);
        return;
    }
    for (int nPort = 0; nPort < kTimer16PortCount; ++nPort) {
        if (state.ports[nPort] != nullptr)
            SendToTablePort16(nPort, dwMessage);
    }
}

DWORD GetEnabledPorts16()
{
    Timer16Guard lock;
    return Timer16().dwEnabledMask;
}

// The table keeps ownership; the pointer is valid only until the port is closed.
MidiOutPort16* GetOpenPort16(int nPort)
{
    Timer16Guard lock;
    return nPort >= 0 && nPort < kTimer16PortCount ? Timer16().ports[nPort] : nullptr;
}

UINT GetLastMidiOutResult16()
{
    Timer16Guard lock;
    return Timer16().nLastResult;
}

// ------------------------------------------------------------------ echo

int StartEcho16(DWORD dwInputMask, DWORD dwOutputMask)
{
    Timer16State& state = Timer16();
    Timer16Guard lock;
    // No input port exists to open: the input mask is only remembered.
    for (int nPort = 0; nPort < kTimer16PortCount; ++nPort) {
        if ((dwOutputMask >> nPort & 1) == 0 || state.ports[nPort] != nullptr)
            continue;
        // A failure returns before the masks are stored, so they keep their earlier values.
        if (MidiOutOpen16(&state.ports[nPort], UINT(nPort - 1), 0, 0, 0) != 0 || state.ports[nPort] == nullptr) {
            state.ports[nPort] = nullptr;
            return 0;
        }
    }
    state.dwEchoMask = dwOutputMask;
    state.dwSavedInputMask = dwInputMask;
    state.dwSavedEchoMask = dwOutputMask;
    return 1;
}

int StopEcho16()
{
    Timer16State& state = Timer16();
    Timer16Guard lock;
    if (state.bRecording) {
        state.dwSavedInputMask = 0;
        state.dwSavedEchoMask = 0;
        return 1;
    }
    // The mapper and every device, at most the table's ports.
    const int nPorts = std::min<int>(kTimer16PortCount, int(MidiOutGetNumDevs16()) + 1);
    // With 3 devices the loop covers ports 0 to 3, port 0 being the mapper; with 40 it stops at
    // the table's 32.
    for (int nPort = 0; nPort < nPorts; ++nPort) {
        MidiOutPort16* pPort = state.ports[nPort];
        if (pPort == nullptr)
            continue;
        MidiOutClose16(pPort);
        state.ports[nPort] = nullptr;
    }
    state.dwEchoMask = 0;
    return 1;
}

DWORD GetEchoMask16()
{
    Timer16Guard lock;
    return Timer16().dwEchoMask;
}

} // namespace qv
