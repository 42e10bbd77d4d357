// Drawing of system and page furniture: brackets and braces that group
// staves, part names, the marks, tint and handles of the current system, the
// page's margin frame, page number, title and composer, and the scanned
// page image or the message that stands in for it.
#include "Score/Pagging/DrawContext.h"

#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Score/Pagging/TextDataDrawer.h"
#include "Score/TextLines.h"
#include "Mac/MacMFC/WinApi/IntegerFunctions.h"

#include <algorithm>
#include <cstring>

namespace qv {

// Brackets the staves from pFirst to pLast. SetCurrentStaffLine moves the context's current staff,
// so the top and left are taken from the first staff before the switch to the last, which is still
// current on return. An entry's top is already in pixels, while its left has to go through
// ToPixels.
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

// Draws a vertical bar f wide, its right edge 2f left of xPx, with a hook at each end. With f = 2
// and xPx = 100 the bar covers 94 to 96, leaving a gap of 4 pixels before the staves.
void CDrawContext::DrawBracketLine(int xPx, int nTopPx, int nBottomPx)
{
    if (m_pDC == nullptr)
        return;
    PushColor(GetStateColor(-1, DRAW_ACTIVE, 0));
    const int f = Thickness(274, 1);
    FillBox(xPx - 3 * f, nTopPx, xPx - 2 * f, nBottomPx);
    // The hooks have a fixed size, whatever the staves' size.
    PrepareStaffFonts(int(m_dScale * 914 / 100.0));
    // Both hooks are anchored on the bar's left edge, so this x must follow the bar if its offset
    // changes.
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
    // Four thicknesses clear a bracket drawn at the same left edge, whose bar begins three
    // thicknesses out: with a thickness of 2 and x = 100 the brace ends at 92 and the bar starts
    // at 94.
    if (bShifted)
        x -= 4 * Thickness(274, 1);

    // A "{" of the group's height, from a text face: the music font's brace
    // would not stretch.
    LOGFONT lf;
    std::memset(&lf, 0, sizeof(lf));
    // A negative height asks for a character height rather than a cell height. Ten ninths of the
    // span makes a 180 pixel group request -200.
    lf.lfHeight = -MulDiv(bottom - top, 10, 9);
    // The width depends on the scale alone, so a brace over many staves grows taller without
    // growing wider.
    lf.lfWidth = int(m_dScale * 1524 / 100.0);
    std::strncpy(lf.lfFaceName, "Times New Roman", sizeof(lf.lfFaceName) - 1);
    CFont font;
    font.CreateFontIndirect(&lf);
    // The local font has to leave the device context before it is destroyed at the end of the
    // routine, hence the saved pointer and the second SelectObject.
    CFont* pPrevious = m_pDC->SelectObject(&font);
    TEXTMETRIC metrics;
    std::memset(&metrics, 0, sizeof(metrics));
    m_pDC->GetTextMetrics(&metrics);
    m_pDC->SetBkMode(TRANSPARENT);
    m_pDC->SetTextAlign(TA_BASELINE | TA_RIGHT);
    // TA_BASELINE puts y on the baseline, so lifting it by the descent sets the bottom of the
    // character cell on the last staff's bottom line. TA_RIGHT makes the brace end at x.
    m_pDC->TextOut(x, bottom - metrics.tmDescent, "{");
    m_pDC->SelectObject(pPrevious);
}

// Draws a thin square bracket from three boxes. With f = 2 and the staves' left at 100, column 0
// spans 94 to 98 and column 1 spans 89 to 93; negative columns count as 0.
void CDrawContext::DrawSubBracket(const CStaffLine* pFirst, const CStaffLine* pLast, int nColumn)
{
    SetCurrentStaffLine(pFirst);
    const DrawStaffEntry* pTop = GetCurrentStaffEntry();
    if (m_pDC == nullptr || pTop == nullptr)
        return;
    const int top = pTop->top;
    SetCurrentStaffLine(pLast);
    const int bottom = BottomLineY(*GetCurrentStaffEntry());
    const int f = Thickness(274, 1);
    const int t = Thickness(91, 1);
    // Column 0 is where a bracket would stand; beside a bracket (column 1)
    // it stands left of it, its hooks reaching to the bracket's left edge,
    // and one inside a sub-bracket a further 2.5f left of that.
    const int right = ToPixels(pTop->left) - f - std::max(nColumn, 0) * (5 * f / 2);
    const int x = right - 2 * f;
    PushColor(GetStateColor(-1, DRAW_ACTIVE, 0));
    // The upright runs on to the lower edge of the bottom hook so that the corner is closed. With
    // t = 3 both end 2 pixels below the bottom line.
    FillBox(x, top - t / 2, x + t, bottom + t - t / 2);
    FillBox(x, top - t / 2, right, top - t / 2 + t);
    FillBox(x, bottom - t / 2, right, bottom - t / 2 + t);
    PopColor(1);
}

// Rules a two-pixel line at the upper and lower limit of each staff's space, its gaps included.
// The staff range comes from m_nCurStaff after each switch, and the page is read after the second
// one, so both staves are taken to be on the last staff's page.
void CDrawContext::DrawSystemMarks(const CStaffLine* pFirst, const CStaffLine* pLast)
{
    SetCurrentStaffLine(pFirst);
    const int from = m_nCurStaff;
    SetCurrentStaffLine(pLast);
    const int to = m_nCurStaff;
    const DrawPageEntry* pPage = CurrentPage();
    if (m_pDC == nullptr || pPage == nullptr || from < 0)
        return;
    // The inset of 10 is added after the conversion, so it stays 10 pixels at every scale.
    const int left = ToPixels(pPage->rect.left) + 10;
    const int right = ToPixels(pPage->rect.right) - 10;
    PushColor(GetStateColor(0, DRAW_PLAYING, 0));
    // The size check keeps the index inside the page's entries, and nothing is drawn if the last
    // staff comes before the first.
    for (int i = from; i <= to && i < int(pPage->staffEntries.size()); ++i) {
        const DrawStaffEntry& entry = pPage->staffEntries[size_t(i)];
        const int above = entry.top - entry.gapAbove;
        const int below = BottomLineY(entry) + entry.gapBelow;
        FillBox(left, above - 1, right, above + 1);
        FillBox(left, below - 1, right, below + 1);
    }
    PopColor(1);
}

// The margins are in the units of the page rectangle and are applied before ToPixels, so the frame
// scales with the page. The outline returns to its starting corner to close.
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

// The margin counts down from the page's top edge or up from its bottom edge. A negative nAlign
// puts the number at the left margin, a positive one at the right margin, and zero midway between
// the two margins, which is off the page's centre when they differ.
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

namespace {

// Text styles of the page furniture.
constexpr int kTitleStyle = 2;
// Composer, credit and rights texts all use this style, so a change to it reaches all three.
constexpr int kComposerStyle = 3;
constexpr int kPartNameStyle = 4;

} // namespace

// Writes a part name beside its staves, halfway between the top of the first and the bottom of the
// last. A null pLast means a single staff, and a last staff without an entry falls back to the
// first one's bottom line.
void CDrawContext::DrawPartName(const CStaffLine* pFirst, const CStaffLine* pLast, const CString& text, int x,
                                bool bSmall)
{
    SetCurrentStaffLine(pFirst);
    const DrawStaffEntry* pTop = GetCurrentStaffEntry();
    const DrawPageEntry* pPage = CurrentPage();
    if (m_pDC == nullptr || pTop == nullptr || pPage == nullptr || text.IsEmpty())
        return;
    const int top = pTop->top;
    SetCurrentStaffLine(pLast != nullptr ? pLast : pFirst);
    const DrawStaffEntry* pBottom = GetCurrentStaffEntry();
    const int bottom = pBottom != nullptr ? BottomLineY(*pBottom) : BottomLineY(*pTop);
    const CTextLines lines = CTextLines::FromLines(text, kPartNameStyle);
    CTextDataDrawer drawer(m_pDC, &lines, m_pTextStyles, bSmall ? m_dScale * 0.75 : m_dScale, 1);
    const int right = ToPixels(x + pPage->rect.left);
    PushTextColor(GetTextStyleColor(kPartNameStyle));
    // This drawer centres lines on x, so stepping back half the widest line makes that line end at
    // the given position: with right = 200 and a width of 80, the centre is 160 and the text
    // covers 120 to 200.
    drawer.Draw(right - drawer.GetMaxLineWidth() / 2, (top + bottom) / 2 - drawer.GetHeight() / 2);
    PopTextColors(1);
}

void CDrawContext::DrawGroupTint(const CStaffLine* pFirst, const CStaffLine* pLast)
{
    SetCurrentStaffLine(pFirst);
    const DrawStaffEntry* pTop = GetCurrentStaffEntry();
    if (m_pDC == nullptr || pTop == nullptr)
        return;
    const int top = pTop->top - pTop->gapAbove;
    SetCurrentStaffLine(pLast);
    const DrawStaffEntry* pBottom = GetCurrentStaffEntry();
    const DrawPageEntry* pPage = CurrentPage();
    const int bottom = BottomLineY(*pBottom) + pBottom->gapBelow;
    // Seven parts paper to one part ink, channel by channel.
    const COLORREF page = m_colors[COLOR_PAGE];
    COLORREF tint = 0;
    // White paper (255) and black ink (0) give 1785 / 8 = 223. The weighted sum is at most 8 *
    // 255, so a channel cannot spill into its neighbour.
    for (int shift = 0; shift < 24; shift += 8)
        tint |= ((7 * ((page >> shift) & 0xFF) + ((m_crDefault >> shift) & 0xFF)) / 8) << shift;
    PushColor(tint);
    FillBox(ToPixels(pPage->rect.left) + 10, top, ToPixels(pPage->rect.right) - 10, bottom);
    PopColor(1);
}

// Draws a right-pointing triangle beside the staff that is current on entry and returns its
// bounding box in pixels, or an empty rectangle if nothing was drawn. The size is fixed in pixels:
// for xPx = 50 it runs from 40 to its tip at 47.
CRect CDrawContext::DrawSystemHandle(int x, int nHeight)
{
    const DrawStaffEntry* pStaff = GetCurrentStaffEntry();
    if (m_pDC == nullptr || pStaff == nullptr)
        return CRect(0, 0, 0, 0);
    const int xPx = OriginPx(x);
    const int y = pStaff->top + ToPixels(nHeight);
    PushBrush(GetStateColor(0, DRAW_PLAYING, 0));
    PushPen(GetStateColor(-1, DRAW_ACTIVE, 0), 0, PS_SOLID);
    const POINT triangle[3] = {{xPx - 10, y - 7}, {xPx - 3, y}, {xPx - 10, y + 7}};
    m_pDC->Polygon(triangle, 3);
    PopPens(1);
    PopBrushes(1);
    return CRect(xPx - 10, y - 7, xPx - 3, y + 7);
}

void CDrawContext::DrawTitleText(const CScorePage* pPage, int nOffset, const CString& text)
{
    DrawPageHeading(pPage, nOffset, text, kTitleStyle, 0);
}

void CDrawContext::DrawComposerText(const CScorePage* pPage, int nOffset, const CString& text)
{
    DrawPageHeading(pPage, nOffset, text, kComposerStyle, 1);
}

// Credits share the composer's style but stand at the left margin or in the centre, where the
// composer stands at the right margin.
void CDrawContext::DrawCreditText(const CScorePage* pPage, int nOffset, const CString& text, bool bCentred)
{
    DrawPageHeading(pPage, nOffset, text, kComposerStyle, bCentred ? 0 : -1);
}

// Takes the higher of two positions: centred in the bottom margin, or resting on the page's edge.
// With the edge at 1000, a margin of 20 and a text 30 high, centring gives 975, which would
// overrun, so the text starts at 970.
void CDrawContext::DrawRightsText(const CScorePage* pPage, const CString& text)
{
    const DrawPageEntry* pEntry = GetPageEntry(GetPageIndex(pPage));
    if (m_pDC == nullptr || pEntry == nullptr || text.IsEmpty())
        return;
    const CTextLines lines = CTextLines::FromLines(text, kComposerStyle);
    CTextDataDrawer drawer(m_pDC, &lines, m_pTextStyles, m_dScale * 0.6, 1);
    const CRect& r = pEntry->rect;
    PushTextColor(GetTextStyleColor(kComposerStyle));
    // Centred in the bottom margin, clear of the last system, and on the
    // page however narrow the margin.
    const int top = std::min(ToPixels(r.bottom - pEntry->bottomMargin / 2) - drawer.GetHeight() / 2,
                             ToPixels(r.bottom) - drawer.GetHeight());
    // The drawer centres each line on x.
    drawer.Draw(ToPixels((r.left + r.right) / 2), top);
    PopTextColors(1);
}

void CDrawContext::DrawPageHeading(const CScorePage* pPage, int nOffset, const CString& text, int nStyle, int nAlign)
{
    const DrawPageEntry* pEntry = GetPageEntry(GetPageIndex(pPage));
    if (m_pDC == nullptr || pEntry == nullptr || text.IsEmpty())
        return;
    const CTextLines lines(text, nStyle);
    CTextDataDrawer drawer(m_pDC, &lines, m_pTextStyles, m_dScale, 0);
    const int w = drawer.GetLineWidth(0);
    const int h = drawer.GetHeight();
    const CRect& r = pEntry->rect;
    const int x = nAlign > 0   ? ToPixels(r.right - pEntry->rightMargin) - w
                  : nAlign < 0 ? ToPixels(r.left + pEntry->leftMargin)
                               : ToPixels((r.left + r.right) / 2) - w / 2;
    PushTextColor(GetTextStyleColor(nStyle));
    // The block ends at the offset below the top margin.
    drawer.Draw(x, ToPixels(pEntry->topMargin + r.top + nOffset) - h);
    PopTextColors(1);
}

void CDrawContext::DrawPageImage(const CScorePage* pPage, const CBitmap* pBitmap)
{
    const int index = GetPageIndex(pPage);
    if (m_pDC == nullptr || pBitmap == nullptr || index < 0)
        return;
    const CPoint page = PageOriginToPixels(index);
    const CPoint viewport = m_pDC->GetViewportOrg();
    // The viewport origin is added by hand to the page's position to form the destination for
    // DrawBitmap.
    const CPoint origin(page.x + viewport.x, page.y + viewport.y);
    const CSize size = pBitmap->GetSize();
    // The destination has the bitmap's own size, so the image is neither stretched nor fitted to
    // the page.
    const CRect destination(origin.x, origin.y, origin.x + size.cx, origin.y + size.cy);
    m_pDC->DrawBitmap(&destination, pBitmap, nullptr);
}

// Writes the message in rows of 20 pixels, starting one row below the page's top. Rows end at the
// right edge of the page or of the update area, whichever comes first.
void CDrawContext::DrawPageText(const CScorePage* pPage, const CString& text, const CRect& update)
{
    const int index = GetPageIndex(pPage);
    if (m_pDC == nullptr || index < 0)
        return;
    constexpr int kRow = 20;
    const CRect page = GetPageRect(index);
    const int right = std::min(page.right, update.right);
    const int bottom = std::min(page.bottom, update.bottom);
    int top = page.top + kRow;
    const std::string all(text.GetString(), size_t(text.GetLength()));
    size_t from = 0;
    // Equality lets an empty tail through, and from = size + 1 ends the loop. "a\r\nb" gives "a",
    // an empty piece between the two break characters, then "b".
    while (from <= all.size()) {
        const size_t to = all.find_first_of("\r\n", from);
        const std::string line = all.substr(from, to == std::string::npos ? std::string::npos : to - from);
        from = to == std::string::npos ? all.size() + 1 : to + 1;
        // Skipping before top advances means that neither a CR LF pair nor a blank line takes up a
        // row.
        if (line.empty())
            continue;
        if (top >= bottom)
            break;
        CRect row(page.left, top, right, top + kRow);
        m_pDC->DrawText(CString(line), &row, DT_VCENTER);
        top += kRow;
    }
}

} // namespace qv
