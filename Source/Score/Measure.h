// CMeasure: the cell where one staff and one system cross. It owns the
// chunks that stand in that staff in that bar, kept sorted by their x
// (clefs, vertical events, texts, dynamics, MIDI event chunks, spanner
// markers), points to the clef, key signature and dynamics mark in force,
// carries the geometry of its staff, and derives the musical time of its
// vertical events from their order and the durations in their voices.
//
// Chunks enter and leave the list only through AddChunk and RemoveChunk,
// which the chunks' own SetMeasure and RemoveFromMeasure call.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/ScoreObject.h"

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace qv {

class CChunk;
class CClefChunk;
class CDC;
class CDrawContext;
class CDynaSymbolChunk;
class CDurationChunk;
class CKeySignatureChunk;
class CLongChunkEnd;
class CMeasureChunk;
struct MeasureRecogRecord;
struct RecognizedMark;
class CNoteChunk;
class CPasteAssociationsMap;
class CRestChunk;
class CRozWriter;
class CStemChunk;
class CTabulatureNoteChunk;
class CScore;
class CScoreSelection;
class CStaff;
class CSystem;
class CSystemManager;
class CTimeSignatureChunk;
struct ChunkGraphicEntry;
template <class Record>
class CDrawnItemPool;
using CGraphicEntryPool = CDrawnItemPool<ChunkGraphicEntry>;
class CTransaction;
class CVerticalEventChunk;
struct VoiceRecord;

class CMeasure : public CScoreObject {
public:
    // The measure parameters that COpMeasureParam changes.
    enum Param {
        PARAM_SPACE_ABOVE = 0,
        PARAM_SPACE_BELOW = 1,
        PARAM_STAFF_SPACE = 2,
        PARAM_LYRICS_POS = 3,
        PARAM_LINE_COUNT = 4,
        PARAM_LOWEST_LINE_POS = 5,
        PARAM_HIDDEN_LINES = 6,
    };
    static constexpr int kDefaultSpace = 2286;
    static constexpr int kDefaultStaffSpace = 609;
    static constexpr int kDefaultLyricsPos = 0x087FF900;
    static constexpr int kDefaultLowestLinePos = 0x8000;
    static constexpr int kDefaultLineCount = 5;
    // The largest staff space the record's 16-bit field holds.
    static constexpr int kMaxStaffSpace = 0xFFFF;

    explicit CMeasure(DWORD nId);
    // Destroys the chunks and leaves the lists of the clefs, key signature
    // and dynamics marks it points to.
    ~CMeasure() override;

    // ---- record and loading
    void Read(CRozReader* pReader) override;
    void Link(CScoreObject* pObject) override;
    // Sorts the chunks by x (equal x keep their linking order) and rebuilds
    // the times of the vertical events.
    void AfterLoad() override;
    bool MayDropIfIncomplete() const override { return false; }
    // The measure's part is being destroyed: a chunk leaving it from now on
    // neither rebuilds the column's events nor refreshes the staff's clef
    // and dynamics chains, which go with it.
    void HoldForClose() { m_bClosing = true; }
    // The chunks' objects, then the own key signature; not the measure itself.
    void CollectObjects(CScoreObjectList* pList) override;
    // The record, then the chunks' records, then the own key signature's.
    // With bSelectionOnly: the selected chunks (never 'meta'), and the own
    // start clef first whether selected or not.
    void Write(CRozWriter* pWriter, bool bSelectionOnly);
    // Exactly four rows; rows 0, 1 and 3 exactly one cell long.
    void PrepareLinkIds();
    void AddChunkId(DWORD nId);
    void SetKeySignatureId(DWORD nId);
    void SetLinkIds(DWORD nKeySignatureId, DWORD nSystemId);

    // ---- place in the part
    // Binds a new measure into the grid at the staff's and system's cells,
    // takes over the key signature and clef of the staff's previous measure.
    void AttachToStaff(CSystem* pSystem, CStaff* pStaff);
    CSystem* GetSystem() const { return m_pSystem; }
    CStaff* GetStaff() const { return m_pStaff; }
    void SetSystem(CSystem* pSystem) { m_pSystem = pSystem; }
    void SetStaff(CStaff* pStaff) { m_pStaff = pStaff; }
    void SetSystemAndVisible(CSystem* pSystem, bool bVisible);
    // The index of the measure's system in its part, -1 without a system.
    int GetSystemIndex() const;
    // Empties its cells in the system and the staff, then Destroy.
    void Detach(CScoreObjectList* pRemoved);
    // Leaves the clefs and the key signature, appends itself to the removed
    // list when one is given, and deletes itself.
    void Destroy(CScoreObjectList* pRemoved);

    // ---- whole-measure selection
    bool IsWholePending() const { return m_bWholePending; }
    void SetWholePending() { m_bWholePending = true; }
    void ClearWholePending() { m_bWholePending = false; }
    bool IsWholeMarked() const { return m_bWholeMarked; }
    void SetWholeMarked() { m_bWholeMarked = true; }
    void ClearWholeMarked() { m_bWholeMarked = false; }

    // ---- the chunk list
    // Puts the chunk into the list (once), sorts it and lets the column
    // rebuild its vertical events. A spanner's piece added to a measure read
    // from a file whose after-load step is still to come leaves the rebuild
    // to that step when the column is held to its time signature: then the
    // rebuild reads and changes this measure alone, and the step works it
    // out again from the same chunks. Always true.
    bool AddChunk(CMeasureChunk* pChunk);
    // Takes every occurrence of the chunk out of the list, lets the column
    // rebuild; the chunk goes to the removed list when one is given and is
    // destroyed with bDestroy. Always true.
    bool RemoveChunk(CMeasureChunk* pChunk, bool bDestroy, CScoreObjectList* pRemoved);
    // Stable sort by x.
    void SortChunks();
    // How many chunks at the chunk's x stand before it (-1 when it is not
    // listed), and the move that puts it back after that many: undo brings a
    // deleted chunk back where it stood among chunks at the same x, since
    // their order decides the times of the events and which clef is in force.
    int GetRankAtPosition(const CMeasureChunk* pChunk) const;
    void SetRankAtPosition(CMeasureChunk* pChunk, int nRank);
    void TransferChunksTo(CMeasure* pTarget);
    void CollectChunksAndSelf(CScoreObjectList* pList);
    const std::vector<CMeasureChunk*>& GetChunks() const { return m_chunks; }
    // Walks the chunks the list holds at the call, in their order, for a
    // walk that changes the list: deleting or moving one chunk can take
    // others along and destroy them (a chord's beam or tie rebuilding its
    // pieces), so each chunk is handed to fn only while this measure, or
    // pAlso, still lists that same chunk when its turn comes.
    void ForEachChunkStillListed(const std::function<void(CMeasureChunk*)>& fn, const CMeasure* pAlso = nullptr);
    // The same over the list as it stood when the walk was taken, for more
    // than one pass over the same chunks.
    using ChunkWalk = std::vector<std::pair<CMeasureChunk*, DWORD>>;
    ChunkWalk TakeChunkWalk() const;
    void ForEachChunkStillListed(const ChunkWalk& walk, const std::function<void(CMeasureChunk*)>& fn,
                                 const CMeasure* pAlso = nullptr);

    // ---- finding chunks (tag 0: any tag)
    CChunk* FindChunkById(DWORD nId) const;
    CMeasureChunk* FindFirstChunk(DWORD nTag) const;
    CMeasureChunk* FindLastChunk(DWORD nTag) const;
    // The first chunk of the tag after pAfter (from the start for null);
    // null when pAfter is not in the list.
    CMeasureChunk* FindNextChunk(const CChunk* pAfter, DWORD nTag) const;
    CMeasureChunk* FindPrevChunk(const CChunk* pBefore, DWORD nTag) const;
    CMeasureChunk* FindFirstNonClef(DWORD nTag) const;
    CMeasureChunk* FindFirstPending(DWORD nTag) const;
    bool HasChunkOfTag(DWORD nTag) const;
    CClefChunk* FindClefAtStart() const;
    // The clef for a place: the start clef, replaced by each clef chunk in
    // list order up to and including the first chunk that lies after the
    // place (null when the staff has no clef).
    CClefChunk* GetClefAt(int x) const;
    // No chunks, or only clefs, 'meta' chunks and spanner markers and pieces.
    bool IsEmpty() const;
    // The lowest pitch position of the chunks of the tag; 0x7FFFFFFF for none.
    int GetMinPitchPos(DWORD nTag, bool bSelectedOnly) const;
    bool HasSelection(DWORD nTag) const;

    // ---- vertical events and voices
    CVerticalEventChunk* FindNextMainEvent(const CChunk* pAfter) const;
    CVerticalEventChunk* FindPrevMainEvent(const CChunk* pBefore) const;
    CVerticalEventChunk* FindNextEvent(const CChunk* pAfter) const;
    CVerticalEventChunk* FindPrevEvent(const CChunk* pBefore) const;
    // The event nearest to x; direction < 0 only at or before x, > 0 only at or after.
    CVerticalEventChunk* FindEventNearX(int x, int nDirection) const;
    CVerticalEventChunk* FindEventAtX(int x, bool bMainOnly, bool bFromEnd) const;
    CVerticalEventChunk* FindEventAtTime(int nTime, bool bFromEnd) const;
    CVerticalEventChunk* FindEventAtFraction(double fFraction, bool bFromEnd) const;
    int CountEvents() const;
    int CountPendingEvents() const;
    int CountUsedVoices() const;
    bool HasVoice(int nSlot) const;
    // The rest of a measure that holds nothing but one whole rest, or null.
    CRestChunk* GetWholeMeasureRest() const;
    CDurationChunk* FindNextDurationChunk(const CDurationChunk* pChunk) const;
    CDurationChunk* FindNextInVoice(const CDurationChunk* pChunk, int nSlot) const;
    CDurationChunk* FindPrevInVoice(const CDurationChunk* pChunk, int nSlot) const;
    void FindVoiceNeighbours(const CDurationChunk* pChunk, int nSlot, CDurationChunk** ppPrevious,
                             CDurationChunk** ppNext) const;

    // ---- neighbours along the staff and in the column
    CMeasure* GetNextMeasureOfStaff() const;
    CMeasure* GetPrevMeasureOfStaff() const;
    int GetIndexInStaff() const;
    CMeasure* GetMeasureBelow(bool bShownOnly) const;
    CMeasure* GetMeasureAbove(bool bShownOnly) const;
    bool IsOnSpecialStaff() const;
    bool IsOnPercussionStaff() const;
    bool IsOnTablatureStaff() const;
    // The staff's ossia staves directly above and below it; -1 on an ossia staff.
    int CountOssiaAbove() const;
    int CountOssiaBelow() const;
    CScore* GetScore() const;
    CSystemManager* GetSystemManager() const;
    CTimeSignatureChunk* GetTimeSignature() const;

    // ---- geometry (layout units)
    int GetLeft() const;
    int GetRight() const;
    // The width that x 0..32768 spans.
    int GetWidth() const;
    int GetColumnWidth() const;
    // 9/8 of the laid-out staff space as an x fraction.
    int GetSpacingUnit() const;
    // The place (a fraction of 0x8000 of the notes area between the
    // column's left margin and its right end) of an offset from the
    // measure's left edge; not clamped.
    int PositionFromX(int nOffset) const;
    int GetStaffSpaceFraction() const;
    int GetVisibleLineCount() const;
    int GetLinePitchPos(int nLine, int nBase) const;
    int GetStartClefWidth(int nStaffSpace) const;

    // ---- musical time (a whole note is 0x2A000 ticks)
    // The length of the system's time signature, a whole note without one.
    int GetMeasureLength() const;
    int TicksToX(int nTicks) const;
    int XToTicks(int x) const;
    // The divisions of a quarter note that every duration of the measure needs.
    int GetDivisionsLcm() const;
    // Recomputes the times of the vertical events and the content length;
    // with nNoGracePass set grace events keep their times. Returns whether
    // the voices fail to fill the measure.
    int RebuildVerticalEvents(int nNoGracePass);
    int GetContentLength() const { return m_nContentLength; }
    bool HasRhythmError() const { return m_bRhythmError; }
    void SetRhythmError(bool bError) { m_bRhythmError = bError; }
    // The place of a time, between the events around it (the measure's
    // start and end where there is none); an event at the time is its place.
    int TimeToX(int nTime) const;
    // The same with 64-bit integer steps from the last event strictly before
    // the time, never below 0 (for symbols that stand at a time).
    int TimeToXClamped(int nTime) const;
    // Whether the voices fail to fill the measure: a gap or overlap in a
    // voice, or a voice ending more than 50 ticks off the measure length
    // (the column's length when the system does not hold to its time
    // signature: then the whole column is marked instead).
    bool CheckRhythm(bool* pColumnMark) const;
    // Places a grace event (with the events of its tuplet) at the time of
    // the next main event and pushes that event later by the grace notes'
    // length; nothing when that event was pushed already.
    void PlaceGraceEvent(CVerticalEventChunk* pGrace);
    // Moves every vertical event to the place its time has in the
    // reference measure.
    void AlignToMeasure(CTransaction* pTransaction, const CMeasure* pReference);
    // A new rest at the fraction (0..1) of the measure length, its code and
    // dots from a duration mask (bit 10 a breve ... bit 2 a 128th, the set
    // bits below the highest adding dots; none of them: a quarter). The
    // event at that time is used, or one is inserted at the fraction's
    // place. Null when the slot is taken or not 0..3.
    CRestChunk* InsertRestAt(CTransaction* pTransaction, double fFraction, int nDurationMask, int nSlot);
    // A note sounding the MIDI pitch at the fraction of the measure length:
    // it joins the chord of the same value in the slot of the event at that
    // time, or a new chord (in a new event when none stands at that time).
    // Null when the slot holds anything else or is not 0..3.
    CNoteChunk* InsertNoteAt(CTransaction* pTransaction, int nPitch, double fFraction, int nDurationMask, int nSlot);
    // The same with a tablature note in a tablature chord: the note starts
    // on the line of the pitch word 0x88000 and then sounds the pitch (null
    // when the chord had no string left for it).
    CTabulatureNoteChunk* InsertTabNoteAt(CTransaction* pTransaction, int nPitch, double fFraction, int nDurationMask,
                                          int nSlot);
    // A whole rest in voice 0 at the middle of the measure.
    CRestChunk* InsertWholeRest(CTransaction* pTransaction);
    // Decodes a duration mask into a duration code and dots.
    static void DecodeDurationMask(int nMask, int* pCode, int* pDots);
    // After a page was recognised: every chunk settles after its move,
    // events that stood apart only by the setting "Join Offset Voices"
    // (a part of the average head width) merge, the lyric lines close up
    // and the times are rebuilt.
    void JoinOffsetVoices(CTransaction* pTransaction);
    // Each main event whose leftmost chunk edge on the scanned page lies at
    // most the tolerance right of the rightmost edge of the event before it
    // (and that can share that event) hands its voices, spanner anchors and
    // missing lyric lines over; emptied events go. Events without a
    // recognised rectangle never merge; nothing on staves of more than five
    // lines. In the caller's step.
    void MergeCloseEvents(int nTolerance, CTransaction* pTransaction);

    // ---- lyric lines
    // The largest lyric line count of the vertical events.
    void UpdateLyricLineCount();
    bool IsLyricLineEmpty(int nLine) const;
    // Drops the lines no event uses; when then no event has more than one
    // syllable, each event's syllable moves to the first line.
    void CompactLyricLines();
    // The line count again, then every event measures its syllables.
    void MeasureTexts(CDC* pDC);
    // The words of each lyric line and the events singing them: syllables
    // of a word joined by "|", words ended by " ".
    struct LyricLineText {
        std::vector<CVerticalEventChunk*> events;
        CString text;
    };
    void CollectLyricTexts(std::vector<LyricLineText>* pLines) const;

    // ---- clean-up
    // Deletes, undoably, every chunk that is no longer valid: first the
    // invalid voices of each vertical event (chords without notes), then
    // the chunks that answer IsValid false (events left without voices).
    void DeleteInvalidChunksUndoable(CTransaction* pTransaction);

    // ---- measure edits (undoable unless said otherwise)
    // Three lines with the middle one hidden for 2; the middle line stays
    // at staff position 0x8004 for any count. Direct.
    void SetLineCount(int nLines);
    // Staff geometry (scaled between ossia and normal staves), lyrics
    // position, lines unless bKeepLines, visibility and repeat sign with
    // bVisibility. False, and nothing changed, when the target has no staff.
    bool CopyParamsTo(CMeasure* pTarget, CTransaction* pTransaction, bool bVisibility, bool bKeepLines) const;
    void SetSpacingUndoable(CTransaction* pTransaction, int nAbove, int nBelow, int nStaffSpace);
    void ScaleSpacingUndoable(CTransaction* pTransaction, int nPercent);
    void SetVisibleUndoable(CTransaction* pTransaction, bool bVisible);
    void SetRepeatLastUndoable(CTransaction* pTransaction, bool bRepeat);
    // Empties the measure, shows it and sets the sign (one step).
    void InsertRepeatLastUndoable(CTransaction* pTransaction);
    MeasureRecogRecord GetRecogRecord() const;
    void SetRecogRectUndoable(CTransaction* pTransaction, const MeasureRecogRecord& record);
    // Every chunk deletes itself, each asked once: a kind that refuses or
    // stays in the list is taken out directly without history and left in
    // place with history. Then the repeat sign goes; with bHide the measure
    // is hidden.
    void DeleteContentsUndoable(CTransaction* pTransaction, bool bHide);
    // Without undo: every chunk leaves destroyed (to the removed list).
    void ClearContents(CScoreObjectList* pRemoved, bool bHide);
    // Chunks of the tag (0: any) with from <= X <= to; without bAll spanner
    // markers and pieces stay; with bOnlyAtStart only chunks at X 0.
    void DeleteChunksUndoable(CTransaction* pTransaction, DWORD nTag, int nFrom, int nTo, bool bAll,
                              bool bOnlyAtStart);
    void DeleteChunksOfTagUndoable(CTransaction* pTransaction, DWORD nTag, bool bAll);
    // Every chunk whose tag is not listed (all for an empty list).
    void DeleteChunksExceptUndoable(CTransaction* pTransaction, const std::vector<DWORD>& tags);
    void DeleteVerticalEventsUndoable(CTransaction* pTransaction);
    // The voice's chunks; events left without voices go too.
    void DeleteVoiceUndoable(CTransaction* pTransaction, int nSlot);
    // The pending-selected content (all of it when the measure is pending as a whole).
    void DeleteSelectionUndoable(CTransaction* pTransaction);
    // The key this measure owns, and a clef that changes inside it, go on
    // in pNext (the key only when pNext has none of its own).
    void CarryOverUndoable(CTransaction* pTransaction, CMeasure* pNext);
    // Deletes the measure from its staff. The key it owns and a clef change
    // inside it carry on in the next measure.
    void DeleteMeasureUndoable(CTransaction* pTransaction);
    void RemoveMultiRestUndoable(CTransaction* pTransaction);
    // Splits at a page x: what stands right of it moves into the new
    // measure, both halves spread over the whole width. False, and nothing
    // changed, unless the x falls strictly inside the measure.
    bool SplitAtUndoable(int nPageX, CMeasure* pNew, CTransaction* pTransaction);
    // The other measure's contents join this one, both squeezed by their
    // column widths unless bKeepPositions.
    void MergeWithUndoable(CMeasure* pOther, CTransaction* pTransaction, bool bKeepPositions);
    // Every chunk (not spanner markers, but pedal steps) goes from X to
    // from + (to - from) x X / 32768.
    void RescalePositionsUndoable(int nFrom, int nTo, CTransaction* pTransaction);
    // Tempo marks, tempo words and texts move to the target.
    void MoveTextsToUndoable(CTransaction* pTransaction, CMeasure* pTarget);
    // Spanner markers left standing where no note is, after notes were
    // deleted: those before the first vertical event (leading) or after
    // the last (trailing) are fixed, unless already in the removed list.
    void TidyLeadingMarkersUndoable(CTransaction* pTransaction, CScoreObjectList* pRemoved);
    void TidyTrailingMarkersUndoable(CTransaction* pTransaction, CScoreObjectList* pRemoved);
    // A start marker goes just before the first event (an end marker just
    // after the last), into the next (previous) measure when this one has
    // none; a spanner that would end before it starts is deleted, its data
    // and markers appended to the removed list when one is given.
    void FixMarkerUndoable(CTransaction* pTransaction, CLongChunkEnd* pMarker, CScoreObjectList* pRemoved);
    // Moves the tempi of the metronome marks (velocities of the events) the
    // factor (0 < factor < 1) of the way to the middle of their range;
    // false when nothing changed.
    bool CompressTempoMarksUndoable(CTransaction* pTransaction, double fFactor);
    bool CompressVelocitiesUndoable(CTransaction* pTransaction, double fFactor);

    // ---- selection and paste
    // The chunks (never 'meta' ones) and the key signature follow.
    void SetSelected(bool bSelected) override;
    // Selected as a whole when pending as a whole (every chunk but 'meta'
    // ones with it), else when one of the chunks commits a selection.
    bool CommitSelection() override;
    void ClearMarksDeep();
    // Hands the measure's objects to the view's selection: the system's
    // time signature, every voice chunk of every event and every other
    // chunk, then the measure itself as a whole.
    void AddAllToSelection(CScoreSelection* pSelection);
    // The same for a measure pending as a whole; otherwise only the
    // pending-selected objects, and not the measure.
    void AddSelectedToSelection(CScoreSelection* pSelection);
    // The voice slots throughout the measure: events their listed slots,
    // slur, tuplet, ottava and dynamics markers of those voices (unless
    // bSkipMarkers), every other chunk and the key signature.
    void SelectVoices(const int* pVoices, int nCount, bool bSkipMarkers);
    // The same driven by flags: 1 events, 2 or 4 markers (2 alone for tuplets).
    void SelectVoicesFiltered(const int* pVoices, int nCount, int nFlags);
    // Pastes this clipboard measure's chunks into the target at the offset
    // (an offset of a measure or more into the following measures; nothing
    // past the staff's end). Null options, whole columns (4) or new bars at
    // a barline (1 and 3) also bring the key, the staff's first clef and
    // the staff geometry.
    void PasteInto(CMeasure* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap, const BYTE* pOptions,
                   int nOffsetX);
    // In the first measure of a staff without a clef: the staff's first
    // later clef moves to its start.
    void TakeFirstClefUndoable(CTransaction* pTransaction);

    // ---- voices, beams and bulk edits
    // Ticks of one automatic beam group: the meter's beats per group, quarter
    // groups without a meter or with one no one can count with.
    static int GetBeamGroupLength(const CTimeSignatureChunk* pTime);
    std::vector<CStemChunk*> GetVoiceChords(int nSlot) const;
    // Each voice's unbeamed chords shorter than a quarter, beamed by beat
    // group (grace notes apart).
    void AutoBeamUndoable(CTransaction* pTransaction);
    // Beams left with one chord go first (grace beams stay).
    void RebeamUndoable(CTransaction* pTransaction);
    void BeamVoiceUndoable(CTransaction* pTransaction, const std::vector<CStemChunk*>& chords);
    // The beams of the reference measure, voice by voice, over the chords
    // of the same times here.
    void CopyBeamingUndoable(CTransaction* pTransaction, const CMeasure* pReference);
    // Each event takes the voice order the voice analysis proposes (main
    // events, then grace events), here and in every later measure of the
    // staff; afterwards the grace events of the measures from the last one
    // back to the one before this are ordered again. Only this measure with
    // bThisOnly, only its grace events with bGraceOnly; nothing on a
    // tablature staff.
    void NormalizeVoicesUndoable(CTransaction* pTransaction, bool bGraceOnly, bool bThisOnly);
    void NormalizeOwnVoicesUndoable(CTransaction* pTransaction) { NormalizeVoicesUndoable(pTransaction, false, true); }
    // Selected neighbouring events merge into the first while it has room.
    void MergeSelectedEventsUndoable(CTransaction* pTransaction);
    // Events holding several voices, some selected, give each selected one
    // an event of its own; events without voices go.
    void SpreadSelectedVoicesUndoable(CTransaction* pTransaction);
    void DeleteEmptyEventsUndoable(CTransaction* pTransaction);
    std::vector<CVerticalEventChunk*> CollectEvents() const;
    // The voice placement's record of every vertical event, appended in order.
    void CollectVoiceRecords(std::vector<VoiceRecord>* pList) const;
    // Gives the first voice the durations its spacing suggests
    // (DurationEstimator); direct changes, for recognised tablature.
    void GuessDurations();
    void FlipVoice2And4StemsUndoable(CTransaction* pTransaction);
    void SetChunkParamUndoable(CTransaction* pTransaction, int nIndex, int nValue, bool bChords, bool bRests);
    void TransposeSelectedUndoable(CTransaction* pTransaction, int nSteps, int nStaffShift);
    void ArrangeAllVoices();
    void ClearPendingDeep();
    // Every event gets an empty lyric line n (later lines move one line
    // down the page), or loses line n (later lines move up).
    void InsertLyricLineUndoable(CTransaction* pTransaction, int nLine);
    void DeleteLyricLineUndoable(CTransaction* pTransaction, int nLine);
    void CacheSoundingPitches();
    // In each selected event the first two selected voices exchange layers.
    void SwapSelectedLayersUndoable(CTransaction* pTransaction);
    // Texts in the style go back to style 0 (a style deleted from the table).
    void ResetTextStyleUndoable(CTransaction* pTransaction, int nStyle);
    void SetSelectedTextStyleUndoable(CTransaction* pTransaction, int nStyle);
    // Texts whose style the map names are set again in the mapped style.
    void RemapTextStylesUndoable(CTransaction* pTransaction, const std::map<int, int>& styles);
    // Every rubato mark deletes itself; whether there was one.
    bool DeleteTempoRubatosUndoable(CTransaction* pTransaction);

    // ---- bulk edits of the staff's sweeps (MeasureSweeps.cpp); "selected"
    // means pending-selected events and their pending-selected chords
    // Events whose notes' average velocity is not 85 give every note 85;
    // whether one did.
    bool ResetVelocitiesUndoable(CTransaction* pTransaction);
    // Dynamics marks ('dyns') and tempo words of the subtype take the value.
    void SetDynamicsVelocityUndoable(CTransaction* pTransaction, int nValue, int nSubtype);
    void SetTempoSymbolTempoUndoable(CTransaction* pTransaction, int nValue, int nSubtype);
    void ResetSelectedArticulationsUndoable(CTransaction* pTransaction);
    void ToggleSelectedHooksUndoable(CTransaction* pTransaction);
    void SetSelectedArticulationUndoable(CTransaction* pTransaction, int nKind, bool bAbove);
    // Note parameter 4 of the notes like the model (all without one), of
    // every chord or of the selected ones.
    void SetNoteParam4Undoable(CTransaction* pTransaction, const CNoteChunk* pModel, int nValue);
    void SetSelectedNoteParam4Undoable(CTransaction* pTransaction, int nValue);
    void RecheckTiesUndoable(CTransaction* pTransaction);
    void SetPitchPosOfTagUndoable(CTransaction* pTransaction, DWORD nTag, bool bSelectedOnly, int nValue);
    // Every arpeggio of the measure's events takes the playback spread; a
    // chain passes it on to its arpeggios on the other staves.
    void SetArpeggioSpreadUndoable(CTransaction* pTransaction, int nValue);
    // The pedal steps and marks give their copies to the other staves of
    // their staff group again, as the group now stands.
    void RefreshPedals();

    // ---- placing on a staff line
    // Horizontal offsets of a column the layout works out: the start clef,
    // key and time signature, the repeat sign's copy after them and the
    // left barline's extent; courtesy signatures from the right end.
    struct ColumnOffsets {
        int clef = 0;
        int key = 0;
        int time = 0;
        int repeatCopy = 0;
        int leftBarlineExtent = 0;
        int courtesyTime = 0;
        int courtesyKey = 0;
        // The room after the end barline of a line's last column.
        int trailer = 0;
    };
    // The start clef (flag 0x80 when carried over) and key with non-zero
    // start flags, an own key anywhere, the time signature where it starts,
    // the chunks and lyric anchors, and at a line end the courtesy
    // signatures of what changes next.
    void Place(CGraphicEntryPool* pPool, int x, int nStaffSpace, std::vector<int>* pItems,
               std::vector<int>* pLyricItems, int nStartFlags, bool bAtLineEnd, const ColumnOffsets& offsets);
    // The column's left or right barline, with a second entry after the
    // clef and key for a repeat start at a line start.
    void PlaceBarline(CGraphicEntryPool* pPool, bool bLeft, int x, int nStaffSpace, std::vector<int>* pJumps,
                      std::vector<int>* pItems, bool bPlaceJumps, bool bAtLineStart, bool bAtLineEnd,
                      const ColumnOffsets& offsets);
    void PlaceEventExtras(CGraphicEntryPool* pPool, int x, int nStaffSpace, std::vector<int>* pLyricItems);
    // Every chunk's tag, and the own key as 'kysg'.
    void CountTags(std::map<DWORD, int>* pCounts) const;
    // The note a recognised mark (a fingering, an articulation) belongs to:
    // the head it matches best on the side (the neighbouring measures of
    // the staff too with bSearchNeighbours); the distance goes out,
    // 0x7FFFFFFF with none. When exactly one competing mark lands on the
    // same note, the two share that note's chord: each takes the note of
    // the pairing with the smaller summed distance.
    CNoteChunk* FindNearestNote(const RecognizedMark& mark, int nSide, bool bSearchNeighbours, int* pDistance,
                                const std::vector<RecognizedMark>* pCompetitors) const;

    // ---- clef, key and dynamics in force
    CClefChunk* GetStartClef() const { return m_pStartClef; }
    // The clef the staff's next measure changes to at the barline after
    // this one: shown, at that measure's start and of another type than the
    // clef in force here; null otherwise. A line that ends here shows it
    // before its end barline, as a courtesy.
    CClefChunk* GetClefChangeAfter() const;
    CClefChunk* GetEndClef() const { return m_pEndClef; }
    // Move the measure from the old clef's list to the new one's.
    void SetStartClef(CClefChunk* pClef);
    void SetEndClef(CClefChunk* pClef);
    // Starts in the given clef (an own clef at x 0 replaces it), ends in the
    // last clef of the list; refreshes the events' clefs. Returns the end clef.
    CClefChunk* SetStartClefAndRefresh(CClefChunk* pClef);
    // Gives every vertical event the clef in force at its place.
    void RefreshClefContext();
    CKeySignatureChunk* GetKeySignature() const { return m_pKeySignature; }
    // The pointer only; the key signature keeps its list (AttachToMeasure).
    void SetKeySignaturePointer(CKeySignatureChunk* pKeySignature) { m_pKeySignature = pKeySignature; }
    // Whether the key signature in force is the measure's own.
    bool OwnsKeySignature() const;
    // GetClefAt(0) of the next measure of the staff.
    CClefChunk* GetClefAtStartOfNext() const;
    // A clef of the model's type at x 0 that becomes the start clef (no undo).
    CClefChunk* CreateStartClef(const CClefChunk* pModel, DWORD nId);
    // Edits in undo atoms (null and nothing done for a type or key outside
    // its table). The stretch from..to (-1: the measure's start or end)
    // takes the clef type and what follows keeps the clef it had.
    CClefChunk* SetClefInRangeUndoable(CTransaction* pTransaction, int nType, int nFrom, int nTo);
    // The clef at the start becomes the type: the one in force changes where
    // it stands when it is the measure's own or carried in, else a clef is inserted.
    CClefChunk* SetStartClefTypeUndoable(CTransaction* pTransaction, int nType);
    // Deletes each clef at x 0 that repeats the clef in force before it.
    void RemoveRedundantClefsUndoable(CTransaction* pTransaction);
    // The key from here on; with bKeepFollowing a following measure that
    // only carried the old key on keeps it.
    CKeySignatureChunk* SetKeySignatureUndoable(CTransaction* pTransaction, int nCount, int nKind, bool bKeepFollowing);
    // The measure's own key and own clef at x 0 move to the target unless it has its own.
    void MoveKeyAndClefTo(CTransaction* pTransaction, CMeasure* pTarget);
    // The dynamics marks in force at the start and end; the setters move
    // the measure from the old mark's list to the new one's.
    CDynaSymbolChunk* GetStartDynamics() const { return m_pStartDynamics; }
    CDynaSymbolChunk* GetEndDynamics() const { return m_pEndDynamics; }
    void SetStartDynamics(CDynaSymbolChunk* pMark);
    void SetEndDynamics(CDynaSymbolChunk* pMark);
    // Starts under the given mark, ends under the last of its own (or the
    // given one); every vertical event takes the mark in force at it.
    // Returns the end mark, for the next measure of the staff.
    CDynaSymbolChunk* SetStartDynamicsAndRefresh(CDynaSymbolChunk* pMark);
    // Gives every vertical event the mark in force at its place.
    void RefreshDynamics();
    // A simple symbol of the tag ('dyns', 'expr' ...) at x under the id;
    // false, with nothing created, for a tag of no simple kind.
    bool CreateSimpleChunk(DWORD nTag, int nSubtype, DWORD nId, int x);

    // ---- parameters and flags
    // The field of the parameter; 0 for any other number.
    int GetParam(int nParam) const;
    // Sets the field (no refresh); any other number changes nothing.
    void SetParam(int nParam, int nValue);
    // An atom with an undo history, else SetParam.
    void SetParamUndoable(CTransaction* pTransaction, int nParam, int nValue);
    int GetSpaceAbove() const { return m_nSpaceAbove; }
    int GetSpaceBelow() const { return m_nSpaceBelow; }
    int GetStaffSpace() const { return m_nStaffSpace; }
    int GetLineStaffSpace() const { return m_nLineStaffSpace; }
    void SetLineStaffSpace(int nSpace) { m_nLineStaffSpace = nSpace; }
    int GetLyricsPos() const { return m_nLyricsPos; }
    int GetLineCount() const { return m_nLineCount; }
    int GetLowestLinePos() const { return m_nLowestLinePos; }
    DWORD GetHiddenLines() const { return m_nHiddenLines; }
    bool IsVisible() const { return m_bVisible; }
    void SetVisible(bool bVisible) { m_bVisible = bVisible; }
    bool IsShownInLayout() const { return m_bShownInLayout; }
    void SetShownInLayout(bool bShown) { m_bShownInLayout = bShown; }
    bool GetRepeatLast() const { return m_bRepeatLast; }
    void SetRepeatFlag(bool bRepeat) { m_bRepeatLast = bRepeat; }
    int GetRecogPage() const { return m_nRecogPage; }
    const int* GetRecogRect() const { return m_recogRect; }
    void SetRecogRect(int nPage, int nLeft, int nTop, int nRight, int nBottom);
    int GetContentLeft() const { return m_nContentLeft; }
    void SetContentLeft(int nLeft) { m_nContentLeft = nLeft; }
    int GetSavedContentLeft() const { return m_nSavedContentLeft; }
    void SetSavedContentLeft(int nLeft) { m_nSavedContentLeft = nLeft; }
    int GetDrawnX() const { return m_nDrawnX; }

    // Draws the staff lines across the width at the drawing context's x
    // origin (highlighted when the whole measure is picked, marked on a
    // rhythm error, neither with DRAW_BLACK) and a multi-measure rest count.
    void DrawStaffLines(CDrawContext* pContext, int nFlags, int nWidth);
    // The ledger lines of every note on this staff: those of the events'
    // own notes and those of the notes that neighbouring staves' chords
    // write onto it (through the visiting events).
    void DrawLedgerLines(CDrawContext* pContext) const;
    int GetLyricLineCount() const { return m_nLyricLineCount; }

    // Rebuilds the vertical events of the whole column (of this measure
    // alone when it stands in no system, or when the column is held to its
    // time signature and so no measure depends on the others).
    void RebuildColumn();

private:
    // The column is held to its time signature: each measure's times and
    // rhythm check depend on its own chunks alone.
    bool IsColumnLocked() const;
    // Puts a chunk that is not listed where the stable sort by x puts it
    // when it is appended.
    void InsertChunkInOrder(CMeasureChunk* pChunk);
    // Whether the stored chunk row names the id, looked for from where the
    // last chunk id was found.
    bool FindChunkLinkId(DWORD nId);
    void BeamRunUndoable(CTransaction* pTransaction, const std::vector<CStemChunk*>& run);
    void PasteKeySignature(CMeasure* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap) const;
    // The vertical event at the time of the fraction (0..1) of the measure
    // length, or a new one at the fraction's place.
    CVerticalEventChunk* FindOrInsertEventAt(CTransaction* pTransaction, double fFraction);
    // The chord (tablature chord) of the mask's value in the slot of that
    // event, made when the slot is empty; null when the slot holds anything
    // else or is not 0..3.
    CDurationChunk* FindOrInsertChordAt(CTransaction* pTransaction, double fFraction, int nDurationMask, int nSlot,
                                        bool bTablature);

    CSystem* m_pSystem = nullptr;
    CStaff* m_pStaff = nullptr;
    CClefChunk* m_pStartClef = nullptr;
    CClefChunk* m_pEndClef = nullptr;
    CDynaSymbolChunk* m_pStartDynamics = nullptr;
    CDynaSymbolChunk* m_pEndDynamics = nullptr;
    CKeySignatureChunk* m_pKeySignature = nullptr;
    int m_nSpaceAbove = kDefaultSpace;
    int m_nSpaceBelow = kDefaultSpace;
    int m_nStaffSpace = kDefaultStaffSpace;
    int m_nLineStaffSpace = kDefaultStaffSpace;
    int m_nLyricsPos = kDefaultLyricsPos;
    int m_nLyricLineCount = 0;
    int m_nContentLeft = 0;
    int m_nSavedContentLeft = -1;
    int m_nLineCount = kDefaultLineCount;
    int m_nLowestLinePos = kDefaultLowestLinePos;
    DWORD m_nHiddenLines = 0;
    bool m_bVisible = true;
    bool m_bShownInLayout = true;
    bool m_bRepeatLast = false;
    bool m_bWholePending = false;
    bool m_bWholeMarked = false;
    std::vector<CMeasureChunk*> m_chunks;
    // Where linking looks for the next chunk id in the stored row.
    size_t m_nChunkLinkCursor = 0;
    // Read from a record, its after-load step not yet run.
    bool m_bAwaitingAfterLoad = false;
    bool m_bClosing = false;
    int m_nDrawnX = 0;
    int m_nContentLength = 0;
    bool m_bRhythmError = false;
    int m_nRecogPage = -1;
    // Left, top, right, bottom in the page image.
    int m_recogRect[4] = {};
};

} // namespace qv
