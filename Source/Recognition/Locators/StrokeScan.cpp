#include "Recognition/Locators/StrokeScan.h"

#include "Recognition/Locators/LocMgr.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

int Height(const ShortRect& r)
{
    return r.bottom - r.top;
}

} // namespace

CLocStrokeScan::CLocStrokeScan(const CRunImage* pRuns, CPageLocator* pLocator)
    : m_pRuns(pRuns), m_pLocator(pLocator)
{
}

void CLocStrokeScan::Reset()
{
    m_list.count = 0;
    m_pProfile = m_pScratch = nullptr;
    m_pAbove = m_pStaff = m_pBelow = nullptr;
}

void CLocStrokeScan::SetStaff(int nStaff)
{
    if (nStaff == m_staff)
        return;
    m_staff = int16_t(nStaff);
    Reset();
}

void CLocStrokeScan::SetCutters(const CLocMgr* pChordDiagrams, const CLocMgr* pClefs)
{
    m_pChordDiagrams = pChordDiagrams;
    m_pClefs = pClefs;
}

void CLocStrokeScan::SetGeometry(int nThresholdMin, int nGapMax, int nWidthMax)
{
    m_thresholdMin = int16_t(nThresholdMin);
    m_gapMax = int16_t(nGapMax);
    m_widthMax = int16_t(nWidthMax);
}

int CLocStrokeScan::DefaultWidthMax(const StaffEntry& staff)
{
    return std::max(6, int((staff.lineThickness / 5 + 2) * 1.3));
}

int CLocStrokeScan::SetUp(const StaffEntry* pAbove, const StaffEntry* pStaff, const StaffEntry* pBelow,
                          int16_t* pProfile, int16_t* pScratch, const StaffStretch& stretch, int nWidth)
{
    m_pAbove = pAbove;
    m_pStaff = pStaff;
    m_pBelow = pBelow;
    m_pProfile = pProfile;
    m_pScratch = pScratch;
    m_stretch = stretch;
    m_probeCount = 4;
    const int s = pStaff->lineSpacing;
    SetGeometry(int(0.4 * s), int(0.3 * s), nWidth == -1 ? DefaultWidthMax(*pStaff) : nWidth);
    for (const ShortRect& band : m_stretch.bands)
        ScanBand(band);
    if (m_beadedStrokes) {
        // Stems a scan left as beads, ink where they cross a line and
        // little between: a second scan bridges gaps as tall as a space,
        // and keeps only strokes clear of the first scan's strokes as tall
        // as a stem (bridged, a whole stem would reach on past its beam to
        // a speck beyond); a stem's piece the first found shorter grows.
        // A shorter stroke with one end in a beam (a beamed stem beside
        // heads off the staff, shortened to its beam) keeps that end:
        // bridged, it would run on past the beam to a tuplet's bracket or a
        // word. A piece whose both ends seem to lie in a beam is too short
        // to tell which its beam is, and may grow either way.
        m_plainStrokes.clear();
        m_beamedStrokes.clear();
        for (int i = 0; i < m_list.count; ++i) {
            const ShortRect& stroke = m_list.strokes[i];
            if (Height(stroke) >= 3 * s) {
                m_plainStrokes.push_back(stroke);
                continue;
            }
            const bool top = EndsInABeam(stroke, true, true), bottom = EndsInABeam(stroke, false, true);
            if (top != bottom)
                m_beamedStrokes.push_back({stroke, top, bottom});
        }
        const int16_t gapMax = m_gapMax;
        m_gapMax = int16_t(s);
        m_bridging = true;
        for (const ShortRect& band : m_stretch.bands)
            ScanBand(band);
        m_bridging = false;
        m_gapMax = gapMax;
        m_plainStrokes.clear();
        m_beamedStrokes.clear();
        JoinAcrossDropouts();
    }
    return 1;
}

