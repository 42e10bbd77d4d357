// Synchronisation objects of the class library's shape: a counting semaphore
// and a recursive critical section, both on the standard mutex. They never
// cross process boundaries, so the names they are given are ignored.
#pragma once

#include "Mac/MacMFC/Core/CObject.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <memory>

namespace qv {

// The time-out that waits as long as it must.
inline constexpr DWORD INFINITE = 0xFFFFFFFF;

class CSyncObject : public CObject {
    DECLARE_DYNAMIC(CSyncObject)
public:
    explicit CSyncObject(const char* pstrName = nullptr);
    ~CSyncObject() override;

    // Takes the object; FALSE at this level, where there is nothing to take.
    virtual BOOL Lock(DWORD dwTimeout = INFINITE);
    // Gives back lCount units; nothing to give back at this level.
    virtual BOOL Unlock(LONG lCount, LONG* lpPrevCount = nullptr);
    virtual BOOL Unlock() = 0;

    CSyncObject(const CSyncObject&) = delete;
    CSyncObject& operator=(const CSyncObject&) = delete;
};

// A counting semaphore of lMaxCount units, lInitialCount of them free at the
// start. Safe for any number of threads.
//
// As a completion counter: CSemaphore(0, n) starts with every unit taken; each
// of n workers calls Unlock() when it ends, and the waiting thread calls Lock()
// n times.
class CSemaphore : public CSyncObject {
    DECLARE_DYNAMIC(CSemaphore)
public:
    CSemaphore(LONG lInitialCount, LONG lMaxCount, const char* pstrName = nullptr);
    ~CSemaphore() override;

    // Waits until a unit is free and takes it. The time-out is not used: the
    // wait has no limit. TRUE.
    BOOL Lock(DWORD dwTimeout = INFINITE) override;
    // Gives back lCount units, never more than are taken, and wakes every
    // waiter. lpPrevCount, when given, receives the number of units taken
    // before the call. TRUE.
    BOOL Unlock(LONG lCount, LONG* lpPrevCount = nullptr) override;
    // Gives back one unit.
    BOOL Unlock() override;

private:
    struct State;
    std::unique_ptr<State> m_pState;
};

// A recursive mutex: the thread that holds it may take it again, and must
// unlock it as often as it locked it.
class CCriticalSection : public CSyncObject {
    DECLARE_DYNAMIC(CCriticalSection)
public:
    CCriticalSection();
    ~CCriticalSection() override;

    // Waits until this thread holds the mutex (the time-out is not used). A
    // failing mutex raises std::system_error. TRUE.
    BOOL Lock(DWORD dwTimeout = INFINITE) override;
    // Takes the mutex when no other thread holds it; FALSE at once otherwise.
    BOOL TryLock();
    using CSyncObject::Unlock; // the counted form does nothing here
    // Releases one level of this thread's hold. TRUE.
    BOOL Unlock() override;

private:
    struct State;
    std::unique_ptr<State> m_pState;
};

} // namespace qv
