/*
 * Owns the atoms of one undo step and replays them in order. Append and CreateInverse share one
 * merge rule, while Insert bypasses it. Atoms are stored without their resolved objects, so a
 * later Apply finds its targets by id.
 */
#include "Score/Operations/MultiOperation.h"

#include "Score/LayoutChangeLog.h"

#include <algorithm>

namespace qv {

CMultiOperation::CMultiOperation(int nLabelId)
    : COperation(nLabelId)
{
}

CMultiOperation::CMultiOperation(const CString& strLabel)
    : COperation(strLabel)
{
}

CMultiOperation::~CMultiOperation()
{
    for (CAtomOperation* pAtom : m_atoms)
        delete pAtom;
}

void CMultiOperation::MergeOrAdd(CAtomOperation* pAtom)
{
    if (pAtom->GetMergeKey() != 0) {
        // A merge key of 0 skips this search; otherwise the newest atom that accepts wins.
        for (auto it = m_atoms.rbegin(); it != m_atoms.rend(); ++it) {
            if ((*it)->CanMerge(pAtom)) {
                (*it)->Merge(pAtom); // destroys pAtom
                (*it)->ResetTarget();
                return;
            }
        }
    }
    m_atoms.push_back(pAtom);
}

void CMultiOperation::Append(CAtomOperation* pAtom)
{
    pAtom->ResetTarget();
    MergeOrAdd(pAtom);
}

void CMultiOperation::Insert(int nIndex, CAtomOperation* pAtom)
{
    pAtom->ResetTarget();
    // With 3 atoms, index -2 becomes 0 and index 9 becomes 3, which appends.
    const size_t at = std::min(size_t(std::max(nIndex, 0)), m_atoms.size());
    m_atoms.insert(m_atoms.begin() + std::ptrdiff_t(at), pAtom);
}

CMultiOperation* CMultiOperation::CreateInverse()
{
    CString strLabel;
    strLabel.Format("%s - inverted", m_strLabel.GetString());
    auto* pInverse = new CMultiOperation(strLabel);
    // Later atoms may rest on what earlier ones created, so A, B, C is undone as C, B, A.
    for (auto it = m_atoms.rbegin(); it != m_atoms.rend(); ++it) {
        auto* pAtomInverse = static_cast<CAtomOperation*>((*it)->CreateInverse());
        pAtomInverse->ResetTarget();
        pInverse->MergeOrAdd(pAtomInverse);
    }
    return pInverse;
}

bool CMultiOperation::Apply()
{
    for (CAtomOperation* pAtom : m_atoms) {
        pAtom->Apply();
        // Noted before the reset, while the atom still holds its resolved objects.
        CLayoutChangeLog::NoteAppliedAtom(pAtom);
        pAtom->ResetTarget();
    }
    return true;
}

} // namespace qv
