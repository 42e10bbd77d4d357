// CTabulatureStemChunk: a chord on a tablature staff ('tstm'). It fills one
// voice slot of a vertical event like a chord, owns tablature notes (string
// and fret instead of a pitch) in the order they were added, and shows its
// rhythm as a small stem above the lines (voice 1: below). It has no stem
// length, articulations or spanner lists besides a beam.
#pragma once

#include "Score/DurationChunk.h"

#include <climits>
#include <vector>

namespace qv {

class CTabulatureNoteChunk;

// A pasted chord of either kind takes the layer and dots of the clipboard's
// chord, and the paste map records it; false without a copy.
bool TakePastedValues(const CDurationChunk& source, CDurationChunk* pCopy, CTransaction* pTransaction,
                      CPasteAssociationsMap* pMap);

class CTabulatureStemChunk : public CDurationChunk {
public:
    static constexpr int kNoFret = INT_MAX;
    // Recognition makes a chord whose printed rhythm it could not read a
    // 128th (the shortest code), for the durations its spacing suggests to
    // replace when the part is completed.
    static constexpr int kUnreadRhythmCode = 9;

    CTabulatureStemChunk(DWORD nId, int nDurationCode, int nDots);
    // Leaves its beam and deletes its notes.
    ~CTabulatureStemChunk() override;

    // The duration chunk's body, then the note ids; the beam's id only from
    // version 579. The beam binds its chords (CBeamChunkData::Link): the
    // chord's own link to it is read and left, so that the chord never
    // keeps a beam that does not list it.
    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    void WriteChildren(CRozWriter* pWriter, bool bSelectionOnly) override;
    // Row 2 the notes.
    void PrepareLinkIds() override;
    void Link(CScoreObject* pObject) override;
    void CollectObjects(CScoreObjectList* pList) override;
    bool IsValid() const override;
    CChunk* FindChildById(DWORD nId) override;
    void SetPendingSelected() override;
    void ClearPendingSelected() override;
    void SetSelected(bool bSelected) override;
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    // The note tool of the duration (a quarter for codes outside 1..9).
    int GetToolId(CDrawnItem* pItem) override;
    // The dot tool.
    int GetSecondaryToolId2(CDrawnItem* pItem) override;
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
    // One step "Delete note" (the chord leaves its beam); through the
    // chunk's own item, when the event holds this one note only, the whole
    // event.
    bool DeleteUndoable(CTransaction* pTransaction) override;
    bool DeleteUndoable(CTransaction* pTransaction, const CDrawnItem* pItem) override;

    void ClearMarkedDeep() override;
    // Only tablature notes join; they keep the order they come in.
    bool AddNote(CChunk* pNote) override;
    void RemoveNote(CChunk* pNote) override;
    bool CanHoldNotes() const override { return true; }
    int GetAccidentalWidth() const override { return 0; }
    int GetRightExtent() const override { return 0; }
    // The rhythm's item above the lines (voice 0) or below them, and every
    // note's fret item.
    void Place(CGraphicEntryPool* pPool, int nEventEntry, int nStaffSpace, int nOriginX, std::vector<int>* pIndices,
               int nFlags) override;
    bool IsTremoloLeader() const override { return false; }
    // The event's x, plus half the unit (-1: the line's staff space) when
    // the stem points up.
    int GetX(int nStaffSpace) const override;
    // The event refreshes its contexts.
    void RefreshLayout() override;
    // The staff's top and bottom lines.
    int GetTopExtent(bool bRaw) const override;
    int GetBottomExtent(bool bRaw) const override;
    DWORD GetTopPitch() const override;
    DWORD GetBottomPitch() const override;
    bool IsOnStaffAbove() const override { return false; }
    bool IsOnStaffBelow() const override { return false; }
    int GetStaffSelector() const override { return 1; }
    CChunk* GetFirstNote() const override;
    CChunk* GetLastNote() const override;
    CChunk* GetNextNote(const CChunk* pNote) const override;
    // A copy in the target's slot: a chord of the same value on a normal
    // staff (the notes sound as these do), a tablature chord otherwise.
    void PasteInto(CVerticalEventChunk* pTarget, int nSlot, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                   const BYTE* pOptions) override;

    // ---- notes
    const std::vector<CTabulatureNoteChunk*>& GetNotes() const { return m_notes; }
    // A new note (string 0, fret 0) with the id, joined to the chord at the
    // index (-1: last).
    CTabulatureNoteChunk* CreateNote(DWORD nId, int nIndex = -1);
    int IndexOfNote(const CChunk* pNote) const;
    // Appends the notes to the list.
    void AppendNotes(std::vector<CTabulatureNoteChunk*>* pList) const;
    // The smallest fret above 0 among the notes, kNoFret without one.
    int GetLowestFret() const;
    bool HasNoteOnString(int nString) const;
    CTabulatureNoteChunk* FindNoteOnString(int nString) const;
    // The notes' sounding pitches, in note order.
    std::vector<int> CollectSoundingPitches() const;
    void CacheSoundingPitches();
    // Voice 1 points down.
    bool IsStemDown() const override { return GetVoice() == 1; }

    // ---- editing
    // The event chooses the strings of its notes again and refreshes its
    // contexts.
    void RearrangeEventUndoable(CTransaction* pTransaction);
    // Takes the other chord's notes on strings still free here, its
    // shorter value and, when this one has none, its beam.
    void MergeFromUndoable(CTransaction* pTransaction, CTabulatureStemChunk* pOther);

private:
    static constexpr int kLinkRowNotes = 2;

    void JoinNote(CTabulatureNoteChunk* pNote);

    std::vector<CTabulatureNoteChunk*> m_notes;
};

} // namespace qv
