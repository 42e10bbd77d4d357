#include "Recognition/PageAnalysis/NoteheadTests.h"

#include "Recognition/Locators/ProfileExtent.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/StaveParams.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
    // A head measured at the page's top or bottom edge reaches past it: the
    // rows beyond the page hold no ink (and have no run record).
    int total = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, runs.Height()); ++y)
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

// One column of a hollow head's hole: the white run inside it, -1 where the
// trace saw none.
struct HoleSlot {
    int top = -1;
    int bottom = -1;
};

struct HoleTrace {
    std::vector<HoleSlot> spans; // slot k: column first + k of the candidate
    int first = -1;
    int forwardEvents = 0;
    int backwardEvents = 0;
};

// Follows the hole from the left, low in the head, column by column along
// the middle of the white run found. A black run that starts well below the
// middle is probed once more just above it (a retry). False when no hole.
bool TraceHoleForward(const CRunImage& runs, const IntRect& c, int midRow, HoleTrace& hole)
{
    const int e = c.Width(), h = c.Height();
    int probe = c.bottom - h / 4, before = probe;
    bool retry = false;
    for (int i = 3; i < e;) {
        if (!retry)
            before = probe;
        int start = 0, end = 0;
        if (!HeadColumnRun(runs, c.left + i, probe, start, end)) {
            if (hole.spans.empty()) {
                if (i >= e / 2)
                    return false;
                hole.first = i;
            }
            hole.spans.push_back({start, end});
            int next = (std::max(start, c.top) + std::min(end, c.bottom)) / 2;
            if (retry) {
                ++hole.forwardEvents;
                if (start <= c.top || end >= c.bottom)
                    next = before;
            }
            probe = next;
            retry = false;
            ++i;
        } else if (!retry && start > midRow + 2) {
            probe = start - 1;
            retry = true;
        } else {
            if (!hole.spans.empty())
                break;
            probe = before;
            retry = false;
            ++i;
        }
    }
    return !hole.spans.empty();
}

// For a head on a line: the stave line cuts the hole, so it is followed from
// the right too, high in the head; the forward spans get their tops from
// this pass and columns it finds beyond them join the hole.
void TraceHoleBackward(const CRunImage& runs, const IntRect& c, int midRow, HoleTrace& hole)
{
    const int e = c.Width(), h = c.Height();
    const int n = int(hole.spans.size());
    for (HoleSlot& slot : hole.spans)
        slot.top = midRow;
    int probe = c.top + h / 4 - 1, before = probe;
    bool retry = false;
    int backStart = -1, slot = -1;
    for (int o = e - 4; o >= 0;) {
        if (!retry)
            before = probe;
        int start = 0, end = 0;
        if (!HeadColumnRun(runs, c.left + o, probe, start, end)) {
            if (backStart < 0) {
                if (o <= (e + 1) / 2)
                    break;
                backStart = o;
                slot = backStart - hole.first - 1;
            }
            if (slot < 0)
                break;
            if (slot >= int(hole.spans.size()))
                hole.spans.resize(std::size_t(slot) + 1);
            HoleSlot& s = hole.spans[std::size_t(slot)];
            s.top = start;
            if (slot >= n) {
                s.bottom = end;
                if (end < midRow) {
                    s.bottom = midRow;
                    ++hole.backwardEvents;
                }
            }
            int next = (std::max(start, c.top) + std::min(end, c.bottom) + 1) / 2;
            if (retry) {
                ++hole.backwardEvents;
                if (start <= c.top || end >= c.bottom)
                    next = before;
            }
            probe = next;
            retry = false;
            --slot;
            --o;
        } else if (!retry && end < midRow - 2) {
            probe = end;
            retry = true;
        } else {
            if (backStart >= 0)
                break;
            probe = before;
            retry = false;
            --o;
        }
    }
    if (backStart < 0)
        return;
    const int length = backStart - hole.first;
    if (length > n) {
        hole.spans.resize(std::size_t(length));
        for (int k = n; k < length; ++k)
            if (hole.spans[std::size_t(k)].bottom == -1)
                hole.spans[std::size_t(k)].bottom = midRow;
        hole.forwardEvents += length - n;
    } else if (length > 0) {
        hole.spans.resize(std::size_t(length));
    }
}

