#include "Recognition/PageAnalysis/SpeckledStaves.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <utility>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace qv {

namespace {

// The part of a row that the turn's whole-row move of a column of the
// column pass rounded off.
double ColumnRoundOff(const ShearTurn& turn, int column)
{
    return turn.ColumnShift(column) - (turn.nWidth / 2 - column) * turn.dSin;
}

// The same for a pixel at column x and row y of the turned page (the row
// pass after the column pass moved it sideways: column x held the column
// pass's column x - q).
double TurnRoundOff(const ShearTurn* turn, int height, int x, double y)
{
    if (turn == nullptr)
        return 0;
    const int row = std::clamp(int(y), 0, height - 1);
    return ColumnRoundOff(*turn, x - turn->RowShift(height - 1 - row));
}

// The staff spaces a page's staves are searched at, from a thirty-sixth of
// an inch to a ninth; false where the page is too small or its resolution
// too low to hold staves.
bool SearchedSpacings(const CRunImage& image, int dpi, double& minSpacing, double& maxSpacing)
{
    if (image.Width() < 64 || image.Height() < 64 || dpi < 50)
        return false;
    minSpacing = std::max(5.0, dpi / 36.0);
    maxSpacing = dpi / 9.0;
    return true;
}

// A tall black run of a column (a barline's, a stem's): its column and its
// first and last rows.
struct SpeckTallRun {
    int32_t x = 0;
    int32_t first = 0; // its first and last rows on the page
    int32_t last = 0;
    float top = 0; // those rows as the specks' rows are read
    float bottom = 0;
};

// Calls visit(start, end) for each black run of column x that lies on the
// page: its first row and the row after its last.
template <class Visit>
void EachSpeckColumnRun(const CRunImage& image, int x, Visit visit)
{
    const int16_t* rec = image.ColumnRecord(x);
    if (rec == nullptr)
        return;
    const int16_t* b = rec + kRunRecordHeader;
    const int n = rec[0] - kRunRecordHeader;
    for (int k = 0; k + 1 < n; k += 2)
        if (b[k + 1] > b[k] && b[k + 1] <= image.Height())
            visit(int(b[k]), int(b[k + 1]));
}

// Whether a notehead sits at an end of a tall run: a column within a space
// of it holds a run from half a space to a space and a half tall whose
// middle lies within half a space of the end (a stem's head; a barline's
// ends meet only its staff's lines, whose runs are a few rows tall).
// Where the barlines alone give a staff (touching), the head must also
// stand a third of a space or more beside the run and be joined to it by
// the end's ink in every column between, as a stem's head is: the head of
// a note beside a barline stands clear of it, and a tuplet bracket's hook
// or a piece of the barline's own stroke beside it is no wider than a
// stroke.
bool SpeckRunEndsAtHead(const CRunImage& image, const SpeckTallRun& r, double sp, bool touching = false)
{
    const int reach = int(std::lround(sp));
    const std::array<int, 2> ends{r.first, r.last};
    auto headAt = [&](int start, int stop, int end) {
        return stop - start >= sp / 2 && stop - start <= 1.5 * sp && std::abs((start + stop - 1) / 2.0 - end) <= sp / 2;
    };
    if (!touching) {
        bool head = false;
        for (int x = std::max(0, r.x - reach); x <= std::min(image.Width() - 1, r.x + reach) && !head; ++x)
            EachSpeckColumnRun(image, x, [&](int start, int stop) {
                head = head || headAt(start, stop, r.first) || headAt(start, stop, r.last);
            });
        return head;
    }
    for (const int side : {-1, 1}) {
        // Each end's ink still joined to the run in the columns read so far.
        std::array<bool, 2> joined{true, true};
        for (int d = 1; d <= reach && (joined[0] || joined[1]); ++d) {
            const int x = r.x + side * d;
            if (x < 0 || x >= image.Width())
                break;
            std::array<bool, 2> inked{}, head{};
            EachSpeckColumnRun(image, x, [&](int start, int stop) {
                for (std::size_t k = 0; k < 2; ++k) {
                    inked[k] = inked[k] || (start <= ends[k] + sp / 2 && stop > ends[k] - sp / 2);
                    head[k] = head[k] || headAt(start, stop, ends[k]);
                }
            });
            for (std::size_t k = 0; k < 2; ++k) {
                if (joined[k] && head[k] && 3 * d >= sp)
                    return true;
                joined[k] = joined[k] && inked[k];
            }
        }
    }
    return false;
}

// The page's short column runs, its runs from shortestTall to tallestTall
// rows and its longer ones (barlines through two staves, a system's opening
// line), column by column; false when the page holds more short runs than
// an eighth of its area (a photograph or a page of noise).
bool SpeckColumnRuns(const CRunImage& image, int longest, int shortestTall, int tallestTall, const ShearTurn* turn,
                     std::vector<SpeckRun>& runs, std::vector<SpeckTallRun>& tall, std::vector<SpeckTallRun>& taller)
{
    const int height = image.Height();
    const std::size_t limit = std::size_t(image.Width()) * std::size_t(height) / 8;
    for (int x = 0; x < image.Width(); ++x) {
        EachSpeckColumnRun(image, x, [&](int start, int end) {
            const int length = end - start;
            if (length <= longest) {
                const double y = (start + end - 1) / 2.0;
                runs.push_back({x, float(y + TurnRoundOff(turn, height, x, y))});
            } else if (length >= shortestTall) {
                const double top = start, bottom = end - 1;
                std::vector<SpeckTallRun>& to = length <= tallestTall ? tall : taller;
                to.push_back({x, start, end - 1, float(top + TurnRoundOff(turn, height, x, top)),
                              float(bottom + TurnRoundOff(turn, height, x, bottom))});
            }
        });
        if (runs.size() > limit)
            return false;
    }
    return true;
}

// std::lround for the rows and columns of a page (|y| < 2^31), inline: the
// search rounds some millions of rows a page, and the library's call was a
// fifth of the page's analysis. y - i is exact, so halves round away from
// zero as lround rounds them.
inline int SpeckRound(double y)
{
    const int i = int(y);
    const double f = y - double(i);
    return i + int(f >= 0.5) - int(f <= -0.5);
}

// The runs' rows along slope t (rows per column, about the middle column),
// shifted down by margin so that every run lands inside.
int SpeckBin(const SpeckRun& r, double t, int middle, int margin)
{
    return SpeckRound(double(r.y) - t * double(r.x - middle)) + margin;
}

#if defined(__x86_64__) && defined(__GNUC__)
// bin[i] = SpeckRound(y[i] - t * dx[i]) four runs at a time, by the same
// operations on the same doubles, where the processor has the 256-bit
// vector instructions (most since 2013; the build may not assume them).
// Returns how many runs it did: all but the last n % 4.
[[gnu::target("avx2")]] std::size_t SpeckRowsFourAtATime(const double* y, const double* dx, std::size_t n, double t,
                                                         int32_t* bin)
{
    const __m256d slope = _mm256_set1_pd(t), half = _mm256_set1_pd(0.5), minusHalf = _mm256_set1_pd(-0.5);
    // The low word of each 64-bit comparison lane, four of them.
    const __m256i lowWords = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d v = _mm256_sub_pd(_mm256_loadu_pd(y + i), _mm256_mul_pd(slope, _mm256_loadu_pd(dx + i)));
        const __m128i whole = _mm256_cvttpd_epi32(v);
        const __m256d f = _mm256_sub_pd(v, _mm256_cvtepi32_pd(whole));
        const __m256i upMask = _mm256_castpd_si256(_mm256_cmp_pd(f, half, _CMP_GE_OQ));
        const __m256i downMask = _mm256_castpd_si256(_mm256_cmp_pd(f, minusHalf, _CMP_LE_OQ));
        const __m128i up = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(upMask, lowWords));
        const __m128i down = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(downMask, lowWords));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bin + i), _mm_add_epi32(_mm_sub_epi32(whole, up), down));
    }
    return i;
}

// The sum of the squares of rows[r] + otherRows[r] (counts, each at least 0
// and below 2^31), eight rows at a time, where the processor has the
// 256-bit vector instructions; both are cleared as they are read. Returns
// how many rows it did: all but the last n % 8.
[[gnu::target("avx2")]] std::size_t SpeckSquaresEightAtATime(int32_t* rows, int32_t* otherRows, std::size_t n,
                                                             int64_t& sum)
{
    __m256i sums = _mm256_setzero_si256();
    const __m256i zero = _mm256_setzero_si256();
    std::size_t r = 0;
    for (; r + 8 <= n; r += 8) {
        __m256i* a = reinterpret_cast<__m256i*>(rows + r);
        __m256i* b = reinterpret_cast<__m256i*>(otherRows + r);
        const __m256i v = _mm256_add_epi32(_mm256_loadu_si256(a), _mm256_loadu_si256(b));
        _mm256_storeu_si256(a, zero);
        _mm256_storeu_si256(b, zero);
        // The even lanes' squares, then the odd lanes' moved down.
        const __m256i odd = _mm256_srli_epi64(v, 32);
        sums = _mm256_add_epi64(sums, _mm256_add_epi64(_mm256_mul_epu32(v, v), _mm256_mul_epu32(odd, odd)));
    }
    alignas(32) int64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums);
    sum += lanes[0] + lanes[1] + lanes[2] + lanes[3];
    return r;
}

const bool kHasAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
#endif

// The count a row profile gives a line at row y: its row and the two beside
// it (a thin line's specks fall on either side of its middle).
int32_t SpeckRowCount(const int32_t* profile, int rows, double y, int band = 1)
{
    const int r = SpeckRound(y);
    int32_t sum = 0;
    for (int q = r - band; q <= r + band; ++q)
        if (q >= 0 && q < rows)
            sum += profile[q];
    return sum;
}

struct SpeckFiveRows {
    int32_t lines[5] = {};
    int32_t spaces[4] = {};
    int32_t LineSum() const { return lines[0] + lines[1] + lines[2] + lines[3] + lines[4]; }
    int32_t SpaceSum() const { return spaces[0] + spaces[1] + spaces[2] + spaces[3]; }
    int32_t MinLine() const { return *std::min_element(std::begin(lines), std::end(lines)); }
    int32_t MaxSpace() const { return *std::max_element(std::begin(spaces), std::end(spaces)); }
    int LinesWithInk() const
    {
        return int(std::count_if(std::begin(lines), std::end(lines), [](int32_t v) { return v > 0; }));
    }
    // Every line darker than every space between them, and the lines two
    // and a half times as dark as the spaces.
    bool LinesStandOut() const { return MinLine() > MaxSpace() && 2 * LineSum() >= 5 * SpaceSum(); }
};

SpeckFiveRows ReadSpeckFiveRows(const int32_t* profile, int rows, double top, double spacing)
{
    SpeckFiveRows f;
    for (int i = 0; i < 5; ++i)
        f.lines[i] = SpeckRowCount(profile, rows, top + i * spacing);
    for (int j = 0; j < 4; ++j)
        f.spaces[j] = SpeckRowCount(profile, rows, top + (j + 0.5) * spacing);
    return f;
}

// What SpeckRowCount gives the profile at each of its rows, counted once
// into counts[0, rows): the candidate search reads every row some hundreds
// of times. The first and last rows have one neighbour on the page.
void SpeckRowCounts(const int32_t* profile, int rows, int32_t* counts)
{
    if (rows <= 1) {
        if (rows == 1)
            counts[0] = profile[0];
        return;
    }
    counts[0] = profile[0] + profile[1];
    for (int q = 1; q + 1 < rows; ++q)
        counts[q] = profile[q - 1] + profile[q] + profile[q + 1];
    counts[rows - 1] = profile[rows - 2] + profile[rows - 1];
}

// The rows ReadSpeckFiveRows reads for five lines a spacing apart from top
// (its lines' rows, then its spaces' middles), for reading many profiles at
// the same rows.
struct SpeckFiveRowsAt {
    int rows[9] = {};
};

