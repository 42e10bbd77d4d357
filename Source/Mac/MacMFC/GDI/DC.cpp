/*
 * Carries out GDI-style drawing calls on a QPainter, which serves as the handle m_hDC. Selected
 * pens, brushes, fonts and the text colour are merely stored; the drawing methods put them on the
 * painter when they need them and add the viewport origin to their coordinates. The clip is one
 * saved state on the painter, pushed by ApplyClip and popped by DropClipState, so it has to be
 * dropped before the painter changes hands. The painter is handed in or made on a bitmap's pixel
 * buffer, and it is destroyed with the DC unless Detach or ReleaseOutputDC lets it go first.
 */
#include "Mac/MacMFC/GDI/DC.h"

#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/GDI/Font.h"
#include "Mac/MacMFC/Qt/QtUtilities.h"
#include "Mac/MacMFC/WinApi/NotImplemented.h"
#include "Mac/MacMFC/Windows/Wnd.h"

#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace qv {

IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)

namespace {

// Every live DC, oldest first: FromHandle finds a DC by its painter. DCs
// painting images may be made and dropped on several threads at once (page
// images drawn side by side), so the list and the default font are taken
// under this lock.
std::mutex& LiveDCsLock()
{
    // Created on first use, so a DC made while other static objects are still being set up finds
    // the lock ready. LiveDCs works the same way.
    static std::mutex lock;
    return lock;
}

std::vector<CDC*>& LiveDCs()
{
    static std::vector<CDC*> dcs;
    return dcs;
}

// The font every new DC starts with; shared by all and never freed. Called
// with LiveDCsLock held.
CFont* DefaultFont()
{
    static CFont* s_pFont = new CFont;
    // The font object is made once, but creating its handle is tried again by the next DC if it is
    // still null.
    if (s_pFont->m_hObject == nullptr)
        s_pFont->CreateFont(10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Geneva");
    return s_pFont;
}

// A new DC's default font, and the DC in the list of live ones.
CFont* RegisterLiveDC(CDC* pDC)
{
    const std::lock_guard<std::mutex> guard(LiveDCsLock());
    LiveDCs().push_back(pDC);
    return DefaultFont();
}

// Whole pixels of a coordinate given through its pixel centre: the value
// plus one half, truncated toward zero.
int WholePixel(int value)
{
    // 7 becomes 7.5 and then 7 again; -3 becomes -2.5 and then -2.
    return int(value + 0.5);
}

CRect NormalizedRect(int x1, int y1, int x2, int y2)
{
    CRect rect(x1, y1, x2, y2);
    rect.NormalizeRect();
    return rect;
}


// Text on the painter's device: as text, except in an SVG picture, where it
// becomes the outlines of its glyphs, filled in the pen's colour. A picture
// is opened where the program's own fonts (the music font above all) are not
// installed, and another font in their place would draw other symbols.
void PaintText(QPainter* pPainter, const QPointF& at, const QString& text)
{
    // The position is the left end of the baseline in both branches, since drawText and addText
    // read it the same way, so callers need not know which device they paint on.
    const QPaintEngine* pEngine = pPainter->paintEngine();
    if (pEngine == nullptr || pEngine->type() != QPaintEngine::SVG) {
        pPainter->drawText(at, text);
        return;
    }
    QPainterPath outlines;
    outlines.addText(at, pPainter->font(), text);
    pPainter->fillPath(outlines, pPainter->pen().color());
}

} // namespace

// ------------------------------------------------------------- life cycle

CDC::CDC()
{
    m_rgnClip.SetNoClip(TRUE);
    m_pFont = RegisterLiveDC(this);
}

CDC::CDC(CWnd* pWnd, QPainter* pPainter, QPaintEvent* pPaintEvent)
    : m_hDC(pPainter), m_hAttribDC(pPainter), m_pPaintEvent(pPaintEvent), m_pWnd(pWnd)
{
    // Without a window nothing is clipped either, until a region is selected.
    m_rgnClip.SetNoClip(TRUE);
    m_pFont = RegisterLiveDC(this);
    // The painter starts with a brush of alpha 0, so shapes are not filled until a brush is set.
    if (m_hDC != nullptr)
        SetBrushTransparent();
    if (m_pWnd != nullptr) {
        // The region remembers the client rectangle, which GetClipBox can report, while the
        // no-clip flag set afterwards keeps it from being applied to the painter.
        ResetClipToWindow();
        m_rgnClip.SetNoClip(TRUE);
        ApplyClip(m_rgnClip);
    }
}

CDC::~CDC()
{
    // Comes first because the restore needs the painter, which is destroyed below.
    DropClipState();
    if (m_hDC != nullptr) {
        ReleaseAttribDC();
        DestroyPainter();
    }
    // Still set when m_hDC no longer pointed to the image painter, for example after Detach.
    // DestroyPainter clears the pointer when it ends the painter itself, so it is not ended twice.
    if (m_pBitsPainter != nullptr)
        EndImagePainter(m_pBitsPainter);
    const std::lock_guard<std::mutex> guard(LiveDCsLock());
    auto& dcs = LiveDCs();
    const auto found = std::find(dcs.begin(), dcs.end(), this);
    if (found != dcs.end())
        dcs.erase(found);
}

CDC* CDC::FromHandle(HDC hDC)
{
    const std::lock_guard<std::mutex> guard(LiveDCsLock());
    // The oldest match wins if two DCs hold the same painter.
    for (CDC* pDC : LiveDCs()) {
        if (pDC->m_hDC == hDC)
            return pDC;
    }
    return nullptr;
}

BOOL CDC::Attach(HDC hDC)
{
    if (hDC == nullptr)
        return FALSE;
    // The DC takes the painter over: the destructor and DeleteDC will destroy it unless it is
    // detached first.
    m_hDC = hDC;
    SetAttribDC(hDC);
    return TRUE;
}

HDC CDC::Detach()
{
    // The painter goes back without the clip this DC applied to it.
    DropClipState();
    // From here on the painter is the caller's; with m_hDC null the destructor leaves it alone.
    HDC hDC = m_hDC;
    ReleaseAttribDC();
    m_hDC = nullptr;
    return hDC;
}

BOOL CDC::DeleteDC()
{
    // The DC object stays usable and in the live list after this; a second call finds no painter
    // and gives FALSE.
    if (m_hDC == nullptr)
        return FALSE;
    DropClipState();
    ReleaseAttribDC();
    DestroyPainter();
    return TRUE;
}

void CDC::DestroyPainter()
{
    QPainter* pPainter = m_hDC;
    m_hDC = nullptr;
    // The painter of an image belongs to its ImagePainter and must be ended through it; one that
    // came from outside is deleted directly.
    if (m_pBitsPainter != nullptr && pPainter == &m_pBitsPainter->Painter()) {
        EndImagePainter(m_pBitsPainter);
        m_pBitsPainter = nullptr;
    } else {
        delete pPainter;
    }
}

bool CDC::AttachBitmapBits(CBitmap* pBitmap)
{
    // Without a pixel buffer the DC keeps the painter and clip it had.
    if (pBitmap == nullptr || pBitmap->GetBits() == nullptr)
        return false;
    DropClipState();
    // A painter this DC made on an earlier bitmap goes with it.
    if (m_pBitsPainter != nullptr) {
        // Clears the handle before the painter behind it ends, so that m_hDC does not point to a
        // dead painter.
        if (m_hDC == &m_pBitsPainter->Painter())
            m_hDC = nullptr;
        EndImagePainter(m_pBitsPainter);
    }
    const CSize size = pBitmap->GetBitsSize();
    // Drawing goes straight into the bitmap's memory, so the bitmap must keep this buffer for as
    // long as the painter exists. Its pixmap shows the result after RebuildPixmap.
    m_pBitsPainter = BeginImagePainter(reinterpret_cast<uchar*>(pBitmap->GetBits()), size.cx, size.cy);
    m_hDC = &m_pBitsPainter->Painter();
    return true;
}

int CDC::GetDeviceCaps(int nIndex) const
{
    if (m_hDC == nullptr || m_hDC->device() == nullptr)
        return 0;
    switch (nIndex) {
    case LOGPIXELSX:
        return m_hDC->device()->logicalDpiX();
    case LOGPIXELSY:
        return m_hDC->device()->logicalDpiY();
    default:
        return 0;
    }
}

// ------------------------------------------------------- virtual operations

void CDC::SetAttribDC(HDC hDC)
{
    m_hAttribDC = hDC;
}

void CDC::SetOutputDC(HDC hDC)
{
    m_hDC = hDC;
}

void CDC::ReleaseAttribDC()
{
    m_hAttribDC = nullptr;
}

void CDC::ReleaseOutputDC()
{
    // The painter is let go without being deleted, unlike in DeleteDC, and without the clip state
    // this DC pushed on it.
    DropClipState();
    m_hDC = nullptr;
}

int CDC::SaveDC()
{
    return ReturnZero();
}

BOOL CDC::RestoreDC(int)
{
    return ReturnZero();
}

CGdiObject* CDC::SelectStockObject(int)
{
    return nullptr;
}

CFont* CDC::SelectObject(CFont* pFont)
{
    // Returns the previous font so that the caller can select it back. The DC does not own the
    // font, which must stay alive while selected; null is accepted and the text methods check for
    // it.
    return std::exchange(m_pFont, pFont);
}

COLORREF CDC::SetBkColor(COLORREF crColor)
{
    return std::exchange(m_crBkColor, crColor);
}

COLORREF CDC::SetTextColor(COLORREF crColor)
{
    return std::exchange(m_crTextColor, crColor);
}

int CDC::SetMapMode(int)
{
    return ReturnZero();
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    // Affects later coordinates only; the current position already contains the origin in force
    // when it was set.
    return std::exchange(m_ptViewportOrg, CPoint(x, y));
}

CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight)
{
    return std::exchange(m_ptViewportOrg, m_ptViewportOrg + CSize(nWidth, nHeight));
}

