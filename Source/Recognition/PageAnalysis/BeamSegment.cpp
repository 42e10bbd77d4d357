/*
 * Geometry of a beam band held as two end points, a slope and a signed thickness: moving its ends,
 * putting them in left-to-right order, and merging two bands into one. Join merges pieces lying
 * along one line, while JoinSides merges two traces running away from a stem. Both settle their
 * tests before writing the merged line, and both weight the slopes by length instead of taking the
 * slope from the new ends.
 */
#include "Recognition/PageAnalysis/BeamSegment.h"

#include "Recognition/PageAnalysis/BeamTracing.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaveParams.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

void BeamSegment::SetXRange(int32_t nx0, int32_t nx1)
{
    // Copies of the old start, since y0 may change before y1 is worked out from the same line.
    const int32_t ox0 = x0, oy0 = y0;
    auto yAt = [&](int32_t x) { return oy0 + int32_t(std::trunc((x - ox0) * slope + 0.5)); };
    // An end whose column stays keeps its measured y, which may lie off the sloped line.
    if (nx0 != x0)
        y0 = yAt(nx0);
    if (nx1 != x1)
        y1 = yAt(nx1);
    x0 = nx0;
    x1 = nx1;
}

void BeamSegment::RecomputeSlope()
{
    if (x1 != x0)
        slope = double(y1 - y0) / double(x1 - x0);
}

void BeamSegment::Normalize()
{
    // Swapping both coordinates leaves the slope valid, as both differences change sign.
    if (x1 < x0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    // With y0 = 50 and thickness -6 the band becomes y0 = 44 and thickness 6.
    if (thickness < 0) {
        y0 = std::max(0, y0 + thickness);
        y1 = std::max(0, y1 + thickness);
        thickness = -thickness;
    }
}

bool BeamSegment::Join(const BeamSegment& other, int tolerance, const StaveParams& params, const CRunImage& runs)
{
    if (!valid || !other.valid)
        return false;
    // Both pieces must already run left to right, or these range tests mean nothing.
    if (other.x0 > x1 + tolerance || x0 > other.x1 + tolerance)
        return false;
    const int h1 = std::abs(thickness), h2 = std::abs(other.thickness);
    auto yRange = [](const BeamSegment& b) {
        const int lo = std::min(b.y0, b.y1) + std::min(0, b.thickness);
        const int hi = std::max(b.y0, b.y1) + std::max(0, b.thickness);
        return std::pair<int, int>{lo, hi};
    };
    const auto [lo1, hi1] = yRange(*this);
    const auto [lo2, hi2] = yRange(other);
    // Bands may stand apart by up to a thickness: rows 100 to 106 still accept a band starting at
    // 112.
    if (lo2 > hi1 + h1 || lo1 > hi2 + h2)
        return false;
    if (2 * h1 < h2 || 2 * h2 < h1)
        return false;
    if (std::abs(slope - other.slope) >= 0.9)
        return false;
    const double near = 0.75 * h1 + 1.5;
    // A short piece's slope, carried across the length of a longer one,
    // says little: a stem ending where a beam runs into a stave line traces
    // a few columns along the line, whose slope is not the beam's. A piece
    // within the other's columns, at most half its length, is measured
    // against the other's line alone where that line is of a beam's
    // thickness (a stave line traced is thinner).
    const int beam = int(params.beamThickness.mean);
    const int space = params.staff ? params.staff->lineSpacing : 0;
    auto inner = [tolerance, beam, space](const BeamSegment& a, const BeamSegment& b) {
        // With a beam mean of 8 and a line spacing of 20, b must be at least 7 thick.
        const int t = std::abs(b.thickness);
        return a.x0 >= b.x0 - tolerance && a.x1 <= b.x1 + tolerance && 2 * (a.x1 - a.x0) <= b.x1 - b.x0 &&
               4 * t >= 3 * beam && 3 * t >= space;
    };
    const bool otherOffThis = std::abs(YAt(other.x0) - other.y0) > near || std::abs(YAt(other.x1) - other.y1) > near;
    const bool thisOffOther = std::abs(other.YAt(x0) - y0) > near || std::abs(other.YAt(x1) - y1) > near;
    // A miss is excused only when the line measured against belongs to the short inner piece; the
    // longer piece's line must still fit.
    if ((otherOffThis && !inner(*this, other)) || (thisOffOther && !inner(other, *this)))
        return false;
    if (other.x0 > x1 || x0 > other.x1) {
        // Across a gap the two pieces must be joined by ink.
        const bool otherRight = other.x0 > x1;
        int left = otherRight ? x1 : other.x1, right = otherRight ? other.x0 : x0;
        const int ya = otherRight ? y1 : other.y1, yb = otherRight ? other.y0 : y0;
        // RectIsInked accepts anything up to 2 columns wide, so a narrow gap is widened into both
        // pieces: 2 columns become 6.
        if (right - left < 5) {
            const int grow = (5 - (right - left) + 1) / 2;
            left -= grow;
            right += grow;
        }
        const int top = std::min(ya, yb) + std::min(0, thickness);
        const int bottom = std::max(ya, yb) + std::max(0, thickness);
        if (right - left > 2 && bottom - top > 2 && !RectIsInked(runs, IntRect{left, top, right, bottom}))
            return false;
    }
    // Lengths are taken before the ends move. Lengths 30 and 10 give b = 0.75, so slopes 0.1 and
    // 0.02 merge to 0.08.
    const int own = x1 - x0, theirs = other.x1 - other.x0;
    const double b = own + theirs > 0 && own > 0 ? double(own) / double(own + theirs) : 0.0;
    slope = secondSlope = (1 - b) * other.slope + b * slope;
    if (other.x0 < x0) {
        x0 = other.x0;
        y0 = other.y0;
    }
    if (other.x1 > x1) {
        x1 = other.x1;
        y1 = other.y1;
    }
    thickness = (thickness + other.thickness + 1) / 2;
    return true;
}

int32_t BeamSegment::JoinSides(BeamSegment& end, const BeamSegment& left, const BeamSegment& right)
{
    CPageLocator* const p = end.pLocator;
    if (!left.valid || !right.valid) {
        // With neither side present this copies an absent segment, so the result is 0. The copy
        // also brings the source's locator, hence the restore.
        end = left.valid ? left : right;
        end.pLocator = p;
        return end.valid;
    }
    // From here a refusal leaves end absent. end must not be left or right itself, which this
    // would clear before they are read.
    end.Reset();
    if (std::abs(left.slope - right.slope) >= 0.9)
        return 0;
    const int lengthLeft = std::abs(left.x1 - left.x0), lengthRight = std::abs(right.x1 - right.x0);
    const double b = lengthLeft + lengthRight > 0 ? double(lengthLeft) / double(lengthLeft + lengthRight) : 0.5;
    const double slope = b * left.slope + (1 - b) * right.slope;
    // Each trace must still have x0 at the stem and x1 at its far end, as TraceBeamFromStem leaves
    // it; a left trace already normalized is refused.
    if (left.x1 >= left.x0 || right.x1 <= right.x0 || (left.thickness < 0) != (right.thickness < 0))
        return 0;
    end.valid = 1;
    end.x0 = left.x1;
    end.y0 = left.y1;
    end.x1 = right.x1;
    end.y1 = right.y1;
    end.thickness = (left.thickness + right.thickness) / 2;
    end.beamCount = std::max(left.beamCount, right.beamCount);
    end.slope = end.secondSlope = slope;
    return 1;
}

} // namespace qv
