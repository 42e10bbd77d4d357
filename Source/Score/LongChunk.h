// Spanners: symbols that run over a stretch of one staff (beams, slurs,
// ties, tuplets, hairpins, ottavas ...). Each is made of three kinds of
// objects:
// - its data (CLongChunkData, tags 'xxx-'): the stored spanner with its
//   properties, owned by its staff, bound by the two chunks at its ends;
// - its end markers (CLongChunkEnd, 'xxx[' and 'xxx]'): measure chunks that
//   fix where a marker kind starts and ends; kinds bound by stems or notes
//   (beams, ties) have none;
// - its pieces (CLongChunk, 'xxx~'): run-time measure chunks, one in each
//   measure the spanner covers, never stored, rebuilt from the data by
//   Recalc after every change.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Score/MeasureChunk.h"
#include "Score/ScoreObject.h"

#include <vector>

namespace qv {

class CChunk;
class CDurationChunk;
class CLongChunk;
class CLongChunkEnd;
class CMeasure;
class CPasteAssociationsMap;
class CRozWriter;
class CScore;
class CStaff;
class CStaffLine;
class CVerticalEventChunk;

// The tags of a kind: its data tag 'xxx-' gives 'xxx[', 'xxx]' and 'xxx~'.
constexpr DWORD SpannerTagOf(DWORD nTag, char cKind)
{
    return (nTag & 0xFFFFFF00) | BYTE(cKind);
}
// Whether the tag is one of the thirteen spanner data tags.
bool IsLongChunkDataTag(DWORD nTag);

class CLongChunkData : public CScoreObject {
public:
    CLongChunkData(DWORD nTag, DWORD nId);
    // Destroys the pieces, lets the markers go and leaves the staff's list.
    ~CLongChunkData() override;

    // The value goes to both ends (a marker passes it back only when the
    // data's own value differs, so the exchange stops).
    void SetSelected(bool bSelected) override;
    // Selected when pending, or when an end is selected or stands in a
    // measure pending as a whole; then both ends are selected too.
    bool CommitSelection() override;
    // Staff id, start and end ids, hidden byte; the kind's body follows.
    void Read(CRozReader* pReader) override;
    // Marker kinds bind their markers by tag and row 1; the staff binds
    // the data itself (CStaff::Link).
    void Link(CScoreObject* pObject) override;

    virtual bool IsHidden() const { return m_bHidden; }
    virtual void SetHidden(bool bHidden) { m_bHidden = bHidden; }
    // Rebuilds the pieces: one per measure from the start measure to the
    // end measure, reused where one stands, created with a new id from the
    // document's counter, leftovers destroyed; then the kind's refresh and
    // AfterChange.
    virtual void Recalc();
    // Lays the pieces out along the line: their left and right ends and the
    // lengths before and after each.
    virtual void AfterChange();
    // Marker kinds: both markers present.
    virtual bool IsComplete() const;
    // A marker of the kind's start tag becomes the start, one of its end tag
    // the end; it learns its data. Other chunks are ignored, and kinds
    // without markers ignore every chunk.
    virtual void AttachEnd(CChunk* pChunk);
    // The reverse: the field is cleared when it is that chunk.
    virtual void DetachEnd(CChunk* pChunk);
    // The kind's subtype, its second constructor value; 0 by default.
    virtual int GetCreationParameter() const;
    virtual int GetOption() const { return 0; }
    // Marker kinds: one step with the kind's label that records the values
    // undo must restore, deletes the markers and then the data. A
    // transaction is required (false without one).
    virtual bool DeleteUndoable(CTransaction* pTransaction, int nExtra);
    // Appends every piece.
    virtual void CollectChunks(CScoreObjectList* pList);
    CLongChunk* GetFirstChunk() const;
    CLongChunk* GetLastChunk() const;
    // Exactly three rows: the staff, the two ends, and a row for the kind.
    virtual void PrepareLinkIds();
    virtual void Write(CRozWriter* pWriter);
    virtual void WriteBody(CRozWriter* pWriter, bool bSelectionOnly);
    virtual void AfterEndsMovedUndoable(CTransaction*) {}
    // The base value: the spanner's vertical position word, where it has one.
    virtual bool HasValue() const { return false; }
    virtual int GetValue() const { return 0; }
    virtual void SetValue(int) {}
    // Always through the atom: nothing changes without an open step.
    bool SetPitchesUndoable(CTransaction* pTransaction, int nValue);
    // Index 0 is GetProperty0; kinds give other indices a meaning.
    virtual int GetProperty(int nIndex) const;
    virtual void SetProperty(int nIndex, int nValue);
    virtual bool IsHairpin() const { return false; }
    virtual int GetProperty0() const { return 0; }
    virtual void SetProperty0(int) {}
    bool SetProperty0Undoable(CTransaction* pTransaction, int nValue);
    // -1: the spanner takes every voice.
    virtual int GetVoice() const { return -1; }
    virtual void SetVoice(int) {}
    // The kind's refresh after its voice changed.
    virtual void AfterVoiceChange() {}
    // How far the drawing reaches beyond the start and end chunks.
    virtual int GetStartExtension(int) const { return 0; }
    virtual int GetEndExtension(int) const { return 0; }
    // Always through the atom.
    bool SetVoiceUndoable(CTransaction* pTransaction, int nVoice);
    void SelectIfVoice(const int* pVoices, int nCount);
    // A copy for a paste onto the staff (kinds that can be pasted).
    virtual CLongChunkData* CreateEndsUndoable(CStaff* pStaff, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                                               int nIgnored, int nOffsetX);
    virtual void CopyPropertiesUndoable(CTransaction*, CLongChunkData*) {}
    virtual void CollectCovered() {}
    virtual void UpdateMidiModifier() {}
    // After staves changed: a spanner whose ends now stand on one other
    // staff moves there as a copy; one whose ends stand on two staves goes.
    virtual void RehomeUndoable(CTransaction* pTransaction);
    virtual void MarkCovered(bool) {}
    virtual void SetUncommonName(const CString&) {}
    virtual CString GetUncommonName() const { return CString(); }
    // Always through the atom.
    bool SetUncommonNameUndoable(CTransaction* pTransaction, const CString& strName);
    bool HasUncommonName() const { return !GetUncommonName().IsEmpty(); }
    virtual bool IsValid() const { return true; }
    // Binds or unbinds a chunk the kind is bounded by (a beam's stem, a
    // tie's note): what the binding atoms do. False for other kinds.
    virtual bool AssociateChunk(CChunk*) { return false; }
    virtual bool DeassociateChunk(CChunk*) { return false; }
    // Binds or unbinds a chunk through the binding atoms with a history,
    // directly otherwise.
    bool AssociateUndoable(CTransaction* pTransaction, CChunk* pChunk);
    bool DeassociateUndoable(CTransaction* pTransaction, CChunk* pChunk);

