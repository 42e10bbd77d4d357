// CDurationChunk: the base of the chunks that carry a rhythmic value and
// fill one voice slot of a vertical event: chords ('stem'), rests ('rest')
// and tablature chords ('tstm'). It has no measure or x of its own: its
// measure, time and place are its vertical event's.
//
// Duration codes 1..9 run from the double whole note to the 128th; a code
// c lasts 0x54000 >> (c - 1) ticks (a whole note 0x2A000, a quarter 43008),
// each dot adding half of the previous addition, each tuplet scaling by
// its normal and actual numbers. The longa, twice a double whole note,
// has a code of its own below them (kLongaCode).
#pragma once

#include "Score/Chunk.h"
#include "Score/SubRecord.h"

#include <vector>

namespace qv {

class CBeamChunkData;
class CLongChunk;
class CLongChunkData;
class CMeasure;
class CPasteAssociationsMap;
class CTupletChunkData;
class CVerticalEventChunk;

inline constexpr DWORD TAG_CHORD = MakeTag("stem");
inline constexpr DWORD TAG_REST = MakeTag("rest");
inline constexpr DWORD TAG_TAB_CHORD = MakeTag("tstm");

// A fermata stands clear of a five-line staff, never among its lines: the
// fine heights (pitch word x 256 on the own staff) its sign reaches at least
// over the top line and under the bottom line.
inline constexpr int kFermataClearAbove = (0x80000 | 0x800B) * 256 + 768;
inline constexpr int kFermataClearBelow = (0x80000 | 0x7FFD) * 256 - 768;
// A fermata's byte: its sign the side (negative above, positive below, 0
// none), its size the shape. Files before the shapes hold 1 alone, which is
// the normal fermata, and whatever reads only the side reads them all alike.
enum FermataShape : int {
    FERMATA_NORMAL = 1,
    FERMATA_ANGLED = 2,
    FERMATA_SQUARE = 3,
    FERMATA_DOUBLE_ANGLED = 4,
    FERMATA_DOUBLE_SQUARE = 5,
    FERMATA_DOUBLE_DOT = 6,
    FERMATA_HALF_CURVE = 7,
};
// The shape of a fermata byte (0 for none; a size beyond the shapes is the
// normal one).
constexpr int FermataShapeOf(int nFermata)
{
    const int size = nFermata < 0 ? -nFermata : nFermata;
    return size == 0 ? 0 : size <= FERMATA_HALF_CURVE ? size : FERMATA_NORMAL;
}
// The chord's parameter that says on which side extra beam lines hook.
inline constexpr int PARAM_HOOK_RIGHT = 5;
// The chord's parameter that caps the beam lines it shares with the stem
// before it in its beam (a break of the secondary lines), 0 for no cap.
inline constexpr int PARAM_BEAM_BREAK = 9;

// Drag handles of the duration chunks: a chord's stem tip, and the vertical
// place of a rest or note head.
enum DurationHandleKind { HANDLE_STEM_TIP = 5, HANDLE_MOVE_PITCH = 6 };

// Grace kinds of a vertical event: a normal event, an acciaccatura, an appoggiatura.
enum GraceKind { GRACE_NONE = 0, GRACE_ACCIACCATURA = 1, GRACE_APPOGGIATURA = 2 };

// The longa: sixteen quarters. Code 0 stands for nothing (damaged files
// carry it), so the longa takes the code before it. Its record stores the
// code of a double whole note and a trailing mark (CDurationChunk's
// ReadLongaMark), which only longas write: files without longas read and
// save as they always did.
inline constexpr int kLongaCode = -1;

// Whether a chord of the value has a stem, and so a direction: the half
// note and shorter, and the longa, whose head glyph draws its stem (its
// chord keeps the stem's height for the direction, never draws a line).
constexpr bool HasStem(int nCode)
{
    return nCode >= 3 || nCode == kLongaCode;
}

// How many times a quarter note the code's value doubles (negative for the
// shorter values): 4 for the longa, 3 for the double whole note, 0 for the
// quarter, -1 for the eighth.
constexpr int QuarterDoublings(int nCode)
{
    return nCode == kLongaCode ? 4 : 4 - nCode;
}

// The plain length of a duration code with dots, without tuplets. Codes
// outside kLongaCode and 1..9 come only from damaged files: the shift is
// taken modulo 32, so code 0 lasts 0 ticks.
int DurationTicks(int nCode, int nDots);

class CDurationChunk : public CChunk {
public:
    using CScoreObject::AsDurationChunk;
    CDurationChunk* AsDurationChunk() override { return this; }
    // Parameters of GetParam and SetParam.
    enum Param { PARAM_DOTS = 0, PARAM_LAYER = 1, PARAM_DURATION_CODE = 2, PARAM_FERMATA = 3, PARAM_FERMATA_VALUE = 4 };
    static constexpr int kMaxDots = 6;

