// Atoms of measures.
#pragma once

#include "Score/Operations/ScoreAtomOperation.h"

namespace qv {

class CMeasure;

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
