#include "Recognition/Locators/KeyProfile.h"

#include "Recognition/PageAnalysis/RunImage.h"
#include "Score/Clef.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace qv {

namespace {

constexpr ProfileTable kTrebleSharps{136, 133, 137, 134, 131, 135, 132};
// Engravers set a seven-flat key's last flat low, not an octave up: the
// treble clef's F in the first space, the bass clef's in the space below
// the staff.
constexpr ProfileTable kTrebleFlats{132, 135, 131, 134, 130, 133, 129};
constexpr ProfileTable kBassSharps{134, 131, 135, 132, 129, 133, 130};
constexpr ProfileTable kBassFlats{130, 133, 129, 132, 128, 131, 127};
constexpr ProfileTable kMezzoSharps{133, 130, 134, 131, 135, 132, 136};
constexpr ProfileTable kMezzoFlats{129, 132, 128, 131, 134, 137, 133};
constexpr ProfileTable kAltoSharps{135, 132, 136, 133, 137, 134, 131};
constexpr ProfileTable kAltoFlats{131, 134, 130, 133, 129, 132, 128};
constexpr ProfileTable kTenorSharps{130, 134, 131, 135, 132, 136, 133};
constexpr ProfileTable kTenorFlats{133, 136, 132, 135, 131, 134, 130};

// A profile is uneven when its least lies below its mean less one and its
// mean plus one below its greatest.
bool Uneven(int min, int mean, int max)
{
    return min < mean - 1 && mean + 1 < max;
}

// The stretch of entries around p that stay above (or, with orEqual, at)
// level: [start, end).
std::pair<int, int> RunAround(const std::vector<int16_t>& v, int from, int to, int p, int level, bool orEqual)
{
    auto holds = [&](int i) { return orEqual ? v[std::size_t(i)] >= level : v[std::size_t(i)] > level; };
    if (p < from || p >= to || !holds(p))
        return {p, p};
    int start = p, end = p + 1;
    while (start > from && holds(start - 1))
        --start;
    while (end < to && holds(end))
        ++end;
    return {start, end};
}

// The first greatest entry of v[from, to).
int PeakOf(const std::vector<int16_t>& v, int from, int to)
{
    int best = from;
    for (int i = from; i < to; ++i)
        if (v[std::size_t(i)] > v[std::size_t(best)])
            best = i;
    return best;
}

} // namespace

int KeyProfileClefCode(int clefType)
{
    switch (clefType) {
    case CClefChunk::TYPE_TREBLE:
        return 1;
    case CClefChunk::TYPE_BASS:
        return 2;
    case 3:
        return 3;
    case 4:
        return 4;
    case 5:
        return 5;
    case 6:
    case 7:
        return 7;
    case 8:
    case 9:
        return 8;
    default:
        return 0;
    }
}

const ProfileTable* KeyProfilePositions(int clefCode, bool flats)
{
    switch (clefCode) {
    case 1:
    case 7:
        return flats ? &kTrebleFlats : &kTrebleSharps;
    case 2:
    case 8:
        return flats ? &kBassFlats : &kBassSharps;
    case 3:
        return flats ? &kMezzoFlats : &kMezzoSharps;
    case 4:
        return flats ? &kAltoFlats : &kAltoSharps;
    case 5:
        return flats ? &kTenorFlats : &kTenorSharps;
    default:
        return nullptr;
    }
}

int CountEmptyEntries(const IntRect& r, const int16_t* profile)
{
    int n = 0;
    for (int i = 0; i < r.bottom - r.top; ++i)
        n += profile[i] == 0 ? 1 : 0;
    return n;
}

namespace {

// The peak search over entries first, first + step, ... while the index
// stays within 0..last.
int PeakSearch(const int16_t* profile, int first, int last, int step, int t, int k)
{
    int greatest = -0x8000, remembered = -1;
    for (int i = first; i >= 0 && i <= last; i += step) {
        const int v = profile[i];
        if (v == t)
            return i;
        if (v > greatest) {
            greatest = v;
            if (v > t - k)
                remembered = i;
        } else if (remembered >= 0 && v < greatest && v < t - k) {
            return remembered;
        }
    }
    return remembered;
}

} // namespace

int FindPeakColumn(const int16_t* profile, int n, int t, int k)
{
    return PeakSearch(profile, 0, n - 1, 1, t, k);
}

int FindPeakColumnFromEnd(const int16_t* profile, int last, int t, int k)
{
    return PeakSearch(profile, last, last, -1, t, k);
}

int MinOfRange(const int16_t* profile, int a, int b)
{
    int least = profile[a];
    for (int i = a + 1; i < b; ++i)
        least = std::min<int>(least, profile[i]);
    return least;
}

namespace {

// The black run through (x, y), 0 where the pixel is white or off the page.
int BlackRunAt(const CRunImage& runs, int x, int y, int* start = nullptr, int* end = nullptr)
{
    if (y < 0 || y >= runs.Height() || x < 0 || x >= runs.Width())
        return 0;
    int16_t s = int16_t(y), e = 0;
    const int white = runs.FindRunInColumn(x, s, e);
    if (start != nullptr)
        *start = s;
    if (end != nullptr)
        *end = e;
    return white == 0 ? e - s : 0;
}

} // namespace

void PlainRunsThroughRow(const CRunImage& runs, int first, int end, int y, std::vector<int>& out, int& greatest,
                         int& least)
{
    out.assign(std::size_t(std::max(0, end - first)), 0);
    greatest = least = 0;
    for (int x = first; x < end; ++x) {
        const int v = BlackRunAt(runs, x, y);
        out[std::size_t(x - first)] = v;
        greatest = x == first ? v : std::max(greatest, v);
        least = x == first ? v : std::min(least, v);
    }
}

