// StaveMap: the staves of one recognised page as the score builder sees
// them, grouped by printed system, top to bottom. Each record keeps the
// stave's rectangle on the page (top and bottom are the top and bottom
// line), its staff-table index and its line geometry, so that located
// symbols can be given a stave and a stave position.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

#include <cstdint>
#include <vector>

namespace qv {

struct StaveMapSystem;

struct StaveMapEntry {
    ShortRect rect; // top and bottom are the top and bottom line; 16 bits hold
                    // it as pages over 32,767 pixels are refused first
    uint32_t pageStave = 0; // the staff-table index
    uint32_t reserved = 0;
    bool ossia = false;
    uint32_t lineCount = 0;
    uint32_t lineDistance = 0; // pixels
    StaveMapSystem* system = nullptr;

    bool IsLastInSystem() const;
    // The stave position of a page row: 0x800400 at the middle of the
    // rectangle, 512 a line distance, larger values higher on the page.
    int YToStavePos(int y) const;
};

struct StaveMapSystem {
    ShortRect rect; // the union of its staves' rectangles
    std::vector<StaveMapEntry*> staves;

    ~StaveMapSystem();
    StaveMapEntry* AddStave(const ShortRect& rect, uint32_t pageStave, bool ossia, uint32_t lineCount,
                            uint32_t lineDistance);
    // The same, then moved to the position within the system.
    StaveMapEntry* InsertStave(int position, const ShortRect& rect, uint32_t pageStave, bool ossia,
                               uint32_t lineCount, uint32_t lineDistance);
};

class StaveMap {
public:
    StaveMap() = default;
    StaveMap(const StaveMap&) = delete;
    StaveMap& operator=(const StaveMap&) = delete;
    ~StaveMap();

    StaveMapSystem* AddSystem();
    const std::vector<StaveMapSystem*>& Systems() const { return m_systems; }
    // The record at the flat position (systems in order, staves in order),
    // null beyond the end.
    StaveMapEntry* StaveAt(int flatIndex) const;
    int StaveTotal() const;

    // Stave searches by page row; ossia records are passed over except by
    // NearestStave. Each answers a staff-table index.
    // The first record whose top is below y, or -1.
    int FirstStaveBelow(int y) const;
    // The last record whose bottom is above y, or -1.
    int LastStaveAbove(int y) const;
    // The first record whose bottom is below y, else the last record
    // visited (0 for an empty map).
    int StaveAtOrBelow(int y) const;
    // The record whose middle is nearest to y (first on ties), 0 for an
    // empty map.
    int NearestStave(int y) const;

private:
    std::vector<StaveMapSystem*> m_systems;
};

} // namespace qv
