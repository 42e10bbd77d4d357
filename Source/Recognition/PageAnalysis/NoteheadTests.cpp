#include "Recognition/PageAnalysis/NoteheadTests.h"

#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaveParams.h"

#include <algorithm>
#include <vector>

namespace qv {

namespace {

ShortRect HeadBox(int left, int top, int right, int bottom)
{
    return {int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
}

int HeadInk(const CRunImage& runs, int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return 0;
    int total = 0;
    for (int y = top; y < bottom; ++y)
        total += CRunImage::CountBlackInSpan(runs.RowRecord(y), left, right);
    return total;
}

// The run through pixel (x, y) along column x: [start, end), true when black.
bool HeadColumnRun(const CRunImage& runs, int x, int y, int& start, int& end)
{
    int16_t s = int16_t(y), e = 0;
    const bool black = runs.FindRunInColumn(x, s, e) == 0;
    start = s;
    end = e;
    return black;
}

bool HeadRowRun(const CRunImage& runs, int x, int y, int& start, int& end)
{
    int16_t s = int16_t(x), e = 0;
    const bool black = runs.FindRunInRow(s, e, y) == 0;
    start = s;
    end = e;
    return black;
}

} // namespace

bool ScoreSolidNotehead(const CRunImage& runs, const IntRect& c, bool bHeadLeftOfStem, int fw, int staffHeight,
                        double* pScore)
{
    *pScore = 0;
    const int d = c.Width(), e = c.Height(), g = staffHeight;
    if (d <= 1 || e <= 1 || fw <= 1)
        return false;
    const int m = d - 3;
    const int core = HeadInk(runs, c.left + 1, c.top, c.left + 1 + std::max(m, 0), c.bottom);
    if (core > 0.975 * m * e) {
        *pScore = 1;
        return true;
    }
    if (core < m * e / 2)
        return false;
    if (d < 3 * e / 4 || d < g / 6)
        return false;

    FuzzyRule rules[8] = {
        {1.15, 0.6, 1.55, 0.75, 1.3},   {1, -0.2, 1.0, -0.15, 1.0}, {1, -0.15, 1.0, 0, 1.0},
        {0.5, 0.6, 1.0, 0.8, 1.0},      {1.75, 0.91, 1.0, 0.96, 1.0}, {1, 0, 1.5, 0, 2.5},
        {1.15, 0, 0.525, 0, 0.425},     {},
    };
    rules[0].value = d < g / 4 ? double(d) / (g / 4 + fw - d - 1) : double(d) / fw;

    // Rule 1: ink grows from both edges towards the middle.
    std::vector<int16_t> columns(std::size_t(d) + 1);
    int16_t lo = 0, hi = 0, mean = 0;
    runs.ColumnProfile(HeadBox(c.left, c.top, c.right, c.bottom), lo, hi, mean, columns.data());
    const int middle = d / 2;
    int inward = 0;
    for (int i = 1; i < middle; ++i)
        inward += (columns[i] > columns[i - 1]) - (columns[i] < columns[i - 1]);
    for (int i = middle; i <= d - 2; ++i)
        inward += (columns[i] > columns[i + 1]) - (columns[i] < columns[i + 1]);
    rules[1].value = double(inward) / d;

    // Rule 2: a tilted oval widens down to its turning row and narrows after it.
    const int t1 = c.top + (e + 5) / 8, b1 = c.bottom - (e + 5) / 8;
    const int turn = bHeadLeftOfStem ? b1 - (3 * (b1 - t1) + 6) / 8 : t1 + (3 * (b1 - t1) + 6) / 8;
    const int mid = (t1 + b1 + 1) / 2;
    int expected = 0, wrong = 0;
    if (b1 > t1 + 1) {
        std::vector<int16_t> rows(std::size_t(b1 - t1) + 1);
        runs.RowProfile(HeadBox(c.left, t1, c.right, b1), lo, hi, mean, rows.data());
        for (int y = t1 + 1; y < b1; ++y) {
            const int step = rows[std::size_t(y - t1)] - rows[std::size_t(y - t1 - 1)];
            if (step == 0)
                continue;
            const bool right = y < turn ? step > 0 : step < 0;
            if (right)
                ++expected;
            else if (y < std::min(turn, mid) || y > std::max(turn, mid))
                ++wrong;
        }
    }
    if (wrong < 3)
        expected += 3 - wrong;
    rules[2].value = double(expected - 2 * wrong) / e;

    // Rules 3 and 4: the inner part is solid ink.
    const int inLeft = c.left + d / 4, inRight = c.right - d / 4;
    rules[3].value = inRight > inLeft ? double(HeadInk(runs, inLeft, c.top, inRight, c.bottom)) / ((inRight - inLeft) * e)
                                      : 0;
    const int boxTop = c.top + 2 * (e / 8), boxBottom = c.bottom - 2 * (e / 8) - 1;
    rules[4].value = inRight > inLeft && boxBottom > boxTop
                         ? double(HeadInk(runs, inLeft, boxTop, inRight, boxBottom)) / ((inRight - inLeft) * (boxBottom - boxTop))
                         : 0;

    // Rule 5: no tall stroke rising suddenly inside, no row split in three.
    const int wl = c.left - d / 8, wr = c.right + d / 8, wt = c.top - e / 2, wb = c.bottom + e / 2;
    const int wh = wb - wt;
    std::vector<int16_t> window(std::size_t(std::max(wr - wl, 1)) + 1, 0);
    runs.ColumnProfile(HeadBox(wl, wt, wr, wb), lo, hi, mean, window.data());
    int marks = 0;
    const int first = (d + 2) / 4 + 1, last = (wr - wl) - (d + 2) / 4;
    for (int i = std::max(first, 2); i < last - 1; ++i) {
        const bool tall = window[i] >= (7 * wh + 4) / 8;
        if (!tall || window[i - 1] >= (7 * wh + 4) / 8)
            continue;
        if ((window[i - 2] + window[i - 1]) / 2.0 + e / 2 < (window[i] + window[i + 1]) / 2.0)
            marks += 2;
    }
    for (int y = c.top; y < c.bottom; ++y) {
        int whites = 0;
        for (int x = c.left; x < c.right;) {
            int start = 0, end = 0;
            whites += HeadRowRun(runs, x, y, start, end) ? 0 : 1;
            x = std::max(end, x + 1);
        }
        marks += whites > 2;
    }
    rules[5].value = marks;

    // Rule 6: the ink reaches the stem side.
    int open = 0;
    const int probe = bHeadLeftOfStem ? c.right - d / 4 : c.left + d / 4;
    for (int y = c.top; y < c.bottom; ++y) {
        int start = 0, end = 0;
        const bool black = HeadRowRun(runs, probe, y, start, end);
        open += !black || (bHeadLeftOfStem ? end < c.right - 1 : start > c.left + 2);
    }
    const int windowMiddle = (wt + wb + 1) / 2;
    const int from = bHeadLeftOfStem ? c.right - d / 4 : c.left;
    const int to = bHeadLeftOfStem ? c.right : c.left + d / 4;
    for (int x = from; x <= to; ++x) {
        int start = 0, end = 0;
        HeadColumnRun(runs, x, windowMiddle, start, end);
        if (start > c.top + (e + 4) / 8 && end < c.bottom - (e + 4) / 8)
            open += 2;
    }
    rules[6].value = double(open) / e;

    *pScore = FuzzyScore(rules, 8);
    return *pScore > 0.85;
}

} // namespace qv
