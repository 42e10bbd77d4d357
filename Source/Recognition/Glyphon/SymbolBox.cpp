/*
 * Integer geometry on boxes and segments. Boxes cover whole pixels, so the last column is x +
 * width - 1; the gap and edge code works with that last pixel, while overlaps and unions use the
 * end one past it. The horizontal and vertical functions share one-dimensional helpers, and
 * SegmentCrossesBox is four calls of SegmentsIntersect.
 */
#include "Recognition/Glyphon/SymbolBox.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace glyphon {

SlopedBar::SlopedBar(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t thickness)
    : x1(x1), y1(y1), x2(x2), y2(y2), thickness(thickness)
{
}

SlopedBar::SlopedBar(IntPoint left, IntPoint right, std::int32_t thickness)
    : SlopedBar(left.x, left.y, right.x, right.y, thickness)
{
}

// Needs x1 <= x2. The thickness extends downwards from the line: (10, 20) to (30, 26) with
// thickness 4 gives x 10, y 20, width 21, height 10, so rows 20 to 29.
SymbolBox SlopedBar::Bounds() const
{
    return {x1, Top(), x2 - x1 + 1, thickness + std::abs(y2 - y1)};
}

std::int32_t SlopedBar::Top() const
{
    return std::min(y1, y2);
}

// Leaves the thickness out: for a bar whose ends are at rows 20 and 26 this is 26, whatever its
// thickness.
std::int32_t SlopedBar::Bottom() const
{
    return std::max(y1, y2);
}

namespace {

// The distance from the last pixel of one range to the first of the other: 10 to 14 against a
// start of 15 gives 1, against 20 gives 6.
int Gap(int aStart, int aSize, int bStart, int bSize)
{
    const int aLast = aStart + aSize - 1;
    const int bLast = bStart + bSize - 1;
    if (bLast < aStart)
        return aStart - bLast;
    if (aLast < bStart)
        return bStart - aLast;
    return 0;
}

int Overlap(int aStart, int aSize, int bStart, int bSize)
{
    const int overlap = std::min(aStart + aSize, bStart + bSize) - std::max(aStart, bStart);
    return std::max(overlap, 0);
}

} // namespace

int HorizontalGap(const SymbolBox& a, const SymbolBox& b)
{
    return Gap(a.x, a.width, b.x, b.width);
}

int VerticalGap(const SymbolBox& a, const SymbolBox& b)
{
    return Gap(a.y, a.height, b.y, b.height);
}

int HorizontalOverlap(const SymbolBox& a, const SymbolBox& b)
{
    return Overlap(a.x, a.width, b.x, b.width);
}

int VerticalOverlap(const SymbolBox& a, const SymbolBox& b)
{
    return Overlap(a.y, a.height, b.y, b.height);
}

int IntersectionArea(const SymbolBox& a, const SymbolBox& b)
{
    return HorizontalOverlap(a, b) * VerticalOverlap(a, b);
}

// Negative amounts shrink the box and are not clamped: width 4 with dx -3 becomes -2.
SymbolBox InflateBox(const SymbolBox& box, int dx, int dy)
{
    return {box.x - dx, box.y - dy, box.width + 2 * dx, box.height + 2 * dy};
}

