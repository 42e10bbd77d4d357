// Drawing of system and page furniture: brackets and braces that group
// staves, the marks of the current system, the page's margin frame and its
// page number.
#include "Score/Pagging/DrawContext.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/WinApi/IntegerFunctions.h"

#include <algorithm>
#include <cstring>

namespace qv {

void CDrawContext::DrawSystemBracket(const CStaffLine* pFirst, const CStaffLine* pLast)
{
    SetCurrentStaffLine(pFirst);
    const DrawStaffEntry* pTop = GetCurrentStaffEntry();
    if (m_pDC == nullptr || pTop == nullptr)
        return;
    const int top = pTop->top;
    const int x = ToPixels(pTop->left);
    SetCurrentStaffLine(pLast);
    DrawBracketLine(x, top, BottomLineY(*GetCurrentStaffEntry()));
}

void CDrawContext::DrawBracketLine(int xPx, int nTopPx, int nBottomPx)
{
    if (m_pDC == nullptr)
        return;
    PushColor(GetStateColor(-1, DRAW_ACTIVE, 0));
    const int f = Thickness(274, 1);
    FillBox(xPx - 3 * f, nTopPx, xPx - 2 * f, nBottomPx);
    // The hooks have a fixed size, whatever the staves' size.
    PrepareStaffFonts(int(m_dScale * 914 / 100.0));
    GlyphBracketEnd(true, xPx - 3 * f, nTopPx);
    GlyphBracketEnd(false, xPx - 3 * f, nBottomPx);
    PopColor(1);
}

void CDrawContext::DrawBrace(const CStaffLine* pFirst, const CStaffLine* pLast, bool bShifted)
{
    SetCurrentStaffLine(pFirst);
    const DrawStaffEntry* pTop = GetCurrentStaffEntry();
    if (m_pDC == nullptr || pTop == nullptr)
        return;
    const int top = pTop->top;
    int x = ToPixels(pTop->left);
    SetCurrentStaffLine(pLast);
    const int bottom = BottomLineY(*GetCurrentStaffEntry());
    if (bShifted)
        x -= 4 * Thickness(274, 1);

    // A "{" of the group's height, from a text face: the music font's brace
    // would not stretch.
    LOGFONT lf;
    std::memset(&lf, 0, sizeof(lf));
    lf.lfHeight = -MulDiv(bottom - top, 10, 9);
    lf.lfWidth = int(m_dScale * 1524 / 100.0);
    std::strncpy(lf.lfFaceName, "Times New Roman", sizeof(lf.lfFaceName) - 1);
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* pPrevious = m_pDC->SelectObject(&font);
    TEXTMETRIC metrics;
    std::memset(&metrics, 0, sizeof(metrics));
    m_pDC->GetTextMetrics(&metrics);
    m_pDC->SetBkMode(TRANSPARENT);
    m_pDC->SetTextAlign(TA_BASELINE | TA_RIGHT);
    m_pDC->TextOut(x, bottom - metrics.tmDescent, "{");
    m_pDC->SelectObject(pPrevious);
}

void CDrawContext::DrawSystemMarks(const CStaffLine* pFirst, const CStaffLine* pLast)
{
    SetCurrentStaffLine(pFirst);
    const int from = m_nCurStaff;
    SetCurrentStaffLine(pLast);
    const int to = m_nCurStaff;
    const DrawPageEntry* pPage = CurrentPage();
    if (m_pDC == nullptr || pPage == nullptr || from < 0)
        return;
    const int left = ToPixels(pPage->rect.left) + 10;
    const int right = ToPixels(pPage->rect.right) - 10;
    PushColor(GetStateColor(0, DRAW_PLAYING, 0));
    for (int i = from; i <= to && i < int(pPage->staffEntries.size()); ++i) {
        const DrawStaffEntry& entry = pPage->staffEntries[size_t(i)];
        const int above = entry.top - entry.gapAbove;
        const int below = BottomLineY(entry) + entry.gapBelow;
        FillBox(left, above - 1, right, above + 1);
        FillBox(left, below - 1, right, below + 1);
    }
    PopColor(1);
}

void CDrawContext::DrawMarginFrame(const CScorePage* pPage, int nTop, int nBottom, int nLeft, int nRight)
{
    const DrawPageEntry* pEntry = GetPageEntry(GetPageIndex(pPage));
    if (m_pDC == nullptr || pEntry == nullptr)
        return;
    const CRect& r = pEntry->rect;
    const int left = ToPixels(r.left + nLeft);
    const int top = ToPixels(r.top + nTop);
    const int right = ToPixels(r.right - nRight);
    const int bottom = ToPixels(r.bottom - nBottom);
    PushColor(m_colors[COLOR_MARGINS]);
    m_pDC->MoveTo(left, top);
    m_pDC->LineTo(right, top);
    m_pDC->LineTo(right, bottom);
    m_pDC->LineTo(left, bottom);
    m_pDC->LineTo(left, top);
    PopColor(1);
}

void CDrawContext::DrawPageNumber(const CScorePage* pPage, bool bAtTop, int nMargin, int nLeftMargin,
                                  int nRightMargin, int nAlign, int nNumber)
{
    const DrawPageEntry* pEntry = GetPageEntry(GetPageIndex(pPage));
    if (m_pDC == nullptr || pEntry == nullptr)
        return;
    const CRect& r = pEntry->rect;
    const int left = ToPixels(nLeftMargin + r.left);
    const int right = left + ToPixels(r.Width() - nLeftMargin - nRightMargin);
    const int y = bAtTop ? ToPixels(nMargin + r.top) : ToPixels(r.top + r.Height() - nMargin);
    CString text;
    text.Format("%i", nNumber);
    PushColor(m_crDefault);
    PrepareStaffFonts(int(m_dScale * 1000 / 100.0));
    if (nAlign < 0)
        TextLeft(left, y, 12, text);
    else if (nAlign > 0)
        TextRight(right, y, 12, text);
    else
        TextCentred((left + right) / 2, y, 12, text);
    PopColor(1);
}

} // namespace qv
