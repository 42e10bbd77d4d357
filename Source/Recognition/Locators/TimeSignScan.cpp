// The time-signature scan of one staff (CLocMgrTimeSign): a walk from left
// to right in steps of three columns. Two stacked numbers fill every space
// of the staff at some column; a common-time or cut-time sign darkens only
// the two middle spaces. Number boxes are cut into halves and read by the
// time-number network; the C candidates are grouped and their
// representatives read by the semicircle network.
#include "Recognition/Locators/LocMgrTimeSign.h"

#include "Recognition/Glyphon/SymbolCodes.h"
#include "Recognition/Locators/DarkBands.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/StaveParams.h"

#include <algorithm>
#include <array>
#include <vector>

namespace qv {

namespace {

const StaffEntry& EntryOf(const CLocStave& stave)
{
    if (stave.Params().staff != nullptr)
        return *stave.Params().staff;
    return stave.Locator()->Table()->entries[stave.StaffIndex()];
}

// Black pixels of r, cut to the page.
int BlackIn(const CRunImage& runs, const IntRect& r)
{
    const int left = std::max(r.left, 0), right = std::min(r.right, runs.Width());
    int black = 0;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, runs.Height()); ++y)
        if (left < right)
            black += runs.CountBlackInRow(y, left, right);
    return black;
}

bool Overlap(int a0, int a1, int b0, int b1)
{
    return a0 < b1 && b0 < a1;
}

bool RectsOverlap(const SizeRect& a, const IntRect& b)
{
    return Overlap(a.x, a.x + a.width, b.left, b.right) && Overlap(a.y, a.y + a.height, b.top, b.bottom);
}

IntRect ToIntRect(const SizeRect& r)
{
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

SizeRect ToSizeRect(const IntRect& r)
{
    return {r.left, r.top, r.Width(), r.Height()};
}

// The box of the 8-connected ink that holds (x, y), within clip.
IntRect InkComponentBox(const CRunImage& runs, int x, int y, const IntRect& clip)
{
    struct Run {
        int y, x0, x1;
    };
    IntRect box{x, y, x + 1, y + 1};
    std::vector<Run> todo, seen;
    auto blackRunAt = [&](int px, int py, Run& out) {
        int16_t start = int16_t(px), end = 0;
        if (runs.FindRunInRow(start, end, py) != 0)
            return false;
        out = {py, std::max<int>(start, clip.left), std::min<int>(end, clip.right)};
        return out.x0 < out.x1;
    };
    auto visit = [&](const Run& r) {
        for (const Run& s : seen)
            if (s.y == r.y && s.x0 == r.x0)
                return;
        seen.push_back(r);
        todo.push_back(r);
    };
    Run first{};
    if (!blackRunAt(x, y, first))
        return {};
    visit(first);
    while (!todo.empty() && seen.size() < 4000) {
        const Run r = todo.back();
        todo.pop_back();
        box = {std::min(box.left, r.x0), std::min(box.top, r.y), std::max(box.right, r.x1), std::max(box.bottom, r.y + 1)};
        for (int ny : {r.y - 1, r.y + 1}) {
            if (ny < clip.top || ny >= clip.bottom)
                continue;
            for (int px = std::max(r.x0 - 1, clip.left); px < std::min(r.x1 + 1, clip.right);) {
                int16_t start = int16_t(px), end = 0;
                const int colour = runs.FindRunInRow(start, end, ny);
                if (end <= px)
                    break;
                Run n{};
                if (colour == 0 && blackRunAt(px, ny, n))
                    visit(n);
                px = end;
            }
        }
    }
    return box;
}

} // namespace

int CLocMgrTimeSign::DarknessThreshold(int nLineDensity)
{
    return nLineDensity < 110 ? 200 : nLineDensity < 140 ? 250 : nLineDensity < 230 ? 350 : 450;
}

bool CLocMgrTimeSign::SpaceDarkAt(const StaveLinesAt& lines, int x, int p, bool bWide, int nThreshold) const
{
    const int top = lines.Y(p - 1), bottom = lines.Y(p + 1) + 1;
    const int width = 2 + (bWide ? 1 : 0);
    if (bottom <= top)
        return false;
    const int black = BlackIn(Owner()->Runs(), IntRect{x, top, x + width, bottom});
    if (black == 0)
        return false;
    const int ratio = black * 1000 / (width * (bottom - top));
    return bWide ? ratio > 500 : ratio > nThreshold;
}

