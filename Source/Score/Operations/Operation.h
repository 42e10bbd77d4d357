// COperation: every change the user can undo is an operation that performs
// its change (Apply) and builds the operation that takes it back
// (CreateInverse). A single change is an atom (CAtomOperation); the atoms
// recorded under one label form one undo step (CMultiOperation).
#pragma once

#include "Ids/StringIds.h"
#include "Mac/MacMFC/Strings/CString.h"

namespace qv {

class CAtomOperation;
class IScoreDocument;

class COperation {
public:
    // A step named by a string id (the IDS_UNDO_ texts for score and MIDI steps).
    explicit COperation(int nLabelId);
    // A step named by its text (the inverse of a recorded step).
    explicit COperation(const CString& strLabel);
    COperation();
    COperation(const COperation&) = delete;
    COperation& operator=(const COperation&) = delete;
    virtual ~COperation();

    // A new operation that undoes this one; the caller owns it.
    virtual COperation* CreateInverse() = 0;
    // Performs the change; false when nothing was changed.
    virtual bool Apply() = 0;
    // Whether the later atom may be folded into this one.
    virtual bool CanMerge(CAtomOperation* pLater);
    // Folds the later atom into this one and destroys it.
    virtual bool Merge(CAtomOperation* pLater);
    // Forgets the objects resolved for the target: the next Apply looks
    // them up by id.
    virtual void ResetTarget();

    int GetLabelId() const { return m_nLabelId; }
    const CString& GetLabelText() const { return m_strLabel; }
    // 0: never merges; equal non-zero keys name one kind of change.
    int GetMergeKey() const { return m_nMergeKey; }

protected:
    CString m_strLabel;
    int m_nLabelId = 0;
    int m_nMergeKey = 0;
};

// One change, bound to the document whose score or MIDI model it changes.
class CAtomOperation : public COperation {
public:
    CAtomOperation() = default;

    virtual void AttachDocument(IScoreDocument* pDocument) = 0;
    // The same kind of change (equal non-zero merge keys) on the same target.
    virtual bool IsSameTarget(const CAtomOperation* pOther) const;
};

} // namespace qv
