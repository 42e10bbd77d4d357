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

// The sign that repeats the previous measure.
class COpMeasureMakeRepeatLast : public CScoreAtomOperation {
public:
    COpMeasureMakeRepeatLast(CMeasure* pMeasure, bool bRepeat);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpMeasureMakeRepeatLast() = default;
    bool m_bNew = false;
    bool m_bOld = false;
};

// The measure's place on its scanned page: the rectangle and the page
// index (-1: none).
struct MeasureRecogRecord {
    int rect[4] = {}; // left, top, right, bottom
    int page = -1;
};

class COpMeasureRecogRect : public CScoreAtomOperation {
public:
    COpMeasureRecogRect(CMeasure* pMeasure, const MeasureRecogRecord& record);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpMeasureRecogRect() = default;
    MeasureRecogRecord m_old;
    MeasureRecogRecord m_new;
};

} // namespace qv
