#include "Recognition/Locators/NoteDots.h"

#include "Recognition/Glyphon/SymbolBox.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/MarkFinders.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/Locators/StemNotes.h"
#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaveParams.h"

#include <algorithm>
#include <vector>

namespace qv {

namespace {

constexpr int kDotCode = 15;
constexpr int kMaxDotObstacles = 10;
constexpr int kMaxOverlappingRuns = 50;

int HeadWidthOf(const CLocStem& stem, const StaveParams& params)
{
    return stem.HasSolid ? params.flaggedHeadWidth.mean : params.plainHeadWidth.mean;
}

int LineThicknessOf(const StaveParams& params)
{
    if (params.staff == nullptr)
        return 0;
    const int lines = params.staff->breakpointCount > 0 ? params.staff->breakpoints[0].lineCount : 0;
    return lines > 0 ? params.staff->lineThickness / lines : 0;
}

int LineCountOf(const StaveParams& params)
{
    return params.staff != nullptr && params.staff->breakpointCount > 0 ? params.staff->breakpoints[0].lineCount : 0;
}

bool Overlap(const SizeRect& a, const SizeRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

SizeRect ToSize(const IntRect& r) { return SizeRect{r.left, r.top, r.Width(), r.Height()}; }
IntRect ToEdges(const SizeRect& r) { return IntRect{r.x, r.y, r.x + r.width, r.y + r.height}; }

// No ink on the frame of rows and columns just outside r: the blob is a
// mark of its own, not the end of a slur, tie or stem it was cut from.
bool StandsAlone(const CRunImage& runs, const SizeRect& r)
{
    const int left = r.x - 1, right = r.x + r.width, top = r.y - 1, bottom = r.y + r.height;
    if (left < 0 || top < 0 || right >= runs.Width() || bottom >= runs.Height())
        return false;
    return !runs.RowHasInkWithin(top, left, right) && !runs.RowHasInkWithin(bottom, left, right) &&
           !runs.ColumnHasInkWithin(left, top, bottom) && !runs.ColumnHasInkWithin(right, top, bottom);
}

// Round, and of a dot's size: from one and a half stave lines across to
// two thirds of a space.
bool HasDotSize(const SizeRect& blob, const StaveParams& params)
{
    const int S = params.staff ? params.staff->lineSpacing : 0;
    const int shortSide = std::min(blob.width, blob.height), longSide = std::max(blob.width, blob.height);
    const int least = std::max(4, (3 * LineThicknessOf(params) + 1) / 2), most = (4 * S + 3) / 6;
    return longSide > 0 && shortSide * 1000 / longSide >= 600 && shortSide >= least && longSide <= most;
}

// Three quarters of the blob's box or more inked, as a solid dot is.
bool IsMostlyInk(const CRunImage& runs, const SizeRect& blob)
{
    std::vector<int16_t> profile(std::size_t(std::max(blob.width, blob.height)) + 1, 0);
    const long ink = runs.RectProfile(blob, profile.data());
    return ink * 1000 / (long(blob.width) * blob.height) > 749;
}

// A blob over or under a head of another stem of the staff, within a space
// of it: a staccato of that note, not a dot of this one.
bool MarksAnotherHead(CPageLocator& locator, const CLocStem& stem, const SizeRect& blob, const StaveParams& params)
{
    CLocStave* pStave = locator.FindStaveByParams(&params);
    if (pStave == nullptr || params.staff == nullptr)
        return true;
    const int S = params.staff->lineSpacing;
    for (int k = 0; k < pStave->StemCount(); ++k) {
        const CLocStem& other = pStave->GetStem(k);
        if (&other == &stem)
            continue;
        for (int j = 0; j < other.NoteCount; ++j) {
            const IntRect& h = other.Note(j).HeadRect;
            if (h.left < blob.x + blob.width && blob.x < h.right && blob.y < h.bottom + S &&
                h.top - S < blob.y + blob.height)
                return true;
        }
    }
    return false;
}

void SetDots(CLocNote& note, int count, const IntRect& r)
{
    note.DotCount = count;
    note.DotRect = r;
}

// The right edge of the heads' ink. A ledger line through a head runs on
// past it and widens its box; the columns at the box's right that hold ink
// only in rows as wide as a line across the head are the line's.
int HeadsInkRight(const CRunImage& runs, const CLocStem& stem)
{
    int right = 0;
    for (int i = 0; i < stem.NoteCount; ++i) {
        const IntRect& h = stem.Note(i).HeadRect;
        int x = h.right - 1;
        for (; x > (h.left + h.right) / 2; --x) {
            bool lineOnly = true;
            for (int y = std::max(h.top, 0); y < std::min<int>(h.bottom, runs.Height()) && lineOnly; ++y) {
                int16_t a = int16_t(x), b = 0;
                if (runs.FindRunInRow(a, b, y) == 0)
                    lineOnly = b - a > h.Width();
            }
            if (!lineOnly)
                break;
        }
        right = std::max(right, x + 1);
    }
    return right;
}

} // namespace

bool IsDotAt(CPageLocator& locator, const SizeRect& r, int a)
{
    if (a <= 0)
        return false;
    const SizeRect window{(2 * r.x + r.width - 1) / 2 - a / 2, (2 * r.y + r.height - 1) / 2 - a / 2, a, a};
    if (!locator.RectInPage(window))
        return false;
    return locator.ClassifyDot(glyphon::SymbolBox{window.x, window.y, window.width, window.height}) == kDotCode;
}

void FindNoteDots(CLocStem& stem, const StaveParams& params)
{
    if (stem.pLocator == nullptr || stem.NoteCount == 0 || stem.QuickSearch)
        return;
    try {
        CPageLocator& locator = *stem.pLocator;
        const int b = HeadWidthOf(stem, params);
        if (b <= 0)
            return;
        const int L = 3 * b / 5 + 1, w = 3 * b / 2, m = std::max(1, b / 5);
        const int S = params.staff ? params.staff->lineSpacing : 0;
        int floor = stem.NotesRect.top - S;
        SortNotes(stem);
        for (int i = 0; i < stem.NoteCount && stem.NoteOrder[i]; ++i) {
            CLocNote& note = *stem.NoteOrder[i];
            const IntRect& head = note.HeadRect;
            int top, bottom;
            if (note.NotePos % 2 != 0) {
                top = head.top;
                bottom = head.bottom;
                if (note.NotePos > 134)
                    top -= head.Height() / 2;
                if (note.NotePos < 128)
                    bottom += head.Height() / 2;
            } else {
                const int cy = (head.top + head.bottom) / 2, h = head.Height();
                top = std::max(floor, cy - h);
                bottom = std::max(floor, cy + h);
            }
            int left = stem.NotesRect.right + m;
            IntRect all;
            int count = 0;
            while (count < 3) {
                MarkZone dot;
                const MarkZone zone{int16_t(left), int16_t(top), int16_t(left + w), int16_t(bottom)};
                IntRect r;
                if (FindDot(locator.Runs(), zone, m, L, m, dot) != 0) {
                    r = IntRect{dot.left, dot.top, dot.right + 1, dot.bottom};
                    // The outline test wants white beside a dot inside the
                    // zone: a first dot closer to the head than that was
                    // passed over for the second, and a double dot counted
                    // one. A blob of the dot's size on its rows, before it,
                    // comes first.
                    if (r.left > left) {
                        const SizeRect nearer =
                            FindDotNear(locator, SizeRect{left, top, r.left - left, bottom - top}, nullptr, 0, params);
                        const int tolerance = std::max(1, S / 8);
                        if (std::min(nearer.width, nearer.height) >= m &&
                            std::abs(2 * nearer.y + nearer.height - r.top - r.bottom) <= 2 * tolerance &&
                            std::abs(nearer.width - r.Width()) <= tolerance &&
                            std::abs(nearer.height - r.Height()) <= tolerance)
                            r = ToEdges(nearer);
                    }
                } else {
                    // The outline test wants a few rows of width on every
                    // side, so it refuses a small engraved dot whose one-
                    // or two-pixel caps it cannot follow, or whose middle
                    // row is a pixel off centre. Such a dot is still a
                    // compact blob on its own, which the blob test finds;
                    // one narrower than the outline test's rows is a speck.
                    // A first dot may stand closer to the head than the
                    // margin the zone leaves: a pixel closer in a small
                    // engraving, or beside a head whose box a ledger line
                    // widened; white all round it keeps it apart from the
                    // head.
                    const int headsRight = std::min<int>(stem.NotesRect.right, HeadsInkRight(locator.Runs(), stem));
                    const int from = count == 0 ? headsRight + std::max(1, m - 1) : left;
                    const SizeRect blob =
                        FindDotNear(locator, SizeRect{from, top, left + w - from, bottom - top}, nullptr, 0, params);
                    if (std::min(blob.width, blob.height) < m || !StandsAlone(locator.Runs(), blob))
                        break;
                    r = ToEdges(blob);
                }
                // The network judges a window a staff high around the dot,
                // and a slur or tie arching just over it can make it refuse
                // a clean one; a solid round blob with white all around it
                // is a dot whatever lies beyond.
                const SizeRect blob = ToSize(r);
                // A dot is printed near half a space across, a third at the
                // least: a scan's speck a fifth of a space across by the
                // head, which the network takes for a dot too, is under a
                // quarter. On five lines the space is the staff's height
                // over four: the whole spacing rounds it down, and on a
                // staff 12.75 apart a speck 3 across passed.
                const int fourSpaces = LineCountOf(params) == 5 && params.staffHeight > 0 ? params.staffHeight : 4 * S;
                if (16 * std::min(blob.width, blob.height) < fourSpaces)
                    break;
                if (!IsDotAt(locator, blob, params.staffHeight) &&
                    !(StandsAlone(locator.Runs(), blob) && HasDotSize(blob, params) &&
                      IsMostlyInk(locator.Runs(), blob) && !MarksAnotherHead(locator, stem, blob, params)))
                    break;
                UniteRect(all, r);
                ++count;
                left = r.right;
            }
            if (count > 0) {
                floor = all.bottom;
                SetDots(note, count, all);
            }
        }
    } catch (const CLocExc&) {
        // The stem keeps the dots found so far.
    }
}

void FindStrayDot(CLocStem& stem, const StaveParams& params)
{
    if (stem.pLocator == nullptr || stem.QuickSearch)
        return;
    CPageLocator& locator = *stem.pLocator;
    const int b = HeadWidthOf(stem, params);
    const int c = b / 10, d = (7 * b + 2) / 4;
    for (int i = 0; i < stem.NoteCount; ++i) {
        if (stem.NoteOrder[i] == nullptr)
            continue;
        const CLocNote& note = *stem.NoteOrder[i];
        const SizeRect head = ToSize(note.HeadRect);
        SizeRect band{head.x + head.width + c - 1, head.y, d, head.height};
        if (note.NotePos % 2 != 0) {
            if (note.NotePos >= 135) {
                band.y -= head.height / 2;
                band.height += head.height / 2;
            }
            if (note.NotePos < 128)
                band.height += head.height / 2;
        } else {
            band.y = head.y + head.height / 2 - head.height;
            band.height = 2 * head.height + 1;
        }
        // Dots already given to notes of the staff are not found again.
        SizeRect obstacles[kMaxDotObstacles];
        int n = 0;
        if (CLocStave* pStave = locator.FindStaveByParams(&params))
            for (int k = 0; k < pStave->StemCount() && n < kMaxDotObstacles; ++k) {
                const CLocStem& other = pStave->GetStem(k);
                for (int j = 0; j < other.NoteCount && n < kMaxDotObstacles; ++j) {
                    const CLocNote& o = other.Note(j);
                    if (o.DotCount > 0 && Overlap(ToSize(o.DotRect), band))
                        obstacles[n++] = ToSize(o.DotRect);
                }
            }
        const SizeRect dot = FindDotNear(locator, band, obstacles, n, params);
        if (dot.width == 0 || dot.height == 0)
            continue;
        const int cx = dot.x + dot.width / 2, cy = dot.y + dot.height / 2;
        int best = -1;
        long bestDistance = 0;
        bool taken = false;
        for (int j = 0; j < stem.NoteCount; ++j) {
            if (j > 15)
                throw CLocExc_BadNumNote(j);
            const CLocNote& o = stem.Notes[j];
            if (o.DotCount > 0) {
                taken = taken || Overlap(ToSize(o.HeadRect), SizeRect{o.HeadRect.left, dot.y, o.HeadRect.Width(), dot.height});
                continue;
            }
            const long dx = (o.HeadRect.left + o.HeadRect.right) / 2 - cx, dy = (o.HeadRect.top + o.HeadRect.bottom) / 2 - cy;
            if (best < 0 || dx * dx + dy * dy < bestDistance) {
                best = j;
                bestDistance = dx * dx + dy * dy;
            }
        }
        if (best >= 0 && !taken) {
            SetDots(stem.Notes[best], 1, ToEdges(dot));
            return;
        }
    }
}

SizeRect FindDotNear(CPageLocator& locator, SizeRect rect, const SizeRect* pObstacles, int nObstacles,
                     const StaveParams& params)
{
    locator.ClipToPage(rect);
    if (rect.width <= 0 || rect.height <= 0 || LineCountOf(params) == 0)
        return SizeRect{};
    const int step = std::max(4, (3 * LineThicknessOf(params) + 1) / 2);
    const int mid = rect.y + rect.height / 2;
    for (int k = 0;; ++k) {
        const int offsets[2] = {k * step, -k * step};
        bool inside = false;
        for (int side = 0; side < (k == 0 ? 1 : 2); ++side) {
            const int y = mid + offsets[side];
            if (y < rect.y || y >= rect.y + rect.height)
                return SizeRect{};
            inside = true;
            for (int x = rect.x; x < rect.x + rect.width;) {
                int16_t a = int16_t(x), e = 0;
                const bool white = locator.Runs().FindRunInRow(a, e, y) != 0;
                if (e <= x)
                    break;
                if (!white) {
                    const SizeRect blob = TestDotSeed(locator, a, e, y, rect, pObstacles, nObstacles, params);
                    if (blob.width > 0 && blob.height > 0)
                        return blob;
                }
                x = e;
            }
        }
        if (!inside)
            return SizeRect{};
    }
}

SizeRect TestDotSeed(CPageLocator& locator, int x0, int x1, int y, const SizeRect& rect, const SizeRect* pObstacles,
                     int nObstacles, const StaveParams& params)
{
    bool upClosed = false, downClosed = false;
    const SizeRect up = GrowBlob(locator, x0, x1, y, rect, -1, params, upClosed);
    const SizeRect down = GrowBlob(locator, x0, x1, y, rect, +1, params, downClosed);
    if (up.width == 0 || up.height == 0 || down.width == 0 || down.height == 0)
        return SizeRect{};
    IntRect u = ToEdges(up);
    UniteRect(u, ToEdges(down));
    const SizeRect blob = ToSize(u);
    for (int i = 0; i < nObstacles; ++i)
        if (Overlap(blob, pObstacles[i]))
            return SizeRect{};
    if (!HasDotSize(blob, params) || (!upClosed && !downClosed))
        return SizeRect{};
    if (upClosed && downClosed && IsMostlyInk(locator.Runs(), blob))
        return blob;
    const int Hs = params.staffHeight;
    if (Hs > 0 && IsDotAt(locator, blob, Hs))
        return blob;
    return SizeRect{};
}

SizeRect GrowBlob(const CPageLocator& locator, int x0, int x1, int y, const SizeRect& rect, int direction,
                  const StaveParams& params, bool& bClosed)
{
    bClosed = false;
    const int S = params.staff ? params.staff->lineSpacing : 0;
    const int limit = (4 * S + 3) / 6;
    if (x1 - x0 > limit)
        return SizeRect{};
    IntRect box{x0, y, x1, y + 1};
    IntRect result;
    std::vector<int32_t> intervals{x0, x1 - 1};
    int row = y;
    while (box.Height() <= limit && box.Width() <= limit && box.left >= rect.x && box.right <= rect.x + rect.width &&
           box.top >= rect.y && box.bottom <= rect.y + rect.height) {
        result = box;
        row += direction;
        if (row < rect.y || row >= rect.y + rect.height)
            break;
        int32_t out[2 * kMaxOverlappingRuns];
        int capacity = kMaxOverlappingRuns;
        if (locator.Runs().ListRowRuns(intervals.data(), int(intervals.size() / 2), row, out, capacity, 0) == 0)
            break;
        if (capacity == 0) {
            bClosed = true;
            break;
        }
        intervals.assign(out, out + 2 * capacity);
        box.left = std::min<int>(box.left, out[0]);
        box.right = std::max<int>(box.right, out[2 * capacity - 1] + 1);
        box.top = std::min(box.top, row);
        box.bottom = std::max(box.bottom, row + 1);
    }
    return ToSize(result);
}

} // namespace qv
