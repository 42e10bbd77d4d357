/*
 * Recognises a measure repeat sign in a candidate rectangle and keeps the accepted ones for the
 * score builder. Detect needs the pointers from Bind; it takes the stave lines at the candidate's
 * left edge, derives its tolerances from their spacing, lets Fit reshape the rectangle and has
 * RowScan score it. RowScan reads each row through AnalyseRow and NextRun as a few black runs and
 * compares them with those of the row before, PairScore judging the run beside the slash. The
 * location manager at the end stores results and passes them on.
 */
#include "Recognition/Locators/MeasureRepeat.h"

#include "Recognition/ScoreBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace qv {

// Keeps the pointers without taking ownership, so image, table and buffer must outlive the calls
// to Detect. nCapacity is the number of rows pProfile can hold; Fit refuses a taller span.
void MeasureRepeatDetector::Bind(const CRunImage* pImage, const StaffTable* pTable, int16_t* pProfile, int nCapacity)
{
    m_pImage = pImage;
    m_pTable = pTable;
    m_pProfile = pProfile;
    m_nCapacity = nCapacity;
}

int MeasureRepeatDetector::ColumnCount(int x, int top, int bottom) const
{
    int count = 0;
    for (int y = top; y < bottom;) {
        int16_t a = int16_t(y), b = 0;
        const int colour = m_pImage->FindRunInColumn(x, a, b);
        const int end = std::min<int>(b, bottom);
        // A run that does not advance would loop forever, so the count ends here.
        if (end <= y)
            break;
        if (colour == 0)
            count += end - y;
        y = end;
    }
    return count;
}

// Fit works on rect in place, so a false answer can still leave it changed. LowConfidence() is set
// only on success and otherwise keeps its earlier value.
bool MeasureRepeatDetector::Detect(int staff, IntRect& rect)
{
    m_lastScore = 0;
    if (m_pImage == nullptr || m_pTable == nullptr || m_pProfile == nullptr || staff < 0 || staff >= 36 ||
        staff >= std::clamp(m_pTable->staffCount, 0, kMaxStaves))
        return false;
    StaveBreakpoint lines;
    lines.x = rect.left;
    StaffEntryLinesAtX(lines, m_pTable->entries[staff]);
    if (lines.lineCount != 5)
        return false;
    const int a = lines.lineY[1], b = lines.lineY[3];
    const int c = int(0.15 * (b - a));
    if (rect.top < a - c || rect.bottom > b + c)
        return false;
    // One stave space; the tolerances scale with it but keep a floor of 2, 2 and 3. A space of 25
    // gives 2, 3 and 5.
    const double u = (b - a) / 2.0;
    m_minGap = int(u / 10) < 3 ? 2 : int(u / 10);
    m_driftLimit = int(u / 7) < 3 ? 2 : int(u / 7);
    m_minPairRows = int(u / 5) < 4 ? 3 : int(u / 5);
    if (!Fit(rect, a, b))
        return false;
    const double score = RowScan(rect, a, lines.lineY[2], b);
    m_lastScore = score;
    if (score < 0.62)
        return false;
    m_lowConfidence = score < 0.81 ? 1 : 0;
    return true;
}

// Trims rect to the rows between the two lines, then widens it sideways. The early checks keep
// RowProfile inside both the page and the profile buffer.
bool MeasureRepeatDetector::Fit(IntRect& rect, int a, int b)
{
    const int h = b - a;
    if (h <= 0 || h > m_nCapacity || rect.IsEmpty() || rect.left < 0 || rect.right > m_pImage->Width() || a < 0 ||
        b > m_pImage->Height())
        return false;
    int16_t lo = 0, hi = 0, mean = 0;
    m_pImage->RowProfile(ShortRect{int16_t(rect.left), int16_t(a), int16_t(rect.right), int16_t(b)}, lo, hi, mean,
                         m_pProfile);
    // A dark row is a stave line across the sign.
    const int dark = int(0.9 * rect.Width());
    // The rows of the bounding lines themselves are skipped from both ends. With h = 50 the first
    // lighter row must come before row 12 and the last at row 38 or later; if all rows are dark,
    // top stays -1 and the fit fails.
    int top = -1, bottom = -1;
    for (int i = 0; i < h && top < 0; ++i)
        if (m_pProfile[i] < dark)
            top = i;
    for (int i = h - 1; i >= 0 && bottom < 0; --i)
        if (m_pProfile[i] < dark)
            bottom = i;
    if (top < 0 || top >= h / 4 || bottom < h - h / 4)
        return false;
    rect.top = a + top;
    rect.bottom = a + bottom + 1;

    // Out to where the columns' ink stops changing.
    const int steadyNeeded = int((h / 2) * 0.5);
    // The edge moves only when the ink changes, and the walk stops after steadyNeeded unchanged
    // columns (12 for h = 50), which stay outside rect. On this side a difference of one pixel is
    // tolerated.
    int t = ColumnCount(rect.left, rect.top, rect.bottom);
    int steady = 0;
    for (int x = rect.left - 1; x >= 0 && steady < steadyNeeded; --x) {
        const int count = ColumnCount(x, rect.top, rect.bottom);
        if (std::abs(count - t) > 1) {
            rect.left = x + 1;
            t = count;
            steady = 0;
        } else {
            ++steady;
        }
    }
    steady = 0;
    // t still holds the last count from the left side, so the right side is measured against the
    // ink found there; here a single pixel is a change.
    for (int x = rect.right; x < m_pImage->Width() && steady < steadyNeeded; ++x) {
        const int count = ColumnCount(x, rect.top, rect.bottom);
        if (count != t) {
            rect.right = x;
            t = count;
            steady = 0;
        } else {
            ++steady;
        }
    }
    return rect.Width() > (h / 2) * 0.75 && rect.Height() > h / 2 && rect.top < a + h / 4 && rect.bottom > b - h / 4;
}

