// The candidate tests of the barline pass: whether a segment of a staff holds
// a barline, how wide it is, and its cell.
#include "Recognition/PageAnalysis/BarlinePass.h"
#include "Recognition/PageAnalysis/LineTracing.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

// The maximal run [i, k) around column c with profile values at least level.
void WidenRun(const int16_t* p, int n, int c, int level, int& i, int& k)
{
    i = c;
    k = c;
    while (i > 0 && p[i - 1] >= level)
        --i;
    while (k < n && p[k] >= level)
        ++k;
    if (k == i)
        k = i + 1;
}

} // namespace

bool FindLineRuns(const int16_t* p, int n, int coreLevel, int outerLevel, LineRuns& out)
{
    const int c = n / 2;
    int found = -1;
    for (int d = 0; found < 0 && c - d >= n / 4 && c - d >= 0; ++d) {
        if (c + d < n && p[c + d] >= coreLevel)
            found = c + d;
        else if (p[c - d] >= coreLevel)
            found = c - d;
    }
    if (found < 0)
        return false;
    WidenRun(p, n, found, coreLevel, out.coreLeft, out.coreRight);
    WidenRun(p, n, found, outerLevel, out.outerLeft, out.outerRight);
    return true;
}

CBarlinePass::BarWidth CBarlinePass::MeasureBarWidth(const ShortRect& window, int level, int max, int mean,
                                                     const int16_t* p, int noColumn) const
{
    const int U = unit_;
    const int n = window.right - window.left;
    const int h = window.bottom - window.top;
    BarWidth out;
    if (n <= 0) {
        out.code = noColumn;
        return out;
    }
    const int c = n / 2;
    int found = -1;
    if (n < 3) {
        found = c;
    } else {
        for (int d = 0; c - d >= 0 && c + d < n - 1 && found < 0; ++d) {
            if (p[c + d] >= level)
                found = c + d;
            else if (p[c - d] >= level)
                found = c - d;
        }
    }
    if (found < 0) {
        out.code = noColumn;
        return out;
    }
    int i, k;
    WidenRun(p, n, found, level, i, k);
    if (max < h / 2 + 4 * U) {
        int countA = 0, countB = 0;
        for (int j = 0; j < n; ++j) {
            countA += p[j] >= max - U / 2;
            countB += p[j] >= mean + U;
        }
        if (countB - countA > U / 2) {
            out.code = 0;
            out.x = window.left + i;
            out.width = countB;
            return out;
        }
    }
    int lower = level - level / 16;
    if (!HighResolution())
        lower /= 16;
    WidenRun(p, n, found, lower, i, k);
    out.x = window.left + i;
    out.width = k - i;
    if (out.width < 2 * U) {
        out.code = kBarThin;
    } else if (out.width >= 4 * U) {
        out.code = 0;
    } else {
        int full = 0;
        for (int j = i; j < k; ++j)
            full += p[j] >= h - 3 * U;
        out.code = std::abs(full - out.width) <= U && full > 2 * U - U / 2 ? kBarThick : 0;
    }
    return out;
}

int CBarlinePass::QuarterCheck(int x, int width, int yT, int yB, int m5) const
{
    const int U = unit_;
    const int quarter = (yB - yT) / 4;
    int sum = 0;
    for (int top : {yB - quarter, yT}) {
        int value;
        if (quarter > m5 + 2 * U) {
            value = quarter;
        } else {
            const Profile p = Columns({int16_t(x - U / 2), int16_t(top), int16_t(x + width + U / 2),
                                       int16_t(top + quarter)});
            value = p.max - p.min;
        }
        if (value < U)
            return 0;
        sum += value;
    }
    return sum >= U;
}

