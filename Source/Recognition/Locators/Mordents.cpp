/*
 * Finds a zig-zag ornament by walking a pixel column away from a note group, growing an outline
 * around the black runs it meets and scoring how the outline's turns alternate. FindNear picks the
 * starting points and calls WalkColumn, which seeds box and columns, widens them with TraceSide,
 * levels a middle stroke with BridgeStroke and asks Score for a verdict. These steps share box and
 * columns: entry i of columns belongs to page column box.left + i, so a change to the left edge of
 * one must be matched in the other. Rows and columns are half-open ranges, the end being one past
 * the last pixel.
 */
#include "Recognition/Locators/Mordents.h"

#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/StaveParams.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

// Without params or a staff, m_space stays 0, and FindNear then finds nothing instead of working
// with a zero scale.
CMordentFinder::CMordentFinder(const CRunImage* pRuns, const StaveParams* pParams) : m_pRuns(pRuns), m_pParams(pParams)
{
    if (pParams != nullptr && pParams->staff != nullptr) {
        const StaffEntry& e = *pParams->staff;
        m_space = e.lineSpacing;
        const int lines = e.breakpointCount > 0 ? e.breakpoints[0].lineCount : 0;
        // The entry's thickness is shared out over its lines: 15 over five lines gives 3. With no
        // breakpoint or no lines it is taken as it is, which also avoids dividing by zero.
        m_lineThickness = lines > 0 ? e.lineThickness / lines : e.lineThickness;
    }
}

// Tries the centre column upwards, then downwards, and turns to the stem when both fail. Read
// above and box after a true result alone: a failed search leaves box at the last object traced
// and above at its old value.
bool CMordentFinder::FindNear(const IntRect& g, const IntRect& stem, int direction)
{
    kind = 3;
    bool found = false;
    if (m_pRuns != nullptr && m_space > 0) {
        const int xc = (g.left + g.right) / 2;
        if (WalkColumn(xc, g.top, -1)) {
            above = 1;
            found = true;
        } else if (WalkColumn(xc, g.bottom, +1)) {
            above = 0;
            found = true;
        } else if (!stem.IsEmpty()) {
            // Beyond the stem's end, when ink sticks out of it there.
            const int mid = (stem.top + stem.bottom) / 2;
            int edge = direction < 0 ? stem.top : stem.bottom;
            int extent = direction < 0 ? mid : mid;
            bool any = false;
            for (int x = stem.left; x < stem.right; ++x) {
                // The run through the stem's middle row is measured in this column. A column that
                // is white there says nothing about the stem's length and is skipped.
                int16_t y = int16_t(mid), end = 0;
                if (m_pRuns->FindRunInColumn(x, y, end) != 0)
                    continue;
                // The first black column replaces the starting value; later ones can only push the
                // extent farther out, to the smallest top going up or the largest exclusive bottom
                // going down.
                extent = any ? (direction < 0 ? std::min<int>(extent, y) : std::max<int>(extent, end)) : (direction < 0 ? y : end);
                any = true;
            }
            if (any && extent != edge) {
                const int xs = (stem.left + stem.right) / 2;
                if (direction < 0 && WalkColumn(xs, extent, -1)) {
                    above = 1;
                    found = true;
                } else if (direction > 0 && WalkColumn(xs, extent - 1, +1)) {
                    // The extent is exclusive when going down, so the last black row is one less,
                    // and the walk must start on that row.
                    above = 0;
                    found = true;
                }
            }
        }
    }
    // The tried boxes are shared by the walks of one call, so that an object reached twice is
    // scored once. They mean nothing for the next group.
    m_tried.clear();
    return found;
}

