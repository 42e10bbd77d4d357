// System barlines: strokes that cross the gap between two staves of a system
// fix where the system's barlines stand; each position is then measured and
// placed in every staff of the system at once.
#include "Recognition/PageAnalysis/BarlinePass.h"

#include <algorithm>
#include <cstdlib>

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

int CBarlinePass::TestGapStroke(const StaffEntry& lower, const ShortRect& window, int s)
{
    const int U = unit_, S = lower.lineSpacing, W = lower.lineThickness, L = lower.left, R = lower.right;
    int16_t* p = scratch_[3];
    const Profile all = Columns(window, p);
    ShortRect w = window;
    if (!all.valid || !Clip(w))
        return 0;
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
    auto columns = [&](int left, int right, int top, int bottom) {
        return Columns(ShortRect{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)});
    };
    // Flanks: a stem has a notehead on one side, a barline clear paper on both.
    const Profile fl = columns(a - 2 * U, a, w.top + U, w.bottom - U);
    const Profile fr = columns(b, b + 2 * U, w.top + U, w.bottom - U);
    const int eL = fl.valid ? fl.min : 0, eR = fr.valid ? fr.min : 0;
    const int mx = std::max(eL, eR), d = std::abs(eL - eR);
    if (mx > U + std::max(S, W) && d > (U + 1) / 2)
        return mx < S + (S + 2) / 4 ? -2 : -1;
    if (d >= std::max(U, std::min(eL, eR))) {
        if (R - b <= 2 * U) {
            const Profile own = columns(a - U / 2, b + U / 2, w.top, w.bottom);
            return own.valid && 2 * own.max > 3 * S + 2 * s ? 1 : 0;
        }
        if (2 * d > 3 * U && S - d / 4 - U < mx)
            return 0;
    }
    // In each half of the window the stroke stands clearly above paper that
    // looks alike on both sides.
    const int middle = (w.top + w.bottom) / 2;
    for (const auto& [top, bottom] : {std::pair<int, int>{w.top, middle}, std::pair<int, int>{middle, w.bottom}}) {
        const Profile left = columns(a - 4 * U, a, top, bottom);
        const Profile right = columns(b, b + 4 * U, top, bottom);
        const Profile own = columns(a, b, top, bottom);
        const int l = left.valid ? left.min : 0, r = right.valid ? right.min : 0;
        if (std::abs(l - r) > S / 2 || !own.valid || own.max - std::max(l, r) <= S / 2)
            return 0;
    }
    return 1;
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
        if (seg.x + seg.width <= lower.left - U / 2)
            continue; // left of the staff: a bracket's stroke
        if (!startTaken && seg.x <= lower.left + U) {
            // The system's opening line, never wider than a thin line,
            // centred on the staff's start.
            startTaken = true;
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
        const Profile p = Columns(stroke);
        if (!p.valid || 4 * (p.height - p.max) >= p.height || 2 * p.min > p.max)
            continue;
        // A stroke clear of its neighbouring segments must look like a line
        // joining the staves, not a stem with its notehead in the gap.
        const int previousEnd = k > 0 ? segments[k - 1].x + segments[k - 1].width : -1000;
        const int nextStart = k + 1 < segments.size() ? segments[k + 1].x : 32767;
        if (seg.x - previousEnd >= 3 && nextStart - (seg.x + seg.width) >= 3) {
            const ShortRect test{int16_t(std::max(seg.x - S / 2, previousEnd)), stroke.top,
                                 int16_t(std::min(seg.x + seg.width + S / 2, nextStart)), stroke.bottom};
            if (TestGapStroke(lower, test, meanSpace) <= 0)
                continue;
        }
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

void CBarlinePass::PlaceSystemBarlines(int first, int end)
{
    const int U = unit_;
    const int tolerance = U + (end - first > 2 ? U / 2 : 0);
    // The strokes of all the system's gaps, merged by position.
    std::vector<BarlineCell> merged;
    for (int s = first + 1; s < end; ++s) {
        const StaveBarlineList& list = gaps_.lists[s];
        for (int k = 1; k < list.Count(); ++k)
            merged.push_back(list.cells[k]);
    }
    std::sort(merged.begin(), merged.end(), [](const BarlineCell& a, const BarlineCell& b) { return a.left < b.left; });
    std::vector<BarlineCell> positions;
    for (const BarlineCell& c : merged)
        if (positions.empty() || c.left - positions.back().left > tolerance)
            positions.push_back(c);
    for (int s = first; s < end; ++s) {
        onStaff_.lists[s].cells[0].left = 1;
        staves_.entries[s].barlineLinkFlags |= 2;
    }
    for (const BarlineCell& position : positions) {
        BarlineCell cells[kMaxStaves];
        int deviation[kMaxStaves] = {};
        bool placed = true;
        for (int s = first; s < end && placed; ++s) {
            SelectStaff(s);
            const StaffEntry& e = staves_.entries[s];
            const int S = e.lineSpacing;
            const StaveBreakpoint lines = LinesAt(position.left);
            ShortRect window{int16_t(position.left - S / 2), int16_t(TopLine(lines) - U),
                             int16_t(position.right + S / 2), int16_t(BottomLine(lines) + U)};
            int16_t* p = scratch_[0];
            const Profile profile = Columns(window, p);
            if (!profile.valid || !Clip(window)) {
                placed = false;
                break;
            }
            const int M = profile.max;
            const int K = 2 * M > (HighResolution() ? 5 * S : 3 * S) ? M - M / 16 - U : S + S / 2;
            const int n = profile.width, c = n / 2;
            int found = -1;
            for (int d = 0; found < 0 && (c - d >= 0 || c + d < n); ++d) {
                if (c - d >= 0 && p[c - d] >= K)
                    found = c - d;
                else if (c + d < n && p[c + d] >= K)
                    found = c + d;
            }
            if (found < 0) {
                placed = false;
                break;
            }
            int i = found, k = found;
            while (i > 0 && p[i - 1] >= K)
                --i;
            while (k < n && p[k] >= K)
                ++k;
            const int w = k - i;
            const int X = U < 3 ? 4 : 2 * U;
            int kind = w <= X ? kBarThin : (w > std::max(U, 3) + 2 * X ? kBarBracketLine : kBarThick);
            if (kind == kBarThick && 2 * M < 7 * S)
                kind = 0;
            if (kind == 0 || kind == kBarBracketLine) {
                placed = false;
                break;
            }
            const int x = window.left + i;
            if (x - e.left <= 2 * U)
                kind = kBarStart;
            cells[s] = BarlineCell{int16_t(x), window.top, int16_t(x + w), window.bottom, int16_t(kind)};
            deviation[s] = x - position.left;
        }
        if (!placed)
            continue;
        // The staves must agree on the line's place.
        int sum = 0;
        for (int s = first + 1; s < end; ++s)
            sum += deviation[s];
        const int S = staves_.entries[first].lineSpacing;
        bool agree = true;
        for (int s = first + 1; s < end; ++s)
            agree = agree && std::abs(deviation[s] - deviation[first] - sum / std::max(end - first - 1, 1)) <
                                 S / 2 + S / 4;
        if (!agree)
            continue;
        for (int s = first; s < end; ++s)
            if (BarlineCell* cell = NextFreeCell(onStaff_.lists[s], s)) {
                *cell = cells[s];
                ++onStaff_.lists[s].cells[0].left;
            }
    }
    // Too few placed barlines: the staves are scanned by themselves as well.
    for (int s = first; s < end; ++s)
        if (onStaff_.lists[s].Count() < 4)
            staves_.entries[s].barlineLinkFlags &= ~2;
    NormalizeSystemBarlineWidths(first, end);
}

void CBarlinePass::NormalizeSystemBarlineWidths(int first, int end)
{
    // Every barline position of a system is thin in all its staves or thick
    // in all of them: the majority decides.
    int longest = 0;
    for (int s = first; s < end; ++s)
        longest = std::max<int>(longest, onStaff_.lists[s].Count());
    for (int k = 1; k < longest; ++k) {
        int thick = 0, present = 0;
        for (int s = first; s < end; ++s) {
            const StaveBarlineList& list = onStaff_.lists[s];
            if (k < list.Count() && list.cells[k].kind != 0) {
                ++present;
                thick += (list.cells[k].kind & kBarThick) != 0;
            }
        }
        if (present < 2)
            continue;
        const int16_t width = 2 * thick > present ? kBarThick : kBarThin;
        for (int s = first; s < end; ++s) {
            BarlineCell& c = onStaff_.lists[s].cells[k];
            if (k < onStaff_.lists[s].Count() && (c.kind & (kBarThin | kBarThick)) != 0)
                c.kind = int16_t((c.kind & ~(kBarThin | kBarThick)) | width);
        }
    }
}

} // namespace qv
