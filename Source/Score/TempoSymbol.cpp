/*
 * Implements the tempo words as measure symbols that carry a tempo. The subtype, 1 to 9, picks a
 * row of one table that supplies the printed name, the toolbar tool and the fallback tempo. The
 * stored tempo may be 0, which GetQuarterTempo resolves against the score at the time of asking,
 * while copying and saving pass the raw value on. Undoable edits run as operations in the caller's
 * transaction, and a replacement text takes precedence over the word for the printed width.
 */
#include "Score/TempoSymbol.h"

#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/ApplicationProperty.h"
#include "Score/Measure.h"
#include "Score/Operations/OpSimpleMeasureChunk.h"
#include "Score/Operations/OpTempo.h"
#include "Score/Operations/Transaction.h"
#include "Score/RozStream.h"
#include "Score/Score.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qv {

namespace {

struct WordEntry {
    int tempo; // the default of the application's property
    const char* name;
    int tool;
};

// Row order is the TempoWord value less one, not rising tempo: Allegro (120) comes before
// Allegretto (110). Reordering rows would change the meaning of stored subtypes.
constexpr std::array<WordEntry, 9> kWords = {{
    {60, "Lento", ID_TOOL_LENTO}, {70, "Largo", ID_TOOL_LARGO}, {80, "Adagio", ID_TOOL_ADAGIO},
    {90, "Andante", ID_TOOL_ANDANTE},
    {120, "Allegro", ID_TOOL_ALLEGRO}, {110, "Allegretto", ID_TOOL_ALLEGRETTO}, {180, "Presto", ID_TOOL_PRESTO},
    {210, "Prestissimo", ID_TOOL_PRESTISSIMO},
    {0, "a tempo", ID_TOOL_A_TEMPO},
}};

const WordEntry* TempoSymbolEntryOf(int nWord)
{
    // Word 5 gives kWords[4], Allegro; 0 and 10 give null.
    return nWord >= 1 && nWord <= int(kWords.size()) ? &kWords[size_t(nWord - 1)] : nullptr;
}

// The tempo font prints a letter about a space and a half wide: a box of a
// space a letter ended inside the word, and the metronome mark set after
// it was printed over its last letters.
int PrintedWidthFactor(int nLetters)
{
    // One and a half spaces a letter, rounded up: 5 letters give 16 / 2 = 8, 6 letters give 19 / 2
    // = 9.
    return (nLetters * 3 + 1) / 2;
}

// The tempo a score without a document would use.
constexpr int kScoreDefaultTempo = 100;

} // namespace

const char* TempoWordName(int nWord)
{
    const WordEntry* pEntry = TempoSymbolEntryOf(nWord);
    return pEntry != nullptr ? pEntry->name : nullptr;
}

CTempoSymbolChunk::CTempoSymbolChunk(DWORD nId, int nWord)
    : CSimpleMeasureChunk(nId, TAG_TEMPO_WORD, kDefaultPitchPos)
{
    // The clamp also guarantees that the table lookup below finds a row, so its result is used
    // without a null test.
    const int word = std::clamp(nWord, int(TEMPO_LENTO), int(TEMPO_A_TEMPO));
    m_nSubtype = WORD(word);
    // The first eight words have consecutive property ids, so Andante (4) is PROP_TEMPO_LENTO + 3;
    // "a tempo" has an id of its own.
    const int property = word == TEMPO_A_TEMPO ? PROP_TEMPO_A_TEMPO : PROP_TEMPO_LENTO + word - 1;
    m_nTempo = ApplicationIntProperty(property, TempoSymbolEntryOf(word)->tempo);
    UpdateWidthFactor();
}

void CTempoSymbolChunk::Read(CRozReader* pReader)
{
    CSimpleMeasureChunk::Read(pReader);
    // The order of these three fields must mirror WriteBody. The tempo takes 16 bits in the file.
    m_nTempo = ReadScalar<WORD>(pReader);
    pReader->ReadCString(&m_strText, STREAM_ENCODING_UTF8);
    m_bHidden = ReadScalar<BYTE>(pReader) != 0;
}

void CTempoSymbolChunk::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CSimpleMeasureChunk::WriteBody(pWriter, bSelectionOnly);
    WriteScalar<WORD>(pWriter, WORD(m_nTempo));
    pWriter->WriteCString(m_strText, STREAM_ENCODING_UTF8);
    WriteScalar<BYTE>(pWriter, m_bHidden ? 1 : 0);
}