void CLocStrokeScan::JoinAcrossDropouts()
{
    // A beamed stem whose ink a scan lost for a few rows, its pieces on
    // neighbouring columns (the stem slants a column over its length): each
    // column alone has a gap taller than a space, which the bridged scan
    // does not cross, so the piece from the beam and the piece to the head
    // stay two strokes and the head loses its beam. Two strokes of the same
    // columns, one a space or less under the other, join where the pair's
    // far end lies in a beam and the ends facing each other do not.
    const int s = m_pStaff->lineSpacing;
    for (int i = 0; i < m_list.count; ++i) {
        for (int j = i + 1; j < m_list.count && m_list.strokes[i].left - m_list.strokes[j].left <= 1; ++j) {
            ShortRect& a = m_list.strokes[i];
            const ShortRect& b = m_list.strokes[j];
            if (std::abs(a.right - b.right) > 1)
                continue;
            const ShortRect& upper = a.top < b.top ? a : b;
            const ShortRect& lower = a.top < b.top ? b : a;
            const int gap = lower.top - upper.bottom;
            if (gap <= 0 || gap > s)
                continue;
            const bool beamAbove = EndsInABeam(upper, true, true) && !EndsInABeam(upper, false, false);
            const bool beamBelow = EndsInABeam(lower, false, true) && !EndsInABeam(lower, true, false);
            if (beamAbove == beamBelow || (beamAbove && EndsInABeam(lower, true, false)) ||
                (beamBelow && EndsInABeam(upper, false, false)))
                continue;
            const ShortRect joined{std::min(a.left, b.left), upper.top, std::max(a.right, b.right), lower.bottom};
            a = joined;
            Remove(j);
            MoveToPlace(i);
            i = -1;
            break;
        }
    }
}

void CLocStrokeScan::ScanBand(const ShortRect& band)
{
    int16_t minimum = 0, maximum = 0, mean = 0;
    m_pRuns->ColumnProfile(band, minimum, maximum, mean, m_pProfile);
    if (maximum < m_thresholdMin)
        return;
    const int width = band.right - band.left;
    for (int n = width - 2; n >= 0; --n) {
        const int rise = m_pProfile[n + 1] - m_pProfile[n];
        if (!(rise > m_thresholdMin || (n <= 1 && m_pProfile[n + 1] > m_thresholdMin)))
            continue;
        const int x = band.left + n + 1;
        int y = band.top;
        while (y < band.bottom) {
            int top = 0, bottom = 0;
            if (!FollowColumn(x, y, top, bottom)) {
                y = std::max(bottom, y + 1);
                continue;
            }
            ShortRect stroke{int16_t(x), int16_t(top), int16_t(x), int16_t(bottom)};
            ShortRect copy = stroke;
            if (Widen(stroke)) {
                if (CheckWidth(stroke)) {
                    if (CheckStaff(stroke) && TrimBy(m_pChordDiagrams, stroke) && TrimBy(m_pClefs, stroke))
                        Add(stroke);
                } else {
                    // Too wide with its gaps bridged: a stroke touching a
                    // neighbour through a thin stave line; try it on its own.
                    const int16_t gapMax = m_gapMax;
                    m_gapMax = 0;
                    if (Widen(copy) && CheckWidth(copy) && CheckStaff(copy) && TrimBy(m_pChordDiagrams, copy) &&
                        TrimBy(m_pClefs, copy))
                        Add(copy);
                    m_gapMax = gapMax;
                }
            }
            y = std::max(bottom + 2, y + 1);
        }
    }
}

int CLocStrokeScan::FollowColumn(int x, int y, int& top, int& bottom) const
{
    const int height = m_pRuns->Height();
    int16_t start = int16_t(y), end = 0;
    const int white = m_pRuns->FindRunInColumn(x, start, end);
    if (white && end - start > m_gapMax) {
        top = start;
        bottom = end;
        return 0;
    }
    // Up: cross black runs and short gaps until a long gap or the page top.
    int first = start;
    for (;;) {
        if (first <= 0) {
            top = 2;
            break;
        }
        int16_t s = int16_t(first - 1), e = 0;
        if (m_pRuns->FindRunInColumn(x, s, e) && e - s > m_gapMax) {
            top = e;
            break;
        }
        if (s >= first)
            break;
        first = s;
    }
    // Down from the top the same way.
    int p = top;
    for (;;) {
        if (p >= height) {
            bottom = height - 2;
            break;
        }
        int16_t s = int16_t(p), e = 0;
        if (m_pRuns->FindRunInColumn(x, s, e) && e - s > m_gapMax) {
            bottom = s;
            break;
        }
        if (e <= p) {
            bottom = p;
            break;
        }
        p = e;
    }
    return 1;
}

