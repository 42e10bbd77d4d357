// Helpers that analyse profiles (arrays of black counts) for the barline pass
// and the staff-table pass: line and parabola fits, a histogram of column
// heights with its peak, and threshold scans.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

#include <cstdint>

namespace qv {

// Least-squares line through (i, values[i]) for i = 1 up to the first zero
// value (or count - 1); n, the index of that zero (or count), stands for the
// number of points. 0 (slope and intercept untouched, error 0) when n is
// below max(2 x pageUnit, count / 4) or the fit is singular; else n.
int FitLineToProfile(const int16_t* values, int count, int pageUnit, float& slope, float& intercept, float& error);
// The same points fitted by v = a i^2 + b i + c.
int FitParabolaToProfile(const int16_t* values, int count, int pageUnit, float& a, float& b, float& c,
                         float& error);

// Histogram of the column values of rect (right - left values): words 0 to 3
// the rectangle, word 8 + v the number of columns of value v (out needs
// 9 + bottom - top words). 0 when bottom - top < 3 or > 32759, else the
// largest bin among values 2 to bottom - top - 1.
int ProfileHistogram(const ShortRect& rect, const int16_t* values, int16_t* out);
// The peak value of a histogram written by ProfileHistogram, with word 6 the
// caller's reference value and word 7 the largest bin.
int FindHistogramPeak(const int16_t* histogram);
// out (bottom - top entries, cleared first): for each column x in [from, to)
// and below right, entries 0 to min(values[x - left], bottom - top - 1) grow
// by 1. Returns 0.
int CountColumnsReaching(const ShortRect& rect, int from, int to, const int16_t* values, int16_t* out);

// Scanning i from end - first - 1 down to 0: first + i of the first value at
// least (below) the threshold; first - 1 when none.
int LastAtLeast(int threshold, int first, int end, const int16_t* values);
int LastBelow(int threshold, int first, int end, const int16_t* values);

} // namespace qv
