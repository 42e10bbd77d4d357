/*
 * Collects command tables by owner, builds one action per command id from them on first use, and
 * keeps the actions' states and keys in step with the program. Tables may be announced before the
 * registry exists; the first GetCommandRegistry call reads them in owner order, then sets the
 * default shortcuts, which need the actions to be there. Each later call also tries to adopt the
 * main window, which moves actions off a placeholder parent and creates the shortcuts that had to
 * wait. Actions are held by weak pointers, because their Qt parent owns them and may destroy them
 * first.
 */
#include "Mac/MacMFC/Commands/CommandRegistry.h"

#include "Ids/CommandIds.h"
#include "Ids/ToolIds.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Mac/MacMFC/Qt/QtUtilities.h"
#include "Mac/MacMFC/Windows/Wnd.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>

namespace qv {

namespace {

using CommandTables = std::array<CommandTableFunction, std::size_t(CommandTableOwner::Count)>;

// A function-local static is built on the first call, so tables can be announced from static
// constructors in other source files, whatever order those run in. The empty braces make every
// slot null until its owner registers.
CommandTables& Tables()
{
    static CommandTables s_tables{};
    return s_tables;
}

CommandRegistry* s_pRegistry = nullptr;
// Kept apart from the pointer because the registry object exists before its tables have been read.
bool s_bFilled = false;

// Default key of a command: either the action's own shortcut (one or two
// keys) or an application-wide shortcut that works whichever window is active.
struct DefaultShortcut {
    int nID;
    const char* pszKey;
    // Used only when bApplication is false; an application-wide row takes pszKey alone.
    const char* pszSecondKey; // null for one key
    bool bApplication;
};

// Rows are matched by command id, so their order does not matter, and a row whose command has no
// action is skipped. The palette rows add a page index to the first page id: F1 triggers index 7
// and F2 index 0, so key numbers and page indexes do not run in parallel.
constexpr DefaultShortcut kDefaultShortcuts[] = {
    {ID_APP_EXIT, "Ctrl+Q", nullptr, false},                   // Exit
    {ID_BRACKETING, "Ctrl+B", nullptr, false},                 // Bracketing
    {ID_SYSTEM_MANAGER, "Ctrl+M", nullptr, false},             // System Manager
    {ID_PART_LINKING, "Ctrl+L", nullptr, false},               // Part Linking
    {ID_GO_TO, "Ctrl+G", nullptr, false},                      // Go To
    {ID_INSTRUMENT_TEMPLATES, "Ctrl+Shift+I", nullptr, false}, // Voices
    {ID_FILE_NEW, "Ctrl+N", nullptr, false},                   // New
    {ID_FILE_OPEN, "Ctrl+O", nullptr, false},                  // Open
    {ID_FILE_SAVE, "Ctrl+S", nullptr, false},                  // Save
    {ID_TASK_WINDOW, "Ctrl+Shift+T", nullptr, false},          // Task Window
    {ID_FILE_PRINT, "Ctrl+P", nullptr, false},                 // Print
    {ID_EDIT_SELECT_ALL, "Ctrl+A", nullptr, false},            // Select All
    {ID_EDIT_UNDO, "Ctrl+Z", "Alt+Backspace", false},          // Undo
    {ID_EDIT_CUT, "Ctrl+X", "Shift+Del", false},               // Cut
    {ID_EDIT_COPY, "Ctrl+C", "Ctrl+Ins", false},               // Copy
    {ID_EDIT_PASTE, "Ctrl+V", "Shift+Ins", false},             // Paste
    {ID_EDIT_REDO, "Ctrl+Y", nullptr, false},                  // Redo
    {ID_EDIT_PASTE_REPLACE, "Ctrl+R", nullptr, false},         // Paste Replace
    {ID_EDIT_DELETE, "Del", "Backspace", false},               // Erase
    {ID_RESTORE_DEFAULT_VOICES, "Ctrl+U", nullptr, false},     // Default voices
    {ID_TRANSPOSE, "Ctrl+T", nullptr, false},                  // Transpose
    {ID_ZOOM_TOOL, "Shift+Z", nullptr, false},                 // image editor: Zoom
    {ID_MIDI_VIEWS, "Ctrl+I", nullptr, false},                 // MIDI Views
    {ID_PLAYBACK_CONSOLE, "Ctrl+9", nullptr, false},           // Playback Console
    {ID_SCORE_STRUCTURE, "Shift+S", nullptr, false},           // Score Structure
    {ID_VELOCITY_CURVE, "Shift+V", nullptr, false},            // Velocity controllers
    {ID_RUBATO_CURVE, "Shift+R", nullptr, false},              // Tempo controllers
    {ID_IMAGE_TOOL_PENCIL, "Ctrl+Shift+F5", nullptr, false},   // image editor: first tool
    {ID_FIND_PALETTE_TOOL, "Ctrl+F", nullptr, true},           // status bar search field
    {ID_TOOL_NOTE_WHOLE, "1", nullptr, true},                               // note tools 1/1 to 1/128
    {ID_TOOL_NOTE_HALF, "2", nullptr, true}, {ID_TOOL_NOTE_QUARTER, "3", nullptr, true},
    {ID_TOOL_NOTE_8TH, "4", nullptr, true}, {ID_TOOL_NOTE_16TH, "5", nullptr, true},
    {ID_TOOL_NOTE_32ND, "6", nullptr, true}, {ID_TOOL_NOTE_64TH, "7", nullptr, true},
    {ID_TOOL_NOTE_128TH, "8", nullptr, true},
    {ID_TOOL_NOTE_BREVE, "9", nullptr, true},                               // note tool 2/1
    {ID_BEAM_TOOL_KEY, "A", nullptr, true},                    // beam tools
    {ID_BEAM_NOTES, "B", nullptr, true},                       // Beam notes
    {ID_MODE_INSERT_KEY, "C", nullptr, true},                  // Insert mode
    {ID_DOT_TOOL_KEY, "D", nullptr, true},                     // Dot tool
    {ID_HALF_BEAM_DIRECTION, "F", nullptr, true},              // Change Half-beam Direction
    {ID_DELETE_ARTICULATIONS, "G", nullptr, true},             // Delete articulations
    {ID_SPLIT_VOICES, "H", nullptr, true},                     // Vertical split
    {ID_TOOL_BARLINE, "I", nullptr, true},                               // Barline tool
    {ID_SWAP_STEMS, "L", nullptr, true},                       // Swap Stems
    {ID_MODE_SELECT, "O", nullptr, true},                      // Select
    {ID_TOOL_P, "P", nullptr, true},                               // Piano tool
    {ID_FLIP_STEM, "S", nullptr, true},                        // Stem direction
    {ID_TOOL_TRIPLET, "T", nullptr, true},                               // Triplet tool
    {ID_UNIFY_SIGNATURES, "U", nullptr, true},                 // Unify Signatures
    {ID_MULTIPLE_TIE_TOOL_KEY, "V", nullptr, true},            // Multiple Tie tool
    {ID_MODE_DELETE_KEY, "X", nullptr, true},                  // Delete mode
    {ID_VERTICAL_ALIGNMENT, "Y", nullptr, true},               // Vertical alignment
    {ID_CLUSTER_TOOL_KEY, "Z", nullptr, true},                 // Cluster tool
    {ID_APPLY_AUTO_SPACING, "Shift+A", nullptr, true},         // Apply auto spacing
    {ID_TOOL_NATURAL, "Ctrl+1", nullptr, true},                          // Natural
    {ID_TOOL_FLAT, "Ctrl+2", nullptr, true},                          // Flat
    {ID_TOOL_SHARP, "Ctrl+3", nullptr, true},                          // Sharp
    {ID_TOOL_REST_WHOLE, "Shift+1", nullptr, true},                         // rest tools 1/1 to 1/32
    {ID_TOOL_REST_HALF, "Shift+2", nullptr, true}, {ID_TOOL_REST_QUARTER, "Shift+3", nullptr, true},
    {ID_TOOL_REST_8TH, "Shift+4", nullptr, true}, {ID_TOOL_REST_16TH, "Shift+5", nullptr, true},
    {ID_TOOL_REST_32ND, "Shift+6", nullptr, true},
    {ID_TOOL_HAIRPIN_OPENING, "<", nullptr, true},                               // Crescendo
    {ID_TOOL_HAIRPIN_CLOSING, ">", nullptr, true},                               // Decrescendo
    {ID_PALETTE_PAGE_FIRST + 7, "F1", nullptr, true},          // the palette pages by index
    {ID_PALETTE_PAGE_FIRST, "F2", nullptr, true},
    {ID_PALETTE_PAGE_FIRST + 9, "F3", nullptr, true},
    {ID_PALETTE_PAGE_FIRST + 4, "F4", nullptr, true},
    {ID_PALETTE_PAGE_FIRST + 1, "F5", nullptr, true},
    {ID_PALETTE_PAGE_FIRST + 10, "F6", nullptr, true},
    {ID_PALETTE_PAGE_FIRST + 13, "F7", nullptr, true},
    {ID_PALETTE_PAGE_FIRST + 11, "F8", nullptr, true},
    {ID_PALETTE_PAGE_FIRST + 6, "F9", nullptr, true},
    {ID_PALETTE_PAGE_FIRST + 12, "F10", nullptr, true},
    {ID_PALETTE_PAGE_FIRST + 3, "F11", nullptr, true},
    {ID_PALETTE_PAGE_FIRST + 2, "F12", nullptr, true},
    {ID_TOOL_TEXT, "Shift+T", nullptr, true},                         // Text tool
    {ID_TOOL_LYRIC, "Shift+L", nullptr, true},                         // Lyric tool
    {ID_MODE_HAND, "Shift+H", nullptr, true},                  // Hand tool
};

// The key text goes through the translator first, then is parsed as native text so that translated
// key names can be recognised. Without a translation the text from the table is used as it is.
QKeySequence TranslatedKey(const char* pszKey)
{
    return QKeySequence(QCoreApplication::translate("QObject", pszKey), QKeySequence::NativeText);
}

} // namespace

// Returns the shared object by reference, so that callers can fill in its function pointers.
CommandTargetHooks& GetCommandTargetHooks()
{
    static CommandTargetHooks s_hooks;
    return s_hooks;
}

void RegisterCommandTable(CommandTableOwner owner, CommandTableFunction pfnTable)
{
    const auto nIndex = std::size_t(owner);
    // Count itself is refused here too, since its index equals the size of the array.
    if (nIndex >= Tables().size())
        return;
    // Each owner has one slot, so a second announcement replaces the first.
    Tables()[nIndex] = pfnTable;
    // s_bFilled is set only after the registry has been created, so the pointer can be used here
    // without a check.
    if (s_bFilled && pfnTable != nullptr)
        pfnTable(*s_pRegistry);
}

CommandRegistry& GetCommandRegistry()
{
    if (s_pRegistry == nullptr)
        s_pRegistry = new CommandRegistry; // lives as long as the process
    if (!s_bFilled) {
        // Marked first, so that calls made while the tables are read get the
        // partly filled registry.
        s_bFilled = true;
        for (CommandTableFunction pfnTable : Tables()) {
            if (pfnTable != nullptr)
                pfnTable(*s_pRegistry);
        }
        // Has to follow the loop: a default key is given only to an action that already exists.
        s_pRegistry->SetDefaultShortcuts();
    }
    // Runs on every call, not just the first, because the registry may be built before there is a
    // main window. Once one is adopted this returns at once.
    s_pRegistry->AdoptMainWindow();
    return *s_pRegistry;
}

// The holder is created with the registry so that actions have a parent from the start.
CommandRegistry::CommandRegistry() : m_pHolder(std::make_unique<QObject>()) {}

CommandRegistry::~CommandRegistry() = default;

QObject* CommandRegistry::GetActionParent() const
{
    // The weak pointer turns null when the window is destroyed, and new actions then go to the
    // holder again.
    if (m_pMainWindow != nullptr)
        return m_pMainWindow.data();
    return m_pHolder.get();
}

void CommandRegistry::AdoptMainWindow()
{
    if (m_pMainWindow != nullptr)
        return;
    CWnd* pMainWnd = AfxGetMainWnd();
    QWidget* pMainWidget = pMainWnd != nullptr ? pMainWnd->GetSafeHwnd() : nullptr;
    if (!IsWindow(pMainWidget))
        return;
    // Stored before the waiting shortcuts are created, because CreateShortcutOnMainWindow takes
    // their parent from this member.
    m_pMainWindow = pMainWidget;
    for (const QPointer<QVQtAction>& pAction : m_actions) {
        // Only actions still parented by the holder are moved.
        if (pAction != nullptr && pAction->parent() == m_pHolder.get())
            pAction->setParent(pMainWidget);
    }
    std::vector<std::pair<int, QKeySequence>> pending;
    // Swapping empties the member list before any shortcut is created, so each waiting entry is
    // handled once and the loop runs over a list that nothing else can change.
    pending.swap(m_pendingShortcuts);
    for (const auto& [nID, key] : pending)
        CreateShortcutOnMainWindow(nID, key);
}

void CommandRegistry::AddCommand(int nID, CommandEntry entry)
{
    QVQtAction* pAction = FindAction(nID);
    // A second row for the same id joins the existing action. Two classes that both handle id 100,
    // for example, give one action with two rows.
    if (pAction == nullptr) {
        pAction = new QVQtAction(GetActionParent(), nID);
        // The action is also the context object, so the connection ends when the action is
        // destroyed. Triggering any command refreshes all actions, since one command can change
        // the state of others.
        QObject::connect(pAction, &QAction::triggered, pAction, [this] { UpdateAllActions(); });
        m_actions.emplace_back(pAction);
    }
    pAction->AddRow(std::move(entry));
}

// A linear search that passes over actions already destroyed, so callers get either a live action
// or null.
QVQtAction* CommandRegistry::FindAction(int nID) const
{
    for (const QPointer<QVQtAction>& pAction : m_actions) {
        if (pAction != nullptr && pAction->GetCommandID() == nID)
            return pAction.data();
    }
    return nullptr;
}

int CommandRegistry::GetActionCount() const
{
    // Destroyed actions leave null entries in the vector, so its size could be larger than the
    // number of live actions.
    return int(std::count_if(m_actions.begin(), m_actions.end(),
                             [](const QPointer<QVQtAction>& pAction) { return pAction != nullptr; }));
}

void CommandRegistry::UpdateAllActions()
{
    if (!m_bUpdatesEnabled)
        return;
    // An update handler may register further commands: walk by index.
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        // The size is read again on each round, so actions added during the walk are refreshed as
        // well. Iterators would become invalid when the vector grows.
        if (QVQtAction* pAction = m_actions[i].data())
            pAction->UpdateState();
    }
}

