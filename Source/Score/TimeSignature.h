// CTimeSignatureChunk: the meter of a run of systems. It governs the system
// where it was set and every following system up to the next one with a
// time signature of its own; the first system of its list owns it (writes
// it, deletes it with itself). Denominator 0 is the symbol form (4/0 common
// time, 2/0 alla breve), which counts as numerator/numerator everywhere.
#pragma once

#include "Score/Chunk.h"

#include <string>
#include <utility>
#include <vector>

namespace qv {

class CPasteAssociationsMap;

class CSystem;

// Ticks of a whole note; a quarter is 43008.
inline constexpr int TICKS_PER_WHOLE = 0x2A000;

inline constexpr DWORD TAG_TIME_SIGNATURE = MakeTag("tmsg");

class CTimeSignatureChunk : public CChunk {
public:
    explicit CTimeSignatureChunk(DWORD nId);
    // Lets every governed system go.
    ~CTimeSignatureChunk() override;

    // A meter the program can count with: a positive numerator, a beat that
    // is at least one tick (denominator 1 .. 0x2A000, or 0 for the symbol
    // forms) and a measure length that fits in 32 bits.
    static bool IsValidMeter(int nNumerator, int nDenominator);

    int GetNumerator() const { return m_nNumerator; }
    int GetDenominator() const { return m_nDenominator; }
    bool GetShowCourtesy() const { return m_bShowCourtesy != 0; }
    // Sets the meter and the courtesy flag (no undo); a meter that is not
    // valid is refused and false returned.
    bool Set(int nNumerator, int nDenominator, bool bShowCourtesy);
    // (numerator, denominator), the denominator reported as the numerator when 0.
    void GetFraction(int* pNumerator, int* pDenominator) const;
    // numerator x 0x2A000 / denominator; a whole note for the symbol forms.
    int GetMeasureLength() const;
    // How a composite meter is written, each fraction's beats as the file
    // gives them ("3+2") over its beat type: 3+2/8 + 3/4. The meter counted
    // with stays the sum; an empty list shows the plain fraction. Kept for
    // the page only: a ROZ file has no field for it and stores the sum.
    using CompositeTerms = std::vector<std::pair<std::string, int>>;
    const CompositeTerms& GetCompositeTerms() const { return m_composite; }
    void SetCompositeTerms(CompositeTerms terms) { m_composite = std::move(terms); }
    // The width the signature takes, in staff spaces: two for a fraction or
    // symbol, more for a composite one (its widest figures and the plus
    // signs between its fractions).
    int GetWidthInSpaces() const;
    // 0x2A000 / denominator; 0x2A000 / numerator for the symbol forms.
    int GetBeatLength() const;

    // Numerator, denominator, courtesy flag, hidden flag.
    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    // Sorts the governed systems by index.
    void AfterLoad() override;
    // A meter from a damaged file is not counted with: the time signature
    // is dropped and its systems fall back to a whole note per measure.
    bool DropIfIncomplete(CTransaction* pTransaction) override;

    int GetToolId(CDrawnItem* pItem) override;
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    // One step "Change time signature": with history the values and the
    // visibility are recorded first, so that undo brings the meter back.
    bool DeleteUndoable(CTransaction* pTransaction) override;

    // Changes meter and courtesy flag through an atom; false for a meter
    // that is not valid (nothing changes).
    bool ChangeUndoable(CTransaction* pTransaction, int nNumerator, int nDenominator, bool bShowCourtesy);
    void SetHiddenUndoable(CTransaction* pTransaction, bool bHidden);
    // One graphic entry at x, GetWidthInSpaces staff spaces wide.
    void Place(CGraphicEntryPool* pPool, int x, int nStaffSpace, std::vector<int>* pIndices);
    // Pasting systems: the target takes a time signature of its own (a new
    // id) with these values; false when none could be made.
    bool InsertCopyUndoable(CSystem* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap);

    // Makes it the system's time signature and adds the system to the
    // governed list (sorted with bSort); the system leaves a former time
    // signature, which is destroyed when it governs nothing any more.
    void AttachToSystem(CSystem* pSystem, bool bSort);
    // The system lets go of the time signature: its measures get back the
    // content start a recognised time signature had raised. One left
    // without systems is destroyed with bDeleteWhenEmpty; true when it was.
    bool DetachFromSystem(CSystem* pSystem, bool bDeleteWhenEmpty);
    const std::vector<CSystem*>& GetGovernedSystems() const { return m_governedSystems; }
    // The system that owns it: the first of its list.
    CSystem* GetOwner() const { return m_governedSystems.empty() ? nullptr : m_governedSystems.front(); }

private:
    void SortGovernedSystems();

    std::vector<CSystem*> m_governedSystems;
    // False while systems appended unsorted (loading) wait for a sort.
    bool m_bGovernedInOrder = true;
    BYTE m_bShowCourtesy = 1;
    int m_nNumerator = 4;
    int m_nDenominator = 0;
    CompositeTerms m_composite;
};

} // namespace qv
