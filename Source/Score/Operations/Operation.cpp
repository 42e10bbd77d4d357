/*
 * Supplies the defaults for operations that neither merge nor keep a resolved target.
 */
#include "Score/Operations/Operation.h"

namespace qv {

COperation::COperation(int nLabelId)
    : m_nLabelId(nLabelId)
{
}

COperation::COperation(const CString& strLabel)
    : m_strLabel(strLabel)
{
}

COperation::COperation() = default;

COperation::~COperation() = default;

bool COperation::CanMerge(CAtomOperation*)
{
    return false;
}

bool COperation::Merge(CAtomOperation*)
{
    return false;
}

void COperation::ResetTarget()
{
}

// Compares keys alone, not objects, and key 0 matches nothing, not even another 0.
bool CAtomOperation::IsSameTarget(const CAtomOperation* pOther) const
{
    return m_nMergeKey != 0 && pOther != nullptr && m_nMergeKey == pOther->GetMergeKey();
}

} // namespace qv
