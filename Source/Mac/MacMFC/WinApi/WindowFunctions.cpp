/*
 * Answers Win32 window calls with Qt widgets and the CWnd objects attached to them. Queries and
 * activation go straight to the widget or the application, while SetWindowPos first turns both
 * handles into window objects and leaves the work to CWnd. Handles may also be z-order markers,
 * which are small numbers and not widgets, so they are sorted out before a widget is touched. A
 * further group of entries ignores its arguments and gives fixed answers.
 */
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include "Mac/MacMFC/Core/CObject.h"
#include "Mac/MacMFC/Windows/Wnd.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>

namespace qv {

namespace {

// The window object of a handle; the z-order markers have static ones.
const CWnd* WindowObjectOf(QWidget* hWnd)
{
    switch (reinterpret_cast<INT_PTR>(hWnd)) {
    case 0:
        return &CWnd::wndTop;
    case 1:
        return &CWnd::wndBottom;
    case -1:
        return &CWnd::wndTopMost;
    case -2:
        return &CWnd::wndNoTopMost;
    default:
        return CWnd::FromHandlePermanent(hWnd);
    }
}

} // namespace

void ScreenWorkArea(RECT* pRect)
{
    // value(0) gives null when there is no screen, and the rectangle is then empty.
    const QScreen* pScreen = QGuiApplication::screens().value(0);
    *pRect = pScreen != nullptr ? CRect(pScreen->availableGeometry()) : CRect(0, 0, 0, 0);
}

BOOL BringWindowToTop(QWidget* hWnd)
{
    if (IsZOrderMarker(hWnd))
        return FALSE;
    QWidget* pRaised = hWnd;
    if (!IsWindowLike(hWnd)) {
        // A control brings up the sub-window it sits in, if any.
        pRaised = nullptr;
        // The walk starts at hWnd itself and ends at the nearest QMdiSubWindow, or with null at
        // the top of the parent chain.
        for (QWidget* pWidget = hWnd; pWidget != nullptr && pRaised == nullptr; pWidget = pWidget->parentWidget())
            pRaised = qobject_cast<QMdiSubWindow*>(pWidget);
        if (pRaised == nullptr)
            return FALSE;
    }
    pRaised->activateWindow();
    pRaised->raise();
    return TRUE;
}

QWidget* GetActiveWindow()
{
    return QApplication::activeWindow();
}

QWidget* GetFocus()
{
    return QApplication::focusWidget();
}

BOOL IsChild(QWidget* hWndParent, QWidget* hWnd)
{
    if (IsZOrderMarker(hWnd))
        return FALSE;
    // Only the direct parent counts: a widget two levels below hWndParent gives FALSE.
    return hWnd->parentWidget() == hWndParent ? TRUE : FALSE;
}

BOOL IsWindowEnabled(QWidget* hWnd)
{
    if (IsZOrderMarker(hWnd))
        return FALSE;
    // In Qt a widget is disabled along with its parent, so this can be FALSE for a widget that was
    // not disabled itself.
    return hWnd->isEnabled() ? TRUE : FALSE;
}

BOOL SetWindowPos(QWidget* hWnd, QWidget* hWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    if (hWnd == nullptr)
        return FALSE;
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    // A null hWndInsertAfter stands for wndTop and is a valid position; the result is null only
    // for a handle without a window object.
    const CWnd* pWndInsertAfter = WindowObjectOf(hWndInsertAfter);
    if (pWnd == nullptr || pWndInsertAfter == nullptr)
        return FALSE;
    return pWnd->SetWindowPos(pWndInsertAfter, x, y, cx, cy, nFlags);
}

BOOL SystemParametersInfoA(UINT uiAction, UINT, void* pvParam, UINT fWinIni)
{
    // The work area is the one setting answered, and pvParam must then point to a RECT. A request
    // to store or broadcast the change is refused.
    if (uiAction != SPI_GETWORKAREA || pvParam == nullptr || fWinIni != 0)
        return FALSE;
    ScreenWorkArea(static_cast<RECT*>(pvParam));
    return TRUE;
}

void StartNote16(char, char, char, UINT)
{
    DoNothing();
}

void StopNote16(char, char, int)
{
    DoNothing();
}

int BeforeFreeDll16()
{
    return ReturnZero();
}

LRESULT DefFrameProcA(QWidget*, QWidget*, UINT, WPARAM, LPARAM)
{
    return ReturnZero();
}

int GetClassNameA(QWidget*, char*, int)
{
    return ReturnZero();
}

// In a Win32 message loop, FALSE means the message was not consumed and goes on to normal
// dispatch.
BOOL IsDialogMessageA(QWidget*, MSG*)
{
    return ReturnFalse();
}

BOOL PostThreadMessageA(UINT, UINT, WPARAM, LPARAM)
{
    return ReturnFalse();
}

int ScrollWindowEx(QWidget*, int, int, const RECT*, const RECT*, CRgn*, RECT*, UINT)
{
    return ReturnZero();
}

int TranslateAcceleratorA(QWidget*, void*, MSG*)
{
    return ReturnZero();
}

BOOL TranslateMDISysAccel(QWidget*, MSG*)
{
    return ReturnFalse();
}

// Null is also what Win32 returns when the user cancels the dialog.
void* SHBrowseForFolderA(void*)
{
    return nullptr;
}

int SHCreateDirectory(QWidget*, const char*)
{
    return ReturnZero();
}

BOOL MapDialogRect(QWidget*, RECT*)
{
    return ReturnTrue();
}

} // namespace qv

// The window handle functions of WndHandles.h belong to the exported set too;
// these entries carry their plain names.
QV_EXPORTED_API QWidget* GetLastActivePopup(QWidget* hWnd)
{
    // The qv:: is needed: without it the name would find this function itself, and the call would
    // never end.
    return qv::GetLastActivePopup(hWnd);
}

QV_EXPORTED_API QWidget* GetTopWindow(QWidget* hWnd)
{
    return qv::GetTopWindow(hWnd);
}

QV_EXPORTED_API QWidget* GetWindow(QWidget* hWnd, qv::UINT nCmd)
{
    return qv::GetWindow(hWnd, nCmd);
}

// LONG has 32 bits, so a 64-bit pointer does not fit through dwNewLong or the result.
QV_EXPORTED_API qv::LONG SetWindowLongA(QWidget* hWnd, int nIndex, qv::LONG dwNewLong)
{
    return qv::SetWindowLongA(hWnd, nIndex, dwNewLong);
}
