/*
 * Keeps the geometry of laid-out pages and staff lines and paints with it. A layout pass calls
 * Reset, then AddPage for a page followed by AddStaffLine for its staves; these move a cursor in
 * layout units and store the entries that the coordinate conversions read later. Painting runs
 * between Begin and End, which bind a device context and undo what was pushed on it. Many methods
 * work on the current page and staff, so SetCurrentStaffLine has to come before a conversion
 * between y and staff position.
 */
#include "Score/Pagging/DrawContext.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObjects.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Score/ETextStyleMgr.h"
#include "Score/Pagging/TextDataDrawer.h"
#include "Score/TextLines.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace qv {

// The rows are read by the COLOR_ constants, so their order counts, not their property numbers.
// The four voices, and likewise the four hidden voices, must stay adjacent, because GetStateColor
// adds the voice number to the first of them.
const std::array<ScoreColorProperty, SCORE_COLOR_COUNT> kScoreColorProperties = {{
    {1554, 0x000000}, // 1st voice
    {1555, 0x0000CC}, // 2nd voice
    {1556, 0x00CC00}, // 3rd voice
    {1557, 0xCC0000}, // 4th voice
    {1558, 0x999999}, // hidden symbol
    {1559, 0x999999}, // 1st hidden voice
    {1560, 0x9999FF}, // 2nd hidden voice
    {1562, 0x99FF99}, // 3rd hidden voice
    {1563, 0xFF9999}, // 4th hidden voice
    {1564, 0x0BADBF}, // selected
    {1565, 0x6DA4F4}, // highlighted
    {1567, 0x0AD500}, // highlighted vertical event
    {1566, 0xFFFFFF}, // page background
    {1561, 0xC0FFFF}, // image page background
    {1553, 0xCCFFFF}, // error
    {1568, 0xF9EDD7}, // selected measure
    {1569, 0x86C888}, // margins
    {1570, 0xA44142}, // slurs
}};

namespace {

// Room around the pages of the desk (10 mm) and the gap between pages.
constexpr int kDeskMargin = 3600;

// A colour of the application's property set, or its default where the
// application has no such property (no application object in tools and tests).
COLORREF ApplicationColor(const ScoreColorProperty& property)
{
    CWinApp* pApp = AfxGetApp();
    const IPropertiesOwner* pOwner = pApp != nullptr ? pApp->GetAppProperties() : nullptr;
    const CPropertySet* pSet = pOwner != nullptr ? pOwner->GetLocalSet() : nullptr;
    // The typed lookup comes first, so the value is read only where the property exists as a
    // dword.
    if (pSet == nullptr || pSet->FindTyped<CPropertyItem_dword>(PropertyId(property.nPropertyId)) == nullptr)
        return property.crDefault;
    return pOwner->GetLocalDword(PropertyId(property.nPropertyId));
}

int Truncate(double v)
{
    return int(v);
}

} // namespace

CDrawContext::CDrawContext(const CETextStyleMgr* pTextStyles) : m_pTextStyles(pTextStyles)
{
    // The defaults serve until the first Begin reads the application's colours.
    m_crDefault = kDefaultColorProperty.crDefault;
    for (size_t i = 0; i < m_colors.size(); ++i)
        m_colors[i] = kScoreColorProperties[i].crDefault;
}

CDrawContext::~CDrawContext()
{
    End();
}

// ------------------------------------------------------------------ layout

void CDrawContext::Reset(int nMode)
{
    m_pages.clear();
    m_staffLineMap.clear();
    m_pageMap.clear();
    m_nCurPage = -1;
    m_nCurStaff = -1;
    m_pCurStaffLine = nullptr;
    m_nOriginX = m_nCursorY = 0;
    m_nExtentHeight = m_nExtentWidth = 0;
    m_nRowHeight = m_nRowCount = 0;
    m_nMode = nMode;
    // Printed pages start at the origin; on the desk the first page stands clear of the edge by
    // the margin.
    m_nNextPageX = m_nNextPageY = nMode == ARRANGE_PRINT ? 0 : kDeskMargin;
}

