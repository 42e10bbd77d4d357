// The one registry of command actions: one QVQtAction per command id, built
// on first use from the command tables of the application, frame, document
// and view classes, with the default shortcuts. After every command, after
// handled user input and when other code asks, it refreshes the enabled state
// and check mark of every action.
//
// Actions and shortcuts belong to the main window. Until a main window exists
// the actions are kept by the registry and application shortcuts wait; both
// move to the main window as soon as there is one.
// GUI thread only; other threads post commands as tasks.
#pragma once

#include "Mac/MacMFC/Commands/QVQtAction.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QKeySequence>
#include <QtWidgets/QWidget>

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace qv {

class CObject;
class CWnd;
class CommandRegistry;

// How the registry finds the objects of the target levels. The frame windows
// and the application fill these in; without them the active frame is the
// main window and there is no view, document or application to run on.
struct CommandTargetHooks {
    CWnd* (*pfnGetActiveFrame)(CWnd* pMainWnd) = nullptr;
    CObject* (*pfnGetActiveView)(CWnd* pFrame) = nullptr;
    CObject* (*pfnGetActiveDocument)(CWnd* pFrame) = nullptr;
    CObject* (*pfnGetApp)() = nullptr;
    // Shows the status prompt of a command the pointer rests on.
    void (*pfnShowCommandPrompt)(CWnd* pMainWnd, int nID) = nullptr;
};
CommandTargetHooks& GetCommandTargetHooks();

// The classes that register commands, in the order their tables are read:
// base classes before the classes derived from them.
enum class CommandTableOwner : int {
    WinApp,
    Quavermill4App,
    FrameWnd,
    MDIFrameWnd,
    MainFrame,
    EMFFrame,
    Document,
    Quavermill4Doc,
    ImageDoc,
    ScrollZoomView,
    Quavermill4View,
    ImageView,
    MidiScrView,
    MidiFormView,
    MidiViewBase,
    MidiEventList,
    MidiControllersView,
    MidiPianoRoll,
    MidiOverView,
    MidiKaraokeView,
    Count,
};
using CommandTableFunction = void (*)(CommandRegistry& registry);
// Announces a class's command table; classes do this while static objects are
// built. A table announced after the registry was built is read at once.
void RegisterCommandTable(CommandTableOwner owner, CommandTableFunction pfnTable);

class CommandRegistry {
public:
    CommandRegistry();
    CommandRegistry(const CommandRegistry&) = delete;
    CommandRegistry& operator=(const CommandRegistry&) = delete;
    ~CommandRegistry();

    // Adds a row to the action of nID, creating the action first.
    void AddCommand(int nID, CommandEntry entry);
    // A row of class T: the target must be a T; the handler is a member of T
    // called without argument or with the command id, the update handler a
    // member called with the command-update object. Either may be a member of
    // a base class of T (C, U), and is called on the target as that base: a
    // base other than the first lies at an offset within T.
    template <typename T, typename C = T, typename U = T>
    void AddCommand(int nID, int nLevel, void (C::*pfnHandler)(), void (U::*pfnUpdate)(CCmdUI*) = nullptr)
    {
        static_assert(std::is_base_of_v<C, T>, "the handler is a member of the target's class");
        AddCommand(nID, MakeEntry<T>(
                            nLevel, [pfnHandler](T* pTarget) { (static_cast<C*>(pTarget)->*pfnHandler)(); }, pfnUpdate));
    }
    template <typename T, typename C = T, typename U = T>
    void AddCommand(int nID, int nLevel, void (C::*pfnHandler)(UINT), void (U::*pfnUpdate)(CCmdUI*) = nullptr)
    {
        static_assert(std::is_base_of_v<C, T>, "the handler is a member of the target's class");
        AddCommand(nID, MakeEntry<T>(
                            nLevel,
                            [pfnHandler, nID](T* pTarget) { (static_cast<C*>(pTarget)->*pfnHandler)(UINT(nID)); },
                            pfnUpdate));
    }
    // One handler for the ids nFirstID to nLastID, each called with its id.
    template <typename T>
    void AddCommandRange(int nFirstID, int nLastID, int nLevel, void (T::*pfnHandler)(UINT),
                         void (T::*pfnUpdate)(CCmdUI*) = nullptr)
    {
        for (int nID = nFirstID; nID <= nLastID; ++nID)
            AddCommand<T>(nID, nLevel, pfnHandler, pfnUpdate);
    }

    // The action of a command id, null when it has none.
    QVQtAction* FindAction(int nID) const;
    int GetActionCount() const;

    // Refreshes every action's state, unless updates are disabled (while a
    // long job runs behind a progress dialog).
    void UpdateAllActions();
    void SetUpdatesEnabled(bool bEnabled) { m_bUpdatesEnabled = bEnabled; }
    bool AreUpdatesEnabled() const { return m_bUpdatesEnabled; }

    // Triggers the command later, on the GUI thread; nothing for an id without action.
    void PostCommand(int nID);
    // An application-wide shortcut that triggers the command; nothing for an
    // id without action.
    void AddShortcut(int nID, const QKeySequence& key);
    void SetDefaultShortcuts();

    // The parent of the actions: the main window once there is one, until
    // then an object of the registry.
    QObject* GetActionParent() const;
    // Moves the actions and waiting shortcuts to the main window when one
    // exists now and they are not there yet.
    void AdoptMainWindow();

private:
    template <typename T, typename F, typename U>
    static CommandEntry MakeEntry(int nLevel, F call, void (U::*pfnUpdate)(CCmdUI*))
    {
        static_assert(std::is_base_of_v<U, T>, "the update handler is a member of the target's class");
        CommandEntry entry;
        entry.nLevel = nLevel;
        entry.check = [](CObject* pTarget) { return dynamic_cast<T*>(pTarget) != nullptr; };
        entry.handler = [call](CObject* pTarget) {
            if (auto* pTyped = dynamic_cast<T*>(pTarget))
                call(pTyped);
        };
        if (pfnUpdate != nullptr) {
            entry.update = [pfnUpdate](CObject* pTarget, CCmdUI* pCmdUI) {
                if (auto* pTyped = dynamic_cast<T*>(pTarget))
                    (static_cast<U*>(pTyped)->*pfnUpdate)(pCmdUI);
            };
        }
        return entry;
    }
    void CreateShortcutOnMainWindow(int nID, const QKeySequence& key);

    std::vector<QPointer<QVQtAction>> m_actions; // in order of creation
    QPointer<QWidget> m_pMainWindow;             // parent of actions and shortcuts once it exists
    std::unique_ptr<QObject> m_pHolder;          // keeps the actions until then
    std::vector<std::pair<int, QKeySequence>> m_pendingShortcuts;
    bool m_bUpdatesEnabled = true;
};

// The process-wide registry, built and filled on first use.
CommandRegistry& GetCommandRegistry();

} // namespace qv