// The ink of a solid head's candidate box, pixel by pixel, with the
// pinholes a scan's dropouts leave closed: a white patch of a few pixels
// with ink all round it inside the box. Such holes cut the rows and
// columns the head's shape is judged on: a head on a line failed for a hole
// of five pixels, and its stem and note were lost.
class PinholedHeadInk {
public:
    PinholedHeadInk(const CRunImage& runs, const IntRect& c)
        : left_(c.left), top_(c.top), width_(c.Width()), height_(c.Height()),
          ink_(std::size_t(std::max(width_, 0)) * std::size_t(std::max(height_, 0)), 0)
    {
        for (int y = std::max(c.top, 0); y < std::min(c.bottom, runs.Height()); ++y)
            for (int x = c.left; x < c.right;) {
                int start = 0, end = 0;
                const bool black = HeadRowRun(runs, x, y, start, end);
                if (black)
                    for (int k = std::max(start, c.left); k < std::min(end, c.right); ++k)
                        ink_[Index(k - left_, y - top_)] = 1;
                x = std::max(end, x + 1);
            }
        CloseHoles();
    }

    int Closed() const { return closed_; }

    // The white runs of row y within the box.
    int WhiteRunsInRow(int y) const
    {
        int whites = 0;
        for (int x = 0; x < width_; ++x)
            whites += !Ink(x, y - top_) && (x == 0 || Ink(x - 1, y - top_));
        return whites;
    }

    // Black pixels in [left, right) x [top, bottom), clipped to the box.
    int Count(int left, int top, int right, int bottom) const
    {
        int total = 0;
        for (int y = std::max(top, top_); y < std::min(bottom, top_ + height_); ++y)
            for (int x = std::max(left, left_); x < std::min(right, left_ + width_); ++x)
                total += ink_[Index(x - left_, y - top_)];
        return total;
    }

private:
    std::size_t Index(int i, int j) const { return std::size_t(j) * std::size_t(width_) + std::size_t(i); }
    bool Ink(int i, int j) const { return j >= 0 && j < height_ && ink_[Index(i, j)] != 0; }

    void CloseHoles()
    {
        // A dropout is a speck; a hollow head's hole is a quarter of its box
        // or more, so a patch of a 24th closes only a dropout's hole.
        const int most = std::max(4, width_ * height_ / 24);
        std::vector<uint8_t> seen(ink_.size(), 0);
        std::vector<int> patch, stack;
        for (int j = 1; j + 1 < height_; ++j)
            for (int i = 1; i + 1 < width_; ++i) {
                if (ink_[Index(i, j)] || seen[Index(i, j)])
                    continue;
                patch.clear();
                stack.assign(1, int(Index(i, j)));
                seen[Index(i, j)] = 1;
                bool enclosed = true;
                while (!stack.empty()) {
                    const int at = stack.back();
                    stack.pop_back();
                    patch.push_back(at);
                    const int x = at % width_, y = at / width_;
                    if (x == 0 || y == 0 || x + 1 == width_ || y + 1 == height_) {
                        enclosed = false;
                        continue;
                    }
                    for (const int next : {at - 1, at + 1, at - width_, at + width_})
                        if (!ink_[std::size_t(next)] && !seen[std::size_t(next)]) {
                            seen[std::size_t(next)] = 1;
                            stack.push_back(next);
                        }
                }
                if (!enclosed || int(patch.size()) > most)
                    continue;
                for (const int at : patch)
                    ink_[std::size_t(at)] = 1;
                closed_ += int(patch.size());
            }
    }

    int left_, top_, width_, height_;
    std::vector<uint8_t> ink_;
    int closed_ = 0;
};

// Rule 5 of the solid test: two marks for each tall stroke rising suddenly
// inside the candidate, one for each row split in three. The rows are read
// from pinholed (holes closed) where given.
int SolidHeadMarks(const CRunImage& runs, const IntRect& c, const PinholedHeadInk* pinholed)
{
    const int d = c.Width(), e = c.Height();
    const int wl = c.left - d / 8, wr = c.right + d / 8, wt = c.top - e / 2, wb = c.bottom + e / 2;
    const int wh = wb - wt;
    std::vector<int16_t> window(std::size_t(std::max(wr - wl, 1)) + 1, 0);
    int16_t lo = 0, hi = 0, mean = 0;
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
        if (pinholed) {
            whites = pinholed->WhiteRunsInRow(y);
        } else {
            for (int x = c.left; x < c.right;) {
                int start = 0, end = 0;
                whites += HeadRowRun(runs, x, y, start, end) ? 0 : 1;
                x = std::max(end, x + 1);
            }
        }
        marks += whites > 2;
    }
    return marks;
}

