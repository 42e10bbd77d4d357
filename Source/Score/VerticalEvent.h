// Vertical events: the time points of a measure. A vertical event stands
// in its measure's chunk list like any positioned chunk and holds, in four
// voice slots, the chords, rests and tablature chords that begin there,
// together with its musical time, its grace kind, the lyric syllables sung
// at that point and the clef and dynamics mark in force.
//
// CVeBaseChunk is shared with the visiting events that stand for a time
// point on a neighbouring staff; CVerticalEventChunk is the stored kind.
#pragma once

#include "Score/LyricSyllable.h"
#include "Score/MeasureChunk.h"
#include "Score/SubRecord.h"

#include <array>
#include <vector>

namespace qv {

class CArpeggioChunk;
class CClefChunk;
class CDC;
class CDurationChunk;
class CDynaSymbolChunk;
class CNoteChunk;
class CScoreSelection;
class CStaffLine;
class CTempoChunkData;
class CVisitingVe;
struct RecognizedMark;

inline constexpr DWORD TAG_VERTICAL_EVENT = MakeTag("vert");

// The accidental context of a staff at a time point: alterations by octave
// (11) and diatonic step (7), each -2 to 2. Every event keeps two, so a
// byte a cell: a large score's events held tens of megabytes of ints.
using AccidentalContext = std::array<std::array<signed char, 7>, 11>;

class CVeBaseChunk : public CMeasureChunk {
public:
    CVeBaseChunk(DWORD nTag, DWORD nId);
    // Leaves its clef's list of events.
    ~CVeBaseChunk() override;

    // Moves the event from the old clef's list to the new one's.
    void SetClef(CClefChunk* pClef);
    // The clef in force: the event's own, else its measure's start clef,
    // else a treble clef shared by all events.
    CClefChunk* GetClef() const;
    CClefChunk* GetClefPointer() const { return m_pClef; }
    const AccidentalContext& GetContextBefore() const { return m_contextBefore; }
    const AccidentalContext& GetContextAfter() const { return m_contextAfter; }
    // For a pitch word's staff bits: the clef in force and the accidental
    // context after the event (null for a staff the event cannot answer for).
    virtual CClefChunk* GetClefForStaff(DWORD nStaffBits) const;
    virtual const AccidentalContext* GetContextTable(DWORD nStaffBits) const;
    // The measure's walk in x order: records the running accidental context
    // before the event, applies the accidentals of its notes on this staff,
    // records the context after it and lets the notes refresh their steps.
    virtual void SetAccidentalContext(AccidentalContext* pRunning);

protected:
    // The accidentals of the notes of the chords that are written on the
    // staff of the selector, applied to the running context.
    void ApplyAccidentals(const CVeBaseChunk* pOwner, DWORD nStaffBits, AccidentalContext* pRunning) const;
    // The clef whose steps the accidentals of the owner's notes on that
    // staff follow; null where they set none (no vertical event, a
    // percussion or tablature staff).
    const CClefChunk* AccidentalClef(const CVeBaseChunk* pOwner, DWORD nStaffBits) const;
    // The note's accidental, at its step, in the running context.
    static void ApplyAccidental(const CNoteChunk* pNote, int nStep, AccidentalContext* pRunning);

    CClefChunk* m_pClef = nullptr;
    AccidentalContext m_contextAfter{};
    AccidentalContext m_contextBefore{};
};

class CVerticalEventChunk : public CVeBaseChunk {
public:
    static constexpr int kVoiceSlots = 4;
    // The record counts its lyric lines in one byte.
    static constexpr int kMaxLyricLines = 0xFF;

    explicit CVerticalEventChunk(DWORD nId);
    // Destroys its voice chunks; its visiting events lose their owner and
    // stay until their measures remove them.
    ~CVerticalEventChunk() override;