MeasureRepeatDetector::Run MeasureRepeatDetector::NextRun(int x, int y) const
{
    Run run;
    const int width = m_pImage->Width();
    if (x < 0 || x >= width || y < 0 || y >= m_pImage->Height())
        return run;
    // A run entered in its middle is reported as starting at p, so no result begins before the x
    // asked for.
    auto at = [&](int p) {
        Run r;
        int16_t a = int16_t(p), b = 0;
        r.colour = m_pImage->FindRunInRow(a, b, y);
        r.start = std::max<int>(a, p);
        r.end = b;
        return r;
    };
    // Short pieces at the start are skipped.
    run = at(x);
    while (run.end - run.start < m_minGap && run.end < width)
        run = at(run.end);
    if (run.end <= run.start)
        return Run{};
    // Short interruptions of the other colour are bridged.
    while (run.end < width) {
        // With a minimum gap of 2, black 10-20, white 20-21 and black 21-30 become one run 10-30.
        // A gap that reaches the page edge is not bridged.
        const Run gap = at(run.end);
        if (gap.end - gap.start >= m_minGap || gap.end >= width)
            break;
        const Run next = at(gap.end);
        if (next.colour != run.colour)
            break;
        run.end = next.end;
    }
    return run;
}

// Counts the black runs that start inside rect but keeps only the outer two; with one run, first
// and last are equal, and with none both keep colour -1.
MeasureRepeatDetector::RowRuns MeasureRepeatDetector::AnalyseRow(const IntRect& rect, int y) const
{
    RowRuns row;
    for (int x = rect.left; x < rect.right;) {
        const Run run = NextRun(x, y);
        if (run.colour < 0 || run.end <= x)
            break;
        if (run.colour == 0 && run.start < rect.right) {
            Run clipped = run;
            clipped.end = std::min(run.end, rect.right);
            if (row.n++ == 0)
                row.first = clipped;
            row.last = clipped;
        }
        x = run.end;
    }
    return row;
}

// Scores from 0 to 1 how the run beside the slash follows its predecessor, expecting it to widen
// and then narrow as a dot does. k carries the state between rows: positive counts widening steps,
// negative narrowing ones. With L = 2 and k = 1, 10-14 followed by 9-15 scores 1 and makes k 2;
// 10-14 after that scores 1 again and makes k -2.
double MeasureRepeatDetector::PairScore(int n, const Run& r, const Run& cur, int* pK) const
{
    int& k = *pK;
    const int L = m_driftLimit;
    const int r0 = r.start, r1 = r.end, s = cur.start, e = cur.end;
    // The run has vanished, which fits a dot only after enough narrowing.
    if (n == 0)
        return k <= -L ? 1 : 0;
    double f = n == 2 ? 0.25 : 0;
    const int middle = (s + e) / 2;
    if (middle > r0 && middle < r1)
        f += 0.25;
    auto further = [&] { k = k > 0 ? k + 1 : k - 1; };
    // Still widening. An edge that moves outward earns 0.25, one that stands still 0.125 until k
    // reaches L, and one that moves inward nothing, turning k to -1.
    if (!(k >= L && (s > r0 || e < r1)) && k > 0) {
        double m = f;
        bool growth = false;
        if (s > r0) {
            k = -1;
        } else if (s == r0) {
            m = f + (k < L ? 0.125 : 0.25);
            growth = e > r1;
        } else {
            m = f + 0.25;
            growth = e >= r1;
        }
        double o = m;
        if (e > r1) {
            o = m + 0.25;
        } else if (e == r1) {
            o = m + (k < L ? 0.125 : 0.25);
        } else {
            k = -1;
            growth = false;
        }
        if (growth)
            further();
        return o;
    }
    // Enough widening has been seen, so this inward step starts the narrowing and is scored as
    // such below.
    if (k >= L && (s > r0 || e < r1))
        k = -1;
    double m = f;
    if (s > r0)
        m = f + 0.25;
    else if (s == r0)
        m = f + (k > -L ? 0.125 : 0.25);
    double o = m;
    if (e < r1)
        o = m + 0.25;
    else if (e == r1)
        o = m + (k > -L ? 0.125 : 0.25);
    if ((s > r0 && e <= r1) || (s == r0 && e < r1))
        further();
    return o;
}