    // ---- kind hooks
    // Whether the kind is bounded by markers 'xxx[' and 'xxx]'.
    virtual bool HasMarkers() const { return false; }
    // A new piece of the kind (never stored); null for kinds without.
    virtual CLongChunk* NewPiece(DWORD nId);
    // The measures the pieces run between (the markers' by default).
    virtual CMeasure* GetStartMeasure() const;
    virtual CMeasure* GetEndMeasure() const;
    // The line x where the first piece begins and the last ends.
    virtual int GetStartLineX() const;
    virtual int GetEndLineX() const;
    // Calls the function for every vertical event from the start marker up
    // to, not including, the end marker, in staff order.
    template <class Function>
    void ForEachCoveredEvent(Function function) const;

    // ---- staff, ends, pieces
    // True at once for the current staff; otherwise the data joins the end
    // of that staff's spanner list.
    bool SetStaff(CStaff* pStaff);
    CStaff* GetStaff() const { return m_pStaff; }
    // Only the staff's own bookkeeping: the staff that holds the data.
    void SetStaffPointer(CStaff* pStaff) { m_pStaff = pStaff; }
    CChunk* GetStart() const { return m_pStart; }
    CChunk* GetEnd() const { return m_pEnd; }
    DWORD GetStartTag() const { return SpannerTagOf(m_nTag, '['); }
    DWORD GetEndTag() const { return SpannerTagOf(m_nTag, ']'); }
    DWORD GetPieceTag() const { return SpannerTagOf(m_nTag, '~'); }
    const std::vector<CLongChunk*>& GetPieces() const { return m_pieces; }
    bool IsFirstPiece(const CLongChunk* pPiece) const;
    bool IsLastPiece(const CLongChunk* pPiece) const;
    // A destroyed piece leaves the list.
    void ForgetPiece(CLongChunk* pPiece);
    // One step "Change chunk visibility".
    void SetHiddenUndoable(CTransaction* pTransaction, bool bHidden);
    // Always through the atom.
    bool SetPropertyUndoable(CTransaction* pTransaction, int nIndex, int nValue);
    // Leaves the staff and is destroyed; a given list collects the pieces
    // and then the data, for identity only.
    void Remove(CScoreObjectList* pList);
    // The MIDI peer of the staff processes its pending synchronisation
    // (nothing until staves have MIDI peers).
    void SyncMidi() {}

