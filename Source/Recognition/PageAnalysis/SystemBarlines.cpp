// System barlines: strokes that cross the gap between two staves of a system
// fix where the system's barlines stand; each position is then measured and
// placed in every staff of the system at once.
#include "Recognition/PageAnalysis/BarlinePass.h"

#include "Recognition/PageAnalysis/ArpeggioDetector.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace qv {

namespace {

int TopLine(const StaveBreakpoint& b)
{
    return b.lineY[0];
}

int BottomLine(const StaveBreakpoint& b)
{
    return b.lineY[std::max(b.lineCount - 1, 0)];
}

} // namespace

int TestGapStroke(const CRunImage& image, int pageUnit, const StaffEntry& lower, const ShortRect& window, int s,
                  int16_t* p)
{
    const int U = pageUnit, S = lower.lineSpacing, W = lower.lineThickness, L = lower.left, R = lower.right;
    struct Columns {
        int min = 0, max = 0, mean = 0;
        bool valid = false;
    };
    // The column profile of a rectangle clipped to the page (into buffer
    // when one is given).
    auto columns = [&](int left, int top, int right, int bottom, int16_t* buffer = nullptr) {
        Columns c;
        left = std::max(left, 0);
        top = std::max(top, 0);
        right = std::min(right, image.Width());
        bottom = std::min(bottom, image.Height());
        if (left >= right || top >= bottom || right - left > kBarProfileColumns)
            return c;
        int16_t lo, hi, mean;
        image.ColumnProfile(ShortRect{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)}, lo, hi, mean,
                            buffer);
        c = Columns{lo, hi, mean, true};
        return c;
    };
    const Columns all = columns(window.left, window.top, window.right, window.bottom, p);
    if (!all.valid)
        return 0;
    ShortRect w{int16_t(std::max<int>(window.left, 0)), int16_t(std::max<int>(window.top, 0)),
                int16_t(std::min<int>(window.right, image.Width())), int16_t(std::min<int>(window.bottom, image.Height()))};
    const int n = w.right - w.left;
    // The stroke: the run around the darkest column nearest the middle.
    int peak = -1;
    for (int d = 0; d <= n && peak < 0; ++d) {
        if (n / 2 + d < n && p[n / 2 + d] == all.max)
            peak = n / 2 + d;
        else if (n / 2 - d >= 0 && p[n / 2 - d] == all.max)
            peak = n / 2 - d;
    }
    if (peak < 0)
        return 0;
    const int level = (all.mean + all.max + 1) / 2;
    int a = peak, b = peak + 1;
    while (a > 0 && p[a - 1] >= level)
        --a;
    while (b < n && p[b] >= level)
        ++b;
    a += w.left;
    b += w.left;
    auto inside = [&](int x) { return R - x > 2 * U + U / 2 && x - L > U + U / 2; };
    if (!inside(a) || !inside(b) || !inside((a + b + 1) / 2))
        return 1; // near an end of the staff
    // Flanks: a stem has a notehead on one side, a barline clear paper on both.
    const Columns fl = columns(a - 2 * U, w.top + U, a, w.bottom - U);
    const Columns fr = columns(b, w.top + U, b + 2 * U, w.bottom - U);
    const int eL = fl.valid ? fl.min : 0, eR = fr.valid ? fr.min : 0;
    const int mx = std::max(eL, eR), d = std::abs(eL - eR);
    if (mx > U + std::max(S, W) && d > (U + 1) / 2)
        return mx < S + (S + 2) / 4 ? -2 : -1;
    if (d >= std::max(U, std::min(eL, eR))) {
        if (R - b <= 2 * U) {
            const Columns own = columns(a - U / 2, w.top, b + U / 2, w.bottom);
            return own.valid && 2 * own.max > 3 * S + 2 * s ? 1 : 0;
        }
        if (2 * d > 3 * U && S - d / 4 - U < mx)
            return 0;
    }
    // In each half of the window the stroke stands clearly above paper that
    // looks alike on both sides.
    const int middle = (w.top + w.bottom) / 2;
    for (const auto& [top, bottom] : {std::pair<int, int>{w.top, middle}, std::pair<int, int>{middle, w.bottom}}) {
        const Columns left = columns(a - 4 * U, top, a, bottom);
        const Columns right = columns(b, top, b + 4 * U, bottom);
        const Columns own = columns(a, top, b, bottom);
        const int l = left.valid ? left.min : 0, r = right.valid ? right.min : 0;
        if (std::abs(l - r) > S / 2 || !own.valid || own.max - std::max(l, r) <= S / 2)
            return 0;
    }
    return 1;
}

