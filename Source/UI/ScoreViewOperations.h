// The longer operations of the score view that only its commands reach:
// the print preview and the return from it, page setup and score
// formatting, the page views, palette tools and pages, the voice menu, the
// structure dialogs, transposition, page images and the controller curves.
// An operation run on the image pane is handed to the score pane where the
// score pane does the work. GUI thread only.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace qv {

class CQuavermill4View;

// What the print preview replaced, put back when the view returns to the
// main view.
struct ScorePreviewState {
    int nSplitterState = 0; // the splitter's pane state before the preview
    float fSplitRatio = 0.5f;
    double dZoom = 0.0;
    int nPageViewMode = 0;
    DWORD nPaletteMode = 0;
    int nPaletteTool = 0;
    int nScrollX = 0;
    int nScrollY = 0;
    bool bOpenScanViewOnReturn = false;
};

class CScoreViewOperations {
public:
    // The palette cursor for the current tool and mode.
    static void UpdateToolCursor(CQuavermill4View* pView);
    // The document's UpdateAllViews(null, 0, null).
    static void UpdateAllViews(CQuavermill4View* pView);
    // Whether the view may change the score now: it has an editing context
    // and the document is neither busy nor playing.
    static bool CanChangeScore(CQuavermill4View* pView);
    // The status bar says the command is not available yet.
    static void ReportNotAvailable(UINT nID);

    static void OnFilePrintPreview(CQuavermill4View* pView);
    static void ReturnToMainView(CQuavermill4View* pView);
    static bool IsPreviewShown(const CQuavermill4View* pView);
    static void SetPageView(CQuavermill4View* pView, int nMode);
    static void ScanViewCommand(CQuavermill4View* pView, UINT nID);
    static void SelectPaletteTool(CQuavermill4View* pView, int nTool);
    static void ShowPalettePage(CQuavermill4View* pView, int nPage);
    static void ToggleLastUsedSymbols(CQuavermill4View* pView);
    static void ShowVoiceMenu(CQuavermill4View* pView);
    static void ShowControllerCurve(CQuavermill4View* pView, UINT nID);
    static void SetControllerView(CQuavermill4View* pView, int nValue);
    // The main window's Note Editor tab becomes the current tab.
    static void ShowNoteEditorTab();
    // The Hidden Symbols buttons of every ribbon page show whether the mode
    // is on (the picture of the hidden objects) or off.
    static void ShowHiddenSymbolsState(bool bOn);
    // The ribbon's voice buttons show the view's current voice and whether
    // the score is coloured by voice.
    static void ShowVoiceOnRibbon(CQuavermill4View* pView);
};

} // namespace qv