// U-wide flanks and the line's own columns over rows [top, bottom): the
// flank minima agree within tolerance. lineMax and largerFlank (optional)
// receive the line's max and the larger flank minimum.
bool CBarlinePass::FlanksAgree(int x, int width, int top, int bottom, int tolerance, int* lineMax,
                               int* largerFlank) const
{
    const int U = unit_;
    const Profile left = Columns({int16_t(x - U), int16_t(top), int16_t(x), int16_t(bottom)});
    const Profile right = Columns({int16_t(x + width), int16_t(top), int16_t(x + width + U), int16_t(bottom)});
    const Profile line = Columns({int16_t(x), int16_t(top), int16_t(x + width), int16_t(bottom)});
    if (lineMax != nullptr)
        *lineMax = line.max;
    if (largerFlank != nullptr)
        *largerFlank = std::max(left.min, right.min);
    return std::abs(left.min - right.min) <= tolerance;
}

// The shape checks of a thin candidate on a high-resolution page: the line
// ends beyond the staff, has no notehead beside it and stands clear of the
// stave lines' ink in each half. Returns the code, possibly turned weak, or 0.
int CBarlinePass::CheckShapeHighResolution(int code, int x, int width, int yT, int yB, int staffRight)
{
    const StaffEntry& e = staves_.entries[current_];
    const int U = unit_, S = e.lineSpacing, W = e.lineThickness;
    const int mid = (yT + yB) / 2;
    const int staffHeight = yB - yT;
    // Beyond the staff.
    for (int top : {yT - (S + U), yB}) {
        const Profile p = Columns({int16_t(x), int16_t(top), int16_t(x + width), int16_t(top + S + U)});
        if (p.valid && p.height - p.max <= U)
            return 0;
    }
    // Flanks over the staff.
    const Profile left = Columns({int16_t(x - 2 * U), int16_t(yT + U), int16_t(x), int16_t(yB - U)});
    const Profile right = Columns({int16_t(x + width), int16_t(yT + U), int16_t(x + width + 2 * U), int16_t(yB - U)});
    const int mL = left.min, mR = right.min;
    if (2 * std::max(mL, mR) > 3 * W)
        return 0;
    const int d = std::abs(mL - mR);
    if (d >= U) {
        if (x + width >= staffRight - 2 * U) {
            const Profile p = Columns({int16_t(x - U / 2), int16_t(yT), int16_t(x + width + U / 2), int16_t(yB)});
            return 2 * p.max > 2 * S + 3 * W ? code : 0;
        }
        if (2 * d > 3 * U) {
            if (std::max(mL, mR) > W - d / 4 - U)
                return 0;
        } else if (2 * left.max < staffHeight && 2 * right.max < staffHeight) {
            code = kBarWeak;
        }
    }
    // Upper and lower halves, each reaching a space beyond the staff; where
    // the line ends at the staff, what lies beyond it (a word of text just
    // under the staff) is no notehead beside it, and the halves over the
    // staff below still look for one. A line ends where two rows of paper
    // cross it: a scan's beaded stem breaks for a row here and there, and
    // one such break just short of its head made the stem of a note under
    // the staff, its beam on the top line, a barline.
    auto endsIn = [&](int top, int bottom) {
        return LongestBlankRows({int16_t(x - U), int16_t(top), int16_t(x + width + U), int16_t(bottom)}) >= 2;
    };
    if (!FlanksAgree(x, width, yT - S, mid + S / 2, W / 2, nullptr, nullptr) && !endsIn(yT - S / 2, yT + U))
        return 0;
    if (!FlanksAgree(x, width, mid + S / 2, yB + S, U, nullptr, nullptr) && !endsIn(yB - U, yB + S / 2))
        return 0;
    // The heavy line of a final barline ends the staff: its right flank
    // lies past the lines' ends and lacks their weight, which the gap to
    // the thin line before it holds.
    const int pastEnd = x + width >= staffRight - 2 * U ? W / 2 : 0;
    int lineMax = 0, flank = 0;
    if (!FlanksAgree(x, width, yT, mid, U + pastEnd, &lineMax, &flank) || lineMax < flank + 2 * U)
        return 0;
    if (!FlanksAgree(x, width, mid, yB, W / 2 + pastEnd, &lineMax, &flank) || lineMax <= flank + W / 2)
        return 0;
    return QuarterCheck(x, width, yT, yB, lineMax) ? code : 0;
}

