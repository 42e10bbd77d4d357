/*
 * Reads single pixels of a bilevel image region and resamples that region onto a 64 x 64 grid.
 * SetRegion has to run first, since it fixes the row pointer and the bounds that RawPixel tests on
 * each read. CNormalizedPictureInterface then either trims sparse rows and centres the ink on the
 * grid or scales plainly, while CNormalizedPictureInterfaceOld scales a whole image. m_bNormalized
 * decides whether pixel reads and run walks answer from the grid or from the image. The image is
 * only borrowed and must outlive the raw reads.
 */
#include "Recognition/ocr/PictureInterface.h"

#include "Image/Image.h"

#include <algorithm>
#include <cmath>

namespace qv {

// The cast drops the fraction, so % 10 sees the hundredths digit first and, after the division,
// the tenths digit. Only a digit above 5 carries: 2.5 goes 250, 25 and returns 2, while 2.6 goes
// 260, 26, 36 and returns 3. Digits of a negative value are never above 5, so -2.9 returns -2.
int RoundFeature(double x)
{
    double a = x * 100;
    if (static_cast<long long>(a) % 10 > 5)
        a += 10;
    a /= 10;
    if (static_cast<long long>(a) % 10 > 5)
        a += 10;
    return static_cast<int>(a / 10);
}

// Eight pixels share a byte with the leftmost in the highest bit: image column 10 is in byte 1,
// shifted right by 5.
int CPictureInterface::RawPixel(int x, int y) const
{
    const int px = m_left + x, py = m_top + y;
    // m_right and m_bottom are inclusive, so the last column and row can be read here although
    // GetWidth() and GetHeight() stop one short of them.
    if (!m_pTopRow || x < 0 || y < 0 || px > m_right || py > m_bottom)
        return -1;
    // A region may reach past the image; this keeps the read inside the pixel rows.
    if (px < 0 || py < 0 || px >= m_imageWidth || py >= m_imageHeight)
        return -1;
    // The image's rows are read through the pointer and step kept by
    // SetRegion: every feature reads every pixel several times.
    return (m_pTopRow[std::ptrdiff_t(py) * m_rowStep + (px >> 3)] >> (7 - (px & 7))) & 1;
}

int CPictureInterface::ViewPixel(const int* pGrid, bool bNormalized, int x, int y) const
{
    if (!bNormalized)
        return RawPixel(x, y);
    if (x < 0 || y < 0 || x >= kPictureGrid || y >= kPictureGrid)
        return -1;
    // The grid is stored column by column: cell (2, 5) is element 2 * 64 + 5 = 133.
    return pGrid[x * kPictureGrid + y];
}

void CPictureInterface::SetRegion(const CImage* pImage, const CRect& rect, int left, int top)
{
    m_pImage = pImage;
    // Without pixel data the pointer stays null and the sizes 0, which makes RawPixel answer -1
    // everywhere.
    m_pTopRow = pImage && pImage->GetImage() ? pImage->GetRow(0) : nullptr;
    m_rowStep = m_pTopRow ? pImage->GetRowStep() : 0;
    m_imageWidth = m_pTopRow ? pImage->GetWidth() : 0;
    m_imageHeight = m_pTopRow ? pImage->GetHeight() : 0;
    // The rectangle gives only the size, its corner is not used. A width of 10 at left 5 covers
    // columns 5 to 14.
    m_width = rect.Width();
    m_height = rect.Height();
    m_left = left;
    m_top = top;
    m_right = left + m_width - 1;
    m_bottom = top + m_height - 1;
}

void CPictureInterface::ScaleToGrid(int* pGrid) const
{
    // The floor of 1 matters for a region one pixel wide: from gx = 36 on (36 / 64 = 0.5625) the
    // source column rounds to 1, which lies outside and so becomes ink.
    const int w = std::max(m_width - 1, 1), h = std::max(m_height - 1, 1);
    for (int gx = 0; gx < kPictureGrid; ++gx)
        for (int gy = 0; gy < kPictureGrid; ++gy) {
            const int sx = RoundFeature(double(gx * w) / kPictureGrid);
            const int sy = RoundFeature(double(gy * h) / kPictureGrid);
            pGrid[gx * kPictureGrid + gy] = RawPixel(sx, sy) != 0 ? 1 : 0;
        }
}

int CPictureInterface::RunAlong(CPoint start, int dx, int dy, CPoint& first, CPoint& end, int& length) const
{
    // The feature extraction walks every run of the grid in four
    // directions: on the grid the cells are read directly.
    if (const int* pGrid = NormalizedGrid()) {
        auto cell = [pGrid](int x, int y) {
            return x < 0 || y < 0 || x >= kPictureGrid || y >= kPictureGrid ? -1 : pGrid[x * kPictureGrid + y];
        };
        const int colour = cell(start.x, start.y);
        first = end = start;
        length = 0;
        // Needed before the walks: cells off the grid are -1 too, so a run of -1 would never end.
        if (colour == -1)
            return -1;
        while (cell(first.x - dx, first.y - dy) == colour) {
            first.x -= dx;
            first.y -= dy;
        }
        while (cell(end.x, end.y) == colour) {
            end.x += dx;
            end.y += dy;
        }
        // Either step gives the same count on a diagonal. A run over columns 3 to 6 has first 3
        // and end 7, hence length 4.
        length = dx != 0 ? (end.x - first.x) / dx : (end.y - first.y) / dy;
        return colour;
    }
    // The same walk through the virtual GetPixel, for views that answer from the image.
    const int colour = GetPixelAt(start);
    first = end = start;
    length = 0;
    if (colour == -1)
        return -1;
    while (GetPixel(first.x - dx, first.y - dy) == colour) {
        first.x -= dx;
        first.y -= dy;
    }
    end = start;
    while (GetPixelAt(end) == colour) {
        end.x += dx;
        end.y += dy;
    }
    length = dx != 0 ? (end.x - first.x) / dx : (end.y - first.y) / dy;
    return colour;
}

int CPictureInterface::RunAlongX(CPoint start, CPoint& first, CPoint& end, int& length) const
{
    return RunAlong(start, 1, 0, first, end, length);
}

int CPictureInterface::RunAlongY(CPoint start, CPoint& first, CPoint& end, int& length) const
{
    return RunAlong(start, 0, 1, first, end, length);
}

int CPictureInterface::RunAlongDiagonal(CPoint start, CPoint& first, CPoint& end, int& length) const
{
    return RunAlong(start, 1, 1, first, end, length);
}

int CPictureInterface::RunAlongAntiDiagonal(CPoint start, CPoint& first, CPoint& end, int& length) const
{
    return RunAlong(start, 1, -1, first, end, length);
}

CNormalizedPictureInterface::CNormalizedPictureInterface()
{
    std::fill(std::begin(m_grid), std::end(m_grid), 0);
}

int CNormalizedPictureInterface::GetPixel(int x, int y) const
{
    return ViewPixel(m_grid, m_bNormalized, x, y);
}

void CNormalizedPictureInterface::SetImage(const CImage* pImage, const CRect& rect, int left, int top)
{
    // Trimming moves m_top and m_bottom, so it has to come between storing the region and
    // measuring the ink.
    SetRegion(pImage, rect, left, top);
    TrimSparseRows();
    Normalize();
}

void CNormalizedPictureInterface::SetImageScaled(const CImage* pImage, const CRect& rect, int left, int top)
{
    SetRegion(pImage, rect, left, top);
    // Density, scale, angle and the mapped points are not touched and keep the values of the last
    // Normalize.
    ScaleToGrid(m_grid);
}

void CNormalizedPictureInterface::TrimSparseRows()
{
    // A region 21 columns wide gives 0.1 * 20 = 2, so edge rows with at most 2 set pixels go; the
    // limit never exceeds 3.
    const int t = std::min(3, RoundFeature(0.1 * (m_right - m_left)));
    // Pixels outside the image (or without one) count as set, so that a
    // region reaching past the page is not trimmed away.
    auto setPixels = [this](int py) {
        int n = 0;
        for (int px = m_left; px <= m_right; ++px) {
            const bool inside = m_pTopRow && px >= 0 && py >= 0 && px < m_imageWidth && py < m_imageHeight;
            if (!inside || RawPixel(px - m_left, py - m_top) == 1)
                ++n;
        }
        return n;
    };
    // m_top moves only at the end because setPixels and the second loop still count from the old
    // top. If all rows 10 to 19 are sparse, k is 9 and the bottom ends at 9 with the top at 19;
    // the height then reads as 1 and no pixel is found.
    const int top = m_top;
    int k = 0;
    for (int py = top; py < m_bottom && setPixels(py) <= t; ++py)
        ++k;
    for (int py = m_bottom; py >= top && setPixels(py) <= t; --py)
        --m_bottom;
    m_top = top + k;
}

bool CNormalizedPictureInterface::Normalize()
{
    const bool bNormalized = m_bNormalized;
    // GetWidth() and GetHeight() must give the raw size here, not 64; the flag is put back at the
    // end.
    m_bNormalized = false;
    const int W = GetWidth(), H = GetHeight();

    long long m = 0, sumX = 0, sumY = 0;
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y)
            if (RawPixel(x, y) == 1) {
                ++m;
                sumX += x;
                sumY += y;
            }
    m_density = double(m) / (double(W) * H);
    const double cx = m ? double(sumX) / double(m) : 0, cy = m ? double(sumY) / double(m) : 0;
    m_centroid = m_centroidCopy = CPoint(RoundFeature(cx), RoundFeature(cy));
    m_halfSize = CPoint(std::max(m_right - m_left, 1) / 2, std::max(m_bottom - m_top, 1) / 2);

