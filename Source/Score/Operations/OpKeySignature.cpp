/*
 * Changes the key signatures that measures own and keeps the staff's chain of them up to date.
 * Every atom resolves its path, hands the work to an ApplyTo that takes plain objects, or writes
 * the hidden flag directly, and reports failure when the target is not there. The chain is renewed
 * as the last step, after the key has its final values or has gone. Hiding leaves the chain alone.
 */
#include "Score/Operations/OpKeySignature.h"

#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/Staff.h"

namespace qv {

namespace {

CKeySignatureChunk* TargetKey(const CScoreTargetPath& path)
{
    return dynamic_cast<CKeySignatureChunk*>(path.objects[TARGET_CHUNK]);
}

// Has the staff chain its keys anew; a null staff, as from a measure or key without an owner, is
// simply skipped.
void RelinkKeysOf(CStaff* pStaff)
{
    if (pStaff != nullptr)
        pStaff->RelinkKeySignatures();
}

// A key signature's atoms name it through the measure that owns it.
void SetKeyPath(CScoreAtomOperation* pAtom, CKeySignatureChunk* pKey)
{
    pAtom->SetPathFromChunk(pKey->GetOwner(), pKey);
}

} // namespace

// ----------------------------------------------------- COpKeySignatureIns

COpKeySignatureIns::COpKeySignatureIns(CMeasure* pMeasure, DWORD nId)
{
    SetPathFromMeasure(pMeasure, &m_target);
    // The id is reserved for a key that does not exist yet, hence depth 0: resolving stops at the
    // measure.
    m_target.ids[TARGET_CHUNK] = nId;
    m_nChunkDepth = 0;
}

COperation* COpKeySignatureIns::CreateInverse()
{
    auto* pInverse = new COpKeySignatureDel();
    CopyTargetTo(pInverse);
    // Deleting needs the key object, so the inverse resolves one level further than the insertion.
    pInverse->SetChunkDepth(1);
    return pInverse;
}

bool COpKeySignatureIns::Apply()
{
    if (!EnsureResolved())
        return false;
    auto* pMeasure = dynamic_cast<CMeasure*>(m_target.objects[TARGET_MEASURE]);
    return pMeasure != nullptr && ApplyTo(pMeasure, m_target.ids[TARGET_CHUNK]);
}

bool COpKeySignatureIns::ApplyTo(CMeasure* pMeasure, DWORD nId)
{
    // A measure owns one key signature at most.
    if (pMeasure->OwnsKeySignature())
        return false;
    auto* pKey = new CKeySignatureChunk(nId);
    pKey->AttachToMeasure(pMeasure);
    // Linking follows attaching, because the staff is reached through the measure and the new key
    // has to be in place. A measure without a staff still gets its key.
    if (CStaff* pStaff = pMeasure->GetStaff())
        pStaff->RelinkKeySignaturesAfterAdding(pKey);
    return true;
}

// ----------------------------------------------------- COpKeySignatureDel

COpKeySignatureDel::COpKeySignatureDel(CKeySignatureChunk* pKey)
{
    SetKeyPath(this, pKey);
}

COperation* COpKeySignatureDel::CreateInverse()
{
    auto* pInverse = new COpKeySignatureIns();
    CopyTargetTo(pInverse);
    pInverse->SetChunkDepth(0);
    return pInverse;
}

bool COpKeySignatureDel::Apply()
{
    if (!EnsureResolved())
        return false;
    CKeySignatureChunk* pKey = TargetKey(m_target);
    return pKey != nullptr && ApplyTo(pKey);
}

bool COpKeySignatureDel::ApplyTo(CKeySignatureChunk* pKey)
{
    // Owner and staff are fetched first, since the key cannot be asked once it is deleted. The
    // chain is renewed after the deletion so that it no longer contains the key.
    CMeasure* pOwner = pKey->GetOwner();
    CStaff* pStaff = pOwner != nullptr ? pOwner->GetStaff() : nullptr;
    delete pKey;
    RelinkKeysOf(pStaff);
    return true;
}

// ----------------------------------------------------- COpKeySignatureChg

COpKeySignatureChg::COpKeySignatureChg(CKeySignatureChunk* pKey, int nCount, int nKind, bool bShowCourtesy,
                                       int nMode)
    : m_nNewCount(nCount)
    , m_nNewKind(nKind)
    , m_nOldCount(pKey->GetAccidentalCount())
    , m_nOldKind(BYTE(pKey->GetAccidentalKind()))
    , m_bNewCourtesy(bShowCourtesy ? 1 : 0)
    , m_bOldCourtesy(pKey->GetShowCourtesy() ? 1 : 0)
    , m_nOldMode(pKey->GetMode())
{
    // Compared while the key still has its old values. Going from 2 to 3 accidentals with nMode -1
    // gives MODE_UNNAMED; keeping 2 of the same kind and changing just the courtesy flag keeps the
    // mode; an nMode of 0 or more is taken as given.
    const bool bSameKey = nCount == pKey->GetAccidentalCount() && nKind == pKey->GetAccidentalKind();
    m_nNewMode = nMode >= 0 ? nMode : bSameKey ? pKey->GetMode() : int(CKeySignatureChunk::MODE_UNNAMED);
    SetKeyPath(this, pKey);
}

COperation* COpKeySignatureChg::CreateInverse()
{
    auto* pInverse = new COpKeySignatureChg();
    CopyTargetTo(pInverse);
    pInverse->m_nNewCount = m_nOldCount;
    pInverse->m_nNewKind = m_nOldKind;
    pInverse->m_bNewCourtesy = m_bOldCourtesy;
    pInverse->m_nOldCount = m_nNewCount;
    // The old kind is held in a byte, so a kind has to lie within 0 to 255 to survive the
    // exchange.
    pInverse->m_nOldKind = BYTE(m_nNewKind);
    pInverse->m_bOldCourtesy = m_bNewCourtesy;
    // The modes are copied as already decided, past the constructor's rule. So undoing a change
    // from 2 to 3 accidentals restores the mode the key had and does not leave it unnamed.
    pInverse->m_nNewMode = m_nOldMode;
    pInverse->m_nOldMode = m_nNewMode;
    return pInverse;
}

bool COpKeySignatureChg::Apply()
{
    if (!EnsureResolved())
        return false;
    CKeySignatureChunk* pKey = TargetKey(m_target);
    return pKey != nullptr && ApplyTo(pKey, m_nNewCount, m_nNewKind, m_bNewCourtesy != 0, m_nNewMode);
}

bool COpKeySignatureChg::ApplyTo(CKeySignatureChunk* pKey, int nCount, int nKind, bool bShowCourtesy, int nMode)
{
    // When Set refuses the values, mode and chain are left alone and the atom fails.
    if (!pKey->Set(nCount, nKind, bShowCourtesy))
        return false;
    pKey->SetMode(nMode);
    CMeasure* pOwner = pKey->GetOwner();
    RelinkKeysOf(pOwner != nullptr ? pOwner->GetStaff() : nullptr);
    return true;
}

// ---------------------------------------------------- COpHideKeySignature

COpHideKeySignature::COpHideKeySignature(CKeySignatureChunk* pKey, bool bHidden)
    : m_bNewHidden(bHidden)
    , m_bOldHidden(pKey->IsHidden())
{
    SetKeyPath(this, pKey);
}

COperation* COpHideKeySignature::CreateInverse()
{
    auto* pInverse = new COpHideKeySignature();
    CopyTargetTo(pInverse);
    pInverse->m_bNewHidden = m_bOldHidden;
    pInverse->m_bOldHidden = m_bNewHidden;
    return pInverse;
}

bool COpHideKeySignature::Apply()
{
    if (!EnsureResolved())
        return false;
    CKeySignatureChunk* pKey = TargetKey(m_target);
    if (pKey == nullptr)
        return false;
    pKey->SetHidden(m_bNewHidden);
    return true;
}

} // namespace qv
