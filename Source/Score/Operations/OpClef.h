// Atoms of clefs: insertion and deletion under a given id, the clef type
// and the tuning of a tablature string. Each makes the staff work out the
// clefs in force again (the tuning does not change them).
#pragma once

#include "Score/Operations/ScoreAtomOperation.h"

namespace qv {

class CClefChunk;
class CMeasure;

// A treble clef with the id at the place of the measure.
class COpClefIns : public CScoreAtomOperation {
public:
    COpClefIns(CMeasure* pMeasure, int nPlace, DWORD nId);
    COperation* CreateInverse() override;
    bool Apply() override;

    static bool ApplyTo(CMeasure* pMeasure, int nPlace, DWORD nId);

private:
    friend class COpClefDel;
    COpClefIns() = default;
    int m_nPlace = 0;
    // Undoing a deletion: how many chunks at the place stood before it (-1:
    // after all of them, as a new clef goes).
    int m_nRank = -1;
};

class COpClefDel : public CScoreAtomOperation {
public:
    explicit COpClefDel(CClefChunk* pClef);
    COperation* CreateInverse() override;
    bool Apply() override;

    static bool ApplyTo(CClefChunk* pClef);

private:
    friend class COpClefIns;
    COpClefDel() = default;
    int m_nPlace = 0;
    int m_nRank = -1; // taken as the clef goes
};

class COpClefChg : public CScoreAtomOperation {
public:
    COpClefChg(CClefChunk* pClef, int nType);
    COperation* CreateInverse() override;
    bool Apply() override;

    static bool ApplyTo(CClefChunk* pClef, int nType);

private:
    COpClefChg() = default;
    int m_nOldType = 1;
    int m_nNewType = 1;
};

class COpClefTabStringPitch : public CScoreAtomOperation {
public:
    COpClefTabStringPitch(CClefChunk* pClef, int nString, int nPitch);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpClefTabStringPitch() = default;
    int m_nString = 0;
    int m_nNewPitch = 0;
    int m_nOldPitch = 0;
};

} // namespace qv
