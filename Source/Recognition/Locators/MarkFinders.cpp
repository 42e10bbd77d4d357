/*
 * Looks for articulation marks around a group of notes by walking the black and white runs of the
 * page image. Each Detect function lays zones above and below the group, sized in line weights,
 * and hands them to a Find function, which clips the zone, picks candidates from an ink profile or
 * from the zone's centre column, and puts them through tests of shape. The first candidate to pass
 * is written to the output zone, and the Detect function sets the mark's bit. Wedges and fermatas
 * share one tracer that starts at their point. The image is only read, so the searches do not
 * depend on one another.
 */
#include "Recognition/Locators/MarkFinders.h"

#include "Recognition/PageAnalysis/RunImage.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace qv {

namespace {

// One run of a single colour along a row or a column. It is not cut to a zone: it may begin before
// the pixel asked for and end far outside, so callers clip it where that matters.
struct Span {
    int start = 0;
    int end = 0; // exclusive
    bool black = false;
    int Width() const { return end - start; }
};

// The pixel to look up goes in through a, which comes back as the start of the run holding it. A
// nonzero result from the image means white.
Span RowRunAt(const CRunImage& runs, int x, int y)
{
    int16_t a = int16_t(x), e = 0;
    const bool white = runs.FindRunInRow(a, e, y) != 0;
    return {a, e, !white};
}

// The same along a column, so start and end are rows here.
Span ColumnRunAt(const CRunImage& runs, int x, int y)
{
    int16_t a = int16_t(y), e = 0;
    const bool white = runs.FindRunInColumn(x, a, e) != 0;
    return {a, e, !white};
}

// The black runs of row y that begin before right, from the one holding
// left on.
std::vector<Span> BlackRunsInRow(const CRunImage& runs, int y, int left, int right)
{
    std::vector<Span> out;
    int x = left;
    while (x < right) {
        const Span s = RowRunAt(runs, x, y);
        // A run that does not get past x would keep the loop going for ever.
        if (s.end <= x)
            break;
        if (s.black)
            out.push_back(s);
        x = s.end;
    }
    return out;
}

// The black runs of column x that start in [top, bottom), top to bottom.
std::vector<Span> BlackRunsInColumn(const CRunImage& runs, int x, int top, int bottom)
{
    std::vector<Span> out;
    int y = top;
    while (y < bottom) {
        const Span s = ColumnRunAt(runs, x, y);
        if (s.end <= y)
            break;
        // A run already under way at top is dropped, so ink entering from above the zone, such as
        // a stem, is not offered as a candidate.
        if (s.black && s.start >= top)
            out.push_back(s);
        y = s.end;
    }
    return out;
}

// Ink per row, with index 0 standing for z.top. An empty zone gives an empty vector without asking
// the image, so callers have to allow for one.
std::vector<int16_t> RowProfileOf(const CRunImage& runs, const MarkZone& z)
{
    std::vector<int16_t> p(std::size_t(std::max(0, z.bottom - z.top)), 0);
    int16_t lo, hi, mean;
    if (!p.empty())
        runs.RowProfile(z, lo, hi, mean, p.data());
    return p;
}

// Ink per column, with index 0 standing for z.left; empty for an empty zone.
std::vector<int16_t> ColumnProfileOf(const CRunImage& runs, const MarkZone& z)
{
    std::vector<int16_t> p(std::size_t(std::max(0, z.right - z.left)), 0);
    int16_t lo, hi, mean;
    if (!p.empty())
        runs.ColumnProfile(z, lo, hi, mean, p.data());
    return p;
}

bool IsEmptyZone(const MarkZone& z) { return z.right <= z.left || z.bottom <= z.top; }

// Ink rows of column x within [top, bottom]: first and last black row.
bool ColumnInk(const CRunImage& runs, int x, int top, int bottom, int& first, int& last)
{
    first = last = -1;
    for (int y = top; y <= bottom;) {
        const Span s = ColumnRunAt(runs, x, y);
        if (s.end <= y)
            break;
        if (s.black) {
            // The first and last rows are cut to [top, bottom], although the runs themselves may
            // go beyond. White gaps between them are not reported.
            if (first < 0)
                first = std::max(s.start, top);
            last = std::min(s.end - 1, bottom);
        }
        y = s.end;
    }
    return first >= 0;
}

} // namespace

// The position of a single set bit among the lowest 16: 8 gives 3. Zero, a higher bit or several
// bits together, such as 6, give -1.
int MarkIndex(int32_t bit)
{
    for (int i = 0; i < 16; ++i)
        if (bit == (1 << i))
            return i;
    return -1;
}

// The part of the rectangle that lies on the page, or a default zone when there is none. Callers
// may pass coordinates off the page and need not clip first.
MarkZone ClipZoneToPage(const CRunImage& runs, int left, int top, int right, int bottom)
{
    MarkZone z{int16_t(std::max(left, 0)), int16_t(std::max(top, 0)), int16_t(std::min(right, runs.Width())),
               int16_t(std::min(bottom, runs.Height()))};
    // The unclipped values are tested as well because the narrowing to 16 bits can wrap: a left of
    // 70000 would turn into 4464 and pass for a column of the page.
    if (IsEmptyZone(z) || left >= runs.Width() || top >= runs.Height() || right <= 0 || bottom <= 0)
        return MarkZone{};
    return z;
}

// ---- FarthestRun ----------------------------------------------------------

namespace {

// Picks the column between x0 and x1 whose black run through row y reaches farthest down or up.
// Columns are tried from the middle outward and only a longer reach replaces the best, so a tie
// goes to the column nearer the middle. For x0 = 10 and x1 = 16 the columns 11 to 15 are tried.
// When the two are less than 2 apart none is, and x0 comes back.
int FarthestRun(const CRunImage& runs, int x0, int x1, int y, int limit, bool bBelow)
{
    int best = x0, bestExtent = 0;
    auto visit = [&](int x) {
        const Span s = ColumnRunAt(runs, x, y);
        // Runs of limit rows or more are passed over, or a long vertical line touching the shape
        // would win over its own outline.
        if (!s.black || s.Width() >= limit)
            return;
        // Downward the count includes row y, upward it stops short of it. A run that only begins
        // at y therefore has no reach upward and cannot become the best.
        const int extent = bBelow ? s.end - std::max(s.start, y) : std::min(s.end, y) - s.start;
        if (extent > bestExtent) {
            bestExtent = extent;
            best = x;
        }
    };
    const int mid = (x0 + x1) / 2;
    for (int i = 0; i < (x1 - x0) / 2; ++i) {
        visit(mid - i);
        visit(mid + i);
    }
    return best;
}

} // namespace

int FarthestRunBelow(const CRunImage& runs, int x0, int x1, int y, int limit)
{
    return FarthestRun(runs, x0, x1, y, limit, true);
}

