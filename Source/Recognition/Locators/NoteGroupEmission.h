// A note group becomes a chord of the score under construction.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Score/ArticulationSet.h"

namespace qv {

class CBeamChunkData;
class CLocStem;
class CScoreBuilder;

// Emits the group as a chord at its stem (duration from its heads, beam
// lines or flags) with its notes from the top down, under the builder's
// cursor and the stave selected there. nStaffOffset 0 keeps each note's own
// staff. Emitted is set once the chord is made; a group the builder finds
// no measure for stays not emitted. With a beam the chord joins it. The
// group's marks become the chord's articulations and fermata. True when
// emitted.
// The chord's articulation bytes for a group's mark bits (the playback
// amounts of a new chord kept).
ArticulationSet ArticulationsOfMarks(int32_t nMarkFlags);

bool EmitNoteGroup(CLocStem& stem, CScoreBuilder& builder, int nCursor, int nStaffOffset, int nBeamEnd,
                   CBeamChunkData* pBeam = nullptr);

} // namespace qv