void CDrawContext::AddPage(const CScorePage* pPage, int nWidth, int nHeight, int nLeftMargin, int nTopMargin,
                           int nRightMargin, int nBottomMargin, int nTitleBand, int nComposerBand, bool bEndsRow)
{
    // The origin and cursor now mark where this page's first staff goes: inside the left margin,
    // and below the top margin and both text bands. No staff is current until AddStaffLine adds
    // one.
    m_nOriginX = m_nNextPageX + nLeftMargin;
    m_nCursorY = m_nNextPageY + nTopMargin + nTitleBand + nComposerBand;
    const int n = int(m_pages.size());
    m_nCurPage = n;
    m_nCurStaff = -1;
    m_pageMap[pPage] = n;

    DrawPageEntry entry;
    entry.rect = CRect(m_nNextPageX, m_nNextPageY, m_nNextPageX + nWidth, m_nNextPageY + nHeight);
    entry.topMargin = nTopMargin;
    entry.leftMargin = nLeftMargin;
    entry.bottomMargin = nBottomMargin;
    entry.rightMargin = nRightMargin;
    m_pages.push_back(std::move(entry));

    m_nExtentHeight = std::max(m_nExtentHeight, m_nNextPageY + nHeight);
    m_nExtentWidth = std::max(m_nExtentWidth, m_nNextPageX + nWidth);
    m_nRowHeight = std::max(m_nRowHeight, nHeight);
    m_nRowCount += 1;

    // The gap between pages is three shadow widths, so a page's shadow does not reach its
    // neighbour.
    const int gap = 3 * m_nPageShadow;
    switch (m_nMode) {
    case ARRANGE_ROW:
        m_nNextPageX += gap + nWidth;
        break;
    case ARRANGE_COLUMN:
    case ARRANGE_COLUMN_PARTS:
        // In a column each page is a row of its own, so the row height starts again from zero.
        m_nNextPageY += gap + m_nRowHeight;
        m_nRowHeight = 0;
        break;
    case ARRANGE_FACING:
        // Two pages fill a row, unless the caller ends it after the first. The next row starts
        // below the taller of the two, since m_nRowHeight holds their maximum.
        if (bEndsRow || m_nRowCount >= 2) {
            m_nNextPageX = kDeskMargin;
            m_nNextPageY += gap + m_nRowHeight;
            m_nRowHeight = m_nRowCount = 0;
        } else {
            m_nNextPageX += gap + nWidth;
        }
        break;
    case ARRANGE_PRINT:
        // Each printed page lies at 0,0, so the page rectangles overlap and FindPage returns the
        // first that holds the point.
        m_nNextPageX = m_nNextPageY = m_nRowHeight = m_nRowCount = 0;
        break;
    default:
        break;
    }
}

// Appends a staff to the page added last; without a page it does nothing. The cursor moves down by
// the gap above to reach the top line, and afterwards by the staff's height and the gap below.
void CDrawContext::AddStaffLine(const CStaffLine* pStaffLine, const StaffLineGeometry& g)
{
    DrawPageEntry* pPage = CurrentPage();
    if (pPage == nullptr)
        return;
    m_nCurStaff = int(pPage->staffEntries.size());
    // Indexes are stored rather than pointers, because the vectors may move their entries as they
    // grow.
    m_staffLineMap[pStaffLine] = {m_nCurPage, m_nCurStaff};
    m_pCurStaffLine = pStaffLine;
    m_nCursorY += g.gapAbove;

    DrawStaffEntry entry;
    entry.top = ToPixels(m_nCursorY);
    entry.space = ToPixels(g.space);
    // At least 2 pixels, so that half a space is still one pixel and neighbouring positions get
    // different y values.
    if (entry.space < 3)
        entry.space = 2;
    // The unrounded space has no lower limit; FinePositionToYExact uses it so that rounding does
    // not add up over many positions.
    entry.spaceExact = g.space * m_dScale / 100.0;
    // The left edge stays in layout units, while top, space and gaps are pixels. Code that reads
    // an entry has to convert left itself.
    entry.left = g.systemX + m_nOriginX;
    entry.gapAbove = ToPixels(g.gapAbove);
    entry.gapBelow = ToPixels(g.gapBelow);
    entry.lineCount = g.lineCount;
    entry.staffNumber = g.staffNumber;
    entry.clipped = g.clipped;
    entry.ranges = g.ranges;
    entry.topLinePos = g.topLinePos;
    entry.bottomLinePos = g.bottomLinePos;
    entry.flags = (g.connectsAbove ? STAFF_CONNECTS_ABOVE : 0) | (g.connectsBelow ? STAFF_CONNECTS_BELOW : 0) |
                  (g.isFirst ? STAFF_FIRST_OF_SYSTEM : 0) | (g.isLast ? STAFF_LAST_OF_SYSTEM : 0);
    pPage->staffEntries.push_back(std::move(entry));

    // Two positions make one space: a difference of 8 between top and bottom line adds 4 spaces.
    m_nCursorY += g.gapBelow + g.space * (g.topLinePos - g.bottomLinePos) / 2;
}

