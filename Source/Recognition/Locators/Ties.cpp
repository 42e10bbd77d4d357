// Short ties between two noteheads of one pitch: too small and flat for the
// tracing from long runs, they are searched above and below every pair of
// same-position notes on neighbouring stems, followed from their apex to
// both ends and confirmed by the short-tie network.
#include "Recognition/Locators/ArcTracer.h"

#include "Recognition/Glyphon/Glyphon.h"
#include "Recognition/Glyphon/SymbolCodes.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

// IntRect's right and bottom are exclusive here, so the differences are the full width and height
// with no 1 added.
SizeRect ToSize(const IntRect& r)
{
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Null past the stem's last note, so callers loop up to kMaxStemNotes and stop at the first null;
// NoteCount is capped in case it exceeds the array.
const CLocNote* NoteAt(const CLocStem& stem, int i)
{
    return i < std::min(int(stem.NoteCount), kMaxStemNotes) ? stem.NoteOrder[i] : nullptr;
}

} // namespace

// Row of the staff line that the ink rows first..last (inclusive) in column x lie on, or -1. A
// line inside the rows wins at once; otherwise the nearest line counts if it is close and has no
// ink of its own at x, as when the curve has swallowed or displaced it.
int CArcTracer::StaffLineNear(int first, int last, int x) const
{
    StaveBreakpoint lines;
    lines.x = x;
    StaffEntryLinesAtX(lines, *m_pEntry);
    const int n = std::clamp(lines.lineCount, 0, kMaxStaveLines);
    if (n == 0)
        return -1;
    int best = -1, bestDistance = 0;
    for (int l = 0; l < n; ++l) {
        const int y = lines.lineY[l];
        if (first <= y && y <= last)
            return y;
        const int d = std::min(std::abs(y - first), std::abs(y - last));
        if (best < 0 || d < bestDistance)
            best = y, bestDistance = d;
    }
    // With m_S = 20 the tolerance is 4, so a line up to 3 rows away still counts. Black at the
    // line's own row means the line is drawn there apart from these rows.
    const int tol = std::max(3, (m_S + 2) / 5);
    if (bestDistance >= tol || Black(x, best))
        return -1;
    // The white run around the line ends at ink above (s - 1) and below (e). If either is outside
    // the given rows yet within the tolerance, that ink is taken for the staff line, slightly
    // shifted, and the rows are not on it.
    const RowRun white = RunInColumn(x, best);
    if ((white.s - 1 < first || white.s - 1 > last) && std::abs(white.s - 1 - best) <= tol)
        return -1;
    if ((white.e < first || white.e > last) && std::abs(white.e - best) <= tol)
        return -1;
    return best;
}

// Walks on from the rows of `column` through something tall crossing the curve, such as a stem,
// and returns the first column where the connected ink is low again and on a staff line. Returns
// -1 if the ink breaks off, the page ends or the reach is used up; `out` is written only on
// success. With m_S = 20 it tries 11 columns and takes 13 rows or more as tall.
int CArcTracer::FindLineCrossingColumn(const std::vector<std::pair<int, int>>& rows, int column, int step,
                                       std::vector<std::pair<int, int>>& out) const
{
    if (rows.empty())
        return -1;
    const int tall = (4 * m_S + 3) / 6;
    std::vector<std::pair<int, int>> current = rows;
    for (int i = 1; i <= (m_S + 1) / 2 + 1; ++i) {
        const int x = column + step * i;
        if (x < 0 || x >= m_pRuns->Width())
            return -1;
        std::vector<std::pair<int, int>> runs = ConnectedRuns(current, x);
        if (runs.empty())
            return -1;
        if (runs.back().second - runs.front().first + 1 < tall &&
            StaffLineNear(runs.front().first, runs.back().second, x) >= 0) {
            out = std::move(runs);
            return x;
        }
        current = std::move(runs);
    }
    return -1;
}

