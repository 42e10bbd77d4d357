// Checks of a line that the system step placed into a staff: is it a
// barline (no noteheads beside it, no stem running on), how wide is it, and
// does it end at the staff's top or bottom where the staff has no barline
// link on that side.
#include "Recognition/PageAnalysis/BarlinePass.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

int CBarlinePass::ColumnMax(int left, int top, int right, int bottom) const
{
    const Profile p = Columns({int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)});
    return p.valid ? p.max : 0;
}

int CBarlinePass::LineWidthClass(const ShortRect& window, int level, int max, int /*mean*/,
                                 const int16_t* profile) const
{
    const int U = unit_;
    LineRuns runs;
    if (window.right <= window.left || !FindLineRuns(profile, window.right - window.left, max - 2 * U, level, runs))
        return 0;
    const int cw = runs.coreRight - runs.coreLeft, ow = runs.outerRight - runs.outerLeft;
    if (2 * (ow - cw) >= 3 * U)
        return 0; // dark ink beside the line: not a clean line
    if (ow < 2 * U)
        return kBarThin;
    return ow < 4 * U ? kBarThick : 0;
}

int CBarlinePass::CheckBarlineHeads(int staff, const ShortRect& line, int S)
{
    SelectStaff(staff);
    const StaffEntry& e = staves_.entries[staff];
    const int U = unit_, W = e.lineThickness, R = e.right;
    const int l = line.left, t = line.top, r = line.right, b = line.bottom;
    const int middle = (t + b) / 2;

    // A notehead beside the line darkens one flank over the staff's height.
    const Profile left = Columns({int16_t(l - 2 * U), int16_t(t + U), int16_t(l), int16_t(b - U)});
    const Profile right = Columns({int16_t(r), int16_t(t + U), int16_t(r + 2 * U), int16_t(b - U)});
    const int mL = left.valid ? left.min : 0, mR = right.valid ? right.min : 0;
    const int mx = std::max(mL, mR), d = std::abs(mL - mR);
    if (mx > W) {
        if (mx < W + (W + 1) / 2)
            return -2;
        if (d < U)
            return -1;
    }
    if (d >= U) {
        if (R - r <= 2 * U)
            return 2 * ColumnMax(l - U / 2, t, r + U / 2, b) > 2 * S + 3 * W ? 1 : 0;
        if (2 * d > 3 * U && W - d / 4 - U < mx)
            return 0;
    }

    // Upper half: U-wide flanks alike and the line standing well above them.
    {
        const Profile fl = Columns({int16_t(l - U), int16_t(t), int16_t(l), int16_t(middle)});
        const Profile fr = Columns({int16_t(r), int16_t(t), int16_t(r + U), int16_t(middle)});
        const int own = ColumnMax(l, t, r, middle);
        const int a = fl.valid ? fl.min : 0, c = fr.valid ? fr.min : 0;
        const int diff = std::abs(a - c);
        if (diff > 3 * U)
            return 0;
        if (diff > 2 * U && std::abs(ColumnMax(l - U / 2, t - 2 * U, r + U / 2, b + 2 * U) - 4 * S) > U)
            return 0;
        if (own < std::max(a, c) + 2 * U)
            return 0;
    }
    // Lower half.
    int lineMax = 0, larger = 0;
    return FlanksAgree(l, r - l, middle, b, W / 2, &lineMax, &larger) && lineMax > larger + W / 2 ? 1 : 0;
}

int CBarlinePass::CheckBarlineInterior(int staff, const ShortRect& line)
{
    SelectStaff(staff);
    const StaffEntry& e = staves_.entries[staff];
    const int U = unit_, S = e.lineSpacing, W = e.lineThickness;
    const int l = line.left, t = line.top, r = line.right, b = line.bottom;

    // The line ends within 8 x U above and below the staff.
    const int endRight = r + std::max(U / 2, 2);
    if (!HasEmptyRow({int16_t(l - U), int16_t(t - 8 * U), int16_t(endRight), int16_t(t + U)}) ||
        !HasEmptyRow({int16_t(l - U), int16_t(b - U), int16_t(endRight), int16_t(b + 8 * U)}))
        return -1;
    if (!HighResolution())
        return 1;

    // Paper above and below the line.
    const Profile above = Columns({int16_t(l), int16_t(t - U - S), int16_t(r), int16_t(t)});
    const Profile below = Columns({int16_t(l), int16_t(b), int16_t(r), int16_t(b + U + S)});
    if ((above.valid && above.height - above.max <= U) || (below.valid && below.height - below.max <= U))
        return 0;
    const int g = below.valid ? below.height - below.max : 0;

    if (CheckBarlineHeads(staff, line, S) != 1)
        return 0;

    // Flanks of each half, with the line's end beyond the staff as the
    // alternative where they differ.
    const int middle = (t + b) / 2;
    auto flankDifference = [&](int top, int bottom) {
        const Profile fl = Columns({int16_t(l - U), int16_t(top), int16_t(l), int16_t(bottom)});
        const Profile fr = Columns({int16_t(r), int16_t(top), int16_t(r + U), int16_t(bottom)});
        return std::abs((fl.valid ? fl.min : 0) - (fr.valid ? fr.min : 0));
    };
    if (2 * flankDifference(t - S, middle + S / 2) > 3 * W &&
        !HasEmptyRow({int16_t(l - U), int16_t(t - S / 2), int16_t(r + U), int16_t(t + U)}))
        return 0;
    if (flankDifference(middle + S / 2, b + S) > U &&
        !HasEmptyRow({int16_t(l - U), int16_t(b), int16_t(r + U), int16_t(b + S)}))
        return 0;
    return QuarterCheck(l, r - l, t, b, g) ? 1 : 0;
}

