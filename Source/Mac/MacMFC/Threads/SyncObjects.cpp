/*
 * Implements a counting semaphore and a recursive lock behind a common base, with the standard
 * library's types hidden in State structs. The semaphore counts the units taken rather than those
 * free: Lock waits for the count to fall below the maximum, and Unlock lowers it and wakes the
 * waiters.
 */
#include "Mac/MacMFC/Threads/SyncObjects.h"

#include <condition_variable>
#include <mutex>

namespace qv {

// ---------------------------------------------------------------- CSyncObject

IMPLEMENT_DYNAMIC(CSyncObject, CObject)

CSyncObject::CSyncObject(const char*) {}

CSyncObject::~CSyncObject() = default;

BOOL CSyncObject::Lock(DWORD)
{
    return FALSE;
}

BOOL CSyncObject::Unlock(LONG, LONG*)
{
    // Succeeds without writing lpPrevCount.
    return TRUE;
}

// ----------------------------------------------------------------- CSemaphore

struct CSemaphore::State {
    std::mutex mutex;
    std::condition_variable condition;
    LONG nMaximum = 0;
    LONG nHeld = 0; // units currently taken, 0 to nMaximum
};

IMPLEMENT_DYNAMIC(CSemaphore, CSyncObject)

CSemaphore::CSemaphore(LONG lInitialCount, LONG lMaxCount, const char* pstrName)
    : CSyncObject(pstrName)
    , m_pState(std::make_unique<State>())
{
    m_pState->nMaximum = lMaxCount;
    // An initial count above the maximum would leave a negative number taken
    // and let more than lMaxCount holders in; it counts as all units free.
    m_pState->nHeld = std::clamp(lMaxCount - lInitialCount, LONG(0), std::max(lMaxCount, LONG(0)));
}

// Defined here because unique_ptr can delete State only where the type is complete.
CSemaphore::~CSemaphore() = default;

BOOL CSemaphore::Lock(DWORD)
{
    std::unique_lock lock(m_pState->mutex);
    // The predicate is tested again under the mutex after each wake-up, so spurious wake-ups and
    // waiters that lost the race go back to waiting.
    m_pState->condition.wait(lock, [this] { return m_pState->nHeld < m_pState->nMaximum; });
    ++m_pState->nHeld;
    return TRUE;
}

BOOL CSemaphore::Unlock(LONG lCount, LONG* lpPrevCount)
{
    {
        std::lock_guard lock(m_pState->mutex);
        if (lpPrevCount != nullptr)
            *lpPrevCount = m_pState->nHeld;
        // Surplus units are dropped: with 2 held, Unlock(5) leaves 0.
        m_pState->nHeld = std::max(m_pState->nHeld - lCount, LONG(0));
    }
    // One call may free several units, so all waiters are woken and compete for them.
    m_pState->condition.notify_all();
    return TRUE;
}

BOOL CSemaphore::Unlock()
{
    return Unlock(1, nullptr);
}

// ----------------------------------------------------------- CCriticalSection

struct CCriticalSection::State {
    std::recursive_mutex mutex;
};

IMPLEMENT_DYNAMIC(CCriticalSection, CSyncObject)

CCriticalSection::CCriticalSection()
    : m_pState(std::make_unique<State>())
{
}

CCriticalSection::~CCriticalSection() = default;

BOOL CCriticalSection::Lock(DWORD)
{
    m_pState->mutex.lock();
    return TRUE;
}

BOOL CCriticalSection::TryLock()
{
    // Also succeeds for the thread already holding the mutex; each success adds a level that needs
    // its own Unlock.
    return m_pState->mutex.try_lock() ? TRUE : FALSE;
}

BOOL CCriticalSection::Unlock()
{
    // Only the thread that holds the mutex may call this; the standard leaves anything else
    // undefined.
    m_pState->mutex.unlock();
    return TRUE;
}

} // namespace qv
