// Splitter windows: a CSplitterWnd divides a document frame into panes, each
// holding a view made from a class record. Its widget is a vertical
// QVQtSplitter in the layout of the frame's sub-window content, so the panes
// stack from top to bottom and Qt's handles move the divider.
//
// The object keeps the Win32-shaped bookkeeping of rows and columns, hit
// testing and tracking, and the operations to split, delete, activate and
// scroll panes together. Layout, drawing, tracker inversion, the split cursor
// and the end of tracking are hooks that do nothing here: the program's
// splitters supply what they need. No event filter is installed, so the
// handlers run only for messages dispatched through WindowProc.
//
// Pane (row, column) has the control id 0xE900 + row * 16 + column; the
// horizontal scroll bar of column c has 0xEA00 + c, the vertical scroll bar of
// row r 0xEA10 + r. GUI thread only.
#pragma once

#include "Mac/MacMFC/Frames/FrameWnd.h"

#include <functional>
#include <memory>

namespace qv {

class CDC;
class CView;
struct CCreateContext;
struct CRuntimeClass;

// Splitter style: rows and columns may be split and joined by the user.
inline constexpr DWORD SPLS_DYNAMIC_SPLIT = 0x0001;

// Ids of the splitter's scroll bars.
inline constexpr UINT AFX_IDW_HSCROLL_FIRST = 0xEA00;
inline constexpr UINT AFX_IDW_VSCROLL_FIRST = 0xEA10;

inline constexpr UINT WM_SETTINGCHANGE = 0x001A;

class CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)
public:
    // Sizes of one row or column.
    struct CRowColInfo {
        int nMinSize;
        int nIdealSize;
        int nCurSize; // -1 until a subclass's layout sets it
    };

    // Hit codes: what lies under a point, and what a tracking operation moves.
    enum HitCode : int {
        noHit = 0,
        vSplitterBox = 1,            // the box that splits a row off
        hSplitterBox = 2,            // the box that splits a column off
        bothSplitterBox = 3,
        vSplitterBar1 = 101,         // + r: the bar below row r (r up to 14)
        hSplitterBar1 = 201,         // + c: the bar right of column c
        splitterIntersection1 = 301, // + r * 15 + c: where those two bars cross
        splitterIntersectionLast = 525,
    };

    CSplitterWnd();
    // Frees the records after removing the panes still present.
    ~CSplitterWnd() override;

    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    static int IdFromRowCol(int row, int col) { return int(AFX_IDW_PANE_FIRST) + row * 16 + col; }
    // The pane's window, or null.
    CWnd* GetPane(int row, int col) const;
    // Leaves cyCur and cyMin as they were for a row outside the records.
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    // The height of the first pane of the Qt splitter; 0 without panes.
    int GetFirstPaneSize() const;
    // Destroys every pane; views delete themselves and leave their documents.
    void DestroyAllPanes();

    // ---------------------------------------------------------- virtual operations
    // Two rows, one column and both panes at once, of the context's view
    // class; the first pane starts with no space. maxRows must be 2 to 16 and
    // maxCols 1 to 16.
    virtual BOOL Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
                        DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | SPLS_DYNAMIC_SPLIT,
                        UINT nID = AFX_IDW_PANE_FIRST);
    // rows by cols panes (1 to 16 each), which the caller creates with CreateView.
    virtual BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                              UINT nID = AFX_IDW_PANE_FIRST);
    // Without a context the new view joins the active pane's document and gets
    // its initial update here.
    virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);
    // Sets m_bHasHScroll and m_bHasVScroll from the window style.
    virtual void SetScrollStyle(DWORD dwStyle) = 0;
    virtual void RecalcLayout();
    virtual void OnDrawSplitter(CDC* pDC, int nType, const CRect& rect);
    virtual void OnInvertTracker(const CRect& rect);
    // FALSE: the splitter makes no scroll bars of its own.
    virtual BOOL CreateScrollBarCtrl(DWORD dwStyle, UINT nID);
    virtual void DeleteView(int row, int col);
    // Moves the divider of the Qt splitter; no row is created. TRUE.
    virtual BOOL SplitRow(int cyBefore);
    virtual BOOL SplitColumn(int cxBefore);
    // The last remaining row or column is not deleted.
    virtual void DeleteRow(int rowDelete);
    virtual void DeleteColumn(int colDelete);
    // The frame's active view, else the focus window, when it is a pane of
    // this splitter. Without either, null with *pRow and *pCol untouched;
    // for a window that is no pane, null with them set to -1.
    virtual CWnd* GetActivePane(int* pRow = nullptr, int* pCol = nullptr);
    virtual void SetActivePane(int row, int col, CWnd* pWnd = nullptr);
    virtual BOOL CanActivateNext(BOOL bPrev = FALSE);
    virtual void ActivateNext(BOOL bPrev = FALSE);
    virtual BOOL DoKeyboardSplit();
    // Scrolls the view and, with it, the other panes of its row (vertically)
    // and of its column (horizontally). FALSE for a view that is no pane.
    virtual BOOL DoScroll(CView* pViewFrom, UINT nScrollCode, BOOL bDoScroll = TRUE);
    virtual BOOL DoScrollBy(CView* pViewFrom, CSize sizeScroll, BOOL bDoScroll = TRUE);
    virtual int HitTest(CPoint pt) const;
    // Leaves the rectangle as it was.
    virtual void GetInsideRect(CRect& rect) const;
    virtual void GetHitRect(int ht, CRect& rect);
    virtual void TrackRowSize(int y, int row);
    virtual void TrackColumnSize(int x, int col);
    virtual void DrawAllSplitBars(CDC* pDC, int cxInside, int cyInside);
    virtual void SetSplitCursor(int ht);
    virtual void StartTracking(int ht);
    virtual void StopTracking(BOOL bAccept);
    virtual void OnSysCommand(UINT nID, LPARAM lParam);
    virtual void OnDisplayChange();
    virtual void CollapseFirstPane();
    // The first pane gets pos / the client height of the splitter's length,
    // at most 95 percent.
    virtual void SetSplitPosition(int pos);

    // ---------------------------------------------------------- CWnd overrides
    using CWnd::Create;
    using CWnd::OnDisplayChange;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnCancelMode() override;
    void OnPaint() override;
    void OnSize(UINT nType, int cx, int cy) override;
    BOOL OnNcCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;

    // ---------------------------------------------------------- state
    CRuntimeClass* m_pDynamicViewClass = nullptr; // view class of panes made by splitting
    int m_nMaxRows = 0;
    int m_nMaxCols = 0;
    int m_cxSplitter = 7; // size of a splitter bar
    int m_cySplitter = 7;
    int m_cxBorderShare = 0; // space on either side of a bar
    int m_cyBorderShare = 0;
    int m_cxSplitterGap = 7; // space between panes
    int m_cySplitterGap = 7;
    int m_cxBorder = 2; // border inside the client area
    int m_cyBorder = 2;
    int m_nRows = 0;
    int m_nCols = 0;
    BOOL m_bHasHScroll = FALSE;
    BOOL m_bHasVScroll = FALSE;
    std::unique_ptr<CRowColInfo[]> m_pColInfo; // m_nMaxCols records
    std::unique_ptr<CRowColInfo[]> m_pRowInfo; // m_nMaxRows records
    BOOL m_bTracking = FALSE;
    BOOL m_bTracking2 = FALSE; // the second tracker of an intersection is in use
    CPoint m_ptTrackOffset{0, 0};
    CRect m_rectLimit{0, 0, 0, 0};
    CRect m_rectTracker{0, 0, 0, 0};
    CRect m_rectTracker2{0, 0, 0, 0};
    int m_htTrack = noHit;

protected:
    DECLARE_MESSAGE_MAP()

    // What Create and CreateStatic share: the Qt splitter in the frame's
    // sub-window, the records and the scroll style.
    BOOL CreateCommon(CWnd* pParentWnd, SIZE sizeMin, DWORD dwStyle, UINT nID);
    // Whether pWnd is a pane of this splitter: a child window with a pane id.
    // *pRow and *pCol (when given) get its position, or -1 when it is none.
    BOOL IsChildPane(const CWnd* pWnd, int* pRow, int* pCol) const;

private:
    enum class ScrollShare { all, vertical, horizontal };

    // The client rectangle less the borders.
    CRect GetBorderedClientRect() const;
    BOOL IsDynamicSplit() const;
    // Undoes a creation that failed half-way: panes, widget and the entry in
    // the parent's children go.
    void AbandonCreation();
    // Runs fnScroll on pViewFrom (share all), then on the other panes of its
    // row (vertical share) and of its column (horizontal share). A scroll bar
    // the panes share is put back where it was before each of them scrolls.
    BOOL ScrollTogether(CView* pViewFrom, const std::function<BOOL(CView*, ScrollShare)>& fnScroll);
};

} // namespace qv
