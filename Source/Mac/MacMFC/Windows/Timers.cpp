/*
 * Runs periodic timers in two ways that share only the CMacTimer interface. CMultimediaTimer loops
 * on a thread of its own, sleeps until deadlines of the steady clock and calls its callback there,
 * until an atomic flag ends the loop. CWndTimer lets a QTimer expire and posts each expiry as a
 * task, so the window's OnTimer runs later from the event loop and only while the timer object
 * still exists.
 */
#include "Mac/MacMFC/Windows/Timers.h"

#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Mac/MacMFC/Windows/Wnd.h"

#include <QtCore/QTimer>

#include <algorithm>
#include <chrono>
#include <limits>
#include <system_error>
#include <thread>

namespace qv {

namespace {

using Clock = std::chrono::steady_clock;

// Now plus nMilliseconds, saturating at the clock's end; now for 0 or less.
Clock::time_point DeadlineAfter(LONGLONG nMilliseconds)
{
    const Clock::time_point now = Clock::now();
    if (nMilliseconds <= 0)
        return now;
    const auto room = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now);
    // Compared in milliseconds before adding, because the sum could overflow. On a 64-bit
    // nanosecond clock 10^16 ms would be 10^22 ns, beyond the limit of about 9.2 * 10^18.
    if (std::chrono::milliseconds(nMilliseconds) >= room)
        return Clock::time_point::max();
    return now + std::chrono::milliseconds(nMilliseconds);
}

void SleepUntil(Clock::time_point deadline)
{
    // The clock is read again after each sleep, so an early wake-up cannot shorten the wait. The
    // running flag is not looked at here, which is why stopping takes effect only after the wait.
    while (Clock::now() < deadline)
        std::this_thread::sleep_until(deadline);
}

UINT_PTR CreateMultimediaTimer(UINT uDelay, UINT uResolution, LPTIMECALLBACK lpTimeProc, DWORD_PTR dwUser,
                               UINT fuEvent)
{
    auto* pTimer = new CMultimediaTimer;
    if (!pTimer->SetEvent(uDelay, uResolution, lpTimeProc, dwUser, fuEvent)) {
        delete pTimer;
        return 0;
    }
    // The timer's address serves as its id, so 0 is free to mean failure.
    return reinterpret_cast<UINT_PTR>(pTimer);
}

void DestroyMultimediaTimer(UINT_PTR uTimerID)
{
    delete reinterpret_cast<CMultimediaTimer*>(uTimerID);
}

} // namespace

CMacTimer::~CMacTimer() = default;

// ------------------------------------------------------- multimedia timer

CMultimediaTimerThread::~CMultimediaTimerThread()
{
    // Joined here, while this class is still whole, because Run reads m_pTimer on the other
    // thread.
    Join();
}

void CMultimediaTimerThread::Run()
{
    if (m_pTimer != nullptr)
        m_pTimer->RunLoop();
}

CMultimediaTimer::~CMultimediaTimer()
{
    m_bRunning.store(false);
    // Resetting joins the thread, so the flag must be cleared first; otherwise the join would wait
    // for a loop that nobody ends.
    m_pThread.reset();
}

BOOL CMultimediaTimer::SetEvent(UINT nPeriod, UINT, LPTIMECALLBACK lpfnCallback, DWORD_PTR dwUser, UINT nFlags)
{
    if (nFlags != TIME_PERIODIC)
        return FALSE;
    // The thread object and the callback data are stored before Start, since RunLoop gives up on a
    // null m_pThread and the loop reads the rest without a lock.
    m_pThread = std::make_unique<CMultimediaTimerThread>(this);
    m_pfnCallback = lpfnCallback;
    m_dwUser = dwUser;
    m_nPeriod = nPeriod;
    // Raised before the thread starts, so that deleting the timer at once
    // cannot be overtaken by the loop raising it again.
    m_bRunning.store(true);
    try {
        m_pThread->Start();
    } catch (const std::system_error&) {
        m_bRunning.store(false);
        m_pThread.reset();
        m_pfnCallback = nullptr;
        m_dwUser = 0;
        return FALSE;
    }
    return TRUE;
}

BOOL CMultimediaTimer::RunLoop()
{
    if (!m_pThread)
        return FALSE;
    return Start(m_nPeriod, m_nPeriod);
}

BOOL CMultimediaTimer::Start(LONGLONG nDelay, LONGLONG nPeriod)
{
    SleepUntil(DeadlineAfter(nDelay));
    // Tested after each wait, so a timer stopped during its first delay makes no call at all.
    while (m_bRunning.load()) {
        OnTimer();
        // Counted from the end of the callback: a slow callback delays the
        // next one, and missed periods are not made up.
        SleepUntil(DeadlineAfter(nPeriod));
    }
    return TRUE;
}

BOOL CMultimediaTimer::Stop()
{
    m_bRunning.store(false);
    return TRUE;
}

void CMultimediaTimer::OnTimer()
{
    if (m_pfnCallback != nullptr)
        m_pfnCallback(reinterpret_cast<UINT_PTR>(this), 0, m_dwUser, 0, 0);
}

void InstallMultimediaTimerHooks()
{
    MultimediaTimerHooks& hooks = GetMultimediaTimerHooks();
    hooks.pfnCreate = &CreateMultimediaTimer;
    hooks.pfnDestroy = &DestroyMultimediaTimer;
}

// ------------------------------------------------------------ window timer

CWndTimer::CWndTimer(CWnd* pWnd, int nIDEvent)
    : m_pWnd(pWnd), m_nIDEvent(nIDEvent), m_pAlive(std::make_shared<const bool>(true))
{
}

CWndTimer::~CWndTimer()
{
    delete m_pTimer;
    m_pTimer = nullptr;
    m_pAlive.reset();
}

BOOL CWndTimer::SetTimer(UINT nElapse, TIMERPROC lpfnTimer)
{
    m_lpfnTimer = lpfnTimer;
    return Start(nElapse, nElapse);
}

BOOL CWndTimer::Start(LONGLONG, LONGLONG nPeriod)
{
    delete m_pTimer;
    m_pTimer = new QTimer;
    QObject::connect(m_pTimer, &QTimer::timeout, this, [this] { OnTimer(); });
    // QTimer takes an int: a negative period becomes 0 and 3,000,000,000 ms becomes 2,147,483,647.
    m_pTimer->start(int(std::clamp<LONGLONG>(nPeriod, 0, std::numeric_limits<int>::max())));
    return TRUE;
}

BOOL CWndTimer::Stop()
{
    // Expiries already posted still reach the window after a stop, because m_pAlive belongs to
    // this object and not to the Qt timer.
    delete m_pTimer;
    m_pTimer = nullptr;
    return TRUE;
}

void CWndTimer::OnTimer()
{
    if (m_pWnd == nullptr)
        return;
    // The task captures copies instead of this, since the timer may be deleted before the task
    // runs. pWnd is a plain pointer, so the timer must be deleted no later than its window.
    const std::weak_ptr<const bool> alive = m_pAlive;
    CWnd* pWnd = m_pWnd;
    const int nIDEvent = m_nIDEvent;
    PostTask([alive, pWnd, nIDEvent] {
        if (!alive.expired())
            pWnd->OnTimer(UINT_PTR(nIDEvent));
    });
}

} // namespace qv
