// CStemChunk: a chord, the stem with its note heads in one voice slot of a
// vertical event. It owns its notes and keeps them sorted by pitch word,
// lowest first, and carries the articulation set, the stem's length and the
// lists of the spanners that cover it.
#pragma once

#include "Score/ArticulationSet.h"
#include "Score/DurationChunk.h"
#include "Score/MarkStack.h"

#include <array>
#include <vector>

namespace qv {

class CAll8ChunkData;
class CBeamChunkData;
class CDynamicCommonChunkData;
class CLongChunk;
class CLongChunkData;
class CNoteChunk;
class CSlurChunkData;
struct RecognizedMark;
class CTrillChunkData;

// The graphic entries (and their handles) of a chord's marks above and
// below, and of the lines into its heads (scoop, plop) and away from them
// (doit, falloff), each deleted apart from the chord.
inline constexpr int CHORD_ITEM_ARTICULATIONS_ABOVE = 0x200;
inline constexpr int CHORD_ITEM_ARTICULATIONS_BELOW = 0x400;
inline constexpr int CHORD_ITEM_LINES_BEFORE = 0x800;
inline constexpr int CHORD_ITEM_LINES_AFTER = 0x1000;
inline constexpr int CHORD_ITEM_MARKS =
    CHORD_ITEM_ARTICULATIONS_ABOVE | CHORD_ITEM_ARTICULATIONS_BELOW | CHORD_ITEM_LINES_BEFORE | CHORD_ITEM_LINES_AFTER;

class CStemChunk : public CDurationChunk {
public:
    // Seven steps up: the stem of a new chord of a half note or shorter.
    static constexpr int kDefaultStemHeight = 1792;
    static constexpr int kNoBeamedStemEnd = 0x7FFFFFFF;
    enum Param { PARAM_ARTICULATION_10 = 6, PARAM_ARTICULATION_11 = 7, PARAM_ARTICULATION_12 = 8 };
    // Twelve columns: left of the stem the highest word for the staff above,
    // own and below, then the lowest for the same; then the same right.
    enum { kColumns = 12 };

    CStemChunk(DWORD nId, int nDurationCode, int nDots);
    // Deletes its notes.
    ~CStemChunk() override;

    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    void WriteChildren(CRozWriter* pWriter, bool bSelectionOnly) override;
    // Row 1 the beam and tremolo, row 2 the notes.
    void PrepareLinkIds() override;
    void Link(CScoreObject* pObject) override;
    void AfterLoad() override;
    bool MayDropIfIncomplete() const override { return false; }
    void CollectObjects(CScoreObjectList* pList) override;
    bool IsValid() const override;
    CChunk* FindChildById(DWORD nId) override;
    void SetPendingSelected() override;
    void ClearPendingSelected() override;
    void SetSelected(bool bSelected) override;
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    // The measure draws them (so that a note on a neighbouring staff gets
    // the lines of that staff); each side of the stem reaches as far as its
    // own heads.
    void DrawLedgerLines(CDrawContext* pContext, int nStaffOffset) override;
    // The mark, bowing, sforzato or fermata of an articulation entry, else
    // the note tool of the duration.
    int GetToolId(CDrawnItem* pItem) override;
    // The grace kind of the chord's event.
    BYTE GetGraceKind() const override;

    void ClearMarkedDeep() override;
    // Only notes of kind 'note' join.
    bool AddNote(CChunk* pNote) override;
    void RemoveNote(CChunk* pNote) override;
    bool CanHoldNotes() const override { return true; }
    int GetAccidentalWidth() const override;
    int GetRightExtent() const override;
    void Place(CGraphicEntryPool* pPool, int nEventEntry, int nStaffSpace, int nOriginX, std::vector<int>* pIndices,
               int nFlags) override;
    int GetTopExtent(bool bRaw) const override;
    int GetBottomExtent(bool bRaw) const override;
    DWORD GetTopPitch() const override { return DWORD(m_nTopPitch); }
    DWORD GetBottomPitch() const override { return DWORD(m_nBottomPitch); }
    bool IsOnStaffAbove() const override;
    bool IsOnStaffBelow() const override;
    int GetStaffSelector() const override;
    void RecalcNotes() override;
    // The beam fits itself again and the event refreshes its accidental
    // contexts (and with them the notes' steps).
    void RefreshLayout() override;
    int GetParam(int nIndex) const override;
    void SetParam(int nIndex, int nValue) override;
    CChunk* GetFirstNote() const override;
    CChunk* GetLastNote() const override;
    CChunk* GetNextNote(const CChunk* pNote) const override;

