/*
 * Draws and hit-tests the event pieces of measure cells and keeps the chains that tie pieces
 * together across cells. A cell takes ownership of each piece, registers it with the view under
 * its event, and passes drawing and hit tests on to it relative to the cell's own scaled origin.
 * Chain links are plain pointers without ownership, so a piece cuts its neighbours' links when it
 * is destroyed, and a cell unregisters its pieces before it destroys them. Highlight counts are
 * stored per piece but change for the whole chain at once.
 */
#include "UI/MidiViews/MidiRect.h"

#include "MIDI/MidiTrackEvent.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObjects.h"
#include "UI/MidiViews/MidiViewBase.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace qv {

namespace {

// Model units times a view's scale, truncated toward zero as every drawing
// and hit test of the views does.
int ScaleMidiUnits(int nValue, double dScale)
{
    // The cast drops the fraction on both sides of zero: 7 units at scale 0.5 give 3, and -7 give
    // -3.
    return int(nValue * dScale);
}

} // namespace

// ================================================================ CMidiRect

CMidiRect::CMidiRect(CMidiTrackEvent* pObject) : CRect(0, 0, 0, 0), m_pObject(pObject) {}

// The neighbours are not joined to each other: destroying the middle one of three pieces leaves
// two separate chains.
CMidiRect::~CMidiRect()
{
    if (m_pNext != nullptr && m_pNext->m_pPrev == this)
        m_pNext->m_pPrev = nullptr;
    if (m_pPrev != nullptr && m_pPrev->m_pNext == this)
        m_pPrev->m_pNext = nullptr;
}

void CMidiRect::LinkAfter(CMidiRect* pPrevious)
{
    // A piece linked to itself would make the walks in GetChainBounds and ChangeHighlight run
    // forever.
    if (pPrevious == nullptr || pPrevious == this)
        return;
    // Both old partners are released before the new link is set, so links stay mutual. With chains
    // A-B and X-C, C.LinkAfter(A) clears B's previous link and X's next link, then joins A and C;
    // whatever followed C stays attached to it.
    if (pPrevious->m_pNext != nullptr && pPrevious->m_pNext != this)
        pPrevious->m_pNext->m_pPrev = nullptr;
    if (m_pPrev != nullptr && m_pPrev != pPrevious)
        m_pPrev->m_pNext = nullptr;
    pPrevious->m_pNext = this;
    m_pPrev = pPrevious;
}

bool CMidiRect::IsRangeMarkedObject() const
{
    return m_pObject != nullptr && m_pObject->IsMarked();
}

COLORREF CMidiRect::GetPaintColor() const
{
    const bool bSelected = m_pObject != nullptr && m_pObject->IsSelected();
    // Selection and highlight share one colour, so a selected object keeps it even when the count
    // falls to 0.
    return m_nHighlight > 0 || bSelected ? m_crHighlight : m_crFill;
}

CRect CMidiRect::Scaled(double dScaleX, double dScaleY) const
{
    // Scaling the edges, not the width and height, makes a piece that ends at tick 10 and one that
    // starts at tick 10 meet on the same pixel.
    return CRect(ScaleMidiUnits(left, dScaleX), ScaleMidiUnits(top, dScaleY), ScaleMidiUnits(right, dScaleX),
                 ScaleMidiUnits(bottom, dScaleY));
}

void CMidiRect::Draw(CDC* pDC, double dScaleX, double dScaleY, BOOL bOutline)
{
    CRect r = Scaled(dScaleX, dScaleY);
    if (m_pNext == nullptr)
        r.right -= 1;
    pDC->FillSolidRect(&r, GetPaintColor());
    const bool bMarked = IsRangeMarkedObject();
    if (!bOutline && !bMarked)
        return;
    // A marked object is outlined with this pen; an unmarked one uses whatever pen the caller has
    // selected.
    CPen markPen(PS_SOLID, 2, m_crOutline);
    CPen* pOldPen = bMarked ? pDC->SelectObject(&markPen) : nullptr;
    pDC->MoveTo(r.left, r.top);
    pDC->LineTo(r.right, r.top);
    // At a continued piece MoveTo skips the right edge but still puts the position at the bottom
    // corner, where the bottom edge starts in both cases.
    if (m_pNext == nullptr)
        pDC->LineTo(r.right, r.bottom);
    else
        pDC->MoveTo(r.right, r.bottom);
    pDC->LineTo(r.left, r.bottom);
    if (m_pPrev == nullptr)
        pDC->LineTo(r.left, r.top);
    // The local pen has to leave the device context before it goes out of scope.
    if (pOldPen != nullptr)
        pDC->SelectObject(pOldPen);
}