void ColumnRunsThroughRow(const CRunImage& runs, int first, int end, int y, int gap, int reach, std::vector<int>& out,
                          int& greatest, int& least)
{
    out.assign(std::size_t(std::max(0, end - first)), 0);
    greatest = least = 0;
    for (int x = first; x < end; ++x) {
        int v = 0;
        if (x >= 0 && x < runs.Width() && y >= 0 && y < runs.Height()) {
            int16_t s = int16_t(y), e = 0;
            const int white = runs.FindRunInColumn(x, s, e);
            v = white == 0 ? e - s : 0;
            // A stroke broken by a thin gap (or passing behind a line) goes
            // on beyond it.
            if (y - s < reach)
                v += BlackRunAt(runs, x, s - gap);
            if (e - y < reach)
                v += BlackRunAt(runs, x, e - 1 + gap);
        }
        out[std::size_t(x - first)] = v;
        greatest = x == first ? v : std::max(greatest, v);
        least = x == first ? v : std::min(least, v);
    }
}

std::vector<IntRect> UprightStrokes(const CRunImage& runs, int left, int right, int top, int bottom, int minHeight)
{
    std::vector<IntRect> strokes;
    std::vector<std::size_t> open; // strokes that reached the column before
    left = std::max(left, 0);
    right = std::min(right, runs.Width());
    top = std::max(top, 0);
    bottom = std::min(bottom, runs.Height());
    for (int x = left; x < right; ++x) {
        std::vector<std::size_t> next;
        for (int y = top; y < bottom;) {
            int16_t s = int16_t(y), e = 0;
            const int white = runs.FindRunInColumn(x, s, e);
            const int from = std::max<int>(s, top), to = std::min<int>(e, bottom);
            y = std::max(to, y + 1);
            if (white != 0 || to - from < minHeight)
                continue;
            const IntRect run{x, from, x + 1, to};
            auto joins = std::find_if(open.begin(), open.end(), [&](std::size_t i) {
                return strokes[i].top < run.bottom && run.top < strokes[i].bottom;
            });
            if (joins != open.end()) {
                IntRect& r = strokes[*joins];
                r = IntRect{r.left, std::min(r.top, run.top), x + 1, std::max(r.bottom, run.bottom)};
                next.push_back(*joins);
            } else {
                strokes.push_back(run);
                next.push_back(strokes.size() - 1);
            }
        }
        open = std::move(next);
    }
    return strokes;
}

KeyProfileSearch::KeyProfileSearch(const CRunImage& runs, int unit, Rejection reject)
    : m_runs(runs), m_unit(std::max(1, unit)), m_reject(std::move(reject))
{
}

KeyProfileSearch::Profile KeyProfileSearch::Columns(int left, int top, int right, int bottom) const
{
    Profile p;
    p.v.assign(std::size_t(std::max(0, right - left)), 0);
    if (right > left && bottom > top)
        m_runs.ColumnProfile(ShortRect{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)}, p.min, p.max,
                             p.mean, p.v.data());
    return p;
}

KeyProfileSearch::Profile KeyProfileSearch::Rows(int left, int top, int right, int bottom) const
{
    Profile p;
    p.v.assign(std::size_t(std::max(0, bottom - top)), 0);
    if (right > left && bottom > top)
        m_runs.RowProfile(ShortRect{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)}, p.min, p.max,
                          p.mean, p.v.data());
    return p;
}

KeyProfileSearch::Profile KeyProfileSearch::StrokeColumns(int left, int top, int right, int bottom, int H) const
{
    if (!m_beaded || left < 0 || top < 0 || right > m_runs.Width() || bottom > m_runs.Height() || right <= left ||
        bottom <= top)
        return Columns(left, top, right, bottom);
    Profile p;
    p.v.assign(std::size_t(right - left), 0);
    const int gap = std::max(2, H / 4 + 1);
    int sum = 0;
    for (int x = left; x < right; ++x) {
        int n = 0;
        for (int y = top; y < bottom;) {
            int16_t s = int16_t(y), e = 0;
            const int white = m_runs.FindRunInColumn(x, s, e);
            const int from = std::max<int>(s, top), to = std::min<int>(e, bottom);
            // A white run counts only between ink within the rows: the
            // gap between two beads of one stroke.
            if (white == 0 || (s > top && e < bottom && e - s <= gap))
                n += to - from;
            y = std::max(to, y + 1);
        }
        p.v[std::size_t(x - left)] = int16_t(n);
        sum += n;
    }
    p.min = *std::min_element(p.v.begin(), p.v.end());
    p.max = *std::max_element(p.v.begin(), p.v.end());
    p.mean = int16_t((sum + p.Size() / 2) / p.Size());
    return p;
}

int KeyProfileSearch::BeadedRunThroughRow(int x, int y, int top, int bottom, int H) const
{
    top = std::max(top, 0);
    bottom = std::min(bottom, m_runs.Height());
    if (x < 0 || x >= m_runs.Width() || y < top || y >= bottom)
        return 0;
    const int gap = std::max(2, H / 4 + 1);
    int16_t s = int16_t(y), e = 0;
    // Row y may fall between two beads.
    if (m_runs.FindRunInColumn(x, s, e) != 0 && (e - s > gap || s <= top || e >= bottom))
        return 0;
    int first = s, last = e;
    // Up and down, over each white gap of a quarter staff height or less
    // that ink closes within the rows.
    while (first > top) {
        int16_t rs = int16_t(first - 1), re = 0;
        if (m_runs.FindRunInColumn(x, rs, re) != 0 && (re - rs > gap || rs <= top))
            break;
        first = rs;
    }
    while (last < bottom) {
        int16_t rs = int16_t(last), re = 0;
        if (m_runs.FindRunInColumn(x, rs, re) != 0 && (re - rs > gap || re >= bottom))
            break;
        last = re;
    }
    return std::min(last, bottom) - std::max(first, top);
}

bool KeyProfileSearch::PositionRow(const StaffEntry& entry, int x, int p, int& c, int& H, int& top,
                                   int& bottom) const
{
    StaveBreakpoint lines;
    lines.x = x;
    StaffEntryLinesAtX(lines, entry);
    const int n = std::min<int>(lines.lineCount, kMaxStaveLines);
    if (n < 2)
        return false;
    top = lines.lineY[0];
    bottom = lines.lineY[n - 1];
    H = bottom - top;
    if (H <= 0)
        return false;
    // Lines counted from the top: a line itself for an even position, the
    // middle of the space between two for an odd one; an octave beyond the
    // outer lines is the octave inside them, moved by the staff's height.
    auto mid = [&](int a, int b) {
        a = std::clamp(a, 0, n - 1);
        b = std::clamp(b, 0, n - 1);
        return (lines.lineY[a] + lines.lineY[b]) / 2;
    };
    if (p > 136)
        c = mid((145 - p) / 2, (144 - p) / 2) - H;
    else if (p < 128)
        c = mid((129 - p) / 2, (128 - p) / 2) + H;
    else
        c = mid((137 - p) / 2, (136 - p) / 2);
    return true;
}

