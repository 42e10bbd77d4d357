// The rectangle shapes of page analysis. Inside page analysis rectangles are
// 16-bit edges (left, top, right, bottom; right and bottom exclusive unless a
// function says otherwise); the size form (x, y, width, height) is 32-bit.
#pragma once

#include <cstdint>

namespace qv {

struct ShortRect {
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
};

struct SizeRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Four 32-bit edges, used towards the locators and for the stave finder's pieces.
struct IntRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const IntRect&) const = default;
};

// The edge form of a size-form rectangle, cut to 16 bits.
inline ShortRect ToShortRect(const SizeRect& r)
{
    return ShortRect{int16_t(r.x), int16_t(r.y), int16_t(r.x + r.width), int16_t(r.y + r.height)};
}

// True unless left < right and top < bottom.
bool ShortRectIsEmpty(const ShortRect& r);
void ShortRectSet(ShortRect& r, int left, int top, int right, int bottom);
// Moves the rectangle; returns 1.
int ShortRectOffset(ShortRect& r, int dx, int dy);
// 0 with out untouched when a or b is empty; else out = the bounding rectangle and 1.
int ShortRectUnion(ShortRect& out, const ShortRect& a, const ShortRect& b);
// Compares the x ranges only: 1 when they overlap, 0 when either rectangle is
// empty or they only touch.
int ShortRectOverlapsX(const ShortRect& a, const ShortRect& b);
// The area a and b share (right and bottom exclusive); 0 when they do not
// overlap.
inline int64_t IntRectOverlapArea(const IntRect& a, const IntRect& b)
{
    const int64_t w = int64_t(a.right < b.right ? a.right : b.right) - (a.left > b.left ? a.left : b.left);
    const int64_t h = int64_t(a.bottom < b.bottom ? a.bottom : b.bottom) - (a.top > b.top ? a.top : b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// The bounding rectangle of a and b, empty ones included as they stand.
inline IntRect IntRectUnion(const IntRect& a, const IntRect& b)
{
    return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top, a.right > b.right ? a.right : b.right,
            a.bottom > b.bottom ? a.bottom : b.bottom};
}

} // namespace qv
