// The program's application object runs the tasks posted to it (a window
// timer's expiry is one); a test program's plain application does not. A
// test whose code shows a window that counts on such tasks, such as the
// progress window of a load that outlasts its first tick, runs them too.
#pragma once

#include "Mac/MacMFC/Windows/QtEventBridge.h"

#include <QtCore/QCoreApplication>

namespace qv::test {

// Tasks posted to the application run while this lives, as the program's
// application object runs them.
class PostedTasks {
public:
    PostedTasks() { QCoreApplication::instance()->installEventFilter(&m_filter); }
    ~PostedTasks() { QCoreApplication::instance()->removeEventFilter(&m_filter); }
    PostedTasks(const PostedTasks&) = delete;
    PostedTasks& operator=(const PostedTasks&) = delete;

private:
    GlobalEventFilter m_filter;
};

} // namespace qv::test
