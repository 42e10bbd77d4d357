// The one module state of Timer16, shared by its output routing, its event
// buffers and its timer. Every access holds the Timer16 lock (recursive).
// Internal to Source/MIDI/Timer.
#pragma once

#include "MIDI/Timer/MidiOut16.h"
#include "MIDI/Timer/Timer16.h"

#include "Mac/MacMFC/Threads/SyncObjects.h"

#include <climits>

namespace qv {

inline constexpr int kTimer16ChannelSlots = kTimer16PortCount * 16;
// The shortest timer period, in ms. A word falls due between two calls and
// waits for the next one, so the period is its lateness at worst: the window
// layer's timer keeps 1 ms on the steady clock, and the playback controller
// asks for it. (timeGetDevCaps still answers 10 ms, the minimum of the
// engines that render audio blocks.)
inline constexpr UINT kTimer16MinPeriod = 1;
// Position notices (OnPeriod) come at most once per this many ms of the
// timer's own calls: the windows need no more, and each one moves the score
// pane's highlight.
inline constexpr int kTimer16PositionNoticeMs = 10;

struct Timer16PortVolume {
    DWORD dwSaved = 0xFFFFFFFF; // the device's own volume, restored at close unless 0
    WORD wLeft = 65535;
    WORD wRight = 65535;
    int nPercent = -1; // -1 no scaling, -2 the device applies the volume itself
};

struct Timer16State {
    CCriticalSection lock;

    // ---- routing
    CustomMidiOutGetNumDevsProc pfnGetNumDevs = nullptr;
    CustomMidiOutGetDevCapsAProc pfnGetDevCaps = nullptr;
    CustomMidiOutOpenProc pfnOpen = nullptr;
    CustomMidiOutCloseProc pfnClose = nullptr;
    CustomMidiOutResetProc pfnReset = nullptr;
    CustomMidiOutShortMsgProc pfnShortMsg = nullptr;
    CustomMidiOutGetVolumeProc pfnGetVolume = nullptr;
    CustomMidiOutSetVolumeProc pfnSetVolume = nullptr;
    MidiOutPort16* ports[kTimer16PortCount] = {};
    int nPortsInUse = 0;
    DWORD dwEnabledMask = 0;
    bool bSoundEnabled = false;
    UINT nLastResult = 0;
    CWnd* pWindow = nullptr;
    Timer16Buffer* pBuffer = nullptr;

    // ---- sounding keys, filters, transposition and port volumes
    DWORD keyBits[kTimer16ChannelSlots][4] = {};
    BYTE soundingCount[kTimer16ChannelSlots] = {};
    BYTE filterFlags[kTimer16ChannelSlots] = {};
    signed char transposition[kTimer16ChannelSlots] = {};
    signed char globalTransposition = 0;
    Timer16PortVolume volumes[kTimer16PortCount];

    // ---- timer
    UINT_PTR uTimer = 0;
    bool bRunning = false;
    UINT nPeriod = 10;
    WORD wFlags = 0;
    WORD wFlagsMask = 0;
    bool bExternalClock = false;
    bool bClicksEnabled = false;
    bool bEchoWhileRecording = false;
    DWORD dwClockMs = 0;
    DWORD dwExternalClock = 0;
    bool bBusy = false;
    DWORD dwTickCounter = 0;
    DWORD dwStartOffset = 0;
    int nLastCallbackTime = 0;
    int nLastPostedTick = 0;
    long long llLastPostedTime = LLONG_MIN / 2; // playback ms of the last position notice

    // ---- time base
    WORD wRate = 96;
    WORD wDivision = 96;
    bool bRateFixed = false;
    long long llMsBase = 0;
    long long llTickBase = 0;
    int nStoredTempo4 = 1000; // microseconds per whole note
    int nTempoMultiplier = 1;
    int nScaleNumerator = 1;
    int nScaleDenominator = 1;
    bool bTempoLock = false;

    // ---- time signature and metronome
    int nSignatureNumerator = 4;
    int nSignatureDenominator = 4;
    int nTicksPerMeasure = 96;
    int nMeasurePeriod = 0;
    int nBeatPeriod = 0;
    int nNextMeasureClick = 0;
    int nNextBeatClick = 0;
    int nLastClickTime = -1000;
    int nMetronomePort = 0;
    int nMetronomeChannel = 9;
    int nAccentNote = 42;
    int nAccentVelocity = 120;
    int nNormalNote = 42;
    int nNormalVelocity = 90;
    int nCountIn = 2;
    int nCountInLeft = 0;
    DWORD dwAccentOn = 0;
    DWORD dwAccentOff = 0;
    DWORD dwNormalOn = 0;
    DWORD dwNormalOff = 0;
    bool bAccentSounding = false;
    bool bNormalSounding = false;
    int nEchoPort = 255;
    int nEchoChannel = 255;

    // ---- input: echo of input to output ports (no input device exists)
    DWORD dwEchoMask = 0;
    DWORD dwSavedInputMask = 0;
    DWORD dwSavedEchoMask = 0;
    bool bRecording = false;
};

Timer16State& Timer16();

// Holds the Timer16 lock for a scope.
class Timer16Guard {
public:
    Timer16Guard() { Timer16().lock.Lock(); }
    ~Timer16Guard() { Timer16().lock.Unlock(); }
    Timer16Guard(const Timer16Guard&) = delete;
    Timer16Guard& operator=(const Timer16Guard&) = delete;
};

// Sends the low 24 bits of a message to an open port of the table; 5 for a
// closed port. Sets the last result.
UINT SendToTablePort16(int nPort, DWORD dwMessage);
// The click messages, after the metronome channel, notes or velocities change.
void RebuildClickMessages16();
// Sends the note-off of the sounding click, if any.
void EndSoundingClick16();
// The slot the buffer's direction takes next (null when none), and the
// taking of it, which keeps the history.
Timer16Event* PeekEvent16(Timer16Buffer* pBuffer);
Timer16Event* TakeEvent16(Timer16Buffer* pBuffer);
// Applies a control message (bit 31 set).
void ApplyControlMessage16(DWORD dwMessage, DWORD dwArgument);

} // namespace qv
