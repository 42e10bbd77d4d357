#include "Recognition/PageAnalysis/StaffSystems.h"

#include "Mac/MacMFC/WinApi/Memory.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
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
    }

    int Max() const { return max_; }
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
};

void MoveLeftEnd(StaffEntry& e, int x)
{
    e.left = x;
    e.breakpoints[0].x = x;
}

} // namespace

bool GetSystems(const CRunImage& image, StaffTable& table, int U)
{
    const int count = std::clamp(table.staffCount, 0, kMaxStaves);
    const int pageWidth = image.Width();
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::size_t(std::max(pageWidth, 1)) * sizeof(int16_t));
    int16_t* buffer = static_cast<int16_t*>(GlobalLock(handle));
    if (buffer == nullptr) {
        GlobalFree(handle);
        ShowRecognitionMessage(kSystemsMemoryText, kSystemsMemoryCaption, MB_ICONERROR);
        return false;
    }
    auto window = [&](int left, int top, int right, int bottom) {
        return ColumnWindow(image, buffer, left, top, right, bottom);
    };
    auto space = [](const StaffEntry& e) { return std::max(e.lineSpacing, 1); };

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
        const ColumnWindow a = window(w - S, LineY(b, 0) - 2 * S, w + S, LineY(b, 3));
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
        const ColumnWindow w = window(std::max(U, std::min(upper.left, lower.left) - 2 * sMax), LastLine(ub) + g / 4,
                                      std::max(upper.left, lower.left) + 2 * sMax, LineY(lb, 0) - g / 4);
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

    // Groups: a joined pair is linked for the barline pass.
    for (int first = 0; first < count;) {
        int end = first + 1;
        while (end < count && (table.entries[end].systemFlags & kSystemJoinsAbove) != 0)
            ++end;
        for (int i = first; i + 1 < end; ++i) {
            table.entries[i].linkFlags |= 0x14;
            table.entries[i + 1].linkFlags |= 0x18;
        }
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