// Scores the rows of the upper and lower half separately and returns the mean per row. No row
// earns more than 1, so the result stays within 0 to 1.
double MeasureRepeatDetector::RowScan(const IntRect& rect, int line2, int line3, int line4)
{
    int w = 0;
    double parts[2] = {0, 0};
    for (int half = 0; half < 2; ++half) {
        const bool upper = half == 0;
        const int from = (upper ? line2 : line3) + 1, to = upper ? line3 : line4;
        enum { Opening, Slash, Crossing } phase = Opening;
        int k = 1, pairRows = 0;
        bool pair = false;
        Run reference, remembered;
        double sum = 0;
        auto spans = [&](const Run& run) { return run.start <= rect.left && run.end >= rect.right; };
        // In the upper half the slash is the right-hand run with the dot to its left; in the lower
        // half the sides are swapped.
        auto scoredRun = [&](const RowRuns& row) { return upper && row.n >= 2 ? row.last : row.first; };
        auto bookkeep = [&](const RowRuns& row) {
            if (row.n > 0)
                reference = row.first.colour < 0 ? reference : (upper ? scoredRun(row) : row.first);
            if (row.n >= 2) {
                pair = true;
                remembered = upper ? row.first : row.last;
                ++pairRows;
            } else {
                pair = false;
            }
        };
        for (int y = from; y <= to; ++y) {
            const RowRuns row = AnalyseRow(rect, y);
            ++w;
            if (phase == Opening) {
                sum += row.n == 0 ? 0 : row.n <= 2 ? 1 : 0.25;
                // Full-width rows at the start belong to the stave line above and are passed over
                // until the first row that is blank, has two runs or has one shorter run.
                if (row.n == 0 || row.n == 2 || (row.n == 1 && !spans(row.first))) {
                    bookkeep(row);
                    phase = Slash;
                }
                continue;
            }
            if (phase == Slash) {
                // One run across the whole rect after rows with pairs means that the next stave
                // line has been reached.
                const bool crossing = pairRows > 0 && row.n == 1 && spans(row.first);
                double score = 0;
                if (row.n > 0) {
                    const Run run = scoredRun(row);
                    const int middle = (run.start + run.end) / 2;
                    // Going down, the slash should overlap its last position and shift left: 38-48
                    // after 40-50 earns 0.5 + 0.25 + 0.25 = 1, while an unmoved run earns 0.75.
                    if (middle > reference.start && middle < reference.end)
                        score += 0.5;
                    score += run.start < reference.start ? 0.25 : run.start == reference.start ? 0.125 : 0;
                    score += run.end < reference.end ? 0.25 : run.end == reference.end ? 0.125 : 0;
                }
                if (pair) {
                    const Run current = upper ? row.first : (row.n < 2 ? row.first : row.last);
                    score = score / 2 + PairScore(row.n, remembered, current, &k) / 2;
                }
                sum += score;
                if (crossing) {
                    phase = Crossing;
                    continue;
                }
                // Must follow the scoring, which compares this row with the one remembered before
                // it.
                bookkeep(row);
                continue;
            }
            // Past the crossing the slash spans the sign.
            if (row.n == 1 && spans(row.first))
                sum += 1;
            else if (row.n >= 2 || (row.n == 1 && (row.first.start <= rect.left || row.first.end >= rect.right)))
                sum += 0.25;
        }
        // A half that never reached the crossing, or had too few rows with pairs, counts half. If
        // both fail, the mean cannot exceed 0.5 and Detect rejects the sign; if one of two equal
        // halves fails, it cannot exceed 0.75, so at best the sign passes with low confidence.
        parts[half] = phase == Crossing && pairRows >= m_minPairRows ? sum : sum / 2;
    }
    return w > 0 ? (parts[0] + parts[1]) / w : 0;
}

// Ownership of the new item passes to the manager through Append.
void CLocMgrMeasureRepeat::AddRepeat(int nStaff, const IntRect& r, bool bLowConfidence)
{
    auto pItem = std::make_unique<TRepeatData>();
    pItem->staff = nStaff;
    pItem->rect = r;
    pItem->lowConfidence = bLowConfidence ? 1 : 0;
    Append(std::move(pItem));
}

void CLocMgrMeasureRepeat::EmitItem(int i, CScoreBuilder& builder, int nCursor)
{
    // The cast relies on the items being TRepeatData, the type AddRepeat creates; another kind of
    // item in this manager would break it.
    const TRepeatData& item = static_cast<const TRepeatData&>(GetAt(i));
    builder.EmitMeasureRepeat(nCursor, item.rect, item.lowConfidence != 0);
}

} // namespace qv