bool CBarlinePass::RunsOnThroughNeighbours(int left, int right, int edge, bool above)
{
    const int U = unit_;
    const int count = std::clamp(staves_.staffCount, 0, kMaxStaves);
    const int step = above ? -1 : 1;
    for (int k = current_ + step; k >= 0 && k < count; k += step) {
        const StaffEntry& n = staves_.entries[k];
        if (n.breakpointCount < 1 || right <= n.left || left >= n.right)
            return false;
        StaveBreakpoint lines;
        lines.x = (left + right) / 2;
        StaffEntryLinesAtX(lines, n);
        if (lines.lineCount < 1)
            return false;
        const int nearLine = above ? lines.lineY[lines.lineCount - 1] : lines.lineY[0];
        const int farLine = above ? lines.lineY[0] : lines.lineY[lines.lineCount - 1];
        if (above ? nearLine >= edge : nearLine <= edge)
            return false;
        // Unbroken from the last staff's outer line to this one's far line...
        const ShortRect between{int16_t(left), int16_t(above ? farLine : edge), int16_t(right),
                                int16_t(above ? edge : farLine + 1)};
        if (between.bottom - between.top <= 0 || LongestBlankRows(between) > 0 || RowsWithInk(between) == 0)
            return false;
        // ...and ending within 8 x U beyond it, or running on into the next.
        if (HasEmptyRow(above ? ShortRect{int16_t(left), int16_t(farLine - 8 * U), int16_t(right), int16_t(farLine + U)}
                              : ShortRect{int16_t(left), int16_t(farLine - U), int16_t(right), int16_t(farLine + 8 * U)}))
            return true;
        edge = farLine;
    }
    return false;
}

