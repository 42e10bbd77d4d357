// Notes: the note heads of a chord. A note is not a measure chunk: it hangs
// on its chord ('stem'), and its measure, place and time are those of the
// chord's vertical event. It stores where its head sits (the pitch word:
// staff position and the staff it is written on), its accidental, head kind
// and velocity, the ties and glissandi at it, and caches its diatonic step,
// the alteration in force and its sounding MIDI pitch.
//
// CNoteBaseChunk is shared with the tablature note; CNoteChunk ('note') is
// the note of a normal staff.
#pragma once

#include <vector>

#include "Score/Chunk.h"
#include "Score/SubRecord.h"

namespace qv {

class CClefChunk;
class CMidiSyncObject;
class CDurationChunk;
class CLongChunkData;
class CPasteAssociationsMap;
class CTieChunkData;
struct CDrawnItem;
class CMeasure;
class CStaff;
class CStemChunk;
class CTabulatureStemChunk;
class CVerticalEventChunk;

inline constexpr DWORD TAG_NOTE = MakeTag("note");

// The graphic entry and handle of a note's accidental carry this flag.
inline constexpr unsigned NOTE_ACCIDENTAL_ITEM = 0x100;

// Pitch words: bits 0-15 the staff position (0x8000 the bottom line, +1 a
// step), bits under 0x2F0000 the staff it stands on. Other bits are no part
// of the position: a damaged word's stray bits would put its note billions of
// steps away, past what pitch arithmetic can hold.
inline constexpr DWORD PITCH_WORD_POSITION_MASK = 0xFFFF;
inline constexpr DWORD PITCH_WORD_STAFF_MASK = 0x2F0000;
inline constexpr DWORD PITCH_WORD_OWN_STAFF = 0x80000;
inline constexpr DWORD PITCH_WORD_STAFF_BELOW = 0x10000;
inline constexpr DWORD PITCH_WORD_STAFF_ABOVE = 0x200000;
inline constexpr DWORD PitchWordStaff(DWORD nWord) { return nWord & PITCH_WORD_STAFF_MASK; }
inline constexpr DWORD PitchWordPosition(DWORD nWord) { return nWord & PITCH_WORD_POSITION_MASK; }
// The diatonic number (7 an octave, 28 middle C) that a word's position
// stands for under a clef without a middle C (percussion, or tablature on a
// staff of notes), drawn on a measure of that many visible lines: as on a
// treble staff of five lines, where the bottom line is E4.
int DisplayDiatonicOf(DWORD nWord, int nLines);

// Accidental bytes of a note. The parenthesis bit draws the sign without
// letting it change the pitch; bits 0x01 and 0x02 play no part in pitches.
enum NoteAccidental : BYTE {
    ACCIDENTAL_NONE = 0x00,
    ACCIDENTAL_NATURAL = 0x08,
    ACCIDENTAL_FLAT = 0x20,
    ACCIDENTAL_DOUBLE_FLAT = 0x30,
    ACCIDENTAL_SHARP = 0x80,
    ACCIDENTAL_DOUBLE_SHARP = 0xC0,
    ACCIDENTAL_PARENTHESIS = 0x04,
};
// The alteration in semitones of an accidental byte without its parenthesis
// bit; 0 for none or an unknown byte.
int AccidentalAlteration(int nAccidental);

// A symbol recognition located beside note heads (a tie or slur end, an
// articulation): two points on the page image and the direction it points
// to (1: downwards).
struct RecognizedMark {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    int direction = 0;
};

// The MIDI velocity a note plays at, kept to what MIDI can carry.
inline constexpr int kMinVelocity = 1;
inline constexpr int kMaxVelocity = 127;

class CNoteBaseChunk : public CChunk {
public:
    static constexpr int kDefaultVelocity = 85;
    enum Param { PARAM_ACCIDENTAL = 0, PARAM_PITCH_TIED = 1, PARAM_PITCH = 2, PARAM_VELOCITY = 3, PARAM_HEAD_KIND = 4 };

    CNoteBaseChunk(DWORD nTag, DWORD nId);

    // Marked with its own flag or the chord's; hidden and in the voice of its chord.
    bool IsMarked() const override;
    bool IsHidden() const override;
    int GetVoice() const override;