int KeyProfileSearch::TestFlatAt(IntRect& box, int p, const StaffEntry& entry) const
{
    int c = 0, H = 0, lineTop = 0, lineBottom = 0;
    if (!PositionRow(entry, (box.left + box.right) / 2, p, c, H, lineTop, lineBottom))
        return 0;
    box.left -= m_unit;
    if (box.left < 0 || box.right <= box.left)
        return 0;
    // A stroke about as tall as the staff (a barline, the next clef's or
    // note's stem) bounds the search before it.
    int limit = 0x7fff;
    {
        const Profile all = Columns(box.left, lineTop, box.right, lineBottom);
        if (all.max > H - 3) {
            const int cut = FindPeakColumn(all.v.data(), all.Size(), all.max, 4) - 2;
            if (cut > 0)
                box.right = limit = box.left + cut;
        }
    }
    // The flat's left edge: its stroke, left of the bowl's darkest column.
    {
        const Profile bowl = Columns(box.left, c - H / 4, box.right, c + H / 4);
        if (bowl.Size() == 0)
            return 0;
        int i = FindPeakColumn(bowl.v.data(), bowl.Size(), bowl.max, H / 8);
        if (i < 0)
            return 0;
        while (i > 0 && bowl.v[std::size_t(i - 1)] >= bowl.mean)
            --i;
        box.left += i;
        box.right = std::min(box.left + H / 2 + H / 8, limit);
        box.right = std::min(box.right, m_runs.Width());
        if (box.right <= box.left)
            return 0;
    }
    // Through the bowl's middle: the stroke and the bowl dark, then paper;
    // where the dark ends is the flat's right edge.
    {
        const Profile mid = Columns(box.left, c - H / 8, box.right, c + H / 8);
        if (!(mid.min + 1 < mid.mean && mid.mean < mid.max - 1))
            return 0;
        const int level = (2 * mid.mean + mid.min) / 3;
        int j = H / 8;
        while (j < mid.Size() && mid.v[std::size_t(j)] > level)
            ++j;
        if (j <= H / 8 || j >= mid.Size() || j < H / 16 || j > H / 8 + H / 4)
            return 0;
        box.right = box.left + j;
    }
    if (StrokeColumns(box.left, c - H / 4, box.right, c + H / 4, H).max <= H / 4)
        return 0;
    // Little ink of the sign's height below the bowl and well above it.
    const int half = (box.left + box.right) / 2;
    for (const auto& [from, to] : {std::pair{c + H / 4, lineBottom}, std::pair{lineTop, c - H / 2}}) {
        const int h = to - from;
        if (h < H / 4 || h <= 0)
            continue;
        if (Columns(box.left, from, std::max(half, box.left + 1), to).max >= 3 * h / 4)
            return 0;
    }
    const IntRect flat{box.left, c - H / 4, box.right, c + H / 4};
    const int score = ScoreFlat(flat, c, H);
    if (score > 0)
        box = flat;
    return score;
}

bool KeyProfileSearch::TallInkBesideSign(int left, int right, int top, int bottom, int lineTop, int lineBottom,
                                         int H) const
{
    for (const auto& [from, to] : {std::pair{bottom, lineBottom}, std::pair{lineTop, top}}) {
        const int h = to - from;
        if (h < H / 8 || h <= 0)
            continue;
        if (Columns(left, from, right, to).max >= h / 2 + h / 4)
            return true;
    }
    return false;
}

int KeyProfileSearch::TestSharpAt(IntRect& box, int p, const StaffEntry& entry) const
{
    if (m_beaded) {
        IntRect plain = box;
        const int score = TestPlainSharpAt(plain, p, entry);
        if (score > 0) {
            box = plain;
            return score;
        }
        return TestBeadedSharpAt(box, p, entry);
    }
    return TestPlainSharpAt(box, p, entry);
}

int KeyProfileSearch::TestBeadedSharpAt(IntRect& box, int p, const StaffEntry& entry) const
{
    int c = 0, H = 0, lineTop = 0, lineBottom = 0;
    if (!PositionRow(entry, (box.left + box.right) / 2, p, c, H, lineTop, lineBottom))
        return 0;
    const int q = 2 * H / 5;
    if (box.left < 0 || box.right <= box.left || box.right > m_runs.Width() || q <= 0 || c - q < 0 ||
        c + q > m_runs.Height())
        return 0;
    // The sign's columns: from the first that holds ink about row c (the
    // staff's lines, gone as specks, no longer join it to the clef or to
    // the sign before) to the first empty one after it. A box that starts
    // on the last columns of the clef (a scan's blur widens it past the edge
    // it was read with) holds a sliver of them at its left edge, too narrow
    // for a sign: the sign is the ink after it.
    const Profile band = Columns(box.left, c - H / 4, box.right, c + H / 4);
    int first = 0, last = 0;
    auto inkFrom = [&](int from) {
        first = from;
        while (first < band.Size() && band.v[std::size_t(first)] == 0)
            ++first;
        last = first;
        while (last < band.Size() && band.v[std::size_t(last)] > 0)
            ++last;
    };
    inkFrom(0);
    if (first == 0 && 8 * last < H)
        inkFrom(last);
    const int L = box.left + first, R = box.left + last, w = R - L;
    if (8 * w < H || 8 * w > 3 * H)
        return 0;
    // Down the sign's rows: two bars, each a run of rows that ink crosses
    // over five eighths of the width, and about them only beads of the
    // lost strokes (two beads side by side take half the width).
    const Profile rows = Rows(L, c - q, R, c + q);
    std::vector<std::pair<int, int>> bars;
    for (int y = 0; y < rows.Size();) {
        if (8 * rows.v[std::size_t(y)] <= 5 * w) {
            ++y;
            continue;
        }
        const int from = y;
        while (y < rows.Size() && 8 * rows.v[std::size_t(y)] > 5 * w)
            ++y;
        bars.emplace_back(from, y);
    }
    if (bars.size() != 2)
        return 0;
    const auto [a0, a1] = bars[0];
    const auto [b0, b1] = bars[1];
    // Each bar as thick as a sharp's (some half a space or less), a space
    // or so apart, about row c.
    for (int t : {a1 - a0, b1 - b0})
        if (20 * t < H || 6 * t > H)
            return 0;
    const int apart = (b0 + b1) / 2 - (a0 + a1) / 2, middle = (a0 + a1 + b0 + b1) / 4;
    if (6 * apart < H || 3 * apart > H || 8 * std::abs(middle - q) > H)
        return 0;
    // Paper between the bars, beads of the strokes aside.
    int least = w;
    for (int y = a1; y < b0; ++y)
        least = std::min<int>(least, rows.v[std::size_t(y)]);
    if (4 * least > w)
        return 0;
    // Nothing of the sign's height below or above it.
    if (TallInkBesideSign(L, R, c - q, c + q, lineTop, lineBottom, H))
        return 0;
    // Read by its bars alone, the sign is no surer than halfway.
    box = IntRect{L, c - q, R, c + q};
    return 500;
}