SpeckFiveRowsAt SpeckFiveRowsFrom(double top, double spacing)
{
    SpeckFiveRowsAt at;
    for (int i = 0; i < 5; ++i)
        at.rows[i] = SpeckRound(top + i * spacing);
    for (int j = 0; j < 4; ++j)
        at.rows[5 + j] = SpeckRound(top + (j + 0.5) * spacing);
    return at;
}

// ReadSpeckFiveRows of a profile whose SpeckRowCounts are counts, at rows
// inside it.
SpeckFiveRows ReadSpeckCounts(const int32_t* counts, const SpeckFiveRowsAt& at)
{
    SpeckFiveRows f;
    for (int i = 0; i < 5; ++i)
        f.lines[i] = counts[at.rows[i]];
    for (int j = 0; j < 4; ++j)
        f.spaces[j] = counts[at.rows[5 + j]];
    return f;
}

// A stretch of strips along which five rows show lines: its first and last
// strip and how many of its strips show them.
struct SpeckStretch {
    int first = -1, last = -1, most = 0;
};

struct SpeckStaffCandidate {
    double top = 0;
    double spacing = 0;
    int64_t score = 0;
};

#if defined(__x86_64__) && defined(__GNUC__)
// Row i of the five lines and four spaces below top rows top to top + 7
// at spacing sp: its offset where fixed, else each top's row rounded as the
// search rounds it.
[[gnu::target("avx2")]] inline __m256i SpeckEightTopsRow(const int32_t* counts, int top, double sp, int offset,
                                                        bool fixed, int i)
{
    if (fixed)
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(counts + top + offset));
    const double o = i < 5 ? i * sp : (i - 5 + 0.5) * sp;
    int32_t v[8];
    for (int k = 0; k < 8; ++k)
        v[k] = counts[std::size_t(SpeckRound(top + k + o))];
    return _mm256_setr_epi32(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
}

// The staff search's test and score of eight top rows from top, given
// their nine rows (the five lines' counts, then the four spaces'): the same
// whole-number sums and comparisons the search makes row by row (the counts
// are far below the 32-bit limits), each top that stands out and beats its
// best so far kept at spacing sp.
[[gnu::target("avx2"), gnu::always_inline]] inline void KeepEightSpeckTops(const __m256i* r, int top, double sp,
                                                                        std::vector<SpeckStaffCandidate>& best)
{
    const __m256i l0 = r[0], l1 = r[1], l2 = r[2], l3 = r[3], l4 = r[4];
    const __m256i s0 = r[5], s1 = r[6], s2 = r[7], s3 = r[8];
    const __m256i minLine = _mm256_min_epi32(_mm256_min_epi32(_mm256_min_epi32(l0, l1), _mm256_min_epi32(l2, l3)), l4);
    const __m256i maxSpace = _mm256_max_epi32(_mm256_max_epi32(s0, s1), _mm256_max_epi32(s2, s3));
    const __m256i lineSum = _mm256_add_epi32(_mm256_add_epi32(_mm256_add_epi32(l0, l1), _mm256_add_epi32(l2, l3)), l4);
    const __m256i spaceSum = _mm256_add_epi32(_mm256_add_epi32(s0, s1), _mm256_add_epi32(s2, s3));
    // 2 * lineSum >= 5 * spaceSum, as "not 5 * spaceSum > 2 * lineSum".
    const __m256i fiveSpaces = _mm256_add_epi32(_mm256_slli_epi32(spaceSum, 2), spaceSum);
    const __m256i tooFaint = _mm256_cmpgt_epi32(fiveSpaces, _mm256_add_epi32(lineSum, lineSum));
    const __m256i standOut = _mm256_andnot_si256(tooFaint, _mm256_cmpgt_epi32(minLine, maxSpace));
    const int lanes = _mm256_movemask_ps(_mm256_castsi256_ps(standOut));
    if (lanes == 0)
        return;
    alignas(32) int32_t scores[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(scores), _mm256_sub_epi32(lineSum, _mm256_add_epi32(spaceSum, spaceSum)));
    for (int k = 0; k < 8; ++k)
        if ((lanes >> k) & 1 && scores[k] > best[std::size_t(top + k)].score)
            best[std::size_t(top + k)] = {double(top + k), sp, scores[k]};
}

// The staff search's step for eight top rows at a time, from top on while
// the eighth is still searched, where the processor has the 256-bit vector
// instructions. counts: the page's SpeckRowCounts; offsets: the rows of the
// five lines and four spaces below a top row at spacing sp, fixed where no
// rounding tips them. Returns the first top row it did not search.
[[gnu::target("avx2")]] int SearchSpeckTopsEightAtATime(const int32_t* counts, int rows, double sp,
                                                        const int* offsets, const bool* fixed, int top,
                                                        std::vector<SpeckStaffCandidate>& best)
{
    __m256i r[9];
    if (std::all_of(fixed, fixed + 9, [](bool f) { return f; })) {
        // Most spacings: every row a whole number of rows below each top,
        // read straight from the counts at offsets held for the whole page.
        const int o0 = offsets[0], o1 = offsets[1], o2 = offsets[2], o3 = offsets[3], o4 = offsets[4];
        const int o5 = offsets[5], o6 = offsets[6], o7 = offsets[7], o8 = offsets[8];
        for (; top + 7 < rows && top + 7 + 4 * sp + 2 < rows; top += 8) {
            const int32_t* at = counts + top;
            r[0] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + o0));
            r[1] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + o1));
            r[2] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + o2));
            r[3] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + o3));
            r[4] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + o4));
            r[5] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + o5));
            r[6] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + o6));
            r[7] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + o7));
            r[8] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + o8));
            KeepEightSpeckTops(r, top, sp, best);
        }
        return top;
    }
    for (; top + 7 < rows && top + 7 + 4 * sp + 2 < rows; top += 8) {
        for (int i = 0; i < 9; ++i)
            r[i] = SpeckEightTopsRow(counts, top, sp, offsets[i], fixed[i], i);
        KeepEightSpeckTops(r, top, sp, best);
    }
    return top;
}
#endif

// A staff whose specks thinned out over part of its width: its music goes
// on beyond them, strokes down across its lines (stems, barlines, a clef,
// the signs of its key; a letter of a part name or of the words under it
// crosses less), where a short last line of music or an indented first one
// leaves paper. Such a staff takes the ends the page's whole staves (nine
// tenths of the widest or more) share on the side where its music goes on:
// its notes beyond the stretch its specks showed are then read on it.
// tall: the page's tall column runs, by column.
void StretchWhereTheirMusicGoesOn(std::vector<SpeckledStaff>& staves, const std::vector<SpeckTallRun>& tall)
{
    int widest = 0;
    for (const SpeckledStaff& staff : staves)
        widest = std::max(widest, staff.right - staff.left);
    auto whole = [&](const SpeckledStaff& staff) { return 10 * (staff.right - staff.left) >= 9 * widest; };
    std::vector<int> lefts, rights;
    for (const SpeckledStaff& staff : staves)
        if (whole(staff)) {
            lefts.push_back(staff.left);
            rights.push_back(staff.right);
        }
    if (lefts.empty())
        return;
    std::nth_element(lefts.begin(), lefts.begin() + std::ptrdiff_t(lefts.size() / 2), lefts.end());
    std::nth_element(rights.begin(), rights.begin() + std::ptrdiff_t(rights.size() / 2), rights.end());
    const int left = lefts[lefts.size() / 2], right = rights[rights.size() / 2];
    // The strokes between columns x0 and x1 that cross two spaces of the
    // staff's lines, a space apart or more.
    auto strokes = [&](const SpeckledStaff& staff, int x0, int x1) {
        const double sp = (staff.lineY[4] - staff.lineY[0]) / 4;
        int n = 0;
        auto it = std::lower_bound(tall.begin(), tall.end(), x0,
                                   [](const SpeckTallRun& r, int x) { return r.x < x; });
        for (double lastX = -1e9; it != tall.end() && it->x <= x1; ++it) {
            const double crossed =
                std::min<double>(it->bottom, staff.Y(4, it->x)) - std::max<double>(it->top, staff.Y(0, it->x));
            if (crossed >= 2 * sp && it->x > lastX + sp) {
                ++n;
                lastX = it->x;
            }
        }
        return n;
    };
    for (SpeckledStaff& staff : staves) {
        if (whole(staff))
            continue;
        const double sp = (staff.lineY[4] - staff.lineY[0]) / 4;
        // A stroke every twenty spaces on the mean, three at the least.
        auto goesOn = [&](int x0, int x1) {
            return x1 - x0 > 2 * sp && strokes(staff, x0, x1) >= std::max(3.0, (x1 - x0) / (20 * sp));
        };
        const int from = staff.left, to = staff.right;
        if (goesOn(left, int(from - sp)))
            staff.left = std::min(from, left);
        if (goesOn(int(to + sp), right))
            staff.right = std::max(to, right);
    }
}

// A staff whose specks thinned out short of a barline that joins it to the
// staff beside it, where that staff reaches on (a grand staff's opening
// line, its closing barline): the two are one system's staves and end
// together, though the stretch holds too few strokes for the page's ends to
// be taken (a line's clef and key before its first notes, a short last
// line). The stroke runs down through both staves' lines, in one column or
// in neighbouring ones where a turn stepped it sideways, with no gap over a
// quarter of a space (a stem ends at its head, a row of text's letters are
// short). The staff takes the barline's column, and the other staff's end
// where the barline stands within it.
// strokes: the page's column runs from a barline's length up, by column.
void EndWhereTheirSystemEnds(const CRunImage& image, std::vector<SpeckledStaff>& staves,
                             const std::vector<SpeckTallRun>& strokes)
{
    // Whether ink runs down column x or one beside it from row y0 to row
    // y1 with no gap over the given rows.
    std::vector<std::pair<int, int>> spans;
    auto inkDown = [&](int x, double y0, double y1, double gap) {
        spans.clear();
        for (int c = std::max(0, x - 1); c <= std::min(image.Width() - 1, x + 1); ++c)
            EachSpeckColumnRun(image, c, [&](int start, int end) {
                if (end > y0 && start < y1)
                    spans.emplace_back(start, end);
            });
        std::sort(spans.begin(), spans.end());
        if (spans.empty() || spans.front().first > y0 + gap)
            return false;
        double reach = y0;
        for (const auto& [start, end] : spans) {
            if (start > reach + gap)
                break;
            reach = std::max<double>(reach, end);
        }
        return reach >= y1;
    };
    const std::vector<SpeckledStaff> found = staves;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const SpeckledStaff& staff = found[i];
        const double sp = (staff.lineY[4] - staff.lineY[0]) / 4;
        for (const std::size_t j : {i - 1, i + 1}) {
            if (j >= found.size())
                continue;
            const SpeckledStaff& beside = found[j];
            const SpeckledStaff& upper = j < i ? beside : staff;
            const SpeckledStaff& lower = j < i ? staff : beside;
            // The strokes beyond the staff's ends, within the other's.
            for (const auto& [x0, x1] : {std::pair{beside.left - 2 * sp, staff.left - 2 * sp},
                                         std::pair{staff.right + 2 * sp, beside.right + 2 * sp}}) {
                auto it = std::lower_bound(strokes.begin(), strokes.end(), x0,
                                           [](const SpeckTallRun& r, double x) { return r.x < x; });
                for (; it != strokes.end() && it->x <= x1; ++it) {
                    if (it->top > staff.Y(0, it->x) + sp / 2 || it->bottom < staff.Y(4, it->x) - sp / 2 ||
                        !inkDown(it->x, upper.Y(0, it->x) + sp / 2, lower.Y(4, it->x) - sp / 2, sp / 4))
                        continue;
                    const bool within = it->x >= beside.left - sp && it->x <= beside.right + sp;
                    if (it->x < staff.left)
                        staves[i].left = std::min(staves[i].left, within ? std::min(beside.left, it->x) : it->x);
                    else
                        staves[i].right = std::max(staves[i].right, within ? std::max(beside.right, it->x) : it->x);
                }
            }
        }
    }
}