bool CLocStrokeScan::Widen(ShortRect& stroke) const
{
    int top = 0, bottom = 0;
    if (!FollowColumn(stroke.left, (stroke.top + stroke.bottom) / 2, top, bottom))
        return false;
    // While the beads are scanned, the columns next to a plain stroke are
    // that stroke's: its beads on the lines, wider than the stem, would
    // carry a short stroke just left of it (a natural's upright) down the
    // stem's rows.
    int last = stroke.left + m_probeCount;
    for (const ShortRect& plain : m_plainStrokes)
        if (plain.left > stroke.left && plain.top < bottom && top < plain.bottom)
            last = std::min(last, plain.left - 2);
    for (int x = stroke.left; x <= last; ++x) {
        int t = 0, b = 0;
        if (FollowColumn(x, (top + bottom) / 2, t, b)) {
            top = std::min(top, t);
            bottom = std::max(bottom, b);
        }
    }
    if (m_pageTurned) {
        CarryOverStep(stroke.left, top, bottom, true);
        CarryOverStep(stroke.left, top, bottom, false);
    }
    stroke.top = int16_t(top);
    stroke.bottom = int16_t(bottom);
    return Height(stroke) > m_pStaff->lineSpacing;
}

void CLocStrokeScan::CarryOverStep(int x, int& top, int& bottom, bool down) const
{
    // A slanted scan is turned level by shifting bands of rows, so a thin
    // stem can step aside by its own width or more where it crosses a band's
    // edge: the stroke's columns end there and the stem stops short of its
    // beam or head. A thin run beside the stroke's first column that starts
    // on the next row and goes on for half a space (on its own or into a
    // beam or a head) is the stem's own ink past the step.
    const int y = down ? bottom : top - 1;
    const int dir = down ? 1 : -1;
    const int reach = (m_pStaff->lineSpacing + 1) / 2;
    if (y < 0 || y >= m_pRuns->Height())
        return;
    const auto thinRunAt = [this](int column, int row, int16_t& start, int16_t& end) {
        start = int16_t(column);
        return m_pRuns->FindRunInRow(start, end, row) == 0 && end > start && end - start < m_widthMax;
    };
    for (int c = std::max(0, x - 3); c <= x + 3; ++c) {
        int16_t a = 0, e = 0;
        if (!thinRunAt(c, y, a, e)) {
            c = std::max(c, int(e) - 1);
            continue;
        }
        if (a <= x && e > x)
            return; // the stroke's own column goes on: no step
        // Thin for a few rows (not the edge of a head), then on to a beam or
        // a head or half a space on.
        for (int k = 1; k < 3; ++k) {
            int16_t a2 = 0, e2 = 0;
            const int row = y + dir * k;
            if (row < 0 || row >= m_pRuns->Height() || !thinRunAt(a, row, a2, e2))
                return;
        }
        int t = 0, b = 0;
        if (FollowColumn(a, y, t, b) && (down ? b - y : y + 1 - t) >= reach) {
            top = std::min(top, t);
            bottom = std::max(bottom, b);
        }
        return;
    }
}

bool CLocStrokeScan::CheckWidth(ShortRect& stroke) const
{
    stroke.right = m_stretch.bands[1].right;
    int16_t minimum = 0, maximum = 0, mean = 0;
    m_pRuns->ColumnProfile(stroke, minimum, maximum, mean, m_pScratch);
    const int width = stroke.right - stroke.left;
    for (int i = 0; i + 1 < width; ++i)
        if (m_pScratch[i] - m_pScratch[i + 1] >= m_thresholdMin) {
            stroke.right = int16_t(stroke.left + i + 1);
            break;
        }
    for (;;) {
        if (stroke.left <= 0)
            break;
        int16_t s = stroke.top, e = 0;
        if (m_pRuns->FindRunInColumn(stroke.left - 1, s, e) != 0 || s > stroke.top || e < stroke.bottom)
            break;
        --stroke.left;
    }
    return stroke.left < stroke.right && stroke.right - stroke.left < m_widthMax;
}

