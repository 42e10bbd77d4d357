/*
 * Checks at compile time the widths that Win32 layouts rely on.
 */
#include "Mac/MacMFC/WinApi/WinDef.h"

static_assert(sizeof(qv::DWORD) == 4 && sizeof(qv::WORD) == 2 && sizeof(qv::BYTE) == 1);