// Picks one staff space for text from all staves of the layout: the mean of those strictly between
// the smallest and the largest, or the smallest if there are none. Spaces of 6, 8, 9 and 12 give
// (8 + 9) / 2 = 8 in whole numbers; 6, 6 and 12 give 6.
void CDrawContext::ComputeTextStaffSpace()
{
    int smallest = INT_MAX;
    int largest = INT_MIN;
    for (const DrawPageEntry& page : m_pages)
        for (const DrawStaffEntry& staff : page.staffEntries) {
            smallest = std::min(smallest, staff.space);
            largest = std::max(largest, staff.space);
        }
    if (smallest == INT_MAX) {
        // No staff at all: system text is drawn only in staff context, so any
        // value serves; keep the one of the last layout.
        return;
    }
    long long sum = 0;
    int count = 0;
    for (const DrawPageEntry& page : m_pages)
        for (const DrawStaffEntry& staff : page.staffEntries)
            if (staff.space != smallest && staff.space != largest) {
                sum += staff.space;
                ++count;
            }
    m_nTextStaffSpace = count > 0 ? int(sum / count) : smallest;
}

const DrawPageEntry* CDrawContext::GetPageEntry(int nPage) const
{
    return nPage >= 0 && nPage < int(m_pages.size()) ? &m_pages[size_t(nPage)] : nullptr;
}

DrawPageEntry* CDrawContext::CurrentPage()
{
    return m_nCurPage >= 0 && m_nCurPage < int(m_pages.size()) ? &m_pages[size_t(m_nCurPage)] : nullptr;
}

const DrawPageEntry* CDrawContext::CurrentPage() const
{
    return GetPageEntry(m_nCurPage);
}

// Null when there is no current page or staff, as between AddPage and the first AddStaffLine;
// callers have to test for it.
const DrawStaffEntry* CDrawContext::GetCurrentStaffEntry() const
{
    const DrawPageEntry* pPage = CurrentPage();
    if (pPage == nullptr || m_nCurStaff < 0 || m_nCurStaff >= int(pPage->staffEntries.size()))
        return nullptr;
    return &pPage->staffEntries[size_t(m_nCurStaff)];
}

int CDrawContext::GetPageIndex(const CScorePage* pPage) const
{
    const auto it = m_pageMap.find(pPage);
    return it != m_pageMap.end() ? it->second : -1;
}

// ------------------------------------------------------------------ painting

void CDrawContext::Begin(CDC* pDC, bool bMonochrome, bool bCleanOutput)
{
    // Closes a drawing still open, so its pens and brushes are popped from the old device context
    // before m_pDC changes.
    End();
    m_hdc = pDC != nullptr ? pDC->m_hDC : nullptr;
    m_pDC = pDC;
    m_bMonochrome = bMonochrome;
    m_bCleanOutput = bCleanOutput;
    // The mode is assumed, not read from the device: PushRasterOp compares with it and skips
    // SetROP2 when they agree, so the device context has to arrive in copy mode.
    m_nRasterOp = R2_COPYPEN;
    ReadColors();
    // 60 hundredths of the scale, cut to whole pixels, with 1 as the least: a scale of 5 gives 3,
    // a scale of 2 gives 1.
    m_nPenWidth = Truncate(m_dScale * 60 / 100);
    if (m_nPenWidth < 2)
        m_nPenWidth = 1;
    DropFonts();
    // A paint event clips to its damaged rectangle: what lies wholly outside
    // it need not be drawn at all.
    m_cullRect = CRect();
    // The clip bounds are in logical coordinates, which equal device pixels only under an identity
    // transform. With any other transform the rectangle stays empty and nothing is culled.
    if (m_hdc != nullptr && m_hdc->hasClipping() && m_hdc->transform().isIdentity()) {
        const QRect clip = m_hdc->clipBoundingRect().toAlignedRect();
        // QRect's right and bottom name the last pixel inside, while CRect's lie one past it.
        m_cullRect = CRect(clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1);
    }
}

