// Drawing of the editing aids over a staff line: drag handles and the dotted
// lines that link paired handles, the tempo and velocity graphs of the
// graphical controllers, and the rubber band of a selection.
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DrawContext.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObjects.h"

#include <algorithm>

namespace qv {

namespace {

constexpr COLORREF kHandleOutline = 0x555555;
constexpr COLORREF kTempoLevel = 0x0080FF;
constexpr COLORREF kVelocityBar = 0x00AA00;
// The fine position the velocity bars stand on (seven positions under the
// bottom line of a five-line staff).
constexpr int kVelocityBase = 0x7FF900;
// The font kind of the tempo labels.
constexpr int kOverlayFont = 4;

} // namespace

void CDrawContext::DrawHandle(CDrawnItem* pItem)
{
    if (m_pDC == nullptr || pItem == nullptr)
        return;
    const int x = OriginPx(pItem->anchorX);
    const int y = FinePositionToY(int(pItem->anchorY));
    // Hit tests find the handle by the point it was last drawn at.
    pItem->pixelX = x;
    pItem->pixelY = y;
    PushPen(kHandleOutline, 0, PS_SOLID);
    PushBrush(GetStateColor(0, DRAW_PLAYING, 0));
    m_pDC->Rectangle(x - 2, y - 2, x + 3, y + 3);
    PopBrushes(1);
    PopPens(1);
}

void CDrawContext::DrawLinkLine(const CDrawnItem* pItem)
{
    if (m_pDC == nullptr || pItem == nullptr || pItem->partner < 0 || pItem->pool == nullptr ||
        pItem->partner >= pItem->pool->GetCapacity())
        return;
    const CDrawnItem& partner = (*pItem->pool)[pItem->partner];
    PushPen(GetStateColor(0, DRAW_PLAYING, 0), 0, PS_DOT);
    // The device context draws pen styles solid: the dots are drawn here.
    DrawDottedLine(pItem->pixelX, pItem->pixelY, partner.pixelX, partner.pixelY, 3);
    PopPens(1);
}

void CDrawContext::DrawTimeGuide(int x1, int x2, int nFine)
{
    if (m_pDC == nullptr)
        return;
    const int y = FinePositionToY(nFine);
    PushPen(kTempoLevel, 3, PS_SOLID);
    m_pDC->MoveTo(OriginPx(x1), y);
    m_pDC->LineTo(OriginPx(x2), y);
    PopPens(1);
}

void CDrawContext::DrawOverlayLine(int x, int nFine1, int nFine2, COLORREF crColor)
{
    if (m_pDC == nullptr)
        return;
    PushPen(crColor, 3, PS_SOLID);
    m_pDC->MoveTo(OriginPx(x), FinePositionToY(nFine1));
    m_pDC->LineTo(OriginPx(x), FinePositionToY(nFine2));
    PopPens(1);
}

void CDrawContext::DrawOverlayText(int x, int nFine, const CString& text)
{
    if (m_pDC == nullptr)
        return;
    PrepareStaffFonts(CurrentSpace());
    TextCentred(OriginPx(x), FinePositionToY(nFine), kOverlayFont, text);
}

void CDrawContext::DrawOverlayMarker(int x, int nFine)
{
    if (m_pDC == nullptr)
        return;
    PushPen(kVelocityBar, 3, PS_SOLID);
    m_pDC->MoveTo(OriginPx(x) - 2, FinePositionToY(kVelocityBase));
    m_pDC->LineTo(OriginPx(x) - 2, FinePositionToY(nFine));
    PopPens(1);
}

void CDrawContext::DrawFocusFrame(const CRect& rect)
{
    if (m_pDC == nullptr)
        return;
    const CRect normal(std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                       std::max(rect.left, rect.right), std::max(rect.top, rect.bottom));
    m_pDC->DrawSelectionRect(&normal);
}

} // namespace qv
