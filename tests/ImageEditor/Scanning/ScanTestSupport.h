// What the scanning tests share: SANE's test back end through the tests' own
// configuration folder (set before anything starts SANE), and a folder of
// engraved pages for the folder-fed scanner.
#pragma once

#include "Mac/MacMFC/Windows/QtEventBridge.h"

#include <QtCore/QCoreApplication>

#include <string>

namespace qv::testing {

// Whether SANE_CONFIG_DIR names the tests' folder, which enables only SANE's
// test back end with its devices test:0 and test:1.
bool SaneTestConfigured();
// A pages folder of the tools' tests: engraved music at 300 dpi.
std::string EngravedPagesFolder();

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

} // namespace qv::testing
