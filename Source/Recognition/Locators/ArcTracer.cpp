/*
 * Supplies the geometry, merge rule and ink lookups that arc tracing rests on, and passes the
 * finished arcs to the score builder. SelectStaff loads the staff entry and the sizes that the
 * lookups and thresholds use, so the staff table must be set before it and tracing comes after it.
 * Arcs gather in m_arcs through AddArc, and MergeInto decides whether a new one is a recorded
 * curve again. EmitAll goes through that list twice, for ties and then for slurs, with each arc's
 * emitted field carrying the outcome between passes; tuplets and endings follow.
 */
#include "Recognition/Locators/ArcTracer.h"

#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/MarkFinders.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/ScoreBuilder.h"

#include <algorithm>
#include <cmath>

namespace qv {

// Works outwards from b and truncates the offset towards b's row: with a at (10, 5) and b at (0,
// 0), column 5 gives row 2 and column -5 gives row -2. A vertical line has no slope, so b's row is
// returned for each x.
int ArcLine::YAt(int x) const
{
    if (a.x == b.x)
        return b.y;
    return b.y + int(double(a.y - b.y) / double(a.x - b.x) * double(x - b.x));
}

// The span runs from end to end and from the bow's outer edge to the farther end's row. It is
// derived, so it must be refreshed whenever start, end, bounds or below change.
void CArcheInfo::UpdateSpanRect()
{
    span.left = start.x;
    span.right = end.x;
    if (below) {
        span.top = std::min(start.y, end.y);
        span.bottom = bounds.bottom;
    } else {
        span.top = bounds.top;
        span.bottom = std::max(start.y, end.y);
    }
}

namespace {

// Rectangles that do not meet give an inverted result, which callers have to test with IsEmpty or
// pass to Area, where it counts as 0.
IntRect Intersection(const IntRect& a, const IntRect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

double Area(const IntRect& r)
{
    return r.IsEmpty() ? 0.0 : double(r.Width()) * double(r.Height());
}

// A span may be a single row or column (a flat arc): count it as one.
IntRect Solid(IntRect r)
{
    if (r.bottom <= r.top)
        r.bottom = r.top + 1;
    if (r.right <= r.left)
        r.right = r.left + 1;
    return r;
}

} // namespace

// Decides whether this arc and the recorded r are one curve. True tells the caller to drop this
// arc; by then r has been kept, replaced or lengthened. The tests depend on their order, and
// nothing merges unless the spans overlap.
bool CArcheInfo::MergeInto(CArcheInfo& r) const
{
    const IntRect mine = Solid(span), theirs = Solid(r.span);
    const IntRect overlap = Intersection(mine, theirs);
    if (overlap.IsEmpty())
        return false;
    if (start == r.start || end == r.end)
        return true;
    // An end within a column of the bow's edge means a leg is missing, so this arc is the poorer
    // piece and r stays. Testing this arc first means that r also stays when both lack a leg.
    if (std::abs(start.x - bounds.left) <= 1 || std::abs(end.x - bounds.right) <= 1)
        return true;
    if (std::abs(r.start.x - r.bounds.left) <= 1 || std::abs(r.end.x - r.bounds.right) <= 1) {
        r = *this;
        return true;
    }
    if (below != r.below) {
        // A cap and a cup that overlap by more than half of the smaller one are one shape, and the
        // larger stays. An overlap of 300 with areas 400 for r and 1000 for this arc gives l 0.75
        // and m 0.3, so r is replaced.
        const double l = Area(overlap) / Area(theirs), m = Area(overlap) / Area(mine);
        if (std::max(l, m) > 0.5) {
            if (l > m)
                r = *this;
            return true;
        }
    }
    const int myCentre = (bounds.top + bounds.bottom) / 2, theirCentre = (r.bounds.top + r.bounds.bottom) / 2;
    const int height = std::max(r.bounds.Height(), 1);
    // From here the two bows must lie at one height to be pieces of one curve: with a recorded bow
    // 10 high, the centres may differ by one row.
    if (std::abs(myCentre - theirCentre) >= 0.2 * height)
        return false;
    // This arc reaches farther right and begins at most slightly inside r, so r takes over its
    // right end and keeps its own start. The next test mirrors this for the left.
    if (bounds.right > r.bounds.right && bounds.left - r.bounds.left < 0.3 * height) {
        r.bounds.right = bounds.right;
        r.end = end;
        r.UpdateSpanRect();
        return true;
    }
    if (bounds.left < r.bounds.left && r.bounds.right - bounds.right < 0.3 * height) {
        r.bounds.left = bounds.left;
        r.start = start;
        r.UpdateSpanRect();
        return true;
    }
    return false;
}

// pLocator may be null, and its uses are guarded for that. pRuns may not: the run lookups
// dereference it unchecked.
CArcTracer::CArcTracer(const CRunImage* pRuns, CPageLocator* pLocator) : m_pRuns(pRuns), m_pLocator(pLocator) {}

CArcTracer::~CArcTracer() = default;

// Stores a copy. The index returned holds until DropClosedArcs compacts the list or Clear empties
// it.
int CArcTracer::AddArc(const CArcheInfo& arc)
{
    m_arcs.push_back(std::make_unique<CArcheInfo>(arc));
    return int(m_arcs.size()) - 1;
}

void CArcTracer::Clear()
{
    m_arcs.clear();
    m_endings.clear();
    if (m_pTuplets != nullptr)
        m_pTuplets->Clear();
    // m_pEntry points into the table's entries, so both are reset together. The table has to be
    // set and SelectStaff called again before TopY or BottomY is used.
    m_pTable = nullptr;
    m_staffCount = 0;
    m_staff = 0;
    m_pEntry = nullptr;
}

// Needs a table and a valid index, neither of which is checked. m_pEntry keeps pointing into the
// table, so its entries must stay in place while the staff is selected.
void CArcTracer::SelectStaff(int i)
{
    m_staff = i;
    m_pEntry = &m_pTable->entries[i];
    CLocStave* pStave = m_pLocator != nullptr ? m_pLocator->ObtainStave(i) : nullptr;
    if (pStave != nullptr && pStave->Params().staff != nullptr)
        m_params = pStave->Params();
    else
        m_params = StaveParams{};
    // The floors of 1 keep sizes derived from a damaged or empty entry above zero.
    m_S = std::max(m_pEntry->lineSpacing, 1);
    m_Lw = std::max(m_pEntry->lineThickness, 1);
    const StaffSpan span = EntrySpanAt(*m_pEntry, (m_pEntry->left + m_pEntry->right) / 2);
    m_H = m_params.staffHeight > 0 ? m_params.staffHeight : std::max(span.bottom - span.top, 4 * m_S);
    // Measured sizes win; the fallbacks follow from the line spacing. A spacing of 20 gives a head
    // width of (100 + 2) / 4 = 25 and a beam thickness of 10.
    m_W = m_params.plainHeadWidth.mean > 0 ? m_params.plainHeadWidth.mean : (5 * m_S + 2) / 4;
    m_B = m_params.beamThickness.mean > 0 ? m_params.beamThickness.mean : std::max(m_S / 2, 1);
}

// A negative k means the selected staff. Other values index the table unchecked, so callers asking
// for a neighbour test that it exists.
int CArcTracer::TopY(int x, int k) const
{
    const StaffEntry& entry = k < 0 ? *m_pEntry : m_pTable->entries[k];
    return EntrySpanAt(entry, x).top;
}

int CArcTracer::BottomY(int x, int k) const
{
    const StaffEntry& entry = k < 0 ? *m_pEntry : m_pTable->entries[k];
    return EntrySpanAt(entry, x).bottom;
}

// Returns the run through column x as a half-open range. The column goes in through s, which comes
// back as the run's start, and is clamped to fit 16 bits. For white, black is false but s and e
// still bound the gap, which TraceLeg uses to step over it.
CArcTracer::RowRun CArcTracer::RunInRow(int x, int y) const
{
    int16_t s = int16_t(std::clamp(x, -1, 32000)), e = 0;
    const int white = m_pRuns->FindRunInRow(s, e, y);
    return {s, e, white == 0 && e > s};
}

// The same for a column: x stays fixed, and s and e are rows.
CArcTracer::RowRun CArcTracer::RunInColumn(int x, int y) const
{
    int16_t s = int16_t(std::clamp(y, -1, 32000)), e = 0;
    const int white = m_pRuns->FindRunInColumn(x, s, e);
    return {s, e, white == 0 && e > s};
}

// Points off the page count as white, so walks along a prolonged line end there without a test of
// their own.
bool CArcTracer::Black(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_pRuns->Width() || y >= m_pRuns->Height())
        return false;
    return RunInRow(x, y).black;
}

std::vector<std::pair<int, int>> CArcTracer::ConnectedRuns(const std::vector<std::pair<int, int>>& rows, int x) const
{
    std::vector<std::pair<int, int>> out;
    // A column off the page gives an empty list, the same as a column without matching runs.
    if (x < 0 || x >= m_pRuns->Width())
        return out;
    std::vector<CRunImage::RunPair> in, found;
    for (const auto& r : rows)
        in.push_back({r.first, r.second});
    m_pRuns->ListColumnRuns(in, x, found, SizeRect{}, 0, true);
    for (const CRunImage::RunPair& p : found)
        out.emplace_back(p.lo, p.hi);
    return out;
}

// Moves an arc lying between two staffs to the neighbour its bow points away from: side above 0
// tries the staff above, below 0 the one below. The neighbour is favoured four to one. At 20 rows
// under staff k, a next staff 76 rows away wins, since 76 / 4 = 19 is less than 20; at 80 rows k
// stays.
int CArcTracer::ChooseArcStaff(int k, int side, int x, int y) const
{
    int result = k;
    if (side > 0 && k > 0) {
        const int a = TopY(x, k) - y;
        if (a > 0 && (y - BottomY(x, k - 1)) / 4 < a)
            result = k - 1;
    } else if (side < 0 && k + 1 < m_staffCount) {
        const int b = y - BottomY(x, k);
        if (b > 0 && (TopY(x, k + 1) - y) / 4 < b)
            result = k + 1;
    }
    result = std::max(result, 0);
    if (result >= m_staffCount)
        result = std::max(m_staffCount - 1, 0);
    return result;
}

// ------------------------------------------------------------- emission

namespace {

// Of two hairpins of one kind covering each other by half, the larger
// stays; of two equal ones the first.
bool IsDuplicateHairpin(const std::vector<std::unique_ptr<CArcheInfo>>& arcs, std::size_t i)
{
    const CArcheInfo& a = *arcs[i];
    if (!a.IsHairpin())
        return false;
    const double areaA = Area(a.bounds);
    for (std::size_t j = 0; j < arcs.size(); ++j) {
        const CArcheInfo& b = *arcs[j];
        if (j == i || b.kind != a.kind)
            continue;
        const double overlap = Area(Intersection(a.bounds, b.bounds));
        const double areaB = Area(b.bounds);
        // The overlap must cover half of both, so a small hairpin inside one of three times its
        // area stays. The index breaks a tie of equal areas, or both would go.
        if (2 * overlap >= areaA && 2 * overlap >= areaB && (areaB > areaA || (areaB == areaA && j < i)))
            return true;
    }
    return false;
}

} // namespace

// Finds a note at the same NotePos on a stem of lower index, the nearest index first. With
// chordWidth 0 or more, the search ends at the first stem that stands farther than that to the
// right of the first one with notes; a negative width searches all the way to stem 0.
const CLocNote* CArcTracer::PartnerNote(CLocStave& stave, int c, int notePos, int chordWidth)
{
    int chordX = -1;
    for (int d = c - 1; d >= 0; --d) {
        const CLocStem& other = stave.GetStem(d);
        if (other.NoteCount <= 0)
            continue;
        if (chordX < 0)
            chordX = other.StemRect.left;
        else if (chordWidth >= 0 && other.StemRect.left - chordX > chordWidth)
            return nullptr;
        for (int j = 0; j < std::min(int(other.NoteCount), kMaxStemNotes) && other.NoteOrder[j] != nullptr; ++j)
            if (other.NoteOrder[j]->NotePos == notePos)
                return other.NoteOrder[j];
    }
    return nullptr;
}

// Picks the two heads of equal NotePos that best fit the arc's ends. On false, left and right are
// not written.
bool CArcTracer::FindNotePair(const CArcheInfo& arc, IntRect& left, IntRect& right) const
{
    CLocStave* pStave = m_pLocator != nullptr ? m_pLocator->GetStave(arc.staff) : nullptr;
    if (pStave == nullptr || m_pTable == nullptr || arc.staff >= m_staffCount)
        return false;
    const int S = std::max(m_pTable->entries[arc.staff].lineSpacing, 1);
    // The arc's columns and as much again on either side, and at least a
    // notehead more: a short tie between chords lies wholly between the
    // heads it joins.
    const int width = arc.end.x - arc.start.x, head = std::max(m_W, S);
    // For ends at 100 and 140 and a head of 25, the arc's own width would give 60 to 181, and the
    // two heads widen that to 50 to 190. For ends at 100 and 300 the width decides: -100 to 501,
    // before clipping to the page.
    IntRect window{std::min(2 * arc.start.x - arc.end.x, arc.start.x - 2 * head), 0,
                   std::max(2 * arc.start.x - arc.end.x + 3 * width + 1, arc.end.x + 2 * head), 0};
    if (arc.below == 0) {
        window.top = arc.bounds.top;
        window.bottom = std::max(arc.start.y, arc.end.y) + 3 * S;
    } else {
        window.top = std::min(arc.start.y, arc.end.y) - 3 * S;
        window.bottom = arc.bounds.bottom + 1;
    }
    m_pLocator->ClipRectToPage(window);
    if (window.IsEmpty())
        return false;
    auto inside = [&](int x, int y) { return x >= window.left && x < window.right && y >= window.top && y < window.bottom; };
    auto centre = [](const IntRect& r) { return CurvePoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
    auto distance = [](CurvePoint a, CurvePoint b) {
        const double dx = a.x - b.x, dy = a.y - b.y;
        return dx * dx + dy * dy;
    };
    double best = -1;
    const int n = pStave->StemCount();
    for (int c = n - 1; c >= 1; --c) {
        const CLocStem& stem = pStave->GetStem(c);
        for (int i = 0; i < std::min(int(stem.NoteCount), kMaxStemNotes) && stem.NoteOrder[i] != nullptr; ++i) {
            const CLocNote& t = *stem.NoteOrder[i];
            // Its partner stands in the next chord: a tie never skips one,
            // a slur from a note to the next one of its pitch does.
            const CLocNote* pPartner = PartnerNote(*pStave, c, t.NotePos, head);
            if (pPartner == nullptr)
                continue;
            const IntRect& a = t.HeadRect;
            const IntRect& g = pPartner->HeadRect;
            // The bow must lie between the left edge of the first head and the right edge of the
            // second, and the outer top corners of both heads must be in the window.
            if (a.right > g.left || !inside(a.left, a.top) || a.left > arc.bounds.left ||
                !inside(g.right - 1, g.top) || arc.bounds.right - 1 >= g.right)
                continue;
            // The cost is the sum of the squared distances from each head's centre to its end of
            // the arc; of equal costs the first found stays.
            const double cost = distance(centre(a), arc.start) + distance(centre(g), arc.end);
            if (best < 0 || cost < best) {
                best = cost;
                left = a;
                right = g;
            }
        }
    }
    return best >= 0;
}

bool CArcTracer::HitsFermata(const IntRect& span) const
{
    if (m_pLocator == nullptr)
        return false;
    // The span's centre is tested against the fermatas of all staves, with a slack of two pixels,
    // so it does not matter which staff the arc was given.
    const int cx = (span.left + span.right) / 2, cy = (span.top + span.bottom) / 2;
    for (int s = 0; s < m_pLocator->StaveCount(); ++s) {
        CLocStave* pStave = m_pLocator->GetStave(s);
        for (int n = 0; n < pStave->StemCount(); ++n) {
            const CLocStem& stem = pStave->GetStem(n);
            for (const int32_t bit : {MarkFermataAbove, MarkFermataBelow}) {
                if (!(stem.MarkFlags & bit))
                    continue;
                const IntRect& r = stem.MarkRects[MarkIndex(bit)];
                if (cx >= r.left - 2 && cx < r.right + 2 && cy >= r.top - 2 && cy < r.bottom + 2)
                    return true;
            }
        }
    }
    return false;
}

bool CArcTracer::SpansAChord(const CArcheInfo& arc) const
{
    CLocStave* pStave = m_pLocator != nullptr && arc.staff < m_pLocator->StaveCount() ? m_pLocator->GetStave(arc.staff)
                                                                                     : nullptr;
    if (pStave == nullptr || m_pTable == nullptr || arc.staff >= m_staffCount)
        return false;
    const int S = std::max(m_pTable->entries[arc.staff].lineSpacing, 1);
    const int margin = std::max(m_W, S) / 2;
    for (int c = 0; c < pStave->StemCount(); ++c) {
        const CLocStem& stem = pStave->GetStem(c);
        for (int i = 0; i < std::min(int(stem.NoteCount), kMaxStemNotes) && stem.NoteOrder[i] != nullptr; ++i) {
            const IntRect& h = stem.NoteOrder[i]->HeadRect;
            // Heads at the ends are those the arc joins, so they are left out. With a margin of 12
            // and ends at 100 and 200, a head counts if it starts past 112 and ends before 188.
            if (h.left <= arc.start.x + margin || h.right >= arc.end.x - margin)
                continue;
            // Under the bow, nearer it than the ends' heads reach.
            const bool under = arc.below == 0
                                   ? h.bottom > arc.bounds.top && h.top < std::max(arc.start.y, arc.end.y) + S / 2
                                   : h.top < arc.bounds.bottom && h.bottom > std::min(arc.start.y, arc.end.y) - S / 2;
            if (under)
                return true;
        }
    }
    return false;
}

// The first pass lets the builder make ties only, the second offers what is left as slurs. In
// emitted, 0 means still open, 1 taken and -1 a hairpin that was refused.
void CArcTracer::EmitAll(CScoreBuilder& builder, int nCursor)
{
    // The bow of a fermata the note group took is no slur; a tuplet's
    // bracket is the tuplet's.
    auto skipped = [&](std::size_t i) {
        const CArcheInfo& arc = *m_arcs[i];
        if (m_pTuplets != nullptr && m_pTuplets->CoversArc(arc.span))
            return true;
        return HitsFermata(arc.span) || IsDuplicateHairpin(m_arcs, i);
    };
    auto emitArc = [&](CArcheInfo& arc, bool bSlurAllowed) {
        // An arc whose stave cannot be selected stays at 0 and gets another try in the second
        // pass.
        if (!builder.SelectStave(nCursor, arc.staff))
            return;
        if (arc.IsHairpin()) {
            arc.emitted = builder.EmitHairpin(nCursor, arc.bounds, arc.kind == kArcCrescendo) != nullptr ? 1 : 0;
            // A hairpin the builder has no bars for is not offered again.
            if (!arc.emitted)
                arc.emitted = -1;
            return;
        }
        RecognizedArc r;
        r.x1 = arc.start.x, r.y1 = arc.start.y, r.x2 = arc.end.x, r.y2 = arc.end.y;
        r.box = arc.bounds;
        r.above = arc.below == 0;
        // A traced end often stops short of its head or runs into it: the
        // builder is shown the two heads of one pitch the arc most likely
        // joins, so that it ties those.
        IntRect left, right;
        if (!bSlurAllowed && arc.kind == kArcTie && FindNotePair(arc, left, right)) {
            r.x1 = (left.left + left.right) / 2, r.y1 = (left.top + left.bottom) / 2;
            r.x2 = (right.left + right.right) / 2, r.y2 = (right.top + right.bottom) / 2;
        }
        // A bow over a chord between its ends is a slur: a tie joins a
        // note to the next chord only.
        if (SpansAChord(arc)) {
            // In the first pass such an arc is just left open, which keeps it from being tied
            // before slurs are allowed.
            if (bSlurAllowed && builder.EmitSlur(nCursor, r) != nullptr) {
                arc.emitted = 1;
                arc.kind = kArcSlur;
            }
            return;
        }
        // The builder may change the kind through tool. It is stored back because the second pass
        // looks for arcs whose kind is a tie.
        int tool = arc.kind;
        if (builder.EmitArc(nCursor, r, bSlurAllowed, &tool)) {
            arc.emitted = 1;
            arc.kind = tool;
        }
    };
    const std::size_t count = m_arcs.size();
    // Ties first: an arc that joins two notes of one pitch is their tie
    // before any arc is taken for a slur.
    for (std::size_t i = 0; i < count; ++i)
        if (!skipped(i))
            emitArc(*m_arcs[i], false);
    for (std::size_t i = 0; i < count; ++i) {
        CArcheInfo& arc = *m_arcs[i];
        if (arc.emitted != 0 || skipped(i))
            continue;
        // Between a tie above and a tie below it on one staff an arc is a
        // piece of one of them, not a slur.
        int tieAbove = -1, tieBelow = -1;
        for (std::size_t j = 0; j < count && (tieAbove < 0 || tieBelow < 0); ++j) {
            const CArcheInfo& t = *m_arcs[j];
            if (t.staff != arc.staff || t.kind != kArcTie || t.span.left > arc.span.right ||
                arc.span.left > t.span.right)
                continue;
            if (tieAbove < 0)
                tieAbove = t.bounds.top < arc.bounds.top ? 1 : 0;
            if (tieBelow < 0)
                tieBelow = t.bounds.bottom > arc.bounds.bottom ? 1 : 0;
        }
        emitArc(arc, !(tieAbove == 1 && tieBelow == 1));
    }
    if (m_pTuplets != nullptr)
        m_pTuplets->Emit(builder, nCursor);
    for (const std::unique_ptr<CEnding>& ending : m_endings) {
        IntRect box = ending->box;
        // The stave is selected before the ending is emitted; without a locator the chord diagram
        // test is skipped.
        if (builder.SelectStave(nCursor, ending->staff) &&
            (m_pLocator == nullptr || !m_pLocator->HitsChordDiagram(box)))
            builder.EmitEnding(nCursor, ending->box, ending->leftHook != 0, ending->rightHook != 0, ending->numbers);
    }
}

} // namespace qv