// Steps of one edge of the hole: those that go the way a tilted oval's edge
// goes count in M, the others in k, except near the end named (where the
// edge turns). Far-off values count in L.
struct EdgeSteps {
    int M = 0, k = 0, L = 0;
};

} // namespace

bool ScoreHollowNotehead(const CRunImage& runs, HeadMeasure& measure, int pw, int lineWeight)
{
    measure.hollowPassed = 0;
    const IntRect& c = measure.candidate;
    const int e = c.Width(), h = c.Height();
    if (e <= 1 || h <= 1 || pw <= 1)
        return false;
    const bool headLeft = measure.side == 1;
    const bool inSpace = (measure.position & 1) != 0;
    FuzzyRule rules[8] = {
        {1, 0.66, 1.5, 0.75, 1.25}, {1, 0.2, 0.9, 0.25, 0.75}, {1, 0.44, 1.0, 0.66, 1.0}, {1, 0, 0.33, 0, 0.25},
        {1, 0.33, 1.0, 0.5, 0.95},  {1, 0.1, 1.0, 0.25, 1.0},  {1, 0.1, 1.0, 0.25, 1.0},  {},
    };
    rules[0].value = double(e) / pw;

    // Rules 1 and 2: a ring has little ink, spread evenly over both halves.
    std::vector<int16_t> columns(std::size_t(e) + 1);
    int16_t lo = 0, hi = 0, mean = 0;
    runs.ColumnProfile(HeadBox(c.left, c.top, c.right, c.bottom), lo, hi, mean, columns.data());
    const int inset = e / 8, inner = e - 2 * inset;
    const int leftCount = inner / 2, rightCount = inner - leftCount;
    long sum = 0, leftSum = 0, rightSum = 0;
    for (int i = 0; i < inner; ++i) {
        const int v = columns[std::size_t(inset + i)];
        sum += v;
        (i < leftCount ? leftSum : rightSum) += v;
    }
    // On a line the stave line's share of the ink is not the head's.
    const long ink = std::max(0L, sum - (inSpace ? 0L : long((lineWeight + 3) / 10) * inner));
    rules[1].value = inner > 0 ? double((ink + inner / 2) / inner) / h : 0;
    const double leftMean = leftCount ? double(leftSum) / leftCount : 0;
    const double rightMean = rightCount ? double(rightSum) / rightCount : 0;
    rules[2].value = leftMean > 0 && rightMean > 0 ? std::min(leftMean, rightMean) / std::max(leftMean, rightMean) : 0;

    // Rule 3: white runs that leave the head mean it is open (a clef, a
    // letter, a flag), not a ring.
    const int u = (e + 3) / 5;
    const int nearX = headLeft ? c.right - 1 - u : c.left + u;
    const int farX = headLeft ? c.left + u : c.right - 1 - u;
    const int midColumn = (2 * c.left + e - 1) / 2, midRow = (2 * c.top + h - 1) / 2;
    int open = 0;
    for (int y = c.top; y < c.bottom; ++y) {
        int start = 0, end = 0;
        const bool black = HeadRowRun(runs, nearX, y, start, end);
        int bs = 0, be = 0;
        if (headLeft) {
            if (black)
                continue;
            open += start < c.left - 2;
            open += end > c.right + 2 && start < midColumn;
            if (start > farX && start > 0 && HeadRowRun(runs, start - 1, y, bs, be))
                open += bs > farX;
        } else if (!black) {
            open += end > c.right + 2;
            open += start < c.left - 2 && end > midColumn;
            if (end < farX && HeadRowRun(runs, end, y, bs, be))
                open += be < farX;
        } else if (y > midRow) {
            open += start > c.left + 2;
        }
    }
    rules[3].value = double(open) / h;

    FuzzyRule phaseOne[5] = {rules[0], rules[1], rules[2], rules[3], {}};
    measure.score = FuzzyScore(phaseOne, 5);
    if (measure.score < 0.75)
        return false;
    measure.hollowPassed = 1;

    HoleTrace hole;
    if (!TraceHoleForward(runs, c, midRow, hole))
        return false;
    if (!inSpace)
        TraceHoleBackward(runs, c, midRow, hole);
    const int count = int(hole.spans.size());

    // Rule 4: the hole is closed above and below.
    int closed = 0;
    for (const HoleSlot& slot : hole.spans)
        closed += (slot.top != -1 && slot.top >= c.top - 2) + (slot.bottom != -1 && slot.bottom <= c.bottom + 2);
    rules[4].value = (closed / 2.0 + (inSpace ? 0 : (e + 4) / 8)) / e;
    if (!inSpace)
        rules[4].value = std::min(rules[4].value, 0.95);

    // Rules 5 and 6: a tilted oval's hole rises to the right along its top
    // edge and along its bottom edge, except where it turns at its ends.
    const int K = e >= 40 ? 2 : 1;
    const int far = (3 * h + 4) / 8;
    EdgeSteps top{(hole.backwardEvents + 1) / 2};
    for (int j = 0; j + 1 < count; ++j) {
        const int t = hole.spans[std::size_t(j)].top;
        if (t == -1)
            continue;
        if (t < c.top - far) {
            ++top.L;
            continue;
        }
        const int next = hole.spans[std::size_t(j + 1)].top;
        const bool rises = next == -1 || next < t, falls = next != -1 && next > t;
        const bool turn = j >= count - 1 - K;
        if (rises)
            ++(turn ? top.k : top.M);
        else if (falls)
            ++(turn ? top.M : top.k);
    }
    if (!inSpace && top.k < 3)
        top.M = std::min(top.M - top.k + 3, count);
    rules[5].value = (top.M - top.k - 1.5 * top.L) / h;

    EdgeSteps bottom{(hole.forwardEvents + 1) / 2};
    for (int j = 1; j < count; ++j) {
        const int b = hole.spans[std::size_t(j)].bottom, before = hole.spans[std::size_t(j - 1)].bottom;
        if (b == -1)
            continue;
        if (b > c.bottom + far) {
            ++bottom.L;
            continue;
        }
        if (before == -1)
            continue;
        const bool turn = j <= K;
        if (b < before)
            ++(turn ? bottom.k : bottom.M);
        else if (b > before)
            ++(turn ? bottom.M : bottom.k);
    }
    rules[6].value = (bottom.M - bottom.k - 1.5 * bottom.L) / h;

    measure.score = FuzzyScore(rules, 8);
    if (measure.score <= 0.9)
        return false;
    measure.confirmed = 0;
    return true;
}