CSize CDC::SetViewportExt(int, int)
{
    return CSize();
}

CSize CDC::ScaleViewportExt(int, int, int, int)
{
    return CSize();
}

CSize CDC::SetWindowExt(int, int)
{
    return CSize();
}

CSize CDC::ScaleWindowExt(int, int, int, int)
{
    return CSize();
}

int CDC::GetClipBox(LPRECT lpRect) const
{
    // Reports the remembered region, even while the no-clip flag keeps it from being applied.
    return m_rgnClip.GetRgnBox(lpRect);
}

BOOL CDC::PtVisible(int, int) const
{
    return ReturnFalse();
}

BOOL CDC::RectVisible(LPCRECT) const
{
    return ReturnFalse();
}

// Works in three stages: measure the text if needed, move (x, y) from the alignment point to the
// start of the baseline, then draw by the cheapest path that fits the font. Missing or empty text
// counts as done and gives TRUE.
BOOL CDC::TextOut(int x, int y, const char* lpszString, int nCount)
{
    if (m_hDC == nullptr || lpszString == nullptr || nCount <= 0)
        return TRUE;
    x += m_ptViewportOrg.x;
    y += m_ptViewportOrg.y;

    // Stays exactly 1 when no width is requested, which the comparison further down relies on.
    float f = 1.0f;
    if (m_pFont != nullptr) {
        const LOGFONT& lf = m_pFont->GetLogFontRef();
        // Measured only when the width factor or the alignment needs it.
        const bool bNeedsWidth = lf.lfWidth != 0 || (m_nTextAlign & TA_CENTER) == TA_CENTER ||
                                 (m_nTextAlign & TA_CENTER) == TA_RIGHT;
        const int w = bNeedsWidth ? m_pFont->GetTextWidth(m_hDC, lpszString, nCount) : 0;
        // The requested average character width over the measured one.
        if (lf.lfWidth != 0 && w > 0)
            f = float(lf.lfWidth) / (float(w) / float(nCount));
        const bool bRotated = lf.lfOrientation == 900;
        const float h = float(std::abs(lf.lfHeight));
        // The mask with TA_CENTER isolates the horizontal alignment, whose values share bits, so
        // it is compared as a whole. Text 40 wide with f = 0.75 moves left by 15 when centred and
        // by 30 when right-aligned. Turned text runs upward, so its start moves down instead.
        switch (m_nTextAlign & TA_CENTER) {
        case TA_CENTER:
            (bRotated ? y : x) = int(bRotated ? float(y) + float(w) * f * 0.5f : float(x) - float(w) * f * 0.5f);
            break;
        case TA_RIGHT:
            (bRotated ? y : x) = int(bRotated ? float(y) + float(w) * f : float(x) - float(w) * f);
            break;
        default:
            break;
        }
        // Moves the point to the baseline, which is where the text is drawn from. At height 20 and
        // f = 1, top alignment moves it down by 20 and bottom alignment up by 20 / 4 = 5; for
        // turned text the same shifts apply to x.
        switch (m_nTextAlign & TA_BASELINE) {
        case TA_TOP:
            (bRotated ? x : y) = int(float(bRotated ? x : y) + h * f);
            break;
        case TA_BOTTOM: {
            const float b = float(std::abs(lf.lfHeight / 4));
            (bRotated ? x : y) = int(float(bRotated ? x : y) - b * f);
            break;
        }
        default:
            break;
        }
    }

    const QPen pen = TextPen();
    if (m_pFont == nullptr) {
        // Set before the save, so this brush stays on the painter after the restore; the pen does
        // not.
        m_hDC->setBrush(QBrush(FromCOLORREF(m_crTextColor)));
        m_hDC->save();
        m_hDC->setPen(pen);
        PaintText(m_hDC, QPoint(x, y), QString::fromLatin1(lpszString, nCount));
        m_hDC->restore();
        return TRUE;
    }
    const LOGFONT& lf = m_pFont->GetLogFontRef();
    const QString text = m_pFont->DecodeText(lpszString, nCount);
    if (lf.lfCharSet == SYMBOL_CHARSET) {
        m_hDC->setBrush(QBrush(FromCOLORREF(m_crTextColor)));
        // The font too is selected ahead of the save and remains on the painter, unlike in the
        // general case below.
        m_pFont->SelectIntoPainter(m_hDC);
        m_hDC->save();
        m_hDC->setPen(pen);
        PaintText(m_hDC, QPoint(x, y), text);
        m_hDC->restore();
        return TRUE;
    }
    m_hDC->save();
    m_hDC->setPen(pen);
    m_pFont->SelectIntoPainter(m_hDC);
    if (f == 1.0f && lf.lfOrientation == 0) {
        // Most text, every music glyph among it, is neither stretched nor
        // turned: a change of the transform would cost a PDF page a
        // restore and save of its graphics state around each glyph.
        PaintText(m_hDC, QPoint(x, y), text);
        m_hDC->restore();
        return TRUE;
    }
    m_hDC->save();
    m_hDC->scale(f, 1.0);
    if (lf.lfOrientation == 900) {
        // Turned a quarter to the left, the text starts at (x, y) and runs upward.
        m_hDC->rotate(-90.0);
        // Dividing by f cancels the scale set above: the origin maps to (-y, x / f), the turn
        // makes that (x / f, y), and the scale makes it (x, y).
        m_hDC->translate(-y, float(x) / f);
        PaintText(m_hDC, QPointF(0, 0), text);
    } else if (lf.lfOrientation == 0) {
        // The scale also acts on the position, so x is divided first: 90 at f = 0.75 is passed as
        // 120 and lands on 90 again.
        PaintText(m_hDC, QPoint(int(float(x) / f), y), text);
    }
    m_hDC->restore();
    m_hDC->restore();
    return TRUE;
}

