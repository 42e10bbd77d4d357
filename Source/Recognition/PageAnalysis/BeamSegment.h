// BeamSegment: a straight band of beam ink at one end of a stem, from
// (x0, y0) to (x1, y1), standing for one or more stacked beams. A segment
// whose valid flag is 0 is absent.
#pragma once

#include <cmath>
#include <cstdint>

namespace qv {

class CPageLocator;
class CRunImage;
struct StaveParams;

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

    // Moves the ends along the line to columns nx0 and nx1.
    void SetXRange(int32_t nx0, int32_t nx1);
    // slope = (y1 - y0) / (x1 - x0); unchanged when x1 = x0.
    void RecomputeSlope();
    // The ends left to right; a band growing upward (negative thickness)
    // becomes the same band growing downward from its top.
    void Normalize();
    // Takes other's line into this one when the two are pieces of one beam
    // line: their x ranges within tolerance columns, their bands touching,
    // thicknesses and slopes alike, each end on the other's line and, across
    // a gap between them, ink in the gap. This one then spans both, with the
    // length-weighted slope and the mean thickness. False leaves it as it is.
    bool Join(const BeamSegment& other, int tolerance, const StaveParams& params, const CRunImage& runs);
    // The segment at a stem end from the traces to its left and right: a
    // copy of the one present, or, with both running outward from the stem
    // with slopes less than 0.9 apart, the line from the left trace's far end
    // to the right one's. Returns the present flag.
    static int32_t JoinSides(BeamSegment& end, const BeamSegment& left, const BeamSegment& right);
};

} // namespace qv
