// The scrolling view of the score and MIDI views, and its zooming form.
// It takes the library scroll view's window (a scroll area) but keeps
// scroll arithmetic of its own.
//
// CScrView keeps its scroll arithmetic in pixels while its scroll bars count
// in scroll units: a bar never counts beyond 32760 units, so a large extent
// scrolls by a step of several pixels per unit. It reserves ruler margins at
// the top and left of the client area and turns the wheel into line
// scrolling, or with Ctrl into zooming.
//
// CScrollZoomView adds the zoom factor (device pixels per 100 document
// units) with fixed limits, zooming by the fourth root of two, to a
// rectangle, to a page width or height, or to a percentage, and the zoom
// commands with their check marks and enabled states. GUI thread only.
#pragma once

#include "Ids/CommandIds.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Document/ScrollView.h"

namespace qv {

class CCmdUI;
class CSelectionRect;

// Ids of a pane view's own scroll bars.
inline constexpr UINT kScrViewHScrollId = 0xEA00;
inline constexpr UINT kScrViewVScrollId = 0xEA10;
// The largest range a scroll bar counts in units.
inline constexpr int kScrViewMaxUnits = 32760;

class CScrView : public CScrollView {
    DECLARE_DYNCREATE(CScrView)
public:
    CScrView();
    ~CScrView() override;

    // ---------------------------------------------------------- scroll operations
    // The scroll position in pixels: the control's position times the step.
    virtual int GetScrollPos(int nBar) const;
    virtual int GetScrollLimit(int nBar) const;
    // The control's range with both ends in pixels.
    virtual void GetScrollRange(int nBar, int* pMin, int* pMax) const;
    // Code of one axis (Win32 scroll codes) and a pixel position.
    virtual BOOL ScrollHorz(UINT nCode, int nPixel);
    virtual BOOL ScrollVert(UINT nCode, int nPixel);

    CPoint GetScrollPosition() const;
    void ScrollToPosition(CPoint point);
    // Total and line size in pixels; the steps follow from the range the
    // total leaves beside the usable client area.
    void SetScrollSizes(CSize sizeTotal, CSize sizeLine);
    // As-needed or always-off policy for a bar (1 vertical, else horizontal).
    void SetScrollBarVisible(int nBar, bool bVisible);

    int GetStepX() const { return m_nStepX; }
    int GetStepY() const { return m_nStepY; }
    CSize GetRange() const { return m_sizeRange; }
    CSize GetRangeUnits() const { return m_sizeRangeUnits; }
    CSize GetLineSize() const { return m_sizeLine; }
    CSize GetPageSize() const { return m_sizePage; }
    int GetRulerTop() const { return m_nRulerTop; }
    int GetRulerLeft() const { return m_nRulerLeft; }

    // ---------------------------------------------------------- overrides
    CScrollBar* GetScrollBarCtrl(int nBar) const override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    // Low byte the horizontal code, high byte the vertical one, 0xFF none;
    // the position in scroll units.
    BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE) override;
    BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE) override;
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    void OnDraw(CDC* pDC) override;

    // Zooming is the zoom view's; the scrolling view has none.
    virtual void ZoomIn() {}
    virtual void ZoomOut() {}
    // The Ctrl wheel's step in or out, the pointer at the client point.
    virtual void ZoomByWheel(bool bIn, CPoint /*pointer*/)
    {
        if (bIn)
            ZoomIn();
        else
            ZoomOut();
    }

    CSize m_sizeRange{0, 0};
    CSize m_sizeTotal{0, 0};
    CSize m_sizePage{0, 0};
    CSize m_sizeLine{0, 0};
    CSize m_sizeRangeUnits{0, 0};
    CPoint m_ptMouse{0, 0};
    int m_nRulerTop = 0;
    int m_nRulerLeft = 0;
    int m_nStepX = 1;
    int m_nStepY = 1;
    CScrollBar m_wndHScroll;
    CScrollBar m_wndVScroll;

private:
    // Whether an axis scrolls: it has a bar control.
    bool HasAxis(int nBar) const;
};

class CScrollZoomView : public CScrView {
    DECLARE_DYNAMIC(CScrollZoomView)
public:
    static constexpr double kMinZoom = 0.2160763888888889;
    static constexpr double kMaxZoom = 14.11111111111111;
    static constexpr double kZoomStep = 1.189207115002721; // the fourth root of two

    CScrollZoomView();
    ~CScrollZoomView() override;

    // Property 49 (the measured calibration line) in page units of
    // property 48 turned into a percentage factor; 0 for an unknown unit.
    static double GetZoomCalibration();
    double GetZoom() const { return m_dZoom; }
    double GetZoomPercent() const { return GetZoomCalibration() * m_dZoom; }
    // The percentage shown to the user: rounded up.
    int GetZoomPercentRoundedUp() const;
    // The document's centre of the visible area; without the rulers when asked.
    CPoint GetVisibleCentre(bool bWithoutRulers) const;

    // A step in or out about the centre of the visible area (the menus'
    // and keys' zoom), or about the pointer (the Ctrl wheel): the point of
    // the document there stays where it is on the screen.
    void ZoomIn() override;
    void ZoomOut() override;
    void ZoomByWheel(bool bIn, CPoint pointer) override;
    // The zoom (clamped), the document point at the client point staying
    // at that point as far as the scroll range allows; with bCentre the
    // point is the middle of the visible area, which the scroll bars'
    // coming or going moves.
    void ZoomKeeping(double dZoom, CPoint client, bool bCentre = false);
    // The client point at the middle of the area the rulers leave.
    CPoint VisibleCentreClient() const;
    virtual CSize GetDocSize();
    virtual CPoint GetDocOrigin(int bPixels);
    // Clamped to the limits.
    virtual void SetZoom(double dZoom);
    // Mode 1 puts the top of the extent at the top of the window, 0 centres.
    virtual void SetZoomAt(double dZoom, CPoint centre, int nMode, BOOL bSync);
    // Mode 2 puts the point at the top-left corner, else in the centre.
    virtual void ScrollToPoint(CPoint point, int nMode, BOOL bSync);
    virtual void ZoomToRect(CSelectionRect* pRect, int nMode);
    virtual void ZoomAround(CPoint point, double dFactor);
    virtual void OnZoomCommand(UINT nID);
    virtual void OnUpdateZoomCommand(CCmdUI* pCmdUI);

    // The percentage of a zoom command (0 for the fit commands).
    static int ZoomCommandPercent(UINT nID);
    // Whether a zoom command is enabled at the calibration.
    static bool IsZoomCommandEnabled(UINT nID, double dCalibration);

    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;

    double m_dZoom = 1.0;

private:
    void ZoomToCorners(CPoint start, CPoint end, int nMode);
};

} // namespace qv