bool CBarlinePass::DashedOverTheStaff(int left, int right)
{
    const StaffEntry& e = staves_.entries[current_];
    const int U = unit_, S = e.lineSpacing, W = e.lineThickness;
    const StaveBreakpoint lines = LinesAt((left + right) / 2);
    if (lines.lineCount < 4 || S < 4 * U)
        return false;
    const int yT = lines.lineY[0], yB = lines.lineY[lines.lineCount - 1];
    // Out to the round edges of the dots or dashes, up to U either side.
    int16_t* p = scratch_[3];
    const int from = std::max(left - U, 0);
    const Profile around = Columns({int16_t(from), int16_t(yT), int16_t(right + U), int16_t(yB + 1)}, p);
    if (!around.valid)
        return false;
    while (left > from && p[left - 1 - from] > W + U)
        --left;
    while (right < from + around.width && p[right - from] > W + U)
        ++right;
    if (3 * LongestBlankRows({int16_t(left), int16_t(yT), int16_t(right), int16_t(yB)}) >= 2 * S)
        return false;
    // A stem reaching into the staff is unbroken over the spaces it crosses;
    // a clef's or a notehead's edge has more ink beside it.
    for (int k = 0; k + 1 < lines.lineCount; ++k) {
        const int top = lines.lineY[k] + U, bottom = lines.lineY[k + 1] - U + 1;
        const ShortRect space{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
        const int inked = RowsWithInk(space);
        if (inked == 0 || inked >= bottom - top)
            return false;
        if (RowsWithInk({int16_t(left - S / 2), int16_t(top), int16_t(left - 1), int16_t(bottom)}) > 0 ||
            RowsWithInk({int16_t(right + 1), int16_t(top), int16_t(right + S / 2), int16_t(bottom)}) > 0)
            return false;
    }
    return true;
}

bool CBarlinePass::ShortLineBetweenLines(int x, int width, int top, int bottom)
{
    const StaffEntry& e = staves_.entries[current_];
    const int U = unit_, W = e.lineThickness;
    const StaveBreakpoint lines = LinesAt(x);
    auto lineAt = [&](int y) {
        for (int k = 0; k < lines.lineCount; ++k)
            if (std::abs(lines.lineY[k] - y) <= U)
                return k;
        return -1;
    };
    const int from = lineAt(top), to = lineAt(bottom);
    // Drawn over the middle two spaces, shorter than any stem, on lines the
    // page still shows (a column across them holds a pixel of each).
    if (lines.lineCount != 5 || from != 1 || to != 3 || W < lines.lineCount)
        return false;
    return BareEnds(x, width, top, bottom);
}

bool CBarlinePass::BareEnds(int x, int width, int top, int bottom) const
{
    const StaffEntry& e = staves_.entries[current_];
    const int U = unit_, S = e.lineSpacing;
    // A window a space and a half wide and two spaces tall crosses two
    // lines at the most.
    const int twoLines = 2 * e.lineThickness / std::max(LinesAt(x).lineCount, 1) + U;
    for (int end : {top, bottom})
        for (int left : {x - S - S / 2, x + width + 1}) {
            const Profile p = Columns({int16_t(left), int16_t(end - S), int16_t(left + S + S / 2 - 1),
                                       int16_t(end + S + 1)});
            if (!p.valid || p.max > twoLines)
                return false;
        }
    return true;
}

bool CBarlinePass::TickFromAboveTheStaff(int left, int right)
{
    const StaffEntry& e = staves_.entries[current_];
    const int U = unit_, S = e.lineSpacing;
    const StaveBreakpoint lines = LinesAt(left);
    // On lines the page still shows (a column across them holds a pixel
    // of each).
    if (lines.lineCount != 5 || e.lineThickness < lines.lineCount)
        return false;
    const int yT = lines.lineY[0];
    ShortRect trace{int16_t(left - U), int16_t(yT - S - S / 2), int16_t(right + U), int16_t(lines.lineY[4] + U)};
    if (!Clip(trace))
        return false;
    ShortPoint top, bottom;
    TraceVerticalLine(image_, trace, S / 2, top, bottom, S);
    // From a space above the top line to the second line, where a stem
    // reaching the staff from a head above it runs on past the middle line.
    if (top.y < yT - S - U || top.y > yT - S / 2 || std::abs(bottom.y - lines.lineY[1]) > U)
        return false;
    return BareEnds(left, right - left, top.y, bottom.y);
}

int CBarlinePass::ClassifyStaffBarline(const SegmentContext& seg, int margin, BarlineCell& cell,
                                       const BarlineCell* previous)
{
    return Classify(seg, margin, cell, previous, false, false, false);
}

int CBarlinePass::ClassifySystemStaffBarline(const SegmentContext& seg, int margin, BarlineCell& cell,
                                             const BarlineCell* previous, bool endAbove, bool endBelow)
{
    return Classify(seg, margin, cell, previous, true, endAbove, endBelow);
}

// Both tests in one: a staff of a system differs in its quick test's outer
// level, in skipping the trace, in its staff-start rule and in the end flags
// that let a line run on into the neighbouring staff.
int CBarlinePass::Classify(const SegmentContext& seg, int a, BarlineCell& cell, const BarlineCell* previous,
                           bool system, bool endAbove, bool endBelow)
{
    const StaffEntry& e = staves_.entries[current_];
    const int U = unit_, S = e.lineSpacing, W = e.lineThickness, L = e.left, R = e.right;
    const StaveBreakpoint lines = LinesAt(seg.x0);
    const int yT = lines.lineY[0];
    const int yB = lines.lineY[std::max(lines.lineCount - 1, 0)];
    auto finish = [&](int kind) {
        cell.kind = int16_t(kind);
        return kind;
    };

    // Window G, clipped by the neighbouring segments.
    ShortRect g;
    int left = seg.x0 - a / 2, right = seg.x0 + seg.width + a / 2;
    if (seg.previousEnd >= 0)
        left = std::max(left, seg.previousEnd);
    if (seg.nextStart >= 0)
        right = std::min(right, seg.nextStart);
    if (left >= right) {
        const int m = U > 3 ? U / 2 : 1;
        const int oldLeft = left;
        left = right - m;
        right = oldLeft + m;
    }
    ShortRect window{int16_t(left), int16_t(yT - U), int16_t(right), int16_t(yB + U)};
    if (!Clip(window))
        return finish(0);
    g = window;
    const int h = g.bottom - g.top;

    // Quick test: a clean line of full height.
    if (seg.x0 > L + 4 * a) {
        const Profile q = Columns({int16_t(seg.x0 - a / 2), int16_t(yT), int16_t(seg.x0 + seg.width + a / 2),
                                   int16_t(yB)});
        int16_t* p = scratch_[0];
        ShortRect wide{int16_t(seg.x0 - a / 2), int16_t(yT - a), int16_t(seg.x0 + seg.width + a / 2),
                       int16_t(yB + a)};
        const bool clipped = Clip(wide);
        const Profile pw = clipped ? Columns(wide, p) : Profile{};
        if (q.valid && pw.valid && 2 * std::abs(pw.max - h) <= 3 * U && std::abs(q.max - (h - 2 * U)) <= U) {
            const int outerLevel = system ? std::max<int>(W + W / 4, pw.mean) : W + W / 4;
            LineRuns runs;
            if (FindLineRuns(p, pw.width, pw.max - 2 * U, outerLevel, runs)) {
                const int i = runs.coreLeft;
                const int cw = runs.coreRight - runs.coreLeft, ow = runs.outerRight - runs.outerLeft;
                const int width = (ow + cw) / 2;
                // Ink spreading on one side only is a notehead at a stem
                // that spans the staff (its beam on the top line, its head
                // at its foot); on a small staff the window holds too little
                // of the head to tell. The general test looks for heads.
                const int spread = std::abs((runs.coreLeft - runs.outerLeft) - (runs.outerRight - runs.coreRight));
                if (2 * (ow - cw) < 3 * U && width < 4 * U && spread < U) {
                    const int x = wide.left + i;
                    cell.left = int16_t(x);
                    cell.right = int16_t(x + width);
                    cell.top = int16_t(yT - U);
                    cell.bottom = int16_t(yB + U);
                    if (previous != nullptr && std::abs(x - previous->left) <= U)
                        return 0;
                    return finish(width < 2 * U ? kBarThin : kBarThick);
                }
            }
        }
    }

    // General test.
    if (g.right - g.left >= kBarProfileColumns)
        return finish(0);
    int16_t* p = scratch_[1];
    const Profile pg = Columns(g, p);
    const int M = pg.max;
    int level = 2 * W - W / 4 + (S < W ? U / 2 : 0);
    if (HighResolution())
        level = std::max(level, 2 * S);
    const BarWidth bar = MeasureBarWidth(g, level, M, pg.mean, p, system ? -1 : 0);
    if (bar.code < 0)
        return finish(0);
    int code = bar.code;
    const int x = bar.x, width = bar.width;
    // The ragged ends of a dashed line's dashes, or the round dots of a
    // dotted one, keep few of its columns at its max, which the width
    // measure takes for ink wider than a line.
    const bool dashed = !system && width < 3 * U && DashedOverTheStaff(x, x + width);
    if (dashed)
        code = kBarThin;
    cell.left = int16_t(x);
    cell.right = int16_t(x + width);
    cell.top = int16_t(yT - U);
    cell.bottom = int16_t(g.top + M);

    // A barline ends within 8 x U above and below the staff, or runs on
    // unbroken through the whole of the staves next to it: staves packed so
    // close that their outer lines almost touch share one barline stroke,
    // which the gap scan does not see where the finder did not link them.
    const int endRight = x + width + std::max(U / 2, 2);
    const ShortRect aboveRows{int16_t(x - U), int16_t(yT - 8 * U), int16_t(endRight), int16_t(yT + U)};
    const ShortRect belowRows{int16_t(x - U), int16_t(yB - U), int16_t(endRight), int16_t(yB + 8 * U)};
    int through = -1; // measured when first asked
    auto runsOn = [&] {
        if (through < 0) {
            const bool above = endAbove || HasEmptyRow(aboveRows);
            const bool below = endBelow || HasEmptyRow(belowRows);
            through = (!above || !below) &&
                      LongestBlankRows({int16_t(x - U), int16_t(yT), int16_t(endRight), int16_t(yB)}) == 0 &&
                      (above || RunsOnThroughNeighbours(x - U, endRight, yT, true)) &&
                      (below || RunsOnThroughNeighbours(x - U, endRight, yB, false));
        }
        return through == 1;
    };

    if (!system) {
        // A line much shorter than the staff is a stem or an accidental; a
        // barline also reaches both outer lines, where the stem of a half
        // note whose head sits on one of them stops half a space short of
        // the other (with the head it is as long as the staff is high).
        // On a page turned level a barline steps a column where the turn's
        // row moves step, and two such steps can fall within a staff's
        // height: the trace goes on over pieces of a staff space, where its
        // default (a sixth of an inch) lost the line at the first short one.
        ShortRect trace{int16_t(x - U), g.top, int16_t(x + width + U), int16_t(yB + U)};
        if (Clip(trace)) {
            ShortPoint top, bottom;
            TraceVerticalLine(image_, trace, S / 2, top, bottom, S);
            // (The trace takes no line that reaches further beyond the
            // staff than into it: one running on through its neighbours
            // was measured above.)
            const auto reachesBoth = [&] {
                return bottom.y - top.y >= 4 * S - S / 2 && top.y <= yT + S / 4 && bottom.y >= yB - S / 4;
            };
            // A scan breaks a barline a pixel or two wide (on a page of
            // staves 16 or more rows apart) into beads, the last ones too
            // short for the trace to bridge: its ends run on over breaks of
            // an eighth of a space to the outer lines, where a stem stops at
            // paper or runs on past the line. On smaller staves a break of
            // a row parts a stem from the head it ends at.
            const int gap = S / 8;
            if (gap >= 2 && !reachesBoth()) {
                int t = 0, b = 0;
                if (StrokeThrough(image_, bottom.x, bottom.y - 1, t, b, gap) && b > bottom.y && b <= yB + U)
                    bottom.y = int16_t(b);
                if (StrokeThrough(image_, top.x, top.y, t, b, gap) && t < top.y && t >= yT - U)
                    top.y = int16_t(t);
            }
            // A dashed barline's dashes are too short for the trace.
            if (!reachesBoth() && !runsOn() && !dashed) {
                // A short barline, over the middle of the staff only, is
                // read by its ends alone: the shape checks look for a line
                // of the staff's height.
                if (code == kBarThin && x > L + 2 * S && x + width < R - U &&
                    ShortLineBetweenLines(x, width, top.y, bottom.y))
                    return finish(kBarThin);
                code = 0;
            }
        }
        if (x - 2 * U < L && width >= 4 * U)
            code = kBarThick;
        else if (code == 0)
            return finish(0);
        if (x - 2 * U < L)
            return finish(M >= W + 2 * S ? code : kBarWeak);
    } else {
        if (x - 4 * U < L)
            code = width < std::max(2 * U, W / 2) ? kBarThin : kBarThick;
        else if (code == 0)
            return finish(0);
        if (x - 2 * U < L)
            return finish(M < W + 2 * S ? kBarWeak : code);
    }

    if (2 * M < 2 * W + 3 * S) {
        if (code != kBarThin)
            return finish(0);
        code = kBarWeak;
    }
    if (M < h / 2 - h / 8 || (x > L + S / 2 && x < L + 2 * S))
        return finish(0);
    if (!endAbove && !HasEmptyRow(aboveRows) && !runsOn())
        return finish(0);
    if (!endBelow && !HasEmptyRow(belowRows) && !runsOn())
        return finish(0);
    if (!HighResolution())
        return finish(code);
    if (through == 1 || (system && (endAbove || endBelow)))
        return finish(QuarterCheck(x, width, yT, yB, M) ? code : 0);
    return finish(CheckShapeHighResolution(code, x, width, yT, yB, R));
}

} // namespace qv
