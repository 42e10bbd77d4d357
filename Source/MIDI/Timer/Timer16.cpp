/*
 * Plays a buffer of events timed in ticks against a millisecond clock, and runs a metronome beside
 * it. StartTimer16 stores the settings, anchors the clock to the first event and starts a periodic
 * timer. Each Timer16Callback then takes the events that are due, sends their messages or applies
 * their control commands, and posts notices that the window handles later as tasks. Ticks and
 * milliseconds are converted from a common base point, which a tempo change moves. All of this
 * shares one Timer16State under one lock; the callback only tries that lock, so stopping the timer
 * cannot deadlock with it.
 */
#include "MIDI/Timer/Timer16State.h"

#include "Mac/MacMFC/WinApi/Multimedia.h"
#include "Mac/MacMFC/WinApi/TimeFunctions.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Mac/MacMFC/Windows/Wnd.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace qv {

namespace {

// The limits are those of int; the 16 in the name is no width.
int ClampToInt16(long long llValue)
{
    return int(std::clamp<long long>(llValue, INT_MIN, INT_MAX));
}

// Posts a notice to the timer's window; it is dropped when the window has
// changed or gone by the time the GUI thread runs it.
template <typename Notice>
void PostTimer16Notice(Notice notice)
{
    CWnd* pWindow = Timer16().pWindow;
    if (pWindow == nullptr)
        return;
    PostTask([pWindow, notice] {
        // The lock is held while the window handles the notice, so timer calls arriving meanwhile
        // return at once and leave their events to a later call. The pointer is compared before
        // the cast because dynamic_cast reads the object, which may be gone by then.
        Timer16Guard lock;
        if (Timer16().pWindow != pWindow)
            return;
        if (auto* pTarget = dynamic_cast<ITimer16Window*>(pWindow))
            notice(pTarget);
    });
}

// Port 2, channel 9 gives slot 2 * 16 + 9 = 41. The mask folds port numbers above 31, so
// SendTakenMessage16 refuses those first.
int PortChannelSlot16(DWORD dwMessage)
{
    return int((dwMessage >> 24) & 0x1F) * 16 + int(dwMessage & 0x0F);
}

// A channel message taken from the buffer: key bookkeeping, transposition,
// velocity scaling and channel filters, then the port.
void SendTakenMessage16(DWORD dwMessage)
{
    Timer16State& state = Timer16();
    // A buffered message never opens a port, unlike one sent through MidiMessage16.
    if (!state.bSoundEnabled)
        return;
    const DWORD dwStatus = dwMessage & 0xFF;
    // Status bytes below 0x80 are no message: the sequencer's start and
    // boundary events carry 0 only to be taken.
    if (dwStatus < 0x80)
        return;
    const int nPort = int(dwMessage >> 24);
    if (nPort >= kTimer16PortCount) {
        state.nLastResult = 5;
        return;
    }
    const int nIndex = PortChannelSlot16(dwMessage);
    // Matches 0x80 to 0x9F, so note-off and note-on on all 16 channels; other messages pass to the
    // filters unchanged.
    if ((dwStatus & 0xE0) == 0x80) {
        int nKey = int(dwMessage >> 8 & 0x7F);
        if (nKey == 0)
            return;
        // Held to the keys a channel has: the bitmap covers 128.
        nKey = std::clamp(nKey + state.transposition[nIndex] + state.globalTransposition, 0, 127);
        int nVelocity = int(dwMessage >> 16 & 0x7F);
        const int nPercent = state.volumes[nPort].nPercent;
        // Velocity 100 at 50 percent becomes 50. The limit of 127 is needed because command 0x85
        // can set a percentage above 100, and a larger value would spill into the neighbouring
        // bits.
        if (nPercent >= 0)
            nVelocity = std::min(127, nVelocity * nPercent / 100);
        // The bit is that of the transposed key, the one the device gets.
        DWORD& dwWord = state.keyBits[nIndex][nKey >> 5];
        const DWORD dwBit = 1u << (nKey & 31);
        if ((dwStatus & 0x10) != 0) {
            // The count changes only when the bit does, so it equals the number of set bits: a
            // repeated note-on counts once, and a stray note-off cannot take it below zero.
            if ((dwWord & dwBit) == 0)
                ++state.soundingCount[nIndex];
            dwWord |= dwBit;
        } else {
            if ((dwWord & dwBit) != 0)
                --state.soundingCount[nIndex];
            dwWord &= ~dwBit;
        }
        dwMessage = (dwMessage & 0xFF0000FF) | DWORD(nKey) << 8 | DWORD(nVelocity) << 16;
    }
    // Flag 0x80 stops everything on the channel, 1 program changes, 2 controller 7 (volume) and 4
    // controller 10 (pan). The filter comes after the bookkeeping, so a filtered note still
    // updates its key bit.
    const BYTE nFilter = state.filterFlags[nIndex];
    const DWORD dwKind = dwStatus & 0xF0;
    const int nController = int(dwMessage >> 8 & 0x7F);
    if ((nFilter & 0x80) != 0 || (dwKind == 0xC0 && (nFilter & 1) != 0) ||
        (dwKind == 0xB0 && nController == 7 && (nFilter & 2) != 0) ||
        (dwKind == 0xB0 && nController == 10 && (nFilter & 4) != 0))
        return;
    SendToTablePort16(nPort, dwMessage);
}

bool MetronomePortOpen16()
{
    Timer16State& state = Timer16();
    return state.nMetronomePort >= 0 && state.nMetronomePort < kTimer16PortCount &&
           state.ports[state.nMetronomePort] != nullptr;
}

// The previous click ends first, so at most one sounds at a time. A click has no timed note-off:
// it lasts until the next click or another call of EndSoundingClick16.
void SoundClick16(bool bAccent)
{
    Timer16State& state = Timer16();
    EndSoundingClick16();
    SendToTablePort16(state.nMetronomePort, bAccent ? state.dwAccentOn : state.dwNormalOn);
    state.bAccentSounding = bAccent;
    state.bNormalSounding = !bAccent;
    state.nLastClickTime = state.nLastCallbackTime;
}

void MetronomeStep16(int nSignedNow, int nDirection)
{
    Timer16State& state = Timer16();
    // The comparison is strict: a click at 500 is not due at 500 but at 501. One that comes within
    // 4 ms of the last click stays due and is tried again at the next call. With direction 0 both
    // sides are 0 and nothing clicks.
    if (!(nDirection * state.nNextBeatClick < nSignedNow) ||
        std::abs(state.nLastCallbackTime - state.nLastClickTime) <= 4)
        return;
    // Click times advance even when nothing can sound, so the metronome is in step once its port
    // or the sound comes back.
    const bool bCanSound = state.bSoundEnabled && MetronomePortOpen16();
    // When beat and measure are both due, the measure wins and the beats restart from it: a
    // measure click at 2000 with periods 2000 and 500 sets the next measure to 4000 and the next
    // beat to 2500. Flag 2 selects the accent; without it the measure gets the normal click.
    if (nDirection * state.nNextMeasureClick < nSignedNow) {
        state.nNextBeatClick = state.nNextMeasureClick + state.nBeatPeriod;
        state.nNextMeasureClick += state.nMeasurePeriod;
        if (bCanSound && state.bClicksEnabled)
            SoundClick16((state.wFlags & 2) != 0);
        return;
    }
    state.nNextBeatClick += state.nBeatPeriod;
    if (bCanSound && (state.wFlags & 4) != 0)
        SoundClick16(false);
}

// Moves a click time onto the grid through the first event's time.
int ClickOnGrid16(int nClick, int nFirst, int nPeriod)
{
    // A period of 0 or less has no grid, and returning here also avoids a division by zero.
    if (nPeriod <= 0)
        return nClick;
    // Whole periods are added until the click lies after the first event: click 0, first event
    // 1300 and period 500 give 0 + 500 * 3 = 1500.
    if (nClick < nFirst)
        return nClick + nPeriod * ((nFirst - nClick) / nPeriod + 1);
    // A click more than a period late is pulled back in whole periods: 1800 with first event 200
    // and period 500 gives 1800 - 500 * 3 = 300.
    if (nClick - nFirst > nPeriod)
        return nClick - nPeriod * ((nClick - nFirst) / nPeriod);
    return nClick;
}

void ResetTimeBase16()
{
    // Tick 0 and millisecond 0 coincide again; the rate stays.
    Timer16().llMsBase = 0;
    Timer16().llTickBase = 0;
}

// The settings StartTimer16 and SetTimerData16 share.
void StoreTimerData16(UINT nPeriod, int nMeasureMs, int nBeatMs, DWORD dwClockMs, CWnd* pWindow, uint64_t hBuffer,
                      WORD wFlags, DWORD dwPortMask)
{
    Timer16State& state = Timer16();
    EnableSound16(dwPortMask);
    state.pWindow = pWindow;
    // The raw flags are kept beside the derived booleans because the metronome tests bits 2 and 4
    // separately.
    state.wFlags = wFlags;
    state.bExternalClock = (wFlags & 1) != 0;
    state.bClicksEnabled = (wFlags & 6) != 0;
    state.bEchoWhileRecording = (wFlags & 0x40) != 0;
    state.nMeasurePeriod = nMeasureMs;
    state.nBeatPeriod = nBeatMs;
    state.dwClockMs = dwClockMs;
    state.nPeriod = std::max(nPeriod, kTimer16MinPeriod);
    // The first call of a start shows the position at once.
    state.llLastPostedTime = LLONG_MIN / 2;
    state.bAccentSounding = false;
    state.bNormalSounding = false;
    // Far enough back that a click at time 0 is not taken for a repeat within 4 ms.
    state.nLastClickTime = -1000;
    state.nCountInLeft = state.nCountIn;
    RebuildClickMessages16();
    state.pBuffer = reinterpret_cast<Timer16Buffer*>(static_cast<uintptr_t>(hBuffer));
    if (state.pBuffer != nullptr) {
        // A buffer running either way is turned forward, but one with direction 0 stays halted,
        // since the callback takes nothing from it.
        if (state.pBuffer->nDirection != 0)
            state.pBuffer->nDirection = 1;
        // Without this, a position notice left pending from before would block those of the new
        // run.
        state.pBuffer->bPendingPeriod = 0;
    }
    SetPending_WM_TAKENEVENT16(hBuffer, 0);
}

void TimerThunk16(UINT_PTR uTimer, UINT uMessage, DWORD_PTR dwUser, DWORD_PTR dw1, DWORD_PTR dw2)
{
    Timer16Callback(uTimer, uMessage, dwUser, dw1, dw2);
}

// Tempo change: the effective whole-note length sets the rate (or, with a
// fixed rate, the division); pending clicks keep their phase; both
// conversions count from the change.
void ChangeTempo16(int nTempo, DWORD dwTime, bool bPlain)
{
    Timer16State& state = Timer16();
    const int nOldMeasure = state.nMeasurePeriod;
    const int nOldBeat = state.nBeatPeriod;
    int nTick = 0;
    // Bit 31 marks a tempo set from outside the buffer. It applies at the last callback's time, or
    // at the tick in the lower bits, and a plain one locks the tempo. With the bit clear the time
    // is the tick of a buffered event, which a locked tempo ignores.
    if ((dwTime & 0x80000000) != 0) {
        nTick = dwTime == kTimer16NoTime ? MsToTicks16(state.nLastCallbackTime) : int(dwTime & 0x7FFFFFFF);
        if (bPlain)
            state.bTempoLock = true;
    } else {
        if (bPlain && state.bTempoLock)
            return;
        nTick = int(dwTime);
    }
    // Converted before the rate changes below, so the old tempo still places the change in time.
    const int nMs = TicksToMs16(nTick);
    state.nStoredTempo4 = nTempo * 4;
    // A quarter of 500000 microseconds makes a whole note of 2000000; the multiplier and the scale
    // stretch it from there. The stored tempo stays unscaled, so either can be changed later
    // without rounding building up.
    const long long llWhole = (long long)nTempo * 4 * state.nTempoMultiplier * state.nScaleNumerator /
                              std::max(1, state.nScaleDenominator);
    if ((dwTime & 0x80000000) == 0) {
        const DWORD dwTempo = DWORD(std::clamp<long long>(llWhole / 4, 0, 0xFFFFFFFF));
        PostTimer16Notice([nTick](ITimer16Window* pWindow) { pWindow->OnTempoNotice(kTimer16TimeNotice, DWORD(nTick)); });
        PostTimer16Notice([dwTempo](ITimer16Window* pWindow) { pWindow->OnTempoNotice(kTimer16TempoNotice, dwTempo); });
    }
    if (!state.bRateFixed) {
        // The rate is ticks per second: a division of 1920 ticks per whole note and 2000000
        // microseconds give 960. A zero tempo keeps the old rate, which also avoids dividing by
        // zero.
        if (nTempo != 0 && llWhole > 0)
            state.wRate = WORD(std::min<long long>(0xFFFF, (long long)state.wDivision * 1000000 / llWhole));
    } else {
        // The reverse calculation: at a fixed rate of 960, the same whole note gives a division of
        // 1920.
        state.wDivision = WORD(std::min<long long>(0xFFFF, llWhole * state.wRate / 1000000));
    }
    if (state.nSignatureDenominator != 0)
        state.nTicksPerMeasure = state.nSignatureNumerator * state.wDivision / state.nSignatureDenominator;
    // For 3/4 at division 1920 a measure has 1440 ticks; at 960 ticks per second it lasts 1500 ms
    // and a beat 500 ms.
    if (state.wRate != 0) {
        state.nMeasurePeriod = int((long long)state.nTicksPerMeasure * 1000 / state.wRate);
        if (state.nSignatureNumerator != 0)
            state.nBeatPeriod = state.nMeasurePeriod / state.nSignatureNumerator;
    }
    // The distance from the change is scaled: a measure click 1000 ms ahead moves to 500 ms ahead
    // when the measure shrinks from 2000 to 1000 ms.
    if (nOldMeasure != 0)
        state.nNextMeasureClick =
            int((long long)(state.nNextMeasureClick - nMs) * state.nMeasurePeriod / nOldMeasure + nMs);
    if (nOldBeat != 0)
        state.nNextBeatClick = int((long long)(state.nNextBeatClick - nMs) * state.nBeatPeriod / nOldBeat + nMs);
    // Both bases move together to the same instant, so the position does not jump with the new
    // rate. Ticks before the change are converted at the new rate too.
    state.llMsBase = nMs;
    state.llTickBase = nTick;
}

void ChangeTimeSignature16(int nNumerator, int nDenominator, DWORD dwTime, DWORD dwSignature)
{
    Timer16State& state = Timer16();
    state.nSignatureNumerator = nNumerator;
    state.nSignatureDenominator = nDenominator;
    if (nDenominator != 0)
        state.nTicksPerMeasure = state.wDivision * nNumerator / nDenominator;
    if (state.wRate != 0)
        state.nMeasurePeriod = int((long long)state.nTicksPerMeasure * 1000 / state.wRate);
    if (nNumerator != 0)
        state.nBeatPeriod = state.nMeasurePeriod / nNumerator;
    const int nLast = state.nLastCallbackTime;
    // A click less than 5 ms old counts as the first of the new measure, and the next ones follow
    // a full period later. Otherwise both click times are set to the last callback's time, so the
    // next timer call can sound a measure click.
    if (nLast - state.nLastClickTime < 5 && nLast >= state.nLastClickTime) {
        state.nNextBeatClick = nLast + state.nBeatPeriod;
        state.nNextMeasureClick = nLast + state.nMeasurePeriod;
    } else {
        state.nNextBeatClick = nLast;
        state.nNextMeasureClick = nLast;
    }
    PostTimer16Notice([dwTime](ITimer16Window* pWindow) { pWindow->OnTimeSignatureNotice(kTimer16TimeNotice, dwTime); });
    PostTimer16Notice([dwSignature](ITimer16Window* pWindow) {
        pWindow->OnTimeSignatureNotice(kTimer16SignatureNotice, dwSignature);
    });
}

void SetPortVolume16(int nPort, int nSide, DWORD dwValue)
{
    Timer16State& state = Timer16();
    if (nPort < 0 || nPort >= kTimer16PortCount)
        return;
    Timer16PortVolume& volume = state.volumes[nPort];
    (nSide == 0 ? volume.wLeft : volume.wRight) = WORD(dwValue);
    // Velocities go out unscaled unless the device refuses the volume below. A closed port answers
    // with an invalid handle, so it gets velocity scaling as well.
    volume.nPercent = -1;
    if (MidiOutSetVolume16(state.ports[nPort], DWORD(volume.wLeft) | DWORD(volume.wRight) << 16) ==
        MMSYSERR_NOERROR)
        return;
    const int nMax = std::max(volume.wLeft, volume.wRight);
    volume.nPercent = nMax == 65535 ? -1 : nMax * 100 / 65535;
}

// Re-routes the buffered events of one port and channel to another.
void RerouteBufferedEvents16(DWORD dwMessage)
{
    Timer16Buffer* pBuffer = Timer16().pBuffer;
    if (pBuffer == nullptr || pBuffer->nCapacity == 0)
        return;
    // The command packs old port, old channel, new port and new channel from the high bits down:
    // 0x9C023019 moves port 2, channel 3 to port 1, channel 9.
    const DWORD dwOldPort = dwMessage >> 16 & 0x7F;
    const DWORD dwOldChannel = dwMessage >> 12 & 0xF;
    const DWORD dwNewPort = dwMessage >> 4 & 0x7F;
    const DWORD dwNewChannel = dwMessage & 0xF;
    // Clears the port and channel bits alone, so status kind, key and velocity stay as they were.
    const auto reroute = [&](uint32_t& dwWord) {
        dwWord = (dwWord & ~0x7F00000Fu) | dwNewPort << 24 | dwNewChannel;
    };
    // The walk goes back from the head, or forward from the tail in a reversed buffer, and wraps
    // at the ends. Each turn steps first and reads afterwards, for as many slots as the buffer
    // counts.
    Timer16Event* pSlot = pBuffer->nDirection >= 0 ? pBuffer->pHead : pBuffer->pTail;
    for (UINT i = 0; i < pBuffer->nCount && i < pBuffer->nCapacity; ++i) {
        if (pBuffer->nDirection >= 0)
            pSlot = pSlot <= pBuffer->pBase ? pBuffer->pEnd - 1 : pSlot - 1;
        else
            pSlot = pSlot + 1 >= pBuffer->pEnd ? pBuffer->pBase : pSlot + 1;
        const uint32_t dwForward = pSlot->dwForward;
        // Control commands and markers with a status below 0x80 are passed over, since their bits
        // in these places are no port and channel.
        if ((dwForward & 0x80000000) != 0 || (dwForward >> 24 & 0x7F) != dwOldPort ||
            (dwForward & 0xF) != dwOldChannel || (dwForward & 0xF0) < 0x80)
            continue;
        reroute(pSlot->dwForward);
        // A backward word of 0 means that there is none; rerouting it would turn it into a nonzero
        // word.
        if (pSlot->dwBackward != 0)
            reroute(pSlot->dwBackward);
    }
}

} // namespace

