/*
 * Measures and draws lines of text on a device context with one font, built at construction from
 * the lines' style and the zoom. Positions count code points: a line is cut in UTF-32, converted
 * to UTF-8 and handed to the context as bytes. Widths, hit tests, the caret and the selection all
 * rest on measuring such pieces. The font is selected through a nesting counter, so a measuring
 * method can call another without disturbing the font to be given back.
 */
#include "Score/Pagging/TextDataDrawer.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObjects.h"
#include "Mac/MacMFC/Strings/TextEncoding.h"
#include "Score/ETextStyleMgr.h"
#include "Score/TextLines.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qv {

// Without a style for the lines the zeroed font description stays, the colour is 0 and no frame is
// drawn; the font is still created, so the other methods need no special case.
CTextDataDrawer::CTextDataDrawer(CDC* pDC, const CTextLines* pLines, const CETextStyleMgr* pStyles, double dZoom,
                                 int nCentred)
    : m_pDC(pDC), m_pLines(pLines), m_pStyles(pStyles), m_dZoom(dZoom), m_nCentred(nCentred)
{
    std::memset(&m_logFont, 0, sizeof(m_logFont));
    const int nStyle = pLines != nullptr ? pLines->GetStyle() : 0;
    if (const tagETextStyle* pStyle = pStyles != nullptr ? pStyles->GetStyle(nStyle) : nullptr) {
        m_logFont = pStyle->font;
        m_crColor = pStyle->color;
        m_nFrameFlags = pStyle->frameFlags;
    }
    // The cast truncates toward zero: a height of -12 at zoom 1 gives -11.43, so -11, and lines
    // stand 11 pixels apart.
    m_logFont.lfHeight = LONG(m_logFont.lfHeight * 127 * dZoom * 0.75 / 100);
    m_font.CreateFontIndirect(&m_logFont);
}

CTextDataDrawer::~CTextDataDrawer()
{
    // A font still selected (an exception between select and release) goes back.
    if (m_nSelectCount > 0 && m_pDC != nullptr)
        m_pDC->SelectObject(m_pPreviousFont);
    m_font.Detach();
}

// Only the outermost call stores the previous font. A nested call that stored it too would save
// m_font itself, and the context's own font could no longer be given back.
void CTextDataDrawer::SelectFont()
{
    if (m_pDC == nullptr)
        return;
    if (m_nSelectCount == 0)
        m_pPreviousFont = m_pDC->SelectObject(&m_font);
    ++m_nSelectCount;
}

void CTextDataDrawer::ReleaseFont()
{
    if (m_pDC == nullptr || m_nSelectCount == 0)
        return;
    if (--m_nSelectCount == 0)
        m_pDC->SelectObject(m_pPreviousFont);
}

int CTextDataDrawer::LineLength(int nLine) const
{
    return m_pLines != nullptr ? int(m_pLines->GetLine(nLine).size()) : 0;
}

// Cutting happens before the conversion, so a character of several UTF-8 bytes is never split.
std::string CTextDataDrawer::LinePrefix(int nLine, int nCount) const
{
    if (m_pLines == nullptr || nCount <= 0)
        return {};
    const std::u32string line = m_pLines->GetLine(nLine);
    return Utf32ToUtf8(line.substr(0, std::min(size_t(nCount), line.size())));
}

int CTextDataDrawer::MeasureWidth(const std::string& text)
{
    if (m_pDC == nullptr || text.empty())
        return 0;
    SelectFont();
    const int width = m_pDC->GetTextExtent(text.data(), int(text.size())).cx;
    ReleaseFont();
    return width;
}

int CTextDataDrawer::GetPrefixWidth(int nLine, int nCount)
{
    return MeasureWidth(LinePrefix(nLine, nCount));
}

// Measures directly and so bypasses an override of GetPrefixWidth, while GetLineWidthVirtual goes
// through it. The two differ only in a derived drawer.
int CTextDataDrawer::GetLineWidth(int nLine)
{
    return MeasureWidth(LinePrefix(nLine, LineLength(nLine)));
}

int CTextDataDrawer::GetLineWidthVirtual(int nLine)
{
    return GetPrefixWidth(nLine, LineLength(nLine));
}

// The outer select keeps the font in place for the whole loop; the calls inside only raise and
// lower the counter.
int CTextDataDrawer::GetMaxLineWidth()
{
    int width = 0;
    SelectFont();
    for (int i = 0; m_pLines != nullptr && i < m_pLines->GetLineCount(); ++i)
        width = std::max(width, GetLineWidth(i));
    ReleaseFont();
    return width;
}

int CTextDataDrawer::GetMaxLineWidthVirtual()
{
    int width = 0;
    SelectFont();
    for (int i = 0; m_pLines != nullptr && i < m_pLines->GetLineCount(); ++i)
        width = std::max(width, GetLineWidthVirtual(i));
    ReleaseFont();
    return width;
}

int CTextDataDrawer::GetLineHeight() const
{
    return std::abs(int(m_logFont.lfHeight));
}

int CTextDataDrawer::GetHeight() const
{
    return (m_pLines != nullptr ? m_pLines->GetLineCount() : 0) * GetLineHeight();
}

// Selects no font itself. Draw does that first and sets alignment and background mode, so a direct
// caller has to prepare the context the same way.
void CTextDataDrawer::DrawLine(int nLine, int x, int y)
{
    if (m_pDC == nullptr)
        return;
    const std::string text = LinePrefix(nLine, LineLength(nLine));
    if (!text.empty())
        m_pDC->TextOut(x, y, text.data(), int(text.size()));
}

