/*
 * Keeps timed events in a ring that can be read both ways around a cursor. Puts write at the head
 * or the tail, depending on direction, and a take moves the cursor towards that end, turning one
 * waiting event into history for the opposite direction. Through puts, takes and trimming, nCount
 * stays the sum of nForwardAvailable and nBackwardAvailable. The handle functions look up the
 * header, deal with a 0 handle and hold the lock while they work; TakeEvent16 and PeekEvent16 take
 * a header pointer and leave the locking to their caller.
 */
#include "MIDI/Timer/Timer16State.h"

#include "Mac/MacMFC/WinApi/Memory.h"

#include <new>

namespace qv {

namespace {

// Handle 0 becomes null, which callers test for. No other value is checked, so a handle must not
// be used after FreeCircularBuffer16.
Timer16Buffer* BufferOf16(uint64_t hBuffer)
{
    return reinterpret_cast<Timer16Buffer*>(static_cast<uintptr_t>(hBuffer));
}

// pEnd is one past the last slot, so stepping onto it wraps to pBase.
Timer16Event* NextSlot16(const Timer16Buffer* pBuffer, Timer16Event* pSlot)
{
    ++pSlot;
    return pSlot >= pBuffer->pEnd ? pBuffer->pBase : pSlot;
}

// The test comes before the step, so no pointer below pBase is ever formed.
Timer16Event* PrevSlot16(const Timer16Buffer* pBuffer, Timer16Event* pSlot)
{
    return pSlot <= pBuffer->pBase ? pBuffer->pEnd - 1 : pSlot - 1;
}

// The slot the current direction takes next, or null when none is available.
Timer16Event* PeekSlot16(const Timer16Buffer* pBuffer)
{
    if (pBuffer->nCount == 0)
        return nullptr;
    // Direction 0 falls through to the backward side.
    if (pBuffer->nDirection > 0) {
        if (pBuffer->nForwardAvailable == 0)
            return nullptr;
        // With no cursor yet, reading starts at the slot just inside the far end. With 12 slots,
        // the first put fills slot 0 and leaves the head at 1 and the tail at 11, so the slot
        // after the tail and the slot before the head are both slot 0.
        return NextSlot16(pBuffer, pBuffer->pCursor != nullptr ? pBuffer->pCursor : pBuffer->pTail);
    }
    if (pBuffer->nBackwardAvailable == 0)
        return nullptr;
    return PrevSlot16(pBuffer, pBuffer->pCursor != nullptr ? pBuffer->pCursor : pBuffer->pHead);
}

} // namespace

// Takes the next event in the buffer's direction; the taken events stay as
// history up to a third of the capacity, so that turning round replays them.
Timer16Event* TakeEvent16(Timer16Buffer* pBuffer)
{
    Timer16Event* pSlot = PeekSlot16(pBuffer);
    if (pSlot == nullptr)
        return nullptr;
    pBuffer->pCursor = pSlot;
    if (pBuffer->nDirection > 0) {
        ++pBuffer->nBackwardAvailable;
        --pBuffer->nForwardAvailable;
        // History over the limit is given up from its oldest end, which frees slots for new puts.
        // With capacity 12 the limit is 4, so a count of 5 moves the tail on by one slot.
        while (pBuffer->nBackwardAvailable > pBuffer->nHistoryLimit) {
            pBuffer->pTail = NextSlot16(pBuffer, pBuffer->pTail);
            --pBuffer->nBackwardAvailable;
            --pBuffer->nCount;
        }
    } else {
        ++pBuffer->nForwardAvailable;
        --pBuffer->nBackwardAvailable;
        while (pBuffer->nForwardAvailable > pBuffer->nHistoryLimit) {
            pBuffer->pHead = PrevSlot16(pBuffer, pBuffer->pHead);
            --pBuffer->nForwardAvailable;
            --pBuffer->nCount;
        }
    }
    // The result points into the ring, and a later put may overwrite the slot, so read it while
    // still holding the lock.
    return pSlot;
}

Timer16Event* PeekEvent16(Timer16Buffer* pBuffer)
{
    return PeekSlot16(pBuffer);
}

uint64_t AllocCircularBuffer16(UINT nCapacity)
{
    Timer16Guard lock;
    HGLOBAL hHeader = GlobalAlloc(GMEM_ZEROINIT, sizeof(Timer16Buffer));
    if (hHeader == nullptr)
        return 0;
    HGLOBAL hSlots = nCapacity > 0 ? GlobalAlloc(GMEM_ZEROINIT, std::size_t(nCapacity) * sizeof(Timer16Event)) : nullptr;
    // A capacity of 0 also ends here, so the header is released and the caller gets 0.
    if (hSlots == nullptr) {
        GlobalFree(hHeader);
        return 0;
    }
    auto* pBuffer = new (GlobalLock(hHeader)) Timer16Buffer;
    pBuffer->hHeader = hHeader;
    pBuffer->hSlots = hSlots;
    pBuffer->nCapacity = nCapacity;
    pBuffer->pBase = static_cast<Timer16Event*>(GlobalLock(hSlots));
    pBuffer->pEnd = pBuffer->pBase + nCapacity;
    pBuffer->pHead = pBuffer->pTail = pBuffer->pBase;
    // Integer division makes this 0 for a capacity under 4, and PutEvent16 then refuses every
    // event.
    pBuffer->nLookAheadLimit = nCapacity / 4;
    pBuffer->nHistoryLimit = nCapacity / 3;
    pBuffer->nDirection = 1;
    return reinterpret_cast<uintptr_t>(pBuffer);
}

void FreeCircularBuffer16(uint64_t hBuffer)
{
    Timer16Buffer* pBuffer = BufferOf16(hBuffer);
    if (pBuffer == nullptr)
        return;
    Timer16Guard lock;
    // The timer state drops its pointer under the lock, before the memory goes, so that it is not
    // left pointing at a freed buffer.
    if (Timer16().pBuffer == pBuffer)
        Timer16().pBuffer = nullptr;
    // Copied out first, because the header holding this handle is destroyed before its block is
    // freed.
    HGLOBAL hHeader = pBuffer->hHeader;
    GlobalFree(pBuffer->hSlots);
    pBuffer->~Timer16Buffer();
    GlobalFree(hHeader);
}

// Direction, pending flags and the taken-event counter are kept; only the contents and the
// overflow mark are reset.
void ClearCircularBuffer16(uint64_t hBuffer)
{
    Timer16Buffer* pBuffer = BufferOf16(hBuffer);
    if (pBuffer == nullptr)
        return;
    Timer16Guard lock;
    pBuffer->wOverflow = 0;
    pBuffer->nCount = 0;
    pBuffer->pHead = pBuffer->pTail = pBuffer->pBase;
    pBuffer->pCursor = nullptr;
    pBuffer->nBackwardAvailable = 0;
    pBuffer->nForwardAvailable = 0;
}

void PutEvent16(uint64_t hBuffer, const Timer16Event* pEvent)
{
    Timer16Buffer* pBuffer = BufferOf16(hBuffer);
    if (pBuffer == nullptr || pEvent == nullptr)
        return;
    Timer16Guard lock;
    // Reset on each put that gets this far, so the mark tells only about the latest one.
    pBuffer->wOverflow = 0;
    if (pBuffer->nCount >= pBuffer->nCapacity) {
        pBuffer->wOverflow = 1;
        return;
    }
    // Worked out before the head moves, since the second branch below needs the answer too. A
    // first event fills one slot but adds 2 to nCount, one for each direction.
    const bool bWasEmpty = pBuffer->pHead == pBuffer->pTail;
    if (bWasEmpty || pBuffer->nDirection > 0) {
        // Only events still waiting count here, not history. With capacity 12 the limit is 3, so a
        // fourth waiting event is refused until one is taken.
        if (pBuffer->nForwardAvailable >= pBuffer->nLookAheadLimit) {
            pBuffer->wOverflow = 1;
            return;
        }
        *pBuffer->pHead = *pEvent;
        pBuffer->pHead = NextSlot16(pBuffer, pBuffer->pHead);
        ++pBuffer->nCount;
        ++pBuffer->nForwardAvailable;
    }
    // The first event of an empty ring lies at both ends.
    if (bWasEmpty || pBuffer->nDirection < 0) {
        if (pBuffer->nBackwardAvailable >= pBuffer->nLookAheadLimit) {
            pBuffer->wOverflow = 1;
            return;
        }
        *pBuffer->pTail = *pEvent;
        pBuffer->pTail = PrevSlot16(pBuffer, pBuffer->pTail);
        ++pBuffer->nCount;
        ++pBuffer->nBackwardAvailable;
    }
}

// The event is used up even when pEvent is null; the result only tells whether there was one.
WORD GetEvent16(uint64_t hBuffer, Timer16Event* pEvent)
{
    Timer16Buffer* pBuffer = BufferOf16(hBuffer);
    if (pBuffer == nullptr)
        return 0;
    Timer16Guard lock;
    const Timer16Event* pSlot = TakeEvent16(pBuffer);
    if (pSlot == nullptr)
        return 0;
    if (pEvent != nullptr)
        *pEvent = *pSlot;
    return 1;
}

// Looks without taking. The result is in milliseconds, while the copied event keeps its time in
// ticks.
DWORD GetNextTime16(uint64_t hBuffer, Timer16Event* pEvent)
{
    Timer16Buffer* pBuffer = BufferOf16(hBuffer);
    if (pBuffer == nullptr)
        return kTimer16NoTime;
    Timer16Guard lock;
    const Timer16Event* pSlot = PeekSlot16(pBuffer);
    if (pSlot == nullptr)
        return kTimer16NoTime;
    if (pEvent != nullptr)
        *pEvent = *pSlot;
    return DWORD(TicksToMs16(pSlot->nTime));
}

// Finds the newest event on the writing side, but only while something there is still waiting. The
// result is the caller's own copy, not the slot.
Timer16Event* GetLastPutEvent16(uint64_t hBuffer, Timer16Event* pEvent)
{
    Timer16Buffer* pBuffer = BufferOf16(hBuffer);
    if (pBuffer == nullptr || pEvent == nullptr)
        return nullptr;
    Timer16Guard lock;
    if (pBuffer->nDirection > 0) {
        if (pBuffer->nForwardAvailable == 0)
            return nullptr;
        *pEvent = *PrevSlot16(pBuffer, pBuffer->pHead);
    } else {
        if (pBuffer->nBackwardAvailable == 0)
            return nullptr;
        *pEvent = *NextSlot16(pBuffer, pBuffer->pTail);
    }
    return pEvent;
}

DWORD GetLastPutTime16(uint64_t hBuffer)
{
    Timer16Buffer* pBuffer = BufferOf16(hBuffer);
    Timer16Event event;
    // With nothing waiting, forward gives the lowest time, 0, and any other direction the highest.
    // A 0 handle also gives 0x7FFFFFFF.
    if (pBuffer == nullptr || GetLastPutEvent16(hBuffer, &event) == nullptr)
        return pBuffer != nullptr && pBuffer->nDirection > 0 ? 0 : 0x7FFFFFFF;
    // In ticks, unlike GetNextTime16.
    return DWORD(event.nTime);
}

int IsBufEmpty16(uint64_t hBuffer)
{
    Timer16Buffer* pBuffer = BufferOf16(hBuffer);
    if (pBuffer == nullptr)
        return 1;
    Timer16Guard lock;
    return (pBuffer->nDirection < 1 ? pBuffer->nBackwardAvailable : pBuffer->nForwardAvailable) == 0 ? 1 : 0;
}

// Full means that the look-ahead limit is reached, not that every slot is used. A 0 handle reads
// as full here and as empty in IsBufEmpty16, so it invites neither puts nor takes.
int IsBufFull16(uint64_t hBuffer)
{
    Timer16Buffer* pBuffer = BufferOf16(hBuffer);
    if (pBuffer == nullptr)
        return 1;
    Timer16Guard lock;
    const UINT nAvailable = pBuffer->nDirection > 0 ? pBuffer->nForwardAvailable : pBuffer->nBackwardAvailable;
    return nAvailable >= pBuffer->nLookAheadLimit ? 1 : 0;
}

int CBufGetDir16(uint64_t hBuffer)
{
    Timer16Buffer* pBuffer = BufferOf16(hBuffer);
    if (pBuffer == nullptr)
        return 0;
    Timer16Guard lock;
    return pBuffer->nDirection;
}

// The cursor stays put, so after a turn the next take starts beside the event taken last and does
// not repeat it.
void CBufSetDir16(uint64_t hBuffer, int nDirection)
{
    Timer16Buffer* pBuffer = BufferOf16(hBuffer);
    if (pBuffer == nullptr)
        return;
    Timer16Guard lock;
    pBuffer->nDirection = nDirection;
}

void ChangeDir16(uint64_t hBuffer)
{
    Timer16Buffer* pBuffer = BufferOf16(hBuffer);
    if (pBuffer == nullptr)
        return;
    Timer16Guard lock;
    // Stepping once more in the old direction makes the event taken last come first after the
    // turn. With 1, 2 and 3 taken and 4 waiting, the cursor moves to 4 and the next backward take
    // gives 3. Event 4 is not handed to anyone here.
    TakeEvent16(pBuffer);
    pBuffer->nDirection = -pBuffer->nDirection;
}

namespace {

// The member pointer picks the flag, so the readers share one null check and lock; any nonzero
// value reads as 1.
template <typename Field>
int ReadPending16(uint64_t hBuffer, Field Timer16Buffer::*pField)
{
    Timer16Buffer* pBuffer = BufferOf16(hBuffer);
    if (pBuffer == nullptr)
        return 0;
    Timer16Guard lock;
    return pBuffer->*pField != 0 ? 1 : 0;
}

void WritePending16(uint64_t hBuffer, UINT Timer16Buffer::*pField, UINT nValue)
{
    Timer16Buffer* pBuffer = BufferOf16(hBuffer);
    if (pBuffer == nullptr)
        return;
    Timer16Guard lock;
    pBuffer->*pField = nValue;
}

} // namespace

int IsPending_WM_BUFFEREMPTY16(uint64_t hBuffer)
{
    return ReadPending16(hBuffer, &Timer16Buffer::bPendingBufferEmpty);
}

int IsPending_WM_PERIOD16(uint64_t hBuffer)
{
    return ReadPending16(hBuffer, &Timer16Buffer::bPendingPeriod);
}

int IsPending_WM_TAKENEVENT16(uint64_t hBuffer)
{
    return ReadPending16(hBuffer, &Timer16Buffer::bPendingTakenEvent);
}

int IsPending_WM_INPUTEVENT16(uint64_t hBuffer)
{
    return ReadPending16(hBuffer, &Timer16Buffer::bPendingInputEvent);
}

void SetPending_WM_BUFFEREMPTY16(uint64_t hBuffer, UINT nValue)
{
    WritePending16(hBuffer, &Timer16Buffer::bPendingBufferEmpty, nValue);
}

void SetPending_WM_PERIOD16(uint64_t hBuffer, UINT nValue)
{
    WritePending16(hBuffer, &Timer16Buffer::bPendingPeriod, nValue);
}

void SetPending_WM_INPUTEVENT16(uint64_t hBuffer, UINT nValue)
{
    WritePending16(hBuffer, &Timer16Buffer::bPendingInputEvent, nValue);
}

// Counts notices up and down instead of storing a flag. The flag sets at 30 and clears only at 20,
// so it does not flicker around a single threshold: after 30 calls with nonzero nFlag it takes ten
// with 0 to clear it, and from 21 to 29 it keeps its last value.
void SetPending_WM_TAKENEVENT16(uint64_t hBuffer, int nFlag)
{
    Timer16Buffer* pBuffer = BufferOf16(hBuffer);
    if (pBuffer == nullptr)
        return;
    Timer16Guard lock;
    if (nFlag != 0) {
        if (++pBuffer->nTakenEventCounter >= 30)
            pBuffer->bPendingTakenEvent = 1;
    } else {
        if (--pBuffer->nTakenEventCounter <= 20)
            pBuffer->bPendingTakenEvent = 0;
    }
}

} // namespace qv
