// The Win32 clipboard functions for text (CF_TEXT) and images (CF_BITMAP).
// The system clipboard itself is reached through the window layer's
// clipboard access, which registers itself here; until it does, the
// clipboard cannot be opened and every function answers as for a closed one.
#pragma once

#include "Mac/MacMFC/WinApi/FileFunctions.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

class QPixmap;
class QString;

namespace qv {

inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_BITMAP = 8;

// What the clipboard functions need of the window layer.
class IClipboardAccess {
public:
    virtual ~IClipboardAccess() = default;
    // TRUE once the clipboard state exists (it is never closed again).
    virtual BOOL IsOpen() = 0;
    // Creates the clipboard state; FALSE when it exists already.
    virtual BOOL Open() = 0;
    // Clears the system clipboard; TRUE.
    virtual BOOL Empty() = 0;
    virtual BOOL HasText() = 0;
    virtual BOOL HasImage() = 0;
    // New copies the caller owns; null when the clipboard holds none.
    virtual QString* GetText() = 0;
    virtual QPixmap* GetImage() = 0;
    // FALSE for a null text.
    virtual BOOL SetText(const QString* pText) = 0;
    virtual BOOL SetImage(const QPixmap& image) = 0;
};

// The window layer's clipboard access; null while there is none.
IClipboardAccess* GetClipboardAccess();
void SetClipboardAccess(IClipboardAccess* pAccess);

// TRUE when the clipboard is open or could be opened.
BOOL OpenClipboard(QWidget* hWndNewOwner);
// TRUE: the clipboard stays open for the rest of the run.
BOOL CloseClipboard();
// Clears the clipboard when it is open; FALSE when it is not.
BOOL EmptyClipboard();
// Opens the clipboard when needed; whether it holds text (CF_TEXT) or an
// image (CF_BITMAP); FALSE for any other format.
BOOL IsClipboardFormatAvailable(UINT uFormat);
// CF_TEXT: a new memory handle (HGLOBAL) holding the text as UTF-8 with its
// terminating zero. CF_BITMAP: a new QPixmap. The caller owns either; null
// when the clipboard is closed, holds no such data, or for other formats.
HANDLE GetClipboardData(UINT uFormat);
// CF_TEXT: hMem is a memory handle whose block holds UTF-8 text (up to its
// first zero byte). CF_BITMAP: hMem is a QPixmap. Returns hMem, or null when
// it is null, the clipboard is closed, the clipboard refused the data or the
// format is another.
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);

} // namespace qv
