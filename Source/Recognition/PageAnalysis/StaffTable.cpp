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

} // namespace qv