bool CLocStrokeScan::CheckStaff(const ShortRect& stroke) const
{
    if (m_pStaff == nullptr)
        return false;
    const int x = (stroke.left + stroke.right) / 2;
    const StaffSpan own = EntrySpanAt(*m_pStaff, x);
    const int top = stroke.top, bottom = stroke.bottom;
    int b = 0;
    if (bottom < own.top) {
        b = own.top - bottom;
    } else if (bottom <= own.bottom) {
        if (top >= own.top)
            return true;
        b = own.top - bottom;
    } else if (top >= own.top) {
        b = top - own.bottom;
    } else {
        // Through every line of the staff: no stem of a neighbouring staff
        // reaches across a whole staff, so the stroke is this staff's however
        // far its ends stand out (a chord under the lower staff of a piano
        // system, hung from a beam between the staves).
        b = 0;
    }
    // And a stroke through a neighbour's every line is the neighbour's.
    const auto crosses = [top, bottom](const StaffSpan& span) { return top < span.top && bottom > span.bottom; };
    int e = 1000, f = 1000;
    if (m_pAbove) {
        const StaffSpan above = EntrySpanAt(*m_pAbove, x);
        e = crosses(above) ? 0 : above.top < top ? top - above.bottom : above.top - top;
    }
    if (m_pBelow) {
        const StaffSpan below = EntrySpanAt(*m_pBelow, x);
        f = crosses(below) ? 0 : bottom < below.bottom ? below.top - bottom : bottom - below.bottom;
    }
    return std::min(e, f) >= b;
}

bool CLocStrokeScan::TrimBy(const CLocMgr* pManager, ShortRect& stroke) const
{
    if (pManager != nullptr) {
        for (int i = 0; i < pManager->GetCount(); ++i) {
            const IntRect& item = pManager->GetAt(i).rect;
            const bool leftIn = stroke.left >= item.left && stroke.left < item.right;
            const bool rightIn = stroke.right - 1 >= item.left && stroke.right - 1 < item.right;
            if (!leftIn && !rightIn)
                continue;
            if (item.top <= stroke.top && item.bottom >= stroke.bottom)
                return false;
            if (stroke.bottom > item.top && stroke.bottom <= item.bottom)
                stroke.bottom = int16_t(item.top);
            else if (stroke.top >= item.top && stroke.top < item.bottom)
                stroke.top = int16_t(item.bottom);
            else if (item.top > stroke.top && item.bottom < stroke.bottom) {
                if (stroke.bottom - item.bottom >= item.top - stroke.top)
                    stroke.top = int16_t(item.bottom);
                else
                    stroke.bottom = int16_t(item.top);
            }
            break;
        }
    }
    return Height(stroke) > m_pStaff->lineSpacing;
}

bool CLocStrokeScan::EndsInABeam(const ShortRect& stroke, bool top, bool thick) const
{
    // Black along two spaces through the stroke or beside it: a beam, where
    // a head is narrower. Thick: in a third of a space of rows (three at
    // the least) within half a space of the end either way, a beam's
    // corner at the stem it ends at included (a staff line or a tie is
    // thinner); else in a row within half a space inside the end.
    const int s = m_pStaff->lineSpacing;
    auto wideAt = [&](int y) {
        for (int x = stroke.left - 1; x <= stroke.right; ++x) {
            int16_t start = int16_t(std::max(x, 0)), end = 0;
            if (m_pRuns->FindRunInRow(start, end, y) == 0 && end - start >= 2 * s)
                return true;
        }
        return false;
    };
    const int end = top ? stroke.top : stroke.bottom - 1;
    const int inward = top ? 1 : -1;
    if (!thick) {
        for (int k = 0; k <= s / 2; ++k)
            if (wideAt(end + inward * k))
                return true;
        return false;
    }
    int rows = 0;
    for (int k = -s / 2; k <= s / 2; ++k)
        rows += wideAt(end + k);
    return rows >= std::max(3, s / 3);
}

