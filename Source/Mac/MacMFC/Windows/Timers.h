// The two timers behind the Windows-style timer calls: the window timer, a Qt
// timer on the GUI thread whose expiries reach the window's OnTimer as posted
// tasks, and the multimedia timer, a periodic callback on a thread of its own
// (the playback sequencer's clock).
#pragma once

#include "Mac/MacMFC/Threads/MacThread.h"
#include "Mac/MacMFC/WinApi/Multimedia.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <QtCore/QObject>

#include <atomic>
#include <memory>

class QTimer;

namespace qv {

class CWnd;

// The timer procedure a window timer is given: kept, never called.
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

class CMacTimer {
public:
    CMacTimer() = default;
    CMacTimer(const CMacTimer&) = delete;
    CMacTimer& operator=(const CMacTimer&) = delete;
    virtual ~CMacTimer();

    // Starts firing every nPeriod milliseconds after nDelay.
    virtual BOOL Start(LONGLONG nDelay, LONGLONG nPeriod) = 0;
    // TRUE.
    virtual BOOL Stop() = 0;
    // The action of one expiry.
    virtual void OnTimer() = 0;
};

class CMultimediaTimer;

class CMultimediaTimerThread : public CMacThread {
public:
    explicit CMultimediaTimerThread(CMultimediaTimer* pTimer) : m_pTimer(pTimer) {}
    ~CMultimediaTimerThread() override;

protected:
    void Run() override;

private:
    CMultimediaTimer* m_pTimer; // not owned
};

// Calls its callback with (the timer as its id, 0, the user value, 0, 0) on a
// thread of its own, one period after the thread starts and then one period
// after the end of each callback (missed periods are not made up). The
// running flag is the only state the thread shares, and it is atomic.
// Deleting the timer stops it and waits for the thread; a callback must not
// delete its own timer.
class CMultimediaTimer : public CMacTimer {
public:
    CMultimediaTimer() = default;
    // Stops the loop and joins the thread: a wait of up to one period.
    ~CMultimediaTimer() override;

    // Starts a periodic timer (nFlags must be TIME_PERIODIC; one-shot timers
    // are not offered). The resolution is ignored. FALSE, leaving no thread,
    // for other flags or when the thread cannot start.
    BOOL SetEvent(UINT nPeriod, UINT nResolution, LPTIMECALLBACK lpfnCallback, DWORD_PTR dwUser, UINT nFlags);
    // The body of the timer thread: Start(period, period); FALSE without a thread.
    BOOL RunLoop();

    // Runs on the timer thread and returns once the timer is stopped. TRUE.
    BOOL Start(LONGLONG nDelay, LONGLONG nPeriod) override;
    // Clears the running flag: the loop ends after its current wait. TRUE.
    BOOL Stop() override;
    // Calls the callback when one is set.
    void OnTimer() override;

    BOOL IsRunning() const { return m_bRunning.load() ? TRUE : FALSE; }

private:
    std::unique_ptr<CMultimediaTimerThread> m_pThread;
    LPTIMECALLBACK m_pfnCallback = nullptr;
    DWORD_PTR m_dwUser = 0;
    UINT m_nPeriod = 0;
    std::atomic_bool m_bRunning{false};
};

// Makes timeSetEvent and timeKillEvent create and delete multimedia timers;
// the program calls it once at start-up.
void InstallMultimediaTimerHooks();

// A window timer: every elapse milliseconds on the GUI thread it posts a task
// that calls the window's OnTimer with the timer id. Tasks still queued when
// the timer is deleted do nothing.
class CWndTimer : public QObject, public CMacTimer {
public:
    CWndTimer(CWnd* pWnd, int nIDEvent);
    ~CWndTimer() override;

    // Keeps the procedure and starts the timer with nElapse as its period.
    BOOL SetTimer(UINT nElapse, TIMERPROC lpfnTimer);

    // A new repeating Qt timer of nPeriod milliseconds replaces the old one;
    // the delay is not used. TRUE.
    BOOL Start(LONGLONG nDelay, LONGLONG nPeriod) override;
    // Deletes the Qt timer. TRUE.
    BOOL Stop() override;
    // Posts the expiry to the window (nothing without a window).
    void OnTimer() override;

    int GetID() const { return m_nIDEvent; }

private:
    CWnd* m_pWnd;         // not owned
    int m_nIDEvent;
    TIMERPROC m_lpfnTimer = nullptr;
    QTimer* m_pTimer = nullptr; // owned
    // Only this timer holds it; posted expiries hold weak references and do
    // nothing once it is gone.
    std::shared_ptr<const bool> m_pAlive;
};

} // namespace qv