int FarthestRunAbove(const CRunImage& runs, int x0, int x1, int y, int limit)
{
    return FarthestRun(runs, x0, x1, y, limit, false);
}

// ---- FindDot ----------------------------------------------------------------

namespace {

// The blob of a dot seeded at column seed of row mid, checked for its shape.
bool MeasureDot(const CRunImage& runs, const MarkZone& z, int seed, int mid, Span span, int minSize, int maxSize,
                int rightMargin, MarkZone& out)
{
    // Follow the blob up and down from its middle row.
    auto follow = [&](int dir, int limit) {
        // The window in which the next row is searched. It moves only to runs of a plausible dot
        // width, so a stave line or a ragged row in between does not drag it away from the blob.
        Span cur = span;
        int last = mid;
        for (int y = mid + dir; dir < 0 ? y >= limit : y <= limit; y += dir) {
            if (y < 0 || y >= runs.Height())
                break;
            Span found;
            bool any = false;
            // The first run wider than 2 pixels that touches the window carries the blob on;
            // thinner specks do not.
            for (const Span& s : BlackRunsInRow(runs, y, cur.start, cur.end))
                if (s.Width() > 2) {
                    found = s;
                    any = true;
                    break;
                }
            if (!any)
                break;
            if (found.Width() >= minSize && found.Width() <= maxSize)
                cur = found;
            last = y;
            // A row this narrow is taken as the tip of the blob: it still belongs to it, but
            // nothing past it does.
            if (found.Width() <= minSize / 2)
                break;
        }
        return last;
    };
    // The blob may leave the zone by up to one zone height: for rows 100 to 130 it is followed
    // from 70 to 160.
    int top = follow(-1, 2 * z.top - z.bottom);
    int bottom = follow(+1, 2 * z.bottom - z.top);
    auto rowAtSeed = [&](int y) { return RowRunAt(runs, seed, y); };
    // The measuring below looks only at the seed column, so end rows that are white there or
    // belong to an overlong run are trimmed from both ends. At least one row stays.
    while (top < bottom && !rowAtSeed(top).black)
        ++top;
    while (top < bottom && rowAtSeed(top).Width() > maxSize)
        ++top;
    while (bottom > top && !rowAtSeed(bottom).black)
        --bottom;
    while (bottom > top && rowAtSeed(bottom).Width() > maxSize)
        --bottom;
    const int h = bottom - top + 1;
    const Span middle = rowAtSeed(mid);
    // A quarter of tolerance on the height: 8 rows allow a middle row of up to 10 pixels, and 11
    // is refused as too flat.
    if (h < minSize || h + h / 4 < middle.Width())
        return false;

    // Row by row: the outline's steps outward in the upper half and inward
    // in the lower half are convex, the others concave.
    std::vector<int> lefts, rights;
    int convex = 0, concave = 0, overWide = 0;
    const int half = (top + bottom) / 2;
    for (int y = top; y <= bottom; ++y) {
        Span s = rowAtSeed(y);
        int l, r;
        // A row that is white or too wide repeats the outline of the row before it, so a stave
        // line crossing the dot adds no steps. Such rows before the first good one are skipped, as
        // there is nothing to repeat yet.
        if (!s.black || s.Width() > maxSize) {
            if (s.black)
                ++overWide;
            if (lefts.empty())
                continue;
            l = lefts.back();
            r = rights.back();
        } else {
            l = s.start;
            r = s.end - 1;
        }
        if (!lefts.empty()) {
            const int dl = lefts.back() - l, dr = r - rights.back(); // outward positive
            const bool upper = y <= half;
            for (const int d : {dl, dr}) {
                if (d == 0)
                    continue;
                // Convex steps count one each whatever their size, while concave ones count by the
                // pixel. A step of 3 outward adds 1 to convex above the middle but 3 to concave
                // below it.
                if ((d > 0) == upper)
                    ++convex;
                else
                    concave += std::abs(d);
            }
        }
        lefts.push_back(l);
        rights.push_back(r);
    }
    // Two rows are the least the second-outermost edge below can be taken from. A blob crossed by
    // wide runs in half its rows has too little outline of its own.
    if (lefts.size() < 2 || overWide >= h / 2)
        return false;
    std::vector<int> ls = lefts, rs = rights;
    std::sort(ls.begin(), ls.end());
    std::sort(rs.begin(), rs.end(), std::greater<int>());
    // The second-outermost value on each side ignores one stray row: left edges 10, 12, 12, 13
    // give 12.
    const int left = ls[1], right = rs[1];
    const int v = right - left + 1;
    // The longer side has to stay under twice the shorter one.
    if (std::max(v, h) >= 2 * std::min(v, h))
        return false;
    const int c = (left + right) / 2;
    const int halfLeft = c - middle.start, halfRight = middle.end - 1 - c;
    // The middle row has to reach out on both sides of the outline's centre, neither side more
    // than twice as far as the other.
    if (halfLeft <= 0 || halfRight <= 0 || std::max(halfLeft, halfRight) > 2 * std::min(halfLeft, halfRight))
        return false;
    // The outline may be at most about half as wide again as the middle row. With halves adding up
    // to 10, a width of 16 is already refused.
    if (v >= (halfLeft + halfRight + 1) / 2 + halfLeft + halfRight + 1)
        return false;
    if (v < minSize || right - left >= maxSize || maxSize < h)
        return false;
    // A blob ending within the margin of the zone's right edge may belong to ink beyond it, so it
    // is refused. A margin of 0 switches the test off.
    if (rightMargin > 0 && right >= z.right - rightMargin)
        return false;

    // The same column by column: the top outline rising and the bottom one
    // falling towards the middle, the reverse after it.
    int prevTop = -1, prevBottom = -1;
    for (int x = left; x <= right; ++x) {
        int a, b;
        // A column without ink splits the blob, which counts as 2 concave pixels. The previous
        // edges are kept, so the next inked column is compared across the gap.
        if (!ColumnInk(runs, x, top, bottom, a, b)) {
            concave += 2;
            continue;
        }
        if (prevTop >= 0) {
            const bool before = x <= c;
            const int dTop = prevTop - a, dBottom = b - prevBottom; // growing positive
            for (const int d : {dTop, dBottom}) {
                if (d == 0)
                    continue;
                if ((d > 0) == before)
                    ++convex;
                else
                    concave += std::abs(d);
            }
        }
        prevTop = a;
        prevBottom = b;
    }
    const double P = 2.0 * ((bottom - top) + (right - left) + 2);
    // Both counts are weighed against the perimeter of the box. For 10 by 10 pixels P is 40, which
    // allows 12 concave pixels, asks for at least 7 convex steps, and wants convex ahead of
    // concave by 2. An outline without any concave step passes at once, whatever its convex count.
    const bool accepted = concave == 0 || (concave / P <= 0.3 && convex / P >= 0.16 && (convex - concave) / P >= 0.05);
    if (!accepted)
        return false;
    out = MarkZone{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom + 1)};
    return true;
}

} // namespace