    void ClearPendingSelected() override;
    void SetSelected(bool bSelected) override;
    bool CommitSelection() override;
    void Read(CRozReader* pReader) override;
    // Voice chunks go into the slots that name them; anything else is the
    // measure's business.
    void Link(CScoreObject* pObject) override;
    // An event none of whose voices was found leaves its measure and is destroyed.
    bool DropIfIncomplete(CTransaction* pTransaction) override;
    bool MayDropIfIncomplete() const override;
    void CollectObjects(CScoreObjectList* pList) override;
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nEnabled) override;
    bool IsValid() const override;
    CChunk* FindChildById(DWORD nId) override;
    int GetToolId(CDrawnItem* pItem) override;
    void WriteChildren(CRozWriter* pWriter, bool bSelectionOnly) override;
    // Rows 0 (the measure) and 2 (four voices and the arpeggio).
    void PrepareLinkIds() override;
    bool IsPendingSelectedForward() const override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    void ClearMarkedDeep() override;
    bool SetMeasure(CMeasure* pMeasure) override;
    // Its visiting events leave their measures with it.
    bool RemoveFromMeasure(CMeasure* pMeasure, bool bDestroy, CScoreObjectList* pRemoved) override;
    // One graphic entry spanning the staves above and below; the voice
    // chunks place themselves inside it.
    void Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices,
               int nFlags) override;
    // Sets X; the voice chunks refresh their layout and the visiting
    // events follow.
    void SetPosition(int x) override;
    void AfterMove() override;
    bool IsPendingSelectedDeep(DWORD nTag = 0) const override;
    void SetAccidentalContext(AccidentalContext* pRunning) override;
    // Every voice chunk's ledger lines of its notes on the staff at the
    // offset (-1 above, 0 own, 1 below).
    void DrawLedgerLines(CDrawContext* pContext, int nStaffOffset) const;
    // For the staff above or below: the visiting event's clef and context
    // (made on demand); the event's own where none can be made.
    CClefChunk* GetClefForStaff(DWORD nStaffBits) const override;
    const AccidentalContext* GetContextTable(DWORD nStaffBits) const override;

    // ---- visiting events
    // The event's stand-in on the staff above (PITCH_WORD_STAFF_ABOVE) or
    // below (PITCH_WORD_STAFF_BELOW), made in the neighbouring measure of
    // the system at the event's x when there is none yet; null for the own
    // staff, another selector, or when there is no neighbouring measure.
    CVisitingVe* EnsureVisitingEvent(DWORD nStaffBits);
    CVisitingVe* GetVisitingEvent(DWORD nStaffBits) const;
    // Clears the pointers that name the visiting event.
    void ForgetVisitingEvent(const CVisitingVe* pVisiting);

    // ---- voice slots
    CDurationChunk* GetVoiceChunk(int nSlot) const;
    // The lowest empty slot, or -1.
    int FindFreeVoice() const;
    bool IsVoiceFree(int nSlot) const;
    // Takes the chunk into the slot (-1: the lowest empty one, written
    // back); false when the slot is taken or none is free.
    bool AddDurationChunk(CDurationChunk* pChunk, int* pSlot);
    void RemoveDurationChunk(CDurationChunk* pChunk);
    // Puts the chunk into the slot; the chunk that stood there moves to the
    // other slot.
    bool MoveVoice(CDurationChunk* pChunk, int nSlot, int nOtherSlot);
    int CountVoiceChunks() const;
    // The lowest filled slot, -1 for none.
    int FindLowestFilledSlot() const;
    // The voice chunk after pChunk in slot order (the first for null).
    CDurationChunk* FindNextVoiceChunk(const CDurationChunk* pChunk) const;
    // The voices' refresh after a change of the slots: arpeggio, voice
    // arrangement, and the column's times.
    void RefreshArpeggio();
    // The contexts of the event's measure and of its visiting events' measures.
    void RefreshContexts();
    void ArrangeVoices();
    // New slot i takes the chunk of old slot permutation[i]; the column
    // rebuilds its times. False, with nothing moved, for anything but a
    // permutation of 0..3.
    bool ReorderVoices(const std::array<int, kVoiceSlots>& permutation);
    // The same through its atom when the transaction keeps a history.
    void ReorderVoicesUndoable(CTransaction* pTransaction, const std::array<int, kVoiceSlots>& permutation);
    // The permutation that orders the filled slots by their chunks' left
    // edges on the scanned page (empty slots last, ties keep their order).
    std::array<int, kVoiceSlots> GetOrderByRecogLeft() const;
    static bool IsPermutation(const std::array<int, kVoiceSlots>& permutation);

    // ---- neighbours along the staff
    // The next chunk (of any kind, else the next vertical event) within the
    // measure or along the whole staff; null at the end.
    CMeasureChunk* GetNext(bool bWithinMeasure, bool bAnyKind) const;
    CMeasureChunk* GetPrevious(bool bWithinMeasure, bool bAnyKind) const;
    // The next (previous) chunk of the voice slot after (before) the chunk's
    // event, along the staff across measures.
    static CDurationChunk* FindNextInVoiceAlongStaff(const CDurationChunk* pChunk, int nSlot);
    static CDurationChunk* FindPrevInVoiceAlongStaff(const CDurationChunk* pChunk, int nSlot);

    // ---- moving, pasting, palette
    // Whether the event may stand at x, keeping clear of its neighbours and
    // the clefs around it; a refused x comes with a proposal.
    bool AcceptsPosition(int x, int* pProposed) const;
    bool AdjustPosition(int x, int* pProposed, int nExtra) override;
    // The move with the starts and ends of the spanners at the event.
    bool SetPositionUndoable(CTransaction* pTransaction, int x) override;
    // The move of the event alone.
    bool SetOwnPositionUndoable(CTransaction* pTransaction, int x);
    // A copy at the offset (carried on into the following measures of the
    // staff; nothing beyond the last), merged into an event standing there
    // unless ties, beams or a grace difference keep them apart.
    void InsertCopyUndoable(CMeasure* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                            const BYTE* pOptions, int nOffsetX) override;
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
    // Two paired handles above and below the staff that move the event.
    void AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry) override;
    // Applies the voice order the score's voice analysis proposes (new slot
    // i takes old slot proposal[i]; through its atom with history); with
    // bFixSpanners the tuplets, ties and slurs starting at a chord follow
    // its voice. Then, identity or not, every beam takes the voice of its
    // chords here.
    void NormalizeVoicesUndoable(CTransaction* pTransaction, const std::array<int, kVoiceSlots>& proposal,
                                 bool bFixSpanners);
    // The same with the order the voice analysis proposes (CVoicesStruct).
    void NormalizeVoicesUndoable(CTransaction* pTransaction, bool bFixSpanners);
    // The chunk in the slot takes the slot as its permanent voice; the
    // others drop a permanent voice that is not their slot.
    void SyncPermanentVoicesUndoable(CTransaction* pTransaction, int nSlot);

    // ---- queries over the voices
    int CountVoices(bool bChordsOnly) const;
    bool HasVoices() const { return CountVoiceChunks() > 0; }
    int GetVoiceTicks(int nSlot, bool bNominal) const;
    int GetLongestDuration(bool bNominal) const;
    // The shortest length above 0; 0 when there is none.
    int GetShortestDuration(bool bNominal) const;
    int CountNotes() const;
    int GetMaxAccidentalWidth() const;
    int GetMaxRightExtent() const;
    int GetHighestTopExtent() const;
    int GetLowestBottomExtent() const;
    int GetRecogLeft() const;
    int GetRecogTop() const;
    int GetRecogRight() const;
    int GetRecogBottom() const;
    // The union of the voices' rectangles; absent when none has one.
    CSubRecord GetRecogRect() const;
    void SumNoteWidths(int* pSum, int* pCount) const;
    int GetAverageVelocity() const;
    int GetAverageEffectiveVelocity() const;
    bool IsOnTablatureStaff() const;
    // Whether a slot holds a tablature chord.
    bool HasTabChord() const;
    // The smallest fret above 0 of the tablature chords, 0x7FFFFFFF without one.
    int GetLowestFret() const;
    // Chooses string and fret of every tablature note again (the notes
    // beyond the staff's strings are deleted), the hand near the lowest
    // fret of the previous event; then the contexts are refreshed.
    void RefreshTabFingering(CTransaction* pTransaction);
    // Turns the chords of slots 0 and 1 into tablature chords (the others
    // go; at most one note a string), or every tablature chord into a chord;
    // values, dots and the pitches the notes recorded stay.
    void ConvertVoicesUndoable(CTransaction* pTransaction, bool bToTablature);
    // False when the two would fill more than four slots or share a beam.
    bool CanMergeWith(const CVerticalEventChunk* pOther) const;
    // The note whose head the recognised mark matches best, or null.
    CNoteChunk* FindNoteForMark(const RecognizedMark& mark, int nSide, int* pDistance) const;
    void SelectVoices(const int* pSlots, int nCount, bool bDeselectOthers);
    // Every voice chunk (only the pending-selected ones) into the view's
    // selection, in slot order.
    void CollectVoices(CScoreSelection* pSelection) const;
    void CollectPendingVoices(CScoreSelection* pSelection) const;
    void CacheSoundingPitches();
    void ResetTiming();
    // Layers 10..13 by the voices' left edges on the scanned page.
    void AssignLayersByPosition();

    // ---- bulk edits of the pending-selected voices
    // Deletes them (the whole event when nothing is left); the lowest slot
    // still filled, -1 for none.
    int DeleteSelectedUndoable(CTransaction* pTransaction);
    void TransposeSelectedUndoable(CTransaction* pTransaction, int nSteps, int nStaffShift);
    void ToggleSelectedHooksUndoable(CTransaction* pTransaction);
    // Fresh articulations, and no slurs, on the selected chords.
    void ClearSelectedArticulationsUndoable(CTransaction* pTransaction);
    void SetSelectedArticulationUndoable(CTransaction* pTransaction, int nKind, bool bAbove);
    // The head kind of every chord's notes like the model (all for null).
    void SetHeadKindLikeUndoable(CTransaction* pTransaction, const CNoteChunk* pModel, int nKind);
    void SetSelectedHeadKindUndoable(CTransaction* pTransaction, int nKind);
    void RepairTiesUndoable(CTransaction* pTransaction);
    // Every note of every chord.
    void SetVelocityUndoable(CTransaction* pTransaction, int nVelocity);
    void SetScaledVelocityUndoable(CTransaction* pTransaction, int nVelocity);
    void MoveSpannerStartsUndoable(CTransaction* pTransaction, int x, bool bAnyMeasure, bool bOnlyIfNeeded);
    void MoveSpannerEndsUndoable(CTransaction* pTransaction, int x, bool bAnyMeasure, bool bOnlyIfNeeded);
    // Starts to X - 1, ends to X + 1.
    void ReanchorSpannersUndoable(CTransaction* pTransaction);
    // Moves the voices into the target until it is full; chunks sharing
    // a beam with the target stay.
    void MergeIntoUndoable(CTransaction* pTransaction, CVerticalEventChunk* pTarget);
    void MergeSelectedIntoUndoable(CTransaction* pTransaction, CVerticalEventChunk* pTarget);
    // Pulls the selected stacked voices apart into events of their own
    // between the neighbours.
    void SpreadSelectedVoicesUndoable(CTransaction* pTransaction);
    void SwapSelectedLayersUndoable(CTransaction* pTransaction);

    // ---- editing
    // One step "Delete vertical event": the voices delete themselves; with
    // history the grace kind and the lyrics are recorded first, so that undo
    // brings the event back with them.
    bool DeleteUndoable(CTransaction* pTransaction) override;
    // Every voice chunk that is no longer valid (a chord left without
    // notes) deletes itself.
    void DeleteInvalidVoicesUndoable(CTransaction* pTransaction);
    // Only through the atom: without an open step nothing changes.
    void SetGraceKindUndoable(CTransaction* pTransaction, BYTE nKind);

    // ---- time, grace kind, lyrics
    int GetEventTime() const { return m_nTime; }
    void SetEventTime(int nTime) { m_nTime = nTime; }
    int GetTimeShift() const { return m_nTimeShift; }
    void SetTimeShift(int nShift) { m_nTimeShift = nShift; }
    BYTE GetGraceKind() const { return m_nGraceKind; }
    void SetGraceKind(BYTE nKind) { m_nGraceKind = nKind; }
    const std::vector<LyricSyllable>& GetLyrics() const { return m_lyrics; }
    // A copy of the line, an empty syllable beyond the stored lines.
    LyricSyllable GetLyricLine(int nLine) const;
    // Stores the syllable at the line (an empty one beyond the stored lines
    // changes nothing) and trims trailing empty lines; the measure counts
    // its lyric lines again. False for a line the record cannot hold.
    bool SetLyricLine(const LyricSyllable& syllable, int nLine);
    // The lines that are not empty.
    int CountLyricLines() const;
    // Drops the empty lines at the end.
    void TrimLyrics();
    // One step "Set lyric" through the atom (no direct path).
    void SetLyricUndoable(CTransaction* pTransaction, int nLine, const LyricSyllable& syllable);
    void SetLyricTextUndoable(CTransaction* pTransaction, int nLine, const CString& strText, char cSeparator);
    // A new empty line n; the lines from n on move one line down the page.
    void InsertLyricLineUndoable(CTransaction* pTransaction, int nLine);
    // Line n goes; the lines after it move one line up.
    void DeleteLyricLineUndoable(CTransaction* pTransaction, int nLine);
    int GetEditedLyricLine() const { return m_nEditedLyricLine; }
    void SetEditedLyricLine(int nLine) { m_nEditedLyricLine = nLine; }
    // Every syllable measures its width in the score's lyric style.
    void MeasureLyrics(CDC* pDC);
    // The lyric anchor entry of the event on its staff line.
    void PlaceLyricEntry(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices);
    // The handle that drags the lyric line of the staff line, when a
    // measure of the line has lyrics.
    void AddLyricHitItem(CHandlePool* pPool, std::vector<int>* pIndices, const CStaffLine* pLine);
    // What the lyrics of the event draw on its staff line, from its lyric
    // entry and those of the events before and after it on the line (null
    // at the line's ends): the syllables, the hyphens to the next event and
    // the extender lines.
    struct LyricMark {
        enum Kind { SYLLABLE, HYPHEN, EXTENDER };
        Kind kind = SYLLABLE;
        int line = 0;
        int x = 0;
        // The end of an extender.
        int xEnd = 0;
        CString text;
    };
    std::vector<LyricMark> LayoutLyrics(const ChunkGraphicEntry& own, const ChunkGraphicEntry* pPrevious,
                                        const ChunkGraphicEntry* pNext) const;
    // Draws those marks on the lyric lines of the staff line.
    void DrawLyrics(CDrawContext* pContext, const ChunkGraphicEntry& own, const ChunkGraphicEntry* pPrevious,
                    const ChunkGraphicEntry* pNext) const;

    // ---- the arpeggio before the event's chords (the event holds it and
    // destroys it with itself)
    CArpeggioChunk* GetArpeggio() const { return m_pArpeggio; }
    // The pointer alone: the arpeggio's SetVerticalEvent and detachment.
    void SetArpeggio(CArpeggioChunk* pArpeggio) { m_pArpeggio = pArpeggio; }

    // ---- dynamics in force (kept by the measure's RefreshDynamics)
    CDynaSymbolChunk* GetDynamics() const { return m_pDynamics; }
    // Leaves the old mark's list of events and joins the new one's.
    void SetDynamics(CDynaSymbolChunk* pMark);

    // ---- tempo spanners whose stretch includes the event (each lists the
    // event in turn)
    void AddTempoSpanner(CTempoChunkData* pData);
    void RemoveTempoSpanner(CTempoChunkData* pData);
    const std::vector<CTempoChunkData*>& GetTempoSpanners() const { return m_tempoSpanners; }

