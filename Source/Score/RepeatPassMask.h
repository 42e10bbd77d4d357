// The passes through a repeated section on which one of its measure
// columns is played. The play order keeps one record per column of a
// section and plays the section pass by pass: on pass j every column whose
// pass mask has bit j set, in column order.
#pragma once

#include <cstdint>

namespace qv {

class RepeatPassMask {
public:
    // Bit j: the column plays on pass j. Before ExpandPasses it is the
    // ending mask of the ending in force (bit k: ending k + 1); all ones
    // plays on every pass.
    std::uint32_t passMask = 0xFFFFFFFFu;
    // The ending mask of the ending in force when the barline that opens it
    // also starts a repeat (and is not the section's first barline).
    std::uint32_t repeatedEndings = 0;
    // That barline's repeat count as the file has it; 0 for none.
    std::int32_t repeatCount = 0;

    RepeatPassMask() = default;
    void Reset() { *this = RepeatPassMask(); }

    // Rebuilds the pass mask for a section of nPassCount passes in which the
    // ending positions of widened are repeated endings: each such position
    // becomes max(2, repeatCount) passes, the first keeping the old bit and
    // the others played only where repeatedEndings has the position. The
    // mask holds 32 passes: a column that would play on a later pass plays
    // on the last one instead.
    void ExpandPasses(std::uint32_t widened, int nPassCount);
};

} // namespace qv