// Follows the ink column by column from one side of the apex (dir -1 left, 1 right) to the curve's
// end. Mode 1 is a curve whose ends hang below its apex, so the lower edge is tracked; other modes
// track the upper edge, and mode 0 leaves out the test for levelling off. Rows are inclusive.
CurvePoint CArcTracer::FollowLineFromApex(int firstRow, int lastRow, int column, int dir, int mode)
{
    // One entry per column passed, so the index equals the distance from the start column; the
    // default first 0, last -1 marks a column with no usable rows.
    struct Record {
        int first = 0, last = -1, column = 0;
        bool Empty() const { return last < first; }
    };
    const int gap = std::max(3, (2 * m_S + 5) / 10);
    const int lineCount = std::max(m_pEntry->breakpoints[0].lineCount, 1);
    const int step = std::max(m_Lw / lineCount, 1);
    const int tall = (4 * m_S + 3) / 6;
    std::vector<Record> records;
    std::vector<std::pair<int, int>> current{{firstRow, lastRow}}, previous;
    int c = column;
    bool previousOnLine = false;
    // End point on the tracked edge of the given rows; with no rows yet, it falls back to the
    // starting column itself.
    auto point = [&](int x, const std::vector<std::pair<int, int>>& rows) {
        if (rows.empty())
            return CurvePoint{column, mode == 1 ? lastRow : firstRow};
        return CurvePoint{x, mode == 1 ? rows.back().second : rows.front().first};
    };
    for (int guard = 0; guard < m_pRuns->Width(); ++guard) {
        // Ink this tall is no longer the curve alone. The search restarts from the previous
        // column's rows, and if no low column on a staff line follows, the curve ends just before
        // the obstacle.
        if (current.back().second - current.front().first + 1 >= tall) {
            std::vector<std::pair<int, int>> crossed;
            const int x = records.empty() ? -1 : FindLineCrossingColumn(previous, c - dir, dir, crossed);
            if (x < 0)
                return point(c - dir, previous);
            // Skipped columns get empty records, otherwise the index would no longer match the
            // distance from the start.
            for (; c != x; c += dir)
                records.push_back({0, -1, c});
            current = std::move(crossed);
        }
        // On two successive columns along a staff line, an edge jumping back toward the apex side
        // by `step` rows means the curve has run out and the bare line remains, so the end is the
        // column before.
        const bool onLine = StaffLineNear(current.front().first, current.back().second, c) >= 0;
        if (onLine && previousOnLine && !previous.empty()) {
            const bool moved = mode == 1 ? previous.back().second - current.back().second >= step
                                         : current.front().first - previous.front().first >= step;
            if (moved)
                return point(c - dir, previous);
        }
        // Looks for the nearest usable record at least `gap` columns back. With m_S = 20 the gap
        // is 4, so at distance 10 the search starts at record 6 and moves toward the apex.
        const int k = dir * (c - column);
        int t = -1;
        for (int j = std::min(k - gap, int(records.size()) - 1); j >= 0; --j)
            if (!records[std::size_t(j)].Empty()) {
                t = j;
                break;
            }
        records.push_back({current.front().first, current.back().second, c});
        if (mode != 0 && t >= 0) {
            const Record& r = records[std::size_t(t)];
            const Record& q = records.back();
            // The curve has ended when neither edge has moved further from the apex since that
            // record. Level rows count as ended too, and the older point is returned so that the
            // flat stretch is not added to the curve.
            const bool ended = mode == 1 ? r.first >= q.first && r.last >= q.last
                                         : q.first >= r.first && q.last >= r.last;
            if (ended)
                return CurvePoint{r.column, mode == 1 ? r.last : r.first};
        }
        const int next = c + dir;
        if (next < 0 || next >= m_pRuns->Width())
            return point(c, current);
        // Where the ink splits on leaving a staff line, only the run on the side the curve is
        // heading for is kept; the others may be the line itself.
        std::vector<std::pair<int, int>> runs = ConnectedRuns(current, next);
        if (onLine && runs.size() > 1)
            runs = {mode == 1 ? runs.back() : runs.front()};
        if (runs.empty())
            return point(c, current);
        previous = std::move(current);
        current = std::move(runs);
        previousOnLine = onLine;
        c = next;
    }
    return point(c, current);
}

