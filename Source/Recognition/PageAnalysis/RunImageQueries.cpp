// The read-only questions page analysis asks of the run-length image: run
// finds, black counts and profiles, run lists and growing rectangles over ink.
#include "Recognition/PageAnalysis/RunImage.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace qv {

namespace {

constexpr int kMaxBandColumns = 10000;
// Column profiles of rectangles up to this many rows high are counted from
// the rows' bits.
constexpr int kBitCountedRows = 64;

// Bresenham's walk from (x0, y0) to (x1, y1); slot x - x0 of the table holds
// the y of the last point visited in column x.
void RasterizeLineColumns(int x0, int y0, int x1, int y1, int32_t* table)
{
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx - dy;
    int x = x0, y = y0;
    for (;;) {
        table[x - x0] = y;
        if (x == x1 && y == y1)
            break;
        const int e2 = 2 * error;
        if (e2 > -dy) {
            error -= dy;
            x += sx;
        }
        if (e2 < dx) {
            error += dx;
            y += sy;
        }
    }
}

// The run through pos of a row or column `length` long, whose record
// (asked for only when pos lies on the line) says where its runs change:
// pos and end become the run's bounds and its colour is returned. Off the
// image, before the line or without a record both are 0, past its end both
// are the length; the colour is white (1) then.
template <typename Record>
int FindRunAlong(bool bLineOnImage, int length, Record record, int16_t& pos, int16_t& end)
{
    if (!bLineOnImage || pos < 0) {
        pos = end = 0;
        return 1;
    }
    if (pos >= length) {
        pos = end = int16_t(length);
        return 1;
    }
    const int16_t* rec = record();
    if (rec == nullptr) {
        pos = end = 0;
        return 1;
    }
    int start, stop;
    const int colour = CRunImage::RunAt(rec, pos, length, start, stop);
    pos = int16_t(start);
    end = int16_t(stop);
    return colour;
}

// The least, greatest and mean (rounded) of a profile's count counts, none
// above most; each count is copied to the profile when one is given, their
// sum to *pSum. Returns the spread, greatest less least.
int SummariseProfile(const int32_t* counts, int count, int most, int16_t* profile, int16_t& min, int16_t& max,
                     int16_t& mean, int32_t* pSum)
{
    int lo = most, hi = 0, total = 0;
    for (int i = 0; i < count; ++i) {
        const int v = counts[i];
        if (profile != nullptr)
            profile[i] = int16_t(v);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        total += v;
    }
    min = int16_t(lo);
    max = int16_t(hi);
    mean = int16_t((total + count / 2) / count);
    if (pSum != nullptr)
        *pSum = total;
    return hi - lo;
}

} // namespace

int CRunImage::FindRunInRow(int16_t& x, int16_t& end, int y) const
{
    return FindRunAlong(y >= 0 && y < Height(), Width(), [&] { return RowRecord(y); }, x, end);
}

int CRunImage::FindRunInColumn(int x, int16_t& y, int16_t& end) const
{
    return FindRunAlong(x >= 0 && x < Width(), Height(), [&] { return ColumnRecord(x); }, y, end);
}

int CRunImage::RowProfile(const ShortRect& r, int16_t& min, int16_t& max, int16_t& mean, int16_t* profile) const
{
    if (r.top < 0 || r.left < 0 || r.bottom > Height() || r.right > Width() || r.bottom <= r.top ||
        r.right <= r.left || rows_ == nullptr) {
        min = max = mean = 0;
        return 0;
    }
    const int count = r.bottom - r.top;
    // The rows' counts in one pass over their bits, which costs a fraction
    // of asking for each row on its own.
    thread_local std::vector<int32_t> counts;
    counts.resize(std::size_t(count));
    CountBlackInRows(r.top, r.bottom, r.left, r.right, counts.data());
    return SummariseProfile(counts.data(), count, r.right - r.left, profile, min, max, mean, nullptr);
}

