// Tracing a tie or slur from the run at its apex: both legs are followed
// row by row until they end, the arc is checked, given a staff and a kind,
// and recorded unless it is the same curve as one recorded already.
#include "Recognition/Locators/ArcTracer.h"

#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qv {

namespace {

// Legs that cross stave lines resume past them; a curve crosses a staff's
// lines at most a few times.
constexpr int kMaxJunctions = 16;

int CentreX(const IntRect& r)
{
    return (r.left + r.right) / 2;
}

int CentreY(const IntRect& r)
{
    return (r.top + r.bottom) / 2;
}

} // namespace

// Sets the rows between which a leg from p may run: the gap below the selected staff when p lies
// under its bottom, otherwise the gap above it, so a point inside the staff gets the upper gap.
// Beyond the first or last staff the gap reaches to the page edge.
void CArcTracer::GetTraceBand(CurvePoint p, int& bandTop, int& bandBottom) const
{
    // The margin truncates: a spacing of 25 gives 2 rows, one below 10 gives none.
    const int d = int(0.1 * m_S);
    if (BottomY(p.x) < p.y) {
        bandTop = BottomY(p.x) + d;
        bandBottom = m_staff + 1 < m_staffCount ? TopY(p.x, m_staff + 1) - d : m_pRuns->Height();
    } else {
        bandBottom = TopY(p.x) - d;
        bandTop = m_staff > 0 ? BottomY(p.x, m_staff - 1) + d : 0;
    }
}

// Follows one outer edge from p, a row at a time in direction dy, and leaves the last accepted
// point in out. False means that p itself is not ink; other stops return true, even if out is
// still p. This method and CrossJunction call each other: a leg that meets a crossing line hands
// over, and a new leg may start beyond it.
bool CArcTracer::TraceLeg(CurvePoint p, CurvePoint& out, int dy, bool leftEdge, bool first, int seedX)
{
    int bandTop = 0, bandBottom = 0;
    GetTraceBand(p, bandTop, bandBottom);
    const int limit = dy > 0 ? bandBottom : bandTop;
    const RowRun r0 = RunInRow(p.x, p.y);
    out = p;
    if (!r0.black)
        return false;
    int ps = r0.s, pe = r0.e;
    int refS = -1, refE = -1, refRow = p.y, count = 0;
    int x = leftEdge ? ps : pe - 1;
    const int height = m_pRuns->Height();
    for (int y = p.y + dy; y >= 0 && y < height; y += dy) {
        RowRun q = RunInRow(x, y);
        // The edge column is white here, so the curve has drawn inwards. RunInRow then returns the
        // white gap, whose far end leads to the ink: a left edge at 100 follows a gap ending at
        // 103, but one ending at 104 ends the leg.
        if (!q.black) {
            if (q.e <= q.s)
                break;
            if (leftEdge) {
                if (q.e - ps >= 4)
                    break;
                x = q.e;
            } else {
                if (pe - q.s >= 4)
                    break;
                x = q.s - 1;
            }
            q = RunInRow(x, y);
            if (!q.black)
                break;
        }
        const int dist = limit - y;
        const int L = q.Length(), Lp = pe - ps;
        const bool beyond = dy > 0 ? y > bandBottom : y < bandTop;
        const bool shortPrevious = dy > 0 ? Lp < 1.5 * m_W : Lp < m_W;
        // A run that suddenly widens is taken for a crossing line. It is either longer than three
        // heads at or past the band edge, or more than twice a previous run that was short or lay
        // close to that edge. With m_W 25, after a run of 10 a run of 21 is a junction and one of
        // 20 is not.
        if ((L > 3 * m_W && (std::abs(dist) < m_Lw / 5 || beyond)) ||
            ((shortPrevious || std::abs(dist) < 2) && L > 2 * Lp)) {
            if (m_junctionDepth < kMaxJunctions) {
                ++m_junctionDepth;
                CurvePoint crossed;
                // The crossing starts from the last accepted row, because ps and pe belong to that
                // row and not to the widened one. If it fails, out keeps the point already there.
                if (CrossJunction({leftEdge ? ps : pe - 1, y - dy}, crossed, dy, leftEdge, seedX, first))
                    out = crossed;
                --m_junctionDepth;
            }
            break;
        }
        // Edges that stop moving mean an upright stroke rather than a curve; one steady side is
        // enough. Past m_B / 2 such rows the leg ends back at the reference row, where the upright
        // part began. With m_B 10 the sixth counted row ends it.
        if (std::abs(pe - q.e) < 2 || std::abs(ps - q.s) < 2) {
            if (std::abs(refE - q.e) < 2 || std::abs(refS - q.s) < 2) {
                if (++count > m_B / 2) {
                    out = {leftEdge ? refS : refE - 1, refRow};
                    return true;
                }
            } else {
                refS = ps, refE = pe, refRow = y - dy;
                count = 1;
            }
        }
        out = {leftEdge ? q.s : q.e - 1, y};
        ps = q.s, pe = q.e;
        x = leftEdge ? q.s : q.e - 1;
    }
    return true;
}