int KeyProfileSearch::TestPlainSharpAt(IntRect& box, int p, const StaffEntry& entry) const
{
    int c = 0, H = 0, lineTop = 0, lineBottom = 0;
    if (!PositionRow(entry, (box.left + box.right) / 2, p, c, H, lineTop, lineBottom))
        return 0;
    const int q = 2 * H / 5;
    if (box.left < 0 || box.right <= box.left || q <= 0)
        return 0;
    bool cut = false;
    {
        const Profile all = Columns(box.left, lineTop, box.right, lineBottom);
        int empty = -1;
        for (int i = 0; i < all.Size() && empty < 0; ++i)
            if (all.v[std::size_t(i)] == 0)
                empty = i;
        if (empty >= 0) {
            if (empty - 2 > 0) {
                box.right = box.left + empty - 2;
                cut = true;
            }
        } else if (all.max > H - 3) {
            const int peak = FindPeakColumn(all.v.data(), all.Size(), all.max, 4);
            if (peak > 2) {
                box.right = box.left + peak - 2;
                cut = true;
            }
        }
    }
    const Profile body = Columns(box.left, c - q, box.right, c + q);
    if (body.Size() == 0 || !(body.min < body.mean - 2 && body.max > body.mean + 2))
        return 0;
    const int pc = box.left + FindPeakColumn(body.v.data(), body.Size(), body.max, 7);
    const int wl = pc - q, wr = cut ? box.right : pc + q;
    if (wl < 0 || wr <= pc || wr > m_runs.Width())
        return 0;
    // Left and right of the tallest stroke, in the upper and the lower
    // half: how far the bars reach.
    auto reach = [&](int top, int bottom, bool rightOrEqual, int& left, int& right) {
        const Profile half = Columns(wl, top, wr, bottom);
        if (!(half.min < half.mean - 1 || half.max > half.mean + 1))
            return false;
        const int n = half.Size();
        const int leftLevel = (half.mean + MinOfRange(half.v.data(), 0, std::min(q, n))) / 2;
        // Both counts take in the peak's own column.
        left = 0;
        for (int i = q; i >= 0 && half.At(i) > leftLevel; --i)
            ++left;
        const int m2 = q < n ? MinOfRange(half.v.data(), q, std::min(2 * q, n)) : 0;
        int level = (p & 1) == 0 ? (half.mean + m2) / 2 : (half.mean + 3 * m2) / 4;
        if (level == 0)
            level = 1;
        right = 0;
        for (int i = q; i < n && (rightOrEqual ? half.At(i) >= level : half.At(i) > level); ++i)
            ++right;
        return true;
    };
    int l = 0, k = 0, j = 0, i = 0;
    if (!reach(c - H / 4, c, false, l, k) || !reach(c, c + H / 4, true, j, i))
        return 0;
    const int E = pc - std::min(l, j);
    const int O = std::abs(k - i) < 3 ? pc + std::max(k, i) : pc + std::min(k, i);
    if (O - E < q / 16 + q / 8 + q / 4 || O - E > 2 * q || (O + E) / 2 < box.left)
        return 0;
    // Nothing of the sign's height below or above it.
    if (TallInkBesideSign(E, O, c - q, c + q, lineTop, lineBottom, H))
        return 0;
    // Two upright strokes: the counts fall twice from left to right.
    {
        const Profile strokes = Columns(E, c - q, O, c + q);
        const int d = std::abs(k - i) < 3 ? std::abs(k - i) : 0;
        int falls = 0;
        bool rose = true;
        for (int x = 1; x < O - E - d && x < strokes.Size(); ++x) {
            const int a = strokes.v[std::size_t(x - 1)], b = strokes.v[std::size_t(x)];
            if (b < a && rose) {
                ++falls;
                rose = false;
            } else if (b > a) {
                rose = true;
            }
        }
        if (falls < 2 || 4 * (O - E) < 2 * q)
            return 0;
    }
    const IntRect sharp{E, c - q, O, c + q};
    const int score = ScoreSharp(sharp, c, (O - E) / 2, q, H);
    if (score > 0)
        box = sharp;
    return score;
}