    CDurationChunk(DWORD nTag, DWORD nId, int nDurationCode, int nDots);
    // Leaves its tuplets.
    ~CDurationChunk() override;

    // Marked when its own flag or its event's is set.
    bool IsMarked() const override;
    void Read(CRozReader* pReader) override;
    // The event binds its voice chunks while it links.
    void Link(CScoreObject* pObject) override;
    // Row 0 exactly one id: the vertical event.
    void PrepareLinkIds() override;
    // A voice never drops itself: an event that took none drops instead.
    bool MayDropIfIncomplete() const override { return false; }
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    // Moves the chunk to that voice slot of its event (directly without history).
    void SetVoiceUndoable(CTransaction* pTransaction, int nVoice) override;
    int GetVoice() const override { return m_nVoice; }

    // The slot; the layer becomes voice + 1 while it is unset.
    virtual void SetVoice(int nVoice);
    virtual int GetPermanentVoice() const { return m_nPermanentVoice; }
    virtual void SetPermanentVoice(int nVoice) { m_nPermanentVoice = nVoice; }
    virtual void ClearMarkedDeep() = 0;
    virtual bool AddNote(CChunk* pNote) = 0;
    virtual void RemoveNote(CChunk* pNote) = 0;
    virtual bool CanHoldNotes() const = 0;
    CVerticalEventChunk* GetVerticalEvent() const { return m_pVerticalEvent; }
    virtual CVerticalEventChunk* GetAnchorEvent() const { return m_pVerticalEvent; }
    // The event's x in its measure, 0 while detached.
    virtual int GetEventPosition() const;
    virtual void GetRecogRect(CSubRecord* pRect) const { *pRect = m_recogRect; }
    virtual int GetRecogLeft() const { return m_recogRect.left; }
    virtual int GetRecogRight() const { return m_recogRect.right; }
    virtual int GetRecogTop() const { return m_recogRect.top; }
    virtual int GetRecogBottom() const { return m_recogRect.bottom; }
    virtual int GetAccidentalWidth() const = 0;
    // Quarters of a note-head width right of the event's x.
    virtual int GetRightExtent() const = 0;
    virtual CChunk* GetFirstNote() const { return nullptr; }
    virtual CChunk* GetLastNote() const { return nullptr; }
    // The note after pNote (the first for null).
    virtual CChunk* GetNextNote(const CChunk* pNote) const;
    // Creates the chunk's graphic entries inside the event's entry.
    virtual void Place(CGraphicEntryPool* pPool, int nEventEntry, int nStaffSpace, int nOriginX,
                       std::vector<int>* pIndices, int nFlags) = 0;
    virtual bool IsTremoloLeader() const = 0;
    // The event's x on its staff line; chords add their offsets.
    virtual int GetX(int nStaffSpace) const;
    virtual void RefreshLayout() {}
    virtual int GetParam(int nIndex) const;
    virtual void SetParam(int nIndex, int nValue);
    // Pitch position (pitch word x 256) of the symbol's top and bottom.
    virtual int GetTopExtent(bool bRaw) const = 0;
    virtual int GetBottomExtent(bool bRaw) const = 0;
    virtual DWORD GetTopPitch() const = 0;
    virtual DWORD GetBottomPitch() const = 0;
    virtual BYTE GetGraceKind() const { return GRACE_NONE; }
    virtual void RecalcNotes() {}
    virtual bool IsInTremolo() const { return false; }
    // The ledger lines of the chunk's notes that stand on the staff at the
    // offset (-1 the staff above, 0 its own, 1 the staff below), drawn on
    // the context's current staff; nothing for kinds without notes.
    virtual void DrawLedgerLines(CDrawContext*, int) {}
    // The chord the notes' ties lead to (0 backwards, 1 forwards); null for
    // kinds without ties.
    virtual CDurationChunk* GetTiedChord(int) const { return nullptr; }
    // Moves the symbol by diatonic steps (and chords across staves by the
    // staff shift); nothing by default.
    virtual void TransposeUndoable(CTransaction* pTransaction, int nSteps, int nStaffShift);
    virtual bool IsOnStaffAbove() const = 0;
    virtual bool IsOnStaffBelow() const = 0;
    // The staff bits of the pitch words, +1 when all stand on the own staff.
    virtual int GetStaffSelector() const = 0;
    // Whether the stem points down: a chord's by its length, a tablature
    // chord's by its voice; a rest has none.
    virtual bool IsStemDown() const { return false; }

