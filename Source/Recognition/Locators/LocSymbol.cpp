/*
 * Reduces the black pixels of a rectangle to six moment numbers that do not depend on its size,
 * and measures how far such a set lies from a mark's reference values. The remaining methods
 * answer where a staff lies at a column, working from the table handed over by Bind. Until a table
 * or an owner is there they answer 0, -1 or null instead of failing.
 */
#include "Recognition/Locators/LocSymbol.h"

#include "Recognition/Locators/PageLocator.h"

#include <algorithm>
#include <cmath>

namespace qv {

ShapeFeatures ComputeShapeFeatures(const CRunImage& image, const IntRect& r)
{
    ShapeFeatures f;
    // A rectangle reaching off the page is refused whole, not clipped, and gives all zeros.
    if (r.IsEmpty() || r.left < 0 || r.top < 0 || r.right > image.Width() || r.bottom > image.Height())
        return f;
    const double cx = (r.left + r.right - 1) / 2.0, cy = (r.top + r.bottom - 1) / 2.0;
    // Half the diagonal, so a 6 by 8 rectangle has unit 5 and a pixel 3 columns right of the
    // centre gets u = 0.6. The floor of 1 covers a single pixel.
    const double unit = std::max(1.0, std::hypot(r.Width(), r.Height()) / 2);
    // Raw sums of x^p y^q for p + q <= 3.
    double m[4][4] = {};
    int64_t n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        const double v = (y - cy) / unit;
        int16_t x = int16_t(r.left);
        while (x < r.right) {
            int16_t start = x, end = 0;
            const int colour = image.FindRunInRow(start, end, y);
            // The run may begin before the rectangle or end after it, so only the shared part is
            // summed.
            const int a = std::max<int>(start, r.left), b = std::min<int>(end, r.right);
            // Without progress the loop would never end.
            if (b <= x)
                break;
            if (colour == 0)
                for (int px = a; px < b; ++px) {
                    const double u = (px - cx) / unit;
                    const double us[4] = {1, u, u * u, u * u * u};
                    const double vs[4] = {1, v, v * v, v * v * v};
                    for (int p = 0; p < 4; ++p)
                        for (int q = 0; p + q < 4; ++q)
                            m[p][q] += us[p] * vs[q];
                    ++n;
                }
            x = int16_t(b);
        }
    }
    f.area = int32_t(n);
    if (n == 0)
        return f;
    double e[4][4];
    // Dividing by the pixel count makes thin and bold ink comparable. The moments stay about the
    // rectangle's centre, not the ink's, so moving the rectangle's edges changes the features.
    for (int p = 0; p < 4; ++p)
        for (int q = 0; q < 4; ++q)
            e[p][q] = m[p][q] / double(n);
    const double e20 = e[2][0], e02 = e[0][2], e11 = e[1][1];
    const double e30 = e[3][0], e03 = e[0][3], e21 = e[2][1], e12 = e[1][2];
    const double a = e30 + e12, b = e21 + e03;
    const double phi1 = e20 + e02;
    const double phi2 = (e20 - e02) * (e20 - e02) + 4 * e11 * e11;
    const double phi3 = (e30 - 3 * e12) * (e30 - 3 * e12) + (3 * e21 - e03) * (3 * e21 - e03);
    const double phi4 = a * a + b * b;
    const double phi5 = (e30 - 3 * e12) * a * (a * a - 3 * b * b) + (3 * e21 - e03) * b * (3 * a * a - b * b);
    const double phi6 = (e20 - e02) * (a * a - b * b) + 4 * e11 * a * b;
    const double values[6] = {phi1,
                              std::sqrt(phi2),
                              std::sqrt(phi3),
                              std::sqrt(phi4),
                              std::sqrt(std::fabs(phi5)),
                              std::sqrt(std::fabs(phi6))};
    // Truncated, not rounded: 0.2509 becomes 250.
    for (int k = 0; k < 6; ++k)
        f.value[std::size_t(k)] = int32_t(values[k] * 1000);
    return f;
}

double CSymbol::FeatureDistance(const ShapeFeatures& features) const
{
    double sum = 0;
    for (std::size_t k = 0; k < 6; ++k) {
        const double d = double(features.value[k]) - m_reference[k];
        sum += d * d;
    }
    return std::sqrt(sum);
}

double CSymbol::StaffSpace(int staff) const
{
    // The clamp keeps a staff count beyond the array from letting an index past its end.
    if (m_pTable == nullptr || staff < 0 || staff >= std::clamp(m_pTable->staffCount, 0, kMaxStaves))
        return 0;
    return m_pTable->entries[staff].lineSpacing;
}

int CSymbol::TopLineAt(int staff, int x) const
{
    // This also guards the table access below, since StaffSpace gives 0 for a null table or a bad
    // index.
    if (StaffSpace(staff) <= 0)
        return -1;
    StaveBreakpoint lines;
    lines.x = x;
    StaffEntryLinesAtX(lines, m_pTable->entries[staff]);
    return lines.lineCount > 0 ? lines.lineY[0] : -1;
}

int CSymbol::BottomLineAt(int staff, int x) const
{
    if (StaffSpace(staff) <= 0)
        return -1;
    StaveBreakpoint lines;
    lines.x = x;
    StaffEntryLinesAtX(lines, m_pTable->entries[staff]);
    return lines.lineCount > 0 ? lines.lineY[std::min(lines.lineCount, kMaxStaveLines) - 1] : -1;
}

const CRunImage* CSymbol::Runs() const
{
    return m_pOwner != nullptr ? &m_pOwner->Runs() : nullptr;
}

} // namespace qv
