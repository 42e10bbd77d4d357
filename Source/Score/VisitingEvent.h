// CVisitingVe: the stand-in of a vertical event on a neighbouring staff.
// A chord may write some of its notes on the staff above or below its own;
// their accidentals belong to that staff's context and their pitch to its
// clef. The event then keeps, in the neighbouring staff's measure at its own
// x, a visiting event that takes part in that measure's context walk for the
// notes that cross over. Visiting events are made on demand, never stored,
// drawn or pasted, and follow their owner's place.
#pragma once

#include "Score/VerticalEvent.h"

namespace qv {

inline constexpr DWORD TAG_VISITING_EVENT = MakeTag("vis~");

class CVisitingVe : public CVeBaseChunk {
public:
    // nStaffBits: PITCH_WORD_STAFF_ABOVE or PITCH_WORD_STAFF_BELOW, the
    // staff it stands on as seen from the owner.
    CVisitingVe(DWORD nId, CVerticalEventChunk* pOwner, DWORD nStaffBits);
    // The owner lets go of it.
    ~CVisitingVe() override;

    CVerticalEventChunk* GetOwner() const { return m_pOwner; }
    // Cleared by an owner that is destroyed first.
    void ClearOwner() { m_pOwner = nullptr; }
    DWORD GetStaffSelector() const { return m_nStaffBits; }

    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    // The owner's ledger lines of its notes on this staff.
    void DrawLedgerLines(CDrawContext* pContext) const;
    int GetToolId(CDrawnItem* pItem) override;
    void Write(CRozWriter* pWriter, bool bSelectionOnly) override;
    void WriteChildren(CRozWriter* pWriter, bool bSelectionOnly) override;
    void Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices,
               int nFlags) override;
    void InsertCopyUndoable(CMeasure* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                            const BYTE* pOptions, int nOffsetX) override;
    // Leaves its measure at once, whatever the transaction.
    bool DeleteUndoable(CTransaction* pTransaction) override;
    // Moves at once: its measure sorts and refreshes its context.
    bool SetPositionUndoable(CTransaction* pTransaction, int x) override;
    // The owner's notes written on this staff take part in the walk.
    void SetAccidentalContext(AccidentalContext* pRunning) override;
    // The own staff of a visiting event is the owner's neighbouring staff.
    CClefChunk* GetClefForStaff(DWORD nStaffBits) const override;
    const AccidentalContext* GetContextTable(DWORD nStaffBits) const override;

    // Follows the owner to x (no undo: the owner's move is recorded).
    void MoveTo(int x);

private:
    CVerticalEventChunk* m_pOwner;
    DWORD m_nStaffBits;
};

} // namespace qv