// Carries a leg over a crossing line: finds where the curve entered the run at p, lays a straight
// line from there through the run's middle and walks along it while there is ink. On false, out is
// untouched.
bool CArcTracer::CrossJunction(CurvePoint p, CurvePoint& out, int dy, bool leftEdge, int seedX, bool first)
{
    const RowRun r = RunInRow(p.x, p.y);
    if (!r.black)
        return false;
    const int mid0 = (r.s + r.e) / 2;
    // From the end the curve came from towards the run's middle: the first
    // column whose ink goes on against the direction of travel shows where
    // the curve came from.
    const int step = leftEdge ? -1 : 1;
    int c = leftEdge ? r.e - 1 : r.s;
    int cy = -1;
    for (;; c += step) {
        if (leftEdge ? c < mid0 : c > mid0)
            return false;
        const RowRun q = RunInColumn(c, p.y);
        if (!q.black)
            return false;
        // A column is flush when its ink does not reach back past this row. Going down at row 50,
        // a column inked from row 47 is not flush and gives cy 47.
        const bool flush = dy > 0 ? q.s == p.y : q.e - 1 == p.y;
        if (!flush) {
            cy = dy > 0 ? q.s : q.e - 1;
            break;
        }
    }
    const RowRun back = RunInRow(c, cy);
    int mid1 = (back.s + back.e) / 2;
    // On the leg that starts at the seed, the entry run can be the bow itself, whose middle lies
    // inwards of the seed's end and would flatten the line. The seed's end column is used instead
    // if it is inked in that row.
    if (first && (leftEdge ? mid1 > seedX : mid1 < seedX) && Black(seedX, cy))
        mid1 = seedX;
    // An entry at (110, 40) and a middle at (100, 50) put column 90 in row 60. If both share a
    // column, YAt returns cy for each x, which lies behind p, and the progress test below refuses
    // the result.
    ArcLine line{{mid0, p.y}, {mid1, cy}};
    CurvePoint last{-1, -1};
    const int width = m_pRuns->Width();
    for (int x = mid0 + step; x >= 0 && x < width; x += step) {
        const int y = line.YAt(x);
        if (!Black(x, y))
            break;
        last = {x, y};
    }
    if (last.x < 0 || (last.y - p.y) * dy < 2 || (mid0 - last.x) * (leftEdge ? 1 : -1) < 2)
        return false;
    // Tracing resumes where the ink is narrower than a head; otherwise the point reached on the
    // line is the end.
    if (RunInRow(last.x, last.y).Length() < m_W) {
        CurvePoint resumed;
        if (TraceLeg(last, resumed, dy, leftEdge, false, seedX))
            last = resumed;
    }
    out = last;
    return true;
}

// Returns the seed with its inner side moved to the bow's thickness: bottom for a cap, top for a
// cup. The first column from each end with ink thinner than m_B is measured, which passes over
// deep ink joined to the bow, and the thicker of the two counts. Without such a column the seed
// comes back unchanged.
IntRect CArcTracer::FitSeedThickness(const IntRect& seed, bool cap) const
{
    IntRect r = seed;
    const int row = cap ? seed.top : seed.bottom;
    for (int c = seed.left; c < seed.right; ++c) {
        const RowRun q = RunInColumn(c, row);
        if (q.black && q.Length() < m_B) {
            if (cap)
                r.bottom = q.e;
            else
                r.top = q.s;
            break;
        }
    }
    for (int c = seed.right - 1; c >= seed.left; --c) {
        const RowRun q = RunInColumn(c, row);
        if (q.black && q.Length() < m_B) {
            if (cap)
                r.bottom = std::max(r.bottom, int(q.e));
            else
                r.top = std::min(r.top, int(q.s));
            break;
        }
    }
    return r;
}

