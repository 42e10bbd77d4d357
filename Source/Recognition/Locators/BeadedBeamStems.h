// On a page whose stems a scan left as beads (ink where they cross a stave
// line, little between), a beamed group's stems off the staff may keep no
// stroke at all: the stroke scan finds some of the group's stems, and the
// beam is traced from those, while the other notes' heads stand under or
// over the beam with nothing joining them to it. Their stems are set up
// from the heads to the beam.
#pragma once

namespace qv {

class CLocStave;

// After the staff's stem ends were traced: along each beam line traced at
// a stem's end, a head on the far side of the beam's stack (above a beam
// the stems leave at their bottoms, under one they leave at their tops)
// with no stem at its edge or through it gets a stem from its far row to
// the beam's outer edge, at its left edge under a beam below and at its
// right edge over a beam above; the stem is kept where its end traces the
// beam, and goes into the staff's table in its order.
void AddStemsFromHeadsToBeadedBeams(CLocStave& stave);

} // namespace qv