BOOL CDC::ExtTextOut(int, int, UINT, LPCRECT, const char*, UINT, const int*)
{
    return ReturnFalse();
}

CSize CDC::TabbedTextOut(int, int, const char*, int, int, const int*, int)
{
    return CSize();
}

int CDC::DrawText(const char* lpszString, int, LPRECT lpRect, UINT nFormat)
{
    if (lpszString == nullptr || m_pFont == nullptr || m_hDC == nullptr || lpRect == nullptr)
        return 0;
    // Works on a copy, so the caller's rectangle is not changed.
    CRect rect(*lpRect);
    rect.OffsetRect(m_ptViewportOrg);
    CString text(lpszString);
    int w = m_pFont->GetTextWidth(m_hDC, text, text.GetLength());
    if ((nFormat & DT_END_ELLIPSIS) != 0 && w > rect.Width()) {
        const int e = m_pFont->GetTextWidth(m_hDC, "...", 3);
        // Keeps as many characters as fit beside the three dots, then measures again, because the
        // alignment below needs the width of the shortened text.
        const int k = m_pFont->GetFitCount(m_hDC, text, text.GetLength(), rect.Width() - e);
        text = text.Left(k) + "...";
        w = m_pFont->GetTextWidth(m_hDC, text, text.GetLength());
    }
    const bool bClip = (nFormat & DT_NOCLIP) == 0;
    if (bClip) {
        CRgn textRegion;
        textRegion.CreateRectRgnIndirect(&rect);
        // Takes the place of the DC's clip while the text is drawn; m_rgnClip is untouched and
        // applied again at the end. Both calls stay outside the save and restore below, since
        // ApplyClip pushes and pops a state of its own and the pairs have to nest.
        ApplyClip(textRegion);
    }
    // In a rectangle from 0 to 100, text 40 wide starts at 30 when centred and at 60 when
    // right-aligned. Centring wins if both flags are set.
    const int x = (nFormat & DT_CENTER) != 0  ? (rect.left + rect.right - w) / 2
                  : (nFormat & DT_RIGHT) != 0 ? rect.right - w
                                              : rect.left;
    const int h = std::abs(m_pFont->GetLogFontRef().lfHeight);
    // Gives the baseline. For height 12 between 10 and 40 it is (12 + 50) / 2 = 31 when centred,
    // 40 - 6 = 34 at the bottom and 10 + 36 / 4 = 19 at the top.
    const int y = (nFormat & DT_VCENTER) != 0  ? (h + rect.top + rect.bottom) / 2
                  : (nFormat & DT_BOTTOM) != 0 ? rect.bottom - h / 2
                                               : rect.top + 3 * h / 4;
    m_hDC->save();
    m_hDC->setBrush(QBrush(FromCOLORREF(m_crBkColor)));
    m_hDC->setPen(TextPen());
    m_pFont->SelectIntoPainter(m_hDC);
    PaintText(m_hDC, QPoint(x, y), m_pFont->DecodeText(text, text.GetLength()));
    m_hDC->restore();
    if (bClip)
        ApplyClip(m_rgnClip);
    return 0;
}