bool CDrawContext::IsCulled(int left, int top, int right, int bottom) const
{
    // An empty rectangle means that no damaged area is known, so everything counts as visible.
    if (m_cullRect.IsRectEmpty() || m_pDC == nullptr)
        return false;
    // A few pixels more for pens and antialiasing.
    constexpr int kMargin = 4;
    // The cull rectangle is in device pixels, so the viewport origin is added to the caller's
    // coordinates. The minimum and maximum allow for corners given in reverse order.
    const CPoint origin = m_pDC->GetViewportOrg();
    return std::max(left, right) + origin.x < m_cullRect.left - kMargin ||
           std::min(left, right) + origin.x >= m_cullRect.right + kMargin ||
           std::max(top, bottom) + origin.y < m_cullRect.top - kMargin ||
           std::min(top, bottom) + origin.y >= m_cullRect.bottom + kMargin;
}

void CDrawContext::End()
{
    // The device contexts may outlive this context: they must not keep one of
    // our pens, brushes or fonts selected, nor may we keep pointers to them.
    // Pushes left unpopped are popped here, so the device context is as Begin
    // found it.
    PopTextColors(int(m_textColorStack.size()));
    PopBrushes(int(m_brushStack.size()));
    PopPens(int(m_penStack.size()));
    PopRasterOps(int(m_rasterOpStack.size()));
    DropFonts();
    m_pFontDC = nullptr;
    m_nFontStaffSpace = -1;
    m_nFontTextSpace = -1;
    m_nFontScaleUnit = -1;
    m_dFontScale = -1.0;
    // Cleared after the pops above, since these return at once without a device context and would
    // leave their stacks filled.
    m_pDC = nullptr;
    m_hdc = nullptr;
    m_cullRect = CRect();
}

void CDrawContext::ReadColors()
{
    m_crDefault = ApplicationColor(kDefaultColorProperty);
    for (size_t i = 0; i < m_colors.size(); ++i)
        m_colors[i] = ApplicationColor(kScoreColorProperties[i]);
}

// ------------------------------------------------------------------ pages and staff lines

int CDrawContext::FindPage(CPoint point) const
{
    // The point is in layout units. Right and bottom edges lie outside a page, and a point in the
    // gap between pages gives -1.
    for (size_t i = 0; i < m_pages.size(); ++i) {
        const CRect& r = m_pages[i].rect;
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
            return int(i);
    }
    return -1;
}

CPoint CDrawContext::GetPageOrigin(int nPage) const
{
    const DrawPageEntry* pPage = GetPageEntry(nPage);
    return pPage != nullptr ? CPoint(pPage->rect.left, pPage->rect.top) : CPoint(0, 0);
}

CPoint CDrawContext::PageOriginToPixels(int nPage) const
{
    const CPoint origin = GetPageOrigin(nPage);
    return CPoint(ToPixels(origin.x), ToPixels(origin.y));
}

CPoint CDrawContext::GetPageOriginPixels(int nPage) const
{
    return PageOriginToPixels(nPage);
}

CRect CDrawContext::GetPageRect(int nPage) const
{
    const DrawPageEntry* pPage = GetPageEntry(nPage);
    if (pPage == nullptr)
        return CRect(0, 0, 0, 0);
    const CRect& r = pPage->rect;
    return CRect(ToPixels(r.left), ToPixels(r.top), ToPixels(r.right), ToPixels(r.bottom));
}

CRect CDrawContext::GetPageRectWithShadow(int nPage) const
{
    CRect rect = GetPageRect(nPage);
    if (GetPageEntry(nPage) == nullptr)
        return rect;
    // The extra pixel matches the shadow offset in DrawPage, so the rectangle covers all that
    // DrawPage paints.
    const int shadow = ToPixels(m_nPageShadow) + 1;
    rect.right += shadow;
    rect.bottom += shadow;
    return rect;
}

void CDrawContext::SetCurrentStaffLine(const CStaffLine* pStaffLine)
{
    const auto it = m_staffLineMap.find(pStaffLine);
    // A staff line that is not in the layout leaves the current page and staff as they were.
    if (it == m_staffLineMap.end())
        return;
    m_nCurPage = it->second.first;
    m_nCurStaff = it->second.second;
    m_pCurStaffLine = pStaffLine;
}

// Gives the distance from top to bottom line in pixels: 8 positions at 7 pixels a space make 4 * 7
// = 28. It also makes the staff line current.
int CDrawContext::GetStaffLineHeight(const CStaffLine* pStaffLine)
{
    SetCurrentStaffLine(pStaffLine);
    const DrawStaffEntry* pStaff = GetCurrentStaffEntry();
    if (pStaff == nullptr)
        return 0;
    return (pStaff->topLinePos - pStaff->bottomLinePos) / 2 * pStaff->space;
}