// Geometric test of a traced curve, run before the costlier classifier: a is the left end, b the
// right. The curve may span at most m_H columns and must stay between the outer edges of the two
// heads.
bool CArcTracer::IsTieBetweenNotes(const SizeRect& left, const SizeRect& right, int dir, const SizeRect& apex,
                                   CurvePoint a, CurvePoint b) const
{
    if (b.x - a.x > m_H || a.x < left.x || b.x > right.x + right.width - 1)
        return false;
    // Each end must lie clear of the apex run, by 4 columns for m_S = 20; a trace that levelled
    // off at once fails here.
    const int d = (2 * m_S + 5) / 10;
    if (apex.x - a.x < d || b.x - (apex.x + apex.width - 1) < d)
        return false;
    // A curve through a notehead is the head's outline.
    const int cx = (a.x + b.x) / 2;
    const int cy = (std::min({a.y, b.y, apex.y}) + std::max({a.y, b.y, apex.y})) / 2;
    if (m_pLocator != nullptr)
        for (int s = 0; s < m_pLocator->StaveCount(); ++s) {
            CLocStave* pStave = m_pLocator->GetStave(s);
            for (int n = 0; n < pStave->StemCount(); ++n) {
                const CLocStem& stem = pStave->GetStem(n);
                for (int i = 0; i < kMaxStemNotes; ++i) {
                    const CLocNote* pNote = NoteAt(stem, i);
                    if (pNote == nullptr)
                        break;
                    const IntRect& h = pNote->HeadRect;
                    if (cx >= h.left && cx < h.right && cy >= h.top && cy < h.bottom)
                        return false;
                }
            }
        }
    // Multiplying by dir makes the drop from apex to end positive for both sides. With m_S = 20, a
    // drop under 4 rows at either end is rejected and 5 or more at both is accepted.
    const int hA = (a.y - apex.y) * dir, hB = (b.y - apex.y) * dir;
    if (hA < m_S / 5 || hB < m_S / 5)
        return false;
    if (hA >= m_S / 4 && hB >= m_S / 4)
        return true;
    // In between, a shallow curve is refused when both its ends lie on staff lines, since it could
    // be just a bump joining them.
    const RowRun ra = RunInColumn(a.x, a.y), rb = RunInColumn(b.x, b.y);
    return !(StaffLineNear(ra.s, ra.e - 1, a.x) >= 0 && StaffLineNear(rb.s, rb.e - 1, b.x) >= 0);
}

// Compares the box with the StemRect of stems carrying at least one note, on the nearest stave and
// its two neighbours. Boxes that merely touch do not overlap; without a locator or a nearest stave
// the answer is false.
bool CArcTracer::OverlapsNoteOrStem(const SizeRect& box) const
{
    if (m_pLocator == nullptr)
        return false;
    int index = -1;
    const IntRect r{box.x, box.y, box.x + box.width, box.y + box.height};
    if (m_pLocator->NearestStave(r, &index) == nullptr)
        return false;
    for (int s = std::max(index - 1, 0); s <= index + 1 && s < m_pLocator->StaveCount(); ++s) {
        CLocStave* pStave = m_pLocator->GetStave(s);
        for (int n = 0; n < pStave->StemCount(); ++n) {
            const CLocStem& stem = pStave->GetStem(n);
            const IntRect& st = stem.StemRect;
            if (stem.NoteCount > 0 && st.left < r.right && r.left < st.right && st.top < r.bottom && r.top < st.bottom)
                return true;
        }
    }
    return false;
}

