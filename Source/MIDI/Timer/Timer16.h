// Timer16: the real-time core of playback. Circular buffers of timed MIDI
// messages, filled ahead of the sound on the GUI thread; a periodic timer
// whose callback, on the multimedia-timer thread, takes each event when it
// falls due, sends it through the output routing (MidiOut16.h) and tells the
// playback window by posted tasks; the time base (rate, division, tempo) and
// the metronome; control messages (bit 31 of a message word set); and the
// keys sounding on each port and channel, so that stopping never leaves a
// note hanging.
//
// A message word: status bits 0-7, data bytes bits 8-15 and 16-23, output
// port bits 24-31; 0x80000000 alone resets the time base when taken.
//
// All state is guarded by one recursive lock. The callback only try-locks
// and skips its tick when another thread holds the lock; due events are
// judged by time, so the next tick catches up.
#pragma once

#include "Mac/MacMFC/WinApi/Memory.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <cstdint>

namespace qv {

class CWnd;

// A timed event of a buffer: 32 bytes.
struct Timer16Event {
    int32_t nTime = 0;       // Timer16 ticks
    uint32_t dwForward = 0;  // sent when taken going forward
    uint32_t dwBackward = 0; // sent when taken going backward
    uint32_t dwUnused = 0;
    void* pForwardData = nullptr;  // handed back when taken forward
    void* pBackwardData = nullptr; // handed back when taken backward
};
static_assert(sizeof(Timer16Event) == 32);

struct Timer16Buffer {
    WORD wOverflow = 0;
    UINT nCapacity = 0;
    UINT nCount = 0;
    Timer16Event* pBase = nullptr;
    Timer16Event* pEnd = nullptr;
    Timer16Event* pHead = nullptr;   // next slot written forward
    Timer16Event* pTail = nullptr;   // next slot written backward
    Timer16Event* pCursor = nullptr; // slot taken last; null after a clear
    UINT nLookAheadLimit = 0;        // capacity / 4
    UINT nHistoryLimit = 0;          // capacity / 3
    UINT nBackwardAvailable = 0;
    UINT nForwardAvailable = 0;
    int nDirection = 1; // 1 forward, -1 backward, 0 stopped
    UINT bPendingBufferEmpty = 0;
    UINT bPendingPeriod = 0;
    UINT bPendingTakenEvent = 0;
    UINT bPendingInputEvent = 0;
    int nTakenEventCounter = 0;
    HGLOBAL hHeader = nullptr;
    HGLOBAL hSlots = nullptr;
};

// The playback window's side of the posted notices, run on the GUI thread.
// The window given to the timer receives them when it implements this.
class ITimer16Window {
public:
    virtual ~ITimer16Window() = default;
    virtual BOOL OnPeriod(int nTick) = 0;
    virtual BOOL OnTakenEvent(int nTick, void* pData) = 0;
    virtual BOOL OnBufferEmpty() = 0;
    virtual BOOL OnInputEvent() = 0;
    // A tempo or time signature the timer applied from its buffer: first
    // (kTimer16TimeNotice, the tick or time of the change), then the value
    // (kTimer16TempoNotice with the effective microseconds a quarter, or
    // kTimer16SignatureNotice with bits 0-23 of the message). Nothing has to
    // come of them.
    virtual BOOL OnTempoNotice(UINT /*nCode*/, DWORD /*dwValue*/) { return TRUE; }
    virtual BOOL OnTimeSignatureNotice(UINT /*nCode*/, DWORD /*dwValue*/) { return TRUE; }
};

inline constexpr UINT kTimer16TimeNotice = 0;
inline constexpr UINT kTimer16TempoNotice = 256;
inline constexpr UINT kTimer16SignatureNotice = 512;

inline constexpr DWORD kTimer16TimeReset = 0x80000000;
inline constexpr DWORD kTimer16NoTime = 0xFFFFFFFF;
// The user value the periodic timer passes as the time of its calls.
inline constexpr DWORD kTimer16TimerCall = 0x7FFFFFFF;

// ---- lock
void LockTimer16();
void UnlockTimer16();
// 1 when the lock was taken, 0 when another thread holds it.
int TryLockTimer16();

// ---- buffers (a handle is the header's address; 0 for none)
uint64_t AllocCircularBuffer16(UINT nCapacity);
void FreeCircularBuffer16(uint64_t hBuffer);
void ClearCircularBuffer16(uint64_t hBuffer);
void PutEvent16(uint64_t hBuffer, const Timer16Event* pEvent);
WORD GetEvent16(uint64_t hBuffer, Timer16Event* pEvent);
DWORD GetNextTime16(uint64_t hBuffer, Timer16Event* pEvent);
Timer16Event* GetLastPutEvent16(uint64_t hBuffer, Timer16Event* pEvent);
DWORD GetLastPutTime16(uint64_t hBuffer);
int IsBufEmpty16(uint64_t hBuffer);
int IsBufFull16(uint64_t hBuffer);
int CBufGetDir16(uint64_t hBuffer);
void CBufSetDir16(uint64_t hBuffer, int nDirection);
void ChangeDir16(uint64_t hBuffer);
int IsPending_WM_BUFFEREMPTY16(uint64_t hBuffer);
int IsPending_WM_PERIOD16(uint64_t hBuffer);
int IsPending_WM_TAKENEVENT16(uint64_t hBuffer);
int IsPending_WM_INPUTEVENT16(uint64_t hBuffer);
void SetPending_WM_BUFFEREMPTY16(uint64_t hBuffer, UINT nValue);
void SetPending_WM_PERIOD16(uint64_t hBuffer, UINT nValue);
void SetPending_WM_INPUTEVENT16(uint64_t hBuffer, UINT nValue);
void SetPending_WM_TAKENEVENT16(uint64_t hBuffer, int nFlag);

// ---- time base
int TicksToMs16(int nTicks);
int MsToTicks16(int nMs);
// Milliseconds of the steady clock (the external clock count with flags bit 0).
DWORD GetTime16();

// ---- timer
// Returns 1 when the timer runs (or the external clock drives it).
int StartTimer16(UINT nPeriod, int nMeasureMs, int nBeatMs, DWORD dwClockMs, int nStartTick, CWnd* pWindow,
                 uint64_t hBuffer, WORD wFlags, DWORD dwPortMask);
int SetTimerData16(UINT nPeriod, int nMeasureMs, int nBeatMs, DWORD dwClockMs, int nStartTick, CWnd* pWindow,
                   uint64_t hBuffer, WORD wFlags, DWORD dwPortMask);
void StopTimer16();
bool IsTimerRunning16();
void GoToTime16(int nTick, CWnd* pWindow, uint64_t hBuffer, int nReset);
// The periodic timer calls this with its id and the time kTimer16TimerCall;
// a call with timer 0 and an explicit time (milliseconds of playback) takes
// every event in the buffer, a call with a timer and an explicit time only
// those due by then.
void Timer16Callback(UINT_PTR uTimer, UINT uMessage, DWORD_PTR dwTime, DWORD_PTR dw1 = 0, DWORD_PTR dw2 = 0);
// The window no longer exists: notices already posted to it are dropped.
void ForgetTimer16Window(CWnd* pWindow);

// ---- output state
// Silences every open port in use: per channel sustain off, a note-off for
// every sounding key, all sound off (120), all notes off (123).
void AllNotesOff16();
// AllNotesOff16, then clears sounding keys, filters, transpositions, port
// volumes and the tempo lock.
void ResetOutputState16();

// ---- read-outs for the playback side and its tests
WORD GetTimer16Rate();
WORD GetTimer16Division();
int GetTimer16MeasurePeriod();
int GetTimer16BeatPeriod();
int GetTimer16TicksPerMeasure();
bool IsTimer16TempoLocked();
int GetTimer16StoredTempo();
// The sounding keys of a port and channel.
int GetSoundingKeyCount16(int nPort, int nChannel);
bool IsKeySounding16(int nPort, int nChannel, int nKey);

// Bodies the exports carry without effect.
inline void StartNote16() {}
inline void StopNote16() {}
inline int BeforeFreeDll16() { return 0; }

} // namespace qv