int CBarlinePass::TestGapStroke(const StaffEntry& lower, const ShortRect& window, int s)
{
    return qv::TestGapStroke(image_, unit_, lower, window, s, scratch_[3]);
}

void CBarlinePass::ScanGap(int staff)
{
    SelectStaff(staff);
    const int U = unit_;
    const StaffEntry& upper = staves_.entries[staff - 1];
    StaffEntry& lower = staves_.entries[staff];
    const int S = lower.lineSpacing;
    const StaveBreakpoint& ua = upper.breakpoints[0];
    const StaveBreakpoint& ub = upper.breakpoints[std::max(upper.breakpointCount - 1, 0)];
    const StaveBreakpoint& la = lower.breakpoints[0];
    const StaveBreakpoint& lb = lower.breakpoints[std::max(lower.breakpointCount - 1, 0)];
    ShortRect window{int16_t(la.x - 4 * S), int16_t(std::min(BottomLine(ua), BottomLine(ub)) - U),
                     int16_t(lower.right + 2 * S), int16_t(std::max(TopLine(la), TopLine(lb)) + U)};
    StaveBarlineList& list = gaps_.lists[staff];
    list.cells[0].left = 1;
    if (!Clip(window) || block_ == nullptr)
        return;
    const int gap = std::min(TopLine(la), TopLine(lb)) - std::max(BottomLine(ua), BottomLine(ub));
    int height = window.bottom - window.top;
    if (HighResolution() && gap > 2 * S && height > 4 * S) {
        window.top = int16_t(window.top + (height - 4 * S) / 4);
        height = window.bottom - window.top;
        window.bottom = int16_t(window.bottom - (height - 4 * S) / 4);
        height = window.bottom - window.top;
    }
    int16_t lo, hi, mean;
    image_.ColumnProfile(window, lo, hi, mean, block_);
    const int level = HighResolution() ? height / 2 : (mean + height / 2) / 2;
    const std::vector<BarSegment> segments =
        FindBarSegments(block_, window.right - window.left, window.left, std::max(level, 1));
    const int meanSpace = (upper.lineSpacing + lower.lineSpacing) / 2;
    bool startTaken = false;
    for (std::size_t k = 0; k < segments.size(); ++k) {
        BarSegment seg = segments[k];
        bool opening = false;
        if (seg.x + seg.width <= lower.left - U / 2)
            continue; // left of the staff: a bracket's stroke
        if (!startTaken && seg.x <= lower.left + U) {
            // The system's opening line, never wider than a thin line,
            // centred on the staff's start.
            startTaken = true;
            opening = true;
            const int width = std::max(2 * U, 6);
            if (seg.width > width)
                seg = BarSegment{lower.left - width / 2, width};
        } else if (seg.width >= S || seg.x <= lower.left + U) {
            continue;
        }
        // The stroke must cross three quarters of the gap between the lines
        // at its column, as a thin or thick line.
        StaveBreakpoint above, below;
        above.x = below.x = seg.x;
        StaffEntryLinesAtX(above, upper);
        StaffEntryLinesAtX(below, lower);
        ShortRect stroke{int16_t(seg.x - S / 2), int16_t(BottomLine(above) + U), int16_t(seg.x + seg.width + S / 2),
                         int16_t(TopLine(below) - U)};
        Profile p = Columns(stroke);
        if (opening && p.valid && 4 * (p.height - p.max) >= p.height) {
            // A thin opening line the scan set slanting steps a column on its
            // way across the gap, and no one column holds all of it: the rows
            // its own columns cover cross the gap. (Inside the staves two
            // stems of the staves' notes can stand so, one above the other.)
            const ShortRect own{int16_t(seg.x - 1), stroke.top, int16_t(seg.x + seg.width + 1), stroke.bottom};
            p.max = int16_t(std::max<int>(p.max, RowsWithInk(own)));
        }
        if (!p.valid || 4 * (p.height - p.max) >= p.height || 2 * p.min > p.max)
            continue;
        // Two stems standing in line, one from the upper staff down to a
        // beam under it and one down from a head over the lower staff, can
        // cover three quarters of the gap between them; a line joining the
        // staves leaves no blank a space tall in its columns.
        if (!opening && LongestBlankRows(ShortRect{int16_t(seg.x - 1), stroke.top, int16_t(seg.x + seg.width + 1),
                                                   stroke.bottom}) > S)
            continue;
        // A stroke clear of its neighbouring segments must look like a line
        // joining the staves, not a stem with its notehead in the gap.
        const int previousEnd = k > 0 ? segments[k - 1].x + segments[k - 1].width : -1000;
        const int nextStart = k + 1 < segments.size() ? segments[k + 1].x : 32767;
        const ShortRect test{int16_t(std::max(seg.x - S / 2, previousEnd)), stroke.top,
                             int16_t(std::min(seg.x + seg.width + S / 2, nextStart)), stroke.bottom};
        // The thin line of a closing barline stands just before the thick
        // line that ends the staves: a line, not a stem, even where staves
        // packed a space apart leave too short a gap for the stroke test.
        const bool closingThin = k + 1 < segments.size() && nextStart - (seg.x + seg.width) < S &&
                                 segments[k + 1].width > seg.width &&
                                 std::abs(segments[k + 1].x + segments[k + 1].width - lower.right) <= 2 * U;
        if (seg.x - previousEnd >= 3 && nextStart - (seg.x + seg.width) >= 3 && !closingThin &&
            TestGapStroke(lower, test, meanSpace) <= 0)
            continue;
        // A wavy line across the gap is an arpeggio over both staves.
        if (HasArpeggioLine(image_, test))
            continue;
        BarlineCell* cell = NextFreeCell(list, staff);
        if (cell == nullptr)
            break;
        *cell = BarlineCell{int16_t(seg.x), stroke.top, int16_t(seg.x + seg.width), int16_t(stroke.top + p.max),
                            int16_t(seg.width <= std::max(2 * U, 4) ? 2 : 4)};
        ++list.cells[0].left;
    }
    if (list.cells[0].left > 2) {
        staves_.entries[staff - 1].barlineLinkFlags |= kSystemJoinsBelow;
        lower.barlineLinkFlags |= kSystemJoinsAbove;
    }
}

