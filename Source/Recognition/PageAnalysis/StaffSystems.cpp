#include "Recognition/PageAnalysis/StaffSystems.h"

#include "Mac/MacMFC/WinApi/Memory.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Recognition/PageAnalysis/BarlinePass.h"
#include "Recognition/PageAnalysis/ProfileAnalysis.h"
#include "Recognition/PageAnalysis/RecognitionMessages.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

int LineY(const StaveBreakpoint& b, int line)
{
    return b.lineY[std::clamp(line, 0, std::max(b.lineCount - 1, 0))];
}

int LastLine(const StaveBreakpoint& b)
{
    return LineY(b, b.lineCount - 1);
}

int MiddleLine(const StaveBreakpoint& b)
{
    return LineY(b, (b.lineCount - 1) / 2);
}

// The column profile of one window and the queries the passes ask of it.
class ColumnWindow {
public:
    ColumnWindow(const CRunImage& image, int16_t* buffer, int left, int top, int right, int bottom)
    {
        left_ = std::max(left, 0);
        right_ = std::min(right, image.Width());
        top = std::max(top, 0);
        bottom = std::min(bottom, image.Height());
        values_ = buffer;
        if (right_ <= left_ || bottom <= top) {
            right_ = left_;
            return;
        }
        int16_t lo = 0, hi = 0, mean = 0;
        image.ColumnProfile(ShortRect{int16_t(left_), int16_t(top), int16_t(right_), int16_t(bottom)}, lo, hi, mean,
                            values_);
        max_ = hi;
        mean_ = mean;
        height_ = bottom - top;
    }

    int Max() const { return max_; }
    int Mean() const { return mean_; }
    int Height() const { return height_; }
    // The count of page column x (inside the window).
    int At(int x) const { return values_[x - left_]; }
    int Left() const { return left_; }
    int Right() const { return right_; }
    // The column nearest the right edge whose count is at least v; the
    // window's left edge - 1 when there is none.
    int RightmostAtLeast(int v) const { return LastAtLeast(v, left_, right_, values_); }
    int RightmostBelow(int v) const { return LastBelow(v, left_, right_, values_); }

private:
    int16_t* values_ = nullptr;
    int left_ = 0;
    int right_ = 0;
    int max_ = 0;
    int mean_ = 0;
    int height_ = 0;
};

// The staff's left end and first breakpoint move onto x. Where a part name
// chained to the lines gave the staff its start and x lies right of further
// breakpoints, those go: breakpoints stay in ascending order, and the first
// takes the lines of the next one, on the staff itself (the name's ink
// pulled the lines of those that went).
void MoveLeftEnd(StaffEntry& e, int x)
{
    e.left = x;
    const int count = std::clamp(e.breakpointCount, 1, kMaxBreakpoints);
    int passed = 1;
    while (passed < count - 1 && e.breakpoints[passed].x <= x)
        ++passed;
    if (passed > 1) {
        std::copy(e.breakpoints + passed, e.breakpoints + count, e.breakpoints + 1);
        e.breakpoints[0] = e.breakpoints[1];
        e.breakpointCount = count - (passed - 1);
    }
    e.breakpoints[0].x = x;
}

const StaveBreakpoint& LastBreakpoint(const StaffEntry& e)
{
    return e.breakpoints[std::clamp(e.breakpointCount - 1, 0, kMaxBreakpoints - 1)];
}

// The width of the line whose right column is b: columns to its right with
// at least rightLevel and to its left with at least leftLevel.
int LineWidthAt(const ColumnWindow& w, int b, int leftLevel, int rightLevel)
{
    int i = b, k = b;
    while (i - 1 >= w.Left() && w.At(i - 1) >= leftLevel)
        --i;
    while (k + 1 < w.Right() && w.At(k + 1) >= rightLevel)
        ++k;
    return k - i + 1;
}

