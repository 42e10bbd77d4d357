/*
 * Changes the accidental or the speed of a trill through the data object its line holds. Each atom
 * keeps the old and the new value as plain integers, and ResolveData finds the data again before
 * each write.
 */
#include "Score/Operations/OpTrill.h"

#include "Score/Trill.h"

namespace qv {

COpTrillChangeAccdt::COpTrillChangeAccdt(CTrillChunkData* pData, int nAccidental)
    : CLongChunkDataAtom(pData)
    , m_nNewValue(nAccidental)
    , m_nOldValue(pData->GetOption())
{
}

COperation* COpTrillChangeAccdt::CreateInverse()
{
    auto* pInverse = new COpTrillChangeAccdt();
    CopyTargetTo(pInverse);
    // Old and new trade places: a change from 0 to 2 becomes one from 2 to 0, and inverting twice
    // gives the first change again.
    pInverse->m_nNewValue = m_nOldValue;
    pInverse->m_nOldValue = m_nNewValue;
    return pInverse;
}

bool COpTrillChangeAccdt::Apply()
{
    auto* pData = dynamic_cast<CTrillChunkData*>(ResolveData());
    if (pData == nullptr)
        return false;
    pData->SetAccidental(m_nNewValue);
    return true;
}

COpTrillChangeValue::COpTrillChangeValue(CTrillChunkData* pData, int nSpeed)
    : CLongChunkDataAtom(pData)
    , m_nNewValue(nSpeed)
    , m_nOldValue(pData->GetSpeedWord())
{
}

COperation* COpTrillChangeValue::CreateInverse()
{
    auto* pInverse = new COpTrillChangeValue();
    CopyTargetTo(pInverse);
    pInverse->m_nNewValue = m_nOldValue;
    pInverse->m_nOldValue = m_nNewValue;
    return pInverse;
}

bool COpTrillChangeValue::Apply()
{
    // Null when the data is not found or is not a trill's; nothing is written then.
    auto* pData = dynamic_cast<CTrillChunkData*>(ResolveData());
    if (pData == nullptr)
        return false;
    pData->SetSpeed(m_nNewValue);
    return true;
}

} // namespace qv
