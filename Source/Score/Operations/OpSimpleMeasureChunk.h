// Atoms that create and delete simple symbols (breath, dynamics and pedal
// marks, expressions, tempo words) in a measure. The deleting atom keeps
// only what re-creation needs (kind, subtype, place); the kind's deleting
// routine records the rest beforehand with value atoms.
#pragma once

#include "Score/Operations/ScoreAtomOperation.h"

namespace qv {

class CMeasure;
class CSimpleMeasureChunk;

// Creates a simple symbol of a kind and subtype in a measure, under an id.
class COpSimpleMeasureChunkIns : public CScoreAtomOperation {
public:
    COpSimpleMeasureChunkIns(CMeasure* pMeasure, DWORD nTag, int nSubtype, DWORD nId, int nPlace);
    COperation* CreateInverse() override;
    bool Apply() override;

    // CMeasure::CreateSimpleChunk: false for a tag of no simple kind.
    static bool ApplyTo(CMeasure* pMeasure, DWORD nTag, int nSubtype, DWORD nId, int nPlace);

private:
    friend class COpSimpleMeasureChunkDel;
    COpSimpleMeasureChunkIns() = default;
    DWORD m_nTag = 0;
    int m_nSubtype = 0;
    int m_nPlace = 0;
    // Undoing a deletion: how many chunks at the place stood before it (-1:
    // after all of them, as a new symbol goes).
    int m_nRank = -1;
};

// Takes a simple symbol out of its measure and destroys it.
class COpSimpleMeasureChunkDel : public CScoreAtomOperation {
public:
    explicit COpSimpleMeasureChunkDel(CSimpleMeasureChunk* pChunk);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    friend class COpSimpleMeasureChunkIns;
    COpSimpleMeasureChunkDel() = default;
    DWORD m_nTag = 0;
    int m_nSubtype = 0;
    int m_nPlace = 0;
    int m_nRank = -1; // taken as the symbol goes
};

} // namespace qv
