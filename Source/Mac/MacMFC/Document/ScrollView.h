// Scrolling views and form views: the view's window is a scroll area in its frame, whose
// scroll bars are the frame's scroll-bar controls. The view keeps its total,
// page and line sizes in pixels (mapping modes do not change drawing), moves
// the bars on scroll requests and the wheel, and leaves the drawing offset to
// its OnDraw (GetDeviceScrollPosition). GUI thread only.
#pragma once

#include "Mac/MacMFC/Document/View.h"

namespace qv {

class QVQtScrollArea;

// Scale the drawing to the window instead of scrolling.
inline constexpr int MM_SCALETOFIT = -1;

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    CScrollView();
    ~CScrollView() override;

    static const CSize sizeDefault;

    // Zero page sizes become a tenth of the total, zero line sizes a tenth
    // of the page; negative heights count as positive.
    void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                        const SIZE& sizeLine = sizeDefault);
    CSize GetTotalSize() const { return m_totalLog; }
    // (0, 0) when scaling to fit; else the bars' positions, made negative by
    // the centring offset on an axis where the drawing is smaller than the window.
    CPoint GetDeviceScrollPosition() const;
    // Moves the bars; the window's contents are repainted by the caller.
    void ScrollToDevicePosition(POINT ptDev);
    // Shows, hides and sizes the bars for the total size and the window size.
    void UpdateBars();
    // One wheel event scrolls two lines, whatever its size. TRUE.
    BOOL DoMouseWheel(UINT fFlags, short zDelta, CPoint point);
    virtual CSize GetWheelScrollDistance(CSize sizeDistance, BOOL bHorz, BOOL bVert);

    QVQtScrollArea* GetScrollArea() const;

    // ---------------------------------------------------------- overrides
    void SetCursor(CCursor* pCursor) override;
    void DoInvalidate() override;
    void DoInvalidateRect(LPCRECT lpRect) override;
    // The viewport of the scroll area.
    void GetClientRect(LPRECT lpRect) const override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    // No middle-button panning.
    void OnMButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE) override;
    BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE) override;
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;

    int m_nMapMode = 0;
    CSize m_totalLog{0, 0};
    CSize m_totalDev{0, 0};
    CSize m_pageDev{0, 0};
    CSize m_lineDev{0, 0};
    BOOL m_bCenter = FALSE;
    BOOL m_bInsideUpdate = FALSE;

protected:
    DECLARE_MESSAGE_MAP()
};

// A scrolling view whose contents are child controls that its subclass
// makes; no dialog template is loaded. It remembers which of its controls had
// the focus when it lost activation.
class CFormView : public CScrollView {
    DECLARE_DYNAMIC(CFormView)
public:
    explicit CFormView(UINT nIDTemplate);
    ~CFormView() override;

    // A style of 0 means child, visible and bordered. The scroll sizes are
    // the rectangle's size. FALSE only when PreCreateWindow refuses.
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnSetFocus(CWnd* pOldWnd) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnInitialUpdate() override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd) override;

    UINT m_lpszTemplateName;                    // the form's template id
    CCreateContext* m_pCreateContext = nullptr; // set only while Create runs
    QWidget* m_hWndFocus = nullptr;             // the child control that last had the focus

protected:
    DECLARE_MESSAGE_MAP()

private:
    // Records the focused widget when it is a child of the view's widget.
    bool RememberFocusedChild();
};

} // namespace qv
