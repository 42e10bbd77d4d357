// Menus: CMenu is a QMenu whose handle is itself; the Win32-style menu
// functions work on menu handles; a popup is filled from a record of the
// program's menu table; context menus get a title row.
//
// An item that carries a command is the command's own QVQtAction from the
// command registry, shared by every menu, button and shortcut that shows the
// command. Only such actions are found by the menu functions: plain actions
// and sub-menu entries are never found. GUI thread only.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <QMenu>
#include <QString>
#include <QWidgetAction>

#include <functional>
#include <variant>
#include <vector>

namespace qv {

// A menu handle is the menu's widget.
using HMENU = QWidget*;

// How menu functions pick an item, and item states.
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_SEPARATOR = 0x0800;

// One entry of the program's menu table: a command item, a separator or a
// popup. A command item runs a command id or, instead, a callable. A popup
// holds its items itself, or names (in target) another popup of the table.
struct MenuItemRecord {
    enum Kind : int { command = 0, separator = 1, popup = 2 };

    int kind = command;
    std::variant<int, std::function<void()>> target = 0;
    QString text;                           // the item's label, or the popup's title
    std::vector<MenuItemRecord> children;   // the items of a popup whose target is 0
};

// The program's menu table: fills rRecord with the popup of nMenuID and
// answers TRUE, or answers FALSE for an id it does not hold. The application
// shell installs it; without one every lookup answers FALSE.
using MenuTableLookup = BOOL (*)(UINT nMenuID, MenuItemRecord& rRecord);
void SetMenuTable(MenuTableLookup pfnLookup);

// The style sheet of context-menu title rows, from the application's theme;
// without one the title row keeps Qt's look.
using MenuTitleStyleSheet = QString (*)();
void SetMenuTitleStyleSheet(MenuTitleStyleSheet pfnStyleSheet);

// Menu functions. An item is looked up by position when nFlags has
// MF_BYPOSITION, else by command id.
//
// The previous state (MF_CHECKED or 0), then checks or unchecks by
// MF_CHECKED; an action that is not checkable keeps its state.
// 0xFFFFFFFF when there is no such item.
UINT CheckMenuItem(HMENU hMenu, UINT nIDCheckItem, UINT nCheck);
// The previous state (0 enabled, MF_GRAYED | MF_DISABLED greyed), then
// enables the item exactly when nEnable has neither of those bits.
// 0xFFFFFFFF when there is no such item.
UINT EnableMenuItem(HMENU hMenu, UINT nIDEnableItem, UINT nEnable);
// Takes the item out of the menu (the action itself survives).
BOOL RemoveMenu(HMENU hMenu, UINT nPosition, UINT nFlags);
// Every action of the menu, sub-menu entries and separators included.
int GetMenuItemCount(HMENU hMenu);
// The command id at nPos; 0 for a separator; 0xFFFFFFFF out of range and for
// plain actions and sub-menu entries.
UINT GetMenuItemID(HMENU hMenu, int nPos);
// The item's text and its length in bytes; 0, with rString unchanged, when
// there is no such item.
int GetMenuString(HMENU hMenu, UINT nIDItem, CString& rString, UINT nFlags);
// Inserts before the item at nPosition (which must exist) a separator
// (MF_SEPARATOR) or the registry's action of nIDNewItem labelled lpszNewItem.
// FALSE when the position has no item or the command has no action.
BOOL InsertMenu(HMENU hMenu, UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const char* lpszNewItem);
// Puts a title row above the first item of a menu that has items.
void InsertContextMenuTitle(HMENU hMenu, const CString& strTitle);

class CMenu : public QMenu {
    Q_OBJECT
public:
    explicit CMenu(QWidget* pParent = nullptr);
    ~CMenu() override;

    // Schedules the menu for deletion; FALSE when it has no handle any more.
    BOOL DestroyMenu();
    // Fills the menu from the menu table's popup nIDResource; FALSE, with the
    // menu unchanged, for an id the table does not hold.
    BOOL LoadMenu(UINT nIDResource);
    // Fills the menu from a popup record: its title and then its items in
    // order. Records of other kinds fill nothing.
    void FillFromRecord(const MenuItemRecord& record);
    // Runs the menu modally at the screen point; the chosen item triggers its
    // command. The flags are not used. TRUE.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, QWidget* pWnd = nullptr, const void* lpRect = nullptr);

    HMENU m_hMenu;
};

// The title row of a context menu: a label with the theme's style sheet for
// context-menu titles (which centres it).
class QVQtContextMenuTitleAction : public QWidgetAction {
public:
    QVQtContextMenuTitleAction(const QString& strTitle, QObject* pParent);

protected:
    QWidget* createWidget(QWidget* pParent) override;

private:
    QString m_strTitle;
};

} // namespace qv
