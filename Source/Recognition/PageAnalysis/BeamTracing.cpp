#include "Recognition/PageAnalysis/BeamTracing.h"

#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/StaveParams.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace qv {

namespace {

// The black run of column x through row y as [top, bottom); false on white
// or outside the page.
bool BlackRunAt(const CRunImage& runs, int x, int y, int& top, int& bottom)
{
    if (x < 0 || y < 0 || x >= runs.Width() || y >= runs.Height())
        return false;
    int16_t start = int16_t(y), end = 0;
    if (runs.FindRunInColumn(x, start, end) != 0 || end <= start)
        return false;
    top = start;
    bottom = end;
    return true;
}

// True where the run [top, bottom) of column x lies on a line of the staff
// and is no thicker than the line, or than three quarters of the staff's
// beams: that line. At a low resolution a thin line drawn over two rows is
// as thick as the thinnest run a beam may start with, a scan's blur draws
// it over three, and a stem ending on a line would take the line for its
// beam.
bool RunIsStaveLine(const StaffEntry& staff, int x, int top, int bottom, int beamThickness)
{
    const StaveBreakpoint lines = StaffEntryLinesAt(staff, x);
    const int lineRows = std::max(1, int(staff.lineThickness) / std::max(1, int(lines.lineCount)));
    if (bottom - top > std::max(lineRows + 1, 3 * beamThickness / 4))
        return false;
    for (int i = 0; i < lines.lineCount; ++i)
        if (top <= lines.lineY[i] + lineRows && bottom >= lines.lineY[i])
            return true;
    return false;
}

// A band of column x whose edges stand within tol of [top, bottom) and
// whose rows between them are two thirds ink at least: a beam with a
// pinhole the scan left in it, where the run through the band's middle
// stops at the hole. The edges into edgeTop and edgeBottom.
bool PinholedBandAt(const CRunImage& runs, int x, int top, int bottom, int tol, int& edgeTop, int& edgeBottom)
{
    int first = -1, last = -1, ink = 0;
    for (int y = top - tol; y < bottom + tol;) {
        int a = 0, b = 0;
        if (!BlackRunAt(runs, x, y, a, b)) {
            ++y;
            continue;
        }
        // A run reaching beyond the edges' tolerance is no band's.
        if (a < top - tol || b > bottom + tol)
            return false;
        first = first < 0 ? a : first;
        last = b;
        ink += b - a;
        y = b;
    }
    if (first < 0 || std::abs(first - top) > tol || std::abs(last - bottom) > tol)
        return false;
    if (3 * ink < 2 * (last - first))
        return false;
    edgeTop = first;
    edgeBottom = last;
    return true;
}

// Within the next columns from x in direction dir, one whose run through
// the band's middle holds both edges of [top, bottom): past a pinhole the
// band is whole again, where two lines of a stack keep their gap.
bool WholeBandWithin(const CRunImage& runs, int x, int dir, int columns, int top, int bottom, int tol)
{
    for (int k = 1; k <= columns; ++k) {
        int a = 0, b = 0;
        if (BlackRunAt(runs, x + k * dir, (top + bottom) / 2, a, b) && std::abs(a - top) <= tol &&
            std::abs(b - bottom) <= tol)
            return true;
    }
    return false;
}

struct TraceSample {
    int x;
    int edge; // the reference edge: top going down, bottom going up
};

// Least-squares line through the samples: y = a + b * x.
void FitLine(const std::vector<TraceSample>& samples, double& a, double& b)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double n = double(samples.size());
    for (const TraceSample& s : samples) {
        sx += s.x;
        sy += s.edge;
        sxx += double(s.x) * s.x;
        sxy += double(s.x) * s.edge;
    }
    const double d = n * sxx - sx * sx;
    b = d != 0 ? (n * sxy - sx * sy) / d : 0.0;
    a = (sy - b * sx) / n;
}