int CRunImage::ColumnProfile(const ShortRect& r, int16_t& min, int16_t& max, int16_t& mean, int16_t* profile,
                             int32_t* sum) const
{
    if (r.top < 0 || r.left < 0 || r.bottom > Height() || r.right > Width() || r.bottom <= r.top ||
        r.right <= r.left || columns_ == nullptr) {
        min = max = mean = 0;
        if (sum != nullptr)
            *sum = 0;
        return 0;
    }
    const int count = r.right - r.left;
    const int rowsCount = r.bottom - r.top;
    // A rectangle of few rows is counted from the rows' bits, a byte of each
    // row at a time: no search through runs, fewer steps than a search
    // through each column's runs of the whole page. A wide, low rectangle
    // is counted from its rows: a few row lookups and the runs that cross
    // it, instead of one column lookup per column.
    thread_local std::vector<int32_t> counts;
    counts.assign(std::size_t(count) + 1, 0);
    if (rowsCount <= kBitCountedRows) {
        AddBlackColumns(r.top, r.bottom, r.left, r.right, counts.data());
    } else if (4 * rowsCount < count) {
        const int16_t* rec = RowRecord(r.top);
        for (int y = 0; y < rowsCount; ++y, rec = NextRecord(rec)) {
            const int16_t* b = rec + kRunRecordHeader;
            const int pairs = (rec[0] - kRunRecordHeader) / 2;
            int lo = 0, hi = pairs;
            while (lo < hi) {
                const int mid = (lo + hi) / 2;
                if (b[2 * mid + 1] > r.left)
                    hi = mid;
                else
                    lo = mid + 1;
            }
            for (int i = lo; i < pairs && b[2 * i] < r.right; ++i) {
                const int s0 = std::max<int>(b[2 * i], r.left), e0 = std::min<int>(b[2 * i + 1], r.right);
                if (e0 > s0) {
                    ++counts[std::size_t(s0 - r.left)];
                    --counts[std::size_t(e0 - r.left)];
                }
            }
        }
        for (int i = 1; i < count; ++i)
            counts[std::size_t(i)] += counts[std::size_t(i - 1)];
    } else if (2 * rowsCount > Height()) {
        // Most of each column: its black pixels less those outside.
        const int16_t* rec = ColumnRecord(r.left);
        for (int i = 0; i < count; ++i, rec = NextRecord(rec))
            counts[std::size_t(i)] =
                rec[2] - CountBlackInSpan(rec, 0, r.top) - CountBlackInSpan(rec, r.bottom, Height());
    } else {
        const int16_t* rec = ColumnRecord(r.left);
        for (int i = 0; i < count; ++i, rec = NextRecord(rec))
            counts[std::size_t(i)] = CountBlackInSpan(rec, r.top, r.bottom);
    }
    return SummariseProfile(counts.data(), count, rowsCount, profile, min, max, mean, sum);
}

int CRunImage::RectProfile(const SizeRect& s, int16_t* profile) const
{
    if (s.width <= 0 || s.height <= 0 || s.x < 0 || s.y < 0 || s.x + s.width > Width() ||
        s.y + s.height > Height() || rows_ == nullptr)
        return 0;
    const ShortRect r = ToShortRect(s);
    int16_t lo, hi, mean;
    int32_t total = 0;
    if (s.width < s.height) {
        ColumnProfile(r, lo, hi, mean, profile, &total);
        return total;
    }
    RowProfile(r, lo, hi, mean, profile);
    for (int i = 0; i < s.height; ++i)
        total += profile[i];
    return total;
}

int CRunImage::ColumnSums(const SizeRect& s, int16_t* profile) const
{
    if (s.width <= 0 || s.height <= 0 || s.x < 0 || s.y < 0 || s.x + s.width > Width() ||
        s.y + s.height > Height() || columns_ == nullptr)
        return 0;
    int16_t lo, hi, mean;
    int32_t total = 0;
    ColumnProfile(ToShortRect(s), lo, hi, mean, profile, &total);
    return total;
}