// Counts each of the rows from rows to end, alternately into counts and
// otherCounts: runs of neighbouring columns fall on the same rows a few
// runs apart, and two halves keep a count from waiting on the store of the
// one before.
void CountSpeckRows(const int32_t* rows, const int32_t* end, int32_t* counts, int32_t* otherCounts)
{
    for (; end - rows >= 4; rows += 4) {
        ++counts[rows[0]];
        ++otherCounts[rows[1]];
        ++counts[rows[2]];
        ++otherCounts[rows[3]];
    }
    for (; rows < end; ++rows)
        ++counts[*rows];
}

} // namespace

SpeckRowSharpness::SpeckRowSharpness(const std::vector<SpeckRun>& runs, int width, int height, double maxSlope)
    : middle_(width / 2), margin_(int(maxSlope * width) + 2)
{
    rows_.assign(static_cast<std::size_t>(height + 2 * margin_), 0);
    otherRows_.assign(rows_.size(), 0);
    // On a page read as it was scanned, every run's middle is a whole or a
    // half row: the runs of a column then land on their rows moved by one
    // of two shifts a slope, and are counted column by column below. On a
    // turned page the turn's round-off moved each run by its own part of a
    // row, and each is rounded as it is.
    const bool halves = width > 0 && std::all_of(runs.begin(), runs.end(), [&](const SpeckRun& r) {
        const double twice = 2.0 * double(r.y);
        return r.x >= 0 && r.x < width && std::abs(twice) < 1e6 && twice == std::floor(twice);
    });
    if (halves) {
        for (int h = 0; h < 2; ++h)
            columnStarts_[h].assign(static_cast<std::size_t>(width) + 1, 0);
        auto halfOf = [](const SpeckRun& r) { return int(2.0 * double(r.y) - 2.0 * std::floor(double(r.y))); };
        for (const SpeckRun& r : runs)
            ++columnStarts_[halfOf(r)][std::size_t(r.x) + 1];
        std::vector<int32_t> next[2];
        for (int h = 0; h < 2; ++h) {
            std::vector<int32_t>& starts = columnStarts_[h];
            for (std::size_t x = 1; x < starts.size(); ++x)
                starts[x] += starts[x - 1];
            wholeRows_[h].resize(std::size_t(starts.back()));
            next[h].assign(starts.begin(), starts.end() - 1);
        }
        for (const SpeckRun& r : runs) {
            const int h = halfOf(r);
            wholeRows_[h][std::size_t(next[h][std::size_t(r.x)]++)] = int32_t(std::floor(double(r.y)));
        }
        return;
    }
    // Each slope bins every run (some two hundred slopes of some twenty
    // thousand runs on a speckled page): the rows are worked out for all
    // runs in one pass, two runs an instruction where the processor has the
    // vector instructions every 64-bit x86 has, and counted in a second.
    // The vector rounding is SpeckRound's step by step (the same
    // subtraction, truncation and comparisons of the same doubles), so every
    // run lands on the row it did.
    const std::size_t n = runs.size();
    ys_.resize(n);
    fromMiddle_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        ys_[i] = double(runs[i].y);
        fromMiddle_[i] = double(runs[i].x - middle_);
    }
    bins_.resize(n);
}

void SpeckRowSharpness::CountRowsByColumns(double t, int32_t* counts, int32_t* otherCounts) const
{
    const int width = int(columnStarts_[0].size()) - 1;
    for (int h = 0; h < 2; ++h) {
        const int32_t* starts = columnStarts_[h].data();
        const int32_t* whole = wholeRows_[h].data();
        if (wholeRows_[h].empty())
            continue;
        // A run whole + h / 2 rows down in column x lies on the row whole +
        // h / 2 - t * (x - middle) rounds to: whole moved by the shift
        // h / 2 - t * (x - middle) rounds to. That holds where the shift's
        // fraction lies more than a hair from a half (the subtraction's
        // rounding is far below it); such a column's runs are rounded one by
        // one. The shift falls (or rises) with the column, so the columns
        // between two that share it share it too: each stretch of one shift
        // is found from its predicted end, and its runs are counted in one
        // pass.
        const double half = 0.5 * h;
        auto shiftAt = [&](int x, int& shift) {
            const double d = half - t * double(x - middle_);
            const double below = std::floor(d);
            const double fraction = d - below;
            if (std::abs(fraction - 0.5) < 1e-9)
                return false;
            shift = int(below) + int(fraction > 0.5);
            return true;
        };
        for (int x = 0; x < width;) {
            if (starts[x] == starts[x + 1]) {
                ++x;
                continue;
            }
            int shift = 0;
            if (!shiftAt(x, shift)) {
                const double p = t * double(x - middle_);
                for (int32_t i = starts[x]; i < starts[x + 1]; ++i)
                    ++counts[SpeckRound((double(whole[i]) + half) - p)];
                ++x;
                continue;
            }
            // The last column before the shift reaches the next half row.
            int last = width - 1;
            if (t != 0) {
                const double edge = t > 0 ? shift - 0.5 : shift + 0.5;
                const double at = middle_ + (half - edge) / t;
                if (at < double(width))
                    last = std::max(x, int(std::ceil(at)) - 1);
            }
            int s = 0;
            while (last > x && !(shiftAt(last, s) && s == shift))
                --last;
            while (last + 1 < width && shiftAt(last + 1, s) && s == shift)
                ++last;
            CountSpeckRows(whole + starts[x], whole + starts[last + 1], counts + shift, otherCounts + shift);
            x = last + 1;
        }
    }
}

int64_t SpeckRowSharpness::operator()(double t)
{
    int32_t* counts = rows_.data() + margin_;
    int32_t* otherCounts = otherRows_.data() + margin_;
    if (!columnStarts_[0].empty()) {
        CountRowsByColumns(t, counts, otherCounts);
    } else {
        const std::size_t n = ys_.size();
        const double* y = ys_.data();
        const double* dx = fromMiddle_.data();
        int32_t* bin = bins_.data();
        std::size_t i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
        if (kHasAvx2)
            i = SpeckRowsFourAtATime(y, dx, n, t, bin);
#endif
#if defined(__SSE2__)
        const __m128d slope = _mm_set1_pd(t), half = _mm_set1_pd(0.5), minusHalf = _mm_set1_pd(-0.5);
        for (; i + 2 <= n; i += 2) {
            const __m128d v = _mm_sub_pd(_mm_loadu_pd(y + i), _mm_mul_pd(slope, _mm_loadu_pd(dx + i)));
            const __m128i whole = _mm_cvttpd_epi32(v);
            const __m128d f = _mm_sub_pd(v, _mm_cvtepi32_pd(whole));
            // The comparisons' all-ones lanes are -1: up where f >= 0.5,
            // down where f <= -0.5, each lane's low word taken.
            const __m128i up = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpge_pd(f, half)), _MM_SHUFFLE(3, 3, 2, 0));
            const __m128i down =
                _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmple_pd(f, minusHalf)), _MM_SHUFFLE(3, 3, 2, 0));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(bin + i), _mm_add_epi32(_mm_sub_epi32(whole, up), down));
        }
#endif
        for (; i < n; ++i)
            bin[i] = SpeckRound(y[i] - t * dx[i]);
        CountSpeckRows(bin, bin + n, counts, otherCounts);
    }
    // Both halves are clear for the next slope: the sum clears them as it
    // reads them.
    int64_t sum = 0;
    std::size_t r = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (kHasAvx2)
        r = SpeckSquaresEightAtATime(rows_.data(), otherRows_.data(), rows_.size(), sum);
#endif
    for (; r < rows_.size(); ++r) {
        const int64_t v = rows_[r] + otherRows_[r];
        sum += v * v;
        rows_[r] = otherRows_[r] = 0;
    }
    return sum;
}

double SharpestSpeckSlope(const std::vector<SpeckRun>& runs, int width, int height, double maxSlope)
{
    SpeckRowSharpness sharpness(runs, width, height, maxSlope);
    // A step drifts a row over the page's width; the best is refined in
    // eighths of that.
    const double step = 1.0 / std::max(1, width);
    std::vector<double> slopes;
    for (double t = -maxSlope; t <= maxSlope; t += step)
        slopes.push_back(t);
    // The sharpness falls off on either side of the lines' slope over a
    // few steps (their specks spread over a row more with each), so the
    // peak lies within two steps of the sharpest of every third step: only
    // those are read besides (some 70 slopes of 190 bin every run, a turned
    // page's 35,000 a slope).
    constexpr std::size_t kEvery = 3;
    std::vector<int64_t> at(slopes.size(), -1);
    auto read = [&](std::size_t i) {
        if (at[i] < 0)
            at[i] = sharpness(slopes[i]);
        return at[i];
    };
    const int64_t level = sharpness(0);
    std::size_t sharpest = 0;
    for (std::size_t i = 0; i < slopes.size(); i += kEvery)
        if (read(i) > at[sharpest])
            sharpest = i;
    if (!slopes.empty() && read(slopes.size() - 1) > at[sharpest])
        sharpest = slopes.size() - 1;
    for (std::size_t i = sharpest >= kEvery - 1 ? sharpest - (kEvery - 1) : 0;
         i <= sharpest + kEvery - 1 && i < slopes.size(); ++i)
        read(i);
    // The first sharpest slope read, as the steps go (level first).
    double best = 0;
    int64_t bestSharpness = level;
    for (std::size_t i = 0; i < slopes.size(); ++i)
        if (at[i] > bestSharpness) {
            bestSharpness = at[i];
            best = slopes[i];
        }
    const double coarse = best;
    for (double t = coarse - step; t <= coarse + step; t += step / 8) {
        const int64_t s = sharpness(t);
        if (s > bestSharpness) {
            bestSharpness = s;
            best = t;
        }
    }
    return best;
}

