// Atoms that change the loudness values of dynamics: the per-mille factors
// of a crescendo or hairpin and the velocity of a dynamics mark. Each records the old values from its target
// when it is built and swaps them in its inverse.
#pragma once

#include "Score/Operations/OpLongChunk.h"

namespace qv {

class CDynaSymbolChunk;
class CRelativeDynamicChunkData;

// A dynamics spanner's begin and end factors, in per mille.
class COpDynamicsBeginEndPermill : public CLongChunkDataAtom {
public:
    COpDynamicsBeginEndPermill(CRelativeDynamicChunkData* pData, int nBegin, int nEnd);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpDynamicsBeginEndPermill() = default;
    int m_nOldBegin = 0;
    int m_nOldEnd = 0;
    int m_nNewBegin = 0;
    int m_nNewEnd = 0;
};

// A dynamics mark's MIDI velocity.
class COpDynamicsSymbolVolume : public CScoreAtomOperation {
public:
    COpDynamicsSymbolVolume(CDynaSymbolChunk* pChunk, int nVelocity);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpDynamicsSymbolVolume() = default;
    int m_nOldVelocity = 0;
    int m_nNewVelocity = 0;
};

} // namespace qv
