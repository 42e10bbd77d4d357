// What the application tests share: the running application object, the
// test home folder, and a way to let posted tasks run.
#pragma once

#include <QtCore/QString>

namespace qv {
class CQuavermill4App;
}

namespace qv::testing {

CQuavermill4App& TheApp();
QString TestHome();
// Runs the tasks and events posted so far, and those they post in turn.
void RunPostedTasks();
// File > New with the new-score dialog accepted as it opens, and the tasks
// that follows run: a new score window.
void NewScoreDocument();

} // namespace qv::testing
