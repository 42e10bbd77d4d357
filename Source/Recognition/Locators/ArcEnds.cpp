// Moving a traced arc's ends onto the thin strokes that join it to its
// notes: a tie's ends fade or merge with the heads it joins, so the legs
// stop short of them. From each of the two heads of one position that the
// arc most likely joins, the strokes leaving the head towards the arc are
// followed; where one runs on through connected ink to the traced end, the
// end moves to the stroke's far end beside the head.
#include "Recognition/Locators/ArcTracer.h"

#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/RunImage.h"

#include <algorithm>

namespace qv {

bool CArcTracer::FollowRunChain(int first, int last, int column, int dir, RunChain& chain,
                                std::vector<ChainRecord>& visited) const
{
    const int tall = (4 * m_S + 3) / 6;
    std::vector<std::pair<int, int>> current{{first, last}};
    chain = RunChain{};
    ChainRecord near{0, -1, 0}, far{0, -1, 0};
    for (int x = column;;) {
        const int lo = current.front().first, hi = current.back().second;
        // Into a head or a stem (tall) or onto a stave line: the stroke has
        // met what it joins.
        if (hi - lo + 1 >= tall || StaffLineNear(lo, hi, x) >= 0) {
            if (near.last >= 0) {
                chain.left = dir > 0 ? near : far;
                chain.right = dir > 0 ? far : near;
            }
            return true;
        }
        visited.push_back({lo, hi, x});
        if (near.last < 0)
            near = {lo, hi, x};
        far = {lo, hi, x};
        x += dir;
        if (x < 0 || x >= m_pRuns->Width())
            return false;
        current = ConnectedRuns(current, x);
        if (current.empty())
            return false;
    }
}

void CArcTracer::CollectRunChains(const IntRect& window, int dir, std::vector<RunChain>& chains) const
{
    std::vector<ChainRecord> visited;
    const int from = dir > 0 ? window.left : window.right - 1;
    for (int x = from; x >= window.left && x < window.right; x += dir) {
        for (int y = window.top; y < window.bottom;) {
            const RowRun run = RunInColumn(x, y);
            if (run.e <= y)
                break;
            const int first = std::max(int(run.s), window.top), last = run.e - 1;
            y = run.e;
            if (!run.black)
                continue;
            const bool seen = std::any_of(visited.begin(), visited.end(), [&](const ChainRecord& r) {
                return r.column == x && r.first <= last && first <= r.last;
            });
            if (seen)
                continue;
            RunChain chain;
            if (FollowRunChain(run.s, last, x, dir, chain, visited) && chain.left.last >= 0 && chain.right.last >= 0)
                chains.push_back(chain);
        }
    }
}

bool CArcTracer::ChainReachesEnd(const RunChain& chain, CurvePoint p, int dir, bool cap) const
{
    // Going right (a chain beside the left head) a cap's stroke rises and
    // a cup's falls; going left the other way.
    const bool descends = chain.right.first > chain.left.first && chain.right.last > chain.left.last;
    if ((dir > 0) == (cap == descends))
        return false;
    // From the chain's end beside the head to the traced end point.
    const ChainRecord& e = dir > 0 ? chain.left : chain.right;
    const int top = cap ? p.y : e.first, bottom = cap ? e.last : p.y;
    if (bottom < top || (p.x - e.column) * dir < 0)
        return false;
    std::vector<std::pair<int, int>> rows{{e.first, e.last}};
    for (int x = e.column + dir; (p.x - x) * dir >= 0; x += dir) {
        std::vector<std::pair<int, int>> next;
        for (const auto& r : ConnectedRuns(rows, x))
            if (r.second >= top && r.first <= bottom)
                next.emplace_back(std::max(r.first, top), std::min(r.second, bottom));
        if (next.empty())
            return false;
        rows = std::move(next);
    }
    return std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return r.first <= p.y && p.y <= r.second; });
}

void CArcTracer::RefineArcEnds(const IntRect& seed, CurvePoint& start, CurvePoint& end, bool cap) const
{
    CArcheInfo probe;
    probe.bounds = seed;
    probe.start = start;
    probe.end = end;
    probe.below = cap ? 0 : 1;
    probe.staff = m_staff;
    IntRect t, g;
    if (!FindNotePair(probe, t, g))
        return;
    const int c = (3 * m_S + 1) / 2;
    auto window = [&](const IntRect& head, bool leftHead) {
        const int cx = (head.left + head.right) / 2, cy = (head.top + head.bottom) / 2;
        const int w = c + head.Width() / 2, h = c + head.Height() / 2;
        IntRect r{leftHead ? cx : cx - w + 1, cap ? cy - h : cy, leftHead ? cx + w : cx + 1, cap ? cy + 1 : cy + h};
        if (m_pLocator != nullptr)
            m_pLocator->ClipRectToPage(r);
        return r;
    };
    const IntRect a = window(t, true), b = window(g, false);
    if (a.IsEmpty() || b.IsEmpty())
        return;
    std::vector<RunChain> left, right;
    CollectRunChains(a, 1, left);
    CollectRunChains(b, -1, right);
    auto rowsOf = [](const RunChain& k) {
        return std::pair{std::min(k.left.first, k.right.first), std::max(k.left.last, k.right.last)};
    };
    for (const RunChain& A : left)
        for (const RunChain& B : right) {
            const auto ra = rowsOf(A), rb = rowsOf(B);
            const bool aDescends = A.right.first > A.left.first && A.right.last > A.left.last;
            const bool bDescends = B.right.first > B.left.first && B.right.last > B.left.last;
            if (ra.second < rb.first || rb.second < ra.first || aDescends == cap || bDescends != cap)
                continue;
            // The first pair whose shapes fit the arc is the one tried.
            if (ChainReachesEnd(A, start, 1, cap))
                start = {A.left.column, cap ? A.left.last : A.left.first};
            if (ChainReachesEnd(B, end, -1, cap))
                end = {B.right.column, cap ? B.right.last : B.right.first};
            return;
        }
}

} // namespace qv