bool CLocMgrTimeSign::ColumnCrossesSpace(const CLocStave& stave, int x, int nThreshold) const
{
    const StaveLinesAt lines(EntryOf(stave), x);
    if (lines.count < 2)
        return false;
    for (int j = 0; j < lines.count - 1; ++j)
        if (SpaceDarkAt(lines, x, 2 * j + 1, false, nThreshold))
            return true;
    return false;
}

bool CLocMgrTimeSign::StemCrossesCommonBox(const CLocStave& stave, const SizeRect& box) const
{
    const int v = EntryOf(stave).lineSpacing;
    CLocStave& st = const_cast<CLocStave&>(stave);
    for (int n = 0; n < st.StemCount(); ++n) {
        const IntRect& stem = st.GetStem(n).StemRect;
        // The table runs right to left: past the box's left the walk ends.
        if (stem.right <= box.x - v / 2)
            break;
        if (!Overlap(stem.top, stem.bottom, box.y, box.y + box.height) ||
            !Overlap(stem.left, stem.right, box.x - v / 2, box.x + box.width))
            continue;
        const StaveLinesAt lines(EntryOf(stave), (stem.left + stem.right) / 2);
        const int H = (2 * v + 5) / 10;
        if (lines.Y(0) - stem.top > H || (stem.bottom - 1) - lines.Y(8) > H)
            return true;
    }
    return false;
}

bool CLocMgrTimeSign::StemCancelsNumbers(const CLocStave& stave, const SizeRect& b) const
{
    CLocStave& st = const_cast<CLocStave&>(stave);
    for (int n = 0; n < st.StemCount(); ++n) {
        const IntRect& stem = st.GetStem(n).StemRect;
        if (!Overlap(stem.top, stem.bottom, b.y, b.y + b.height) || !Overlap(stem.left, stem.right, b.x, b.x + b.width))
            continue;
        const StaveLinesAt lines(EntryOf(stave), (stem.left + stem.right) / 2);
        const int last = 2 * (std::max(lines.count, 4) - 1);
        if (stem.top > lines.Y(last) || lines.Y(0) > stem.bottom - 1)
            continue;
        // A stroke reaching a space beyond the staff is a note's stem.
        for (int y : {lines.Y(-2), lines.Y(last + 2)})
            if (y >= stem.top && y < stem.bottom)
                return true;
    }
    return false;
}

SizeRect CLocMgrTimeSign::ExtendToComponents(const SizeRect& b, int s) const
{
    const CRunImage& runs = Owner()->Runs();
    IntRect box = ToIntRect(b);
    const IntRect page{0, 0, runs.Width(), runs.Height()};
    // The search stays in the box's columns: the staff's lines join every
    // sign on it into one blob.
    const IntRect clip{std::max(box.left, 0), std::max(box.top - 2 * s, 0), std::min(box.right, page.right),
                       std::min(box.bottom + 2 * s, page.bottom)};
    if (clip.IsEmpty())
        return b;
    // Above: the first ink from the bottom row of the band up.
    const int aboveTop = std::max(box.top - s, 0), aboveBottom = std::min(box.top + 3, page.bottom);
    for (int y = aboveBottom - 1, found = 0; y >= aboveTop && !found; --y)
        for (int x = clip.left; x < clip.right && !found; ++x)
            if (BlackIn(runs, IntRect{x, y, x + 1, y + 1}) != 0) {
                const IntRect c = InkComponentBox(runs, x, y, clip);
                box.top = std::min(box.top, c.top);
                found = 1;
            }
    // Below: the first ink from the top row of the band down.
    const int belowTop = std::max(box.bottom - 4, 0), belowBottom = std::min(box.bottom - 4 + s + 3, page.bottom);
    for (int y = belowTop, found = 0; y < belowBottom && !found; ++y)
        for (int x = clip.left; x < clip.right && !found; ++x)
            if (BlackIn(runs, IntRect{x, y, x + 1, y + 1}) != 0) {
                const IntRect c = InkComponentBox(runs, x, y, clip);
                box.bottom = std::max(box.bottom, c.bottom);
                found = 1;
            }
    return ToSizeRect(box);
}

