// What the windows ask of the main window: the Qt window that carries the
// palette bars and the frame of the document windows; the ribbon and its
// undo list and voice buttons; the symbol selection; the scan view window;
// the palette tools a status bar's search completes over; the status bar
// shown and the image editor's line-width button. The main frame implements
// it; the windows reach it through IWindowsApp::GetMainWindow() and so never
// name the main frame's own class.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

class QMainWindow;
class QWidget;

namespace qv {

class CBlueTabBar;
class CMDIFrameWnd;
class CPaletteSelectorDlg;
class CRect;
class CStatusBarMac;
class CToolSearchModel;
class CView;
class CZoomWnd;

class IMainWindow {
public:
    virtual QMainWindow* GetMainWidget() = 0;
    virtual CMDIFrameWnd* GetFrameWnd() = 0;

    virtual CBlueTabBar* GetRibbon() const = 0;
    // The list of the steps Undo (57643) or Redo (57644) would take in the
    // view's document, dropped down under that button of the ribbon.
    virtual void ShowUndoRedoList(UINT nCommand, CView* pView) = 0;
    // The voice buttons show the current voice (1-4) and whether voices are
    // coloured; the screen rectangle of the current page's Voice Color
    // button, empty when the page has none.
    virtual void SetVoiceButtonIcons(int nVoice, bool bVoicesVisible) = 0;
    virtual CRect GetVoiceButtonRect() const = 0;

    virtual CPaletteSelectorDlg* GetPaletteSelector() const = 0;
    virtual void ShowPaletteSelector(BOOL bShow) = 0;
    virtual CZoomWnd* GetZoomWnd() const = 0;
    virtual CToolSearchModel* GetToolSearchModel() = 0;

    // The status bar of the child frame in front, null when none is shown.
    virtual CStatusBarMac* GetShownStatusBar() const = 0;
    // The Image Editor page's "Line Width" button.
    virtual QWidget* GetLineWidthButton() const = 0;

protected:
    ~IMainWindow() = default;
};

} // namespace qv
