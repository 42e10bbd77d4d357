// The MusicXML element names of the chord's further marks, which the import
// reads and the export writes back by the same table.
#pragma once

#include "Score/ArticulationSet.h"

namespace qv::musicxml {

// By ArticulationSet::Further.
inline constexpr const char* kFurtherMarkNames[ArticulationSet::kFurtherSize] = {
    "staccatissimo", "spiccato", "stress", "unstress", "soft-accent", "harmonic", "open-string",
    "stopped", "snap-pizzicato", "scoop", "plop", "doit", "falloff"};

// The string players' marks stand among the technical marks, the others
// among the articulations.
constexpr bool IsTechnicalMark(int nFurther)
{
    return nFurther >= ArticulationSet::HARMONIC && nFurther <= ArticulationSet::SNAP_PIZZICATO;
}

} // namespace qv::musicxml
