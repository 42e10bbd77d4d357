// The atom of a slur's own: the move of its end marker to where its
// coverage puts it, recorded so that undo puts the marker back.
#pragma once

#include "Score/Operations/ScoreAtomOperation.h"

namespace qv {

class CLongChunkEnd;
class CMeasure;

// Moves a slur's end marker to a place in a measure of its staff, where
// the slur's coverage put it; the slur's pieces and chords follow, the
// marker is not snapped again.
class COpSlurEndPlace : public CScoreAtomOperation {
public:
    COpSlurEndPlace(CLongChunkEnd* pMarker, CMeasure* pDestination, int nPlace);
    COperation* CreateInverse() override;
    bool Apply() override;
    void ResetTarget() override;

private:
    COpSlurEndPlace() = default;
    CScoreTargetPath m_destination;
    bool m_bDestinationResolved = false;
    int m_nOldPlace = 0;
    int m_nNewPlace = 0;
    // Where the marker stands among the chunks at its x, before and after
    // the move (-1: not known yet): their order is saved, so undo puts it
    // back after as many of them as before.
    int m_nOldRank = -1;
    int m_nNewRank = -1;
};

} // namespace qv