// The point lies 10 pixels right of the page's left edge, at the upper end of the gap above the
// staff. The call makes the staff line current.
CPoint CDrawContext::GetStaffLineLabelPoint(const CStaffLine* pStaffLine)
{
    SetCurrentStaffLine(pStaffLine);
    const DrawStaffEntry* pStaff = GetCurrentStaffEntry();
    if (pStaff == nullptr)
        return CPoint(0, 0);
    return CPoint(PageOriginToPixels(m_nCurPage).x + 10, pStaff->top - pStaff->gapAbove);
}

// Moves only the horizontal origin; the vertical conversions read the current staff's top
// directly.
void CDrawContext::SetOriginToStaffLine()
{
    if (const DrawStaffEntry* pStaff = GetCurrentStaffEntry())
        m_nOriginX = pStaff->left;
}

void CDrawContext::SetStaffRanges(const StaffRanges& ranges)
{
    if (GetCurrentStaffEntry() != nullptr)
        CurrentPage()->staffEntries[size_t(m_nCurStaff)].ranges = ranges;
}

// Tells whether a horizontal span, relative to the origin, may touch the rectangle. The span is
// widened by its own width on both sides: one from 100 to 140 pixels counts as visible unless the
// rectangle ends before 60 or starts after 180. Without a span or a rectangle the answer is true.
bool CDrawContext::IsSpanVisible(const std::pair<int, int>* pSpan, const CRect* pRect) const
{
    if (pSpan == nullptr || pRect == nullptr)
        return true;
    const int x1 = ToPixels(m_nOriginX + pSpan->first);
    const int x2 = ToPixels(m_nOriginX + pSpan->second);
    const int w = std::abs(x2 - x1);
    return !(pRect->right < x1 - w || pRect->left > x2 + w);
}

void CDrawContext::PopOrigin()
{
    if (m_originStack.empty())
        return;
    m_nOriginX = m_originStack.front();
    m_originStack.pop_front();
}

// ------------------------------------------------------------------ coordinates

const DrawStaffEntry* CDrawContext::SelectStaff(int nSelector, int* pOffset) const
{
    *pOffset = 0;
    // Resolves the staff selector of a position word. A neighbour that does not exist on the page
    // is replaced by the first or last staff, and the offset then moves the result by that staff's
    // outer gap.
    const DrawPageEntry* pPage = CurrentPage();
    if (pPage == nullptr || pPage->staffEntries.empty())
        return nullptr;
    int s = m_nCurStaff;
    if (nSelector == POSITION_NEXT_STAFF)
        s += 1;
    else if (nSelector == POSITION_PREVIOUS_STAFF)
        s -= 1;
    const int last = int(pPage->staffEntries.size()) - 1;
    if (s < 0) {
        s = 0;
        *pOffset = -pPage->staffEntries.front().gapAbove;
    } else if (s > last) {
        s = last;
        *pOffset = pPage->staffEntries.back().gapBelow;
    }
    return &pPage->staffEntries[size_t(s)];
}

int CDrawContext::PositionToY(int nPosition) const
{
    int offset = 0;
    const DrawStaffEntry* pStaff = SelectStaff(nPosition & POSITION_SELECTOR_MASK, &offset);
    if (pStaff == nullptr)
        return 0;
    // Positions count upward and y downward. With the top line at 0x8008, y 100 and a space of 8,
    // position 0x8006 gives 2 * 8 / 2 + 100 = 108. Multiplying before halving keeps odd spaces
    // from losing half a pixel at each step.
    return (pStaff->topLinePos - (nPosition & 0xFFFF)) * pStaff->space / 2 + pStaff->top + offset;
}

// The fraction moves the y by its share of a half space of the selected staff.
// A clamped selector adds the gap once, as PositionToY does: the fine and the
// coarse y of one place agree.
int CDrawContext::FinePositionToY(int nFinePosition) const
{
    int offset = 0;
    // A fine position is a position word shifted left by 8 with a fraction in the low byte, so the
    // selector is shifted back first.
    const DrawStaffEntry* pStaff = SelectStaff((nFinePosition & FINE_SELECTOR_MASK) >> 8, &offset);
    if (pStaff == nullptr)
        return 0;
    // The fraction runs from 0 to 255 and raises the point: with a space of 8, a fraction of 128
    // subtracts 4 * 128 / 255 = 2 pixels.
    return PositionToY(nFinePosition >> 8) - (pStaff->space / 2) * (nFinePosition & 0xFF) / 255;
}