namespace {

// Columns per pixel of rise of the staff's top line; a level staff gets 0
// as its system's first staff and a very large value otherwise.
int InverseSlope(const StaffEntry& e, bool firstOfSystem)
{
    const StaveBreakpoint& a = e.breakpoints[0];
    const StaveBreakpoint& b = e.breakpoints[std::max(e.breakpointCount - 1, 0)];
    const int d = TopLine(b) - TopLine(a);
    if (d == 0)
        return firstOfSystem ? 0 : 0x7fff;
    return (e.right - e.left + std::abs(d) / 2) / d;
}

// The staff's left and right offsets blended linearly along it at x.
int OffsetBlend(const StaffEntry& e, int x)
{
    const int span = e.right - e.left;
    if (span <= 0)
        return e.leftOffset;
    long long v = 0;
    if (e.right - x > 0)
        v += static_cast<long long>(e.right - x) * e.leftOffset;
    if (x - e.left > 0)
        v += static_cast<long long>(x - e.left) * e.rightOffset;
    return static_cast<int>(v / span);
}

} // namespace

int CBarlinePass::CarryIntoStaff(int x, int staff, int mode, int referenceY) const
{
    const StaffEntry& e = staves_.entries[staff];
    if (mode != 1)
        return x + OffsetBlend(e, x);
    const int i = e.topLineDrift;
    if (i == 0)
        return x;
    StaveBreakpoint lines;
    lines.x = x;
    StaffEntryLinesAtX(lines, e);
    const int dy = TopLine(lines) - referenceY;
    return x - (std::abs(i) / 2 + dy) / i;
}

int CBarlinePass::CarryIntoFirstStaff(int x, int staff, int mode, int top, int referenceY) const
{
    const StaffEntry& e = staves_.entries[staff];
    if (mode != 1)
        return x - OffsetBlend(e, x);
    const int i = e.topLineDrift;
    return i == 0 ? x : x + (top - referenceY + std::abs(i) / 2) / i;
}

int CBarlinePass::SystemEnd(int first) const
{
    const int count = std::clamp(staves_.staffCount, 0, kMaxStaves);
    int end = first + 1;
    while (end < count && (staves_.entries[end].systemFlags & kSystemJoinsAbove) != 0)
        ++end;
    return end;
}