int CDC::DrawTextEx(char*, int, LPRECT, UINT, void*)
{
    return ReturnZero();
}

BOOL CDC::GrayString(CBrush*, BOOL (*)(HDC, LPARAM, int), LPARAM, int, int, int, int, int)
{
    return ReturnZero();
}

int CDC::Escape(int, int, const char*, void*)
{
    return ReturnZero();
}

// ------------------------------------------------- selection and attributes

CPen* CDC::SelectObject(CPen* pPen)
{
    return std::exchange(m_pPen, pPen);
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return std::exchange(m_pBrush, pBrush);
}

CBitmap* CDC::SelectObject(CBitmap*)
{
    return nullptr;
}

int CDC::SetBkMode(int nBkMode)
{
    return std::exchange(m_nBkMode, nBkMode);
}

UINT CDC::SetTextAlign(UINT nFlags)
{
    return std::exchange(m_nTextAlign, nFlags);
}

int CDC::SetROP2(int nDrawMode)
{
    if (m_hDC == nullptr)
        return 0;
    if (nDrawMode == R2_NOT) {
        m_hDC->setCompositionMode(QPainter::RasterOp_NotSource);
    } else {
        QV_NOT_IMPLEMENTED_WARN("SetROP2::Mode");
        m_hDC->setCompositionMode(m_hDC->compositionMode());
    }
    return 0;
}