// Moves from y0 in direction a, -1 up or +1 down, from one black run to the next, and traces an
// object around each. It gives up at the page edge or after 2.7 spaces: a space of 20 allows 54
// rows.
bool CMordentFinder::WalkColumn(int x, int y0, int a)
{
    const int reach = int(2.7 * m_space);
    const int ymin = std::max(0, y0 - reach), ymax = std::min(m_pRuns->Height() - 1, y0 + reach);
    if (x < 0 || x >= m_pRuns->Width())
        return false;
    int n = y0;
    for (;;) {
        n += a;
        if (n < ymin || n > ymax)
            return false;
        // FindRunInColumn returns 0 for a black run, and sets s to the run's first row and e to
        // the row after its last. Thus s - 1 and e are the rows just outside it.
        int16_t s = int16_t(n), e = 0;
        // Past the black run holding n, then past the white gap after it.
        if (m_pRuns->FindRunInColumn(x, s, e) == 0)
            n = a < 0 ? s - 1 : e;
        if (n < ymin || n > ymax)
            return false;
        s = int16_t(n);
        if (m_pRuns->FindRunInColumn(x, s, e) != 0)
            n = a < 0 ? s - 1 : e;
        if (n < ymin || n > ymax)
            return false;
        s = int16_t(n);
        if (m_pRuns->FindRunInColumn(x, s, e) != 0)
            return false;
        // The run found is the seed: a box one column wide and a single entry, from which both
        // sides are grown.
        box = IntRect{x, s, x + 1, e};
        columns.assign(1, ColumnRun{s, e});
        const bool traced = TraceSide(-1) && TraceSide(+1);
        // An object narrower than a space is too small for the sign. The walk goes on from the
        // object's far row, so that its own ink is skipped in the next turn.
        if (box.Width() < m_space) {
            columns.clear();
            n = a < 0 ? box.top : box.bottom - 1;
            continue;
        }
        if (traced) {
            // From here box is one column wider than columns. The lookup and the stored entry both
            // use the widened box, so equal objects compare equal.
            ++box.right;
            const bool tried = std::find(m_tried.begin(), m_tried.end(), box) != m_tried.end();
            if (!tried) {
                m_tried.push_back(box);
                // Must come before Score, because it rewrites the stroke's columns, which would
                // otherwise add turns of their own to both outlines.
                const bool stroke = BridgeStroke();
                const double score = Score();
                columns.clear();
                // The pattern score is at most 0.9, so three lists of three and one of two give at
                // most 0.4375 + 0.45 = 0.8875. Passing therefore takes exactly three turns in all
                // four lists.
                if (score >= 0.89) {
                    kind = stroke ? 2 : 0;
                    return true;
                }
            }
        }
        columns.clear();
        n = a < 0 ? box.top : box.bottom - 1;
    }
}

// Follows the object column by column from the middle of its last known run. True means it ended,
// at white, at the page edge or where a bare stave line goes on; false means it outgrew the
// limits, 50 wide or 42 tall for a space of 20.
bool CMordentFinder::TraceSide(int side)
{
    const int maxWidth = int(2.5 * m_space), maxHeight = int(2.1 * m_space);
    const int thin = m_lineThickness + int(0.05 * m_space);
    for (int x = side < 0 ? box.left - 1 : box.right; x >= 0 && x < m_pRuns->Width(); x += side) {
        const ColumnRun prev = side < 0 ? columns.front() : columns.back();
        int16_t s = int16_t((prev.top + prev.bottom) / 2), e = 0;
        if (m_pRuns->FindRunInColumn(x, s, e) != 0) {
            // A white middle: the run just above or below the gap.
            if (s > prev.top && s <= prev.bottom && s > 0) {
                int16_t t = int16_t(s - 1);
                m_pRuns->FindRunInColumn(x, t, e);
                s = t;
            } else if (e >= prev.top && e < prev.bottom) {
                int16_t t = e;
                m_pRuns->FindRunInColumn(x, t, e);
                s = t;
            } else
                return true;
        }
        // A run no thicker than a stave line, lying on one, is taken as the line leaving the
        // object. Without this test the trace would follow the line until the width limit rejected
        // the sign.
        if (e - s <= thin && m_pParams != nullptr && m_pParams->staff != nullptr) {
            StaveBreakpoint lines;
            lines.x = x;
            StaffEntryLinesAtX(lines, *m_pParams->staff);
            for (int j = 0; j < lines.lineCount && j < kMaxStaveLines; ++j)
                if (lines.lineY[j] >= s && lines.lineY[j] < e)
                    return true;
        }
        if (side < 0)
            columns.insert(columns.begin(), ColumnRun{s, e});
        else
            columns.push_back(ColumnRun{s, e});
        // The box grows before the size test, so a rejected object still has a box covering the
        // columns seen so far, and WalkColumn can step past it.
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x + 1);
        box.top = std::min<int>(box.top, s);
        box.bottom = std::max<int>(box.bottom, e);
        if (box.Width() > maxWidth || box.Height() > maxHeight)
            return false;
    }
    return true;
}