std::vector<SpeckledStaff> FindSpeckledStaves(const CRunImage& image, int dpi, const ShearTurn* turn,
                                              double knownSpacing)
{
    const int width = image.Width();
    const int height = image.Height();
    if (width < 64 || height < 64 || dpi < 50)
        return {};
    // A thin line's runs on a scan are a pixel or two tall, three at most
    // at 300 dpi: stems, heads, beams and most of the letters are taller.
    const int longest = std::max(2, dpi / 150);
    // Staff spaces are searched from a thirty-sixth of an inch to a ninth.
    const double minSpacing = std::max(5.0, dpi / 36.0);
    const double maxSpacing = dpi / 9.0;
    std::vector<SpeckRun> runs;
    std::vector<SpeckTallRun> tall, taller;
    if (!SpeckColumnRuns(image, longest, int(3.5 * minSpacing), int(std::ceil(4.5 * maxSpacing)), turn, runs, tall,
                         taller) ||
        runs.empty())
        return {};
    // Scans lie within two degrees of level.
    const double maxSlope = 0.035;
    const double t = SharpestSpeckSlope(runs, width, height, maxSlope);
    const int middle = width / 2;
    const int margin = int(maxSlope * width) + 2;
    const int rows = height + 2 * margin;
    const int stripWidth = std::max(16, dpi / 3);
    const int strips = (width + stripWidth - 1) / stripWidth;
    std::vector<int32_t> stripRows(std::size_t(strips) * std::size_t(rows));
    for (const SpeckRun& r : runs)
        ++stripRows[std::size_t(r.x / stripWidth) * std::size_t(rows) + std::size_t(SpeckBin(r, t, middle, margin))];
    auto strip = [&](int k) { return stripRows.data() + std::size_t(k) * std::size_t(rows); };
    // Each strip's count at a row is capped: a line's specks are sparse but
    // reach along the whole staff, where a beam's edges, a line of text or a
    // stack of ledger lines crowd a few strips.
    const int32_t cap = std::max(2, stripWidth / 20);
    // Rows from..to - 1 only, where a caller reads no other (the rest stay
    // 0).
    auto cappedRows = [&](int first, int last, int from = 0, int to = -1) {
        std::vector<int32_t> capped(static_cast<std::size_t>(rows));
        from = std::max(from, 0);
        to = to < 0 ? rows : std::min(to, rows);
        for (int k = first; k <= last; ++k)
            for (int q = from; q < to; ++q)
                capped[std::size_t(q)] += std::min(cap, strip(k)[q]);
        return capped;
    };
    const std::vector<int32_t> page = cappedRows(0, strips - 1);
    // The specks a row of one strip holds on the mean: what a line's three
    // rows gather by chance from the page's noise and its other ink.
    int64_t pageSpecks = 0;
    for (const int32_t v : page)
        pageSpecks += v;
    const double chance = double(pageSpecks) / (double(strips) * double(rows));

    // Every five rows a space apart whose lines stand out over the page's
    // width, the best spacing for each top row, best first.
    std::vector<int32_t> pageCounts(static_cast<std::size_t>(rows));
    SpeckRowCounts(page.data(), rows, pageCounts.data());
    std::vector<int32_t> stripCounts(stripRows.size());
    for (int k = 0; k < strips; ++k)
        SpeckRowCounts(strip(k), rows, stripCounts.data() + std::size_t(k) * std::size_t(rows));
    auto search = [&](double minSpacing, double maxSpacing) {
        // Spacing by spacing, each top row keeping the first spacing that
        // scores best. A spacing's nine rows lie a whole number of rows below
        // every top row, unless one of them falls within a hair of a half
        // row, where the sum's rounding may tip it: those read as rounded.
        std::vector<SpeckStaffCandidate> best(static_cast<std::size_t>(rows));
        for (double sp = minSpacing; sp <= maxSpacing; sp += 0.25) {
            int offsets[9];
            bool fixed[9];
            bool whole = true;
            for (int i = 0; i < 9; ++i) {
                const double o = i < 5 ? i * sp : (i - 5 + 0.5) * sp;
                offsets[i] = SpeckRound(o);
                fixed[i] = std::abs(o - std::floor(o) - 0.5) > 1e-6;
                whole = whole && fixed[i];
            }
            int top = 1;
#if defined(__x86_64__) && defined(__GNUC__)
            if (kHasAvx2)
                top = SearchSpeckTopsEightAtATime(pageCounts.data(), rows, sp, offsets, fixed, top, best);
#endif
#if defined(__SSE2__)
            // Four top rows at a time while the fourth is still searched, by
            // the same whole-number sums and comparisons the loop below makes
            // row by row (the counts are far below the 32-bit limits); the
            // few rows whose lines stand out out-score their best one by one.
            // A row within a hair of a half row below the top is rounded for
            // each top as the loop below rounds it.
            {
                alignas(16) int32_t scores[4];
                for (; top + 3 < rows && top + 3 + 4 * sp + 2 < rows; top += 4) {
                    const int32_t* at = pageCounts.data() + top;
                    auto row = [&](int i) {
                        if (fixed[i])
                            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + offsets[i]));
                        const double o = i < 5 ? i * sp : (i - 5 + 0.5) * sp;
                        int32_t v[4];
                        for (int k = 0; k < 4; ++k)
                            v[k] = pageCounts[std::size_t(SpeckRound(top + k + o))];
                        return _mm_setr_epi32(v[0], v[1], v[2], v[3]);
                    };
                    auto lower = [](__m128i a, __m128i b) {
                        const __m128i less = _mm_cmplt_epi32(a, b);
                        return _mm_or_si128(_mm_and_si128(less, a), _mm_andnot_si128(less, b));
                    };
                    auto higher = [](__m128i a, __m128i b) {
                        const __m128i more = _mm_cmpgt_epi32(a, b);
                        return _mm_or_si128(_mm_and_si128(more, a), _mm_andnot_si128(more, b));
                    };
                    const __m128i l0 = row(0), l1 = row(1), l2 = row(2), l3 = row(3), l4 = row(4);
                    const __m128i s0 = row(5), s1 = row(6), s2 = row(7), s3 = row(8);
                    const __m128i minLine = lower(lower(lower(l0, l1), lower(l2, l3)), l4);
                    const __m128i maxSpace = higher(higher(s0, s1), higher(s2, s3));
                    const __m128i lineSum =
                        _mm_add_epi32(_mm_add_epi32(_mm_add_epi32(l0, l1), _mm_add_epi32(l2, l3)), l4);
                    const __m128i spaceSum = _mm_add_epi32(_mm_add_epi32(s0, s1), _mm_add_epi32(s2, s3));
                    // 2 * lineSum >= 5 * spaceSum, as "not 5 * spaceSum > 2 * lineSum".
                    const __m128i fiveSpaces = _mm_add_epi32(_mm_slli_epi32(spaceSum, 2), spaceSum);
                    const __m128i tooFaint = _mm_cmpgt_epi32(fiveSpaces, _mm_add_epi32(lineSum, lineSum));
                    const __m128i standOut = _mm_andnot_si128(tooFaint, _mm_cmpgt_epi32(minLine, maxSpace));
                    const int lanes = _mm_movemask_ps(_mm_castsi128_ps(standOut));
                    if (lanes == 0)
                        continue;
                    _mm_store_si128(reinterpret_cast<__m128i*>(scores),
                                    _mm_sub_epi32(lineSum, _mm_add_epi32(spaceSum, spaceSum)));
                    for (int k = 0; k < 4; ++k)
                        if ((lanes >> k) & 1 && scores[k] > best[std::size_t(top + k)].score)
                            best[std::size_t(top + k)] = {double(top + k), sp, scores[k]};
                }
            }
#endif
            for (; top < rows && top + 4 * sp + 2 < rows; ++top) {
                SpeckFiveRows f;
                if (whole) {
                    const int32_t* at = pageCounts.data() + top;
                    for (int i = 0; i < 5; ++i)
                        f.lines[i] = at[offsets[i]];
                    for (int j = 0; j < 4; ++j)
                        f.spaces[j] = at[offsets[5 + j]];
                } else {
                    f = ReadSpeckCounts(pageCounts.data(), SpeckFiveRowsFrom(top, sp));
                }
                if (!f.LinesStandOut())
                    continue;
                const int64_t score = int64_t(f.LineSum()) - 2 * int64_t(f.SpaceSum());
                if (score > best[std::size_t(top)].score)
                    best[std::size_t(top)] = {double(top), sp, score};
            }
        }
        std::vector<SpeckStaffCandidate> candidates;
        for (const SpeckStaffCandidate& c : best)
            if (c.score > 0)
                candidates.push_back(c);
        std::sort(candidates.begin(), candidates.end(),
                  [](const SpeckStaffCandidate& a, const SpeckStaffCandidate& b) { return a.score > b.score; });
        return candidates;
    };

    // The barlines from x0 to x1 that run from the row of top to four spaces
    // below it, each end within a quarter of a space: tall runs a space or
    // more apart, from a staff's top line to its bottom one, with no head at
    // either end (a stem from a head on a line may be four spaces long).
    auto barlinesOn = [&](double top, double sp, int x0, int x1) {
        const double tol = std::max(2.0, sp / 4);
        int n = 0;
        auto it = std::lower_bound(tall.begin(), tall.end(), x0,
                                   [](const SpeckTallRun& r, int x) { return r.x < x; });
        for (double lastX = -1e9; it != tall.end() && it->x <= x1; ++it) {
            const double shift = margin - t * double(it->x - middle);
            if (std::abs(it->top + shift - top) <= tol && std::abs(it->bottom + shift - (top + 4 * sp)) <= tol &&
                !SpeckRunEndsAtHead(image, *it, sp)) {
                if (it->x > lastX + sp)
                    ++n;
                lastX = it->x;
            }
        }
        return n;
    };

    // The longest stretch of strips whose counts at the five rows a spacing
    // apart from top show lines, a single strip without passed.
    auto longestStretch = [&](double top, double sp) {
        std::vector<char> on(static_cast<std::size_t>(strips));
        const SpeckFiveRowsAt at = SpeckFiveRowsFrom(top, sp);
        for (int k = 0; k < strips; ++k) {
            const SpeckFiveRows f = ReadSpeckCounts(stripCounts.data() + std::size_t(k) * std::size_t(rows), at);
            on[std::size_t(k)] = f.LinesWithInk() >= 3 && f.LineSum() >= 2 * f.SpaceSum() + 3;
        }
        SpeckStretch best;
        for (int k = 0; k < strips;) {
            if (!on[std::size_t(k)]) {
                ++k;
                continue;
            }
            int end = k, count = 1, j = k + 1;
            while (j < strips) {
                if (on[std::size_t(j)]) {
                    end = j;
                    ++count;
                    ++j;
                } else if (j + 1 < strips && on[std::size_t(j + 1)]) {
                    ++j;
                } else {
                    break;
                }
            }
            if (count > best.most)
                best = {k, end, count};
            k = end + 1;
        }
        return best;
    };

    // The candidates, best first, that hold a staff: over a stretch of
    // strips most of which show its lines, at least twelve spaces long, its
    // lines still stand out. A candidate a space off a staff's rows (a row
    // of other ink beside its outer line) moves onto them. A staff taken
    // depends only on those taken before it, so the search stops once it
    // holds the staves wanted.
    auto accept = [&](const std::vector<SpeckStaffCandidate>& candidates, std::size_t wanted = SIZE_MAX) {
        struct Band {
            double top, bottom;
        };
        std::vector<Band> taken;
        std::vector<std::pair<SpeckledStaff, double>> found;
        const std::size_t tries = std::min<std::size_t>(candidates.size(), 4000);
        for (std::size_t c = 0; c < tries && found.size() < wanted; ++c) {
            const SpeckStaffCandidate& cand = candidates[c];
            double sp = cand.spacing;
            auto overlapsAt = [&](double top, double spacing) {
                return std::any_of(taken.begin(), taken.end(), [&](const Band& b) {
                    return top - spacing / 2 < b.bottom && b.top < top + 4.5 * spacing;
                });
            };
            auto overlaps = [&](double top) { return overlapsAt(top, sp); };
            if (overlaps(cand.top))
                continue;
            SpeckStretch along = longestStretch(cand.top, sp);
            if (along.most < 2 || double(along.last - along.first + 1) * stripWidth < 12 * sp)
                continue;
            // A row of other ink a space beyond a faint outer line can stand
            // in for it where that row is inked, at a spacing the search
            // squeezed or stretched to reach it: such five rows show lines
            // only there. The staff's own rows lie a space over, at a row and
            // a spacing within a few of the search's steps, and show lines
            // along much more of the page (a staff's lines run its whole
            // width), where the outer line they gain reaches along more of it
            // than the row they give up.
            double candTop = cand.top;
            if (along.most + 3 <= strips) {
                const double was = sp;
                SpeckStretch longest = along;
                for (const int side : {-1, 1})
                    for (const int row : {-1, 0, 1})
                        for (const double step : {-0.75, -0.5, -0.25, 0.0, 0.25, 0.5, 0.75}) {
                            const double shifted = cand.top + side * was + row, spacing = was + step;
                            const SpeckStretch moved = longestStretch(shifted, spacing);
                            if (moved.most < along.most + 3 || moved.most <= longest.most)
                                continue;
                            const double gainedRow = side > 0 ? shifted + 4 * spacing : shifted;
                            const double givenUpRow = side > 0 ? cand.top : cand.top + 4 * was;
                            int gained = 0, givenUp = 0;
                            for (int k = moved.first; k <= moved.last; ++k) {
                                gained += SpeckRowCount(strip(k), rows, gainedRow) > 0;
                                givenUp += SpeckRowCount(strip(k), rows, givenUpRow) > 0;
                            }
                            if (gained <= givenUp || overlapsAt(shifted, spacing))
                                continue;
                            const std::vector<int32_t> there =
                                cappedRows(moved.first, moved.last, int(std::floor(shifted)) - 2,
                                           int(std::ceil(shifted + 4 * spacing)) + 3);
                            if (ReadSpeckFiveRows(there.data(), rows, shifted, spacing).LinesStandOut()) {
                                longest = moved;
                                candTop = shifted;
                                sp = spacing;
                            }
                        }
                along = longest;
            }
            const int first = along.first, last = along.last;
            // The stretch's rows are read below at the candidate's five
            // rows moved by three spaces at the most, and a row beside
            // each: its counts are summed there alone (a page has some
            // thousands of rows, a candidate hundreds).
            const std::vector<int32_t> stretch =
                cappedRows(first, last, int(std::floor(candTop - 3 * sp)) - 4, int(std::ceil(candTop + 7 * sp)) + 5);
            // Of the rows a space above the top line and below the bottom
            // one, the staff takes the one whose specks reach along more of
            // its strips (a line runs along the staff; a row of notes' or
            // text's ink beside it comes and goes). Where the two reach
            // along as many, the one with more specks is the line: on a
            // short staff of sparse specks a row of ledger lines can reach
            // as far as the faint top line, and which of them reached a
            // strip further turned on a speck as the page's turn moved by a
            // hundredth of a degree. Each row's specks are read at its
            // darkest row within a row of where the spacing puts it (a
            // spacing a quarter of a row off moves a row a space away by a
            // quarter, and rounding then takes it off the line's peak).
            auto reach = [&](double y) {
                int n = 0;
                for (int k = first; k <= last; ++k)
                    n += SpeckRowCount(strip(k), rows, y) > 0;
                return n;
            };
            auto specks = [&](double y) {
                int32_t most = 0;
                for (const int d : {-1, 0, 1})
                    most = std::max(most, SpeckRowCount(stretch.data(), rows, y + d));
                return most;
            };
            double top = candTop;
            const double aboveRow = candTop - sp, belowRow = candTop + 5 * sp, bottomRow = candTop + 4 * sp;
            const int above = reach(aboveRow), below = reach(belowRow);
            const int topReach = reach(candTop), bottomReach = reach(bottomRow);
            for (const auto& [shifted, gained, lost, gainedRow, lostRow] :
                 {std::tuple{candTop - sp, above, bottomReach, aboveRow, bottomRow},
                  std::tuple{candTop + sp, below, topReach, belowRow, candTop}}) {
                const bool line = gained > lost || (gained == lost && specks(gainedRow) > specks(lostRow));
                if (line && top == candTop && ReadSpeckFiveRows(stretch.data(), rows, shifted, sp).LinesStandOut() &&
                    !overlaps(shifted))
                    top = shifted;
            }
            // The barlines under the stretch settle where they end one or two
            // spaces off the candidate's rows: a row of ledger lines (one at
            // every note under the staff) and a row of text beside it can
            // outweigh the staff's outer lines.
            {
                const int x0 = first * stripWidth, x1 = std::min(width, (last + 1) * stripWidth) - 1;
                int votes = barlinesOn(top, sp, x0, x1);
                double settled = top;
                for (const int s : {-2, -1, 1, 2}) {
                    const double shifted = top + s * sp;
                    const int v = barlinesOn(shifted, sp, x0, x1);
                    if (v > votes && v >= 2 && !overlaps(shifted) &&
                        ReadSpeckFiveRows(stretch.data(), rows, shifted, sp).LinesStandOut()) {
                        votes = v;
                        settled = shifted;
                    }
                }
                top = settled;
            }
            const SpeckFiveRows f = ReadSpeckFiveRows(stretch.data(), rows, top, sp);
            // Every line a speck a strip at the least, twice what its rows
            // would gather by chance, and six specks: fewer fall on five rows
            // a space apart by chance somewhere among the page's thousands
            // of rows and spacings tried.
            const int stretchStrips = last - first + 1;
            if (!f.LinesStandOut() || f.MinLine() < std::max({double(stretchStrips), 6 * chance * stretchStrips, 6.0}) ||
                top < 1 || top + 4 * sp + 2 >= rows)
                continue;
            SpeckledStaff staff;
            staff.slope = t;
            for (int i = 0; i < 5; ++i) {
                // The line's middle: the mean row of its three rows' specks.
                const int r = int(std::lround(top + i * sp));
                int64_t sum = 0, weight = 0;
                for (int q = r - 1; q <= r + 1; ++q) {
                    sum += int64_t(q) * stretch[std::size_t(q)];
                    weight += stretch[std::size_t(q)];
                }
                const double y = weight > 0 ? double(sum) / double(weight) : double(r);
                staff.lineY[i] = y - margin - t * middle;
            }
            // The ends: the outermost specks on the lines in the end strips
            // (the runs are in column order, so only theirs are read).
            staff.left = std::min(width - 1, (last + 1) * stripWidth);
            staff.right = first * stripWidth;
            for (const int k : {first, last}) {
                if (k == last && last == first)
                    break;
                auto r = std::lower_bound(runs.begin(), runs.end(), k * stripWidth,
                                          [](const SpeckRun& run, int x) { return run.x < x; });
                for (; r != runs.end() && r->x < (k + 1) * stripWidth; ++r) {
                    const double y = double(r->y) - t * r->x;
                    const bool onLine = std::any_of(std::begin(staff.lineY), std::end(staff.lineY),
                                                    [&](double ly) { return std::abs(y - ly) <= 1.5; });
                    if (!onLine)
                        continue;
                    if (k == first)
                        staff.left = std::min(staff.left, int(r->x));
                    if (k == last)
                        staff.right = std::max(staff.right, int(r->x));
                }
            }
            if (staff.right - staff.left < 12 * sp)
                continue;
            // Ledger lines a space or two beyond a staff found before, under
            // a stretch of its notes, are on its grid too: no staff.
            const bool ledgers = std::any_of(found.begin(), found.end(), [&](const auto& other) {
                const SpeckledStaff& o = other.first;
                const double gapBelow = staff.lineY[0] - o.lineY[4], gapAbove = o.lineY[0] - staff.lineY[4];
                const bool beside = (gapBelow > 0 && gapBelow <= 3.5 * sp) || (gapAbove > 0 && gapAbove <= 3.5 * sp);
                return beside && staff.left >= o.left - sp && staff.right <= o.right + sp &&
                       2 * (staff.right - staff.left) < o.right - o.left;
            });
            if (ledgers)
                continue;
            taken.push_back({top - sp / 2, top + 4.5 * sp});
            found.emplace_back(staff, sp);
        }
        return found;
    };

    // The page's staves share the spacing of the one that shows best, and
    // the search is run again within a sixteenth of it, where no other
    // pattern of rows can outscore them. A best spacing under a
    // twenty-fifth of an inch (the smallest staves engraved space theirs a
    // twenty-fourth) is the rows of half a staff's lines and its spaces.
    // A page whose staves were found gives the spacing.
    double spacing = knownSpacing;
    if (spacing <= 0) {
        const auto first = accept(search(minSpacing, maxSpacing), 1);
        if (first.empty())
            return {};
        spacing = first.front().second;
    }
    if (spacing < dpi / 25.0)
        return {};
    std::vector<SpeckledStaff> staves;
    for (const auto& [staff, sp] : accept(search(spacing * 15 / 16, spacing * 17 / 16)))
        staves.push_back(staff);
    std::sort(staves.begin(), staves.end(),
              [](const SpeckledStaff& a, const SpeckledStaff& b) { return a.lineY[0] < b.lineY[0]; });
    StretchWhereTheirMusicGoesOn(staves, tall);
    // A barline may be longer than a staff's tall runs (through two
    // staves) or, on a turned page, stepped into pieces of them.
    std::vector<SpeckTallRun> strokes;
    std::merge(tall.begin(), tall.end(), taller.begin(), taller.end(), std::back_inserter(strokes),
               [](const SpeckTallRun& a, const SpeckTallRun& b) { return a.x < b.x; });
    EndWhereTheirSystemEnds(image, staves, strokes);
    return staves;
}

