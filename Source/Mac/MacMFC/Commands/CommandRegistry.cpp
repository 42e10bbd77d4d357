#include "Mac/MacMFC/Commands/CommandRegistry.h"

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

CommandTables& Tables()
{
    static CommandTables s_tables{};
    return s_tables;
}

CommandRegistry* s_pRegistry = nullptr;
bool s_bFilled = false;

// Default key of a command: either the action's own shortcut (one or two
// keys) or an application-wide shortcut that works whichever window is active.
struct DefaultShortcut {
    int nID;
    const char* pszKey;
    const char* pszSecondKey; // null for one key
    bool bApplication;
};

constexpr DefaultShortcut kDefaultShortcuts[] = {
    {57665, "Ctrl+Q", nullptr, false},         // Exit
    {32945, "Ctrl+B", nullptr, false},         // Bracketing
    {32819, "Ctrl+M", nullptr, false},         // System Manager
    {32939, "Ctrl+L", nullptr, false},         // Part Linking
    {32876, "Ctrl+G", nullptr, false},         // Go To
    {32816, "Ctrl+Shift+I", nullptr, false},   // Voices
    {57600, "Ctrl+N", nullptr, false},         // New
    {57601, "Ctrl+O", nullptr, false},         // Open
    {57603, "Ctrl+S", nullptr, false},         // Save
    {32899, "Ctrl+Shift+T", nullptr, false},   // Task Window
    {57607, "Ctrl+P", nullptr, false},         // Print
    {57642, "Ctrl+A", nullptr, false},         // Select All
    {57643, "Ctrl+Z", "Alt+Backspace", false}, // Undo
    {57635, "Ctrl+X", "Shift+Del", false},     // Cut
    {57634, "Ctrl+C", "Ctrl+Ins", false},      // Copy
    {57637, "Ctrl+V", "Shift+Ins", false},     // Paste
    {57644, "Ctrl+Y", nullptr, false},         // Redo
    {57639, "Ctrl+R", nullptr, false},         // Paste Replace
    {57632, "Del", "Backspace", false},        // Erase
    {32892, "Ctrl+U", nullptr, false},         // Default voices
    {32851, "Ctrl+T", nullptr, false},         // Transpose
    {375, "Shift+Z", nullptr, false},          // image editor: Zoom
    {22411, "Ctrl+I", nullptr, false},         // MIDI Views
    {32872, "Ctrl+9", nullptr, false},         // Playback Console
    {32820, "Shift+S", nullptr, false},        // Score Structure
    {32988, "Shift+V", nullptr, false},        // Velocity controllers
    {32989, "Shift+R", nullptr, false},        // Tempo controllers
    {370, "Ctrl+Shift+F5", nullptr, false},    // image editor: first tool
    {64780, "Ctrl+F", nullptr, true},          // status bar search field
    {16401, "1", nullptr, true},               // note tools 1/1 to 1/128
    {16402, "2", nullptr, true},
    {16403, "3", nullptr, true},
    {16404, "4", nullptr, true},
    {16405, "5", nullptr, true},
    {16406, "6", nullptr, true},
    {16407, "7", nullptr, true},
    {16408, "8", nullptr, true},
    {16400, "9", nullptr, true},               // note tool 2/1
    {32850, "A", nullptr, true},               // beam tools
    {32776, "B", nullptr, true},               // Beam notes
    {32845, "C", nullptr, true},               // Insert mode
    {32848, "D", nullptr, true},               // Dot tool
    {63547, "F", nullptr, true},               // Change Half-beam Direction
    {32900, "G", nullptr, true},               // Delete articulations
    {32936, "H", nullptr, true},               // Vertical split
    {16456, "I", nullptr, true},               // Barline tool
    {63502, "L", nullptr, true},               // Swap Stems
    {32855, "O", nullptr, true},               // Select
    {16510, "P", nullptr, true},               // Piano tool
    {32837, "S", nullptr, true},               // Stem direction
    {16499, "T", nullptr, true},               // Triplet tool
    {32853, "U", nullptr, true},               // Unify Signatures
    {32849, "V", nullptr, true},               // Multiple Tie tool
    {32878, "X", nullptr, true},               // Delete mode
    {32901, "Y", nullptr, true},               // Vertical alignment
    {32879, "Z", nullptr, true},               // Cluster tool
    {63545, "Shift+A", nullptr, true},         // Apply auto spacing
    {16420, "Ctrl+1", nullptr, true},          // Natural
    {16418, "Ctrl+2", nullptr, true},          // Flat
    {16416, "Ctrl+3", nullptr, true},          // Sharp
    {16423, "Shift+1", nullptr, true},         // rest tools 1/1 to 1/32
    {16424, "Shift+2", nullptr, true},
    {16425, "Shift+3", nullptr, true},
    {16426, "Shift+4", nullptr, true},
    {16427, "Shift+5", nullptr, true},
    {16428, "Shift+6", nullptr, true},
    {16504, "<", nullptr, true},               // Crescendo
    {16505, ">", nullptr, true},               // Decrescendo
    {64766, "F1", nullptr, true},              // palettes
    {64759, "F2", nullptr, true},
    {64768, "F3", nullptr, true},
    {64763, "F4", nullptr, true},
    {64760, "F5", nullptr, true},
    {64769, "F6", nullptr, true},
    {64772, "F7", nullptr, true},
    {64770, "F8", nullptr, true},
    {64765, "F9", nullptr, true},
    {64771, "F10", nullptr, true},
    {64762, "F11", nullptr, true},
    {64761, "F12", nullptr, true},
    {16529, "Shift+T", nullptr, true},         // Text tool
    {16530, "Shift+L", nullptr, true},         // Lyric tool
    {33207, "Shift+H", nullptr, true},         // Hand tool
};

