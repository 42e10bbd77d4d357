#include "Mac/MacMFC/Threads/GuiThread.h"

#include "Base/Logging.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"

#include <QtCore/QThread>
#include <QtWidgets/QApplication>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace qv {

namespace {

std::atomic<int> g_nMainThreadId{0};

int ThreadIdNumber(std::thread::id id)
{
    return int(std::hash<std::thread::id>{}(id));
}

// One request of RunOnGuiThread: the task signals when it has run, and the
// waiting thread may start waiting before or after.
struct GuiThreadRequest {
    std::mutex mutex;
    std::condition_variable done;
    bool bDone = false;

    void Finish()
    {
        std::lock_guard lock(mutex);
        bDone = true;
        done.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(mutex);
        done.wait(lock, [this] { return bDone; });
    }
};

// Held by a worker from before its request is posted until it is answered.
std::recursive_mutex& GuiThreadRequestMutex()
{
    static std::recursive_mutex s_mutex;
    return s_mutex;
}

} // namespace

void RecordMainThreadId()
{
    g_nMainThreadId = GetCurrentThreadIdValue();
}

int GetMainThreadId()
{
    return g_nMainThreadId;
}

int GetCurrentThreadIdValue()
{
    return ThreadIdNumber(std::this_thread::get_id());
}

void RunOnGuiThread(const std::function<void()>& fn)
{
    // Where no GUI thread was recorded (the developer tools, most tests) no
    // event loop would ever run a posted task: the caller runs it.
    if (GetMainThreadId() == 0 || GetCurrentThreadIdValue() == GetMainThreadId()) {
        fn();
        return;
    }
    std::lock_guard serialise(GuiThreadRequestMutex());
    auto pRequest = std::make_shared<GuiThreadRequest>();
    PostTask([fn, pRequest] {
        fn();
        pRequest->Finish();
    });
    pRequest->Wait();
}

int MessageBoxOnGuiThread(const CString& strText, const CString& strCaption, UINT nType)
{
    // A box is a window of the application's thread. Off that thread with no
    // GUI thread recorded (a test program, a tool) nothing would show it
    // there, and one made here would wait for an answer no one can give: a
    // recognition worker's question stopped its run, and the thread waiting
    // for the run, for ever. The text goes to the log instead, and the box
    // counts as closed unanswered.
    const auto* pApplication = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (pApplication == nullptr || (GetMainThreadId() == 0 && QThread::currentThread() != pApplication->thread())) {
        LOG(ERROR) << "Unanswered (no window can ask): " << strCaption.GetString() << ": " << strText.GetString();
        return 0;
    }
    int nResult = 0;
    RunOnGuiThread([&] { nResult = MessageBoxA(QApplication::activeModalWidget(), strText, strCaption, nType); });
    return nResult;
}

} // namespace qv