bool CLocStrokeScan::OnlyBeadsBeyondAShortPiece(const ShortRect& stroke) const
{
    const int s = m_pStaff->lineSpacing;
    int spaces = 0, longest = 0, white = 0, start = stroke.top;
    for (int y = stroke.top; y <= stroke.bottom; ++y) {
        if (y < stroke.bottom && m_pRuns->CountBlackInRow(y, stroke.left, stroke.right) == 0) {
            ++white;
            continue;
        }
        const bool space = 8 * white >= 7 * s;
        if (space || y == stroke.bottom) {
            spaces += space;
            longest = std::max(longest, y - white - start);
            start = y;
        }
        white = 0;
    }
    return spaces >= 2 && 2 * longest < 5 * s;
}

bool CLocStrokeScan::EndsInAHead(const ShortRect& stroke, bool top) const
{
    // Rows a head wide (three quarters of a space, short of a beam's two
    // spaces) through the stroke or beside it, a third of a space of them
    // within half a space inside the end: a line is a row or two thick.
    const int s = m_pStaff->lineSpacing;
    const int end = top ? stroke.top : stroke.bottom - 1;
    const int inward = top ? 1 : -1;
    int rows = 0;
    for (int k = 0; k <= s / 2; ++k) {
        const int y = end + inward * k;
        for (int x = stroke.left - 1; x <= stroke.right; ++x) {
            int16_t start = int16_t(std::max(x, 0)), e = 0;
            if (m_pRuns->FindRunInRow(start, e, y) == 0 && 4 * (e - start) >= 3 * s && e - start < 2 * s) {
                ++rows;
                break;
            }
        }
    }
    return rows >= std::max(3, s / 3);
}

int CLocStrokeScan::Add(const ShortRect& found)
{
    if (m_list.count >= kMaxStrokes)
        return 0;
    // Bridged, the ends of line pieces a scan broke in one column above a
    // head read as a stem of beads up from the head's far side, while its
    // real stem goes down from the other. A beaded stem keeps some ink
    // between most lines it crosses: a stroke that is only beads across
    // two white spaces or more, beyond a piece shorter than a stem, is no
    // stem.
    if (m_bridging && OnlyBeadsBeyondAShortPiece(found))
        return 1;
    ShortRect stroke = found;
    const auto near = [&stroke](const ShortRect& plain) {
        return plain.left <= stroke.right + 1 && stroke.left <= plain.right + 1 && plain.top < stroke.bottom &&
               stroke.top < plain.bottom;
    };
    // A beaded stroke beside a plain one grows it only where it runs on to
    // a beam the plain one stopped short of (a bead's gap wider than the
    // plain scan bridges, between a stem's piece and its beam); from a
    // plain stroke that ends in its beam, it would run on to the next
    // beam a space beyond (another group's).
    const auto grows = [&](const ShortRect& plain) {
        const int s = m_pStaff->lineSpacing;
        return (stroke.top < plain.top - s / 2 && EndsInABeam(stroke, true, true) &&
                !EndsInABeam(plain, true, false)) ||
               (stroke.bottom > plain.bottom + s / 2 && EndsInABeam(stroke, false, true) &&
                !EndsInABeam(plain, false, false));
    };
    // What the bridged stroke adds beyond such an end: within a space and
    // a half and white but for a sixth of its rows, a thin line beyond a
    // gap (a bracket's); longer, the stem's own beads past a beam that the
    // plain stroke crossed into a word below (the beam is then the stem's
    // other end); more inked, a slur or a sign that may be the stem's.
    const auto passesBeyond = [&](int from, int to) {
        const int s = m_pStaff->lineSpacing;
        if (to - from <= s / 2 || 2 * (to - from) > 3 * s)
            return false;
        int inked = 0;
        for (int y = from; y < to; ++y)
            inked += m_pRuns->CountBlackInRow(y, stroke.left, stroke.right) > 0;
        return 6 * inked <= to - from;
    };
    for (const BeamedStroke& beamed : m_beamedStrokes) {
        if (!near(beamed.stroke))
            continue;
        if (beamed.top && passesBeyond(stroke.top, beamed.stroke.top))
            stroke.top = beamed.stroke.top;
        if (beamed.bottom && passesBeyond(beamed.stroke.bottom, stroke.bottom))
            stroke.bottom = beamed.stroke.bottom;
        break;
    }
    // A plain stroke from its beam that stopped short of its head (a bead's
    // gap just off the head, the head three spaces or less away) grows to
    // the head, and keeps its beam's end: bridged, that end may run on
    // past the beam.
    const auto growsToHead = [&](const ShortRect& plain, bool top) {
        const int s = m_pStaff->lineSpacing;
        const bool beyond = top ? stroke.top < plain.top - s / 2 && stroke.top >= plain.top - 3 * s
                                : stroke.bottom > plain.bottom + s / 2 && stroke.bottom <= plain.bottom + 3 * s;
        return beyond && EndsInABeam(plain, !top, true) && !EndsInAHead(plain, top) && EndsInAHead(stroke, top);
    };
    const auto it = std::find_if(m_plainStrokes.begin(), m_plainStrokes.end(), near);
    if (it != m_plainStrokes.end()) {
        if (growsToHead(*it, true))
            stroke.bottom = it->bottom;
        else if (growsToHead(*it, false))
            stroke.top = it->top;
        else if (!grows(*it))
            return 1;
    }
    for (int i = m_list.count - 1; i >= 0; --i) {
        if (Merge(i, stroke))
            return 1;
        const ShortRect& old = m_list.strokes[i];
        if (stroke.left < old.left || (stroke.left == old.left && stroke.top < old.top)) {
            Insert(i + 1, stroke);
            return 1;
        }
    }
    Insert(0, stroke);
    return 1;
}

