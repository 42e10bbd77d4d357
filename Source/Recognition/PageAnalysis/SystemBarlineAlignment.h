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

} // namespace qv