// Looks in the middle of the object for a column inked over nearly its full height and levels the
// columns around it. False leaves columns untouched. For 50 columns the search covers indexes 17
// to 29.
bool CMordentFinder::BridgeStroke()
{
    const int n = int(columns.size());
    const int slack = int(0.05 * box.Height());
    int k = -1;
    for (int i = int(0.35 * n); i < int(0.6 * n) && k < 0; ++i) {
        const ColumnRun& c = columns[std::size_t(i)];
        if ((c.top == box.top && c.bottom >= box.bottom - slack) || (c.bottom == box.bottom && c.top <= box.top + slack))
            k = i;
    }
    if (k < 0)
        return false;
    auto touches = [&](int i) { return columns[std::size_t(i)].top == box.top || columns[std::size_t(i)].bottom == box.bottom; };
    // Moves left down the stroke's flank, as long as the columns touch the box's edge or their
    // tops do not rise. The next loop steps back over a level stretch, so that l stands at its
    // inner end. The right side does the same with bottoms.
    int l = k;
    while (l > 0 && (touches(l - 1) || columns[std::size_t(l - 1)].top >= columns[std::size_t(l)].top))
        --l;
    while (l < k && columns[std::size_t(l + 1)].top == columns[std::size_t(l)].top && !touches(l + 1))
        ++l;
    int r = k;
    while (r + 1 < n && (touches(r + 1) || columns[std::size_t(r + 1)].bottom <= columns[std::size_t(r)].bottom))
        ++r;
    while (r > k && columns[std::size_t(r - 1)].bottom == columns[std::size_t(r)].bottom && !touches(r - 1))
        --r;
    // The columns strictly between l and r take the mean of the two ends: 10 to 20 and 12 to 24
    // give 11 to 22. The ends themselves stay as traced.
    const int16_t top = int16_t((columns[std::size_t(l)].top + columns[std::size_t(r)].top) / 2);
    const int16_t bottom = int16_t((columns[std::size_t(l)].bottom + columns[std::size_t(r)].bottom) / 2);
    for (int i = l + 1; i < r; ++i)
        columns[std::size_t(i)] = ColumnRun{top, bottom};
    return true;
}

namespace {

// Plateaus of values v whose neighbours are both larger or equal (bMin) or
// both smaller or equal; a missing neighbour counts as passing.
void Plateaus(const std::vector<int>& v, int left, bool bMin, std::vector<CMordentFinder::Extremum>& out)
{
    const int n = int(v.size());
    // Equal neighbours are taken as one plateau. For rows 5, 3, 3, 6 with left 100 and bMin set,
    // the result is the single plateau [101, 103) at row 3.
    for (int i = 0; i < n;) {
        int j = i;
        while (j + 1 < n && v[std::size_t(j + 1)] == v[std::size_t(i)])
            ++j;
        const bool leftOk = i == 0 || (bMin ? v[std::size_t(i - 1)] >= v[std::size_t(i)] : v[std::size_t(i - 1)] <= v[std::size_t(i)]);
        const bool rightOk = j == n - 1 || (bMin ? v[std::size_t(j + 1)] >= v[std::size_t(i)] : v[std::size_t(j + 1)] <= v[std::size_t(i)]);
        if (leftOk && rightOk)
            out.push_back({int16_t(left + i), int16_t(left + j + 1), v[std::size_t(i)]});
        i = j + 1;
    }
}

} // namespace

