// Makes the staves of each system agree on their barline cells: a column of
// cells that too few staves show is dropped, a staff missing a barline that
// the others show gets a narrow cell there, every list of a system ends up
// equally long and each barline position takes the kind most of its staves
// read. The barline pass runs it at the end of every system it scans; the
// page recogniser runs it again with the score builder's systems.
#pragma once

#include "Recognition/PageAnalysis/StaffTable.h"

namespace qv {

// Systems are runs of consecutive staves, each run ending with the first
// staff whose systemFlags lack bit 4.
void AlignSystemBarlines(const StaffTable& table, BarlineTable& barlines, int pageUnit);

// The barline code (0x80 to 0x92) of one barline from its line cells, left
// to right, as one staff shows them: their thin (2), thick (4) and repeat-dot
// (0x10) bits and how far apart they stand. A pair or triple that no rule
// names keeps the code of the barline before it on the page.
int BarlineCodeOfCells(const BarlineCell* cells, int count, int pageUnit, int previousCode);

// The score's barline type of a code: 1 single, 2 double, 3 final, 4 repeat
// start, 5 repeat end, 6 both repeats; 1 for any other value.
int BarlineKindOfCode(int code);

} // namespace qv
