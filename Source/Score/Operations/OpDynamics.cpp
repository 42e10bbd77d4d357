/*
 * Gives dynamics new loudness values. The factors of a relative dynamic are reached through its
 * spanner data on the staff, the velocity of a mark through the chunk in its measure. Apply writes
 * just the new values and reads no old ones, so an atom must be built before its target is changed
 * by other means, or undo brings back the wrong state.
 */
#include "Score/Operations/OpDynamics.h"

#include "Score/DynaSymbol.h"
#include "Score/DynamicsSpanner.h"
#include "Score/Measure.h"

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
    // Building the inverse touches no score object. With begin 1000 changed to 800, the inverse
    // holds old 800 and new 1000.
    pInverse->m_nOldBegin = m_nNewBegin;
    pInverse->m_nOldEnd = m_nNewEnd;
    pInverse->m_nNewBegin = m_nOldBegin;
    pInverse->m_nNewEnd = m_nOldEnd;
    return pInverse;
}

bool COpDynamicsBeginEndPermill::Apply()
{
    auto* pData = dynamic_cast<CRelativeDynamicChunkData*>(ResolveData());
    // Null covers both a spanner that is not found and one of another kind; nothing has been
    // written then.
    if (pData == nullptr)
        return false;
    pData->SetBeginPermill(m_nNewBegin);
    pData->SetEndPermill(m_nNewEnd);
    return true;
}

// -------------------------------------------------- COpDynamicsSymbolVolume

COpDynamicsSymbolVolume::COpDynamicsSymbolVolume(CDynaSymbolChunk* pChunk, int nVelocity)
    : m_nOldVelocity(pChunk->GetVelocity())
    , m_nNewVelocity(nVelocity)
{
    SetPathFromChunk(pChunk->GetMeasure(), pChunk);
}

COperation* COpDynamicsSymbolVolume::CreateInverse()
{
    auto* pInverse = new COpDynamicsSymbolVolume();
    CopyTargetTo(pInverse);
    pInverse->m_nOldVelocity = m_nNewVelocity;
    pInverse->m_nNewVelocity = m_nOldVelocity;
    return pInverse;
}

bool COpDynamicsSymbolVolume::Apply()
{
    if (!EnsureResolved())
        return false;
    auto* pChunk = dynamic_cast<CDynaSymbolChunk*>(m_target.objects[TARGET_CHUNK]);
    if (pChunk == nullptr)
        return false;
    pChunk->SetVelocity(m_nNewVelocity);
    return true;
}

} // namespace qv
