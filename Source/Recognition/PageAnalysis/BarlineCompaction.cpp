// The last steps of the barline pass: rejected cells are removed, double
// barlines are examined for repeat dots, and the staves joined by brackets
// and braces are marked.
#include "Recognition/PageAnalysis/BarlinePass.h"

#include "Recognition/PageAnalysis/ProfileAnalysis.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

void CBarlinePass::CompactBarlineLists()
{
    const int U = unit_;
    const int count = std::clamp(staves_.staffCount, 0, kMaxStaves);
    for (int s = 0; s < count; ++s) {
        SelectStaff(s);
        StaveBarlineList& list = onStaff_.lists[s];
        const int used = std::clamp<int>(list.cells[0].left, 1, kBarlineCells);
        // Between the staff's start and its clef no barline stands: a
        // stroke past the opening line whose middle lies within three
        // spaces of the start is the clef's or a bracket's (the clefs of
        // staves packed a space apart touch and chain through the gaps
        // like a line).
        const StaffEntry& e = staves_.entries[s];
        for (int i = 1; i < used; ++i) {
            BarlineCell& c = list.cells[i];
            if (c.left > e.left + 2 * U && c.left + c.right < 2 * e.left + 6 * e.lineSpacing)
                c.kind = 0;
        }
        int kept = 1;
        for (int i = 1; i < used; ++i)
            if (list.cells[i].kind != 0)
                list.cells[kept++] = list.cells[i];
        list.cells[0].left = int16_t(kept);
        for (int i = 2; i < kept; ++i) {
            BarlineCell& p = list.cells[i - 1];
            BarlineCell& c = list.cells[i];
            const int distance = c.left - p.left;
            if (distance >= 8 * U)
                continue;
            const bool pThick = (p.kind & kBarThick) != 0, pThin = (p.kind & kBarThin) != 0;
            const bool cThick = (c.kind & kBarThick) != 0, cThin = (c.kind & kBarThin) != 0;
            if (pThick && cThin) {
                CheckRepeatDots(c, +1, 6, distance); // start repeat
            } else if (pThin && cThick) {
                CheckRepeatDots(p, -1, 6, distance); // end repeat
            } else if (pThick && cThick) {
                CheckRepeatDots(c, +1, 4, distance);
                CheckRepeatDots(p, -1, 4, distance);
            } else if (pThin && cThin && 2 * distance < 9 * U) {
                CheckRepeatDots(c, +1, 2, distance);
                CheckRepeatDots(p, -1, 2, distance);
            } else {
                continue;
            }
            // The current line belongs to this pair: it starts the next pair
            // only as a thick line followed by a thin one.
            if (cThin || (i + 1 < kept && (list.cells[i + 1].kind & kBarThin) == 0))
                ++i;
        }
    }
}