// Looks for bands of inked rows, probes the middle row of each, and has MeasureDot judge every new
// run it meets. The uppermost band comes first and within it the leftmost run. Returns the dot's
// right column, which is above 0 for a dot, or 0 when none is found or a size is not positive; out
// is then untouched.
int FindDot(const CRunImage& runs, MarkZone z, int minSize, int maxSize, int rightMargin, MarkZone& out)
{
    z = ClipZoneToPage(runs, z.left, z.top, z.right, z.bottom);
    if (IsEmptyZone(z) || minSize <= 0 || maxSize <= 0)
        return 0;
    const std::vector<int16_t> rows = RowProfileOf(runs, z);
    const int n = int(rows.size());
    int start = -1;
    for (int r = 0; r < n; ++r) {
        const bool in = rows[std::size_t(r)] >= minSize;
        if (in && start < 0)
            start = r;
        // A band also ends at the last row of the zone, or ink reaching the lower edge would never
        // be examined.
        const bool ends = start >= 0 && (!in || r == n - 1);
        if (!ends)
            continue;
        const int last = in ? r : r - 1;
        const int first = start;
        start = -1;
        if (last - first + 1 < minSize)
            continue;
        const int mid = z.top + (first + last) / 2;
        Span previous;
        // Steps of minSize are enough, since a run at least that wide cannot lie between two
        // probes.
        for (int x = z.left + minSize - 1; x < z.right - minSize; x += minSize) {
            Span s = RowRunAt(runs, x, mid);
            if (!s.black || (s.start == previous.start && s.end == previous.end))
                continue;
            // Remembered before clipping, because the next probe compares whole runs; a clipped
            // copy would not match and the same blob would be measured again.
            previous = s;
            s.start = std::max<int>(s.start, z.left);
            s.end = std::min<int>(s.end, z.right);
            // The seed is the middle of the part inside the zone, not of the whole run.
            const int seed = (s.start + s.end - 1) / 2;
            if (MeasureDot(runs, z, seed, mid, s, minSize, maxSize, rightMargin, out))
                return out.right;
        }
    }
    return 0;
}

// ---- FindTenuto -------------------------------------------------------------

bool FindTenuto(const CRunImage& runs, MarkZone zone, int W, int b, MarkZone& out, bool bBelow)
{
    // Two zones are kept: the middle of the bar has to lie in the caller's zone, while the
    // measuring is done in one half a head width larger on each side, so that a bar sticking out a
    // little is seen whole.
    const MarkZone inner = ClipZoneToPage(runs, zone.left, zone.top, zone.right, zone.bottom);
    const MarkZone z = ClipZoneToPage(runs, zone.left - b / 2, zone.top, zone.right + b / 2, zone.bottom);
    if (IsEmptyZone(z) || IsEmptyZone(inner) || b <= 0)
        return false;
    std::vector<int16_t> rows = RowProfileOf(runs, z);
    const int width = z.right - z.left;
    for (int16_t& v : rows)
        if (v >= width - 2)
            v = 0; // a line across the whole zone is a stave or ledger line
    const int n = int(rows.size());
    // The thickest bar allowed: 20 rows for W = 30.
    const int t = 2 * W / 3;
    // How far a bar may stick out of the zone, and how far ink may run on past its edges: 7 pixels
    // for b = 20.
    const int slack = b / 3 + 1;
    // The search starts at the edge next to the notes and moves away from them, so the nearest
    // fitting bar wins.
    int i = bBelow ? 0 : n - 1;
    const int step = bBelow ? 1 : -1;
    while (i >= 0 && i < n) {
        // A bar has to start with more than half a head width of ink but carries on at exactly
        // half, which keeps a row on the limit from breaking it up.
        if (rows[std::size_t(i)] <= b / 2) {
            i += step;
            continue;
        }
        int j = i;
        while (j + step >= 0 && j + step < n && rows[std::size_t(j + step)] >= b / 2)
            j += step;
        // Searching upward makes j the smaller index, so the two are put in order here.
        const int a = std::min(i, j), e = std::max(i, j);
        // Set before the tests, so that each refusal below goes on with the rows after this bar.
        i = j + step;
        const int top = z.top + a, bottom = z.top + e; // inclusive rows
        const int h = bottom - top + 1;
        if (h < 2 || h > t)
            continue;
        MarkZone band{z.left, int16_t(bBelow ? top - 1 : top), z.right, int16_t(bBelow ? bottom : bottom + 1)};
        band = ClipZoneToPage(runs, band.left, band.top, band.right, band.bottom);
        const std::vector<int16_t> cols = ColumnProfileOf(runs, band);
        if (cols.empty())
            continue;
        const int mx = *std::max_element(cols.begin(), cols.end());
        const int mn = *std::min_element(cols.begin(), cols.end());
        const int centre = int(cols.size()) / 2;
        int k = -1;
        // From the centre outward to the nearest column holding the most ink. The bar is grown
        // from there, so a piece of some other mark at the side of the zone is less likely to be
        // taken.
        for (int d = 0; d <= centre + 1 && k < 0; ++d)
            for (const int c : {centre - d, centre + d})
                if (c >= 0 && c < int(cols.size()) && cols[std::size_t(c)] == mx) {
                    k = c;
                    break;
                }
        // A quarter of the way up from the least to the most ink: with 6 and 1 the level is 2, and
        // the bar runs on while a column holds more than that.
        const int level = (mx + 3 * mn) / 4;
        int B = k, F = k;
        while (B > 0 && cols[std::size_t(B - 1)] > level)
            --B;
        while (F + 1 < int(cols.size()) && cols[std::size_t(F + 1)] > level)
            ++F;
        B += z.left;
        // From here on B and F are page columns and F is exclusive.
        F += z.left + 1;
        const int len = F - B;
        // Between three quarters of a head width and two head widths: 15 to 40 pixels for b = 20.
        if (len < b - b / 4 || len > 2 * b)
            continue;
        const int middle = (B + F) / 2;
        if (middle < inner.left || middle >= inner.right)
            continue;
        const int overLeft = std::max(0, inner.left - B), overRight = std::max(0, F - inner.right);
        if (overLeft > slack || overRight > slack || overLeft + overRight > 2 * (b / 3) + 2)
            continue;
        bool clear = true;
        for (int y = top; y <= bottom && clear; ++y) {
            // Rows through the middle of the bar must not run on past its ends, or it is a piece
            // of a longer line. White rows are allowed.
            const Span s = RowRunAt(runs, middle, y);
            if (s.black && (s.Width() > 2 * b || s.start < B - slack || s.end > F + slack))
                clear = false;
        }
        const int midRow = (top + bottom) / 2;
        for (int x = B; x < F && clear; ++x) {
            // The same test downward: a column running past the slack or thicker than t means a
            // stem or another sign is joined to the bar.
            const Span s = ColumnRunAt(runs, x, midRow);
            if (s.black && (s.Width() > t || s.start < top - slack || s.end - 1 > bottom + slack))
                clear = false;
        }
        if (!clear)
            continue;
        const MarkZone line{int16_t(B), int16_t(top), int16_t(F), int16_t(bottom + 1)};
        const std::vector<int16_t> fill = ColumnProfileOf(runs, line);
        long sum = 0;
        for (const int16_t v : fill)
            sum += v;
        // More than two thirds of the box must be black. A bar 18 long and 4 thick has 72 pixels
        // and needs at least 49.
        if (fill.empty() || 2L * h * long(fill.size()) >= 3L * sum)
            continue;
        out = line;
        return true;
    }
    return false;
}

