/*
 * Decides whether a box of ink is a tall wavy line by tracing its left and right edges row by row
 * and comparing how they swing. DetectArpeggio first applies shape and ink tests, narrows the box
 * to its dense core, trims the ends, then passes both edges through FillInvalidRows, ProfileRange
 * and MeasureWaves in that order. The stages share the caller's scratch buffer, each overwriting
 * the last: row profile, column profile, edge profiles. The caller's box changes only on success,
 * and HasArpeggioLine discards the refined one.
 */
#include "Recognition/PageAnalysis/ArpeggioDetector.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

// A real range lies between 0 and 65535, so it can't be mistaken for the negative value that marks
// an empty one.
int32_t ProfileRange(const int16_t* profile, int from, int to)
{
    if (to <= from)
        return int32_t(0x80000001u);
    int lo = profile[from], hi = profile[from];
    int i = from;
#if defined(__SSE2__)
    if (to - from >= 8) {
        __m128i vmin = _mm_loadu_si128(reinterpret_cast<const __m128i*>(profile + from));
        __m128i vmax = vmin;
        // Stops at the last whole group of eight and leaves i there for the scalar loop: of 19
        // values, 16 are taken here and 3 below.
        for (i = from + 8; i + 8 <= to; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(profile + i));
            vmin = _mm_min_epi16(vmin, v);
            vmax = _mm_max_epi16(vmax, v);
        }
        alignas(16) std::array<int16_t, 8> mins, maxs;
        _mm_store_si128(reinterpret_cast<__m128i*>(mins.data()), vmin);
        _mm_store_si128(reinterpret_cast<__m128i*>(maxs.data()), vmax);
        lo = *std::min_element(mins.begin(), mins.end());
        hi = *std::max_element(maxs.begin(), maxs.end());
    }
#endif
    for (; i < to; ++i) {
        lo = std::min<int>(lo, profile[i]);
        hi = std::max<int>(hi, profile[i]);
    }
    return hi - lo;
}