void CDC::SetBrushOpaque()
{
    if (m_hDC == nullptr)
        return;
    // Keeps the brush colour and changes just its alpha, so SetBrushTransparent can be undone. The
    // pattern becomes solid in both methods.
    QColor colour = m_hDC->brush().color();
    colour.setAlpha(255);
    m_hDC->setBrush(QBrush(colour, Qt::SolidPattern));
}

void CDC::SetBrushTransparent()
{
    if (m_hDC == nullptr)
        return;
    QColor colour = m_hDC->brush().color();
    colour.setAlpha(0);
    m_hDC->setBrush(QBrush(colour, Qt::SolidPattern));
}

// ---------------------------------------------------------------- clipping

int CDC::SelectClipRgn(CRgn* pRgn)
{
    if (pRgn != nullptr) {
        // The region replaces the former one rather than being intersected with it.
        m_rgnClip.CopyRgn(pRgn);
        m_rgnClip.SetNoClip(FALSE);
    } else {
        // A null region ends the clipping. With a window the region goes back to the client
        // rectangle, so that GetClipBox does not report the old clip.
        if (m_pWnd != nullptr)
            ResetClipToWindow();
        m_rgnClip.SetNoClip(TRUE);
    }
    ApplyClip(m_rgnClip);
    return 1;
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    // Narrows the remembered region, so successive calls add up until SelectClipRgn sets a new
    // one.
    m_rgnClip.IntersectWithRect(CRect(x1, y1, x2, y2));
    ApplyClip(m_rgnClip);
    return 1;
}

