// The GUI thread, and work that other threads hand to it.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <functional>

namespace qv {

// The GUI thread's id, recorded once by main; the calling thread's id; both
// as the standard library's thread id number.
void RecordMainThreadId();
int GetMainThreadId();
int GetCurrentThreadIdValue();

// Runs fn on the GUI thread and returns once it has run; on the GUI thread,
// or where no GUI thread was recorded, it runs at once. fn must not be
// empty. Requests of several threads are served one at a time.
void RunOnGuiThread(const std::function<void()>& fn);
// Shows a message box on the GUI thread (over the active modal window) and
// returns its result; on the GUI thread it shows it at once, where waiting
// for a posted box would never end. Without an application, or off its
// thread where no GUI thread was recorded, no box can be shown: the text is
// logged and the result is 0, as for a box closed without an answer.
int MessageBoxOnGuiThread(const CString& strText, const CString& strCaption, UINT nType);

} // namespace qv
