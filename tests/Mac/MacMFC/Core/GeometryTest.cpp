/*
 * Checks the point, size and rectangle types: packed and Qt conversions, arithmetic, and the
 * rectangle set operations. Right and bottom lie just past the covered area, so widths are plain
 * differences and rectangles that merely touch do not intersect. The set operations run through
 * tables of operand pairs, and their result starts with a value that no successful row expects, so
 * a result that was never written is noticed. PrintTo sits in the namespace of CRect because
 * GoogleTest finds it by argument-dependent lookup.
 */
#include "Mac/MacMFC/Core/Geometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

namespace qv {

// Readable failures: rectangles print as (left, top, right, bottom).
void PrintTo(const CRect& rect, std::ostream* os)
{
    *os << '(' << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << ')';
}

} // namespace qv

using qv::CPoint;
using qv::CRect;
using qv::CSize;
using qv::FALSE;
using qv::TRUE;

TEST(Geometry, PointFromPackedMessageCoordinatesIsSigned)
{
    // The low word is x and the high word y, each read as a signed 16-bit value: 0xFFFF0001 gives
    // x = 1 and y = -1.
    EXPECT_EQ(CPoint(qv::LPARAM(0xFFFF0001)), CPoint(1, -1));
    EXPECT_EQ(CPoint(qv::LPARAM(0x7FFF8000)), CPoint(-32768, 32767));
}

TEST(Geometry, PointArithmetic)
{
    CPoint p(5, 7);
    EXPECT_EQ(p - CPoint(2, 3), CSize(3, 4));
    EXPECT_EQ(p + CSize(1, 1), CPoint(6, 8));
    EXPECT_EQ(p - CSize(1, 1), CPoint(4, 6));
    EXPECT_EQ(-p, CPoint(-5, -7));
    // From (5, 7) the steps give (15, 27), then (14, 25), then (10, 17).
    p.Offset(CSize(10, 20));
    p -= CSize(1, 2);
    p.Offset(-4, -8);
    EXPECT_EQ(p, CPoint(10, 17));
    EXPECT_NE(p, CPoint(10, 18));
}

TEST(Geometry, QtConversionsRoundTrip)
{
    // QRect takes a width and a height, so right is 2 + 4 = 6 and bottom 3 + 5 = 8. QRect::right()
    // would give 5, one less than the exclusive edge wanted here.
    const CRect fromQt(QRect(2, 3, 4, 5));
    EXPECT_EQ(fromQt, CRect(2, 3, 6, 8));
    EXPECT_EQ(fromQt.ToQRect(), QRect(2, 3, 4, 5));
    EXPECT_EQ(CPoint(QPoint(-3, 9)).ToQPoint(), QPoint(-3, 9));
    EXPECT_EQ(CSize(QSize(640, 480)).ToQSize(), QSize(640, 480));
    EXPECT_EQ(CRect(CPoint(1, 2), CSize(3, 4)), CRect(1, 2, 4, 6));
}

TEST(Geometry, RectMeasuresAndTests)
{
    const CRect r(10, 20, 30, 60);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 40);
    EXPECT_EQ(r.Size(), CSize(20, 40));
    EXPECT_EQ(r.CenterPoint(), CPoint(20, 40));
    // Right and bottom are exclusive.
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(30, 40)));
    EXPECT_FALSE(r.PtInRect(CPoint(20, 60)));

    EXPECT_TRUE(CRect(0, 0, 0, 5).IsRectEmpty());
    // A right edge left of the left edge also counts as empty, but null requires all four edges to
    // be zero.
    EXPECT_TRUE(CRect(5, 5, 1, 9).IsRectEmpty());
    EXPECT_FALSE(CRect(5, 5, 1, 9).IsRectNull());
    EXPECT_TRUE(CRect().IsRectNull());
    // The centre truncates toward zero and survives edges near the integer limits.
    EXPECT_EQ(CRect(-3, -3, 0, 0).CenterPoint(), CPoint(-1, -1));
    // Adding the two x edges directly would overflow an int, so the centre can't be computed as a
    // plain sum halved.
    EXPECT_EQ(CRect(INT_MAX - 2, 0, INT_MAX, 2).CenterPoint(), CPoint(INT_MAX - 1, 1));
}

TEST(Geometry, RectMovesKeepTheirSize)
{
    CRect r(1, 2, 11, 22);
    r.OffsetRect(5, -2);
    EXPECT_EQ(r, CRect(6, 0, 16, 20));
    r.InflateRect(1, 2);
    EXPECT_EQ(r, CRect(5, -2, 17, 22));
    // The four amounts apply to left, top, right and bottom: 5 + 1, -2 + 2, 17 - 3 and 22 - 4 give
    // (6, 0, 14, 18).
    r.DeflateRect(1, 2, 3, 4);
    EXPECT_EQ(r, CRect(6, 0, 14, 18));
    // The rectangle is 8 by 18 here, so the new right and bottom are 108 and 218.
    r.MoveToXY(100, 200);
    EXPECT_EQ(r, CRect(100, 200, 108, 218));
    EXPECT_EQ(r + CPoint(1, 1), CRect(101, 201, 109, 219));

    CRect reversed(10, 20, 0, 5);
    // Each reversed pair of edges is swapped: 10 and 0 horizontally, 20 and 5 vertically.
    reversed.NormalizeRect();
    EXPECT_EQ(reversed, CRect(0, 5, 10, 20));
}

