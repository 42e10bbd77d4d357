// The score view: a pane of the score frame's splitter showing a score
// document. Pane 0 is the image pane (the parts' pages with their scanned
// images), any other pane the score pane (the score drawn with the music
// font, the status texts and the editing input); a view that is alone in
// its frame shows the score. Each view has its own editing context, which
// owns the layout-unit side: the view owns scrolling, zoom, the rulers'
// room, the status texts and the pane arrangement.
//
// Painting draws only the damaged rectangle through the page renderer; the
// feedback the editing context paints over the score (the highlighted
// entry, the selection) goes into an overlay image of the view that the
// paint event composes last. GUI thread only.
#pragma once

#include "Score/Pagging/PageExport.h" // PrintPageLayout, which printing shares
#include "Score/Pagging/ScoreEditView.h"
#include "UI/ScrView.h"

#include <QtCore/qnamespace.h>
#include <QtGui/QImage>
#include <QtGui/QPageLayout>

#include <memory>
#include <optional>
#include <vector>

namespace qv {

class CDrawContext;
class CDrumPatternBanner;
class CEMFSplitter;
class CPageTemplate;
class CPlayHighlight;
struct ChunkGraphicEntry;
class CScoreWindowDoc;
class CRuler;
class CScore;
class CZoomWnd;
class ScoreContext;
struct ScorePreviewState;

class CQuavermill4View : public CScrollZoomView, public IScoreEditView {
    DECLARE_DYNCREATE(CQuavermill4View)
public:
    // Timers of the view.
    static constexpr UINT_PTR kMinuteTimer = 1;
    static constexpr UINT kMinuteMs = 60000;
    // Once the window shows with its document ready: the work that waits
    // for it (a retrieved document's question).
    static constexpr UINT_PTR kStartupTimer = 5;
    static constexpr UINT kStartupMs = 1000;
    static constexpr UINT_PTR kBusyTimer = 6;
    static constexpr UINT kBusyPollMs = 500;

    // Room of the rulers at the top and the left.
    static constexpr int kRulerSize = 20;

    CQuavermill4View();
    ~CQuavermill4View() override;

    CScoreWindowDoc* GetScoreDocument() const;
    CScore* GetScore() const override;
    ScoreContext* GetContext() const { return m_pContext.get(); }
    int GetPaneIndex() const { return m_nPaneIndex; }
    int GetPaneCount() const { return m_nPaneCount; }
    void SetPane(int nIndex, int nCount)
    {
        m_nPaneIndex = nIndex;
        m_nPaneCount = nCount;
    }
    // Not the image pane: a pane other than 0, or a view alone in its frame.
    bool IsScorePane() const override { return m_nPaneIndex != 0 || m_nPaneCount <= 1; }
    // The other pane of the splitter, or the view itself.
    CQuavermill4View* GetPartnerPane() const override;
    CEMFSplitter* GetSplitter() const;

    // The device context the editing context paints its feedback on: the
    // view's overlay, set up like the paint's; null outside a paint.
    CDC* GetViewDC() override;
    void ReleaseViewDC(CDC* pDC) override;
    // Whether the document is busy (recognising or not ready).
    bool IsDocumentBusy() const;

    // ---------------------------------------------------------- overrides
    BOOL IsEditingText() const;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    // The arrow over the rulers, else the palette's cursor for the chosen tool.
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnDraw(CDC* pDC) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    CSize GetDocSize() override;
    CPoint GetDocOrigin(int bPixels) override;
    void SetZoom(double dZoom) override;
    void SetZoomAt(double dZoom, CPoint centre, int nMode, BOOL bSync) override;
    void ScrollToPoint(CPoint point, int nMode, BOOL bSync) override;

