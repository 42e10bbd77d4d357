#include "Recognition/Locators/BeamLines.h"

#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/BeamTracing.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/StaveParams.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace qv {

int EndSummaryAttach(CLocStem& stem, int y, int beamLeft, int beamRight, int c, double slope, int e)
{
    EndSummary& end = stem.Ends[e & 1];
    if (end.leftCount != 0 || end.rightCount != 0)
        return 0;
    const bool top = (e & 1) == 0;
    end.stackStartY = top ? y : y + c;
    const int stemEnd = top ? stem.StemRect.top : stem.StemRect.bottom;
    if (std::abs(stemEnd - end.stackStartY) <= (2 * c + 2) / 3)
        end.stackStartY = (stemEnd + end.stackStartY) / 2;
    end.thickness = top ? c : -c;
    end.leftInnerY = end.rightInnerY = end.stackStartY + end.thickness;
    end.slope = slope;
    const int h = (3 * c + 1) / 2;
    end.leftCount = beamLeft <= stem.StemRect.left - h ? 1 : 0;
    end.rightCount = beamRight >= stem.StemRect.right + h ? 1 : 0;
    if (end.leftCount == 0 && end.rightCount == 0)
        return 0;
    if (top)
        stem.StemRect.top = std::max(y, 0);
    else
        stem.StemRect.bottom = stem.pLocator ? std::min(stem.pLocator->PageHeight(), y + c) : y + c;
    return 1;
}

void EndSummaryClearCounts(CLocStem& stem, int e)
{
    EndSummary& end = stem.Ends[e & 1];
    if (end.leftCount != 0 || end.rightCount != 0)
        end.leftCount = end.rightCount = 0;
}

namespace {

// True where one of the three columns beside the stem, from its edge outward,
// is ink over two thirds of the line's rows [near, far) (either order): a
// line of this stem's stack is joined to it. A short beam of the stem beside
// can end a few pixels off this one, and where a stave line runs through that
// beam, the window beside the stem holds ink across the line's rows all the
// same.
bool BeamLineMeetsStem(const CRunImage& runs, int edge, int outward, int near, int far)
{
    const int top = std::min(near, far);
    const int rows = std::abs(far - near);
    const int x0 = outward < 0 ? edge - 2 : edge;
    if (rows <= 0 || x0 < 0 || x0 + 3 > runs.Width() || top < 0 || top + rows > runs.Height())
        return true;
    int16_t profile[3] = {};
    runs.ColumnSums(SizeRect{x0, top, 3, rows}, profile);
    return std::any_of(std::begin(profile), std::end(profile), [rows](int16_t v) { return 3 * v >= 2 * rows; });
}

// True where a row of the window beside the stem, slanted as the stack,
// between rows from and to (either order), is mostly white.
bool WhiteRowBetween(const CRunImage& runs, int edge, int limit, int from, int to, double slope)
{
    const int x0 = std::min(edge, limit), x1 = std::max(edge, limit);
    const int step = to > from ? 1 : -1;
    for (int y = from; y != to; y += step) {
        int black = 0;
        for (int x = x0; x <= x1; ++x) {
            const int yy = y + int(std::lround(slope * (x - edge)));
            int16_t a = int16_t(x), b = 0;
            black += yy >= 0 && yy < runs.Height() && runs.FindRunInRow(a, b, yy) == 0 ? 1 : 0;
        }
        if (4 * black < x1 - x0 + 1)
            return true;
    }
    return false;
}

} // namespace