    CDurationChunk* GetStem() const { return m_pStem; }
    virtual void SetStem(CDurationChunk* pStem) { m_pStem = pStem; }
    // A note drops only when no chord took it.
    bool MayDropIfIncomplete() const override { return m_pStem == nullptr; }
    // Leaves the chord and is deleted.
    virtual void DetachAndDestroy();
    // Leaves its chord for another one; false when it hangs on that one.
    bool MoveToStem(CDurationChunk* pStem);
    virtual int GetParam(int nIndex) const;
    virtual void SetParam(int nIndex, int nValue);
    // The MIDI pitch the note sounds; a tied-to note sounds as its chain's
    // first note unless bIgnoreTie.
    virtual int GetSoundingPitch(bool bIgnoreTie) const = 0;
    // Makes the note and the notes tied to it sound the MIDI pitch, written
    // in the staff's clef and key; the other notes around keep their sound.
    virtual void SetSoundingPitch(int nPitch, CTransaction* pTransaction);
    virtual bool IsGrace() const { return false; }

    // The parameter as stored: the velocity without the scaling of
    // GetParam, so that undo gives back the value the note had.
    int GetStoredParam(int nIndex) const;
    // The stored velocity scaled by the dynamics in force and by a grace
    // event, within 1..127.
    int GetEffectiveVelocity() const;
    CMidiSyncObject* GetMidiNote() const { return GetMidiPartner(); }
    // Sounds the note through the preview player, half its length, when it
    // has a MIDI peer.
    void PlayPreview();

    // ---- undoable setters (a direct path without history)
    void SetParamUndoable(CTransaction* pTransaction, int nIndex, int nValue);
    void SetVelocityUndoable(CTransaction* pTransaction, int nVelocity);
    // A velocity the note is to play at: divided by the level of the
    // dynamics mark in force (per hundred), then stored.
    void SetScaledVelocityUndoable(CTransaction* pTransaction, int nVelocity);
    // Moves the note to another chord.
    void ChangeStemUndoable(CTransaction* pTransaction, CDurationChunk* pStem);
    int GetVelocity() const { return m_nVelocity; }
    // The cached sounding pitch, refreshed before it is written.
    int GetCachedSoundingPitch() const { return m_nSoundingPitch; }
    int RefreshSoundingPitch();
    const CSubRecord& GetRecogRect() const { return m_recogRect; }
    void SetRecogRect(const CSubRecord& rect) { m_recogRect = rect; }

    int GetStemDurationCode() const;
    int GetStemDots() const;
    CVerticalEventChunk* GetVerticalEvent() const;
    int GetEventTime() const;
    CMeasure* GetMeasure() const;

protected:
    int m_nVelocity = kDefaultVelocity;
    int m_nSoundingPitch = 0;
    CSubRecord m_recogRect;
    CDurationChunk* m_pStem = nullptr;
};

class CNoteChunk : public CNoteBaseChunk {
public:
    // Head kinds. The shapes come filled and open where both exist; the
    // normal head is open on a half note and black on shorter ones. Whole
    // notes and longer keep their heads whatever the kind, except that the
    // last kind draws no head at all.
    enum HeadKind : int {
        HEAD_NORMAL = 0,
        HEAD_TRIANGLE = 1,
        HEAD_TRIANGLE_OPEN = 2,
        HEAD_DIAMOND = 3,
        HEAD_DIAMOND_OPEN = 4,
        HEAD_CROSS = 5,
        HEAD_SLASH = 6,
        HEAD_SLASH_OPEN = 7,
        HEAD_SQUARE = 8,
        HEAD_SQUARE_OPEN = 9,
        HEAD_CIRCLE_X = 10,
        HEAD_TRIANGLE_INVERTED = 11,
        HEAD_TRIANGLE_INVERTED_OPEN = 12,
        HEAD_ARROW_UP = 13,
        HEAD_ARROW_UP_OPEN = 14,
        HEAD_ARROW_DOWN = 15,
        HEAD_ARROW_DOWN_OPEN = 16,
        HEAD_SLASHED = 17,
        HEAD_SLASHED_OPEN = 18,
        HEAD_BACK_SLASHED = 19,
        HEAD_BACK_SLASHED_OPEN = 20,
        HEAD_CLUSTER = 21,
        HEAD_CLUSTER_OPEN = 22,
        HEAD_RE = 23,
        HEAD_RE_OPEN = 24,
        HEAD_FA = 25,
        HEAD_FA_OPEN = 26,
        HEAD_TI = 27,
        HEAD_TI_OPEN = 28,
        HEAD_NORMAL_OPEN = 29,
        HEAD_NONE = 30,
    };
    static constexpr int kHeadKinds = 31;
    // The kinds the palette has a tool for (normal to cross).
    static constexpr int kPaletteHeadKinds = 6;

