// VoicePlacement: where the voices of one vertical event stand beside one
// another. When several voices sound at one time point their heads, stems,
// flags and rests would collide; this pass gives every duration chunk of
// the event its sideways displacement (its XOffset, in quarters of a head
// width) and every note that shows an accidental the column of that
// accidental. It creates and deletes nothing and records no undo step; the
// event runs it whenever its voices change (CVerticalEventChunk::ArrangeVoices).
//
// The pass works in staff positions (pitch words; the duration chunks'
// extents carry 8 fractional bits). It keeps an occupancy cell per
// position of a window around the own staff, each holding the
// displacement already taken there and the head that stands in it.
#pragma once

#include <array>
#include <vector>

namespace qv {

class CDurationChunk;
class CNoteChunk;
class CStemChunk;
class CVerticalEventChunk;

// What the voice placement knows of one vertical event: its duration
// chunks in the order they are placed, each with its displacement and its
// notes (lowest first). A measure collects one per event.
struct VoiceRecord {
    struct Entry {
        CDurationChunk* pChunk = nullptr;
        int displacement = 0;
        std::vector<CNoteChunk*> notes;
    };
    CVerticalEventChunk* pEvent = nullptr;
    std::vector<Entry> entries;
};

class VoicePlacement {
public:
    // Four voice slots, and the window of positions the cells cover: 256
    // positions either side of the own staff's bottom line.
    static constexpr int kMaxEntries = 4;
    static constexpr int kLowestPosition = 556800;
    static constexpr int kHighestPosition = 557312;
    static constexpr int kMaxCells = kHighestPosition - kLowestPosition;

    explicit VoicePlacement(CVerticalEventChunk* pEvent);

    void Run();
    // Gives the event's voices their places as Run does. A voice alone needs
    // no pass unless it has accidentals to set.
    static void Arrange(CVerticalEventChunk* pEvent);

    // What the last run worked with: the duration chunks in the order they
    // were placed, and the window of cells (empty when the pass ended
    // before it placed anything).
    const std::vector<CDurationChunk*>& GetEntries() const { return m_entries; }
    int GetCellCount() const { return m_nHigh - m_nLow; }
    int GetLow() const { return m_nLow; }
    int GetHigh() const { return m_nHigh; }

    // The event's duration chunks in placement order: by their placement
    // order parameter (the layer), slot order on ties, and a stem-up chord
    // put after the stem-down chord further on that can share its heads.
    static std::vector<CDurationChunk*> OrderEntries(const CVerticalEventChunk* pEvent);
    // The event's record as it stands (nothing is placed again).
    static VoiceRecord DescribeEvent(CVerticalEventChunk* pEvent);

private:
    // No initialisers: a pass sets the cells of its window before it reads
    // them, and the rest are never read.
    struct Cell {
        const CNoteChunk* pNote;
        int value;
    };
    struct AccidentalGroup {
        int position = 0;
        bool placed = false;
        int x = 0;
        int order = 0;
        int above = 0;
        int below = 0;
        int width = 0;
        int clearance = 0;
        bool displaced = false;
    };

    bool ComputeRange();
    void PlaceChord(CStemChunk* pChord);
    void PlaceOther(CDurationChunk* pChunk);
    void PlaceAccidentals();
    bool CollectAccidentals();
    int AccidentalClearance(const AccidentalGroup& group) const;

    bool InCells(int nPosition) const { return nPosition >= m_nLow && nPosition < m_nHigh; }
    Cell& CellAt(int nPosition) { return m_cells[size_t(nPosition - m_nLow)]; }
    // The largest value over the positions, those outside the cells skipped.
    int LargestValue(int nFrom, int nTo) const;
    // Sets the positions inside the cells to the value and no note.
    void Reserve(int nFrom, int nTo, int nValue);

    CVerticalEventChunk* m_pEvent;
    std::vector<CDurationChunk*> m_entries;
    int m_nLow = 0;
    int m_nHigh = 0;
    // The cells of the window from m_nLow, kept with the pass rather than
    // allocated for every chord placed.
    std::array<Cell, kMaxCells> m_cells;
    std::vector<AccidentalGroup> m_groups;
};

} // namespace qv