// The line at the right ends of the pair (o - 1, o): both staves must show
// ink in the line's columns just beyond their lines towards each other, and
// the gap between them a tall stroke. A thin line of a joined pair is their
// closing barline: the per-staff stroke test on each staff confirms it
// (link bit 2), both confirming join the pair (bits 4 and 8). The right ends
// that stop short of a column covering the staff are moved onto it.
void FindRightEndLine(const CRunImage& image, StaffTable& table, int o, int U, int dpi, int16_t* buffer)
{
    StaffEntry& upper = table.entries[o - 1];
    StaffEntry& lower = table.entries[o];
    const StaveBreakpoint& ub = LastBreakpoint(upper);
    const StaveBreakpoint& lb = LastBreakpoint(lower);
    const int us = std::max(upper.lineSpacing, 1), ls = std::max(lower.lineSpacing, 1);
    const int sMax = std::max(us, ls);
    auto window = [&](int left, int top, int right, int bottom) {
        return ColumnWindow(image, buffer, left, top, right, bottom);
    };
    int right = std::max(upper.right, lower.right) + sMax / 2;
    // Where the long-run finder marked the lines' ends, the window stops there.
    int marked = 0;
    for (const StaffEntry* e : {&upper, &lower})
        if (e->reserved15[2] > 0) {
            const int mark = (e->reserved15[2] + e->reserved15[3] + 1) / 2;
            marked = marked == 0 ? mark : std::min(marked, mark);
        }
    if (marked > 0)
        right = std::min(right, marked);
    const bool joined = (upper.systemFlags & kSystemJoinsBelow) != 0 && (lower.systemFlags & kSystemJoinsAbove) != 0;
    auto votes = [&](int left) {
        const ColumnWindow below = window(left, LineY(ub, 3), right, LineY(ub, 3) + 3 * us);
        const ColumnWindow above = window(left, LineY(lb, 1) - 3 * ls, right, LineY(lb, 1));
        return 2 * below.Max() > below.Height() && 2 * above.Max() > above.Height();
    };
    const int gapTop = LastLine(ub), gapBottom = LineY(lb, 0);
    int b = -1;
    bool found = false;
    const int left = std::min(upper.right, lower.right) - 4 * sMax;
    {
        const ColumnWindow gap = window(left, gapTop, right, gapBottom);
        const int D = gap.Height();
        const int E = D / 2 + (dpi > 192 ? D / 16 : 0);
        if (D > 0 && votes(left) && gap.Max() > E) {
            b = gap.RightmostAtLeast(E / 2 + E / 4);
            const int hi = gap.Max();
            found = joined && b >= gap.Left() &&
                    LineWidthAt(gap, b, std::max(2 * ls, hi - (hi - gap.Mean()) / 3), ls) < ls + U;
        }
    }
    if (b < 0) {
        const int wide = left - 8 * sMax;
        const ColumnWindow gap = window(wide, gapTop, right, gapBottom);
        const int D = gap.Height();
        const int amount = dpi > 192 ? D - D / 4 : D - D / 2;
        if (D > 0 && votes(wide) && gap.Max() > amount) {
            b = gap.RightmostAtLeast(3 * amount / 4);
            found = joined && b >= gap.Left() && LineWidthAt(gap, b, 2 * ls, ls) < ls + U;
        }
    }
    if (b < 0)
        return;
    if (found) {
        int confirmed = 0;
        for (StaffEntry* e : {&upper, &lower}) {
            const StaveBreakpoint& last = LastBreakpoint(*e);
            const int S = std::max(e->lineSpacing, 1);
            const ShortRect rows{int16_t(b - S), int16_t(LineY(last, 0)), int16_t(b + S + 1), int16_t(LastLine(last))};
            if (TestGapStroke(image, U, *e, rows, e->lineThickness / 8 + S, buffer) > 0) {
                e->linkFlags |= 0x2;
                ++confirmed;
            }
        }
        if (confirmed == 2) {
            upper.linkFlags |= 0x4;
            lower.linkFlags |= 0x8;
        }
        if (lower.right - b > U && lower.right - b < ls + U) {
            lower.right = b;
            lower.breakpoints[std::clamp(lower.breakpointCount - 1, 0, kMaxBreakpoints - 1)].x = b;
        }
    }
    // Right ends short of a line covering the staff move onto it.
    for (StaffEntry* e : {&upper, &lower}) {
        if (e == &upper && (upper.systemFlags & kSystemJoinsAbove) != 0 && o > 1)
            continue; // moved as the lower staff of the pair above
        if (e->right >= b)
            continue;
        const StaveBreakpoint& last = LastBreakpoint(*e);
        const int h = LastLine(last) - LineY(last, 0);
        const ColumnWindow w = window(e->right - U, LineY(last, 0), e->right + 2 * sMax, LastLine(last));
        const int x = w.RightmostAtLeast(h - h / 8);
        if (h > 0 && x > e->right)
            e->right = x;
    }
}

} // namespace