int CDC::IntersectClipRect(LPCRECT lpRect)
{
    if (lpRect == nullptr)
        return 1;
    return IntersectClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

void CDC::ApplyClip(const CRgn& region)
{
    // Without a painter nothing is applied. The region is not stored here, which lets the text
    // methods pass a temporary one and then return to m_rgnClip.
    if (m_hDC == nullptr)
        return;
    // Restoring drops the previous clip, and with it every painter change
    // made since it was applied.
    DropClipState();
    if (region.IsNoClip())
        return;
    // Saved before the clip is set, so that the matching restore brings back the painter as it was
    // without a clip.
    m_hDC->save();
    m_bClipSaved = true;
    m_hDC->setClipping(true);
    m_hDC->setClipRegion(region.ToQRegion(), Qt::ReplaceClip);
}

void CDC::DropClipState()
{
    // The restore goes to the painter m_hDC holds now, so Detach, DeleteDC, ReleaseOutputDC and
    // AttachBitmapBits call this before they change it. The flag keeps a second call from popping
    // a state that belongs to someone else.
    if (m_bClipSaved && m_hDC != nullptr)
        m_hDC->restore();
    m_bClipSaved = false;
}

void CDC::ResetClipToWindow()
{
    CRect client;
    m_pWnd->GetClientRect(&client);
    m_rgnClip.CreateRectRgnIndirect(&client);
}

// ----------------------------------------------------------------- drawing

QPointF CDC::PixelCentre(int x, int y) const
{
    // The half pixel puts a line one pixel wide exactly on a row or column. With the origin at
    // (10, 20), the point (3, 4) becomes (13.5, 24.5).
    return QPointF(x + m_ptViewportOrg.x + 0.5, y + m_ptViewportOrg.y + 0.5);
}

QPen CDC::TextPen() const
{
    return CPen(PS_SOLID, 0, m_crTextColor).GetQPen();
}

CPoint CDC::MoveTo(int x, int y)
{
    // The position is stored with the origin already added, and the previous one is returned in
    // that same form.
    return std::exchange(m_ptCurrent, m_ptViewportOrg + CSize(x, y));
}

BOOL CDC::LineTo(int x, int y)
{
    if (m_hDC == nullptr)
        return FALSE;
    if (m_pPen != nullptr)
        m_hDC->setPen(m_pPen->GetQPen());
    // Adds the half pixel by hand, as PixelCentre would add the origin a second time.
    const QPointF from(m_ptCurrent.x + 0.5, m_ptCurrent.y + 0.5);
    m_hDC->drawLine(from, PixelCentre(x, y));
    m_ptCurrent = m_ptViewportOrg + CSize(x, y);
    return TRUE;
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    if (m_hDC == nullptr)
        return FALSE;
    const CRect rect = NormalizedRect(x1, y1, x2, y2);
    const int left = m_ptViewportOrg.x + rect.left;
    const int top = m_ptViewportOrg.y + rect.top;
    // The right and bottom edges lie outside the shape, as in GDI. For (0, 0, 10, 6) the outline
    // runs from 0.5 to 9.5 and from 0.5 to 5.5, on columns 0 to 9 and rows 0 to 5.
    const int width = rect.Width() - 1;
    const int height = rect.Height() - 1;
    if (m_pBrush != nullptr)
        m_hDC->setBrush(m_pBrush->GetQBrush());
    if (m_pPen != nullptr)
        m_hDC->setPen(m_pPen->GetQPen());
    m_hDC->fillRect(QRect(left, top, width, height), m_hDC->brush());
    // A null pen leaves just the filled area. Without a selected pen the outline below is black,
    // with width 0, which Qt draws one pixel wide.
    if (m_pPen != nullptr && m_pPen->GetStyle() == PS_NULL)
        return TRUE;
    m_hDC->save();
    m_hDC->setPen(m_pPen != nullptr ? m_pPen->GetQPen() : QPen(Qt::black, 0));
    // The area is already filled; a brush here would paint it a second time, which shows with a
    // translucent colour.
    m_hDC->setBrush(Qt::NoBrush);
    m_hDC->drawRect(QRectF(left + 0.5, top + 0.5, width, height));
    m_hDC->restore();
    return TRUE;
}

BOOL CDC::Rectangle(LPCRECT lpRect)
{
    return lpRect != nullptr ? Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom) : FALSE;
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2)
{
    if (m_hDC == nullptr)
        return FALSE;
    const CRect rect = NormalizedRect(x1, y1, x2, y2);
    if (m_pBrush != nullptr)
        m_hDC->setBrush(m_pBrush->GetQBrush());
    if (m_pPen != nullptr)
        m_hDC->setPen(m_pPen->GetQPen());
    // One less in each direction keeps the outline inside the rectangle, as in Rectangle.
    m_hDC->drawEllipse(QRectF(PixelCentre(rect.left, rect.top), QSizeF(rect.Width() - 1, rect.Height() - 1)));
    return TRUE;
}

BOOL CDC::Ellipse(LPCRECT lpRect)
{
    return lpRect != nullptr ? Ellipse(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom) : FALSE;
}

BOOL CDC::Polygon(const POINT* lpPoints, int nCount)
{
    if (m_hDC == nullptr || lpPoints == nullptr || nCount <= 0)
        return FALSE;
    if (m_pPen != nullptr)
        m_hDC->setPen(m_pPen->GetQPen());
    if (m_pBrush != nullptr)
        m_hDC->setBrush(m_pBrush->GetQBrush());
    QPolygon polygon(nCount);
    for (int i = 0; i < nCount; ++i)
        polygon[i] = QPoint(WholePixel(lpPoints[i].x + m_ptViewportOrg.x), WholePixel(lpPoints[i].y + m_ptViewportOrg.y));
    // Where the outline crosses itself, areas enclosed an even number of times stay unfilled.
    m_hDC->drawPolygon(polygon, Qt::OddEvenFill);
    return TRUE;
}