// ---- wedges and fermatas ----------------------------------------------------

namespace {

struct SideTrace {
    std::vector<Span> runs; // one per row away from the point
};

// Steps 1 to 7 shared by wedges and fermatas; the point row and column and
// the two sides traced away from it.
struct PointShape {
    // The row of the tip, which is entry 0 of both sides.
    int pointRow = 0;
    // The middle column of the run in that row.
    int pm = 0;
    // The rows both sides have in common, made even; entries past n are not used.
    int n = 0;
    // The outermost columns, left in u and right in v, both inclusive, in the last of the n rows.
    int u = 0;
    int v = 0;
    SideTrace left;
    SideTrace right;
};

bool TraceSide(const CRunImage& runs, int startColumn, int pointRow, int dir, int maxRows, int b, int H, bool bLeft,
               SideTrace& side)
{
    // Each row is entered at the column the row before it chose, so the trace keeps to the outer
    // edge of the stroke and is not drawn into the inside of the shape.
    int column = startColumn;
    for (int k = 0; k < maxRows; ++k) {
        const int y = pointRow + dir * k;
        if (y < 0 || y >= runs.Height())
            break;
        Span s = RowRunAt(runs, column, y);
        if (!s.black)
            break;
        // A run this wide is a stave line or the like crossing the stroke. The last good run
        // stands in for it so that the trace gets through; on the very first row there is none,
        // and the trace fails.
        if (s.Width() > 2 * b) {
            if (side.runs.empty())
                break;
            s = side.runs.back();
        }
        side.runs.push_back(s);
        // The column of the run's outer third whose stroke reaches on
        // farthest away from the point.
        const int third = (s.end - 1 - s.start) / 3;
        // For a run over columns 10 to 19 the left side looks at 10 to 13 and the right side at 16
        // to 19.
        const int from = bLeft ? s.start : s.start + 2 * (s.end - 1 - s.start) / 3;
        const int to = bLeft ? s.start + third : s.end - 1;
        int best = column, reach = -1;
        for (int x = from; x <= to; ++x) {
            const Span c = ColumnRunAt(runs, x, y);
            // White columns and long vertical lines give no direction. If no column is left, the
            // trace goes straight on in the one it has.
            if (!c.black || c.Width() >= H)
                continue;
            const int r = dir > 0 ? c.end - y : y - c.start;
            if (r > reach) {
                reach = r;
                best = x;
            }
        }
        column = best;
    }
    return !side.runs.empty();
}

// Sums of steady widening: +8 a pixel outward, +1 a level step, -10 a pixel inward.
int Widening(const SideTrace& side, int n, bool bLeft)
{
    int sum = 0;
    for (int k = 1; k < n; ++k) {
        // Four rows with steps of 1, 1 and 0 pixels outward score 8 + 8 + 1 = 17 and pass the
        // caller's limit of 2n = 8. Steps of 1, 0 and -1 score -1 and fail, so one step back
        // undoes more than one step out gains.
        const int d = bLeft ? side.runs[std::size_t(k - 1)].start - side.runs[std::size_t(k)].start
                            : side.runs[std::size_t(k)].end - side.runs[std::size_t(k - 1)].end;
        sum += d > 0 ? 8 * d : d == 0 ? 1 : 10 * d;
    }
    return sum;
}

// Starts from a black run of the centre column, finds the tip, traces both sides away from it and
// tests size, symmetry and widening. The shape may be half filled when the answer is false, so a
// fresh one is needed for each candidate.
bool FindPointShape(const CRunImage& runs, const MarkZone& z, const Span& columnRun, int xm, int W, int b,
                    bool bPointDown, bool bFermata, PointShape& shape)
{
    // Runs of three head widths or more are taken for lines that are not part of the mark, both
    // along rows and along columns.
    const int H = 3 * b;
    int y = bPointDown ? columnRun.end - 1 : columnRun.start;
    const int inward = bPointDown ? -1 : 1;
    // Begins at the end of the run nearest the point and moves inward past rows lost in a wide
    // line. Without a row narrower than H there is nothing to climb from.
    for (;; y += inward) {
        if (y < columnRun.start || y >= columnRun.end)
            return false;
        const Span s = RowRunAt(runs, xm, y);
        if (!s.black)
            return false;
        if (s.Width() < H)
            break;
    }
    // Climb to the point.
    Span cur = RowRunAt(runs, xm, y);
    // Row by row towards the tip, each time through the column that reaches farthest that way. It
    // ends at a white pixel, at a wide line or at the edge of the page, and y and cur stay on the
    // last good row.
    for (;;) {
        const int c = bPointDown ? FarthestRunBelow(runs, cur.start, cur.end - 1, y, H)
                                 : FarthestRunAbove(runs, cur.start, cur.end - 1, y, H);
        const int ny = y - inward;
        if (ny < 0 || ny >= runs.Height())
            break;
        const Span next = RowRunAt(runs, c, ny);
        if (!next.black || next.Width() > H)
            break;
        y = ny;
        cur = next;
    }
    shape.pointRow = y;
    shape.pm = (cur.start + cur.end - 1) / 2;
    // The top of an arc is flatter than the tip of a wedge, so a fermata may be a whole head width
    // across here and a wedge only half. The zone is checked sideways only.
    if (cur.Width() > (bFermata ? b : b / 2) || shape.pm < z.left || shape.pm >= z.right)
        return false;
    const int dir = inward; // away from the point
    const int maxRows = z.bottom - z.top + 1;
    shape.left = shape.right = SideTrace{};
    if (!TraceSide(runs, cur.start, y, dir, maxRows, b, H, true, shape.left) ||
        !TraceSide(runs, cur.end - 1, y, dir, maxRows, b, H, false, shape.right))
        return false;
    const int ln = int(shape.left.runs.size()), rn = int(shape.right.runs.size());
    // The shorter side needs at least two thirds of the length of the longer: 20 rows against 30
    // pass, 19 do not.
    if (3 * std::min(ln, rn) < 2 * std::max(ln, rn))
        return false;
    int n = std::min(ln, rn);
    // An even count of at least 2 is what the later steps rely on, since SideIsStraight reads the
    // last two rows and divides by n - 1.
    n -= n % 2;
    if (n < 2)
        return false;
    shape.n = n;
    shape.u = shape.left.runs[std::size_t(n - 1)].start;
    shape.v = shape.right.runs[std::size_t(n - 1)].end - 1;
    const int span = shape.v - shape.u;
    // For W = 30 and b = 20 a fermata needs 15 rows and a span of 20 to 80 pixels, a wedge 30 rows
    // and a span of 10 to 60.
    if (bFermata ? (n < W / 2 || span < b || span > 4 * b) : (n < W || span < b / 2 || span > 3 * b))
        return false;
    if (!(shape.u < shape.pm && shape.pm < shape.v))
        return false;
    // The tip may lie outside the zone, but the shape's middle row has to be inside.
    const int halfRow = y + dir * (n / 2);
    if (halfRow < z.top || halfRow >= z.bottom)
        return false;
    // An arc is judged about the middle of its open end, a wedge about its tip, so a leaning wedge
    // loses rows here.
    const int c = bFermata ? (shape.u + shape.v) / 2 : shape.pm;
    int centred = 0;
    for (int k = 0; k < n; ++k) {
        const int l = shape.left.runs[std::size_t(k)].start, r = shape.right.runs[std::size_t(k)].end - 1;
        // Neither side may be twice as far from the centre as the other: 19 and 10 pixels count as
        // centred, 20 and 10 do not. More than half the rows have to be.
        centred += c - l < 2 * (r - c) && r - c < 2 * (c - l);
    }
    if (centred <= n / 2)
        return false;
    return Widening(shape.left, n, true) >= 2 * n && Widening(shape.right, n, false) >= 2 * n;
}

// Entries where the two sides are different runs; the mean widths of the
// rest, -1 for a filled or single shape.
int StrokeWidths(const PointShape& s, int& meanLeft, int& meanRight)
{
    int differ = 0, lead = -1;
    for (int k = 0; k < s.n; ++k) {
        const Span& a = s.left.runs[std::size_t(k)];
        const Span& b = s.right.runs[std::size_t(k)];
        // Near the point both traces lie in the same run. They part where the white inside of the
        // shape begins, and a filled shape never gets that far.
        const bool same = a.start == b.start && a.end == b.end;
        differ += !same;
        if (!same && lead < 0)
            lead = k;
    }
    meanLeft = meanRight = -1;
    // With fewer than three fifths of the rows apart, 6 of 10, there are no two strokes to measure
    // and both means stay -1.
    if (5 * differ < 3 * s.n || lead < 0)
        return differ;
    long sl = 0, sr = 0;
    // The rows before the strokes part are left out, as their shared runs would make the strokes
    // seem thicker.
    const int rows = s.n - lead;
    for (int k = lead; k < s.n; ++k) {
        sl += s.left.runs[std::size_t(k)].Width();
        sr += s.right.runs[std::size_t(k)].Width();
    }
    meanLeft = int((2 * sl + 1) / (2 * rows));
    meanRight = int((2 * sr + 1) / (2 * rows));
    return differ;
}

// The ideal line from the point to a side's last two middles lies inside
// the side's runs in at least two thirds of the rows.
bool SideIsStraight(const SideTrace& side, int n, int pm)
{
    // The middles of the last two rows are averaged, which softens one ragged row at the end of
    // the stroke.
    const double endMid = (side.runs[std::size_t(n - 1)].start + side.runs[std::size_t(n - 1)].end - 1 +
                           side.runs[std::size_t(n - 2)].start + side.runs[std::size_t(n - 2)].end - 1) /
                          4.0;
    int inside = 0;
    for (int k = 0; k < n; ++k) {
        const double x = pm + (endMid - pm) * k / double(n - 1);
        const Span& s = side.runs[std::size_t(k)];
        // Half a pixel of tolerance on either side; end is exclusive, so end - 0.5 is half a pixel
        // past the last black column.
        inside += x >= s.start - 0.5 && x <= s.end - 0.5;
    }
    return 3 * inside >= 2 * n;
}

} // namespace