// Stems are indexed from right to left: n - 1 is the staff's first and 0 its last. The pair loop
// therefore stops at 1, as stem 0 has no neighbour to its right.
void CArcTracer::FindTies()
{
    CLocStave* pStave = m_pLocator != nullptr ? m_pLocator->GetStave(m_staff) : nullptr;
    if (pStave == nullptr)
        return;
    const int n = pStave->StemCount();
    for (int c = n - 1; c >= 1; --c) {
        const CLocStem& stem = pStave->GetStem(c);
        for (int i = 0; i < kMaxStemNotes; ++i) {
            const CLocNote* pFirst = NoteAt(stem, i);
            if (pFirst == nullptr)
                break;
            // The nearest stem to the right with a note at this position.
            const CLocNote* pSecond = PartnerNote(*pStave, c, pFirst->NotePos, -1);
            // Heads further apart than m_S + m_H are skipped, since a tie accepted later spans at
            // most m_H columns.
            if (pSecond == nullptr ||
                std::abs(pFirst->HeadRect.right - 1 - pSecond->HeadRect.left) > m_S + m_H)
                continue;
            SearchTieRegion(pFirst->HeadRect, pSecond->HeadRect, 1);
            SearchTieRegion(pFirst->HeadRect, pSecond->HeadRect, -1);
        }
    }
    if (n == 0)
        return;
    // Ties into the staff's first notes and out of its last ones.
    auto shifted = [](IntRect r, int dx) {
        r.left += dx, r.right += dx;
        return r;
    };
    const CLocStem& first = pStave->GetStem(n - 1);
    for (int i = 0; i < kMaxStemNotes && NoteAt(first, i) != nullptr; ++i) {
        const IntRect& h = NoteAt(first, i)->HeadRect;
        SearchTieRegion(shifted(h, -m_H), h, 1);
        SearchTieRegion(shifted(h, -m_H), h, -1);
    }
    const CLocStem& last = pStave->GetStem(0);
    for (int i = 0; i < kMaxStemNotes && NoteAt(last, i) != nullptr; ++i) {
        const IntRect& h = NoteAt(last, i)->HeadRect;
        SearchTieRegion(h, shifted(h, m_H), 1);
        SearchTieRegion(h, shifted(h, m_H), -1);
    }
}

// Scans the area between the centres of the two heads, above them for dir 1 and below for -1, and
// offers each black row run as a possible apex. It reaches 1.5 m_S beyond the heads, 30 rows for
// m_S = 20.
void CArcTracer::SearchTieRegion(const IntRect& left, const IntRect& right, int dir)
{
    const int b = (3 * m_S + 1) / 2;
    SizeRect region;
    region.x = (left.left + left.right) / 2;
    region.width = (right.left + right.right) / 2 - region.x + 1;
    if (dir == 1) {
        region.y = left.top - b;
        region.height = (right.top + right.bottom) / 2 - region.y;
    } else {
        region.y = (left.top + left.bottom) / 2 + 1;
        region.height = right.bottom + b - region.y;
    }
    if (m_pLocator != nullptr)
        m_pLocator->ClipToPage(region);
    // Clipping to the page can leave nothing, for instance when a shifted head lies off its edge.
    if (region.width <= 0 || region.height <= 0)
        return;
    // Shared by the whole region, so that neighbouring rows of one stroke are not judged again.
    std::vector<std::pair<CurvePoint, CurvePoint>> tested;
    const int right_ = region.x + region.width;
    for (int i = 0; i < region.height; ++i) {
        // Rows are taken from the outer side toward the heads, so a curve is met at its apex
        // before its ends.
        const int y = dir == 1 ? region.y + i : region.y + region.height - 1 - i;
        int x = region.x;
        while (x < right_) {
            const RowRun q = RunInRow(x, y);
            // A run that does not advance x would loop forever.
            if (q.e <= x)
                break;
            // Runs leaving the region are passed over, which drops staff lines running through it;
            // an apex has to lie wholly between the head centres.
            if (q.black && q.s >= region.x && q.e <= right_)
                TestTieApex(left, right, dir, {q.s, y, q.Length(), 1}, tested);
            x = q.e;
        }
    }
}