double StaffLineInkShare(const CRunImage& image, const StaffEntry& entry)
{
    const int height = image.Height();
    int64_t columns = 0, inked = 0;
    for (int x = std::max(0, entry.left); x <= std::min(image.Width() - 1, entry.right); x += 8) {
        const int16_t* rec = image.ColumnRecord(x);
        if (rec == nullptr)
            continue;
        const StaveBreakpoint lines = StaffEntryLinesAt(entry, x);
        for (int i = 0; i < lines.lineCount && i < kMaxStaveLines; ++i) {
            ++columns;
            // The pixels from the rows' bits, as the column's runs hold them,
            // without a search through the column's runs for each.
            for (int q = lines.lineY[i] - 1; q <= lines.lineY[i] + 1; ++q) {
                if (q >= 0 && q < height && image.PixelIsBlack(x, q)) {
                    ++inked;
                    break;
                }
            }
        }
    }
    return columns > 0 ? double(inked) / double(columns) : 0.0;
}

bool StavesLackTheirLines(const CRunImage& image, const StaffTable& table)
{
    std::vector<double> shares;
    for (int i = 0; i < std::min(table.staffCount, kMaxStaves); ++i) {
        // Lines a third of a space thick are a stack of beams.
        const StaffEntry& entry = table.entries[i];
        const bool beams = 3 * entry.lineThickness >= entry.lineSpacing;
        shares.push_back(beams ? 0.0 : StaffLineInkShare(image, entry));
    }
    if (shares.empty())
        return false;
    std::nth_element(shares.begin(), shares.begin() + std::ptrdiff_t(shares.size() / 2), shares.end());
    return 3 * shares[shares.size() / 2] < 1.0;
}

bool StavesMayLackASlantedStaff(const StaffTable& table, bool turned, int readInPart)
{
    const int count = std::min(table.staffCount, kMaxStaves);
    if (count == 0)
        return false;
    // A turned page that read a quarter of its staves in part: the staircase
    // dashes of its thin lines chained over each line's own columns, and a
    // staff whose lines kept fewer of them chained into none.
    if (count > 3)
        return turned && 4 * readInPart >= count;
    if (turned)
        return true;
    for (int i = 0; i < count; ++i) {
        const StaffEntry& entry = table.entries[i];
        if (entry.breakpointCount < 2)
            continue;
        const StaveBreakpoint& a = entry.breakpoints[0];
        const StaveBreakpoint& b = entry.breakpoints[std::min(entry.breakpointCount, kMaxBreakpoints) - 1];
        if (a.lineCount > 0 && b.lineCount > 0 && 3 * std::abs(b.lineY[0] - a.lineY[0]) >= entry.lineSpacing)
            return true;
    }
    return false;
}

bool StavesLeaveAStaffOut(const StaffTable& table)
{
    const int count = std::min(table.staffCount, kMaxStaves);
    if (count < 4)
        return false;
    // Top line to top line at each staff's start: the page is level by now.
    std::vector<int> steps;
    for (int i = 0; i + 1 < count; ++i) {
        const StaveBreakpoint& a = table.entries[i].breakpoints[0];
        const StaveBreakpoint& b = table.entries[i + 1].breakpoints[0];
        if (a.lineCount == 0 || b.lineCount == 0)
            return false;
        steps.push_back(b.lineY[0] - a.lineY[0]);
    }
    std::vector<int> sorted = steps;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
    const int median = sorted[sorted.size() / 2];
    if (median <= 0)
        return false;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const bool wide = 4 * steps[i] >= 7 * median;
        const bool before = i == 0 || 4 * steps[i - 1] <= 5 * median;
        const bool after = i + 1 == steps.size() || 4 * steps[i + 1] <= 5 * median;
        if (wide && before && after)
            return true;
    }
    return false;
}

