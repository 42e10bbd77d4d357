/*
 * Ties a Qt action to the object that should carry out its command at the moment it is used.
 * AddRow builds a table ordered by level; Execute and UpdateState both search it through
 * FindApplyingRow, which asks ResolveTarget for the live object of a row's level, so the handler
 * that runs and the state that is shown follow the same choice. No target is kept between calls,
 * so a change of active view or frame takes effect at the next search.
 */
#include "Mac/MacMFC/Commands/QVQtAction.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Commands/CmdTarget.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Qt/QtUtilities.h"
#include "Mac/MacMFC/Windows/Wnd.h"

#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace qv {

namespace {

// Enables or disables the command the update object stands for: its action.
void EnableCommand(CCmdUI* pCmdUI, BOOL bOn)
{
    if (pCmdUI->m_pAction != nullptr)
        pCmdUI->m_pAction->setEnabled(bOn != FALSE);
    pCmdUI->m_bEnableChanged = TRUE;
}

// Whether a menu is reached from a menu bar, through the actions that open it.
bool IsReachedFromMenuBar(const QMenu* pMenu, int nDepth = 0)
{
    // Null arrives here when an owner is not a QMenu, because the cast in the recursive call
    // fails. The depth limit ends the climb should menus own each other in a circle.
    if (pMenu == nullptr || nDepth > 16)
        return false;
    for (QObject* pOwner : pMenu->menuAction()->associatedObjects()) {
        if (qobject_cast<QMenuBar*>(pOwner) != nullptr)
            return true;
        if (IsReachedFromMenuBar(qobject_cast<QMenu*>(pOwner), nDepth + 1))
            return true;
    }
    return false;
}

// The update object of an action: with the menu and position when the action
// sits in one of the library's menus of the menu bar.
void FillCmdUI(CCmdUI& cmdUI, QVQtAction* pAction)
{
    cmdUI.m_nID = UINT(pAction->GetCommandID());
    cmdUI.m_pAction = pAction;
    for (QObject* pOwner : pAction->associatedObjects()) {
        auto* pMenu = qobject_cast<QMenu*>(pOwner);
        // Tool bars and menus outside the menu bar are passed over, leaving the menu fields as
        // they were; the first menu that qualifies wins.
        if (pMenu == nullptr || !pMenu->inherits("qv::CMenu") || !IsReachedFromMenuBar(pMenu))
            continue;
        const QList<QAction*> actions = pMenu->actions();
        cmdUI.m_pMenu = pMenu;
        cmdUI.m_nIndex = UINT(actions.indexOf(pAction));
        cmdUI.m_nIndexMax = UINT(actions.size());
        break;
    }
}

} // namespace

const std::function<void(CObject*, CCmdUI*)>& NoCommandFunction()
{
    static const std::function<void(CObject*, CCmdUI*)> s_enable = [](CObject*, CCmdUI* pCmdUI) {
        if (pCmdUI != nullptr)
            EnableCommand(pCmdUI, TRUE);
    };
    return s_enable;
}

// Neither signal is connected here, so triggering such an action runs no rows.
QVQtAction::QVQtAction(QObject* pParent) : QAction(pParent) {}

QVQtAction::QVQtAction(QObject* pParent, int nID) : QAction(pParent), m_nID(nID)
{
    // Connected before anybody else, so the command runs before the refresh.
    connect(this, &QAction::triggered, this, &QVQtAction::OnTriggered, Qt::DirectConnection);
    const auto [strPrompt, strShortName] = GetCommandStrings(UINT(nID));
    setToolTip(strShortName.ToQString());
    connect(this, &QAction::hovered, this, &QVQtAction::OnHovered);
}

void QVQtAction::AddRow(CommandEntry entry)
{
    if (!entry.update)
        entry.update = NoCommandFunction();
    // With rows at levels 0, 2 and 4, a new level 2 row goes to index 1, ahead of the older one.
    // Inserting can move the rows, so a pointer from FindApplyingRow must not be kept across this
    // call.
    auto it = std::find_if(m_rows.begin(), m_rows.end(),
                           [&](const CommandEntry& row) { return row.nLevel >= entry.nLevel; });
    m_rows.insert(it, std::move(entry));
}

CObject* QVQtAction::ResolveTarget(int nLevel)
{
    CWnd* pMainWnd = AfxGetMainWnd();
    if (pMainWnd == nullptr)
        return nullptr;
    const CommandTargetHooks& hooks = GetCommandTargetHooks();
    // Without the hook the main window stands in for the frame. If the hook answers null, the
    // view, document and frame levels have no target, but the main window and application levels
    // still resolve.
    CWnd* pFrame = hooks.pfnGetActiveFrame != nullptr ? hooks.pfnGetActiveFrame(pMainWnd) : pMainWnd;
    switch (nLevel) {
    case kCommandLevelView:
        return pFrame != nullptr && hooks.pfnGetActiveView != nullptr ? hooks.pfnGetActiveView(pFrame) : nullptr;
    case kCommandLevelDocument:
        return pFrame != nullptr && hooks.pfnGetActiveDocument != nullptr ? hooks.pfnGetActiveDocument(pFrame)
                                                                          : nullptr;
    case kCommandLevelActiveFrame:
        return pFrame;
    case kCommandLevelMainWindow:
        return pMainWnd;
    case kCommandLevelApplication:
        return hooks.pfnGetApp != nullptr ? hooks.pfnGetApp() : nullptr;
    default:
        return nullptr;
    }
}

const CommandEntry* QVQtAction::FindApplyingRow(CObject** ppTarget) const
{
    for (const CommandEntry& row : m_rows) {
        CObject* pTarget = ResolveTarget(row.nLevel);
        // A row without a check never applies.
        if (pTarget != nullptr && row.check && row.check(pTarget)) {
            *ppTarget = pTarget;
            return &row;
        }
    }
    return nullptr;
}

void QVQtAction::Execute()
{
    CObject* pTarget = nullptr;
    // An applying row without a handler still ends the search: nothing runs and later rows are not
    // tried.
    if (const CommandEntry* pRow = FindApplyingRow(&pTarget); pRow != nullptr && pRow->handler)
        pRow->handler(pTarget);
}

void QVQtAction::UpdateState()
{
    CCmdUI cmdUI;
    FillCmdUI(cmdUI, this);
    // Enabled before the row's update handler runs, so a handler that leaves the state alone gives
    // an enabled command. The handler can be called untested because AddRow fills in a missing
    // one.
    EnableCommand(&cmdUI, TRUE);
    CObject* pTarget = nullptr;
    if (const CommandEntry* pRow = FindApplyingRow(&pTarget); pRow != nullptr)
        pRow->update(pTarget, &cmdUI);
    else
        EnableCommand(&cmdUI, FALSE);
}

void QVQtAction::OnTriggered()
{
    Execute();
}

void QVQtAction::OnHovered()
{
    auto pfnShowPrompt = GetCommandTargetHooks().pfnShowCommandPrompt;
    if (CWnd* pMainWnd = AfxGetMainWnd(); pMainWnd != nullptr && pfnShowPrompt != nullptr)
        pfnShowPrompt(pMainWnd, m_nID);
}

} // namespace qv