int KeyProfileSearch::ScoreFlat(const IntRect& r, int c, int H) const
{
    const int L = r.left, T = r.top, R = r.right, B = r.bottom, W = R - L;
    if (W <= 0 || B <= T)
        return 0;
    for (const auto& [from, to] : {std::pair{T, c}, std::pair{c, B}}) {
        const Profile part = Columns(L, from, R, to);
        if (part.Size() == 0 || part.mean == part.min || part.mean == part.max)
            return 0;
    }
    int sum = 0;
    // A run around p: from p leftwards (column 0 never) and from p
    // rightwards, p counted in both.
    auto runAround = [](const std::vector<int16_t>& v, int p, auto holdsLeft, auto holdsRight) {
        int n = 0;
        for (int x = p; x > 0 && holdsLeft(v[std::size_t(x)]); --x)
            ++n;
        for (int x = p; x < int(v.size()) && holdsRight(v[std::size_t(x)]); ++x)
            ++n;
        return n;
    };
    // The stem above the bowl's left side.
    bool stem = false;
    int stemRun = 0;
    {
        const Profile s = StrokeColumns(L, T - H / 4, R - W / 4, T + H / 8, H);
        const int w = s.Size();
        if (w > 0) {
            const int p = FindPeakColumn(s.v.data(), w, s.max, 3);
            const int bound = w - H / 16 - H / 8;
            if (p < bound || (p <= 4 && bound <= 4) || p < w / 4) {
                int points = 2;
                const int peak = s.At(p);
                if (peak > s.mean + 1 && peak > (H / 4 + H / 8) / 3) {
                    stem = true;
                    points = peak < H / 16 ? 2 : 4;
                    const int level = (s.max + s.mean) / 2;
                    stemRun = runAround(
                        s.v, p, [&](int v) { return v >= level; }, [&](int v) { return v > level; });
                    if (stemRun > w / 8 && stemRun < w / 2)
                        points += 2;
                }
                sum += points;
            }
        }
        // Off the lines a beaded page keeps no bead of a thin stem: a stem
        // the scan took wholly away is no sign against the flat there.
        if (m_beaded && !stem)
            sum += 4;
    }
    // The bowl: darkest at the left, falling away to the right.
    {
        const Profile b = Columns(L, T, R, B);
        const int p2 = FindPeakColumn(b.v.data(), W, b.max, 1);
        if (p2 >= 0 && p2 <= W / 4)
            sum += 3;
        const int bowlRun =
            p2 < 0 ? 0 : runAround(b.v, p2, [&](int v) { return v > b.mean; }, [&](int v) { return v > b.mean; });
        if (bowlRun > W / 8 && bowlRun < W / 8 + W / 4)
            sum += 2;
        if (stem && bowlRun <= 2 * stemRun && 2 * bowlRun > stemRun)
            sum += 2;
        bool rises = false;
        const int from = W / 8 + W / 2;
        for (int x = from + 1; x < std::min(W, from + W / 2 - W / 8); ++x)
            rises = rises || b.v[std::size_t(x)] > b.v[std::size_t(x - 1)];
        if (!rises)
            sum += 2;
    }
    {
        const Profile right = Columns((L + R) / 2, T, R, B);
        if ((((right.max + right.mean) / 2) & ~1) >= ((B - T) & ~1))
            sum += 1;
    }
    // Thin rows: the bowl's inside in both halves, and paper above it.
    {
        auto thin = [&](const Profile& rows) {
            int n = 0;
            for (int16_t v : rows.v)
                n += 2 * v < W ? 1 : 0;
            return n;
        };
        const Profile upper = Rows(L, T, R, c), lower = Rows(L, c, R, B), above = Rows(L, T - H / 4, R, T);
        for (const Profile* half : {&upper, &lower}) {
            const int n = half->Size(), t = thin(*half);
            if (n > 0 && t >= n / 4 && t <= n - n / 4)
                sum += 1;
        }
        if (above.Size() > 0) {
            if (2 * thin(above) >= above.Size())
                sum += 1;
            if (above.mean < (upper.mean + lower.mean) / 2)
                sum += 2;
        }
    }
    // Through the bowl's row: the stroke's run long, the bowl's right side
    // short.
    {
        std::vector<int> runs;
        int Z = 0, least = 0;
        ColumnRunsThroughRow(m_runs, L, R, c, 3, H / 8, runs, Z, least);
        // A beaded stroke runs on from bead to bead, over the rows a flat's
        // stem and bowl take.
        if (m_beaded)
            for (int x = L; x < R; ++x)
                Z = std::max(Z, BeadedRunThroughRow(x, c, T - H / 4, B, H));
        if (Z > H / 2 + H / 4) {
            sum += 1;
        } else if (Z >= H / 4) {
            std::vector<int> plain;
            int M = 0, m = 0;
            PlainRunsThroughRow(m_runs, L, R, c, plain, M, m);
            // The stroke is the whole beaded run, not its bead at the row.
            if (m_beaded)
                M = std::max(M, Z);
            bool wide = false, long2 = false;
            for (int x = W / 2; x < W; ++x)
                wide = wide || plain[std::size_t(x)] >= M / 2 + M / 4;
            for (int x = W / 2 + W / 4; x < W; ++x)
                long2 = long2 || plain[std::size_t(x)] > 2 * m + 1;
            sum += wide ? 2 : long2 ? 6 : 3;
        }
    }
    return sum > 18 ? (sum - 18) * 1000 / 9 : 0;
}

namespace {

// The shape measures of one half of a sharp's two strokes.
struct StrokeHalf {
    int leftPeak = 0, rightPeak = 0, leftValue = 0, rightValue = 0;
    std::pair<int, int> leftRun{}, rightRun{};
};

} // namespace

bool KeyProfileSearch::TwoStrokeHalves(const IntRect& r, int c, int m, Profile& upper, Profile& lower) const
{
    const int L = r.left, T = r.top, B = r.bottom, R = L + 2 * m;
    if (m <= 0 || B <= T || c <= T || c >= B)
        return false;
    const int third = (B - T) / 3;
    const Profile top = Columns(L, T, R, T + third), bottom = Columns(L, B - third, R, B);
    if (!Uneven(top.min, top.mean, top.max) || !Uneven(bottom.min, bottom.mean, bottom.max))
        return false;
    upper = Columns(L, T, R, c);
    lower = Columns(L, c, R, B);
    return Uneven(upper.min, upper.mean, upper.max) && Uneven(lower.min, lower.mean, lower.max);
}

int KeyProfileSearch::PointsBetweenStrokes(const Profile& middle)
{
    int sum = middle.min + middle.max / 8 < middle.max ? 2 : 0;
    int below = 0;
    for (int16_t v : middle.v)
        below += v < middle.mean ? 1 : 0;
    return 2 * below >= middle.Size() ? sum + 2 : sum;
}

