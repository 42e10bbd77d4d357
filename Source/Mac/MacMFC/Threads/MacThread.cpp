#include "Mac/MacMFC/Threads/MacThread.h"

namespace qv {

CMacThread::CMacThread() = default;

CMacThread::~CMacThread()
{
    Join();
}

BOOL CMacThread::Start()
{
    // Replacing a thread that was never joined ends the process (the standard
    // thread's rule); callers join before they start again.
    m_thread = std::thread([this] { Run(); });
    return TRUE;
}

void CMacThread::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace qv