double CDrawContext::FinePositionToYExact(int nFinePosition) const
{
    int offset = 0;
    const DrawStaffEntry* pStaff = SelectStaff((nFinePosition & FINE_SELECTOR_MASK) >> 8, &offset);
    if (pStaff == nullptr)
        return 0.0;
    const int position = (nFinePosition >> 8) & 0xFFFF;
    // The whole positions use the exact space, while the staff's top and the fraction's share are
    // still whole pixels.
    return (pStaff->topLinePos - position) * pStaff->spaceExact * 0.5 + pStaff->top + offset -
           Truncate(pStaff->spaceExact * 0.5) * (nFinePosition & 0xFF) / 255;
}

int CDrawContext::YToPositionAt(int y, int nPage, int nStaff) const
{
    const DrawPageEntry* pPage = GetPageEntry(nPage);
    if (pPage == nullptr || nStaff < 0 || nStaff >= int(pPage->staffEntries.size()))
        return 0;
    const DrawStaffEntry& staff = pPage->staffEntries[size_t(nStaff)];
    // At least 1, so a very small staff cannot cause a division by zero.
    const double h = std::max(1.0, staff.space * 0.5);
    const int position = (y < staff.top ? 1 : 0) + staff.topLinePos - int(std::trunc((y - staff.top) / h + 0.5));
    return position & 0xFFFF;
}

int CDrawContext::YToLinePosition(int y) const
{
    const DrawStaffEntry* pStaff = GetCurrentStaffEntry();
    if (pStaff == nullptr)
        return POSITION_CURRENT_STAFF;
    const double h = std::max(1.0, double(pStaff->space));
    // Rounded to the nearest line on both sides of the top line, so that the
    // result stays on a line (an even distance from the top line).
    const int lines = int(std::floor((y - pStaff->top) / h + 0.5));
    return ((pStaff->topLinePos - 2 * lines) & 0xFFFF) | POSITION_CURRENT_STAFF;
}

// Returns a position word on the current staff or, if allowed, on the staff above or below it. A
// neighbour qualifies only within the same system and with the adjoining staff number. The staff
// above is tested first and so wins when both would match.
int CDrawContext::YToPosition(int y, bool bAllowNeighbour, int nPreferred) const
{
    const int d = YToPositionAt(y, m_nCurPage, m_nCurStaff);
    if (!bAllowNeighbour)
        return d | POSITION_CURRENT_STAFF;
    const DrawPageEntry* pPage = CurrentPage();
    const DrawStaffEntry* pStaff = GetCurrentStaffEntry();
    if (pPage == nullptr || pStaff == nullptr)
        return d | POSITION_CURRENT_STAFF;
    const auto& staves = pPage->staffEntries;
    if (m_nCurStaff > 0 && (pStaff->flags & STAFF_FIRST_OF_SYSTEM) == 0 &&
        staves[size_t(m_nCurStaff - 1)].staffNumber == pStaff->staffNumber - 1) {
        const int g = YToPositionAt(y, m_nCurPage, m_nCurStaff - 1);
        // The staff above takes the point once it lies higher than that staff's 0x8000. If that
        // staff is preferred, it is enough to be above 0x8008 on the current one, so a point
        // between the staves stays with the neighbour.
        if ((nPreferred == POSITION_PREVIOUS_STAFF && d > 0x8008) || g > 0x8000)
            return g | POSITION_PREVIOUS_STAFF;
    }
    if (m_nCurStaff + 1 < int(staves.size()) && (pStaff->flags & STAFF_LAST_OF_SYSTEM) == 0 &&
        staves[size_t(m_nCurStaff + 1)].staffNumber == pStaff->staffNumber + 1) {
        const int g = YToPositionAt(y, m_nCurPage, m_nCurStaff + 1);
        // The mirror case for the staff below: its own 0x8008 is the limit, or the current staff's
        // 0x8000 when the lower staff is preferred.
        if ((nPreferred == POSITION_NEXT_STAFF && d < 0x8000) || g < 0x8008)
            return g | POSITION_NEXT_STAFF;
    }
    return d | POSITION_CURRENT_STAFF;
}

int CDrawContext::YToFinePosition(int y, bool bAllowNeighbour, int nPreferredFine) const
{
    const int d = YToPosition(y, bAllowNeighbour, nPreferredFine >> 8);
    const int e = PositionToY(d);
    const int step = PositionToY(d - 1) - e;
    // Without a staff both y values are 0, and the division below must not run.
    if (step == 0)
        return d * 256;
    return d * 256 + ((e - y) * 256) / step;
}