    // ---- the beam (chords and tablature chords join one; rests never)
    CLongChunkData* GetBeam() const { return m_pBeam; }
    // Joins the beam (null: none); false when it already is the chunk's.
    // A new beam takes the chunk into its list.
    bool SetBeam(CBeamChunkData* pBeam);
    // The pointer alone, for the beam that links its chunks while loading.
    void SetBeamPointer(CLongChunkData* pBeam) { m_pBeam = pBeam; }
    // The beam piece of the chunk's measure that holds the chunk.
    CLongChunk* GetBeamPiece() const { return m_pBeamPiece; }
    void SetBeamPiece(CLongChunk* pPiece) { m_pBeamPiece = pPiece; }

    // ---- the vertical event
    // Joins the event in the slot of the chunk's voice (-1: the lowest free
    // one); false, and detached, when the event refuses.
    bool SetVerticalEvent(CVerticalEventChunk* pEvent);
    // The pointer alone, for the event that takes or lets go of the chunk.
    void SetVerticalEventPointer(CVerticalEventChunk* pEvent) { m_pVerticalEvent = pEvent; }
    // Leaves the event (voice -1); destroyed with bDestroy.
    void Detach(bool bDestroy);
    CMeasure* GetMeasure() const;
    // The event's time in ticks from the measure start.
    int GetTime() const;

    // ---- lengths
    // The length in ticks: code, dots, tuplets, two-chord tremolo and grace
    // kind; unless nominal, less the time grace events before it took.
    int GetTicks(bool bNominal) const;
    int GetDurationInUnits(int nUnitsPerQuarter) const;
    // The divisions of a quarter note the chunk's length needs to be whole.
    int GetDivisionsNeeded() const;
    bool GetTimeModification(int* pActual, int* pNormal, int* pKind) const;

    // ---- tuplets
    void AddTuplet(CTupletChunkData* pTuplet);
    void RemoveTuplet(CTupletChunkData* pTuplet);
    CTupletChunkData* GetTupletAt(int nIndex) const;
    const std::vector<CTupletChunkData*>& GetTuplets() const { return m_tuplets; }

    // ---- values
    int GetDurationCode() const { return m_nDurationCode; }
    int GetDots() const { return m_nDots; }
    BYTE GetLayer() const { return m_nLayer; }
    signed char GetFermata() const { return m_nFermata; }
    BYTE GetFermataValue() const { return m_nFermataValue; }
    int GetHookRight() const { return m_nHookRight; }
    // At most this many beam lines join the chunk to the stem before it in
    // its beam (the file broke the others there); 0 for as many as both
    // note values have.
    int GetBeamBreak() const { return m_nBeamBreak; }
    int GetXOffset() const { return m_nXOffset; }
    void SetXOffset(int nOffset) { m_nXOffset = nOffset; }
    void SetRecogRect(const CSubRecord& rect) { m_recogRect = rect; }
    void SetDots(int nDots);
    void SetDurationCode(int nCode);
    void SetFermata(int nValue);

