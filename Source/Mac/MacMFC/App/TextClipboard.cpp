/*
 * Moves plain text between CString and the clipboard through global memory blocks. Both functions
 * give up if the clipboard does not open, and close it again once it has.
 */
#include "Mac/MacMFC/App/TextClipboard.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/WinApi/Clipboard.h"
#include "Mac/MacMFC/WinApi/Memory.h"
#include "Mac/MacMFC/Windows/Wnd.h"

#include <cstring>

namespace qv {

namespace {

constexpr UINT kPlainText = 1; // the clipboard format of plain text

} // namespace

CString GetClipboardText()
{
    if (!OpenClipboard(nullptr))
        return CString();
    CString strText;
    if (HGLOBAL hText = static_cast<HGLOBAL>(GetClipboardData(kPlainText))) {
        const auto* pBytes = static_cast<const char*>(GlobalLock(hText));
        // The length is bounded by the block size, so text without a terminating null is not read
        // past the block's end.
        strText = CString(pBytes, int(strnlen(pBytes, GlobalSize(hText))));
        GlobalFree(hText);
    }
    CloseClipboard();
    return strText;
}

BOOL SetClipboardText(const CString& strText)
{
    CWnd* pMainWnd = AfxGetMainWnd();
    if (pMainWnd == nullptr || !OpenClipboard(pMainWnd->GetSafeHwnd()))
        return FALSE;
    EmptyClipboard();
    // The extra byte takes the terminating null: "abc" needs 4 bytes.
    const size_t nBytes = size_t(strText.GetLength()) + 1;
    HGLOBAL hText = GlobalAlloc(GMEM_MOVEABLE, nBytes);
    BOOL bTaken = FALSE;
    if (hText != nullptr) {
        std::memcpy(GlobalLock(hText), static_cast<const char*>(strText), nBytes);
        bTaken = SetClipboardData(kPlainText, hText) != nullptr;
        GlobalFree(hText); // the clipboard keeps its own copy
    }
    CloseClipboard();
    return bTaken;
}

} // namespace qv