void CTextDataDrawer::Draw(int x, int y)
{
    if (m_pDC == nullptr)
        return;
    SelectFont();
    // With bottom alignment each line hangs above the y it is given: at y = 100 and a line height
    // of 11 the first line stands on 111 and the second on 122.
    m_pDC->SetTextAlign(m_nCentred != 0 ? TA_BOTTOM | TA_CENTER : TA_BOTTOM | TA_LEFT);
    m_pDC->SetBkMode(TRANSPARENT);
    const int h = GetLineHeight();
    const int count = m_pLines != nullptr ? m_pLines->GetLineCount() : 0;
    for (int i = 0; i < count; ++i)
        DrawLine(i, x, y + (i + 1) * h);

    if ((m_nFrameFlags & TEXT_STYLE_FRAME) != 0) {
        // The frame is placed as for left-aligned text.
        CBrush hollow;
        CPen pen(PS_SOLID, int(m_dZoom * 2), 0x000000);
        CBrush* pOldBrush = m_pDC->SelectObject(&hollow);
        CPen* pOldPen = m_pDC->SelectObject(&pen);
        // The frame keeps 6 pixels from the text at zoom 1. A text 50 wide at x gets a rectangle
        // from x - 6 to x + 56, or an ellipse from x - 9 to x + 59.
        const int g = int(m_dZoom * 6);
        const int w = GetMaxLineWidth();
        const int height = count * h;
        if ((m_nFrameFlags & TEXT_STYLE_FRAME_SHAPE) != 0)
            m_pDC->Rectangle(x - g, y - g, x + w + g, y + height + g);
        else
            m_pDC->Ellipse(x - g - g / 2, y - g, x + w + g + g / 2, y + height + g);
        // The old brush and pen go back before the local ones are destroyed, as GDI objects must
        // not be deleted while selected.
        m_pDC->SelectObject(pOldBrush);
        m_pDC->SelectObject(pOldPen);
    }
    ReleaseFont();
}

void CTextDataDrawer::HitTest(int x, int y, int* pCharIndex, int* pLineIndex)
{
    const int h = GetLineHeight();
    const int count = m_pLines != nullptr ? m_pLines->GetLineCount() : 0;
    // A point above the block or below its last line belongs to the nearest line.
    const int line = std::clamp(h > 0 ? y / h : 0, 0, std::max(0, count - 1));
    int k = -1;
    if (x > 0) {
        const int length = LineLength(line);
        SelectFont();
        // Counts the characters whose right edge lies left of x. With characters 10 wide, x = 25
        // passes 10 and 20 but not 30 and gives 2; x = 20 gives 1, because the comparison is
        // strict.
        for (k = 0; k < length && GetPrefixWidth(line, k + 1) < x; ++k) {
        }
        ReleaseFont();
    }
    if (pCharIndex != nullptr)
        *pCharIndex = k;
    if (pLineIndex != nullptr)
        *pLineIndex = line;
}

int CTextDataDrawer::CaretBottom(int y, int nLine) const
{
    const int h = GetLineHeight();
    return y + (nLine + 1) * h + h / 10;
}

int CTextDataDrawer::CaretHeight() const
{
    const int h = GetLineHeight();
    return h + h / 5;
}

void CTextDataDrawer::DrawCaret(int x, int y, int nChar, int nLine, bool bVisible)
{
    if (m_pDC == nullptr)
        return;
    // Removing the caret paints it in opaque white: the device context draws
    // every raster mode but inversion opaquely.
    const COLORREF color = bVisible ? 0x000000 : 0xFFFFFF;
    CBrush brush(color);
    CPen pen(PS_SOLID, 1, color);
    CBrush* pOldBrush = m_pDC->SelectObject(&brush);
    CPen* pOldPen = m_pDC->SelectObject(&pen);
    m_pDC->SetROP2(R2_XORPEN);
    // Two adjacent columns are drawn, starting one pixel left of the character boundary.
    const int xCaret = x + GetPrefixWidth(nLine, nChar) - 1;
    const int bottom = CaretBottom(y, nLine);
    const int top = bottom - CaretHeight();
    for (int dx = 0; dx <= 1; ++dx) {
        m_pDC->MoveTo(xCaret + dx, bottom);
        m_pDC->LineTo(xCaret + dx, top);
    }
    // Back to plain copying, or later shapes on this context would still be combined with what is
    // under them.
    m_pDC->SetROP2(R2_COPYPEN);
    m_pDC->SelectObject(pOldBrush);
    m_pDC->SelectObject(pOldPen);
}

// The positions must be in order: a start line after the end line draws nothing. Rectangles go to
// pDC, but widths are measured on the drawer's own context, so both need the same scale.
void CTextDataDrawer::DrawSelection(CDC* pDC, int x, int y, int nStartChar, int nStartLine, int nEndChar,
                                    int nEndLine)
{
    if (pDC == nullptr)
        return;
    for (int line = nStartLine; line <= nEndLine; ++line) {
        const int left = x - 1 + (line == nStartLine ? GetPrefixWidth(line, nStartChar) : 0);
        const int right = x - 1 + (line == nEndLine ? GetPrefixWidth(line, nEndChar) : GetLineWidth(line));
        const int bottom = CaretBottom(y, line);
        pDC->Rectangle(left, bottom - CaretHeight(), right, bottom);
    }
}

} // namespace qv