// Tries the black runs of the zone's centre column from top to bottom and takes the first that
// traces as a pointed shape with two straight sides. A filled wedge is found too, with both means
// at -1, so a caller wanting an open one has to check the means as well as the result.
bool FindWedge(const CRunImage& runs, MarkZone zone, int W, int b, bool bPointDown, MarkZone& out, int& meanLeft,
               int& meanRight)
{
    meanLeft = meanRight = -1;
    const MarkZone z = ClipZoneToPage(runs, zone.left, zone.top, zone.right, zone.bottom);
    if (IsEmptyZone(z) || b <= 0)
        return false;
    const int xm = (z.left + z.right) / 2;
    for (const Span& run : BlackRunsInColumn(runs, xm, z.top, z.bottom)) {
        PointShape s;
        if (!FindPointShape(runs, z, run, xm, W, b, bPointDown, false, s))
            continue;
        if (!SideIsStraight(s.left, s.n, s.pm) || !SideIsStraight(s.right, s.n, s.pm))
            continue;
        // At most one and a half times as wide as the zone, or it is likely to belong to more than
        // this group.
        if (2 * (s.v - s.u) > 3 * (z.right - z.left))
            continue;
        StrokeWidths(s, meanLeft, meanRight);
        out = bPointDown ? MarkZone{int16_t(s.u), int16_t(s.pointRow - s.n), int16_t(s.v + 1), int16_t(s.pointRow + 1)}
                         : MarkZone{int16_t(s.u), int16_t(s.pointRow), int16_t(s.v + 1), int16_t(s.pointRow + s.n)};
        return true;
    }
    return false;
}