// ---------------------------------------------------------------- lock

void LockTimer16()
{
    Timer16().lock.Lock();
}

void UnlockTimer16()
{
    Timer16().lock.Unlock();
}

// A result of 1 means that the lock is held and must be released with UnlockTimer16.
int TryLockTimer16()
{
    return Timer16().lock.TryLock() ? 1 : 0;
}

// ----------------------------------------------------------- time base

int TicksToMs16(int nTicks)
{
    Timer16Guard lock;
    const Timer16State& state = Timer16();
    // A rate of 0 cannot be divided by, so every tick then falls on the base time. MsToTicks16
    // gives the base tick in the same case.
    if (state.wRate == 0)
        return ClampToInt16(state.llMsBase);
    // At 960 ticks per second from base 0, tick 480 is 500 ms. The product is 64 bits wide, as int
    // would overflow for large ticks.
    return ClampToInt16(state.llMsBase + ((long long)nTicks - state.llTickBase) * 1000 / state.wRate);
}

int MsToTicks16(int nMs)
{
    Timer16Guard lock;
    const Timer16State& state = Timer16();
    const long long llDelta = ((long long)nMs - state.llMsBase) * state.wRate;
    // Rounded to the nearest tick, halves away from zero in both directions.
    const long long llRounded = llDelta >= 0 ? (llDelta + 500) / 1000 : -((-llDelta + 500) / 1000);
    return ClampToInt16(llRounded + state.llTickBase);
}

