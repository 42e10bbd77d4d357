// BeamSegment: a straight band of beam ink at one end of a stem, from
// (x0, y0) to (x1, y1), standing for one or more stacked beams. A segment
// whose valid flag is 0 is absent.
#pragma once

#include <cmath>
#include <cstdint>

namespace qv {

class CPageLocator;

struct BeamSegment {
    int32_t valid = 0;
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t thickness = 0; // negative while the segment grows upward
    int32_t beamCount = 0; // stacked beams the band stands for
    double slope = 0;
    double secondSlope = 0;
    CPageLocator* pLocator = nullptr;

    // Empty and absent; the page locator stays.
    void Reset()
    {
        CPageLocator* const p = pLocator;
        *this = BeamSegment{};
        pLocator = p;
    }
    // The band's y at column x, rounded half up.
    int32_t YAt(int32_t x) const { return int32_t(std::trunc((x - x0) * slope + 0.5)) + y0; }
};

} // namespace qv
