#include "Recognition/Locators/PedalMarks.h"

#include "Ids/ToolIds.h"
#include "Recognition/ScoreBuilder.h"
#include "Score/PedalMark.h"

#include <algorithm>

namespace qv {

void CPedalSymbol::EmitAll(CScoreBuilder& builder, int nCursor)
{
    Sort();
    const bool down = m_nToolId == ID_TOOL_PEDAL_DOWN;
    for (int i = 0; i < GetCount(); ++i) {
        if (i == 0 || GetAt(i).staff != GetAt(i - 1).staff)
            builder.SelectStave(nCursor, GetAt(i).staff);
        builder.EmitPedal(nCursor, GetAt(i).rect, down);
    }
}

CPedalPed::CPedalPed(CPageLocator* pOwner) : CPedalSymbol(pOwner, ID_TOOL_PEDAL_DOWN, {278, 167, 25, 13, 0, 5}, 45) {}

int CPedalPed::MatchShape(IntRect& rect, int staff, const ShapeFeatures& features)
{
    const CRunImage* pRuns = Runs();
    const double s = StaffSpace(staff);
    const int W = rect.Width(), H = rect.Height();
    if (pRuns == nullptr || m_pProfile == nullptr || s <= 0 || W < 3 || W > m_nCapacity || H > m_nCapacity)
        return -1;
    // Some fonts set it a little narrower (2.8 spaces).
    if (W < 2.7 * s || H < 1.62 * s || H > 2.3 * s || W > 3.8 * s)
        return -1;
    // The table's Ped. is one engraving's; the wider, flatter Ped. of
    // today's engraving fonts lies about 80 from it, so their mean counts
    // too, the letter tests below and the pedal network deciding.
    const CSymbol engraved(nullptr, 0, {314, 99, 30, 37, 0, 11}, m_nMaxDistance);
    const double d = std::min(FeatureDistance(features), engraved.FeatureDistance(features));
    if (d > m_nMaxDistance)
        return -1;
    // It stands below the staves, not above the first one.
    const int centre = (rect.left + rect.right) / 2;
    if (rect.bottom < TopLineAt(0, centre) || rect.bottom < TopLineAt(staff, centre))
        return -1;

    // The widest rows, the letters' feet, lie in the lowest quarter.
    const ShortRect box{int16_t(rect.left), int16_t(rect.top), int16_t(rect.right), int16_t(rect.bottom)};
    int16_t lo = 0, hi = 0, mean = 0;
    pRuns->RowProfile(box, lo, hi, mean, m_pProfile);
    const int M = hi;
    if (M < 1.6 * s - 3)
        return -1;
    bool wide = false;
    for (int r = int(0.75 * H); r < H && !wide; ++r)
        wide = m_pProfile[r] >= M - 3;
    if (!wide)
        return -1;

    // The P's stem, in the left third, is the tallest column, or nearly:
    // in some fonts the d's stem rises higher.
    pRuns->ColumnProfile(box, lo, hi, mean, m_pProfile);
    const int N = hi;
    if (*std::max_element(m_pProfile, m_pProfile + std::max(1, W / 3)) < 0.8 * N)
        return -1;
    if (lo == 0) {
        // After the last tallest column one gap at most, and beyond it
        // nothing taller than the final dot.
        int L = int(0.9 * H), last = W + 1, gaps = 0;
        bool inGap = false;
        for (int c = 0; c < W; ++c) {
            const int v = m_pProfile[c];
            if (v == N) {
                last = c;
                gaps = 0;
            }
            if (v == 0) {
                if (!inGap && ++gaps > 1)
                    return -1;
                inGap = true;
                if (c > last)
                    L = int(0.5 * s);
            } else {
                inGap = false;
            }
            if (v > L)
                return -1;
        }
    }

    // Below its upper third the left edge opens onto paper reaching past
    // the middle down to the foot.
    int y = rect.top + H / 3;
    for (; y < rect.bottom; ++y) {
        int16_t x = int16_t(rect.left), end = 0;
        if (pRuns->FindRunInRow(x, end, y) == 1 && end > centre)
            break;
    }
    if (rect.bottom - y > 0.2 * s)
        return -1;
    return int(d);
}

CPedalStar::CPedalStar(CPageLocator* pOwner) : CPedalSymbol(pOwner, ID_TOOL_PEDAL_UP, {227, 8, 5, 2, 0, 0}, 35) {}

int CPedalStar::MatchShape(IntRect& rect, int staff, const ShapeFeatures& features)
{
    const CRunImage* pRuns = Runs();
    const double s = StaffSpace(staff);
    const int W = rect.Width(), H = rect.Height();
    if (pRuns == nullptr || m_pProfile == nullptr || s <= 0 || W <= 0 || W > m_nCapacity || H > m_nCapacity)
        return -1;
    if (W < 0.7 * s || H < 0.7 * s)
        return -1;
    const double d = FeatureDistance(features);
    if (d > m_nMaxDistance)
        return -1;
    if (double(features.area) / (double(W) * H) < 0.4)
        return -1;
    const int centre = (rect.left + rect.right) / 2;
    if (rect.bottom < TopLineAt(0, centre))
        return -1;
    // Ink in every row, but no row black across.
    const ShortRect box{int16_t(rect.left), int16_t(rect.top), int16_t(rect.right), int16_t(rect.bottom)};
    int16_t lo = 0, hi = 0, mean = 0;
    pRuns->RowProfile(box, lo, hi, mean, m_pProfile);
    if (lo <= 0 || hi == W)
        return -1;
    // No long upright stroke through its middle row (a stem beside it).
    const int row = (rect.top + rect.bottom) / 2;
    int16_t a = int16_t(rect.left), b = 0;
    if (pRuns->FindRunInRow(a, b, row) == 1) {
        a = b;
        if (pRuns->FindRunInRow(a, b, row) == 1)
            return -1;
    }
    for (int x = a; x < b; ++x) {
        int16_t y0 = int16_t(row), y1 = 0;
        pRuns->FindRunInColumn(x, y0, y1);
        if (y1 - y0 > 2 * s)
            return -1;
    }
    return int(d);
}

} // namespace qv
