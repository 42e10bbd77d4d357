// ShapeMoments: how the black pixels of one rectangle of the page are
// spread: their centroid, the raw and central moments up to the third
// order, and six rotation-invariant combinations of them (the square roots
// of Hu's second to sixth invariants; the first is the plain sum of the
// second-order moments). Coordinates are centred on the rectangle and
// divided by half its diagonal, and every moment is divided by the black
// count, so a shape gives the same values at any size. Located symbols keep
// six of them, a thousandfold, for comparing shapes; the whole-note search
// tests a head's first two.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

#include <array>
#include <cstdint>

namespace qv {

class CRunImage;

class ShapeMoments {
public:
    explicit ShapeMoments(const CRunImage& runs) : m_runs(runs) {}

    // Every value for r (right and bottom exclusive, cut to the page); all
    // 0 when r holds no black pixel or is narrower or lower than 2 pixels.
    void Compute(const IntRect& r);

    // The central moment of order (p, q) for p + q of 2 or 3; 0 otherwise.
    double Central(int p, int q) const;
    double Hu1() const;
    double Hu2() const;
    double Hu2Sqrt() const { return Hu2(); }
    double Hu3() const;
    double Hu4() const;
    double Hu5() const;
    double Hu6() const;

    int BlackCount() const { return m_blackCount; }
    double MeanX() const { return m_meanX; }
    double MeanY() const { return m_meanY; }
    // What a location manager keeps of a symbol: Hu1 to Hu6, each times
    // 1000 and truncated, then the black count.
    std::array<int32_t, 7> Record() const;

private:
    const CRunImage& m_runs;
    double m_radius = 0;
    double m_meanX = 0;
    double m_meanY = 0;
    IntRect m_rect;
    int m_blackCount = 0;
    double m_m11 = 0, m_m20 = 0, m_m02 = 0, m_m03 = 0, m_m30 = 0, m_m12 = 0, m_m21 = 0;
    double m_mu11 = 0, m_mu20 = 0, m_mu02 = 0, m_mu12 = 0, m_mu21 = 0, m_mu30 = 0, m_mu03 = 0;
};

} // namespace qv