// Builds the arc from the seed and the leg ends, then refuses shapes that bend or spread too
// little. On false the arc is partly filled and has to be dropped.
bool CArcTracer::ShapeArc(const IntRect& seed, bool cap, CurvePoint left, CurvePoint right, CArcheInfo& arc) const
{
    const int dy = cap ? 1 : -1;
    const int top = seed.top;
    // A leg that ended inwards of the seed is replaced by the seed's own end, so the ends given to
    // RefineArcEnds span at least the seed.
    arc.start = seed.left <= left.x ? CurvePoint{seed.left, top} : left;
    arc.end = seed.right - 1 >= right.x ? CurvePoint{seed.right - 1, top} : right;
    RefineArcEnds({seed.left, top, seed.right, top + 1}, arc.start, arc.end, cap);
    // Multiplying by dy makes the heights positive for caps and cups alike. With m_B 10, one leg
    // must reach 6 rows from the seed to pass the next test.
    const int hL = (arc.start.y - top) * dy, hR = (arc.end.y - top) * dy;
    // Too flat for a curve: a bracket or a line, left to other tests.
    if (0.6 * m_B > std::max(hL, hR))
        return false;
    if (arc.end.x - arc.start.x > m_pRuns->Width() / 2 && std::min(hL, hR) < m_B)
        return false;
    // The spread is what the legs add to the seed: ends at 80 and 170 around a seed from 100 to
    // 140 give 90 - 39 = 51.
    if (m_minSpread > (arc.end.x - arc.start.x) - (seed.right - 1 - seed.left))
        return false;
    arc.bounds = FitSeedThickness(seed, cap);
    arc.kind = std::abs(arc.start.y - arc.end.y) < m_B ? kArcTie : kArcSlur;
    arc.below = cap ? 0 : 1;
    // This reads start, end, bounds and below, so it must follow the setting of all four.
    arc.UpdateSpanRect();
    return true;
}

// Takes a seed through the full chain of steps. True means a new arc was recorded; false also
// covers a curve folded into a recorded one or taken as a tuplet's.
bool CArcTracer::TraceArc(const IntRect& seed, bool cap)
{
    const int dy = cap ? 1 : -1;
    const int top = seed.top;
    CurvePoint left, right;
    if (!TraceLeg({seed.left, top}, left, dy, true, true, seed.left) ||
        !TraceLeg({seed.right - 1, seed.bottom}, right, dy, false, true, seed.right - 1))
        return false;
    CArcheInfo arc;
    if (!ShapeArc(seed, cap, left, right, arc))
        return false;
    // A cap may move to the staff below and a cup to the one above. The staff is set before
    // merging because MergeInto can copy the whole arc over a recorded one.
    arc.staff = ChooseArcStaff(m_staff, cap ? -1 : 1, arc.bounds.left, CentreY(arc.bounds));
    if (MergeIntoExistingArc(arc) || IsFlatOrSolidArc(arc) || IsThickArc(arc))
        return false;
    if (m_pTuplets != nullptr && m_pTuplets->ArcToTuplet(*this, arc))
        return false;
    AddArc(arc);
    return true;
}

bool CArcTracer::TraceCapArc(const IntRect& seed)
{
    return TraceArc(seed, true);
}

bool CArcTracer::TraceCupArc(const IntRect& seed)
{
    return TraceArc(seed, false);
}

// ---------------------------------------------------------------- thin seeds

bool CArcTracer::IsThinSeed(const IntRect& seed) const
{
    // Each column weighs its share of the seed. Of 40 columns, 17 deep ones make 0.425 and refuse
    // it. The floor of 1 keeps an empty seed from dividing by zero.
    const double share = 1.0 / std::max(seed.right - seed.left, 1);
    double sum = 0;
    for (int c = seed.left; c < seed.right; ++c) {
        const RowRun q = RunInColumn(c, seed.bottom);
        if (q.black && q.Length() > int(0.8 * m_B)) {
            sum += share;
            if (sum > 0.4)
                return false;
        }
    }
    return true;
}

