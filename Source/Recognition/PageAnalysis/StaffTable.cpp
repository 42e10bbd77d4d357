#include "Recognition/PageAnalysis/StaffTable.h"

#include "Recognition/PageAnalysis/RunImage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace qv {

StaveBreakpoint StaffEntryLinesAt(const StaffEntry& entry, int x)
{
    StaveBreakpoint record;
    record.x = x;
    StaffEntryLinesAtX(record, entry);
    return record;
}

int32_t StaffEntryLinesAtX(StaveBreakpoint& record, const StaffEntry& entry)
{
    const int x = record.x;
    // Entries come from the finders (2 to 9 breakpoints); a damaged count
    // must still not index outside the entry.
    const int n = entry.breakpointCount < 1 ? 1 : entry.breakpointCount > kMaxBreakpoints ? kMaxBreakpoints
                                                                                         : entry.breakpointCount;
    if (x <= entry.left) {
        record = entry.breakpoints[0];
        return 0;
    }
    if (x >= entry.right) {
        record = entry.breakpoints[n - 1];
        return 0;
    }
    int i = 1;
    while (i < n - 1 && entry.breakpoints[i].x < x)
        ++i;
    const StaveBreakpoint& a = entry.breakpoints[i - 1];
    const StaveBreakpoint& b = entry.breakpoints[i];
    record.lineCount = a.lineCount;
    record.pageSpacing = a.pageSpacing;
    for (int j = 0; j < a.lineCount && j < kMaxStaveLines; ++j) {
        const int y0 = a.lineY[j], y1 = b.lineY[j];
        record.lineY[j] = b.x == a.x ? y0 : y0 + (y1 - y0) * (x - a.x) / (b.x - a.x);
    }
    return 1;
}

int32_t StaveLinesAtX(StaffTable* const& table, StaveBreakpoint& record)
{
    return StaffEntryLinesAtX(record, table->entries[table->currentStaff]);
}

IntRect StaffRecordBounds(const StaffEntry& entry)
{
    const StaveBreakpoint& first = entry.breakpoints[0];
    const StaveBreakpoint& last = entry.breakpoints[std::max(0, entry.breakpointCount - 1)];
    const int lines = std::clamp(int(first.lineCount), 0, kMaxStaveLines);
    int top = lines > 0 ? first.lineY[0] : 0;
    int bottom = lines > 0 ? first.lineY[lines - 1] : 0;
    if (lines <= 3) {
        const int grow = (5 - lines) * entry.lineSpacing / 2;
        top -= grow;
        bottom += grow;
    }
    return {first.x, top, last.x, bottom};
}

bool StaffFragmentsMakeAShare(const StaffTable& table, int share)
{
    const int count = table.staffCount < 0 ? 0 : table.staffCount > kMaxStaves ? kMaxStaves : table.staffCount;
    const auto fragmentCount = std::count_if(table.entries, table.entries + count, [](const StaffEntry& e) {
        return e.breakpointCount >= 1 && e.breakpoints[0].lineCount < 5;
    });
    return count > 0 && share * fragmentCount >= count;
}

bool SomeWideStaffLeans(const StaffTable& table, int sixthInch)
{
    const int count = table.staffCount < 0 ? 0 : table.staffCount > kMaxStaves ? kMaxStaves : table.staffCount;
    const int32_t slanted = SlantedDrift(sixthInch);
    return std::any_of(table.entries, table.entries + count, [&](const StaffEntry& e) {
        return e.right - e.left > 16 * sixthInch && std::abs(e.topLineDrift) >= slanted;
    });
}

WholeStaffWidths MeasureWholeStaves(const StaffTable& table)
{
    const int count = table.staffCount < 0 ? 0 : table.staffCount > kMaxStaves ? kMaxStaves : table.staffCount;
    WholeStaffWidths widths;
    for (int i = 0; i < count; ++i) {
        const StaffEntry& e = table.entries[i];
        if (e.breakpointCount < 1 || e.breakpoints[0].lineCount < 4)
            continue;
        const int32_t width = std::max<int32_t>(e.right - e.left, 0);
        widths.total += width;
        widths.widest = std::max(widths.widest, width);
    }
    return widths;
}

int32_t SlantedDrift(int sixthInch)
{
    // 16 pixels at 300 dpi (a sixth of an inch is 50 pixels there), rounded.
    return std::clamp((16 * sixthInch + 25) / 50, 2, 16);
}

