// CDrumSetMap: which MIDI drum each staff position of a percussion staff
// plays, one row of 25 positions for each count of visible staff lines
// from 1 to 5 (row 0 serves one line). Cell c is the position c steps above
// eight steps below the bottom line; 0 means no drum.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <array>

namespace qv {

class CRozReader;
class CRozWriter;

class CDrumSetMap {
public:
    static constexpr int kRows = 5;
    static constexpr int kCells = 25;
    static constexpr int kSize = kRows * kCells;
    // The first version whose staves store all five rows.
    static constexpr int kFirstFullVersion = 576;

    // The default map.
    CDrumSetMap() { Init(); }

    void Init();
    bool Equals(const CDrumSetMap& other) const { return m_notes == other.m_notes; }
    bool operator==(const CDrumSetMap& other) const { return Equals(other); }

    // Row 0 to 4, cell 0 to 24; 0 outside.
    int GetCell(int nRow, int nCell) const;
    void SetCell(int nRow, int nCell, int nNote);
    // The row of a count of visible lines: 1 to 5, counts above wrapping;
    // a staff whose lines are all hidden uses the row of one line.
    static int RowOfLineCount(int nLineCount);
    // The MIDI note of an own-staff pitch word (0x87FF8..0x88010) for the
    // count of visible lines; 0 outside or without a drum there.
    int GetNote(int nLineCount, DWORD nPitchWord) const;
    // The lowest pitch word of the row that plays the note; -1 when none.
    int FindPosition(int nLineCount, int nNote) const;
    // Writes the cell of a pitch word of the range; others are ignored.
    void SetNote(int nLineCount, DWORD nPitchWord, int nNote);
    // Row 1..5: puts the note into the cell; a cell of the row that held
    // the note takes the cell's former note.
    void AssignNote(int nRow, int nCell, int nNote);
    // Arranges the map for the MIDI notes in use (a flag per note) and
    // answers the number of staff lines that shows them: up to five notes
    // stand in ascending order around the middle of a staff of one to three
    // lines, six in the two-line row (cells 9 to 14), more on five lines,
    // each missing note in the nearest cell to the middle whose drum is not
    // in use. Note 0 cannot be placed: it marks an empty cell.
    int AdaptToNotes(const std::array<bool, 256>& used);

    // 125 bytes row by row; streams older than 576 carry 25 bytes for the
    // last row, the others keep what they hold.
    void Read(CRozReader* pReader);
    void Write(CRozWriter* pWriter) const;

private:
    std::array<BYTE, kSize> m_notes{};
};

} // namespace qv
