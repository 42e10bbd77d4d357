/*
 * Cuts the bands over and between the staves into candidate rectangles and offers them to the
 * caller's recognisers. SegmentBands must fill the list before Run has anything to offer. Cutting
 * narrows from band to block to piece, through SplitBand, SplitRows, SplitColumns and
 * SplitPieceRows, and ends in PushMerged. All steps share m_candidates: while loops hold indices
 * into it, a taken candidate is only marked through the sign of its left edge, and Compact removes
 * the marked ones between passes. Removal moves the last entry into the gap, so the list's order
 * means nothing.
 */
#include "Recognition/Locators/SymbolDispatcher.h"

#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

namespace qv {

namespace {

// The outer lines and the middle of one staff, taken from its first and last breakpoints only.
// Higher means the smaller y, since y grows downwards.
struct DispatchLineEnds {
    int topHigh, topLow;       // the higher and the lower end of the top line
    int bottomHigh, bottomLow; // the same of the bottom line
    int height;                // bottom line minus top line, at the first breakpoint
    int middleFirst, middleLast;
};

DispatchLineEnds DispatchEndsOf(const StaffEntry& e)
{
    // With a count of 0 or 1 both ends come from breakpoint 0, so the index stays within the array
    // for a staff with no breakpoints.
    const int last = std::clamp(int(e.breakpointCount) - 1, 0, kMaxBreakpoints - 1);
    const StaveBreakpoint& a = e.breakpoints[0];
    const StaveBreakpoint& b = e.breakpoints[last];
    // At least one line is assumed so that the index na - 1 cannot go below 0. A staff with one
    // line gets height 0 and with it a reach of 0 in its own band, where SplitBand then closes no
    // block.
    const int na = std::clamp(int(a.lineCount), 1, kMaxStaveLines), nb = std::clamp(int(b.lineCount), 1, kMaxStaveLines);
    const int topA = a.lineY[0], topB = b.lineY[0], botA = a.lineY[na - 1], botB = b.lineY[nb - 1];
    return DispatchLineEnds{std::min(topA, topB), std::max(topA, topB), std::min(botA, botB), std::max(botA, botB),
                    botA - topA, (topA + botA) / 2, (topB + botB) / 2};
}

// A consumed candidate keeps its left edge as -left - 1 (so that a left
// edge at column 0 can be marked too).
int DispatchLeftOf(const SymbolDispatcher::Candidate& c)
{
    // Undoes the mark Consume sets: a left edge of 0 is stored as -1 and 12 as -13, and both come
    // back here. Geometry on a candidate that may be consumed has to go through this function.
    return c.left < 0 ? -c.left - 1 : c.left;
}

bool DispatchInside(int x, int y, const SymbolDispatcher::Candidate& r)
{
    return x >= DispatchLeftOf(r) && x <= r.right && y >= r.top && y <= r.bottom;
}

// Whether a corner of a lies inside b (closed intervals).
bool DispatchCornerInside(const SymbolDispatcher::Candidate& a, const SymbolDispatcher::Candidate& b)
{
    const int l = DispatchLeftOf(a);
    // Only a's corners are tested, so a caller wanting a symmetric answer asks both ways round.
    // Two rectangles that cross like a plus sign have no corner in each other and fail both tests.
    return DispatchInside(l, a.top, b) || DispatchInside(a.right, a.top, b) || DispatchInside(l, a.bottom, b) || DispatchInside(a.right, a.bottom, b);
}

bool DispatchContains(const SymbolDispatcher::Candidate& outer, const SymbolDispatcher::Candidate& inner)
{
    return DispatchLeftOf(inner) >= DispatchLeftOf(outer) && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// The smallest rectangle around both. The left edges are decoded first, so the result is an
// unconsumed candidate even when an input was marked.
SymbolDispatcher::Candidate DispatchUnion(const SymbolDispatcher::Candidate& a, const SymbolDispatcher::Candidate& b)
{
    return SymbolDispatcher::Candidate{int16_t(std::min(DispatchLeftOf(a), DispatchLeftOf(b))), std::min(a.top, b.top),
                                       std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Turns an exclusive right and bottom into a candidate's inclusive edges; Area does the reverse.
SymbolDispatcher::Candidate DispatchFromArea(const IntRect& r)
{
    return SymbolDispatcher::Candidate{int16_t(r.left), int16_t(r.top), int16_t(r.right - 1), int16_t(r.bottom - 1)};
}

} // namespace

// The run image and staff table are kept by reference and must outlive the dispatcher.
SymbolDispatcher::SymbolDispatcher(const CRunImage& runs, const StaffTable& table, DispatchRecognizers recognizers,
                                   int flags)
    : m_runs(runs), m_table(table), m_rec(std::move(recognizers)), m_flags(flags)
{
    m_candidates.reserve(1000);
    // SplitBand writes one value per column into this buffer without resizing it, so a band may
    // not be wider than the larger page dimension plus one.
    m_profile.resize(std::size_t(std::max({runs.Width(), runs.Height(), 1})) + 1);
}

void SymbolDispatcher::SegmentBands()
{
    const int n = std::clamp(int(m_table.staffCount), 0, kMaxStaves);
    if (n == 0)
        return;
    const int height = m_runs.Height();
    // Clips a band to the page and drops it when nothing remains. Half the staff height h becomes
    // the reach, the limit on how wide a block may grow.
    auto split = [&](int left, int top, int right, int bottom, int h) {
        top = std::max(top, 0);
        left = std::max(left, 0);
        right = std::min(right, m_runs.Width());
        bottom = std::min(bottom, height);
        if (right > left && bottom > top)
            SplitBand(ShortRect{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)}, h / 2);
    };
    // Odd steps are staves and even steps the gaps around them. With two staves, 0 is above the
    // first, 1 the first staff, 2 the gap, 3 the second staff and 4 below it.
    for (int i = 0; i <= 2 * n; ++i) {
        if (i % 2 == 1) {
            if ((m_flags & dispatch::kStaffBands) == 0)
                continue;
            const StaffEntry& e = m_table.entries[i / 2];
            const DispatchLineEnds ends = DispatchEndsOf(e);
            // The band goes half a staff height past the outer lines. Level lines from y 100 to
            // 180 give a band from 60 to 220 and a reach of 40. It overlaps the gap bands, and
            // PushMerged unites what is found in both.
            split(e.left, ends.topHigh - ends.height / 2, e.right, ends.bottomLow + ends.height / 2, ends.height);
            continue;
        }
        if ((m_flags & dispatch::kGapBands) == 0)
            continue;
        if (i == 0) {
            const StaffEntry& e = m_table.entries[0];
            const DispatchLineEnds ends = DispatchEndsOf(e);
            split(e.left, 0, e.right, ends.topHigh, ends.height);
        } else if (i == 2 * n) {
            const StaffEntry& e = m_table.entries[n - 1];
            const DispatchLineEnds ends = DispatchEndsOf(e);
            split(e.left, ends.bottomLow, e.right, height, ends.height);
        } else {
            const StaffEntry& above = m_table.entries[i / 2 - 1];
            const StaffEntry& below = m_table.entries[i / 2];
            const DispatchLineEnds a = DispatchEndsOf(above), b = DispatchEndsOf(below);
            // The gap runs from the higher end of the upper staff's bottom line to the lower end
            // of the next staff's top line, so with slanting staves no wedge between them is
            // missed.
            split(std::min(above.left, below.left), a.bottomHigh, std::max(above.right, below.right), b.topLow,
                  (a.height + b.height) / 2);
        }
    }
}

void SymbolDispatcher::SplitBand(const ShortRect& band, int reach)
{
    const int width = band.right - band.left;
    if (width <= 1 || band.bottom <= band.top)
        return;
    // d[i] is the change of ink from column i to column i + 1; the last entry stays 0 because no
    // column follows it.
    std::vector<int> d(std::size_t(width), 0);
    {
        int16_t lo, hi, mean;
        std::fill(m_profile.begin(), m_profile.begin() + width, int16_t(0));
        m_runs.ColumnProfile(band, lo, hi, mean, m_profile.data());
        for (int i = 0; i + 1 < width; ++i)
            d[std::size_t(i)] = m_profile[std::size_t(i) + 1] - m_profile[std::size_t(i)];
    }
    // A rise spread over a few columns counts at its first column, a fall
    // at its last, so that a symbol's edge is one value however soft.
    for (int i = 0; i < width;) {
        int j = i;
        // Steps of 0, 2, 5, 0, -3, -4, 0 become 0, 7, 0, 0, 0, -7, 0: the rise gathers at index 1
        // and the fall at index 5.
        if (d[std::size_t(i)] > 0) {
            while (j + 1 < width && d[std::size_t(j) + 1] > 0) {
                d[std::size_t(i)] += d[std::size_t(j) + 1];
                d[std::size_t(++j)] = 0;
            }
        } else if (d[std::size_t(i)] < 0) {
            int sum = d[std::size_t(i)];
            while (j + 1 < width && d[std::size_t(j) + 1] < 0) {
                d[std::size_t(j)] = 0;
                sum += d[std::size_t(++j)];
            }
            d[std::size_t(j)] = sum;
        }
        i = j + 1;
    }
    // From each rise, the fall that brings the ink back nearest where it
    // stood closes a block.
    for (int i = 0; i < width;) {
        // A rise of three pixels or fewer, after gathering, starts no block.
        if (d[std::size_t(i)] <= 3) {
            ++i;
            continue;
        }
        // sum is the ink level relative to the column before the rise. In the example above it
        // starts at 7 and returns to 0 at index 5, which becomes best if the reach is at least 5.
        // On a tie the nearer fall stays, because the comparison is strict.
        int sum = d[std::size_t(i)], best = -1, bestAbs = std::numeric_limits<int>::max();
        for (int j = i + 1; j < width && j <= i + reach - 1; ++j) {
            sum += d[std::size_t(j)];
            if (d[std::size_t(j)] < 0 && std::abs(sum) < bestAbs)
                best = j, bestAbs = std::abs(sum);
        }
        // The block keeps the column before the rise: its ink is what the
        // block's columns stand out from.
        if (best > i + 1)
            SplitRows(ShortRect{int16_t(band.left + i), band.top, int16_t(band.left + best + 1), band.bottom});
        // The search resumes just past the block's middle, not its end, so a symbol rising inside
        // the second half still gets a block of its own. For a block from 1 to 5 it goes on at 5.
        // The result is always beyond i, so the loop advances.
        i = best < 0 ? i + 1 : std::max(i + 1, (i + best) / 2 + 2);
    }
}

void SymbolDispatcher::RowRuns(const ShortRect& r, bool stopShortAtEnd,
                               const std::function<void(const ShortRect&)>& each)
{
    const int rows = r.bottom - r.top;
    if (rows <= 0 || r.right <= r.left)
        return;
    std::vector<int16_t> profile(std::size_t(rows), 0);
    int16_t lo, hi, mean;
    m_runs.RowProfile(r, lo, hi, mean, profile.data());
    for (int y = 0; y < rows;) {
        // Starting takes two pixels but going on takes only one. Row counts of 0, 1, 3, 1, 0 give
        // a run of rows 2 and 3: the faint row before is left out, the faint row after is kept.
        if (profile[std::size_t(y)] <= 1) {
            ++y;
            continue;
        }
        int end = y + 1;
        while (end < rows && profile[std::size_t(end)] != 0)
            ++end;
        int bottom = end;
        // A run still open at the rectangle's bottom gives up its last row when the caller asks
        // for it, but keeps at least one row.
        if (end == rows && stopShortAtEnd)
            bottom = std::max(y + 1, end - 1);
        // The bottom handed on is exclusive, and the rectangle keeps its full width.
        each(ShortRect{r.left, int16_t(r.top + y), r.right, int16_t(r.top + bottom)});
        y = end;
    }
}

void SymbolDispatcher::SplitRows(const ShortRect& block)
{
    RowRuns(block, false, [this](const ShortRect& sub) { SplitColumns(sub); });
}

void SymbolDispatcher::SplitColumns(const ShortRect& block)
{
    const int width = block.right - block.left;
    if (width <= 0)
        return;
    std::vector<int16_t> profile(std::size_t(width), 0);
    int16_t lo, hi, mean;
    m_runs.ColumnProfile(block, lo, hi, mean, profile.data());
    // The least inked column sets the base level, so ink running through the whole block, such as
    // a remnant of a line, does not join separate symbols.
    const int m = *std::min_element(profile.begin(), profile.end());
    for (int x = 0; x < width;) {
        if (profile[std::size_t(x)] <= m + 2) {
            ++x;
            continue;
        }
        int end = x + 1;
        // A piece begins above m + 2 and lasts while the ink is at least m + 2, so it does not
        // break up on small dips. Columns of 4, 7, 6, 5, 8 have m = 4 and give the pieces 1 to 2
        // and 4 alone.
        while (end < width && profile[std::size_t(end)] >= m + 2)
            ++end;
        SplitPieceRows(ShortRect{int16_t(block.left + x), block.top, int16_t(block.left + end), block.bottom});
        x = end;
    }
}

void SymbolDispatcher::SplitPieceRows(const ShortRect& piece)
{
    RowRuns(piece, true, [this](const ShortRect& r) {
        // Here exclusive edges become a candidate's inclusive ones.
        PushMerged(Candidate{r.left, r.top, int16_t(r.right - 1), int16_t(r.bottom - 1)});
    });
}

void SymbolDispatcher::PushMerged(Candidate r)
{
    // Each union may touch candidates the smaller rectangle did not, so the search starts over
    // until nothing meets r. Every turn removes one candidate, which ends the loop.
    for (;;) {
        int found = -1;
        for (int i = int(m_candidates.size()) - 1; i >= 0; --i) {
            const Candidate& c = m_candidates[std::size_t(i)];
            if (DispatchCornerInside(c, r) || DispatchCornerInside(r, c)) {
                found = i;
                break;
            }
        }
        if (found < 0)
            break;
        // This has to be a copy: RemoveAt overwrites that slot with the last candidate.
        const Candidate c = m_candidates[std::size_t(found)];
        RemoveAt(found);
        r = DispatchUnion(c, r);
    }
    m_candidates.push_back(r);
}

int SymbolDispatcher::StaffOfRect(const Candidate& r) const
{
    const int n = std::clamp(int(m_table.staffCount), 0, kMaxStaves);
    // 64 bits keep the squared distances below from overflowing.
    const int64_t cx = (DispatchLeftOf(r) + r.right) / 2, cy = (r.top + r.bottom) / 2;
    int best = -1;
    int64_t bestDistance = 0;
    for (int i = 0; i < n; ++i) {
        const StaffEntry& e = m_table.entries[i];
        const DispatchLineEnds ends = DispatchEndsOf(e);
        int64_t distance;
        if (cx >= e.left && cx <= e.right) {
            // Within the staff's columns only the height counts, measured against the mean of the
            // middles at its two ends; a slant is not followed column by column.
            const int64_t dy = cy - (ends.middleFirst + ends.middleLast) / 2;
            distance = dy * dy;
        } else {
            const bool leftEnd = cx < e.left;
            const int64_t dx = cx - (leftEnd ? e.left : e.right);
            const int64_t dy = cy - (leftEnd ? ends.middleFirst : ends.middleLast);
            distance = dx * dx + dy * dy;
        }
        // The strict comparison lets the staff with the lower index win a tie.
        if (best < 0 || distance < bestDistance)
            best = i, bestDistance = distance;
    }
    return best;
}

IntRect SymbolDispatcher::Area(const Candidate& c) const
{
    // Goes from inclusive to exclusive edges and clips to the page. It accepts consumed candidates
    // too, and whatever is empty after clipping becomes the default rectangle.
    IntRect r{DispatchLeftOf(c), c.top, c.right + 1, c.bottom + 1};
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, m_runs.Width());
    r.bottom = std::min(r.bottom, m_runs.Height());
    if (r.IsEmpty())
        r = IntRect{};
    return r;
}

void SymbolDispatcher::StoreRest(int staff, const IntRect& rest, int value, int code)
{
    if (!m_rec.storeRest)
        return;
    // A rest the manager cannot take is dropped; the page goes on.
    try {
        m_rec.storeRest(staff, rest, value, code);
    } catch (const CLocExc&) {
    }
}

// The first recogniser to accept ends the search, so their order decides who gets an ambiguous
// area. May mark other candidates as consumed but does not add, remove or move any, which lets Run
// and PairPass keep their indices. Only the rest branch changes r.
bool SymbolDispatcher::TryCandidate(Candidate& r)
{
    const int staff = StaffOfRect(r);
    const IntRect area = Area(r);
    if (staff < 0 || area.IsEmpty())
        return false;
    IntRect rest;
    int value = 0, code = 0;
    if ((m_flags & dispatch::kRests) != 0 && m_rec.rest && m_rec.rest(area, staff, &rest, &value, &code)) {
        // An eighth, sixteenth or thirty-second rest cut into pieces: a piece
        // just above it, no wider than half the rest's width either side,
        // joins it when the two together still read as a rest.
        while (value >= 5 && value <= 7) {
            const int w = rest.Width(), h = rest.Height();
            int above = -1;
            for (int i = 0; i < int(m_candidates.size()); ++i) {
                const Candidate& c = m_candidates[std::size_t(i)];
                if (IsConsumed(c))
                    continue;
                const int bottom = c.bottom + 1;
                // For a rest 20 wide and 40 high at left 100 and top 200, a piece fits if its
                // exclusive bottom is 181 to 200, its left at least 90 and its exclusive right at
                // most 130.
                if (bottom <= rest.top && rest.top - bottom < h / 2 && c.left >= rest.left - w / 2 &&
                    c.right + 1 <= rest.right + w / 2) {
                    above = i;
                    break;
                }
            }
            if (above < 0)
                break;
            const Candidate& c = m_candidates[std::size_t(above)];
            const IntRect joined{std::min(rest.left, int(c.left)), std::min(rest.top, int(c.top)),
                                 std::max(rest.right, c.right + 1), std::max(rest.bottom, c.bottom + 1)};
            IntRect grown;
            int grownValue = 0, grownCode = 0;
            // The joined box is checked before the piece is consumed, so a failed try leaves both
            // the piece and the rest found so far as they were.
            if (!m_rec.rest(joined, staff, &grown, &grownValue, &grownCode))
                break;
            Consume(above);
            // The whole joined box is kept, not the box the recogniser returned, and the next turn
            // measures from it. Each turn consumes one piece, so the loop ends.
            rest = joined;
            value = grownValue;
            code = grownCode;
        }
        StoreRest(staff, rest, value, 0);
        r = DispatchFromArea(rest);
        return true;
    }
    if ((m_flags & dispatch::kWholeNotes) != 0 && m_rec.wholeNote) {
        bool taken = false;
        try {
            taken = m_rec.wholeNote(area, staff);
        } catch (const CLocExc&) {
            // The note groups could not take the note: it is dropped, its
            // ink still counts as explained.
            taken = true;
        }
        if (taken)
            return true;
    }
    if ((m_flags & dispatch::kArpeggios) != 0 && m_rec.arpeggio && m_rec.arpeggio(area, staff))
        return true;
    if ((m_flags & dispatch::kDynamics) != 0 && m_rec.dynamics && m_rec.dynamics(area, staff))
        return true;
    if ((m_flags & dispatch::kMeasureRepeats) != 0 && m_rec.measureRepeat && m_rec.measureRepeat(area, staff))
        return true;
    return false;
}

void SymbolDispatcher::Consume(int i)
{
    Candidate& c = m_candidates[std::size_t(i)];
    // The test matters: the encoding is its own inverse, so marking a candidate twice would bring
    // it back.
    if (!IsConsumed(c))
        c.left = int16_t(-c.left - 1);
}

void SymbolDispatcher::RemoveAt(int i)
{
    // Constant time, but the former last candidate now sits at i; a loop that removes must look at
    // i again instead of moving on.
    m_candidates[std::size_t(i)] = m_candidates.back();
    m_candidates.pop_back();
}

void SymbolDispatcher::Compact()
{
    for (int i = 0; i < int(m_candidates.size());)
        if (IsConsumed(m_candidates[std::size_t(i)]))
            RemoveAt(i);
        else
            ++i;
}

bool SymbolDispatcher::PairPass(int s, const std::function<bool()>& cancelled)
{
    bool any = false;
    for (int j = 0; j < int(m_candidates.size()); ++j) {
        if (cancelled && cancelled())
            break;
        if (IsConsumed(m_candidates[std::size_t(j)]))
            continue;
        for (int k = j + 1; k < int(m_candidates.size()); ++k) {
            // Copies, because a successful TryCandidate may change entries in the list.
            const Candidate a = m_candidates[std::size_t(j)], b = m_candidates[std::size_t(k)];
            // When one holds the other, their union is just the larger one again, so there is
            // nothing new to offer.
            if (IsConsumed(b) || DispatchContains(a, b) || DispatchContains(b, a))
                continue;
            const Candidate both = DispatchUnion(a, b);
            // The edges are inclusive, so with s = 20 a union may cover up to 81 columns and rows.
            if (both.right - both.left > 4 * s || both.bottom - both.top > 4 * s)
                continue;
            Candidate taken = both;
            if (!TryCandidate(taken))
                continue;
            any = true;
            Consume(j);
            Consume(k);
            // Pieces inside the accepted area are explained with it. Both boxes are checked
            // because a rest may have shrunk within the pair or grown over pieces above it.
            for (int i = 0; i < int(m_candidates.size()); ++i) {
                const Candidate& c = m_candidates[std::size_t(i)];
                if (!IsConsumed(c) && (DispatchContains(taken, c) || DispatchContains(both, c)))
                    Consume(i);
            }
            break;
        }
    }
    return any;
}

void SymbolDispatcher::Run(const std::function<bool()>& cancelled, const std::function<void()>& step)
{
    const int n = std::clamp(int(m_table.staffCount), 0, kMaxStaves);
    // The mean line spacing over all staves, in whole pixels; it sets the size limit of the pair
    // pass.
    int s = 0;
    for (int i = 0; i < n; ++i)
        s += m_table.entries[i].lineSpacing;
    s = n > 0 ? s / n : 0;

    // Taken before any candidate is consumed, since the whole note search further down is given
    // the full set and not just the leftovers.
    std::vector<IntRect> all;
    all.reserve(m_candidates.size());
    for (const Candidate& c : m_candidates)
        if (const IntRect r = Area(c); !r.IsEmpty())
            all.push_back(r);

    for (int i = 0; i < int(m_candidates.size()); ++i) {
        Candidate& c = m_candidates[std::size_t(i)];
        // Candidates one column wide or one row high are not offered alone here, but stay in the
        // list for the pairs and the last round.
        if (IsConsumed(c) || c.right == c.left || c.bottom == c.top)
            continue;
        Candidate r = c;
        if (TryCandidate(r))
            Consume(i);
    }
    if (step)
        step();
    if ((m_flags & dispatch::kPairPass) != 0 && !(cancelled && cancelled())) {
        Compact();
        PairPass(s, cancelled);
        Compact();
    }
    if (step)
        step();
    // A run cancelled before the pairs returns with consumed candidates still marked in the list.
    // ExportCandidates skips them; a reader of Candidates() has to test IsConsumed.
    if (cancelled && cancelled())
        return;
    Compact();

    if ((m_flags & dispatch::kWholeNotes) != 0 && m_rec.wholeNotes) {
        const std::vector<IntRect> hits = m_rec.wholeNotes(all);
        for (int i = 0; i < int(m_candidates.size());) {
            const IntRect r = Area(m_candidates[std::size_t(i)]);
            const bool covered = std::any_of(hits.begin(), hits.end(), [&](const IntRect& h) {
                const int64_t smaller =
                    std::min(int64_t(h.Width()) * h.Height(), int64_t(r.Width()) * r.Height());
                // Covered means that more than 39.9 percent of the smaller box is shared. For a
                // hit of 400 pixels and a candidate of 100, an overlap of 40 drops the candidate
                // and 39 does not.
                return smaller > 0 && IntRectOverlapArea(h, r) * 1000 > 399 * smaller;
            });
            if (covered)
                RemoveAt(i);
            else
                ++i;
        }
    }

    if ((m_flags & dispatch::kRests) == 0)
        return;
    // No path between the two swapPage calls returns early, so the swap is undone once the loop
    // ends.
    if (m_rec.swapPage)
        m_rec.swapPage();
    for (int i = 0; i < int(m_candidates.size());) {
        const Candidate& c = m_candidates[std::size_t(i)];
        const IntRect area = Area(c);
        const int staff = StaffOfRect(c);
        bool taken = false;
        if (!area.IsEmpty() && staff >= 0) {
            IntRect rest;
            int value = 0, code = 0;
            // Unlike TryCandidate, this round joins no pieces, and a rest reported with an empty
            // box falls through to the trill and fingering tests.
            if (m_rec.rest && m_rec.rest(area, staff, &rest, &value, &code) && !rest.IsEmpty()) {
                StoreRest(staff, rest, value, code);
                taken = true;
            } else if (m_rec.trill && m_rec.trill(area, staff)) {
                taken = true;
            } else if (m_rec.fingering && m_rec.fingering(area, staff)) {
                taken = true;
            }
        }
        if (taken)
            RemoveAt(i); // the last candidate moved here is looked at next
        else
            ++i;
    }
    if (m_rec.swapPage)
        m_rec.swapPage();
}

std::vector<SizeRect> SymbolDispatcher::ExportCandidates() const
{
    std::vector<SizeRect> out;
    out.reserve(m_candidates.size());
    // Consumed entries are skipped, so c.left can be used here without decoding.
    for (const Candidate& c : m_candidates)
        if (!IsConsumed(c))
            out.push_back(SizeRect{c.left, c.top, c.right - c.left + 1, c.bottom - c.top + 1});
    return out;
}

} // namespace qv
