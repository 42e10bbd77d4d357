/*
 * Implements the metronome mark and the helpers it shares with other tempo symbols. The mark
 * stores a beat code, dots and a count per minute; DottedBeatLength gives the beat's length,
 * through which that count is converted to quarter notes per minute and back. Edits of the tempo
 * go through SetDataUndoable, which wraps one operation in a transaction step, while Read and Set
 * write the fields directly. Moving and placing are free functions that take the chunk as an
 * argument. Read and WriteBody must keep the same field order.
 */
#include "Score/TempoMark.h"

#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiSystem.h"
#include "Score/Measure.h"
#include "Score/MidiChunk.h"
#include "Score/Operations/OpTempo.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/RozStream.h"
#include "Score/Staff.h"
#include "Score/System.h"

#include <algorithm>
#include <climits>

namespace qv {

namespace {

// Streams older than this end the mark after the hidden byte, so reading one more byte there would
// run into the data that follows.
constexpr WORD kFirstVersionWithShowFlag = 522;
constexpr int kQuarterBeat = 0x4000;
// Codes beyond this give a beat shorter than 1/65536 of a whole note.
constexpr int kLongestShift = 14;

} // namespace

// The code moves the length by powers of two around the quarter: code 3 gives 0x8000, code 5 gives
// 0x2000. Each dot adds half of the previous addition, so code 5 with one dot is 8192 + 4096 =
// 12288.
int DottedBeatLength(int nBeatCode, int nDots)
{
    int length = kQuarterBeat;
    if (nBeatCode >= 1 && nBeatCode <= 3)
        length = kQuarterBeat << (4 - nBeatCode);
    else if (nBeatCode >= 5)
        length = nBeatCode - 4 > kLongestShift ? 0 : kQuarterBeat >> (nBeatCode - 4);
    int total = length;
    // The limit of 30 keeps the shift below the width of an int, beyond which its result is
    // undefined. A negative count adds nothing.
    for (int dot = 1; dot <= nDots && dot <= 30; ++dot)
        total += length >> dot;
    return total;
}

void MoveTempoChunkToTimeUndoable(CMeasureChunk* pChunk, CTransaction* pTransaction, CMidiSystem* pMidiSystem,
                                  int nTime)
{
    if (pTransaction == nullptr)
        return;
    // The measure must be settled first, because the same time can have a different x in another
    // measure.
    CMeasure* pMeasure = MoveChunkToMidiSystemUndoable(pChunk, pTransaction, pMidiSystem);
    if (pMeasure == nullptr)
        return;
    int x = pMeasure->TimeToXClamped(nTime);
    if (x == pChunk->GetPosition())
        return;
    // The proposal starts as x, so a refusal that suggests no other place leaves x as it was.
    int proposed = x;
    if (!pChunk->AdjustPosition(x, &proposed, 0))
        x = proposed;
    pChunk->SetPositionUndoable(pTransaction, x);
}

void PlaceTempoMark(CMeasureSimplePosChunk* pChunk, CGraphicEntryPool* pPool, int nOriginX, int nSymbolWidth,
                    std::vector<int>* pIndices)
{
    const int x = nOriginX + pChunk->GetX();
    const int y = pChunk->GetPitchPos();
    // A negative index means that no entry was obtained; the mark then gets no rectangle and no
    // index is reported.
    const int index = TakeGraphicEntry(pPool);
    if (index < 0)
        return;
    (*pPool)[index].Set(pChunk, x - nSymbolWidth / 2, y, x + kTempoMarkWidth * nSymbolWidth, y + 1536, x);
    pIndices->push_back(index);
}

// ========================================================== CTempoMarkChunk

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
    m_bShowMetronome = true;
    if (pReader->GetVersion() >= kFirstVersionWithShowFlag) {
        BYTE show = 1;
        pReader->ReadRaw(&show, 1);
        m_bShowMetronome = show != 0;
    }
}

void CTempoMarkChunk::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CMeasureSimplePosChunk::WriteBody(pWriter, bSelectionOnly);
    // The fields are narrowed to their stored sizes: one byte for beat and dots, two for the count
    // per minute. A larger value would lose its upper bits.
    const BYTE beat = BYTE(m_nBeatUnit);
    const BYTE dots = BYTE(m_nBeatDots);
    const WORD bpm = WORD(m_nBpm);
    const BYTE hidden = m_bHidden ? 1 : 0;
    // The display flag is written regardless of version, whereas Read expects it from version 522
    // on.
    const BYTE show = m_bShowMetronome ? 1 : 0;
    pWriter->WriteRaw(&beat, 1);
    pWriter->WriteRaw(&dots, 1);
    pWriter->WriteRaw(&bpm, 2);
    pWriter->WriteRaw(&hidden, 1);
    pWriter->WriteRaw(&show, 1);
}