    // ---- notes
    const std::vector<CNoteChunk*>& GetNotes() const { return m_notes; }
    // A new note (pitch word 0) with the id, joined to the chord.
    CNoteChunk* CreateNote(DWORD nId);
    // After a note's pitch or accidental changed: sort, extents, layout.
    void NotesChanged();
    CNoteChunk* FindNoteByPitch(DWORD nPitchWord) const;
    CNoteChunk* FindNoteBySoundingPitch(int nPitch) const;
    CNoteChunk* GetNoteAt(int nIndex) const;
    int IndexOfNote(const CChunk* pNote) const;
    int GetMiddlePitch() const { return (m_nBottomPitch + m_nTopPitch) / 2; }
    void CacheSoundingPitches();

    // ---- stem geometry
    bool IsStemDown() const override;
    int GetStemHeight() const;
    int GetEffectiveStemLength() const;
    int GetStemTip() const;
    // Which heads stand left and right of the stem, and the note columns.
    void RecalcExtents();
    bool HasShiftedNotes() const { return m_bHasShiftedNotes; }
    const std::array<int, kColumns>& GetNoteColumns() const { return m_noteColumns; }
    void SetStemHeight(int nHeight);
    // The height as stored, also for a whole note or breve (which have no
    // stem, so GetStemHeight answers 0 for them): what the file keeps.
    int GetStoredStemHeight() const { return m_nStemHeight; }
    int GetStemTopPitch() const { return m_nTopPitch; }
    int GetStemBottomPitch() const { return m_nBottomPitch; }
    // The vertical span of the flags of an unbeamed chord (0 below an eighth).
    int GetFlagLow() const;
    int GetFlagHigh() const;
    // The articulations, ornaments, fermata and sforzato stacked outward
    // from the heads (beyond the stem's tip on its side), as drawn.
    MarkStack GetMarkStack() const;
    // The marks' middle x: over the heads, beside the stem at nStemX.
    int GetMarkX(int nStemX, int nStaffSpace) const;
    // The room the dots take right of the heads: lines away from the heads
    // start beyond it.
    int GetDotRoom(int nStaffSpace) const { return m_nDots > 0 ? nStaffSpace * (3 + 2 * m_nDots) / 4 : 0; }
    // The stem's x on the staff line: the event's, a head further right
    // when heads stand left of the stem, plus the chord's offset; -1 takes
    // the staff space of the measure's line. (GetX still answers the
    // event's x.)
    int GetStemX(int nStaffSpace) const;
    // Where the heads end on the left or on the right on the staff line (the
    // staff space of the measure's line): what a symbol between two chords
    // keeps clear of.
    int GetHeadsEdgeX(bool bRight) const;
    // Whether heads stand left of the stem, and right of it (or a flag).
    bool UsesLeftSide() const;
    bool UsesRightSide() const;
    // Two voices pointing apart may share their heads when, from the lowest
    // note at or under the other's top on, their notes match pairwise.
    bool SharesNotesWith(const CStemChunk* pOther) const;

    // ---- stem editing
    // Turns the stem (a beamed chord leaves that to its beam unless forced).
    void FlipStemUndoable(CTransaction* pTransaction, bool bForce);
    // After a note moved across the middle line: the stem turns and the
    // layer follows the side.
    void UpdateStemForPitch(CTransaction* pTransaction, DWORD nOldWord, DWORD nNewWord);
    // Moves every note by steps and, with a staff shift, to the staff
    // above (< 0) or below (> 0); a note whose tie chain comes from a
    // selected note is left to that note.
    void TransposeUndoable(CTransaction* pTransaction, int nSteps, int nStaffShift) override;
    // Every note moves alone by steps on the staff it stands on (each note
    // of a tie chain is its own chord's, so none moves twice); the stem turns
    // when the chord crosses the middle line.
    void ShiftNotesUndoable(CTransaction* pTransaction, int nSteps);
    // Every slur over the chord fits itself to its notes again, on the side
    // away from the stem.
    void RefitSlursUndoable(CTransaction* pTransaction);
    // One handle at the stem tip of an unbeamed chord of a half or shorter.
    void AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry) override;
    // Dragging the tip past the outer notes sets the stem's side and length.
    void DragTo(CDrawnItem* pItem, int x, int y, CTransaction* pTransaction) override;