void CBarlinePass::MergeSystemGapBarlines()
{
    const int U = unit_;
    const int count = std::clamp(staves_.staffCount, 0, kMaxStaves);
    for (int first = 0; first < count;) {
        const int end = SystemEnd(first);
        StaffEntry& f = staves_.entries[first];
        f.leftOffset = 0;
        f.rightOffset = 0;
        f.topLineDrift = InverseSlope(f, true);

        // How the staves lie against the first: offsets that step far from
        // one staff to the next, or zig-zag, call for the slope instead.
        int mode = 2;
        int largestStep[2] = {}, rising[2] = {}, falling[2] = {}, previous[2] = {};
        for (int k = first + 1; k < end; ++k) {
            StaffEntry& e = staves_.entries[k];
            e.leftOffset = e.left - f.left;
            e.rightOffset = e.right - f.right;
            e.topLineDrift = InverseSlope(e, false);
            gaps_.lists[k].cells[0].top = 1; // merge cursor
            const int offsets[2] = {e.leftOffset, e.rightOffset};
            for (int j = 0; j < 2; ++j) {
                const int step = previous[j] - offsets[j];
                largestStep[j] = std::max(largestStep[j], std::abs(step));
                rising[j] += step > 0;
                falling[j] += step < 0;
                if (std::abs(step) >= 2 * U)
                    mode = 1;
                previous[j] = offsets[j];
            }
        }
        const int c = std::max(1, end / 4);
        for (int j = 0; j < 2; ++j)
            if (rising[j] > c && falling[j] > c && largestStep[j] > 2 * U)
                mode = 1;
        f.projectionMode = mode;

        // Merge passes: each takes the leftmost stroke (in the first staff's
        // frame) that all the gaps still hold; strokes within the tolerance
        // of it or of the position merged last are the same barline.
        const int tolerance = U + (end - first > 2 ? U / 2 : 0);
        const int reference = TopLine(f.breakpoints[0]) - U;
        StaveBarlineList& merged = gaps_.lists[first];
        merged.cells[0].left = 1;
        merged.cells[0].top = 0;
        std::vector<char> active(std::size_t(end - first), 1);
        active[0] = 0;
        bool haveLast = false, full = false;
        int lastMerged = 0;
        while (!full) {
            bool have = false;
            int best = 0, bestStaff = 0, bestCell = 0;
            for (int k = first + 1; k < end; ++k) {
                if (!active[std::size_t(k - first)])
                    continue;
                StaveBarlineList& list = gaps_.lists[k];
                int16_t& cursor = list.cells[0].top;
                const StaffEntry& e = staves_.entries[k];
                for (;;) {
                    if (cursor >= list.Count()) {
                        active[std::size_t(k - first)] = 0;
                        break;
                    }
                    const BarlineCell& cell = list.cells[cursor];
                    if (cell.right < e.left || cell.kind == 0) {
                        ++cursor;
                        continue;
                    }
                    const int G = CarryIntoFirstStaff(cell.left, k, mode, cell.top, reference);
                    if ((haveLast && std::abs(G - lastMerged) <= tolerance) || (have && std::abs(G - best) <= tolerance)) {
                        ++cursor;
                        continue;
                    }
                    if (!have || G < best) {
                        have = true;
                        best = G;
                        bestStaff = k;
                        bestCell = cursor;
                    }
                    break;
                }
            }
            if (!have)
                break;
            const StaffEntry& e = staves_.entries[bestStaff];
            BarlineCell copy = gaps_.lists[bestStaff].cells[bestCell];
            const int dy = copy.top - reference;
            int D;
            if (mode == 1) {
                const int i = e.topLineDrift;
                D = i == 0 ? 0 : -((std::abs(i) / 2 + dy) / i);
            } else {
                D = OffsetBlend(e, copy.left);
            }
            BarlineCell* cell = NextFreeCell(merged, first);
            if (cell == nullptr) {
                full = true;
                break;
            }
            // The merged cell covers the stroke in every staff's frame.
            copy.bottom = int16_t(copy.bottom - dy);
            copy.top = int16_t(reference);
            copy.left = int16_t(copy.left - std::abs(D));
            copy.right = int16_t(copy.right + std::abs(D));
            copy.kind = kBarThick;
            const int used = merged.Count();
            if (used > 1 && copy.left - merged.cells[used - 1].left < 8 * U) {
                // Two close lines (a double barline): their windows are kept apart.
                BarlineCell& before = merged.cells[used - 1];
                if (D < 0) {
                    before.left = int16_t(before.left - U);
                    before.right = int16_t(before.right - U);
                } else if (D > 0) {
                    copy.left = int16_t(copy.left + U);
                    copy.right = int16_t(copy.right + U);
                }
            }
            *cell = copy;
            ++merged.cells[0].left;
            ++merged.cells[0].top;
            lastMerged = best;
            haveLast = true;
        }
        first = end;
    }
}

