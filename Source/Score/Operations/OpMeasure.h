// Atoms of measures: whole measures created and deleted, and their
// parameters. A measure is created under a given id in the cell of a staff
// and a system; deleting keeps no copy: the deleting routine records the
// removal of the measure's contents first, so that undo re-creates an
// empty measure under its old id and the inverses of the earlier atoms put
// the contents back.
#pragma once

#include "Score/Operations/ScoreAtomOperation.h"

namespace qv {

class CMeasure;
class CStaff;
class CSystem;

class COpMeasureCreate : public CScoreAtomOperation {
public:
    COpMeasureCreate(CStaff* pStaff, CSystem* pSystem, DWORD nMeasureId);
    COperation* CreateInverse() override;
    bool Apply() override;

    static bool ApplyTo(CStaff* pStaff, CSystem* pSystem, DWORD nMeasureId);

private:
    friend class COpMeasureDel;
    COpMeasureCreate() = default;
    DWORD m_nMeasureId = 0;
};

class COpMeasureDel : public CScoreAtomOperation {
public:
    explicit COpMeasureDel(CMeasure* pMeasure);
    COperation* CreateInverse() override;
    bool Apply() override;

    // The measure leaves its system and its staff and is destroyed.
    static bool ApplyTo(CMeasure* pMeasure);

private:
    friend class COpMeasureCreate;
    COpMeasureDel() = default;
};

// Whether the measure is hidden (the measure stores the opposite, a
// visible flag).
class COpHideMeasure : public CScoreAtomOperation {
public:
    COpHideMeasure(CMeasure* pMeasure, bool bHidden);
    COperation* CreateInverse() override;
    bool Apply() override;

    static bool ApplyTo(CMeasure* pMeasure, bool bHidden);

private:
    COpHideMeasure() = default;
    bool m_bOldHidden = false;
    bool m_bNewHidden = false;
};

// One of the measure's parameters 0..6 (spaces, staff space, lyrics
// position, lines).
class COpMeasureParam : public CScoreAtomOperation {
public:
    COpMeasureParam(CMeasure* pMeasure, int nParam, int nValue);
    COperation* CreateInverse() override;
    bool Apply() override;

    static bool ApplyTo(CMeasure* pMeasure, int nParam, int nValue);

private:
    COpMeasureParam() = default;
    int m_nNewValue = 0;
    int m_nOldValue = 0;
    int m_nParam = 0;
};

} // namespace qv
