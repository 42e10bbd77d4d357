// CMidiViewBase: a MIDI part shown as rows (tracks, controllers or pitches,
// chosen by the derived view) across measure columns laid out along time.
// It owns the layout (one CMidiMeasureRect per row and column, each owning
// the item rectangles of its events), the transforms between model
// coordinates (ticks, row units) and client pixels, the zoom, the header
// with the measure numbers, the left column, the grid, the hot item under
// the mouse, the rubber-band selection and the play cursor that follows
// playback. Everything is drawn in the paint; a mouse move repaints.
#pragma once

#include "Ids/StringIds.h"
#include "Mac/MacMFC/GDI/Font.h"
#include "Mac/MacMFC/GDI/GdiObjects.h"
#include "MIDI/Playback/MidiPlayback.h"
#include "UI/MidiViews/MidiRect.h"
#include "UI/MidiViews/MidiView.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace qv {

class CMidiNote;
class CMidiSystem;
class CScoreWindowDoc;

// Edge bits of the hot zone of an item under the mouse.
enum MidiHotZone : unsigned {
    kMidiZoneLeft = 1,
    kMidiZoneTop = 2,
    kMidiZoneRight = 4,
    kMidiZoneBottom = 8,
    kMidiZoneBody = 15,
};

class CMidiViewBase : public CMidiScrView, public CMidiPerPartView, public CMidiPlaybackListener {
    DECLARE_DYNAMIC(CMidiViewBase)
public:
    static constexpr COLORREF kContentBackground = 0xD0E0E0;
    static constexpr COLORREF kRangeMarkGrey = 0xB4B4B4;
    // The drags of a note, whose values are also the undo labels of their
    // steps.
    static constexpr int kOpChangeStart = IDS_UNDO_CHANGE_NOTE_START_TIME;
    static constexpr int kOpChangeDuration = IDS_UNDO_CHANGE_NOTE_DURATION;
    static constexpr int kOpMove = IDS_UNDO_MOVE_NOTE_PITCH_TIME;
    static constexpr int kOpChangeVelocity = IDS_UNDO_CHANGE_NOTE_VELOCITY;

    CMidiViewBase();
    ~CMidiViewBase() override;

    // ---- part
    CMidiPart* GetPart() const override { return m_pPart; }
    void SetPart(CMidiPart* pPart) override;

    // ---- rows, supplied by the derived view
    virtual int GetFirstRow() const { return 0; }
    virtual int GetRowEnd() const { return 1; }
    virtual int GetRowFontUnits() const { return 0; }
    virtual int GetRowHeight(int /*nRow*/) const { return 0; }
    virtual void SetRowHeight(int nRow, int nUnits);
    virtual CMidiMeasure* GetRowMeasure(CMidiSystem* /*pSystem*/, int /*nRow*/) const { return nullptr; }
    virtual CString GetItemTip(CMidiRect* pItem) const;
    virtual void FillMeasureRect(CMidiMeasureRect* /*pCell*/, CMidiMeasure* /*pMeasure*/, int /*nRow*/) {}

    // ---- layout and drawing
    virtual void RebuildLayout();
    virtual void DrawHeaderCell(CDC* pDC, CMidiSystem* pSystem, int x0, int x1, int nNumber);
    virtual void DrawRowHeader(CDC* /*pDC*/, int /*y0*/, int /*y1*/, int /*nRow*/) {}
    virtual void DrawHeader(CDC* pDC);
    virtual void DrawRowHeaders(CDC* pDC);
    virtual void DrawGrid(CDC* pDC);
    virtual void DrawRangeMarks(CDC* pDC);
    virtual void DrawFrame(CDC* pDC);
    virtual void DrawItems(CDC* pDC);
    virtual void UpdateTitle();
    void OnDraw(CDC* pDC) override;
    const std::vector<std::vector<std::unique_ptr<CMidiMeasureRect>>>& GetLayout() const { return m_layout; }

    // ---- zoom, margins, scrolling
    virtual void SetHorzZoom(double dZoom);
    // The other view's time scale, counted as it counts it.
    void TakeHorzZoomOf(const CMidiViewBase& other);
    // Answers the zoom it replaced.
    virtual double SetVertZoom(double dZoom);
    virtual void ZoomAt(double dHorzZoom, double dVertZoom, CPoint point);
    virtual void SetZoom(double dHorzZoom, double dVertZoom);
    virtual void SetHeaderHeight(int nHeight);
    virtual void SetLeftColumnWidth(int nWidth);
    virtual void RecalcScrollSizes();
    void ZoomIn() override;
    void ZoomOut() override;
    double GetHorzZoom() const { return m_dHorzZoom; }
    double GetVertZoom() const { return m_dVertZoom; }
    int GetHeaderHeight() const { return m_nRulerTop; }
    int GetLeftColumnWidth() const { return m_nRulerLeft; }
    int GetContentLength() const { return m_nContentLength; }
    CSize GetContentSize() const { return m_sizeContent; }
    // The client area right of the left column and below the header.
    CRect GetContentRect() const;

