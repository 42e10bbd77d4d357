#include "Recognition/PageAnalysis/StaffTable.h"

#include <algorithm>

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

    // A skewed page of thin lines can break into fragments of staves, of
    // fewer than five lines, that lie level while the whole staves slant:
    // the vote fails and the page is not turned. Where at least a quarter
    // of the staves are such fragments, the five-line staves alone decide,
    // a drift of half their line spacing counting as a slant, when three
    // quarters of them and at least three lean one way and none the other.
    // (A page is not turned for a fragment or two: the turn moves whole
    // pixels and costs the lines part of a pixel.)
    auto fiveLines = [](const StaffEntry& e) { return e.breakpoints[0].lineCount == 5 && e.lineSpacing > 0; };
    const auto fragmentCount = std::count_if(table.entries, table.entries + count, [](const StaffEntry& e) {
        return e.breakpointCount >= 1 && e.breakpoints[0].lineCount < 5;
    });
    const bool fragments = 4 * fragmentCount >= count;
    int fiveLineDirection = 0;
    if (direction == 0 && fragments) {
        int down = 0, up = 0, flat = 0;
        for (int i = 0; i < count; ++i) {
            const StaffEntry& e = table.entries[i];
            if (!fiveLines(e))
                continue;
            const int d = e.topLineDrift, half = e.lineSpacing / 2;
            if (d > half)
                ++down;
            else if (d < -half)
                ++up;
            else
                ++flat;
        }
        const int five = down + up + flat;
        if (up == 0 && down >= 3 && 4 * down >= 3 * five)
            fiveLineDirection = 1;
        else if (down == 0 && up >= 3 && 4 * up >= 3 * five)
            fiveLineDirection = -1;
    }

    // The mean of the leaning staves' columns per pixel of drift.
    auto meanSkew = [&](int sign, auto leans) {
        int n = 0, sum = 0;
        for (int i = 0; i < count; ++i) {
            const StaffEntry& e = table.entries[i];
            if (!leans(e))
                continue;
            const int d = e.topLineDrift;
            const int half = d >> 1;
            sum += (e.right - e.left + (half < 0 ? -half : half)) / d;
            ++n;
        }
        return n == 0 ? 0 : sign > 0 ? (sum + n / 2) / n : (sum - n / 2) / n;
    };
    int32_t skew = 0;
    if (fiveLineDirection != 0)
        skew = meanSkew(fiveLineDirection, [&](const StaffEntry& e) {
            return fiveLines(e) && e.topLineDrift * fiveLineDirection > e.lineSpacing / 2;
        });
    else if (direction != 0)
        skew = meanSkew(direction, [&](const StaffEntry& e) {
            const int d = e.topLineDrift;
            return (direction > 0 && d > 15) || (direction < 0 && d < -15);
        });
    table.skew = skew;
    return skew;
}

} // namespace qv
