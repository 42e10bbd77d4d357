// A ruler of the score view: a 20-pixel strip along the top (horizontal)
// or the left edge (vertical) with a scale in centimetres, inches or
// pixels from the current page's origin, a white band over the page's
// extent, and markers for margins and for the places of systems and
// staves, which the user drags to change them. The view owns two rulers,
// paints them after the score and hands them the presses that fall on
// them; the editing context fills the markers and applies a finished drag.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <vector>

namespace qv {

class CDC;
class IScoreEditView;

struct RulerMarker {
    // 1: in the half along the ruler's outer edge (top half of the
    // horizontal ruler, left half of the vertical one); 0: the inner half.
    BYTE outerHalf = 0;
    // Drawn as a plain tick (vertical ruler only).
    BYTE plain = 0;
    COLORREF light = 0x00FF00; // bevel of the first edges
    COLORREF dark = 0x008000;  // bevel of the others
    COLORREF fill = 0x00C400;
    // Given by the editing context; several markers may share one.
    int id = 0;
    // Layout units from the page origin, never below 0.
    int position = 0;
};

class CRuler {
public:
    static constexpr int kSize = 20;

    explicit CRuler(bool bVertical);
    ~CRuler();
    CRuler(const CRuler&) = delete;
    CRuler& operator=(const CRuler&) = delete;

    void SetView(IScoreEditView* pView) { m_pView = pView; }
    bool IsVertical() const { return m_bVertical; }
    std::vector<RulerMarker>& GetMarkers() { return m_markers; }
    const std::vector<RulerMarker>& GetMarkers() const { return m_markers; }
    int GetDragId() const { return m_nDragId; }

    // Appends a marker with the default colours; a negative position is
    // stored as 0.
    void AddMarker(int nPosition, int nId, bool bOuterHalf, bool bPlain);
    void AddColoredMarker(int nPosition, int nId, bool bOuterHalf, bool bPlain, COLORREF fill, COLORREF dark,
                          COLORREF light);

    // Paints the whole ruler at the top (left) of the view's client area.
    void Paint(CDC* pDC);
    // Labels and ticks along the ruler from start for length pixels; the
    // origin is the page origin on the ruler, step the pixels of one unit.
    void PaintHorizontalScale(CDC* pDC, int nStart, double dOrigin, int nLength, double dStep);
    void PaintVerticalScale(CDC* pDC, int nStart, double dOrigin, int nLength, double dStep);

    // A press at a client point of the view: the last marker in the pressed
    // half within five pixels becomes the dragged one; whether one did.
    bool OnLButtonDown(int x, int y, UINT nFlags);
    // The dragged markers follow the pointer (client pixels along the ruler).
    void OnMouseMove(int nCoordinate);
    // Ends the drag; the view is told the id and the position when some
    // marker was dragged.
    void OnLButtonUp();

private:
    // What the painting and the drag read of the view: the scroll
    // position, the page origin (pixels of the desk), the page's length in
    // layout units along the ruler, the zoom (pixels per 100 layout units)
    // and the client length along the ruler.
    struct Geometry {
        int nScroll = 0;
        int nOrigin = 0;
        int nDocLength = 0;
        double dZoom = 1.0;
        int nClientLength = 0;
    };
    Geometry ReadGeometry() const;
    void PaintMarker(CDC* pDC, const RulerMarker& marker, int p);
    void PaintScale(CDC* pDC, int nStart, double dOrigin, int nLength, double dStep);

    IScoreEditView* m_pView = nullptr;
    std::vector<RulerMarker> m_markers;
    bool m_bVertical;
    int m_nDragId = 0;
};

} // namespace qv