    // ---- coordinates: model (ticks, row units) and client pixels
    CPoint ModelToClient(CPoint model) const;
    CRect ModelToClientRect(const CRect& model) const;
    CPoint ClientToModel(CPoint client) const;
    // The row whose cells hold the client y, or -1.
    int GetRowAtY(int y) const;
    // How far to scroll for a drag point outside the content area (one
    // direction at a time, never past the ends).
    CSize GetAutoScrollDelta(CPoint point) const;

    // ---- items under the mouse
    // The item under a client point, and its hot zone (0 outside an
    // editable item's edges in time mode 1).
    CMidiRect* HitItem(CPoint client, unsigned* pZone) const;
    // The zone of a point m in an item's pixel rectangle: the edges within
    // two pixels, the body (15) for none or two opposite ones, as the ends
    // of a tied note's pieces allow.
    static unsigned ComputeHotZone(const CRect& item, CPoint m, bool bHasPrevious, bool bHasNext);
    CMidiRect* GetHotItem() const { return m_pHotItem; }
    unsigned GetHotZone() const { return m_nHotZone; }
    // The rectangle of an event in this view, null when it has none.
    CMidiRect* FindItem(const CMidiTrackEvent* pEvent) const;
    void RegisterItem(CMidiTrackEvent* pEvent, CMidiRect* pRect);
    // Links a piece of a tied note to the pieces of its chain that already
    // have items, whatever order the cells fill in.
    void LinkTieChainItem(CMidiRect* pItem, CMidiNote* pNote) const;
    void UnregisterItem(CMidiTrackEvent* pEvent, CMidiRect* pRect);

    // ---- note drags: a press on a note's left or right edge moves its
    // start or end, on its top or bottom edge changes its velocity, on its
    // body moves it in pitch and time; the whole drag is one step.
    bool IsDragging() const { return m_bDragActive; }
    int GetDragOperation() const { return m_nDragOperation; }
    int GetDragCurrentTime() const { return m_nCurrentTime; }
    // Applies a finished drag of an event: the operation's change of start,
    // duration or time as one step of the document; false when nothing
    // changed.
    bool ApplyNoteDrag(CMidiTrackEvent* pEvent, int nOperation, int nNewTime);
    // Where a note's start, end or time is being dragged to, in model
    // coordinates; empty while nothing is.
    CRect GetDragOutline() const { return m_bDragOutline ? m_rcDragOutline : CRect(0, 0, 0, 0); }

    // ---- separators: the header's bottom edge (row separator 0), the
    // bottom edge of a row in the left column (k, counted from the first
    // row shown), the left column's right edge (column separator 0) and the
    // right edge of the n-th measure of the header (n) are dragged to
    // resize the header, a row, the left column or the time scale.
    // The separators at a client point in the header or the left column
    // (-1 where none) and the cursor they show: up and down for a row's,
    // across for a column's (which wins where both are), else the arrow.
    UINT FindSeparators(CPoint client, int* pRow, int* pColumn) const;
    int GetRowSeparator() const { return m_nRowSeparator; }
    int GetColumnSeparator() const { return m_nColumnSeparator; }
    bool IsSeparatorHot() const { return m_nRowSeparator != -1 || m_nColumnSeparator != -1; }
    bool IsDraggingSeparator() const { return m_bSeparatorDrag; }
    // Shows the text as a tooltip beside the last mouse point; an empty
    // text hides it.
    void ShowItemTip(const CString& strText);
    const CString& GetShownItemTip() const { return m_strItemTip; }

    // ---- selection and cursors
    virtual void SelectInRect(const CRect& band);
    virtual bool IsTracking() const;
    void SetEditCursor(int nTick);
    void MovePlayCursor(int nTime, bool bSide, int nFollow);
    void ScrollToTime(int nTime, bool bSide, int nFollow, int nMargin);
    int GetPlayCursorTime() const { return m_nPlayCursorTime; }
    // Playback of the view's model moves the play cursor, and the view
    // scrolls to keep it in sight; a stop takes the cursor away.
    void OnPlaybackStarted(bool /*bStarted*/) override {}
    void OnPlaybackStopped() override;
    void OnPlaybackPosition(CMidiPlayer* pPlayer) override;