namespace {

// The black run of row y at x, or the first black run right of it:
// [start, end); false when the row has none there.
bool RowRunFrom(const CRunImage& image, int x, int y, int& start, int& end)
{
    int16_t s = int16_t(x), e = 0;
    // A nonzero answer is taken as paper at x, with e its end; the second call then starts at e,
    // where the ink begins. Paper reaching the right page edge means the row has no run to offer.
    if (image.FindRunInRow(s, e, y) != 0) {
        if (e <= s || e >= image.Width())
            return false;
        s = e;
        if (image.FindRunInRow(s, e, y) != 0 || e <= s)
            return false;
    }
    start = s;
    end = e;
    return true;
}

// Mean distance between successive maxima and between successive minima of
// a profile, walked with hysteresis g; false with fewer than two distances
// of either kind.
struct Waves {
    double maxPeriod = 0, minPeriod = 0;
    int maxDistances = 0, minDistances = 0;
};

// A turning point counts only once the profile has moved back by g, so smaller jitter is ignored.
// With g = 2, the values 3 5 7 5 3 5 give a maximum at row 2, confirmed at row 3, and a minimum at
// row 4, confirmed at row 5.
bool MeasureWaves(const int16_t* v, int h, int g, Waves& out)
{
    int lastMax = -1, lastMin = -1, sumMax = 0, sumMin = 0;
    int hiVal = v[0], hiPos = 0, loVal = v[0], loPos = 0;
    int phase = 0; // 0 undecided, 1 climbing to a maximum, -1 falling to a minimum
    auto maximum = [&](int at) {
        if (lastMax >= 0) {
            sumMax += at - lastMax;
            ++out.maxDistances;
        }
        lastMax = at;
    };
    auto minimum = [&](int at) {
        if (lastMin >= 0) {
            sumMin += at - lastMin;
            ++out.minDistances;
        }
        lastMin = at;
    };
    for (int y = 1; y < h; ++y) {
        const int value = v[y];
        if (phase >= 0) {
            if (value > hiVal) {
                hiVal = value;
                hiPos = y;
            }
            // While the phase is undecided, an extreme at row 0 is not counted: the profile may
            // simply begin partway through a wave.
            if (value <= hiVal - g && (phase == 1 || hiPos > 0)) {
                maximum(hiPos);
                phase = -1;
                loVal = value;
                loPos = y;
                continue;
            }
        }
        if (phase <= 0) {
            if (value < loVal) {
                loVal = value;
                loPos = y;
            }
            if (value >= loVal + g && (phase == -1 || loPos > 0)) {
                minimum(loPos);
                phase = 1;
                hiVal = value;
                hiPos = y;
            }
        }
    }
    if (out.maxDistances < 2 || out.minDistances < 2)
        return false;
    out.maxPeriod = double(sumMax) / out.maxDistances;
    out.minPeriod = double(sumMin) / out.minDistances;
    return true;
}

bool WithinTwice(double a, double b)
{
    return 2 * a >= b && 2 * b >= a;
}

// Invalid rows (-1) take the value interpolated between the valid rows
// around them, or the next valid value where none comes before.
void FillInvalidRows(int16_t* v, int h)
{
    int previous = -1;
    for (int y = 0; y < h; ++y) {
        if (v[y] < 0)
            continue;
        if (previous < 0) {
            for (int k = 0; k < y; ++k)
                v[k] = v[y];
        } else if (y - previous > 1) {
            // Values of 10 at row 2 and 16 at row 5 give 12 and 14 between them. Left at -1, such
            // rows would look like deep swings of the edge.
            for (int k = previous + 1; k < y; ++k)
                v[k] = int16_t(v[previous] + (v[y] - v[previous]) * (k - previous) / (y - previous));
        }
        previous = y;
    }
    if (previous >= 0)
        for (int k = previous + 1; k < h; ++k)
            v[k] = v[previous];
}

} // namespace

