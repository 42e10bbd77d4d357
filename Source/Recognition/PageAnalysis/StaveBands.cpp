#include "Recognition/PageAnalysis/StaveBands.h"

#include "Recognition/PageAnalysis/StaffTable.h"

#include <algorithm>
#include <cstdint>

namespace qv {

namespace {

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
        e.bottom[k] = at.lineY[std::max(at.lineCount - 1, 0)];
    }
    return e;
}

} // namespace

int StaffBands(const StaffEntry& staff, const StaffEntry* previous, const StaffEntry* next, int pageHeight,
               StaveBands& bands)
{
    const int left = staff.left, right = staff.right;
    const Ends own = LinesAt(staff, left, right);
    const int m = (own.top[0] + own.top[1] + own.bottom[0] + own.bottom[1]) / 4;
    const int t = ((own.bottom[0] - own.top[0]) + (own.bottom[1] - own.top[1])) / 2;
    const int u = t / 2;
    int middleTop = std::min(own.top[0], own.top[1]) - u;
    int middleBottom = std::max(own.bottom[0], own.bottom[1]) + u;
    int upperTop = m - u - 2 * t;
    const int upperBottom = m - u;
    const int lowerTop = m + u;
    int lowerBottom = m + u + 2 * t;
    if (previous != nullptr) {
        const Ends above = LinesAt(*previous, left, right);
        const int p = (above.bottom[0] + above.bottom[1]) / 2;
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
    auto set = [left, right](ShortRect& r, int top, int bottom) {
        r = ShortRect{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
    };
    set(bands.upper, upperTop, upperBottom);
    set(bands.middle, middleTop, middleBottom);
    set(bands.lower, lowerTop, lowerBottom);
    return 1;
}

} // namespace qv
