/*
 * Win32-style menu calls are carried out here on Qt action lists, and CMenu popups are built from
 * menu-table records. The item functions, except the count and id queries, find their item through
 * FindItem, which sees QVQtAction objects and no others. LoadMenu asks the installed table for a
 * record and hands it to FillFromRecord, which calls itself for sub-menus and takes command
 * actions from the shared registry. A state or label set through one menu therefore shows wherever
 * that action is used. SetMenuTable has to run before the first LoadMenu, since without a table
 * each lookup fails.
 */
#include "Mac/MacMFC/Frames/Menu.h"

#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Commands/QVQtAction.h"

#include <QLabel>
#include <QPoint>

namespace qv {

namespace {

MenuTableLookup s_pfnMenuTable = nullptr;
MenuTitleStyleSheet s_pfnTitleStyleSheet = nullptr;

constexpr UINT kNoItem = 0xFFFFFFFF;
// What an item that carries no registered command shows instead.
constexpr const char* kNotImplementedText = "NotImpl";

// The command action an item flag pair names in the menu, or null: by
// position, the action there when it is a command action; by command, the
// first command action with that id.
QVQtAction* FindItem(HMENU hMenu, UINT nItem, UINT nFlags)
{
    if (hMenu == nullptr)
        return nullptr;
    const QList<QAction*> actions = hMenu->actions();
    if ((nFlags & MF_BYPOSITION) != 0) {
        // The position counts every action of the menu, so a plain action or sub-menu entry takes
        // up a place but gives null in the cast below. The unsigned comparison also rejects a
        // negative position converted to UINT.
        if (nItem >= UINT(actions.size()))
            return nullptr;
        return qobject_cast<QVQtAction*>(actions.at(qsizetype(nItem)));
    }
    for (QAction* pAction : actions) {
        auto* pCommand = qobject_cast<QVQtAction*>(pAction);
        if (pCommand != nullptr && UINT(pCommand->GetCommandID()) == nItem)
            return pCommand;
    }
    return nullptr;
}

BOOL LookUpMenu(UINT nMenuID, MenuItemRecord& rRecord)
{
    return s_pfnMenuTable != nullptr ? s_pfnMenuTable(nMenuID, rRecord) : FALSE;
}

// A target holding a callable gives 0, the same as a target with no id. A popup reads 0 as "my
// items are in children".
int TargetId(const MenuItemRecord& record)
{
    const int* pId = std::get_if<int>(&record.target);
    return pId != nullptr ? *pId : 0;
}

} // namespace

void SetMenuTable(MenuTableLookup pfnLookup)
{
    s_pfnMenuTable = pfnLookup;
}

void SetMenuTitleStyleSheet(MenuTitleStyleSheet pfnStyleSheet)
{
    s_pfnTitleStyleSheet = pfnStyleSheet;
}

// ------------------------------------------------------------ menu functions

UINT CheckMenuItem(HMENU hMenu, UINT nIDCheckItem, UINT nCheck)
{
    QVQtAction* pAction = FindItem(hMenu, nIDCheckItem, nCheck);
    if (pAction == nullptr)
        return kNoItem;
    // The old state has to be read before setChecked changes it, because it is the return value.
    // setChecked emits toggled but not triggered, so a handler connected to triggered does not
    // run. With nCheck 0x0408 the item is found by position (0x0400) and checked (0x0008).
    const UINT nPrevious = pAction->isChecked() ? MF_CHECKED : MF_UNCHECKED;
    pAction->setChecked((nCheck & MF_CHECKED) != 0);
    return nPrevious;
}

UINT EnableMenuItem(HMENU hMenu, UINT nIDEnableItem, UINT nEnable)
{
    QVQtAction* pAction = FindItem(hMenu, nIDEnableItem, nEnable);
    if (pAction == nullptr)
        return kNoItem;
    const UINT nPrevious = pAction->isEnabled() ? MF_ENABLED : (MF_GRAYED | MF_DISABLED);
    // Either bit disables the item: 0x0001, 0x0002 and 0x0003 have the same effect, and the
    // previous state of a disabled item is reported as 0x0003.
    pAction->setEnabled((nEnable & (MF_GRAYED | MF_DISABLED)) == 0);
    return nPrevious;
}

BOOL RemoveMenu(HMENU hMenu, UINT nPosition, UINT nFlags)
{
    QVQtAction* pAction = FindItem(hMenu, nPosition, nFlags);
    if (pAction == nullptr)
        return FALSE;
    // Later items move up one place, so a caller removing several by position should go from the
    // highest down: after removing 1 from items 0, 1, 2, the old item 2 is at 1.
    hMenu->removeAction(pAction);
    return TRUE;
}

int GetMenuItemCount(HMENU hMenu)
{
    return hMenu != nullptr ? int(hMenu->actions().size()) : -1;
}

// Separators made by FillFromRecord and InsertMenu are QVQtAction objects, so they pass the cast
// and answer 0. A separator added as a plain QAction fails the cast and answers kNoItem.
UINT GetMenuItemID(HMENU hMenu, int nPos)
{
    if (hMenu == nullptr || nPos < 0 || nPos >= hMenu->actions().size())
        return kNoItem;
    auto* pAction = qobject_cast<QVQtAction*>(hMenu->actions().at(nPos));
    if (pAction == nullptr)
        return kNoItem;
    if (pAction->isSeparator())
        return 0;
    return UINT(pAction->GetCommandID());
}

int GetMenuString(HMENU hMenu, UINT nIDItem, CString& rString, UINT nFlags)
{
    QVQtAction* pAction = FindItem(hMenu, nIDItem, nFlags);
    if (pAction == nullptr)
        return 0;
    rString = CString(pAction->text());
    return rString.GetLength();
}

BOOL InsertMenu(HMENU hMenu, UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const char* lpszNewItem)
{
    // nFlags serves twice: MF_BYPOSITION decides how nPosition is read here, and MF_SEPARATOR
    // below decides what is inserted. The anchor must itself be a QVQtAction, so nothing can be
    // inserted before a sub-menu entry.
    QVQtAction* pBefore = FindItem(hMenu, nPosition, nFlags);
    if (pBefore == nullptr)
        return FALSE;

    if ((nFlags & MF_SEPARATOR) != 0) {
        auto* pSeparator = new QVQtAction(hMenu);
        pSeparator->setSeparator(true);
        hMenu->insertAction(pBefore, pSeparator);
        return TRUE;
    }

    QVQtAction* pAction = GetCommandRegistry().FindAction(int(nIDNewItem));
    if (pAction == nullptr)
        return FALSE;
    // When the command already stands at the anchor, inserting it before itself is skipped and
    // only its label changes.
    if (pAction != pBefore)
        hMenu->insertAction(pBefore, pAction);
    pAction->setText(QString::fromUtf8(lpszNewItem != nullptr ? lpszNewItem : ""));
    return TRUE;
}

void InsertContextMenuTitle(HMENU hMenu, const CString& strTitle)
{
    if (hMenu == nullptr)
        return;
    auto* pTitle = new QVQtContextMenuTitleAction(strTitle.ToQString(), hMenu);
    // The list is taken before the title goes in, so first() is the old top item; for an empty
    // menu the null anchor makes insertAction append. The title shifts every position by one, so
    // the item at 0 is afterwards at 1.
    const QList<QAction*> actions = hMenu->actions();
    hMenu->insertAction(actions.isEmpty() ? nullptr : actions.first(), pTitle);
}

// -------------------------------------------------------------------- CMenu

CMenu::CMenu(QWidget* pParent)
    : QMenu(pParent)
    , m_hMenu(this)
{
}

CMenu::~CMenu() = default;

BOOL CMenu::DestroyMenu()
{
    if (m_hMenu == nullptr)
        return FALSE;
    // Deletion waits for the event loop, so the menu object stays valid while the current call
    // finishes. Clearing the handle makes a second call return FALSE.
    deleteLater();
    m_hMenu = nullptr;
    return TRUE;
}

BOOL CMenu::LoadMenu(UINT nIDResource)
{
    MenuItemRecord record;
    if (!LookUpMenu(nIDResource, record))
        return FALSE;
    FillFromRecord(record);
    m_hMenu = this;
    return TRUE;
}

// Items are appended and nothing is cleared first, so filling a menu twice keeps the earlier
// items. Popups that name each other by id are expanded at once, so the table must not hold a
// popup that leads back to itself, or the recursion would not end.
void CMenu::FillFromRecord(const MenuItemRecord& record)
{
    if (record.kind != MenuItemRecord::popup)
        return;
    setTitle(record.text);

    for (const MenuItemRecord& child : record.children) {
        switch (child.kind) {
        case MenuItemRecord::separator: {
            auto* pSeparator = new QVQtAction(this);
            pSeparator->setSeparator(true);
            addAction(pSeparator);
            break;
        }
        case MenuItemRecord::command:
            // A callable gets a private action owned by this menu. It is captured by copy because
            // the record may be gone by the time the item is chosen. An empty callable still makes
            // an item, which does nothing.
            if (const auto* pCallable = std::get_if<std::function<void()>>(&child.target)) {
                auto* pAction = new QVQtAction(this);
                pAction->setText(child.text);
                QObject::connect(pAction, &QAction::triggered, pAction, [callable = *pCallable] {
                    if (callable)
                        callable();
                });
                addAction(pAction);
            } else if (QVQtAction* pAction = GetCommandRegistry().FindAction(TargetId(child))) {
                pAction->setText(child.text);
                addAction(pAction); // the shared action, not a copy
            } else {
                addAction(QString::fromUtf8(kNotImplementedText));
            }
            break;
        case MenuItemRecord::popup: {
            // addMenu does not take ownership, so the parent given here is what deletes the
            // sub-menu with this one.
            auto* pSubMenu = new CMenu(this);
            // A non-zero id takes both title and items from the named popup, and the child's own
            // text is not used. If the lookup fails, an empty, untitled sub-menu is still added.
            if (const int nPopupId = TargetId(child); nPopupId != 0) {
                MenuItemRecord popupRecord;
                if (LookUpMenu(UINT(nPopupId), popupRecord))
                    pSubMenu->FillFromRecord(popupRecord);
            } else {
                pSubMenu->FillFromRecord(child);
            }
            addMenu(pSubMenu);
            break;
        }
        default:
            break;
        }
    }
}

BOOL CMenu::TrackPopupMenu(UINT, int x, int y, QWidget*, const void*)
{
    // exec blocks until the menu closes. TRUE is returned even when the user dismisses it without
    // choosing.
    exec(QPoint(x, y));
    return TRUE;
}

// ------------------------------------------------ QVQtContextMenuTitleAction

QVQtContextMenuTitleAction::QVQtContextMenuTitleAction(const QString& strTitle, QObject* pParent)
    : QWidgetAction(pParent)
    , m_strTitle(strTitle)
{
}

QWidget* QVQtContextMenuTitleAction::createWidget(QWidget* pParent)
{
    auto* pLabel = new QLabel(m_strTitle, pParent);
    // The style is asked for each time a label is made, so a label created after a theme change
    // gets the new style.
    if (s_pfnTitleStyleSheet != nullptr)
        pLabel->setStyleSheet(s_pfnTitleStyleSheet());
    return pLabel;
}

} // namespace qv
