/*
 * Keeps the list of chords a line covers and places the line's pieces for drawing. CollectCovered
 * rebuilds the list through CoverStem, whose counterpart UncoverStem undoes each link from both
 * sides. The first and last entries of m_stems stand for the ends of the line, so the order in
 * which chords are added matters.
 */
#include "Score/CoveringLine.h"

#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Stem.h"
#include "Score/VerticalEvent.h"

#include <algorithm>

namespace qv {

CCoveringLineData::CCoveringLineData(DWORD nTag, DWORD nId, int nVoice, DWORD nPosition)
    : CLongChunkData(nTag, nId)
    , m_nVoice(nVoice)
    , m_nPosition(nPosition)
{
}

// UncoverStem can't be called from here: the derived part is already gone, and the function is
// pure virtual in this class.
CCoveringLineData::~CCoveringLineData()
{
    // The kinds release their chords in their own destructors (the chord's
    // list is the kind's); anything left only forgets the line here.
    m_stems.clear();
}

void CCoveringLineData::ReleaseAllStems()
{
    // Uncovering a chord can take it out of m_stems through RemoveStem, so the loop runs over a
    // copy.
    const std::vector<CStemChunk*> stems = m_stems;
    for (CStemChunk* pStem : stems)
        UncoverStem(pStem);
    m_stems.clear();
}

void CCoveringLineData::AddStem(CStemChunk* pStem)
{
    m_stems.push_back(pStem);
    // Called once the list is updated, so an override sees the new set of chords.
    StemsChanged(pStem);
}

void CCoveringLineData::RemoveStem(CStemChunk* pStem)
{
    std::erase(m_stems, pStem);
    StemsChanged(pStem);
}

void CCoveringLineData::CollectCovered()
{
    // Old links go first, or a chord still covered would be listed twice.
    ReleaseAllStems();
    ForEachCoveredEvent([this](CVerticalEventChunk* pEvent) {
        for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
            // Voice 2 takes slot 2 alone, while -1 lets each slot through. Slots that hold no
            // chord fail the cast below and are skipped.
            if (m_nVoice != -1 && m_nVoice != slot)
                continue;
            if (auto* pStem = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(slot)))
                CoverStem(pStem);
        }
    });
}

void CCoveringLineData::MarkCovered(bool bMark)
{
    for (CStemChunk* pStem : m_stems) {
        if (bMark)
            pStem->SetMarked();
        else
            pStem->ClearMarked();
    }
}

void CCoveringLineData::AfterChange()
{
    // Without pieces there is nothing to lay out, and the total width keeps its last value.
    if (!m_pieces.empty())
        m_nTotalWidth = LayOutPieces(GetStartLineX(), GetEndLineX());
}

bool CCoveringLineData::IsFirstStemIn(const CChunk* pEvent) const
{
    return !m_stems.empty() && m_stems.front()->GetVerticalEvent() == pEvent;
}

bool CCoveringLineData::IsLastStemIn(const CChunk* pEvent) const
{
    return !m_stems.empty() && m_stems.back()->GetVerticalEvent() == pEvent;
}

CLongChunkData* CCoveringLineData::CreateEndsUndoable(CStaff* pStaff, CTransaction* pTransaction,
                                                      CPasteAssociationsMap* pMap, int, int nOffsetX)
{
    return PasteWithMarkersUndoable(pStaff, pTransaction, pMap, nOffsetX);
}

// ======================================================== CCoveringLinePiece

CCoveringLinePiece::CCoveringLinePiece(DWORD nTag, DWORD nId, CLongChunkData* pData)
    : CLongChunk(nTag, nId, pData)
{
}

void CCoveringLinePiece::Place(CGraphicEntryPool* pPool, int nOriginX, int nSymbolWidth, std::vector<int>* pIndices,
                               int)
{
    if (m_pData == nullptr)
        return;
    const int index = TakeGraphicEntry(pPool);
    // With no entry to fill, the piece is left out and pIndices stays unchanged.
    if (index < 0)
        return;
    // The entry reaches 256 to either side of the line's position: position 512 gives 256 to 768.
    const int position = m_pData->GetValue();
    (*pPool)[index].Set(this, nOriginX + m_nPieceLeft, position - 256,
                        nOriginX + m_nPieceRight + GetEndExtension(nSymbolWidth), position + 256,
                        nOriginX + m_nPieceLeft);
    pIndices->push_back(index);
}

} // namespace qv
