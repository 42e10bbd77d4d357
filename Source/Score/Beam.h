// CBeamChunkData: a beam joining the stems of consecutive short notes. It is
// a spanner bounded by the chords it joins (no markers), with two pitch
// positions: the outer beam line's height at the first and at the last stem.
// Every stem ends on the straight line between them, across measures and
// lines. Its stems are chords ('stem') or tablature chords ('tstm'); those
// keep their own stem ends, and their beam is drawn level beyond the lines. CBeamChunk ('bea~') is its piece in one measure; it knows the stems
// of its measure and the beam lines each shares with its neighbours.
#pragma once

#include "Score/LongChunk.h"

#include <vector>

namespace qv {

class CDurationChunk;

// One stem of a beam piece as the drawing sees it.
struct BeamStemRecord {
    int X = 0;
    int LeftLevels = 0;
    int RightLevels = 0;
    int Levels = 0;
    BYTE HookLeft = 0;
    // The lines that run on to the stem before: as many as both have,
    // unless the file broke the beam's secondary lines there.
    int JoinedLeft = 0;
};

class CBeamChunk;

class CBeamChunkData : public CLongChunkData {
public:
    static constexpr DWORD kDefaultPitch = 0x08801000;

    explicit CBeamChunkData(DWORD nId);
    // Every stem leaves the beam; the pieces go.
    ~CBeamChunkData() override;

    // Selected when at least two of its stems are.
    bool IsSelected() const override;
    void Read(CRozReader* pReader) override;
    void Link(CScoreObject* pObject) override;
    void AfterLoad() override;
    // A beam of a file left with fewer than two stems is dropped.
    bool DropIfIncomplete(CTransaction* pTransaction) override;
    bool IsHidden() const override;
    void Recalc() override;
    void AfterChange() override;
    bool IsComplete() const override;
    // The stems leave through atoms, then the data goes; a transaction is
    // required.
    bool DeleteUndoable(CTransaction* pTransaction, int nExtra) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    int GetVoice() const override;
    void RehomeUndoable(CTransaction* pTransaction) override;
    // A copy for a paste joined to the chords the map gives for this beam's
    // chords, its heights shifted by the first notes' distance.
    CLongChunkData* CreateEndsUndoable(CStaff* pStaff, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                                       int nIgnored, int nOffsetX) override;
    bool IsValid() const override { return m_stems.size() > 1; }
    bool AssociateChunk(CChunk* pChunk) override;
    bool DeassociateChunk(CChunk* pChunk) override;
    CLongChunk* NewPiece(DWORD nId) override;
    CMeasure* GetStartMeasure() const override;
    CMeasure* GetEndMeasure() const override;
    int GetStartLineX() const override;
    int GetEndLineX() const override;

    // ---- stems
    const std::vector<CDurationChunk*>& GetStems() const { return m_stems; }
    int GetStemCount() const { return int(m_stems.size()); }
    CDurationChunk* GetNextStem(const CDurationChunk* pStem) const;
    CDurationChunk* GetPrevStem(const CDurationChunk* pStem) const;
    bool IsGrace() const;
    bool IsStemDown() const;
    // The stem points here and joins the list; the beam is rebuilt. Only
    // chords and tablature chords join.
    void AddStem(CDurationChunk* pStem);
    void RemoveStem(CDurationChunk* pStem);
    // Stable order by (column, place of the stem's event, its index in the
    // measure, voice); a stem without an event first.
    void SortStems();
    void RedistributeStems();