int KeyProfileSearch::ScoreSharp(const IntRect& r, int c, int m, int q, int H) const
{
    const int L = r.left, T = r.top, B = r.bottom, R = L + 2 * m;
    Profile upper, lower;
    if (!TwoStrokeHalves(r, c, m, upper, lower))
        return 0;
    // The bars join the strokes: every row of the middle half holds ink.
    if (Rows(L, T + (B - T) / 4, R, B - (B - T) / 4).min == 0)
        return 0;
    auto half = [&](const Profile& part, int level, bool orEqual) {
        StrokeHalf h;
        h.leftPeak = PeakOf(part.v, 0, m);
        h.rightPeak = PeakOf(part.v, m, 2 * m);
        h.leftValue = part.v[std::size_t(h.leftPeak)];
        h.rightValue = part.v[std::size_t(h.rightPeak)];
        h.leftRun = RunAround(part.v, 0, 2 * m, h.leftPeak, level, orEqual);
        h.rightRun = RunAround(part.v, 0, 2 * m, h.rightPeak, level, true);
        return h;
    };
    int sum = 0;
    auto runPoints = [&](int width, bool fromOne) {
        int n = 0;
        if (width <= m / 4 + 4 && (!fromOne || width >= 1))
            ++n;
        if (width <= m / 8 + 4 && (!fromOne || width >= 1))
            ++n;
        return n;
    };
    // The upper half: the right stroke stands higher, both about as tall.
    const StrokeHalf up = half(upper, (upper.mean + upper.max) / 2, false);
    if (!(up.rightValue + 2 < up.leftValue || 2 * up.leftValue < up.rightValue))
        sum += 5;
    if (up.leftPeak >= m / 4 && up.leftPeak <= m - m / 4 + 1)
        sum += 2;
    if (up.rightPeak >= m + m / 4 && up.rightPeak <= 2 * m - m / 4)
        sum += 2;
    sum += runPoints(up.leftRun.second - up.leftRun.first, true);
    if (up.leftRun.first >= m / 8)
        sum += 2;
    sum += runPoints(up.rightRun.second - up.rightRun.first, true);
    if (up.rightRun.second <= 2 * m - m / 8)
        sum += 2;
    // The lower half: the left stroke reaches lower.
    const StrokeHalf down = half(lower, lower.mean, true);
    if (down.leftValue >= down.rightValue && 2 * down.rightValue >= down.leftValue)
        sum += 5;
    if (down.leftPeak >= m / 4 && down.leftPeak <= m - m / 4)
        sum += 2;
    if (down.rightPeak >= m + m / 4 && down.rightPeak <= 2 * m - m / 4)
        sum += 2;
    sum += runPoints(down.leftRun.second - down.leftRun.first, false);
    if (down.leftRun.first >= m / 8)
        sum += 2;
    sum += runPoints(down.rightRun.second - down.rightRun.first, true);
    if (down.rightRun.second <= 2 * m - m / 8)
        sum += 2;
    // Between the strokes, around the middle: the bars, and paper between
    // them.
    {
        const int from = L + std::max(up.leftPeak, down.leftPeak), to = L + std::min(up.rightPeak, down.rightPeak);
        const Profile middle = Columns(from, c - q / 4, to, c + q / 4);
        if (middle.Size() > 0) {
            sum += PointsBetweenStrokes(middle);
            for (int at : {q - H / 8, q + H / 8}) {
                bool dark = false;
                for (int d = -1; d <= 1; ++d)
                    dark = dark || middle.At(at + d) > middle.mean;
                if (dark)
                    sum += 2;
            }
        }
    }
    // The bars through the middle row, running from stroke to stroke.
    {
        std::vector<int> runs;
        int Z = 0, least = 0;
        ColumnRunsThroughRow(m_runs, L, R, c, 4, H / 8, runs, Z, least);
        if (Z > H / 8 + H / 4 + H / 2) {
            sum += 1;
        } else if (Z >= H / 4) {
            std::vector<int16_t> v(runs.begin(), runs.end());
            const int n = int(v.size());
            const int h = FindPeakColumn(v.data(), n, Z, Z / 4);
            const int h2 = FindPeakColumnFromEnd(v.data(), n - 1, Z, Z / 4);
            const int half2 = n / 2;
            if (h == h2) {
                sum += 2;
            } else if (h > half2) {
                sum += 3;
            } else if (h2 < half2) {
                sum += 4;
            } else {
                bool gap = false;
                for (int x = std::max(h, 0); x < h2 && h < h2; ++x)
                    gap = gap || runs[std::size_t(x)] < Z / 4 + Z / 2;
                sum += h < h2 && gap ? 8 : 5;
            }
        }
    }
    return sum > 33 ? (sum - 33) * 1000 / 27 : 0;
}

int KeyProfileSearch::ScoreNatural(const IntRect& r, int c, int m, int q, int H) const
{
    const int L = r.left, T = r.top, B = r.bottom, R = L + 2 * m;
    Profile upper, lower;
    if (!TwoStrokeHalves(r, c, m, upper, lower))
        return 0;
    int sum = 0;
    auto runPoints = [&](int width) {
        return (width >= 1 && width <= m / 4 + 4 ? 1 : 0) + (width >= 1 && width <= m / 8 + 4 ? 1 : 0);
    };
    // A natural's left stroke reaches up, its right one down: the upper
    // half's left peak is the taller, the lower half's right one.
    for (int part = 0; part < 2; ++part) {
        const Profile& p = part == 0 ? upper : lower;
        const int level = part == 0 ? (p.mean + p.max) / 2 : p.mean;
        const int lp = PeakOf(p.v, 0, m), rp = PeakOf(p.v, m, 2 * m);
        const int lv = p.v[std::size_t(lp)], rv = p.v[std::size_t(rp)];
        if (part == 0 ? lv > rv : rv > lv)
            sum += 5;
        if (lp <= m - m / 4)
            sum += 2;
        if (rp >= m + m / 4)
            sum += 2;
        const auto leftRun = RunAround(p.v, 0, 2 * m, lp, level, part != 0);
        const auto rightRun = RunAround(p.v, 0, 2 * m, rp, level, true);
        sum += runPoints(leftRun.second - leftRun.first);
        if (leftRun.first == 0)
            sum += 2;
        sum += runPoints(rightRun.second - rightRun.first);
        if (rightRun.second == 2 * m)
            sum += 2;
        if (part == 1) {
            const int ulp = PeakOf(upper.v, 0, m), urp = PeakOf(upper.v, m, 2 * m);
            const Profile middle = Columns(L + std::max(ulp, lp), c - q / 4, L + std::min(urp, rp), c + q / 4);
            if (middle.Size() > 0)
                sum += PointsBetweenStrokes(middle);
        }
    }
    // The two bars, an eighth of the staff's height above and below the
    // middle row.
    const Profile rows = Rows(L, T, R, B);
    for (int at : {q - H / 8, q + H / 8}) {
        bool dark = false;
        for (int d = -1; d <= 1; ++d)
            dark = dark || rows.At(at + d) > rows.mean;
        if (dark)
            sum += 2;
    }
    return sum > 28 ? (sum - 28) * 1000 / 24 : 0;
}