void CBarlinePass::GroupSystemsForBarlines()
{
    const int count = std::clamp(staves_.staffCount, 0, kMaxStaves);
    for (int first = 0; first + 1 < count;) {
        const int end = SystemEnd(first);
        for (int s = first; s <= end && s < kMaxStaves; ++s)
            onStaff_.lists[s].cells[0].left = 1;
        bool linked = false;
        for (int s = first + 1; s < end; ++s)
            linked = linked || (staves_.entries[s].barlineLinkFlags & kSystemJoinsAbove) != 0;
        if (linked) {
            PlaceSystemBarlines(first, end, 0);
            // Too few placed barlines: those staves are scanned by themselves.
            for (int s = first; s < end; ++s)
                if (onStaff_.lists[s].Count() < 4)
                    staves_.entries[s].barlineLinkFlags &= ~2;
        } else {
            for (int s = first; s < end; ++s) {
                staves_.entries[s].linkFlags &= ~0x1C;
                staves_.entries[s].barlineLinkFlags &= ~0x0E;
            }
            if (end == count && end - first > 1 && (staves_.entries[end - 1].systemFlags & kSystemJoinsAbove) != 0)
                PlaceSystemBarlines(first, end, 1);
        }
        first = end;
    }
}

void CBarlinePass::PlaceSystemBarlines(int first, int end, int mode)
{
    const StaveBarlineList& merged = gaps_.lists[first];
    SelectStaff(first);
    const int referenceY = TopAt(merged.Count() > 1 ? merged.cells[1].left : staves_.entries[first].left);
    for (int s = first; s < end; ++s) {
        onStaff_.lists[s].cells[0].top = 0;
        onStaff_.lists[s].cells[0].right = 0;
    }
    for (int m = 1; m < merged.Count(); ++m)
        if (merged.cells[m].kind != 0)
            PlaceSystemBarline(m, first, end, referenceY, mode);

    // In a group of staves, a staff whose barlines mostly end at its top (or
    // bottom) is not joined by barlines on that side.
    if ((staves_.entries[first].linkFlags & 0x10) != 0) {
        for (int k = first; k < end; ++k) {
            StaffEntry& e = staves_.entries[k];
            int n = onStaff_.lists[k].Count();
            if (e.systemFlags != 0) {
                --n;
                e.systemFlags |= 2;
            }
            if (e.linkFlags != 0) {
                --n;
                e.linkFlags |= 2;
            }
            if (n < 1) {
                for (int s = first; s < end; ++s) {
                    staves_.entries[s].linkFlags &= ~0x1C;
                    staves_.entries[s].barlineLinkFlags &= ~0x0E;
                }
                break;
            }
            const BarlineCell& header = onStaff_.lists[k].cells[0];
            if (header.top > n / 2) {
                e.barlineLinkFlags &= ~kSystemJoinsAbove;
                e.linkFlags &= ~kSystemJoinsAbove;
                if (k > first) {
                    staves_.entries[k - 1].barlineLinkFlags &= ~kSystemJoinsBelow;
                    staves_.entries[k - 1].linkFlags &= ~kSystemJoinsBelow;
                }
            }
            if (header.right > n / 2) {
                e.barlineLinkFlags &= ~kSystemJoinsBelow;
                e.linkFlags &= ~kSystemJoinsBelow;
                if (k + 1 < end) {
                    staves_.entries[k + 1].barlineLinkFlags &= ~kSystemJoinsAbove;
                    staves_.entries[k + 1].linkFlags &= ~kSystemJoinsAbove;
                }
            }
        }
    }
    NormalizeSystemBarlineWidths(first, end);
}

