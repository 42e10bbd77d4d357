// CCoveringLineData: the common part of the lines drawn over a stretch of
// chords of one voice between two markers (ottava lines and trill lines):
// the list of the covered chords (each lists the line back), the voice
// (-1 all four), the line's pitch position, and the pieces laid out along
// the line, the last reaching 9/8 of a symbol width past the end marker.
#pragma once

#include "Score/LongChunk.h"

#include <vector>

namespace qv {

class CStemChunk;

class CCoveringLineData : public CLongChunkData {
public:
    CCoveringLineData(DWORD nTag, DWORD nId, int nVoice, DWORD nPosition);
    // Every covered chord lets go of the line.
    ~CCoveringLineData() override;

    bool HasMarkers() const override { return true; }
    // A line stays even without markers (it then covers nothing).
    bool IsComplete() const override { return true; }
    // The chords of the voice slots (all four with voice -1) of the vertical
    // events from the start marker up to the end marker.
    void CollectCovered() override;
    void AfterVoiceChange() override { CollectCovered(); }
    void MarkCovered(bool bMark) override;
    int GetEndExtension(int nSymbolWidth) const override { return nSymbolWidth * 9 / 8; }
    bool HasValue() const override { return true; }
    int GetValue() const override { return int(m_nPosition); }
    void SetValue(int nValue) override { m_nPosition = DWORD(nValue); }
    int GetVoice() const override { return m_nVoice; }
    void SetVoice(int nVoice) override { m_nVoice = nVoice; }
    // A copy with markers at the places the paste map gives.
    CLongChunkData* CreateEndsUndoable(CStaff* pStaff, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                                       int nIgnored, int nOffsetX) override;

    const std::vector<CStemChunk*>& GetStems() const { return m_stems; }
    int GetTotalWidth() const { return m_nTotalWidth; }
    void AfterChange() override;
    // Whether the first / last covered chord stands in the event.
    bool IsFirstStemIn(const CChunk* pEvent) const;
    bool IsLastStemIn(const CChunk* pEvent) const;
    // The chord's side of the list (called by the chord's own lists).
    void AddStem(CStemChunk* pStem);
    void RemoveStem(CStemChunk* pStem);

protected:
    // The chord lists the line and the line the chord, or both let go.
    virtual void CoverStem(CStemChunk* pStem) = 0;
    virtual void UncoverStem(CStemChunk* pStem) = 0;
    // After a chord joined or left the list (the trill's MIDI group).
    virtual void StemsChanged(CStemChunk*) {}
    void ReleaseAllStems();

    std::vector<CStemChunk*> m_stems;
    int m_nTotalWidth = 1;
    int m_nVoice;
    DWORD m_nPosition;
};

// A piece of a covering line: from its left end to its right end (the last
// past the end marker), one step above and below the line.
class CCoveringLinePiece : public CLongChunk {
public:
    CCoveringLinePiece(DWORD nTag, DWORD nId, CLongChunkData* pData);

    void Place(CGraphicEntryPool* pPool, int nOriginX, int nSymbolWidth, std::vector<int>* pIndices,
               int nFlags) override;
};

} // namespace qv
