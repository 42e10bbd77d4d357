/*
 * Gathers power sums over the black pixels of a clipped rectangle in one pass, then turns them
 * into means, raw moments and central moments. The shape measures and the integer record are
 * derived on demand from the stored central moments, so they describe the rectangle of the latest
 * Compute call and read 0 before the first. Lengths are in units of half the diagonal, which makes
 * shapes of different size comparable.
 */
#include "Recognition/Locators/ShapeMoments.h"

#include "Recognition/PageAnalysis/RunImage.h"

#include <algorithm>
#include <cmath>

namespace qv {

void ShapeMoments::Compute(const IntRect& rect)
{
    // Everything is cleared first, so that the early returns below cannot leave values of the
    // previous rectangle.
    m_radius = m_meanX = m_meanY = 0;
    m_blackCount = 0;
    m_m11 = m_m20 = m_m02 = m_m03 = m_m30 = m_m12 = m_m21 = 0;
    m_mu11 = m_mu20 = m_mu02 = m_mu12 = m_mu21 = m_mu30 = m_mu03 = 0;
    IntRect r{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, m_runs.Width()),
              std::min(rect.bottom, m_runs.Height())};
    m_rect = r;
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0)
        return;
    // A rectangle narrower or lower than 2 pixels is only counted.
    const bool thin = width < 2 || height < 2;
    // In the thin case 1 serves only as a divisor for the loop and is set back to 0 after it.
    m_radius = thin ? 1 : 0.5 * std::sqrt(double(width) * width + double(height) * height);
    // The sums run over the black runs of each column: a pixel is black
    // where its column's run is.
    double s10 = 0, s01 = 0, s11 = 0, s20 = 0, s02 = 0, s03 = 0, s30 = 0, s12 = 0, s21 = 0;
    int count = 0;
    for (int j = 0; j < width; ++j) {
        // A 4 by 3 rectangle has radius 2.5, so its columns lie at -0.8, -0.4, 0 and 0.4. The
        // integer centre leaves an even width off balance, which the central moments take out
        // again.
        const double x = double(j - width / 2) / m_radius;
        for (int y = r.top; y < r.bottom;) {
            int16_t start = int16_t(y), end = 0;
            const int white = m_runs.FindRunInColumn(r.left + j, start, end);
            const int stop = std::min<int>(end, r.bottom);
            if (white == 0)
                for (int row = std::max<int>(start, r.top); row < stop; ++row) {
                    const double v = double(row - r.top - height / 2) / m_radius;
                    ++count;
                    s10 += x;
                    s01 += v;
                    s11 += x * v;
                    s20 += x * x;
                    s02 += v * v;
                    s03 += v * v * v;
                    s30 += x * x * x;
                    s12 += x * v * v;
                    s21 += x * x * v;
                }
            y = std::max(stop, y + 1);
        }
    }
    m_blackCount = count;
    if (thin)
        m_radius = 0;
    // The count is already stored, so a thin rectangle keeps it while its means and moments stay
    // 0.
    if (count == 0 || thin)
        return;
    const double n = count;
    m_meanX = s10 / n;
    m_meanY = s01 / n;
    m_m11 = s11 / n, m_m20 = s20 / n, m_m02 = s02 / n, m_m03 = s03 / n, m_m30 = s30 / n;
    m_m12 = s12 / n, m_m21 = s21 / n;
    const double mx = m_meanX, my = m_meanY;
    // Expanding the powers about the mean gives the central moments from the raw ones without a
    // second pass over the pixels.
    m_mu20 = m_m20 - mx * mx;
    m_mu02 = m_m02 - my * my;
    m_mu11 = m_m11 - mx * my;
    m_mu30 = m_m30 - 3 * mx * m_m20 + 2 * mx * mx * mx;
    m_mu03 = m_m03 - 3 * my * m_m02 + 2 * my * my * my;
    m_mu21 = m_m21 - my * m_m20 - 2 * mx * m_m11 + 2 * mx * mx * my;
    m_mu12 = m_m12 - mx * m_m02 - 2 * my * m_m11 + 2 * my * my * mx;
}

double ShapeMoments::Central(int p, int q) const
{
    if (p == 1 && q == 1)
        return m_mu11;
    if (p == 2 && q == 0)
        return m_mu20;
    if (p == 0 && q == 2)
        return m_mu02;
    if (p == 1 && q == 2)
        return m_mu12;
    if (p == 2 && q == 1)
        return m_mu21;
    if (p == 3 && q == 0)
        return m_mu30;
    if (p == 0 && q == 3)
        return m_mu03;
    return 0;
}

double ShapeMoments::Hu1() const
{
    return m_mu20 + m_mu02;
}

double ShapeMoments::Hu2() const
{
    // The result is the difference between the two principal second moments: 0 when they are
    // equal, larger for elongated ink.
    const double d = m_mu20 - m_mu02;
    return std::sqrt(d * d + 4 * m_mu11 * m_mu11);
}

double ShapeMoments::Hu3() const
{
    const double a = m_mu30 - 3 * m_mu12, b = 3 * m_mu21 - m_mu03;
    return std::sqrt(a * a + b * b);
}

double ShapeMoments::Hu4() const
{
    const double a = m_mu30 + m_mu12, b = m_mu21 + m_mu03;
    return std::sqrt(a * a + b * b);
}

double ShapeMoments::Hu5() const
{
    const double a = m_mu30 + m_mu12, b = m_mu21 + m_mu03;
    const double v =
        (m_mu30 - 3 * m_mu12) * a * (a * a - 3 * b * b) + (3 * m_mu21 - m_mu03) * b * (3 * a * a - b * b);
    // The combination can be negative, so the root is taken of its magnitude and the sign is lost.
    return std::sqrt(std::fabs(v));
}

double ShapeMoments::Hu6() const
{
    const double a = m_mu30 + m_mu12, b = m_mu21 + m_mu03;
    const double v = (m_mu20 - m_mu02) * (a * a - b * b) + 4 * m_mu11 * a * b;
    return std::sqrt(std::fabs(v));
}

std::array<int32_t, 7> ShapeMoments::Record() const
{
    // The conversion drops the fraction: a value of 0.2468 is kept as 246.
    return {int32_t(1000 * Hu1()), int32_t(1000 * Hu2()), int32_t(1000 * Hu3()), int32_t(1000 * Hu4()),
            int32_t(1000 * Hu5()), int32_t(1000 * Hu6()), m_blackCount};
}

} // namespace qv