void CMordentFinder::TopExtrema(std::vector<Extremum>& peaks, std::vector<Extremum>& dips) const
{
    std::vector<int> tops;
    for (const ColumnRun& c : columns)
        tops.push_back(c.top);
    // A peak of the upper outline is a smallest row.
    Plateaus(tops, box.left, true, peaks);
    Plateaus(tops, box.left, false, dips);
}

void CMordentFinder::BottomExtrema(std::vector<Extremum>& highs, std::vector<Extremum>& lows) const
{
    std::vector<int> bottoms;
    for (const ColumnRun& c : columns)
        bottoms.push_back(c.bottom);
    Plateaus(bottoms, box.left, true, highs);
    Plateaus(bottoms, box.left, false, lows);
}

// Removes L[i] and joins its two neighbours in M, so that the two lists go on alternating. Both
// lists change, so indexes and pointers into them are stale afterwards.
void CMordentFinder::RemoveExtremum(std::vector<Extremum>& L, std::vector<Extremum>& M, std::size_t i) const
{
    // A copy, because the entry is erased from L below.
    const Extremum e = L[i];
    // M's first entry is then just the outermost column, an edge effect; it goes instead. The
    // nested call cannot return to this branch, as that entry starts at box.left.
    if (i == 0 && e.first == box.left + 1 && !M.empty() && M.front().end == e.first) {
        RemoveExtremum(M, L, 0);
        return;
    }
    if (i + 1 == L.size() && e.end == box.right - 1 && !M.empty() && M.back().first == e.end) {
        RemoveExtremum(M, L, M.size() - 1);
        return;
    }
    int left = -1, right = -1;
    for (std::size_t k = 0; k < M.size(); ++k) {
        if (M[k].end <= e.first)
            left = int(k);
        if (M[k].first >= e.end && right < 0)
            right = int(k);
    }
    int absorber = left, partner = right;
    // The neighbour farther in height absorbs the other and keeps its own row. With e at 10 and
    // neighbours at 14 and 20, the one at 20 survives. A sole neighbour becomes the absorber, and
    // nothing is erased from M.
    if (left < 0 || (right >= 0 && std::abs(M[std::size_t(right)].y - e.y) > std::abs(M[std::size_t(left)].y - e.y)))
        std::swap(absorber, partner);
    if (absorber >= 0) {
        Extremum& a = M[std::size_t(absorber)];
        a.first = std::min(a.first, e.first);
        a.end = std::max(a.end, e.end);
        if (partner >= 0) {
            a.first = std::min(a.first, M[std::size_t(partner)].first);
            a.end = std::max(a.end, M[std::size_t(partner)].end);
        }
    }
    L.erase(L.begin() + std::ptrdiff_t(i));
    if (partner >= 0)
        M.erase(M.begin() + partner);
}

// Thins out L against M in one of two ways: one-column turns too close sideways to a neighbour,
// or, with bShallow, turns that differ too little in height. At least one entry of L stays.
void CMordentFinder::Prune(std::vector<Extremum>& L, std::vector<Extremum>& M, bool bShallow) const
{
    // A space of 40 gives 2. Below 20 the shallow limit is 0 and removes nothing, while the
    // sideways limit stays at 1.
    const int near = bShallow ? int(0.05 * m_space) : std::max(1, int(0.05 * m_space));
    for (bool removed = true; removed && L.size() >= 2;) {
        removed = false;
        for (std::size_t i = 0; i < L.size() && !removed; ++i) {
            const Extremum& e = L[i];
            if (!bShallow && e.end - e.first > 1)
                continue;
            const Extremum* left = nullptr;
            const Extremum* right = nullptr;
            for (const Extremum& m : M) {
                if (m.end <= e.first)
                    left = &m;
                if (m.first >= e.end && right == nullptr)
                    right = &m;
            }
            const bool close = bShallow ? ((left && std::abs(left->y - e.y) < near) || (right && std::abs(right->y - e.y) < near))
                                        : ((left && e.first - left->end <= near) || (right && right->first - e.end <= near));
            // One removal ends the scan, since e, left and right point into lists that have just
            // changed; the outer loop starts again from the first entry.
            if (close) {
                RemoveExtremum(L, M, i);
                removed = true;
            }
        }
    }
}