int CBarlinePass::CheckBarlineAbove(const ShortRect& line)
{
    const StaffEntry& e = staves_.entries[current_];
    const int U = unit_, S = e.lineSpacing;
    const int l = line.left, t = line.top, r = line.right, b = line.bottom;
    if (!HighResolution())
        return HasEmptyRow({int16_t(l - S), int16_t(t - 2 * U), int16_t(r + S), int16_t(t)}) ||
                       4 * ColumnMax(l - U, t - 2 * S - U, r + U, t - U) <= 2 * S
                   ? 1
                   : 0;

    const std::pair<int, int> windows[] = {{t - S, t}, {t - 2 * S - U, t - U}, {t - 4 * S - U, t - U}};
    bool strong = !HasEmptyRow({int16_t(l - S), int16_t(t - 2 * U), int16_t(r + S), int16_t(t + 2 * U)});
    for (const auto& [top, bottom] : windows) {
        const Profile p = Columns({int16_t(l - U), int16_t(top), int16_t(r + U), int16_t(bottom)});
        strong = strong && p.valid && 2 * p.max > p.height;
    }
    if (!strong) {
        if ((e.barlineLinkFlags & kSystemJoinsBelow) == 0)
            return 1;
        // Linked below: a line that runs down well past the staff is one.
        const int h = b + 3 * S - (t + S);
        if (ColumnMax(l - U, t + S, r + U, b + 3 * S) >= h - (h + 4) / 8 - (h + 2) / 4)
            return 1;
    }
    // The line runs on above: both sides of it alike, and the line itself
    // nearly unbroken from above the staff to well below it.
    const int mid = (l + r) / 2;
    const Profile left = Columns({int16_t(l - 2 * U), int16_t(t - S / 2), int16_t(mid), int16_t(b + S / 2)});
    const Profile right = Columns({int16_t(mid), int16_t(t - S / 2), int16_t(r + 2 * U), int16_t(b + S / 2)});
    if (std::abs((left.valid ? left.min : 0) - (right.valid ? right.min : 0)) > 4 * U)
        return 0;
    const Profile p = Columns({int16_t(l - U), int16_t(t - U), int16_t(r + U), int16_t(b + 4 * S)});
    return p.valid && p.max >= p.height - p.height / 16 ? 1 : 0;
}

int CBarlinePass::CheckBarlineBelow(const ShortRect& line)
{
    const StaffEntry& e = staves_.entries[current_];
    const int U = unit_, S = e.lineSpacing;
    const int l = line.left, t = line.top, r = line.right, b = line.bottom;
    if (!HighResolution())
        return !HasEmptyRow({int16_t(l - S), int16_t(b + U), int16_t(r + S), int16_t(b + 2 * U)}) &&
                       4 * ColumnMax(l - U, b + U, r + U, b + U + 2 * S) > 2 * S
                   ? 0
                   : 1;

    bool ends = false;
    for (const auto& [top, bottom] :
         {std::pair<int, int>{b, b + S}, std::pair<int, int>{b + U, b + U + 2 * S}, std::pair<int, int>{b + U, b + U + 4 * S}}) {
        const Profile p = Columns({int16_t(l - U), int16_t(top), int16_t(r + U), int16_t(bottom)});
        if (!p.valid || 2 * p.max <= p.height) {
            ends = true;
            break;
        }
    }
    if (ends) {
        if ((e.barlineLinkFlags & kSystemJoinsAbove) == 0)
            return 1;
        // Linked above: the line must come down from well above the staff.
        const Profile p = Columns({int16_t(l - 2 * U), int16_t(t - 3 * S), int16_t(r + U), int16_t(b - S)});
        if (p.valid && p.max >= p.height - (p.height + 4) / 8 - (p.height + 2) / 4)
            return 1;
    }
    const Profile p = Columns({int16_t(l - U), int16_t(t - 4 * S), int16_t(r + U), int16_t(b + U)});
    return p.valid && p.max >= p.height - p.height / 16 ? 1 : 0;
}

bool CBarlinePass::RunsThrough(const ShortRect& window, int twiceSlack)
{
    const StaffEntry& e = staves_.entries[current_];
    const int W = e.lineThickness;
    int16_t* p = scratch_[2];
    const Profile profile = Columns(window, p);
    if (!profile.valid || 2 * profile.max <= 2 * profile.height - twiceSlack)
        return false;
    ShortRect clipped = window;
    Clip(clipped);
    return LineWidthClass(clipped, W + W / 4, profile.max, profile.mean, p) != 0;
}

} // namespace qv