// Finds an arc with the tracing used for wedges, without the test for straight sides, and then
// requires a dot on its open side. An arc alone is not reported. The means are set on success only
// and are then above 0.
bool FindFermata(const CRunImage& runs, MarkZone zone, int W, int b, bool bOpensUp, MarkZone& out, int& meanLeft,
                 int& meanRight)
{
    meanLeft = meanRight = -1;
    const MarkZone z = ClipZoneToPage(runs, zone.left, zone.top, zone.right, zone.bottom);
    if (IsEmptyZone(z) || b <= 0)
        return false;
    const int xm = (z.left + z.right) / 2;
    // An arc opening downward has its point (the top of the arc) at the top.
    const bool pointDown = bOpensUp;
    for (const Span& run : BlackRunsInColumn(runs, xm, z.top, z.bottom)) {
        PointShape s;
        if (!FindPointShape(runs, z, run, xm, W, b, pointDown, true, s))
            continue;
        int ml = -1, mr = -1;
        // Two separate strokes are needed in three fifths of the rows, neither more than twice as
        // thick as the other.
        if (5 * StrokeWidths(s, ml, mr) < 3 * s.n || ml <= 0 || mr <= 0 || ml > 2 * mr || mr > 2 * ml)
            continue;
        MarkZone arc = bOpensUp ? MarkZone{int16_t(s.u), int16_t(s.pointRow - s.n), int16_t(s.v + 1),
                                           int16_t(s.pointRow + 1)}
                                : MarkZone{int16_t(s.u), int16_t(s.pointRow), int16_t(s.v + 1),
                                           int16_t(s.pointRow + s.n)};
        // The dot between the arc's inner edges, on its open side.
        const int k = std::min(s.n - 1, (s.n / 2 + (s.n / 2) % 2 + s.n) / 2 - 1);
        // Between the arc's inner edges over every row the dot's zone shares
        // with the arc: the sides lean in above row k, and their ink inside
        // the zone put the dot's middle row at its narrow top row, where
        // the dot measured too wide for its height and was refused.
        int innerLeft = s.left.runs[std::size_t(k)].end, innerRight = s.right.runs[std::size_t(k)].start;
        // With n = 20, k is 14 and rows 10 to 13 are taken in as well, each able only to narrow
        // the zone.
        for (int i = std::min(k, s.n / 2); i < k; ++i) {
            innerLeft = std::max(innerLeft, s.left.runs[std::size_t(i)].end);
            innerRight = std::min(innerRight, s.right.runs[std::size_t(i)].start);
        }
        const int middle = (arc.top + arc.bottom) / 2;
        // The zone starts at the middle of the arc and goes n rows towards the open side, about
        // half of them past the arc's end, so a dot sitting low in the opening is still inside.
        MarkZone dotZone = bOpensUp ? MarkZone{int16_t(innerLeft), int16_t(middle - s.n), int16_t(innerRight),
                                               int16_t(middle)}
                                    : MarkZone{int16_t(innerLeft), int16_t(middle), int16_t(innerRight),
                                               int16_t(middle + s.n)};
        MarkZone dot;
        // The dot may be from 2 pixels up to the arc's own span, with no right margin because the
        // strokes already bound the zone. If the inner edges cross, the zone is empty and the
        // candidate falls.
        if (FindDot(runs, dotZone, 2, s.v - s.u, 0, dot) == 0)
            continue;
        // The result covers arc and dot together.
        arc.top = std::min(arc.top, dot.top);
        arc.bottom = std::max(arc.bottom, dot.bottom);
        meanLeft = ml;
        meanRight = mr;
        out = arc;
        return true;
    }
    return false;
}

// ---- FindAccent -------------------------------------------------------------

namespace {

// The vertical extent of a stroke in one column. Entry 0 is the column of the point and entry k
// lies k columns to its left, so equal indices of the two strokes share a column.
struct StrokeColumn {
    int top = 0;
    int bottom = 0; // inclusive
};

// A stroke traced leftward from column px: per column the vertical run
// through the tracked row. Ends by itself at a column without one; false
// when it runs on past maxLength columns.
bool TraceAccentStroke(const CRunImage& runs, int px, int py, int zoneHeight, int maxLength, bool bUpper,
                       std::vector<StrokeColumn>& cols)
{
    int row = py;
    for (int x = px; x >= 0; --x) {
        // Ink going on this long is a line, not an arm of an accent, and the candidate is refused
        // instead of being cut short.
        if ((int)cols.size() > maxLength)
            return false;
        // The row whose run reaches farthest left of the column.
        int from = row, to = row;
        if (!cols.empty()) {
            const StrokeColumn& p = cols.back();
            const int middle = (p.top + p.bottom) / 2;
            // Beginning at the shared point, the upper stroke searches the upper half of the last
            // run and the lower one the lower half. This is what makes the two traces part.
            from = bUpper ? p.top : middle;
            to = bUpper ? middle : p.bottom;
        }
        int best = -1, bestExtent = -1;
        for (int y = from; y <= to; ++y) {
            const Span s = RowRunAt(runs, x, y);
            if (!s.black)
                continue;
            // A row running twice the zone's height or more is a stave line; it counts as no
            // reach, so any real stroke in another row is preferred.
            const int extent = s.Width() >= 2 * zoneHeight ? 0 : std::min(s.end, x) - s.start;
            // On a tie the upper stroke keeps the topmost row and the lower one takes the
            // bottommost, so each leans towards its own outer edge.
            if (bUpper ? extent > bestExtent : extent >= bestExtent) {
                bestExtent = extent;
                best = y;
            }
        }
        if (best < 0)
            return true;
        const Span c = ColumnRunAt(runs, x, best);
        // A column run of half the zone's height or more is a stem or a blot. The stroke ends
        // before it and the columns so far are kept.
        if (!c.black || 2 * c.Width() >= zoneHeight)
            return true;
        cols.push_back({c.start, c.end - 1});
        row = best;
    }
    return true;
}

int Steadiness(const std::vector<StrokeColumn>& cols, int n, bool bUpper)
{
    int sum = 0;
    for (int k = 1; k < n; ++k) {
        // Leftward the upper stroke rises and the lower one descends.
        const int d = bUpper ? cols[std::size_t(k - 1)].top - cols[std::size_t(k)].top
                             : cols[std::size_t(k)].bottom - cols[std::size_t(k - 1)].bottom;
        // For n = 12 there are 11 steps. Three rises of one pixel and eight level steps give 36 +
        // 16 = 52 for the upper stroke, over the caller's limit of 3n = 36, while a single rise
        // gives 12 + 20 = 32 and fails. A step back costs more than a step out earns.
        sum += bUpper ? (d > 0 ? 12 * d : d == 0 ? 2 : 14 * d) : (d > 0 ? 11 * d : d == 0 ? 2 : 12 * d);
    }
    return sum;
}

bool StrokeIsStraight(const std::vector<StrokeColumn>& cols, int n, int py)
{
    // The far end is the average middle of the last two columns, so n has to be at least 2.
    const double end = (cols[std::size_t(n - 1)].top + cols[std::size_t(n - 1)].bottom + cols[std::size_t(n - 2)].top +
                        cols[std::size_t(n - 2)].bottom) /
                       4.0;
    int inside = 0;
    for (int k = 0; k < n; ++k) {
        const double y = py + (end - py) * k / double(n - 1);
        // The ideal line starts at py for k = 0 and ends at the far end for k = n - 1. Three
        // quarters of the columns have to hold it, a stricter share than for wedges.
        inside += y >= cols[std::size_t(k)].top - 0.5 && y <= cols[std::size_t(k)].bottom + 0.5;
    }
    return 4 * inside >= 3 * n;
}

} // namespace

