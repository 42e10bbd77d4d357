// CJumpChunk: a navigation mark of a repeat structure (segno, coda, "Fine",
// "D.C. al Coda" ...). It stands at a barline, which owns it, places it and
// writes it as a child record; its place is an offset from the barline's x
// and a pitch position.
#pragma once

#include "Score/Chunk.h"

namespace qv {

class CBarlineChunk;

inline constexpr DWORD TAG_JUMP = MakeTag("repe");

class CJumpChunk : public CChunk {
public:
    enum Type {
        TYPE_DC_AL_CODA = 1,
        TYPE_DS_AL_CODA,
        TYPE_DC_AL_FINE,
        TYPE_DC_AL_SEGNO,
        TYPE_FINE,
        TYPE_SEGNO,
        TYPE_DS_AL_FINE,
        TYPE_CODA,
        TYPE_TO_CODA,
        TYPE_INVISIBLE,
        TYPE_DC,
        TYPE_DS,
    };
    // Three steps above the top line of the own staff.
    static constexpr int kDefaultYPosition = 0x8800e00;

    CJumpChunk(DWORD nId, int nType);
    // Leaves its barline's list.
    ~CJumpChunk() override;

    // Type, barline id, x offset, pitch position, hidden flag.
    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    // The barline that lists the jump takes it (CBarlineChunk::Link); the
    // id the jump stored is only a hint.
    void Link(CScoreObject* pObject) override;
    // A jump no barline took belongs to nobody and is destroyed.
    bool DropIfIncomplete(CTransaction* pTransaction) override;
    // Row 0: the barline.
    void PrepareLinkIds() override;
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    void AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry) override;
    // Moves the jump by the drag: the pitch position, and the x offset by the
    // handle's way from the entry's anchor.
    void DragTo(CDrawnItem* pItem, int x, int y, CTransaction* pTransaction) override;
    // One step: the place and visibility are recorded first, so that undo
    // brings the jump back as it was.
    bool DeleteUndoable(CTransaction* pTransaction) override;
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
    int GetToolId(CDrawnItem* pItem) override;

    // One graphic entry of one of the barline's entries. The signs (segno,
    // coda, the invisible mark) belong to the start of a staff line and the
    // texts to its end, so a line end places no sign and a line start no text.
    void Place(CGraphicEntryPool* pPool, int nBarlineX, std::vector<int>* pIndices, int nStaffSpace, bool bAtLineStart,
               bool bAtLineEnd);

    CBarlineChunk* GetOwnerBarline() const { return m_pOwnerBarline; }
    // Sets the owner and joins its list (leaving a former owner's).
    void AttachToBarline(CBarlineChunk* pBarline);
    // Leaves the owner's list; destroys itself with bDestroy.
    void Detach(bool bDestroy);
    // Only the barline's bookkeeping: the owner pointer.
    void SetOwnerPointer(CBarlineChunk* pBarline) { m_pOwnerBarline = pBarline; }
    // Stores the barline id in the link row (files of older versions).
    void SetOwnerId(DWORD nBarlineId);

    int GetType() const { return m_nType; }
    int GetYPosition() const { return m_nYPosition; }
    int GetXOffset() const { return m_nXOffset; }
    void SetPlace(int nYPosition, int nXOffset);
    void SetHiddenUndoable(CTransaction* pTransaction, bool bHidden);
    // A new jump of this type on the barline, with this one's visibility and
    // the default place.
    void CopyToUndoable(CBarlineChunk* pBarline, CTransaction* pTransaction);

private:
    CBarlineChunk* m_pOwnerBarline = nullptr;
    int m_nType;
    int m_nYPosition = kDefaultYPosition;
    int m_nXOffset = 0;
};

} // namespace qv