DWORD GetTime16()
{
    Timer16Guard lock;
    return Timer16().bExternalClock ? Timer16().dwExternalClock : timeGetTime();
}

// ---------------------------------------------------------------- timer

int StartTimer16(UINT nPeriod, int nMeasureMs, int nBeatMs, DWORD dwClockMs, int nStartTick, CWnd* pWindow,
                 uint64_t hBuffer, WORD wFlags, DWORD dwPortMask)
{
    Timer16State& state = Timer16();
    Timer16Guard lock;
    // Any earlier timer goes first, even when the call then fails, so a period of 0 simply stops
    // playback.
    StopTimer16();
    if (nPeriod == 0)
        return 0;
    TIMECAPS caps{};
    timeGetDevCaps(&caps, sizeof caps);
    state.dwTickCounter = 0;
    ResetTimeBase16();
    StoreTimerData16(nPeriod, nMeasureMs, nBeatMs, dwClockMs, pWindow, hBuffer, wFlags, dwPortMask);
    // Needs the base just reset: the start tick is converted at the current rate from tick 0 = 0
    // ms.
    const int nStart = TicksToMs16(nStartTick);
    state.nNextMeasureClick = nStart;
    state.nNextBeatClick = nStart;
    // Playback time equals the first buffered event's time at once (with an
    // empty buffer, the unsigned arithmetic gives now + 1).
    const DWORD dwFirst = GetNextTime16(hBuffer, nullptr);
    // With the clock at 50000 and a first event at 2000 the offset is 48000, and clock minus
    // offset gives 2000. The unsigned subtraction stays right when the clock wraps.
    state.dwStartOffset = GetTime16() - dwFirst;
    state.nLastCallbackTime = 0;
    // With a count-in, or with nothing buffered, the clicks keep the start time instead.
    if (state.nCountIn == 0 && dwFirst != kTimer16NoTime) {
        state.nNextMeasureClick = ClickOnGrid16(state.nNextMeasureClick, int(dwFirst), state.nMeasurePeriod);
        state.nNextBeatClick = ClickOnGrid16(state.nNextBeatClick, int(dwFirst), state.nBeatPeriod);
    }
    if (!state.bExternalClock) {
        // The timer's first call comes a period after its thread starts:
        // what is due at the start goes out now, as a timer call sends it.
        Timer16Callback(kTimer16TimerCall, 0, kTimer16TimerCall);
        state.uTimer = timeSetEvent(state.nPeriod, 0, &TimerThunk16, kTimer16TimerCall, TIME_PERIODIC);
    }
    // An external clock needs no timer, so that start always succeeds; otherwise an id of 0 from
    // timeSetEvent leaves the state stopped and the result 0.
    if (state.uTimer != 0 || state.bExternalClock)
        state.bRunning = true;
    return state.bRunning ? 1 : 0;
}

