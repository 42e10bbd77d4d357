/*
 * Implements the pedal marks of a measure, both as drawn symbols and as the source of playback
 * events. A mark's subtype makes it a press or a release, and the event count, voices and values
 * all follow from that role. Each mark also keeps a list of visitor copies, which is refreshed
 * whenever the mark changes measure or position or has been loaded. A copy asked to change its
 * time passes the request back to its owner.
 */
#include "Score/PedalMark.h"

#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/LongPedal.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DrawContext.h"

namespace qv {

namespace {

// Two roles cover every subtype: whatever IsPedalDown() rejects plays as a release.
PedalRole RoleOfMark(const CPedalBaseChunk* pMark)
{
    return pMark->IsPedalDown() ? PedalRole::Press : PedalRole::Release;
}

CMeasureChunk* NewMarkVisitor(DWORD nId, CMeasureChunk* pOwner)
{
    // The cast is unchecked, so this factory may only be handed a CPedalChunk, as UpdateVisitors()
    // does.
    return new CVisitingPedalChunk(nId, static_cast<CPedalChunk*>(pOwner));
}

} // namespace

// ========================================================== CPedalBaseChunk

CPedalBaseChunk::CPedalBaseChunk(DWORD nId, DWORD nTag, int nSubtype)
    : CSimpleMeasureChunk(nId, nTag, kDefaultPitchPos)
{
    m_nSubtype = WORD(nSubtype);
}

int CPedalBaseChunk::GetEventCount() const
{
    return PedalEventCount(RoleOfMark(this));
}

int CPedalBaseChunk::GetControlVoice(int nIndex) const
{
    return PedalEventVoice(RoleOfMark(this), nIndex);
}

int CPedalBaseChunk::GetValue(int nIndex) const
{
    return PedalEventValue(RoleOfMark(this), nIndex);
}

// ============================================================== CPedalChunk

CPedalChunk::CPedalChunk(DWORD nId, int nSubtype)
    : CPedalBaseChunk(nId, TAG_PEDAL_MARK, nSubtype)
{
    UpdateWidthFactor();
}

CPedalChunk::~CPedalChunk()
{
    // Copies hold a raw pointer to this mark and call ForgetVisitor() from their destructors, so
    // they must be dealt with while m_visitors still exists.
    DestroyPedalVisitors(&m_visitors);
}

void CPedalChunk::UpdateWidthFactor()
{
    // Any other subtype leaves the width factor as it was.
    if (m_nSubtype == PEDAL_MARK_DOWN)
        m_nWidthFactor = 3;
    else if (m_nSubtype == PEDAL_MARK_UP)
        m_nWidthFactor = 2;
}

void CPedalChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    if (pContext == nullptr || pEntry == nullptr)
        return;
    const UINT flags = UINT(nFlags) | (IsPendingSelected() || IsSelected() ? DRAW_SELECTED : 0);
    pContext->PushStateColor(flags, GetVoice(), 0);
    // A subtype of neither mark is drawn, as it plays, as '*'.
    pContext->DrawPedal(pEntry->anchor, int(m_nPitchPos), IsPedalDown() ? PEDAL_MARK_DOWN : PEDAL_MARK_UP);
    // Balances the PushStateColor() above; the early return comes before the push, so the colour
    // stack stays even.
    pContext->PopColor(1);
}

bool CPedalChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int nOption)
{
    // Both bits of 0x10010 must be set for the first case: 0x10000 alone fails it. Under 0x40
    // either pedal tool matches either mark, whatever its subtype.
    return ((nMode & 0x10010) == 0x10010 && nTool == 0) || (nOption & 1) != 0
           || ((nMode & 0x40) != 0 && (nTool == 0 || nTool == ID_TOOL_PEDAL_DOWN || nTool == ID_TOOL_PEDAL_UP))
           || (nMode & 0x100) != 0;
}

int CPedalChunk::GetToolId(CDrawnItem*)
{
    return IsPedalDown() ? ID_TOOL_PEDAL_DOWN : ID_TOOL_PEDAL_UP;
}

int CPedalChunk::GetInsertLabel(int nSubtype)
{
    return nSubtype == PEDAL_MARK_DOWN ? IDS_UNDO_INSERT_PEDAL_DOWN : IDS_UNDO_INSERT_PEDAL_UP;
}

void CPedalChunk::ForgetVisitor(CMeasureChunk* pVisitor)
{
    // Only drops the pointer, without deleting the copy, because a copy calls this from its own
    // destructor.
    std::erase(m_visitors, pVisitor);
}

void CPedalChunk::UpdateVisitors()
{
    UpdatePedalVisitors(this, &m_visitors, &NewMarkVisitor);
}

bool CPedalChunk::SetMeasure(CMeasure* pMeasure)
{
    // The base class moves first, so that the copies are worked out from the new measure.
    const bool bMoved = CPedalBaseChunk::SetMeasure(pMeasure);
    UpdateVisitors();
    return bMoved;
}

void CPedalChunk::SetPosition(int x)
{
    CPedalBaseChunk::SetPosition(x);
    UpdateVisitors();
}

void CPedalChunk::AfterLoad()
{
    CPedalBaseChunk::AfterLoad();
    UpdateVisitors();
}

void CPedalChunk::SetTimeUndoable(CTransaction* pTransaction, CMidiSystem* pSystem, int, int nTime)
{
    MovePedalToTimeUndoable(this, pTransaction, pSystem, nTime);
}

// ====================================================== CVisitingPedalChunk

CVisitingPedalChunk::CVisitingPedalChunk(DWORD nId, CPedalChunk* pOwner)
    : CPedalCopyChunk(pOwner, nId, TAG_PEDAL_MARK_VISITOR, pOwner != nullptr ? pOwner->GetSubtype() : PEDAL_MARK_UP)
{
}

void CVisitingPedalChunk::SetTimeUndoable(CTransaction* pTransaction, CMidiSystem* pSystem, int nIgnored, int nTime)
{
    if (m_pOwner != nullptr)
        m_pOwner->SetTimeUndoable(pTransaction, pSystem, nIgnored, nTime);
}

// ============================================================ CTransaction

CPedalChunk* CTransaction::InsertPedalMark(CMeasure* pMeasure, int nSubtype, int x)
{
    return dynamic_cast<CPedalChunk*>(InsertSimpleMeasureChunk(pMeasure, TAG_PEDAL_MARK, nSubtype, x));
}

} // namespace qv