void CommandRegistry::PostCommand(int nID)
{
    // The lookup happens now and the trigger later. The weak pointer lets the task do nothing if
    // the action is destroyed in between.
    QPointer<QVQtAction> pAction = FindAction(nID);
    if (pAction == nullptr)
        return;
    PostTask([pAction] {
        if (pAction != nullptr)
            pAction->trigger();
    });
}

void CommandRegistry::AddShortcut(int nID, const QKeySequence& key)
{
    if (FindAction(nID) == nullptr)
        return;
    // Adopting first means a shortcut waits only when there really is no main window yet, and that
    // older waiting shortcuts are created before this one.
    AdoptMainWindow();
    if (m_pMainWindow == nullptr) {
        m_pendingShortcuts.emplace_back(nID, key);
        return;
    }
    CreateShortcutOnMainWindow(nID, key);
}

void CommandRegistry::CreateShortcutOnMainWindow(int nID, const QKeySequence& key)
{
    // Looked up again because a waiting shortcut may have outlived its action.
    QPointer<QVQtAction> pAction = FindAction(nID);
    if (pAction == nullptr)
        return;
    CreateShortcut(
        key, m_pMainWindow.data(),
        [pAction] {
            // The shortcut belongs to the window, not to the action, so it has to check that the
            // action is still alive each time the key is pressed.
            if (pAction != nullptr)
                pAction->trigger();
        },
        Qt::ApplicationShortcut);
}

// Setting an action's own keys replaces the earlier ones, but AddShortcut creates or queues a
// further shortcut every time. GetCommandRegistry therefore calls this just once, when it fills
// the registry.
void CommandRegistry::SetDefaultShortcuts()
{
    for (const DefaultShortcut& shortcut : kDefaultShortcuts) {
        QVQtAction* pAction = FindAction(shortcut.nID);
        if (pAction == nullptr)
            continue;
        // Three cases: "1" for the whole note becomes an application-wide shortcut, "Ctrl+Q" for
        // Exit a single key on the action, and Undo gets both "Ctrl+Z" and "Alt+Backspace".
        if (shortcut.bApplication)
            AddShortcut(shortcut.nID, TranslatedKey(shortcut.pszKey));
        else if (shortcut.pszSecondKey == nullptr)
            pAction->setShortcut(TranslatedKey(shortcut.pszKey));
        else
            pAction->setShortcuts({TranslatedKey(shortcut.pszKey), TranslatedKey(shortcut.pszSecondKey)});
    }
}

} // namespace qv
