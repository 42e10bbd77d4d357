// Ossia ranges ('oss-'): the stretch of an ossia staff that is printed. The
// ossia staff runs through the whole piece, but only the measures an ossia
// range covers are shown; the range itself draws nothing. Its markers are
// 'oss[' and 'oss]', its pieces 'oss~' (one per covered measure). Its
// record is the spanner body alone.
#pragma once

#include "Score/LongChunk.h"

namespace qv {

inline constexpr DWORD TAG_OSSIA = MakeTag("oss-");
inline constexpr DWORD TAG_OSSIA_PIECE = MakeTag("oss~");

class COssiaChunkData : public CLongChunkData {
public:
    // The middle line of the staff: the range has no height of its own.
    static constexpr int kValue = 0x08800400;
    // A marker dragged within 5 % of a measure edge snaps to the edge.
    static constexpr int kSnapStart = 1638;
    static constexpr int kSnapEnd = 31130;
    static constexpr int kEndX = 0x7FFF;

    explicit COssiaChunkData(DWORD nId);

    bool HasMarkers() const override { return true; }
    CLongChunk* NewPiece(DWORD nId) override;
    // The pieces cover whole measure columns, except where a marker stands
    // inside the measure (not at x 0 or 0x7FFF).
    void AfterChange() override;
    bool IsComplete() const override { return true; }
    // The markers and the data through their atoms, under the caller's label;
    // nothing else is recorded.
    bool DeleteUndoable(CTransaction* pTransaction, int nExtra) override;
    // Markers near the edges snap to them, and a start that no longer lies
    // before its end in one measure swaps places with it.
    void AfterEndsMovedUndoable(CTransaction* pTransaction) override;
    bool HasValue() const override { return true; }
    int GetValue() const override { return kValue; }
    CLongChunkData* CreateEndsUndoable(CStaff* pStaff, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                                       int nIgnored, int nOffsetX) override;
};

class COssiaChunk : public CLongChunk {
public:
    COssiaChunk(DWORD nId, COssiaChunkData* pData);

    // Picked only by a selection for ossias (mode bit 0x100) that does not
    // ask for everything (option bit 0).
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
};

} // namespace qv
