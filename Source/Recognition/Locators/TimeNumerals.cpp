#include "Recognition/Locators/TimeNumerals.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

CTimeNumeralReader::CTimeNumeralReader(Ink ink, const std::vector<int>& lineY, int space, DigitValue digitValue)
    : ink_(std::move(ink)), lineY_(lineY), space_(space), lineHalf_(std::max(1, (space + 4) / 8)),
      digitValue_(std::move(digitValue))
{
}

bool CTimeNumeralReader::OnLine(int y) const
{
    return std::any_of(lineY_.begin(), lineY_.end(), [&](int line) { return std::abs(y - line) <= lineHalf_; });
}

int CTimeNumeralReader::ColumnInk(int x, int top, int bottom) const
{
    int k = 0;
    for (int y = top; y < bottom; ++y)
        k += !OnLine(y) && ink_(x, y);
    return k;
}

std::vector<IntRect> CTimeNumeralReader::Digits(const IntRect& run, int top, int bottom) const
{
    const int s = space_;
    std::vector<std::pair<int, int>> columns;
    int left = -1;
    for (int x = run.left; x <= run.right; ++x) {
        const bool inked = x < run.right && ColumnInk(x, top, bottom) > 0;
        if (inked && left < 0)
            left = x;
        if (!inked && left >= 0) {
            // Specks narrower than a quarter space are no digit's.
            if (4 * (x - left) >= s)
                columns.emplace_back(left, x);
            left = -1;
        }
    }
    // The digits of one number abut. Digits a space apart or more are parts
    // of a compound numerator (3+2: its plus sign lies mostly on a line and
    // leaves only specks between the lines), no number of their own.
    for (std::size_t k = 1; k < columns.size(); ++k)
        if (columns[k].first - columns[k - 1].second >= s)
            return {};
    // A digit's thin strokes can lie on the lines (the top of a 6, the foot
    // of a 1): its columns fall apart there by a few columns, and are one
    // digit while they stay within one digit's width.
    for (std::size_t k = 1; k < columns.size();) {
        if (5 * (columns[k].first - columns[k - 1].second) <= s && columns[k].second - columns[k - 1].first <= 2 * s) {
            columns[k - 1].second = columns[k].second;
            columns.erase(columns.begin() + std::ptrdiff_t(k));
        } else {
            ++k;
        }
    }
    // A digit is at most about two spaces wide (a bold 4 one and two
    // thirds): a wider stretch is two digits set touching, cut at their
    // thinnest column in its middle half.
    std::vector<std::pair<int, int>> digits;
    for (const auto& [from, to] : columns) {
        const int width = to - from;
        if (5 * width > 18 * s)
            return {};
        if (10 * width <= 21 * s) {
            digits.emplace_back(from, to);
            continue;
        }
        int cut = from + width / 2, least = ColumnInk(cut, top, bottom);
        for (int x = from + width / 4; x < to - width / 4; ++x)
            if (const int k = ColumnInk(x, top, bottom); k < least)
                cut = x, least = k;
        digits.emplace_back(from, cut);
        digits.emplace_back(cut, to);
    }
    if (digits.empty() || digits.size() > 2)
        return {};
    std::vector<IntRect> boxes;
    for (const auto& [from, to] : digits) {
        int yTop = -1, yBottom = -1;
        for (int y = top; y < bottom; ++y) {
            bool inked = false;
            for (int x = from; x < to && !inked; ++x)
                inked = !OnLine(y) && ink_(x, y);
            if (inked) {
                if (yTop < 0)
                    yTop = y;
                yBottom = y;
            }
        }
        // A numeral fills most of its two spaces.
        if (yTop < 0 || 4 * (yBottom + 1 - yTop) < 5 * s)
            return {};
        boxes.push_back(IntRect{from, yTop, to, yBottom + 1});
    }
    return boxes;
}

int CTimeNumeralReader::Number(const std::vector<IntRect>& digits, int top, int bottom) const
{
    const int u = (space_ + 1) / 4;
    int value = 0;
    for (const IntRect& d : digits) {
        const int v = digitValue_(d, IntRect{d.left - u, top, d.right + u, bottom});
        if (v < 0 || v > 9 || (v == 0 && value == 0))
            return -1;
        value = 10 * value + v;
    }
    return value;
}

std::vector<IntRect> CTimeNumeralReader::LowerDigits(const IntRect& run) const
{
    // A numeral's curls reach a little past the outer lines, where the run
    // found by the ink off the lines may not take them in.
    return Digits(run, lineY_[2], std::max(run.bottom, lineY_[4] + space_ / 2 + 1));
}

int CTimeNumeralReader::LowerNumber(const std::vector<IntRect>& lower) const
{
    // Each number is seen with its half of the staff, as the numeral
    // network learnt it: from a quarter space above the middle line to its
    // bottom (the upper one from its top to a quarter space past that line).
    const int u = (space_ + 1) / 4;
    int bottom = lower.front().bottom;
    for (const IntRect& d : lower)
        bottom = std::max(bottom, d.bottom);
    const int denominator = Number(lower, lineY_[2] - u, bottom + u);
    const bool power = denominator > 0 && denominator <= 64 && (denominator & (denominator - 1)) == 0;
    return power ? denominator : -1;
}

int CTimeNumeralReader::Denominator(const IntRect& run) const
{
    if (lineY_.size() != 5 || space_ < 4 || run.IsEmpty())
        return -1;
    const std::vector<IntRect> lower = LowerDigits(run);
    return lower.empty() ? -1 : LowerNumber(lower);
}

std::pair<int, int> CTimeNumeralReader::Read(const IntRect& run) const
{
    constexpr std::pair<int, int> kNone{-1, -1};
    if (lineY_.size() != 5 || space_ < 4 || run.IsEmpty())
        return kNone;
    const int middle = lineY_[2];
    const std::vector<IntRect> upper = Digits(run, std::min(run.top, lineY_[0] - space_ / 2), middle + 1);
    const std::vector<IntRect> lower = LowerDigits(run);
    if (upper.empty() || lower.empty())
        return kNone;
    // The two numbers stand one over the other, centred on each other.
    const int upperMiddle = upper.front().left + upper.back().right, lowerMiddle = lower.front().left + lower.back().right;
    if (std::abs(upperMiddle - lowerMiddle) > 2 * space_)
        return kNone;
    const int u = (space_ + 1) / 4;
    int top = upper.front().top;
    for (const IntRect& d : upper)
        top = std::min(top, d.top);
    const int numerator = Number(upper, top - u, middle + u + 1);
    const int denominator = LowerNumber(lower);
    if (numerator < 1 || denominator < 0)
        return kNone;
    return {numerator, denominator};
}

} // namespace qv
