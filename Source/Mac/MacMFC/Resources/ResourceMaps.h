// Numeric resource ids and key codes: the icon map and the cursor map give an
// id the path of its image or cursor file in the embedded resource bundle, and
// two fixed maps translate between Windows virtual-key codes and Qt keys.
//
// The maps hold data only: they load no image and do not check that a file
// exists. GUI thread only.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <map>
#include <string>

namespace qv {

struct ResourcePathMaps {
    std::map<int, std::string> icons;   // resource id -> ":/icons/..." image
    std::map<int, std::string> cursors; // cursor id -> ":/cursors/palettes/....cur"
};

// Both maps, filled once before main (and on first use, whichever comes first).
const ResourcePathMaps& GetResourcePathMaps();
// Fills both maps; a second call changes nothing.
void BuildResourcePathMaps();

// The path of an id, or null when the map has no entry for it.
const char* FindIconPath(int nID);
// The pictures of an interface language ("ger"; "" or "eng" for English):
// FindIconPath then gives an icon's picture of that language where the
// resources hold one (the labelled command icons, kept under
// ":/icons/<code>/" at the English picture's path) and the English picture
// otherwise. Set at start-up, before the first window asks for a picture.
void SetIconLanguage(const std::string& strCode);
const char* FindCursorPath(int nID);

// The key maps are empty until their first lookup builds them. Each builder
// fills its map (leaving entries already there unchanged) and returns TRUE.
BOOL BuildVirtualKeyMap();
BOOL BuildQtKeyMap();
// Virtual-key code -> Qt key code (90 entries); Qt key code -> virtual-key code (83).
const std::map<BYTE, int>& GetVirtualKeyMap();
const std::map<int, BYTE>& GetQtKeyMap();

// The Qt key of a virtual key; 0 for codes above 222 and codes without an entry.
int VirtualKeyToQtKey(UINT nVirtualKey);
// The virtual key of a Qt key; 0 for codes above 0x1FFFFFF and codes without an entry.
BYTE QtKeyToVirtualKey(int nQtKey);

} // namespace qv