    // ---- heights (both words always carry the same staff bits)
    DWORD GetStartPitch() const { return m_nStartPitch; }
    DWORD GetEndPitch() const { return m_nEndPitch; }
    // Returns the other word's former staff bits.
    DWORD SetStartPitch(DWORD nWord);
    DWORD SetEndPitch(DWORD nWord);
    void SetStartPitchUndoable(CTransaction* pTransaction, DWORD nWord);
    void SetEndPitchUndoable(CTransaction* pTransaction, DWORD nWord);
    int GetTotalWidth() const { return m_nTotalWidth; }
    // Places the beam from its first and last stem ends, clearing every
    // note by five steps (a beam between two staves stands between them);
    // a beam of tablature chords keeps its heights.
    void FitPitchesUndoable(CTransaction* pTransaction);
    // A beam whose chords on one staff point their stems both ways (a knee,
    // as a file may write it) stands level, midway between the highest head
    // of its up-stemmed chords and the lowest of its down-stemmed ones, so
    // that each stem keeps its way. False, changing nothing, for a beam
    // whose stems all point one way, that spans staves, or whose up-stemmed
    // heads reach above its down-stemmed ones.
    bool FitKneeUndoable(CTransaction* pTransaction);
    // A beam whose chords each stand wholly on one of two neighbouring
    // staves, the beam's own and the one above or below it (notes written
    // across), and that uses both, stands between those staves: the upper
    // staff's chords point down to it, the lower staff's up. For such a
    // beam and one of its chords: true, with the way that chord's stem
    // points; false for any other beam or chord.
    bool GetStemWayBetweenStaves(const CDurationChunk* pStem, bool* pDown) const;
    // Places such a beam level in the middle of the room the staves keep
    // between them, clear of the heads on both sides, and turns each stem
    // towards it. False, changing nothing, for any other beam.
    bool FitBetweenStavesUndoable(CTransaction* pTransaction);
    // Mirrors the beam to the other side of the notes.
    void FlipUndoable(CTransaction* pTransaction);
    // Cuts the beam after or before the stem: the rest goes to a new beam.
    void SplitAfterUndoable(CTransaction* pTransaction, CDurationChunk* pStem);
    void SplitBeforeUndoable(CTransaction* pTransaction, CDurationChunk* pStem);
    // Takes every stem of the other beam, which is then deleted.
    void AbsorbUndoable(CTransaction* pTransaction, CBeamChunkData* pOther);
    // Raised while one of the stems is replaced by a chunk of another kind:
    // the staff then does not dissolve the beam when one stem is left.
    void BeginStemReplacement() { ++m_nReplacing; }
    void EndStemReplacement() { --m_nReplacing; }
    bool IsReplacingStem() const { return m_nReplacing > 0; }

private:
    CBeamChunk* PieceAt(size_t nIndex) const;
    // The measure of the other staff a beam between two staves reaches
    // (its first chord's neighbour), with that staff's note-word bits;
    // null for a beam that stays on one staff or has a chord on two.
    CMeasure* GetOtherStaffMeasure(DWORD* pStaffBits) const;

    std::vector<CDurationChunk*> m_stems;
    int m_nReplacing = 0;
    int m_nTotalWidth = -1;
    DWORD m_nStartPitch = kDefaultPitch;
    DWORD m_nEndPitch = kDefaultPitch;
};

class CBeamChunk : public CLongChunk {
public:
    CBeamChunk(DWORD nId, CBeamChunkData* pData);
    // Lets its stems go.
    ~CBeamChunk() override;

    void DragTo(CDrawnItem* pItem, int x, int y, CTransaction* pTransaction) override;
    // Handles at the two heights on the first and last piece (none on a
    // tablature staff, whose beams are level).
    void AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry) override;
    // A beam piece belongs to no voice of its own.
    int GetVoice() const override { return -1; }
    // The bars between the piece's stems, with stubs for the extra levels
    // of a chord, clipped to the piece (ChordDrawing.cpp).
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    // The piece's share of the line, in a fixed band.
    void Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices,
               int nFlags) override;
    CBeamChunkData* GetKindData() const { return static_cast<CBeamChunkData*>(m_pData); }

    void AddStem(CDurationChunk* pStem);
    void RemoveStem(CDurationChunk* pStem);
    void ClearStems();
    const std::vector<CDurationChunk*>& GetStems() const { return m_stems; }
    CDurationChunk* GetFirstStem() const { return m_stems.empty() ? nullptr : m_stems.front(); }
    CDurationChunk* GetLastStem() const { return m_stems.empty() ? nullptr : m_stems.back(); }
    // Ends every chord of the piece on the beam line.
    void UpdateStemEnds();
    // One record per stem, and one for the nearest beamed stem before and
    // after the measure.
    void BuildStemRecords(const CDurationChunk* pPrevious, const CDurationChunk* pNext);
    const std::vector<BeamStemRecord>& GetStemRecords() const { return m_records; }

private:
    std::vector<CDurationChunk*> m_stems;
    std::vector<BeamStemRecord> m_records;
};

// A new, empty beam on the staff.
CBeamChunkData* CreateBeamUndoable(CTransaction* pTransaction, CStaff* pStaff);

} // namespace qv
