// What the application tests share: the running application object, the
// test home folder, and a way to let posted tasks run.
#pragma once

#include <QtCore/QEventLoop>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

namespace qv {
class CDocument;
class CQuavermill4App;
class CQuavermill4View;
class QVQtAction;
}

namespace qv::testing {

CQuavermill4App& TheApp();
QString TestHome();
// Runs the tasks and events posted so far, and those they post in turn;
// with QEventLoop::X11ExcludeTimers no timer fires meanwhile.
void RunPostedTasks(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
// File > New with the new-score dialog accepted as it opens, and the tasks
// that follows run: a new score window.
void NewScoreDocument();
// A score of the given number of empty parts, written as the program writes
// one.
bool WriteTestScore(const QString& strPath, int nParts = 1);
// The open score documents, in the order the score template lists them.
std::vector<CDocument*> OpenScoreDocuments();
// The score pane (pane 1) of the document's window; null without one.
CQuavermill4View* ScorePaneOf(CDocument* pDocument);
// The recent-file list's paths, most recent first.
QStringList RecentFiles();
// The registry's action of the command (a failure when there is none).
QVQtAction* CommandAction(int nID);

} // namespace qv::testing
