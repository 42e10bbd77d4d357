#include "Score/DrumSetMap.h"

#include "Score/RozStream.h"

#include <iterator>
#include <vector>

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

int CDrumSetMap::AdaptToNotes(const std::array<bool, 256>& used)
{
    std::vector<int> notes;
    for (int note = 1; note < int(used.size()); ++note) {
        if (used[size_t(note)])
            notes.push_back(note);
    }
    struct Layout {
        int row;
        std::vector<int> cells;
        int lines;
    };
    // By the number of notes: the row, its cells in ascending order, and
    // the lines of the staff.
    static const Layout kLayouts[] = {
        {1, {12}, 1},
        {2, {10, 14}, 2},
        {3, {10, 12, 14}, 3},
        {3, {10, 11, 12, 14}, 3},
        {3, {10, 11, 12, 13, 14}, 3},
        {2, {9, 10, 11, 12, 13, 14}, 2},
    };
    if (!notes.empty() && notes.size() <= std::size(kLayouts)) {
        const Layout& layout = kLayouts[notes.size() - 1];
        for (size_t i = 0; i < notes.size(); ++i)
            AssignNote(layout.row, layout.cells[i], notes[i]);
        return layout.lines;
    }
    constexpr int kFiveLines = kRows - 1;
    constexpr int kMiddle = 12;
    const auto holds = [this](int nNote) {
        for (int cell = 0; cell < kCells; ++cell) {
            if (GetCell(kFiveLines, cell) == nNote)
                return true;
        }
        return false;
    };
    // An empty cell, or one whose drum is not in use, may take a note.
    const auto free = [this, &used](int nCell) {
        const int held = GetCell(kFiveLines, nCell);
        return held == 0 || !used[size_t(held)];
    };
    for (int note : notes) {
        if (holds(note))
            continue;
        for (int d = 0; d < kMiddle; ++d) {
            const int cell = free(kMiddle + d) ? kMiddle + d : free(kMiddle - d) ? kMiddle - d : -1;
            if (cell >= 0) {
                SetCell(kFiveLines, cell, note);
                break;
            }
        }
    }
    return kRows;
}

} // namespace qv
