/*
 * Lets notes that a chord writes on a neighbouring staff take part in that staff's accidental
 * context. SetAccidentalContext snapshots the running context, applies the owner's accidentals for
 * this staff and snapshots it again; GetContextTable then hands out the second snapshot. Moving or
 * deleting takes effect at once and makes the measure refresh its context, with the transaction
 * left unused. The drawing, writing, placing and pasting overrides are empty.
 */
#include "Score/VisitingEvent.h"

#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Stem.h"
#include "Score/System.h"

namespace qv {

CVisitingVe::CVisitingVe(DWORD nId, CVerticalEventChunk* pOwner, DWORD nStaffBits)
    : CVeBaseChunk(TAG_VISITING_EVENT, nId)
    , m_pOwner(pOwner)
    , m_nStaffBits(nStaffBits)
{
}

CVisitingVe::~CVisitingVe()
{
    // An owner destroyed first has called ClearOwner, so the pointer is null here and no dead
    // object is called.
    if (m_pOwner != nullptr)
        m_pOwner->ForgetVisitingEvent(this);
}

void CVisitingVe::Draw(CDrawContext*, ChunkGraphicEntry*, int, int)
{
}

void CVisitingVe::DrawLedgerLines(CDrawContext* pContext) const
{
    if (m_pOwner == nullptr)
        return;
    if (m_nStaffBits == PITCH_WORD_STAFF_ABOVE)
        m_pOwner->DrawLedgerLines(pContext, -1);
    else if (m_nStaffBits == PITCH_WORD_STAFF_BELOW)
        m_pOwner->DrawLedgerLines(pContext, 1);
}

int CVisitingVe::GetToolId(CDrawnItem*)
{
    return 0;
}

void CVisitingVe::Write(CRozWriter*, bool)
{
}

void CVisitingVe::WriteChildren(CRozWriter*, bool)
{
}

void CVisitingVe::Place(CGraphicEntryPool*, int, int, std::vector<int>*, int)
{
}

void CVisitingVe::InsertCopyUndoable(CMeasure*, CTransaction*, CPasteAssociationsMap*, const BYTE*, int)
{
}

bool CVisitingVe::DeleteUndoable(CTransaction*)
{
    // The owner makes a new one when a note asks for it again.
    CMeasure* pMeasure = m_pMeasure;
    // The measure was copied to a local because this object may be gone after this statement;
    // nothing below may touch a member.
    if (pMeasure == nullptr || !RemoveFromMeasure(pMeasure, true, nullptr))
        delete this;
    if (pMeasure != nullptr)
        pMeasure->RefreshClefContext();
    return true;
}

bool CVisitingVe::SetPositionUndoable(CTransaction*, int x)
{
    MoveTo(x);
    if (m_pMeasure != nullptr && m_pMeasure->GetSystem() != nullptr)
        m_pMeasure->GetSystem()->RebuildVerticalEvents();
    return true;
}

void CVisitingVe::MoveTo(int x)
{
    SetPosition(x);
    if (m_pMeasure != nullptr) {
        // The new x must be set before the sort, and the refresh follows the sorted order.
        m_pMeasure->SortChunks();
        m_pMeasure->RefreshClefContext();
    }
}

void CVisitingVe::SetAccidentalContext(AccidentalContext* pRunning)
{
    m_contextBefore = *pRunning;
    if (m_pOwner != nullptr)
        ApplyAccidentals(m_pOwner, m_nStaffBits, pRunning);
    m_contextAfter = *pRunning;
    if (m_pOwner == nullptr)
        return;
    for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
        // An empty slot or a chunk that is no chord gives null in the cast and is skipped.
        if (auto* pChord = dynamic_cast<CStemChunk*>(m_pOwner->GetVoiceChunk(slot))) {
            for (CNoteChunk* pNote : pChord->GetNotes()) {
                if (PitchWordStaff(pNote->GetPitchWord()) == m_nStaffBits)
                    pNote->RefreshDiatonicStep();
            }
        }
    }
}

CClefChunk* CVisitingVe::GetClefForStaff(DWORD nStaffBits) const
{
    return nStaffBits == m_nStaffBits ? GetClef() : nullptr;
}

const AccidentalContext* CVisitingVe::GetContextTable(DWORD nStaffBits) const
{
    return nStaffBits == m_nStaffBits ? &m_contextAfter : nullptr;
}

} // namespace qv