BOOL CDC::PolyBezier(const POINT* lpPoints, int nCount)
{
    if (m_hDC == nullptr || lpPoints == nullptr || nCount < 4)
        return FALSE;
    if (m_pPen != nullptr)
        m_hDC->setPen(m_pPen->GetQPen());
    const auto whole = [this](const POINT& point) {
        return QPointF(WholePixel(point.x + m_ptViewportOrg.x), WholePixel(point.y + m_ptViewportOrg.y));
    };
    QPainterPath path(PixelCentre(lpPoints[0].x, lpPoints[0].y));
    // One cubic curve: the first point is its start, the next two are its controls and the fourth
    // its end, hence the minimum of four points.
    path.cubicTo(whole(lpPoints[1]), whole(lpPoints[2]), whole(lpPoints[3]));
    m_hDC->save();
    // A fill would close the open curve with a straight edge and paint the area between.
    m_hDC->setBrush(Qt::NoBrush);
    m_hDC->drawPath(path);
    m_hDC->restore();
    return TRUE;
}

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush)
{
    if (m_hDC == nullptr || lpRect == nullptr)
        return;
    // Null means the brush already on the painter, which PatBlt relies on after setting its own.
    if (pBrush != nullptr)
        m_hDC->setBrush(pBrush->GetQBrush());
    const CRect rect(*lpRect);
    const QPointF corner = PixelCentre(rect.left, rect.top);
    // Truncating drops the half pixel again, and the full width is used: unlike an outline, a fill
    // of width 10 from 0 covers columns 0 to 9.
    m_hDC->fillRect(QRect(int(corner.x()), int(corner.y()), rect.Width(), rect.Height()), m_hDC->brush());
}

BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD)
{
    if (m_hDC == nullptr)
        return FALSE;
    if (m_pBrush != nullptr)
        m_hDC->setBrush(m_pBrush->GetQBrush());
    const CRect rect(x, y, x + nWidth, y + nHeight);
    FillRect(&rect, nullptr);
    return TRUE;
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF crColor)
{
    if (m_hDC == nullptr || lpRect == nullptr)
        return;
    const CRect rect(*lpRect);
    // This brush stays on the painter, so a later FillRect with a null brush uses the same colour.
    m_hDC->setBrush(QBrush(FromCOLORREF(crColor)));
    m_hDC->fillRect(QRectF(PixelCentre(rect.left, rect.top), QSizeF(rect.Width(), rect.Height())), m_hDC->brush());
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF crColor)
{
    const CRect rect(x, y, x + cx, y + cy);
    FillSolidRect(&rect, crColor);
}