int32_t EstimateSkew(StaffTable& table, int sixthInch)
{
    const int count = table.staffCount < 0 ? 0 : table.staffCount > kMaxStaves ? kMaxStaves : table.staffCount;
    // A narrow staff keeps the drift its finder wrote: too short to measure.
    for (int i = 0; i < count; ++i) {
        StaffEntry& e = table.entries[i];
        table.currentEntry = &e;
        if (e.right - e.left > 16 * sixthInch && e.breakpointCount >= 1 && e.breakpointCount <= kMaxBreakpoints)
            e.topLineDrift = e.breakpoints[e.breakpointCount - 1].lineY[0] - e.breakpoints[0].lineY[0];
    }
    // Each measured staff votes by its slope: its drift carried over the
    // widest measured staff. A short staff (a last system that stops a third
    // of the way across) drifts only a third as far on the same slant, and
    // read by its own pixels it outvoted the page-wide staves as level.
    int32_t widest = 0;
    for (int i = 0; i < count; ++i) {
        const StaffEntry& e = table.entries[i];
        if (e.right - e.left > 16 * sixthInch)
            widest = std::max<int32_t>(widest, e.right - e.left);
    }
    auto slopeDrift = [&](const StaffEntry& e) {
        const int32_t width = e.right - e.left, d = e.topLineDrift;
        if (width <= 16 * sixthInch || width >= widest)
            return d;
        const int64_t scaled = int64_t(d) * widest;
        return int32_t(d < 0 ? (scaled - width / 2) / width : (scaled + width / 2) / width);
    };
    // Drifts of up to 15 pixels count as level; a direction needs a clear
    // majority, so that a page whose staves were bent apart is left alone.
    // The vote's answer when staves lean but level ones outvote them.
    constexpr int kOutvotedLean = 2;
    auto vote = [&](int slanted) {
        int falling = 0, level = 0, rising = 0;
        for (int i = 0; i < count; ++i) {
            const int d = slopeDrift(table.entries[i]);
            if (d >= slanted)
                ++falling;
            else if (d <= -slanted)
                ++rising;
            else
                ++level;
        }
        const int pos = falling + level, neg = rising;
        if (pos == 0 && neg > 0)
            return -1;
        if (level == 0 && neg == 0 && falling > 0)
            return 1;
        if ((pos <= 1 && neg > 3) || (pos <= 2 && neg > 6))
            return -1;
        if ((level + neg <= 1 && falling > 3) || (level + neg <= 2 && falling > 6))
            return 1;
        return falling + rising > 0 ? kOutvotedLean : 0;
    };
    // Below 300 dpi 16 pixels are a steeper slant than at 300: a scan slanted
    // half a degree at 200 dpi puts its staves' drifts on both sides of the
    // band's edge (15 against 17), and the split vote left the page unturned.
    // Where some staves lean and the rest are outvoted only as level, the
    // staves vote again with the band narrowed in proportion to the
    // resolution. (A page all of whose staves lie within 16 pixels stays as
    // it is: turning costs thin lines part of a pixel.)
    int slanted = 16;
    int direction = vote(slanted);
    if (direction == kOutvotedLean && SlantedDrift(sixthInch) < slanted) {
        slanted = SlantedDrift(sixthInch);
        direction = vote(slanted);
    }
    if (direction == kOutvotedLean)
        direction = 0;

    // A skewed page of thin lines can break into fragments of staves, of
    // fewer than five lines, that lie level while the whole staves slant:
    // the vote fails and the page is not turned. Where at least a quarter
    // of the staves are such fragments, the five-line staves alone decide,
    // a drift of half their line spacing counting as a slant, when three
    // quarters of them and at least three lean one way and none the other.
    // (A page is not turned for a fragment or two: the turn moves whole
    // pixels and costs the lines part of a pixel.)
    auto fiveLines = [](const StaffEntry& e) { return e.breakpoints[0].lineCount == 5 && e.lineSpacing > 0; };
    int fiveLineDirection = 0;
    if (direction == 0 && StaffFragmentsMakeAShare(table, 4)) {
        int down = 0, up = 0, flat = 0;
        for (int i = 0; i < count; ++i) {
            const StaffEntry& e = table.entries[i];
            if (!fiveLines(e))
                continue;
            const int d = e.topLineDrift, half = e.lineSpacing / 2;
            if (d > half)
                ++down;
            else if (d < -half)
                ++up;
            else
                ++flat;
        }
        const int five = down + up + flat;
        if (up == 0 && down >= 3 && 4 * down >= 3 * five)
            fiveLineDirection = 1;
        else if (down == 0 && up >= 3 && 4 * up >= 3 * five)
            fiveLineDirection = -1;
    }

    // The mean of the leaning staves' columns per pixel of drift.
    auto meanSkew = [&](int sign, auto leans) {
        int n = 0, sum = 0;
        for (int i = 0; i < count; ++i) {
            const StaffEntry& e = table.entries[i];
            if (!leans(e))
                continue;
            const int d = e.topLineDrift;
            const int half = d >> 1;
            sum += (e.right - e.left + (half < 0 ? -half : half)) / d;
            ++n;
        }
        return n == 0 ? 0 : sign > 0 ? (sum + n / 2) / n : (sum - n / 2) / n;
    };
    int32_t skew = 0;
    if (fiveLineDirection != 0)
        skew = meanSkew(fiveLineDirection, [&](const StaffEntry& e) {
            return fiveLines(e) && e.topLineDrift * fiveLineDirection > e.lineSpacing / 2;
        });
    else if (direction != 0)
        skew = meanSkew(direction, [&](const StaffEntry& e) {
            const int d = slopeDrift(e);
            return (direction > 0 && d >= slanted) || (direction < 0 && d <= -slanted);
        });
    table.skew = skew;
    return skew;
}

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// The skew search's column offsets at a drift's slope (16-bit fixed
// point), now[c] = (slope * dx[c] + 0x8000) >> 16, eight columns at a time
// where the processor has the 256-bit vector instructions (most since 2013;
// the build may not assume them); the columns whose offset is not was[c]
// are added to moved, in order. Returns how many columns it did: all but the
// last n % 8.
[[gnu::target("avx2")]] std::size_t SkewOffsetsEightAtATime(const int32_t* dx, const int32_t* was, int32_t* now,
                                                            std::size_t n, int32_t slope,
                                                            std::vector<uint32_t>& moved)
{
    const __m256i s = _mm256_set1_epi32(slope), half = _mm256_set1_epi32(0x8000);
    std::size_t c = 0;
    for (; c + 8 <= n; c += 8) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dx + c));
        const __m256i offset = _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(d, s), half), 16);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(now + c), offset);
        const __m256i same = _mm256_cmpeq_epi32(offset, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(was + c)));
        for (unsigned other = ~unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(same))) & 0xFFu; other != 0;
             other &= other - 1)
            moved.push_back(uint32_t(c + std::size_t(std::countr_zero(other))));
    }
    return c;
}

