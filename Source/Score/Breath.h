// CBreathChunk: a breath mark, one glyph at a place in a measure and a free
// height, with no variants and no sound.
#pragma once

#include "Ids/ToolIds.h"
#include "Score/SimpleMeasureChunk.h"

namespace qv {

inline constexpr DWORD TAG_BREATH = MakeTag("brth");

class CBreathChunk : public CSimpleMeasureChunk {
public:
    // Two steps above the top line of the own staff.
    static constexpr DWORD kDefaultPitchPos = 0x08800C00;
    static constexpr int kToolId = ID_TOOL_BREATH;

    explicit CBreathChunk(DWORD nId);

    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
    int GetToolId(CDrawnItem* pItem) override { return kToolId; }
    // The mark keeps the width of one staff space.
    void UpdateWidthFactor() override {}
};

} // namespace qv