void CBarlinePass::PlaceSystemBarline(int m, int a, int b, int yr, int placeMode)
{
    const int U = unit_;
    const StaveBarlineList& merged = gaps_.lists[a];
    const BarlineCell position = merged.cells[m];
    const BarlineCell* next = m + 1 < merged.Count() ? &merged.cells[m + 1] : nullptr;
    const BarlineCell* previous = m > 1 ? &merged.cells[m - 1] : nullptr;
    const int xm = position.left, xr = position.right;
    const int n = b - a;
    const int projection = staves_.entries[a].projectionMode;
    std::vector<int> deviation(std::size_t(n), 0);
    std::vector<char> used(std::size_t(n), 0);
    std::vector<BarlineCell*> cells(std::size_t(n), nullptr);
    int l = 0; // the running deviation of the line from its predicted place

    // 1. Measure the line in every staff.
    for (int d = a; d < b; ++d) {
        SelectStaff(d);
        StaffEntry& e = staves_.entries[d];
        if (placeMode == 0)
            e.barlineLinkFlags |= 2;
        const int S = e.lineSpacing, Ld = e.left, Rd = e.right;
        BarlineCell* cell = NextFreeCell(onStaff_.lists[d], d);
        if (cell == nullptr)
            return; // a full list: the position cannot be committed to every staff
        cells[std::size_t(d - a)] = cell;
        const int v = xm - Ld < S ? Ld : CarryIntoStaff(xm, d, projection, yr);
        int left = std::max(0, std::min(v + l - S / 2, xm));
        int right = std::min(std::max(xr, v + l + (xr - xm) + S / 2), image_.Width());
        if (next != nullptr && next->left < right) {
            const int shift = (right - next->left + 1) / 2;
            left -= shift;
            right -= shift;
        } else if (previous != nullptr && previous->right > left) {
            const int overlap = previous->right - left;
            left += overlap / 2;
            right += (overlap - overlap / 2) / 2;
        }
        const StaveBreakpoint lines = LinesAt(v);
        const int extra = lines.lineCount <= 3 ? S : 0;
        const int yT = TopLine(lines), yB = BottomLine(lines);
        ShortRect window{int16_t(left), int16_t(yT - U - extra), int16_t(right), int16_t(yB + U + extra)};
        int16_t* p = scratch_[0];
        const Profile profile = Columns(window, p);
        if (!profile.valid || !Clip(window)) {
            *cell = BarlineCell{int16_t(left), int16_t(yT - U - extra), int16_t(left), int16_t(yB + U + extra), 0};
            continue;
        }
        const int M = profile.max;
        const int K = M > (HighResolution() ? 2 * S + S / 2 : 2 * S - S / 2) ? M - M / 16 - U : S + S / 2;
        const int columns = profile.width, c = columns / 2;
        int found = -1;
        for (int step = 0; found < 0 && (c - step >= 0 || c + step < columns); ++step) {
            if (c - step >= 0 && p[c - step] >= K)
                found = c - step;
            else if (c + step < columns && p[c + step] >= K)
                found = c + step;
        }
        int x = window.left + c, w = 0, kind = 0;
        if (found >= 0) {
            auto widen = [&](int level, int& i, int& k) {
                i = found;
                k = found + 1;
                while (i > 0 && p[i - 1] >= level)
                    --i;
                while (k < columns && p[k] >= level)
                    ++k;
            };
            int i, k;
            widen(K, i, k);
            if (!HighResolution())
                widen(K - K / 16, i, k);
            x = window.left + i;
            w = k - i;
            const int X = U < 3 ? 4 : 2 * U;
            kind = w <= X ? kBarThin : (w > std::max(U, 3) + 2 * X ? kBarBracketLine : kBarThick);
        }
        // A line joining the staves crosses each of them and inks every
        // space it crosses (dashes and dots too): a stem reaching in from a
        // head on the staff next to it stops at its beam and leaves a space
        // bare.
        for (int k = 0; kind != 0 && k + 1 < lines.lineCount; ++k)
            if (RowsWithInk({int16_t(x - 1), int16_t(lines.lineY[k] + U), int16_t(x + w + 1),
                             int16_t(lines.lineY[k + 1] - U + 1)}) == 0)
                kind = 0;
        *cell = BarlineCell{int16_t(x), window.top, int16_t(x + w), window.bottom, 0};
        const StaveBarlineList& list = onStaff_.lists[d];
        const bool apart = list.Count() <= 1 || std::abs(x - list.cells[list.Count() - 1].left) >= U / 2;
        if (kind == 0 || (kind == kBarThick && 2 * M < 7 * S) || !apart)
            continue;
        if (x < Ld - U) {
            kind = kBarThin;
            x = Ld;
            w = std::max(U, 3);
        }
        *cell = BarlineCell{int16_t(x), window.top, int16_t(x + w), window.bottom, int16_t(kind)};
        // A line inside the staff, clear of its neighbours, on a staff that
        // is not grouped with another, must look like a barline.
        const bool clear = (next == nullptr || next->left - xr >= 2 * U) &&
                           (previous == nullptr || xm - previous->right >= 2 * U);
        if (x >= Ld + S && x + w <= Rd - S && (e.linkFlags & (kSystemJoinsAbove | kSystemJoinsBelow)) == 0 && clear) {
            const ShortRect line{int16_t(x), int16_t(yT - extra), int16_t(x + w), int16_t(yB + extra)};
            if (CheckBarlineInterior(d, line) != 1) {
                cell->kind = 0;
                continue;
            }
            kind |= kBarWeak;
        }
        if (x - Ld <= 2 * U)
            kind = kBarStart;
        cell->kind = int16_t(kind);
        deviation[std::size_t(d - a)] = x - v;
        used[std::size_t(d - a)] = 1;
        l = x - v;
    }

    // 2. The staves must agree on the line's place once their common shift
    // is taken away.
    int sum = 0;
    for (int d = a + 1; d < b; ++d)
        sum += deviation[std::size_t(d - a)];
    int worst = 0, S = staves_.entries[a].lineSpacing;
    const int firstLeft = cells[0]->left;
    for (int d = a + 1; d < b; ++d) {
        const BarlineCell& cell = *cells[std::size_t(d - a)];
        S = staves_.entries[d].lineSpacing;
        if (!used[std::size_t(d - a)] || cell.left == 0)
            continue;
        const int G = CarryIntoFirstStaff(cell.left, d, projection, cell.top, yr);
        worst = std::max(worst, std::abs(G - firstLeft - (deviation[std::size_t(d - a)] - sum / n)));
    }
    if (worst >= S / 2 + S / 4)
        return;

    // 3. Does the line run on beyond each staff, and does it end where the
    // staff has no barline link?
    int vote = n / 4, length = n / 4;
    bool allPassed = true, raised = false;
    for (int d = a; d < b; ++d) {
        if (!used[std::size_t(d - a)])
            continue;
        SelectStaff(d);
        const StaffEntry& e = staves_.entries[d];
        const int Sd = e.lineSpacing, W = e.lineThickness, Ld = e.left, Rd = e.right;
        StaveBarlineList& list = onStaff_.lists[d];
        const BarlineCell& cell = *cells[std::size_t(d - a)];
        const int x = cell.left, r = cell.right, t = cell.top, bottom = cell.bottom;
        auto rect = [](int left, int top, int right, int bottomEdge) {
            return ShortRect{int16_t(left), int16_t(top), int16_t(right), int16_t(bottomEdge)};
        };
        if ((e.linkFlags & 0x10) != 0) {
            if (!raised) {
                vote = 3 * n / 4;
                raised = true;
            }
            // A full-height stroke that is no clean line (a stem with heads).
            int16_t* p = scratch_[2];
            ShortRect window = rect(x - Sd / 2, t, r + Sd / 2, bottom);
            const Profile profile = Columns(window, p);
            if (profile.valid && Clip(window) && profile.max > profile.height - 2 * U &&
                LineWidthClass(window, W + W / 4, profile.max, profile.mean, p) == 0)
                --vote;
        }
        if (x - Ld <= 2 * Sd)
            continue;
        const bool lastPosition = next == nullptr && Rd - x < 4 * Sd;
        const bool besidePrevious = list.Count() > 2 && x - list.cells[list.Count() - 1].right <= U;
        const bool above = lastPosition || besidePrevious || RunsThrough(rect(x - Sd / 2, t - Sd, r + Sd / 2, bottom), 3 * U);
        const bool below = lastPosition || besidePrevious || RunsThrough(rect(x - Sd / 2, t, r + Sd / 2, bottom + Sd), 3 * U);
        list.cells[0].bottom = int16_t(above ? 0 : 1);
        list.cells[0].kind = int16_t(below ? 0 : 1);

        const bool linkAbove = (e.barlineLinkFlags & kSystemJoinsAbove) != 0;
        const bool linkBelow = (e.barlineLinkFlags & kSystemJoinsBelow) != 0;
        bool runsOn = false;
        if (linkAbove && linkBelow) {
            runsOn = RunsThrough(rect(x - Sd / 2, t - U - Sd, r + Sd / 2, bottom + U + Sd), 2 * U);
        } else if (linkAbove || linkBelow) {
            // Paper beyond the cell on the unlinked side, the line running on
            // towards the linked one.
            const int clearTop = linkBelow ? t - U - Sd : bottom + U;
            if (ColumnMax(x - U, clearTop, r + U, clearTop + Sd) < U)
                runsOn = RunsThrough(linkAbove ? rect(x - Sd / 2, t - Sd, r + Sd / 2, bottom)
                                               : rect(x - Sd / 2, t, r + Sd / 2, bottom + Sd),
                                     2 * U) ||
                         RunsThrough(rect(x - Sd / 2, t - U, r + Sd / 2, bottom + U), 2 * U);
        }
        if (!runsOn) {
            bool passed = true;
            if (!linkAbove)
                passed = CheckBarlineAbove(rect(x, t, r, bottom)) == 1;
            if (passed && !linkBelow)
                passed = CheckBarlineBelow(rect(x, t, r, bottom)) == 1;
            if (!passed) {
                --vote;
                allPassed = false;
            }
        }
        if (HighResolution() &&
            ColumnMax(x - U, t, r + U, bottom) <= (W + 2 * Sd) * e.breakpoints[0].lineCount / 5)
            --length;
    }

    // 4. Commit to every staff, or to none.
    const bool drop = (!allPassed && vote < 0) || length < 0;
    for (int d = a; d < b; ++d) {
        BarlineCell& header = onStaff_.lists[d].cells[0];
        if (!drop) {
            ++header.left;
            header.top = int16_t(header.top + header.bottom);
            header.right = int16_t(header.right + header.kind);
        }
        header.bottom = 0;
        header.kind = 0;
    }
}

