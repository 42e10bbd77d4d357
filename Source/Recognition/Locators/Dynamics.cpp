#include "Recognition/Locators/Dynamics.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace qv {

bool CDynamicSymbol::MatchLetterP(IntRect& rect, int staff) const
{
    if (profile_ == nullptr || staff < 0 || staff >= std::clamp(staves_.staffCount, 0, kMaxStaves))
        return false;
    const double s = staves_.entries[staff].lineSpacing;
    const int W = rect.Width(), H = rect.Height();
    if (W < 5 || H < 3 || W > capacity_ || rect.left < 0 || rect.top < 0 || rect.right > image_.Width() ||
        rect.bottom > image_.Height())
        return false;

    // The columns from left + 2 on; the peak search reads two entries past
    // them, which stand for no ink (the buffer holds what the mark asked
    // before left there, and the answer must not depend on it).
    int16_t lo, hi, mean;
    image_.ColumnProfile(ShortRect{int16_t(rect.left + 2), int16_t(rect.top), int16_t(rect.right), int16_t(rect.bottom)},
                         lo, hi, mean, profile_);
    const int16_t* v = profile_;
    profile_[W - 2] = profile_[W - 1] = 0;
    int lastEmpty = -1;
    for (int i = 0; i < W - 2; ++i)
        if (v[i] == 0)
            lastEmpty = i;
    if (lastEmpty >= 0)
        rect.right = rect.left + 2 + lastEmpty;

    // The stem is the first tallest column; the bowl's right side the last
    // further peak.
    const int M = *std::max_element(v, v + W);
    int t = int(0.8 * s);
    int first = -1;
    for (int i = 2; i < W && first < 0; ++i)
        if (v[i] == M && M >= t)
            first = i;
    if (first < 0)
        return false;
    t = int(0.8 * t);
    int last = -1, further = 0, previous = first;
    for (int i = first + 1; i < W; ++i) {
        bool peak = v[i] >= t && v[i] >= v[i - 1] && v[i] >= v[i - 2] && i - previous > 0.5 * s;
        if (i + 2 < W)
            peak = peak && v[i] >= v[i + 1] && v[i] >= v[i + 2];
        if (!peak)
            continue;
        if (v[i] > v[first] || ++further > 2)
            return false;
        last = previous = i;
    }
    if (last < 0)
        return false;

    // The bowl's right side: a run through the middle (or just above it)
    // that ends near the middle, and no ink below it but a foot.
    const int x = rect.left + 2 + last;
    const int centre = rect.top + H / 2;
    int16_t y0 = int16_t(centre), y1 = 0;
    if (image_.FindRunInColumn(x, y0, y1) != 0) {
        if (y0 - 1 < rect.top)
            return false;
        y0 = int16_t(y0 - 1);
        if (image_.FindRunInColumn(x, y0, y1) != 0)
            return false;
    }
    const int runEnd = y1;
    if (runEnd - centre > H / 4)
        return false;
    int16_t w0 = int16_t(runEnd), w1 = 0;
    if (runEnd < rect.bottom && image_.FindRunInColumn(x, w0, w1) != 0 && w1 < rect.bottom &&
        w1 < rect.bottom - 0.3 * s)
        return false;

    // Inside the bowl, halfway down to that end.
    const int row = (rect.top + runEnd) / 2;
    int16_t a = int16_t(rect.left + 2 + (first + last) / 2), b = 0;
    if (image_.FindRunInRow(a, b, row) == 0) {
        const int middle = (a + b) / 2;
        const bool nearerFirst =
            std::abs(middle - (rect.left + 2 + first)) <= std::abs(middle - (rect.left + 2 + last));
        a = nearerFirst ? b : int16_t(a - 1);
        if (image_.FindRunInRow(a, b, row) == 0)
            return false;
    }
    if (a <= rect.left + 2 + first || b > rect.right)
        return false;

    // Up from the run's end at the hole's middle: a closed, even hole.
    const int gx = (a + b) / 2;
    int white = 0, covering = 0, previousStart = 0, previousEnd = 0;
    double widths = 0;
    for (int y = runEnd - 1; y >= rect.top; --y) {
        int16_t rs = int16_t(gx), re = 0;
        if (image_.FindRunInRow(rs, re, y) == 0) {
            if (white > 2)
                break;
            white = covering = 0;
            widths = 0;
            continue;
        }
        if (rs < rect.left)
            return false;
        const int width = re - rs;
        if (white > 0 && rs <= previousStart && re >= previousEnd && ++covering > 0.6 * s)
            return false;
        if (white > 3 && width > widths / white + 3.3)
            return false;
        ++white;
        widths += width;
        previousStart = rs;
        previousEnd = re;
        if (white > 0.8 * s)
            break;
    }
    if (white <= 3 || widths <= 0)
        return false;

    // Below the middle the stem's left edge never steps right for long.
    int steps = 0, before = -1;
    for (int y = centre; y < rect.bottom; ++y) {
        int16_t rs = int16_t(rect.left), re = 0;
        int leftInk = rect.right;
        if (image_.FindRunInRow(rs, re, y) == 0)
            leftInk = rect.left;
        else if (re < rect.right)
            leftInk = re;
        if (before >= 0 && leftInk > before && ++steps > 0.2 * s)
            return false;
        before = leftInk;
    }
    return true;
}

} // namespace qv