SizeRect CLocMgrTimeSign::FindNumericBox(const CLocStave& stave, int x, int nThreshold) const
{
    const StaffEntry& entry = EntryOf(stave);
    const int s = entry.lineSpacing, L = entry.left, R = entry.right;
    int c = x;
    while (ColumnCrossesSpace(stave, c - 1, nThreshold)) {
        if (c - 2 < L + 10) {
            c = L + 10;
            break;
        }
        --c;
    }
    int a = x + 1;
    if (a > R)
        a = R - 10;
    else
        while (ColumnCrossesSpace(stave, a, nThreshold)) {
            ++a;
            if (a > R) {
                a = R - 10;
                break;
            }
        }
    const int g = a - c + 1;
    if (g < s || g > 3 * s)
        return {};
    const StaveLinesAt at(entry, c + g / 2);
    SizeRect b{c, at.Y(0), g, at.Y(8) - at.Y(0) + 1};
    b = ExtendToComponents(b, s);
    // The upper number is solid across the box in its spaces; the lower
    // one needs ink at the box's middle column.
    const int middle = (2 * b.x + b.width - 1) / 2;
    const int minGap = (4 * s + 2) / 5;
    const StaveLinesAt lines(entry, middle);
    for (int i = 1; i <= 7; i += 2) {
        int run = 0, runStart = b.x;
        for (int v = b.x; v < b.x + b.width - 1; ++v) {
            if (SpaceDarkAt(lines, v, i, false, nThreshold)) {
                run = 0;
                continue;
            }
            if (run == 0)
                runStart = v;
            ++run;
            if (run >= minGap && (i <= 3 || (middle >= runStart && middle <= v)))
                return {};
        }
    }
    if (StemCancelsNumbers(stave, b))
        return {};
    return b;
}

bool CLocMgrTimeSign::NumeratorRunsOn(const CLocStave& stave, const SizeRect& b, int nThreshold) const
{
    const StaffEntry& entry = EntryOf(stave);
    const int s = entry.lineSpacing;
    const CRunImage& runs = Owner()->Runs();
    // The space beside the box on each side. The box stands at the middle
    // of a compound numerator: plus signs or digits on both sides fill an
    // upper space there and leave the lower ones blank. Beside a whole
    // signature there is at most one such neighbour (a rest on the middle
    // line), and a key's sign or a note's stem reaches above the top line
    // or down the staff.
    for (const int side : {-1, 1}) {
        const int from = std::max(side < 0 ? b.x - s : b.x + b.width, 0);
        const int to = std::min(side < 0 ? b.x : b.x + b.width + s, runs.Width() - 3);
        bool upper = false;
        for (int x = from; x < to; ++x) {
            const StaveLinesAt lines(entry, x);
            if (lines.count != 5 || SpaceDarkAt(lines, x, 5, false, nThreshold) || SpaceDarkAt(lines, x, 7, false, nThreshold))
                return false;
            upper = upper || SpaceDarkAt(lines, x, 1, false, nThreshold) || SpaceDarkAt(lines, x, 3, false, nThreshold);
        }
        const StaveLinesAt lines(entry, (from + to) / 2);
        if (!upper || to <= from || BlackIn(runs, IntRect{from, std::max(lines.Y(0) - s, 0), to, std::max(lines.Y(0) - s / 3, 0)}) > 0)
            return false;
    }
    return true;
}

SizeRect CLocMgrTimeSign::FindCommonTimeBox(const CLocStave& stave, int x) const
{
    const StaffEntry& entry = EntryOf(stave);
    const int s = entry.lineSpacing;
    const int end = std::min(int(entry.right) - 3, x + 2 * s + 1);
    if (end <= x + s)
        return {};
    const CRunImage& runs = Owner()->Runs();
    std::vector<int> v;
    for (int i = x + s; i < end - 1; i += 2) {
        const StaveLinesAt lines(entry, i);
        v.push_back(BlackIn(runs, IntRect{i, lines.Y(2), i + 2, lines.Y(4) + 1}));
    }
    if (v.size() < 2)
        return {};
    std::vector<int> g(v.size() - 1);
    for (std::size_t k = 0; k + 1 < v.size(); ++k)
        g[k] = v[k] - v[k + 1];
    int w = (8 * s + 3) / 6;
    if (x + w >= end - 2)
        w = s;
    const auto k1 = int(std::max_element(g.begin(), g.end()) - g.begin());
    const int from = std::clamp((w - s + 1) / 2, 0, int(g.size()) - 1);
    const auto k2 = int(std::max_element(g.begin() + from, g.end()) - g.begin());
    const int t = 2 * ((2 * s + 5) / 10);
    auto accepted = [&](int k) {
        return g[std::size_t(k)] >= t || (k > 0 && v[std::size_t(k - 1)] - v[std::size_t(k + 1)] >= t);
    };
    int k = -1;
    if (accepted(k2))
        k = k2;
    else if (accepted(k1))
        k = k1;
    if (k < 0)
        return {};
    // The C's right edge is where the black of its second space falls off
    // most steeply.
    const int right = x + s + 2 * k + 2;
    const StaveLinesAt lines(entry, (x + right) / 2);
    return {x, lines.Y(2), right - x, lines.Y(6) - lines.Y(2) + 1};
}