int SetTimerData16(UINT nPeriod, int nMeasureMs, int nBeatMs, DWORD dwClockMs, int nStartTick, CWnd* pWindow,
                   uint64_t hBuffer, WORD wFlags, DWORD dwPortMask)
{
    // Swaps the settings and the buffer without touching the timer, the start offset or the next
    // click times, so a running timer goes on with the new data.
    Timer16Guard lock;
    StoreTimerData16(nPeriod, nMeasureMs, nBeatMs, dwClockMs, pWindow, hBuffer, wFlags, dwPortMask);
    Timer16().nLastCallbackTime = nStartTick;
    return 1;
}

void StopTimer16()
{
    Timer16State& state = Timer16();
    UINT_PTR uTimer = 0;
    {
        Timer16Guard lock;
        // The id is taken out under the lock, so a second call finds 0 and does not end the same
        // timer twice. Nothing is silenced here; sounding notes need AllNotesOff16.
        uTimer = state.uTimer;
        state.uTimer = 0;
        state.bRunning = false;
    }
    // Deleting the timer waits for its thread, whose callback only try-locks.
    if (uTimer != 0)
        timeKillEvent(uTimer);
}

bool IsTimerRunning16()
{
    Timer16Guard lock;
    return Timer16().bRunning;
}

void GoToTime16(int nTick, CWnd* pWindow, uint64_t hBuffer, int nReset)
{
    Timer16State& state = Timer16();
    Timer16Guard lock;
    state.pBuffer = reinterpret_cast<Timer16Buffer*>(static_cast<uintptr_t>(hBuffer));
    state.pWindow = pWindow;
    // The reset comes before the tick is converted below, which uses the base.
    if (nReset != 0) {
        state.nLastCallbackTime = 0;
        ResetTimeBase16();
    }
    // The zero first argument makes this no timer call: events go out without the test for being
    // due, and the metronome does not step. The given time also re-anchors the start offset, so
    // playback counts on from this tick.
    Timer16Callback(0, 0, DWORD(TicksToMs16(nTick)));
}

