// The program's menus. There are no menu resources: every menu bar and every
// pop-up menu comes from two tables compiled into the program, built once on
// first use with their texts translated then. A menu item names a command id
// only; the command's one action in the command registry carries what it does,
// so a menu item of a command nobody handles shows as "NotImpl".
#pragma once

#include "Ids/ResourceIds.h"
#include "Mac/MacMFC/Frames/Menu.h"

#include <utility>
#include <vector>

namespace qv {

// One new menu per top-level entry of the menu bar, in table order; an entry
// that names a pop-up is filled from it. An id the table does not hold gives
// no menus. The caller owns the menus.
std::vector<CMenu*> GetMenuBarMenus(UINT nMenuID);

// A copy of the pop-up's record and true; an empty record (kind command, id 0,
// no text, no children) and false for an id the table does not hold.
std::pair<MenuItemRecord, bool> GetPopupMenu(UINT nPopupID);

// The ids each table holds, in ascending order.
std::vector<UINT> GetMenuBarIds();
std::vector<UINT> GetPopupMenuIds();

// Makes the pop-up table the one the class library's menus load from
// (CMenu::LoadMenu, sub-menus that name a pop-up).
void InstallMenuTable();

} // namespace qv
