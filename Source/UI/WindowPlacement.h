// A window's saved placement in the settings store, addressed by one string
// id whose text is "section", a line feed, "entry", a line feed, "default";
// and the screen's available area. Saved rectangles are 8 bytes: left, top,
// right and bottom as signed 16-bit little-endian numbers, screen pixels.
#pragma once

#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

class QWidget;

namespace qv {

// The stored integer, or the placement string's default (a decimal number,
// 0 when empty).
int GetProfileIntById(UINT nStringId);
BOOL WriteProfileIntById(UINT nStringId, int nValue);
// TRUE with *pRect filled when the entry exists; otherwise FALSE and *pRect
// as it was.
BOOL GetProfileRectById(UINT nStringId, RECT* pRect);
// Stores the low 16 bits of each coordinate.
BOOL WriteProfileRectById(UINT nStringId, const RECT& rect);
// The primary screen without task bars and docks, right and bottom
// exclusive; empty without a screen.
void GetScreenWorkArea(RECT* pRect);
// Moves the window, keeping its size, to the centre of the screen it is on
// (the primary screen when it is on none yet).
void CentreOnItsScreen(QWidget* pWindow);

} // namespace qv
