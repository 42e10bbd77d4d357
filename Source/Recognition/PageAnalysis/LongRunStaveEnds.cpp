// The long-run finder's work on the stored staves: the line rows and the
// ends refined at the breakpoints, the end marks of staves that run into a
// dark block, and the split of systems broken off across their middle.
#include "Recognition/PageAnalysis/LongRunStaveFinder.h"

#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Recognition/PageAnalysis/RecognitionMessages.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace qv {

namespace {

int LastLineY(const StaveBreakpoint& bp)
{
    return bp.lineY[std::max(bp.lineCount, 1) - 1];
}

// A window clipped to the page; empty when nothing of it is left.
ShortRect PageWindow(int left, int top, int right, int bottom, int width, int height)
{
    ShortRect r;
    r.left = int16_t(std::clamp(left, 0, width));
    r.right = int16_t(std::clamp(right, 0, width));
    r.top = int16_t(std::clamp(top, 0, height));
    r.bottom = int16_t(std::clamp(bottom, 0, height));
    return r;
}

bool IsEmpty(const ShortRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

} // namespace

void CLongRunStaveFinder::RefineLineRows(const ShortRect& window, const int16_t* profile, int highest, int spacing,
                                         StaveBreakpoint& bp) const
{
    const int count = window.bottom - window.top;
    const int d = highest - 4 * unit_;
    if (spacing < 4 || count <= 0)
        return;
    auto dark = [&](int y) {
        const int i = y - window.top;
        return i >= 0 && i < count && profile[i] > d;
    };
    const int reach = spacing / 2 - 1;
    int start = bp.lineY[0];
    for (int j = 0; j < bp.lineCount; ++j) {
        // The nearest dark row about where the line should be, up or down.
        int met = -1;
        for (int k = 0; k <= reach && met < 0; ++k) {
            if (dark(start - k))
                met = start - k;
            else if (dark(start + k))
                met = start + k;
        }
        if (met >= 0) {
            int first = met, after = met + 1;
            while (dark(first - 1))
                --first;
            while (dark(after))
                ++after;
            // A run a line thick; a thicker one is a beam or a block on it.
            if (after - first < 2 * unit_)
                bp.lineY[j] = (first + after) / 2;
        }
        start = bp.lineY[j] + spacing;
    }
}

int CLongRunStaveFinder::RefineRightEnd(const ShortRect& window, const int16_t* profile, int highest, int spacing,
                                        int end) const
{
    const int count = window.right - window.left;
    const int v = highest - unit_ + (unit_ + 2) / 4;
    auto at = [&](int i) { return i >= 0 && i < count ? int(profile[i]) : 0; };
    // The end element: its right edge the last column reaching v, its left
    // edge where four columns in a row have fallen below it.
    int right = count - 1;
    while (right >= 0 && at(right) < v)
        --right;
    if (right < 0 || v <= 0)
        return end;
    int left = right;
    while (left >= 0 && !(at(left) < v && at(left - 1) < v && at(left - 2) < v && at(left - 3) < v))
        --left;
    // Right beside it an empty column (past a faint edge at most), then
    // nearly empty ones until the lines' ink adds up: where the lines end.
    // An empty column farther left, past the lines' ink, is a break in
    // them, not their end.
    const int faint = unit_ < 3 ? 1 : (unit_ + 1) / 2;
    int gap = left;
    while (gap >= 0 && at(gap) != 0 && at(gap) <= faint)
        --gap;
    if (gap >= 0 && at(gap) == 0) {
        int ink = 0;
        for (int i = gap; i >= 0; --i) {
            if (at(i) > faint)
                ink += at(i);
            if (ink > 2 * unit_)
                return window.left + i;
        }
        return end;
    }
    // The lines run into the element: it ends them, unless they go on past
    // it, where two faint columns in a row show their end (the column
    // before them is the lines' last, as every end here is). Lines that
    // run on out of the window end beyond it: the end stays.
    // Thin lines (a small staff's, a pixel each) give columns hardly above
    // that level, and a dropout or two takes them under it: the columns'
    // own middle count, the lines' ink, caps it at half.
    std::vector<int16_t> sorted(profile, profile + count);
    std::nth_element(sorted.begin(), sorted.begin() + count / 2, sorted.end());
    const int pale = std::min(std::max(unit_, (spacing + 2) / 4), sorted[std::size_t(count / 2)] / 2);
    // A pair where the lines only thin out (dropouts of a scan) has their
    // ink again beyond it: their end leaves the window's rest faint.
    long rest = 0; // the ink from column i to the window's right edge
    for (int i = 0; i < count; ++i)
        rest += at(i);
    for (int i = 0; i + 1 < count; rest -= at(i), ++i) {
        if (at(i) <= pale && at(i + 1) <= pale && rest <= long(pale) * (count - i))
            return i > right ? window.left + i - 1 : window.left + right;
    }
    return end;
}

bool CLongRunStaveFinder::MarkStaveEnd(StaffEntry& entry, int margin, int16_t* buffer, int capacity) const
{
    std::fill(entry.reserved15, entry.reserved15 + 4, 0);
    if (entry.breakpointCount <= 0)
        return false;
    StaveBreakpoint& bp = entry.breakpoints[entry.breakpointCount - 1];
    const int S = std::max<int>(entry.lineSpacing, 1);
    const int T = std::min(3, (unit_ + 1) / 2);
    const int x = bp.x;
    ShortRect w = PageWindow(std::max(0, x) - 4 * sixth_, bp.lineY[0] - 2 * S, std::min(width_, x),
                             LastLineY(bp) + 2 * S, width_, height_);
    if (IsEmpty(w))
        return false;
    int16_t lo = 0, hi = 0, mean = 0;
    // A window nearly black row by row: the block is wider, look further left.
    for (int k = 0; k < 2; ++k) {
        image_.RowProfile(w, lo, hi, mean, buffer);
        if ((w.right - w.left) - mean >= (S + 1) / 2 || w.left == 0)
            break;
        w.left = int16_t(std::max(0, w.left - 4 * sixth_));
    }
    w.right = int16_t(std::min(width_, x + margin));
    w.left = int16_t(std::max<int>(w.left, w.right - capacity));
    if (IsEmpty(w))
        return false;
    image_.ColumnProfile(w, lo, hi, mean, buffer);
    const int height = w.bottom - w.top;
    const int count = w.right - w.left;
    // Columns not black from top to bottom, counted from the right.
    int c = w.left - 1, counted = 0;
    for (int i = count - 1; i >= 0; --i)
        if (buffer[i] + 1 < height && ++counted == T) {
            c = w.left + i - 1;
            break;
        }
    if (w.right - c > 2 * S) {
        // Black over the window's whole height: the lines end where the
        // block's edge has fallen off. The walk follows the edge's falling
        // counts only; on the lines' level counts it stops at once.
        entry.reserved15[kEndMarkRight] = c;
        int i = c - w.left;
        auto maxRight = [&](int k) {
            int m = 0;
            for (int j = k + 1; j <= k + 3 && j < count; ++j)
                m = std::max<int>(m, buffer[j]);
            return m;
        };
        while (i >= 0 && buffer[i] < maxRight(i))
            --i;
        const int stop = i >= 0 ? w.left + i + 1 : w.left;
        entry.reserved15[kEndMarkLeft] = stop;
        entry.right = stop;
        bp.x = stop;
        return true;
    }
    if (margin != 0) {
        entry.reserved15[kEndMarkRight] = w.right;
        entry.reserved15[kEndMarkLeft] = entry.right;
        return true;
    }
    image_.RowProfile(w, lo, hi, mean, buffer);
    if (lo <= 2 * S && mean <= 4 * S)
        return false;
    // A dark area about the end: its width from the rows' counts near the
    // window's right edge.
    const int right = w.right;
    ShortRect near = w;
    near.left = int16_t(std::max<int>(w.left, right - mean));
    if (IsEmpty(near))
        return false;
    int16_t lo2 = 0, hi2 = 0, mean2 = 0;
    image_.RowProfile(near, lo2, hi2, mean2, buffer);
    const int left2 = near.left;
    ShortRect inner = w;
    inner.left = int16_t(std::max(0, left2 - std::max(0, right - mean2 - left2 - S)));
    inner.right = int16_t(std::max(0, right - S));
    if (IsEmpty(inner))
        return false;
    int16_t min3 = 0, max3 = 0, mean3 = 0;
    image_.RowProfile(inner, min3, max3, mean3, buffer);
    const int w3 = inner.right - inner.left;
    if (mean3 <= w3 - (w3 + 4) / 8)
        return false;
    entry.reserved15[kEndMarkRight] = (right - S) - (min3 + mean3 + 1) / 2;
    entry.reserved15[kEndMarkLeft] = (right - S) - (max3 + mean3 + 1) / 2;
    const int end = std::max(entry.left, std::min(entry.reserved15[kEndMarkLeft] - 2 * S, entry.right));
    entry.right = end;
    bp.x = end;
    return true;
}

bool CLongRunStaveFinder::RefineStaveEnds(StaffTable& table)
{
    const std::size_t cells = std::size_t(std::max(4 * sixth_, height_));
    HGLOBAL handle = allocate_(GMEM_MOVEABLE | GMEM_ZEROINIT, 2 * cells);
    auto* buffer = handle != nullptr ? static_cast<int16_t*>(GlobalLock(handle)) : nullptr;
    if (buffer == nullptr) {
        GlobalFree(handle);
        ShowRecognitionMessage(kLongRunsMemoryText, kLongRunsMemoryCaption, MB_ICONERROR);
        return false;
    }
    const int capacity = int(cells);
    auto rowsOf = [&](const StaveBreakpoint& bp, int left, int right, int reach) {
        ShortRect r = PageWindow(left, bp.lineY[0] - reach, right, LastLineY(bp) + reach, width_, height_);
        r.bottom = int16_t(std::min<int>(r.bottom, r.top + capacity));
        r.right = int16_t(std::min<int>(r.right, r.left + capacity));
        return r;
    };
    auto lineRows = [&](StaveBreakpoint& bp, int left, int right, int spacing, bool always) {
        const ShortRect r = rowsOf(bp, left, right, 4 * unit_);
        if (IsEmpty(r))
            return;
        int16_t lo = 0, hi = 0, mean = 0;
        image_.RowProfile(r, lo, hi, mean, buffer);
        if (always || 2 * hi > r.right - r.left)
            RefineLineRows(r, buffer, hi, spacing, bp);
    };
    for (int s = 0; s < table.staffCount; ++s) {
        StaffEntry& entry = table.entries[s];
        const int count = entry.breakpointCount;
        if (count <= 0)
            continue;
        const int S = entry.lineSpacing;
        StaveBreakpoint& first = entry.breakpoints[0];
        lineRows(first, first.x, first.x + 2 * sixth_, S, true);
        {
            // A stroke standing apart left of the lines (a bracket) is not
            // where the staff starts: the lines begin after the empty
            // columns beside it.
            const ShortRect r = rowsOf(first, first.x - 8 * unit_, first.x + 2 * sixth_, 4 * unit_);
            int16_t lo = 0, hi = 0, mean = 0;
            if (!IsEmpty(r) && image_.ColumnProfile(r, lo, hi, mean, buffer) > 0) {
                const int n = r.right - r.left;
                const int level = hi - (unit_ + 1) / 2;
                auto at = [&](int i) { return i < n ? int(buffer[i]) : 0; };
                int i = 0;
                while (i < n && at(i) < level)
                    ++i;
                while (i < n && !(at(i) < level && at(i + 1) < level && at(i + 2) < level))
                    ++i;
                // Empty columns right beside it (past a faint edge at
                // most): an empty column past the lines' first ink is a
                // break in them.
                const int faint = unit_ < 3 ? 1 : (unit_ + 1) / 2;
                while (i < n && at(i) != 0 && at(i) <= faint)
                    ++i;
                const bool empty = i < n && at(i) == 0;
                while (i < n && at(i) == 0)
                    ++i;
                if (empty && i < n - 1) {
                    entry.left = r.left + i;
                    first.x = r.left + i;
                }
            }
        }
        for (int k = 1; k + 1 < count; ++k) {
            StaveBreakpoint& bp = entry.breakpoints[k];
            lineRows(bp, bp.x - sixth_, bp.x + sixth_, S, false);
        }
        if (count < 2)
            continue;
        StaveBreakpoint& last = entry.breakpoints[count - 1];
        lineRows(last, last.x - 2 * sixth_, last.x, S, true);
        const int r = unit_ > 4 ? (unit_ + 1) / 2 : 2;
        const ShortRect w = rowsOf(last, last.x - 2 * sixth_, last.x + 8 * unit_, r);
        int16_t lo = 0, hi = 0, mean = 0;
        if (!IsEmpty(w) && image_.ColumnProfile(w, lo, hi, mean, buffer) > 0) {
            const int end = RefineRightEnd(w, buffer, hi, S, entry.right);
            // Never to or past the breakpoint before: the lines' model
            // needs its columns in order.
            if (end > entry.breakpoints[count - 2].x) {
                entry.right = end;
                last.x = end;
            }
        }
    }
    bool marked = false;
    for (int s = 0; s < table.staffCount; ++s)
        marked = MarkStaveEnd(table.entries[s], 0, buffer, capacity) || marked;
    // One staff runs into a block (a dark margin): the others are marked
    // at the edge their windows reach, for the systems' end search.
    if (marked)
        for (int s = 0; s < table.staffCount; ++s)
            if (table.entries[s].reserved15[kEndMarkRight] == 0)
                MarkStaveEnd(table.entries[s], 2 * sixth_, buffer, capacity);
    GlobalFree(handle);
    return true;
}

int CLongRunStaveFinder::SplitSystems(StaffTable& table)
{
    HGLOBAL handle = allocate_(GMEM_MOVEABLE | GMEM_ZEROINIT, kSplitWorkBytes);
    auto* buffer = handle != nullptr ? static_cast<int16_t*>(GlobalLock(handle)) : nullptr;
    if (buffer == nullptr) {
        GlobalFree(handle);
        return 0;
    }
    const int capacity = int(kSplitWorkBytes / sizeof(int16_t));
    const int windowWidth = std::max(4 * sixth_, 1);
    int splits = 0;
    for (int s = 0; s < table.staffCount;) {
        const int last = LastStaffOfSystem(table, s);
        const int size = last - s + 1;
        const StaffEntry& top = table.entries[s];
        const StaffEntry& bottom = table.entries[last];
        const StaveBreakpoint& tl = top.breakpoints[0];
        const StaveBreakpoint& tr = top.breakpoints[std::max(top.breakpointCount, 1) - 1];
        const StaveBreakpoint& bl = bottom.breakpoints[0];
        const StaveBreakpoint& br = bottom.breakpoints[std::max(bottom.breakpointCount, 1) - 1];
        ShortRect band = PageWindow(std::max(top.left, bottom.left), std::min(tl.lineY[0], tr.lineY[0]) - unit_,
                                    std::min(top.right, bottom.right),
                                    std::max(LastLineY(bl), LastLineY(br)) + unit_, width_, height_);
        band.bottom = int16_t(std::min<int>(band.bottom, band.top + capacity));
        int gapFrom = -1, gapTo = -1;
        if (!IsEmpty(band) && table.staffCount + size <= kMaxStaves) {
            // Windows no line runs through; in each run of them, the first
            // stretch of empty columns wide enough to be a gap.
            auto open = [&](int from) {
                ShortRect r = band;
                r.left = int16_t(from);
                r.right = int16_t(std::min<int>(band.right, from + windowWidth));
                int16_t lo = 0, hi = 0, mean = 0;
                image_.RowProfile(r, lo, hi, mean, buffer);
                return hi <= (r.right - r.left) - unit_;
            };
            for (int x = band.left; x < band.right && gapFrom < 0;) {
                if (!open(x)) {
                    x += windowWidth;
                    continue;
                }
                int to = x;
                while (to < band.right && open(to))
                    to += windowWidth;
                ShortRect r = band;
                r.left = int16_t(x);
                r.right = int16_t(std::min<int>({int(band.right), to, x + capacity}));
                int16_t lo = 0, hi = 0, mean = 0;
                image_.ColumnProfile(r, lo, hi, mean, buffer);
                for (int i = 0, n = r.right - r.left; i < n;) {
                    if (buffer[i] != 0) {
                        ++i;
                        continue;
                    }
                    int j = i;
                    while (j < n && buffer[j] == 0)
                        ++j;
                    if (j - i >= 2 * unit_) {
                        gapFrom = r.left + i;
                        gapTo = r.left + j;
                        break;
                    }
                    i = j;
                }
                x = to;
            }
        }
        const bool split = gapFrom >= 0 && gapFrom - band.left >= 4 * sixth_ && band.right - gapTo >= 4 * sixth_ &&
                           gapTo - gapFrom >= 2 * sixth_;
        if (!split) {
            s = last + 1;
            continue;
        }
        // The right pieces go after the system, in its order.
        std::copy_backward(table.entries + last + 1, table.entries + table.staffCount,
                           table.entries + table.staffCount + size);
        for (int k = 0; k < size; ++k) {
            StaffEntry& leftPiece = table.entries[s + k];
            StaffEntry& rightPiece = table.entries[last + 1 + k];
            rightPiece = leftPiece;
            const int leftEnd = gapFrom - 1;
            StaveBreakpoint cut = StaffEntryLinesAt(leftPiece, leftEnd);
            cut.x = leftEnd;
            int n = 0;
            while (n + 1 < kMaxBreakpoints && n < leftPiece.breakpointCount && leftPiece.breakpoints[n].x < leftEnd)
                ++n;
            leftPiece.breakpoints[n] = cut;
            leftPiece.breakpointCount = n + 1;
            leftPiece.right = leftEnd;
            std::fill(leftPiece.reserved15, leftPiece.reserved15 + 4, 0);
            StaveBreakpoint begin = StaffEntryLinesAt(rightPiece, gapTo);
            begin.x = gapTo;
            int from = 0;
            while (from < rightPiece.breakpointCount && rightPiece.breakpoints[from].x <= gapTo)
                ++from;
            StaveBreakpoint kept[kMaxBreakpoints];
            int m = 0;
            kept[m++] = begin;
            for (int b = from; b < rightPiece.breakpointCount && m < kMaxBreakpoints; ++b)
                kept[m++] = rightPiece.breakpoints[b];
            std::copy(kept, kept + m, rightPiece.breakpoints);
            rightPiece.breakpointCount = m;
            rightPiece.left = gapTo;
            leftPiece.splitFlags |= kSplitLeftPart | (k == 0 ? kSplitLeftFirst : 0) |
                                    (k == size - 1 ? kSplitLeftLast : 0);
            rightPiece.splitFlags |= kSplitRightPart | (k == 0 ? kSplitRightFirst : 0) |
                                     (k == size - 1 ? kSplitRightLast : 0);
        }
        table.staffCount += size;
        ++splits;
        s = last + 1 + size;
    }
    GlobalFree(handle);
    return splits;
}

} // namespace qv
