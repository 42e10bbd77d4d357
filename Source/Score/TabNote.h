// Tablature notes: a fret number written on one string line of a tablature
// staff. A tablature note hangs on a tablature chord ('tstm') as a note hangs
// on its chord; instead of a pitch word it stores the string (0 the lowest
// line) and the fret, and it sounds the open string's pitch plus the fret.
// The score view types frets into a note digit by digit.
#pragma once

#include "Score/Note.h"

namespace qv {

class CPasteAssociationsMap;
class CStemChunk;
class CTabulatureStemChunk;

inline constexpr DWORD TAG_TAB_NOTE = MakeTag("tnot");
// The highest fret a note can carry (two typed digits).
inline constexpr int kMaxTabFret = 99;
// A note stores its string in a byte: no staff has more strings than this.
inline constexpr int kMaxTabStrings = 256;

// The strings of the measure: its line count, within 0..kMaxTabStrings (a
// damaged file may give any number).
int TabStringCount(const CMeasure* pMeasure);

// The drawing-state flags of a tablature chunk: the caller's, plus selected
// while pending selection and hidden.
UINT TablatureDrawFlags(const CChunk* pChunk, int nFlags);

class CTabulatureNoteChunk : public CNoteBaseChunk {
public:
    // Parameters beyond those of the note base.
    enum TabParam { PARAM_FRET = 5, PARAM_STRING = 6 };
    // Digit entry: not edited; edited and the next digit starts a new
    // number; edited and the next digit is appended.
    enum EditState { EDIT_NONE = 0, EDIT_NEW_NUMBER = 1, EDIT_APPEND = 2 };

    explicit CTabulatureNoteChunk(DWORD nId);

    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    // Row 0 the chord; row 1 four empty cells, as a note's spanner row.
    void PrepareLinkIds() override;
    // The chord binds its notes while it links (a note naming a chord that
    // does not list it stays without one and is dropped).
    void Link(CScoreObject* pObject) override;
    bool DropIfIncomplete(CTransaction* pTransaction) override;
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    // The tablature note names no palette tool.
    int GetToolId(CDrawnItem* pItem) override;
    int GetParam(int nIndex) const override;
    void SetParam(int nIndex, int nValue) override;
    // The open string's pitch plus the fret (ties play no part).
    int GetSoundingPitch(bool bIgnoreTie) const override;
    // The note's own string first, then every string from the lowest: the
    // first whose fret for the pitch lies within 0..24 takes the note;
    // nothing changes when none does. The event's notes then get their
    // strings again, which deletes the notes beyond the staff's strings
    // (this one among them, perhaps).
    void SetSoundingPitch(int nPitch, CTransaction* pTransaction) override;

    CTabulatureStemChunk* GetTabStem() const;
    int GetString() const { return m_nString; }
    int GetFret() const { return m_nFret; }
    int GetEditState() const { return m_nEditState; }
    void SetEditState(int nState) { m_nEditState = nState; }
    // The pitch word of the note's string line.
    DWORD GetStringPitchWord() const;

    // ---- placing, dragging, palette
    // The fret's item centred on x on the string line.
    void PlaceFret(CGraphicEntryPool* pPool, int nStaffSpace, int x, std::vector<int>* pIndices);
    void AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry) override;
    // Dragged two steps up or down the note moves to the next string and
    // keeps its sound, exchanging strings with a note already there.
    void DragTo(CDrawnItem* pItem, int x, int y, CTransaction* pTransaction) override;
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;

    // ---- editing
    // One step "Delete notehead": through its own item the last note of a
    // chord takes the chord (or the event it fills alone) with it.
    bool DeleteUndoable(CTransaction* pTransaction) override;
    bool DeleteUndoable(CTransaction* pTransaction, const CDrawnItem* pItem) override;
    // Tablature notes use voices 0 and 1: the note moves to the tablature
    // chord of the other voice (made when missing). One step.
    void SetVoiceUndoable(CTransaction* pTransaction, int nVoice) override;
    // A copy on the same string and fret in the target tablature chord.
    void PasteInto(CTabulatureStemChunk* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap);
    // A note of a normal chord that sounds as this one does.
    void PasteConverted(CStemChunk* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap);
    // A digit typed into the note: a new number in state 1, else appended
    // (two digits at most: the tens fall off). One step.
    void TypeFretDigitUndoable(CTransaction* pTransaction, int nDigit);
    // Drops the last digit. One step.
    void EraseFretDigitUndoable(CTransaction* pTransaction);

protected:
    static constexpr int kLinkRowStem = 0;
    static constexpr int kLinkRowSpanners = 1;

    int m_nString = 0;
    int m_nFret = 0;
    int m_nEditState = EDIT_NONE;
};

} // namespace qv
