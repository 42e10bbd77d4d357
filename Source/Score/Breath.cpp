#include "Score/Breath.h"

namespace qv {

CBreathChunk::CBreathChunk(DWORD nId)
    : CSimpleMeasureChunk(nId, TAG_BREATH, kDefaultPitchPos)
{
    m_nWidthFactor = 1;
}

void CBreathChunk::Draw(CDrawContext*, ChunkGraphicEntry*, int, int)
{
    // The glyph is drawn by the symbol drawing of the layout.
}

bool CBreathChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int nOption)
{
    return (nOption & 1) != 0 || ((nMode & 0x40) != 0 && (nTool == kToolId || nTool == 0)) || (nMode & 0x100) != 0
           || ((nMode & 0x10010) == 0x10010 && nTool == 0);
}

} // namespace qv
