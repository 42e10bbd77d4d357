// CScoreValueAtom: an atom that sets one value of its target and whose
// inverse is the same class with the values exchanged. Derived classes
// store the value on the resolved target (Store). A kind that gives its
// atoms a merge key folds a run of changes of one setting into one atom.
#pragma once

#include "Score/Operations/ScoreAtomOperation.h"

#include <concepts>

namespace qv {

// Base is the atom class whose target path the kind uses
// (CScoreAtomOperation, or one that resolves a particular target).
template <class Derived, class Value, class Base = CScoreAtomOperation>
class CScoreValueAtom : public Base {
public:
    COperation* CreateInverse() override
    {
        auto* pInverse = new Derived();
        this->CopyTargetTo(pInverse);
        pInverse->m_nMergeKey = this->m_nMergeKey;
        pInverse->m_nIndex = m_nIndex;
        pInverse->m_newValue = m_oldValue;
        pInverse->m_oldValue = m_newValue;
        return pInverse;
    }
    bool Apply() override { return this->EnsureResolved() && static_cast<Derived*>(this)->Store(m_newValue); }
    // A later change of the same setting of the same target that starts
    // from this one's new value folds into it (offered only between atoms
    // with the same non-zero merge key; values that cannot be compared
    // never fold).
    bool CanMerge(CAtomOperation* pLater) override
    {
        if constexpr (std::equality_comparable<Value>) {
            const auto* pOther = dynamic_cast<const Derived*>(pLater);
            return pOther != nullptr && this->IsSameTarget(pOther) && pOther->m_nIndex == m_nIndex
                   && pOther->m_oldValue == m_newValue;
        } else {
            return false;
        }
    }
    bool Merge(CAtomOperation* pLater) override
    {
        auto* pOther = dynamic_cast<Derived*>(pLater);
        if (pOther == nullptr)
            return false;
        m_newValue = pOther->m_newValue;
        delete pOther;
        return true;
    }

    const Value& GetNewValue() const { return m_newValue; }
    const Value& GetOldValue() const { return m_oldValue; }

protected:
    CScoreValueAtom() = default;
    // The target given to the base (a base that takes its target at once).
    template <class Target>
    explicit CScoreValueAtom(Target* pTarget)
        : Base(pTarget)
    {
    }

    Value m_newValue{};
    Value m_oldValue{};
    // The setting index, for the atoms that address one of several settings.
    int m_nIndex = 0;
};

} // namespace qv