int CRunImage::LineBandProfile(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int16_t h, int16_t* profile) const
{
    if (x1 - x0 + 1 > kMaxBandColumns)
        return -1;
    if (x1 < x0)
        return 0;
    std::array<int32_t, kMaxBandColumns> table;
    RasterizeLineColumns(x0, y0, x1, y1, table.data());
    int total = 0;
    for (int x = x0; x <= x1; ++x) {
        const int y = table[x - x0];
        int v = 0;
        const int16_t* rec = ColumnRecord(x);
        if (rec != nullptr && h > 0 && y + h <= Height())
            v = CountBlackInSpan(rec, y, y + h);
        profile[x - x0] = int16_t(v);
        total += v;
    }
    return total;
}

int CRunImage::ListRowRuns(const int32_t* intervals, int count, int y, int32_t* out, int& capacity, int colour) const
{
    if (count <= 0) {
        capacity = 0;
        return 1;
    }
    int listed = 0;
    int scan = intervals[0];
    for (int i = 0; i < count; ++i) {
        const int lo = intervals[2 * i], hi = intervals[2 * i + 1];
        for (int pos = std::max(lo, scan); pos <= hi;) {
            int16_t start = int16_t(pos), end = 0;
            const int c = FindRunInRow(start, end, y);
            if (end <= pos) // outside the row: nothing more to find
                break;
            if (c == colour) {
                if (listed >= capacity)
                    return 0;
                out[2 * listed] = start;
                out[2 * listed + 1] = end - 1;
                ++listed;
            }
            scan = pos = end;
        }
    }
    capacity = listed;
    return 1;
}

void CRunImage::ListColumnRuns(const std::vector<RunPair>& intervals, int x, std::vector<RunPair>& out,
                               const SizeRect& clip, int colour, bool widen) const
{
    out.clear();
    const int height = Height();
    if (x < 0 || x >= Width() || intervals.empty())
        return;
    int clipTop = 0, clipBottom = height - 1;
    if (clip.width != 0 && clip.height != 0) {
        clipTop = std::max(clipTop, clip.y);
        clipBottom = std::min(clipBottom, clip.y + clip.height - 1);
    }
    int scan = intervals.front().lo;
    for (RunPair interval : intervals) {
        if (widen)
            interval = RunPair{std::max(interval.lo - 1, 0), std::min(interval.hi + 1, height - 1)};
        interval.lo = std::max(interval.lo, clipTop);
        interval.hi = std::min(interval.hi, clipBottom);
        for (int pos = std::max(interval.lo, scan); pos <= interval.hi;) {
            int16_t start = int16_t(pos), end = 0;
            const int c = FindRunInColumn(x, start, end);
            if (end <= pos)
                break;
            if (c == colour) {
                const int lo = std::max<int>(start, clipTop), hi = std::min<int>(end - 1, clipBottom);
                if (lo <= hi)
                    out.push_back(RunPair{lo, hi});
            }
            scan = pos = end;
        }
    }
}

bool CRunImage::RowHasInkWithin(int y, int from, int to) const
{
    int16_t x = int16_t(from), end = 0;
    const int c = FindRunInRow(x, end, y);
    return end > x && (c == 0 || end <= to);
}

bool CRunImage::ColumnHasInkWithin(int x, int from, int to) const
{
    int16_t y = int16_t(from), end = 0;
    const int c = FindRunInColumn(x, y, end);
    return end > y && (c == 0 || end <= to);
}

int CRunImage::GrowRectSideways(ShortRect& r) const
{
    while (r.right < Width() - 1 && ColumnHasInkWithin(r.right + 1, r.top, r.bottom))
        ++r.right;
    while (r.left > 0 && ColumnHasInkWithin(r.left - 1, r.top, r.bottom))
        --r.left;
    return 1;
}