    // ---- link-id rows (prepared when they are not three)
    void SetStaffLinkId(DWORD nId);
    void SetEndLinkIds(DWORD nStartId, DWORD nEndId);
    void AddLinkId2(DWORD nId);
    int CountLinkIds2() const;

protected:
    // Step 2 and 3 of Recalc: the pieces from the first measure to the last
    // along the staff (none when either is missing).
    void RebuildPieces(CMeasure* pFirst, CMeasure* pLast);
    // Sets the pieces' ends from the measures and the given line x of the
    // first and last piece, and their lengths; the total width, at least 1.
    int LayOutPieces(int nFirstLeft, int nLastRight);
    // A new data of the kind's tag on the staff: through the creation atom
    // with a history, directly otherwise; null when it cannot be made.
    CLongChunkData* CreateSameKindUndoable(CTransaction* pTransaction, CStaff* pStaff) const;
    // A marker of the data in the measure at x, the same way.
    static void CreateMarkerUndoable(CTransaction* pTransaction, CLongChunkData* pData, CMeasure* pMeasure, DWORD nTag,
                                     int x);
    // Where a paste puts this spanner's markers: the target measures the map
    // gives for the markers' measures, the places shifted by nOffsetX and
    // carried on into the following measures; false when a measure is
    // missing or the end would fall before the start. With bReduceAtLast a
    // place beyond the staff's last measure still drops by one measure
    // width there (the kinds whose paste stops so at the staff's end).
    bool FindPastePlaces(CPasteAssociationsMap* pMap, int nOffsetX, CMeasure** ppStart, int* pStartX,
                         CMeasure** ppEnd, int* pEndX, bool bReduceAtLast = false) const;
    // A pasted marker kind: a new data with both markers at the paste places
    // (the end at the measure's end when it would fall before the start in
    // one measure) and this spanner's properties; null, with nothing
    // created, when the places cannot be found.
    CLongChunkData* PasteWithMarkersUndoable(CStaff* pStaff, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                                             int nOffsetX, bool bReduceAtLast = false);
    // The vertical events between the markers (see ForEachCoveredEvent).
    std::vector<CVerticalEventChunk*> CollectCoveredEvents() const;
    // ---- kinds bounded by two chunks (chords or notes) instead of markers
    // The chord an end stands for: the chord itself or a note's chord.
    static CDurationChunk* ChordOfEnd(const CChunk* pEnd);
    // The measure of the end's chord, when both ends have a chord.
    static CMeasure* MeasureOfEnd(const CChunk* pEnd, const CChunk* pOther);
    // The line x of the end's chord (0 without one).
    static int LineXOfEnd(const CChunk* pEnd);
    // Ends on two staves delete the spanner; ends moved together to another
    // staff take it there.
    void RehomeBetweenUndoable(CTransaction* pTransaction, const CChunk* pFirst, const CChunk* pSecond);
    // The values undo must restore before a marker kind is deleted.
    virtual void RecordValuesUndoable(CTransaction*) {}
    // The label of the kind's delete step.
    virtual int GetDeleteLabel() const { return 0; }
    // Deletes both markers (through atoms with a history) and then the data:
    // the result of the data's deletion.
    bool DeleteMarkersAndData(CTransaction* pTransaction);
    // Deletes the data alone, once its ends are let go: through its atom
    // with an undo history, at once without (nothing may touch it
    // afterwards). The result of the deletion.
    bool DeleteDataUndoable(CTransaction* pTransaction);

    CChunk* m_pStart = nullptr;
    CChunk* m_pEnd = nullptr;
    CStaff* m_pStaff = nullptr;
    bool m_bHidden = false;
    std::vector<CLongChunk*> m_pieces;
};

// The start or end marker of a spanner, standing in a measure.
class CLongChunkEnd : public CMeasureChunk {
public:
    CLongChunkEnd(DWORD nTag, DWORD nId);
    // Detaches itself from its data first.
    ~CLongChunkEnd() override;

    void SetSelected(bool bSelected) override;
    // The measure chunk body, then the data id.
    void Read(CRozReader* pReader) override;
    // Binds the data named by row 1; the measure binds itself.
    void Link(CScoreObject* pObject) override;
    // The data's deletion; false without data.
    bool DeleteUndoable(CTransaction* pTransaction) override;
    // A loaded marker that no spanner took (no data id, or one naming no
    // spanner) is damaged: it leaves its measure and is destroyed.
    bool DropIfIncomplete(CTransaction* pTransaction) override;
    int GetVoice() const override;
    // Row 0 the measure, row 1 the data.
    void PrepareLinkIds() override;
    bool IsLongChunkEnd() const override { return true; }
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    // Markers are not drawn: the spanner's pieces are.
    void Draw(CDrawContext*, ChunkGraphicEntry*, int, int) override {}
    int GetToolId(CDrawnItem*) override { return 0; }
    void Place(CGraphicEntryPool*, int, int, std::vector<int>*, int) override {}

