#include "Recognition/PageAnalysis/LineTracing.h"

#include <algorithm>

namespace qv {

namespace {

struct Run {
    int colour = 1; // 1 white, 0 black
    int start = 0;
    int end = 0;
    int Length() const { return end - start; }
    bool Black() const { return colour == 0; }
};

// The tracer works on "lines" (rows for a horizontal trace, columns for a
// vertical one) and positions along them.
class LineAccess {
public:
    LineAccess(const CRunImage& image, bool horizontal) : image_(image), horizontal_(horizontal) {}

    Run At(int line, int pos) const
    {
        Run r;
        int16_t start = int16_t(pos), end = 0;
        if (horizontal_)
            r.colour = image_.FindRunInRow(start, end, line);
        else
            r.colour = image_.FindRunInColumn(line, start, end);
        r.start = start;
        r.end = end;
        return r;
    }
    int Length() const { return horizontal_ ? image_.Width() : image_.Height(); }

private:
    const CRunImage& image_;
    bool horizontal_;
};

struct Trace {
    int line = 0; // the best run's line
    int start = 0;
    int end = 0;
    int startLine = 0;
    int endLine = 0;
};

void BridgeGaps(const LineAccess& access, Trace& t, int maxGap, int pageUnit)
{
    if (maxGap < 1)
        return;
    // Left (upper) end: the white run that ends at the start.
    int g = 0, whiteStart = t.start;
    if (t.start > 0) {
        const Run white = access.At(t.line, t.start - 1);
        if (!white.Black()) {
            g = t.start - white.start;
            whiteStart = white.start;
        }
    }
    if (g < maxGap && whiteStart > 0) {
        const Run before = access.At(t.line, whiteStart - 1);
        if (before.Black() && before.Length() > std::max(2 * pageUnit, t.end - t.start) / 4)
            t.start = before.start;
    }
    // Right (lower) end: the white run that starts at the end.
    if (t.end < access.Length()) {
        const Run white = access.At(t.line, t.end);
        const int gap = white.Black() ? 0 : white.end - t.end;
        if (gap > 0 && gap < maxGap && white.end < access.Length()) {
            const Run after = access.At(t.line, white.end);
            if (after.Black() && after.Length() > std::max(2 * pageUnit, t.end - t.start) / 4)
                t.end = after.end;
        }
    }
}

// One neighbour candidate (before = rows above / columns left).
struct Candidate {
    bool present = false;
    Run run;
    int step = 0;
};

Candidate PickNeighbour(const LineAccess& access, int line, int dir, int pos, int T, bool towardStart)
{
    Candidate c;
    const Run near = access.At(line + dir, pos);
    if (!near.Black())
        return c;
    c = Candidate{true, near, 1};
    const Run far = access.At(line + 2 * dir, pos);
    if (far.Black()) {
        const bool further = towardStart ? far.start < near.start - T : far.end > near.end + T;
        if (further)
            c = Candidate{true, far, 2};
    }
    return c;
}

// Of the candidates above and below, the longer run (the upper one on a tie);
// dir receives -1 for above, +1 for below. False when there is none.
bool ChooseCandidate(const Candidate& up, const Candidate& down, Candidate& chosen, int& dir)
{
    if (down.present && (!up.present || down.run.Length() > up.run.Length())) {
        chosen = down;
        dir = +1;
        return true;
    }
    chosen = up;
    dir = -1;
    return up.present;
}

void Extend(const LineAccess& access, Trace& t, int T)
{
    Candidate chosen;
    int dir = 0;
    // Toward the start: the run must start before the current start, be long
    // enough for its step and overlap the line by a quarter of that.
    while (ChooseCandidate(PickNeighbour(access, t.startLine, -1, t.start, T, true),
                           PickNeighbour(access, t.startLine, +1, t.start, T, true), chosen, dir)) {
        const int need = T << (chosen.step - 1);
        if (!(chosen.run.start < t.start && chosen.run.Length() > need && chosen.run.end - t.start > need / 4))
            break;
        t.start = chosen.run.start;
        t.startLine += dir * chosen.step;
    }
    // Toward the end, mirrored.
    while (ChooseCandidate(PickNeighbour(access, t.endLine, -1, t.end - 1, T, false),
                           PickNeighbour(access, t.endLine, +1, t.end - 1, T, false), chosen, dir)) {
        const int need = T << (chosen.step - 1);
        if (!(chosen.run.end > t.end && chosen.run.Length() > need && t.end - chosen.run.start > need / 4))
            break;
        t.end = chosen.run.end;
        t.endLine += dir * chosen.step;
    }
}

// The runs of one column read in order down from a row, as
// CRunImage::FindRunInColumn gives them, without its search for each run:
// the barline tracer walks every run of every column of its rectangle, and
// a search per run cost it five times the walk.
class ColumnRunCursor {
public:
    ColumnRunCursor(const CRunImage& image, int x)
        : rec_(x >= 0 && x < image.Width() ? image.ColumnRecord(x) : nullptr), height_(image.Height())
    {
    }

