/*
 * Keeps the application and thread state and a table of hooks in plain statics without locks, and
 * hands out their addresses, so that what one caller writes the next one sees. Functions that need
 * an application or a window layer test the matching hook at the moment of the call, so hooks may
 * come and go while the program runs. A message box goes from string id to text, then to the
 * application's hook or to AfxDoMessageBox, which picks an owner and ends in MessageBoxA. The
 * formatting, sub-string and path functions use neither the state nor the hooks.
 */
#include "Mac/MacMFC/App/AppState.h"

#include "Mac/MacMFC/Core/Exceptions.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"

#include <QApplication>
#include <QWidget>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace qv {

namespace {

AFX_MODULE_STATE s_moduleState;
AFX_THREAD_STATE s_threadState;
AfxFrameworkHooks s_frameworkHooks;

// Argument index of the placeholder character after '%', or -1 when the pair
// is no placeholder.
int PlaceholderIndex(char ch)
{
    // '1' gives 0 and '9' gives 8; the letters go on from there, 'A' giving 9 and 'Z' 34. '0',
    // lower-case letters and a second '%' are no placeholders.
    if (ch >= '1' && ch <= '9')
        return ch - '1';
    if (ch >= 'A' && ch <= 'Z')
        return ch - 'A' + 9;
    return -1;
}

// Flags that make SetWindowPos leave size, position, z-order and activation alone.
constexpr UINT kStyleChangeOnly = 0x0001 | 0x0002 | 0x0004 | 0x0010;

} // namespace

AFX_MODULE_STATE* AfxGetModuleState()
{
    return &s_moduleState;
}

AFX_THREAD_STATE* AfxGetThreadState()
{
    return &s_threadState;
}

CWnd* AfxGetMainWnd()
{
    return s_moduleState.m_pMainWnd;
}

CWinThread* AfxGetThread()
{
    return s_frameworkHooks.pfnGetAppThread != nullptr ? s_frameworkHooks.pfnGetAppThread() : nullptr;
}

AFX_EXCEPTION_LINK** AfxGetExceptionLinkTop()
{
    return &AfxGetExceptionContext()->m_pLinkTop;
}

AfxFrameworkHooks& AfxGetFrameworkHooks()
{
    return s_frameworkHooks;
}

// ------------------------------------------------------------ message boxes

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString strPrompt;
    strPrompt.LoadString(nIDPrompt);
    // The default help id is replaced here, before the text overload is called, because that one
    // passes on whatever it gets.
    if (nIDHelp == UINT(-1))
        nIDHelp = nIDPrompt;
    return AfxMessageBox(strPrompt.GetString(), nType, nIDHelp);
}

int AfxMessageBox(const char* lpszText, UINT nType, UINT nIDHelp)
{
    // The hook receives nType as the caller gave it; the default icon is added only in
    // AfxDoMessageBox.
    if (s_frameworkHooks.pfnAppDoMessageBox != nullptr)
        return s_frameworkHooks.pfnAppDoMessageBox(lpszText, nType, nIDHelp);
    // Without an application the title is the module file name, which this
    // platform leaves empty.
    return AfxDoMessageBox(lpszText, nType, "");
}

int AfxDoMessageBox(const char* lpszText, UINT nType, const char* lpszTitle)
{
    // The button bits are compared apart from the rest, so other flags in nType don't prevent the
    // default icon. A button set outside the four listed stays without one.
    const UINT nButtons = nType & MB_TYPEMASK;
    if ((nType & MB_ICONMASK) == 0
        && (nButtons == MB_OK || nButtons == MB_OKCANCEL || nButtons == MB_YESNOCANCEL || nButtons == MB_YESNO))
        nType |= MB_ICONEXCLAMATION;

    // A window that was just closed may still count as the active one until
    // its deletion runs; a box owned by it would go with it, unseen.
    QWidget* pParent = QApplication::activeWindow();
    if (pParent != nullptr && !pParent->isVisible())
        pParent = nullptr;
    // Reached also when the active window was rejected above as hidden. Without a main window or
    // the hook the parent stays null.
    if (pParent == nullptr && AfxGetMainWnd() != nullptr && s_frameworkHooks.pfnGetWindowWidget != nullptr)
        pParent = s_frameworkHooks.pfnGetWindowWidget(AfxGetMainWnd());
    return MessageBoxA(pParent, lpszText, lpszTitle, nType);
}

