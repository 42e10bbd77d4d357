// CTempoMarkChunk: a metronome mark (a note value, "=", a number) that sets
// the tempo from its place on.
#pragma once

#include "Score/MeasureChunk.h"

namespace qv {

inline constexpr DWORD TAG_TEMPO_MARK = MakeTag("temk");

class CTempoMarkChunk : public CMeasureSimplePosChunk {
public:
    static constexpr DWORD kDefaultPitchPos = 0x08800C00;

    explicit CTempoMarkChunk(DWORD nId);

    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    int GetToolId(CDrawnItem* pItem) override;
    // Nothing unless the mark is shown; the width argument is the symbol width.
    void Place(CGraphicEntryPool* pPool, int nOriginX, int nSymbolWidth, std::vector<int>* pIndices,
               int nFlags) override;

    // Beat as a duration code, its dots, beats per minute, and whether the
    // mark is printed (a mark not printed still sets the tempo).
    void Set(int nBeatUnit, int nDots, int nBpm, bool bShow);
    void GetData(int* pBeatUnit, int* pDots, int* pBpm) const;
    bool IsShown() const { return m_bShowMetronome; }

private:
    int m_nBeatUnit = 4;
    int m_nBeatDots = 0;
    int m_nBpm = 120;
    bool m_bShowMetronome = true;
};

} // namespace qv