int KeyProfileSearch::ScoreTwoStrokeSign(const IntRect& r, const StaffEntry& entry, int named) const
{
    StaveBreakpoint lines;
    lines.x = (r.left + r.right) / 2;
    StaffEntryLinesAtX(lines, entry);
    const int n = std::min<int>(lines.lineCount, kMaxStaveLines);
    const int H = n >= 2 ? lines.lineY[n - 1] - lines.lineY[0] : 0;
    // Two strokes of m columns each: a box of odd width takes a blank
    // column on the right rather than lose the right stroke's last one.
    const int m = (r.Width() + 1) / 2, q = r.Height() / 2, c = r.top + q;
    if (H <= 0 || m <= 0 || q <= 0)
        return named;
    const IntRect box{r.left, c - q, r.left + 2 * m, c + q};
    int sharp = ScoreSharp(box, c, m, q, H);
    if (sharp < 150)
        sharp = 0;
    const int natural = ScoreNatural(box, c, m, q, H);
    const int kind = natural > sharp ? kTwoStrokeNatural : sharp > 0 ? kTwoStrokeSharp : 0;
    if (kind == 0 || kind == named)
        return named;
    return std::max(sharp, natural) >= 150 ? kind : named;
}

int KeyProfileSearch::TestAt(int kind, IntRect& box, int p, bool retry, const StaffEntry& entry) const
{
    const IntRect before = box;
    auto test = [&](IntRect& b, int at) {
        return kind == kProfileFlatKind ? TestFlatAt(b, at, entry) : TestSharpAt(b, at, entry);
    };
    int score = test(box, p);
    if (score > 0 || !retry || (p >= 131 && p <= 133))
        return score;
    box = before;
    score = test(box, p <= 130 ? p + 7 : p - 7);
    return score;
}

int KeyProfileSearch::FindAccidentalRun(KeyProfileBoxes& boxes, const ProfileTable& table, bool retry,
                                        const StaffEntry& entry, bool quick) const
{
    const int kind = boxes[0].top;
    const StaveBreakpoint& first = entry.breakpoints[0];
    const int n = std::clamp<int>(first.lineCount, 1, kMaxStaveLines);
    const int h = first.lineY[n - 1] - first.lineY[0];
    const int right = m_runs.Width() - m_unit;
    if (h <= 0)
        return 0;
    boxes[0].right = std::min(quick ? boxes[0].left + (h + 2) / 4 + (h + 1) / 2 : boxes[0].left + h, right);
    if (TestAt(kind, boxes[0], table[0], retry, entry) <= 0)
        return 0;
    if (!quick && Reject(boxes[0], entry) != 0)
        return 0;
    // From the first sign's left again, one sign's width at a time.
    int previous = boxes[0].left;
    boxes[0].left -= m_unit;
    boxes[0].right = boxes[0].left;
    for (int i = 0; i < 7; ++i) {
        IntRect& box = boxes[std::size_t(i)];
        box.right = std::min(box.right + (h + 2) / 4 + (h + 4) / 8, right);
        if (TestAt(kind, box, table[std::size_t(i)], retry, entry) <= 0)
            return i;
        if (!quick && box.left - previous > h / 4 && Reject(box, entry) != 0)
            return 0;
        previous = box.left;
        if (i + 1 < int(boxes.size()))
            boxes[std::size_t(i + 1)] = IntRect{box.right, kind, box.right, 0};
    }
    return 7;
}

int KeyProfileSearch::FindKeySignatureByProfile(bool shift, int clefCode, KeyProfileBoxes& boxes,
                                                const StaffEntry& entry) const
{
    const ProfileTable* pSharps = KeyProfilePositions(clefCode, false);
    const ProfileTable* pFlats = KeyProfilePositions(clefCode, true);
    if (pSharps == nullptr || pFlats == nullptr)
        return 0;
    const int x = boxes[0].left;
    KeyProfileBoxes sharps{}, flats{};
    sharps[0] = IntRect{x, kProfileSharpKind, x, 0};
    flats[0] = IntRect{x, kProfileFlatKind, x, 0};
    if (shift) {
        if (clefCode == 1)
            sharps[0].left = sharps[0].right = x - m_unit;
        if (clefCode == 1 || clefCode == 7 || clefCode == 4 || clefCode == 5)
            flats[0].left = flats[0].right = x + m_unit;
    }
    // The treble and bass tables hold every place the key's signs take;
    // the C clefs' signs may stand an octave from their table's place.
    const bool retry = clefCode != 1 && clefCode != 7 && clefCode != 2 && clefCode != 8;
    int nSharps = FindAccidentalRun(sharps, *pSharps, retry, entry, !shift);
    int nFlats = FindAccidentalRun(flats, *pFlats, retry, entry, !shift);
    if (nSharps > 0 && nFlats > 0) {
        if (sharps[0].left < flats[0].left + m_unit)
            nFlats = 0;
        else
            nSharps = 0;
    }
    if (nSharps == nFlats)
        return 0;
    if (nSharps > nFlats) {
        boxes = sharps;
        return nSharps | kProfileSharps;
    }
    boxes = flats;
    return nFlats | kProfileFlats;
}

