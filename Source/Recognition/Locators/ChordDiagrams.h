// Chord diagrams above the staves: a small grid of upright string lines and
// level fret lines with dots on the strings, rings above the top line for
// open strings and sometimes an arc for a barre. The finder collects the
// upright lines of the band above each staff, groups evenly spaced ones into
// sets of the fretboard's string count and lets the reader decide whether a
// set's rectangle holds a grid; a grid read becomes a chord record (strings
// x 16 + fret lines, one word a string), which the page emits as a guitar
// chord symbol once the text pass has given it the name printed above it.
#pragma once

#include "Recognition/Locators/LocMgr.h"
#include "Recognition/PageAnalysis/PageRects.h"
#include "Score/GuitarChunkData.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

class CString;
class CPageLocator;
class CRunImage;
class PageContext;
struct StaffTable;

// Items: the page staff, the grid's rectangle and its chord record.
class CLocMgrGuitarChord : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
    struct TChordData : TLocMgrData {
        CGuitarChunkData chord;
    };
    void AddDiagram(int nStaff, const IntRect& r, const CGuitarChunkData& chord);
    const CGuitarChunkData& ChordAt(int i) const { return static_cast<const TChordData&>(GetAt(i)).chord; }
    // The first diagram the word stands over (its bottom below the grid's
    // top less 0.6 of the grid's height, its top above the grid's bottom and
    // below its top less 1.3 heights, the two overlapping across). When the
    // word reads as a chord name, the diagram takes the name and keeps its
    // grid. True for such a diagram whether or not the word was read.
    bool AttachChordName(const IntRect& word, const CString& text);
    void EmitItem(int i, CScoreBuilder& builder, int nCursor) override;
};

struct ChordDiagramOptions {
    int strings = CGuitarChunkData::kDefaultStrings; // a negative count takes a set of any size
    bool suppressed = false;                         // the line search runs, nothing is read
};

// An upright line of a possible grid: first column, columns, top row, rows.
struct DiagramLine {
    int16_t x = 0;
    int16_t width = 0;
    int16_t top = 0;
    int16_t height = 0;
    int Right() const { return x + width; }
    int Bottom() const { return top + height; }
};

// A run of rows (fret lines) or columns (string lines), end exclusive.
struct LineRun {
    int start = 0;
    int end = 0;
};

class ChordDiagramFinder {
public:
    static constexpr int kMaxCandidates = 250;
    static constexpr int kMaxLines = 18;

    ChordDiagramFinder(const CRunImage& runs, const StaffTable& table, CLocMgrGuitarChord& chords,
                       ChordDiagramOptions options);

    // The rectangles of the grids read above staff d (last found last).
    std::vector<IntRect> FindChordDiagrams(int d);

    // The line candidates of the band (columns inside it), split where one
    // holds several lines, from index first on.
    void SplitLineCandidates(int space, std::size_t first, const ShortRect& band, const std::vector<int16_t>& profile);
    // The commonest distance between the centres of the candidates from
    // first on (0 when it cannot be told).
    int EstimateLineSpacing(int space, std::size_t first) const;
    // Every evenly spaced set of the string count read as a grid; the
    // rectangles of the grids read.
    std::vector<IntRect> GroupDiagramStrings(int d, int space);
    // Non-zero when rect holds a grid (1 with a barre arc, -1 without), then
    // rect is the grid's and the chord is registered; 0 when rejected.
    int ReadChordDiagram(int d, IntRect& rect, int spacing);

    // Removes runs that split one gap of the commonest spacing and fills a
    // gap of two spacings with the run missing there.
    static void RegulariseLines(std::vector<LineRun>& lines, int expected, int unit);

private:
    bool FindRingMark(int y0, int left, int right, int spacing, IntRect& ring) const;
    int FindBarreMark(IntRect& strip, int spacing) const;
    std::vector<LineRun> FretLines(const IntRect& rect, int s) const;
    // The grids whose lines stand in band, lines meeting a taken rectangle
    // left out.
    std::vector<IntRect> FindInBand(int d, const ShortRect& band, const std::vector<IntRect>& taken);

    const CRunImage& m_runs;
    const StaffTable& m_table;
    CLocMgrGuitarChord& m_chords;
    ChordDiagramOptions m_options;
    int m_unit;
    std::vector<DiagramLine> m_lines;
};

// The fretboard's string count and the chord-symbol suppression as the
// application's options set them.
ChordDiagramOptions ApplicationChordDiagramOptions();

// Every staff of the page: the grids read go to the locator's chord
// diagrams (the text pass leaves their ink alone) and to its chord list.
void LocateChordDiagrams(const PageContext& page, CPageLocator& locator,
                         const ChordDiagramOptions& options = ApplicationChordDiagramOptions());

} // namespace qv