int CBarlinePass::CheckRepeatDots(BarlineCell& cell, int side, int pairKind, int pairDistance)
{
    const StaffEntry& e = staves_.entries[current_];
    const int U = unit_, W = e.lineThickness;
    const int c = std::max(U / 2, 1);
    const int x0 = side > 0 ? cell.right + c : cell.left - c;
    const StaveBreakpoint lines = LinesAt(x0);
    if (lines.lineCount < 5)
        return 0;
    const int* y = lines.lineY; // y[0] .. y[4]: the five lines
    auto columns = [&](int from, int to, int top, int bottom, int16_t* buffer = nullptr) {
        return Columns({int16_t(std::min(from, to)), int16_t(top), int16_t(std::max(from, to)), int16_t(bottom)},
                       buffer);
    };

    // The white gap beside the line.
    int16_t* p = scratch_[2];
    const int span = 5 * U;
    const Profile gap = side > 0 ? columns(x0 + 1, x0 + 1 + span, y[0], y[4], p)
                                 : columns(x0 - span, x0, y[0], y[4], p);
    if (!gap.valid)
        return 0;
    int g = 0;
    for (int k = 0; k < gap.width; ++k) {
        const int v = side > 0 ? p[k] : p[gap.width - 1 - k];
        if (v > gap.mean)
            break;
        ++g;
    }
    const int l = std::max(2 * U, U + g);
    const Profile beside = side > 0 ? columns(x0, x0 + l, y[0], y[4]) : columns(x0 - l, x0, y[0], y[4]);
    if (beside.max > beside.height - beside.height / 4)
        return 0;
    const Profile zone = side > 0 ? columns(x0, x0 + l, y[1], y[3]) : columns(x0 - 6 * U, x0 - 3 * U, y[1], y[3]);
    if (zone.max > (y[3] - y[1]) - U + (U + 2) / 4)
        return 0;

    // A dot in each middle space and none in the outer ones.
    const int A = pairDistance > 3 * U ? 5 * U : 4 * U;
    const int w = std::max(U, std::min(U + U / 2, W / 2));
    const int from = side > 0 ? x0 : x0 - A, to = side > 0 ? x0 + A : x0;
    for (int j = 0; j < 4; ++j) {
        int top = y[j] + U + U / 2, bottom = y[j + 1] - U - U / 2;
        if (bottom - top < U) {
            top = y[j] + U;
            bottom = y[j + 1] - U;
        }
        if (bottom - top < U) {
            top -= (U + 2) / 4;
            bottom += (U + 2) / 4;
        }
        const ShortRect space{int16_t(from), int16_t(top), int16_t(to), int16_t(bottom)};
        const Profile rows = Rows(space);
        const Profile cols = Columns(space);
        const bool middle = j == 1 || j == 2;
        if (middle) {
            const bool dot = rows.max >= w || cols.max >= w || (rows.max >= U && 2 * rows.min <= U) ||
                             (cols.max >= U && 2 * cols.min <= U);
            if (!dot)
                return 0;
        } else if (rows.max >= w && cols.max >= w) {
            return 0;
        }
    }

    // Looking right of a thin line: the ink there must be dots, not a line
    // filling the middle spaces.
    if ((pairKind & 2) != 0 && side > 0) {
        int16_t* q = scratch_[3];
        const Profile run = columns(x0, x0 + A + 2 * U, y[1], y[3], q);
        int end = run.width;
        if (run.valid && run.width > 3) {
            int k = 2;
            auto falling = [&](int i) { return i + 1 < run.width && (q[i] + q[i - 1]) / 2 > q[i + 1]; };
            while (k + 1 < run.width && falling(k))
                ++k;
            while (k + 1 < run.width && !falling(k))
                ++k;
            while (k + 1 < run.width && falling(k))
                ++k;
            if (k + 1 < run.width)
                end = std::max(k - 2, 1);
        }
        const int M = std::max(3, (U + 1) / 2);
        // The dot's columns up to and including its last one.
        const int through = end < run.width ? end + 1 : end;
        for (int j = 1; j <= 2; ++j) {
            const ShortRect space{int16_t(x0), int16_t(y[j]), int16_t(x0 + through), int16_t(y[j + 1])};
            const Profile cols = Columns(space);
            const Profile rows = Rows(space);
            if (cols.valid && cols.max > cols.height - M && rows.min > 0)
                return 0;
        }
    }
    cell.kind = int16_t(cell.kind | kBarRepeatDots);
    return 1;
}

namespace {

// Moving outward by step, column j no longer falls: it lies at or below the
// mean of the next two columns (columns outside the window count as paper).
bool NotFalling(const int16_t* p, int n, int j, int step)
{
    auto v = [&](int i) { return i >= 0 && i < n ? int(p[i]) : 0; };
    return 2 * v(j) <= v(j + step) + v(j + 2 * step);
}

// From a stroke's outermost column j outward (step +1 to the right, -1 to
// the left): the stroke's flank runs on while the profile keeps falling, a
// short flat or rising stretch included, and ends before the first three
// consecutive columns that no longer fall: at the column before them, or
// the one before that when the profile was already flat there.
int FlankEnd(const int16_t* p, int n, int j, int step)
{
    int k = j + step;
    while (k >= 0 && k < n &&
           !(NotFalling(p, n, k, step) && NotFalling(p, n, k + step, step) && NotFalling(p, n, k + 2 * step, step)))
        k += step;
    if (k < 0 || k >= n)
        return k < 0 ? 0 : n - 1;
    int end = k - step;
    if (end - step >= 0 && end - step < n && p[end] >= p[end - step])
        end -= step;
    // Never inside the stroke's own columns.
    return step > 0 ? std::max(end, j) : std::min(end, j);
}

} // namespace

