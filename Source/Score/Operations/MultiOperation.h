// CMultiOperation: one undo step, the atoms recorded under one label in the
// order they were applied. Score and MIDI atoms may stand side by side; each
// was bound to its own model when it was executed.
#pragma once

#include "Score/Operations/Operation.h"

#include <vector>

namespace qv {

class CMultiOperation : public COperation {
public:
    explicit CMultiOperation(int nLabelId);
    explicit CMultiOperation(const CString& strLabel);
    // Destroys every atom, in list order.
    ~CMultiOperation() override;

    // Records an atom that has just been applied: it is folded into the
    // newest earlier atom that can merge it, or appended. Takes ownership.
    void Append(CAtomOperation* pAtom);
    // Records an applied atom at the index (clamped to the list), before
    // the atoms recorded while it applied; never merged. Takes ownership.
    void Insert(int nIndex, CAtomOperation* pAtom);
    // The inverses of the atoms, newest first, labelled "<label> - inverted".
    CMultiOperation* CreateInverse() override;
    // Applies every atom in order, looking each target up by id; an atom
    // that fails does not stop the others. Always true.
    bool Apply() override;

    int GetAtomCount() const { return int(m_atoms.size()); }
    CAtomOperation* GetAtom(int nIndex) const { return m_atoms[size_t(nIndex)]; }

private:
    // The merge-or-append rule shared by Append and CreateInverse.
    void MergeOrAdd(CAtomOperation* pAtom);

    std::vector<CAtomOperation*> m_atoms;
};

} // namespace qv
