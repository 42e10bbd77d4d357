/*
 * Finds the bounding box of one connected blob by growing it run by run instead of pixel by pixel,
 * and looks for ink pixels to start from. ComponentBox turns the seed into a horizontal run, then
 * works through a queue, asking for touching runs in the rows above and below each one. Every run
 * found is registered under its row, which keeps it from being queued twice and makes the loop
 * end. The registry, queue and clip are members that a search overwrites, so one grower cannot run
 * two searches at once.
 */
#include "Recognition/PageAnalysis/RegionGrower.h"

#include <algorithm>

namespace qv {

// Only the pixel pointer is copied, so the pixels must outlive the grower. A negative height would
// become a huge size without the max.
RegionGrower::RegionGrower(const EngineImage& image) : m_image(image), m_rows(std::size_t(std::max(0, image.height)))
{
}

std::pair<int, int> RegionGrower::RunAround(int x, int y) const
{
    const uint8_t value = m_image.At(x, y);
    const int left = m_clip.x;
    const int right = m_clip.x + m_clip.width - 1;
    int x0 = x, x1 = x;
    while (x0 - 1 >= left && m_image.At(x0 - 1, y) == value)
        --x0;
    while (x1 + 1 <= right && m_image.At(x1 + 1, y) == value)
        ++x1;
    return {x0, x1};
}

void RegionGrower::NeighbourRuns(const Run& run, int y, uint8_t value, std::vector<Run>& found)
{
    found.clear();
    if (y < 0 || y >= m_image.height)
        return;
    // Widening by one column on both sides makes diagonal contact count, which gives
    // 8-connectivity.
    const int from = std::max(run.x0 - 1, m_clip.x);
    const int to = std::min(run.x1 + 1, m_clip.x + m_clip.width - 1);
    std::vector<std::pair<int, int>>& registered = m_rows[std::size_t(y)];
    for (int x = from; x <= to; ++x) {
        // Columns of runs already registered in the row (widened by one)
        // were looked at when those runs were.
        const auto covered = std::find_if(registered.begin(), registered.end(), [&](const std::pair<int, int>& r) {
            return x >= r.first - 1 && x <= r.second + 1;
        });
        if (covered != registered.end()) {
            // With 10..20 registered, x becomes 21 and the loop goes on at 22. Column 21 needs no
            // look: runs are maximal, so it holds another value or lies outside the clip.
            x = covered->second + 1;
            continue;
        }
        if (m_image.At(x, y) != value)
            continue;
        const std::pair<int, int> around = RunAround(x, y);
        registered.push_back(around);
        found.push_back({around.first, around.second, y});
        x = around.second;
    }
}

glyphon::SymbolBox RegionGrower::ComponentBox(InkPoint seed, const glyphon::SymbolBox& clip)
{
    for (auto& row : m_rows)
        row.clear();
    m_visit.clear();
    m_clip = clip.width > 0 && clip.height > 0 ? clip : glyphon::SymbolBox{0, 0, m_image.width, m_image.height};
    m_clip.x = std::max(0, m_clip.x);
    m_clip.y = std::max(0, m_clip.y);
    m_clip.width = std::min(m_clip.width, m_image.width - m_clip.x);
    m_clip.height = std::min(m_clip.height, m_image.height - m_clip.y);
    // This also rejects the (-1, -1) of a failed search, and any seed when the clip lies wholly
    // outside the image, before a pixel is read.
    if (seed.x < m_clip.x || seed.y < m_clip.y || seed.x >= m_clip.x + m_clip.width ||
        seed.y >= m_clip.y + m_clip.height)
        return {};
    const bool limited = m_limitWidth != 0 || m_limitHeight != 0;
    const uint8_t value = m_image.At(seed.x, seed.y);
    const std::pair<int, int> first = RunAround(seed.x, seed.y);
    m_rows[std::size_t(seed.y)].push_back(first);
    m_visit.push_back({first.first, first.second, seed.y});
    int left = first.first, right = first.second, top = seed.y, bottom = seed.y;
    // The box is one row high here, so only a height limit of 0 can fail. A limit with just one
    // side set to 0 therefore rejects every component.
    if (limited && (first.second - first.first + 1 > m_limitWidth || m_limitHeight == 0))
        return {};
    std::vector<Run> found;
    for (std::size_t k = 0; k < m_visit.size(); ++k) {
        // Copied, not referenced: the insert below may reallocate m_visit.
        const Run run = m_visit[k];
        for (const int y : {run.row - 1, run.row + 1}) {
            if (y < m_clip.y || y >= m_clip.y + m_clip.height)
                continue;
            NeighbourRuns(run, y, value, found);
            for (const Run& r : found) {
                left = std::min(left, r.x0);
                right = std::max(right, r.x1);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
            // Testing before queueing abandons an oversized blob early.
            if (limited && (right - left + 1 > m_limitWidth || bottom - top + 1 > m_limitHeight))
                return {};
            m_visit.insert(m_visit.end(), found.begin(), found.end());
        }
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

namespace {

// Testing the image bounds too lets callers pass boxes that overhang the page.
bool InBox(const EngineImage& image, const glyphon::SymbolBox& box, int x, int y)
{
    return x >= box.x && y >= box.y && x < box.x + box.width && y < box.y + box.height && x >= 0 && y >= 0 &&
           x < image.width && y < image.height;
}

} // namespace

InkPoint FindFirstInk(const EngineImage& image, const glyphon::SymbolBox& box)
{
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            if (InBox(image, box, x, y) && image.At(x, y) == 0)
                return {x, y};
    return {};
}

// Not a mirror of FindFirstInk: in the lowest inked row it still returns the leftmost ink pixel.
InkPoint FindLastInk(const EngineImage& image, const glyphon::SymbolBox& box)
{
    for (int y = box.y + box.height - 1; y >= box.y; --y)
        for (int x = box.x; x < box.x + box.width; ++x)
            if (InBox(image, box, x, y) && image.At(x, y) == 0)
                return {x, y};
    return {};
}

InkPoint FindInkNearCentre(const EngineImage& image, const glyphon::SymbolBox& box)
{
    // An even width takes the left of the two middle columns: x 10, width 4 gives 23 / 2 = 11.
    int x = (2 * box.x - 1 + box.width) / 2;
    int y = (2 * box.y - 1 + box.height) / 2;
    if (!InBox(image, box, x, y))
        return {};
    if (image.At(x, y) == 0)
        return {x, y};
    // Right, down, left, up (y downward), legs 1, 1, 2, 2, 3, 3, ...
    static constexpr int kSteps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int leg = 0;; ++leg) {
        const int length = leg / 2 + 1;
        for (int k = 0; k < length; ++k) {
            x += kSteps[leg % 4][0];
            y += kSteps[leg % 4][1];
            // In a box 100 wide and 3 high the spiral leaves through the bottom on its sixth leg,
            // so ink far to the side is not found.
            if (!InBox(image, box, x, y))
                return {};
            if (image.At(x, y) == 0)
                return {x, y};
        }
    }
}

} // namespace qv