    CNoteChunk(DWORD nId, DWORD nPitchWord, BYTE nAccidental);
    // Lets its ties and glissandi forget it.
    ~CNoteChunk() override;

    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    // Row 0 the chord, row 1 the tie in, tie out, glissando in and out.
    void PrepareLinkIds() override;
    void Link(CScoreObject* pObject) override;
    // A note that no chord took is dropped.
    bool DropIfIncomplete(CTransaction* pTransaction) override;
    // Works out the sounding pitch that files before 579 did not store.
    void AfterLoad() override;
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    int GetToolId(CDrawnItem* pItem) override;
    bool IsPendingSelectedForward() const override;
    int GetParam(int nIndex) const override;
    void SetParam(int nIndex, int nValue) override;
    int GetSoundingPitch(bool bIgnoreTie) const override;
    void SetSoundingPitch(int nPitch, CTransaction* pTransaction) override;
    bool IsGrace() const override;

    DWORD GetPitchWord() const { return m_nPitchWord; }
    BYTE GetAccidental() const { return m_nAccidental; }
    int GetHeadKind() const { return m_nHeadKind; }
    bool IsLeftOfStem() const { return m_bLeftOfStem != 0; }
    void SetLeftOfStem(bool bLeft) { m_bLeftOfStem = bLeft ? 1 : 0; }
    int GetAccidentalColumn() const { return m_nAccidentalColumn; }
    void SetAccidentalColumn(int nColumn) { m_nAccidentalColumn = nColumn; }
    int GetDiatonicStep() const { return m_nDiatonicStep; }
    int GetAlteration() const { return m_nAlteration; }
    CStaff* GetStaff() const;
    // The clef in force for a staff of the note's event (the pitch word's staff bits).
    CClefChunk* GetClefForStaff(DWORD nStaffBits) const;
    // The measure a head with those staff bits is drawn on (its own where
    // the neighbouring staff is missing).
    CMeasure* GetMeasureForStaff(DWORD nStaffBits) const;

    // The MIDI pitch of a head at the word with the accidental kind (0: the
    // accidental context decides): by the clef, the percussion map, or under
    // a tablature clef the step its place shows (no context, no key), the
    // octave shift of the chord's ottavas added.
    int ComputeMidiPitch(DWORD nPitchWord, int nAccidentalKind) const;
    int RefreshDiatonicStep();
    int RefreshAlteration();
    // One step "Delete notehead": with history the note's values are
    // recorded first, so that undo brings it back as it was.
    bool DeleteUndoable(CTransaction* pTransaction) override;
    void SetAccidentalUndoable(CTransaction* pTransaction, BYTE nAccidental);
    void SetHeadKindUndoable(CTransaction* pTransaction, int nKind);
    // The pitch word of this note alone, or of its whole tie chain.
    void SetPitchWordUndoable(CTransaction* pTransaction, DWORD nWord, bool bOnlyThisNote);
    // Writes the MIDI pitch on the note's staff: the drum's place on a
    // percussion staff (nothing for a drum the map lacks), else the step and
    // accidental the key spells it with, the accidental left out where the
    // context already gives it and a natural added where it must cancel one.
    void SetPitchFromMidiUndoable(int nPitch, CTransaction* pTransaction);
    // The notes tied to this one in both directions, this one included, in
    // chain order.
    std::vector<CNoteChunk*> GetTieChain();
    // The accidental without undo, as an import sets it.
    void SetAccidentalDirect(BYTE nAccidental);
    // A head or accidental deleted through one of its items: the
    // accidental's item removes only the sign.
    bool DeleteUndoable(CTransaction* pTransaction, const CDrawnItem* pItem) override;

