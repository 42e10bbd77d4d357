// Makes the staves of each system agree on their barline cells: a column of
// cells that too few staves show is dropped, a staff missing a barline that
// the others show gets a narrow cell there, every list of a system ends up
// equally long and each barline position takes the kind most of its staves
// read. The barline pass runs it at the end of every system it scans; the
// page recogniser runs it again with the score builder's systems.
#pragma once

#include "Recognition/PageAnalysis/StaffTable.h"

#include <vector>

namespace qv {

// Systems are runs of consecutive staves, each run ending with the first
// staff whose systemFlags lack bit 4.
void AlignSystemBarlines(const StaffTable& table, BarlineTable& barlines, int pageUnit);

// A system barline as the page's set-up reads it from the aligned cells:
// the system's first staff, the columns of its lines there (right
// inclusive) and its code.
struct SystemBarline {
    int firstStaff = 0;
    int left = 0;
    int right = 0;
    int code = 0x80;
};

// Reads each system's barlines from its aligned cells, left to right, and
// rewrites every list of the system into one cell per barline, the same
// number on each staff. Cells wholly left of a staff's start (a bracket's
// strokes) stay as they are, and the list's head records where the
// staff's own cells begin (its right word). A barline at the staff's start
// opens the line, and strokes right beside it belong to it. Lines less than
// 8 units apart are one barline (two or three lines), its code from their
// widths and dots, its cell
// from its first line's left to its last line's right. The line's last
// cell, where it is a single line near the staff's right end, is the
// line's end: it is centred on that end, and it is no system barline.
// Every other barline is returned, with the code that carries over from
// the barline before it on the page where its lines name none.
std::vector<SystemBarline> GroupSystemBarlines(const StaffTable& table, BarlineTable& barlines, int pageUnit);

// After the grouping: a staff whose first barline lies more than a sixth of
// an inch right of its left end gets a cell just before its start (the bar
// before the first barline opens there), and a start cell that the staff's
// own opening barline duplicates goes.
void FixStaffStartBarlines(const StaffTable& table, BarlineTable& barlines, int pageUnit, int sixthInch);

// The barline code (0x80 to 0x92) of one barline from its line cells, left
// to right, as one staff shows them: their thin (2), thick (4) and repeat-dot
// (0x10) bits and how far apart they stand. A pair or triple that no rule
// names keeps the code of the barline before it on the page.
int BarlineCodeOfCells(const BarlineCell* cells, int count, int pageUnit, int previousCode);

// The score's barline type of a code: 1 single, 2 double, 3 final, 4 repeat
// start, 5 repeat end, 6 both repeats; 1 for any other value.
int BarlineKindOfCode(int code);

} // namespace qv