bool CTempoSymbolChunk::DeleteUndoable(CTransaction* pTransaction)
{
    if (pTransaction == nullptr)
        return m_pMeasure != nullptr && RemoveFromMeasure(m_pMeasure, true, nullptr);
    pTransaction->Begin(IDS_UNDO_DELETE_SYMBOL);
    // Undo runs backwards: it first re-creates the symbol, then reverts these steps on it. Setting
    // the text empty and the symbol visible is what makes the history hold the old text and flag;
    // without a history this work is skipped.
    if (pTransaction->HasHistory()) {
        SetPitchPosUndoable(pTransaction, int(m_nPitchPos));
        pTransaction->Execute(new COpChangeTempo(this, m_nTempo));
        SetUncommonNameUndoable(pTransaction, CString());
        SetHiddenUndoable(pTransaction, false);
    }
    const bool bResult = pTransaction->Execute(new COpSimpleMeasureChunkDel(this));
    pTransaction->End();
    return bResult;
}

bool CTempoSymbolChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int nOption)
{
    // The 0x100 and 0x100000 bits each suffice alone, but 0x10010 needs both its bits and no tool.
    // The range test relies on the tool ids from Lento to Prestissimo being contiguous.
    return (nOption & 1) != 0
           || ((nMode & 0x40) != 0
               && (nTool == 0 || (nTool >= ID_TOOL_LENTO && nTool <= ID_TOOL_PRESTISSIMO) || nTool == ID_TOOL_A_TEMPO))
           || (nMode & (0x100 | 0x100000)) != 0 || ((nMode & 0x10010) == 0x10010 && nTool == 0);
}

int CTempoSymbolChunk::GetToolId(CDrawnItem*)
{
    const WordEntry* pEntry = TempoSymbolEntryOf(m_nSubtype);
    return pEntry != nullptr ? pEntry->tool : ID_TOOL_ALLEGRO;
}

void CTempoSymbolChunk::SetUncommonName(const CString& strName)
{
    m_strText = strName;
    UpdateWidthFactor();
}

void CTempoSymbolChunk::UpdateWidthFactor()
{
    // Depends on m_strText and m_nSubtype, so it must run after either changes.
    if (!m_strText.IsEmpty())
        m_nWidthFactor = PrintedWidthFactor(m_strText.GetLength());
    else if (const WordEntry* pEntry = TempoSymbolEntryOf(m_nSubtype))
        m_nWidthFactor = PrintedWidthFactor(int(std::strlen(pEntry->name)));
}

void CTempoSymbolChunk::InsertCopyUndoable(CMeasure* pTarget, CTransaction* pTransaction,
                                           CPasteAssociationsMap* pMap, const BYTE*, int nOffsetX)
{
    auto* pCopy = static_cast<CTempoSymbolChunk*>(InsertCopyOfKindUndoable(pTarget, pTransaction, pMap, nOffsetX));
    if (pCopy == nullptr)
        return;
    pCopy->SetUncommonNameUndoable(pTransaction, m_strText);
    // Passes the raw tempo, so a 0 stays 0 and the copy follows the default of the score it lands
    // in.
    pTransaction->Execute(new COpChangeTempo(pCopy, m_nTempo));
}

int CTempoSymbolChunk::GetQuarterTempo() const
{
    // A stored 90 is returned as it is; a stored 0 gives the score's current default, or 100 when
    // the symbol is in no score.
    if (m_nTempo != 0)
        return m_nTempo;
    const CScore* pScore = m_pMeasure != nullptr ? m_pMeasure->GetScore() : nullptr;
    return pScore != nullptr ? pScore->GetDefaultTempoValue() : kScoreDefaultTempo;
}

void CTempoSymbolChunk::SetQuarterTempoUndoable(CTransaction* pTransaction, int nQuarterTempo)
{
    SetTempoUndoable(pTransaction, nQuarterTempo);
}

void CTempoSymbolChunk::MoveToTimeUndoable(CTransaction* pTransaction, CMidiSystem* pSystem, int nTime)
{
    MoveTempoChunkToTimeUndoable(this, pTransaction, pSystem, nTime);
}

void CTempoSymbolChunk::SetTempo(int nTempo)
{
    m_nTempo = nTempo;
    // The MIDI tempo event refreshes itself once the word has one.
}

bool CTempoSymbolChunk::SetTempoUndoable(CTransaction* pTransaction, int nTempo)
{
    return pTransaction != nullptr && pTransaction->Execute(new COpChangeTempo(this, nTempo));
}

// ============================================================ CTransaction

CTempoSymbolChunk* CTransaction::InsertTempoWord(CMeasure* pMeasure, int nWord, int x, DWORD nId)
{
    // The insertion is not attempted without a measure. The new symbol is then looked up by nId,
    // so the caller must pass an id that no other chunk of the measure uses.
    if (pMeasure == nullptr || !Execute(new COpSimpleMeasureChunkIns(pMeasure, TAG_TEMPO_WORD, nWord, nId, x)))
        return nullptr;
    return dynamic_cast<CTempoSymbolChunk*>(pMeasure->FindChunkById(nId));
}

} // namespace qv