// Call this before the window is destroyed, as posted notices rely on it to be dropped. A window
// that has already been replaced leaves its successor in place.
void ForgetTimer16Window(CWnd* pWindow)
{
    Timer16Guard lock;
    if (Timer16().pWindow == pWindow)
        Timer16().pWindow = nullptr;
}

void Timer16Callback(UINT_PTR uTimer, UINT, DWORD_PTR dwTime, DWORD_PTR, DWORD_PTR)
{
    // A skipped call loses nothing: events are chosen by time, so the next call takes whatever
    // became due.
    if (TryLockTimer16() == 0)
        return;
    Timer16State& state = Timer16();
    // The try-lock succeeds for a thread that already holds the lock, so this flag is what keeps a
    // nested call from taking events in the middle of the loop below.
    if (state.bBusy) {
        UnlockTimer16();
        return;
    }
    state.bBusy = true;
    const bool bTimerCall = uTimer != 0;
    int nNow = 0;
    if (DWORD(dwTime) == kTimer16TimerCall) {
        nNow = int(GetTime16() - state.dwStartOffset);
    } else {
        nNow = int(DWORD(dwTime));
        // Sets the offset so that clock minus offset equals the given time: clock 50000 and time
        // 1200 give 48800.
        state.dwStartOffset = GetTime16() - DWORD(dwTime);
    }
    ++state.dwTickCounter;
    const int nTick = MsToTicks16(nNow);
    Timer16Buffer* pBuffer = state.pBuffer;
    // Moves are measured from the last notice, not from the last call: at a
    // period of 1 ms two calls lie a millisecond and about a tick apart.
    const long long llSincePosted = std::abs(nNow - state.llLastPostedTime);
    // One position notice at a time is outstanding for a buffer, so a slow window does not pile
    // them up. Direct calls skip the minimum interval but still need a move of more than one tick
    // or millisecond.
    if (pBuffer != nullptr && pBuffer->bPendingPeriod == 0 &&
        (std::abs((long long)nTick - state.nLastPostedTick) > 1 || llSincePosted > 1) &&
        (!bTimerCall || llSincePosted >= kTimer16PositionNoticeMs)) {
        state.nLastPostedTick = nTick;
        state.llLastPostedTime = nNow;
        pBuffer->bPendingPeriod = 1;
        PostTimer16Notice([nTick](ITimer16Window* pWindow) { pWindow->OnPeriod(nTick); });
    }
    state.nLastCallbackTime = nNow;
    const int nDirection = pBuffer != nullptr ? pBuffer->nDirection : 1;
    // The sign lets one comparison serve both directions: going backward at 900, an event at 1000
    // is due because -1000 is not above -900, while one at 800 waits.
    int nSignedNow = nDirection * nNow;
    if (bTimerCall)
        MetronomeStep16(nSignedNow, nDirection);
    // The buffer's direction is read again on each turn, since an event taken below can change it.
    while (pBuffer != nullptr && pBuffer->nDirection != 0) {
        const Timer16Event* pNext = PeekEvent16(pBuffer);
        if (pNext == nullptr) {
            const UINT nAvailable = pBuffer->nDirection > 0 ? pBuffer->nForwardAvailable : pBuffer->nBackwardAvailable;
            // The flag keeps the request for more events to one until it is cleared, however many
            // timer calls find the buffer empty.
            if (nAvailable < pBuffer->nLookAheadLimit && pBuffer->bPendingBufferEmpty == 0) {
                pBuffer->bPendingBufferEmpty = 1;
                PostTimer16Notice([](ITimer16Window* pWindow) { pWindow->OnBufferEmpty(); });
            }
            break;
        }
        const bool bForward = pBuffer->nDirection > 0;
        // A time reset is taken without waiting, as soon as the event before it is gone.
        if ((bForward ? pNext->dwForward : pNext->dwBackward) == kTimer16TimeReset) {
            const int nTime = TicksToMs16(TakeEvent16(pBuffer)->nTime);
            // Shifts the offset so that playback time becomes the reset event's time: at 8003 with
            // an event time of 0 it grows by 8003. That time was converted first, while the old
            // base still held.
            state.dwStartOffset += DWORD(nNow - nTime);
            nNow = nTime;
            state.nLastCallbackTime = 0;
            pBuffer->nDirection = 1;
            ResetTimeBase16();
            nSignedNow = nNow;
            continue;
        }
        // An event at exactly the current time goes out now, and one timed 0x7FFFFFFF never waits.
        // The cast keeps the product from overflowing.
        if (bTimerCall && pNext->nTime != 0x7FFFFFFF &&
            (long long)pBuffer->nDirection * TicksToMs16(pNext->nTime) > nSignedNow)
            break;
        // Copied, so the code below does not depend on the buffer slot after the event has been
        // taken.
        const Timer16Event event = *TakeEvent16(pBuffer);
        if (++pBuffer->nTakenEventCounter > 29)
            pBuffer->bPendingTakenEvent = 1;
        void* pData = bForward ? event.pForwardData : event.pBackwardData;
        const int nEventTick = event.nTime;
        PostTimer16Notice(
            [nEventTick, pData](ITimer16Window* pWindow) { pWindow->OnTakenEvent(nEventTick, pData); });
        const DWORD dwMessage = bForward ? event.dwForward : event.dwBackward;
        // The event's tick travels as the argument. With bit 31 clear, ChangeTempo16 treats it as
        // a timed tempo and respects the lock.
        if ((dwMessage & 0x80000000) != 0) {
            const DWORD dwOffset = state.dwStartOffset;
            MidiMessage16(dwMessage, DWORD(nEventTick));
            // Command 0x96 moves the start offset, so the current time is worked out again; the
            // next events would otherwise be tested against the time before the jump.
            if (state.dwStartOffset != dwOffset) {
                nNow = int(GetTime16() - state.dwStartOffset);
                nSignedNow = pBuffer->nDirection * nNow;
            }
        } else {
            SendTakenMessage16(dwMessage);
        }
    }
    state.bBusy = false;
    UnlockTimer16();
}