SizeRect CLocMgrTimeSign::PickRepresentative(const std::vector<SizeRect>& group)
{
    const int n = std::min<int>(int(group.size()), kMaxCommonTimeGroupVotes);
    int best = 0, bestVotes = -1;
    for (int k = 0; k < n; ++k) {
        const int edge = group[std::size_t(k)].x + group[std::size_t(k)].width;
        int votes = 0;
        for (int j = k + 1; j < n; ++j)
            votes += std::abs(group[std::size_t(j)].x + group[std::size_t(j)].width - edge) <= 2 ? 1 : 0;
        if (votes > bestVotes) {
            best = k;
            bestVotes = votes;
        }
    }
    return group.empty() ? SizeRect{} : group[std::size_t(best)];
}

void CLocMgrTimeSign::GroupCommonCandidates(const std::vector<SizeRect>& candidates, std::vector<SizeRect>& groups)
{
    std::vector<SizeRect> group;
    IntRect bounds;
    for (const SizeRect& c : candidates) {
        if (!group.empty() && RectsOverlap(c, bounds)) {
            group.push_back(c);
            bounds = {std::min(bounds.left, c.x), std::min(bounds.top, c.y), std::max(bounds.right, c.x + c.width),
                      std::max(bounds.bottom, c.y + c.height)};
            continue;
        }
        if (!group.empty())
            groups.push_back(PickRepresentative(group));
        group.assign(1, c);
        bounds = ToIntRect(c);
    }
    if (!group.empty())
        groups.push_back(PickRepresentative(group));
}