bool CTempoMarkChunk::DeleteUndoable(CTransaction* pTransaction)
{
    if (pTransaction == nullptr)
        return CMeasureSimplePosChunk::DeleteUndoable(nullptr);
    pTransaction->Begin(IDS_UNDO_REMOVE_TEMPO_MARK);
    // Setting the values to what they already are puts them on record ahead of the deletion. Undo
    // runs backwards, so the mark is restored first and then gets its numbers back. The step begun
    // inside this call nests in the one opened above.
    SetDataUndoable(pTransaction, m_nBeatUnit, m_nBeatDots, m_nBpm);
    SetHiddenUndoable(pTransaction, false);
    CMeasureSimplePosChunk::DeleteUndoable(pTransaction);
    pTransaction->End();
    return true;
}

// Any one of four conditions is enough. Option bit 0 accepts without regard to mode or tool; the
// last condition needs both bits of 0x10010 and no tool, so mode 0x10 alone does not meet it.
bool CTempoMarkChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int nOption)
{
    return (nOption & 1) != 0
           || ((nMode & 0x40) != 0
               && (nTool == 0 || (nTool >= ID_TOOL_LENTO && nTool <= ID_TOOL_METRONOME_MARK) || nTool == ID_TOOL_A_TEMPO))
           || (nMode & (0x100 | 0x100000)) != 0 || ((nMode & 0x10010) == 0x10010 && nTool == 0);
}

int CTempoMarkChunk::GetToolId(CDrawnItem*)
{
    return ID_TOOL_METRONOME_MARK;
}

void CTempoMarkChunk::Place(CGraphicEntryPool* pPool, int nOriginX, int nSymbolWidth, std::vector<int>* pIndices, int)
{
    if (m_bShowMetronome)
        PlaceTempoMark(this, pPool, nOriginX, nSymbolWidth, pIndices);
}

// A dotted quarter at 80 gives 80 * 24576 / 16384 = 120. Fractions are dropped, so an eighth at
// 121 gives 60. The product needs 64 bits: 65535 beats of code 1 exceed an int.
int CTempoMarkChunk::GetQuarterTempo() const
{
    const long long tempo = static_cast<long long>(m_nBpm) * DottedBeatLength(m_nBeatUnit, m_nBeatDots) / kQuarterBeat;
    return int(std::clamp<long long>(tempo, INT_MIN, INT_MAX));
}

// The beat and dots stay and the count is recomputed, rounded down: for a dotted quarter, 120
// becomes 80 and 100 becomes 66, which reads back as 99.
void CTempoMarkChunk::SetQuarterTempoUndoable(CTransaction* pTransaction, int nQuarterTempo)
{
    // A beat without a length cannot give a tempo: the mark stays as it is.
    const int beat = DottedBeatLength(m_nBeatUnit, m_nBeatDots);
    if (beat <= 0)
        return;
    const long long bpm = static_cast<long long>(nQuarterTempo) * kQuarterBeat / beat;
    // The upper limit is the largest count that fits the two bytes in the stream.
    SetDataUndoable(pTransaction, m_nBeatUnit, m_nBeatDots, int(std::clamp<long long>(bpm, 0, 0xFFFF)));
}

void CTempoMarkChunk::MoveToTimeUndoable(CTransaction* pTransaction, CMidiSystem* pSystem, int nTime)
{
    MoveTempoChunkToTimeUndoable(this, pTransaction, pSystem, nTime);
}

void CTempoMarkChunk::Set(int nBeatUnit, int nDots, int nBpm, bool bShow)
{
    m_nBeatUnit = nBeatUnit;
    m_nBeatDots = nDots;
    m_nBpm = nBpm;
    m_bShowMetronome = bShow;
    // The MIDI tempo event refreshes itself once the mark has one.
}

// The three pointers are written without a check, so each must point to an int.
void CTempoMarkChunk::GetData(int* pBeatUnit, int* pDots, int* pBpm) const
{
    *pBeatUnit = m_nBeatUnit;
    *pDots = m_nBeatDots;
    *pBpm = m_nBpm;
}

// Returns false without a transaction and changes nothing, otherwise the result of the operation.
// The current display flag is passed along so that the operation keeps it.
bool CTempoMarkChunk::SetDataUndoable(CTransaction* pTransaction, int nBeatUnit, int nDots, int nBpm)
{
    if (pTransaction == nullptr)
        return false;
    pTransaction->Begin(IDS_UNDO_TEMPO_MARK_PROPERTIES);
    const bool bResult =
        pTransaction->Execute(new COpTempoMarkData(this, nBeatUnit, nDots, nBpm, m_bShowMetronome));
    pTransaction->End();
    return bResult;
}

} // namespace qv
