// CKeySignatureChunk: the key of a run of measures along a staff. The first
// measure of its list owns it (writes it, deletes it with itself); the
// following measures that carry the key over point to it as well. The key
// signatures of a staff are chained, so that a change can show the
// naturals that cancel the previous key.
#pragma once

#include "Score/Chunk.h"

#include <array>
#include <vector>

namespace qv {

class CMeasure;
class CPasteAssociationsMap;
using AccidentalContext = std::array<std::array<signed char, 7>, 11>;

inline constexpr DWORD TAG_KEY_SIGNATURE = MakeTag("kysg");

class CKeySignatureChunk : public CChunk {
public:
    // Accidental kinds.
    enum { KIND_NONE = 0, KIND_FLATS = 0x20, KIND_SHARPS = 0x80 };

    static constexpr int kMaxAccidentals = 7;
    // Whether a count and kind can stand in a key signature: 0 to 7
    // accidentals, and no kind but none, flats or sharps.
    static bool IsValidKey(int nCount, int nKind);

    explicit CKeySignatureChunk(DWORD nId);
    // Leaves the chain and lets every governed measure go.
    ~CKeySignatureChunk() override;

    // The mode a file named for the key (MusicXML's names, in their order);
    // 0 where none was named, as every key of an older file.
    enum Mode {
        MODE_UNNAMED = 0, MODE_MAJOR, MODE_MINOR, MODE_DORIAN, MODE_PHRYGIAN, MODE_LYDIAN,
        MODE_MIXOLYDIAN, MODE_AEOLIAN, MODE_IONIAN, MODE_LOCRIAN, MODE_NONE, kModeCount
    };

    // Kind, count, courtesy flag, hidden flag; a key with a named mode then
    // writes its mode (a trailing field files without one never have).
    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    // Sorts the governed measures by system index.
    void AfterLoad() override;
    // A key whose count or kind is outside its table is destroyed (logged as
    // damaged); its measures carry the key before it on.
    bool DropIfIncomplete(CTransaction* pTransaction) override;
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    int GetToolId(CDrawnItem* pItem) override;
    // One step "Change key signature": with history the values and the
    // visibility are recorded first, so that undo brings the key back.
    bool DeleteUndoable(CTransaction* pTransaction) override;

    // Makes it the measure's key signature and adds the measure to the
    // governed measures; the measure leaves a former key signature, which is
    // destroyed when it governs nothing any more.
    void AttachToMeasure(CMeasure* pMeasure);
    // Appends the measure to the governed list only (the loader's link step).
    void AddGovernedMeasure(CMeasure* pMeasure);
    // The measure lets go of the key signature; one that then governs no
    // measure is, with bDeleteWhenEmpty, appended to the removed list and
    // destroyed. True when it was destroyed.
    bool DetachFromMeasure(CMeasure* pMeasure, bool bDeleteWhenEmpty, CScoreObjectList* pRemoved);
    // The same for many measures at once, which no longer name it as their
    // key signature: one pass over the governed list, its order kept.
    bool DetachFromMeasures(const std::vector<CMeasure*>& measures, bool bDeleteWhenEmpty);
    const std::vector<CMeasure*>& GetGovernedMeasures() const { return m_governedMeasures; }
    // The measure that owns it: the first of its list.
    CMeasure* GetOwner() const { return m_governedMeasures.empty() ? nullptr : m_governedMeasures.front(); }

    int GetAccidentalCount() const { return m_nCount; }
    int GetAccidentalKind() const { return m_nKind; }
    bool GetShowCourtesy() const { return m_bShowCourtesy; }
    // The key in fifths: + count for sharps, - count for flats.
    int GetFifths() const;
    // False, and nothing changes, for a key that is not valid.
    bool Set(int nCount, int nKind, bool bShowCourtesy);
    // nMode: the mode it names; -1 keeps its mode when count and kind stay
    // and names none when they change.
    bool ChangeUndoable(CTransaction* pTransaction, int nCount, int nKind, bool bShowCourtesy, int nMode = -1);
    int GetMode() const { return m_nMode; }
    // A mode outside the table is none named.
    void SetMode(int nMode) { m_nMode = nMode > MODE_UNNAMED && nMode < kModeCount ? nMode : MODE_UNNAMED; }

    // The naturals a change from the previous key shows: none without one,
    // all of its accidentals when the kind changes, else those it had more.
    int NaturalsToCancel() const;
    // The staff positions of those naturals in the clef: the previous key's
    // row, after this key's own accidentals when both kinds agree.
    std::vector<int> GetNaturalPositions(int nClefType) const;
    // The staff positions of the own accidentals in the clef.
    std::vector<int> GetAccidentalPositions(int nClefType) const;
    // The highest staff position the glyphs drawn for a placed entry reach
    // (each accidental rises about a space and a half above its own place),
    // or 0 when the entry draws none.
    int GetInkTopPosition(const ChunkGraphicEntry& entry) const;
    // 0 for a change to the same key; else one staff space per accidental
    // (and per natural, with the change) and half a space.
    int GetWidth(int nStaffSpace, bool bWithChange) const;
    // +1 (sharps) or -1 (flats) in every octave for the steps of the key.
    void FillAccidentalContext(AccidentalContext* pTable) const;
    // One graphic entry x .. x + width: at a line start (flag bit 0) the key
    // without naturals; elsewhere nothing for a repeat of the previous key.
    // The entry keeps the flags and the type of the clef in force.
    void Place(CGraphicEntryPool* pPool, int x, int nStaffSpace, std::vector<int>* pIndices, int nFlags,
               int nClefType);
    // The measure takes a key signature of its own (a new id) with these values.
    bool InsertCopyUndoable(CMeasure* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap);
    void SetHiddenUndoable(CTransaction* pTransaction, bool bHidden);

    CKeySignatureChunk* GetNext() const { return m_pNext; }
    CKeySignatureChunk* GetPrevious() const { return m_pPrevious; }
    // The links are kept mutual: a key linked anew lets go of the neighbour
    // it had, so no key is left pointing to one that no longer points back
    // (the destructor clears only such mutual links, and a stale one would
    // outlive the key it names).
    void SetNext(CKeySignatureChunk* pNext);
    void SetPrevious(CKeySignatureChunk* pPrevious);

private:
    void SortGovernedMeasures();
    bool IsRepeatOfPrevious() const;

    std::vector<CMeasure*> m_governedMeasures;
    BYTE m_nKind = KIND_NONE;
    BYTE m_nCount = 0;
    int m_nMode = MODE_UNNAMED;
    bool m_bShowCourtesy = false;
    CKeySignatureChunk* m_pNext = nullptr;
    CKeySignatureChunk* m_pPrevious = nullptr;
};

} // namespace qv
