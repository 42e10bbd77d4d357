// Character features: the 183 numbers that describe one character candidate
// for the classifiers, computed from its picture. Value 0 is the aspect of
// the raw region; the others come from the 64 x 64 grid: stroke directions,
// zone densities, run counts, margins and projections. All are whole numbers.
#pragma once

#include <vector>

namespace qv {

class CPictureInterface;
class CVector;

inline constexpr int kCharFeatureCount = 183;

// Each feature's full-scale value (the range the novelty test measures
// against): 99, then 64 64 91 91 for each group of four of values 1 to 68,
// 100 for 69 to 116, 2048 for the two run totals, 64 for the rest.
int CharFeatureFullScale(int nFeature);

// Ink pixels per group of columns (or rows), divided by the group size.
class ProjectionProfile {
public:
    void Compute(const CPictureInterface& picture, int nGroup, bool bColumns);
    int GetCount() const { return int(m_cells.size()); }
    int GetCell(int n) const { return m_cells[std::size_t(n)]; }

private:
    std::vector<int> m_cells;
};

// The paper run from one edge to the first ink, per band of columns (top,
// bottom) or rows (left, right): the band's smallest, 0 when any of its
// lines starts with ink.
class MarginProfile {
public:
    enum class Edge { Top, Bottom, Left, Right };
    void Compute(const CPictureInterface& picture, int nBand, Edge edge);
    int GetCount() const { return int(m_cells.size()); }
    int GetCell(int n) const { return m_cells[std::size_t(n)]; }

private:
    std::vector<int> m_cells;
};

// Ink runs per row (or column) and over all of them.
class RunCounts {
public:
    void Compute(const CPictureInterface& picture, bool bRows);
    int GetTotal() const { return m_total; }
    int GetCount() const { return int(m_cells.size()); }
    int GetCell(int n) const { return m_cells[std::size_t(n)]; }

private:
    std::vector<int> m_cells;
    int m_total = 0;
};

// Share of ink in each of z x z zones, zone rows outer.
class ZoneDensity {
public:
    void Compute(const CPictureInterface& picture, int nZones);
    int GetCount() const { return int(m_cells.size()); }
    double GetCell(int n) const { return m_cells[std::size_t(n)]; }

private:
    std::vector<double> m_cells;
};

// Every ink pixel's run lengths in the four directions (vertical,
// horizontal, diagonal, anti-diagonal) and its label, the direction of its
// longest run (the first of V, H, D, A on a tie).
class DirectionMap {
public:
    enum Direction { V = 0, H = 1, D = 2, A = 3 };
    void Compute(const CPictureInterface& picture);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // 0 paper, 1 to 4 for V, H, D, A.
    int GetLabel(int x, int y) const { return m_labels[Index(x, y)]; }
    int GetRun(Direction direction, int x, int y) const { return m_runs[direction][Index(x, y)]; }
    int GetLongest(Direction direction) const { return m_longest[direction]; }
    double GetLabelCount(int nLabel) const { return m_labelCounts[nLabel - 1]; }

private:
    std::size_t Index(int x, int y) const { return std::size_t(y) * std::size_t(m_width) + std::size_t(x); }
    void Walk(const CPictureInterface& picture, Direction direction, int x, int y);

    int m_width = 0;
    int m_height = 0;
    std::vector<int> m_labels;
    std::vector<int> m_runs[4];
    double m_labelCounts[4] = {};
    int m_longest[4] = {};
};

class CharFeatureExtractor {
public:
    // The components empty, 4 zones, 183 features.
    CharFeatureExtractor() = default;

    void SetPicture(CPictureInterface* pPicture) { m_pPicture = pPicture; }
    CPictureInterface* GetPicture() const { return m_pPicture; }
    // Recomputes every component from the picture in its current view.
    void UpdateFeatures();
    // Writes the first min(nCount, 183) values into the vector (which holds
    // at least that many) and gives the raw region's GetWidth and GetHeight.
    void AssembleFeatures(int nCount, CVector& vector, int& nWidth, int& nHeight);

    const DirectionMap& GetDirections() const { return m_directions; }

private:
    CPictureInterface* m_pPicture = nullptr;
    ProjectionProfile m_columnProjection;
    ProjectionProfile m_rowProjection;
    MarginProfile m_topMargins;
    MarginProfile m_bottomMargins;
    MarginProfile m_leftMargins;
    MarginProfile m_rightMargins;
    DirectionMap m_directions;
    RunCounts m_columnRuns;
    RunCounts m_rowRuns;
    ZoneDensity m_zoneDensity;
    int m_zoneCount = 4;
    int m_featureCount = kCharFeatureCount;
};

} // namespace qv
