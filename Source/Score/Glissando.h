// Glissandi ('gli-'): a straight line from one note to a later note of the
// same staff, played as a chromatic run between the two pitches. It is
// bounded by its two notes (no markers), each of which points back to it
// (the first as its outgoing, the second as its incoming glissando); its
// pieces ('gli~') draw the line clipped to their measures.
#pragma once

#include "Score/LongChunk.h"
#include "Score/TwoEndSpanner.h"

namespace qv {

class CNoteChunk;

extern template class CTwoEndSpannerData<CLongChunkData, CNoteChunk>;

inline constexpr DWORD TAG_GLISSANDO = MakeTag("gli-");

class CGlissChunkData : public CTwoEndSpannerData<CLongChunkData, CNoteChunk> {
public:
    explicit CGlissChunkData(DWORD nId);
    // Lets both notes go and destroys the pieces.
    ~CGlissChunkData() override;

    // The glissando and both notes are selected when the first note is
    // pending; nothing without a first note.
    bool CommitSelection() override;
    void Link(CScoreObject* pObject) override;
    bool IsHidden() const override;
    void AfterChange() override;
    // One step "Delete glissando": both notes let go, then the data. A
    // transaction is required.
    bool DeleteUndoable(CTransaction* pTransaction, int nExtra) override;
    // A copy joined to the pasted copies of the two notes (an end whose note
    // was not pasted stays empty, and the staff's refresh removes the copy).
    CLongChunkData* CreateEndsUndoable(CStaff* pStaff, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                                       int nIgnored, int nOffsetX) override;
    CLongChunk* NewPiece(DWORD nId) override;

    CNoteChunk* GetStartNote() const { return m_pFirstEnd; }
    CNoteChunk* GetEndNote() const { return m_pSecondEnd; }
    // How far the line stays from each chord's x, in note-head widths.
    double GetStartInset() const { return m_fStartInset; }
    double GetEndInset() const { return m_fEndInset; }
    int GetTotalWidth() const { return m_nTotalWidth; }
    // The first free end takes the note, which points back to the glissando.
    void AssociateNote(CNoteChunk* pNote);
    // A note that is neither end changes nothing.
    void ReleaseNote(CNoteChunk* pNote);

protected:
    void BindEnd(CNoteChunk* pNote) override { AssociateNote(pNote); }
    void UnbindEnd(CNoteChunk* pNote) override { ReleaseNote(pNote); }

private:
    void SetEnd(bool bEnd, CNoteChunk* pNote);

    double m_fStartInset = 1.3;
    double m_fEndInset = 0.3;
    int m_nTotalWidth = 1;
};

class CGlissChunk : public CLongChunk {
public:
    CGlissChunk(DWORD nId, CGlissChunkData* pData);

    // The line from below the first note to below the second, clipped to
    // the piece.
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    void Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices,
               int nFlags) override;
    // A glissando has no tool and cannot be dragged or filtered for.
    void AddHitItems(CHandlePool*, std::vector<int>*, ChunkGraphicEntry*) override {}
    void DragTo(CDrawnItem*, int, int, CTransaction*) override {}
    bool MatchesFilter(ChunkGraphicEntry*, int, int, int) override { return false; }
    int GetToolId(CDrawnItem*) override { return 0; }

    CGlissChunkData* GetKindData() const { return static_cast<CGlissChunkData*>(m_pData); }
};

} // namespace qv