    // ---- paste and spanner markers
    // A copy of the chord with its values and notes in the target's slot
    // (a tablature chord sounding the same notes on a tablature staff).
    void PasteInto(CVerticalEventChunk* pTarget, int nSlot, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                   const BYTE* pOptions) override;
    void PasteIntoTablature(CVerticalEventChunk* pTarget, int nSlot, CTransaction* pTransaction,
                            CPasteAssociationsMap* pMap);
    // Tuplets, and the slurs that start (end) at the chord's event.
    void MoveSpannerStartsUndoable(CTransaction* pTransaction, int x, bool bAnyMeasure, bool bOnlyIfNeeded) override;
    void MoveSpannerEndsUndoable(CTransaction* pTransaction, int x, bool bAnyMeasure, bool bOnlyIfNeeded) override;

    // ---- articulations, palette, ties across the chord
    // Kinds 1..15: staccato, tenuto, accent, soft accent above (or below),
    // tremolo of 1..4 strokes, down and up bow, sforzando, sforzato, turn,
    // mordent, inverted mordent (an ornament clears the other two and their
    // accidentals). One step "Change articulation".
    void ChangeArticulationUndoable(CTransaction* pTransaction, int nKind, bool bAbove);
    // The MIDI note groups the marks make, in playing order (any side).
    struct MidiArticulation {
        enum Kind { ACCENT, STACCATO_TENUTO, MORDENT, TREMOLO, TURN };
        Kind kind;
        int value;
        bool operator==(const MidiArticulation& other) const = default;
    };
    std::vector<MidiArticulation> GetMidiArticulations() const;
    int GetSecondaryToolId1(CDrawnItem* pItem) override;
    int GetSecondaryToolId2(CDrawnItem* pItem) override;
    int GetSecondaryToolId3(CDrawnItem* pItem) override;
    int GetSecondaryToolId4(CDrawnItem* pItem) override;
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
    // The next chord of the voice in the measure that a two-chord tremolo
    // may join to this one, or null.
    CStemChunk* FindTremoloCandidate() const;
    // Every note that can tie on does (one step); with flip each new tie
    // bends the other way.
    void InsertMultipleTieUndoable(CTransaction* pTransaction, bool bFlip);
    void DeleteMultipleTieUndoable(CTransaction* pTransaction);
    // After the event moved: incomplete ties find their notes again or go.
    void RepairTiesUndoable(CTransaction* pTransaction);
    // Note parameter 4 (head kind) of the notes like the model (all for null).
    void SetMatchingNotesParamUndoable(CTransaction* pTransaction, const CNoteChunk* pModel, int nValue);
    // An even chord in an event with a free slot: its lower half becomes a
    // second voice with the stem down.
    void SplitChordUndoable(CTransaction* pTransaction);
    // The note whose head the recognised mark matches best, or null.
    CNoteChunk* FindNoteForMark(const RecognizedMark& mark, int nSide, int* pDistance) const;
    // Where the chord stood on the scanned page: its own rectangle merged
    // with its notes'; the bounds over the notes that have one (left and
    // top 0x7FFFFFFF, right and bottom 0 when none has).
    void GetRecogRect(CSubRecord* pRect) const override;
    int GetRecogLeft() const override;
    int GetRecogRight() const override;
    int GetRecogTop() const override;
    int GetRecogBottom() const override;

    // ---- articulations and spanners
    const ArticulationSet& GetArticulations() const { return m_articulations; }
    // The whole set; the chord lays itself out again.
    void SetArticulationRecord(const ArticulationSet& set);
    // Always through the atom: without an open step nothing changes.
    void SetArticulationsUndoable(CTransaction* pTransaction, const ArticulationSet& set);
    void SetHeightUndoable(CTransaction* pTransaction, int nHeight);
    // One step "Delete note": with history the chord's values are reset
    // first and every note is deleted, so that undo brings it back whole,
    // under its old id, in its old slot.
    bool DeleteUndoable(CTransaction* pTransaction) override;
    // Through the item of the marks above (or below) the chord: one step
    // "Delete articulation" that clears those marks and a fermata on that
    // side; through any other item the whole chord.
    bool DeleteUndoable(CTransaction* pTransaction, const CDrawnItem* pItem) override;
    // The chord every note's tie leads to, backwards (0) or forwards (1);
    // null when no note is tied that way, when two ties lead to different
    // chords, or when a tie lacks its note at that end.
    CDurationChunk* GetTiedChord(int nDirection) const override;

