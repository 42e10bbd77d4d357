// CChunk: the base of every notation object of a score. Beside what every
// score object has (tag, id, selection, link-id rows, MIDI partner) a chunk
// carries its hidden flag and the indices of the graphic entries and drag
// handles that the layout placed for it, writes itself as one ROZ record,
// and declares the operations the view, the layout and the editor call on
// any symbol without knowing its kind.
//
// Undoable setters of every kind take the transaction first. Without one,
// or with one that keeps no history (loading, templates, import), a setter
// that has a direct path changes the object at once, as the atom's Apply
// would, and records nothing; otherwise it hands one atom to
// CTransaction::Execute and returns its result. Several atoms of one user
// step are bracketed by Begin (with the step's label) and End.
#pragma once

#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/ScoreObject.h"
#include "Score/SmallIntVector.h"

#include <span>
#include <string>
#include <vector>

namespace qv {

class CRozWriter;

// Whether the view shows hidden symbols, so that they are placed, drawn and
// hit; the palette sets it from its hidden-mode switch. Off by default.
bool AreHiddenSymbolsShown();
void SetHiddenSymbolsShown(bool bShown);

class CChunk : public CScoreObject {
public:
    CChunk(DWORD nTag, DWORD nId);
    // Gives back every graphic entry and drag handle of the chunk.
    ~CChunk() override;

    // Prepares the link-id rows; kinds read their body after it.
    void Read(CRozReader* pReader) override;

    virtual bool IsHidden() const { return m_bHidden; }
    // No undo: the undoable forms are the kinds'.
    virtual void SetHidden(bool bHidden) { m_bHidden = bHidden; }

    virtual void RegisterHitItem(CHandlePool* pPool, int nIndex);
    // Removes every occurrence of the index; with release the handle is
    // also given back to its pool.
    virtual void UnregisterHitItem(int nIndex, bool bRelease);
    // Moves the object as the user drags one of its handles (x on the staff
    // line, y a pitch position). Nothing by default.
    virtual void DragTo(CDrawnItem* pItem, int x, int y, CTransaction* pTransaction);
    // Takes the handles of one graphic entry and appends their indices.
    virtual void AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry);
    // Draws the chunk for one of its graphic entries.
    virtual void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) = 0;
    // False: a kind that can be deleted on its own says so.
    virtual bool DeleteUndoable(CTransaction* pTransaction);
    // Deletes what the hit item shows: the whole chunk unless a kind draws
    // parts of itself (a chord's articulations) as items of their own.
    virtual bool DeleteUndoable(CTransaction* pTransaction, const CDrawnItem* pItem);
    // An index that is not in the list changes nothing.
    virtual void UnregisterDrawnItem(int nIndex, bool bRelease);
    // Forgets every entry without touching the pool.
    virtual void ClearDrawnItems();
    virtual void RegisterDrawnItem(CGraphicEntryPool* pPool, int nIndex);
    virtual void SetVoiceUndoable(CTransaction* pTransaction, int nVoice);
    virtual bool IsValid() const;
    // -1: the chunk belongs to no voice.
    virtual int GetVoice() const;
    // The child chunk with the id, for kinds that own child chunks.
    virtual CChunk* FindChildById(DWORD nId);
    // Whether the palette's mode (masked with 0x30BF58) and tool may act on the chunk.
    // Bits of the palette's mode the kinds' filters read: inserting, removing
    // (or filtering), selecting, any tool.
    static constexpr int kModeInsert = 0x10;
    static constexpr int kModeRemove = 0x40;
    static constexpr int kModeSelect = 0x10000;
    static constexpr int kModeAll = 0x100000;
    virtual bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption);
    // The palette tool that creates the kind, and up to four tools that
    // reproduce its options.
    virtual int GetToolId(CDrawnItem* pItem) = 0;
    virtual int GetSecondaryToolId1(CDrawnItem* pItem);
    virtual int GetSecondaryToolId2(CDrawnItem* pItem);
    virtual int GetSecondaryToolId3(CDrawnItem* pItem);
    virtual int GetSecondaryToolId4(CDrawnItem* pItem);
    virtual bool IsSimpleSymbol() const;
    virtual bool IsMeasureChunk() const;
    // The record: frame, body, then (after the record) the children's records.
    virtual void Write(CRozWriter* pWriter, bool bSelectionOnly);
    virtual void WriteChildren(CRozWriter* pWriter, bool bSelectionOnly);
    // Exactly three link-id rows.
    virtual void PrepareLinkIds();
    virtual bool IsPendingSelectedForward() const;
    virtual bool IsLongChunkEnd() const;
    virtual void WriteBody(CRozWriter* pWriter, bool bSelectionOnly);

    // The entry of the first graphic entry, or null.
    ChunkGraphicEntry* GetFirstDrawnItem() const;
    // The first entry on the staff line (the first entry for null), or null.
    ChunkGraphicEntry* FindDrawnItemOnLine(const CStaffLine* pLine) const;
    // Draws every entry on its own staff line, with DRAW_ACTIVE for the
    // entries on the given line (all of them for null).
    void DrawItems(CDrawContext* pContext, const CStaffLine* pLine, int nFlags, int nExtra);
    // Draws the entries on one staff line, as part of the current line.
    void DrawItemsOnLine(const CStaffLine* pLine, CDrawContext* pContext, const CStaffLine* pCurrentLine, int nFlags,
                         int nExtra);
    std::span<const int> GetDrawnItems() const { return {m_drawnItems.begin(), m_drawnItems.size()}; }
    const std::vector<int>& GetHitItems() const { return m_hitItems; }
    CGraphicEntryPool* GetDrawnItemPool() const { return m_pDrawnItemPool; }
    CHandlePool* GetHitItemPool() const { return m_pHitItemPool; }

    // The tag's four characters, first character first.
    std::string GetTagText() const;

protected:
    // Most chunks draw a few items (a head, its accidental, dots, a stem and
    // its flag): four are kept without an allocation.
    SmallIntVector<4> m_drawnItems;
    std::vector<int> m_hitItems;
    bool m_bHidden = false;
    CGraphicEntryPool* m_pDrawnItemPool = nullptr;
    CHandlePool* m_pHitItemPool = nullptr;
};

} // namespace qv