const bool kSkewOffsetsByVectors = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
#endif

} // namespace

int32_t EstimateSkewFromRuns(const CRunImage& image, int sixthInch)
{
    const int width = image.Width(), height = image.Height();
    if (!image.IsBuilt() || width < 16 || height < 2)
        return 0;
    // Every run but specks counts: where the scan kept only dashes of the
    // staff lines, the dashes, the words and the beams still lie along the
    // page's slant. Each long run is cut into pieces of about 16 columns, so
    // that a run of a slanted line lands on the right row at every slope.
    const int minRun = std::max(sixthInch / 10, 2);
    constexpr int kPiece = 16;
    struct Piece {
        int32_t dx; // from the page's middle column
        int32_t y;
        int32_t weight;
    };
    std::vector<Piece> pieces;
    int64_t ink = 0;
    const int middle = width / 2;
    for (int y = 0; y < height; ++y) {
        const int16_t* rec = image.RowRecord(y);
        if (rec == nullptr)
            continue;
        const int n = rec[0] - kRunRecordHeader;
        const int16_t* b = rec + kRunRecordHeader;
        for (int i = 0; i + 1 < n; i += 2) {
            const int start = b[i], end = std::min<int>(b[i + 1], width);
            if (end - start < minRun)
                continue;
            const int count = std::max((end - start + kPiece / 2) / kPiece, 1);
            for (int k = 0; k < count; ++k) {
                const int a = start + (end - start) * k / count, e = start + (end - start) * (k + 1) / count;
                pieces.push_back(Piece{(a + e) / 2 - middle, y, e - a});
            }
            ink += end - start;
        }
    }
    // Less than one line across the page is no evidence of the page's slant.
    if (ink < width)
        return 0;

    // Drifts over the page's width from -maxDrift to maxDrift (3 degrees);
    // the sharpness of a projection is the sum of its squared row counts.
    const int maxDrift = std::max(1, int(width * 0.0524));
    const int margin = maxDrift / 2 + 2;
    std::vector<int64_t> rows(std::size_t(height + 2 * margin));
    std::vector<int64_t> sharpness(std::size_t(2 * maxDrift + 1));
    // A piece's row at a drift depends on its column alone: the pieces are
    // sorted by column, so that a drift works out each column's offset
    // once and then only adds the weights of the column's pieces.
    struct Column {
        int32_t dx;
        std::size_t first;
    };
    std::vector<Column> columns;
    std::vector<std::pair<int32_t, int32_t>> sorted(pieces.size()); // row + margin, weight
    {
        std::vector<std::size_t> starts(std::size_t(width) + 1);
        for (const Piece& p : pieces)
            ++starts[std::size_t(p.dx + middle) + 1];
        for (int x = 0; x < width; ++x) {
            if (starts[std::size_t(x) + 1] != 0)
                columns.push_back({x - middle, starts[std::size_t(x)]});
            starts[std::size_t(x) + 1] += starts[std::size_t(x)];
        }
        columns.push_back({0, pieces.size()});
        for (const Piece& p : pieces)
            sorted[starts[std::size_t(p.dx + middle)]++] = {p.y + margin, p.weight};
    }
    // Level, each piece lies on the row it was read on. From one drift to
    // the next a column's offset moves by a row at the most, and only about
    // a quarter of the columns' offsets move: the rows follow the pieces
    // that move, rather than binning every piece at every drift. Each move
    // changes two rows' squares; where the pieces that move are more than a
    // quarter of the page's rows (a row's square costs a fraction of a
    // move's two), the squares are summed afresh instead. Exact in whole
    // numbers, so every drift's sharpness is the one binning all pieces
    // gives.
    for (const auto& [row, weight] : sorted)
        rows[std::size_t(row)] += weight;
    int64_t level = 0;
    for (const int64_t r : rows)
        level += r * r;
    sharpness[std::size_t(maxDrift)] = level;
    const std::vector<int64_t> levelRows = rows;
    // The row each piece's line has at the middle column, in 16-bit fixed
    // point, rounded: the slope is under 3,500 and a column under 32,768
    // from the middle, so the products hold in 32 bits.
    const std::size_t count = columns.size() - 1;
    std::vector<int32_t> dxs(count), offsets(count), next(count);
    for (std::size_t c = 0; c < count; ++c)
        dxs[c] = columns[c].dx;
    std::vector<uint32_t> moved;
    moved.reserve(count);
    for (const int direction : {1, -1}) {
        if (direction < 0) {
            rows = levelRows;
            std::fill(offsets.begin(), offsets.end(), 0);
        }
        int64_t sum = level;
        for (int drift = direction; std::abs(drift) <= maxDrift; drift += direction) {
            const int32_t slope = int32_t((int64_t(drift) << 16) / width);
            moved.clear();
            std::size_t done = 0;
#if defined(__x86_64__) && defined(__GNUC__)
            if (kSkewOffsetsByVectors)
                done = SkewOffsetsEightAtATime(dxs.data(), offsets.data(), next.data(), count, slope, moved);
#endif
            for (std::size_t c = done; c < count; ++c) {
                next[c] = (slope * dxs[c] + 0x8000) >> 16;
                if (next[c] != offsets[c])
                    moved.push_back(uint32_t(c));
            }
            std::size_t moving = 0;
            for (const uint32_t c : moved)
                moving += columns[c + 1].first - columns[c].first;
            const bool afresh = 4 * moving > rows.size();
            for (const uint32_t c : moved) {
                const int was = offsets[c];
                // From each piece's row to the one a row up or down.
                const std::ptrdiff_t step = was - next[c];
                offsets[c] = next[c];
                const std::size_t first = columns[c].first, end = columns[c + 1].first;
                if (afresh) {
                    for (std::size_t i = first; i < end; ++i) {
                        int64_t* const from = &rows[std::size_t(sorted[i].first - was)];
                        from[0] -= sorted[i].second;
                        from[step] += sorted[i].second;
                    }
                    continue;
                }
                for (std::size_t i = first; i < end; ++i) {
                    int64_t* const from = &rows[std::size_t(sorted[i].first - was)];
                    const int64_t w = sorted[i].second;
                    sum += 2 * w * (from[step] - from[0] + w);
                    from[0] -= w;
                    from[step] += w;
                }
            }
            if (afresh) {
                sum = 0;
                for (const int64_t r : rows)
                    sum += r * r;
            }
            sharpness[std::size_t(drift + maxDrift)] = sum;
        }
    }
    // On a tie the smaller drift wins: a drift whose pieces land on the same
    // rows as the level's is no slant.
    int at = maxDrift;
    for (int d = 1; d <= maxDrift; ++d)
        for (const int i : {maxDrift + d, maxDrift - d})
            if (sharpness[std::size_t(i)] > sharpness[std::size_t(at)])
                at = i;
    if (at == maxDrift)
        return 0;
    const auto best = sharpness.begin() + at;
    // The peak between the whole drifts, from a parabola through the best
    // and its neighbours.
    double drift = at - maxDrift;
    if (at > 0 && at < 2 * maxDrift) {
        const double l = double(sharpness[std::size_t(at - 1)]), c = double(*best),
                     r = double(sharpness[std::size_t(at + 1)]);
        const double curve = l - 2 * c + r;
        if (curve < 0)
            drift += 0.5 * (l - r) / curve;
    }
    return int32_t(std::lround(width / drift));
}

} // namespace qv