void CLocMgrTimeSign::ScanStave(CLocStave& stave, TimeSignatureList& list, std::vector<SizeRect>* pCommons) const
{
    const StaffEntry& entry = EntryOf(stave);
    const int s = entry.lineSpacing, L = entry.left, R = entry.right;
    if (s < 2)
        return;
    const int T = DarknessThreshold(LineThicknessRatio(stave.Params()));
    int lastRight = -1;
    SizeRect lastUpper{-1, -1, 0, 0}, lastLower{-1, -1, 0, 0};
    std::vector<SizeRect> commons;
    auto same = [](const SizeRect& a, const SizeRect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    for (int m = L + 10; m < R; m += 3) {
        const StaveLinesAt lines(entry, m);
        const int n = lines.count;
        bool allDark = n >= 2;
        for (int j = 0; j < n - 1 && allDark; ++j) {
            bool flag = false;
            for (int i = m - 2; i <= m + 2 && !flag; ++i)
                flag = SpaceDarkAt(lines, i, 2 * j + 1, false, T);
            allDark = flag;
        }
        if (n == 5) {
            std::array<bool, 4> c{};
            for (int j = 0; j < 4; ++j)
                for (int i = m - 2; i <= m + 2 && !c[std::size_t(j)]; ++i)
                    c[std::size_t(j)] = SpaceDarkAt(lines, i, 2 * j + 1, true, T);
            if (c[1] && c[2] && !c[0] && !c[3]) {
                const SizeRect box = FindCommonTimeBox(stave, m);
                if (box.width > 0 && box.x + box.width - 1 != lastRight) {
                    if (!StemCrossesCommonBox(stave, box) && int(commons.size()) < kMaxCommonTimeCandidates)
                        commons.push_back(box);
                    lastRight = box.x + box.width - 1;
                }
            }
        }
        if (!allDark)
            continue;
        const SizeRect b = FindNumericBox(stave, m, T);
        // A rest of many flags fills every space as numbers do, and so does
        // the middle of a compound numerator over its denominator.
        if (b.width <= 0 || NumeratorRunsOn(stave, b, T) ||
            std::any_of(m_taken.begin(), m_taken.end(), [&](const IntRect& r) { return RectsOverlap(b, r); }))
            continue;
        const int u = (s + 1) / 4;
        const StaveLinesAt at(entry, b.x + b.width / 2);
        const int mid = at.Y(4);
        const SizeRect upper{b.x - u, b.y - u, b.width + 2 * u, mid + u - (b.y - u) + 1};
        const SizeRect lower{b.x - u, mid - u, b.width + 2 * u, b.y + b.height + u - (mid - u)};
        if (same(upper, lastUpper) && same(lower, lastLower))
            continue;
        lastUpper = upper;
        lastLower = lower;
        const int a = glyphon::TimeSignNumeralValue(glyphon::SymbolCode(
            ClassifyNumber({upper.x, upper.y, upper.width, upper.height})));
        const int d = glyphon::TimeSignNumeralValue(glyphon::SymbolCode(
            ClassifyNumber({lower.x, lower.y, lower.width, lower.height})));
        if (glyphon::TimeSignatureCode(a, d) != 0)
            AddCandidate(a, d, b, stave, list);
    }
    if (pCommons != nullptr)
        *pCommons = commons;
    std::vector<SizeRect> groups;
    GroupCommonCandidates(commons, groups);
    CPageLocator& locator = *Owner();
    for (const SizeRect& c : groups) {
        // A clef's or a key's ink is no time signature; nor is a rest, a
        // whole note, a note's heads or its flags in the middle spaces, which
        // the semicircle network takes for common or cut time (a quarter
        // rest, a hollow head, a head whose stem hangs left of it).
        const CLocMgr* managers[] = {&locator.Clefs(), &locator.Keys()};
        bool taken = std::any_of(m_taken.begin(), m_taken.end(),
                                 [&](const IntRect& r) { return RectsOverlap(c, r); });
        for (const CLocMgr* pManager : managers)
            for (int k = 0; k < pManager->GetCount() && !taken; ++k)
                taken = RectsOverlap(c, pManager->GetAt(k).rect);
        taken = taken || std::any_of(m_stemlessHeads.begin(), m_stemlessHeads.end(),
                                     [&](const IntRect& r) { return RectsOverlap(c, r); });
        // Any staff's groups: a group between two staves may be the other
        // staff's.
        for (int i = 0; i < locator.StaveCount() && !taken; ++i) {
            CLocStave* pOther = locator.GetStave(i);
            for (int n = 0; pOther != nullptr && n < pOther->StemCount() && !taken; ++n) {
                const CLocStem& stem = pOther->GetStem(n);
                taken = stem.NoteCount > 0 && (RectsOverlap(c, stem.NotesRect) || RectsOverlap(c, stem.StemRect) ||
                                               (stem.FlagCount > 0 && RectsOverlap(c, stem.FlagsRect)));
            }
        }
        if (taken)
            continue;
        const StaveLinesAt at(entry, c.x + c.width / 2);
        const int top = at.Y(0), bottom = at.Y(2 * (std::max(at.count, 4) - 1));
        // An upright stroke from the sign's columns running on a space past
        // the staff is the stem of a note whose head the note passes
        // missed: the ink of common or cut time keeps within the staff.
        bool stem = false;
        for (int x = c.x - s / 4; x < c.x + c.width + s / 4 && !stem; ++x) {
            const int reach = s - s / 4;
            stem = BlackIn(Owner()->Runs(), IntRect{x, bottom + s / 4, x + 1, bottom + s}) == reach ||
                   BlackIn(Owner()->Runs(), IntRect{x, top - s + 1, x + 1, top - s / 4 + 1}) == reach;
        }
        if (stem)
            continue;
        const int staffH = bottom - top + 1;
        // The network reads a square about the sign: as wide as the staff is
        // high, or as high as the sign is wide.
        SizeRect t{c.x, top, c.width, staffH};
        const int e = staffH - c.width;
        if (e > 0) {
            t.x = c.x - e / 2;
            t.width = c.width + e;
        } else {
            t.y = top + e / 2;
            t.height = staffH - e;
        }
        locator.ClipToPage(t);
        if (t.width <= 0 || t.height <= 0)
            continue;
        const int code = ClassifySemicircle({t.x, t.y, t.width, t.height});
        if (code == glyphon::code::CommonTime)
            AddCandidate(0, 4, c, stave, list);
        else if (code == glyphon::code::CutTime)
            AddCandidate(0, 2, c, stave, list);
    }
}

} // namespace qv