// Adds credit for neighbouring turns that stand in the expected order from left to right: A and B
// of the upper outline, C and D of the lower one. The largest sum is 0.9.
double CMordentFinder::PatternScore(const std::vector<Extremum>& A, const std::vector<Extremum>& B,
                                    const std::vector<Extremum>& C, const std::vector<Extremum>& D)
{
    auto mid = [](const Extremum& e) { return (e.first + e.end) / 2.0; };
    auto overlap = [](const Extremum& e, const Extremum& d) {
        return (e.first >= d.first && e.first < d.end) || (e.end > d.first && e.end <= d.end);
    };
    double g = 0;
    if (!A.empty() && !B.empty() && mid(B[0]) < mid(A[0]))
        g += 0.05;
    bool test2 = false;
    if (!C.empty() && !D.empty() && mid(D[0]) < mid(C[0])) {
        g += 0.1;
        test2 = true;
    }
    // This pair counts only as a substitute for the one before, so the two together earn 0.1 at
    // most.
    if (!test2 && !A.empty() && !C.empty() && mid(C[0]) < mid(A[0]))
        g += 0.1;
    if (A.size() >= 1 && D.size() >= 2)
        g += mid(A[0]) < mid(D[1]) ? 0.1 : overlap(A[0], D[1]) ? 0.05 : 0;
    if (B.size() >= 2 && D.size() >= 2 && mid(D[1]) < mid(B[1]))
        g += 0.1;
    if (B.size() >= 2 && C.size() >= 2 && mid(B[1]) < mid(C[1]))
        g += 0.1;
    if (A.size() >= 2 && C.size() >= 2 && mid(C[1]) < mid(A[1]))
        g += 0.1;
    if (A.size() >= 2 && D.size() >= 3)
        g += mid(A[1]) < mid(D[2]) ? 0.1 : overlap(A[1], D[2]) ? 0.05 : 0;
    if (B.size() >= 3 && D.size() >= 3 && mid(D[2]) < mid(B[2]))
        g += 0.1;
    if (C.size() >= 3 && D.size() >= 3 && mid(D.back()) < mid(C.back()))
        g += 0.1;
    if (A.size() >= 3 && B.size() >= 3 && mid(B.back()) < mid(A.back()))
        g += 0.05;
    return g;
}

// Single-column turns are pruned before shallow ones, in both directions for each outline, as
// removing from one list merges entries of the other. A list with fewer than two or more than four
// turns left voids the score.
double CMordentFinder::Score()
{
    std::vector<Extremum> A, B, C, D;
    TopExtrema(A, B);
    BottomExtrema(C, D);
    Prune(A, B, false);
    Prune(B, A, false);
    Prune(A, B, true);
    Prune(B, A, true);
    Prune(C, D, false);
    Prune(D, C, false);
    Prune(C, D, true);
    Prune(D, C, true);
    auto count = [](const std::vector<Extremum>& L) { return L.size() == 3 ? 1.0 : L.size() == 2 || L.size() == 4 ? 0.5 : 0.0; };
    const double a = count(A), b = count(B), c = count(C), d = count(D);
    if (a == 0 || b == 0 || c == 0 || d == 0)
        return 0;
    const double e = (a + b + c + d) / 4;
    const double g = PatternScore(A, B, C, D);
    return g < 0.5 ? 0 : 0.5 * g + 0.5 * e;
}

} // namespace qv
