// Box geometry shared by the engine and its callers: symbol boxes in size form
// (x, y, width, height), their gaps, overlaps and intersections, the
// segment-against-box test and the sloped bars of beams and slurs.
#pragma once

#include <cstdint>
#include <string>

namespace glyphon {

// Covers the columns x .. x + width - 1 and the rows y .. y + height - 1.
struct SymbolBox {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const SymbolBox&, const SymbolBox&) = default;
};

struct IntPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// A band from the left point (x1, y1) to the right point (x2, y2), thickness rows tall.
struct SlopedBar {
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::int32_t x2 = 0;
    std::int32_t y2 = 0;
    std::int32_t thickness = 0;

    SlopedBar() = default;
    SlopedBar(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t thickness);
    SlopedBar(IntPoint left, IntPoint right, std::int32_t thickness);

    SymbolBox Bounds() const;
    std::int32_t Top() const;
    std::int32_t Bottom() const;
};

// 1 for boxes whose columns touch, 0 for overlapping column ranges.
int HorizontalGap(const SymbolBox& a, const SymbolBox& b);
int VerticalGap(const SymbolBox& a, const SymbolBox& b);
// Number of columns (rows) both boxes cover, never negative.
int HorizontalOverlap(const SymbolBox& a, const SymbolBox& b);
int VerticalOverlap(const SymbolBox& a, const SymbolBox& b);
int IntersectionArea(const SymbolBox& a, const SymbolBox& b);
SymbolBox InflateBox(const SymbolBox& box, int dx, int dy);
// The smallest box covering both.
SymbolBox UnionBox(const SymbolBox& a, const SymbolBox& b);

// Whether the closed segments p1-p2 and p3-p4 share a point. When asked, tells
// whether they are parallel and where they cross.
bool SegmentsIntersect(IntPoint p1, IntPoint p2, IntPoint p3, IntPoint p4, bool* parallel = nullptr,
                       IntPoint* crossing = nullptr);
// Whether the segment meets one of the four edges of the box; a segment wholly
// inside the box meets none.
bool SegmentCrossesBox(const SymbolBox& box, int x1, int y1, int x2, int y2);

// "[x y width height]" and "[a b]" for diagnostic dumps.
std::string BoxText(const SymbolBox& box);
std::string PairText(int a, int b);

} // namespace glyphon
