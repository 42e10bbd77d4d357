// The rectangles that the graphic MIDI views draw and hit-test instead of
// the events themselves: a CMidiMeasureRect per measure cell of a view's
// layout owns one CMidiRect per drawable event piece, in model units
// relative to the cell (x in ticks from the cell's start, y in the view's
// row units). A note tied across bar lines is a chain of pieces, one per
// cell, linked both ways so that it is outlined and highlighted as one.
#pragma once

#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <memory>
#include <vector>

namespace qv {

class CDC;
class CMidiMeasure;
class CMidiMeasureRect;
class CMidiTrackEvent;
class CMidiViewBase;

class CMidiRect : public CRect {
public:
    static constexpr COLORREF kDefaultFill = 0x0000FF;
    static constexpr COLORREF kDefaultHighlight = 0x00FF00;
    static constexpr COLORREF kDefaultOutline = 0x0000FF;

    explicit CMidiRect(CMidiTrackEvent* pObject);
    // Leaves its chain: the neighbours lose their links to it.
    virtual ~CMidiRect();
    CMidiRect(const CMidiRect&) = delete;
    CMidiRect& operator=(const CMidiRect&) = delete;

    // Fills the scaled rectangle (the right edge one pixel in unless a next
    // piece follows) and outlines it when asked or range-marked; the edges
    // shared with the previous or next piece are left open.
    virtual void Draw(CDC* pDC, double dScaleX, double dScaleY, BOOL bOutline);
    // Whether the point (view pixels relative to the cell's origin) is on
    // the item, edges included.
    virtual bool Contains(int x, int y, double dScaleX, double dScaleY) const;

    CMidiTrackEvent* GetObject() const { return m_pObject; }
    CMidiMeasureRect* GetOwner() const { return m_pOwner; }
    CMidiRect* GetPrevPiece() const { return m_pPrev; }
    CMidiRect* GetNextPiece() const { return m_pNext; }
    // Links this piece after the previous one (a piece the previous one had
    // after it loses its link back).
    void LinkAfter(CMidiRect* pPrevious);
    int GetHighlightCount() const { return m_nHighlight; }
    // The colour a paint fills with: the highlight colour while highlighted
    // or while the object is selected.
    COLORREF GetPaintColor() const;

    // The union of every piece of the chain, each moved by its own cell's
    // origin (model units of the layout).
    CRect GetChainBounds() const;
    // +1 (on) or -1 (off) to every piece of the rectangle's chain, never
    // below 0.
    static void ChangeHighlight(CMidiRect* pRect, bool bOn);

    COLORREF m_crFill = kDefaultFill;
    COLORREF m_crHighlight = kDefaultHighlight;
    COLORREF m_crOutline = kDefaultOutline;

protected:
    // The rectangle in pixels relative to the cell.
    CRect Scaled(double dScaleX, double dScaleY) const;
    bool IsRangeMarkedObject() const;

private:
    friend class CMidiMeasureRect;
    CMidiTrackEvent* m_pObject;
    CMidiMeasureRect* m_pOwner = nullptr;
    CMidiRect* m_pPrev = nullptr;
    CMidiRect* m_pNext = nullptr;
    int m_nHighlight = 0;
};

// A program change, drawn as a triangle pointing down with its tip at the
// event's time; only its left coordinate (the time) and its height count.
class CMidiPChRect : public CMidiRect {
public:
    using CMidiRect::CMidiRect;
    void Draw(CDC* pDC, double dScaleX, double dScaleY, BOOL bOutline) override;
    // Inside the triangle: within half its height of the tip's x, and above
    // the slanted edges.
    bool Contains(int x, int y, double dScaleX, double dScaleY) const override;
    // The triangle's bounding box in view pixels of the layout.
    CRect GetViewBounds(double dScaleX, double dScaleY) const;
};

class CMidiMeasureRect : public CRect {
public:
    CMidiMeasureRect(CMidiMeasure* pMeasure, CMidiViewBase* pView);
    // Clears the items.
    virtual ~CMidiMeasureRect();
    CMidiMeasureRect(const CMidiMeasureRect&) = delete;
    CMidiMeasureRect& operator=(const CMidiMeasureRect&) = delete;

    CMidiMeasure* GetMeasure() const { return m_pMeasure; }
    CMidiViewBase* GetView() const { return m_pView; }
    const std::vector<std::unique_ptr<CMidiRect>>& GetItems() const { return m_items; }
    // Takes the item over: it is owned by this cell and found from its
    // event through the view from now on.
    CMidiRect* AddRect(std::unique_ptr<CMidiRect> pRect);
    // Every item leaves its event's entry in the view and is destroyed.
    void Clear();
    // The first item in list order under the point (view pixels relative to
    // the layout origin), else null.
    CMidiRect* HitTest(int x, int y, double dScaleX, double dScaleY) const;
    // The cell's origin in pixels.
    CPoint ScaledOrigin(double dScaleX, double dScaleY) const;
    // Draws the items at the cell's scaled origin.
    virtual void Draw(CDC* pDC, double dScaleX, double dScaleY);

    BOOL m_bOutline = FALSE;

private:
    CMidiMeasure* m_pMeasure;
    CMidiViewBase* m_pView;
    std::vector<std::unique_ptr<CMidiRect>> m_items;
};

} // namespace qv
