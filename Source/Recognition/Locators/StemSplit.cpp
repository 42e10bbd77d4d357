#include "Recognition/Locators/StemSplit.h"

#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/RunImage.h"

#include <cstdlib>

namespace qv {

int FindStemGap(const CLocStem& stem, bool bStrict, int from, int to, int left, int right, int& first, int& last)
{
    first = last = -1;
    if (std::abs(to - from) <= 1 || stem.pLocator == nullptr)
        return 0;
    const CRunImage& runs = stem.pLocator->Runs();
    const int dir = to > from ? 1 : -1;
    const int centre = (left + right + 1) / 2;
    int gapRows = 0, gapStart = -1, gapEnd = -1;
    bool stemSeen = false;
    for (int y = from + dir; y != to; y += dir) {
        int16_t x = int16_t(left), end = 0;
        const bool white = runs.FindRunInRow(x, end, y) != 0;
        bool gap;
        if (bStrict)
            gap = white && x <= left && end >= right;
        else
            gap = white ? end > centre : end < centre;
        if (gap) {
            if (gapRows++ == 0)
                gapStart = y;
            gapEnd = y;
            continue;
        }
        if (gapRows >= 2 && stemSeen) {
            first = gapStart;
            last = gapEnd;
            return 1;
        }
        gapRows = 0;
        stemSeen = true;
    }
    return 0;
}

} // namespace qv
