// Atoms of time signatures: insertion and deletion under a given id, the
// meter and its visibility. A time signature is named by the part and the
// system that owns it, and its own id.
#pragma once

#include "Score/Operations/ScoreAtomOperation.h"

namespace qv {

class CTimeSignatureChunk;

// A common-time signature with the id, owned by the system; it takes over
// the following systems that had the time signature in force there.
class COpTimeSignatureIns : public CScoreAtomOperation {
public:
    COpTimeSignatureIns(CSystem* pSystem, DWORD nId);
    COperation* CreateInverse() override;
    bool Apply() override;

    // False when the system owns a time signature already.
    static bool ApplyTo(CSystem* pSystem, DWORD nId);

private:
    friend class COpTimeSignatureDel;
    COpTimeSignatureIns() = default;
};

// Hands the time signature's systems to the one in force before it (none
// at the start of the part) and destroys it.
class COpTimeSignatureDel : public CScoreAtomOperation {
public:
    explicit COpTimeSignatureDel(CTimeSignatureChunk* pTime);
    COperation* CreateInverse() override;
    bool Apply() override;

    static bool ApplyTo(CTimeSignatureChunk* pTime);

private:
    friend class COpTimeSignatureIns;
    COpTimeSignatureDel() = default;
};

// Numerator, denominator (as stored: 0 for the symbol forms) and courtesy flag.
class COpTimeSignatureChg : public CScoreAtomOperation {
public:
    COpTimeSignatureChg(CTimeSignatureChunk* pTime, int nNumerator, int nDenominator, bool bShowCourtesy);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpTimeSignatureChg() = default;
    int m_nNewNumerator = 4;
    int m_nNewDenominator = 0;
    int m_nOldNumerator = 4;
    int m_nOldDenominator = 0;
    bool m_bNewCourtesy = true;
    bool m_bOldCourtesy = true;
};

class COpHideTimeSignature : public CScoreAtomOperation {
public:
    COpHideTimeSignature(CTimeSignatureChunk* pTime, bool bHidden);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpHideTimeSignature() = default;
    bool m_bNewHidden = false;
    bool m_bOldHidden = false;
};

} // namespace qv
