// The Qt side of the Win32 clipboard calls: text and images on the system
// clipboard (QClipboard::Clipboard mode), with a small record of what the
// clipboard was last seen to hold.
#pragma once

#include "Mac/MacMFC/WinApi/Clipboard.h"

class QPixmap;
class QString;

namespace qv {

// What the clipboard was last seen to hold; exists from the first open until
// the program ends.
struct ClipboardState {
    BYTE bHasText = 0;
    BYTE bHasImage = 0;
};

// Null until the clipboard is first opened.
const ClipboardState* GetClipboardState();

// Creates the state from the clipboard's current contents; FALSE when it
// exists already.
BOOL ClipboardOpen();
// Clears the system clipboard; the record keeps its flags until the next query.
BOOL ClipboardEmpty();
// Refresh both flags from the clipboard and answer the one asked for.
BOOL ClipboardHasText();
BOOL ClipboardHasImage();
// New copies the caller owns; null when the clipboard holds none.
QString* ClipboardGetText();
QPixmap* ClipboardGetImage();
// FALSE for a null text; otherwise the text goes on the clipboard.
BOOL ClipboardSetText(const QString* pText);
BOOL ClipboardSetImage(const QPixmap& pixmap);

// The clipboard access the Win32 calls use once an application exists.
IClipboardAccess& QtClipboardAccess();

} // namespace qv
