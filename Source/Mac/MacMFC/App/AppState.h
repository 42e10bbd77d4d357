// Application-wide state (the main window, the current application, the
// routing context of commands) and the framework functions that documents,
// frames, dialogs and the Win32 layer share: message boxes, placeholder
// formatting, sub-strings and path functions. GUI thread only.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/WinApi/FileFunctions.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

class QWidget;

namespace qv {

class CCmdTarget;
class CFrameWnd;
class CPushRoutingFrame;
class CPushRoutingView;
class CView;
class CWinApp;
class CWinThread;
class CWnd;
struct AFX_EXCEPTION_LINK;

// The process's state; zero until the application and its main frame exist.
struct AFX_MODULE_STATE {
    CWnd* m_pMainWnd = nullptr;          // set by the program when it creates its main frame
    CWinApp* m_pCurrentWinApp = nullptr; // set and cleared by the application object
};

// The GUI thread's state.
struct AFX_THREAD_STATE {
    UINT m_nMsgCurrent = 0;                          // the message being handled
    CPoint m_ptCursorLast{0, 0};                     // cursor position at the last message
    UINT m_nMsgLast = 0;                             // the message handled before
    CFrameWnd* m_pRoutingFrame = nullptr;            // the frame routing the current command
    CPushRoutingFrame* m_pPushRoutingFrame = nullptr; // the innermost routing-frame scope
    CView* m_pRoutingView = nullptr;                 // the view routing the current command
    CPushRoutingView* m_pPushRoutingView = nullptr;  // the innermost routing-view scope
};

AFX_MODULE_STATE* AfxGetModuleState();
AFX_THREAD_STATE* AfxGetThreadState();
// The main frame, null before it exists.
CWnd* AfxGetMainWnd();
// The thread part of the application object, null without an application.
CWinThread* AfxGetThread();
// The top of the calling thread's chain of TRY blocks.
AFX_EXCEPTION_LINK** AfxGetExceptionLinkTop();

// What the functions of this unit and command routing need of the application
// object and of the window layer. Each installs its hooks when it comes into
// being (the application clears its own when it is destroyed). A null hook
// means the service does not exist: callers take their no-application path,
// and window functions answer as for a missing window.
struct AfxFrameworkHooks {
    // The application object.
    CWinThread* (*pfnGetAppThread)() = nullptr;
    int (*pfnAppDoMessageBox)(const char* lpszText, UINT nType, UINT nIDHelp) = nullptr;
    void (*pfnAppDoWaitCursor)(int nCode) = nullptr;

    // The window layer.
    QWidget* (*pfnGetWindowWidget)(CWnd* pWnd) = nullptr;     // the widget of a window object
    LRESULT (*pfnWindowProc)(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam) = nullptr;
    // Refreshes the cursor after a command ran on pTarget, when pTarget is a
    // window and no window holds the mouse capture.
    void (*pfnRefreshCursorAfterCommand)(CCmdTarget* pTarget) = nullptr;
    LONG (*pfnGetWindowLong)(QWidget* hWnd, int nIndex) = nullptr;
    LONG (*pfnSetWindowLong)(QWidget* hWnd, int nIndex, LONG dwNewLong) = nullptr;
    BOOL (*pfnSetWindowPos)(QWidget* hWnd, QWidget* hWndInsertAfter, int x, int y, int cx, int cy,
                            UINT nFlags) = nullptr;
};
AfxFrameworkHooks& AfxGetFrameworkHooks();

// ------------------------------------------------------------ message boxes

// Shows the text of the string nIDPrompt (an empty message when the id has no
// text) through the application's DoMessageBox, or without an application
// through AfxDoMessageBox. A help id of -1 becomes nIDPrompt. Returns the
// pressed button (IDOK 1, IDCANCEL 2, ... IDNO 7).
int AfxMessageBox(UINT nIDPrompt, UINT nType = 0, UINT nIDHelp = UINT(-1));
int AfxMessageBox(const char* lpszText, UINT nType = 0, UINT nIDHelp = 0);

// The library's message box: adds the exclamation icon when the type has no
// icon and its buttons are OK, OK-Cancel, Yes-No-Cancel or Yes-No; the parent
// is the active window, else the main frame, else none.
int AfxDoMessageBox(const char* lpszText, UINT nType, const char* lpszTitle);

// ------------------------------------------------------ texts and sub-strings

// Placeholders are %1 to %9 (arguments 0 to 8) and %A to %Z (arguments 9 to
// 34). A placeholder with an argument becomes the argument (nothing for a null
// one), one beyond nArgs becomes '?'; any other '%' is copied as it is.
void AfxFormatStrings(CString& rString, const char* lpszFormat, const char* const* rglpsz, int nArgs);
// The string nIDS with its placeholders filled; rString is left as it is when
// the id has no text.
void AfxFormatString1(CString& rString, UINT nIDS, const char* lpsz1);
void AfxFormatString2(CString& rString, UINT nIDS, const char* lpsz1, const char* lpsz2);
// The piece number iSubString of lpszFullString cut at chSep; FALSE with an
// empty result when there are fewer pieces, FALSE unchanged for a null text.
BOOL AfxExtractSubString(CString& rString, const char* lpszFullString, int iSubString, char chSep = '\n');

// ------------------------------------------------------------------ paths

// The absolute, normalised form of lpszFileIn into lpszPathOut (MAX_PATH
// bytes). FALSE, with the output untouched, for a null or empty name or a
// full path that would not fit.
BOOL AfxFullPath(char* lpszPathOut, const char* lpszFileIn);
// The display title of a path: the file name without its last extension, into
// lpszTitle (MAX_PATH bytes). 0; a title that would not fit is not written
// and the size it needs is returned instead.
int AfxGetFileTitle(const char* lpszPathName, char* lpszTitle);
// The last '.' of the path, or its terminating zero when it has none.
const char* AfxFindExtension(const char* lpszPath);
// TRUE when the two paths are the same; file names differ by case here.
BOOL AfxComparePath(const char* lpszPath1, const char* lpszPath2);

// --------------------------------------------------------------- windows

void AfxSetWindowText(QWidget* hWndCtrl, const char* lpszNew);
// Changes the style (nStyleOffset -16) or extended style (-20) of a window:
// FALSE when nothing would change; otherwise stores the new value and, when
// nFlags is not 0, repositions the window with those flags plus no-size,
// no-move, no-z-order and no-activate. TRUE.
BOOL AfxModifyStyle(QWidget* hWnd, int nStyleOffset, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
// Window classes are not registered: the class name is always the empty text.
const char* AfxRegisterWndClass(UINT nClassStyle, const void* hCursor = nullptr, const void* hbrBackground = nullptr,
                                const void* hIcon = nullptr);
// pWnd's WindowProc; 0 without a window object.
LRESULT SendMessage(CWnd* pWnd, QWidget* hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Top-level activation and cancelling of modes have nothing to do on Qt.
void AfxHandleActivate(CWnd* pWnd, WPARAM nState, CWnd* pWndOther);
void AfxCancelModes(QWidget* hWndRcvr);
// Windows have no Win32 class names: FALSE.
BOOL AfxIsWindowClass(QWidget* hWnd, const char* lpszClassName);

} // namespace qv
