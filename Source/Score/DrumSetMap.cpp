#include "Score/DrumSetMap.h"

#include "Score/RozStream.h"

namespace qv {

namespace {

// The widest row; each narrower row is the next one without its two outer
// cells on either side, so that all rows share the notes of cells 8 to 16.
constexpr BYTE kFiveLineRow[CDrumSetMap::kCells] = {36, 61, 60, 63, 35, 37, 38, 42, 46, 44, 45, 69, 49,
                                                      51, 53, 74, 54, 55, 56, 76, 57, 75, 59, 79, 81};

} // namespace

void CDrumSetMap::Init()
{
    m_notes.fill(0);
    for (int row = 0; row < kRows; ++row) {
        // Row r keeps the cells 8 - 2r .. 16 + 2r of the widest row.
        const int first = 8 - 2 * row;
        const int last = 16 + 2 * row;
        for (int cell = first; cell <= last; ++cell)
            m_notes[size_t(row * kCells + cell)] = kFiveLineRow[cell];
    }
}

int CDrumSetMap::GetCell(int nRow, int nCell) const
{
    if (nRow < 0 || nRow >= kRows || nCell < 0 || nCell >= kCells)
        return 0;
    return m_notes[size_t(nRow * kCells + nCell)];
}

void CDrumSetMap::SetCell(int nRow, int nCell, int nNote)
{
    if (nRow < 0 || nRow >= kRows || nCell < 0 || nCell >= kCells)
        return;
    m_notes[size_t(nRow * kCells + nCell)] = BYTE(nNote);
}

void CDrumSetMap::Read(CRozReader* pReader)
{
    if (pReader->GetVersion() >= kFirstFullVersion)
        pReader->ReadBytes(m_notes.data(), kSize);
    else
        pReader->ReadBytes(m_notes.data() + (kRows - 1) * kCells, kCells);
}

void CDrumSetMap::Write(CRozWriter* pWriter) const
{
    pWriter->WriteBytes(m_notes.data(), kSize);
}

// ------------------------------------------------------------ lookups

namespace {

// The pitch word of cell 0: eight steps below the bottom line of the own staff.
constexpr DWORD kFirstCellWord = 0x87FF8;

// The cell of a pitch word, or -1 outside the map's range.
int CellOfWord(DWORD nPitchWord)
{
    if (nPitchWord < kFirstCellWord || nPitchWord >= kFirstCellWord + DWORD(CDrumSetMap::kCells))
        return -1;
    return int(nPitchWord - kFirstCellWord);
}

} // namespace

int CDrumSetMap::RowOfLineCount(int nLineCount)
{
    if (nLineCount <= 0)
        return 0;
    return (nLineCount - 1) % kRows;
}

int CDrumSetMap::GetNote(int nLineCount, DWORD nPitchWord) const
{
    const int cell = CellOfWord(nPitchWord);
    return cell < 0 ? 0 : GetCell(RowOfLineCount(nLineCount), cell);
}

int CDrumSetMap::FindPosition(int nLineCount, int nNote) const
{
    const int row = RowOfLineCount(nLineCount);
    for (int cell = 0; cell < kCells; ++cell) {
        if (GetCell(row, cell) == nNote)
            return int(kFirstCellWord) + cell;
    }
    return -1;
}

void CDrumSetMap::SetNote(int nLineCount, DWORD nPitchWord, int nNote)
{
    const int cell = CellOfWord(nPitchWord);
    if (cell >= 0)
        SetCell(RowOfLineCount(nLineCount), cell, nNote);
}

void CDrumSetMap::AssignNote(int nRow, int nCell, int nNote)
{
    const int row = nRow - 1;
    if (row < 0 || row >= kRows || nCell < 0 || nCell >= kCells)
        return;
    for (int cell = 0; cell < kCells; ++cell) {
        if (cell != nCell && GetCell(row, cell) == nNote) {
            SetCell(row, cell, GetCell(row, nCell));
            break;
        }
    }
    SetCell(row, nCell, nNote);
}

} // namespace qv