// Prolongs a thin leg over a crossing line much as CrossJunction does, but does not trace on
// beyond it. True says that the line made progress; out changes only if the ink reached is also
// narrower than a head.
bool CArcTracer::ExtendEnd(CurvePoint seed, CurvePoint& out, int dy, bool leftward)
{
    const RowRun r = RunInRow(seed.x, seed.y);
    if (!r.black)
        return false;
    const int m = (r.s + r.e) / 2;
    const int step = leftward ? -1 : 1;
    int k = leftward ? r.e - 1 : r.s;
    int t = -1;
    for (;; k += step) {
        if (leftward ? k <= m : k >= m)
            return false;
        const RowRun q = RunInColumn(k, seed.y);
        if (!q.black)
            return false;
        if (dy > 0 ? q.s != seed.y : q.e - 1 != seed.y) {
            t = dy > 0 ? q.s : q.e - 1;
            break;
        }
    }
    const RowRun target = RunInRow(k, t);
    const int f = (target.s + target.e) / 2;
    // The line from where the end came to the run's middle, prolonged.
    const ArcLine line{{f, t}, {m, seed.y}};
    CurvePoint last{-1, -1};
    for (int x = m + step; x >= 0 && x < m_pRuns->Width(); x += step) {
        const int y = line.YAt(x);
        if (!Black(x, y))
            break;
        last = {x, y};
    }
    if (last.x < 0 || (last.y - seed.y) * dy < 2 || (m - last.x) * (leftward ? 1 : -1) < 2)
        return false;
    if (RunInRow(last.x, last.y).Length() < m_W)
        out = last;
    return true;
}

// A plainer leg than TraceLeg: it ignores the staff band, does not jump over white and ends at the
// first widening, after one try to prolong it. An upright stroke ends it by the same count of
// steady rows.
bool CArcTracer::ThinLeg(CurvePoint p, CurvePoint& out, int dy, bool leftEdge)
{
    const RowRun r0 = RunInRow(p.x, p.y);
    out = p;
    if (!r0.black)
        return false;
    int ps = r0.s, pe = r0.e, prevRow = p.y;
    int refS = -1, refE = -1, refRow = p.y, count = 0;
    for (int y = p.y + dy; y >= 0 && y < m_pRuns->Height(); y += dy) {
        const RowRun q = RunInRow(leftEdge ? ps : pe - 1, y);
        if (!q.black)
            break;
        if (q.Length() > 2 * (pe - ps)) {
            ExtendEnd({leftEdge ? ps : pe - 1, prevRow}, out, dy, leftEdge);
            return true;
        }
        if (std::abs(pe - q.e) < 2 || std::abs(ps - q.s) < 2) {
            if (std::abs(refE - q.e) < 2 || std::abs(refS - q.s) < 2) {
                if (++count > m_B / 2) {
                    out = {leftEdge ? refS : refE - 1, refRow};
                    return true;
                }
            } else {
                refS = ps, refE = pe, refRow = prevRow;
                count = 1;
            }
        }
        out = {leftEdge ? q.s : q.e - 1, y};
        ps = q.s, pe = q.e, prevRow = y;
    }
    return true;
}

// The arc stays with the selected staff, since TraceArcFromRun sends seeds here that are centred
// within it. As in TraceArc, false can mean that a recorded arc was changed by merging.
bool CArcTracer::TraceThinArc(const IntRect& seed, bool cap)
{
    if (!IsThinSeed(seed))
        return false;
    const int dy = cap ? 1 : -1;
    const int top = seed.top;
    CurvePoint left, right;
    if (!ThinLeg({seed.left, top}, left, dy, true) || !ThinLeg({seed.right - 1, seed.bottom}, right, dy, false))
        return false;
    CArcheInfo arc;
    if (!ShapeArc(seed, cap, left, right, arc))
        return false;
    arc.staff = m_staff;
    if (MergeThinArc(arc) || IsFlatOrSolidThinArc(arc))
        return false;
    AddArc(arc);
    return true;
}

