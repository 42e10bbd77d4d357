/*
 * Implements the pens, brushes and regions that drawing code selects, each pairing a plain
 * description with a Qt value. The create functions fill in the description first and then attach
 * the object to itself, so a non-null handle marks an object that has been created. Pens and
 * brushes keep a colour as fractions beside the QPen or QBrush. A region is one bounds rectangle
 * or a list; a non-empty list wins over the bounds, and the methods that measure, cut or convert a
 * region branch on that.
 */
#include "Mac/MacMFC/GDI/GdiObjects.h"

#include "Mac/MacMFC/Qt/QtUtilities.h"

#include <algorithm>
#include <cmath>

namespace qv {

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

namespace {

// The thinnest pen drawn: a width of 0 (or any below) still marks the pixel
// centres it passes.
constexpr float kMinPenWidth = 0.9f;

// Dividing by 256 rather than 255 keeps the fraction exact in a float, so ComponentByte gets the
// same byte back: 200 gives 0.78125, and 0.78125 * 256 is 200 again. The largest result is
// 255/256.
float Component(COLORREF crColor, int shift)
{
    return float((crColor >> shift) & 0xFF) / 256.0f;
}

BYTE ComponentByte(float fValue)
{
    return BYTE(int(fValue * 256.0f) & 0xFF);
}

} // namespace

// ------------------------------------------------------------- CGdiObject

CGdiObject::~CGdiObject()
{
    m_hObject = nullptr;
}

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    if (hObject == nullptr)
        return FALSE;
    m_hObject = hObject;
    return TRUE;
}

BOOL CGdiObject::Detach()
{
    const BOOL bHad = m_hObject != nullptr;
    m_hObject = nullptr;
    return bHad;
}

BOOL CGdiObject::CreateStockObject(int)
{
    return FALSE;
}

// ------------------------------------------------------------------- CPen

CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor)
{
    CreatePen(nPenStyle, nWidth, crColor);
}

CPen::~CPen() = default;

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
    m_fRed = Component(crColor, 0);
    m_fGreen = Component(crColor, 8);
    m_fBlue = Component(crColor, 16);
    m_fWidth = float(nWidth) > kMinPenWidth ? float(nWidth) : kMinPenWidth;
    m_nStyle = nPenStyle;
    m_pen = QPen(FromCOLORREF(crColor));
    m_pen.setWidthF(m_fWidth);
    Attach(this);
    return TRUE;
}

BOOL CPen::CreatePenIndirect(const LOGPEN* lpLogPen)
{
    if (lpLogPen == nullptr)
        return FALSE;
    // CreatePen attaches the pen to itself, so the earlier handle, null included, is saved here
    // and put back afterwards.
    HGDIOBJ hKept = m_hObject;
    CreatePen(int(lpLogPen->lopnStyle), lpLogPen->lopnWidth.x, lpLogPen->lopnColor);
    m_hObject = hKept;
    return TRUE;
}

BOOL CPen::GetLogPen(LOGPEN* pLogPen) const
{
    if (pLogPen == nullptr)
        return FALSE;
    pLogPen->lopnStyle = UINT(m_nStyle);
    // The cast drops the fraction: a pen created with width 0 is held as 0.9 and reported as 0
    // again.
    pLogPen->lopnWidth.x = LONG(m_fWidth);
    pLogPen->lopnWidth.y = LONG(m_fWidth);
    pLogPen->lopnColor = RGB(ComponentByte(m_fRed), ComponentByte(m_fGreen), ComponentByte(m_fBlue));
    return TRUE;
}

BOOL CPen::CreateStockObject(int nIndex)
{
    if (nIndex != NULL_PEN)
        return FALSE;
    m_nStyle = PS_NULL;
    Attach(this);
    return TRUE;
}

// ----------------------------------------------------------------- CBrush

CBrush::CBrush(COLORREF crColor)
{
    // A default QBrush has the style NoBrush and paints nothing whatever its colour, so the
    // pattern is set as well.
    m_brush.setStyle(Qt::SolidPattern);
    SetColor(crColor);
    Attach(this);
}

CBrush::~CBrush() = default;

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    m_brush.setStyle(Qt::SolidPattern);
    SetColor(crColor);
    Attach(this);
    return TRUE;
}

void CBrush::SetColor(COLORREF crColor)
{
    m_brush.setColor(FromCOLORREF(crColor));
    m_fRed = Component(crColor, 0);
    m_fGreen = Component(crColor, 8);
    m_fBlue = Component(crColor, 16);
}

// ------------------------------------------------------------------- CRgn

CRgn::~CRgn() = default;

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2)
{
    m_rcBounds = CRect(x1, y1, x2, y2);
    m_rcBounds.NormalizeRect();
    // A leftover list would take precedence over the new bounds.
    m_rects.clear();
    Attach(this);
    return TRUE;
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect)
{
    if (lpRect == nullptr)
        return FALSE;
    return CreateRectRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

int CRgn::CopyRgn(const CRgn* pRgnSrc)
{
    if (pRgnSrc == nullptr) {
        m_bNoClip = TRUE;
        return NULLREGION;
    }
    m_rcBounds = pRgnSrc->m_rcBounds;
    m_rects = pRgnSrc->m_rects;
    return m_rects.empty() ? SIMPLEREGION : COMPLEXREGION;
}

int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode)
{
    if (nCombineMode != RGN_OR)
        return 0;
    // Built aside because this region may itself be one of the two sources.
    std::vector<CRect> joined;
    for (const CRgn* pRgn : {pRgn1, pRgn2}) {
        if (pRgn == nullptr)
            continue;
        if (!pRgn->m_rects.empty())
            joined.insert(joined.end(), pRgn->m_rects.begin(), pRgn->m_rects.end());
        else if (!pRgn->m_rcBounds.IsRectEmpty())
            joined.push_back(pRgn->m_rcBounds);
    }
    m_rects = std::move(joined);
    return 0;
}

int CRgn::GetRgnBox(LPRECT lpRect) const
{
    if (lpRect == nullptr)
        return RGN_ERROR;
    if (m_rects.empty()) {
        *lpRect = m_rcBounds;
        return m_bNoClip ? NULLREGION : SIMPLEREGION;
    }
    CRect box;
    for (const CRect& rect : m_rects)
        box.UnionRect(&box, &rect);
    *lpRect = box;
    return m_bNoClip ? NULLREGION : COMPLEXREGION;
}

void CRgn::IntersectWithRect(const RECT& rect)
{
    if (m_rects.empty())
        m_rcBounds.IntersectRect(&m_rcBounds, &rect);
    // A part that lies wholly outside the rectangle keeps its entry in the list, so the region
    // goes on being a list and does not fall back to its bounds.
    for (CRect& part : m_rects)
        part.IntersectRect(&part, &rect);
    m_bNoClip = FALSE;
}

// The no-clip flag is not consulted, so a caller that honours it has to test IsNoClip first.
QRegion CRgn::ToQRegion() const
{
    if (m_rects.empty())
        return QRegion(m_rcBounds.ToQRect());
    QRegion region;
    for (const CRect& rect : m_rects)
        region += rect.ToQRect();
    return region;
}

} // namespace qv
