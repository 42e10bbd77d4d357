// CBreathChunk: a breath mark, one glyph at a place in a measure and a free
// height, and no sound. Its subtype gives the shape: the comma the palette
// inserts (0, what every older file holds), a tick, an up-bow, a caesura's
// two strokes, straight or curved, or the harp's Salzedo mark (kept for
// the files that name it; drawn as the comma, the music font has no glyph
// of its own for it).
#pragma once

#include "Ids/ToolIds.h"
#include "Score/SimpleMeasureChunk.h"

namespace qv {

inline constexpr DWORD TAG_BREATH = MakeTag("brth");

enum BreathShape {
    BREATH_COMMA = 0,
    BREATH_TICK = 1,
    BREATH_UP_BOW = 2,
    BREATH_CAESURA = 3,
    BREATH_CAESURA_CURVED = 4,
    BREATH_SALZEDO = 5
};

class CBreathChunk : public CSimpleMeasureChunk {
public:
    // Two steps above the top line of the own staff.
    static constexpr DWORD kDefaultPitchPos = 0x08800C00;
    // A caesura crosses the top line.
    static constexpr DWORD kCaesuraPitchPos = 0x08800A00;
    static constexpr int kToolId = ID_TOOL_BREATH;

    // nShape: a BreathShape.
    explicit CBreathChunk(DWORD nId, int nShape = BREATH_COMMA);

    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
    int GetToolId(CDrawnItem* pItem) override { return kToolId; }
    // The mark keeps the width of one staff space.
    void UpdateWidthFactor() override {}
};

} // namespace qv
