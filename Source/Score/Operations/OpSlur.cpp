/*
 * Moves a slur's end marker to a place in a destination measure and restores its order among the
 * chunks at the same x. It works with two paths: the target names the marker in the measure it
 * stands in, the second one names the destination. Both are resolved before the move, and the
 * inverse exchanges their measures.
 */
#include "Score/Operations/OpSlur.h"

#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/Slur.h"

#include <algorithm>
#include <iterator>

namespace qv {

COpSlurEndPlace::COpSlurEndPlace(CLongChunkEnd* pMarker, CMeasure* pDestination, int nPlace)
    : m_nOldPlace(pMarker->GetPosition())
    , m_nNewPlace(nPlace)
{
    SetPathFromChunk(pMarker->GetMeasure(), pMarker);
    SetPathFromMeasure(pDestination, &m_destination);
    m_bDestinationResolved = true;
}

COperation* COpSlurEndPlace::CreateInverse()
{
    // The marker now stands in the destination: the inverse starts there
    // and goes back to the old measure.
    auto* pInverse = new COpSlurEndPlace();
    CopyTargetTo(pInverse);
    // Only the levels above the chunk are exchanged, so the marker's own id, copied just before,
    // stays in the target.
    std::copy(std::begin(m_destination.ids), std::begin(m_destination.ids) + TARGET_CHUNK,
              std::begin(pInverse->m_target.ids));
    std::copy(std::begin(m_target.ids), std::begin(m_target.ids) + TARGET_CHUNK,
              std::begin(pInverse->m_destination.ids));
    pInverse->m_nOldPlace = m_nNewPlace;
    pInverse->m_nNewPlace = m_nOldPlace;
    // The old rank is known only once Apply has run; an inverse built earlier would carry -1 and
    // leave the order to MoveEndTo.
    pInverse->m_nNewRank = m_nOldRank;
    return pInverse;
}

void COpSlurEndPlace::ResetTarget()
{
    CScoreAtomOperation::ResetTarget();
    // The destination keeps its own resolved pointers, so they have to be dropped together with
    // the target's.
    m_bDestinationResolved = false;
}

bool COpSlurEndPlace::Apply()
{
    if (!EnsureResolved())
        return false;
    if (!EnsurePathResolved(&m_destination, 0, &m_bDestinationResolved))
        return false;
    auto* pMarker = dynamic_cast<CLongChunkEnd*>(m_target.objects[TARGET_CHUNK]);
    auto* pDestination = dynamic_cast<CMeasure*>(m_destination.objects[TARGET_MEASURE]);
    auto* pSlur = pMarker != nullptr ? dynamic_cast<CSlurChunkData*>(pMarker->GetData()) : nullptr;
    // Only the slur's end marker is accepted; its start marker or a marker of another kind of long
    // chunk changes nothing.
    if (pSlur == nullptr || pSlur->GetEnd() != pMarker)
        return false;
    m_nOldRank = pMarker->GetMeasure() != nullptr ? pMarker->GetMeasure()->GetRankAtPosition(pMarker) : -1;
    if (!pSlur->MoveEndTo(pDestination, m_nNewPlace))
        return false;
    if (m_nNewRank >= 0)
        pDestination->SetRankAtPosition(pMarker, m_nNewRank);
    // The rank really taken is kept: if the first run starts with -1 and the marker lands at rank
    // 2, applying the atom again asks for 2.
    m_nNewRank = pDestination->GetRankAtPosition(pMarker);
    return true;
}

} // namespace qv
