// Atoms of key signatures: insertion and deletion under a given id, the
// key's values and its visibility. Insertion, deletion and change make the
// staff chain its key signatures again.
#pragma once

#include "Score/Operations/ScoreAtomOperation.h"

namespace qv {

class CKeySignatureChunk;
class CMeasure;

// A key signature without accidentals with the id, owned by the measure.
class COpKeySignatureIns : public CScoreAtomOperation {
public:
    COpKeySignatureIns(CMeasure* pMeasure, DWORD nId);
    COperation* CreateInverse() override;
    bool Apply() override;

    static bool ApplyTo(CMeasure* pMeasure, DWORD nId);

private:
    friend class COpKeySignatureDel;
    COpKeySignatureIns() = default;
};

class COpKeySignatureDel : public CScoreAtomOperation {
public:
    explicit COpKeySignatureDel(CKeySignatureChunk* pKey);
    COperation* CreateInverse() override;
    bool Apply() override;

    static bool ApplyTo(CKeySignatureChunk* pKey);

private:
    friend class COpKeySignatureIns;
    COpKeySignatureDel() = default;
};

// Count, kind, courtesy flag and mode. Without a mode (-1) the key keeps
// its mode when count and kind stay, and names none when they change.
class COpKeySignatureChg : public CScoreAtomOperation {
public:
    COpKeySignatureChg(CKeySignatureChunk* pKey, int nCount, int nKind, bool bShowCourtesy, int nMode = -1);
    COperation* CreateInverse() override;
    bool Apply() override;

    static bool ApplyTo(CKeySignatureChunk* pKey, int nCount, int nKind, bool bShowCourtesy, int nMode);

private:
    COpKeySignatureChg() = default;
    int m_nNewCount = 0;
    int m_nNewKind = 0;
    int m_nOldCount = 0;
    BYTE m_nOldKind = 0;
    BYTE m_bNewCourtesy = 0;
    BYTE m_bOldCourtesy = 0;
    int m_nNewMode = 0;
    int m_nOldMode = 0;
};

class COpHideKeySignature : public CScoreAtomOperation {
public:
    COpHideKeySignature(CKeySignatureChunk* pKey, bool bHidden);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpHideKeySignature() = default;
    bool m_bNewHidden = false;
    bool m_bOldHidden = false;
};

} // namespace qv
