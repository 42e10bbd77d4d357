#include "Recognition/Locators/Dynamics.h"

#include "Ids/ToolIds.h"
#include "Recognition/ScoreBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace qv {

CDynamicSymbol::CDynamicSymbol(const CRunImage& image, const StaffTable& staves)
    : CSymbol(nullptr, 0, {}, 20), image_(image)
{
    Bind(&staves, nullptr, 0);
}

CDynamicSymbol::CDynamicSymbol(const CRunImage& image, int nToolId, std::array<int32_t, 6> reference,
                               int nMaxDistance)
    : CSymbol(nullptr, nToolId, reference, nMaxDistance), image_(image)
{
}

int CDynamicSymbol::Distance(const ShapeFeatures& features) const
{
    const double d = FeatureDistance(features);
    return d > m_nMaxDistance ? -1 : int(d);
}

bool CDynamicSymbol::Profile(const IntRect& r, bool columns, int16_t* pMin, int16_t* pMax) const
{
    const int n = columns ? r.Width() : r.Height();
    if (m_pProfile == nullptr || r.IsEmpty() || n > m_nCapacity || r.left < 0 || r.top < 0 ||
        r.right > image_.Width() || r.bottom > image_.Height())
        return false;
    const ShortRect box{int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
    int16_t mean = 0;
    if (columns)
        image_.ColumnProfile(box, *pMin, *pMax, mean, m_pProfile);
    else
        image_.RowProfile(box, *pMin, *pMax, mean, m_pProfile);
    return true;
}

bool CDynamicSymbol::IsBlack(int x, int y) const
{
    int16_t a = int16_t(x), b = 0;
    return x >= 0 && y >= 0 && x < image_.Width() && y < image_.Height() && image_.FindRunInRow(a, b, y) == 0;
}

int CDynamicSymbol::KindOfTool(int nToolId)
{
    switch (nToolId) {
    case ID_TOOL_PPP: return 3;
    case ID_TOOL_PP: return 4;
    case ID_TOOL_MP: return 6;
    case ID_TOOL_MF: return 7;
    case ID_TOOL_F: return 8;
    case ID_TOOL_FF: return 9;
    case ID_TOOL_FFF: return 10;
    // Sforzato and sforzando are the score's levels 11 and 12.
    case ID_TOOL_SFORZATO: return 11;
    case ID_TOOL_SFORZANDO: return 12;
    case ID_TOOL_PPPP: return 13;
    case ID_TOOL_FFFF: return 14;
    case ID_TOOL_FORTEPIANO: return 15;
    default: return 5;
    }
}

void CDynamicSymbol::EmitAll(CScoreBuilder& builder, int nCursor)
{
    Sort();
    const int kind = KindOfTool(m_nToolId);
    for (int i = 0; i < GetCount(); ++i) {
        if (i == 0 || GetAt(i).staff != GetAt(i - 1).staff)
            builder.SelectStave(nCursor, GetAt(i).staff);
        builder.EmitDynamic(nCursor, GetAt(i).rect, kind);
    }
}

bool CDynamicSymbol::MatchLetterP(IntRect& rect, int staff) const
{
    if (m_pProfile == nullptr || m_pTable == nullptr || staff < 0 || staff >= std::clamp(m_pTable->staffCount, 0, kMaxStaves))
        return false;
    const double s = m_pTable->entries[staff].lineSpacing;
    const int W = rect.Width(), H = rect.Height();
    if (W < 5 || H < 3 || W > m_nCapacity || rect.left < 0 || rect.top < 0 || rect.right > image_.Width() ||
        rect.bottom > image_.Height())
        return false;

    // The columns from left + 2 on; the peak search reads two entries past
    // them, which stand for no ink (the buffer holds what the mark asked
    // before left there, and the answer must not depend on it).
    int16_t lo, hi, mean;
    image_.ColumnProfile(ShortRect{int16_t(rect.left + 2), int16_t(rect.top), int16_t(rect.right), int16_t(rect.bottom)},
                         lo, hi, mean, m_pProfile);
    const int16_t* v = m_pProfile;
    m_pProfile[W - 2] = m_pProfile[W - 1] = 0;
    int lastEmpty = -1;
    for (int i = 0; i < W - 2; ++i)
        if (v[i] == 0)
            lastEmpty = i;
    if (lastEmpty >= 0)
        rect.right = rect.left + 2 + lastEmpty;

    // The stem is the first tallest column; the bowl's right side the last
    // further peak.
    const int M = *std::max_element(v, v + W);
    int t = int(0.8 * s);
    int first = -1;
    for (int i = 2; i < W && first < 0; ++i)
        if (v[i] == M && M >= t)
            first = i;
    if (first < 0)
        return false;
    t = int(0.8 * t);
    int last = -1, further = 0, previous = first;
    for (int i = first + 1; i < W; ++i) {
        bool peak = v[i] >= t && v[i] >= v[i - 1] && v[i] >= v[i - 2] && i - previous > 0.5 * s;
        if (i + 2 < W)
            peak = peak && v[i] >= v[i + 1] && v[i] >= v[i + 2];
        if (!peak)
            continue;
        if (v[i] > v[first] || ++further > 2)
            return false;
        last = previous = i;
    }
    if (last < 0)
        return false;

    // The bowl's right side: a run through the middle (or just above it)
    // that ends near the middle, and no ink below it but a foot.
    const int x = rect.left + 2 + last;
    const int centre = rect.top + H / 2;
    int16_t y0 = int16_t(centre), y1 = 0;
    if (image_.FindRunInColumn(x, y0, y1) != 0) {
        if (y0 - 1 < rect.top)
            return false;
        y0 = int16_t(y0 - 1);
        if (image_.FindRunInColumn(x, y0, y1) != 0)
            return false;
    }
    const int runEnd = y1;
    if (runEnd - centre > H / 4)
        return false;
    int16_t w0 = int16_t(runEnd), w1 = 0;
    if (runEnd < rect.bottom && image_.FindRunInColumn(x, w0, w1) != 0 && w1 < rect.bottom &&
        w1 < rect.bottom - 0.3 * s)
        return false;

    // Inside the bowl, halfway down to that end.
    const int row = (rect.top + runEnd) / 2;
    int16_t a = int16_t(rect.left + 2 + (first + last) / 2), b = 0;
    if (image_.FindRunInRow(a, b, row) == 0) {
        const int middle = (a + b) / 2;
        const bool nearerFirst =
            std::abs(middle - (rect.left + 2 + first)) <= std::abs(middle - (rect.left + 2 + last));
        a = nearerFirst ? b : int16_t(a - 1);
        if (image_.FindRunInRow(a, b, row) == 0)
            return false;
    }
    if (a <= rect.left + 2 + first || b > rect.right)
        return false;

    // Up from the run's end at the hole's middle: a closed, even hole.
    const int gx = (a + b) / 2;
    int white = 0, covering = 0, previousStart = 0, previousEnd = 0;
    double widths = 0;
    for (int y = runEnd - 1; y >= rect.top; --y) {
        int16_t rs = int16_t(gx), re = 0;
        if (image_.FindRunInRow(rs, re, y) == 0) {
            if (white > 2)
                break;
            white = covering = 0;
            widths = 0;
            continue;
        }
        if (rs < rect.left)
            return false;
        const int width = re - rs;
        if (white > 0 && rs <= previousStart && re >= previousEnd && ++covering > 0.6 * s)
            return false;
        if (white > 3 && width > widths / white + 3.3)
            return false;
        ++white;
        widths += width;
        previousStart = rs;
        previousEnd = re;
        if (white > 0.8 * s)
            break;
    }
    if (white <= 3 || widths <= 0)
        return false;

    // Below the middle the stem's left edge never steps right for long.
    int steps = 0, before = -1;
    for (int y = centre; y < rect.bottom; ++y) {
        int16_t rs = int16_t(rect.left), re = 0;
        int leftInk = rect.right;
        if (image_.FindRunInRow(rs, re, y) == 0)
            leftInk = rect.left;
        else if (re < rect.right)
            leftInk = re;
        if (before >= 0 && leftInk > before && ++steps > 0.2 * s)
            return false;
        before = leftInk;
    }
    return true;
}

bool CDynamicSymbol::MatchRightP(const IntRect& rect, int staff) const
{
    IntRect right = rect;
    right.left = (rect.left + rect.right) / 2;
    return MatchLetterP(right, staff);
}

bool CDynamicSymbol::MatchLetterM(const IntRect& rect, int staff) const
{
    const double s = StaffSpace(staff);
    const int W = rect.Width();
    const int cx = (rect.left + rect.right) / 2;
    if (s <= 0 || W / 2 <= 2)
        return false;
    int16_t lo = 0, hi = 0;
    const IntRect half{rect.left, rect.top, std::min(cx + 1, rect.right), rect.bottom};
    if (!Profile(half, true, &lo, &hi))
        return false;
    const int n = half.Width();
    std::vector<int16_t> v(m_pProfile, m_pProfile + n);
    auto at = [&](int i) { return i >= 0 && i < n ? v[std::size_t(i)] : int16_t(0); };
    // The top of the first black run at or below y in column x.
    auto runTop = [&](int x, int y) {
        for (; y < rect.bottom; ++y)
            if (IsBlack(x, y))
                return y;
        return rect.bottom;
    };
    int peaks = 0, previous = -1000000, y0 = rect.top;
    for (int i = 2; i < W / 2; ++i) {
        if (peaks > 0 && peaks < 3 && at(i) == 0)
            return false;
        const int c = at(i);
        if (c < int(0.8 * s) || c < at(i - 1) || c < at(i - 2) || c < at(i + 1) || c < at(i + 2) ||
            i - previous <= 0.3 * s)
            continue;
        if (++peaks > 3)
            return false;
        if (peaks == 1) {
            y0 = runTop(rect.left + i, rect.top);
        } else if (std::abs(runTop(rect.left + (i + previous) / 2, y0) - y0) > 0.3 * s) {
            return false;
        }
        previous = i;
    }
    return peaks == 3;
}

bool CDynamicSymbol::MatchLetterF(const IntRect& rect, int staff) const
{
    const double s = StaffSpace(staff);
    const int cx = (rect.left + rect.right) / 2;
    const IntRect part{(rect.left + cx) / 2, rect.top, rect.right, rect.bottom};
    int16_t lo = 0, hi = 0;
    if (s <= 0 || !Profile(part, false, &lo, &hi) || lo == 0)
        return false;
    const int thinnest = lo;

    // The top hook: in the top half space the rows open to the right of a
    // short stroke.
    int bad = 0;
    for (int y = rect.top; y < rect.bottom && y < rect.top + 0.5 * s; ++y) {
        int16_t a = int16_t(rect.left), b = 0;
        const bool white = image_.FindRunInRow(a, b, y) == 1;
        if (white && b > cx)
            continue;
        bool isBad = false;
        if (white) {
            if (b >= rect.right - 0.5 * s)
                isBad = true;
            a = b;
            image_.FindRunInRow(a, b, y);
        }
        // a..b is the first black run now; the white after it.
        if (b - a >= 0.3 * s)
            isBad = true;
        int16_t c = b, d = 0;
        image_.FindRunInRow(c, d, y);
        if (d <= cx)
            isBad = true;
        if (isBad && ++bad > 0.3 * s)
            return false;
    }
    if (thinnest >= 0.3 * s)
        return true;

    // The stroke down from the top hook's rightmost ink in the top row:
    // the hook's end knob, which sets the box's right edge, hangs below
    // the top row in engraved fonts.
    int x = rect.right - 1;
    while (x > cx && !IsBlack(x, rect.top))
        --x;
    int previousStart = x, previousEnd = x + 1, rows = 0, longest = 0;
    long total = 0;
    for (int y = rect.top; y < rect.bottom && rows <= rect.Height(); ++y) {
        int probe = previousStart;
        if (!IsBlack(probe, y)) {
            probe = (previousStart + previousEnd) / 2;
            if (!IsBlack(probe, y))
                break;
        }
        int16_t a = int16_t(probe), b = 0;
        image_.FindRunInRow(a, b, y);
        previousStart = a;
        previousEnd = b;
        ++rows;
        total += b - a;
        longest = std::max(longest, b - a);
    }
    if (rows == 0)
        return false;
    return !(std::floor(0.3 * s) > double(total / rows) || std::floor(0.4 * s) > longest);
}

// ---------------------------------------------------------------- marks

CDynamicPP::CDynamicPP(const CRunImage& image) : CDynamicSymbol(image, ID_TOOL_PP, {290, 163, 21, 8, 0, 1}, 60) {}

int CDynamicPP::MatchShape(IntRect& rect, int staff, const ShapeFeatures& features)
{
    const double s = StaffSpace(staff);
    if (s <= 0 || rect.Width() < 2.4 * s || rect.Height() < 1.4 * s)
        return -1;
    const int d = Distance(features);
    if (d < 0 || !MatchRightP(rect, staff))
        return -1;
    // The left p ends at the thinnest column between the two.
    const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    const IntRect band{cx, rect.top, std::max(cx + 1, (cx + rect.right) / 2), std::max(rect.top + 1, (cy + rect.bottom) / 2)};
    int16_t lo = 0, hi = 0;
    if (!Profile(band, true, &lo, &hi))
        return -1;
    int j = 0;
    while (j < band.Width() && m_pProfile[j] != lo)
        ++j;
    IntRect left{rect.left, rect.top, cx + j, rect.bottom};
    return MatchLetterP(left, staff) ? d : -1;
}

// Not among the table's marks, whose ppp never matches: the engraved ppp
// (the fonts of today set it alike) and its last p.
CDynamicPPP::CDynamicPPP(const CRunImage& image) : CDynamicSymbol(image, ID_TOOL_PPP, {290, 189, 26, 11, 0, 4}, 20) {}

int CDynamicPPP::MatchShape(IntRect& rect, int staff, const ShapeFeatures& features)
{
    const double s = StaffSpace(staff);
    if (s <= 0 || rect.Width() < 3.4 * s || rect.Height() < 1.4 * s)
        return -1;
    const int d = Distance(features);
    if (d < 0)
        return -1;
    IntRect last = rect;
    last.left = rect.left + 2 * rect.Width() / 3;
    return MatchLetterP(last, staff) ? d : -1;
}

CDynamicP::CDynamicP(const CRunImage& image) : CDynamicSymbol(image, ID_TOOL_P, {265, 136, 66, 21, 0, 7}, 60) {}

int CDynamicP::MatchShape(IntRect& rect, int staff, const ShapeFeatures& features)
{
    const double s = StaffSpace(staff);
    if (s <= 0 || rect.Width() < s || rect.Height() < 1.4 * s || rect.Width() >= 2.8 * s || features.value[5] == 0)
        return -1;
    const int d = Distance(features);
    return d >= 0 && MatchLetterP(rect, staff) ? d : -1;
}

CDynamicMP::CDynamicMP(const CRunImage& image) : CDynamicSymbol(image, ID_TOOL_MP, {287, 178, 59, 12, 0, 1}, 50) {}

int CDynamicMP::MatchShape(IntRect& rect, int staff, const ShapeFeatures& features)
{
    const double s = StaffSpace(staff);
    if (s <= 0 || rect.Width() < 2.6 * s || rect.Height() < 1.5 * s || rect.Width() > 3.8 * s)
        return -1;
    // The table's mp is one engraving's; the engraved fonts of today set
    // the m wider and the p's bowl rounder (their mp lie 53 to 68 from
    // it), so their mean counts too. The letters decide what either lets
    // through.
    const CSymbol engraved(nullptr, 0, {287, 160, 94, 53, 1, 14}, m_nMaxDistance);
    const double best = std::min(FeatureDistance(features), engraved.FeatureDistance(features));
    if (best > m_nMaxDistance)
        return -1;
    return MatchLetterM(rect, staff) && MatchRightP(rect, staff) ? int(best) : -1;
}

CDynamicFP::CDynamicFP(const CRunImage& image)
    : CDynamicSymbol(image, ID_TOOL_FORTEPIANO, {257, 85, 64, 27, 1, 7}, 55)
{
}

int CDynamicFP::MatchShape(IntRect& rect, int staff, const ShapeFeatures& features)
{
    const double s = StaffSpace(staff);
    if (s <= 0 || rect.Width() < 2 * s || rect.Height() < 2 * s)
        return -1;
    const int d = Distance(features);
    if (d < 0)
        return -1;
    // The p: from the ink right of the middle on the last row, below the
    // f's hook that overhangs it.
    const int cx = (rect.left + rect.right) / 2;
    IntRect p = rect;
    p.left = cx;
    int16_t a = int16_t(cx), b = 0;
    if (image_.FindRunInRow(a, b, rect.bottom - 1) == 1 && b < rect.right)
        p.left = b;
    while (p.top < p.bottom) {
        int16_t e = int16_t(rect.right - 1), f = 0;
        if (image_.FindRunInRow(e, f, p.top) == 0 || rect.right - e < 0.1 * s)
            break;
        ++p.top;
    }
    while (p.bottom > p.top && !image_.RowHasInkWithin(p.bottom - 1, p.left, p.right - 1))
        --p.bottom;
    if (!MatchLetterP(p, staff))
        return -1;
    // The f's columns rise evenly: a column far taller than the one before
    // is a stem beside it.
    int16_t lo = 0, hi = 0;
    const IntRect fPart{rect.left, rect.top, std::max(rect.left + 1, p.left), rect.bottom};
    if (!Profile(fPart, true, &lo, &hi))
        return -1;
    for (int i = 1; i < fPart.Width(); ++i)
        if (m_pProfile[i] - m_pProfile[i - 1] > s)
            return -1;
    return d;
}

CDynamicMF::CDynamicMF(const CRunImage& image) : CDynamicSymbol(image, ID_TOOL_MF, {253, 137, 88, 28, 1, 6}, 62) {}

int CDynamicMF::MatchShape(IntRect& rect, int staff, const ShapeFeatures& features)
{
    const double s = StaffSpace(staff);
    if (s <= 0 || rect.Width() < 2 * s || rect.Height() < 2 * s)
        return -1;
    // As with mp, the table's mf is one old engraving's; an engraved font
    // of today sets its f further from the m, with a longer tail (its mf
    // lie 63 to 66 from the table's), so its mean counts too.
    const CSymbol engraved(nullptr, 0, {221, 82, 93, 38, 2, 10}, m_nMaxDistance);
    const double best = std::min(FeatureDistance(features), engraved.FeatureDistance(features));
    if (best > m_nMaxDistance)
        return -1;
    return MatchLetterM(rect, staff) && MatchLetterF(rect, staff) ? int(best) : -1;
}

CDynamicF::CDynamicF(const CRunImage& image) : CDynamicSymbol(image, ID_TOOL_F, {297, 259, 23, 24, 0, 12}, 50) {}

int CDynamicF::MatchShape(IntRect& rect, int staff, const ShapeFeatures& features)
{
    const double s = StaffSpace(staff);
    const int W = rect.Width(), H = rect.Height();
    if (s <= 0 || W < s || H < 2 * s || H > 4 * s || W >= 1.5 * H)
        return -1;
    const int d = Distance(features);
    if (d < 0)
        return -1;
    int16_t lo = 0, hi = 0;
    // No column black over the whole height (a stem or barline).
    if (!Profile(rect, true, &lo, &hi) || hi == H)
        return -1;
    if (!Profile(rect, false, &lo, &hi) || lo == 0 || hi < 0.5 * s)
        return -1;
    int thin = 0;
    for (int i = 0; i < H; ++i)
        if (m_pProfile[i] < 0.2 * s && ++thin > s)
            return -1;
    return d;
}

CDynamicFF::CDynamicFF(const CRunImage& image) : CDynamicSymbol(image, ID_TOOL_FF, {250, 164, 11, 10, 0, 0}, 25) {}

int CDynamicFF::MatchShape(IntRect& rect, int staff, const ShapeFeatures& features)
{
    const double s = StaffSpace(staff);
    const int W = rect.Width(), H = rect.Height();
    if (s <= 0 || W < 2 * s || H < 2.1 * s || W > 1.5 * H)
        return -1;
    int16_t lo = 0, hi = 0;
    if (!Profile(rect, false, &lo, &hi) || lo == 0)
        return -1;
    if (!Profile(rect, true, &lo, &hi) || lo == 0 || hi >= H - 2)
        return -1;
    if (double(features.area) / (double(W) * H) < 0.2)
        return -1;
    // Two engravings of the pair.
    double best = FeatureDistance(features);
    CSymbol other(nullptr, 0, {265, 156, 11, 12, 0, 4}, 25);
    best = std::min(best, other.FeatureDistance(features));
    return best > m_nMaxDistance ? -1 : int(best);
}

// As with ppp: the engraved fff, as Verovio's and LilyPond's fonts set it
// (they lie 36 to 54 from the ff's; an engraved ff lies 18 from it), told
// from f by its width.
CDynamicFFF::CDynamicFFF(const CRunImage& image) : CDynamicSymbol(image, ID_TOOL_FFF, {265, 116, 4, 5, 0, 1}, 12) {}

int CDynamicFFF::MatchShape(IntRect& rect, int staff, const ShapeFeatures& features)
{
    const double s = StaffSpace(staff);
    const int W = rect.Width(), H = rect.Height();
    if (s <= 0 || W < 3 * s || W > 6 * s || H < 2.1 * s || H > 4 * s)
        return -1;
    int16_t lo = 0, hi = 0;
    if (!Profile(rect, false, &lo, &hi) || lo == 0)
        return -1;
    if (!Profile(rect, true, &lo, &hi) || lo == 0 || hi >= H - 2)
        return -1;
    const CSymbol lily(nullptr, 0, {252, 127, 9, 7, 0, 1}, m_nMaxDistance);
    const double best = std::min(FeatureDistance(features), lily.FeatureDistance(features));
    if (best > m_nMaxDistance)
        return -1;
    // The last f's hook tops the mark at its right end (the f's own letter
    // test reads the tails of the f's before it as a gap in its stroke).
    int right = W - 1;
    while (right > 0 && !IsBlack(rect.left + right, rect.top))
        --right;
    return 3 * right >= 2 * W ? int(best) : -1;
}

CDynamicSF::CDynamicSF(const CRunImage& image)
    : CDynamicSymbol(image, ID_TOOL_SFORZATO, {262, 170, 59, 17, 0, 6}, 60)
{
}

IntRect CDynamicSF::SPart(const IntRect& rect, double s) const
{
    const int cx = (rect.left + rect.right) / 2;
    const int quarter = (rect.left + cx) / 2;
    // Where the ink of row y starts from the left edge (right when none).
    auto inkStart = [&](int y, int to) {
        for (int x = rect.left; x < to; ++x)
            if (IsBlack(x, y))
                return x;
        return to;
    };
    IntRect part{rect.left, -1, cx, -1};
    int16_t lo = 0, hi = 0;
    if (!Profile(IntRect{rect.left, rect.top, cx, rect.bottom}, false, &lo, &hi))
        return {};
    for (int y = rect.top; y < rect.bottom && part.top < 0; ++y)
        if (m_pProfile[y - rect.top] > 0.2 * s && inkStart(y, cx) < quarter)
            part.top = y;
    if (part.top < 0)
        return {};
    int furthest = part.top, furthestX = -1;
    for (int y = part.top + int(0.5 * s); y < rect.bottom && part.bottom < 0; ++y) {
        const int x = inkStart(y, cx);
        if (x > quarter && x < cx)
            part.bottom = y;
        if (x < cx && x > furthestX)
            furthest = y, furthestX = x;
    }
    if (part.bottom < 0)
        part.bottom = furthest + 1;
    if (part.bottom <= part.top)
        return {};
    // The split between s and f: the first thinnest column from the right
    // whose left neighbour holds more.
    const IntRect band{std::max(rect.left, cx - int(0.3 * s)), part.top, cx, part.bottom};
    if (band.IsEmpty() || !Profile(band, true, &lo, &hi))
        return {};
    int split = band.right;
    for (int i = band.Width() - 1; i > 0; --i)
        if (m_pProfile[i] == lo && m_pProfile[i - 1] > lo) {
            split = band.left + i;
            break;
        }
    part.right = split;
    const IntRect inner{(rect.left + split) / 2, part.top, split, part.bottom};
    if (!inner.IsEmpty() && Profile(inner, true, &lo, &hi) && lo == 0)
        for (int i = 0; i < inner.Width(); ++i) {
            if (m_pProfile[i] == part.Height())
                return {};
            if (m_pProfile[i] == 0) {
                part.right = inner.left + i;
                break;
            }
        }
    while (part.left > 0 && part.right - (part.left - 1) <= 2 * s &&
           image_.ColumnHasInkWithin(part.left - 1, part.top, part.bottom - 1))
        --part.left;
    // The curves: the middle rows' runs are shorter than the foot's and
    // none longer than the top's (LilyPond's spine is as long as its top).
    int topRun = 0, bottomRun = 0, middleRun = 0, from = part.left;
    for (int y = part.top; y < part.bottom; ++y) {
        int16_t a = int16_t(from), b = 0;
        if (image_.FindRunInRow(a, b, y) == 1) {
            a = b;
            if (a >= part.right || image_.FindRunInRow(a, b, y) == 1)
                continue;
        }
        from = a;
        const int run = b - a;
        if (b > part.right + 0.2 * s) {
            // On a scan the f's crossbar may meet the s's top: the top rows
            // run on into the f.
            if (bottomRun == 0 && y < part.top + 0.3 * s) {
                topRun = std::max(topRun, part.right - a);
                continue;
            }
            if (bottomRun == 0)
                return {};
            break;
        }
        if (y < part.top + 0.3 * s)
            topRun = std::max(topRun, run);
        else if (y >= part.bottom - 0.3 * s)
            bottomRun = std::max(bottomRun, run);
        else if (run > topRun)
            return {};
        else
            middleRun = std::max(middleRun, run);
    }
    if (middleRun >= bottomRun)
        return {};
    return part;
}

int CDynamicSF::MatchShape(IntRect& rect, int staff, const ShapeFeatures& features)
{
    const double s = StaffSpace(staff);
    if (s <= 0 || rect.Width() < 2 * s || rect.Height() < 2 * s)
        return -1;
    const int d = Distance(features);
    if (d < 0)
        return -1;
    const IntRect part = SPart(rect, s);
    if (part.IsEmpty() || !MatchLetterF(rect, staff))
        return -1;
    if (part.Width() < 0.8 * s || part.Width() > 1.4 * s || part.Height() < 0.8 * s || part.Height() > 1.5 * s)
        return -1;
    return d;
}

// As with fff: the engraved sfz, by Verovio's and LilyPond's means (the
// table's reference, from an older engraving, lies 75 to 85 from both;
// the nearest other engraved mark, LilyPond's fff, 29 from LilyPond's),
// 2.6 to 3.3 spaces wide and 2.5 to 2.8 high.
CDynamicSFZ::CDynamicSFZ(const CRunImage& image)
    : CDynamicSymbol(image, ID_TOOL_SFORZANDO, {251, 93, 32, 32, 0, 8}, 20)
{
}

int CDynamicSFZ::MatchShape(IntRect& rect, int staff, const ShapeFeatures& features)
{
    const double s = StaffSpace(staff);
    const int W = rect.Width(), H = rect.Height();
    if (s <= 0 || W < 2.3 * s || W > 3.6 * s || H < 2.2 * s || H > 3.2 * s)
        return -1;
    const CSymbol lily(nullptr, 0, {255, 97, 43, 14, 0, 2}, m_nMaxDistance);
    const double best = std::min(FeatureDistance(features), lily.FeatureDistance(features));
    return best > m_nMaxDistance ? -1 : int(best);
}

} // namespace qv