    // ---- ties and glissandi created by the user
    // A tie from this note to the end note in a step of its own; null when
    // the end is no note or either note is tied that way already.
    CTieChunkData* CreateTieUndoable(CTransaction* pTransaction, CNoteChunk* pEnd, bool bHidden, bool bBelow);
    // Bent below for a note on or under the middle line.
    CTieChunkData* CreateTieAutoUndoable(CTransaction* pTransaction, CNoteChunk* pEnd, bool bHidden);
    // The note of the same pitch word in the next chord along the staff
    // (this voice first, then any), at most two systems on; null when it is
    // tied into already.
    CNoteChunk* GetTieTarget() const;
    // The same search, also finding a note that is tied into already.
    CNoteChunk* FindTieCandidate() const;
    // The note of the same pitch word in the chords of the previous event
    // along the staff; null when it already ties out.
    CNoteChunk* GetTieSource() const;
    bool CanTie() const;
    CTieChunkData* TieToNextUndoable(CTransaction* pTransaction, bool bHidden, bool bBelow);
    CTieChunkData* TieToNextAutoUndoable(CTransaction* pTransaction, bool bHidden);
    // The note of the same rank in the next chord of the voice.
    CNoteChunk* GetGlissTarget() const;
    void CreateGlissandoUndoable(CTransaction* pTransaction);
    void DeleteTieOutUndoable(CTransaction* pTransaction);
    void DeleteGlissOutUndoable(CTransaction* pTransaction);
    CLongChunkData* GetGlissando(int nIncoming) const { return nIncoming == 0 ? m_pGlissIn : m_pGlissOut; }

    // ---- paste, drag, palette
    // A copy of the note in the target chord; with options whose fourth and
    // fifth flags are clear it sounds as this note does.
    void PasteInto(CStemChunk* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap, const BYTE* pOptions);
    // A tablature note on string 0 of the tablature chord that sounds as
    // this note does, at its velocity.
    void PasteConverted(CTabulatureStemChunk* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap);
    // Handles of kind 6 set the pitch word from y (a pitch position).
    void DragTo(CDrawnItem* pItem, int x, int y, CTransaction* pTransaction) override;
    void AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry) override;
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
    // The head (and accidental) entries of the chord's placement.
    void PlaceHead(CGraphicEntryPool* pPool, int nStaffSpace, int x, std::vector<int>* pIndices);
    int GetSecondaryToolId1(CDrawnItem* pItem) override;
    int GetSecondaryToolId2(CDrawnItem* pItem) override;
    int GetSecondaryToolId3(CDrawnItem* pItem) override;
    int GetSecondaryToolId4(CDrawnItem* pItem) override;
    // The length of a ledger line for head classes 1 (grace), 2 (whole or
    // longer) and others.
    static int LedgerLineLength(int nStaffSpace, int nHeadClass);
    // Whether a point of a located symbol (its first point for side 1, its
    // second for side 0) lies at the head; the squared distance goes out.
    bool MatchRecognizedPoint(const RecognizedMark& mark, int nSide, int* pDistance) const;
    // Whether another voice's note may share this note's head (the score's
    // "Overlap notes" option on, same kind of head, same dots).
    bool CanShareHeadWith(const CNoteChunk* pOther) const;
    // Above and below in quarter steps, width in quarter head widths.
    void GetAccidentalExtents(int* pAbove, int* pBelow, int* pWidth) const;

    // ---- ties and glissandi (the spanners keep these pointers current)
    CLongChunkData* GetTie(int nIncoming) const { return nIncoming == 0 ? m_pTieIn : m_pTieOut; }
    void SetTieLink(CLongChunkData* pTie, bool bIncoming);
    void SetGlissLink(CLongChunkData* pGliss, bool bIncoming);
    void SetTieLinkId(bool bIncoming, DWORD nId);
    // The notes at the other ends of the ties, or null.
    CNoteChunk* GetTiedNextNote() const;
    CNoteChunk* GetTiedPrevNote() const;

private:
    static constexpr int kLinkRowStem = 0;
    static constexpr int kLinkRowSpanners = 1;

    // The pitch word; with bFollowTies every note tied to it takes it too.
    void SetPitchWord(DWORD nWord, bool bFollowTies);
    void NotifyStem();
    // The drum the percussion map gives the note's own position.
    int PercussionNote() const;
    // The diatonic step (35 middle C) of a head at the word under the clef;
    // under a tablature clef the step its place shows, -1 without a measure.
    int StepUnderClef(const CClefChunk* pClef, DWORD nPitchWord) const;

    DWORD m_nPitchWord;
    BYTE m_bLeftOfStem = 1;
    BYTE m_nAccidental;
    int m_nAccidentalColumn = 0;
    int m_nDiatonicStep = 0;
    int m_nAlteration = 0;
    int m_nHeadKind = 0;
    bool m_bSoundingPitchPending = false;
    CLongChunkData* m_pTieIn = nullptr;
    CLongChunkData* m_pTieOut = nullptr;
    CLongChunkData* m_pGlissIn = nullptr;
    CLongChunkData* m_pGlissOut = nullptr;
};

} // namespace qv
