// A measure chunk for layout tests: it places one graphic entry of a given
// rectangle (x from its measure's left edge) with one end handle, accepts
// every palette filter, counts its draws and drags and answers a voice of
// its own.
#pragma once

#include "Score/MeasureChunk.h"

namespace qv::test {

class ProbeChunk : public CMeasureChunk {
public:
    ProbeChunk(DWORD nId, int left, int bottom, int right, int top, int nVoice = -1)
        : CMeasureChunk(MakeTag("prob"), nId)
        , m_left(left)
        , m_bottom(bottom)
        , m_right(right)
        , m_top(top)
        , m_nVoice(nVoice)
    {
    }

    void Place(CGraphicEntryPool* pPool, int nOriginX, int, std::vector<int>* pIndices, int) override
    {
        const int index = TakeGraphicEntry(pPool);
        (*pPool)[index].Set(this, nOriginX + m_left, m_bottom, nOriginX + m_right, m_top, nOriginX + m_left);
        pIndices->push_back(index);
    }
    void Draw(CDrawContext*, ChunkGraphicEntry*, int nFlags, int) override
    {
        ++m_nDraws;
        m_nLastFlags = nFlags;
    }
    int GetToolId(CDrawnItem*) override { return 0; }
    bool MatchesFilter(ChunkGraphicEntry*, int, int, int) override { return true; }
    int GetVoice() const override { return m_nVoice; }
    // One end handle (kind 1, number 1) at the entry's anchor.
    void AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry) override
    {
        const int index = TakeHandle(pPool);
        (*pPool)[index].Set(pEntry->anchor, 0x800400, 1, this, 1);
        pIndices->push_back(index);
    }
    void DragTo(CDrawnItem* pItem, int x, int y, CTransaction*) override
    {
        m_nDragX = x;
        m_nDragY = y;
        m_nDragNumber = int(pItem->handleNumber);
    }

    int m_nDraws = 0;
    int m_nLastFlags = 0;
    int m_nDragX = 0;
    int m_nDragY = 0;
    int m_nDragNumber = -1;

private:
    int m_left;
    int m_bottom;
    int m_right;
    int m_top;
    int m_nVoice;
};

} // namespace qv::test