int CRunImage::GrowRectWithin(ShortRect& r, int limit) const
{
    while (r.right - r.left < limit && r.right < Width() - 1 && ColumnHasInkWithin(r.right + 1, r.top, r.bottom))
        ++r.right;
    while (r.right - r.left < limit && r.left >= 1 && ColumnHasInkWithin(r.left - 1, r.top, r.bottom))
        --r.left;
    while (r.bottom - r.top < limit && r.top > 0 && RowHasInkWithin(r.top - 1, r.left, r.right))
        --r.top;
    while (r.bottom - r.top < limit && r.bottom < Height() - 1 && RowHasInkWithin(r.bottom + 1, r.left, r.right))
        ++r.bottom;
    return r.bottom - r.top < limit && r.right - r.left < limit ? 1 : 0;
}

int CRunImage::ExtendRectDown(ShortRect& r, int minLength) const
{
    while (r.bottom < Height() - 1) {
        const int y = r.bottom + 1;
        int16_t x = r.left, end = 0;
        if (FindRunInRow(x, end, y) == 1) { // white at left: the black run after it
            if (end > r.right)
                break;
            x = end;
            FindRunInRow(x, end, y);
        }
        const int blackLength = end - x;
        int16_t after = end, afterEnd = end;
        if (end < Width())
            FindRunInRow(after, afterEnd, y);
        const bool whiteBeyond = end >= Width() || afterEnd > r.right;
        if (blackLength < minLength && whiteBeyond)
            break;
        ++r.bottom;
    }
    return 1;
}

void CRunImage::ClampRectToImage(ShortRect& r) const
{
    r.left = std::max<int16_t>(r.left, 0);
    r.top = std::max<int16_t>(r.top, 0);
    r.right = std::max<int16_t>(r.right, 0);
    r.bottom = std::max<int16_t>(r.bottom, 0);
    r.right = int16_t(std::min<int>(r.right, Width()));
    r.bottom = int16_t(std::min<int>(r.bottom, Height()));
}

void CRunImage::ClampIntRectToImage(IntRect& r) const
{
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::max(r.right, 0);
    r.bottom = std::max(r.bottom, 0);
    r.right = std::min(r.right, Width());
    r.bottom = std::min(r.bottom, Height());
}

int GrowRectInPage(const PageBitmapInfo& page, ShortRect& r, int dx, int dy)
{
    r.left = int16_t(r.left - dx);
    r.top = int16_t(r.top - dy);
    r.right = int16_t(r.right + dx);
    r.bottom = int16_t(r.bottom + dy);
    if (!(r.left < r.right && r.top < r.bottom))
        return 1;
    bool clipped = false;
    auto clip = [&clipped](int16_t& v, int lo, int hi) {
        const int c = std::clamp<int>(v, lo, hi);
        if (c != v) {
            v = int16_t(c);
            clipped = true;
        }
    };
    clip(r.left, 0, INT16_MAX);
    clip(r.top, 0, INT16_MAX);
    clip(r.right, INT16_MIN, page.width);
    clip(r.bottom, INT16_MIN, page.height);
    return clipped ? 0 : 1;
}

int ClipRectToPage(const PageBitmapInfo& page, ShortRect& out, const ShortRect& r)
{
    if (ShortRectIsEmpty(r))
        return 0;
    out = ShortRect{std::max<int16_t>(r.left, 0), std::max<int16_t>(r.top, 0),
                    int16_t(std::min<int>(r.right, page.width)), int16_t(std::min<int>(r.bottom, page.height))};
    return ShortRectIsEmpty(out) ? 0 : 1;
}

int IntersectRect(ShortRect& out, const ShortRect& a, const ShortRect& b)
{
    if (ShortRectIsEmpty(a) || ShortRectIsEmpty(b))
        return 0;
    out = ShortRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
    return ShortRectIsEmpty(out) ? 0 : 1;
}

} // namespace qv
