// CLocMgrBeam: the beams of a page. Finalize joins the beam segments traced
// at the stems' ends into beam lines, each with the stems it connects, drops
// beams too short to be any, and records each beam at its stems' ends (the
// stems' EndSummary), which gives the note groups their beam counts.
// EmitAll makes one score beam per beam line and emits its note groups as
// the beam's chords; the page's other note groups are emitted after it.
#pragma once

#include "Recognition/Locators/LocBeam.h"
#include "Recognition/Locators/LocMgr.h"

#include <vector>

namespace qv {

class CLocMgrBeam : public CLocMgr {
public:
    explicit CLocMgrBeam(CPageLocator* pLocator) : CLocMgr(pLocator), m_pLocator(pLocator) {}

    void Clear() override;
    void Finalize() override;
    void EmitAll(CScoreBuilder& builder, int nCursor) override;

    // After stem b of the staff left its table: references to it go (a beam
    // left with none goes too), those to later stems of the staff follow
    // their stems down by one.
    void StemRemoved(int nStaff, int nStem);
    // After a record was inserted into the staff's table after stem b: the
    // references to later stems follow them up by one, and so do those to
    // b itself; with bKeep only b's bottom-end references move (the new
    // record, the lower group split off b, took that end's beams).
    void StemInserted(int nStaff, int nStem, bool bKeep);
    // After the stems without heads left their tables: a beam left with one
    // stem goes, and that stem's flags are counted as an unbeamed stem's.
    void ReleaseLoneStems();

    int BeamCount() const { return int(m_beams.size()); }
    const CLocBeamPage& Beam(int i) const { return m_beams.at(std::size_t(i)); }

private:
    void JoinSegments();
    void AddPassedStems();
    void TrimToStems();
    void DropShortBeams();
    void AttachToStems();
    // Moves beam i to its place in the order of left ends; its new index.
    int Reposition(int i);

    CPageLocator* m_pLocator;
    std::vector<CLocBeamPage> m_beams;
};

} // namespace qv
