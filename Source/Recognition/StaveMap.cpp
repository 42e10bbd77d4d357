/*
 * Builds and searches a two-level map of staves: the map owns its systems, each system owns its
 * stave records, and the destructors free them level by level. Staves enter through a system,
 * which widens its own rectangle and gives the record a pointer back to itself. The searches walk
 * systems and staves in stored order and sort nothing, so first and last match the page only when
 * both were added from top to bottom.
 */
#include "Recognition/StaveMap.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

constexpr int kStaveMiddle = 0x800400;
constexpr int kPerLine = 512;

// For the first stave the rectangle is replaced, not joined, since whatever it held before would
// otherwise stay in the union.
void Widen(ShortRect* pInto, const ShortRect& rect, bool bFirst)
{
    if (bFirst) {
        *pInto = rect;
        return;
    }
    pInto->left = std::min(pInto->left, rect.left);
    pInto->top = std::min(pInto->top, rect.top);
    pInto->right = std::max(pInto->right, rect.right);
    pInto->bottom = std::max(pInto->bottom, rect.bottom);
}

} // namespace

bool StaveMapEntry::IsLastInSystem() const
{
    return system != nullptr && !system->staves.empty() && system->staves.back() == this;
}

// Scales the distance from the middle so that neighbouring lines lie 512 apart. With five lines,
// top 100 and bottom 140, a row at 110 is 10 above the middle, 2048 / 40 = 51.2 a pixel, and the
// result is 0x800400 + 512 = 0x800600.
int StaveMapEntry::YToStavePos(int y) const
{
    const int a = (rect.top + rect.bottom) / 2 - y;
    if (lineCount < 2 || rect.bottom <= rect.top) {
        // One line (or a degenerate rectangle): the stored line distance
        // gives the scale; a stave without one counts a pixel per unit.
        const int distance = lineDistance > 0 ? int(lineDistance) : 1;
        return a * kPerLine / distance + kStaveMiddle;
    }
    const double perPixel = double(int(lineCount) * kPerLine - kPerLine) / double(rect.bottom - rect.top);
    return int(perPixel * a) + kStaveMiddle;
}

StaveMapSystem::~StaveMapSystem()
{
    for (StaveMapEntry* pEntry : staves)
        delete pEntry;
}

StaveMapEntry* StaveMapSystem::AddStave(const ShortRect& r, uint32_t pageStave, bool ossia, uint32_t lineCount,
                                        uint32_t lineDistance)
{
    auto* pEntry = new StaveMapEntry{r, pageStave, 0, ossia, lineCount, lineDistance, this};
    // The test for emptiness must come before the push, or no stave would count as the first.
    Widen(&rect, r, staves.empty());
    staves.push_back(pEntry);
    return pEntry;
}

StaveMapEntry* StaveMapSystem::InsertStave(int position, const ShortRect& r, uint32_t pageStave, bool ossia,
                                           uint32_t lineCount, uint32_t lineDistance)
{
    StaveMapEntry* pEntry = AddStave(r, pageStave, ossia, lineCount, lineDistance);
    // The size already includes the new record, so its last slot is the upper limit. With three
    // staves before the call, position 9 becomes 3, which is the end once the record is popped.
    const int at = std::clamp(position, 0, int(staves.size()) - 1);
    staves.pop_back();
    staves.insert(staves.begin() + at, pEntry);
    return pEntry;
}

StaveMap::~StaveMap()
{
    for (StaveMapSystem* pSystem : m_systems)
        delete pSystem;
}

StaveMapSystem* StaveMap::AddSystem()
{
    m_systems.push_back(new StaveMapSystem);
    return m_systems.back();
}

StaveMapEntry* StaveMap::StaveAt(int flatIndex) const
{
    if (flatIndex < 0)
        return nullptr;
    for (StaveMapSystem* pSystem : m_systems) {
        if (flatIndex < int(pSystem->staves.size()))
            return pSystem->staves[size_t(flatIndex)];
        // What remains is the index within the following systems: with systems of 2 and 3 staves,
        // index 3 becomes 1, the second stave of the second system.
        flatIndex -= int(pSystem->staves.size());
    }
    return nullptr;
}

int StaveMap::StaveTotal() const
{
    int total = 0;
    for (const StaveMapSystem* pSystem : m_systems)
        total += int(pSystem->staves.size());
    return total;
}

int StaveMap::FirstStaveBelow(int y) const
{
    for (const StaveMapSystem* pSystem : m_systems) {
        for (const StaveMapEntry* pEntry : pSystem->staves) {
            if (!pEntry->ossia && pEntry->rect.top > y)
                return int(pEntry->pageStave);
        }
    }
    return -1;
}

int StaveMap::LastStaveAbove(int y) const
{
    int found = -1;
    for (const StaveMapSystem* pSystem : m_systems) {
        for (const StaveMapEntry* pEntry : pSystem->staves) {
            if (!pEntry->ossia && pEntry->rect.bottom < y)
                found = int(pEntry->pageStave);
        }
    }
    return found;
}

int StaveMap::StaveAtOrBelow(int y) const
{
    int last = 0;
    for (const StaveMapSystem* pSystem : m_systems) {
        for (const StaveMapEntry* pEntry : pSystem->staves) {
            // Noted before the ossia test, so the fallback answer can be an ossia's index.
            last = int(pEntry->pageStave);
            if (!pEntry->ossia && pEntry->rect.bottom > y)
                return last;
        }
    }
    return last;
}

int StaveMap::NearestStave(int y) const
{
    int best = 0;
    int bestDistance = -1;
    for (const StaveMapSystem* pSystem : m_systems) {
        // Per system the nearest middle, then the nearest of those; the
        // first wins ties at either level, which one strict comparison over
        // the flat order gives as well.
        for (const StaveMapEntry* pEntry : pSystem->staves) {
            const int distance = std::abs((pEntry->rect.top + pEntry->rect.bottom) / 2 - y);
            // A negative bestDistance means that no stave has been measured yet.
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                best = int(pEntry->pageStave);
            }
        }
    }
    return best;
}

} // namespace qv