QKeySequence TranslatedKey(const char* pszKey)
{
    return QKeySequence(QCoreApplication::translate("QObject", pszKey), QKeySequence::NativeText);
}

} // namespace

CommandTargetHooks& GetCommandTargetHooks()
{
    static CommandTargetHooks s_hooks;
    return s_hooks;
}

void RegisterCommandTable(CommandTableOwner owner, CommandTableFunction pfnTable)
{
    const auto nIndex = std::size_t(owner);
    if (nIndex >= Tables().size())
        return;
    Tables()[nIndex] = pfnTable;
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
        s_pRegistry->SetDefaultShortcuts();
    }
    s_pRegistry->AdoptMainWindow();
    return *s_pRegistry;
}

CommandRegistry::CommandRegistry() : m_pHolder(std::make_unique<QObject>()) {}

CommandRegistry::~CommandRegistry() = default;

QObject* CommandRegistry::GetActionParent() const
{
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
    m_pMainWindow = pMainWidget;
    for (const QPointer<QVQtAction>& pAction : m_actions) {
        if (pAction != nullptr && pAction->parent() == m_pHolder.get())
            pAction->setParent(pMainWidget);
    }
    std::vector<std::pair<int, QKeySequence>> pending;
    pending.swap(m_pendingShortcuts);
    for (const auto& [nID, key] : pending)
        CreateShortcutOnMainWindow(nID, key);
}

void CommandRegistry::AddCommand(int nID, CommandEntry entry)
{
    QVQtAction* pAction = FindAction(nID);
    if (pAction == nullptr) {
        pAction = new QVQtAction(GetActionParent(), nID);
        QObject::connect(pAction, &QAction::triggered, pAction, [this] { UpdateAllActions(); });
        m_actions.emplace_back(pAction);
    }
    pAction->AddRow(std::move(entry));
}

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
    return int(std::count_if(m_actions.begin(), m_actions.end(),
                             [](const QPointer<QVQtAction>& pAction) { return pAction != nullptr; }));
}

void CommandRegistry::UpdateAllActions()
{
    if (!m_bUpdatesEnabled)
        return;
    // An update handler may register further commands: walk by index.
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        if (QVQtAction* pAction = m_actions[i].data())
            pAction->UpdateState();
    }
}

void CommandRegistry::PostCommand(int nID)
{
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
    AdoptMainWindow();
    if (m_pMainWindow == nullptr) {
        m_pendingShortcuts.emplace_back(nID, key);
        return;
    }
    CreateShortcutOnMainWindow(nID, key);
}

void CommandRegistry::CreateShortcutOnMainWindow(int nID, const QKeySequence& key)
{
    QPointer<QVQtAction> pAction = FindAction(nID);
    if (pAction == nullptr)
        return;
    CreateShortcut(
        key, m_pMainWindow.data(),
        [pAction] {
            if (pAction != nullptr)
                pAction->trigger();
        },
        Qt::ApplicationShortcut);
}

void CommandRegistry::SetDefaultShortcuts()
{
    for (const DefaultShortcut& shortcut : kDefaultShortcuts) {
        QVQtAction* pAction = FindAction(shortcut.nID);
        if (pAction == nullptr)
            continue;
        if (shortcut.bApplication)
            AddShortcut(shortcut.nID, TranslatedKey(shortcut.pszKey));
        else if (shortcut.pszSecondKey == nullptr)
            pAction->setShortcut(TranslatedKey(shortcut.pszKey));
        else
            pAction->setShortcuts({TranslatedKey(shortcut.pszKey), TranslatedKey(shortcut.pszSecondKey)});
    }
}

} // namespace qv