std::vector<CBarlinePass::Stroke> CBarlinePass::FindStrokePairs(const int16_t* profile, const ShortRect& window,
                                                                 int level, int startColumn)
{
    // From the start column leftwards: runs of columns at or above the
    // level, each widened through its steep flanks, rightmost first, at
    // most four.
    std::vector<Stroke> strokes;
    const int n = window.right - window.left;
    int x = std::min(startColumn, window.right - 1) - window.left;
    while (int(strokes.size()) < 4) {
        while (x >= 0 && profile[x] < level)
            --x;
        if (x < 0)
            break;
        const int right = FlankEnd(profile, n, x, +1);
        const int top = x;
        while (x >= 0 && profile[x] >= level)
            --x;
        if (x < 0) {
            // A stroke running into the window's left edge ends the search.
            strokes.push_back({window.left, window.left + 1, true});
            break;
        }
        const int left = FlankEnd(profile, n, x + 1, -1);
        strokes.push_back({window.left + left, window.left + right + 1, false, top - x});
        x = left - 1;
    }
    return strokes;
}

int CBarlinePass::IsBraceCurve(const int16_t* curve, int h, bool gap, bool endsBeside) const
{
    float slope = 0, intercept = 0, lineError = 0;
    const int n = FitLineToProfile(curve, h, unit_, slope, intercept, lineError);
    const float lowSlope = gap ? -0.5f : -0.55f;
    // Across a gap several times a brace's width its middle stands nearly
    // upright, so its columns thin out more slowly than the fixed limit asks;
    // where both staves show a brace end beside them, a curve that falls
    // steadily to nothing within the gap is the brace's all the same: no
    // column runs through the whole gap (a bracket's or the opening line's
    // do) and it loses at least half its width on the way, more than a
    // scan's ragged edge takes from a line.
    const float fall = -slope * float(n);
    const bool fallsAway = gap && endsBeside && n < h && 2 * fall >= intercept && fall >= float(unit_);
    if (n > h / 4 && slope > lowSlope && (slope < -0.1f || fallsAway)) {
        // The fit may miss the curve's first row, and the curve on average,
        // by a page unit (at least 4 pixels): at 400 dpi a brace's flank is
        // a third more pixels wide than at 300. A scanned page's specks
        // touching the stroke add columns of a few pixels only, which swell
        // the lowest rows: the fit may meet the curve at the row of a page
        // unit instead.
        const int u = std::clamp(unit_, 1, h - 1);
        const float e1 = std::min(std::abs(intercept - float(curve[1])),
                                  std::abs(intercept + slope * float(u) - float(curve[u])));
        const float near = float(std::max(4, unit_));
        if ((e1 < near && lineError < near) || e1 + lineError < 2 * near)
            return 1;
    }
    float a = 0, b = 0, c = 0, parabolaError = 0;
    const int m = FitParabolaToProfile(curve, h, unit_, a, b, c, parabolaError);
    const float lowB = -1.2f, highB = gap ? -0.12f : -0.2f, highC = gap ? 40.f : 30.f;
    return m > h / 4 && parabolaError < lineError && a > 0 && a < 0.05f && b > lowB && b < highB && c > 10 &&
           c < highC;
}

bool CBarlinePass::FindBraceEnd(const ShortRect& window, int16_t* profile, std::vector<Stroke>& strokes, bool gap,
                                bool endsBeside)
{
    const int h = window.bottom - window.top;
    if (h <= 0 || h > kBarProfileColumns)
        return false;
    int16_t* curve = scratch_[3];
    // The strokes that reach seven eighths of the height, leftmost first: a
    // brace end tapers, so the number of its columns falls steadily with the
    // height they reach. Between staves the stroke that passes is the brace's
    // and no bracket.
    for (std::size_t k = strokes.size(); k-- > 0;) {
        CountColumnsReaching(window, strokes[k].left, strokes[k].right, profile, curve);
        if (IsBraceCurve(curve, h, gap, endsBeside)) {
            if (gap)
                strokes.erase(strokes.begin() + std::ptrdiff_t(k));
            return true;
        }
    }
    // Without a stroke through the gap it holds no brace, unless both staves
    // show a brace end beside them: a scan's break in the opening line then
    // leaves the brace's middle to be looked for at a quarter of the height.
    if (gap && strokes.empty() && !endsBeside)
        return false;
    // A brace's thin tip may not reach that far: look again left of those
    // strokes at a quarter of the height and judge what is found there alone.
    const int from = strokes.empty() ? window.right - 1 : strokes.back().left - 1;
    std::vector<Stroke> low = FindStrokePairs(profile, window, (h + 2) / 4, from);
    if (!low.empty() && low.back().touchesLeftEdge)
        low.pop_back();
    if (low.empty())
        return false;
    const int left = low.back().left;
    const int right = strokes.empty() ? window.right : strokes.back().left;
    if (right <= left)
        return false;
    CountColumnsReaching(window, left, right, profile, curve);
    if (IsBraceCurve(curve, h, gap, endsBeside))
        return true;
    // On a scanned page a part name's letters beside the brace can reach a
    // quarter of the height too and spoil the curve. The brace is one body
    // of ink, so each run of strokes that no column without ink parts is
    // judged alone as well.
    auto parted = [&](const Stroke& leftStroke, const Stroke& rightStroke) {
        const int16_t* first = profile + (leftStroke.right - window.left);
        const int16_t* last = profile + (rightStroke.left - window.left);
        return first < last && std::find(first, last, int16_t(0)) != last;
    };
    for (std::size_t end = 0; end < low.size();) {
        const std::size_t begin = end++;
        while (end < low.size() && !parted(low[end], low[end - 1]))
            ++end;
        if (begin == 0 && end == low.size())
            break; // one body, judged above
        CountColumnsReaching(window, low[end - 1].left, low[begin].right, profile, curve);
        if (IsBraceCurve(curve, h, gap, endsBeside))
            return true;
    }
    return false;
}