bool MeasureNoteheadBeside(const CRunImage& runs, const StaveParams& params, HeadMeasure& measure, bool bHeadLeft,
                           int nPosition, const IntRect& r)
{
    measure.side = bHeadLeft ? 1 : 0;
    measure.position = nPosition;
    measure.result = measure.confirmed = 0;
    const int w = r.Width(), h = r.Height();
    if (w <= 1 || h <= 1 || params.staff == nullptr)
        return false;
    // The window reaches past R on the head's side; its other end is R's
    // stem-side edge, from which every width is measured.
    IntRect window = r;
    if (bHeadLeft)
        window.left -= 3 * w / 4;
    else
        window.right += 3 * w / 4;
    window.left = std::max(window.left, 0);
    window.right = std::min(window.right, runs.Width());
    window.top = std::max(window.top, 0);
    window.bottom = std::min(window.bottom, runs.Height());
    const int n = window.Width();
    if (n <= 1 || window.Height() <= 1)
        return false;
    std::vector<int16_t> profile(std::size_t(n) + 1);
    int16_t lo = 0, hi = 0, mean = 0;
    runs.ColumnProfile(HeadBox(window.left, window.top, window.right, window.bottom), lo, hi, mean, profile.data());
    for (int i = 1; i < n; ++i)
        profile[std::size_t(i)] = int16_t((profile[std::size_t(i)] + profile[std::size_t(i - 1)]) / 2);

    const int fw = params.flaggedHeadWidth.mean, pw = params.plainHeadWidth.mean;
    const int nearCount = std::min(std::max(fw, 1), n);
    const int16_t* nearEnd = bHeadLeft ? profile.data() + n - nearCount : profile.data();
    const int m2 = ProfileRunFromEnd(nearEnd, nearCount, (2 * fw + 2) / 4, (3 * h + 2) / 4, bHeadLeft);
    int m0 = ProfileRunFromEnd(profile.data(), n, fw, h, bHeadLeft);
    const int m1 = ProfileEdgeFromEnd(profile.data(), n, pw, bHeadLeft);
    if (m0 == -1 || m0 <= w / 2 || m0 > (3 * w - 1) / 2 + 1)
        m0 = m1;

    auto headOfWidth = [&](int width) {
        IntRect head = r;
        if (bHeadLeft)
            head.left = r.right - width;
        else
            head.right = r.left + width;
        return head;
    };
    const int measured[3] = {m0, m1, m2};
    const int expected[3] = {w, w, (2 * fw + 2) / 4};
    for (int i = 2; i >= 0 && !measure.result; --i) {
        if (measured[i] <= expected[i] / 2 || measured[i] > (3 * expected[i] - 1) / 2 + 1)
            continue;
        measure.candidate = headOfWidth(measured[i]);
        if (i == 0) {
            measure.result = measure.confirmed =
                ScoreSolidNotehead(runs, measure.candidate, bHeadLeft, fw, params.staffHeight, &measure.score);
        } else if (i == 1) {
            measure.result = ScoreHollowNotehead(runs, measure, pw, params.staff->lineThickness);
        }
    }
    // A solid head that a scan ran into the head beside it (a second's
    // other head, on the stem's far side) is ink a head and a half wide
    // and more at its rows: where the ink near the stem holds a head's
    // half, the head of the flagged width is scored as solid.
    if (!measure.result && m0 > (3 * w - 1) / 2 + 1 && measured[2] > expected[2] / 2 &&
        measured[2] <= (3 * expected[2] - 1) / 2 + 1) {
        measure.candidate = headOfWidth(fw);
        measure.result = measure.confirmed =
            ScoreSolidNotehead(runs, measure.candidate, bHeadLeft, fw, params.staffHeight, &measure.score);
    }
    if (!measure.result && m1 - m0 > h / 6) {
        measure.candidate = headOfWidth(m0);
        measure.result = ScoreHollowNotehead(runs, measure, pw, params.staff->lineThickness);
    }
    return measure.result != 0;
}

