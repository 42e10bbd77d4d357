#include "Score/Operations/OpMeasure.h"

#include "Score/Measure.h"

namespace qv {

COpMeasureParam::COpMeasureParam(CMeasure* pMeasure, int nParam, int nValue)
    : m_nNewValue(nValue)
    , m_nOldValue(pMeasure->GetParam(nParam))
    , m_nParam(nParam)
{
    SetPathFromMeasure(pMeasure, &m_target);
}

COperation* COpMeasureParam::CreateInverse()
{
    auto* pInverse = new COpMeasureParam();
    CopyTargetTo(pInverse);
    pInverse->m_nParam = m_nParam;
    pInverse->m_nNewValue = m_nOldValue;
    pInverse->m_nOldValue = m_nNewValue;
    return pInverse;
}

bool COpMeasureParam::Apply()
{
    if (!EnsureResolved())
        return false;
    auto* pMeasure = dynamic_cast<CMeasure*>(m_target.objects[TARGET_MEASURE]);
    return pMeasure != nullptr && ApplyTo(pMeasure, m_nParam, m_nNewValue);
}

bool COpMeasureParam::ApplyTo(CMeasure* pMeasure, int nParam, int nValue)
{
    pMeasure->SetParam(nParam, nValue);
    return true;
}

} // namespace qv
