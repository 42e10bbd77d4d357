#include "Score/Operations/ScoreAtomOperation.h"

#include "Quavermill4Doc.h"
#include "Score/Part.h"
#include "Score/Score.h"

#include <algorithm>

namespace qv {

void CScoreAtomOperation::ResetTarget()
{
    m_bResolved = false;
}

void CScoreAtomOperation::AttachDocument(CQuavermill4Doc* pDocument)
{
    m_pScore = pDocument != nullptr ? pDocument->GetScore() : nullptr;
}

bool CScoreAtomOperation::IsSameTarget(const CAtomOperation* pOther) const
{
    const auto* pScoreAtom = dynamic_cast<const CScoreAtomOperation*>(pOther);
    return m_nMergeKey != 0 && pScoreAtom != nullptr && m_nMergeKey == pScoreAtom->m_nMergeKey
           && std::equal(std::begin(m_target.ids), std::end(m_target.ids), std::begin(pScoreAtom->m_target.ids));
}

void CScoreAtomOperation::SetTarget(int nLevel, CScoreObject* pObject)
{
    if (nLevel < 0 || nLevel >= TARGET_LEVELS)
        return;
    m_target.ids[nLevel] = pObject != nullptr ? pObject->GetId() : 0;
    m_target.objects[nLevel] = pObject;
}

void CScoreAtomOperation::SetPathFromPart(CPart* pPart, CScoreTargetPath* pPath)
{
    pPath->ids[TARGET_PART] = pPart != nullptr ? pPart->GetId() : 0;
    pPath->objects[TARGET_PART] = pPart;
    if (pPath == &m_target)
        m_bResolved = true;
}

bool CScoreAtomOperation::ResolveTarget(CScore* pScore, CScoreTargetPath* pPath) const
{
    if (pScore == nullptr)
        return false;
    const DWORD* ids = pPath->ids;
    if (ids[TARGET_PART] == 0)
        return true;
    CPart* pPart = pScore->FindPartById(ids[TARGET_PART]);
    pPath->objects[TARGET_PART] = pPart;
    if (pPart == nullptr)
        return false;
    // A path with a measure id but no system id names no measure.
    if (ids[TARGET_MEASURE] != 0 && ids[TARGET_SYSTEM] == 0)
        return false;
    // The part's staves and systems, their measures and the measures' chunks
    // are looked up here once parts hold them; until then a path that names
    // any of them cannot be found.
    return ids[TARGET_STAFF] == 0 && ids[TARGET_SYSTEM] == 0;
}

void CScoreAtomOperation::CopyTargetTo(CScoreAtomOperation* pOther) const
{
    std::copy(std::begin(m_target.ids), std::end(m_target.ids), std::begin(pOther->m_target.ids));
    std::fill(std::begin(pOther->m_target.objects), std::end(pOther->m_target.objects), nullptr);
    pOther->m_bResolved = false;
    pOther->m_nChunkDepth = m_nChunkDepth;
    pOther->m_pScore = m_pScore;
}

bool CScoreAtomOperation::EnsureResolved()
{
    if (!m_bResolved)
        m_bResolved = ResolveTarget(m_pScore, &m_target);
    return m_bResolved;
}

} // namespace qv
