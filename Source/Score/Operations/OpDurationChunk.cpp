/*
 * Changes the voice, parameters, hidden flag and permanent voice of a duration chunk, or moves it
 * to another event, through atoms that can be inverted. The path names the vertical event with the
 * chunk below it. The atoms that change a value swap old and new for their inverse. The move keeps
 * a second path for the event it goes to, and its inverse exchanges the two events; that inverse
 * has to be made after Apply, which is where the old layer is read.
 */
#include "Score/Operations/OpDurationChunk.h"

#include "Score/DurationChunk.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <iterator>

namespace qv {

namespace {

CDurationChunk* TargetDurationChunk(const CScoreTargetPath& path)
{
    return dynamic_cast<CDurationChunk*>(path.objects[TARGET_CHILD]);
}

} // namespace

void SetDurationChunkPath(CScoreAtomOperation* pAtom, CDurationChunk* pChunk)
{
    CVerticalEventChunk* pEvent = pChunk != nullptr ? pChunk->GetVerticalEvent() : nullptr;
    pAtom->SetPathFromChunk(pEvent != nullptr ? pEvent->GetMeasure() : nullptr, pEvent);
    pAtom->SetTarget(TARGET_CHILD, pChunk);
    pAtom->SetChunkDepth(2);
}

COpDurationChunkVoice::COpDurationChunkVoice(CDurationChunk* pChunk, int nVoice)
    : m_nNewVoice(nVoice)
    , m_nOldVoice(pChunk->GetVoice())
{
    SetDurationChunkPath(this, pChunk);
}

COperation* COpDurationChunkVoice::CreateInverse()
{
    auto* pInverse = new COpDurationChunkVoice();
    CopyTargetTo(pInverse);
    pInverse->m_nNewVoice = m_nOldVoice;
    pInverse->m_nOldVoice = m_nNewVoice;
    return pInverse;
}

bool COpDurationChunkVoice::Apply()
{
    if (!EnsureResolved())
        return false;
    CDurationChunk* pChunk = TargetDurationChunk(m_target);
    return pChunk != nullptr && ApplyTo(pChunk, m_nNewVoice);
}

bool COpDurationChunkVoice::ApplyTo(CDurationChunk* pChunk, int nVoice)
{
    CVerticalEventChunk* pEvent = pChunk->GetVerticalEvent();
    // The voice to leave is read from the chunk as it stands now, not from the recorded old voice.
    return pEvent != nullptr && pEvent->MoveVoice(pChunk, nVoice, pChunk->GetVoice());
}

COpStemParamChg::COpStemParamChg(CDurationChunk* pChunk, int nIndex, int nValue)
    : m_nIndex(nIndex)
    , m_nNewValue(nValue)
    , m_nOldValue(pChunk->GetParam(nIndex))
{
    SetDurationChunkPath(this, pChunk);
}

COperation* COpStemParamChg::CreateInverse()
{
    auto* pInverse = new COpStemParamChg();
    CopyTargetTo(pInverse);
    // The index is copied unchanged: parameter 3 going from 0 to 5 is inverted as parameter 3
    // going from 5 to 0.
    pInverse->m_nIndex = m_nIndex;
    pInverse->m_nNewValue = m_nOldValue;
    pInverse->m_nOldValue = m_nNewValue;
    return pInverse;
}

bool COpStemParamChg::Apply()
{
    if (!EnsureResolved())
        return false;
    CDurationChunk* pChunk = TargetDurationChunk(m_target);
    if (pChunk == nullptr)
        return false;
    pChunk->SetParam(m_nIndex, m_nNewValue);
    return true;
}

COpHideDurationChunk::COpHideDurationChunk(CDurationChunk* pChunk, bool bHidden)
    : m_bNewHidden(bHidden)
    , m_bOldHidden(pChunk->IsHidden())
{
    SetDurationChunkPath(this, pChunk);
}

COperation* COpHideDurationChunk::CreateInverse()
{
    auto* pInverse = new COpHideDurationChunk();
    CopyTargetTo(pInverse);
    pInverse->m_bNewHidden = m_bOldHidden;
    pInverse->m_bOldHidden = m_bNewHidden;
    return pInverse;
}

bool COpHideDurationChunk::Apply()
{
    if (!EnsureResolved())
        return false;
    CDurationChunk* pChunk = TargetDurationChunk(m_target);
    if (pChunk == nullptr)
        return false;
    pChunk->SetHidden(m_bNewHidden);
    return true;
}

COpDurationChunkPermanentVoice::COpDurationChunkPermanentVoice(CDurationChunk* pChunk, int nVoice)
    : m_nNewVoice(nVoice)
    , m_nOldVoice(pChunk->GetPermanentVoice())
{
    SetDurationChunkPath(this, pChunk);
}

COperation* COpDurationChunkPermanentVoice::CreateInverse()
{
    auto* pInverse = new COpDurationChunkPermanentVoice();
    CopyTargetTo(pInverse);
    pInverse->m_nNewVoice = m_nOldVoice;
    pInverse->m_nOldVoice = m_nNewVoice;
    return pInverse;
}

bool COpDurationChunkPermanentVoice::Apply()
{
    if (!EnsureResolved())
        return false;
    CDurationChunk* pChunk = TargetDurationChunk(m_target);
    if (pChunk == nullptr)
        return false;
    pChunk->SetPermanentVoice(m_nNewVoice);
    return true;
}

COpDurationChunkChangeVe::COpDurationChunkChangeVe(CDurationChunk* pChunk, CVerticalEventChunk* pTarget, int nSlot)
    : m_nNewSlot(nSlot)
    , m_nOldSlot(pChunk->GetVoice())
{
    SetDurationChunkPath(this, pChunk);
    SetPathFromMeasure(pTarget->GetMeasure(), &m_destination);
    m_destination.ids[TARGET_CHUNK] = pTarget->GetId();
    // The event is at hand, so its pointer is stored beside the id and the path counts as resolved
    // until ResetTarget.
    m_destination.objects[TARGET_CHUNK] = pTarget;
    m_bDestinationResolved = true;
}

COperation* COpDurationChunkChangeVe::CreateInverse()
{
    // The chunk now stands in the target event: the inverse moves it from
    // there back to the event it came from, into its old slot.
    auto* pInverse = new COpDurationChunkChangeVe();
    CopyTargetTo(pInverse);
    // Entries below TARGET_CHILD are exchanged, while the chunk's own id stays. If chunk 7 goes
    // from event 40 to event 52, the inverse looks for chunk 7 under 52 and sends it to 40.
    std::copy(std::begin(m_destination.ids), std::begin(m_destination.ids) + TARGET_CHILD,
              std::begin(pInverse->m_target.ids));
    std::copy(std::begin(m_target.ids), std::begin(m_target.ids) + TARGET_CHILD,
              std::begin(pInverse->m_destination.ids));
    pInverse->m_nNewSlot = m_nOldSlot;
    pInverse->m_nOldSlot = m_nNewSlot;
    pInverse->m_nLayerToSet = m_nLayerBefore;
    return pInverse;
}

void COpDurationChunkChangeVe::ResetTarget()
{
    CScoreAtomOperation::ResetTarget();
    // Without this the second path would keep using an event pointer that may no longer be valid.
    m_bDestinationResolved = false;
}

bool COpDurationChunkChangeVe::Apply()
{
    if (!EnsureResolved())
        return false;
    if (!EnsurePathResolved(&m_destination, 1, &m_bDestinationResolved))
        return false;
    CDurationChunk* pChunk = TargetDurationChunk(m_target);
    auto* pTarget = dynamic_cast<CVerticalEventChunk*>(m_destination.objects[TARGET_CHUNK]);
    // Tested before the chunk is detached, so a refusal leaves it where it was.
    if (pChunk == nullptr || pTarget == nullptr || !pTarget->IsVoiceFree(m_nNewSlot))
        return false;
    m_nLayerBefore = pChunk->GetLayer();
    // The chunk is used after this, so detaching must not destroy it.
    pChunk->Detach(false);
    // Set before the chunk joins the target event, so that it arrives with the slot just found
    // free.
    pChunk->SetVoice(m_nNewSlot);
    // A negative layer means no change; the inverse brings the layer noted before the move.
    if (m_nLayerToSet >= 0)
        pChunk->SetParam(CDurationChunk::PARAM_LAYER, m_nLayerToSet);
    return pChunk->SetVerticalEvent(pTarget);
}

} // namespace qv