// -------------------------------------------------------- output state

void AllNotesOff16()
{
    Timer16State& state = Timer16();
    Timer16Guard lock;
    if (!state.bSoundEnabled)
        return;
    for (int nPort = 0; nPort < state.nPortsInUse; ++nPort)
        SilencePort16(nPort);
}

void ResetOutputState16()
{
    Timer16State& state = Timer16();
    Timer16Guard lock;
    // Comes before the bitmap is cleared, because the note-offs are read from it.
    AllNotesOff16();
    for (auto& words : state.keyBits)
        std::fill(std::begin(words), std::end(words), 0);
    std::fill(std::begin(state.soundingCount), std::end(state.soundingCount), 0);
    std::fill(std::begin(state.filterFlags), std::end(state.filterFlags), 0);
    std::fill(std::begin(state.transposition), std::end(state.transposition), 0);
    for (Timer16PortVolume& volume : state.volumes)
        volume = Timer16PortVolume{};
    state.globalTransposition = 0;
    state.bTempoLock = false;
}

// ----------------------------------------------------- metronome clicks

void RebuildClickMessages16()
{
    // These words carry no port, which is passed separately when a click is sent. Channel 9, note
    // 76 and velocity 127 give 0x7F4C99. Call this after changing any of the values used here.
    Timer16State& state = Timer16();
    const DWORD dwChannel = DWORD(state.nMetronomeChannel) & 0x0F;
    state.dwAccentOn = 0x90 | dwChannel | DWORD(state.nAccentNote & 0x7F) << 8 | DWORD(state.nAccentVelocity & 0x7F) << 16;
    state.dwNormalOn = 0x90 | dwChannel | DWORD(state.nNormalNote & 0x7F) << 8 | DWORD(state.nNormalVelocity & 0x7F) << 16;
    state.dwAccentOff = 0x80 | dwChannel | DWORD(state.nAccentNote & 0x7F) << 8;
    state.dwNormalOff = 0x80 | dwChannel | DWORD(state.nNormalNote & 0x7F) << 8;
}

