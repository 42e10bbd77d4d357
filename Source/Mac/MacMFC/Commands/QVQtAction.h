// The action of one command id. Menus, the ribbon, tool bars, palettes and
// shortcuts all trigger the one action of a command; the classes that handle
// the command register rows on it, and a trigger runs the first row whose
// target object exists and is of the registering class.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <QtGui/QAction>

#include <functional>
#include <vector>

namespace qv {

class CCmdUI;
class CObject;

// Target levels of command rows, in the order the rows of one action are tried.
enum CommandLevel : int {
    kCommandLevelView = 0,        // the active view of the active frame
    kCommandLevelDocument = 1,    // the document of that view
    kCommandLevelActiveFrame = 2, // the active MDI child frame, else the main window
    kCommandLevelMainWindow = 3,  // the main window
    kCommandLevelApplication = 4, // the application object
};

// One row of a command: where its target is, whether a target belongs to the
// registering class, what the command does to it and how its state is set.
struct CommandEntry {
    int nLevel = kCommandLevelApplication;
    std::function<bool(CObject* pTarget)> check;
    std::function<void(CObject* pTarget)> handler;
    std::function<void(CObject* pTarget, CCmdUI* pCmdUI)> update;
};

// The shared update handler of rows registered without one: it enables the command.
const std::function<void(CObject*, CCmdUI*)>& NoCommandFunction();

class QVQtAction : public QAction {
    Q_OBJECT
public:
    // A plain action without command (separators, callable menu items): id -1.
    explicit QVQtAction(QObject* pParent);
    // The action of a command; its tool tip is the command's short name.
    QVQtAction(QObject* pParent, int nID);

    int GetCommandID() const { return m_nID; }
    const std::vector<CommandEntry>& GetRows() const { return m_rows; }
    // Inserts a row before the first row of the same or a higher level, so
    // that among rows of one level the last registered is tried first.
    void AddRow(CommandEntry entry);

    // Runs the command as a trigger does, without the state refresh that
    // follows a trigger.
    void Execute();
    // Sets the enabled state and check mark: enabled exactly when a row
    // applies and its update handler leaves it enabled.
    void UpdateState();

    // The target object of a level; null when it does not exist (and always
    // before the main window exists).
    static CObject* ResolveTarget(int nLevel);

private slots:
    void OnTriggered();
    void OnHovered();

private:
    // The first row that applies, with its target in *ppTarget; null when none.
    const CommandEntry* FindApplyingRow(CObject** ppTarget) const;

    std::vector<CommandEntry> m_rows; // ordered by level, lowest first
    int m_nID = -1;
};

} // namespace qv