private:
    // The start (end) markers of the tempo lines that begin (end) at the
    // event go to x of its measure: one in another measure only with
    // bAnyMeasure; one already at or before (after) x stays when asked only
    // if needed or when the line covers this event alone.
    void MoveTempoMarkersUndoable(CTransaction* pTransaction, int x, bool bAnyMeasure, bool bOnlyIfNeeded,
                                  bool bStarts);

    // The measure's ids of the voice slots and the arpeggio, row 2.
    static constexpr int kLinkRowVoices = 2;
    static constexpr int kArpeggioCell = 4;

    // Each slot that holds a chunk, then the chunk's notes, into the list.
    void CollectRemoved(CScoreObjectList* pRemoved) const;

    std::array<CDurationChunk*, kVoiceSlots> m_voices{};
    CVisitingVe* m_pVisitingAbove = nullptr;
    CVisitingVe* m_pVisitingBelow = nullptr;
    CArpeggioChunk* m_pArpeggio = nullptr;
    int m_nTime = 0;
    int m_nTimeShift = 0;
    BYTE m_nGraceKind = 0;
    int m_nEditedLyricLine = -1;
    std::vector<LyricSyllable> m_lyrics;
    CDynaSymbolChunk* m_pDynamics = nullptr;
    std::vector<CTempoChunkData*> m_tempoSpanners;
};

// The chunk as a vertical event of its measure (its tag is made by that
// class alone), else null: cheaper than a cast where every chunk of many
// measures is asked.
inline CVerticalEventChunk* AsMeasureEvent(CMeasureChunk* pChunk)
{
    return pChunk != nullptr && pChunk->GetTag() == TAG_VERTICAL_EVENT ? static_cast<CVerticalEventChunk*>(pChunk)
                                                                         : nullptr;
}

inline const CVerticalEventChunk* AsMeasureEvent(const CMeasureChunk* pChunk)
{
    return AsMeasureEvent(const_cast<CMeasureChunk*>(pChunk));
}

} // namespace qv