    // The run holding row y (y not above the last one asked for): false
    // where there is none to read, as past the page's foot, or outside it.
    bool At(int y, Run& r)
    {
        if (rec_ == nullptr || y < 0 || y >= height_)
            return false;
        const int16_t* b = rec_ + kRunRecordHeader;
        const int n = rec_[0] - kRunRecordHeader; // boundaries, even
        if (y < b[1]) {
            if (y < b[0])
                r = Run{1, 0, std::min<int>(b[0], height_)};
            else
                r = Run{0, b[0], std::min<int>(b[1], height_)};
            return true;
        }
        // The first pair whose end exceeds y: pair ends ascend, and y only
        // moves down, so the search goes on from the last pair found.
        while (pair_ < n / 2 && b[2 * pair_ + 1] <= y)
            ++pair_;
        if (pair_ < n / 2) {
            if (y >= b[2 * pair_])
                r = Run{0, std::min<int>(b[2 * pair_], height_), std::min<int>(b[2 * pair_ + 1], height_)};
            else
                r = Run{1, std::min<int>(b[2 * pair_ - 1], height_), std::min<int>(b[2 * pair_], height_)};
        } else {
            const int last = std::min<int>(b[n - 1], height_);
            r = Run{0, last, last};
        }
        return true;
    }

private:
    const int16_t* rec_;
    int height_;
    int pair_ = 1; // pair 0 is tested on its own
};

int ContinuationThreshold(const CRunImage& image)
{
    const int s = image.SixthInch();
    return s - s / 4;
}

} // namespace

int TraceHorizontalLine(const CRunImage& image, const ShortRect& rect, int maxGap, ShortPoint& leftEnd,
                        ShortPoint& rightEnd)
{
    const LineAccess access(image, true);
    Trace t;
    int best = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right;) {
            const Run r = access.At(y, x);
            if (r.end <= x)
                break;
            if (r.Black() && r.Length() > best) {
                best = r.Length();
                t.line = y;
                t.start = r.start;
                t.end = r.end;
            }
            x = r.end;
        }
    }
    BridgeGaps(access, t, maxGap, image.PageUnit());
    t.startLine = t.endLine = t.line;
    Extend(access, t, ContinuationThreshold(image));
    leftEnd = ShortPoint{int16_t(t.start), int16_t(t.startLine)};
    rightEnd = ShortPoint{int16_t(t.end), int16_t(t.endLine)};
    return 1;
}

int TraceVerticalLine(const CRunImage& image, const ShortRect& rect, int maxGap, ShortPoint& topEnd,
                      ShortPoint& bottomEnd, int minPiece)
{
    const LineAccess access(image, false);
    Trace t;
    int best = 0;
    const int top = rect.top, bottom = rect.bottom;
    for (int x = rect.left; x < rect.right; ++x) {
        ColumnRunCursor column(image, x);
        Run r;
        for (int y = top; y < bottom && column.At(y, r);) {
            if (r.end <= r.start || r.end <= y)
                break;
            if (r.Black()) {
                const int s = r.start;
                int e = r.end;
                if (s > top && e > bottom)
                    e = (e + bottom) / 2;
                const bool eligible = (s <= top && e >= bottom) || (top < s && s < bottom && bottom - s > e - bottom) ||
                                      (s <= top && top < e && e < bottom && e - top > top - s);
                if (eligible && e - s > best) {
                    best = e - s;
                    t.line = x;
                    t.start = s;
                    t.end = e;
                }
            }
            y = r.end;
        }
    }
    BridgeGaps(access, t, maxGap, image.PageUnit());
    t.startLine = t.endLine = t.line;
    Extend(access, t, minPiece > 0 ? minPiece : ContinuationThreshold(image));
    topEnd = ShortPoint{int16_t(t.startLine), int16_t(t.start)};
    bottomEnd = ShortPoint{int16_t(t.endLine), int16_t(t.end)};
    return 1;
}

bool StrokeThrough(const CRunImage& image, int x, int mid, int& top, int& bottom, int maxGap)
{
    int16_t y = 0, end = 0;
    bool found = false;
    for (const int d : {0, -1, 1, -2, 2}) {
        y = int16_t(mid + d);
        if (image.FindRunInColumn(x, y, end) == 0) {
            found = true;
            break;
        }
    }
    if (!found)
        return false;
    top = y;
    bottom = end;
    for (;;) {
        int16_t gap = int16_t(top - 1), gapEnd = 0;
        if (top <= 0 || image.FindRunInColumn(x, gap, gapEnd) != 1 || top - gap > maxGap || gap <= 0)
            break;
        int16_t next = int16_t(gap - 1), nextEnd = 0;
        if (image.FindRunInColumn(x, next, nextEnd) != 0)
            break;
        top = next;
    }
    for (;;) {
        int16_t gap = int16_t(bottom), gapEnd = 0;
        if (bottom >= image.Height() || image.FindRunInColumn(x, gap, gapEnd) != 1 || gapEnd - bottom > maxGap ||
            gapEnd >= image.Height())
            break;
        int16_t next = gapEnd, nextEnd = 0;
        if (image.FindRunInColumn(x, next, nextEnd) != 0)
            break;
        bottom = nextEnd;
    }
    return true;
}

} // namespace qv