double SharedStaffSpacing(const StaffTable& table)
{
    const int count = std::min(table.staffCount, kMaxStaves);
    if (count == 0)
        return 0;
    const auto [low, high] = std::minmax_element(table.entries, table.entries + count,
                                                 [](const StaffEntry& a, const StaffEntry& b) {
                                                     return a.lineSpacing < b.lineSpacing;
                                                 });
    if (low->lineSpacing <= 0 || 8 * (high->lineSpacing - low->lineSpacing) > low->lineSpacing)
        return 0;
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum += table.entries[i].lineSpacing;
    return sum / count;
}

std::vector<SpeckledStaff> SpeckledStavesBesideTable(const CRunImage& image, const std::vector<SpeckledStaff>& staves,
                                                     const StaffTable& table, const ShearTurn* turn, bool fromBarlines)
{
    const int height = image.Height();
    // Whether line i holds ink in column x within a row of where it is drawn.
    auto lineInk = [&](const SpeckledStaff& staff, const int16_t* rec, int i, int x) {
        const double straight = staff.Y(i, x);
        const int y = int(std::lround(straight - TurnRoundOff(turn, height, x, straight)));
        for (int q = y - 1; q <= y + 1; ++q) {
            int start = 0, end = 0;
            if (q >= 0 && q < height && CRunImage::RunAt(rec, q, height, start, end) == 0)
                return true;
        }
        return false;
    };
    // The share of the staff's columns where none of its lines holds ink
    // within a row of where it is drawn.
    auto blankShare = [&](const SpeckledStaff& staff) {
        int columns = 0, blank = 0;
        for (int x = std::max(0, staff.left); x <= std::min(image.Width() - 1, staff.right); ++x) {
            const int16_t* rec = image.ColumnRecord(x);
            if (rec == nullptr)
                continue;
            ++columns;
            bool ink = false;
            for (int i = 0; i < 5 && !ink; ++i)
                ink = lineInk(staff, rec, i, x);
            blank += !ink;
        }
        return columns > 0 ? double(blank) / double(columns) : 1.0;
    };
    // Whether the staff's lines run through the space wide window from x:
    // four of them hold ink on a third of its columns. The specks that end
    // a staff may lie on a letter beside it (a part's name before an
    // indented staff), whose strokes cross the lines' rows in a few columns
    // only.
    auto linesRun = [&](const SpeckledStaff& staff, int x, int sp) {
        int lines = 0;
        for (int i = 0; i < 5; ++i) {
            int inked = 0, columns = 0;
            for (int c = x; c < x + sp; ++c) {
                const int16_t* rec = c >= 0 && c < image.Width() ? image.ColumnRecord(c) : nullptr;
                if (rec == nullptr)
                    continue;
                ++columns;
                inked += lineInk(staff, rec, i, c);
            }
            lines += columns > 0 && 3 * inked >= columns;
        }
        return lines >= 4;
    };
    // The staff's ends moved in to where its lines run; as found where they
    // run nowhere.
    auto trimmed = [&](SpeckledStaff staff, int sp) {
        int left = staff.left, right = staff.right;
        while (left + sp <= right && !linesRun(staff, left, sp))
            ++left;
        while (right - sp >= left && !linesRun(staff, right - sp + 1, sp))
            --right;
        if (right - left >= sp)
            staff.left = left, staff.right = right;
        return staff;
    };
    const int count = std::min(table.staffCount, kMaxStaves);
    int widest = 0;
    for (int i = 0; i < count; ++i)
        widest = std::max(widest, table.entries[i].right - table.entries[i].left);
    std::vector<SpeckledStaff> beside;
    for (const SpeckledStaff& staff : staves) {
        const double sp = (staff.lineY[4] - staff.lineY[0]) / 4;
        const int length = staff.right - staff.left;
        const bool spaced = std::any_of(table.entries, table.entries + count, [&](const StaffEntry& entry) {
            return 8 * std::abs(sp - entry.lineSpacing) <= entry.lineSpacing;
        });
        if (!spaced || length < 24 * sp || 3 * length < widest)
            continue;
        const bool covered = std::any_of(table.entries, table.entries + count, [&](const StaffEntry& entry) {
            const int x0 = std::max(staff.left, entry.left), x1 = std::min(staff.right, entry.right);
            if (x0 > x1)
                return false;
            const StaveBreakpoint lines = StaffEntryLinesAt(entry, (x0 + x1) / 2);
            if (lines.lineCount == 0)
                return false;
            const double top = lines.lineY[0], bottom = lines.lineY[std::min(lines.lineCount, kMaxStaveLines) - 1];
            const int x = (x0 + x1) / 2;
            // A lone line on one of the staff's own rows is what the scan
            // left of that staff whole (its other lines specks), not a
            // one-line staff beside it.
            if (lines.lineCount == 1)
                for (int i = 0; i < 5; ++i) {
                    const double straight = staff.Y(i, x);
                    if (std::abs(straight - TurnRoundOff(turn, height, x, straight) - top) <= 1.5)
                        return false;
                }
            return staff.Y(0, x) - sp < bottom && top < staff.Y(4, x) + sp;
        });
        if (covered)
            continue;
        if (fromBarlines)
            beside.push_back(staff);
        else if (3 * blankShare(staff) < 1)
            beside.push_back(trimmed(staff, std::max(1, int(std::lround(sp)))));
    }
    return beside;
}

bool EveryStaffStillRead(const StaffTable& reading, const StaffTable& table)
{
    const StaffEntry* readBegin = reading.entries;
    const StaffEntry* readEnd = reading.entries + std::min(reading.staffCount, kMaxStaves);
    return std::all_of(table.entries, table.entries + std::min(table.staffCount, kMaxStaves),
                       [&](const StaffEntry& had) {
                           return std::any_of(readBegin, readEnd, [&](const StaffEntry& entry) {
                               const int x0 = std::max(had.left, entry.left), x1 = std::min(had.right, entry.right);
                               if (x0 > x1)
                                   return false;
                               const StaveBreakpoint a = StaffEntryLinesAt(had, (x0 + x1) / 2);
                               const StaveBreakpoint b = StaffEntryLinesAt(entry, (x0 + x1) / 2);
                               if (a.lineCount == 0 || b.lineCount == 0)
                                   return false;
                               // A row either way: the lone line a staff
                               // drawn over it now holds lies a row off it.
                               return a.lineY[0] <= b.lineY[std::min(b.lineCount, kMaxStaveLines) - 1] + 1 &&
                                      b.lineY[0] <= a.lineY[std::min(a.lineCount, kMaxStaveLines) - 1] + 1;
                           });
                       });
}

namespace {

// A barline-like stroke: a few neighbouring columns' tall runs that start
// and end on the same rows (within two), read as the specks' rows are.
struct BarStroke {
    int x0 = 0, x1 = 0; // its first and last columns
    double top = 0, bottom = 0; // its mean first and last rows
    double Height() const { return bottom - top; }
    double X() const { return (x0 + x1) / 2.0; }
};

// Black pixels of columns [from, to] in rows [top, bottom).
int BlackBesideStroke(const CRunImage& image, int from, int to, int top, int bottom)
{
    int black = 0;
    for (int x = std::max(0, from); x <= std::min(image.Width() - 1, to); ++x)
        if (const int16_t* rec = image.ColumnRecord(x))
            black += CRunImage::CountBlackInSpan(rec, std::max(0, top), std::min(image.Height(), bottom));
    return black;
}

// Moves a staff's ends out from [left, right] as far as its band (a space
// above its top line to a space below its bottom line, the top line at row
// top + slope x) holds columns of ink (a head's, a stem's, a clef's: a noise
// speck is a few rows tall) with no gap of more than four spaces.
void ReachAlongStaffBand(const CRunImage& image, double top, double slope, double sp, int& left, int& right)
{
    const int gap = int(std::lround(4 * sp));
    auto inkAt = [&](int x) {
        const double t = top + slope * x;
        return BlackBesideStroke(image, x, x, int(std::floor(t - sp)), int(std::ceil(t + 5 * sp))) >=
               std::max(3.0, sp / 2);
    };
    for (int x = left - 1, blank = 0; x >= 0 && blank <= gap; --x)
        if (inkAt(x))
            left = x, blank = 0;
        else
            ++blank;
    for (int x = right + 1, blank = 0; x < image.Width() && blank <= gap; ++x)
        if (inkAt(x))
            right = x, blank = 0;
        else
            ++blank;
}

} // namespace

