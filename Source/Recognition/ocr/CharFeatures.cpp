/*
 * Measures a character picture and lays the results out as one numbered list of features.
 * UpdateFeatures runs every component over the picture, and each keeps its cells until the next
 * run. AssembleFeatures then reads those stored cells and asks the picture itself only for its raw
 * size, so UpdateFeatures has to run first for the same picture. The place of a value in the list
 * is its only identity, which ties the writing order to the full-scale table and to the
 * classifiers.
 */
#include "Recognition/ocr/CharFeatures.h"

#include "Recognition/ocr/PictureInterface.h"
#include "Recognition/ocr/Vector.h"

#include <algorithm>

namespace qv {

// Follows the order in which AssembleFeatures writes. In 1 to 68 each group of four runs V, H, D,
// A, and the two diagonal directions get 91: feature 3 gives (3 - 1) % 4 = 2, hence 91.
int CharFeatureFullScale(int nFeature)
{
    if (nFeature == 0)
        return 99;
    if (nFeature <= 68)
        return (nFeature - 1) % 4 < 2 ? 64 : 91;
    // 69 to 100 are label shares and 101 to 116 zone densities, both percentages.
    if (nFeature <= 116)
        return 100;
    if (nFeature <= 118)
        return 2048;
    return 64;
}

void ProjectionProfile::Compute(const CPictureInterface& picture, int nGroup, bool bColumns)
{
    const int W = picture.GetWidth(), H = picture.GetHeight();
    const int nLines = bColumns ? W : H, nAcross = bColumns ? H : W;
    // Lines left over after the last full group get no cell: 66 columns in groups of 4 make 16
    // cells, and column 64 ends the loop.
    m_cells.assign(std::size_t(nLines / nGroup), 0);
    for (int i = 0; i < nLines; ++i) {
        const std::size_t k = std::size_t(i / nGroup);
        if (k >= m_cells.size())
            break;
        if (i % nGroup == 0)
            m_cells[k] = 0;
        for (int j = 0; j < nAcross; ++j)
            m_cells[k] += bColumns ? picture.GetPixel(i, j) : picture.GetPixel(j, i);
        // Divided once, on the group's last line, and rounded down: a total of 50 over 4 lines
        // gives 12.
        if (i % nGroup == nGroup - 1)
            m_cells[k] /= nGroup;
    }
}

void MarginProfile::Compute(const CPictureInterface& picture, int nBand, Edge edge)
{
    const int W = picture.GetWidth(), H = picture.GetHeight();
    const bool bColumns = edge == Edge::Top || edge == Edge::Bottom;
    const int nLines = bColumns ? W : H;
    m_cells.assign(std::size_t(nLines / nBand), 0);
    for (int i = 0; i < nLines; ++i) {
        const std::size_t k = std::size_t(i / nBand);
        if (k >= m_cells.size())
            break;
        CPoint start;
        switch (edge) {
        case Edge::Top: start = CPoint(i, 0); break;
        case Edge::Bottom: start = CPoint(i, H - 1); break;
        case Edge::Left: start = CPoint(0, i); break;
        case Edge::Right: start = CPoint(W - 1, i); break;
        }
        CPoint first, end;
        int length = 0;
        const int colour = bColumns ? picture.RunAlongY(start, first, end, length)
                                    : picture.RunAlongX(start, first, end, length);
        if (colour != 0) {
            // Ink at the edge: the band's margin is 0 whatever its other lines hold.
            m_cells[k] = 0;
            i = int(k + 1) * nBand - 1;
            continue;
        }
        // The band's first line assigns its length, because a minimum against the initial 0 would
        // stay 0.
        m_cells[k] = i % nBand == 0 ? length : std::min(m_cells[k], length);
    }
}

void RunCounts::Compute(const CPictureInterface& picture, bool bRows)
{
    const int nLines = bRows ? picture.GetHeight() : picture.GetWidth();
    m_cells.assign(std::size_t(nLines), 0);
    m_total = 0;
    for (int i = 0; i < nLines; ++i) {
        CPoint at = bRows ? CPoint(0, i) : CPoint(i, 0);
        for (;;) {
            CPoint first, end;
            int length = 0;
            const int colour = bRows ? picture.RunAlongX(at, first, end, length)
                                     : picture.RunAlongY(at, first, end, length);
            if (colour == -1)
                break;
            if (colour == 1) {
                ++m_cells[std::size_t(i)];
                ++m_total;
            }
            // The next run is read from where this one ended. The loop stops only at colour -1, so
            // it relies on end moving forward each time.
            at = end;
        }
    }
}

void ZoneDensity::Compute(const CPictureInterface& picture, int nZones)
{
    const int W = picture.GetWidth(), H = picture.GetHeight();
    if (m_cells.size() != std::size_t(nZones * nZones))
        m_cells.assign(std::size_t(nZones * nZones), 0.0);
    const int zw = W / nZones, zh = H / nZones;
    // Keeps zw and zh from being zero divisors below. The cells then stay as they were: zero if
    // just resized, otherwise the figures of the last picture.
    if (W * H < 2 || zw == 0 || zh == 0)
        return;
    std::fill(m_cells.begin(), m_cells.end(), 0.0);
    for (int y = 0; y < H && y / zh < nZones; ++y)
        for (int x = 0; x < W && x / zw < nZones; ++x)
            m_cells[std::size_t(x / zw + nZones * (y / zh))] += picture.GetPixel(x, y);
    for (double& cell : m_cells)
        cell /= double(zw * zh);
}

// Follows one line from its starting pixel and writes each ink run's full length into all its
// pixels, so a vertical run of 5 leaves 5 in five cells.
void DirectionMap::Walk(const CPictureInterface& picture, Direction direction, int x, int y)
{
    CPoint at(x, y);
    for (;;) {
        CPoint first, end;
        int length = 0;
        int colour = -1;
        switch (direction) {
        case V: colour = picture.RunAlongY(at, first, end, length); break;
        case H: colour = picture.RunAlongX(at, first, end, length); break;
        case D: colour = picture.RunAlongDiagonal(at, first, end, length); break;
        case A: colour = picture.RunAlongAntiDiagonal(at, first, end, length); break;
        }
        if (colour == -1)
            return;
        if (colour == 1) {
            // Steps start at the run's first point: V goes down, H right, D down and right, A up
            // and right.
            const int dx = direction == V ? 0 : 1, dy = direction == H ? 0 : direction == A ? -1 : 1;
            for (int n = 0; n < length; ++n)
                m_runs[direction][Index(first.x + n * dx, first.y + n * dy)] = length;
        }
        at = end;
    }
}

void DirectionMap::Compute(const CPictureInterface& picture)
{
    const int nW = picture.GetWidth(), nH = picture.GetHeight();
    const std::size_t nCells = std::size_t(nW) * std::size_t(nH);
    // The width must be set before the walks, since Index uses it to find a cell.
    m_width = nW;
    m_height = nH;
    m_labels.resize(nCells);
    for (std::vector<int>& runs : m_runs)
        runs.assign(nCells, 0);
    std::fill(std::begin(m_labelCounts), std::end(m_labelCounts), 0.0);
    std::fill(std::begin(m_longest), std::end(m_longest), 0);

    for (int x = 0; x < nW; ++x)
        Walk(picture, V, x, 0);
    for (int y = 0; y < nH; ++y)
        Walk(picture, H, 0, y);
    // Diagonals start on the left edge or the top row. Row 0 is left out here because the loop
    // over the top row walks the corner's diagonal.
    for (int y = 1; y < nH; ++y)
        Walk(picture, D, 0, y);
    for (int x = 0; x < nW; ++x)
        Walk(picture, D, x, 0);
    // Anti-diagonals rise to the right, so they start on the left edge or the bottom row, with the
    // bottom left corner taken here.
    for (int y = 0; y < nH; ++y)
        Walk(picture, A, 0, y);
    for (int x = 1; x < nW; ++x)
        Walk(picture, A, x, nH - 1);

    for (int y = 0; y < nH; ++y)
        for (int x = 0; x < nW; ++x) {
            const std::size_t i = Index(x, y);
            if (picture.GetPixel(x, y) != 1) {
                m_labels[i] = 0;
                continue;
            }
            int longest = 0;
            for (const std::vector<int>& runs : m_runs)
                longest = std::max(longest, runs[i]);
            int label = 0;
            for (int d = 0; d < 4; ++d) {
                // The longest value comes from these same four runs, so one of them matches and an
                // ink pixel's label is 1 to 4. Runs of 7, 3, 7 and 1 give label 1, as V comes
                // before D.
                if (label == 0 && m_runs[d][i] == longest)
                    label = d + 1;
                m_longest[d] = std::max(m_longest[d], m_runs[d][i]);
            }
            m_labels[i] = label;
            m_labelCounts[label - 1] += 1;
        }
}

// Needs a picture set beforehand. On a 64 x 64 view, groups of 4 give the 16 projection cells and
// bands of 8 the 8 margin cells that AssembleFeatures writes. The flags run opposite ways: true
// means columns for projections but rows for run counts.
void CharFeatureExtractor::UpdateFeatures()
{
    const CPictureInterface& picture = *m_pPicture;
    m_columnProjection.Compute(picture, 4, true);
    m_rowProjection.Compute(picture, 4, false);
    m_topMargins.Compute(picture, 8, MarginProfile::Edge::Top);
    m_bottomMargins.Compute(picture, 8, MarginProfile::Edge::Bottom);
    m_leftMargins.Compute(picture, 8, MarginProfile::Edge::Left);
    m_rightMargins.Compute(picture, 8, MarginProfile::Edge::Right);
    m_directions.Compute(picture);
    m_columnRuns.Compute(picture, false);
    m_rowRuns.Compute(picture, true);
    m_zoneDensity.Compute(picture, m_zoneCount);
}

void CharFeatureExtractor::AssembleFeatures(int nCount, CVector& vector, int& nWidth, int& nHeight)
{
    // A normalizing picture is switched to its raw view just to read the size, and is left in the
    // normalized view afterwards.
    auto* pNormalized = dynamic_cast<CNormalizedPictureInterface*>(m_pPicture);
    if (pNormalized)
        pNormalized->SetNormalized(false);
    nWidth = m_pPicture->GetWidth();
    nHeight = m_pPicture->GetHeight();
    if (pNormalized)
        pNormalized->SetNormalized(true);

    const int n = std::min(nCount, m_featureCount);
    int index = 0;
    // Values past n are computed but dropped, so a shorter vector holds the beginning of the same
    // list.
    auto put = [&](double value) {
        if (index < n)
            vector.Set(index, value);
        ++index;
    };
    // Whole-number division, so the width must not be 0: height 30 and width 20 give 15.
    put(std::min(10 * nHeight / nWidth, 99));

    const DirectionMap& map = m_directions;
    const int W = map.GetWidth(), H = map.GetHeight();
    for (int d = 0; d < 4; ++d)
        put(map.GetLongest(DirectionMap::Direction(d)));

    const int zw = W / m_zoneCount, zh = H / m_zoneCount;
    // Zone columns are the outer loop here, while the density cells further down have zone rows
    // outermost.
    for (int zx = 0; zx < m_zoneCount; ++zx)
        for (int zy = 0; zy < m_zoneCount; ++zy) {
            double sums[4] = {};
            for (int x = zx * zw; x < (zx + 1) * zw; ++x)
                for (int y = zy * zh; y < (zy + 1) * zh; ++y)
                    for (int d = 0; d < 4; ++d)
                        sums[d] += map.GetRun(DirectionMap::Direction(d), x, y);
            // Averages over the zone's whole area, paper included: 64 ink pixels with vertical
            // runs of 64 in a 16 x 16 zone give 4096 / 256 = 16.
            for (double sum : sums)
                put(zw * zh > 0 ? RoundFeature(sum / (zw * zh)) : 0);
        }

    // Shares of the four labels among the ink of each band of rows, then of columns.
    for (int bColumns = 0; bColumns < 2; ++bColumns) {
        const int nSize = bColumns ? zw : zh;
        for (int band = 0; band < m_zoneCount; ++band) {
            // Slot 0 collects the paper, so labels can serve as indexes directly; only slots 1 to
            // 4 count as ink.
            int counts[5] = {};
            for (int a = band * nSize; a < (band + 1) * nSize; ++a)
                for (int b = 0; b < (bColumns ? H : W); ++b)
                    ++counts[bColumns ? map.GetLabel(a, b) : map.GetLabel(b, a)];
            const int nInk = counts[1] + counts[2] + counts[3] + counts[4];
            for (int label = 1; label <= 4; ++label)
                put(nInk > 0 ? RoundFeature(100.0 * counts[label] / nInk) : 0);
        }
    }

    for (int k = 0; k < m_zoneCount * m_zoneCount; ++k)
        put(k < m_zoneDensity.GetCount() ? RoundFeature(100 * m_zoneDensity.GetCell(k)) : 0);
    put(m_rowRuns.GetTotal());
    put(m_columnRuns.GetTotal());

    // These take 119 to 150, eight for each edge. The italic test leaves out one of them by
    // number, so the order of the edges matters.
    for (const MarginProfile* margins : {&m_topMargins, &m_bottomMargins, &m_leftMargins, &m_rightMargins})
        for (int k = 0; k < 8; ++k)
            put(k < margins->GetCount() ? margins->GetCell(k) : 0);
    for (const ProjectionProfile* projection : {&m_columnProjection, &m_rowProjection})
        for (int k = 0; k < 16; ++k)
            put(k < projection->GetCount() ? projection->GetCell(k) : 0);
}

} // namespace qv
