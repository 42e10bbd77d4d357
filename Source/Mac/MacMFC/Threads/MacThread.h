// A worker thread object: owns one operating-system thread that runs the
// subclass's Run, and joins it when it is destroyed.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <thread>

namespace qv {

// Work is handed over through members of the subclass set before Start; Run
// reads them, and results come back through members read after the join or
// through tasks posted to the GUI thread.
//
// Run must end by itself (give it a stop flag or a job that ends): destroying
// the object waits for it. The destructor here runs after the subclass's
// members are gone, so a subclass whose Run uses its own members calls Join()
// in its own destructor. An object may be destroyed from any thread but its
// own, and is started again only once it has been joined.
class CMacThread {
public:
    CMacThread();
    virtual ~CMacThread();

    // Creates the thread, which calls Run and ends when Run returns. TRUE; a
    // thread that cannot be created raises std::system_error.
    BOOL Start();
    // Waits until a started thread has returned from Run and forgets it;
    // returns at once when no thread was started or it was joined already.
    void Join();

    CMacThread(const CMacThread&) = delete;
    CMacThread& operator=(const CMacThread&) = delete;

protected:
    // The body of the thread.
    virtual void Run() = 0;

private:
    std::thread m_thread;
};

} // namespace qv
