// Atoms that change the loudness values of dynamics: the per-mille factors
// of a crescendo or hairpin. Each records the old values from its target
// when it is built and swaps them in its inverse.
#pragma once

#include "Score/Operations/OpLongChunk.h"

namespace qv {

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

} // namespace qv