int CDrawContext::GetTextLineY(int nFinePosition, int nLines, int nEighths) const
{
    const CTextLines lyric(CString(), TEXT_STYLE_LYRIC);
    const int h = CTextDataDrawer(nullptr, &lyric, m_pTextStyles, m_dScale, 0).GetLineHeight();
    // The line height comes from the lyric style at the present scale. Eighths raise the line and
    // whole lines lower it: at a height of 16, four eighths and one line end 8 pixels below the
    // position.
    return Truncate(FinePositionToYExact(nFinePosition) - (nEighths * h) / 8 + nLines * h);
}

// ------------------------------------------------------------------ colours and device state

COLORREF CDrawContext::GetStateColor(int nVoice, UINT nFlags, COLORREF crCaller) const
{
    // Black wins over every other state and is returned before the fading below.
    if ((nFlags & DRAW_BLACK) != 0)
        return 0;
    // Voices are 0 to 3; anything else counts as no voice.
    const bool bVoice = nVoice >= 0 && nVoice <= 3 && m_bVoiceColors;
    COLORREF cr;
    if ((nFlags & DRAW_PAPER) != 0)
        cr = m_colors[COLOR_PAGE];
    else if ((nFlags & DRAW_PLAYING_VE) != 0)
        cr = m_colors[COLOR_HIGHLIGHTED_VERTICAL_EVENT];
    else if ((nFlags & DRAW_PLAYING) != 0)
        cr = m_colors[COLOR_HIGHLIGHTED];
    else if ((nFlags & DRAW_SELECTED) != 0)
        cr = m_colors[COLOR_SELECTED];
    else if ((nFlags & DRAW_SLUR) != 0)
        cr = m_colors[COLOR_SLURS];
    else if ((nFlags & DRAW_HIDDEN) != 0)
        cr = bVoice ? m_colors[size_t(COLOR_HIDDEN_VOICE1 + nVoice)] : m_colors[COLOR_HIDDEN];
    else if ((nFlags & DRAW_KEEP_COLOR) != 0)
        cr = crCaller;
    else
        cr = bVoice ? m_colors[size_t(COLOR_VOICE1 + nVoice)] : m_crDefault;

    // Objects outside the active part or staff line appear at a third of their strength.
    if ((nFlags & (DRAW_SELECTED | DRAW_PLAYING | DRAW_ACTIVE | DRAW_PAPER)) == 0) {
        // Each channel becomes (colour + 2 * page) / 3: black on a white page gives 510 / 3 = 170,
        // or 0xAA. The result is never above 255, so no channel spills into the next.
        const COLORREF page = m_colors[COLOR_PAGE];
        COLORREF faded = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const DWORD c = (cr >> shift) & 0xFF;
            const DWORD p = (page >> shift) & 0xFF;
            faded |= ((c + 2 * p) / 3) << shift;
        }
        cr = faded;
    }
    return cr;
}

void CDrawContext::PushPen(COLORREF crColor, int nWidth, int nStyle)
{
    if (m_pDC == nullptr)
        return;
    // The stack keeps the pen that was selected before, and the new one lives until PopPens
    // deletes it. Code that selects another pen in between has to restore this one first, or the
    // pop deletes the wrong object.
    m_penStack.push_front(m_pDC->SelectObject(new CPen(nStyle, nWidth, crColor)));
}

void CDrawContext::PushBrush(COLORREF crColor)
{
    if (m_pDC == nullptr)
        return;
    m_brushStack.push_front(m_pDC->SelectObject(new CBrush(crColor)));
}

void CDrawContext::PushTextColor(COLORREF crColor)
{
    if (m_pDC == nullptr)
        return;
    m_textColorStack.push_front(m_pDC->SetTextColor(crColor));
}

void CDrawContext::PushRasterOp(int nMode)
{
    if (m_pDC == nullptr)
        return;
    // Pushed even when the mode stays the same, so that each push has its pop; only the call to
    // the device is saved.
    m_rasterOpStack.push_front(m_nRasterOp);
    if (nMode != m_nRasterOp)
        m_pDC->SetROP2(nMode);
    m_nRasterOp = nMode;
}

// Sets pen, brush and text colour together, one entry on each stack; PopColor takes them off
// again. A solid pen of width 0 draws one pixel wide at any scale.
void CDrawContext::PushColor(COLORREF crColor)
{
    PushPen(crColor, 0, PS_SOLID);
    PushBrush(crColor);
    PushTextColor(crColor);
}

void CDrawContext::PushStateColor(UINT nFlags, int nVoice, COLORREF crCaller)
{
    PushColor(GetStateColor(nVoice, nFlags, crCaller));
}