void CBarlinePass::NormalizeSystemBarlineWidths(int first, int end)
{
    const int U = unit_;
    const int n = end - first;
    if (n <= 0)
        return;
    // 1. Classes of the widths of the system's cells.
    struct WidthClass {
        int mean = 0;
        int count = 0;
        int sum = 0;
    };
    std::vector<WidthClass> classes;
    const int g = U < 3 ? std::max((U + 1) / 2, 1) : 2;
    int longest = 1;
    for (int s = first; s < end; ++s) {
        const StaveBarlineList& list = onStaff_.lists[s];
        longest = std::max(longest, list.Count());
        for (int k = 1; k < list.Count(); ++k) {
            if (list.cells[k].kind == 0)
                continue;
            const int w = list.cells[k].right - list.cells[k].left;
            auto it = std::find_if(classes.begin(), classes.end(),
                                   [&](const WidthClass& c) { return std::abs(c.mean - w) <= g; });
            if (it == classes.end()) {
                if (classes.size() == 10)
                    classes.erase(std::min_element(classes.begin(), classes.end(),
                                                   [](const WidthClass& x, const WidthClass& y) { return x.count < y.count; }));
                classes.push_back({w, 1, w});
            } else {
                it->sum += w;
                ++it->count;
                it->mean = (it->sum + it->count / 2) / it->count;
            }
        }
    }
    // 2. Classes close to the two most populous ones join them.
    auto ranked = [&](int rank) {
        std::vector<std::size_t> order(classes.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t x, std::size_t y) { return classes[x].count > classes[y].count; });
        return order[std::size_t(rank)];
    };
    const int near = U - (U + 2) / 4 > 2 ? 3 : 2;
    for (bool merged = true; merged;) {
        merged = false;
        for (int rank = 0; rank < 2 && rank < int(classes.size()) && classes.size() > 1; ++rank) {
            const std::size_t big = ranked(rank);
            for (std::size_t j = 0; j < classes.size(); ++j) {
                if (j == big || std::abs(classes[j].mean - classes[big].mean) > near)
                    continue;
                WidthClass& into = classes[big];
                into.sum += classes[j].sum;
                into.count += classes[j].count;
                into.mean = (into.sum + into.count / 2) / into.count;
                classes.erase(classes.begin() + std::ptrdiff_t(j));
                merged = true;
                break;
            }
            if (merged)
                break;
        }
    }
    // A cell where placement found no line at all (no column reached its
    // level: an empty cell) never becomes a barline; every other cell of a
    // position some staff holds takes the position's width.
    // Nor does a cell left of its staff's start, as far as the scan of a
    // staff records strokes without keeping them (a bracket's or brace's
    // stroke beside the opening line): the positions of staves holding more
    // or fewer such cells can line it up with another staff's barline, and
    // the alignment can place one there from a neighbouring staff's.
    auto setWidth = [&](int s, BarlineCell& c, int kind) {
        const int L = staves_.entries[s].left;
        if (c.left <= L - (U + 2) / 4 - 2 * U)
            c.kind = 0;
        else if (c.right > c.left)
            c.kind = int16_t((c.kind & ~0x3F) | kind);
    };
    auto lacking = [&](int p) {
        int none = 0;
        for (int s = first; s < end; ++s)
            none += p >= onStaff_.lists[s].Count() || onStaff_.lists[s].cells[p].kind == 0;
        return none;
    };
    // 3. Two width classes well apart: each position is thick where most of
    // the staves see it wider than their middle.
    if (classes.size() >= 2) {
        const int m1 = classes[ranked(0)].mean, m2 = classes[ranked(1)].mean;
        const int smaller = std::min(m1, m2);
        if (std::abs(m1 - m2) >= std::max(3, 3 * smaller / 4)) {
            const int threshold = (m1 + m2 + 1) / 2;
            for (int p = 1; p < longest; ++p) {
                if (lacking(p) >= n)
                    continue;
                int thick = 0;
                for (int s = first; s < end; ++s) {
                    const StaveBarlineList& list = onStaff_.lists[s];
                    thick += p < list.Count() && list.cells[p].right - list.cells[p].left > threshold;
                }
                for (int s = first; s < end; ++s)
                    if (p < onStaff_.lists[s].Count())
                        setWidth(s, onStaff_.lists[s].cells[p], thick >= n / 2 + 1 ? kBarThick : kBarThin);
            }
            return;
        }
    }
    // 4. One width: every position is thin.
    for (int p = 1; p < longest; ++p)
        if (lacking(p) < n)
            for (int s = first; s < end; ++s)
                if (p < onStaff_.lists[s].Count())
                    setWidth(s, onStaff_.lists[s].cells[p], kBarThin);
}


} // namespace qv
