#include "Recognition/Locators/StemFlags.h"

#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/StaveParams.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace qv {

namespace {

inline constexpr int kMaxFlags = 5;
// The flag network's codes: 202 one flag ... 206 five.
inline constexpr int kCodeFirstFlag = 202;

int LineCount(const StaveParams& params)
{
    return params.staff->breakpoints[0].lineCount;
}

// The length of the black run of row y right of the stem's last column, 0
// when that column is white there.
int ProtrusionAt(const CRunImage& runs, int lastColumn, int y)
{
    int16_t x = int16_t(lastColumn), end = 0;
    if (runs.FindRunInRow(x, end, y) != 0)
        return 0;
    return end - std::max<int>(lastColumn, x);
}

// The black run of row y at column x; when x is white, the black run just
// left or just right of its white run, if that column lies in [from, to].
bool RunNear(const CRunImage& runs, int x, int y, int from, int to, int& start, int& end)
{
    if (x < 0 || x >= runs.Width())
        return false;
    int16_t a = int16_t(x), b = 0;
    if (runs.FindRunInRow(a, b, y) == 0) {
        start = a;
        end = b;
        return true;
    }
    if (a - 1 >= from && a - 1 >= 0) {
        int16_t c = int16_t(a - 1), d = 0;
        if (runs.FindRunInRow(c, d, y) == 0) {
            start = c;
            end = d;
            return true;
        }
    }
    if (b <= to && b < runs.Width()) {
        int16_t c = b, d = 0;
        if (runs.FindRunInRow(c, d, y) == 0) {
            start = c;
            end = d;
            return true;
        }
    }
    return false;
}

int ColumnRunLength(const CRunImage& runs, int x, int y)
{
    if (x < 0 || x >= runs.Width())
        return 0;
    int16_t a = int16_t(y), b = 0;
    return runs.FindRunInColumn(x, a, b) == 0 ? b - a : 0;
}

// Follows the stroke of one flag row by row from its peak row away from the
// head end, with a probe window that moves along the stroke; the flag is
// taken when the stroke is long enough, stays near the stem's rows, was
// seldom lost and reaches far enough from the stem.
bool MeasureFlag(const CRunImage& runs, const IntRect& stem, int side, int peakY, int peakValue,
                 const StaveParams& params, IntRect& box)
{
    const int step = side == 1 ? 1 : -1;
    const int sx = stem.right;
    const int middle = (stem.left + stem.right) / 2;
    const int maxMisses = std::max(2, params.staff->lineThickness);
    int x = sx, w = std::max(1, stem.Width()), drift = 0;
    int length = 0, bridged = 0, pending = 0, reach = peakValue;
    int first = peakY, last = peakY;
    for (int y = peakY + step, row = 0; y >= 0 && y < runs.Height(); y += step, ++row) {
        int probes[3] = {x + w, x + w / 2, x};
        if (row == 0 && ColumnRunLength(runs, x + w / 2, y) > ColumnRunLength(runs, x + w, y))
            std::swap(probes[0], probes[1]);
        bool hit = false;
        int start = 0, end = 0;
        for (int p = 0; p < (row == 0 ? 3 : 2) && !hit; ++p) {
            if (!RunNear(runs, probes[p], y, x, x + w, start, end))
                continue;
            const int len = end - start;
            // Ink that ends within a column of the stem's right edge is
            // the stem itself, stepped a column aside where a turned page's
            // band edge crosses it, not a flag's stroke leaving it.
            hit = start >= middle && end > stem.right + 1 && len <= peakValue + 1 && 2 * len <= 3 * w;
        }
        if (hit) {
            const int oldMiddle = 2 * x + w;
            x = (x + 3 * start) / 4;
            w = std::max(1, (w + 3 * (end - start)) / 4);
            drift = 2 * x + w - oldMiddle;
            length += 1 + pending;
            bridged += pending;
            pending = 0;
            reach = std::max(reach, end - sx);
            last = y;
            continue;
        }
        ++pending;
        if ((bridged + pending) % 3 == 0)
            ++w;
        else
            x += drift > 0 ? 1 : drift < 0 ? -1 : 0;
        if (bridged + pending > maxMisses)
            break;
    }
    const int n = LineCount(params);
    const int sp = params.staff->lineSpacing;
    const int H = params.staffHeight;
    const int top = std::min(first, last), bottom = std::max(first, last) + 1;
    const int minLength = n < 4 ? int(1.6 * sp) / 2 : H / std::max(n, 1);
    const int margin = n < 4 ? sp : H / std::max(n - 1, 1);
    const int minReach = n < 4 ? sp / 2 : H / std::max(2 * n - 2, 1);
    if (length <= minLength || top < stem.top - margin || bottom > stem.bottom + margin || 2 * bridged > length ||
        reach < minReach)
        return false;
    box = {sx, top, sx + reach, bottom};
    return true;
}

// The peaks of the cleaned profile (row 0 the stem's top) that fall off
// gently towards the flag's tail and whose stroke can be followed; their
// boxes united into flagBox. The number of flags taken.
int FindFlagPeaks(const CRunImage& runs, const std::vector<int>& v, const IntRect& stem, int side,
                  const StaveParams& params, IntRect& flagBox)
{
    const int h = int(v.size());
    int flags = 0;
    for (int c = -1; c + 1 < h && flags <= kMaxFlags;) { // six at most
        int peak = c + 1;
        while (peak + 1 < h && v[std::size_t(peak + 1)] >= v[std::size_t(peak)])
            ++peak;
        int valley = h - 1;
        bool fallen = false;
        for (int k = peak + 1; k < h; ++k) {
            const int value = v[std::size_t(k)];
            if (fallen && value > v[std::size_t(k - 1)]) {
                valley = k;
                break;
            }
            if (value > v[std::size_t(peak)])
                peak = k;
            else if (value <= v[std::size_t(peak)] / 3 + 1 || value < 2)
                fallen = true;
        }
        // Towards the tail the flag thins out gently; a sudden fall is
        // something else crossing the stem.
        const int top = v[std::size_t(peak)];
        const int dir = side == 1 ? -1 : 1;
        bool passes = top > 0;
        for (int k = peak + dir, previous = top; passes && k >= 0 && k < h; k += dir) {
            const int value = v[std::size_t(k)];
            if (previous - value > std::max(1, previous / 2))
                passes = false;
            else if (value > previous || value <= std::max(1, top / 2))
                break;
            previous = value;
        }
        IntRect box;
        if (passes && peak > 0 && MeasureFlag(runs, stem, side, stem.top + peak, top, params, box)) {
            UniteRect(flagBox, box);
            ++flags;
        }
        if (valley <= c)
            break;
        c = valley;
        if (valley >= h - 1)
            break;
    }
    return flags;
}

// A flag found by the width of the ink beside the stem: within a window
// two spaces high near the flag end, most rows hold a run narrower than a
// space in a band a space and a quarter wide right of the stem.
bool FindFlagByWidth(CPageLocator& locator, const IntRect& stem, int side, const StaveParams& params,
                     IntRect& flagBox)
{
    const CRunImage& runs = locator.Runs();
    const int sp = params.staff->lineSpacing;
    const int windowWidth = (5 * sp + 2) / 4;
    const SizeRect window{stem.right, stem.top, windowWidth, stem.Height()};
    if (sp <= 0 || !locator.RectInPage(window))
        return false;
    const int probe = stem.right + (sp + 2) / 4;
    const int middle = (stem.left + stem.right) / 2;
    const int h = stem.Height();
    std::vector<int> widths(std::size_t(h), 0);
    for (int i = 0; i < h; ++i) {
        const int y = stem.top + i;
        int16_t a = int16_t(probe), b = 0;
        if (runs.FindRunInRow(a, b, y) == 0) {
            widths[std::size_t(i)] = b - a;
            continue;
        }
        if (b < stem.right + windowWidth && b < runs.Width()) {
            int16_t c = b, d = 0;
            if (runs.FindRunInRow(c, d, y) == 0)
                widths[std::size_t(i)] = d - c;
        } else if (a > middle + 1 && a > 0) {
            int16_t c = int16_t(a - 1), d = 0;
            if (runs.FindRunInRow(c, d, y) == 0)
                widths[std::size_t(i)] = d - c;
        }
    }
    const int rows = std::min(2 * sp, h);
    for (int t = 0; t < 3; ++t) {
        const int offset = t * (sp / 2);
        const int from = side == 1 ? offset : h - rows - offset;
        if (from < 0 || from + rows > h)
            break;
        int narrow = 0;
        for (int i = from; i < from + rows; ++i)
            narrow += widths[std::size_t(i)] > 0 && widths[std::size_t(i)] < sp ? 1 : 0;
        if (3 * narrow < 2 * sp)
            continue;
        // The box: the window's columns over those rows, grown on beyond the
        // far end while the rows hold ink, until it is three spaces high.
        int top = stem.top + from, bottom = top + rows;
        const int dir = side == 1 ? 1 : -1;
        int empty = 0;
        while (bottom - top < 3 * sp) {
            const int y = dir > 0 ? bottom : top - 1;
            if (y < 0 || y >= runs.Height())
                break;
            int16_t a = int16_t(stem.right), b = 0;
            bool ink = false;
            while (a < stem.right + windowWidth && a < runs.Width()) {
                if (runs.FindRunInRow(a, b, y) == 0) {
                    ink = true;
                    break;
                }
                a = b;
            }
            if (!ink && ++empty > 1)
                break;
            if (dir > 0)
                ++bottom;
            else
                --top;
        }
        flagBox = {stem.right, top, stem.right + windowWidth, bottom};
        return true;
    }
    return false;
}

// A page turned level by shifting bands of rows moves a thin stem a column
// or more aside where a band's edge crosses it. Where that falls in the
// wedge a flag makes at the stem's free end, the stroke stops at the step
// and the wedge, the flag's thickest ink, lies past the stem's end. The
// stem is followed on over the step: the rows past its end whose ink starts
// a few columns beside its left edge, then keeps to that column, for two
// spaces at most, never wider than a flag but where a staff line crosses.
// The rows followed; shift is how far the stem stepped (0 when none were).
int FollowStemOverStep(const CRunImage& runs, const IntRect& stem, int side, const StaveParams& params, int& shift)
{
    shift = 0;
    const int sp = params.staff->lineSpacing;
    const int step = side == 1 ? -1 : 1;
    const int maxWidth = (3 * sp) / 2;
    const int maxWide = std::max(2, params.staff->lineThickness + 1);
    int left = stem.left, stepped = stem.left, rows = 0, wide = 0;
    for (int y = side == 1 ? stem.top - 1 : stem.bottom; y >= 0 && y < runs.Height() && rows + wide < 2 * sp;
         y += step) {
        int16_t a = int16_t(left), b = 0;
        int start = -1, end = -1;
        if (rows > 0 && runs.FindRunInRow(a, b, y) == 0) {
            if (b - a > maxWidth) {
                if (++wide > maxWide)
                    break;
                continue;
            }
            start = a;
            end = b;
        } else {
            const int reach = rows == 0 ? 3 : 1;
            a = int16_t(std::max(0, left - reach));
            if (runs.FindRunInRow(a, b, y) == 0) {
                start = a;
                end = b;
            } else if (b <= left + reach && b < runs.Width()) {
                int16_t c = b, d = 0;
                if (runs.FindRunInRow(c, d, y) == 0) {
                    start = c;
                    end = d;
                }
            }
        }
        // Nothing beside the stem, ink wider than a flag, or on the first row
        // ink that starts at the stem's own edge: the stroke stopped there
        // for another reason.
        if (start < 0 || end - start > maxWidth || (rows == 0 && (start == left || std::abs(start - left) > 3)))
            break;
        // The stem keeps the column it stepped to; a speck joined to it on
        // the left leaves the column where it was.
        if (rows == 0)
            stepped = left = start;
        else if (std::abs(start - left) <= 1 && std::abs(start - stepped) <= 1)
            left = start;
        rows += 1 + wide;
        wide = 0;
    }
    // A row or two is a scan's speck.
    if (rows < 3)
        return 0;
    shift = left - stem.left;
    return rows;
}

struct FlagRoots {
    // The most runs of ink a column just right of the stem crosses, short
    // of the head.
    int runs = 0;
    // The most of those that leave the stem itself.
    int joined = 0;
    // A stroke there that does not leave the stem: something crossing it.
    bool crossed = false;
};

// The flags' roots: each flag leaves the stem as a stroke of its own, a
// little apart from the next, so a column just right of the stem crosses
// one run of ink per flag between the stem's free end and the head. The
// most runs over the columns up to a third of a space right of the stem,
// in the rows that many flags could take (three quarters of a space each
// and a space more), short of the head's rows at the stem's other end,
// where a stem no longer than its flags and head would meet the head; the
// rows of the staff's lines are left out, as a line would join two roots
// or stand for one.
// A flag's edge towards the free end runs from the stem outwards, so where
// the column first meets a root, coming from the free end, its row's ink
// reaches back to the stem. A slur crossing the flags meets the column
// away from the stem; such a stroke, half a space long or more, is told
// apart, and the roots that leave the stem are counted on their own.
FlagRoots CountFlagRoots(const CRunImage& runs, const IntRect& stem, int side, int flags, const StaveParams& params)
{
    const int sp = params.staff->lineSpacing;
    const int reach = (3 * flags * sp) / 4 + sp;
    const int beforeHead = std::min(reach, stem.Height() - (3 * sp) / 4);
    const StaveBreakpoint lines = StaffEntryLinesAt(*params.staff, stem.right);
    const int lineCount = std::clamp(int(lines.lineCount), 0, kMaxStaveLines);
    const auto onLine = [&](int y) {
        for (int i = 0; i < lineCount; ++i)
            if (std::abs(y - lines.lineY[i]) <= 1)
                return true;
        return false;
    };
    const int first = side == 1 ? stem.top : stem.bottom - 1;
    const int step = side == 1 ? 1 : -1;
    FlagRoots best;
    for (int x = stem.right + 2; x < stem.right + std::max(3, sp / 3) && x < runs.Width(); ++x) {
        int roots = 0, joined = 0, strayRows = 0;
        bool inRun = false, stray = false;
        for (int k = 0, y = first; k < reach && y >= 0 && y < runs.Height(); ++k, y += step) {
            if (onLine(y))
                continue;
            int16_t a = int16_t(x), b = 0;
            const bool black = runs.FindRunInRow(a, b, y) == 0;
            if (black && !inRun) {
                roots += k < beforeHead ? 1 : 0;
                stray = a > stem.right;
                strayRows = 0;
                joined += !stray && k < beforeHead ? 1 : 0;
            }
            if (black && stray && k < beforeHead && 2 * ++strayRows >= sp)
                best.crossed = true;
            inRun = black;
        }
        best.runs = std::max(best.runs, roots);
        best.joined = std::max(best.joined, joined);
    }
    return best;
}

// The flags' teeth in the cleaned profile: each flag leaves the stem with
// a sharp edge on the head's side and thins out gently towards the free
// end, so the profile rises within a few rows to a peak and falls from it
// over many. A scan can run the flags' roots together beside the stem and
// blur the network's square, yet their outer strokes stay apart. Only rows
// short of the head count: the head and what stands beside it end the
// profile with a rise of their own.
int CountFlagTeeth(const std::vector<int>& v, int side, int sp)
{
    const int h = int(v.size());
    const int toFree = side == 1 ? -1 : 1;
    const int minPeak = std::max(3, (2 * sp) / 5);
    const int edgeRows = 3;
    const int minFall = std::max(4, sp / 4);
    const int beforeHead = h - (3 * sp) / 4;
    int teeth = 0, lastPeak = -h;
    for (int n = 0; n < beforeHead; ++n) {
        const int k = side == 1 ? n : h - 1 - n;
        const int value = v[std::size_t(k)];
        if (value < minPeak || std::abs(k - lastPeak) < sp / 2)
            continue;
        bool peak = true;
        for (int d = -2; d <= 2 && peak; ++d)
            if (d != 0 && k + d >= 0 && k + d < h && v[std::size_t(k + d)] > value)
                peak = false;
        bool edge = false;
        for (int d = 1; d <= edgeRows && peak && !edge; ++d) {
            const int i = k - toFree * d;
            edge = i >= 0 && i < h && 2 * v[std::size_t(i)] <= value;
        }
        int fall = 0;
        for (int i = k + toFree, previous = value; edge && i >= 0 && i < h; i += toFree, ++fall) {
            const int next = v[std::size_t(i)];
            if (3 * next <= value || next > previous)
                break;
            previous = next;
        }
        if (edge && fall >= minFall) {
            ++teeth;
            lastPeak = k;
        }
    }
    return teeth;
}

} // namespace