// Finds a sign with its point at the right and two arms opening to the left. From a black run of
// the centre column it goes right to the point, then traces both arms back from there and compares
// them. The first run to pass wins, from the top down.
bool FindAccent(const CRunImage& runs, MarkZone zone, int W, int b, MarkZone& out)
{
    const MarkZone z = ClipZoneToPage(runs, zone.left, zone.top, zone.right, zone.bottom);
    if (IsEmptyZone(z) || b <= 0)
        return false;
    const int zw = z.right - z.left, zh = z.bottom - z.top;
    const int xm = (z.left + z.right) / 2;
    for (const Span& run : BlackRunsInColumn(runs, xm, z.top, z.bottom)) {
        // Skips runs hanging more than W below the zone and runs whose top row belongs to a long
        // horizontal line.
        if (run.end - 1 > z.bottom + W || RowRunAt(runs, xm, run.start).Width() > 2 * zw)
            continue;
        // Follow the middle of the column runs rightward to the point.
        int h = (run.start + run.end - 1) / 2, px = xm, py = h;
        // In each column the row reaching farthest right is followed, until the next column is
        // white or part of a long line. px and py then hold the last column reached and the middle
        // of its run.
        for (int x = xm;; ++x) {
            const Span r = RowRunAt(runs, x, h);
            if (!r.black || r.Width() > 2 * zw || x >= runs.Width())
                break;
            const Span c = ColumnRunAt(runs, x, h);
            px = x;
            py = (c.start + c.end - 1) / 2;
            int first = -1, last = -1, reach = -1;
            for (int y = c.start; y < c.end; ++y) {
                const Span rr = RowRunAt(runs, x, y);
                // A long row counts as no reach, so that a stave line does not pull the path along
                // with it.
                const int e = rr.Width() >= 2 * zh ? 0 : rr.end - std::max<int>(rr.start, x);
                if (e > reach) {
                    reach = e;
                    first = last = y;
                } else if (e == reach)
                    last = y;
            }
            if (first < 0)
                break;
            // Of the first and last rows that reach equally far, the one nearer the middle of the
            // stroke is followed.
            h = std::abs(first - py) <= std::abs(last - py) ? first : last;
        }
        std::vector<StrokeColumn> upper, lower;
        if (!TraceAccentStroke(runs, px, py, zh, 2 * zw, true, upper))
            continue;
        if (!TraceAccentStroke(runs, px, py, zh, 2 * zw, false, lower))
            continue;
        // Each arm needs 3 columns and at most twice the length of the other. This also makes the
        // even n below at least 2.
        if (upper.size() < 3 || lower.size() < 3 || upper.size() > 2 * lower.size() || lower.size() > 2 * upper.size())
            continue;
        int n = int(std::min(upper.size(), lower.size()));
        n -= n % 2;
        // The arms may be from three quarters of a head width to three head widths long, 15 to 60
        // pixels for b = 20, and their middle column has to lie in the zone.
        if (n < b - b / 4 || n > 3 * b || px - n / 2 < z.left || px - n / 2 > z.right)
            continue;
        // Rows count downward, so a smaller top is higher. The upper arm must rise in both halves
        // and the lower one fall in both, which rules out a bracket that opens and then runs
        // level.
        if (!(upper[0].top > upper[std::size_t(n / 2)].top && upper[std::size_t(n / 2)].top > upper[std::size_t(n - 1)].top))
            continue;
        if (!(lower[0].bottom < lower[std::size_t(n / 2)].bottom &&
              lower[std::size_t(n / 2)].bottom < lower[std::size_t(n - 1)].bottom))
            continue;
        if (Steadiness(upper, n, true) <= 3 * n || Steadiness(lower, n, false) <= 3 * n)
            continue;
        if (!StrokeIsStraight(upper, n, py) || !StrokeIsStraight(lower, n, py))
            continue;
        // The far ends of the arms are the outermost rows, so the box takes its top from the upper
        // arm and its bottom from the lower.
        out = MarkZone{int16_t(px - n), int16_t(upper[std::size_t(n - 1)].top), int16_t(px + 1),
                       int16_t(lower[std::size_t(n - 1)].bottom + 1)};
        return true;
    }
    return false;
}

// ---- FindDownBow ------------------------------------------------------------

bool FindDownBow(const CRunImage& runs, MarkZone zone, int W, MarkZone& out)
{
    const MarkZone z = ClipZoneToPage(runs, zone.left, zone.top, zone.right, zone.bottom);
    if (IsEmptyZone(z))
        return false;
    const std::vector<int16_t> rows = RowProfileOf(runs, z);
    const int zw = z.right - z.left;
    // A bar is a stretch of rows at least half full. The search goes upward from the row nearest
    // the notes, so the lowest bar with two legs wins.
    for (int r = int(rows.size()) - 1; r >= 0; --r) {
        if (2 * rows[std::size_t(r)] < zw)
            continue;
        const int i = r;
        int j = i;
        while (j > 0 && 2 * rows[std::size_t(j - 1)] >= zw)
            --j;
        r = j; // the next bar is looked for above this one
        // The distance between the first and last rows, 4 for a bar of 5 rows. At least 1, since
        // with 0 the half-thickness tests below would accept columns without ink.
        const int barTop = z.top + j, barBottom = z.top + i, thick = std::max(1, i - j);
        // A third of the zone is added on each side, so the ends of a bar wider than the zone can
        // be seen.
        const MarkZone wide = ClipZoneToPage(runs, z.left - zw / 3, barTop, z.right + zw / 3, barBottom + 1);
        const std::vector<int16_t> cols = ColumnProfileOf(runs, wide);
        if (cols.empty())
            continue;
        const int mid = (z.left + z.right) / 2 - wide.left;
        // The bar has to pass through the middle of the zone, since it is grown outward from
        // there.
        if (mid < 0 || mid >= int(cols.size()) || 2 * cols[std::size_t(mid)] < thick)
            continue;
        int a = mid, e = mid;
        while (a > 0 && 2 * cols[std::size_t(a - 1)] >= thick)
            --a;
        while (e + 1 < int(cols.size()) && 2 * cols[std::size_t(e + 1)] >= thick)
            ++e;
        // A bar reaching the left edge of even the widened zone has no visible end and is taken
        // for a line. Anything shorter than W is too small.
        if (a == 0 || e - a + 1 < W)
            continue;
        const int left = wide.left + a, right = wide.left + e;
        // A column has to go below reach to count as a leg; the thickness of the bar alone does
        // not get it there.
        const int midRow = (barTop + barBottom) / 2, reach = barTop + 2 * thick;
        // For a bar over columns 100 to 139 the legs are looked for in 100 to 109 and 130 to 139,
        // and 110 to 129 have to be open.
        const int quarter = std::max(1, (right - left + 1) / 4);
        // Walks outward from the inner edge of the quarter and gives the last row of the first
        // column that goes deep enough, or -1 without one.
        auto leg = [&](int from, int to, int step) {
            for (int x = from; x != to + step; x += step) {
                const Span c = ColumnRunAt(runs, x, midRow);
                if (c.black && c.end - 1 > reach)
                    return c.end - 1;
            }
            return -1;
        };
        const int leftLeg = leg(left + quarter - 1, left, -1);
        const int rightLeg = leg(right - quarter + 1, right, +1);
        if (leftLeg < 0 || rightLeg < 0)
            continue;
        bool open = true;
        for (int x = left + quarter; x <= right - quarter && open; ++x) {
            const Span c = ColumnRunAt(runs, x, midRow);
            // Ink hanging below the bar between the legs, or rising above it by more than its
            // thickness, means a different sign.
            if (c.black && (c.end - 1 > reach || c.start < barTop - thick))
                open = false;
        }
        if (!open)
            continue;
        // The legs may differ in length; the longer one sets the bottom.
        out = MarkZone{int16_t(left), int16_t(barTop), int16_t(right + 1), int16_t(std::max(leftLeg, rightLeg) + 1)};
        return true;
    }
    return false;
}

