/*
 * Keeps a page's marked pixels as one row-by-row bit array; exclusions are consulted only during a
 * fill, so one added later leaves bits already set.
 */
#include "Recognition/Locators/AreaMask.h"

#include <algorithm>

namespace qv {

// m_bits is sized from the two clamped members, so they must stay declared before it.
AreaMask::AreaMask(int width, int height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_bits(std::size_t(m_width) * std::size_t(m_height), false)
{
}

void AreaMask::FillRect(const IntRect& r)
{
    const int left = std::max(r.left, 0), right = std::min(r.right, m_width);
    const int top = std::max(r.top, 0), bottom = std::min(r.bottom, m_height);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const bool excluded = std::any_of(m_exclusions.begin(), m_exclusions.end(), [x, y](const IntRect& e) {
                return x >= e.left && x < e.right && y >= e.top && y < e.bottom;
            });
            if (!excluded)
                m_bits[std::size_t(y) * std::size_t(m_width) + std::size_t(x)] = true;
        }
}

bool AreaMask::IsSet(int x, int y) const
{
    // Without the column test, x equal to m_width would read the first pixel of the next row.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    return m_bits[std::size_t(y) * std::size_t(m_width) + std::size_t(x)];
}

int AreaMask::CountSet(const IntRect& r) const
{
    int n = 0;
    // An inverted rectangle, or one wholly off the page, runs no iterations and counts 0.
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, m_height); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, m_width); ++x)
            n += IsSet(x, y) ? 1 : 0;
    return n;
}

} // namespace qv