bool CArcTracer::TraceThinCapArc(const IntRect& seed)
{
    return TraceThinArc(seed, true);
}

bool CArcTracer::TraceThinCupArc(const IntRect& seed)
{
    return TraceThinArc(seed, false);
}

// -------------------------------------------------------------- rejections

bool CArcTracer::EndShareTooBlack(const CArcheInfo& arc) const
{
    const IntRect& b = arc.bounds;
    // The ink test applies when the legs together add less than the bow's own width; wider spreads
    // pass without it.
    const int ends = (arc.end.x - arc.start.x) - b.Width();
    if (ends >= b.Width())
        return false;
    auto share = [&](int left, int right, int top, int bottom) {
        // An empty box counts as fully black, so a missing leg speaks against the arc: with 0.85
        // on the other side the mean is 0.925 and the arc is refused, with 0.7 it passes.
        if (right <= left || bottom <= top)
            return 1.0;
        long black = 0;
        for (int y = top; y < bottom; ++y)
            if (const int16_t* rec = m_pRuns->RowRecord(y))
                black += CRunImage::CountBlackInSpan(rec, std::max(left, 0), std::min(right, m_pRuns->Width()));
        return double(black) / (double(right - left) * double(bottom - top));
    };
    const double a = share(arc.start.x, b.left, std::min(b.top, arc.start.y), std::max(b.bottom, arc.start.y));
    const double c = share(b.right, arc.end.x, std::min(b.top, arc.end.y), std::max(b.bottom, arc.end.y));
    return (a + c) / 2 > 0.9;
}

bool CArcTracer::IsFlatOrSolidArc(const CArcheInfo& arc) const
{
    const IntRect& b = arc.bounds;
    if (arc.span.Width() > 10 * m_W && arc.span.Height() <= 1.2 * m_B)
        return true;
    const int dl = b.left - arc.start.x, dr = arc.end.x - b.right;
    if (dl <= 0 || dr <= 0) {
        // With a leg on one side at most, its rise over its width decides. For m_W 25, a leg 20
        // wide and 12 high has 0.6 and is refused, as short legs need 0.75; one 30 wide and 15
        // high has 0.5 and passes here. With no leg at all the arc is refused before the division.
        const CurvePoint& p = dl <= 0 ? arc.end : arc.start;
        const int a = dl <= 0 ? dr : dl;
        const int h = std::min(std::abs(p.y - b.bottom), std::abs(p.y - b.top));
        if (a <= 0)
            return true;
        const double ratio = double(h) / a;
        if ((a < m_W && ratio < 0.75) || ratio < 0.4)
            return true;
    }
    if (dr > 2 * m_W && std::max(std::abs(arc.end.y - b.top), std::abs(arc.end.y - b.bottom)) < m_B)
        return true;
    if (dl > 2 * m_W && std::max(std::abs(arc.start.y - b.top), std::abs(arc.start.y - b.bottom)) < m_B)
        return true;
    if (b.Width() > 3 * m_W && (arc.end.x - arc.start.x) - b.Width() < m_W)
        return true;
    IntRect probe = b;
    if (m_pLocator != nullptr && m_pLocator->HitsChordDiagram(probe))
        return true;
    return EndShareTooBlack(arc);
}

bool CArcTracer::IsFlatOrSolidThinArc(const CArcheInfo& arc) const
{
    const IntRect& b = arc.bounds;
    // A note pair at the ends excuses a long flat arc, which IsFlatOrSolidArc refuses outright. It
    // does not excuse a wide bow with tiny legs or solid ink.
    const bool pair = HasNotePairAtEnds(arc);
    if (!pair && arc.span.Width() > 10 * m_W && arc.span.Height() <= 1.2 * m_B)
        return true;
    const int depth = arc.below ? std::max(b.bottom - arc.start.y, b.bottom - arc.end.y)
                                : std::max(arc.start.y - b.top, arc.end.y - b.top);
    if (depth < 2 * b.Height() && arc.end.x - arc.start.x > 10 * m_W && !pair)
        return true;
    if (b.Width() > 3 * m_W && (arc.end.x - arc.start.x) - b.Width() < m_W)
        return true;
    return EndShareTooBlack(arc);
}

