#include "Recognition/Locators/GraceNotes.h"

#include "Recognition/Locators/LocMgrTimeSign.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/Locators/PictureClassifiers.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/StaveParams.h"
#include "Recognition/PageContext.h"
#include "Recognition/ScoreBuilder.h"
#include "Score/DurationChunk.h"
#include "Score/Stem.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace qv {

namespace {

int64_t GraceArea(const IntRect& r)
{
    return int64_t(std::max(0, r.Width())) * std::max(0, r.Height());
}

// The staff's head width, or what a head of its space measures before any
// head was seen.
int GraceHeadWidth(const StaveParams& params, int s)
{
    return params.plainHeadWidth.mean > 0 ? params.plainHeadWidth.mean : (13 * s + 5) / 10;
}

// The black pixels of row y within [left, right).
int GraceRowInk(const CRunImage& runs, int y, int left, int right)
{
    if (y < 0 || y >= runs.Height() || right <= left)
        return 0;
    int16_t lo, hi, mean;
    int16_t value = 0;
    runs.RowProfile(ShortRect{int16_t(left), int16_t(y), int16_t(right), int16_t(y + 1)}, lo, hi, mean, &value);
    return value;
}

// The head at the foot of a grace stem in zone (s the staff space, a the
// head width): its lowest rows whose ink is wider than a stem. A slur
// leaving the head from below continues the shape the zone was grown down
// over, and with the zone's foot alone such a grace note came out a step
// low. A head is under a space high; taller rows hold a ledger or stave
// line at an end, which is the wider of the two end rows (a head's ends are
// narrow).
IntRect GraceHead(const CRunImage& runs, const IntRect& zone, int s, int a)
{
    const int wide = std::max(3, a / 3);
    const int lowest = std::max(zone.top, zone.bottom - a);
    int bottom = zone.bottom;
    while (bottom > lowest && GraceRowInk(runs, bottom - 1, zone.left, zone.right) < wide)
        --bottom;
    if (bottom == lowest)
        return IntRect{zone.left, std::max(zone.top, zone.bottom - a / 2), zone.right, zone.bottom};
    int top = bottom - 1;
    while (top > std::max(zone.top, bottom - a) && GraceRowInk(runs, top - 1, zone.left, zone.right) >= wide)
        --top;
    const int left = std::max(0, zone.left - a / 2);
    while (6 * (bottom - top) > 5 * s + 6) {
        if (GraceRowInk(runs, top, left, zone.right) > GraceRowInk(runs, bottom - 1, left, zone.right))
            ++top;
        else
            --bottom;
    }
    return IntRect{zone.left, top, zone.right, bottom};
}

// A third of the smaller box or more of one box over the other.
bool Covers(const IntRect& symbol, const IntRect& zone)
{
    return !symbol.IsEmpty() && 3 * IntRectOverlapArea(symbol, zone) >= std::min(GraceArea(symbol), GraceArea(zone));
}

// The zone holds a key or a time signature the page's passes read on the
// staff: a flat's stroke with its bowl at the foot passes the stem test.
bool CoversPageSymbol(const PageContext& page, CPageLocator& locator, int staff, const IntRect& zone)
{
    for (const auto* pSymbols : {&page.keySignatures, &page.courtesyTimes})
        for (const PageContext::LocatedSymbol& symbol : *pSymbols)
            if (symbol.staff == staff && Covers(symbol.rect, zone))
                return true;
    const std::vector<TimeSignatureArea> times = locator.TimeSigns().Areas();
    return std::any_of(times.begin(), times.end(),
                       [&](const TimeSignatureArea& time) { return time.staff == staff && Covers(time.rect, zone); });
}

// The middle of values (not empty).
int Middle(std::vector<int>& values)
{
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// The middle head width of the staff's groups; 0 without heads.
int MiddleHeadWidth(CLocStave& stave)
{
    std::vector<int> heads;
    for (int n = 0; n < stave.StemCount(); ++n) {
        const CLocStem& stem = stave.GetStem(n);
        for (int k = 0; k < stem.NoteCount; ++k)
            heads.push_back(stem.Notes[k].HeadRect.Width());
    }
    return heads.empty() ? 0 : Middle(heads);
}

} // namespace

bool CLocMgrGraceNotes::AddGrace(int nStaff, const IntRect& zone, const IntRect& head, int nNotePos)
{
    for (int i = 0; i < GetCount(); ++i) {
        const IntRect& other = GetAt(i).rect;
        if (2 * IntRectOverlapArea(other, zone) >= std::min(GraceArea(other), GraceArea(zone)))
            return false;
    }
    auto pItem = std::make_unique<TGraceData>();
    pItem->staff = nStaff;
    pItem->rect = zone;
    pItem->head = head;
    pItem->notePos = nNotePos;
    Append(std::move(pItem));
    return true;
}

void CLocMgrGraceNotes::EmitItem(int i, CScoreBuilder& builder, int nCursor)
{
    const TGraceData& item = static_cast<const TGraceData&>(GetAt(i));
    // An eighth with its stem up, as grace notes are printed.
    CStemChunk* pChord = builder.EmitChord(nCursor, item.rect.left, 5, 0, 1);
    if (pChord == nullptr)
        return;
    if (CVerticalEventChunk* pEvent = pChord->GetVerticalEvent())
        pEvent->SetGraceKind(GRACE_ACCIACCATURA);
    builder.EmitNote(item.notePos, 0xFF, 0, item.head);
}

bool FindGraceStem(const CRunImage& runs, IntRect& zone, int s, int a)
{
    if (s <= 0 || a <= 0 || zone.IsEmpty() || zone.left < 0 || zone.top < 0 || zone.right > runs.Width() ||
        zone.bottom > runs.Height())
        return false;
    // The ink of the zone; a stroke rising above it takes the zone's top
    // up with it while the zone stays under eight spaces.
    int64_t ink = 0;
    for (int x = zone.left; x < zone.right; ++x)
        for (int y = zone.top; y < zone.bottom;) {
            int16_t start = int16_t(y), end = 0;
            const int white = runs.FindRunInColumn(x, start, end);
            if (white == 0) {
                if (start < zone.top && zone.bottom - start < 10 * s)
                    zone.top = start;
                ink += std::min<int>(end, zone.bottom) - std::max<int>(start, zone.top);
            }
            y = std::max<int>(end, y + 1);
        }
    // Half a head's square of ink: a zone of stave lines alone has less,
    // an engraved grace note with its stem (thin in today's fonts) more.
    if (2 * ink < int64_t(a) * a)
        return false;
    std::vector<int16_t> columns(std::size_t(zone.Width()), 0);
    int16_t lo, hi, mean;
    runs.ColumnProfile(ShortRect{int16_t(zone.left), int16_t(zone.top), int16_t(zone.right), int16_t(zone.bottom)}, lo,
                       hi, mean, columns.data());
    if (5 * hi < 8 * s)
        return false;
    const int column = zone.left + int(std::find(columns.begin(), columns.end(), hi) - columns.begin());
    // The stem: the column's longest black run inside the zone.
    int runTop = 0, runBottom = 0;
    for (int y = zone.top; y < zone.bottom;) {
        int16_t start = int16_t(y), end = 0;
        const int white = runs.FindRunInColumn(column, start, end);
        const int top = std::max<int>(start, zone.top), bottom = std::min<int>(end, zone.bottom);
        if (white == 0 && bottom - top > runBottom - runTop)
            runTop = top, runBottom = bottom;
        y = std::max<int>(end, y + 1);
    }
    const int length = runBottom - runTop;
    if (2 * length < 3 * s || 10 * length > 31 * s)
        return false;
    zone = IntRect{std::max(0, column - a / 2), runTop, std::min(runs.Width(), column + a / 2 + 1), runBottom};
    // Down over the head at the stem's foot: rows whose ink stays within
    // the zone's columns, give or take a fifth of its width. A stave or
    // ledger line through the head runs on past the zone; the head goes on
    // below it, so the rows of a line are stepped over where the shape
    // continues under them.
    const int tolerance = zone.Width() / 5;
    auto continues = [&](int y) {
        const int inside = GraceRowInk(runs, y, zone.left, zone.right);
        const int around =
            GraceRowInk(runs, y, std::max(0, zone.left - tolerance), std::min(runs.Width(), zone.right + tolerance));
        return inside > 0 && around <= inside + tolerance;
    };
    const int lineRows = std::max(2, s / 6);
    while (zone.bottom < runs.Height()) {
        if (continues(zone.bottom)) {
            ++zone.bottom;
            continue;
        }
        int below = zone.bottom + 1;
        while (below < std::min(runs.Height(), zone.bottom + lineRows + 1) && !continues(below))
            ++below;
        if (below >= runs.Height() || below > zone.bottom + lineRows ||
            GraceRowInk(runs, zone.bottom, zone.left, zone.right) == 0)
            break;
        zone.bottom = below + 1;
    }
    return 2 * zone.Height() <= 7 * s;
}

bool FindGraceNote(const CRunImage& runs, const CLocStem& stem, int staff, const StaveParams& params,
                   CLocMgrGraceNotes& graces, const GraceClassifier& classify)
{
    if (params.staff == nullptr || stem.Bounds.IsEmpty())
        return false;
    const int s = params.staff->lineSpacing;
    const int a = GraceHeadWidth(params, s);
    const int left = std::max(0, stem.Bounds.left - (3 * a) / 2), right = stem.Bounds.left - 5;
    if (right <= left)
        return false;
    const StaffSpan lines = EntrySpanAt(*params.staff, (left + right) / 2);
    IntRect zone{left, std::max(0, std::min(stem.Bounds.top, lines.top - 2 * s)), right,
                std::max(stem.Bounds.bottom, lines.bottom)};
    zone.bottom = std::min(zone.bottom, runs.Height());
    if (!FindGraceStem(runs, zone, s, a))
        return false;
    if (!classify || classify(zone) == '0')
        return false;
    const IntRect head = GraceHead(runs, zone, s, a);
    return graces.AddGrace(staff, zone, head, StavePosCode(params, head));
}

int LocateSmallHeadGraces(const PageContext& page, CPageLocator& locator, CLocMgrGraceNotes& graces)
{
    if (page.staffTable == nullptr)
        return 0;
    int added = 0;
    const int count = std::min({locator.StaveCount(), page.staffTable->staffCount, kMaxStaves});
    for (int i = 0; i < count; ++i) {
        CLocStave* pStave = locator.GetStave(i);
        if (pStave == nullptr || page.staffTable->entries[i].breakpoints[0].lineCount != 5)
            continue;
        std::vector<int> stems;
        for (int n = 0; n < pStave->StemCount(); ++n)
            if (pStave->GetStem(n).NoteCount > 0)
                stems.push_back(pStave->GetStem(n).StemRect.Height());
        if (stems.size() < 4)
            continue;
        const int head = MiddleHeadWidth(*pStave), length = Middle(stems);
        for (int n = pStave->StemCount() - 1; n >= 0; --n) {
            const CLocStem& stem = pStave->GetStem(n);
            if (stem.NoteCount != 1)
                continue;
            const CLocNote& note = stem.Notes[0];
            const int w = note.HeadRect.Width(), h = stem.StemRect.Height();
            if (w <= 0 || h <= 0 || 4 * w > 3 * head || 5 * h > 4 * length)
                continue;
            if (graces.AddGrace(i, stem.Bounds, note.HeadRect, note.NotePos)) {
                locator.RemoveStem(i, n);
                ++added;
            }
        }
    }
    return added;
}

void LocateGraceNotes(PageContext& page, CPageLocator& locator, CLocMgrGraceNotes& graces, GraceClassifier classify)
{
    if (page.staffTable == nullptr || !page.runImage.IsBuilt())
        return;
    const CRunImage& runs = page.runImage;
    if (!classify) {
        classify = [&runs, classifier = GraceNoteClassifier()](const IntRect& zone) mutable {
            return classifier.Classify(runs, zone);
        };
    }
    const int count = std::min({locator.StaveCount(), page.staffTable->staffCount, kMaxStaves});
    for (int i = 0; i < count; ++i) {
        CLocStave* pStave = locator.GetStave(i);
        if (pStave == nullptr || page.staffTable->entries[i].breakpoints[0].lineCount != 5)
            continue;
        const int first = graces.GetCount();
        // A stroke the note passes read as the stem of a full-sized or a
        // beamed note is that note's: beside a close neighbour, the stem of
        // the note before (or of a chord's other side) stands in the zone
        // left of a group.
        // The signatures other passes read are refused after the
        // classifier, which learns them as other ink.
        const int fullHead = (3 * MiddleHeadWidth(*pStave)) / 4;
        const GraceClassifier gated = [&](const IntRect& zone) {
            const int column = (zone.left + zone.right) / 2, reach = std::max(2, zone.Width() / 5);
            for (int n = 0; n < pStave->StemCount(); ++n) {
                const CLocStem& other = pStave->GetStem(n);
                if (other.StemRect.IsEmpty() || other.StemRect.left > column + reach ||
                    other.StemRect.right <= column - reach || other.StemRect.top >= zone.bottom ||
                    other.StemRect.bottom <= zone.top)
                    continue;
                // Grace notes are beamed only to each other, which the small
                // groups took before.
                if (other.NoteCount > 0 && (other.Ends[0].HasLines() || other.Ends[1].HasLines()))
                    return '0';
                for (int k = 0; k < other.NoteCount; ++k)
                    if (other.Notes[k].HeadRect.Width() > fullHead)
                        return '0';
            }
            const char label = classify(zone);
            if (label == '0' || CoversPageSymbol(page, locator, i, zone))
                return '0';
            return label;
        };
        for (int n = 0; n < pStave->StemCount(); ++n) {
            const CLocStem copy = pStave->GetStem(n);
            if (copy.NoteCount > 0)
                FindGraceNote(runs, copy, i, pStave->Params(), graces, gated);
        }
        // The rest pass reads a grace note's flag as a rest's hooks, or the
        // whole grace note as a quarter rest; the grace note takes its place.
        std::erase_if(page.rests, [&](const PageContext::LocatedSymbol& rest) {
            if (rest.staff != i)
                return false;
            for (int g = first; g < graces.GetCount(); ++g)
                if (Covers(rest.rect, graces.GetAt(g).rect))
                    return true;
            return false;
        });
        // A group inside a grace note's zone was the grace note itself.
        for (int n = pStave->StemCount() - 1; n >= 0; --n) {
            const IntRect& bounds = pStave->GetStem(n).Bounds;
            for (int g = first; g < graces.GetCount(); ++g)
                if (2 * IntRectOverlapArea(graces.GetAt(g).rect, bounds) >= GraceArea(bounds) && !bounds.IsEmpty()) {
                    locator.RemoveStem(i, n);
                    break;
                }
        }
    }
}

} // namespace qv
