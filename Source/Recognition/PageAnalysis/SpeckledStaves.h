// Staves whose lines a scan's threshold broke into specks. On a scan of thin
// lines (under a pixel and a half) whose grey stayed near the threshold, the
// bilevel page keeps a tenth or a fifth of each line's columns as ink, in
// specks a few pixels long, while notes, stems and text stay whole: no line
// piece is long enough for the stave finder to chain. The specks still lie in
// five rows a space apart along the whole staff, which the rows of short
// vertical runs show once they are read along the page's slant.
#pragma once

#include "Image/ImageRotate.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"

#include <cstdint>
#include <vector>

namespace qv {

// A staff read from the specks of its lines: five straight lines, all along
// one slant, from column left to column right (inclusive).
struct SpeckledStaff {
    int left = 0;
    int right = 0;
    double slope = 0; // rows per column, positive when the lines fall to the right
    double lineY[5] = {}; // each line's middle row at column 0
    double Y(int line, int x) const { return lineY[line] + slope * x; }
};

// A short black run of a column: its column and middle row.
struct SpeckRun {
    int32_t x = 0;
    float y = 0;
};

// How sharp the runs' rows are along slope t (rows per column, about the
// middle column): the sum of the squares of the counts of the runs whose
// row, y - t * (x - width / 2) rounded half away from zero, is each row.
// Slopes within +-maxSlope only.
class SpeckRowSharpness {
public:
    SpeckRowSharpness(const std::vector<SpeckRun>& runs, int width, int height, double maxSlope);
    int64_t operator()(double t);

private:
    void CountRowsByColumns(double t, int32_t* counts, int32_t* otherCounts) const;