    // The spanner is rebuilt around the marker's new place.
    void AfterMove() override;
    void SelectIfVoice(const int* pVoices, int nCount);
    CLongChunkData* GetData() const { return m_pData; }
    void SetData(CLongChunkData* pData) { m_pData = pData; }
    bool IsStartMarker() const;
    bool IsEndMarker() const;
    void SetDataId(DWORD nId);
    DWORD GetDataLinkId() const;
    // Moves the marker to the line x (a fraction of its measure's width),
    // then lays the spanner out again.
    void DragMarker(int x, CTransaction* pTransaction);
    // Moves the marker by d (a place in its measure; below 0 or beyond
    // 0x8000 it passes into the previous or next measure of the staff, which
    // is shown when hidden). It never passes its partner in the same
    // measure: it stops one unit before it.
    void MoveMarker(int d, CTransaction* pTransaction);

private:
    CLongChunkData* m_pData = nullptr;
};

// A run-time piece of a spanner in one measure; never stored.
class CLongChunk : public CMeasureChunk {
public:
    CLongChunk(DWORD nTag, DWORD nId, CLongChunkData* pData);
    // Leaves its data's list of pieces.
    ~CLongChunk() override;

    bool IsHidden() const override;
    void SetHidden(bool bHidden) override;
    void SetVoiceUndoable(CTransaction* pTransaction, int nVoice) override;
    int GetVoice() const override;
    bool DeleteUndoable(CTransaction* pTransaction) override;
    // By the handle's kind bits: 4 moves the spanner vertically, then 2
    // drags the end marker, else 1 the start marker (less the handle's
    // offset).
    void DragTo(CDrawnItem* pItem, int x, int y, CTransaction* pTransaction) override;
    // A start handle on the first piece and an end handle on the last.
    void AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry) override;
    // Pieces are never stored.
    void Write(CRozWriter*, bool) override {}
    bool IsLongChunk() const override { return true; }
    // One graphic entry from the piece's left end to its right end.
    void Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices,
               int nFlags) override;
    // The curve, line or bracket rendering belongs to the drawing context.
    void Draw(CDrawContext*, ChunkGraphicEntry*, int, int) override {}
    int GetToolId(CDrawnItem*) override { return 0; }

    CLongChunkData* GetData() const { return m_pData; }
    // Only the data lets go of it before the piece is destroyed.
    void ReleaseData() { m_pData = nullptr; }
    bool IsFirstPiece() const;
    bool IsLastPiece() const;
    int GetValue() const;
    CScore* GetScore() const;
    int GetPieceLeft() const { return m_nPieceLeft; }
    int GetPieceRight() const { return m_nPieceRight; }
    int GetLengthBeforeRaw() const { return m_nLengthBefore; }
    int GetLengthAfterRaw() const { return m_nLengthAfter; }
    void SetExtent(int nLeft, int nRight)
    {
        m_nPieceLeft = nLeft;
        m_nPieceRight = nRight;
    }
    void SetLengths(int nBefore, int nAfter)
    {
        m_nLengthBefore = nBefore;
        m_nLengthAfter = nAfter;
    }
    // For the kinds' Place and Draw, by the staff space of the line.
    int GetStartExtension(int nStaffSpace) const;
    int GetEndExtension(int nStaffSpace) const;
    int GetLengthAfter(int nStaffSpace) const;
    int GetLengthBefore(int nStaffSpace) const;

protected:
    // One graphic entry for a line with a word at its start (crescendo,
    // accelerando): from the piece's left to its right and the end
    // extension, a step below the data's height to two steps above it.
    void PlaceWordLine(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices);
    // The staff space of the entry's line (the measure's when it has none).
    int GetEntryStaffSpace(const ChunkGraphicEntry* pEntry) const;
    // A handle at (x, y) with its style, kind, offset and flags; its index
    // goes to the list. The handle's index, -1 when the pool is full.
    int AddHandle(CHandlePool* pPool, std::vector<int>* pIndices, int x, int y, unsigned nStyle, unsigned nKind,
                  int nOffset, unsigned nFlags);

    CLongChunkData* m_pData;
    int m_nPieceLeft = 0;
    int m_nPieceRight = 0;
    int m_nLengthBefore = 0;
    int m_nLengthAfter = 0;
};

template <class Function>
void CLongChunkData::ForEachCoveredEvent(Function function) const
{
    for (CVerticalEventChunk* pEvent : CollectCoveredEvents())
        function(pEvent);
}

} // namespace qv