    long long best = 0;
    m_farPoint = CPoint(0, 0);
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y)
            if (RawPixel(x, y) == 1) {
                const long long ddx = m_centroid.x - x, ddy = m_centroid.y - y;
                const long long d = ddx * ddx + ddy * ddy;
                // The strict comparison keeps the first of several equally far pixels, in column
                // order.
                if (d > best) {
                    best = d;
                    m_farPoint = CPoint(x, y);
                }
            }
    const double r = std::sqrt(double(best));
    m_angle = std::atan2(double(m_farPoint.y - m_centroidCopy.y), double(m_farPoint.x - m_centroidCopy.x))
        + 1.5707963267949;
    // The added 2 keeps the scale above zero for a single pixel or no ink. With r = 15.3 it is 32
    // / 64 = 0.5 source pixels per cell.
    m_scale = (2 * std::trunc(r) + 2) / kPictureGrid;

    // A cell's source column depends on its column alone, its row on its row.
    int offsets[kPictureGrid];
    for (int g = 0; g < kPictureGrid; ++g)
        offsets[g] = RoundFeature((g - 32) * m_scale);
    // Cells that fall outside the region become paper here, whereas ScaleToGrid makes them ink.
    // The samples are shifted and scaled but not turned; only MapToGrid applies the angle.
    for (int gx = 0; gx < kPictureGrid; ++gx)
        for (int gy = 0; gy < kPictureGrid; ++gy)
            m_grid[gx * kPictureGrid + gy] = RawPixel(m_centroid.x + offsets[gx], m_centroid.y + offsets[gy]) == 1 ? 1 : 0;

    // The centroid goes last because MapToGrid subtracts it from the other points. It maps itself
    // to (32, 32), and m_centroidCopy keeps its region coordinates.
    m_farPoint = MapToGrid(m_farPoint);
    m_halfSize = MapToGrid(m_halfSize);
    m_centroid = MapToGrid(m_centroid);
    m_bNormalized = bNormalized;
    return true;
}

CPoint CNormalizedPictureInterface::MapToGrid(CPoint point) const
{
    const double u = (point.x - m_centroid.x) / m_scale, v = (point.y - m_centroid.y) / m_scale;
    const double c = std::cos(-m_angle), s = std::sin(-m_angle);
    return CPoint(RoundFeature(c * u - s * v) + 32, RoundFeature(s * u + c * v) + 32);
}

CNormalizedPictureInterfaceOld::CNormalizedPictureInterfaceOld()
{
    std::fill(std::begin(m_grid), std::end(m_grid), 0);
}

int CNormalizedPictureInterfaceOld::GetPixel(int x, int y) const
{
    return ViewPixel(m_grid, m_bNormalized, x, y);
}

void CNormalizedPictureInterfaceOld::SetImage(const CImage* pImage)
{
    // Without an image the region is empty and every grid cell ends up as ink.
    const CRect whole = pImage ? CRect(0, 0, pImage->GetWidth(), pImage->GetHeight()) : CRect(0, 0, 0, 0);
    SetRegion(pImage, whole, 0, 0);
    Normalize();
}

bool CNormalizedPictureInterfaceOld::Normalize()
{
    ScaleToGrid(m_grid);
    return true;
}

} // namespace qv
