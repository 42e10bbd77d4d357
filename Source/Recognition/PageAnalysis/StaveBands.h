// The three bands in which the symbol passes look for the objects of one
// staff: the band above it, the staff's own band and the band below it,
// each kept clear of the neighbouring staves; for the whole staff or for
// one of its measures. Beside them two list operations the shape locators
// use: a rectangle list kept sorted, and a box's top and bottom moved to
// the paler rows about it.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

#include <array>
#include <cstdint>

namespace qv {

class CRunImage;
struct StaffEntry;
struct StaveBarlineList;

struct StaveBands {
    ShortRect start; // filled by the caller
    ShortRect upper;
    ShortRect middle;
    ShortRect lower;
};

// The bands of the whole staff (from its left to its right end). previous
// and next are the neighbouring staves (null when there is none); the band
// above stays below the staff above, the band below above the staff below
// and inside the page. Returns 1.
int StaffBands(const StaffEntry& staff, const StaffEntry* previous, const StaffEntry* next, int pageHeight,
               StaveBands& bands);

// The bands of measure n of the staff, its barlines the list's cells 1 on
// (measure 1 starts at the staff's left, measure n ends at cell n, the last
// at the staff's right); unit is the page's unit (dpi / 64). The bands'
// height comes from the lines at the measure's two ends; an end of three
// lines or fewer counts a line spacing more above and below. Past the
// barline before it the measure starts one unit on, and not before
// bands.start's right edge and a unit. 0, bands untouched, when the
// barline before it stands within a space of the staff's end (no measure
// follows it); else 1.
int MeasureBands(int n, const StaffEntry& staff, const StaffEntry* previous, const StaffEntry* next,
                 const StaveBarlineList& barlines, int unit, int pageHeight, StaveBands& bands);

// Rectangles {left, top, right, bottom} in 16-bit words: word 0 the words in
// use (entries from word 4), word 1 where the entry inserted last starts.
class SortedRectList {
public:
    static constexpr int kWords = 3000;
    static constexpr int kFirst = 4;

    SortedRectList() { Clear(); }
    void Clear()
    {
        words_.fill(0);
        words_[0] = words_[1] = kFirst;
    }
    int Count() const { return (words_[0] - kFirst) / 4; }
    int LastInserted() const { return words_[1]; }
    ShortRect At(int i) const;
    // Into its place by left, then top (after the equal ones); false, the
    // list unchanged, when it holds kWords already.
    bool InsertSorted(const ShortRect& r);

private:
    std::array<int16_t, kWords> words_;
};

// Moves r's top and bottom to rows of little ink about them (the ink of r's
// columns, in a window half r's height beyond each): of the rows paler than
// the row below them (for the top) or the row above them (for the bottom)
// and no darker than the row on their other side, the one whose (distance
// + 1)^2 x ink^2 is least. The top becomes the row after the one found,
// one row down without one; the bottom the row found, unchanged without.
void SnapToProfileMinima(const CRunImage& image, ShortRect& r);

} // namespace qv