    // ---- beaming to the neighbours in the voice (the palette's beam
    // tools; a neighbour counts when it is a beamed chord of the same grace
    // state). The caller opens the step.
    // Joins the next neighbour's beam (else a new one) as its first chord.
    void BeamRightUndoable(CTransaction* pTransaction);
    // Joins the previous neighbour's beam (else a new one) as its last chord.
    void BeamLeftUndoable(CTransaction* pTransaction);
    // Joins both neighbours' beams, which become one.
    void BeamMiddleUndoable(CTransaction* pTransaction);
    // The octaves the ottavas over the chord shift its notes by: one up for
    // every ottava alta, one down for every other ottava.
    int GetOttavaShift() const;
    // The ottavas and trills that cover the chord; each lists the chord in
    // turn. Removing takes every entry of that line.
    void AddOttava(CAll8ChunkData* pOttava);
    void RemoveOttava(CAll8ChunkData* pOttava);
    const std::vector<CAll8ChunkData*>& GetOttavas() const { return m_ottavas; }
    void AddTrill(CTrillChunkData* pTrill);
    void RemoveTrill(CTrillChunkData* pTrill);
    const std::vector<CTrillChunkData*>& GetTrills() const { return m_trills; }
    CLongChunkData* GetTremolo() const { return m_pTremolo; }
    // The beam line's height y at the stem sets the stem's length; a stem
    // against the beam's direction reaches beyond the line.
    void SetBeamedStemEnd(int y);
    int GetBeamedStemEnd() const { return m_nBeamedStemEnd; }
    // The slurs that cover the chord; each slur lists the chord in turn.
    void AddSlur(CSlurChunkData* pSlur);
    void RemoveSlur(CSlurChunkData* pSlur);
    const std::vector<CSlurChunkData*>& GetSlurs() const { return m_slurs; }
    // The crescendos and hairpins that cover the chord, kept the same way.
    void AddDynamics(CDynamicCommonChunkData* pDynamics);
    void RemoveDynamics(CDynamicCommonChunkData* pDynamics);
    const std::vector<CDynamicCommonChunkData*>& GetDynamics() const { return m_dynamics; }
    // The two-chord tremolo that binds the chord (its association calls it).
    void SetTremolo(CLongChunkData* pTremolo) { m_pTremolo = pTremolo; }
    bool IsInTremolo() const override { return m_pTremolo != nullptr; }
    // The tremolo's first chord leads it.
    bool IsTremoloLeader() const override;
    // The tremolo's other chord, null without a tremolo.
    CStemChunk* GetTremoloPartner() const;

private:
    // The voicing line to the next chord of the voice when both are written
    // on the neighbouring staff (ChordDrawing.cpp).
    void DrawCrossStaffLink(CDrawContext* pContext, const ChunkGraphicEntry& entry, UINT nFlags) const;

    static constexpr int kLinkRowSpanners = 1;
    // A head's width for the staff-space unit (half of it for grace chords).
    int HeadWidth(int nStaffSpace) const;
    static constexpr int kLinkRowNotes = 2;

    // Sorts by the full pitch word, equal words by id; top and bottom follow.
    void SortNotes();
    // Appends a note of the chord's own list (no checks).
    void JoinNote(CNoteChunk* pNote);

    std::vector<CNoteChunk*> m_notes;
    int m_nTopPitch = 0;
    int m_nBottomPitch = 0;
    std::array<int, kColumns> m_noteColumns{};
    ArticulationSet m_articulations;
    bool m_bHasShiftedNotes = false;
    int m_nStemHeight;
    int m_nBeamedStemEnd = kNoBeamedStemEnd;
    CLongChunkData* m_pTremolo = nullptr;
    std::vector<CSlurChunkData*> m_slurs;
    std::vector<CDynamicCommonChunkData*> m_dynamics;
    std::vector<CAll8ChunkData*> m_ottavas;
    std::vector<CTrillChunkData*> m_trills;
};

// The duration chunk as a chord, else null, told by its tag (which one class
// alone is made with): cheaper than a cast where every chord of a score is
// asked.
inline CStemChunk* AsChord(CDurationChunk* pChunk)
{
    return pChunk != nullptr && pChunk->GetTag() == TAG_CHORD ? static_cast<CStemChunk*>(pChunk) : nullptr;
}

inline const CStemChunk* AsChord(const CDurationChunk* pChunk)
{
    return AsChord(const_cast<CDurationChunk*>(pChunk));
}

} // namespace qv