// ---- zone tests -------------------------------------------------------------

namespace {

MarkZone Zone(const CRunImage& runs, int l, int t, int r, int b) { return ClipZoneToPage(runs, l, t, r, b); }

} // namespace

MarkFind DetectFermatas(const CRunImage& runs, const MarkGroup& g)
{
    MarkFind f;
    const int W = g.lineWeight, b = g.headWidth;
    // The zones start at the outer of two edges, that of the group or that of topY and botY, so
    // the search for a fermata stays clear of the ground in between.
    const int up = std::min<int>(g.group.top, g.topY), down = std::max<int>(g.group.bottom, g.botY);
    int ml, mr;
    // Six line weights high, 180 rows for W = 30. Above the notes the arc opens downward, below
    // them upward.
    if (FindFermata(runs, Zone(runs, g.group.left, up - 6 * W, g.group.right, up), W, b, false, f.above, ml, mr) &&
        ml > 0)
        f.bits |= MarkFermataAbove;
    if (FindFermata(runs, Zone(runs, g.group.left, down, g.group.right, down + 6 * W), W, b, true, f.below, ml, mr) &&
        ml > 0)
        f.bits |= MarkFermataBelow;
    return f;
}

MarkFind DetectBowings(const CRunImage& runs, const MarkGroup& g)
{
    MarkFind f;
    const int W = g.lineWeight, b = g.headWidth;
    const int up = std::min<int>(g.group.top, g.topY);
    // This zone ends at up, while the wedge's zone further down goes on to the top of the group
    // and so takes in the rows between the two.
    if (FindDownBow(runs, Zone(runs, g.group.left, up - 6 * W, g.group.right, up), W, f.above))
        f.bits |= MarkDownBow;
    int ml, mr;
    MarkZone wedge;
    // The means have to be above 0, which leaves out filled wedges. A separate zone receives the
    // wedge, so a refused one leaves no rectangle behind.
    if (FindWedge(runs, Zone(runs, g.group.left, up - 6 * W, g.group.right, g.group.top), W, b, true, wedge, ml, mr) &&
        ml > 0) {
        f.bits |= MarkUpBow;
        f.below = wedge; // the up-bow's rectangle, kept apart from the down-bow's
    }
    return f;
}

MarkFind DetectAccents(const CRunImage& runs, const MarkGroup& g)
{
    MarkFind f;
    const int W = g.lineWeight, b = g.headWidth;
    const int up = std::min<int>(g.group.top, g.topY), down = std::max<int>(g.group.bottom, g.botY);
    // The zones begin right at the group's edge and reach 6 W past the outer edge. Both sides are
    // searched independently, so both bits may be set.
    if (FindAccent(runs, Zone(runs, g.group.left, up - 6 * W, g.group.right, g.group.top), W, b, f.above))
        f.bits |= MarkAccentAbove;
    if (FindAccent(runs, Zone(runs, g.group.left, g.group.bottom, g.group.right, down + 6 * W), W, b, f.below))
        f.bits |= MarkAccentBelow;
    return f;
}

MarkFind DetectStrongAccents(const CRunImage& runs, const MarkGroup& g)
{
    MarkFind f;
    const int W = g.lineWeight, b = g.headWidth;
    const int up = std::min<int>(g.group.top, g.topY), down = std::max<int>(g.group.bottom, g.botY);
    int ml, mr;
    // The wedge points away from the notes, down below them and up above them. A filled wedge
    // fills in the rectangle without setting the bit, so the rectangle means something only
    // together with its bit.
    if (FindWedge(runs, Zone(runs, g.group.left, g.group.bottom, g.group.right, down + 6 * W), W, b, true, f.below, ml,
                  mr) &&
        ml > 0)
        f.bits |= MarkStrongAccentBelow;
    if (FindWedge(runs, Zone(runs, g.group.left, up - 6 * W, g.group.right, g.group.top), W, b, false, f.above, ml, mr) &&
        ml > 0)
        f.bits |= MarkStrongAccentAbove;
    return f;
}

MarkFind DetectTenutos(const CRunImage& runs, const MarkGroup& g)
{
    MarkFind f;
    const int W = g.lineWeight, b = g.headWidth;
    // The zones go in unclipped because FindTenuto widens them before clipping. Only 3 W is
    // searched, half the height used for accents.
    if (FindTenuto(runs, MarkZone{g.group.left, g.group.bottom, g.group.right, int16_t(g.group.bottom + 3 * W)}, W, b,
                   f.below, true))
        f.bits |= MarkTenutoBelow;
    if (FindTenuto(runs, MarkZone{g.group.left, int16_t(g.group.top - 3 * W), g.group.right, g.group.top}, W, b, f.above,
                   false))
        f.bits |= MarkTenutoAbove;
    return f;
}

MarkFind DetectStaccatos(const CRunImage& runs, const MarkGroup& g)
{
    MarkFind f;
    const int W = g.lineWeight;
    // The smallest dot is 4 pixels up to W = 35 and about an eighth of W above that, so 5 for W =
    // 40.
    const int size = W > 35 ? (W + 4) / 8 : 4;
    // About three quarters of W: 22 for W = 30.
    const int maxSize = W - (W + 2) / 4;
    // One and a half line weights, 45 rows for W = 30, as the dot is expected close to the group.
    const int h = W + (W + 1) / 2;
    // Below is tried first and above only when nothing was found there, so at most one of the two
    // bits is set. The smallest size also serves as the right margin, which refuses dots close to
    // the group's right edge.
    if (FindDot(runs, Zone(runs, g.group.left, g.group.bottom, g.group.right, g.group.bottom + h), size, maxSize, size,
                f.below) != 0)
        f.bits |= MarkStaccatoBelow;
    else if (FindDot(runs, Zone(runs, g.group.left, g.group.top - h, g.group.right, g.group.top), size, maxSize, size,
                     f.above) != 0)
        f.bits |= MarkStaccatoAbove;
    return f;
}

} // namespace qv