void CBarlinePass::FindStaffBrackets()
{
    const int U = unit_;
    const int count = std::clamp(staves_.staffCount, 0, kMaxStaves);
    auto height = [](const StaffEntry& e) {
        const StaveBreakpoint& b = e.breakpoints[0];
        return b.lineY[std::max(b.lineCount - 1, 0)] - b.lineY[0];
    };
    std::vector<std::vector<Stroke>> gapStrokes(static_cast<std::size_t>(count));
    // The gap's strokes before the brace search took the one it passed.
    std::vector<std::vector<Stroke>> allGapStrokes(static_cast<std::size_t>(count));
    std::vector<char> staffCurve(std::size_t(count), 0), gapCurve(std::size_t(count), 0);
    int16_t* p = scratch_[2];
    for (int s = 0; s < count; ++s) {
        StaffEntry& e = staves_.entries[s];
        e.bracketFlags = 0;
        e.joinStrokeFlags = 0;
        e.braceFlags = 0;
        e.flagWord6 = 0;
        SelectStaff(s);

        // Beside the staff: a staff height to the left of its start.
        const StaveBreakpoint& b = e.breakpoints[0];
        const int h = height(e);
        ShortRect beside{int16_t(b.x - h), int16_t(b.lineY[0]), int16_t(b.x + U),
                         int16_t(b.lineY[std::max(b.lineCount - 1, 0)])};
        if (h > 0 && Columns(beside, p).valid && Clip(beside)) {
            const int bh = beside.bottom - beside.top;
            std::vector<Stroke> strokes = FindStrokePairs(p, beside, bh - (bh + 4) / 8, beside.right - 1);
            if (!strokes.empty() && strokes.back().touchesLeftEdge)
                strokes.pop_back();
            staffCurve[std::size_t(s)] = FindBraceEnd(beside, p, strokes, false);
        }

        // The gap above a staff joined to the staff above.
        if (s == 0 || (e.systemFlags & kSystemJoinsAbove) == 0)
            continue;
        const StaffEntry& upper = staves_.entries[s - 1];
        const StaveBreakpoint& a = upper.breakpoints[0];
        const int x = std::max(a.x, b.x);
        ShortRect gap{int16_t(x - std::max(height(upper), h)), int16_t(a.lineY[std::max(a.lineCount - 1, 0)] + U),
                      int16_t(x + U), int16_t(b.lineY[0] - U)};
        if (!Columns(gap, p).valid || !Clip(gap))
            continue;
        const int gh = gap.bottom - gap.top;
        std::vector<Stroke>& strokes = gapStrokes[std::size_t(s)];
        strokes = FindStrokePairs(p, gap, gh - (gh + 4) / 8, gap.right - 1);
        if (!strokes.empty() && strokes.back().touchesLeftEdge)
            strokes.pop_back();
        std::vector<Stroke>& all = allGapStrokes[std::size_t(s)];
        all = strokes;
        gapCurve[std::size_t(s)] =
            FindBraceEnd(gap, p, strokes, true, staffCurve[std::size_t(s - 1)] && staffCurve[std::size_t(s)]);
        // Where no brace is made, the stroke the search took for a brace's
        // middle may be a bracket's still: only where ink runs through the
        // whole gap in one of its columns (a brace's tip reaching into the
        // gap above its staff does not).
        for (std::size_t k = 0; k < all.size(); ++k) {
            if (k < strokes.size() && strokes[k].left == all[k].left)
                continue;
            const int16_t* first = p + (all[k].left - gap.left);
            const int16_t* last = p + (all[k].right - gap.left);
            if (std::find_if(first, last, [gh](int16_t c) { return c >= gh; }) == last)
                all = strokes;
            break;
        }
    }

    for (int s = 1; s < count; ++s) {
        StaffEntry& upper = staves_.entries[s - 1];
        StaffEntry& lower = staves_.entries[s];
        const bool brace = staffCurve[std::size_t(s - 1)] && staffCurve[std::size_t(s)] && gapCurve[std::size_t(s)];
        if (brace) {
            upper.braceFlags |= kJoinsStaffBelow;
            lower.braceFlags |= kJoinsStaffAbove;
        }
        // The stroke that passed for a brace's middle is no bracket where
        // the brace was made: a bracket's stroke, its edges ragged on a scan,
        // can thin out with the height as a brace's does, and beside staves
        // that show no brace end it is the bracket still.
        const std::vector<Stroke>& strokes = (brace ? gapStrokes : allGapStrokes)[std::size_t(s)];
        if ((lower.systemFlags & kSystemJoinsAbove) == 0 || strokes.empty())
            continue;
        // A thin stroke left of both staves' starts is a bracket; the
        // system's opening line is passed over for the stroke left of it.
        const int q = std::max((height(upper) + 2) / 4, (height(lower) + 2) / 4);
        const int L1 = upper.left, L2 = lower.left;
        auto nearStart = [&](int v) { return std::abs(v - L1) <= U || std::abs(v - L2) <= U; };
        const Stroke& rightmost = strokes[0];
        const int t = rightmost.left, f = rightmost.right - 1;
        // Where the staves' lines were read from a little left of their
        // opening line, a bracket just before it lies within a unit of their
        // start too; it is the bracket where both staves hold their opening
        // line as a barline right of it, apart from it.
        auto openingLineRightOf = [&](int staff) {
            const StaveBarlineList& list = onStaff_.lists[staff];
            if (list.Count() < 2)
                return false;
            const BarlineCell& first = list.cells[1];
            return std::abs(first.left - staves_.entries[staff].left) <= q && first.left > f + 1;
        };
        std::size_t used = 0; // strokes[0] is the rightmost
        const bool beforeOpeningLine = f < L1 && f < L2 && openingLineRightOf(s - 1) && openingLineRightOf(s);
        if (!beforeOpeningLine && (nearStart(t) || nearStart(f))) {
            if (strokes.size() < 2)
                continue;
            used = 1;
        } else if (f >= L1 || f >= L2) {
            continue;
        }
        // A square group sign's upright is a line as thin as the opening
        // line it is drawn beside (its arms run to it along the outer
        // staves' lines): it is no bracket, and the bracket of a group nested
        // in it stands left of it. The opening line is each staff's first
        // barline, thin, on the rightmost stroke (whose columns the window
        // cuts at the staves' start); a clef column the staves' start was
        // read at is none.
        auto openingLineWidth = [&](int staff) {
            const StaveBarlineList& list = onStaff_.lists[staff];
            if (list.Count() < 2)
                return 0;
            const BarlineCell& first = list.cells[1];
            const int w = first.right - first.left;
            const bool onStroke = first.left < strokes[0].right + U && strokes[0].left < first.right + U;
            return (first.kind & kBarThin) != 0 && w <= U && onStroke ? w : 0;
        };
        const int opening = used > 0 ? std::min(openingLineWidth(s - 1), openingLineWidth(s)) : 0;
        while (opening > 0 && used < strokes.size() && 2 * strokes[used].core <= 3 * opening &&
               strokes[used - 1].left - (strokes[used].right - 1) <= q)
            ++used;
        if (used == strokes.size())
            continue;
        const Stroke& stroke = strokes[used];
        if (used > 0 && strokes[used - 1].left - (stroke.right - 1) > q)
            continue; // a stroke far left of the opening line is not its bracket
        const int width = stroke.right - 1 - stroke.left;
        if (width > 0 && width <= q) {
            upper.bracketFlags |= kJoinsStaffBelow;
            lower.bracketFlags |= kJoinsStaffAbove;
        }
    }
}

} // namespace qv