void CleanFlagProfile(std::vector<int>& v, int limit)
{
    const int n = int(v.size());
    for (int& value : v)
        if (value > limit)
            value = -1;
    for (int i = 1; i < n; ++i)
        if (v[std::size_t(i - 1)] >= 0 && v[std::size_t(i)] >= 0 &&
            std::abs(v[std::size_t(i)] - v[std::size_t(i - 1)]) > 5) {
            v[std::size_t(i)] = -1;
            ++i;
        }
    // A value standing alone beside a gap, with its profile falling away.
    for (int i = 1; i + 1 < n; ++i) {
        const int value = v[std::size_t(i)], right = v[std::size_t(i + 1)];
        if (value >= 0 && v[std::size_t(i - 1)] < 0 && (right < 0 || 3 * right < 2 * value))
            v[std::size_t(i)] = -1;
    }
    for (int i = n - 2; i >= 1; --i) {
        const int value = v[std::size_t(i)], left = v[std::size_t(i - 1)];
        if (value >= 0 && v[std::size_t(i + 1)] < 0 && (left < 0 || 3 * left < 2 * value))
            v[std::size_t(i)] = -1;
    }
    int last = -1;
    for (int i = 0; i < n; ++i) {
        if (v[std::size_t(i)] < 0)
            continue;
        const int from = last >= 0 ? last : 0;
        const int fromValue = last >= 0 ? v[std::size_t(last)] : 0;
        for (int k = last + 1; k < i; ++k)
            v[std::size_t(k)] = fromValue + (v[std::size_t(i)] - fromValue) * (k - from) / std::max(i - from, 1);
        last = i;
    }
    const int tail = last >= 0 ? v[std::size_t(last)] : 0;
    for (int k = last + 1; k < n; ++k)
        v[std::size_t(k)] = std::max(0, tail - (k - last) * tail / 2);
}

