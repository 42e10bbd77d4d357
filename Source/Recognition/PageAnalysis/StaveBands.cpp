/*
 * Turns a staff's line rows at two columns into three rectangles stacked about it, for the whole
 * staff or for one measure between barlines. Both entry points sample the lines, derive a centre
 * and a mean height, build the bands as multiples of that height, adjust them to the neighbouring
 * staves or the page edge, and store them as 16-bit rectangles. The caller must fill the start
 * rectangle before asking for a measure after the first, since its right edge can push the
 * measure's left. The sorted list and the profile snapping work apart from the bands and share no
 * state with them.
 */
#include "Recognition/PageAnalysis/StaveBands.h"

#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace qv {

namespace {

// Rows of the outer lines, index 0 at the left column and 1 at the right.
struct Ends {
    int top[2] = {};
    int bottom[2] = {};
};

// The staff's top and bottom line at the two columns.
Ends LinesAt(const StaffEntry& staff, int left, int right)
{
    Ends e;
    for (int k = 0; k < 2; ++k) {
        const StaveBreakpoint at = StaffEntryLinesAt(staff, k == 0 ? left : right);
        e.top[k] = at.lineY[0];
        // A staff without lines would give index -1, so it reads entry 0 for both top and bottom.
        e.bottom[k] = at.lineY[std::max(at.lineCount - 1, 0)];
    }
    return e;
}

// The neighbours' rule: the bands stay clear of the staff above and below
// (lines taken at the bands' two columns) and inside the page.
void KeepFromNeighbours(const StaffEntry* previous, const StaffEntry* next, int left, int right, int t, int u,
                        int pageHeight, int& upperTop, int& middleTop, int& middleBottom, int& lowerBottom)
{
    if (previous != nullptr) {
        const Ends above = LinesAt(*previous, left, right);
        const int p = (above.bottom[0] + above.bottom[1]) / 2;
        // Adding u back gives roughly the staff's own top line, so the band's top stays at least a
        // quarter of the gap below the staff above. With p = 100, a top line at 120 and u = 20,
        // the top moves from 100 to 105.
        middleTop = std::max(middleTop, p + (middleTop + u - p) / 4);
        upperTop = std::max(upperTop, p + t / 4);
    } else {
        middleTop = std::max(middleTop, 0);
        upperTop = std::max(upperTop, 0);
    }
    if (next != nullptr) {
        const Ends below = LinesAt(*next, left, right);
        const int n = (below.top[0] + below.top[1]) / 2;
        const int g = n - middleBottom;
        middleTop = std::min(middleTop, middleTop + g - u - g / 4);
        lowerBottom = std::min(lowerBottom, n - t / 4);
    } else {
        middleBottom = std::min(middleBottom, pageHeight);
        lowerBottom = std::min(lowerBottom, pageHeight);
    }
}

// Leaves bands.start alone, because MeasureBands reads it as input.
void SetBands(StaveBands& bands, int left, int right, int upperTop, int upperBottom, int middleTop, int middleBottom,
              int lowerTop, int lowerBottom)
{
    auto set = [left, right](ShortRect& r, int top, int bottom) {
        r = ShortRect{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
    };
    set(bands.upper, upperTop, upperBottom);
    set(bands.middle, middleTop, middleBottom);
    set(bands.lower, lowerTop, lowerBottom);
}

} // namespace

int StaffBands(const StaffEntry& staff, const StaffEntry* previous, const StaffEntry* next, int pageHeight,
               StaveBands& bands)
{
    const int left = staff.left, right = staff.right;
    const Ends own = LinesAt(staff, left, right);
    // For level lines from 100 to 140, m = 120, t = 40 and u = 20: upper spans 20 to 100, middle
    // 80 to 160 and lower 140 to 220 before the neighbours are considered.
    const int m = (own.top[0] + own.top[1] + own.bottom[0] + own.bottom[1]) / 4;
    const int t = ((own.bottom[0] - own.top[0]) + (own.bottom[1] - own.top[1])) / 2;
    const int u = t / 2;
    int middleTop = std::min(own.top[0], own.top[1]) - u;
    int middleBottom = std::max(own.bottom[0], own.bottom[1]) + u;
    int upperTop = m - u - 2 * t;
    const int upperBottom = m - u;
    const int lowerTop = m + u;
    int lowerBottom = m + u + 2 * t;
    KeepFromNeighbours(previous, next, left, right, t, u, pageHeight, upperTop, middleTop, middleBottom, lowerBottom);
    SetBands(bands, left, right, upperTop, upperBottom, middleTop, middleBottom, lowerTop, lowerBottom);
    return 1;
}

int MeasureBands(int n, const StaffEntry& staff, const StaffEntry* previous, const StaffEntry* next,
                 const StaveBarlineList& barlines, int unit, int pageHeight, StaveBands& bands)
{
    const int count = std::min<int>(barlines.Count(), kBarlineCells);
    int left = staff.left + unit;
    if (n > 1) {
        // Count includes the header cell, so a list of 4 holds barlines 1 to 3. Measure 4 starts
        // after cell 3; for measure 5 the staff's end stands in, and the test below returns 0.
        const int before = n - 1 < count ? barlines.cells[n - 1].right : staff.right;
        if (staff.right - before <= staff.lineSpacing)
            return 0;
        left = std::max(before + unit, bands.start.right + unit);
    }
    const int right = (n >= 1 && n < count ? int(barlines.cells[n].left) : staff.right) - unit;
    const Ends own = LinesAt(staff, left, right);
    int heights = 0;
    for (int k = 0; k < 2; ++k) {
        // A staff of one to three lines is as high as two spaces more.
        const StaveBreakpoint at = StaffEntryLinesAt(staff, k == 0 ? left : right);
        const int extra = at.lineCount <= 3 ? 2 * (at.pageSpacing > 0 ? at.pageSpacing : staff.lineSpacing) : 0;
        heights += own.bottom[k] - own.top[k] + extra;
    }
    const int m = (own.top[0] + own.top[1] + own.bottom[0] + own.bottom[1]) / 4;
    const int t = heights / 2, u = t / 2;
    int upperTop = m - u - 2 * t, middleTop = m - t, middleBottom = m + t, lowerBottom = m + u + 2 * t;
    KeepFromNeighbours(previous, next, left, right, t, u, pageHeight, upperTop, middleTop, middleBottom, lowerBottom);
    // A close staff below can pull lowerBottom above m + u; the minimum then leaves an empty lower
    // band instead of an inverted one.
    SetBands(bands, left, right, upperTop, m - u, middleTop, middleBottom, std::min(m + u, lowerBottom), lowerBottom);
    return 1;
}

ShortRect SortedRectList::At(int i) const
{
    // No range check: i must lie in 0 to Count() - 1.
    const int16_t* w = &words_[std::size_t(kFirst + 4 * i)];
    return ShortRect{w[0], w[1], w[2], w[3]};
}

bool SortedRectList::InsertSorted(const ShortRect& r)
{
    const int used = words_[0];
    if (used + 4 > kWords)
        return false;
    int at = used;
    while (at > kFirst) {
        const int16_t* w = &words_[std::size_t(at - 4)];
        if (w[0] < r.left || (w[0] == r.left && w[1] <= r.top))
            break;
        at -= 4;
    }
    // The ranges overlap and move right, so the copy must run from the back. Entries from this
    // place on move up one index.
    std::copy_backward(words_.begin() + at, words_.begin() + used, words_.begin() + used + 4);
    words_[std::size_t(at)] = r.left;
    words_[std::size_t(at) + 1] = r.top;
    words_[std::size_t(at) + 2] = r.right;
    words_[std::size_t(at) + 3] = r.bottom;
    words_[0] = int16_t(used + 4);
    // A word offset, not an index: entry i starts at word 4 + 4 * i.
    words_[1] = int16_t(at);
    return true;
}

void SnapToProfileMinima(const CRunImage& image, ShortRect& r)
{
    const int h = r.bottom - r.top;
    const int w0 = std::max(r.top - h / 2, 0);
    const int w1 = std::min(r.bottom + h / 2, image.Height());
    const int rows = w1 - w0;
    if (h <= 0 || rows <= 0 || r.right <= r.left) {
        ++r.top;
        return;
    }
    std::vector<int16_t> ink(std::size_t(rows), 0);
    int16_t least = 0, most = 0, mean = 0;
    image.RowProfile(ShortRect{r.left, int16_t(w0), r.right, int16_t(w1)}, least, most, mean, ink.data());
    auto value = [&](int k) { return int64_t(ink[std::size_t(k)]); };
    auto weight = [&](int k, int edge) {
        // Distance counts from 1, so a row on the edge itself still weighs its ink. Ink 5 two rows
        // off weighs 225, ink 2 four rows off only 100.
        const int64_t d = std::abs(w0 + k - edge) + 1;
        return d * d * value(k) * value(k);
    };
    int bestTop = -1;
    int64_t topWeight = 0;
    // The search starts a third of the way from the edge to the window's middle and moves outward.
    // For a box from 100 to 140 in a window from 80 to 160 it runs from row 106 up to row 83. Ties
    // keep the row met first.
    for (int k = std::min((rows / 2 + 2 * (r.top - w0)) / 3, rows - 2); k >= 3; --k)
        if (value(k) < value(k + 1) && value(k) <= value(k - 1) && (bestTop < 0 || weight(k, r.top) < topWeight))
            bestTop = k, topWeight = weight(k, r.top);
    int bestBottom = -1;
    int64_t bottomWeight = 0;
    for (int k = std::max((rows / 2 + 2 * (r.bottom - w0)) / 3, 1); k <= rows - 3 && k + 1 < rows; ++k)
        if (value(k) < value(k - 1) && value(k) <= value(k + 1) &&
            (bestBottom < 0 || weight(k, r.bottom) < bottomWeight))
            bestBottom = k, bottomWeight = weight(k, r.bottom);
    r.top = int16_t(bestTop >= 0 ? w0 + bestTop + 1 : r.top + 1);
    if (bestBottom >= 0)
        r.bottom = int16_t(w0 + bestBottom);
}

} // namespace qv
