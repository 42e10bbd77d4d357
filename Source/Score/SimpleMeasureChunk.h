// CSimpleMeasureChunk: the base of the simple symbols, a glyph or short
// word at a free place in a measure (breath marks, dynamics marks,
// expressions, pedal marks, tempo words). A 16-bit subtype picks the
// variant of the kind; the width factor (in staff spaces) sizes the
// symbol's rectangle and is worked out by the kind, never stored.
#pragma once

#include "Score/MeasureChunk.h"

namespace qv {

class CSimpleMeasureChunk : public CMeasureSimplePosChunk {
public:
    static constexpr int kDefaultWidthFactor = 2;

    CSimpleMeasureChunk(DWORD nId, DWORD nTag, DWORD nPitchPos);

    // The width factor is worked out again: files do not store it.
    void AfterLoad() override;
    // One step "Delete symbol": the pitch position is recorded, so that
    // undo brings the symbol back where it stood.
    bool DeleteUndoable(CTransaction* pTransaction) override;
    bool IsSimpleSymbol() const override { return true; }
    // The positioned chunk's body, then the subtype (u16).
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    void Read(CRozReader* pReader) override;
    // From half a staff space left of the symbol's x to the width factor's
    // staff spaces right of it, a step above and below its pitch position.
    void Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices,
               int nFlags) override;
    // A copy of the same kind and subtype at X + the offset of the target
    // measure (not carried on into the following measures).
    void InsertCopyUndoable(CMeasure* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                            const BYTE* pOptions, int nOffsetX) override;

    virtual int GetStepsAbove() const { return 1; }
    virtual int GetStepsBelow() const { return 1; }
    // The kind sets the width factor from its subtype or its text.
    virtual void UpdateWidthFactor() = 0;

    int GetSubtype() const { return m_nSubtype; }
    int GetWidthFactor() const { return m_nWidthFactor; }

protected:
    // The copy of a paste: created, associated, at this chunk's pitch
    // position; null when it could not be made.
    CSimpleMeasureChunk* InsertCopyOfKindUndoable(CMeasure* pTarget, CTransaction* pTransaction,
                                                  CPasteAssociationsMap* pMap, int nOffsetX);

    int m_nWidthFactor = kDefaultWidthFactor;
    WORD m_nSubtype = 0;
};

} // namespace qv