int CountStemFlags(CPageLocator& locator, const IntRect& stem, int side, IntRect& flagBox, const StaveParams& params)
{
    if (params.staff == nullptr || stem.IsEmpty() || stem.top < 0 || stem.bottom > locator.PageHeight())
        return 0;
    const CRunImage& runs = locator.Runs();
    // The flags are looked for on the stem with the rows followed over a
    // step at its free end, those rows measured from the stepped column.
    int shift = 0;
    const int over = FollowStemOverStep(runs, stem, side, params, shift);
    const IntRect flagStem{stem.left, side == 1 ? stem.top - over : stem.top, stem.right,
                           side == 1 ? stem.bottom : stem.bottom + over};
    std::vector<int> profile(std::size_t(flagStem.Height()));
    for (int y = flagStem.top; y < flagStem.bottom; ++y) {
        const bool past = y < stem.top || y >= stem.bottom;
        profile[std::size_t(y - flagStem.top)] = ProtrusionAt(runs, stem.right - 1 + (past ? shift : 0), y);
    }
    // About four fifths of a space: wider ink is a head or a neighbour.
    const int H = params.staffHeight;
    const int limit = LineCount(params) == 5 ? int(0.4 * H) / 2 : int(1.6 * params.staff->lineSpacing) / 2;
    CleanFlagProfile(profile, limit);
    IntRect box;
    if (FindFlagPeaks(runs, profile, flagStem, side, params, box) == 0 &&
        !FindFlagByWidth(locator, flagStem, side, params, box))
        return 0;
    const int centerY = (box.top + box.bottom) / 2;
    const SizeRect square{(stem.left + stem.right) / 2 - H / 2, centerY - H / 2, H, H};
    if (H <= 0 || !locator.RectInPage(square))
        return 0;
    const int code = locator.ClassifyFlag({square.x, square.y, square.width, square.height});
    if (code < kCodeFirstFlag || code >= kCodeFirstFlag + kMaxFlags)
        return 0;
    flagBox = box;
    // The network counts the flags on a square a staff high, where a slur
    // or a chord's other heads crossing it read as more flags; fewer roots
    // beside the stem bound the count. One root alone says nothing: the
    // flags of a thin or blurred engraving run together there; but where
    // a stroke crosses the column without leaving the stem, it is what the
    // network took for flags, and the roots that leave the stem count.
    const int flags = code - kCodeFirstFlag + 1;
    const FlagRoots found = CountFlagRoots(runs, stem, side, flags, params);
    const int roots = found.crossed && found.joined >= 1 ? found.joined : found.runs >= 2 ? found.runs : flags;
    const int counted = std::min(roots, flags);
    // A scan runs the roots of a 32nd's or a 64th's flags together, and the
    // network on the blurred square reads one flag fewer; where the profile
    // holds one tooth more than both agree on, each tooth is a flag. Fewer
    // teeth say nothing: flags that run together make a single tooth.
    const int teeth = CountFlagTeeth(profile, side, params.staff->lineSpacing);
    return teeth == counted + 1 && teeth <= kMaxFlags ? teeth : counted;
}

