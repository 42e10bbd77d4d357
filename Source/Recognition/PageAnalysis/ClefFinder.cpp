#include "Recognition/PageAnalysis/ClefFinder.h"

#include "Recognition/PageAnalysis/RunImage.h"

namespace qv {

double FindPercussionClef(const CRunImage& runs, const ShortRect& window, const int16_t* profile, ShortRect& out)
{
    const int s = (window.bottom - window.top) / 4;
    const int lo = int(1.8 * s);
    const int hi = int(2.2 * s);
    // Engravers set the bars from a fifth to a half of a space apart
    // (0.3 in a common engraving).
    const int near = int(0.2 * s);
    const int y2 = window.top + s;
    const int y4 = window.top + 3 * s;
    // A bar's ink at the second line runs from that line to the fourth: it
    // starts a little above or below the second line and ends near the
    // fourth (a barline across the staff starts far too high).
    auto barFromSecondToFourthLine = [&](int column) {
        int16_t y = int16_t(y2);
        int16_t end = 0;
        if (runs.FindRunInColumn(window.left + column, y, end) != 0)
            return false;
        const int last = end - 1;
        return y > y2 - 0.5 * s && y < y2 + 0.2 * s && last > y4 - 0.2 * s && last < y4 + 0.5 * s;
    };
    double score = 0;
    int p = -s; // the last bar column
    for (int i = 0; i < window.right - window.left; ++i) {
        if (profile[i] <= lo || profile[i] >= hi)
            continue;
        if (i - p > near && i - p < s) {
            if (barFromSecondToFourthLine(i))
                score = 0.5;
            if (barFromSecondToFourthLine(p))
                score += 0.5;
            out = ShortRect{int16_t(window.left + p), int16_t(y2), int16_t(window.left + i), int16_t(y4)};
            if (score > 0)
                p = i;
        } else {
            p = i;
        }
    }
    return score;
}

} // namespace qv
