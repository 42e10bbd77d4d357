/*
 * Whitens symbols on a 1-bit page in place while leaving the strips over the stave lines
 * untouched. Init must come first: it borrows the page, cuts the stave lines into strips and
 * indexes them by row. EraseRect and EraseBand break their shapes into rows for EraseRowSpan,
 * which clips to the page and steps around the strips. RedrawLines and RestoreRect write pixels
 * directly, whether protection is on or off. These all change only the bits, so RebuildRunImage
 * has to follow before the run image reflects them.
 */
#include "Recognition/Locators/LocEraser.h"

#include "Recognition/PageAnalysis/StaffTable.h"

#include <algorithm>
#include <utility>

namespace qv {

void CLocEraser::Clear()
{
    m_strips.clear();
    m_rowFirst.clear();
    m_rowStrips.clear();
    // 0xFFFF stands for no limit yet, as Init only ever lowers it. The protection flag is left as
    // it was; Init resets it.
    m_chunk = 0xFFFF;
    m_bInitialised = false;
    m_pInfo = nullptr;
    m_pBits = nullptr;
}

void CLocEraser::Init(const PageBitmapInfo* pInfo, std::vector<uint8_t>* pBits, const StaffTable& table, int rounds)
{
    Clear();
    m_pInfo = pInfo;
    m_pBits = pBits;
    const int pieces = 1 << std::clamp(rounds, 0, 8);
    const int count = std::clamp(table.staffCount, 0, kMaxStaves);
    for (int i = 0; i < count; ++i) {
        const StaffEntry& entry = table.entries[i];
        // Integer division: a line thinner than 10 gets no margin, and its strip covers just the
        // rows between its end points.
        const int margin = entry.lineThickness / 10;
        const int breakpoints = std::clamp(entry.breakpointCount, 0, kMaxBreakpoints);
        for (int j = 0; j < 5; ++j)
            for (int k = 0; k + 1 < breakpoints; ++k) {
                const StaveBreakpoint& a = entry.breakpoints[k];
                const StaveBreakpoint& b = entry.breakpoints[k + 1];
                // A staff of fewer lines has no line j to protect.
                if (j >= a.lineCount || j >= b.lineCount)
                    continue;
                // Midpoint halving, as the line model interpolates.
                std::vector<std::pair<int, int>> points{{a.x, a.lineY[j]}, {b.x, b.lineY[j]}};
                // Each pass puts a midpoint into every segment, doubling their number until there
                // are pieces of them. With 4 pieces, (0,100)-(100,104) becomes x 0, 50, 100 and
                // then 0, 25, 50, 75, 100, with y 100 to 104 in steps of 1.
                for (int n = 1; n < pieces; n *= 2) {
                    std::vector<std::pair<int, int>> finer;
                    for (std::size_t p = 0; p + 1 < points.size(); ++p) {
                        finer.push_back(points[p]);
                        finer.push_back({(points[p].first + points[p + 1].first) >> 1,
                                         (points[p].second + points[p + 1].second) >> 1});
                    }
                    finer.push_back(points.back());
                    points = std::move(finer);
                }
                for (std::size_t p = 0; p + 1 < points.size(); ++p) {
                    // The strip spans the rows of both end points, so a slanted piece is covered
                    // whole; more pieces give thinner strips.
                    const IntRect strip{points[p].first, std::min(points[p].second, points[p + 1].second) - margin,
                                        points[p + 1].first,
                                        std::max(points[p].second, points[p + 1].second) + margin};
                    m_strips.push_back(strip);
                    // The chunk stays narrower than the narrowest strip, down to a floor of one
                    // pixel. EraseRowSpan relies on this: a strip can then never lie strictly
                    // inside a chunk, so trimming the chunk's two ends is enough.
                    m_chunk = std::min(m_chunk, std::max(1, strip.Width() - 2));
                }
            }
    }
    // Each row's strips, in the order they were made: a page has thousands
    // of strips and a row crosses a few dozen at most, and one strip a pixel
    // or two wide (breakpoints a column apart on a broken staff) makes every
    // span be walked pixel by pixel.
    const int height = pInfo != nullptr ? int(pInfo->height) : 0;
    // Counts go in one place late, at y + 1, so that the running sum below turns them into start
    // offsets. Rows with 2 and 3 strips give 0, 2, 3 and then 0, 2, 5; the extra last entry is the
    // total.
    m_rowFirst.assign(std::size_t(height) + 1, 0);
    for (const IntRect& strip : m_strips)
        for (int y = std::max(strip.top, 0); y <= std::min(strip.bottom, height - 1); ++y)
            ++m_rowFirst[std::size_t(y) + 1];
    for (int y = 0; y < height; ++y)
        m_rowFirst[std::size_t(y) + 1] += m_rowFirst[std::size_t(y)];
    m_rowStrips.resize(std::size_t(m_rowFirst.back()));
    // A copy serves as each row's write position, since m_rowFirst must keep the starts.
    std::vector<int> filled(m_rowFirst);
    for (int i = 0; i < int(m_strips.size()); ++i)
        for (int y = std::max(m_strips[i].top, 0); y <= std::min(m_strips[i].bottom, height - 1); ++y)
            m_rowStrips[std::size_t(filled[std::size_t(y)]++)] = i;
    m_bProtectionOff = false;
    m_bInitialised = true;
}

// Exchanges the contents, so m_pBits goes on pointing to the same vector. With no page, or an
// image of another size, the caller gets its own image back and nothing changes.
std::vector<uint8_t> CLocEraser::SwapImage(std::vector<uint8_t> bits)
{
    if (m_pBits != nullptr && bits.size() == m_pBits->size())
        std::swap(*m_pBits, bits);
    return bits;
}

// Does no clipping, so callers must keep x and y inside the page. Row 0 is the last row in memory
// and the highest bit is the leftmost pixel: x = 10 is byte 1, mask 0x20.
void CLocEraser::SetPixel(int x, int y, bool black)
{
    uint8_t& byte = (*m_pBits)[std::size_t(m_pInfo->height - 1 - y) * m_pInfo->bytesPerRow + std::size_t(x / 8)];
    const uint8_t mask = uint8_t(0x80 >> (x % 8));
    byte = black ? uint8_t(byte & ~mask) : uint8_t(byte | mask);
}

void CLocEraser::EraseRowSpan(int y, int a, int b)
{
    if (m_pBits == nullptr || y < 0 || y >= m_pInfo->height || b < 0)
        return;
    const int begin = std::max(a, 0);
    const int end = std::min(b, int(m_pInfo->width));
    // With protection off, first and last are both 0 and the span is erased as if the row had no
    // strips.
    const bool strips = !m_bProtectionOff && std::size_t(y) + 1 < m_rowFirst.size();
    const int first = strips ? m_rowFirst[std::size_t(y)] : 0;
    const int last = strips ? m_rowFirst[std::size_t(y) + 1] : 0;
    // With no strip on the row the chunks tile the span whole.
    const int chunk = first == last ? std::max(1, end - begin) : std::max(1, std::min(m_chunk, 0xFFFF));
    // Take a strip [40, 60), chunk 18 and span [30, 70). The chunk at 30 is cut back to 30..39,
    // the one at 48 starts late and clears 60..65, and the one at 66 clears 66..69. A chunk wholly
    // under a strip ends with g >= f and clears nothing.
    for (int d = begin; d < end; d += chunk) {
        int g = d;
        int f = std::min(end, d + chunk);
        for (int n = first; n < last; ++n) {
            const IntRect& strip = m_strips[std::size_t(m_rowStrips[std::size_t(n)])];
            if (g >= strip.left && g < strip.right)
                g = strip.right;
            if (strip.left < f && strip.right >= f)
                f = strip.left;
        }
        for (int x = g; x < f; ++x)
            SetPixel(x, y, false);
    }
}

// Bottom and right are exclusive here, unlike the strips, whose bottom row is included.
void CLocEraser::EraseRect(const IntRect& r)
{
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    for (int y = r.top; y < r.bottom; ++y)
        EraseRowSpan(y, r.left, r.right);
}

void CLocEraser::EraseBand(int x1, int top1, int bottom1, int x2, int top2, int bottom2)
{
    const int w = x2 - x1;
    // Where an edge from row ya (at x1) to row yb (at x2) crosses row y,
    // from x1.
    auto crossing = [&](int ya, int yb, int y, int* pOffset) {
        // A flat edge has no single crossing, and leaving here also avoids dividing by zero below.
        // For w = 100 and row 13, an edge from 10 to 20 gives 30, and one from 20 to 10 gives 70.
        if (ya == yb || y < std::min(ya, yb) || y > std::max(ya, yb))
            return false;
        *pOffset = ya < yb ? w * (y - ya) / (yb - ya) : w - w * (y - yb) / (ya - yb);
        return true;
    };
    for (int y = std::min(top1, top2); y < std::max(bottom1, bottom2); ++y) {
        int c = 0, d = 0;
        const bool top = crossing(top1, top2, y, &c);
        const bool bottom = crossing(bottom1, bottom2, y, &d);
        int from, to;
        if (top && bottom) {
            if (d < c)
                std::swap(c, d);
            from = x1 + c;
            to = x1 + d;
        } else if (bottom && bottom1 <= y && y <= bottom2) {
            // The bottom edge descends to the right, so this row is still above it only from the
            // crossing onwards.
            from = x1 + d;
            to = x2;
        } else if (top && top1 <= y && y <= top2) {
            // The top edge descends to the right, so this row is below it only up to the crossing.
            from = x1;
            to = x1 + c;
        } else {
            // Edges that rise to the right bound the opposite sides; a row that meets neither edge
            // takes the full width.
            from = top ? x1 + c : x1;
            to = bottom ? x1 + d : x2;
        }
        to = std::min(to, x2);
        if (from > x2)
            from = x1;
        EraseRowSpan(y, from, to);
    }
}

// Blackens whole strips, margins included, even where the page was white before.
void CLocEraser::RedrawLines()
{
    if (m_pBits == nullptr)
        return;
    for (const IntRect& strip : m_strips)
        for (int y = std::max(strip.top, 0); y <= std::min(strip.bottom, int(m_pInfo->height) - 1); ++y)
            for (int x = std::max(strip.left, 0); x < std::min(strip.right, int(m_pInfo->width)); ++x)
                SetPixel(x, y, true);
}

// Copies white pixels as well as black ones, strips included. A saved image of another size is
// ignored, because its byte offsets would not match.
void CLocEraser::RestoreRect(const IntRect& r, const std::vector<uint8_t>& saved)
{
    if (m_pBits == nullptr || saved.size() != m_pBits->size())
        return;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, int(m_pInfo->height)); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, int(m_pInfo->width)); ++x) {
            const std::size_t at = std::size_t(m_pInfo->height - 1 - y) * m_pInfo->bytesPerRow + std::size_t(x / 8);
            const uint8_t mask = uint8_t(0x80 >> (x % 8));
            SetPixel(x, y, (saved[at] & mask) == 0);
        }
}

// Also false when there is no run image or no page.
bool CLocEraser::RebuildRunImage()
{
    return m_pRuns != nullptr && m_pBits != nullptr && m_pRuns->RebuildRunImage(m_pBits->data()) == 1;
}

} // namespace qv
