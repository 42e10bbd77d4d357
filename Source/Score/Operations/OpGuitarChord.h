// Atoms of guitar chords: creating one in a measure, changing its record and
// appearance, and deleting it. Deleting keeps only the id and the place; the
// deleting routine records record, appearance and height beforehand.
#pragma once

#include "Score/GuitarChunkData.h"
#include "Score/Operations/ScoreAtomOperation.h"

namespace qv {

class CGuitarChordChunk;
class CMeasure;

// Creates a guitar chord with the id at x in the measure.
class COpGuitarChordChunkIns : public CScoreAtomOperation {
public:
    COpGuitarChordChunkIns(CMeasure* pMeasure, DWORD nId, int x);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    friend class COpGuitarChordChunkDel;
    COpGuitarChordChunkIns() = default;
    int m_nX = 0;
    // Undoing a deletion: how many chunks at x stood before it (-1: after
    // all of them, as a new chord goes).
    int m_nRank = -1;
};

// The chord's record and appearance override.
class COpGuitarChordChunkChange : public CScoreAtomOperation {
public:
    COpGuitarChordChunkChange(CGuitarChordChunk* pChord, const CGuitarChunkData& data, int nAppearance);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpGuitarChordChunkChange() = default;
    CGuitarChunkData m_newData;
    CGuitarChunkData m_oldData;
    int m_nNewAppearance = 0;
    int m_nOldAppearance = 0;
};

// Takes the chord out of its measure and destroys it; the inverse creates it
// again with the same id and x.
class COpGuitarChordChunkDel : public CScoreAtomOperation {
public:
    explicit COpGuitarChordChunkDel(CGuitarChordChunk* pChord);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    friend class COpGuitarChordChunkIns;
    COpGuitarChordChunkDel() = default;
    int m_nX = 0;
    int m_nRank = -1; // taken as the chord goes
};

} // namespace qv
