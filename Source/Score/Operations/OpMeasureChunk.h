// Atoms that create, delete, move and change the chunks of a measure's
// chunk list. Each names its chunk by the path part, system, staff,
// measure, chunk id; an atom built from live objects needs no lookup at its
// first Apply, every later Apply (undo, redo) finds its targets by id.
//
// Deleting atoms keep no copy of the chunk: only what re-creation needs
// (id, tag, place, MIDI event kind). The deleting routine of a kind records
// beforehand one value atom per property a fresh chunk would lack, so that
// undo re-creates a default chunk under the old id and then restores them.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Score/Operations/ScoreValueAtom.h"

namespace qv {

class CChunk;
class CMeasure;
class CMeasureChunk;
class CMeasureSimplePosChunk;

// Merge keys of the atoms that fold repeated changes of one target.
inline constexpr int MERGE_KEY_MEASURE_CHUNK_MOVE = 1;
inline constexpr int MERGE_KEY_PITCH_POSITION = 5;

// A chunk's hidden flag.
class COpHideChunk : public CScoreAtomOperation {
public:
    COpHideChunk(CMeasureChunk* pChunk, bool bHidden);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpHideChunk() = default;
    bool m_bNewHidden = false;
    bool m_bOldHidden = false;
};

// Creates a chunk of a kind in a measure, under a given id.
class COpMeasureChunkIns : public CScoreAtomOperation {
public:
    COpMeasureChunkIns(CMeasure* pMeasure, DWORD nTag, int nPlace, DWORD nId, int nEventKind);
    COperation* CreateInverse() override;
    bool Apply() override;

    // Constructs the chunk of the tag (the kinds a measure's chunk list
    // holds by themselves) and files it in the measure at the place; false
    // for any other tag.
    static bool CreateChunk(DWORD nTag, DWORD nId, CMeasure* pMeasure, int nPlace, int nEventKind);
    DWORD GetTag() const { return m_nTag; }

private:
    friend class COpMeasureChunkDel;
    COpMeasureChunkIns() = default;
    int m_nPlace = 0;
    DWORD m_nTag = 0;
    int m_nEventKind = 0;
    // Undoing a deletion: how many chunks at the place stood before it (-1:
    // after all of them, as a new chunk goes).
    int m_nRank = -1;
};

// Takes a chunk out of its measure and destroys it.
class COpMeasureChunkDel : public CScoreAtomOperation {
public:
    explicit COpMeasureChunkDel(CMeasureChunk* pChunk);
    COperation* CreateInverse() override;
    bool Apply() override;

    static bool ApplyTo(CMeasureChunk* pChunk);
    DWORD GetTag() const { return m_nTag; }

private:
    friend class COpMeasureChunkIns;
    COpMeasureChunkDel() = default;
    int m_nPlace = 0;
    DWORD m_nTag = 0;
    int m_nEventKind = 0;
    int m_nRank = -1; // taken as the chunk goes
};

// Moves a chunk within its measure; the measure re-sorts its chunks and
// rebuilds its vertical events. Successive moves of one chunk merge.
class COpMeasureChunkMove : public CScoreValueAtom<COpMeasureChunkMove, int> {
public:
    COpMeasureChunkMove(CMeasureChunk* pChunk, int nPlace);
    COperation* CreateInverse() override;
    bool Merge(CAtomOperation* pLater) override;
    bool Store(int nPlace);

    static bool ApplyTo(CMeasureChunk* pChunk, int nPlace);

private:
    friend class CScoreValueAtom<COpMeasureChunkMove, int>;
    COpMeasureChunkMove() = default;
    // Among the chunks at its x the moved chunk goes after as many as it
    // went after the first time (-1 until then, where sorting puts it); the
    // inverse puts it back after as many as it stood after before.
    int m_nNewRank = -1;
    int m_nOldRank = -1;
};

// Moves a chunk into another measure (keeping its place value).
class COpMeasureChunkChangeMeasure : public CScoreAtomOperation {
public:
    COpMeasureChunkChangeMeasure(CMeasureChunk* pChunk, CMeasure* pDestination);
    COperation* CreateInverse() override;
    bool Apply() override;
    void ResetTarget() override;

private:
    COpMeasureChunkChangeMeasure() = default;
    CScoreTargetPath m_destination;
    bool m_bDestinationResolved = false;
    // How many chunks at its x stand before the chunk in the destination
    // (-1: all of them), and stood before it in the source as it left: the
    // inverse puts it back among them.
    int m_nDestinationRank = -1;
    int m_nSourceRank = -1;
};

// The pitch position of a freely placed symbol.
class COpMeasureChunkSimplePosPitch : public CScoreValueAtom<COpMeasureChunkSimplePosPitch, int> {
public:
    COpMeasureChunkSimplePosPitch(CMeasureChunk* pChunk, int nPitchPos);
    bool Store(int nPitchPos);

private:
    friend class CScoreValueAtom<COpMeasureChunkSimplePosPitch, int>;
    COpMeasureChunkSimplePosPitch() = default;
};

// The free text a symbol shows instead of its standard word.
class COpMeasureChunkSetUncommonName : public CScoreAtomOperation {
public:
    COpMeasureChunkSetUncommonName(CMeasureChunk* pChunk, const CString& strName);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpMeasureChunkSetUncommonName() = default;
    CString m_strNewName;
    CString m_strOldName;
};

} // namespace qv