// ------------------------------------------------------ texts and sub-strings

void AfxFormatStrings(CString& rString, const char* lpszFormat, const char* const* rglpsz, int nArgs)
{
    // The views point at the caller's memory and are read again while the result is written, so
    // neither the format nor an argument may lie in rString's own buffer.
    const std::string_view format = lpszFormat != nullptr ? lpszFormat : "";
    auto argument = [&](int nIndex) -> std::string_view {
        return rglpsz[nIndex] != nullptr ? rglpsz[nIndex] : "";
    };

    // The first pass only measures, so that the buffer is requested once at its final size. "%1 of
    // %2" with "3" and "12" counts 1 + 4 + 2 = 7, the length of "3 of 12".
    int nTotal = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        // The bounds test makes a '%' at the very end an ordinary character.
        const int nIndex = format[i] == '%' && i + 1 < format.size() ? PlaceholderIndex(format[i + 1]) : -1;
        if (nIndex < 0) {
            ++nTotal;
            continue;
        }
        nTotal += nIndex < nArgs ? int(argument(nIndex).size()) : 1;
        // Skips the placeholder character; the loop's own step skips the '%'.
        ++i;
    }

    char* pOut = rString.GetBuffer(nTotal);
    char* const pStart = pOut;
    for (size_t i = 0; i < format.size(); ++i) {
        // Must decide exactly as the first pass does, or the writes would run past the measured
        // size.
        const int nIndex = format[i] == '%' && i + 1 < format.size() ? PlaceholderIndex(format[i + 1]) : -1;
        if (nIndex < 0) {
            *pOut++ = format[i];
            continue;
        }
        if (nIndex < nArgs) {
            const std::string_view arg = argument(nIndex);
            std::memcpy(pOut, arg.data(), arg.size());
            pOut += arg.size();
        } else {
            *pOut++ = '?';
        }
        ++i;
    }
    // The copies above write no terminating zero, so the length is given explicitly.
    rString.ReleaseBuffer(int(pOut - pStart));
}

void AfxFormatString1(CString& rString, UINT nIDS, const char* lpsz1)
{
    CString strFormat;
    if (!strFormat.LoadString(nIDS))
        return;
    // The address of the single parameter serves as an array of one; %2 and higher become '?'.
    AfxFormatStrings(rString, strFormat, &lpsz1, 1);
}

void AfxFormatString2(CString& rString, UINT nIDS, const char* lpsz1, const char* lpsz2)
{
    CString strFormat;
    if (!strFormat.LoadString(nIDS))
        return;
    const char* const rglpsz[] = {lpsz1, lpsz2};
    AfxFormatStrings(rString, strFormat, rglpsz, 2);
}

BOOL AfxExtractSubString(CString& rString, const char* lpszFullString, int iSubString, char chSep)
{
    if (lpszFullString == nullptr)
        return FALSE;

    std::string_view rest = lpszFullString;
    // Each round drops one piece with its separator: for piece 1 of "a\nb\nc" the rest becomes
    // "b\nc", and "b" is returned. A negative index skips the loop and gives the first piece.
    for (; iSubString > 0; --iSubString) {
        const size_t nSep = rest.find(chSep);
        if (nSep == std::string_view::npos) {
            rString.Empty();
            return FALSE;
        }
        rest.remove_prefix(nSep + 1);
    }
    // For the last piece find returns npos, which min turns into the remaining length. An empty
    // piece between two separators still counts as found.
    rString = CString(rest.data(), int(std::min(rest.find(chSep), rest.size())));
    return TRUE;
}

// ------------------------------------------------------------------ paths

