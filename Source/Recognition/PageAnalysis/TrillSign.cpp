/*
 * Decides whether a box can hold a trill sign and, if so, has the classifier read it. LocateTrill
 * drops boxes on or below the staves, takes one staff's line spacing s as its measure, then grows
 * up to three blobs of ink into one box p. Tests on p's shape, ink and neighbours follow, and a
 * failed one returns an empty result before m_classify is asked. The blobs share m_grower, whose
 * limit is set before each growth and put back to 0, 0 after it.
 */
#include "Recognition/PageAnalysis/TrillSign.h"

#include "Recognition/PageAnalysis/StaffTable.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace qv {

namespace {

// Both boxes must hold something: an empty box at 0, 0 would stretch the result to the page's
// corner, hence the Empty tests before the calls.
glyphon::SymbolBox Union(const glyphon::SymbolBox& a, const glyphon::SymbolBox& b)
{
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

bool Empty(const glyphon::SymbolBox& b)
{
    return b.width <= 0 || b.height <= 0;
}

int64_t Area(const glyphon::SymbolBox& b)
{
    return Empty(b) ? 0 : int64_t(b.width) * b.height;
}

int64_t OverlapArea(const glyphon::SymbolBox& a, const glyphon::SymbolBox& b)
{
    const int w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const int h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? int64_t(w) * h : 0;
}

} // namespace

// The table is kept by reference and must outlive the locator.
TrillLocator::TrillLocator(const EngineImage& image, const StaffTable& table, Classifier classify,
                           std::vector<glyphon::SymbolBox> textLines)
    : m_image(image), m_table(table), m_classify(std::move(classify)), m_textLines(std::move(textLines)),
      m_grower(image)
{
}

bool TrillLocator::InPage(const glyphon::SymbolBox& b) const
{
    return b.x >= 0 && b.y >= 0 && b.width > 0 && b.height > 0 && b.x + b.width <= m_image.width &&
           b.y + b.height <= m_image.height;
}

int TrillLocator::Ink(const glyphon::SymbolBox& b) const
{
    // A box only partly on the page counts as no ink at all, not as the ink of its visible part.
    if (!InPage(b))
        return 0;
    int ink = 0;
    for (int y = b.y; y < b.y + b.height; ++y)
        for (int x = b.x; x < b.x + b.width; ++x)
            ink += m_image.At(x, y) == 0;
    return ink;
}

int TrillLocator::LinesAt(int i, int x, int* pLines) const
{
    StaveBreakpoint lines;
    lines.x = x;
    StaffEntryLinesAtX(lines, m_table.entries[i]);
    const int n = std::clamp<int>(lines.lineCount, 0, kMaxStaveLines);
    std::copy(lines.lineY, lines.lineY + n, pLines);
    return n;
}

glyphon::SymbolBox TrillLocator::FindTrillDot(const glyphon::SymbolBox& p, int s)
{
    if (p.height <= 0 || int64_t(p.width) * 1000 / p.height > 750)
        return {};
    // For p 20 wide and 40 tall at (100, 200) the probe is 13 by 13 at (120, 210).
    const glyphon::SymbolBox probe{p.x + p.width, p.y + p.height / 4, p.height / 3, p.height / 3};
    if (!InPage(probe))
        return {};
    const InkPoint seed = FindInkNearCentre(m_image, probe);
    if (seed.x < 0)
        return {};
    m_grower.SetLimit(p.height, p.height);
    const glyphon::SymbolBox q = m_grower.ComponentBox(seed);
    m_grower.SetLimit(0, 0);
    const int centre = (2 * p.x - 1 + p.width) / 2;
    // For the same p with s = 16, centre is 109, so q must lie within columns 109 to 139 and rows
    // 200 to 248.
    if (Empty(q) || q.x < centre || q.x + q.width > centre + (5 * s + 1) / 2 - p.width / 2 || q.y < p.y ||
        q.y + q.height > p.y + p.height * 6 / 5)
        return {};
    return q;
}

glyphon::SymbolData TrillLocator::LocateTrill(const glyphon::SymbolBox& b)
{
    if (!InPage(b))
        return {};
    const int count = std::clamp(m_table.staffCount, 0, kMaxStaves);
    const int cx = b.x + b.width / 2;
    // On a staff's lines it is no trill; below the last staff neither.
    int lastBottom = -1;
    for (int i = 0; i < count; ++i) {
        int lines[kMaxStaveLines];
        const int n = LinesAt(i, cx, lines);
        if (n == 0)
            continue;
        const StaffEntry& e = m_table.entries[i];
        if (b.y < lines[n - 1] && b.y + b.height > lines[0] && b.x < e.right && b.x + b.width > e.left)
            return {};
        lastBottom = lines[n - 1];
    }
    if (lastBottom >= 0 && b.y > lastBottom)
        return {};
    // The staff below it, else the nearest.
    int staff = -1, nearest = -1, distance = 0;
    for (int i = 0; i < count; ++i) {
        int lines[kMaxStaveLines];
        const int n = LinesAt(i, cx, lines);
        if (n == 0)
            continue;
        // The first match wins, so this relies on the table listing the staves from the top of the
        // page down.
        if (staff < 0 && lines[0] > b.y)
            staff = i;
        const int d = std::abs((lines[0] + lines[n - 1]) / 2 - (b.y + b.height / 2));
        if (nearest < 0 || d < distance)
            nearest = i, distance = d;
    }
    if (staff < 0)
        staff = nearest;
    if (staff < 0)
        return {};
    const int s = std::max(1, int(m_table.entries[staff].lineSpacing));
    // The t.
    const InkPoint seed = FindInkNearCentre(m_image, {b.x, b.y, b.width / 2, b.height});
    glyphon::SymbolBox p;
    if (seed.x >= 0) {
        m_grower.SetLimit((5 * s + 1) / 2, (5 * s + 1) / 2);
        p = m_grower.ComponentBox(seed);
        m_grower.SetLimit(0, 0);
    }
    // This also ends the search where no seed was found, and keeps p.height at 1 or more for the
    // divisions below.
    if (p.height < s)
        return {};
    // Its dot or hook, then the r.
    const glyphon::SymbolBox q = FindTrillDot(p, s);
    if (!Empty(q))
        p = Union(p, q);
    // Placed only after the dot has been joined, so that the probe starts right of both.
    const glyphon::SymbolBox probe{p.x + p.width, p.y + p.height / 4, p.height / 3, p.height / 3};
    if (InPage(probe)) {
        const InkPoint rSeed = FindInkNearCentre(m_image, probe);
        if (rSeed.x >= 0) {
            m_grower.SetLimit(p.height / 2, p.height / 2);
            const glyphon::SymbolBox r = m_grower.ComponentBox(rSeed);
            m_grower.SetLimit(0, 0);
            const int m = std::max(2, (p.height + 4) / 8);
            if (!Empty(r) && Area(r) >= int64_t(m) * m && int64_t(r.width) * 1000 / r.height <= 1500)
                p = Union(p, r);
        }
    }
    // Proportions and the spread of the ink: heavier left and top, as a
    // "tr" is.
    const int64_t ratio = int64_t(p.width) * 1000 / p.height;
    // With s = 16 the sign is at least 12 wide; at 40 rows tall it may be 32 to 60 wide.
    if (p.width < (3 * s + 2) / 4 || ratio < 800 || ratio > 1500)
        return {};
    if (p.width > 1 && Ink({p.x, p.y, p.width / 2, p.height}) <
                           Ink({p.x + p.width / 2, p.y, p.width - p.width / 2, p.height}))
        return {};
    if (p.height > 2) {
        const int t = p.height / 3;
        const int top = Ink({p.x, p.y, p.width, t});
        const int middle = Ink({p.x, p.y + (p.height - t) / 2, p.width, t});
        const int bottom = Ink({p.x, p.y + p.height - t, p.width, t});
        // Ties pass: only a bottom third heavier than both others rules the box out.
        if (bottom > top && bottom > middle)
            return {};
    }
    if (p.width > 2) {
        const int t = p.width / 3;
        const int left = Ink({p.x, p.y, t, p.height});
        const int middle = Ink({p.x + (p.width - t) / 2, p.y, t, p.height});
        const int right = Ink({p.x + p.width - t, p.y, t, p.height});
        if (left < right || middle < right)
            return {};
    }
    const glyphon::SymbolBox corner{p.x, p.y, p.width / 2, p.height / 4};
    // A corner of 20 by 8 has 160 pixels and needs 16 of them black; a p under 4 rows tall has an
    // empty corner and fails.
    if (Area(corner) == 0 || int64_t(Ink(corner)) * 1000 / Area(corner) <= 99)
        return {};
    // Inside a line of text a letter with letters on both sides is no trill.
    for (const glyphon::SymbolBox& line : m_textLines) {
        if (OverlapArea(line, p) * 1000 <= 699 * Area(p))
            continue;
        const int ink = Ink(p);
        // Each neighbouring window is p's size and needs about three quarters of its ink, 150 for
        // 200. A window that leaves the page counts as 0, so a sign at the page's side edge is
        // kept.
        const int n = (3 * ink + 2) / 4;
        if (Ink({p.x - p.width, p.y, p.width, p.height}) >= n && Ink({p.x + p.width, p.y, p.width, p.height}) >= n)
            return {};
    }
    const int k = 2 * std::max(p.width, p.height);
    const int mx = (2 * p.x - 1 + p.width) / 2, my = (2 * p.y - 1 + p.height) / 2;
    glyphon::SymbolBox square{mx - k / 2, my - k / 2, k, k};
    // For p 40 by 32 at (300, 100) the square is 80 by 80 at (279, 75). One that leaves the page
    // becomes a zero box, and the classifier is still called with it.
    if (!InPage(square))
        square = {};
    glyphon::SymbolData result = m_classify(square);
    result.box = p;
    return result;
}

} // namespace qv
