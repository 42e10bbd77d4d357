// Crescendo and diminuendo hairpins: two thin straight legs that meet at an
// apex, found from the long run a shallow leg leaves in a pixel row.
#include "Recognition/Locators/ArcTracer.h"

#include "Recognition/PageAnalysis/RunImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qv {

namespace {

double Distance(CurvePoint a, CurvePoint b)
{
    const double dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

// Follows one edge of a leg downwards row by row and leaves p on the last row reached. Running out
// of ink ends the trace normally; false means the stroke is too steep for a hairpin leg or never
// got below its first row. p may have moved even then, so callers must drop it on false.
bool CArcTracer::FollowLineDown(CurvePoint& p, CurvePoint ref, bool leftEdge) const
{
    // The sideways step that counts as movement, also the widest white gap bridged within a row.
    // With m_W at 20 it is 4 pixels.
    const int a = std::max(int(0.2 * m_W), 1);
    const double limit = leftEdge ? 0.6 * m_B : double(m_B / 2);
    RowRun q = RunInRow(p.x, p.y);
    // A white starting pixel is allowed: the span between p and ref then stands in for the run.
    int s = q.black ? q.s : std::min(p.x, ref.x), e = q.black ? q.e : std::max(p.x, ref.x) + 1;
    const int startRow = p.y;
    int refS = s, refE = e, count = 0;
    for (int y = p.y + 1; y < m_pRuns->Height(); ++y) {
        const int probe = leftEdge ? s : e - 1;
        RowRun r = RunInRow(probe, y);
        // A thin leg steps on diagonally: the next row's run may end just
        // before the edge (start just after it).
        if (!r.black && Black(leftEdge ? probe - 1 : probe + 1, y))
            r = RunInRow(leftEdge ? probe - 1 : probe + 1, y);
        // The edge has retreated into white. Ink less than a pixels further in still continues the
        // leg; a wider gap ends it.
        if (!r.black) {
            if (leftEdge) {
                if (r.e - probe >= a)
                    break;
                r = RunInRow(r.e, y);
            } else {
                if (probe - r.s + 1 >= a)
                    break;
                r = RunInRow(r.s - 1, y);
            }
            if (!r.black)
                break;
        } else if (leftEdge) {
            // Ink beyond a narrow gap belongs to the same leg, so the edge moves out to the far
            // end of that neighbouring run.
            const RowRun gap = RunInRow(r.s - 1, y);
            if (!gap.black && gap.Length() < a && gap.s > 0) {
                const RowRun before = RunInRow(gap.s - 1, y);
                if (before.black)
                    r.s = before.s;
            }
        } else {
            const RowRun gap = RunInRow(r.e, y);
            if (!gap.black && gap.Length() < a && gap.e < m_pRuns->Width()) {
                const RowRun after = RunInRow(gap.e, y);
                if (after.black)
                    r.e = after.e;
            }
        }
        // Both ends must shift before the row count restarts; a run that merely grows at one end,
        // as where another stroke joins, does not count as progress.
        const bool movedAway = std::abs(r.s - refS) >= a && std::abs(r.e - refE) >= a;
        if (movedAway)
            count = 0;
        if (count == 0) {
            refS = r.s, refE = r.e;
            count = 1;
        } else {
            ++count;
            // A short run that has not moved is an upright stroke and fails at once. Otherwise the
            // leg may take up to limit rows without a full shift: with m_B at 20, 12 rows on a
            // left edge and 10 on a right one.
            const bool still = std::abs(r.s - refS) < a && std::abs(r.e - refE) < a;
            if ((r.Length() < 2 * a && still) || count > limit)
                return false;
        }
        s = r.s, e = r.e;
        p = {leftEdge ? s : e - 1, y};
    }
    return p.y != startRow && p.y != ref.y;
}

bool CArcTracer::HitsStaff(CArcheInfo& arc) const
{
    const IntRect& box = arc.bounds;
    const int cx = (box.left + box.right) / 2, centre = (box.top + box.bottom) / 2;
    const int k = m_staff;
    const int bot = BottomY(cx, k), d = int(0.1 * m_S);
    int staff = k;
    if (box.bottom > bot) {
        if (bot + d >= box.top)
            return true;
        if (k + 1 < m_staffCount) {
            const int next = TopY(cx, k + 1) - d;
            if (box.bottom >= next)
                return true;
            // A tie goes to the lower staff, here and in the branch for boxes above the staff.
            if (std::abs(centre - (bot + d)) >= std::abs(centre - next))
                staff = k + 1;
        }
    } else {
        const int top = TopY(cx, k) - d;
        if (box.bottom >= top)
            return true;
        if (k > 0) {
            const int previous = BottomY(cx, k - 1) + d;
            if (box.top <= previous)
                return true;
            if (std::abs(centre - previous) < std::abs(centre - top))
                staff = k - 1;
        }
    }
    arc.staff = staff;
    return false;
}

// Walks from the open end towards the apex, checking that the space midway between the legs is
// white and bounded by them, then that the two lines really converge near the apex.
bool CArcTracer::IsWedge(const CArcheInfo& arc, bool crescendo) const
{
    const IntRect& box = arc.bounds;
    const int width = std::max(box.Width(), 1);
    const int from = crescendo ? box.right : box.left, to = crescendo ? box.left : box.right;
    const int dir = crescendo ? -1 : 1;
    int inked = 0, blank = 0, sumInked = 0, sumBlank = 0;
    bool inside = false;
    int x = from;
    for (; crescendo ? x >= to : x <= to; x += dir) {
        const int yA = arc.lineA.YAt(x), yB = arc.lineB.YAt(x);
        const RowRun q = RunInColumn(x, (yA + yB) / 2);
        // Ink midway is expected once the legs have come close together near the apex, so it ends
        // the walk instead of counting against the wedge.
        const bool met = inside && box.Width() > 3 * m_W && yB - yA <= 2.0 / 3.0 * m_B;
        if (q.black && met)
            break;
        if (q.black) {
            ++inked;
            sumBlank += blank;
            blank = 0;
            if (inked > m_W)
                return false;
        } else {
            sumInked += inked;
            inked = 0;
            // White counts as enclosed when it ends within half of m_B of both legs. Unenclosed
            // columns add up until the next inked one, even across enclosed columns.
            if (q.s >= yA - m_B / 2 && q.e - 1 <= yB + m_B / 2) {
                inside = true;
            } else if (++blank > m_W) {
                return false;
            }
        }
    }
    const int walked = std::max(std::abs(from - x), 1);
    // With 30 bad columns in 100 walked, a crescendo passes and a diminuendo fails.
    if (double(sumInked + sumBlank + inked + blank) / walked > (crescendo ? 0.45 : 0.25))
        return false;
    // Extends the lines to their crossing. Near-parallel lines stop at four widths, far beyond the
    // apex, and fail the test below; for a width of 200 the crossing may miss the apex by 50
    // columns in a crescendo and 70 in a diminuendo.
    while (arc.lineB.YAt(x) - arc.lineA.YAt(x) > 0 && std::abs(x - from) < 4 * width)
        x += dir;
    const int fromApexSide = crescendo ? x - box.left : box.right - x;
    return std::abs(fromApexSide) <= (crescendo ? 0.25 : 0.35) * width;
}

// The run is taken as the top of the upper leg. Since tracing only goes down, that leg is followed
// left to the apex and the lower one from the apex out to the right.
bool CArcTracer::FindCrescendo(const IntRect& run)
{
    const int L = run.left, R = run.right, y = run.top, cx = (L + R) / 2;
    if (!(y <= TopY(cx) || y >= BottomY(cx)))
        return false;
    CurvePoint apex{L, y};
    if (!FollowLineDown(apex, {R, y}, true))
        return false;
    const double d1 = Distance(apex, {R, y});
    if (apex.y - y < 1 || R - apex.x < 2 * m_W)
        return false;
    // The lower leg leaves the apex to the right, from one of the rows the
    // apex's ink covers.
    const RowRun column = RunInColumn(apex.x, apex.y);
    CurvePoint legStart, legEnd;
    bool found = false;
    for (int i = column.s; column.black && i < column.e; ++i) {
        if (std::abs(apex.y - i) > 0.8 * m_B || !Black(apex.x, i))
            continue;
        const RowRun r = RunInRow(apex.x, i);
        CurvePoint p{r.e - 1, i};
        // Several rows of the apex may start a trace; the one reaching furthest right is kept.
        if (FollowLineDown(p, {apex.x, i}, false) && (!found || p.x > legEnd.x)) {
            legStart = {r.e - 1, i};
            legEnd = p;
            found = true;
        }
    }
    if (!found) {
        // The legs may not quite touch, so a second try starts two rows below the apex. If the
        // apex's own ink reaches that row, there is no such gap to bridge.
        if (column.black && column.e - 1 >= apex.y + 2)
            return false;
        if (R - apex.x <= 3 * m_W)
            return false;
        RowRun r = RunInRow(apex.x, apex.y + 2);
        if (!r.black)
            r = RunInRow(r.e, apex.y + 2);
        if (!r.black || r.s - apex.x > m_W)
            return false;
        CurvePoint p{r.s, apex.y + 2};
        legStart = p;
        if (!FollowLineDown(p, {r.s, apex.y + 2}, false))
            return false;
        legEnd = p;
    }
    CArcheInfo pin;
    pin.kind = kArcCrescendo;
    pin.lineA = {apex, {R, y}};
    pin.lineB = {legStart, legEnd};
    const double d2 = Distance(legStart, legEnd);
    // The opening is measured where both legs still exist, at the end of the shorter reach.
    const int right = std::min(R, legEnd.x);
    pin.bounds = {apex.x, std::min(pin.lineA.YAt(right), pin.lineB.YAt(right)), right,
                  std::max(pin.lineA.YAt(right), pin.lineB.YAt(right))};
    // Legs of 100 and 135 pass with m_W at 20, as the allowance is 40; 100 and 150 do not.
    // HitsStaff also fills in pin.staff here, and the pixel walk comes last.
    if (pin.bounds.Width() < 2 * m_W || pin.bounds.Height() < 0.6 * m_Lw || HitsStaff(pin) ||
        std::abs(d1 - d2) > std::max(double(m_W), 0.4 * std::min(d1, d2)) || !IsWedge(pin, true))
        return false;
    pin.span = pin.bounds;
    pin.start = apex;
    pin.end = {right, (pin.bounds.top + pin.bounds.bottom) / 2};
    AddArc(pin);
    return true;
}

// Mirror image of FindCrescendo: the upper leg is followed down its right edge to the apex, the
// lower one from there down to the left.
bool CArcTracer::FindDiminuendo(const IntRect& run)
{
    const int L = run.left, R = run.right, y = run.top, cx = (L + R) / 2;
    if (!(y <= TopY(cx) || y >= BottomY(cx)))
        return false;
    CurvePoint apex{R - 1, y};
    if (!FollowLineDown(apex, {L, y}, false))
        return false;
    const double d1 = Distance(apex, {L, y});
    if (apex.y - y < 1 || apex.x - L < 2 * m_W)
        return false;
    const RowRun column = RunInColumn(apex.x, apex.y);
    CurvePoint legStart, legEnd;
    bool found = false;
    for (int i = column.s; column.black && i < column.e; ++i) {
        if (std::abs(apex.y - i) > 0.8 * m_B || !Black(apex.x, i))
            continue;
        const RowRun r = RunInRow(apex.x, i);
        CurvePoint p{r.s, i};
        if (FollowLineDown(p, {apex.x, i}, true) && (!found || p.x < legEnd.x)) {
            legStart = {r.s, i};
            legEnd = p;
            found = true;
        }
    }
    if (!found) {
        if (column.black && column.e - 1 >= apex.y + 2)
            return false;
        RowRun r = RunInRow(apex.x, apex.y + 2);
        if (!r.black)
            r = RunInRow(r.s - 1, apex.y + 2);
        if (!r.black || apex.x - (r.e - 1) > m_W)
            return false;
        CurvePoint p{r.e - 1, apex.y + 2};
        legStart = p;
        if (!FollowLineDown(p, {r.e - 1, apex.y + 2}, true))
            return false;
        legEnd = p;
    }
    CArcheInfo pin;
    pin.kind = kArcDiminuendo;
    pin.lineA = {{L, y}, apex};
    // The lower leg was traced from the apex leftwards, so its ends are swapped to keep both lines
    // running left to right.
    pin.lineB = {legEnd, legStart};
    const double d2 = Distance(legStart, legEnd);
    const int left = std::max(L, legEnd.x);
    pin.bounds = {left, std::min(pin.lineA.YAt(left), pin.lineB.YAt(left)), apex.x,
                  std::max(pin.lineA.YAt(left), pin.lineB.YAt(left))};
    if (pin.bounds.Width() < 2 * m_W || pin.bounds.Height() < 0.6 * m_Lw || HitsStaff(pin) ||
        std::abs(d1 - d2) > std::max(double(m_W), 0.4 * std::min(d1, d2)) || !IsWedge(pin, false))
        return false;
    pin.span = pin.bounds;
    pin.start = {left, (pin.bounds.top + pin.bounds.bottom) / 2};
    pin.end = apex;
    // A pin matching a stored one in kind, staff and bounds is not added again, and the caller
    // gets false. The comparison relies on the staff set by HitsStaff above.
    for (const std::unique_ptr<CArcheInfo>& p : m_arcs)
        if (p->kind == pin.kind && p->staff == pin.staff && p->bounds == pin.bounds)
            return false;
    AddArc(pin);
    return true;
}

} // namespace qv
