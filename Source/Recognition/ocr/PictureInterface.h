// Character pictures: the view through which text recognition reads one
// character candidate, either the raw rectangle of the bilevel page image or
// that rectangle resampled onto a 64 x 64 grid. The feature extraction reads
// a character only through this view, so one extraction serves both.
//
// Pixel values are 1 ink, 0 paper and -1 no pixel there (outside the region
// or the grid, or no image attached).
#pragma once

#include "Mac/MacMFC/Core/Geometry.h"

namespace qv {

class CImage;

// Text recognition's rounding: looks at the hundredths digit first and
// carries into the tenths (2.55 gives 2, 2.56 gives 3, 1.57 gives 2);
// negative values are truncated towards zero.
int RoundFeature(double x);

inline constexpr int kPictureGrid = 64;

// The plain view of an image rectangle.
class CPictureInterface {
public:
    CPictureInterface() = default;
    virtual ~CPictureInterface() = default;
    CPictureInterface(const CPictureInterface&) = delete;
    CPictureInterface& operator=(const CPictureInterface&) = delete;

    virtual bool Normalize() { return true; }
    // The pixel at (left + x, top + y) of the image.
    virtual int GetPixel(int x, int y) const { return RawPixel(x, y); }
    // One less than the region's columns and rows, at least 1: loops to
    // x < GetWidth() leave out the last column, which the aspect value and
    // the moments rely on.
    virtual int GetWidth() const { return RawWidth(); }
    virtual int GetHeight() const { return RawHeight(); }

    int GetTop() const { return m_top; }
    int GetBottom() const { return m_bottom; }
    int GetPixelAt(CPoint point) const { return GetPixel(point.x, point.y); }

    // The maximal run of one colour through start along a direction: first
    // its first pixel, end one step past its last, length its pixel count;
    // the answer is the colour, or -1 (first = end = start, length 0) when
    // start holds no pixel. X steps (+1, 0), Y (0, +1), Diagonal (+1, +1),
    // AntiDiagonal (+1, -1).
    int RunAlongX(CPoint start, CPoint& first, CPoint& end, int& length) const;
    int RunAlongY(CPoint start, CPoint& first, CPoint& end, int& length) const;
    int RunAlongDiagonal(CPoint start, CPoint& first, CPoint& end, int& length) const;
    int RunAlongAntiDiagonal(CPoint start, CPoint& first, CPoint& end, int& length) const;

protected:
    // The 64 x 64 grid when the view answers from it, else null.
    virtual const int* NormalizedGrid() const { return nullptr; }
    int RawPixel(int x, int y) const;
    // The grid's cell (x, y) in the normalised view (-1 off the grid), the
    // raw pixel otherwise.
    int ViewPixel(const int* pGrid, bool bNormalized, int x, int y) const;
    int RawWidth() const { return m_right - m_left > 1 ? m_right - m_left : 1; }
    int RawHeight() const { return m_bottom - m_top > 1 ? m_bottom - m_top : 1; }
    // Stores the image and the region of the rectangle's size at (left, top).
    void SetRegion(const CImage* pImage, const CRect& rect, int left, int top);
    // The grid sampled by plain scaling of the raw region, without centring;
    // cells outside the region or without an image count as ink.
    void ScaleToGrid(int* pGrid) const;

    int m_width = 0;
    int m_height = 0;
    int m_left = 0;
    int m_top = 0;
    int m_right = -1;
    int m_bottom = -1;
    const CImage* m_pImage = nullptr;
    // The image's top row, its row step and size, for RawPixel.
    const unsigned char* m_pTopRow = nullptr;
    int m_rowStep = 0;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    CPoint m_halfSize{0, 0};
    CPoint m_farPoint{0, 0};
    CPoint m_centroid{0, 0};
    CPoint m_centroidCopy{0, 0};

private:
    int RunAlong(CPoint start, int dx, int dy, CPoint& first, CPoint& end, int& length) const;
};

// The picture of the own text engine: the candidate's rectangle, trimmed of
// sparse top and bottom rows, centred on its ink and scaled onto the grid.
class CNormalizedPictureInterface : public CPictureInterface {
public:
    CNormalizedPictureInterface();

    // The centring normalisation.
    bool Normalize() override;
    int GetPixel(int x, int y) const override;
    int GetWidth() const override { return m_bNormalized ? kPictureGrid : RawWidth(); }
    int GetHeight() const override { return m_bNormalized ? kPictureGrid : RawHeight(); }
    // The rectangle's size at (left, top) of the image, trimmed and centred.
    virtual void SetImage(const CImage* pImage, const CRect& rect, int left, int top);
    // The same region scaled onto the grid without trimming or centring.
    virtual void SetImageScaled(const CImage* pImage, const CRect& rect, int left, int top);

    void SetNormalized(bool bNormalized) { m_bNormalized = bNormalized; }
    bool IsNormalized() const { return m_bNormalized; }
    double GetDensity() const { return m_density; }
    double GetScale() const { return m_scale; }
    double GetAngle() const { return m_angle; }
    CPoint GetCentroid() const { return m_centroid; }
    CPoint GetFarPoint() const { return m_farPoint; }
    CPoint GetHalfSize() const { return m_halfSize; }
    // Region coordinates to grid coordinates with the current centroid,
    // scale and angle.
    CPoint MapToGrid(CPoint point) const;

protected:
    const int* NormalizedGrid() const override { return m_bNormalized ? m_grid : nullptr; }

private:
    void TrimSparseRows();

    int m_grid[kPictureGrid * kPictureGrid];
    bool m_bNormalized = true;
    double m_angle = 0;
    double m_scale = 0;
    double m_density = 0;
};

// A whole symbol image scaled onto the grid without centring, for the shape
// locators' use of the same feature extraction.
class CNormalizedPictureInterfaceOld : public CPictureInterface {
public:
    CNormalizedPictureInterfaceOld();

    // Plain scaling of the whole image.
    bool Normalize() override;
    int GetPixel(int x, int y) const override;
    int GetWidth() const override { return m_bNormalized ? kPictureGrid : RawWidth(); }
    int GetHeight() const override { return m_bNormalized ? kPictureGrid : RawHeight(); }
    virtual void SetImage(const CImage* pImage);

    void SetNormalized(bool bNormalized) { m_bNormalized = bNormalized; }

protected:
    const int* NormalizedGrid() const override { return m_bNormalized ? m_grid : nullptr; }

private:
    int m_grid[kPictureGrid * kPictureGrid];
    bool m_bNormalized = true;
};

} // namespace qv