void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush)
{
    if (m_hDC == nullptr || lpRect == nullptr || pBrush == nullptr)
        return;
    const CRect rect = NormalizedRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    m_hDC->save();
    // The frame is drawn as an outline, with the brush supplying the paint of a pen one pixel
    // wide; the save and restore keep the painter's own pen and brush.
    m_hDC->setPen(QPen(pBrush->GetQBrush(), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    m_hDC->setBrush(Qt::NoBrush);
    m_hDC->drawRect(QRectF(PixelCentre(rect.left, rect.top), QSizeF(rect.Width() - 1, rect.Height() - 1)));
    m_hDC->restore();
}

void CDC::DrawSelectionRect(LPCRECT lpRect)
{
    if (m_hDC == nullptr || lpRect == nullptr)
        return;
    const CRect rect(*lpRect);
    const QPointF corner = PixelCentre(rect.left, rect.top);
    // Alpha 51 of 255 is a fifth, so what lies below shows through; the border at 229 is nearly
    // solid. Its pen and the empty brush stay on the painter afterwards.
    m_hDC->fillRect(QRectF(corner, QSizeF(rect.Width(), rect.Height())), QColor(127, 127, 255, 51));
    m_hDC->setPen(QPen(QColor(127, 127, 255, 229), 2));
    m_hDC->setBrush(Qt::NoBrush);
    m_hDC->drawRect(QRectF(corner, QSizeF(rect.Width() - 1, rect.Height() - 1)));
}

void CDC::DrawBitmap(LPCRECT lpDestRect, const CBitmap* pBitmap, LPCRECT lpSrcRect)
{
    if (m_hDC == nullptr || lpDestRect == nullptr || pBitmap == nullptr || pBitmap->GetPixmap() == nullptr)
        return;
    const QRect destination = CRect(*lpDestRect).ToQRect();
    // An empty source rectangle counts as none: the whole pixmap is then scaled to the
    // destination.
    if (lpSrcRect == nullptr || CRect(*lpSrcRect).IsRectEmpty())
        m_hDC->drawPixmap(destination, *pBitmap->GetPixmap());
    else
        m_hDC->drawPixmap(destination, *pBitmap->GetPixmap(), CRect(*lpSrcRect).ToQRect());
}

BOOL CDC::ExtTextOut(int x, int, UINT nOptions, LPCRECT lpRect, const CString& str, const int*)
{
    if (m_pFont == nullptr || m_hDC == nullptr || lpRect == nullptr)
        return 0;
    CRect rect(*lpRect);
    rect.OffsetRect(m_ptViewportOrg);
    const bool bClip = (nOptions & ETO_CLIPPED) != 0;
    if (bClip) {
        CRgn textRegion;
        // The clip is the part of the rectangle inside the DC's own clip, or the whole rectangle
        // when nothing is clipped. A local region is used so that m_rgnClip can be applied again
        // afterwards.
        if (m_rgnClip.IsNoClip()) {
            textRegion.CreateRectRgnIndirect(&rect);
        } else {
            textRegion.CopyRgn(&m_rgnClip);
            textRegion.IntersectWithRect(rect);
        }
        ApplyClip(textRegion);
    }
    // The vertical position comes from the rectangle: with its top at 10 and a font height of 12,
    // the baseline is at 22.
    const int baseline = rect.top + std::abs(m_pFont->GetLogFontRef().lfHeight);
    m_hDC->setBrush(QBrush(FromCOLORREF(m_crTextColor)));
    m_pFont->SelectIntoPainter(m_hDC);
    m_hDC->save();
    m_hDC->setPen(TextPen());
    PaintText(m_hDC, QPoint(x + m_ptViewportOrg.x, baseline), m_pFont->DecodeText(str, str.GetLength()));
    m_hDC->restore();
    if (bClip)
        ApplyClip(m_rgnClip);
    return 0;
}

BOOL CDC::CreateCompatibleDC(CDC*)
{
    QV_NOT_IMPLEMENTED_WARN("CDC::CreateCompatibleDC");
    return 0;
}

BOOL CDC::BitBlt(int, int, int, int, CDC*, int, int, DWORD)
{
    QV_NOT_IMPLEMENTED_WARN("CDC::BitBlt");
    return 0;
}

// --------------------------------------------------------- text measurement

CSize CDC::GetTextExtent(const char* lpszString, int nCount) const
{
    if (m_pFont == nullptr || m_hDC == nullptr)
        return CSize(0, 0);
    // The height is the one requested for the font, without its sign, not a measured one.
    return CSize(m_pFont->GetTextWidth(m_hDC, lpszString, nCount), std::abs(m_pFont->GetLogFontRef().lfHeight));
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* lpMetrics) const
{
    if (lpMetrics == nullptr || m_pFont == nullptr)
        return FALSE;
    const LOGFONT& lf = m_pFont->GetLogFontRef();
    // The length is bounded because a name that fills the whole array has no terminating zero.
    const CString face(lf.lfFaceName, int(strnlen(lf.lfFaceName, LF_FACESIZE)));
    if (CFont::StyledFaceName(face, lf.lfItalic != 0, lf.lfWeight > FW_NORMAL).IsEmpty())
        return FALSE;
    const QFontMetrics& metrics = m_pFont->GetMetrics(m_hDC != nullptr ? m_hDC->device() : nullptr);
    // Clears the fields that are not assigned below.
    std::memset(lpMetrics, 0, sizeof(*lpMetrics));
    lpMetrics->tmHeight = lf.lfHeight;
    lpMetrics->tmAscent = metrics.ascent();
    lpMetrics->tmDescent = metrics.descent();
    const LONG internalLeading = metrics.ascent() + metrics.descent() - lf.lfHeight;
    // Ascent 10 and descent 3 with a font height of 12 leave 1; with a height of 14 the difference
    // is -1 and 0 is reported.
    lpMetrics->tmInternalLeading = internalLeading < 1 ? 0 : internalLeading;
    lpMetrics->tmExternalLeading = metrics.leading();
    lpMetrics->tmAveCharWidth = metrics.averageCharWidth();
    lpMetrics->tmMaxCharWidth = metrics.maxWidth();
    lpMetrics->tmWeight = lf.lfWeight;
    lpMetrics->tmItalic = lf.lfItalic;
    lpMetrics->tmUnderlined = lf.lfUnderline;
    lpMetrics->tmStruckOut = lf.lfStrikeOut;
    lpMetrics->tmPitchAndFamily = lf.lfPitchAndFamily;
    return TRUE;
}

// ------------------------------------------------------------------ CPaintDC

CPaintDC::CPaintDC(CWnd*) {}

CPaintDC::~CPaintDC() = default;

} // namespace qv