bool CMidiRect::Contains(int x, int y, double dScaleX, double dScaleY) const
{
    const CRect r = Scaled(dScaleX, dScaleY);
    return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

CRect CMidiRect::GetChainBounds() const
{
    // Going back to the start first makes the result the same for whichever piece of the chain is
    // asked.
    const CMidiRect* pFirst = this;
    while (pFirst->m_pPrev != nullptr)
        pFirst = pFirst->m_pPrev;
    CRect bounds;
    bool bAny = false;
    for (const CMidiRect* p = pFirst; p != nullptr; p = p->m_pNext) {
        CRect r = *p;
        if (p->m_pOwner != nullptr)
            r.OffsetRect(p->m_pOwner->left, p->m_pOwner->top);
        // The first piece seeds the bounds; a zero rectangle as the start would pull the union to
        // the layout's origin.
        if (!bAny) {
            bounds = r;
            bAny = true;
        } else {
            bounds.left = std::min(bounds.left, r.left);
            bounds.top = std::min(bounds.top, r.top);
            bounds.right = std::max(bounds.right, r.right);
            bounds.bottom = std::max(bounds.bottom, r.bottom);
        }
    }
    return bounds;
}

void CMidiRect::ChangeHighlight(CMidiRect* pRect, bool bOn)
{
    if (pRect == nullptr)
        return;
    CMidiRect* pFirst = pRect;
    while (pFirst->m_pPrev != nullptr)
        pFirst = pFirst->m_pPrev;
    // Counting lets highlights overlap: two calls with on and one with off leave 1, still
    // highlighted. A surplus off stays at 0, so the next on shows at once.
    for (CMidiRect* p = pFirst; p != nullptr; p = p->m_pNext)
        p->m_nHighlight = std::max(0, p->m_nHighlight + (bOn ? 1 : -1));
}

// ================================================================ CMidiPChRect

void CMidiPChRect::Draw(CDC* pDC, double dScaleX, double dScaleY, BOOL /*bOutline*/)
{
    const int d = ScaleMidiUnits(top, dScaleY);
    const int e = ScaleMidiUnits(bottom, dScaleY);
    const int x = ScaleMidiUnits(left, dScaleX);
    // Half the height goes to each side: top 0 and bottom 10 at scale 1 put the upper corners at x
    // - 5 and x + 5 and the tip at y 10.
    const int h = (e - d) / 2;
    const POINT corners[3] = {{x - h, d}, {x, e}, {x + h, d}};
    CBrush brush(GetPaintColor());
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    CPen markPen(PS_SOLID, 2, m_crOutline);
    CPen* pOldPen = IsRangeMarkedObject() ? pDC->SelectObject(&markPen) : nullptr;
    pDC->Polygon(corners, 3);
    if (pOldPen != nullptr)
        pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldBrush);
}

bool CMidiPChRect::Contains(int x, int y, double dScaleX, double dScaleY) const
{
    const int x0 = ScaleMidiUnits(left, dScaleX);
    const int d = ScaleMidiUnits(top, dScaleY);
    const int e = ScaleMidiUnits(bottom, dScaleY);
    const int h = ScaleMidiUnits(bottom - top, dScaleY) / 2;
    // The triangle is as wide as it is high, so each pixel sideways costs two pixels of depth.
    // With x0 = 50, top 0 and bottom 10 at scale 1, a point at x 53 hits down to y = 10 - 2 * 3 =
    // 4.
    return x >= x0 - h && x <= x0 + h && y >= d && y <= e - 2 * std::abs(x0 - x);
}

