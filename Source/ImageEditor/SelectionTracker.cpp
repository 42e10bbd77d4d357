/*
 * Lets the mouse draw, move and stretch one rectangle, and shows it by inverting the pixels under
 * its outline. HitTest turns a point into a drag mode, StartTrack stores that mode and the anchor
 * point, Track changes the rectangle for each new point, and EndTrack closes the drag. The edges
 * may cross during a drag, so code that needs an ordered rectangle works on a normalised copy.
 * Drawing the same outline twice restores the picture, so the old one must be drawn again before
 * the rectangle changes.
 */
#include "ImageEditor/SelectionTracker.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObjects.h"
#include "Mac/MacMFC/Windows/Wnd.h"

#include <QtGui/QPainter>

#include <optional>

namespace qv {

namespace {

constexpr int kTrackerHandleSlack = 4;
constexpr int kTrackerRopNotXorPen = 10; // R2_NOTXORPEN

// Draws with the painter invertingPainter what lies under the strokes, without
// smoothing (an inverted half-covered pixel would not come back on redraw).
class TrackerInvertingPainter {
public:
    explicit TrackerInvertingPainter(CDC* pDC) : m_pPainter(pDC != nullptr ? pDC->m_hDC : nullptr)
    {
        if (m_pPainter == nullptr)
            return;
        m_pPainter->save();
        m_pPainter->setRenderHint(QPainter::Antialiasing, false);
        m_pPainter->setCompositionMode(QPainter::RasterOp_NotDestination);
    }
    ~TrackerInvertingPainter()
    {
        if (m_pPainter != nullptr)
            m_pPainter->restore();
    }
    // A copy would call restore a second time for a single save.
    TrackerInvertingPainter(const TrackerInvertingPainter&) = delete;
    TrackerInvertingPainter& operator=(const TrackerInvertingPainter&) = delete;

private:
    QPainter* m_pPainter;
};

} // namespace

int CSelectionTracker::HitTest(CPoint pt) const
{
    // During a drag the mode stays fixed, wherever the pointer goes.
    if (m_nDragMode != kTrackNone)
        return m_nDragMode;
    CRect outer(m_rect);
    outer.NormalizeRect();
    if (outer.IsRectEmpty())
        return kTrackNone;
    outer.InflateRect(kTrackerHandleSlack, kTrackerHandleSlack);
    if (!outer.PtInRect(pt))
        return kTrackNone;
    CRect r(m_rect);
    r.NormalizeRect();
    // For a rectangle from 100 to 200 both ways the inside is 104 to 196: (150, 150) moves it,
    // (98, 150) takes the left edge and (98, 98) the top-left corner. A rectangle narrower than 8
    // pixels turns inside out here, so no point moves it and each hit falls on a left or right
    // handle.
    r.DeflateRect(kTrackerHandleSlack, kTrackerHandleSlack);
    if (r.PtInRect(pt))
        return kTrackMove;
    if (pt.x < r.right && pt.x > r.left)
        return pt.y >= r.bottom ? kTrackBottom : kTrackTop;
    if (pt.x <= r.left)
        return pt.y >= r.bottom ? kTrackBottomLeft : pt.y < r.top ? kTrackTopLeft : kTrackLeft;
    return pt.y >= r.bottom ? kTrackBottomRight : pt.y < r.top ? kTrackTopRight : kTrackRight;
}

int CSelectionTracker::StartTrack(CPoint pt, CWnd* pWnd, int nMode, int nValue)
{
    if (nMode == kTrackNone) {
        m_rect.SetRect(pt, pt);
        // A new rectangle starts as a point and grows by its bottom-right corner. The caller gets
        // this mode back instead of kTrackNone.
        nMode = kTrackBottomRight;
    } else if (nMode > kTrackBottomLeft) {
        m_rect.SetRect(pt, pt);
    }
    m_nDragMode = nMode;
    if (pWnd != nullptr)
        pWnd->SetCapture();
    m_nValue = nValue;
    m_ptAnchor = pt;
    return nMode;
}

void CSelectionTracker::Track(CPoint pt)
{
    switch (m_nDragMode) {
    case kTrackNone:
        return;
    case kTrackMove:
        m_rect.OffsetRect(pt.x - m_ptAnchor.x, pt.y - m_ptAnchor.y);
        break;
    case kTrackLeft:
        // An edge jumps to the pointer itself, so a grab a few pixels beside it shifts it by that
        // much at once.
        m_rect.left = pt.x;
        break;
    case kTrackRight:
        m_rect.right = pt.x;
        break;
    case kTrackTop:
        m_rect.top = pt.y;
        break;
    case kTrackBottom:
        m_rect.bottom = pt.y;
        break;
    case kTrackTopLeft:
        m_rect.left = pt.x;
        m_rect.top = pt.y;
        break;
    case kTrackTopRight:
        m_rect.right = pt.x;
        m_rect.top = pt.y;
        break;
    case kTrackBottomLeft:
        m_rect.left = pt.x;
        m_rect.bottom = pt.y;
        break;
    case kTrackRubberBand:
        m_rect.SetRect(m_ptAnchor, pt);
        break;
    default: // the bottom-right corner, of a new rectangle too
        m_rect.right = pt.x;
        m_rect.bottom = pt.y;
        break;
    }
    // A move adds only the distance since the last call: from an anchor at 50, points at 53 and 57
    // shift the rectangle by 3 and then 4.
    m_ptAnchor = pt;
}

BOOL CSelectionTracker::EndTrack(BOOL bNormalize)
{
    m_nDragMode = kTrackNone;
    ReleaseCapture();
    // Without normalising, the corners keep the order in which they were dragged, which DrawLine
    // needs for the direction of its line.
    if (!bNormalize)
        return TRUE;
    m_rect.NormalizeRect();
    if (m_rect.IsRectEmpty()) {
        // A rectangle with no width or no height shrinks to its top-left point, so a click without
        // a drag leaves no thin remainder, and FALSE reports it.
        m_rect.SetRect(m_rect.TopLeft(), m_rect.TopLeft());
        return FALSE;
    }
    return TRUE;
}

CRect CSelectionTracker::GetNormalizedRect() const
{
    CRect rect(m_rect);
    rect.NormalizeRect();
    return rect;
}

void CSelectionTracker::Draw(CDC* pDC, LPCRECT lpClip, BOOL) const
{
    // A rectangle dragged up or leftwards is drawn as well.
    if (pDC == nullptr || GetNormalizedRect().IsRectEmpty())
        return;
    const TrackerInvertingPainter invertingPainter(pDC);
    CPen pen(PS_SOLID, 1, 0);
    CPen* pOldPen = pDC->SelectObject(&pen);
    const CRect r(m_rect);
    // Each side: its ends, and whether a clip rectangle lets it be drawn.
    struct Side {
        CPoint from;
        CPoint to;
        bool bShown;
    };
    // An edge must equal the clip's edge, not just lie inside it. A rectangle from 10 to 90
    // across, clipped to 40 to 90, loses its left side and keeps its right one.
    const Side sides[] = {
        {CPoint(r.left, r.top), CPoint(r.right, r.top), lpClip == nullptr || lpClip->top == r.top},
        {CPoint(r.right, r.top), CPoint(r.right, r.bottom), lpClip == nullptr || lpClip->right == r.right},
        {CPoint(r.right, r.bottom), CPoint(r.left, r.bottom), lpClip == nullptr || lpClip->bottom == r.bottom},
        {CPoint(r.left, r.bottom), CPoint(r.left, r.top), lpClip == nullptr || lpClip->left == r.left},
    };
    for (const Side& side : sides) {
        if (!side.bShown)
            continue;
        pDC->MoveTo(side.from);
        pDC->LineTo(side.to);
    }
    // The old pen goes back before the local one is destroyed, as a pen must not be deleted while
    // selected.
    pDC->SelectObject(pOldPen);
}

void CSelectionTracker::DrawLine(CDC* pDC, int nWidth, COLORREF crColor, int nRop) const
{
    if (pDC == nullptr)
        return;
    // This lives until the function ends, so the inverting mode covers the stroke below. It stays
    // empty for other modes, and the line is then drawn in crColor.
    std::optional<TrackerInvertingPainter> invertingPainter;
    // Not-xor with a black pen inverts; with another colour the colour shows.
    if (nRop == R2_NOT || (nRop == kTrackerRopNotXorPen && crColor == 0))
        invertingPainter.emplace(pDC);
    CPen pen(PS_SOLID, nWidth, crColor);
    CPen* pOldPen = pDC->SelectObject(&pen);
    // The corners are used as they stand, since normalising would make each line fall to the
    // right.
    pDC->MoveTo(m_rect.left, m_rect.top);
    pDC->LineTo(m_rect.right, m_rect.bottom);
    pDC->SelectObject(pOldPen);
}

} // namespace qv