int KeyProfileSearch::CountCancellingNaturals(int clefCode, int previousKey, IntRect& box, const StaffEntry& entry,
                                              const std::vector<IntRect>& strokes) const
{
    const int entryLeft = box.left;
    auto fail = [&]() {
        const int x = (entryLeft + box.left) / 2;
        box.left = x;
        box.right = x + 1;
        return 0;
    };
    const int n = previousKey & 0xff;
    const ProfileTable* pTable = KeyProfilePositions(clefCode, (previousKey & kProfileSharps) == 0);
    StaveBreakpoint lines;
    lines.x = box.right;
    StaffEntryLinesAtX(lines, entry);
    if (pTable == nullptr || n <= 0 || lines.lineCount < 5)
        return fail();
    const int* l = lines.lineY; // l[0] top .. l[4] bottom
    const int H = l[4] - l[0], u = m_unit, w = 2 * (u + (u + 1) / 2);
    // The first natural: the first two strokes right of the box, the left
    // one reaching up, the right one down.
    std::size_t a = 0;
    while (a < strokes.size() && strokes[a].left <= box.right)
        ++a;
    if (a + 1 >= strokes.size())
        return fail();
    const IntRect A = strokes[a], Bs = strokes[a + 1];
    const bool overlap = (A.top >= Bs.top && A.top < Bs.bottom) || (A.bottom >= Bs.top && A.bottom < Bs.bottom);
    const int L = (Bs.top + A.bottom) / 2;
    if (!(A.left - box.right <= 2 * (l[4] - l[1]) && overlap && std::abs(A.right - A.left) < H / 2 &&
          std::abs(A.right - A.left) <= w && std::abs(Bs.right - Bs.left) <= w && std::abs(Bs.left - A.right) < H / 4 &&
          std::abs(A.bottom - Bs.top) > H / 4 && std::abs(A.bottom - Bs.top) < H / 2 + H / 16 &&
          std::abs(Bs.top - A.top) >= u && std::abs(Bs.bottom - A.bottom) >= u && l[0] - L <= H + (H + 4) / 8))
        return fail();
    box = A;
    // Its place: the stave position nearest its middle row, from a space
    // above the staff to a space below it.
    int best = 0, bestDistance = 0x7fffffff;
    auto consider = [&](int p, int y) {
        const int d = std::abs(y - L);
        if (d < bestDistance) {
            best = p;
            bestDistance = d;
        }
    };
    consider(138, l[0] - (l[1] - l[0]));
    consider(137, l[0] - (l[1] - l[0]) / 2);
    for (int k = 0; k < 5; ++k) {
        consider(136 - 2 * k, l[k]);
        if (k < 4)
            consider(135 - 2 * k, (l[k] + l[k + 1]) / 2);
    }
    consider(127, l[4] + (l[4] - l[3]) / 2);
    consider(126, l[4] + (l[4] - l[3]));
    if (bestDistance >= H / 8)
        return fail();
    int first = -1;
    for (int i = 0; i < n && first < 0; ++i)
        if ((*pTable)[std::size_t(i)] == best)
            first = i;
    if (first < 0)
        return fail();
    box = IntRect{A.left, A.top, Bs.right, Bs.bottom};
    int d = 1;
    // A later natural at stave position p, from the last one found: true,
    // with the box on it, when it stands there.
    auto seek = [&](int p) {
        const int k = 136 - p;
        const int jj = std::min(std::max(k, 0), 8) / 2;
        const int D = jj > 0 ? l[std::min(jj, 4)] - l[jj - 1] : l[1] - l[0];
        const int y = l[std::min(jj, 4)] + ((D * (k - 2 * jj)) >> 1);
        const int mm = H / 2 - (H + 8) / 16;
        const int wl = box.right + 1, wr = std::min(wl + H / 2, m_runs.Width());
        const int wt = std::max(0, y - mm), wb = std::min(y + mm, m_runs.Height());
        if (wr <= wl || wb <= wt)
            return false;
        const int mid = (wt + wb) / 2;
        const Profile cols = Columns(wl, wt, wr, wb);
        // A stroke: the columns past the first one over the level, the
        // level rising to three quarters of the darkest met.
        auto stroke = [&](int from, int level, int& start, int& end) {
            start = end = -1;
            int x = from;
            while (x < cols.Size() && cols.v[std::size_t(x)] <= level)
                ++x;
            if (x >= cols.Size())
                return level;
            start = x;
            while (x < cols.Size() && cols.v[std::size_t(x)] > level) {
                level = std::max(level, cols.v[std::size_t(x)] - cols.v[std::size_t(x)] / 4);
                ++x;
            }
            end = x;
            return level;
        };
        int ls = -1, le = -1, rs = -1, re = -1;
        const int t = stroke(0, H / 4, ls, le);
        if (ls < 0)
            return false;
        const int t2 = std::max(t - (t + 4) / 8, H / 4);
        stroke(le + u / 2, t2, rs, re);
        if (rs < 0)
            return false;
        // Each stroke's ends: the left one from the middle row up, the
        // right one from it down.
        auto extent = [&](int s, int e, int top, int bottom) {
            return Columns(wl + s, top, wl + e, bottom).max;
        };
        const int leftTop = mid - extent(ls, le, wt, mid);
        const int leftBottom = leftTop + extent(ls, le, leftTop, wb);
        const int rightBottom = mid + extent(rs, re, mid, wb);
        const int rightTop = rightBottom - extent(rs, re, wt, rightBottom);
        const int lw = le - ls, rw = re - rs;
        if (wl + ls - box.right < H / 2 && rs - le < H / 4 && lw < t2 && rw < t2 &&
            leftBottom - rightTop > H / 4 && leftBottom - rightTop < H / 2 + entry.lineThickness / 2 &&
            (rightTop - leftTop) + (rightBottom - leftBottom) > 2 * u && rightTop - leftTop >= u &&
            rightBottom - leftBottom >= u) {
            box = IntRect{wl + ls, leftTop, wl + re, rightBottom};
            return true;
        }
        return false;
    };
    // Each at its sign's place; as the C clefs' signs, their naturals may
    // stand an octave from it (an alto key's fifth sharp, A sharp, set low
    // on the staff's second line, and its natural with it).
    const bool retry = clefCode != 1 && clefCode != 7 && clefCode != 2 && clefCode != 8;
    for (int idx = first + 1; idx < n; ++idx) {
        const int p = (*pTable)[std::size_t(idx)];
        if (seek(p) || (retry && (p <= 130 || p >= 134) && seek(p <= 130 ? p + 7 : p - 7)))
            ++d;
    }
    box.left = A.left;
    return n - first < 2 * d ? n - first : 0;
}

} // namespace qv