bool CLocStrokeScan::Merge(int i, const ShortRect& stroke)
{
    ShortRect& old = m_list.strokes[i];
    const bool overlap = old.left < std::max<int>(stroke.right, stroke.left + 1) &&
                         stroke.left < std::max<int>(old.right, old.left + 1) && old.top < stroke.bottom &&
                         stroke.top < old.bottom;
    // One stroke's rows may also go on from where the other's end, in the
    // same columns or the next: where a turned scan's bands shift a thin
    // stem by a column, the column followed ends at the band's edge and the
    // stem's rest is found as a stroke of its own.
    const bool endToEnd = (old.bottom == stroke.top || stroke.bottom == old.top) && old.left <= stroke.right &&
                          stroke.left <= old.right;
    if (!overlap && !endToEnd)
        return false;
    const int h = std::max(Height(old), Height(stroke));
    if (std::abs(old.top - stroke.top) < 0.2 * h && std::abs(old.bottom - stroke.bottom) < 0.2 * h) {
        const int16_t left = old.left;
        ShortRectUnion(old, ShortRect(old), stroke);
        if (old.left < left)
            MoveToPlace(i);
        return true;
    }
    if (std::abs(old.left - stroke.left) <= 1 && std::abs(old.right - stroke.right) <= 1) {
        old.top = std::min(old.top, stroke.top);
        old.bottom = std::max(old.bottom, stroke.bottom);
        return true;
    }
    return false;
}

// A stroke whose left edge moved left goes further back in the list.
void CLocStrokeScan::MoveToPlace(int i)
{
    const ShortRect stroke = m_list.strokes[i];
    int j = i;
    while (j + 1 < m_list.count && (m_list.strokes[j + 1].left > stroke.left ||
                                    (m_list.strokes[j + 1].left == stroke.left && m_list.strokes[j + 1].top > stroke.top))) {
        m_list.strokes[j] = m_list.strokes[j + 1];
        ++j;
    }
    m_list.strokes[j] = stroke;
}

void CLocStrokeScan::Insert(int at, const ShortRect& stroke)
{
    std::copy_backward(m_list.strokes + at, m_list.strokes + m_list.count, m_list.strokes + m_list.count + 1);
    m_list.strokes[at] = stroke;
    ++m_list.count;
}

void CLocStrokeScan::Remove(int at)
{
    std::copy(m_list.strokes + at + 1, m_list.strokes + m_list.count, m_list.strokes + at);
    --m_list.count;
}

void CLocStrokeScan::RemoveContained()
{
    auto within = [](const ShortRect& a, const ShortRect& b) {
        return a.left >= b.left && a.right <= b.right && a.top >= b.top && a.bottom <= b.bottom;
    };
    int i = 0;
    while (i + 1 < m_list.count) {
        if (within(m_list.strokes[i], m_list.strokes[i + 1]))
            Remove(i);
        else if (within(m_list.strokes[i + 1], m_list.strokes[i]))
            Remove(i + 1);
        else
            ++i;
    }
}

} // namespace qv
