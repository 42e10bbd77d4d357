// Plain text on the clipboard, for the program's text fields that copy and
// paste without a widget of their own (the score's in-place text editor).
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

namespace qv {

// The clipboard's plain text; empty when it cannot be opened or holds none.
CString GetClipboardText();
// Puts a copy of the text on the clipboard for the main window. FALSE when
// there is no main window, the clipboard cannot be opened or refuses the text.
BOOL SetClipboardText(const CString& strText);

} // namespace qv