// Follows the band [top, bottom) of column c0 in direction dir. Returns the
// last column of the band with its samples; the band's thickness into
// thickness.
int FollowBand(const CRunImage& runs, int c0, int top, int bottom, int dir, int maxBridge,
               std::vector<TraceSample>& samples, int& thickness, bool down)
{
    samples.clear();
    samples.push_back({c0, down ? top : bottom});
    int thick = bottom - top;
    long thickSum = thick;
    int thickCount = 1;
    int lastX = c0, lastTop = top, lastBottom = bottom;
    double slope = 0;
    int gap = 0, bridge = 0;
    const int tol = std::max(2, thick / 3);
    for (int x = c0 + dir; x >= 0 && x < runs.Width(); x += dir) {
        const int predTop = lastTop + int(std::lround(slope * (x - lastX)));
        const int predBottom = predTop + thick;
        int a = 0, b = 0;
        if (!BlackRunAt(runs, x, (predTop + predBottom) / 2, a, b)) {
            if (++gap > 2)
                break;
            continue;
        }
        const bool topOk = std::abs(a - predTop) <= tol;
        const bool bottomOk = std::abs(b - predBottom) <= tol;
        if (topOk && bottomOk) {
            lastTop = a;
            lastBottom = b;
            thickSum += b - a;
            ++thickCount;
            thick = int((thickSum + thickCount / 2) / thickCount);
        } else if (topOk && b > predBottom) {
            // Ink hangs below the band (a staff line, a head): its top stands.
            lastTop = a;
            lastBottom = a + thick;
        } else if (bottomOk && a < predTop) {
            lastBottom = b;
            lastTop = b - thick;
        } else if (((bottomOk && a > predTop) || (topOk && b < predBottom)) && 3 * (b - a) >= 2 * thick) {
            // A beam leaving a staff line it ran along: the line's rows made
            // the band thicker and held its edge on that side, so the run
            // is now thinner than the band. On a scan the line is thick
            // enough to push that edge past the tolerance; the edge the
            // beam still shares with the band stands.
            if (bottomOk) {
                lastBottom = b;
                lastTop = b - thick;
            } else {
                lastTop = a;
                lastBottom = a + thick;
            }
        } else if (a < predTop - tol && b > predBottom + tol) {
            // A stem crossing the band.
            if (++bridge > maxBridge)
                break;
            continue;
        } else if (int edgeTop = 0, edgeBottom = 0;
                   PinholedBandAt(runs, x, predTop, predBottom, tol, edgeTop, edgeBottom) &&
                   WholeBandWithin(runs, x, dir, tol + 2, predTop, predBottom, tol)) {
            lastTop = edgeTop;
            lastBottom = edgeBottom;
        } else if ((topOk || bottomOk) && WholeBandWithin(runs, x, dir, tol + 2, predTop, predBottom, tol)) {
            // A notch a scan bit into one edge of the band, half its
            // thickness deep: the other edge stands, and the band is whole
            // again within a few columns.
            if (topOk) {
                lastTop = a;
                lastBottom = a + thick;
            } else {
                lastBottom = b;
                lastTop = b - thick;
            }
        } else {
            break;
        }
        gap = bridge = 0;
        lastX = x;
        samples.push_back({x, down ? lastTop : lastBottom});
        if (samples.size() >= 4) {
            double a0 = 0;
            FitLine(samples, a0, slope);
        }
    }
    thickness = thick;
    return lastX;
}

} // namespace