CRect CMidiPChRect::GetViewBounds(double dScaleX, double dScaleY) const
{
    const int x = ScaleMidiUnits(left, dScaleX);
    const int h = ScaleMidiUnits(bottom - top, dScaleY) / 2;
    CRect r(x - h, ScaleMidiUnits(top, dScaleY), x + h, ScaleMidiUnits(bottom, dScaleY));
    // Without an owner the box stays relative to the cell.
    if (GetOwner() != nullptr)
        r.OffsetRect(GetOwner()->ScaledOrigin(dScaleX, dScaleY));
    return r;
}

// ================================================================ CMidiMeasureRect

CMidiMeasureRect::CMidiMeasureRect(CMidiMeasure* pMeasure, CMidiViewBase* pView)
    : CRect(0, 0, 0, 0), m_pMeasure(pMeasure), m_pView(pView)
{
}

CMidiMeasureRect::~CMidiMeasureRect()
{
    // The view must still exist at this point, because Clear calls back into it.
    Clear();
}

CMidiRect* CMidiMeasureRect::AddRect(std::unique_ptr<CMidiRect> pRect)
{
    if (!pRect)
        return nullptr;
    if (m_items.size() >= m_items.max_size())
        throw std::length_error("list too long");
    // The owner is set before registration, so the view receives a piece that already knows its
    // cell.
    pRect->m_pOwner = this;
    if (m_pView != nullptr && pRect->GetObject() != nullptr)
        m_pView->RegisterItem(pRect->GetObject(), pRect.get());
    m_items.push_back(std::move(pRect));
    // The argument is empty after the move, so the pointer is read from the list. It stays valid
    // while the vector grows, since only the unique_ptrs are moved.
    return m_items.back().get();
}

void CMidiMeasureRect::Clear()
{
    // Every registered item is taken out of the view before any is destroyed, so no entry is left
    // pointing to a dead piece.
    for (const std::unique_ptr<CMidiRect>& pRect : m_items) {
        if (m_pView != nullptr && pRect->GetObject() != nullptr)
            m_pView->UnregisterItem(pRect->GetObject(), pRect.get());
    }
    m_items.clear();
}

CPoint CMidiMeasureRect::ScaledOrigin(double dScaleX, double dScaleY) const
{
    return CPoint(ScaleMidiUnits(left, dScaleX), ScaleMidiUnits(top, dScaleY));
}

CMidiRect* CMidiMeasureRect::HitTest(int x, int y, double dScaleX, double dScaleY) const
{
    // Origin and item are truncated separately, just as Draw does it. At scale 0.5 a cell at 3 and
    // an item at 3 land on pixel 1 + 1 = 2, whereas scaling their sum would give 3.
    const CPoint origin = ScaledOrigin(dScaleX, dScaleY);
    for (const std::unique_ptr<CMidiRect>& pRect : m_items) {
        if (pRect->Contains(x - origin.x, y - origin.y, dScaleX, dScaleY))
            return pRect.get();
    }
    return nullptr;
}

void CMidiMeasureRect::Draw(CDC* pDC, double dScaleX, double dScaleY)
{
    // Unmarked pieces are outlined with this pen when m_bOutline is set.
    CPen whitePen(PS_SOLID, 0, 0xFFFFFF);
    CPen* pOldPen = pDC->SelectObject(&whitePen);
    const CPoint origin = ScaledOrigin(dScaleX, dScaleY);
    // The shift adds to an origin the caller may already have set; the returned old origin is put
    // back after the items are drawn.
    const CPoint oldOrigin = pDC->OffsetViewportOrg(origin.x, origin.y);
    for (const std::unique_ptr<CMidiRect>& pRect : m_items)
        pRect->Draw(pDC, dScaleX, dScaleY, m_bOutline);
    pDC->SetViewportOrg(oldOrigin);
    pDC->SelectObject(pOldPen);
}

} // namespace qv