void EndSummaryRecheck(CLocStem& stem, int e, const StaveParams& params)
{
    EndSummary& end = stem.Ends[e & 1];
    const bool oneAndOne = (end.leftCount == 1 && end.rightCount <= 1) || (end.rightCount == 1 && end.leftCount <= 1);
    if (!oneAndOne || stem.pLocator == nullptr || params.staff == nullptr || end.thickness == 0)
        return;
    const CRunImage& runs = stem.pLocator->Runs();
    const bool top = (e & 1) == 0;
    const int inward = top ? 1 : -1;
    const IntRect& r = stem.StemRect;
    const int S = params.staff->lineSpacing;
    const int Hs = params.staffHeight;
    const int t = end.thickness;
    const int middle = (r.left + r.right) / 2;

    // 1. A white row across the stem near its end: the stack starts after it.
    const int endRow = top ? r.top : r.bottom - 1;
    for (int k = 0; k < (Hs + 4) / 8; ++k) {
        const int y = endRow + inward * k;
        int16_t x = int16_t(middle), xEnd = 0;
        if (runs.FindRunInRow(x, xEnd, y) != 0 && x <= r.left && xEnd >= r.right)
            end.stackStartY = top ? y + 1 : y;
    }

    const int g = std::min((Hs + 3) / 6, S) + 2;
    const int otherEnd = top ? r.bottom : r.top;
    const int w = params.flaggedHeadWidth.mean;
    bool active[2] = {end.leftCount > 0, end.rightCount > 0};
    int near = end.stackStartY + t, far = end.stackStartY + 2 * t;
    while (std::abs(otherEnd - far) > S && (top ? far < otherEnd : far > otherEnd)) {
        bool took[2] = {false, false};
        for (const int side : {0, 1}) {
            if (!active[side])
                continue;
            int& count = side == 0 ? end.leftCount : end.rightCount;
            int& inner = side == 0 ? end.leftInnerY : end.rightInnerY;
            const int edge = side == 0 ? r.left - 1 : r.right;
            const int limit = side == 0 ? std::max(0, edge - g) : std::min(runs.Width() - 1, edge + g);
            // The window reaches half a thickness further: a line drawn a
            // row thicker than the estimate, with the gap after it, puts the
            // next line's first row just past a window one thickness deep.
            int lineNear = near, lineFar = far + inward * ((std::abs(t) + 1) / 2), third = 0;
            if (!FindBeamLine(runs, lineNear, lineFar, third, edge, limit, end.slope, params))
                continue;
            // Where the stack was taken to start before the stem's end (a
            // stave line just over it), the first line's last rows can fill
            // the window from its first row on, the row before it ink too,
            // a band thinner than a line: their far edge is that line's
            // inner edge, and the next line lies beyond.
            int lineInner = inner;
            const int before = top ? near - 1 : near; // the row just outside the window
            const bool startsBeforeStem = top ? end.stackStartY < r.top : end.stackStartY > r.bottom;
            if (count == 1 && startsBeforeStem && lineNear == near && std::abs(third - lineNear) < std::abs(t) &&
                !WhiteRowBetween(runs, edge, limit, before, before + 1, end.slope)) {
                lineInner = lineFar;
                lineNear = lineFar + 2 * inward;
                lineFar = lineNear + t + inward * ((std::abs(t) + 1) / 2);
                if (!FindBeamLine(runs, lineNear, lineFar, third, edge, limit, end.slope, params))
                    continue;
            }
            // Within a space of the other end a line is mostly the head
            // there; but a 64th's short fourth beam, its stack reaching down
            // to the head, stands apart from the head by a white row and
            // half a space from the end.
            const int toEnd = std::abs(otherEnd - lineFar);
            if (toEnd < S && (2 * toEnd < S || !WhiteRowBetween(runs, edge, limit, lineFar, otherEnd, end.slope)))
                continue;
            if (!BeamLineMeetsStem(runs, edge, side == 0 ? -1 : 1, lineNear, lineFar))
                continue;
            // Whether a row of the window lies on a stave line. The band is
            // read along the beam's slope, so over the window a level line
            // covers a row or so more. By now the staff's line weight is
            // the column weight of all its lines together.
            const StaveBreakpoint lines = StaffEntryLinesAt(*params.staff, edge);
            const int lean = int(std::lround(std::abs(end.slope) * g));
            const int lineRows = std::max(1, int(params.staff->lineThickness) / std::max(1, lines.lineCount));
            auto onLine = [&](int row) {
                for (int i = 0; i < lines.lineCount; ++i)
                    if (row >= lines.lineY[i] - lean && row < lines.lineY[i] + lineRows + lean)
                        return true;
                return false;
            };
            // The band's rows are [near, third) going down, [third, near)
            // going up.
            auto firstRow = [inward](int bandNear) { return inward > 0 ? bandNear : bandNear - 1; };
            auto lastRow = [inward](int bandThird) { return inward > 0 ? bandThird - 1 : bandThird; };
            // A band no thicker than a stave line, on one, is that line.
            if (std::abs(third - lineNear) <= lineRows + 1 && (onLine(firstRow(lineNear)) || onLine(lastRow(third))))
                continue;
            // The band where the stack's next line belongs: its gap after the
            // line before, then its own thickness.
            auto fits = [&](int lineT, int innerY, int bandNear, int bandThird) {
                const int d = count >= 2 ? (inner - count * t - end.stackStartY) / (count - 1) : (lineT + 1) / 2;
                return std::abs(innerY + d - bandNear) <= (3 * std::abs(lineT) + 3) / 5 &&
                       std::abs(innerY + lineT + d - bandThird) < (4 * std::abs(lineT) + 3) / 5;
            };
            bool take = fits(t, lineInner, lineNear, third);
            if (!take) {
                // At low resolutions a pixel decides: the page's estimate of
                // the thickness can fall a row short of the first line as
                // drawn beside the stem, and a stave line along the band's
                // edge makes it a row thicker than it is (the short beam of a
                // sixteenth after a dotted eighth, at 200 dpi).
                int lineT = t, innerY = inner, bandNear = lineNear, bandThird = third;
                const int x = side == 0 ? edge - 1 : edge + 1;
                int16_t a = int16_t(std::clamp(end.stackStartY + t / 2, 0, runs.Height() - 1)), b = 0;
                if (count == 1 && x >= 0 && x < runs.Width() && runs.FindRunInColumn(x, a, b) == 0 &&
                    b - a == std::abs(t) + 1) {
                    lineT = t + inward;
                    innerY = end.stackStartY + lineT;
                }
                for (int k = 0; k < 2 && std::abs(bandThird - bandNear) > std::abs(lineT); ++k) {
                    if (onLine(lastRow(bandThird)))
                        bandThird -= inward;
                    else if (onLine(firstRow(bandNear)))
                        bandNear += inward;
                    else
                        break;
                }
                take = fits(lineT, innerY, bandNear, bandThird);
            }
            if (!take) {
                // Follow the line outward from the stem along its slope.
                const int dir = side == 0 ? -1 : 1;
                const int minRun = (3 * std::abs(t) + 2) / 4;
                int followed = 0;
                for (int x = edge; x >= 0 && x < runs.Width(); x += dir) {
                    const int y = lineNear + (t + 1) / 2 + int(std::lround(end.slope * (x - edge)));
                    int16_t a = int16_t(std::clamp(y, 0, runs.Height() - 1)), b = 0;
                    if (runs.FindRunInColumn(x, a, b) != 0 || b - a < minRun)
                        break;
                    ++followed;
                }
                take = followed >= (3 * w + 1) / 2;
            }
            if (take) {
                ++count;
                inner = lineFar;
                took[side] = true;
            }
        }
        if (!took[0] && !took[1])
            break;
        active[0] = took[0];
        active[1] = took[1];
        const int from = took[0] && took[1] ? (end.leftInnerY + end.rightInnerY) / 2
                         : took[0]          ? end.leftInnerY
                                            : end.rightInnerY;
        near = from + 2 * inward;
        far = near + t;
    }
}

} // namespace qv
