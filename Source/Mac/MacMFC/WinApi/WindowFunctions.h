// The Win32-style window functions the program exports, on window handles
// (a handle is the QWidget* of a window), and the exported entries that do
// nothing or answer a constant. They are exported under their plain names
// (C linkage). For outside callers to see them the executable must export
// its symbols (-rdynamic: ENABLE_EXPORTS in CMake) and must link this unit
// even though nothing inside the program calls most of these entries: its
// CMake target calls qv_export_window_functions (cmake/QvHelpers.cmake).
//
// GetLastActivePopup, GetTopWindow, GetWindow and SetWindowLongA, exported
// as well, are the window handle functions of WndHandles.h.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

class QWidget;

#define QV_EXPORTED_API extern "C" __attribute__((visibility("default")))

namespace qv {

class CRgn;
struct MSG;

// SystemParametersInfoA: the work area of the screen.
inline constexpr UINT SPI_GETWORKAREA = 48;

// The available geometry of the first screen Qt reports; an empty rectangle
// when there is no screen.
void ScreenWorkArea(RECT* pRect);

// Activates and raises a window, or the MDI sub-window around a control;
// FALSE when nothing was raised (a control outside any sub-window).
QV_EXPORTED_API BOOL BringWindowToTop(QWidget* hWnd);
QV_EXPORTED_API QWidget* GetActiveWindow();
QV_EXPORTED_API QWidget* GetFocus();
// TRUE when hWnd's parent widget is hWndParent (direct children only).
QV_EXPORTED_API BOOL IsChild(QWidget* hWndParent, QWidget* hWnd);
QV_EXPORTED_API BOOL IsWindowEnabled(QWidget* hWnd);
// The window object's SetWindowPos; FALSE when hWnd is null or either handle
// has no window object (the z-order markers have theirs).
QV_EXPORTED_API BOOL SetWindowPos(QWidget* hWnd, QWidget* hWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
// Answers only SPI_GETWORKAREA with a rectangle to fill and nWinIni 0.
QV_EXPORTED_API BOOL SystemParametersInfoA(UINT uiAction, UINT uiParam, void* pvParam, UINT fWinIni);

// Entries with nothing to do on this platform: no accelerator translation,
// no dialog-message filtering, no MDI default procedure, no window
// scrolling, and dialog units are pixels. Outputs are not written.
QV_EXPORTED_API void StartNote16(char nChannel, char nKey, char nVelocity, UINT nDuration);
QV_EXPORTED_API void StopNote16(char nChannel, char nKey, int nDelay);
QV_EXPORTED_API int BeforeFreeDll16();
QV_EXPORTED_API LRESULT DefFrameProcA(QWidget* hWnd, QWidget* hWndMDIClient, UINT uMsg, WPARAM wParam, LPARAM lParam);
QV_EXPORTED_API int GetClassNameA(QWidget* hWnd, char* lpClassName, int nMaxCount);
QV_EXPORTED_API BOOL IsDialogMessageA(QWidget* hDlg, MSG* lpMsg);
QV_EXPORTED_API BOOL PostThreadMessageA(UINT idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
QV_EXPORTED_API int ScrollWindowEx(QWidget* hWnd, int dx, int dy, const RECT* prcScroll, const RECT* prcClip,
                                   CRgn* pRgnUpdate, RECT* prcUpdate, UINT flags);
QV_EXPORTED_API int TranslateAcceleratorA(QWidget* hWnd, void* hAccTable, MSG* lpMsg);
QV_EXPORTED_API BOOL TranslateMDISysAccel(QWidget* hWndClient, MSG* lpMsg);
QV_EXPORTED_API void* SHBrowseForFolderA(void* lpbi);
QV_EXPORTED_API int SHCreateDirectory(QWidget* hWnd, const char* pszPath);
// TRUE, the rectangle unchanged.
QV_EXPORTED_API BOOL MapDialogRect(QWidget* hDlg, RECT* lpRect);

} // namespace qv
