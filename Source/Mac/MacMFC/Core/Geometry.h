// Integer geometry in the Win32 shapes: the POINT, SIZE and RECT records and
// the CPoint, CSize and CRect value classes built on them, with conversions to
// and from Qt's QPoint, QSize and QRect.
//
// Everything is plain integer arithmetic without overflow checks. Rectangles
// have exclusive right and bottom edges: width = right - left, and a point lies
// inside when left <= x < right and top <= y < bottom.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

namespace qv {

struct POINT {
    LONG x = 0;
    LONG y = 0;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

using LPPOINT = POINT*;
using LPSIZE = SIZE*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

class CSize;

class CPoint : public POINT {
public:
    CPoint() = default;
    CPoint(int initX, int initY) : POINT{initX, initY} {}
    CPoint(POINT initPt) : POINT(initPt) {}
    CPoint(SIZE initSize) : POINT{initSize.cx, initSize.cy} {}
    // The packed mouse position of a window message: x in the low 16 bits,
    // y in the high 16 bits, each a signed value.
    explicit CPoint(LPARAM packed) : POINT{SHORT(LOWORD(DWORD_PTR(packed))), SHORT(HIWORD(DWORD_PTR(packed)))} {}
    CPoint(const QPoint& point) : POINT{point.x(), point.y()} {}

    QPoint ToQPoint() const { return QPoint(x, y); }

    void SetPoint(int newX, int newY)
    {
        x = newX;
        y = newY;
    }
    void Offset(int dx, int dy)
    {
        x += dx;
        y += dy;
    }
    void Offset(SIZE size) { Offset(size.cx, size.cy); }
    CPoint& operator-=(SIZE size)
    {
        Offset(-size.cx, -size.cy);
        return *this;
    }

    bool operator==(POINT other) const { return x == other.x && y == other.y; }
    bool operator!=(POINT other) const { return !(*this == other); }

    CPoint operator-() const { return CPoint(-x, -y); }
    CPoint operator+(SIZE size) const { return CPoint(x + size.cx, y + size.cy); }
    CPoint operator-(SIZE size) const { return CPoint(x - size.cx, y - size.cy); }
    CSize operator-(POINT other) const;
};

class CSize : public SIZE {
public:
    CSize() = default;
    CSize(int initCX, int initCY) : SIZE{initCX, initCY} {}
    CSize(SIZE initSize) : SIZE(initSize) {}
    CSize(POINT initPt) : SIZE{initPt.x, initPt.y} {}
    CSize(const QSize& size) : SIZE{size.width(), size.height()} {}

    QSize ToQSize() const { return QSize(cx, cy); }

    bool operator==(SIZE other) const { return cx == other.cx && cy == other.cy; }
    bool operator!=(SIZE other) const { return !(*this == other); }
};

inline CSize CPoint::operator-(POINT other) const
{
    return CSize(x - other.x, y - other.y);
}

class CRect : public RECT {
public:
    // A writable view of two edges of a rectangle as one point, so that a corner
    // can be read as a CPoint or assigned in place.
    class Corner {
    public:
        Corner(LONG& cornerX, LONG& cornerY) : x(cornerX), y(cornerY) {}
        Corner& operator=(POINT point)
        {
            x = point.x;
            y = point.y;
            return *this;
        }
        Corner& operator=(const Corner& other) { return *this = POINT(other); }
        operator CPoint() const { return CPoint(x, y); }

        LONG& x;
        LONG& y;
    };

    CRect() = default;
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& rect) : RECT(rect) {}
    CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}
    CRect(POINT point, SIZE size) : RECT{point.x, point.y, point.x + size.cx, point.y + size.cy} {}
    CRect(const QRect& rect) : RECT{rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()} {}

    QRect ToQRect() const { return QRect(QPoint(left, top), QSize(Width(), Height())); }

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    Corner TopLeft() { return Corner(left, top); }
    CPoint TopLeft() const { return CPoint(left, top); }
    Corner BottomRight() { return Corner(right, bottom); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    CPoint CenterPoint() const;

    BOOL IsRectEmpty() const { return Width() <= 0 || Height() <= 0; }
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    BOOL PtInRect(POINT point) const
    {
        return left <= point.x && point.x < right && top <= point.y && point.y < bottom;
    }

    void SetRect(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRect(POINT topLeft, POINT bottomRight) { SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void CopyRect(LPCRECT source)
    {
        if (source)
            *static_cast<RECT*>(this) = *source;
    }
    void NormalizeRect();

    void OffsetRect(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetRect(POINT point) { OffsetRect(point.x, point.y); }
    void InflateRect(int dx, int dy) { InflateRect(dx, dy, dx, dy); }
    void InflateRect(int l, int t, int r, int b)
    {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    void MoveToX(int x)
    {
        right = x + Width();
        left = x;
    }
    void MoveToY(int y)
    {
        bottom = y + Height();
        top = y;
    }
    void MoveToXY(int x, int y)
    {
        MoveToX(x);
        MoveToY(y);
    }

    // The result may be the same object as a or b. A null operand counts as
    // an empty rectangle.
    BOOL IntersectRect(LPCRECT a, LPCRECT b);
    BOOL UnionRect(LPCRECT a, LPCRECT b);
    // The bounding rectangle of what remains of a once b is taken away; FALSE,
    // leaving this rectangle as it was, when nothing remains.
    BOOL SubtractRect(LPCRECT a, LPCRECT b);

    bool operator==(const RECT& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
    bool operator!=(const RECT& other) const { return !(*this == other); }
    CRect operator+(POINT point) const
    {
        CRect moved(*this);
        moved.OffsetRect(point);
        return moved;
    }
    CRect& operator&=(const RECT& other)
    {
        IntersectRect(this, &other);
        return *this;
    }
    CRect& operator|=(const RECT& other)
    {
        UnionRect(this, &other);
        return *this;
    }
};

} // namespace qv
