// CTieChunkData: a tie, joining two notes of the same pitch so that they
// sound as one. It is an arc bounded by its two notes (no markers); the
// notes keep their own links to it (the start note its outgoing tie, the
// end note its incoming one). Its shape is recomputed from the notes at
// every layout. CTieChunk ('tie~') is its piece in one measure.
#pragma once

#include "Score/Arc.h"
#include "Score/TwoEndSpanner.h"

#include <set>
#include <unordered_set>

namespace qv {

class CNoteChunk;
class CTieChunkData;

extern template class CTwoEndSpannerData<CArcChunkData, CNoteChunk>;

// The height of a tie's curve from its length L and the staff space u.
int TieHeight(int nLength, int nStaffSpace);

// While one lives, the ties' checks for cycles on its thread keep the ties
// they found leading along their chain to its end: a load checks every tie
// of a chain, and each walked the whole rest of it, which made opening a
// long run of tied notes quadratic. Any change of a tie's notes or of a
// note's ties forgets what was found.
class CTieChainWalks {
public:
    CTieChainWalks();
    ~CTieChainWalks();
    CTieChainWalks(const CTieChainWalks&) = delete;
    CTieChainWalks& operator=(const CTieChainWalks&) = delete;

    static void Forget();
    // Whether the tie is known to lead to the end of its chain.
    static bool LeadsToEnd(const CTieChunkData* pTie);
    static void SetLeadsToEnd(const std::set<const CTieChunkData*>& ties);

private:
    std::unordered_set<const CTieChunkData*> m_leadingToEnd;
    CTieChainWalks* m_pOuter;
};

class CTieChunkData : public CTwoEndSpannerData<CArcChunkData, CNoteChunk> {
public:
    // The property index of the side the tie bends to.
    static constexpr int kPropertyBelow = 1;

    explicit CTieChunkData(DWORD nId);
    // Lets both notes go (the end note first) and destroys the pieces.
    ~CTieChunkData() override;

    bool CommitSelection() override;
    // The two note ids, then the side.
    void Read(CRozReader* pReader) override;
    void Link(CScoreObject* pObject) override;
    // A tie that lacks a note, ties a note to itself, closes a cycle of ties
    // or is not the tie its notes name (a damaged file) removes itself.
    bool DropIfIncomplete(CTransaction* pTransaction) override;
    bool IsHidden() const override;
    void AfterChange() override;
    // One step "Delete tie" that records side, visibility and shape; a
    // transaction is required.
    bool DeleteUndoable(CTransaction* pTransaction, int nExtra) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    int GetProperty(int nIndex) const override;
    void SetProperty(int nIndex, int nValue) override;
    // A copy for a paste (none on tablature) joined to the notes the map
    // gives for this tie's notes, start note first.
    CLongChunkData* CreateEndsUndoable(CStaff* pStaff, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                                       int nIgnored, int nOffsetX) override;
    CLongChunk* NewPiece(DWORD nId) override;

    CNoteChunk* GetStartNote() const { return m_pFirstEnd; }
    CNoteChunk* GetEndNote() const { return m_pSecondEnd; }
    bool IsBelow() const { return m_nBelow != 0; }
    double GetStartGap() const { return m_fStartGap; }
    double GetEndGap() const { return m_fEndGap; }
    // The first free end takes the note.
    void AddNote(CNoteChunk* pNote);
    // Index 0 the start note, 1 the end note; the note's link follows.
    void SetNote(int nIndex, CNoteChunk* pNote);
    void RemoveNote(CNoteChunk* pNote);
    bool IsSamePitch() const;
    // Whether the note is one of this tie's or, along the chain of ties,
    // of an earlier (direction -1), later (1) or either (0) tie. A damaged
    // chain that closes on itself ends the search.
    bool ContainsInChain(const CNoteChunk* pNote, int nDirection) const;
    // Loader of files before 512: the note ids of the third row.
    void SetNoteLinkId(bool bStart, DWORD nId);

protected:
    void BindEnd(CNoteChunk* pNote) override { AddNote(pNote); }
    void UnbindEnd(CNoteChunk* pNote) override { RemoveNote(pNote); }

private:
    int m_nBelow = 1;
    double m_fStartGap = 1.2;
    double m_fEndGap = 0.2;
};

class CTieChunk : public CArcChunk {
public:
    CTieChunk(DWORD nId, CTieChunkData* pData);

    // The curve clipped to the piece (SpannerDrawing.cpp).
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    // From the least to the greatest of the curve's end and control heights.
    void Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices,
               int nFlags) override;
    CTieChunkData* GetKindData() const { return static_cast<CTieChunkData*>(m_pData); }
};

} // namespace qv
