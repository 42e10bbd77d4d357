// The program's one main window: at once a Qt main window and the class
// library's MDI frame, so every part of the program reaches it both as the
// application's main window and as a widget. It holds the menu bar (the menus
// of the child frame activated last, built once per menu id and kept), the
// ribbon in the top tool-bar area, the palette bars in the left one, the
// document area (score, image and MIDI frames live in it as sub-windows) and
// the status bar, into which the active child frame's status bar moves. It
// accepts dropped files, restores and saves its window geometry, and hands
// the close of the program to the frame protocol that asks every document to
// save.
#pragma once

#include "Mac/MacMFC/Frames/MDIFrameWnd.h"
#include "UI/MainWindow.h"

#include <QtCore/QList>
#include <QtWidgets/QMainWindow>

#include <map>
#include <memory>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QStatusBar;

namespace qv {

class CBlueTabBar;
class CCmdUI;
class CDialogUndoRedo;
class CPaletteSelectorDlg;
class CToolSearchModel;
class CQVMiniConsole;
class CZoomWnd;
class CView;

// Ribbon modes.
enum RibbonMode : int {
    kRibbonModeNone = 0,
    kRibbonModeScore = 1,
    kRibbonModeMidi = 2,
    kRibbonModeImage = 3,
    kRibbonModePrintPreview = 4,
    kRibbonModeScoreSecond = 5,
};

// What a ribbon mode shows: the current page (its bit: 1 Input/Output, 2 Note
// Editor, 4 Tools, 8 Playback, 16 Image Editor, 32 Print Preview; 0 leaves
// the current page) and the mask of the enabled pages.
struct RibbonModeState {
    int nCurrentPage;
    unsigned nEnabledMask;
};
RibbonModeState GetRibbonModeState(int nMode);
// The ribbon mode of a document kind (1 score, 30 MIDI, 32 image) and the
// score frame's second-mode flag; -1 for any other kind.
int RibbonModeOfDocumentKind(int nKind, bool bFlag);

class CMainFrame : public QMainWindow, public CMDIFrameWnd, public IMainWindow {
    Q_OBJECT
    DECLARE_DYNAMIC(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    QMainWindow* GetMainWidget() override { return this; }
    CMDIFrameWnd* GetFrameWnd() override { return this; }

    // Binds the frame's window to the main window itself, then loads the
    // frame of the resource id, which installs its menu bar.
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = 0x00CF0000 | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    // Saves the window geometry, then lets every document save and closes
    // them; the program ends when the window has closed.
    void OnClose() override;

    // Restores the saved geometry and shows the window normally; without a
    // saved geometry it shows maximised.
    void ShowMainWindow();
    // Offers back the scores of an earlier run that did not end normally,
    // one recovery copy per call.
    virtual void OfferRecovery();

    QMdiArea* GetMdiClient() override;
    QMdiArea* GetMdiArea() override;
    QMdiArea* GetMDIArea() const { return m_pMdiArea; }

    // ---------------------------------------------------------- menus
    // Clears the menu bar and adds the menus of the id (none for an id the
    // menu table does not know).
    void InstallMenuBar(UINT nMenuID);
    // The menus of an id, built from the menu table the first time and kept
    // for the frame's life.
    QList<QMenu*> GetMenusForId(UINT nMenuID);
    // The library's activation of a child frame: its menus.
    void RebuildMenuBar(UINT nIDResource) override;
    UINT GetInstalledMenuId() const { return m_nInstalledMenu; }

    // ---------------------------------------------------------- ribbon
    // Applies a ribbon mode (0-5). Without force, print preview (mode 4) is
    // kept against modes 1 and 5.
    void SetRibbonMode(int nMode, BOOL bForce);
    int GetRibbonMode() const { return m_nRibbonMode; }
    // The active document's kind: 1 score (bFlag: the second frame mode),
    // 30 MIDI, 32 image; any other kind leaves the ribbon.
    void SetDocumentKind(int nKind, BOOL bFlag);
    CBlueTabBar* GetRibbon() const override { return m_pRibbon; }
    // The mini console: its floating window and its panels in the ribbon.
    CQVMiniConsole* GetMiniConsole() const { return m_pMiniConsole.get(); }
    // The Image Editor page's "Line Width" button, where the image view
    // opens its line-width menu.
    QWidget* GetLineWidthButton() const override { return m_pLineWidthButton; }

    // ---------------------------------------------------------- undo list
    // Drops the list of the steps that Undo (57643) or Redo (57644) would
    // take in the view's document down under that button of the ribbon's
    // current page; nothing for another command or without the button.
    void ShowUndoRedoList(UINT nCommand, CView* pView) override;
    CDialogUndoRedo* GetUndoRedoDialog() const { return m_pUndoRedoDlg.get(); }

    // ---------------------------------------------------------- voice buttons
    // The Voice Visibility button of every page shows whether voices are
    // coloured, the Voice Color button the current voice (1-4; another
    // voice leaves its picture). The score view tells on every change.
    void SetVoiceButtonIcons(int nVoice, bool bVoicesVisible) override;
    // The screen rectangle of the current page's Voice Color button, where
    // the voice menu opens; empty when the page has none.
    CRect GetVoiceButtonRect() const override;

    // ---------------------------------------------------------- palettes
    CPaletteSelectorDlg* GetPaletteSelector() const override { return m_pPaletteSelector.get(); }
    // Shows or hides the symbol selection.
    void ShowPaletteSelector(BOOL bShow) override;

    // The Scan View Window, made hidden with the frame.
    CZoomWnd* GetZoomWnd() const override { return m_pZoomWnd.get(); }

    // ---------------------------------------------------------- status bar
    // A child frame's status bar takes the place of the one shown before.
    void ShowStatusBar(CStatusBarMac* pStatusBar) override;
    void SetFrameStatusBar(QWidget* pStatusBar);
    // The status bar of the child frame in front, null when none is shown.
    CStatusBarMac* GetShownStatusBar() const override;
    // The palette tools every status bar's search field completes over,
    // made on the first request.
    CToolSearchModel* GetToolSearchModel() override;
    // A passing message in the main status bar.
    void ShowStatusMessage(const CString& strMessage);

    // ---------------------------------------------------------- commands of no document
    // Tabbed view: the setting is inverted; the next update brings the
    // document area's view mode in line with it.
    virtual void OnToggleTabbedView();
    virtual void OnUpdateTabbedView(CCmdUI* pCmdUI);
    // MIDI echo: the setting is inverted.
    virtual void OnToggleEcho();
    virtual void OnUpdateEcho(CCmdUI* pCmdUI);
    // Commands whose dialogs, console or sound output are not there yet say so.
    virtual void OnToggleMiniConsole();
    virtual void OnUpdateMiniConsole(CCmdUI* pCmdUI);
    virtual void OnPlaybackSetup();
    // The instrument plug-ins in use; after OK the instrument device loads
    // the list's top entry anew.
    virtual void OnVstSetup();
    virtual void OnTaskWindow();
    // The welcome dialog, while the setting to show it (82) holds; its
    // answer whether to show it again is stored back into the setting.
    virtual void ShowWelcome();
    virtual void OnScoreStructure();
    virtual void OnMidiPanic();
    virtual void OnJukebox();
    // Shows the instrument plug-in's editor, or hides it when shown; enabled
    // while the instrument device exists, checked while the editor shows.
    virtual void OnVstEditor();
    virtual void OnUpdateVstEditor(CCmdUI* pCmdUI);
    // Ctrl+F: focuses the search field of the status bar shown and selects
    // its text.
    virtual void OnFindPaletteTool();
    // The transport keys reach the mini console: disabled without it, and
    // always for a document that is no score.
    virtual void OnTransport(UINT nID);
    virtual void OnUpdateTransport(CCmdUI* pCmdUI);
    // Enabled only while the ribbon shows the print preview.
    virtual void OnUpdatePrintPreviewMode(CCmdUI* pCmdUI);
    // The tool bars the ribbon replaced: nothing to show or hide.
    virtual void OnToolBarCommand();
    virtual void OnUpdateToolBarCommand(CCmdUI* pCmdUI);

protected:
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    void OnSubWindowActivated(QMdiSubWindow* pSubWindow);
    void CheckForLastSubWindowClosed();
    // The command buttons of every ribbon page.
    void FillRibbon();
    // The state without a document: Input/Output current, mode 0.
    void ApplyNoDocumentRibbon();

    int m_nRibbonMode = -1;
    CBlueTabBar* m_pRibbon = nullptr;
    QWidget* m_pLineWidthButton = nullptr;
    std::unique_ptr<CPaletteSelectorDlg> m_pPaletteSelector;
    std::unique_ptr<CDialogUndoRedo> m_pUndoRedoDlg;
    std::unique_ptr<CZoomWnd> m_pZoomWnd;
    std::unique_ptr<CQVMiniConsole> m_pMiniConsole;
    QMdiArea* m_pMdiArea = nullptr;
    QStatusBar* m_pStatusBar = nullptr;
    CToolSearchModel* m_pToolSearchModel = nullptr; // a Qt child of the frame
    std::map<UINT, QList<QMenu*>> m_menuCache;
    UINT m_nInstalledMenu = 0;
};

} // namespace qv