    // Input (mouse and keys reach the editing context).
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonDblClk(UINT nFlags, CPoint point) override;
    // Pop-up 22502, titled "Score Properties", at the client point.
    void ShowScoreContextMenu(CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnMouseLeave() override;

    // The Scan View Window (the main frame's; null without one).
    static CZoomWnd* GetZoomWnd();
    // While the window is shown and tracks the mouse, this view owns it and
    // gives it the point under the mouse: in image view the point on the
    // scanned page of the score page there, in score view the desk point.
    void TrackScanView(CPoint point);
    // Paints the window: the scanned page around the focus point on light
    // yellow (image view); in score view on grey, once a scan is loaded, the
    // score around the focus point at the scale the scan shows at.
    void DrawScanView(CDC* pDC, int nFocusKind);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    // 64776 the Scan View Window shows the scanned page, 64777 the score;
    // it follows the pointer where it is and repaints. Nothing without it.
    void SetScanViewMode(UINT nID);

    // The drum pattern banner at the top of the viewport (a drum pattern
    // edited as a score); the caller shows it.
    CDrumPatternBanner* ShowDrumPatternBanner();
    // The banner made before; null when none was.
    CDrumPatternBanner* FindDrumPatternBanner() const;

    // ---------------------------------------------------------- printing and export
    // The image pane prints through its partner.
    void OnFilePrint() override;
    BOOL IsPrintingToFile() override;
    // The PDF file the user names, offered after the document; empty cancels.
    CString GetPrintFileName() override;
    // Every page of the score, on the paper of the current part's template.
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    // Prints every page into a PDF file the user names, without the print dialog.
    void SavePdf();
    // The score's playback as an MP3 file, and the score as MusicXML.
    void ExportMp3();
    void ExportMusicXml();
    // The pages as pictures, one PNG or SVG file a page (NAME-1.png ...):
    // the user names the file, then chooses the resolution and the pages,
    // or, with a selection in the pane, only the selection as one picture
    // under the name given.
    void ExportPictures(bool bSvg);

    // The status texts of the score pane: part, page, paper and zoom.
    void UpdateStatusTexts();
    // Client pixels to the desk pixels the editing context takes.
    CPoint ToDeskPixels(CPoint client) const;
    // The state the print preview replaced; null while no preview is shown.
    std::unique_ptr<ScorePreviewState>& GetPreviewState() { return m_pPreview; }
    const ScorePreviewState* GetPreviewState() const { return m_pPreview.get(); }
    // The rulers along the top and the left edge; a finished marker drag
    // changes the score through the editing context.
    CRuler* GetHorzRuler() const { return m_pHorzRuler.get(); }
    CRuler* GetVertRuler() const { return m_pVertRuler.get(); }
    void OnRulerDragEnded(int nId, int nPosition) override;

    // ---------------------------------------------------------- playback
    // (Quavermill4ViewPlayback.cpp) The drawn entries of the notes that
    // sound now in the document's playback (every drawn note of each tie
    // chain); the paint draws them highlighted.
    std::vector<ChunkGraphicEntry*> GetPlayHighlightItems() const;
    // Where the entry's note lies in pixels of the desk; false when the
    // entry is not laid out in this view's part.
    bool GetEntryDeskPoint(ChunkGraphicEntry* pItem, CPoint& point) const;
    // The document's MIDI model is the one that plays now.
    bool IsDocumentPlaying() const override;

    // ---------------------------------------------------------- what the editing context asks
    void Repaint(BOOL bErase) override { Invalidate(bErase); }
    void StartTimer(UINT_PTR nId, UINT nMs) override { SetTimer(nId, nMs, nullptr); }
    void StopTimer(UINT_PTR nId) override { KillTimer(nId); }
    bool HasWindow() const override { return GetSafeHwnd() != nullptr; }
    CRect GetClientArea() const override;
    CDocument* GetEditDocument() const override { return GetDocument(); }
    void ShowStatusMessage(const CString& strMessage) override;
    CWnd* GetEditWindow() override { return this; }
    bool IsPrintPreviewShown() const override { return m_pPreview != nullptr; }
    CPoint GetScrollPosition() const override { return CScrollZoomView::GetScrollPosition(); }
    void ScrollToPosition(CPoint point) override { CScrollZoomView::ScrollToPosition(point); }
    int GetScrollLimit(int nBar) const override { return CScrollZoomView::GetScrollLimit(nBar); }
    int GetRulerLeft() const override { return CScrollZoomView::GetRulerLeft(); }
    int GetRulerTop() const override { return CScrollZoomView::GetRulerTop(); }
    double GetZoom() const override { return CScrollZoomView::GetZoom(); }
    void ZoomToRect(CSelectionRect* pRect, int nMode) override { CScrollZoomView::ZoomToRect(pRect, nMode); }
    void ChooseTool(int nTool) override;
    void ShowPaletteSelector() override;
    int EditMidiEvent(CMidi* pMidi, CMidiTrackEvent* pEvent, CTransaction* pTransaction) override;

private:
    // Posts the build of a MIDI model the document keeps pending (once).
    void BuildMidiModelAfterPaint();
    // The score's part that the Scan View Window shows in score view.
    void DrawScoreAroundFocus(CDC* pDC, const CRect& client, CZoomWnd* pZoom);
    // A note starts or stops sounding: a starting note that lies outside
    // the visible part of the pane is scrolled to the middle; the pane
    // repaints its highlights.
    void OnPlayHighlight(const CPlayHighlight* pHint);
    void DrawPlayHighlights();

    // Timer 5: waits until the window shows with its document ready, then
    // asks a retrieved document to be saved under a name of its own and has
    // the next recovery copy offered; brings up the Playback Console when
    // the user keeps it open.
    void OnStartupTick();
    void OnShowWindow(BOOL bShow, UINT nStatus) override;
    void ShowPlaybackConsoleAtStart(CScoreWindowDoc* pDocument);
    // Once per document that recognition filled: the System Report with the
    // run's figures (unless turned off), then what the recognition settings
    // ask for next: unify the signatures, save the score under a name.
    void ShowRecognitionSummary(CScoreWindowDoc* pDocument);
    void OpenRecognisedPageImages(const CScoreWindowDoc* pDocument);
    // Lets keys reach an open text or lyric editor before shortcuts take them.
    void InstallTextShortcutOverride();
    // Creates the editing context once the document has a score; lays the
    // score out when it has no pages yet.
    bool EnsureContext();
    bool InRulers(CPoint point) const { return point.y < m_nRulerTop || point.x < m_nRulerLeft; }
    // The image pane passes mouse input only in Hand or Zoom mode.
    bool TakesMouseInput() const;
    // Shift held: Nudge until it is released, the tool and mode before it
    // then back; not in the print preview, over a controller curve or when
    // the temporary Nudge runs already.
    void BeginTemporaryNudge();
    void EndTemporaryNudge();
    // Hand mode with the left button down: the page follows the pointer.
    void DragWithHand(CPoint point);
    bool IsCtrlHeld() const { return (m_keyModifiers & Qt::ControlModifier) != 0; }
    void ForwardScroll(bool bHorizontal, UINT nSBCode, UINT nPos);

    int m_nPaneIndex = 0;
    int m_nPaneCount = 0;
    // The task windows that had come up when this window first showed: those
    // came up while the score was opening; one opened later is the user's.
    std::optional<unsigned> m_nTaskWindowsBeforeShown;
    bool m_bScrollSync = false;
    bool m_bSkipPostDraw = false;
    // The build of the document's pending MIDI model is posted.
    bool m_bMidiBuildPosted = false;
    std::unique_ptr<ScoreContext> m_pContext;
    // The feedback layer and its device context while a paint runs.
    QImage m_overlay;
    std::unique_ptr<CDC> m_pOverlayDC;
    bool m_bPainting = false;
    bool m_bOverlayUsed = false;
    CPoint m_paintScroll{};
    // Printing: into a file (Save as PDF), the drawing context at the
    // printer's resolution and the palette mode printing replaced.
    bool m_bPrintToFile = false;
    std::unique_ptr<CDrawContext> m_pPrintContext;
    DWORD m_dwPrintPaletteMode = 0;
    std::unique_ptr<ScorePreviewState> m_pPreview;
    std::unique_ptr<CRuler> m_pHorzRuler;
    std::unique_ptr<CRuler> m_pVertRuler;
    // The modifiers of the last key event the view's window received.
    Qt::KeyboardModifiers m_keyModifiers;
    // Tasks posted for later hold the weak side and do nothing once the
    // view is gone.
    std::shared_ptr<CQuavermill4View> m_pSelf;
};

} // namespace qv
