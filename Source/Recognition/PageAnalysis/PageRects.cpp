/*
 * Edge arithmetic for 16-bit rectangles: sums are made in int and cut back to 16 bits, so an edge
 * moved past 32767 wraps instead of being clamped.
 */
#include "Recognition/PageAnalysis/PageRects.h"

#include <algorithm>

namespace qv {

bool ShortRectIsEmpty(const ShortRect& r)
{
    // Inverted edges count as empty too, not just equal ones.
    return !(r.left < r.right && r.top < r.bottom);
}

void ShortRectSet(ShortRect& r, int left, int top, int right, int bottom)
{
    r = ShortRect{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
}

int ShortRectOffset(ShortRect& r, int dx, int dy)
{
    r.left = int16_t(r.left + dx);
    r.right = int16_t(r.right + dx);
    r.top = int16_t(r.top + dy);
    r.bottom = int16_t(r.bottom + dy);
    return 1;
}

int ShortRectUnion(ShortRect& out, const ShortRect& a, const ShortRect& b)
{
    if (ShortRectIsEmpty(a) || ShortRectIsEmpty(b))
        return 0;
    // The rectangle is complete before it is assigned, so out may be a or b itself.
    out = ShortRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom)};
    return 1;
}

int ShortRectOverlapsX(const ShortRect& a, const ShortRect& b)
{
    if (ShortRectIsEmpty(a) || ShortRectIsEmpty(b))
        return 0;
    // Right edges are exclusive: rectangles that only touch do not overlap.
    return a.left < b.right && b.left < a.right ? 1 : 0;
}

} // namespace qv