// An empty box still counts with its corner, so a default box pulls the union to (0, 0).
SymbolBox UnionBox(const SymbolBox& a, const SymbolBox& b)
{
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

bool SegmentsIntersect(IntPoint p1, IntPoint p2, IntPoint p3, IntPoint p4, bool* parallel, IntPoint* crossing)
{
    using I64 = std::int64_t;
    // Each segment is ordered left to right, which the range tests below rely on.
    IntPoint a = p1, b = p2, c = p3, d = p4;
    if (b.x < a.x)
        std::swap(a, b);
    if (d.x < c.x)
        std::swap(c, d);
    if (parallel)
        *parallel = false;

    // Segments whose bounding rectangles are apart end here, with the parallel flag still false
    // even if they are parallel. Two vertical segments that get past this share their column.
    if (b.x < c.x || d.x < a.x)
        return false;
    if (std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y))
        return false;

    // Comparing cross products avoids dividing by a zero width. A segment of zero length counts as
    // parallel to any other.
    const bool isParallel = I64(d.x - c.x) * (b.y - a.y) == I64(d.y - c.y) * (b.x - a.x);
    if (isParallel) {
        if (parallel)
            *parallel = true;
        if (a.x == b.x) {
            const int low = std::min(c.y, d.y);
            const int high = std::max(c.y, d.y);
            return (a.y >= low && a.y <= high) || (b.y >= low && b.y <= high);
        }
        // The second segment's midpoint lies on the first one's line.
        const bool collinear = I64(a.y - b.y) * (I64(a.x) + b.x - c.x - d.x) == I64(b.x - a.x) * (I64(c.y) + d.y - a.y - b.y);
        return collinear && (a.x >= c.x || d.x >= b.x);
    }

    const bool firstVertical = a.x == b.x;
    const bool secondVertical = c.x == d.x;
    // Each line is taken as slope and intercept, r and t for the first. For (0,0)-(10,10) and
    // (0,10)-(10,0), r is 1, q is -1, t is 0 and crossX is 10 / 2 = 5.
    if (!firstVertical && !secondVertical) {
        const float r = float(b.y - a.y) / float(b.x - a.x);
        const float q = float(d.y - c.y) / float(d.x - c.x);
        if (r == q) // slopes too close for single precision
            return false;
        const float t = (float(a.y + b.y) - float(a.x + b.x) * r) / 2;
        const float crossX = ((float(c.y + d.y) - float(c.x + d.x) * q) / 2 - t) / (r - q);
        // Keeps the cast to int within range; written as a negation so that a NaN is rejected too.
        if (!(crossX > -2.0e9f && crossX < 2.0e9f))
            return false;
        const int X = static_cast<int>(crossX);
        if (X < a.x || X > b.x || X < c.x || X > d.x)
            return false;
        if (crossing)
            *crossing = {X, static_cast<int>(float(X) * r + t)};
        return true;
    }

    // Both cannot be vertical here, as that is parallel, so after the swap d.x - c.x is not zero.
    // For a vertical at x 4 and (0,0)-(10,20), Y is (0 + 20 x -2 / 10 + 20) / 2 = 8.
    if (secondVertical) {
        std::swap(a, c);
        std::swap(b, d);
    }
    // a-b is vertical, c-d is not.
    const I64 Y = (I64(c.y) + I64(d.y - c.y) * (2 * I64(a.x) - c.x - d.x) / (d.x - c.x) + d.y) / 2;
    if (Y < std::min(a.y, b.y) || Y > std::max(a.y, b.y))
        return false;
    if (crossing)
        *crossing = {a.x, static_cast<int>(Y)};
    return true;
}

bool SegmentCrossesBox(const SymbolBox& box, int x1, int y1, int x2, int y2)
{
    const IntPoint p{x1, y1};
    const IntPoint q{x2, y2};
    // The edges run through the outermost covered pixels: x 10 with width 5 puts the right edge at
    // 14.
    const int right = box.x + box.width - 1;
    const int bottom = box.y + box.height - 1;
    return SegmentsIntersect(p, q, {box.x, box.y}, {right, box.y})
        || SegmentsIntersect(p, q, {box.x, bottom}, {right, bottom})
        || SegmentsIntersect(p, q, {right, box.y}, {right, bottom})
        || SegmentsIntersect(p, q, {box.x, box.y}, {box.x, bottom});
}

std::string BoxText(const SymbolBox& box)
{
    return "[" + std::to_string(box.x) + " " + std::to_string(box.y) + " " + std::to_string(box.width) + " "
        + std::to_string(box.height) + "]";
}

std::string PairText(int a, int b)
{
    return "[" + std::to_string(a) + " " + std::to_string(b) + "]";
}

} // namespace glyphon
