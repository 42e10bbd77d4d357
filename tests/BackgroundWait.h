// Waiting for what the program does in the background (a thread, a child
// process, a timer whose expiry runs as a posted task): a test polls for the
// result itself while the events run, instead of trusting a fixed time to be
// enough. Under the sanitizers on two busy cores a step that takes a tenth of
// a second on a quiet machine has taken seconds.
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QThread>

namespace qv::test {

// How long a test waits for background work before its checks fail anyway:
// long enough that only a fault makes it run out.
inline constexpr int kBackgroundWaitMs = 30000;

// Runs the events (and sleeps a little between rounds) until the condition
// holds or the time has run out; whether it holds.
template <typename Condition>
bool RunEventsUntil(Condition condition, int nTimeoutMs = kBackgroundWaitMs)
{
    const QDeadlineTimer deadline(nTimeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

} // namespace qv::test
