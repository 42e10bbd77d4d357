/*
 * Creates and deletes simple symbols in a measure through two atoms that build each other as their
 * inverse. Both carry the same tag, subtype, place and rank, and the symbol's id travels in the
 * target path. A deletion learns the rank only while it is applied, so its inverse has to be built
 * after Apply for the symbol to come back in its old order among its neighbours.
 */
#include "Score/Operations/OpSimpleMeasureChunk.h"

#include "Score/Measure.h"
#include "Score/SimpleMeasureChunk.h"

namespace qv {

// ------------------------------------------------ COpSimpleMeasureChunkIns

COpSimpleMeasureChunkIns::COpSimpleMeasureChunkIns(CMeasure* pMeasure, DWORD nTag, int nSubtype, DWORD nId,
                                                   int nPlace)
    : m_nTag(nTag)
    , m_nSubtype(nSubtype)
    , m_nPlace(nPlace)
{
    SetPathFromMeasure(pMeasure, &m_target);
    m_target.ids[TARGET_CHUNK] = nId;
    // Depth 0 ends the path at the measure: the symbol named by the id does not exist until Apply
    // creates it.
    m_nChunkDepth = 0;
}

COperation* COpSimpleMeasureChunkIns::CreateInverse()
{
    auto* pInverse = new COpSimpleMeasureChunkDel();
    CopyTargetTo(pInverse);
    // The deletion has to find the symbol as well as the measure, so its path goes one level
    // deeper.
    pInverse->SetChunkDepth(1);
    pInverse->m_nTag = m_nTag;
    pInverse->m_nSubtype = m_nSubtype;
    pInverse->m_nPlace = m_nPlace;
    pInverse->m_nRank = m_nRank;
    return pInverse;
}

bool COpSimpleMeasureChunkIns::Apply()
{
    if (!EnsureResolved())
        return false;
    auto* pMeasure = dynamic_cast<CMeasure*>(m_target.objects[TARGET_MEASURE]);
    if (pMeasure == nullptr || !ApplyTo(pMeasure, m_nTag, m_nSubtype, m_target.ids[TARGET_CHUNK], m_nPlace))
        return false;
    // Creation reports only success, so the new symbol is looked up by its id before it is given
    // its rank.
    pMeasure->SetRankAtPosition(dynamic_cast<CMeasureChunk*>(pMeasure->FindChunkById(m_target.ids[TARGET_CHUNK])),
                                m_nRank);
    return true;
}

bool COpSimpleMeasureChunkIns::ApplyTo(CMeasure* pMeasure, DWORD nTag, int nSubtype, DWORD nId, int nPlace)
{
    return pMeasure->CreateSimpleChunk(nTag, nSubtype, nId, nPlace);
}

// ------------------------------------------------ COpSimpleMeasureChunkDel

COpSimpleMeasureChunkDel::COpSimpleMeasureChunkDel(CSimpleMeasureChunk* pChunk)
    : m_nTag(pChunk->GetTag())
    , m_nSubtype(pChunk->GetSubtype())
    , m_nPlace(pChunk->GetPosition())
{
    SetPathFromChunk(pChunk->GetMeasure(), pChunk);
}

COperation* COpSimpleMeasureChunkDel::CreateInverse()
{
    auto* pInverse = new COpSimpleMeasureChunkIns();
    CopyTargetTo(pInverse);
    // Back to the measure alone, as the symbol is gone by then; its id stays in the path and is
    // used again for the new one.
    pInverse->SetChunkDepth(0);
    pInverse->m_nTag = m_nTag;
    pInverse->m_nSubtype = m_nSubtype;
    pInverse->m_nPlace = m_nPlace;
    pInverse->m_nRank = m_nRank;
    return pInverse;
}

bool COpSimpleMeasureChunkDel::Apply()
{
    if (!EnsureResolved())
        return false;
    auto* pChunk = dynamic_cast<CSimpleMeasureChunk*>(m_target.objects[TARGET_CHUNK]);
    if (pChunk == nullptr || pChunk->GetMeasure() == nullptr)
        return false;
    // Read before the removal, since the symbol has no rank afterwards.
    m_nRank = pChunk->GetMeasure()->GetRankAtPosition(pChunk);
    return pChunk->RemoveFromMeasure(pChunk->GetMeasure(), true, nullptr);
}

} // namespace qv
