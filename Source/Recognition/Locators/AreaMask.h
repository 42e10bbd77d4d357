// AreaMask: one bit per page pixel, set where a located symbol lies, so that
// the passes after it can leave those pixels alone. Rectangles are clipped to
// the page; stretches inside an exclusion rectangle are never set.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

#include <vector>

namespace qv {

class AreaMask {
public:
    AreaMask(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Areas FillRect leaves as they are.
    void AddExclusion(const IntRect& r) { m_exclusions.push_back(r); }
    // Sets the bits of r (right and bottom exclusive).
    void FillRect(const IntRect& r);
    bool IsSet(int x, int y) const;
    // The set bits inside r.
    int CountSet(const IntRect& r) const;

private:
    int m_width;
    int m_height;
    std::vector<bool> m_bits;
    std::vector<IntRect> m_exclusions;
};

} // namespace qv