void CDrawContext::PopPens(int n)
{
    if (m_pDC == nullptr)
        return;
    for (; n > 0 && !m_penStack.empty(); --n) {
        // Selecting the earlier pen returns the pushed one, which is then free to be deleted; a
        // pen must not be deleted while it is selected. Asking for more pops than there are pushes
        // stops at the empty stack.
        delete m_pDC->SelectObject(m_penStack.front());
        m_penStack.pop_front();
    }
}

void CDrawContext::PopBrushes(int n)
{
    if (m_pDC == nullptr)
        return;
    for (; n > 0 && !m_brushStack.empty(); --n) {
        delete m_pDC->SelectObject(m_brushStack.front());
        m_brushStack.pop_front();
    }
}

void CDrawContext::PopTextColors(int n)
{
    if (m_pDC == nullptr)
        return;
    for (; n > 0 && !m_textColorStack.empty(); --n) {
        m_pDC->SetTextColor(m_textColorStack.front());
        m_textColorStack.pop_front();
    }
}

void CDrawContext::PopRasterOps(int n)
{
    if (m_pDC == nullptr)
        return;
    for (; n > 0 && !m_rasterOpStack.empty(); --n) {
        const int mode = m_rasterOpStack.front();
        m_rasterOpStack.pop_front();
        // m_nRasterOp mirrors the device's mode, so a pop to the same mode needs no call.
        if (mode != m_nRasterOp)
            m_pDC->SetROP2(mode);
        m_nRasterOp = mode;
    }
}

void CDrawContext::PopColor(int n)
{
    PopTextColors(n);
    PopBrushes(n);
    PopPens(n);
}

void CDrawContext::ResetClip()
{
    if (m_pDC != nullptr)
        m_pDC->SelectClipRgn(nullptr);
}

void CDrawContext::ClipToRanges(const StaffRanges& ranges)
{
    if (m_pDC == nullptr)
        return;
    // The union of the ranges, from the top of the device down to just below
    // the staff's bottom line; nothing at all without ranges.
    const CPoint origin = m_pDC->GetViewportOrg();
    CRgn clip;
    // CombineRgn needs an existing region as its target; the empty one is also the neutral start
    // for a union.
    clip.CreateRectRgn(0, 0, 0, 0);
    if (const DrawStaffEntry* pStaff = GetCurrentStaffEntry()) {
        const int bottom = pStaff->top + (pStaff->topLinePos - pStaff->bottomLinePos) / 2 * pStaff->space +
                           std::max(1, Truncate(m_dScale * 91 / 100));
        for (const auto& [from, to] : ranges) {
            CRgn piece;
            // Clip regions are in device coordinates and ignore the viewport origin, so its x is
            // added by hand.
            piece.CreateRectRgn(ToPixels(m_nOriginX + from) + origin.x, 0, ToPixels(m_nOriginX + to) + origin.x,
                                bottom);
            clip.CombineRgn(&clip, &piece, RGN_OR);
        }
    }
    m_pDC->SelectClipRgn(&clip);
}

void CDrawContext::DrawPage(const CScorePage* pPage, bool bImageBackground)
{
    const int index = GetPageIndex(pPage);
    if (index < 0)
        return;
    // The page becomes current even without a device context, so the coordinate conversions can
    // follow.
    m_nCurPage = index;
    if (m_pDC == nullptr)
        return;
    const DrawPageEntry& page = m_pages[size_t(index)];
    const int l = ToPixels(page.rect.left);
    const int t = ToPixels(page.rect.top);
    const int r = l + ToPixels(page.rect.Width());
    const int b = t + ToPixels(page.rect.Height());

    PushPen(0x000000, 0, PS_SOLID);
    // DRAW_PAPER selects the page colour and also exempts it from fading.
    PushBrush(bImageBackground ? m_colors[COLOR_IMAGE_PAGE] : GetStateColor(-1, DRAW_PAPER, 0));
    m_pDC->Rectangle(l, t, r, b);
    PopBrushes(1);
    PopPens(1);

    PushColor(0x888888);
    // At least 1 pixel, so the shadow does not vanish at small scales. It consists of a strip
    // below the page and one to its right, both shifted by v; they overlap in the lower right
    // corner.
    const int v = 1 + ToPixels(m_nPageShadow);
    m_pDC->Rectangle(l + v, b, r + v, b + v);
    m_pDC->Rectangle(r, t + v, r + v, b + v);
    PopColor(1);
}

} // namespace qv