// Takes one row run as the apex, traces both ends, and adds the arc if the geometry, the
// comparison with existing arcs and the classifier agree in turn.
void CArcTracer::TestTieApex(const IntRect& left, const IntRect& right, int dir, const SizeRect& apex,
                             std::vector<std::pair<CurvePoint, CurvePoint>>& tested)
{
    const int thick = (4 * m_S + 3) / 6;
    const int lastColumn = apex.x + apex.width - 1;
    // The ink must be thin at both ends of the run and the run at least half of m_S wide: for m_S
    // = 20, under 13 rows thick and at least 10 columns wide.
    const RowRun atLeft = RunInColumn(apex.x, apex.y), atRight = RunInColumn(lastColumn, apex.y);
    if (!atLeft.black || !atRight.black || atLeft.Length() >= thick || atRight.Length() >= thick ||
        apex.width < (m_S + 1) / 2)
        return;
    const CurvePoint a = FollowLineFromApex(atLeft.s, atLeft.e - 1, apex.x, -1, dir);
    const CurvePoint b = FollowLineFromApex(atRight.s, atRight.e - 1, lastColumn, 1, dir);
    if (!IsTieBetweenNotes(ToSize(left), ToSize(right), dir, apex, a, b))
        return;
    if (std::find(tested.begin(), tested.end(), std::make_pair(a, b)) != tested.end())
        return;
    // Recorded before the remaining checks, so a curve they refuse is not classified again from
    // its next row.
    tested.emplace_back(a, b);
    CArcheInfo tie;
    tie.kind = kArcTie;
    tie.below = dir == -1 ? 1 : 0;
    tie.bounds = FitSeedThickness({apex.x, apex.y, apex.x + apex.width, apex.y}, dir == 1);
    tie.start = a;
    tie.end = b;
    // The span must be up to date before the staff is chosen, as its centre is passed on, and
    // before the overlap test below.
    tie.UpdateSpanRect();
    tie.staff = ChooseArcStaff(m_staff, -dir, (tie.span.left + tie.span.right) / 2,
                               (tie.span.top + tie.span.bottom) / 2);
    // The same tie found from another apex row or traced already.
    auto area = [](const IntRect& r) {
        return double(std::max(r.right - r.left, 1)) * double(std::max(r.bottom - r.top, 1));
    };
    for (const std::unique_ptr<CArcheInfo>& p : m_arcs) {
        if (p->IsHairpin())
            continue;
        const IntRect& s = p->span;
        const int w = std::min(s.right, tie.span.right) - std::max(s.left, tie.span.left);
        // A flat span counts as one row high, matching the minimum of 1 in `area`.
        const int h = std::min(std::max(s.bottom, s.top + 1), std::max(tie.span.bottom, tie.span.top + 1)) -
                      std::max(s.top, tie.span.top);
        // An overlap of half the smaller span or more is the same arc: for spans of 400 and 240
        // pixels, 120 shared pixels are enough to drop the new one.
        if (w > 0 && h > 0 && 1000.0 * w * h >= 500.0 * std::min(area(s), area(tie.span)))
            return;
    }
    const int top = std::min({a.y, b.y, apex.y}), bottom = std::max({a.y, b.y, apex.y});
    const int cx = (a.x + b.x) / 2, cy = (top + bottom) / 2;
    // The classifier gets an m_H square centred on the curve. One reaching past the page edge is
    // not clipped; the candidate is dropped.
    SizeRect square{cx - m_H / 2, cy - m_H / 2, m_H, m_H};
    if (square.x < 0 || square.y < 0 || square.x + square.width > m_pRuns->Width() ||
        square.y + square.height > m_pRuns->Height())
        return;
    int code = 0;
    // A classifier set on the tracer takes precedence over the locator's engine.
    if (m_tieClassifier)
        code = m_tieClassifier(square);
    else if (m_pLocator != nullptr && m_pLocator->Engine() != nullptr)
        code = int(m_pLocator->Engine()
                       ->ClassifyShortTie(glyphon::SymbolBox{square.x, square.y, square.width, square.height})
                       .code);
    // The code must name the side that was searched; a tie recognised with the opposite curvature
    // is refused.
    if (code != int(dir == -1 ? glyphon::code::ShortTieDown : glyphon::code::ShortTieUp))
        return;
    AddArc(tie);
}

} // namespace qv
