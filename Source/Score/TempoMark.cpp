#include "Score/TempoMark.h"

#include "Score/RozStream.h"

namespace qv {

namespace {

constexpr WORD kFirstVersionWithShowFlag = 522;
constexpr int kTempoMarkTool = 16528;

} // namespace

CTempoMarkChunk::CTempoMarkChunk(DWORD nId)
    : CMeasureSimplePosChunk(TAG_TEMPO_MARK, nId, kDefaultPitchPos)
{
}

void CTempoMarkChunk::Read(CRozReader* pReader)
{
    CMeasureSimplePosChunk::Read(pReader);
    BYTE beat = 0;
    BYTE dots = 0;
    WORD bpm = 0;
    BYTE hidden = 0;
    pReader->ReadRaw(&beat, 1);
    pReader->ReadRaw(&dots, 1);
    pReader->ReadRaw(&bpm, 2);
    // The trailing hidden byte is the one that counts.
    pReader->ReadRaw(&hidden, 1);
    m_nBeatUnit = beat;
    m_nBeatDots = dots;
    m_nBpm = bpm;
    m_bHidden = hidden != 0;
    if (pReader->GetVersion() >= kFirstVersionWithShowFlag) {
        BYTE show = 1;
        pReader->ReadRaw(&show, 1);
        m_bShowMetronome = show != 0;
    }
}

void CTempoMarkChunk::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CMeasureSimplePosChunk::WriteBody(pWriter, bSelectionOnly);
    const BYTE beat = BYTE(m_nBeatUnit);
    const BYTE dots = BYTE(m_nBeatDots);
    const WORD bpm = WORD(m_nBpm);
    const BYTE hidden = m_bHidden ? 1 : 0;
    const BYTE show = m_bShowMetronome ? 1 : 0;
    pWriter->WriteRaw(&beat, 1);
    pWriter->WriteRaw(&dots, 1);
    pWriter->WriteRaw(&bpm, 2);
    pWriter->WriteRaw(&hidden, 1);
    pWriter->WriteRaw(&show, 1);
}

int CTempoMarkChunk::GetToolId(CDrawnItem*)
{
    return kTempoMarkTool;
}

void CTempoMarkChunk::Place(CGraphicEntryPool* pPool, int nOriginX, int nSymbolWidth, std::vector<int>* pIndices, int)
{
    if (!m_bShowMetronome)
        return;
    const int x = nOriginX + GetX();
    const int index = TakeGraphicEntry(pPool);
    if (index < 0)
        return;
    (*pPool)[index].Set(this, x - nSymbolWidth / 2, int(m_nPitchPos), x + 8 * nSymbolWidth, int(m_nPitchPos) + 1536, x);
    pIndices->push_back(index);
}

void CTempoMarkChunk::Set(int nBeatUnit, int nDots, int nBpm, bool bShow)
{
    m_nBeatUnit = nBeatUnit;
    m_nBeatDots = nDots;
    m_nBpm = nBpm;
    m_bShowMetronome = bShow;
}

void CTempoMarkChunk::GetData(int* pBeatUnit, int* pDots, int* pBpm) const
{
    *pBeatUnit = m_nBeatUnit;
    *pDots = m_nBeatDots;
    *pBpm = m_nBpm;
}

} // namespace qv