    // ---- undoable setters (those without a direct path need a transaction
    // with an open step)
    // Dots set or (bRelative) added, kept within 0..6.
    void SetDotsUndoable(CTransaction* pTransaction, int nDots, bool bRelative);
    void SetLayerUndoable(CTransaction* pTransaction, int nValue);
    void SetPermanentVoiceUndoable(CTransaction* pTransaction, int nVoice);
    void ClearPermanentVoiceUndoable(CTransaction* pTransaction);
    void SetHiddenUndoable(CTransaction* pTransaction, bool bHidden);
    void SetDurationCodeUndoable(CTransaction* pTransaction, int nCode);
    void SetFermataUndoable(CTransaction* pTransaction, int nValue);
    void SetParamByIdUndoable(CTransaction* pTransaction, int nIndex, int nValue);
    // The side of the extra beam lines of a chord (parameter 5).
    void ToggleHookUndoable(CTransaction* pTransaction);
    // Moves the chunk into the lowest free slot of another event.
    void ChangeVerticalEventUndoable(CTransaction* pTransaction, CVerticalEventChunk* pEvent);
    // The markers of the spanners that start (end) at the chunk's event
    // follow it to x; a marker in another measure stays unless bAnyMeasure,
    // and one already on the right side of x stays with bOnlyIfNeeded.
    virtual void MoveSpannerStartsUndoable(CTransaction* pTransaction, int x, bool bAnyMeasure, bool bOnlyIfNeeded);
    virtual void MoveSpannerEndsUndoable(CTransaction* pTransaction, int x, bool bAnyMeasure, bool bOnlyIfNeeded);
    // A copy of the chunk in the slot of the target event (paste).
    virtual void PasteInto(CVerticalEventChunk* pTarget, int nSlot, CTransaction* pTransaction,
                           CPasteAssociationsMap* pMap, const BYTE* pOptions);

    // Link-id cells of the loader of old files.
    void SetLinkId0(DWORD nId);
    void AddLinkId1(DWORD nId);
    void AddLinkId2(DWORD nId);

protected:
    // The mark a longa's record ends with (after the kind's own fields),
    // read while the record has bytes left; written for longas only.
    void ReadLongaMark(CRozReader* pReader);
    void WriteLongaMark(CRozWriter* pWriter) const;
    // Leaves the beam through an atom, so that undo brings the chunk back
    // into it; a beam left with one chunk dissolves. Nothing unbeamed or
    // without a transaction.
    void LeaveBeamUndoable(CTransaction* pTransaction);
    // Moves the spanner's start (end) marker to x in the chunk's measure
    // unless the rules above keep it; bCoversOne: the spanner covers a
    // single event or chunk.
    void MoveSpannerMarkerUndoable(CTransaction* pTransaction, CLongChunkData* pSpanner, bool bStart, int x,
                                   bool bAnyMeasure, bool bOnlyIfNeeded, bool bCoversOne);
    // Grows the event's entry to contain the entries the chunk placed, the
    // caller's list from nFirst on: the chunk places straight into that list,
    // so that a chord or rest takes no list of its own on every layout pass.
    static void GrowEventEntry(CGraphicEntryPool* pPool, int nEventEntry, const std::vector<int>& indices,
                               size_t nFirst);

    CVerticalEventChunk* m_pVerticalEvent = nullptr;
    int m_nDurationCode;
    CLongChunkData* m_pBeam = nullptr;
    CLongChunk* m_pBeamPiece = nullptr;
    int m_nHookRight = 1;
    int m_nBeamBreak = 0;
    int m_nVoice = -1;
    int m_nPermanentVoice = -1;
    int m_nDots;
    int m_nXOffset = 0;
    BYTE m_nLayer = 0;
    std::vector<CTupletChunkData*> m_tuplets;
    signed char m_nFermata = 0;
    BYTE m_nFermataValue;
    CSubRecord m_recogRect;
};

} // namespace qv