    int middle_ = 0;
    int margin_ = 0;
    std::vector<int32_t> rows_, otherRows_;
    // Runs counted one by one: their rows, columns from the middle, and the
    // rows worked out for a slope.
    std::vector<double> ys_, fromMiddle_;
    std::vector<int32_t> bins_;
    // Runs on a whole or half row, by the half (0 or 1), in column order:
    // the whole part of each one's row, and where each column's runs start
    // (width + 1 entries).
    std::vector<int32_t> wholeRows_[2];
    std::vector<int32_t> columnStarts_[2];
};

// The slope within +-maxSlope along which the runs' rows are sharpest:
// SpeckRowSharpness at level and at every third step of a row over the
// width, at the steps beside the best of those, then in eighths of a step
// about the best.
double SharpestSpeckSlope(const std::vector<SpeckRun>& runs, int width, int height, double maxSlope);

// The staves of a page whose lines are specks: the page's short black column
// runs (no taller than a thin line gets on a scan, so no stem, head, beam or
// letter's stroke) counted row by row along the slant that makes their rows
// sharpest, in strips a third of an inch wide. A staff is five rows a space
// apart, each darker than any space between them, than twice what its rows
// would gather by chance and than six specks, over a stretch of at least
// twelve spaces where most strips show it; the page's staves share one
// spacing, barlines that end a space or two off a staff's rows move it onto
// theirs, and rows a space or two beyond a staff under a part of it (ledger
// lines) are none.
// Top to bottom; empty when none (or when the page holds more short runs
// than a page of music does). A staff whose specks show over part of its
// width only takes the ends the page's whole staves share on each side
// where strokes across its lines (stems, barlines, its clef and key) show
// that its music goes on, and the end of the staff beside it where a
// barline beyond its specks runs down through both (its system's).
// On a page the shears turned level (turn), each column's specks are first
// moved back by the part of a row its column's whole-row move rounded off,
// so that the lines are straight again as they were on the page; they are
// drawn with those steps.
// Where the page's spacing is known (knownSpacing, its staves' own), only
// staves of that spacing are searched.
std::vector<SpeckledStaff> FindSpeckledStaves(const CRunImage& image, int dpi, const ShearTurn* turn = nullptr,
                                              double knownSpacing = 0);

// The staves of a page whose lines a scan left as too few specks for their
// rows to show: their barlines, strokes of one height (four spaces) standing
// alone with no head at their ends, whose tops and bottoms lie on one slant,
// at least three of them and the outer two four staff heights apart or more.
// The five lines run evenly from the strokes' tops to their bottoms, from the
// staff's clef to its last ink, and their rows must hold lone specks, three
// times as many as the spaces' middles (a clean row of tall letters holds
// none). Top to bottom; empty when none.
// On a page the shears turned level (turn), rows are read as
// FindSpeckledStaves reads them.
std::vector<SpeckledStaff> FindBarlineStaves(const CRunImage& image, int dpi, const ShearTurn* turn = nullptr);

// The staves of a page whose lines a scan took away altogether, leaving
// neither specks nor enough barlines: the marks the lines leave where they
// crossed thin upright strokes (barlines, stems), which widen by two pixels
// or more over a line's rows, and the ends of barlines on the outer lines.
// A staff is five rows a space apart (the space read between two marks of
// one stroke), fitted to the marks on them along one slant, on which six
// marks or more of two strokes or more lie, on each of its lines and two of
// them inside a stroke at least, then tilted to the slant most of its marks
// lie on within a pixel; it reaches as far as its band holds ink.
// Top to bottom; empty when none (or when the page holds thousands of
// such marks).
// On a page the shears turned level (turn), rows are read as
// FindSpeckledStaves reads them.
std::vector<SpeckledStaff> FindBumpStaves(const CRunImage& image, int dpi, const ShearTurn* turn = nullptr);

// The share of a staff's line columns that hold ink within a row of the
// line, over its lines (every eighth column read).
double StaffLineInkShare(const CRunImage& image, const StaffEntry& entry);

// Whether the page's staves, by the median, hold ink on under a third of
// their line columns, a staff whose lines are a third of a space thick
// (beams) holding none: lines a scan left as specks, read as beams or text
// chained together (a page whose lines a scan thinned keeps half of them).
bool StavesLackTheirLines(const CRunImage& image, const StaffTable& table);

// Whether a page's staves as read may lack one the specks show: three
// staves or fewer read along a slant (on a turned page, or a staff whose
// top line drifts a third of a space over its width), where the line
// pieces of a short or an indented staff fail to chain beside whole ones;
// or, on a turned page, more staves of which a quarter were read with fewer
// than five lines (readInPart, before lost lines were put back), where the
// dashes of thin lines chained over each line's own columns and left some
// staves no line at all.
bool StavesMayLackASlantedStaff(const StaffTable& table, bool turned, int readInPart);

// Whether the table's staves, four or more, leave a gap where one is
// missing: between two staves a step from top line to top line of seven
// quarters of the page's median step or more, with the steps beside it
// no longer than five quarters of it (a lead sheet's staff whose lines a
// scan took away altogether between two read from their specks).
bool StavesLeaveAStaffOut(const StaffTable& table);

// The line spacing the table's staves share (their mean, where they lie
// within an eighth of each other); 0 where they differ.
double SharedStaffSpacing(const StaffTable& table);

// The speckled staves no staff of the table covers (their rows and columns
// meet none) that are staves of the page: spaced within an eighth of one
// of its staves, at least 24 spaces and a third of its widest
// staff long (a stack of ledger lines or beams between two staves is
// short), and with ink on one of their lines in two columns of three (a
// row of chord diagrams' frets, five rows a space apart, is blank between
// the diagrams). Staves read from barlines (fromBarlines) are kept without
// the line test and as long as their barlines show them: the lines are
// what the scan took away.
std::vector<SpeckledStaff> SpeckledStavesBesideTable(const CRunImage& image, const std::vector<SpeckledStaff>& staves,
                                                     const StaffTable& table, const ShearTurn* turn = nullptr,
                                                     bool fromBarlines = false);

// Whether every staff of the table has a staff of the other reading over
// its rows and columns: a reading of the page with staves drawn beside the
// table's must not lose one the table had.
bool EveryStaffStillRead(const StaffTable& reading, const StaffTable& table);

// Draws the staves' lines, a pixel thick, into a page's bits (a 1-bit
// bottom-up bitmap as info describes, a 0 bit black): the copy the stave
// finder reads once the lines are whole again. drawnRows (optional, an
// entry a row, row 0 the top) is set where a pixel was drawn.
void DrawSpeckledStaves(const std::vector<SpeckledStaff>& staves, const PageBitmapInfo& info,
                        std::vector<uint8_t>& bits, const ShearTurn* turn = nullptr,
                        std::vector<uint8_t>* drawnRows = nullptr);

} // namespace qv
