// CRestChunk: a rest, a duration chunk without notes in one voice slot of
// a vertical event; beyond its duration it holds only its vertical place.
#pragma once

#include "Score/DurationChunk.h"
#include "Score/MarkStack.h"

namespace qv {

class CRestChunk : public CDurationChunk {
public:
    // Position 4 of the own staff: the middle line of a five-line staff.
    static constexpr DWORD kDefaultBasePitch = 0x88004;

    CRestChunk(DWORD nId, int nDurationCode, int nDots);

    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    int GetToolId(CDrawnItem* pItem) override;
    int GetSecondaryToolId1(CDrawnItem* pItem) override;
    void ClearMarkedDeep() override;
    bool AddNote(CChunk* pNote) override;
    void RemoveNote(CChunk* pNote) override;
    bool CanHoldNotes() const override;
    int GetAccidentalWidth() const override;
    int GetRightExtent() const override;
    void Place(CGraphicEntryPool* pPool, int nEventEntry, int nStaffSpace, int nOriginX, std::vector<int>* pIndices,
               int nFlags) override;
    bool IsTremoloLeader() const override;
    int GetTopExtent(bool bRaw) const override;
    int GetBottomExtent(bool bRaw) const override;
    DWORD GetTopPitch() const override;
    DWORD GetBottomPitch() const override;
    bool IsOnStaffAbove() const override;
    bool IsOnStaffBelow() const override;
    int GetStaffSelector() const override;

    // One handle at the middle of the rest for its vertical place (none on
    // a tablature staff); dragging it moves the rest to the pitch word.
    void AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry) override;
    void DragTo(CDrawnItem* pItem, int x, int y, CTransaction* pTransaction) override;
    // Moves the rest by steps on its own staff (the staff shift is ignored).
    void TransposeUndoable(CTransaction* pTransaction, int nSteps, int nStaffShift) override;
    // Which palette tools act on the rest: other rest values, dots and the
    // fermata when inserting; the rest's own tools when filtering.
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;

    DWORD GetBasePitch() const { return m_nBasePitch; }
    // Where the rest is drawn: at its base pitch, but a rest left on the
    // middle line of a measure that several voices use steps aside for the
    // others, up in the first and third voice and down in the second and
    // fourth, the way their stems point.
    DWORD GetShownBasePitch() const;
    // The rest's fermata, stacked from its extent as drawn.
    MarkStack GetMarkStack() const;
    // The position alone; the event arranges its voices again.
    void SetBasePitch(DWORD nPitch);
    // Always through the atom: without an open step nothing changes.
    void SetBasePitchUndoable(CTransaction* pTransaction, DWORD nPitch);
    // One step "Delete rest": with history the rest's values are reset
    // first, so that undo brings it back as it was.
    bool DeleteUndoable(CTransaction* pTransaction) override;
    // Through the fermata's item: one step "Delete articulation" that
    // clears the fermata; through any other item the whole rest.
    bool DeleteUndoable(CTransaction* pTransaction, const CDrawnItem* pItem) override;
    // A copy in the slot of the target event with the rest's values; the
    // map records it. Nothing when the slot is taken.
    void PasteInto(CVerticalEventChunk* pTarget, int nSlot, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                   const BYTE* pOptions) override;
    // Whether the rest fills its measure alone: the only chunk of its voice
    // in the measure, lasting the measure's length (or a whole or breve
    // rest, which counts as the measure's length in any meter).
    bool IsMeasureRest() const;
    // The value the rest is drawn with: a measure rest is shown as a whole
    // rest without dots whatever the meter, or as a breve rest in a measure
    // of two whole notes or more, as engravers write it.
    int GetShownDurationCode() const;
    int GetShownDots() const;
    // The glyph's width in quarters of a note-head width.
    int GetRestWidth() const { return RestWidthOfCode(GetShownDurationCode()); }
    // The same for any duration code (the voice placement reserves it for
    // every chunk without notes).
    static int RestWidthOfCode(int nCode);

private:
    DWORD m_nBasePitch = kDefaultBasePitch;
};

} // namespace qv