TEST(Geometry, CornersAreWritableInPlace)
{
    CRect r(0, 0, 10, 10);
    // The corner accessors refer to the rectangle's own edges, so assigning to them changes r
    // itself.
    r.BottomRight() = CPoint(40, 50);
    r.TopLeft().x = 5;
    EXPECT_EQ(r, CRect(5, 0, 40, 50));
    EXPECT_EQ(CPoint(r.BottomRight()), CPoint(40, 50));
    const CRect& constRect = r;
    EXPECT_EQ(constRect.TopLeft(), CPoint(5, 0));
}

// One table row: two operands, the expected return value, and what the result rectangle must hold
// afterwards.
struct RectPairCase {
    CRect a;
    CRect b;
    qv::BOOL answer;
    CRect result;
};

TEST(Geometry, IntersectRect)
{
    // Without an overlap the result is set to zeros, not left at -1. In the first row the overlap
    // would run from x = 10 to x = 10 and so has no width.
    const RectPairCase cases[] = {
        {{0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}}, // edges touch
        {{0, 0, 10, 10}, {5, 5, 20, 20}, TRUE, {5, 5, 10, 10}},
        {{5, 5, 20, 20}, {0, 0, 10, 10}, TRUE, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {2, 2, 4, 4}, TRUE, {2, 2, 4, 4}},
        {{0, 0, 10, 10}, {0, 20, 10, 30}, FALSE, {0, 0, 0, 0}},
    };
    for (const RectPairCase& c : cases) {
        CRect result(-1, -1, -1, -1);
        EXPECT_EQ(result.IntersectRect(&c.a, &c.b), c.answer);
        EXPECT_EQ(result, c.result);
    }

    // The result may be one of the operands.
    CRect a(0, 0, 10, 10);
    // Writing an edge of the result before all operand edges are read would spoil this case.
    a &= CRect(5, 5, 20, 20);
    EXPECT_EQ(a, CRect(5, 5, 10, 10));
}

TEST(Geometry, UnionRect)
{
    // If the empty operand of the second row counted, left and top would be pulled to 0 instead of
    // staying 3 and 4.
    const RectPairCase cases[] = {
        {{0, 0, 0, 0}, {0, 0, -1, 5}, FALSE, {0, 0, 0, 0}},
        {{0, 0, 0, 5}, {3, 4, 7, 9}, TRUE, {3, 4, 7, 9}}, // an empty one does not count
        {{3, 4, 7, 9}, {50, 50, 50, 60}, TRUE, {3, 4, 7, 9}},
        {{0, 0, 10, 10}, {5, -5, 20, 8}, TRUE, {0, -5, 20, 10}},
    };
    for (const RectPairCase& c : cases) {
        CRect result(-1, -1, -1, -1);
        EXPECT_EQ(result.UnionRect(&c.a, &c.b), c.answer);
        EXPECT_EQ(result, c.result);
    }

    CRect a(0, 0, 10, 10);
    // The union is a bounding box, so it also takes in the gap between the two.
    a |= CRect(20, 20, 30, 30);
    EXPECT_EQ(a, CRect(0, 0, 30, 30));
}

TEST(Geometry, SubtractRectLeavesExactlyTheUncoveredArea)
{
    // The answer must be a single rectangle, so an edge moves only where b spans a completely in
    // the other direction. In the first row b covers the full width from 0 to 5, and top moves to
    // 5.
    const RectPairCase cases[] = {
        {{0, 0, 10, 10}, {0, 0, 10, 5}, TRUE, {0, 5, 10, 10}},   // top half gone
        {{0, 0, 10, 10}, {5, -5, 15, 15}, TRUE, {0, 0, 5, 10}},  // right half gone
        {{0, 0, 10, 10}, {3, 3, 6, 6}, TRUE, {0, 0, 10, 10}},    // a hole keeps the bounds
        {{0, 0, 10, 10}, {20, 20, 30, 30}, TRUE, {0, 0, 10, 10}}, // nothing taken away
    };
    for (const RectPairCase& c : cases) {
        CRect result;
        EXPECT_EQ(result.SubtractRect(&c.a, &c.b), c.answer);
        EXPECT_EQ(result, c.result);
    }

    // Nothing left: FALSE, and the result keeps its old value.
    const CRect a(0, 0, 10, 10), covering(-1, -1, 11, 11);
    CRect result(7, 7, 8, 8);
    EXPECT_FALSE(result.SubtractRect(&a, &covering));
    EXPECT_EQ(result, CRect(7, 7, 8, 8));
}

TEST(Geometry, NullOperandsCountAsEmptyRectangles)
{
    const CRect a(1, 2, 3, 4);
    CRect result(7, 7, 8, 8);
    EXPECT_FALSE(result.IntersectRect(&a, nullptr));
    EXPECT_TRUE(result.IsRectNull());
    EXPECT_TRUE(result.UnionRect(nullptr, &a));
    EXPECT_EQ(result, a);
    result.CopyRect(nullptr);
    EXPECT_EQ(result, a);

    CRect untouched(7, 7, 8, 8);
    // A null first operand leaves nothing, hence FALSE and no change; a null second one takes
    // nothing away, so the result is all of a.
    EXPECT_FALSE(untouched.SubtractRect(nullptr, &a));
    EXPECT_TRUE(untouched.SubtractRect(&a, nullptr));
    EXPECT_EQ(untouched, a);
}
