#include "Mac/MacMFC/Core/Geometry.h"

#include <QtGui/QRegion>

#include <algorithm>
#include <utility>

namespace qv {

static_assert(sizeof(POINT) == 8 && sizeof(SIZE) == 8 && sizeof(RECT) == 16);
static_assert(sizeof(CPoint) == sizeof(POINT) && sizeof(CSize) == sizeof(SIZE) && sizeof(CRect) == sizeof(RECT));

namespace {

struct Span {
    LONG start;
    LONG end;
};

// One axis of an intersection. Two spans that only touch do not overlap; two
// spans starting at the same place overlap when the first one reaches past
// that start.
bool OverlapSpans(Span a, Span b, Span* result)
{
    const bool overlaps = a.start > b.start ? a.start < b.end : (b.start < a.end || (a.start == b.start && a.start < b.end));
    if (overlaps)
        *result = Span{std::max(a.start, b.start), std::min(a.end, b.end)};
    return overlaps;
}

} // namespace

CPoint CRect::CenterPoint() const
{
    // Summed in 64 bits so that rectangles near the integer limits still have a centre.
    return CPoint(int((LONGLONG(left) + right) / 2), int((LONGLONG(top) + bottom) / 2));
}

void CRect::NormalizeRect()
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
}

BOOL CRect::IntersectRect(LPCRECT a, LPCRECT b)
{
    Span x{}, y{};
    if (!a || !b || !OverlapSpans({a->left, a->right}, {b->left, b->right}, &x) || !OverlapSpans({a->top, a->bottom}, {b->top, b->bottom}, &y)) {
        SetRectEmpty();
        return FALSE;
    }
    SetRect(x.start, y.start, x.end, y.end);
    return TRUE;
}

BOOL CRect::UnionRect(LPCRECT a, LPCRECT b)
{
    const CRect first = a ? CRect(*a) : CRect(), second = b ? CRect(*b) : CRect();
    if (first.IsRectEmpty() && second.IsRectEmpty()) {
        SetRectEmpty();
        return FALSE;
    }
    if (first.IsRectEmpty() || second.IsRectEmpty()) {
        *this = first.IsRectEmpty() ? second : first;
        return TRUE;
    }
    SetRect(std::min(first.left, second.left), std::min(first.top, second.top), std::max(first.right, second.right),
            std::max(first.bottom, second.bottom));
    return TRUE;
}

BOOL CRect::SubtractRect(LPCRECT a, LPCRECT b)
{
    // Both rectangles keep their exclusive right and bottom edges on the way into
    // Qt and back, so that what remains is exactly the uncovered area.
    if (!a)
        return FALSE;
    const CRect taken = b ? CRect(*b) : CRect();
    const QRegion remainder = QRegion(CRect(*a).ToQRect()).subtracted(QRegion(taken.ToQRect()));
    const QRect bounds = remainder.boundingRect();
    if (bounds.isNull())
        return FALSE;
    *this = CRect(bounds);
    return TRUE;
}

} // namespace qv
