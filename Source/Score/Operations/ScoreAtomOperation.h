// CScoreAtomOperation: an atom that changes the score tree. It names its
// target by a path of object ids (part, system, staff, measure, chunk, child
// chunk, grandchild chunk), never by a pointer that outlives its creation, so
// that undo and redo find the target again after other steps deleted and
// re-created it under the same id.
#pragma once

#include "Score/Operations/Operation.h"

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace qv {

class CMeasure;
class CPart;
class CScore;
class CScoreObject;
class CStaff;
class CSystem;

// The levels of a target path.
enum ScoreTargetLevel {
    TARGET_PART = 0,
    TARGET_SYSTEM = 1,
    TARGET_STAFF = 2,
    TARGET_MEASURE = 3,
    TARGET_CHUNK = 4,
    TARGET_CHILD = 5,
    TARGET_GRANDCHILD = 6,
    TARGET_LEVELS = 7
};

// Object ids by level (0 = the level is not used) and the objects found for
// them, which are only borrowed.
struct CScoreTargetPath {
    DWORD ids[TARGET_LEVELS] = {};
    CScoreObject* objects[TARGET_LEVELS] = {};
};

class CScoreAtomOperation : public CAtomOperation {
public:
    CScoreAtomOperation() = default;

    void ResetTarget() override;
    // Works on the document's score (none without a document).
    void AttachDocument(IScoreDocument* pDocument) override;
    // Same non-zero merge key, another score atom, and the same seven ids.
    bool IsSameTarget(const CAtomOperation* pOther) const override;

    CScore* GetScore() const { return m_pScore; }
    // The transaction's score override replaces the document's score.
    void SetScore(CScore* pScore) { m_pScore = pScore; }
    const CScoreTargetPath& GetTarget() const { return m_target; }
    bool IsResolved() const { return m_bResolved; }
    int GetChunkDepth() const { return m_nChunkDepth; }
    void SetChunkDepth(int nDepth) { m_nChunkDepth = nDepth; }

    // Sets one level of the main path from the object (id 0 for null).
    void SetTarget(int nLevel, CScoreObject* pObject);
    // Fills the part level of the path; on the main path the atom is then
    // resolved. Staves, systems and measures fill their levels likewise.
    void SetPathFromPart(CPart* pPart, CScoreTargetPath* pPath);
    // The measure, its staff, the staff's part and the measure's system.
    void SetPathFromMeasure(CMeasure* pMeasure, CScoreTargetPath* pPath);
    // The staff and its part.
    void SetPathFromStaff(CStaff* pStaff, CScoreTargetPath* pPath);
    // The system, and its part when bWithPart.
    void SetPathFromSystem(CSystem* pSystem, CScoreTargetPath* pPath, bool bWithPart);
    // The main path of a chunk of the measure: the measure's path, the
    // chunk at level 4, chunk depth 1.
    void SetPathFromChunk(CMeasure* pMeasure, CScoreObject* pChunk);
    // Finds the objects of the path's ids in the score, down to the chunk
    // depth; false when a level that is used cannot be found (or there is no
    // score).
    bool ResolveTarget(CScore* pScore, CScoreTargetPath* pPath) const;
    // Finds a second path of the atom (where it moves something to) in its
    // score, down to that path's own chunk depth; the atom's stays.
    bool ResolvePath(CScoreTargetPath* pPath, int nChunkDepth);
    // The same once: *pbResolved keeps the answer until the atom's
    // ResetTarget clears it.
    bool EnsurePathResolved(CScoreTargetPath* pPath, int nChunkDepth, bool* pbResolved);

protected:
    // Gives an inverse (or any atom built from this one) the same target
    // ids, chunk depth and score; its objects are looked up again.
    void CopyTargetTo(CScoreAtomOperation* pOther) const;
    // The common start of Apply: resolves the main path unless the captured
    // objects may still be used.
    bool EnsureResolved();

    CScoreTargetPath m_target;
    bool m_bResolved = false;
    CScore* m_pScore = nullptr;
    int m_nChunkDepth = 0;
};

} // namespace qv