std::vector<SpeckledStaff> FindBarlineStaves(const CRunImage& image, int dpi, const ShearTurn* turn)
{
    const int width = image.Width();
    const int height = image.Height();
    // Staff spaces as the specks are searched: a barline is four of them
    // tall.
    double minSpacing = 0, maxSpacing = 0;
    if (!SearchedSpacings(image, dpi, minSpacing, maxSpacing))
        return {};
    const int widest = std::max(3, dpi / 40);
    std::vector<SpeckTallRun> tall;
    for (int x = 0; x < width; ++x)
        EachSpeckColumnRun(image, x, [&](int start, int end) {
            const int length = end - start;
            if (length >= 4 * minSpacing - 2 && length <= 4 * maxSpacing + 2) {
                const double top = start, bottom = end - 1;
                tall.push_back({x, start, end - 1, float(top + TurnRoundOff(turn, height, x, top)),
                                float(bottom + TurnRoundOff(turn, height, x, bottom))});
            }
        });
    // Neighbouring columns' runs of the same rows make one stroke; a wide
    // one is a beam's or a letter's, not a barline.
    std::vector<BarStroke> strokes;
    {
        struct Open {
            BarStroke stroke;
            int first = 0, last = 0, columns = 0;
            double topSum = 0, bottomSum = 0;
        };
        std::vector<Open> open, next;
        auto close = [&](const Open& o) {
            if (o.stroke.x1 - o.stroke.x0 + 1 > widest)
                return;
            BarStroke s = o.stroke;
            s.top = o.topSum / o.columns;
            s.bottom = o.bottomSum / o.columns;
            strokes.push_back(s);
        };
        std::size_t i = 0;
        for (int x = 0; x < width; ++x) {
            next.clear();
            for (; i < tall.size() && tall[i].x == x; ++i) {
                const SpeckTallRun& r = tall[i];
                auto joined = std::find_if(open.begin(), open.end(), [&](const Open& o) {
                    return o.stroke.x1 == x - 1 && std::abs(o.first - r.first) <= 2 && std::abs(o.last - r.last) <= 2;
                });
                Open o;
                if (joined != open.end()) {
                    o = *joined;
                    joined->columns = 0; // taken
                } else {
                    o.stroke.x0 = x;
                }
                o.stroke.x1 = x;
                o.first = r.first;
                o.last = r.last;
                ++o.columns;
                o.topSum += r.top;
                o.bottomSum += r.bottom;
                next.push_back(o);
            }
            for (const Open& o : open)
                if (o.columns > 0)
                    close(o);
            std::swap(open, next);
        }
        for (const Open& o : open)
            close(o);
    }
    // A barline stands alone between its staff's lines: no head at its ends
    // (a stem's) and little ink in the columns just beside it.
    std::vector<BarStroke> bars;
    for (const BarStroke& s : strokes) {
        const double sp = s.Height() / 4;
        const int inner = int(std::lround(sp / 2));
        const int from = int(s.top) + inner, to = int(s.bottom) + 1 - inner;
        const int beside = BlackBesideStroke(image, s.x0 - 4, s.x0 - 2, from, to) +
                           BlackBesideStroke(image, s.x1 + 2, s.x1 + 4, from, to);
        if (beside > (to - from) / 2)
            continue;
        SpeckTallRun middle{int32_t(std::lround(s.X())), int32_t(std::lround(s.top)), int32_t(std::lround(s.bottom)),
                            0, 0};
        if (!SpeckRunEndsAtHead(image, middle, sp, true))
            bars.push_back(s);
    }
    // A page of this kind holds some dozens of barlines; hundreds of lone
    // strokes are hatching or text, not staves.
    if (bars.size() < 3 || bars.size() > 400)
        return {};
    std::vector<SpeckledStaff> staves;
    std::vector<bool> used(bars.size());
    for (;;) {
        // The largest set of strokes of one height whose tops and bottoms
        // lie on one slant: a staff's barlines, spread over its width.
        std::vector<std::size_t> best;
        for (std::size_t a = 0; a < bars.size(); ++a)
            for (std::size_t b = 0; b < bars.size(); ++b) {
                if (used[a] || used[b] || bars[b].X() - bars[a].X() < 4 * bars[a].Height())
                    continue;
                const double h = bars[a].Height();
                const double tol = std::max(2.0, h / 30);
                if (std::abs(bars[b].Height() - h) > tol)
                    continue;
                const double slope = (bars[b].top - bars[a].top) / (bars[b].X() - bars[a].X());
                if (std::abs(slope) > 0.035)
                    continue;
                std::vector<std::size_t> set;
                for (std::size_t k = 0; k < bars.size(); ++k) {
                    const double top = bars[a].top + slope * (bars[k].X() - bars[a].X());
                    if (!used[k] && std::abs(bars[k].top - top) <= 1.5 && std::abs(bars[k].Height() - h) <= tol)
                        set.push_back(k);
                }
                if (set.size() > best.size())
                    best = std::move(set);
            }
        if (best.size() < 3)
            break;
        // One slope through the strokes' middles; the top and bottom lines
        // through their ends.
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (std::size_t k : best) {
            const double x = bars[k].X(), y = (bars[k].top + bars[k].bottom) / 2;
            sx += x, sy += y, sxx += x * x, sxy += x * y;
        }
        const double n = double(best.size());
        const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        double top = 0, bottom = 0;
        for (std::size_t k : best) {
            top += bars[k].top - slope * bars[k].X();
            bottom += bars[k].bottom - slope * bars[k].X();
        }
        top /= n;
        bottom /= n;
        const double sp = (bottom - top) / 4;
        if (sp < minSpacing || sp > maxSpacing)
            break;
        for (std::size_t k = 0; k < bars.size(); ++k) {
            const double t = top + slope * bars[k].X();
            if (bars[k].bottom >= t - sp && bars[k].top <= t + 5 * sp)
                used[k] = true;
        }
        // The staff reaches from its clef to its last barline and beyond.
        int left = int(std::lround(bars[best.front()].X())), right = int(std::lround(bars[best.back()].X()));
        for (std::size_t k : best)
            left = std::min(left, bars[k].x0), right = std::max(right, bars[k].x1);
        ReachAlongStaffBand(image, top, slope, sp, left, right);
        // Lines a scan took away leave a few specks on their rows, far more
        // than in the spaces between (a page's noise falls on both alike);
        // a clean page's row of tall letters leaves none.
        const int longest = std::max(2, dpi / 150);
        int onLines = 0, inSpaces = 0;
        for (int x = left; x <= right; ++x)
            EachSpeckColumnRun(image, x, [&](int start, int end) {
                if (end - start > longest)
                    return;
                // A speck alone (counted at its first column): no ink two
                // rows over or under it, where a letter's bar or serif
                // meets its strokes.
                int16_t a = int16_t(x), b = 0;
                if (image.FindRunInRow(a, b, (start + end - 1) / 2) != 0 || a != x || b - a > sp)
                    return;
                const int from = std::max(0, a - 2), to = std::min(width, b + 2);
                if ((start >= 2 && image.CountBlackInRow(start - 2, from, to) > 0) ||
                    (end + 1 < height && image.CountBlackInRow(end + 1, from, to) > 0))
                    return;
                const double y = (start + end - 1) / 2.0;
                const double u = (y + TurnRoundOff(turn, height, x, y) - top - slope * x) / sp;
                if (u < -0.5 || u > 4.5)
                    return;
                const double off = std::abs(u - std::round(u));
                onLines += off <= 0.08;
                inSpaces += off >= 0.42;
            });
        if (onLines < 3 || onLines < 3 * inSpaces)
            continue;
        SpeckledStaff staff;
        staff.left = left;
        staff.right = right;
        staff.slope = slope;
        for (int i = 0; i < 5; ++i)
            staff.lineY[i] = top + i * sp;
        staves.push_back(staff);
    }
    std::sort(staves.begin(), staves.end(),
              [](const SpeckledStaff& a, const SpeckledStaff& b) { return a.Y(0, 0) < b.Y(0, 0); });
    return staves;
}