void EndSoundingClick16()
{
    Timer16State& state = Timer16();
    if (state.bNormalSounding)
        SendToTablePort16(state.nMetronomePort, state.dwNormalOff);
    else if (state.bAccentSounding)
        SendToTablePort16(state.nMetronomePort, state.dwAccentOff);
    state.bNormalSounding = false;
    state.bAccentSounding = false;
}

// ------------------------------------------------------ control messages

void ApplyControlMessage16(DWORD dwMessage, DWORD dwArgument)
{
    Timer16State& state = Timer16();
    Timer16Guard lock;
    const DWORD dwCommand = dwMessage >> 24;
    const DWORD dwByte1 = dwMessage >> 8 & 0xFF;
    switch (dwCommand) {
    case 0x81: {
        // The slot is port * 16 + channel, so 0x81029004 sets filter 4 on slot 41, which is port
        // 2, channel 9.
        const DWORD dwIndex = dwMessage >> 12 & 0x7FF;
        if (dwIndex < DWORD(kTimer16ChannelSlots))
            state.filterFlags[dwIndex] = BYTE(dwMessage & 0xFF);
        break;
    }
    case 0x82: {
        const DWORD dwIndex = dwMessage >> 12 & 0xFFF;
        // The low byte is signed: 0xF4 transposes down by 12 keys.
        const auto nValue = static_cast<signed char>(dwMessage & 0xFF);
        if (dwIndex == 0xFFF) {
            // Notes end before the value changes, since their later note-offs would be transposed
            // differently and miss the sounding keys.
            AllNotesOff16();
            state.globalTransposition = nValue;
        } else if (dwIndex < DWORD(kTimer16ChannelSlots)) {
            state.transposition[dwIndex] = nValue;
        }
        break;
    }
    case 0x83:
    case 0x84:
        SetPortVolume16(int(dwMessage >> 16 & 0x7F), dwCommand == 0x83 ? 0 : 1, dwMessage & 0xFFFF);
        break;
    case 0x85: {
        const int nPort = int(dwMessage >> 16 & 0x7F);
        // Sets velocity scaling without asking the device. Because the value is never negative,
        // ApplyPortVolume16 then leaves the port alone.
        if (nPort < kTimer16PortCount)
            state.volumes[nPort].nPercent = int(dwMessage & 0xFFFF);
        break;
    }
    case 0x86:
        ResetOutputState16();
        break;
    case 0x87:
        state.wRate = WORD(dwMessage >> 8 & 0xFFFF);
        // The low byte decides what a later tempo derives: the division when it is nonzero, the
        // rate when it is 0. Command 0x88 sets the same switch.
        state.bRateFixed = (dwMessage & 0xFF) != 0;
        break;
    case 0x88:
        state.wDivision = WORD(dwMessage >> 8 & 0xFFFF);
        state.bRateFixed = (dwMessage & 0xFF) != 0;
        break;
    case 0x89: {
        int nTempo = int(dwMessage & 0xFFFFFF);
        bool bPlain = true;
        // Values below 4 are multipliers, not tempos: 2 doubles the note lengths and 0 counts as
        // 1. The stored tempo is applied again as not plain, so it neither sets the tempo lock nor
        // is stopped by it.
        if (nTempo < 4) {
            state.nTempoMultiplier = nTempo == 0 ? 1 : nTempo;
            nTempo = state.nStoredTempo4 / 4;
            bPlain = false;
        }
        ChangeTempo16(nTempo, dwArgument, bPlain);
        break;
    }
    case 0x8A:
        // The click ends while the old port is still set; its note-off would go to the new one
        // otherwise.
        EndSoundingClick16();
        state.nMetronomePort = int(dwByte1);
        break;
    case 0x8B:
        // The note-off word holds the old channel until it is rebuilt, so the click must end
        // first.
        EndSoundingClick16();
        state.nMetronomeChannel = int(dwByte1);
        RebuildClickMessages16();
        break;
    case 0x8C:
    case 0x8E:
        if (state.bAccentSounding)
            EndSoundingClick16();
        (dwCommand == 0x8C ? state.nAccentVelocity : state.nAccentNote) = int(dwByte1);
        RebuildClickMessages16();
        break;
    case 0x8D:
    case 0x8F:
        if (state.bNormalSounding)
            EndSoundingClick16();
        (dwCommand == 0x8D ? state.nNormalVelocity : state.nNormalNote) = int(dwByte1);
        RebuildClickMessages16();
        break;
    case 0x90:
        state.nCountIn = int(dwByte1);
        break;
    case 0x91:
        state.wFlagsMask = WORD(dwMessage >> 8 & 0xFFFF);
        break;
    case 0x92: {
        const WORD wValue = WORD(dwMessage >> 8 & 0xFFFF);
        // Only bits chosen by a preceding 0x91 change: flags 6, mask 4 and value 0 leave 2. The
        // mask is used up here, so a second 0x92 without a new 0x91 changes nothing.
        state.wFlags = WORD((wValue & state.wFlagsMask) | (state.wFlags & ~state.wFlagsMask));
        state.wFlagsMask = 0;
        state.bExternalClock = (state.wFlags & 1) != 0;
        state.bClicksEnabled = (state.wFlags & 6) != 0;
        state.bEchoWhileRecording = (state.wFlags & 0x40) != 0;
        break;
    }
    case 0x93:
        // The denominator comes as a power of two: numerator 6 with exponent 3 means 6/8. Masking
        // the exponent keeps the shift below 32 bits.
        ChangeTimeSignature16(int(dwMessage >> 16 & 0xFF), 1 << (dwByte1 & 0x1F), dwArgument, dwMessage & 0xFFFFFF);
        break;
    case 0x96:
        // Playback jumps to the tick in the low 24 bits, and Timer16Callback notices the moved
        // offset and adjusts its own time. Notes are silenced because their note-offs may lie on
        // the other side of the jump.
        state.dwStartOffset = GetTime16() - DWORD(TicksToMs16(int(dwMessage & 0xFFFFFF)));
        state.nLastCallbackTime = 0;
        AllNotesOff16();
        break;
    case 0x97:
        state.nEchoPort = int(dwMessage >> 16 & 0x7F);
        state.nEchoChannel = int(dwMessage >> 12 & 0xF);
        break;
    case 0x98:
        // Narrower than 0x86: transpositions, volumes and sounding notes stay.
        std::fill(std::begin(state.filterFlags), std::end(state.filterFlags), 0);
        state.bTempoLock = false;
        break;
    case 0x99:
        // Opens the ports afresh and ends in the state it began in, on or off.
        if (state.bSoundEnabled) {
            DisableSound16();
            EnableSound16(dwArgument);
        } else {
            EnableSound16(dwArgument);
            DisableSound16();
        }
        break;
    case 0x9A:
        EnableSound16(dwArgument);
        break;
    case 0x9B:
        DisableSound16();
        break;
    case 0x9C:
        RerouteBufferedEvents16(dwMessage);
        break;
    case 0x9D: {
        const int nDenominator = int(dwMessage >> 12 & 0xFFF);
        const int nNumerator = int(dwMessage & 0xFFF);
        // Zero counts as 1 on either side, so the scale cannot stop the tempo or divide by zero.
        // 0x9D002003 means 3/2: a whole note of 2000000 microseconds becomes 3000000, and at
        // division 1920 the rate falls from 960 to 640.
        state.nScaleNumerator = nNumerator == 0 ? 1 : nNumerator;
        state.nScaleDenominator = nDenominator == 0 ? 1 : nDenominator;
        ChangeTempo16(state.nStoredTempo4 / 4, dwArgument, false);
        break;
    }
    default: // 0x94, 0x95 and the input of a recorder that does not exist yet
        break;
    }
}