bool CArcTracer::HasNotePairAtEnds(const CArcheInfo& arc) const
{
    CLocStave* pStave = m_pLocator != nullptr ? m_pLocator->GetStave(m_staff) : nullptr;
    if (pStave == nullptr)
        return false;
    // The limit is a squared distance, about 2.8 line spacings: m_S 20 gives 3200, which a head 40
    // columns and 40 rows away just meets.
    const long limit = 8L * m_S * m_S;
    auto closeBy = [&](const IntRect& r, CurvePoint p) {
        const long dx = CentreX(r) - p.x, dy = CentreY(r) - p.y;
        return dx * dx + dy * dy <= limit;
    };
    const int n = pStave->StemCount();
    for (int c = n - 1; c >= 1; --c) {
        const CLocStem& stem = pStave->GetStem(c);
        for (int a = 0; a < std::min(int(stem.NoteCount), kMaxStemNotes) && stem.NoteOrder[a] != nullptr; ++a) {
            const CLocNote& r = *stem.NoteOrder[a];
            // The -1 lets the search pass over any number of chords. Partners come from lower stem
            // indices and count when they stand to the right, so stem 0 needs no turn of its own.
            const CLocNote* pPartner = PartnerNote(*pStave, c, r.NotePos, -1);
            if (pPartner != nullptr && r.HeadRect.right <= pPartner->HeadRect.left && closeBy(r.HeadRect, arc.start) &&
                closeBy(pPartner->HeadRect, arc.end))
                return true;
        }
    }
    return false;
}

bool CArcTracer::IsThickArc(const CArcheInfo& arc) const
{
    const IntRect& b = arc.bounds;
    // Examined further are arcs where the bow with one of its legs is under two heads wide and a
    // leg reaches less than three columns past the bow.
    if (arc.end.x - b.left >= 2 * m_W && b.right - arc.start.x >= 2 * m_W)
        return false;
    if (arc.end.x - b.right >= 3 && b.left - arc.start.x >= 3)
        return false;
    const int row = arc.below ? b.bottom : b.top;
    const double share = 1.0 / std::max(b.Width(), 1);
    double sum = 0;
    for (int c = b.left; c < b.right; ++c) {
        const RowRun q = RunInColumn(c, row);
        if (!q.black || q.Length() <= int(0.8 * m_B))
            continue;
        sum += share;
        // A column deeper than two beams weighs five shares: in a bow 20 wide two of them make 0.5
        // and refuse the arc, while merely thick columns need nine to make 0.45.
        if (q.Length() > 2 * m_B)
            sum += 4 * share;
        if (sum > 0.4)
            return true;
    }
    return false;
}

// ------------------------------------------------------------------ merging

bool CArcTracer::MergeIntoExistingArc(const CArcheInfo& arc)
{
    // The first match in recording order ends the search. MergeInto may replace or lengthen that
    // recorded arc.
    for (const std::unique_ptr<CArcheInfo>& p : m_arcs)
        if (!p->IsHairpin() && arc.MergeInto(*p))
            return true;
    return false;
}

bool CArcTracer::MergeThinArc(const CArcheInfo& arc)
{
    if (MergeIntoExistingArc(arc))
        return true;
    const IntRect& b = arc.bounds;
    // Joining is for pieces that lack a leg, so an arc that reaches past its bow on both sides
    // stops here.
    if (arc.end.x - b.right > 1 && b.left - arc.start.x > 1)
        return false;
    const int c = CentreY(b);
    CurvePoint probe;
    // The probe is the column next to the run met at the flush end, in the bow's centre row. A
    // recorded bow that holds this point is taken as the continuation.
    if (std::abs(arc.end.x - b.right) <= 1)
        probe = {RunInRow(arc.end.x, c).e, c};
    else
        probe = {RunInRow(arc.start.x - 1, c).s - 1, c};
    for (const std::unique_ptr<CArcheInfo>& p : m_arcs) {
        CArcheInfo& P = *p;
        if (P.IsHairpin())
            continue;
        // The piece ends where P starts, so P grows to the left; the next branch is the mirror
        // case. Both leave P.bounds alone.
        if (std::abs(P.start.y - arc.end.y) < m_B && std::abs(P.start.x - arc.end.x) < 1.5 * m_W) {
            P.start = arc.start;
        } else if (std::abs(P.end.y - arc.start.y) < m_B && std::abs(P.end.x - arc.start.x) < 1.5 * m_W) {
            P.end = arc.end;
        } else if (probe.x >= P.bounds.left && probe.x < P.bounds.right && probe.y >= P.bounds.top &&
                   probe.y < P.bounds.bottom) {
            P.bounds.left = std::min(P.bounds.left, b.left);
            P.bounds.right = std::max(P.bounds.right, b.right);
            if (arc.start.x >= P.start.x)
                P.end = arc.end;
            else
                P.start = arc.start;
        } else {
            continue;
        }
        P.UpdateSpanRect();
        return true;
    }
    return false;
}

