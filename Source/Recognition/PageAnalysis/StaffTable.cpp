#include "Recognition/PageAnalysis/StaffTable.h"

namespace qv {

int32_t StaffEntryLinesAtX(StaveBreakpoint& record, const StaffEntry& entry)
{
    const int x = record.x;
    // Entries come from the finders (2 to 9 breakpoints); a damaged count
    // must still not index outside the entry.
    const int n = entry.breakpointCount < 1 ? 1 : entry.breakpointCount > kMaxBreakpoints ? kMaxBreakpoints
                                                                                         : entry.breakpointCount;
    if (x <= entry.left) {
        record = entry.breakpoints[0];
        return 0;
    }
    if (x >= entry.right) {
        record = entry.breakpoints[n - 1];
        return 0;
    }
    int i = 1;
    while (i < n - 1 && entry.breakpoints[i].x < x)
        ++i;
    const StaveBreakpoint& a = entry.breakpoints[i - 1];
    const StaveBreakpoint& b = entry.breakpoints[i];
    record.lineCount = a.lineCount;
    record.pageSpacing = a.pageSpacing;
    for (int j = 0; j < a.lineCount && j < kMaxStaveLines; ++j) {
        const int y0 = a.lineY[j], y1 = b.lineY[j];
        record.lineY[j] = b.x == a.x ? y0 : y0 + (y1 - y0) * (x - a.x) / (b.x - a.x);
    }
    return 1;
}

int32_t StaveLinesAtX(StaffTable* const& table, StaveBreakpoint& record)
{
    return StaffEntryLinesAtX(record, table->entries[table->currentStaff]);
}

int32_t EstimateSkew(StaffTable& table, int sixthInch)
{
    const int count = table.staffCount < 0 ? 0 : table.staffCount > kMaxStaves ? kMaxStaves : table.staffCount;
    // A narrow staff keeps the drift its finder wrote: too short to measure.
    for (int i = 0; i < count; ++i) {
        StaffEntry& e = table.entries[i];
        table.currentEntry = &e;
        if (e.right - e.left > 16 * sixthInch && e.breakpointCount >= 1 && e.breakpointCount <= kMaxBreakpoints)
            e.topLineDrift = e.breakpoints[e.breakpointCount - 1].lineY[0] - e.breakpoints[0].lineY[0];
    }
    // Drifts of up to 15 pixels count as level; a direction needs a clear
    // majority, so that a page whose staves were bent apart is left alone.
    int falling = 0, level = 0, rising = 0;
    for (int i = 0; i < count; ++i) {
        const int d = table.entries[i].topLineDrift;
        if (d >= 16)
            ++falling;
        else if (d <= -16)
            ++rising;
        else
            ++level;
    }
    const int pos = falling + level, neg = rising;
    int direction = 0;
    if (pos == 0 && neg > 0)
        direction = -1;
    else if (level == 0 && neg == 0 && falling > 0)
        direction = 1;
    else if ((pos <= 1 && neg > 3) || (pos <= 2 && neg > 6))
        direction = -1;
    else if ((level + neg <= 1 && falling > 3) || (level + neg <= 2 && falling > 6))
        direction = 1;

    int32_t skew = 0;
    if (direction != 0) {
        int n = 0, sum = 0;
        for (int i = 0; i < count; ++i) {
            const StaffEntry& e = table.entries[i];
            const int d = e.topLineDrift;
            if ((direction > 0 && d > 15) || (direction < 0 && d < -15)) {
                const int half = d >> 1;
                sum += (e.right - e.left + (half < 0 ? -half : half)) / d;
                ++n;
            }
        }
        if (n > 0)
            skew = direction > 0 ? (sum + n / 2) / n : (sum - n / 2) / n;
    }
    table.skew = skew;
    return skew;
}

} // namespace qv
