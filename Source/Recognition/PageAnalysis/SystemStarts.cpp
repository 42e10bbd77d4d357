/*
 * Joins neighbouring staves into systems by looking, for each pair in table order, for a column
 * nearly filled with ink between the upper staff's bottom line and the lower staff's top line.
 */
#include "Recognition/PageAnalysis/SystemStarts.h"

#include <algorithm>

namespace qv {

namespace {

int BottomLine(const StaveBreakpoint& b)
{
    return b.lineY[std::max(b.lineCount - 1, 0)];
}

} // namespace

int FindSystemStarts(const CRunImage& image, StaffTable& table, int U)
{
    const int count = std::clamp(table.staffCount, 0, kMaxStaves);
    // All flags are cleared before the pair loop, which ORs into both staves: a middle staff
    // joined on both sides ends with linkFlags 0x14 | 0x18 = 0x1c.
    for (int i = 0; i < count; ++i) {
        table.entries[i].systemFlags = 0;
        table.entries[i].linkFlags = 0;
    }
    int joined = 0;
    for (int i = 1; i < count; ++i) {
        StaffEntry& upper = table.entries[i - 1];
        StaffEntry& lower = table.entries[i];
        const StaveBreakpoint& a = upper.breakpoints[0];
        const StaveBreakpoint& b = lower.breakpoints[0];
        const int S = std::max(lower.lineSpacing, 1);
        // The stroke stands at the staves' left ends (or a little left of
        // them, as a bracket does); it must fill the gap's rows but for U.
        ShortRect window{int16_t(std::max(std::min(upper.left, lower.left) - 2 * S, 0)),
                         int16_t(BottomLine(a) + U),
                         int16_t(std::min(std::max(upper.left, lower.left) + U + 1, image.Width())),
                         int16_t(b.lineY[0] - U)};
        if (window.right <= window.left || window.bottom <= window.top || window.bottom > image.Height() ||
            window.right - window.left > 2000)
            continue;
        int16_t lo, hi, mean;
        image.ColumnProfile(window, lo, hi, mean, nullptr);
        // With U = 4 and lines at rows 500 and 600 the window runs from row 504 to 596, 92 rows,
        // so its fullest column needs 88.
        if (hi < (window.bottom - window.top) - U)
            continue;
        upper.systemFlags |= kSystemStroke | kSystemJoinsBelow;
        lower.systemFlags |= kSystemStroke | kSystemJoinsAbove;
        upper.linkFlags |= 0x14;
        lower.linkFlags |= 0x18;
        ++joined;
    }
    return joined;
}

} // namespace qv
