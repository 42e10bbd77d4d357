// CSelectionTracker: the rectangle the image editor's tools drag out and
// move, in view coordinates: a selection with four edges and four corners
// to pull, a line from its top-left to its bottom-right corner (line and
// deskew tools), and the drag that holds the mouse meanwhile.
#pragma once

#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

namespace qv {

class CDC;
class CWnd;

// What a drag moves; Track sets the named sides to the point.
enum TrackerMode : int {
    kTrackNone = 0,
    kTrackMove = 1,
    kTrackLeft = 2,
    kTrackRight = 3,
    kTrackTop = 4,
    kTrackBottom = 5,
    kTrackTopLeft = 6,
    kTrackBottomRight = 7,
    kTrackTopRight = 8,
    kTrackBottomLeft = 9,
    kTrackBottomRightNew = 10,
    kTrackRubberBand = 11,
};

class CSelectionTracker {
public:
    // While dragging, the drag's mode; otherwise what the point would grab:
    // nothing (0) for an empty rectangle or a point more than 4 pixels
    // outside it, the inside (1) for a point more than 4 pixels inside, else
    // the edge or corner near it.
    int HitTest(CPoint pt) const;
    // Begins a drag at the point with the mouse captured for the window;
    // mode 0 starts a new rectangle dragged by its bottom-right corner.
    // Returns the mode.
    int StartTrack(CPoint pt, CWnd* pWnd, int nMode, int nValue);
    void Track(CPoint pt);
    // Ends the drag and frees the mouse. With bNormalize the rectangle is
    // normalised, and an empty one shrinks to its top-left point (FALSE).
    BOOL EndTrack(BOOL bNormalize);
    BOOL IsTracking() const { return m_nDragMode != kTrackNone; }
    int GetDragMode() const { return m_nDragMode; }
    CRect GetNormalizedRect() const;

    // The outline, drawn by inverting what lies under it. With a clip
    // rectangle only the sides that lie on its sides are drawn.
    void Draw(CDC* pDC, LPCRECT lpClip, BOOL bFlag) const;
    // A line from the rectangle's top-left to its bottom-right corner; a
    // raster operation of R2_NOT or R2_NOTXORPEN inverts what lies under it
    // instead of painting the colour.
    void DrawLine(CDC* pDC, int nWidth, COLORREF crColor, int nRop) const;

    CRect m_rect{0, 0, 0, 0};
    CPoint m_ptAnchor{0, 0};
    int m_nDragMode = kTrackNone;
    int m_nValue = 0;
};

} // namespace qv