    // Shuttle (scrub) mode, program-wide: while on, a press in a MIDI view
    // scrubs instead of selecting or editing.
    static bool IsShuttleMode();
    static void SetShuttleMode(bool bOn);
    virtual void OnShuttle();
    virtual void OnUpdateShuttle(CCmdUI* pCmdUI);
    // Zoom mode, the palettes' zoom tool: a click zooms in by half as much
    // again (out with the right button), a band is zoomed to fill the
    // view; nothing is edited or selected meanwhile.
    static bool IsZoomMode();
    virtual void OnZoomMode();
    virtual void OnUpdateZoomMode(CCmdUI* pCmdUI);
    // "File Settings..." of the part, the key going to the track of the
    // row measure in the first column when there is one.
    virtual void OnFileSettings();
    // The column of the header cell under the client x; null when none.
    CMidiSystem* GetHeaderSystemAt(int x) const;
    virtual void OnUndo();
    virtual void OnUpdateUndo(CCmdUI* pCmdUI);
    virtual void OnRedo();
    virtual void OnUpdateRedo(CCmdUI* pCmdUI);
    // The buttons beside Undo and Redo: the list of the steps.
    virtual void OnUndoList();
    virtual void OnRedoList();

    // ---- window
    // The frame gets its status bar when it has none: the time under the
    // mouse shows in its third pane.
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    // In the corner above the left column: the file settings; on a measure
    // of the header: its column's measure properties.
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    // The user's horizontal scrolling; while the views scroll together the
    // other views of the part follow to the time now at the left edge.
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;

protected:
    // After the model was rebuilt: keeps the part while the model holds it,
    // else takes the part at its index; false when none is left.
    virtual bool RevalidateTargets();
    // The model's structure hints (IsMidiStructureHint): a part or track
    // about to leave is let go at once (ForgetTargets, OnTrackLeaving); a
    // track that left or came into the view's part rebuilds the layout; the
    // view takes nothing new until a hint that comes after the change.
    void OnStructureHint(LPARAM lHint, CObject* pHint);
    // Nothing of the part is kept; the next hint after the change takes the
    // part at the same place again.
    virtual void ForgetTargets();
    // The track is about to leave its part (a per-track view moves off it).
    virtual void OnTrackLeaving(CMidiTrack* /*pTrack*/) {}
    // Whether a view without its part or track still acts on the hint: any
    // but a structure hint, once its part left the model.
    bool TakesTargetsAgainOn(LPARAM lHint) const;
    // The hot item for the point: the old one loses its highlight.
    void UpdateHotItem(CPoint client);
    // An item outside the rows that a view draws in its header; none here.
    virtual CMidiRect* HitHeaderItem(CPoint /*client*/, unsigned* /*pZone*/) const { return nullptr; }
    // The end of a separator drag: the header, the left column, a row or
    // the time scale takes the distance the mouse went.
    void FinishSeparatorDrag(CSize delta);
    void ClearHotItems();
    void ScrollContentTo(int x, int y);
    // In the piano roll's frame the pane beside this one takes its time
    // axis (left column, zoom and horizontal scroll).
    void SyncOtherPaneScale();
    // A zoom click at the point: both zooms times the factor, but a click
    // in the header keeps the vertical one and a click in the left column
    // the horizontal one.
    void ZoomClick(CPoint point, double dFactor);
    CScoreWindowDoc* GetMidiDocument() const;
    // Lets the document's views know (hint with no object).
    void UpdateDocumentViews(LPARAM lHint);
    void DrawPlayCursor(CDC* pDC);
    // Undo or redo of the document's last step, the score laid out again.
    void ReplayHistory(bool bRedo);
    void EnableHistoryCommand(CCmdUI* pCmdUI, bool bRedo);
    // A press on the hot item: when it is a note of an editable track, in
    // notated times and outside shuttle mode, the drag its hot zone chooses
    // begins on the first note of its tie chain. False when none began.
    bool BeginNoteDrag(CPoint point);
    // A move during a note drag: the velocity or pitch changes at once, a
    // time is snapped and outlined until the release. False when no note
    // is being dragged.
    bool TrackNoteDrag(CPoint point);
    // Applies the drag of a note, ends its step and rebuilds every view; an
    // unchanged note is marked instead.
    void FinishNoteDrag();
    // Ends any drag: capture and autoscroll released, outline gone.
    void EndDrag();
    // The pitch a dragged note takes at the client point; its own where the
    // view cannot tell.
    virtual int DragPitchAt(const CMidiNote* pNote, CPoint point) const;
    void RequestDragOutline(const CRect& outline, CSize delta);
    // The note that a drag of the note works on: the first of its tie chain.
    static CMidiNote* ChainHead(CMidiNote* pNote);
    // A drag of a note's top or bottom edge: the velocity follows the
    // vertical distance in units of the vertical zoom, within 0..127.
    void DragVelocity(CPoint point);
    // A drag of a note's body: the note takes the pitch under the point
    // and sounds it. False when the rebuilt view lost the note and the drag
    // ended.
    bool DragPitch(CPoint point);
    // Calls fn for every cell of the list that overlaps the visible time
    // range, and stops at the first one after it.
    template <typename Fn>
    void ForEachVisibleCell(const std::vector<std::unique_ptr<CMidiMeasureRect>>& cells, Fn fn) const
    {
        int sx, sy, W, H;
        GetVisibleRange(&sx, &sy, &W, &H);
        for (const auto& pCell : cells) {
            if (int(pCell->left * m_dHorzZoom) >= sx + W)
                break;
            if (int(pCell->right * m_dHorzZoom) >= sx)
                fn(*pCell);
        }
    }
    // Fills the range-marked part of a cell's measure over the pixel rows.
    void FillRangeMark(CDC* pDC, const CMidiMeasureRect& cell, int y, int nHeight) const;
    // Visible range in content pixels: the scroll position and client size.
    void GetVisibleRange(int* pX, int* pY, int* pW, int* pH) const;

