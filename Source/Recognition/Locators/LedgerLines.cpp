/*
 * Finds the line positions in a strip beside a staff by walking outwards from the staff's top and
 * bottom lines. The strip's rows are profiled for black and the profile is thinned to the peaks
 * strong enough to be a line. Each step of a walk then takes the strongest peak about one line
 * step on, or the expected row where no peak stands. The two walks and the stave lines between
 * them fill one list from top to bottom, and newly seen lines are counted on the way.
 */
#include "Recognition/Locators/LedgerLines.h"

#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/StaveParams.h"

#include <algorithm>
#include <vector>

namespace qv {

// With five lines the added 2 rounds to the nearest row: a span of 82 gives 84 / 4 = 21.
int LineStep(const StaveBreakpoint& lines, const StaveParams& params)
{
    const int n = std::clamp(lines.lineCount, 0, kMaxStaveLines);
    if (n < 2)
        return params.staff ? params.staff->lineSpacing : 0;
    return (lines.lineY[n - 1] - lines.lineY[0] + 2) / (n - 1);
}

int LedgerLines(const IntRect& strip, const StaveBreakpoint& lines, int32_t* positions, int capacity,
                LedgerResult& result, const StaveParams& params, const CRunImage& runs, const IntRect& exclusion)
{
    result = LedgerResult{};
    // Starts inverted, so that the min and max in take close it around the first line accepted.
    result.newLines = IntRect{strip.left, strip.bottom, strip.right, strip.top};
    if (strip.Width() < 4 || strip.Height() < 4)
        return 0;
    const int n = std::clamp(lines.lineCount, 1, kMaxStaveLines);
    const int topLine = lines.lineY[0];
    const int bottomLine = lines.lineY[n - 1];
    const int e = std::max(LineStep(lines, params), 1);
    const int t = strip.Width();

    // The window reaches to a quarter step from the staff even when the strip lies wholly above or
    // below it, so that the walks can step from the staff to the strip; within later drops the
    // positions outside the strip.
    const int windowTop = std::max(std::min(strip.top, bottomLine + e / 4), 0);
    const int windowBottom = std::min(std::max(strip.bottom, topLine - e / 4), runs.Height());
    const int rows = windowBottom - windowTop;
    if (rows <= 0)
        return 0;
    int16_t* profile = GetStaveParamBuffer(params, 4);
    int16_t* runLengths = GetStaveParamBuffer(params, 5);
    int16_t minimum = 0, maximum = 0, mean = 0;
    runs.RowProfile(ShortRect{int16_t(strip.left), int16_t(windowTop), int16_t(strip.right), int16_t(windowBottom)},
                    minimum, maximum, mean, profile);

    // Runs of dark rows, each row given the length of its (finished) run.
    for (int y = 0; y < rows;) {
        if (profile[y] <= t / 2) {
            runLengths[y++] = 0;
            continue;
        }
        int end = y;
        while (end < rows && profile[end] > t / 2)
            ++end;
        // A run cut off by the window's end has no known length; its 0 counts as thin below.
        for (int k = y; k < end; ++k)
            runLengths[k] = int16_t(end < rows ? end - y : 0);
        y = end;
    }

    // Peaks: the top of each rise-then-fall, a flat top on its middle row.
    std::vector<int> peak(std::size_t(rows), 0);
    // No row follows the last one to show a fall, so it stands as a peak on its own value.
    peak[std::size_t(rows - 1)] = profile[rows - 1];
    for (int y = 1; y < rows - 1;) {
        if (profile[y] <= profile[y - 1]) {
            ++y;
            continue;
        }
        int after = y + 1;
        while (after < rows && profile[after] == profile[y])
            ++after;
        if (after < rows && profile[after] < profile[y])
            peak[std::size_t((y + after) / 2)] = profile[y];
        y = after;
    }
    const int lineWeight = params.staff ? params.staff->lineThickness : 0;
    for (int y = 0; y < rows; ++y) {
        // A peak in a thin run may be weaker: in a strip 24 wide a peak needs 20, but 16 with the
        // bonus of 4.
        const int bonus = runLengths[y] < (2 * lineWeight + 6) / 5 ? (t + 3) / 6 : 0;
        if (peak[std::size_t(y)] + bonus < (5 * t + 3) / 6)
            peak[std::size_t(y)] = 0;
    }
    // The strongest peak of [from, to] (page rows), the first of equals; -1 for none.
    auto strongest = [&](int from, int to) {
        int best = -1, value = 0;
        for (int y = from; y <= to; ++y)
            if (peak[std::size_t(y - windowTop)] > value) {
                value = peak[std::size_t(y - windowTop)];
                best = y;
            }
        return best;
    };
    int newCount = 0;
    auto take = [&](int y) {
        // An excluded line is not counted as new, yet lineIn still returns its row as a position.
        if (!exclusion.IsEmpty() && y >= exclusion.top && y <= exclusion.bottom)
            return;
        ++newCount;
        result.newLines.top = std::min(result.newLines.top, y);
        result.newLines.bottom = std::max(result.newLines.bottom, y + 1);
    };
    auto within = [&](int y) { return y >= strip.top && y < strip.bottom; };
    // The ledger line seen in [from, to], else the expected y.
    auto lineIn = [&](int from, int to, int expected) {
        const int y = strongest(from, to);
        if (y < 0)
            return expected;
        take(y);
        return y;
    };

    std::vector<int32_t> above;
    int count = 0;
    // Above the staff, collected from the staff outwards.
    for (int p = topLine, code = n + 133; p - e >= windowTop && count + int(above.size()) < capacity; code += 2) {
        // With a step of 20 the rows from p - 27 to p - 14 are searched. The next step starts from
        // the row found, so small errors in the spacing do not add up.
        const int from = std::max(windowTop, p - (4 * e / 3 + 1));
        const int to = std::min(windowBottom - 1, p - ((3 * e + 2) / 4 - 1));
        if (from > to)
            break;
        const int y = lineIn(from, to, p - e);
        if (within(y)) {
            above.push_back(y);
            result.topCode = std::max(result.topCode, code);
        }
        p = y;
    }
    // The walk went upwards, so the list is reversed to keep the positions in order from the top.
    for (auto it = above.rbegin(); it != above.rend(); ++it)
        positions[count++] = *it;
    for (int i = 0; i < n && count < capacity; ++i) {
        const int y = lines.lineY[i];
        if (y > std::min(strip.bottom - 1, bottomLine + 2))
            break;
        if (y < strip.top)
            continue;
        positions[count++] = y;
        // Codes fall by 2 a line: with five lines the top one has 136 and the bottom one 128,
        // while the walks start at 138 above and 126 below.
        result.topCode = std::max(result.topCode, 131 + n - 2 * i);
    }
    for (int p = bottomLine, code = 131 - n; p + e < windowBottom && count < capacity; code -= 2) {
        const int from = std::min(windowBottom - 1, p + (3 * e + 2) / 4 - 1);
        const int to = std::min(windowBottom - 1, p + 4 * e / 3 + 1);
        if (from > to)
            break;
        const int y = lineIn(from, to, p + e);
        if (within(y)) {
            positions[count++] = y;
            result.topCode = std::max(result.topCode, code);
        }
        p = y;
    }
    result.count = count;
    return newCount;
}

} // namespace qv
