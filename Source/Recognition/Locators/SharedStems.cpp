#include "Recognition/Locators/SharedStems.h"

#include "Recognition/Locators/LocMgrBeam.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/StaveParams.h"

#include <vector>

namespace qv {

namespace {

// A split system stands in the table as its left part's staves, then its
// right part's, side by side on the page: the left part's last staff is the
// table's neighbour of the right part's first one, not the staff below it.
// A walk upwards from the right part's first staff passes over every staff
// of the left part; walking down from the left part's last staff, the right
// part's first is no staff below it.
constexpr int kJoinedAbove = kSplitLeftPart;
constexpr int kLowerPart = kSplitLeftLast;
constexpr int kUpperPart = kSplitRightFirst;

struct StaffView {
    const StaffEntry* entry = nullptr;
    int height = 0;

    bool Partial() const { return entry->ossiaMark != 0; }
    int Flags() const { return entry->splitFlags; }
    bool Covers(int left, int right) const { return entry->left <= left && right <= entry->right; }
    StaffSpan At(int x) const { return EntrySpanAt(*entry, x); }
};

// Whether the staves from upper to lower are of one system: a stem never
// reaches into the next system, whose first notes a low note's stem may
// come close to.
bool OneSystem(const std::vector<StaffView>& views, int upper, int lower)
{
    for (int t = upper; t < lower; ++t)
        if (views[std::size_t(t)].entry == nullptr ||
            (views[std::size_t(t)].entry->systemFlags & kSystemJoinsBelow) == 0)
            return false;
    return true;
}

std::vector<StaffView> Views(CPageLocator& locator)
{
    std::vector<StaffView> views(std::size_t(locator.StaveCount()));
    for (std::size_t t = 0; t < views.size(); ++t) {
        const StaveParams& params = locator.GetStave(int(t))->Params();
        views[t] = StaffView{params.staff, params.staffHeight};
    }
    return views;
}

// The staff above n that a walk upwards reaches from n: past the lower
// part of a split system to its upper part; -1 past staff 0.
int PastJoinedPairUpwards(const std::vector<StaffView>& views, int n)
{
    if (n < 0 || views[std::size_t(n)].entry == nullptr || (views[std::size_t(n)].Flags() & kLowerPart) == 0)
        return n;
    while (n >= 0 && views[std::size_t(n)].entry != nullptr && (views[std::size_t(n)].Flags() & kJoinedAbove) != 0)
        --n;
    return n;
}

// The staves above staff i that may take a copy of a stem over [left, right].
std::vector<int> UpwardTargets(const std::vector<StaffView>& views, int i, int left, int right)
{
    std::vector<int> targets;
    auto valid = [&](int n) { return n >= 0 && views[std::size_t(n)].entry != nullptr; };
    if (views[std::size_t(i)].Partial()) {
        int n = i - 1;
        while (valid(n) && views[std::size_t(n)].Partial())
            --n;
        n = PastJoinedPairUpwards(views, n);
        if (valid(n))
            targets.push_back(n);
        return targets;
    }
    // Past an ossia above the staff the walk goes on to the staff of the
    // system above; the ossia takes a copy only of a stem it reaches over.
    for (int n = PastJoinedPairUpwards(views, i - 1); valid(n); --n) {
        const StaffView& v = views[std::size_t(n)];
        if (!v.Partial()) {
            targets.push_back(n);
            break;
        }
        if (v.Covers(left, right))
            targets.push_back(n);
    }
    return targets;
}

// The staves below staff i that may take a copy of a stem over [left, right].
std::vector<int> DownwardTargets(const std::vector<StaffView>& views, int i, int left, int right)
{
    std::vector<int> targets;
    const int last = int(views.size()) - 1;
    auto valid = [&](int c) { return c <= last && views[std::size_t(c)].entry != nullptr; };
    if (views[std::size_t(i)].Partial()) {
        int c = i + 1;
        while (c < last && valid(c) && views[std::size_t(c)].Partial())
            ++c;
        if (!valid(c) || views[std::size_t(c)].Partial())
            return targets;
        if (c == last && (views[std::size_t(c)].Flags() & (kLowerPart | kJoinedAbove)) == (kLowerPart | kJoinedAbove))
            return targets;
        targets.push_back(c);
        return targets;
    }
    if (i + 1 == last && valid(last) && (views[std::size_t(last)].Flags() & kLowerPart) != 0)
        return targets;
    for (int c = i + 1; valid(c); ++c) {
        const StaffView& v = views[std::size_t(c)];
        if ((!v.Partial() || v.Covers(left, right)) && (v.Flags() & kUpperPart) == 0)
            targets.push_back(c);
        if (!v.Partial())
            break;
    }
    return targets;
}

SizeRect Sized(const IntRect& r)
{
    return SizeRect{r.left, r.top, r.Width(), r.Height()};
}

int64_t Area(const IntRect& r)
{
    return r.IsEmpty() ? 0 : int64_t(r.Width()) * r.Height();
}

// The copy goes into staff t's table; the beams' references to the stems
// after it there move up by one.
void ShareInto(CPageLocator& locator, int t, CLocStem& stem)
{
    const int at = locator.GetStave(t)->InsertSharedStem(stem);
    if (at >= 0)
        locator.Beams().StemInserted(t, at, false);
}

} // namespace

void ShareStemsAcrossStaves(CPageLocator& locator)
{
    const std::vector<StaffView> views = Views(locator);
    for (int i = 0; i < int(views.size()); ++i) {
        if (views[std::size_t(i)].entry == nullptr)
            continue;
        CLocStave& stave = *locator.GetStave(i);
        const int H = views[std::size_t(i)].height;
        for (int n = 0; n < stave.StemCount(); ++n) {
            CLocStem& stem = stave.GetStem(n);
            // A beamed stem stays its staff's: copies read with their beam
            // lines broke the other staff's beams (s01006 by LilyPond p2,
            // scan-like: a bar of 16ths came out as eighths).
            if (stem.CrossStaffCandidate != 0 || stem.Ends[0].HasLines() || stem.Ends[1].HasLines())
                continue;
            const int x = stem.StemRect.left;
            const int top = stem.StemRect.top;
            const int bottom = stem.StemRect.bottom;
            const StaffSpan own = views[std::size_t(i)].At(x);
            // Up: the stem's top above the middle of the gap, and its foot
            // within half a staff under its own top line or its top within
            // half a staff under the other staff's bottom line.
            if (i > 0)
                for (int t : UpwardTargets(views, i, x, stem.StemRect.right)) {
                    const int e = own.top;
                    const int l = views[std::size_t(t)].At(x).bottom;
                    if (OneSystem(views, t, i) && top < (l + e + 1) / 2 &&
                        (bottom < e + H / 2 || top < l + views[std::size_t(t)].height / 2))
                        ShareInto(locator, t, stem);
                }
            // Down: more than three tenths into the gap, and starting no
            // higher than half a staff over its own bottom line or ending
            // lower than half a staff over the other staff's top line.
            if (i + 1 < int(views.size()))
                for (int t : DownwardTargets(views, i, x, stem.StemRect.right)) {
                    const int h = own.bottom;
                    const int e = views[std::size_t(t)].At(x).top;
                    if (OneSystem(views, i, t) && bottom > h + (3 * (e - h) + 5) / 10 &&
                        (top > h - H / 2 || bottom > e - views[std::size_t(t)].height / 2))
                        ShareInto(locator, t, stem);
                }
        }
    }
}

int SharedStemOwner(CPageLocator& locator, int i, int j, int b, int k)
{
    CLocStave& upper = *locator.GetStave(i);
    CLocStave& lower = *locator.GetStave(b);
    const CLocStem& s = upper.GetStem(j);
    const CLocStem& p = lower.GetStem(k);
    if (!s.CrossStaffCandidate || !p.CrossStaffCandidate || !(s.StemRect == p.StemRect) ||
        s.NoteCount != p.NoteCount)
        return -1;
    // One head on one staff's lines is that staff's.
    if (s.NoteCount == 1 && upper.RectOverlapsStaff(Sized(s.Note(0).HeadRect)))
        return b;
    if (p.NoteCount == 1 && lower.RectOverlapsStaff(Sized(p.Note(0).HeadRect)))
        return i;
    // Ledger lines that reach the other staff's lines are no ledger lines
    // of this one.
    if (!s.LedgerRect.IsEmpty() && !p.LedgerRect.IsEmpty()) {
        const bool sOnLower = lower.RectOverlapsStaff(Sized(s.LedgerRect));
        const bool pOnUpper = upper.RectOverlapsStaff(Sized(p.LedgerRect));
        if (sOnLower && !pOnUpper)
            return i;
        if (!sOnLower && pOnUpper)
            return b;
    }
    if (s.NoteCount <= 0)
        return i;
    const int f = locator.MidYBelowStave(i, s.StemRect.left);
    int above = 0, below = 0;
    for (int n = 0; n < s.NoteCount; ++n) {
        const IntRect& a = s.Note(n).HeadRect;
        const IntRect& c = p.Note(n).HeadRect;
        // The two copies read this head at different places: the copy
        // whose ledger lines lie nearer its staff read it right. A copy
        // with no ledger lines reads its head beside its staff, as near as
        // the head lies (a scan's D under the bottom line, read a few rows
        // lower by the staff below as its G three octaves up, went there).
        if (1000 * IntRectOverlapArea(a, c) < 750 * std::min(Area(a), Area(c))) {
            const int upperReach = upper.DistanceToStaff(Sized(s.LedgerRect.IsEmpty() ? a : s.LedgerRect));
            const int lowerReach = lower.DistanceToStaff(Sized(p.LedgerRect.IsEmpty() ? c : p.LedgerRect));
            return upperReach > lowerReach ? i : b;
        }
        if ((2 * a.top - 1 + a.Height()) / 2 <= f)
            ++above;
        else
            ++below;
    }
    // A tie gives up the upper copy.
    return above > below ? b : i;
}

int UpperPartnerStaff(CPageLocator& locator, int c)
{
    const std::vector<StaffView> views = Views(locator);
    if (c <= 0 || c >= int(views.size()) || views[std::size_t(c)].entry == nullptr)
        return -1;
    int d = c - 1;
    if (views[std::size_t(c)].Partial()) {
        while (d >= 0 && views[std::size_t(d)].entry != nullptr && views[std::size_t(d)].Partial())
            --d;
        d = PastJoinedPairUpwards(views, d);
    }
    return d >= 0 && views[std::size_t(d)].entry != nullptr ? d : -1;
}

namespace {

// Stem j of the upper staff against every stem of the lower one: a copy
// the lower staff gives up goes and the walk goes on; when the upper staff
// gives up its copy, the next stem of the upper staff is taken.
void ResolvePair(CPageLocator& locator, int i)
{
    CLocStave& upper = *locator.GetStave(i);
    CLocStave& lower = *locator.GetStave(i + 1);
    for (int j = 0; j < upper.StemCount();) {
        bool removedJ = false;
        if (upper.GetStem(j).CrossStaffCandidate)
            for (int k = 0; k < lower.StemCount();) {
                const int owner = SharedStemOwner(locator, i, j, i + 1, k);
                if (owner == i) {
                    locator.RemoveStem(i, j);
                    removedJ = true;
                    break;
                }
                if (owner == i + 1)
                    locator.RemoveStem(i + 1, k);
                else
                    ++k;
            }
        if (!removedJ)
            ++j;
    }
}

} // namespace

void ResolveSharedStemCopies(CPageLocator& locator)
{
    for (int i = 0; i + 1 < locator.StaveCount(); ++i) {
        try {
            ResolvePair(locator, i);
        } catch (const CLocExc&) {
            // The next pair of staves goes on.
        }
    }
}

} // namespace qv
