// CMeasureChunk: the base of the symbols that stand inside one measure at a
// horizontal position: clefs, texts, dynamics, MIDI event chunks, spanner
// markers and pieces, vertical events. The position X is a fraction of the
// measure's width, 0 its left edge and 0x8000 its right edge; musical time
// within the measure is proportional to it.
//
// CMeasureSimplePosChunk adds a free vertical position, the pitch position:
// a 32-bit word whose bits under 0x2F000000 name the staff it refers to
// (0x08000000 own, 0x01000000 below, 0x20000000 above) and whose low 24
// bits hold the staff position x 256 (32768 the bottom line, +1 a step).
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Score/Chunk.h"

#include <cstdint>

namespace qv {

class CMeasure;
class CPasteAssociationsMap;
class CStaff;
class IPropertiesOwner;

// Pitch-position staff selectors.
inline constexpr DWORD PITCH_POS_STAFF_MASK = 0x2F000000;
inline constexpr DWORD PITCH_POS_OWN_STAFF = 0x08000000;
inline constexpr DWORD PITCH_POS_STAFF_BELOW = 0x01000000;
inline constexpr DWORD PITCH_POS_STAFF_ABOVE = 0x20000000;
// The right edge of a measure as a chunk position.
inline constexpr int MEASURE_X_END = 0x8000;

// Handle kinds of measure chunks: moving along the measure, moving freely,
// and the lyric line of a staff line.
enum MeasureChunkHandleKind { HANDLE_MOVE_X = 1, HANDLE_MOVE_FREE = 7, HANDLE_LYRIC_LINE = 8 };

class CMeasureChunk : public CChunk {
public:
    CMeasureChunk(DWORD nTag, DWORD nId);

    using CScoreObject::AsMeasureChunk;
    CMeasureChunk* AsMeasureChunk() override { return this; }

    void Read(CRozReader* pReader) override;
    // The measure binds its chunks while it links (see CMeasure::Link).
    void Link(CScoreObject* pObject) override;
    void DragTo(CDrawnItem* pItem, int x, int y, CTransaction* pTransaction) override;
    // Without history the chunk leaves its measure and is destroyed at once;
    // with history the hidden flag is recorded first, so that undo brings the
    // chunk back as it was.
    bool DeleteUndoable(CTransaction* pTransaction) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    // Row 0 exactly one id: the measure.
    void PrepareLinkIds() override;
    bool IsMeasureChunk() const override;

    virtual bool IsLongChunk() const;
    // Whether the tag is one of the spanner pieces' tags.
    virtual bool HasLongChunkTag() const;
    virtual void ClearMarkedDeep();
    // The free text some kinds show instead of their standard word.
    virtual void SetUncommonName(const CString& strName);
    virtual CString GetUncommonName() const;
    // Joins the measure's sorted list (and its MIDI measure); false when it
    // is already the chunk's measure.
    virtual bool SetMeasure(CMeasure* pMeasure);
    // Leaves the measure, which takes it out of its list, records it in the
    // removed list and destroys it with bDestroy; false when the measure is
    // not the chunk's.
    virtual bool RemoveFromMeasure(CMeasure* pMeasure, bool bDestroy, CScoreObjectList* pRemoved);
    // Creates the chunk's graphic entries and appends their indices.
    virtual void Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices,
                       int nFlags) = 0;
    virtual void MoveToMeasureUndoable(CTransaction* pTransaction, CMeasure* pMeasure, int x);
    virtual bool SetPositionUndoable(CTransaction* pTransaction, int x);
    // Whether the chunk may stand at x; a kind that refuses proposes another.
    virtual bool AdjustPosition(int x, int* pProposed, int nExtra);
    virtual void SetMeasureUndoable(CTransaction* pTransaction, CMeasure* pMeasure);
    virtual int GetPitchPos() const;
    virtual void SetPitchPosUndoable(CTransaction* pTransaction, int nPitchPos);
    // Moves this chunk (and the other, when it must) to a place both accept.
    virtual bool AlignWith(CTransaction* pTransaction, CMeasureChunk* pOther, int nExtra);
    // Sets X; nothing is sorted or laid out again.
    virtual void SetPosition(int x);
    virtual void AfterMove();
    virtual bool IsPendingSelectedDeep(DWORD nTag = 0) const;
    virtual IPropertiesOwner* GetDocumentProperties() const;
    // Pasting: copyable kinds create a copy of themselves in the target.
    virtual void InsertCopyUndoable(CMeasure* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                                    const BYTE* pOptions, int nOffsetX);
    // Ticks from the measure start, interpolated between the neighbouring
    // vertical events; 0 without a measure.
    virtual int GetTime() const;

    CMeasure* GetMeasure() const { return m_pMeasure; }
    // The pointer alone, for the measure that takes or lets go of the chunk.
    void SetMeasurePointer(CMeasure* pMeasure) { m_pMeasure = pMeasure; }
    int GetPosition() const { return m_nX; }
    // The x on the staff line: measure left + width x X / 32768.
    int GetX() const;
    CStaff* GetStaff() const;
    // The system index in the high half and X in the low half.
    std::uint64_t GetSortKey() const;
    // The measure id the record stored (meaningful while loading).
    DWORD GetLinkedMeasureId() const;
    void SetHiddenUndoable(CTransaction* pTransaction, bool bHidden);
    void SetUncommonNameUndoable(CTransaction* pTransaction, const CString& strName);

protected:
    CMeasure* m_pMeasure = nullptr;
    int m_nX = 0;
};

// Destroys a chunk, taking it out of its measure first when it stands in one.
void DestroyMeasureChunk(CMeasureChunk* pChunk);

class CMeasureSimplePosChunk : public CMeasureChunk {
public:
    CMeasureSimplePosChunk(DWORD nTag, DWORD nId, DWORD nPitchPos);

    void Read(CRozReader* pReader) override;
    // Handles of kind 7 move the chunk freely, across one measure boundary at most.
    void DragTo(CDrawnItem* pItem, int x, int y, CTransaction* pTransaction) override;
    void AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry) override;
    bool DeleteUndoable(CTransaction* pTransaction) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    int GetPitchPos() const override;
    void SetPitchPosUndoable(CTransaction* pTransaction, int nPitchPos) override;

    // The pitch position alone (no undo, no layout).
    void SetPitchPos(DWORD nPitchPos) { m_nPitchPos = nPitchPos; }

protected:
    DWORD m_nPitchPos;
};

} // namespace qv
