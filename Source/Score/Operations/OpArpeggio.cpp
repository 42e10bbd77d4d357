/*
 * Creates, destroys, alters and links arpeggios through atoms that can be inverted. A constructor
 * records the path and the old values from the live object; Apply resolves the path if needed,
 * casts the object it finds and returns false when there is none to work on. CreateInverse copies
 * the path and swaps old and new, or turns an insertion into a deletion and back. The link atom
 * carries a second path, which has to be resolved, reset and copied along with the first.
 */
#include "Score/Operations/OpArpeggio.h"

#include "Score/Arpeggio.h"
#include "Score/Measure.h"
#include "Score/VerticalEvent.h"

#include <algorithm>

namespace qv {

namespace {

// The event's path, the arpeggio's id below it.
void SetArpeggioPath(CScoreAtomOperation* pAtom, CArpeggioChunk* pArpeggio)
{
    CVerticalEventChunk* pEvent = pArpeggio->GetVerticalEvent();
    pAtom->SetPathFromChunk(pEvent != nullptr ? pEvent->GetMeasure() : nullptr, pEvent);
    pAtom->SetTarget(TARGET_CHILD, pArpeggio);
    // Depth 2 covers the event and the arpeggio below it; depth 1 stops at the event.
    pAtom->SetChunkDepth(2);
}

CArpeggioChunk* TargetArpeggio(const CScoreTargetPath& path)
{
    return dynamic_cast<CArpeggioChunk*>(path.objects[TARGET_CHILD]);
}

} // namespace

// ---------------------------------------------------------- COpArpeggioIns

COpArpeggioIns::COpArpeggioIns(CVerticalEventChunk* pEvent, DWORD nId, int nKind)
    : m_nKind(nKind)
{
    SetPathFromChunk(pEvent->GetMeasure(), pEvent);
    // Only the id is filled in, as the arpeggio does not exist until Apply creates it under this
    // id.
    m_target.ids[TARGET_CHILD] = nId;
}

COperation* COpArpeggioIns::CreateInverse()
{
    auto* pInverse = new COpArpeggioDel();
    CopyTargetTo(pInverse);
    pInverse->SetChunkDepth(2);
    pInverse->m_nKind = m_nKind;
    return pInverse;
}

bool COpArpeggioIns::Apply()
{
    if (!EnsureResolved())
        return false;
    auto* pEvent = dynamic_cast<CVerticalEventChunk*>(m_target.objects[TARGET_CHUNK]);
    if (pEvent == nullptr || pEvent->GetArpeggio() != nullptr)
        return false;
    auto* pArpeggio = new CArpeggioChunk(m_target.ids[TARGET_CHILD], m_nKind);
    pArpeggio->SetVerticalEvent(pEvent);
    return true;
}

// ---------------------------------------------------------- COpArpeggioDel

COpArpeggioDel::COpArpeggioDel(CArpeggioChunk* pArpeggio)
    : m_nKind(pArpeggio->GetKind())
{
    SetArpeggioPath(this, pArpeggio);
}

COperation* COpArpeggioDel::CreateInverse()
{
    auto* pInverse = new COpArpeggioIns();
    CopyTargetTo(pInverse);
    // The arpeggio is gone when the insertion runs, so the path may be resolved only down to the
    // event; depth 2 would look for a missing child.
    pInverse->SetChunkDepth(1);
    pInverse->m_nKind = m_nKind;
    return pInverse;
}

bool COpArpeggioDel::Apply()
{
    if (!EnsureResolved())
        return false;
    CArpeggioChunk* pArpeggio = TargetArpeggio(m_target);
    if (pArpeggio == nullptr)
        return false;
    pArpeggio->DetachAndDestroy(true);
    return true;
}

// ------------------------------------------------ COpArpeggioChangePitches

COpArpeggioChangePitches::COpArpeggioChangePitches(CArpeggioChunk* pArpeggio, int nTop, int nBottom)
    : m_nNewTop(nTop)
    , m_nNewBottom(nBottom)
    , m_nOldTop(pArpeggio->GetTopPosition())
    , m_nOldBottom(pArpeggio->GetBottomPosition())
{
    SetArpeggioPath(this, pArpeggio);
}

COperation* COpArpeggioChangePitches::CreateInverse()
{
    auto* pInverse = new COpArpeggioChangePitches();
    CopyTargetTo(pInverse);
    // Going from 2 and 10 to 0 and 12 is inverted as 0 and 12 back to 2 and 10, so inverting twice
    // gives the first change again.
    pInverse->m_nNewTop = m_nOldTop;
    pInverse->m_nNewBottom = m_nOldBottom;
    pInverse->m_nOldTop = m_nNewTop;
    pInverse->m_nOldBottom = m_nNewBottom;
    return pInverse;
}

bool COpArpeggioChangePitches::Apply()
{
    if (!EnsureResolved())
        return false;
    CArpeggioChunk* pArpeggio = TargetArpeggio(m_target);
    if (pArpeggio == nullptr)
        return false;
    pArpeggio->SetPitchRange(m_nNewTop, m_nNewBottom);
    return true;
}

// ----------------------------------------------------- COpArpeggioProperty

COpArpeggioProperty::COpArpeggioProperty(CArpeggioChunk* pArpeggio, int nSpread)
    : m_nNewSpread(nSpread)
    , m_nOldSpread(pArpeggio->GetPlaybackSpread())
{
    // The old spread was read in the initializer list, so the atom has to be built before the
    // spread is changed.
    SetArpeggioPath(this, pArpeggio);
}

COperation* COpArpeggioProperty::CreateInverse()
{
    auto* pInverse = new COpArpeggioProperty();
    CopyTargetTo(pInverse);
    pInverse->m_nNewSpread = m_nOldSpread;
    pInverse->m_nOldSpread = m_nNewSpread;
    return pInverse;
}

bool COpArpeggioProperty::Apply()
{
    if (!EnsureResolved())
        return false;
    CArpeggioChunk* pArpeggio = TargetArpeggio(m_target);
    if (pArpeggio == nullptr)
        return false;
    pArpeggio->SetPlayback(m_nNewSpread);
    return true;
}

// ------------------------------------------------------ COpArpeggioConnect

COpArpeggioConnect::COpArpeggioConnect(CArpeggioChunk* pUpper, CArpeggioChunk* pLower, bool bConnect)
    : m_bConnect(bConnect)
{
    SetArpeggioPath(this, pUpper);
    // The lower arpeggio's path, kept beside the main one.
    COpArpeggioConnect lower;
    // SetArpeggioPath writes into an atom's main target, so a temporary atom builds the second
    // path, which is then copied out.
    SetArpeggioPath(&lower, pLower);
    m_lower = lower.m_target;
}

void COpArpeggioConnect::ResetTarget()
{
    CScoreAtomOperation::ResetTarget();
    // The base class does not know the second path; pointers left here could outlive their
    // arpeggio.
    std::fill(std::begin(m_lower.objects), std::end(m_lower.objects), nullptr);
}

COperation* COpArpeggioConnect::CreateInverse()
{
    auto* pInverse = new COpArpeggioConnect();
    CopyTargetTo(pInverse);
    std::copy(std::begin(m_lower.ids), std::end(m_lower.ids), std::begin(pInverse->m_lower.ids));
    pInverse->m_bConnect = !m_bConnect;
    return pInverse;
}

bool COpArpeggioConnect::Apply()
{
    // Both arpeggios are found again by their paths (both at depth 2),
    // unless the objects captured at construction may still be used.
    if (!m_bResolved)
        m_bResolved = ResolveTarget(m_pScore, &m_target) && ResolveTarget(m_pScore, &m_lower);
    // One flag stands for both paths, so one missing arpeggio is enough to refuse.
    if (!m_bResolved)
        return false;
    CArpeggioChunk* pUpper = TargetArpeggio(m_target);
    CArpeggioChunk* pLower = TargetArpeggio(m_lower);
    if (pUpper == nullptr || pLower == nullptr)
        return false;
    // A disconnect goes through only while the two are linked directly, so a link to another
    // arpeggio is not cut.
    if (m_bConnect)
        pUpper->ConnectNext(pLower, true);
    else if (pUpper->GetLower() == pLower)
        pUpper->ConnectNext(nullptr, true);
    else
        return false;
    return true;
}

} // namespace qv