bool GetSystems(const CRunImage& image, StaffTable& table, int U, int dpi, SystemsAllocator allocate)
{
    if (dpi <= 0)
        dpi = 64 * U;
    const int count = std::clamp(table.staffCount, 0, kMaxStaves);
    const int pageWidth = image.Width();
    HGLOBAL handle = (allocate != nullptr ? allocate : GlobalAlloc)(
        GMEM_MOVEABLE | GMEM_ZEROINIT, std::size_t(std::max(pageWidth, 1)) * sizeof(int16_t));
    int16_t* buffer = handle != nullptr ? static_cast<int16_t*>(GlobalLock(handle)) : nullptr;
    if (buffer == nullptr) {
        GlobalFree(handle);
        ShowRecognitionMessage(kSystemsMemoryText, kSystemsMemoryCaption, MB_ICONERROR);
        return false;
    }
    auto window = [&](int left, int top, int right, int bottom) {
        return ColumnWindow(image, buffer, left, top, right, bottom);
    };
    auto space = [](const StaffEntry& e) { return std::max(e.lineSpacing, 1); };
    // Whole staves set less than two spaces apart, one under the other: the
    // clefs of both reach into the gap between them and beside the other's
    // start. (The parts of a staff a scan broke apart lie closer still.)
    auto packed = [&](const StaffEntry& upper, const StaffEntry& lower) {
        const StaveBreakpoint& ub = upper.breakpoints[0];
        const StaveBreakpoint& lb = lower.breakpoints[0];
        return ub.lineCount >= 5 && lb.lineCount >= 5 &&
               LineY(lb, 0) - LastLine(ub) < 2 * std::max(space(upper), space(lower));
    };

    // Left ends: a tall vertical element at a staff's start (the system's
    // opening line, a bracket or a brace) becomes its left end.
    for (int i = 0; i < count; ++i) {
        StaffEntry& e = table.entries[i];
        e.systemFlags = 0;
        e.linkFlags = 0;
        e.barlineLinkFlags = 0;
        const StaveBreakpoint& b = e.breakpoints[0];
        const int S = space(e), w = b.x;
        const int twoAndHalf = 2 * S + 2 * S / 4;
        // A packed staff's start is looked for only up to where its lines
        // begin: a C clef's bar, or the clef of the staff above, stands
        // within a space of it.
        const bool close =
            (i > 0 && packed(table.entries[i - 1], e)) || (i + 1 < count && packed(e, table.entries[i + 1]));
        const ColumnWindow a = window(w - S, LineY(b, 0) - 2 * S, w + (close ? U : S), LineY(b, 3));
        if (a.Max() < twoAndHalf) {
            e.left = a.RightmostBelow(std::max(U, 2));
        } else {
            e.systemFlags = a.Max() > 4 * S ? 0xA : 0x2;
            MoveLeftEnd(e, a.RightmostAtLeast(twoAndHalf) - U);
        }
        const ColumnWindow below = window(e.left - S, LineY(b, 1), e.left + S, LastLine(b) + 2 * S);
        if (below.Max() > 4 * S) {
            if (e.systemFlags == 0)
                MoveLeftEnd(e, below.RightmostAtLeast(4 * S) - U);
            e.systemFlags |= kSystemJoinsBelow;
        }
    }
    if (count > 0) {
        table.entries[0].systemFlags &= ~kSystemJoinsAbove;
        table.entries[count - 1].systemFlags &= ~kSystemJoinsBelow;
    }

    // Neighbours that one line joins at their starts form a system.
    const int tolerance = U < 3 ? 4 : 2 * U;
    int run = 1;
    int previousA = 0, beforePreviousA = 0;
    for (int o = 1; o < count; ++o) {
        StaffEntry& upper = table.entries[o - 1];
        StaffEntry& lower = table.entries[o];
        const StaveBreakpoint& ub = upper.breakpoints[0];
        const StaveBreakpoint& lb = lower.breakpoints[0];
        const int sMax = std::max(space(upper), space(lower));
        const int gap = LineY(lb, 0) - LastLine(ub);
        const int g = std::max(0, gap - 2 * sMax);
        // Between packed staves the clefs fill the gap as thick as a joining
        // line: the line is looked for only up to where the staves' lines
        // begin.
        const int reach = packed(upper, lower) ? U : 2 * sMax;
        const ColumnWindow w = window(std::max(U, std::min(upper.left, lower.left) - 2 * sMax), LastLine(ub) + g / 4,
                                      std::max(upper.left, lower.left) + reach, LineY(lb, 0) - g / 4);
        const int D = std::max(LineY(lb, 0) - g / 4 - (LastLine(ub) + g / 4), 0);
        int a = w.RightmostAtLeast(D / 2 + D / 4) - U;
        const bool joined = D > 0 && w.Right() > w.Left() && w.Max() > D / 2 + D / 8 && a > w.Left() + U &&
                            a < w.Left() + 4 * D;
        if (!joined) {
            upper.systemFlags &= ~kSystemJoinsBelow;
            lower.systemFlags &= ~kSystemJoinsAbove;
            run = 1;
            continue;
        }
        if (a + 2 * U < upper.left && a + 2 * U < lower.left) {
            const int c = w.RightmostAtLeast(D / 2) - U;
            if (c < w.Right() - 2 * U)
                a = c;
        } else if (a - 2 * U > upper.left && a - 2 * U > lower.left) {
            const int c = w.RightmostAtLeast(D - D / 8) - U;
            if (c > w.Left() + 2 * U)
                a = c;
        }
        if (upper.left - a > (D + 4) / 8 || lower.left - a > (D + 4) / 8) {
            upper.joinStrokeFlags |= 0x8;
            lower.joinStrokeFlags |= 0x4;
        }
        MoveLeftEnd(upper, a);
        MoveLeftEnd(lower, a);
        upper.systemFlags |= kSystemJoinsBelow;
        lower.systemFlags |= kSystemJoinsAbove;
        ++run;
        // From a run's third staff on, a staff two above that the line
        // missed is brought onto it.
        if (run >= 3 && std::abs(a - previousA) > tolerance && (run == 3 || std::abs(a - beforePreviousA) <= tolerance)) {
            StaffEntry& top = table.entries[o - 2];
            if (top.left >= a - 2 * U) {
                MoveLeftEnd(top, a);
                top.joinStrokeFlags = 4;
            }
        }
        beforePreviousA = previousA;
        previousA = a;

        // A thick element at the line (a bracket's stroke) may stand a little
        // apart from it: each staff takes it as its start when it is close.
        const int us = space(upper), ls = space(lower);
        const ColumnWindow up = window(a - us / 2, MiddleLine(ub), a + us / 2, LastLine(ub) + 2 * us);
        const int x = up.RightmostAtLeast(3 * us) - U;
        if (std::abs(x - upper.left) < 2 * U)
            MoveLeftEnd(upper, x);
        const ColumnWindow down = window(x - ls / 2, LineY(lb, 0) - 2 * ls, x + ls / 2, MiddleLine(lb));
        const int x2 = down.RightmostAtLeast(3 * ls) - U;
        if (std::abs(x2 - lower.left) < 2 * U)
            MoveLeftEnd(lower, x2);
    }

    // Right ends: the line that closes two joined staves.
    for (int o = 1; o < count; ++o)
        FindRightEndLine(image, table, o, U, dpi, buffer);

    // Groups: the pairs of a system whose closing line was not confirmed on
    // every staff are linked for the barline pass; a larger system whose
    // staves all join the next one at their right ends is one group.
    for (int first = 0; first < count;) {
        int end = first + 1;
        while (end < count && (table.entries[end].systemFlags & kSystemJoinsAbove) != 0)
            ++end;
        bool unconfirmed = false, allJoined = true;
        for (int i = first; i + 1 < end; ++i) {
            unconfirmed = unconfirmed || (table.entries[i].linkFlags & 0x2) == 0;
            allJoined = allJoined && (table.entries[i].linkFlags & 0x4) != 0;
        }
        if (unconfirmed)
            for (int i = first; i + 1 < end; ++i) {
                table.entries[i].linkFlags |= 0x14;
                table.entries[i + 1].linkFlags |= 0x18;
            }
        if (end - first >= 3 && allJoined)
            for (int i = first; i < end; ++i)
                table.entries[i].linkFlags |= 0x10;
        first = end;
    }
    // Pages of two-staff systems only (piano music): every pair is one group.
    if (count % 2 == 0 && count > 0) {
        int marks = 0, groups = 0;
        bool allPairs = true;
        for (int i = 0; i + 1 < count && allPairs; i += 2) {
            const StaffEntry& u = table.entries[i];
            const StaffEntry& l = table.entries[i + 1];
            allPairs = (u.systemFlags & 0xC) == 0x4 && (l.systemFlags & 0xC) == 0x8;
            marks += 2;
            groups += ((u.linkFlags & 0xC) == 0x4) + ((l.linkFlags & 0xC) == 0x8);
        }
        if (allPairs && marks - groups < marks / 2)
            for (int i = 0; i + 1 < count; i += 2) {
                table.entries[i].linkFlags |= 0x4;
                table.entries[i + 1].linkFlags |= 0x8;
            }
    }
    GlobalFree(handle);
    return true;
}

} // namespace qv