int TraceBeamFromStem(BeamSegment& segment, const CRunImage& runs, int sideX, int startY, int farX, int limitY,
                      StaveParams& params)
{
    segment.Reset();
    if (params.staff == nullptr || params.staff->lineSpacing <= 0)
        return 0;
    const int s = params.staff->lineSpacing;
    const int dir = farX >= sideX ? 1 : -1;
    const bool down = limitY >= startY;
    const int step = down ? 1 : -1;
    const int minRun = std::max(2, MinBeamRun(params));
    const int maxRun = std::max(minRun + 1, (3 * s + 2) / 4);
    const int minLength = params.staffHeight / 3;
    const int maxBridge = std::max(3, s / 4 + params.medianStemWidth + 2);
    // Two columns off the stem, clear of its ragged edge.
    const int c0 = sideX + 2 * dir;
    if (c0 < 0 || c0 >= runs.Width())
        return 0;
    // A beam's outer edge may stand a pixel or two beyond the stem's end.
    int y = startY - 2 * step;
    std::vector<TraceSample> samples;
    while (down ? y <= limitY : y >= limitY) {
        int a = 0, b = 0;
        if (!BlackRunAt(runs, c0, y, a, b)) {
            y += step;
            continue;
        }
        const int height = b - a;
        if (height >= minRun && height <= maxRun && !RunIsStaveLine(*params.staff, c0, a, b, params.beamThickness.mean)) {
            int thickness = 0;
            const int last = FollowBand(runs, c0, a, b, dir, maxBridge, samples, thickness, down);
            if (std::abs(last - c0) + 3 >= minLength && samples.size() >= 4) {
                double a0 = 0, slope = 0;
                FitLine(samples, a0, slope);
                segment.valid = 1;
                segment.x0 = sideX;
                segment.y0 = int(std::lround(a0 + slope * sideX));
                segment.x1 = last;
                segment.y1 = int(std::lround(a0 + slope * last));
                segment.thickness = down ? thickness : -thickness;
                segment.beamCount = 1;
                segment.slope = segment.secondSlope = slope;
                AddBeamSample(params, thickness, 1);
                return 1;
            }
        }
        y = down ? b : a - 1;
    }
    return 0;
}

bool FindBeamLine(const CRunImage& runs, int& near, int& far, int& third, int stemX, int sideLimitX, double slope,
                  const StaveParams& params)
{
    if (std::abs(far - near) < 4 || std::abs(sideLimitX - stemX) < 4)
        return false;
    const int dir = far > near ? 1 : -1;
    const int x0 = std::min(stemX, sideLimitX), x1 = std::max(stemX, sideLimitX);
    const int columns = x1 - x0 + 1;
    // The share of ink in the slanted row through (stemX, y), per mille.
    auto rowInk = [&](int y) {
        int black = 0;
        for (int x = x0; x <= x1; ++x) {
            const int yy = y + int(std::lround(slope * (x - stemX)));
            int a = 0, b = 0;
            black += BlackRunAt(runs, x, yy, a, b) ? 1 : 0;
        }
        return black * 1000 / columns;
    };
    const int minRun = std::max(2, MinBeamRun(params));
    const int span = std::abs(far - near);
    // Rows are named by their index; near and far are edges, so going up
    // the first row is the one above near.
    const int first = dir > 0 ? near : near - 1;
    for (int y = first; dir > 0 ? y <= far : y >= far; y += dir) {
        if (rowInk(y) < 750)
            continue;
        // The band's rows from y outward, while most of the row is ink.
        int end = y;
        while (std::abs(end - y) <= 2 * span && rowInk(end + dir) >= 500)
            end += dir;
        // A band thinner than a line is the last rows of the line before
        // (engraved lines are often a pixel thicker than the stack's
        // estimate): the further line lies past it.
        if (std::abs(end - y) + 1 < minRun) {
            y = end;
            continue;
        }
        near = dir > 0 ? y : y + 1;
        far = third = dir > 0 ? end + 1 : end;
        return true;
    }
    return false;
}

bool RectIsInked(const CRunImage& runs, const IntRect& rect)
{
    const int width = rect.Width(), height = rect.Height();
    if (width <= 2 || height <= 2)
        return true;
    if (rect.left < 0 || rect.top < 0 || rect.right > runs.Width() || rect.bottom > runs.Height())
        return false;
    long black = 0;
    for (int x = rect.left; x < rect.right; ++x)
        for (int y = rect.top; y < rect.bottom;) {
            int a = 0, b = 0;
            if (BlackRunAt(runs, x, y, a, b)) {
                black += std::min(b, rect.bottom) - y;
                y = b;
            } else {
                ++y;
            }
        }
    return black * 8 >= long(height) * width * 5 + 4;
}

} // namespace qv