int CountHymnalFlags(const CRunImage& runs, const IntRect& stem, int side, IntRect& flagBox, const StaveParams& params)
{
    const int H = params.staffHeight;
    const int width = params.flaggedHeadWidth.mean;
    if (H < 4 || width <= 0)
        return 0;
    const int top = side == 1 ? stem.top : stem.top + H / 4;
    const int bottom = side == 1 ? stem.bottom - H / 4 : stem.bottom;
    if (bottom <= top || stem.right + width > runs.Width() || top < 0 || bottom > runs.Height())
        return 0;
    const ShortRect band{int16_t(stem.right), int16_t(top), int16_t(stem.right + width), int16_t(bottom)};
    std::vector<int16_t> profile(std::size_t(bottom - top));
    int16_t lo = 0, hi = 0, mean = 0;
    runs.RowProfile(band, lo, hi, mean, profile.data());
    int flags = 0;
    for (int i = 0; i < int(profile.size());) {
        if (3 * profile[std::size_t(i)] <= width) {
            ++i;
            continue;
        }
        int end = i, total = 0;
        while (end < int(profile.size()) && 3 * profile[std::size_t(end)] > width)
            total += profile[std::size_t(end++)];
        const int rows = end - i;
        // A block wholly black is a head or a beam, not a flag.
        if (rows > H / 8 && 4 * total <= 3 * rows * width) {
            flags += (rows + H / 8) / std::max(H / 4, 1);
            UniteRect(flagBox, {stem.right, top + i, stem.right + width, top + end});
        }
        i = end;
    }
    return flags;
}

} // namespace qv
