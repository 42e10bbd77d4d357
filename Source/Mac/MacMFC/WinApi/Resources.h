// String resources and system colours of the Win32 interface.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace qv {

// The text of string uID into lpBuffer (nBufferMax bytes): at most
// nBufferMax - 1 bytes, never splitting a character, and a terminating zero.
// The number of bytes copied; 0, with the buffer untouched, when the id has
// no text.
int LoadStringA(const void* hInstance, UINT uID, char* lpBuffer, int nBufferMax);

inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_APPWORKSPACE = 12;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_3DLIGHT = 22;

// The fixed colour (0x00BBGGRR) of a system colour index; 0 for other indexes.
COLORREF GetSysColor(int nIndex);

} // namespace qv