bool DetectArpeggio(const CRunImage& image, IntRect& box, int16_t* scratch, int capacity, int periodLimit)
{
    const int W0 = box.Width(), H0 = box.Height();
    if (W0 <= 0 || H0 < 2 * W0 || scratch == nullptr)
        return false;
    if (box.left < 0 || box.top < 0 || box.right > image.Width() || box.bottom > image.Height())
        return false;

    // Every inner row holds ink: a wavy line has no gap.
    const ShortRect inner{int16_t(box.left), int16_t(box.top + W0 / 2), int16_t(box.right),
                          int16_t(box.bottom - W0 / 2)};
    if (inner.bottom - inner.top > capacity)
        return false;
    int16_t lo, hi, mean;
    if (inner.bottom > inner.top) {
        image.RowProfile(inner, lo, hi, mean, scratch);
        if (lo <= 0)
            return false;
    }

    // The core: the columns around the tallest one that hold more than a
    // third of the height, widened by half its width each side.
    if (W0 > capacity)
        return false;
    const ShortRect whole{int16_t(box.left), int16_t(box.top), int16_t(box.right), int16_t(box.bottom)};
    image.ColumnProfile(whole, lo, hi, mean, scratch);
    const int peak = int(std::find(scratch, scratch + W0, hi) - scratch);
    const int X = H0 / 3;
    int coreLeft = peak, coreRight = peak + 1;
    while (coreLeft > 0 && scratch[coreLeft - 1] > X)
        --coreLeft;
    while (coreRight < W0 && scratch[coreRight] > X)
        ++coreRight;
    const int coreWidth = coreRight - coreLeft;
    // Offsets from box.left become page columns here. A core of columns 3 to 6 is 4 wide and grows
    // to 1 to 8; the result may pass the original box, so it is clipped to the page.
    IntRect r{box.left + coreLeft - coreWidth / 2, box.top, box.left + coreRight + coreWidth / 2, box.bottom};
    r.left = std::max(r.left, 0);
    r.right = std::min(r.right, image.Width());
    const int width = r.Width();
    if (width <= 0 || r.Height() < 3 * width)
        return false;

    // Cut the rows at both ends whose run at the probe column leaves the box.
    const int probe = r.left + width / 4;
    auto rowRun = [&](int y, int& s, int& e) {
        return RowRunFrom(image, probe, y, s, e) && s >= r.left && e <= r.right && e - s <= width;
    };
    int s, e;
    while (r.top < r.bottom && !rowRun(r.top, s, e))
        ++r.top;
    while (r.bottom > r.top && !rowRun(r.bottom - 1, s, e))
        --r.bottom;
    const int h = r.Height();
    // Since width is positive, this also guarantees at least one row for MeasureWaves to read.
    // Both edge profiles must fit in scratch together, hence twice h.
    if (h < width || 2 * h > capacity)
        return false;

    int16_t* left = scratch;
    int16_t* right = scratch + h;
    for (int y = 0; y < h; ++y) {
        // Valid offsets are never negative, which leaves -1 free to mark a bad row. The trimming
        // above made the first and last rows valid, so gaps here always lie between two good rows.
        if (rowRun(r.top + y, s, e)) {
            left[y] = int16_t(s - r.left);
            right[y] = int16_t(e - r.left);
        } else {
            left[y] = right[y] = -1;
        }
    }
    FillInvalidRows(left, h);
    FillInvalidRows(right, h);

    // Both edges wave alike.
    const int c = h / 10;
    // The outer tenths are left out of the ranges, though MeasureWaves still walks the full
    // height. The empty marker must be tested before the doubling, which would overflow on it. A
    // straight stroke, 0 against 0, passes here and fails below for want of turning points.
    const int32_t a = ProfileRange(left, c, h - c), b = ProfileRange(right, c, h - c);
    if (a == int32_t(0x80000001u) || b == int32_t(0x80000001u) || 2 * a < b || 2 * b < a)
        return false;
    Waves wl, wr;
    // The hysteresis follows each edge's own swing: a range of 12 asks for a reversal of 3 pixels,
    // and small ranges still need 2.
    if (!MeasureWaves(left, h, std::max(2, a / 4), wl) || !MeasureWaves(right, h, std::max(2, b / 4), wr))
        return false;
    // Maxima of one edge are paired with minima of the other; periods of 10 and 20 still agree, 10
    // and 21 do not.
    if (!WithinTwice(wl.maxPeriod, wr.minPeriod) || !WithinTwice(wl.minPeriod, wr.maxPeriod))
        return false;
    // Mean periods pass up to one and a half times periodLimit, so a limit of 20 admits 30.
    const double limit = 1.5 * periodLimit;
    const int cover = 4 * h / 5;
    const std::array<std::pair<double, int>, 4> periods{{{wl.maxPeriod, wl.maxDistances},
                                                         {wl.minPeriod, wl.minDistances},
                                                         {wr.maxPeriod, wr.maxDistances},
                                                         {wr.minPeriod, wr.minDistances}}};
    // All four periods must pass. The measured distances plus one period for each end have to span
    // four fifths of the height: with h = 200 and a period of 25, four distances reach 150 and
    // fail, five reach 175 and pass.
    for (const auto& [period, distances] : periods)
        if (period > limit || period * (distances + 2) < cover)
            return false;
    box = r;
    return true;
}

bool HasArpeggioLine(const CRunImage& image, const ShortRect& window)
{
    // One buffer per thread: recognition workers scan their pages' gaps at
    // the same time.
    thread_local std::array<int16_t, kArpeggioLineScratch> scratch;
    IntRect box{window.left, window.top, window.right, window.bottom};
    return DetectArpeggio(image, box, scratch.data(), kArpeggioLineScratch, box.Height() / 5);
}

} // namespace qv