bool ScoreSolidNotehead(const CRunImage& runs, const IntRect& c, bool bHeadLeftOfStem, int fw, int staffHeight,
                        double* pScore)
{
    *pScore = 0;
    const int d = c.Width(), e = c.Height(), g = staffHeight;
    if (d <= 1 || e <= 1 || fw <= 1)
        return false;
    const int m = d - 3;
    // Holes are closed only in a candidate with no other sign against a
    // head (no stroke rising inside it, no row split in three): a clef's
    // middle has such holes too. Without a closed hole every measure reads
    // the runs as it always has.
    const PinholedHeadInk pinholed(runs, c);
    const int marks = pinholed.Closed() > 0 ? SolidHeadMarks(runs, c, &pinholed) : 0;
    const bool closed = pinholed.Closed() > 0 && marks <= 1;
    auto inkIn = [&](int left, int top, int right, int bottom) {
        return closed ? pinholed.Count(left, top, right, bottom) : HeadInk(runs, left, top, right, bottom);
    };
    const int core = inkIn(c.left + 1, c.top, c.left + 1 + std::max(m, 0), c.bottom);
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
    if (closed)
        for (int i = 0; i < d; ++i)
            columns[std::size_t(i)] = int16_t(pinholed.Count(c.left + i, c.top, c.left + i + 1, c.bottom));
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
        if (closed)
            for (int y = t1; y < b1; ++y)
                rows[std::size_t(y - t1)] = int16_t(pinholed.Count(c.left, y, c.right, y + 1));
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
    rules[3].value = inRight > inLeft ? double(inkIn(inLeft, c.top, inRight, c.bottom)) / ((inRight - inLeft) * e) : 0;
    const int boxTop = c.top + 2 * (e / 8), boxBottom = c.bottom - 2 * (e / 8) - 1;
    rules[4].value = inRight > inLeft && boxBottom > boxTop
                         ? double(inkIn(inLeft, boxTop, inRight, boxBottom)) / ((inRight - inLeft) * (boxBottom - boxTop))
                         : 0;

    rules[5].value = closed ? marks : SolidHeadMarks(runs, c, nullptr);

    // Rule 6: the ink reaches the stem side.
    int open = 0;
    const int probe = bHeadLeftOfStem ? c.right - d / 4 : c.left + d / 4;
    for (int y = c.top; y < c.bottom; ++y) {
        int start = 0, end = 0;
        const bool black = HeadRowRun(runs, probe, y, start, end);
        open += !black || (bHeadLeftOfStem ? end < c.right - 1 : start > c.left + 2);
    }
    // The middle row of rule 5's window, half the candidate's height beyond it.
    const int windowMiddle = (c.top - e / 2 + c.bottom + e / 2 + 1) / 2;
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
