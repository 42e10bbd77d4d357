#include "Score/Operations/OpDynamics.h"

#include "Score/DynamicsSpanner.h"

namespace qv {

// ----------------------------------------------- COpDynamicsBeginEndPermill

COpDynamicsBeginEndPermill::COpDynamicsBeginEndPermill(CRelativeDynamicChunkData* pData, int nBegin, int nEnd)
    : CLongChunkDataAtom(pData)
    , m_nOldBegin(pData->GetBeginPermill())
    , m_nOldEnd(pData->GetEndPermill())
    , m_nNewBegin(nBegin)
    , m_nNewEnd(nEnd)
{
}

COperation* COpDynamicsBeginEndPermill::CreateInverse()
{
    auto* pInverse = new COpDynamicsBeginEndPermill();
    CopyTargetTo(pInverse);
    pInverse->m_nOldBegin = m_nNewBegin;
    pInverse->m_nOldEnd = m_nNewEnd;
    pInverse->m_nNewBegin = m_nOldBegin;
    pInverse->m_nNewEnd = m_nOldEnd;
    return pInverse;
}

bool COpDynamicsBeginEndPermill::Apply()
{
    auto* pData = dynamic_cast<CRelativeDynamicChunkData*>(ResolveData());
    if (pData == nullptr)
        return false;
    pData->SetBeginPermill(m_nNewBegin);
    pData->SetEndPermill(m_nNewEnd);
    return true;
}

} // namespace qv