BOOL AfxFullPath(char* lpszPathOut, const char* lpszFileIn)
{
    if (lpszPathOut == nullptr || lpszFileIn == nullptr || *lpszFileIn == '\0')
        return FALSE;

    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(lpszFileIn, error);
    if (error)
        return FALSE;
    // Resolves "." and ".." in the text alone, without following symbolic links: "/a/b/../c"
    // becomes "/a/c". The file need not exist.
    const std::string strFull = full.lexically_normal().string();
    // A length equal to MAX_PATH is refused too, since the terminating zero needs a byte.
    if (strFull.size() >= size_t(MAX_PATH))
        return FALSE;
    std::memcpy(lpszPathOut, strFull.c_str(), strFull.size() + 1);
    return TRUE;
}

int AfxGetFileTitle(const char* lpszPathName, char* lpszTitle)
{
    std::string_view title = lpszPathName != nullptr ? lpszPathName : "";
    if (const size_t nDot = title.rfind('.'); nDot != std::string_view::npos)
        title = title.substr(0, nDot);
    if (const size_t nSlash = title.rfind('/'); nSlash != std::string_view::npos)
        title.remove_prefix(nSlash + 1);

    // The returned size counts the terminating zero, so it is never 0 and can't be taken for
    // success.
    if (title.size() >= size_t(MAX_PATH))
        return int(title.size()) + 1;
    std::memcpy(lpszTitle, title.data(), title.size());
    lpszTitle[title.size()] = '\0';
    return 0;
}

const char* AfxFindExtension(const char* lpszPath)
{
    if (lpszPath == nullptr)
        return "";
    const char* pDot = std::strrchr(lpszPath, '.');
    return pDot != nullptr ? pDot : lpszPath + std::strlen(lpszPath);
}

BOOL AfxComparePath(const char* lpszPath1, const char* lpszPath2)
{
    if (lpszPath1 == nullptr || lpszPath2 == nullptr)
        return lpszPath1 == lpszPath2;
    // Compares bytes without normalising, so "/a/./b" and "/a/b" differ; AfxFullPath brings paths
    // to one form first.
    return std::strcmp(lpszPath1, lpszPath2) == 0;
}

// --------------------------------------------------------------- windows

void AfxSetWindowText(QWidget* hWndCtrl, const char* lpszNew)
{
    if (hWndCtrl != nullptr)
        hWndCtrl->setWindowTitle(QString::fromUtf8(lpszNew != nullptr ? lpszNew : ""));
}

BOOL AfxModifyStyle(QWidget* hWnd, int nStyleOffset, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    const AfxFrameworkHooks& hooks = s_frameworkHooks;
    if (hooks.pfnGetWindowLong == nullptr || hooks.pfnSetWindowLong == nullptr)
        return FALSE;

    const DWORD dwStyle = DWORD(hooks.pfnGetWindowLong(hWnd, nStyleOffset));
    // Removal comes before adding, so a bit in both masks ends up set: 0x6 with 0x2 removed and
    // 0x1 added gives 0x5.
    const DWORD dwNewStyle = (dwStyle & ~dwRemove) | dwAdd;
    if (dwStyle == dwNewStyle)
        return FALSE;

    hooks.pfnSetWindowLong(hWnd, nStyleOffset, LONG(dwNewStyle));
    // The zero position and size are ignored because of the added flags. The result is TRUE even
    // when this step is left out.
    if (nFlags != 0 && hooks.pfnSetWindowPos != nullptr)
        hooks.pfnSetWindowPos(hWnd, nullptr, 0, 0, 0, 0, nFlags | kStyleChangeOnly);
    return TRUE;
}

const char* AfxRegisterWndClass(UINT, const void*, const void*, const void*)
{
    return "";
}

LRESULT SendMessage(CWnd* pWnd, QWidget*, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (pWnd == nullptr || s_frameworkHooks.pfnWindowProc == nullptr)
        return 0;
    // Calls the window procedure directly and returns its result; the widget argument plays no
    // part.
    return s_frameworkHooks.pfnWindowProc(pWnd, message, wParam, lParam);
}

void AfxHandleActivate(CWnd*, WPARAM, CWnd*) {}

void AfxCancelModes(QWidget*) {}

BOOL AfxIsWindowClass(QWidget*, const char*)
{
    return FALSE;
}

} // namespace qv