// --------------------------------------------------------- runs to tracers

void CArcTracer::TraceArcFromRun(const IntRect& run, bool bTopDown)
{
    // Bracket ink is left to the tuplets. Runs centred within the staff go to the thin tracers,
    // others to the full ones after a test for solid ink; bTopDown chooses the cap.
    if (m_pTuplets != nullptr && m_pTuplets->RunInBracket(run))
        return;
    const int cx = CentreX(run), y = run.top;
    if (TopY(cx) <= y && y <= BottomY(cx)) {
        IntRect probe{run.left, y, run.right, y + 1};
        if (m_pLocator != nullptr && m_pLocator->HitsClef(probe))
            return;
        if (bTopDown)
            TraceThinCapArc(run);
        else
            TraceThinCupArc(run);
        return;
    }
    // Beams and other solid ink: most columns run deep below (or above) the row.
    const double share = 1.0 / std::max(run.right - run.left, 1);
    double sum = 0;
    for (int c = run.left; c < run.right; ++c) {
        const RowRun q = RunInColumn(c, y);
        if (q.black && q.Length() > int(0.8 * m_B)) {
            sum += share;
            if (sum > 0.4)
                return;
        }
    }
    if (bTopDown)
        TraceCapArc(run);
    else
        TraceCupArc(run);
}

// Compacts m_arcs, so indices that AddArc returned earlier no longer hold afterwards. TopY is
// asked for staff 0, so the staff table must still be set.
void CArcTracer::DropClosedArcs()
{
    // A cap and a cup that share an end are the two edges of one closed
    // shape (a notehead, a letter), not two curves.
    std::vector<bool> removed(m_arcs.size(), false);
    for (std::size_t i = 0; i < m_arcs.size(); ++i) {
        const CArcheInfo& A = *m_arcs[i];
        if (removed[i] || A.IsHairpin())
            continue;
        // A cup wholly above the first staff is removed, and with it the caps later in the list
        // that lie between its ends and higher than its lower edge.
        const bool marked = A.staff == 0 && A.below && A.bounds.bottom < TopY(A.start.x, 0);
        for (std::size_t j = i + 1; j < m_arcs.size(); ++j) {
            const CArcheInfo& C = *m_arcs[j];
            if (removed[j] || C.IsHairpin() || C.below == A.below)
                continue;
            if (marked) {
                if (C.bounds.bottom < A.bounds.bottom && C.bounds.left > A.start.x && C.bounds.right < A.end.x)
                    removed[j] = true;
                continue;
            }
            auto close = [](CurvePoint p, CurvePoint q) {
                // Offsets of 6 and 7 pixels give 9.2 and count as a shared end; 6 and 8 give 10
                // and do not.
                const double dx = p.x - q.x, dy = p.y - q.y;
                return std::sqrt(dx * dx + dy * dy) < 10;
            };
            if (close(A.start, C.start) || close(A.end, C.end)) {
                removed[i] = removed[j] = true;
                break;
            }
        }
        if (marked)
            removed[i] = true;
    }
    // Survivors keep their order. Until the first removal an entry is moved onto itself, which
    // unique_ptr bears because it releases before it resets.
    std::size_t k = 0;
    for (std::size_t i = 0; i < m_arcs.size(); ++i)
        if (!removed[i])
            m_arcs[k++] = std::move(m_arcs[i]);
    m_arcs.resize(k);
}

} // namespace qv