std::vector<SpeckledStaff> FindBumpStaves(const CRunImage& image, int dpi, const ShearTurn* turn)
{
    const int width = image.Width();
    const int height = image.Height();
    // Staff spaces as the specks are searched; a stroke that shows three
    // lines is two spaces tall or more.
    double minSpacing = 0, maxSpacing = 0;
    if (!SearchedSpacings(image, dpi, minSpacing, maxSpacing))
        return {};
    const int shortest = int(std::ceil(2 * minSpacing));
    const int tallest = int(6 * maxSpacing);
    // A barline's or a stem's usual width, and the rows a line's mark on it
    // covers at the most (the line, a scan's blur on either side).
    const int widest = std::max(3, dpi / 50);
    const int tallestBump = std::max(3, dpi / 80);
    struct Bump {
        int x = 0;
        double y = 0; // as the specks' rows are read
        int stroke = 0;
        bool end = false; // the stroke's first or last row
        // An inner mark on the stroke's second or second-last row: there a
        // scan's blur rounds the stroke's end off, and a line's mark merges
        // with it a row short of the line.
        bool byEnd = false;
    };
    std::vector<Bump> bumps;
    std::vector<int> widths;
    int strokes = 0;
    // The rows of the shortest staff's barline.
    const double barline = 4 * minSpacing - 2;
    // The tall runs of the column before, each with the stroke it belongs
    // to and the rows of the column that stroke was read in: a stroke is
    // read once, at its first column that holds one (a scan's ragged edge
    // may hold none), and on a turned page again where a later column holds
    // a barline's height of it, a space more than the first: the turn leans
    // a thin stroke across its columns, so its first one may hold only its
    // lower half, and read there, a barline's top end and the staff's top
    // line with it were lost. (A level page's strokes stand upright; a
    // letter's curve, read again, only adds marks on the rows of its text.)
    struct TallRun {
        int start = 0, end = 0;
        int stroke = -1; // -1: too wide to be a stroke
        int readStart = 0, readEnd = 0;
    };
    std::vector<TallRun> before, here;
    std::vector<std::pair<int, int>> column;
    // Reads the marks of the stroke in column x, rows [start, end): false
    // where the run is too wide for a barline's or a stem's.
    auto readStroke = [&](int x, int start, int end, int stroke) {
        widths.assign(std::size_t(end - start), 0);
        for (int y = start; y < end; ++y) {
            int16_t from = int16_t(x), to = 0;
            if (image.FindRunInRow(from, to, y) == 0)
                widths[std::size_t(y - start)] = to - from;
        }
        std::vector<int> sorted = widths;
        std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
        const int usual = sorted[sorted.size() / 2];
        if (usual > widest)
            return false;
        // The rows where the stroke widens by two pixels or more, in
        // groups no taller than a line's mark (a head or a beam at a
        // stem's end is taller).
        for (int y = start; y < end;) {
            if (widths[std::size_t(y - start)] < usual + 2) {
                ++y;
                continue;
            }
            int last = y;
            while (last + 1 < end && widths[std::size_t(last + 1 - start)] >= usual + 2)
                ++last;
            if (last - y < tallestBump && y > start && last + 1 < end) {
                const double mid = (y + last) / 2.0;
                bumps.push_back(
                    {x, mid + TurnRoundOff(turn, height, x, mid), stroke, false, y <= start + 1 || last + 2 >= end});
            }
            y = last + 1;
        }
        // A barline ends on its staff's outer lines.
        for (const double row : {double(start) + 1, double(end) - 2})
            bumps.push_back({x, row + TurnRoundOff(turn, height, x, row), stroke, true, true});
        return true;
    };
    for (int x = 0; x < width; ++x, std::swap(before, here)) {
        here.clear();
        // The column's runs, those a gap of two rows or less parts taken as
        // one: a scan breaks a thin stroke into beads, and the turn's steps
        // part a barline's columns.
        column.clear();
        EachSpeckColumnRun(image, x, [&](int start, int end) {
            if (!column.empty() && start - column.back().second <= 2)
                column.back().second = end;
            else
                column.emplace_back(start, end);
        });
        for (const auto& span : column) {
            // Named copies, not a structured binding: the lambda below
            // captures them, which clang before 16 does not allow.
            const int start = span.first;
            const int end = span.second;
            if (end - start < shortest || end - start > tallest)
                continue;
            auto continued = std::find_if(before.begin(), before.end(), [&](const TallRun& r) {
                return 2 * (std::min(r.end, end) - std::max(r.start, start)) > end - start;
            });
            TallRun run{start, end, -1, start, end};
            if (continued != before.end()) {
                run.stroke = continued->stroke;
                run.readStart = continued->readStart;
                run.readEnd = continued->readEnd;
                const bool more = turn != nullptr && run.stroke >= 0 && run.readEnd - run.readStart < barline &&
                                  end - start >= barline &&
                                  std::max(run.readStart - start, end - run.readEnd) >= minSpacing;
                if (more) {
                    const std::size_t read = bumps.size();
                    if (readStroke(x, start, end, run.stroke)) {
                        const int stroke = run.stroke;
                        bumps.erase(std::remove_if(bumps.begin(), bumps.begin() + std::ptrdiff_t(read),
                                                   [&](const Bump& b) { return b.stroke == stroke; }),
                                    bumps.begin() + std::ptrdiff_t(read));
                        run.readStart = start;
                        run.readEnd = end;
                    }
                }
            } else if (readStroke(x, start, end, strokes)) {
                run.stroke = strokes++;
            }
            here.push_back(run);
        }
    }
    // A page of music with its lines lost holds some hundreds of such marks;
    // many thousands are hatching or a picture.
    if (bumps.size() < 4 || bumps.size() > 4000)
        return {};
    std::vector<SpeckledStaff> staves;
    std::vector<bool> used(bumps.size());
    // The marks that lie on five rows a space apart, the top one at row top
    // + slope x, within forty spaces of column x: each with its line.
    struct Comb {
        double top = 0, slope = 0, sp = 0;
        int x = 0;
    };
    struct Match {
        std::vector<std::pair<std::size_t, int>> marks;
        int lines = 0, strokes = 0, inner = 0;
    };
    auto match = [&](const Comb& c) {
        Match m;
        const double tol = std::max(1.5, c.sp / 6);
        int lineMask = 0;
        std::vector<int> seen;
        for (std::size_t k = 0; k < bumps.size(); ++k) {
            if (used[k] || std::abs(bumps[k].x - c.x) > 40 * c.sp)
                continue;
            const double off = bumps[k].y - c.top - c.slope * bumps[k].x;
            const int line = int(std::lround(off / c.sp));
            if (line < 0 || line > 4 || std::abs(off - line * c.sp) > tol)
                continue;
            m.marks.emplace_back(k, line);
            lineMask |= 1 << line;
            m.inner += !bumps[k].end;
            if (std::find(seen.begin(), seen.end(), bumps[k].stroke) == seen.end())
                seen.push_back(bumps[k].stroke);
        }
        m.lines = std::popcount(unsigned(lineMask));
        m.strokes = int(seen.size());
        return m;
    };
    // The rows fitted to the marks (least squares of y = top + slope x +
    // line sp; the slant held level unless slanted), over the marks inside
    // the strokes where they show two lines or more: a stroke's end lies a
    // row or two off its line's middle. Clear of the ends (clearOfEnds),
    // the marks by them are left out too. False where the marks leave the
    // rows open.
    auto fit = [&](const std::vector<std::pair<std::size_t, int>>& marks, bool slanted, int x, Comb& fitted,
                   bool clearOfEnds = false) {
        auto atEnd = [&](const Bump& b) { return clearOfEnds ? b.byEnd : b.end; };
        int innerLines = 0;
        for (const auto& [k, line] : marks)
            innerLines |= atEnd(bumps[k]) ? 0 : 1 << line;
        const bool innerOnly = std::popcount(unsigned(innerLines)) >= 2;
        double m[3][4] = {};
        for (const auto& [k, line] : marks) {
            if (innerOnly && atEnd(bumps[k]))
                continue;
            const double v[3] = {1.0, slanted ? double(bumps[k].x) : 0.0, double(line)};
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c)
                    m[r][c] += v[r] * v[c];
                m[r][3] += v[r] * bumps[k].y;
            }
        }
        if (!slanted)
            m[1][1] = 1; // slope 0
        for (int c = 0; c < 3; ++c) {
            int pivot = c;
            for (int r = c + 1; r < 3; ++r)
                if (std::abs(m[r][c]) > std::abs(m[pivot][c]))
                    pivot = r;
            if (std::abs(m[pivot][c]) < 1e-9)
                return false;
            std::swap(m[c], m[pivot]);
            for (int r = 0; r < 3; ++r)
                if (r != c) {
                    const double f = m[r][c] / m[c][c];
                    for (int q = c; q < 4; ++q)
                        m[r][q] -= f * m[c][q];
                }
        }
        fitted = Comb{m[0][3] / m[0][0], m[1][3] / m[1][1], m[2][3] / m[2][2], x};
        return true;
    };
    for (;;) {
        // Five rows a space apart through the marks: the space from two
        // marks of one stroke (a barline's two ends four spaces apart, or
        // two marks a space apart, each of the upper four lines tried for
        // the upper one); the rows most marks of the strokes beside it lie
        // on.
        Comb best;
        Match bestMatch;
        // A comb that four lines or more lie on before one that more marks
        // lie on: the ends of stems and barlines fall on many rows alike.
        auto rank = [](const Match& m) { return std::make_tuple(m.lines >= 4, m.marks.size(), m.lines); };
        auto consider = [&](const Comb& c) {
            Match m = match(c);
            if (rank(m) > rank(bestMatch))
                best = c, bestMatch = std::move(m);
        };
        for (std::size_t i = 0; i < bumps.size(); ++i) {
            if (used[i])
                continue;
            for (std::size_t j = i + 1; j < bumps.size() && bumps[j].stroke == bumps[i].stroke; ++j) {
                if (used[j])
                    continue;
                const double upper = std::min(bumps[i].y, bumps[j].y);
                const double apart = std::abs(bumps[j].y - bumps[i].y);
                if (bumps[i].end && bumps[j].end) {
                    if (apart >= 4 * minSpacing && apart <= 4 * maxSpacing)
                        consider({upper, 0, apart / 4, bumps[i].x});
                    continue;
                }
                if (apart < minSpacing || apart > maxSpacing)
                    continue;
                for (int k0 = 0; k0 < 4; ++k0)
                    consider({upper - k0 * apart, 0, apart, bumps[i].x});
            }
        }
        // The rows fitted to the marks found (least squares over the top,
        // the slant where the marks spread over four spaces, and the
        // space), then the marks on them found again.
        for (int pass = 0; pass < 2 && !bestMatch.marks.empty(); ++pass) {
            int left = width, right = 0;
            for (const auto& [k, line] : bestMatch.marks)
                left = std::min(left, bumps[k].x), right = std::max(right, bumps[k].x);
            Comb fitted;
            if (!fit(bestMatch.marks, right - left >= 4 * best.sp, best.x, fitted))
                break;
            if (fitted.sp < minSpacing || fitted.sp > maxSpacing || std::abs(fitted.slope) > 0.035)
                break;
            Match again = match(fitted);
            if (rank(again) < rank(bestMatch))
                break;
            best = fitted, bestMatch = std::move(again);
        }
        if (bestMatch.marks.size() < 6 || bestMatch.inner < 2 || bestMatch.lines < 5 || bestMatch.strokes < 2)
            break;
        // The fit leans toward whatever marks lie near the rows: on a staff
        // a page's turn left slanted, a letter's strokes before it (its
        // part's name) pulled the slant the wrong way, and the lines drifted
        // off the barlines' marks by rows. The rows are tilted instead to
        // where most marks lie within a pixel of them, each line kept on the
        // marks it had: every two marks inside strokes four spaces or more
        // apart give a tilt, with the space as read or up to 3 % wider or
        // narrower (read from one stroke's marks, a space a pixel off puts
        // the outer lines two pixels off theirs); the marks on the best are
        // fitted again. (A
        // staff's band holds a hundred marks or so; the search, cubic in
        // them, is left out where hundreds more stand in it.)
        {
            std::vector<std::size_t> band;
            std::vector<int> bandLine;
            for (std::size_t k = 0; k < bumps.size(); ++k) {
                if (used[k] || std::abs(bumps[k].x - best.x) > 40 * best.sp)
                    continue;
                const int line = int(std::lround((bumps[k].y - best.top - best.slope * bumps[k].x) / best.sp));
                if (line >= -1 && line <= 5)
                    band.push_back(k), bandLine.push_back(line);
            }
            auto onRows = [&](const Comb& c, std::vector<std::pair<std::size_t, int>>* marks) {
                int n = 0;
                for (std::size_t k : band) {
                    const double off = bumps[k].y - c.top - c.slope * bumps[k].x;
                    const int line = int(std::lround(off / c.sp));
                    if (line < 0 || line > 4 || std::abs(off - line * c.sp) > 1.0)
                        continue;
                    ++n;
                    if (marks != nullptr)
                        marks->emplace_back(k, line);
                }
                return n;
            };
            const int had = onRows(best, nullptr);
            int most = had;
            Comb tilted = best;
            for (std::size_t a = 0; a < band.size() && band.size() <= 400; ++a)
                for (std::size_t b = 0; b < band.size(); ++b) {
                    const Bump &p = bumps[band[a]], &q = bumps[band[b]];
                    const int lp = bandLine[a], lq = bandLine[b];
                    if (p.end || q.end || q.x - p.x < 4 * best.sp || lp < 0 || lp > 4 || lq < 0 || lq > 4)
                        continue;
                    for (int k = 0; k < 7; ++k) {
                        // The space as read first, then a hundredth either
                        // way, then two, then three.
                        const int step = (k + 1) / 2 * (k % 2 != 0 ? -1 : 1);
                        const double sp = best.sp * (1 + 0.01 * step);
                        const double slope = (q.y - p.y - (lq - lp) * sp) / (q.x - p.x);
                        if (std::abs(slope) > 0.035)
                            continue;
                        const Comb c{p.y - slope * p.x - lp * sp, slope, sp, best.x};
                        const int n = onRows(c, nullptr);
                        if (n > most)
                            most = n, tilted = c;
                    }
                }
            if (most > had) {
                // Fitted again clear of the strokes' ends where that keeps
                // four fifths of the marks on its rows: the marks by a
                // barline's or a stem's ends, a row inside the lines, made
                // a short staff's space a hundredth short, its outer lines
                // more than a pixel off at its far end. (On a page of text
                // it left most marks off its rows, a sign they were never a
                // staff's.)
                std::vector<std::pair<std::size_t, int>> marks;
                onRows(tilted, &marks);
                auto fitted = [&](bool clearOfEnds, Comb& c) {
                    return fit(marks, true, best.x, c, clearOfEnds) && c.sp >= minSpacing && c.sp <= maxSpacing &&
                           std::abs(c.slope) <= 0.035;
                };
                Comb clear, inner;
                if (fitted(true, clear) && 5 * onRows(clear, nullptr) >= 4 * most)
                    tilted = clear;
                else if (fitted(false, inner))
                    tilted = inner;
                best = tilted;
            }
        }
        int left = width, right = 0;
        for (const auto& [k, line] : bestMatch.marks)
            left = std::min(left, bumps[k].x), right = std::max(right, bumps[k].x);
        const double top = best.top, slope = best.slope;
        // Marks of the strokes across the staff's band are its own.
        for (std::size_t k = 0; k < bumps.size(); ++k) {
            const double t = top + slope * bumps[k].x;
            if (bumps[k].y >= t - best.sp && bumps[k].y <= t + 5 * best.sp &&
                std::abs(bumps[k].x - best.x) <= 40 * best.sp)
                used[k] = true;
        }
        ReachAlongStaffBand(image, top, slope, best.sp, left, right);
        SpeckledStaff staff;
        staff.left = left;
        staff.right = right;
        staff.slope = slope;
        for (int i = 0; i < 5; ++i)
            staff.lineY[i] = top + i * best.sp;
        staves.push_back(staff);
    }
    std::sort(staves.begin(), staves.end(),
              [](const SpeckledStaff& a, const SpeckledStaff& b) { return a.Y(0, 0) < b.Y(0, 0); });
    return staves;
}

void DrawSpeckledStaves(const std::vector<SpeckledStaff>& staves, const PageBitmapInfo& info,
                        std::vector<uint8_t>& bits, const ShearTurn* turn, std::vector<uint8_t>* drawnRows)
{
    if (drawnRows != nullptr)
        drawnRows->resize(std::max<std::size_t>(drawnRows->size(), std::size_t(std::max(int(info.height), 0))));
    const int width = int(info.width), height = int(info.height);
    // Everything the loop reads is held in locals: the bytes it writes may
    // alias any of it, and read through references and the vectors it was
    // all loaded again for each pixel (a fifth of the drawing's work).
    const std::size_t bytesPerRow = std::size_t(info.bytesPerRow);
    const bool blackIsClear = info.polarity != 0;
    uint8_t* const data = bits.data();
    const std::size_t size = bits.size();
    uint8_t* const rowsDrawn = drawnRows != nullptr ? drawnRows->data() : nullptr;
    const std::optional<ShearTurn> pageTurn = turn != nullptr ? std::optional<ShearTurn>(*turn) : std::nullopt;
    for (const SpeckledStaff& drawn : staves) {
        const SpeckledStaff staff = drawn;
        const int first = std::max(0, staff.left), last = std::min(width - 1, staff.right);
        for (int i = 0; i < 5; ++i) {
            // A line keeps to a row for tens or hundreds of columns: the turn's
            // row pass moved that row once, so its shift (TurnRoundOff's) is
            // worked out once a row rather than once a pixel.
            int row = -1, rowShift = 0;
            for (int x = first; x <= last; ++x) {
                const double straight = staff.Y(i, x);
                double roundOff = 0;
                if (pageTurn) {
                    if (const int r = std::clamp(int(straight), 0, height - 1); r != row) {
                        row = r;
                        rowShift = pageTurn->RowShift(height - 1 - r);
                    }
                    roundOff = ColumnRoundOff(*pageTurn, x - rowShift);
                }
                const int y = SpeckRound(straight - roundOff);
                if (y < 0 || y >= height)
                    continue;
                const std::size_t at = std::size_t(height - 1 - y) * bytesPerRow + std::size_t(x / 8);
                if (at >= size)
                    continue;
                if (rowsDrawn != nullptr)
                    rowsDrawn[std::size_t(y)] = 1;
                const uint8_t mask = uint8_t(0x80 >> (x % 8));
                if (blackIsClear)
                    data[at] = uint8_t(data[at] & ~mask);
                else
                    data[at] = uint8_t(data[at] | mask);
            }
        }
    }
}

} // namespace qv
