// The box of one connected blob of ink on the symbol engine's copy of the
// page (one byte a pixel, rows top-down, ink 0), grown from a seed point,
// and three searches for a first ink pixel. One grower serves every search
// of a page: each search empties its per-row run registry first.
#pragma once

#include "Recognition/Glyphon/SymbolBox.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace qv {

struct EngineImage {
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;

    uint8_t At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// A point of the image; (-1, -1) for none.
struct InkPoint {
    int x = -1;
    int y = -1;
    bool operator==(const InkPoint&) const = default;
};

class RegionGrower {
public:
    explicit RegionGrower(const EngineImage& image);

    // The most a component may measure; 0 by 0 for no limit.
    void SetLimit(int width, int height) { m_limitWidth = width, m_limitHeight = height; }

    // The bounding box of the 8-connected pixels of the seed's value that
    // the seed reaches inside clip (the whole image when clip is empty); 0,
    // 0, 0, 0 when the component is larger than the limit.
    glyphon::SymbolBox ComponentBox(InkPoint seed, const glyphon::SymbolBox& clip = {});

private:
    struct Run {
        int x0, x1, row;
    };
    std::pair<int, int> RunAround(int x, int y) const;
    // The runs of the seed's value in row y that touch x0 - 1 .. x1 + 1 and
    // are not registered yet; each is registered.
    void NeighbourRuns(const Run& run, int y, uint8_t value, std::vector<Run>& found);

    EngineImage m_image;
    std::vector<std::vector<std::pair<int, int>>> m_rows;
    std::vector<Run> m_visit;
    glyphon::SymbolBox m_clip;
    int m_limitWidth = 0;
    int m_limitHeight = 0;
};

// Scanning the box's rows from the top down, each left to right: the first
// ink pixel.
InkPoint FindFirstInk(const EngineImage& image, const glyphon::SymbolBox& box);
// Scanning the rows from the bottom up, each left to right: the first ink
// pixel met.
InkPoint FindLastInk(const EngineImage& image, const glyphon::SymbolBox& box);
// The box's centre when it is ink, else the first ink pixel on a square
// spiral around it (right, down, left, up, legs 1, 1, 2, 2, ...), which ends
// where it first leaves the box.
InkPoint FindInkNearCentre(const EngineImage& image, const glyphon::SymbolBox& box);

} // namespace qv
