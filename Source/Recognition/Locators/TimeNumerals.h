// Time signatures read number by number. The symbol network knows the
// common fractions as whole signs, and the numeral network the single
// numbers 2 to 9 (and 12); a signature such as 16/4, 24/4 or 28/4 is
// neither, so its numbers are read digit by digit: the ink over the middle
// line is the numerator, the ink under it the denominator, each cut into
// digits at its blank columns (two digits an engraver sets touching are cut
// at their thinnest column).
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

#include <functional>
#include <utility>
#include <vector>

namespace qv {

class CTimeNumeralReader {
public:
    using Ink = std::function<bool(int x, int y)>;
    // The value 0 to 9 of the digit whose ink box is digit, read in window
    // (the digit with its half of the staff, as the numeral network sees a
    // number), or -1 when it is no digit.
    using DigitValue = std::function<int(const IntRect& digit, const IntRect& window)>;

    // lineY the staff's five lines at the run's columns, top to bottom.
    CTimeNumeralReader(Ink ink, const std::vector<int>& lineY, int space, DigitValue digitValue);

    // The fraction the run's ink reads as, or (-1, -1) when it is none: both
    // numbers present and stacked, a numerator of 1 to 99, a denominator a
    // power of two up to 64.
    std::pair<int, int> Read(const IntRect& run) const;
    // The denominator alone, -1 when the ink under the middle line reads as
    // none.
    int Denominator(const IntRect& run) const;

    // The ink boxes of the digits of the rows top..bottom (bottom
    // excluded) of the run, left to right; empty when the ink is no row of
    // one to two digits.
    std::vector<IntRect> Digits(const IntRect& run, int top, int bottom) const;

private:
    bool OnLine(int y) const;
    // Ink of column x off the lines between rows top and bottom.
    int ColumnInk(int x, int top, int bottom) const;
    // The number the digits read in windows over rows top..bottom, -1 for
    // none.
    int Number(const std::vector<IntRect>& digits, int top, int bottom) const;
    std::vector<IntRect> LowerDigits(const IntRect& run) const;
    // The denominator the digits under the middle line read, -1 for none or
    // no power of two up to 64.
    int LowerNumber(const std::vector<IntRect>& lower) const;

    Ink ink_;
    std::vector<int> lineY_;
    int space_;
    int lineHalf_;
    DigitValue digitValue_;
};

} // namespace qv
