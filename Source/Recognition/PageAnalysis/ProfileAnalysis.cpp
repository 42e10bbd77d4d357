/*
 * Reduces a profile of black counts to a few numbers: a fitted line or parabola, a dominant column
 * height, or the last position that meets a threshold. Both fits share one rule for which leading
 * points count and solve the normal equations in float. The histogram has a fixed order of calls:
 * ProfileHistogram fills the bins and returns the largest, the caller stores words 6 and 7, then
 * FindHistogramPeak reads them.
 */
#include "Recognition/PageAnalysis/ProfileAnalysis.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// The points of a fit: indexes 1 .. n - 1, n the first zero value or count.
int FitPointLimit(const int16_t* values, int count)
{
    // Index 0 is not tested, so a zero there does not end the run. With count 0 the min below
    // brings n back to 0.
    int n = 1;
    while (n < count && values[n] != 0)
        ++n;
    return std::min(n, count);
}

float Det3(const float m[3][3])
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

} // namespace

int FitLineToProfile(const int16_t* values, int count, int pageUnit, float& slope, float& intercept, float& error)
{
    const int n = FitPointLimit(values, count);
    // With pageUnit 4 and count 100 the limit is 25, so a first zero at index 20 means no fit.
    if (n < std::max(2 * pageUnit, count / 4)) {
        error = 0;
        return 0;
    }
    float si = 0, sii = 0, sv = 0, siv = 0;
    for (int i = 1; i < n; ++i) {
        const float fi = float(i), v = float(values[i]);
        si += fi;
        sii += fi * fi;
        sv += v;
        siv += fi * v;
    }
    const float fn = float(n);
    const float det = fn * sii - si * si;
    // With n at 0 or 1 no point was summed and det is 0, so this also prevents a division by zero.
    if (std::fabs(det) < 1e-10f) {
        error = 0;
        return 0;
    }
    slope = (fn * siv - sv * si) / det;
    intercept = (sv * sii - siv * si) / det;
    float e = 0;
    for (int i = 1; i < n; ++i) {
        const float r = float(values[i]) - (slope * float(i) + intercept);
        e += r * r;
    }
    error = e / fn;
    return n;
}

int FitParabolaToProfile(const int16_t* values, int count, int pageUnit, float& a, float& b, float& c, float& error)
{
    const int n = FitPointLimit(values, count);
    if (count < 2 || n < std::max(2 * pageUnit, count / 4)) {
        error = 0;
        return 0;
    }
    float s1 = 0, s2 = 0, s3 = 0, s4 = 0, sv = 0, s1v = 0, s2v = 0;
    for (int i = 1; i < n; ++i) {
        const float fi = float(i), v = float(values[i]);
        s1 += fi;
        s2 += fi * fi;
        s3 += fi * fi * fi;
        s4 += fi * fi * fi * fi;
        sv += v;
        s1v += fi * v;
        s2v += fi * fi * v;
    }
    const float fn = float(n);
    const float m[3][3] = {{s4, s3, s2}, {s3, s2, s1}, {s2, s1, fn}};
    const float det = Det3(m);
    if (std::fabs(det) < 1e-10f) {
        error = 0;
        return 0;
    }
    const float rhs[3] = {s2v, s1v, sv};
    float solved[3];
    // Cramer's rule: column k is replaced by the right-hand side, and the ratio of the
    // determinants is coefficient k.
    for (int k = 0; k < 3; ++k) {
        float mk[3][3];
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                mk[r][col] = col == k ? rhs[r] : m[r][col];
        solved[k] = Det3(mk) / det;
    }
    a = solved[0];
    b = solved[1];
    c = solved[2];
    float e = 0;
    for (int i = 1; i < n; ++i) {
        const float fi = float(i);
        const float r = float(values[i]) - (a * fi * fi + b * fi + c);
        e += r * r;
    }
    error = e / fn;
    return n;
}

int ProfileHistogram(const ShortRect& rect, const int16_t* values, int16_t* out)
{
    const int h = rect.bottom - rect.top;
    if (h < 3 || h > 32759)
        return 0;
    std::fill(out, out + 9 + h, int16_t(0));
    out[0] = rect.left;
    out[1] = rect.top;
    out[2] = rect.right;
    out[3] = rect.bottom;
    for (int i = 0; i < rect.right - rect.left; ++i) {
        const int v = values[i];
        if (v >= 0 && v <= h)
            ++out[8 + v];
    }
    int largest = 0;
    // Bins 0, 1 and h are left out, so blank and fully black columns cannot supply the largest
    // bin.
    for (int v = 2; v <= h - 1; ++v)
        largest = std::max<int>(largest, out[8 + v]);
    return largest;
}

int FindHistogramPeak(const int16_t* hist)
{
    const int h = hist[3] - hist[1];
    const int r = hist[6];
    const int b = hist[7];
    const int lastWord = 8 + h - 1;
    int level = b - b / 4;
    int peak = 4095;
    // The level drops by an eighth of the largest bin every round, which
    // bounds the rounds. Below 8 that eighth is 0: the level stays, every
    // round finds the candidate the first one found, and from the third round
    // on the peak would swap between it and the index below it for ever. Such
    // a histogram stops after its second round with a candidate, where a run
    // that reaches the stop value stops too. Without a candidate the peak
    // still steps down to the stop value.
    const bool bLevelStays = b / 8 == 0;
    int rounds = 0;
    // A word index is the value plus 8, so r = 20 stops the search at word 33, value 25. With b =
    // 40 the first level is 25; bins of 30, 40 and 35 at values 19 to 21 then make word 27 the
    // first and word 28 the candidate, and 20 is returned.
    while (peak > r + r / 4 + 8 && level >= b / 2) {
        level -= b / 8;
        ++rounds;
        int next = peak;
        int first = -1;
        for (int w = 10; w <= lastWord; ++w) {
            if (hist[w] > level) {
                first = w;
                break;
            }
        }
        if (first >= 0 && first != lastWord) {
            int candidate = first + 1;
            for (int w = candidate + 1; w <= lastWord && hist[w] > level; ++w)
                if (hist[w] > hist[candidate])
                    candidate = w;
            next = candidate;
        }
        // A round that finds the same word again, or no candidate, still moves the peak down by
        // one.
        if (next == peak)
            --next;
        peak = next;
        if (bLevelStays && rounds == 2 && first >= 0 && first != lastWord)
            break;
    }
    return peak - 8;
}

int CountColumnsReaching(const ShortRect& rect, int from, int to, const int16_t* values, int16_t* out)
{
    const int h = rect.bottom - rect.top;
    if (h < 0)
        return 0;
    std::fill(out, out + h, int16_t(0));
    for (int x = from; x < to && x < rect.right; ++x) {
        const int v = values[x - rect.left];
        // Values 0, 2 and 5 with h = 4 give 3, 2, 2, 1: entry k counts the columns of at least k.
        // A negative value adds nothing.
        for (int k = 0; k <= std::min(v, h - 1); ++k)
            ++out[k];
    }
    return 0;
}

int LastAtLeast(int threshold, int first, int end, const int16_t* values)
{
    // values[0] belongs to position first. With first 10, end 14, values 5, 9, 3, 1 and threshold
    // 5 the result is 11; an empty range gives first - 1.
    for (int i = end - first - 1; i >= 0; --i)
        if (values[i] >= threshold)
            return first + i;
    return first - 1;
}

int LastBelow(int threshold, int first, int end, const int16_t* values)
{
    for (int i = end - first - 1; i >= 0; --i)
        if (values[i] < threshold)
            return first + i;
    return first - 1;
}

} // namespace qv