    CMidiPart* m_pPart = nullptr;
    COLORREF m_crContentBackground = kContentBackground;
    double m_dHorzZoom = 0.175;
    double m_dVertZoom = 0.25;
    double m_dMinHorzZoom = 0.01;
    double m_dMaxHorzZoom = 400.0;
    double m_dMinVertZoom = 0.1;
    double m_dMaxVertZoom = 100.0;
    // The zooms and their limits above are pixels a tick at 120 ticks a
    // quarter; the first update makes them as many pixels a quarter at the
    // model's division.
    bool m_bZoomScaledToDivision = false;
    int m_nContentLength = 0;
    CSize m_sizeContent{0, 0};
    std::vector<std::vector<std::unique_ptr<CMidiMeasureRect>>> m_layout;
    CMidiRect* m_pHotItem = nullptr;
    CMidiRect* m_pPrevHotItem = nullptr;
    unsigned m_nHotZone = 0;
    bool m_bRubberBand = false;
    int m_nRowSeparator = -1;
    int m_nColumnSeparator = -1;
    bool m_bSeparatorDrag = false;
    bool m_bScrubbing = false; // a press in shuttle mode plays what the mouse passes
    CString m_strItemTip;
    bool m_bFirstMovePending = false;
    CPoint m_ptDragAnchor{0, 0};
    CPoint m_ptDragPoint{0, 0};
    bool m_bLeftColumnChanged = true;
    bool m_bHeaderChanged = true;
    bool m_bHorzZoomChanged = true;
    bool m_bVertZoomChanged = true;
    CFont m_fontRow;
    CFont m_fontHeader;
    int m_nRowFontHeight = 0;
    int m_nHeaderFontHeight = 0;
    CPen m_penPlayCursor;
    CPen m_penBeat;
    CPen m_penBar;
    CPen m_penFrame;
    CPen m_penEditCursor;
    int m_nPlayCursorTime = -1;
    CPoint m_ptLastMouse{0, 0};
    std::unordered_map<const CMidiTrackEvent*, CMidiRect*> m_itemsByEvent;
    bool m_bFollowsPlayback = false;
    // The drag in progress: a note's (with its event) or a view's own.
    bool m_bDragActive = false;
    CMidiNote* m_pDraggedNote = nullptr;
    CMidiTrackEvent* m_pDragEvent = nullptr;
    int m_nDragOperation = 0;
    int m_nDragStartPitch = 0;
    int m_nStartOfDragTime = 0;
    int m_nCurrentTime = 0;
    int m_nLimitTime = 0;
    CPoint m_ptGrabOffset{0, 0};
    bool m_bDragOutline = false;
    CRect m_rcDragOutline{0, 0, 0, 0};
    int m_nPartIndex = 0;
    bool m_bTargetsReplaced = false;
    // The view's part left the model; the next hint after it takes one again.
    bool m_bPartLeft = false;
};

} // namespace qv
