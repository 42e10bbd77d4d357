// The drawing objects a device context draws with: the common base CGdiObject,
// pens, brushes and regions. Fonts and bitmaps have files of their own.
//
// Each object keeps its classic description (colour reference, pen style and
// width, rectangle list) together with the Qt object that realises it. An
// object is empty until a create operation attaches it to itself; selecting it
// into a device context never hands over ownership.
#pragma once

#include "Mac/MacMFC/Core/CObject.h"
#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <QtGui/QBrush>
#include <QtGui/QPen>
#include <QtGui/QRegion>

#include <vector>

namespace qv {

using HGDIOBJ = void*;

// Pen styles. Only PS_NULL changes what is drawn (no rectangle outline);
// every other style draws solid lines.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_DASHDOTDOT = 4;
inline constexpr int PS_NULL = 5;

// Stock object indexes.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int ANSI_VAR_FONT = 12;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_GUI_FONT = 17;

// Region types and combination modes.
inline constexpr int RGN_ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;
inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr BYTE GetRValue(COLORREF rgb) { return BYTE(rgb & 0xFF); }
constexpr BYTE GetGValue(COLORREF rgb) { return BYTE((rgb >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF rgb) { return BYTE((rgb >> 16) & 0xFF); }

struct LOGPEN {
    UINT lopnStyle = 0;
    POINT lopnWidth;
    COLORREF lopnColor = 0;
};

class CGdiObject : public CObject {
    DECLARE_DYNAMIC(CGdiObject)
public:
    CGdiObject() = default;
    // Only clears the handle: what a subclass owns it frees itself.
    ~CGdiObject() override;

    // FALSE for null; otherwise the handle becomes hObject.
    BOOL Attach(HGDIOBJ hObject);
    // Clears the handle; TRUE when there was one.
    BOOL Detach();
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    // The handle of pObject, or null when pObject itself is null (a member
    // call through a null pointer is not valid C++).
    static HGDIOBJ GetSafeHandle(const CGdiObject* pObject) { return pObject ? pObject->m_hObject : nullptr; }

    // Stock objects are not kept: only the pen and font classes fill in the
    // few they know. FALSE here.
    virtual BOOL CreateStockObject(int nIndex);

    HGDIOBJ m_hObject = nullptr; // null until created, then the object itself
};

class CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
public:
    // Qt's default pen, no handle.
    CPen() = default;
    CPen(int nPenStyle, int nWidth, COLORREF crColor);
    ~CPen() override;

    // Widths below 0.9 pixels become 0.9. The style is recorded; the Qt pen
    // gets the colour and width only. TRUE.
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    // As CreatePen with the width's x, leaving the handle as it was; FALSE for null.
    BOOL CreatePenIndirect(const LOGPEN* lpLogPen);
    // The width truncated to whole pixels, the colour from the stored
    // components, opaque. FALSE for null.
    BOOL GetLogPen(LOGPEN* pLogPen) const;
    // NULL_PEN only: style PS_NULL, attached, the Qt pen unchanged.
    BOOL CreateStockObject(int nIndex) override;

    const QPen& GetQPen() const { return m_pen; }
    int GetStyle() const { return m_nStyle; }
    float GetWidth() const { return m_fWidth; }

private:
    float m_fRed = 0.0f; // colour components / 256
    float m_fGreen = 0.0f;
    float m_fBlue = 0.0f;
    float m_fWidth = 1.0f; // pixels; at least 0.9 once created
    int m_nStyle = PS_SOLID;
    QPen m_pen;
};

class CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    // An empty brush (Qt::NoBrush), no handle.
    CBrush() = default;
    explicit CBrush(COLORREF crColor);
    ~CBrush() override;

    BOOL CreateSolidBrush(COLORREF crColor);

    const QBrush& GetQBrush() const { return m_brush; }

private:
    void SetColor(COLORREF crColor);

    float m_fRed = 0.0f; // colour components / 256
    float m_fGreen = 0.0f;
    float m_fBlue = 0.0f;
    QBrush m_brush;
};

// A region is a single rectangle (the bounds, with an empty list) or a union
// of rectangles (the list). The no-clip flag marks a region that stands for
// no clipping at all.
class CRgn : public CGdiObject {
    DECLARE_DYNAMIC(CRgn)
public:
    CRgn() = default;
    ~CRgn() override;

    // The normalised rectangle as a single-rectangle region. TRUE.
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
    BOOL CreateRectRgnIndirect(LPCRECT lpRect);
    // Null: sets the no-clip flag, NULLREGION. Otherwise copies the bounds and
    // the list (not the flag): COMPLEXREGION with a list, else SIMPLEREGION.
    int CopyRgn(const CRgn* pRgnSrc);
    // RGN_OR makes the list the rectangles of the first region followed by
    // those of the second (a single-rectangle region contributes its bounds);
    // other modes change nothing. 0 in every case.
    int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode);
    // The bounds, or the union of the list; NULLREGION when the no-clip flag
    // is set, else SIMPLEREGION or COMPLEXREGION. RGN_ERROR for null.
    int GetRgnBox(LPRECT lpRect) const;
    // Every rectangle (or the bounds) is cut to lpRect; clears the no-clip flag.
    void IntersectWithRect(const RECT& rect);

    BOOL IsNoClip() const { return m_bNoClip; }
    void SetNoClip(BOOL bNoClip) { m_bNoClip = bNoClip; }
    const std::vector<CRect>& GetRects() const { return m_rects; }
    const CRect& GetBounds() const { return m_rcBounds; }
    // What a painter clips to: the bounds, or the union of the list.
    QRegion ToQRegion() const;

private:
    std::vector<CRect> m_rects;
    CRect m_rcBounds;
    BOOL m_bNoClip = FALSE;
};

} // namespace qv