// ------------------------------------------------------------ read-outs

WORD GetTimer16Rate()
{
    Timer16Guard lock;
    return Timer16().wRate;
}

WORD GetTimer16Division()
{
    Timer16Guard lock;
    return Timer16().wDivision;
}

int GetTimer16MeasurePeriod()
{
    Timer16Guard lock;
    return Timer16().nMeasurePeriod;
}

int GetTimer16BeatPeriod()
{
    Timer16Guard lock;
    return Timer16().nBeatPeriod;
}

int GetTimer16TicksPerMeasure()
{
    Timer16Guard lock;
    return Timer16().nTicksPerMeasure;
}

bool IsTimer16TempoLocked()
{
    Timer16Guard lock;
    return Timer16().bTempoLock;
}

int GetTimer16StoredTempo()
{
    Timer16Guard lock;
    // The tempo before multiplier and scale, so it can differ from the one that is playing.
    return Timer16().nStoredTempo4 / 4;
}

int GetSoundingKeyCount16(int nPort, int nChannel)
{
    Timer16Guard lock;
    if (nPort < 0 || nPort >= kTimer16PortCount || nChannel < 0 || nChannel > 15)
        return 0;
    // Counts distinct keys of buffered notes; metronome clicks and messages sent directly are not
    // included.
    return Timer16().soundingCount[nPort * 16 + nChannel];
}

bool IsKeySounding16(int nPort, int nChannel, int nKey)
{
    Timer16Guard lock;
    if (nPort < 0 || nPort >= kTimer16PortCount || nChannel < 0 || nChannel > 15 || nKey < 0 || nKey > 127)
        return false;
    // Ask for the key as it was sent, after transposition: key 60 moved up by 12 is found at 72,
    // bit 8 of word 2.
    return (Timer16().keyBits[nPort * 16 + nChannel][nKey >> 5] >> (nKey & 31) & 1) != 0;
}

} // namespace qv
