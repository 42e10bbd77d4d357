// CTempoSymbolChunk ('temp'): a tempo word, Lento .. Prestissimo or
// "a tempo", that sets the tempo from its place on. Its subtype is the
// word; its tempo is in quarter notes per minute, 0 standing for the
// score's default tempo (followed when that changes later).
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Score/SimpleMeasureChunk.h"
#include "Score/TempoMark.h"

namespace qv {

inline constexpr DWORD TAG_TEMPO_WORD = MakeTag("temp");

// The words, 1 .. 9.
enum TempoWord { TEMPO_LENTO = 1, TEMPO_PRESTISSIMO = 8, TEMPO_A_TEMPO = 9 };

// The word as printed ("Lento" .. "Prestissimo", "a tempo"); null outside 1..9.
const char* TempoWordName(int nWord);

class CTempoSymbolChunk : public CSimpleMeasureChunk, public ITempoChange {
public:
    static constexpr DWORD kDefaultPitchPos = 0x08800C00;

    // A word outside 1..9 becomes the nearer end; the tempo is the
    // application's for the word.
    CTempoSymbolChunk(DWORD nId, int nWord);

    // The simple symbol's body, then tempo (u16), text and the hidden flag
    // again (the one that counts).
    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    // The word, or the text instead.
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    // One step "Delete symbol" that records position, tempo, text and
    // visibility first.
    bool DeleteUndoable(CTransaction* pTransaction) override;
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
    int GetToolId(CDrawnItem* pItem) override;
    void SetUncommonName(const CString& strName) override;
    CString GetUncommonName() const override { return m_strText; }
    // A copy with position, text and tempo.
    void InsertCopyUndoable(CMeasure* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                            const BYTE* pOptions, int nOffsetX) override;
    // The staff spaces the word or text takes as printed, a space and a
    // half a letter in the tempo font; a word outside the table keeps the
    // width it has.
    void UpdateWidthFactor() override;

    // ITempoChange.
    int GetQuarterTempo() const override;
    void SetQuarterTempoUndoable(CTransaction* pTransaction, int nQuarterTempo) override;
    int GetTime() const override { return CSimpleMeasureChunk::GetTime(); }
    void MoveToTimeUndoable(CTransaction* pTransaction, CMidiSystem* pSystem, int nTime) override;

    int GetWord() const { return m_nSubtype; }
    int GetTempo() const { return m_nTempo; }
    // No undo; the MIDI tempo event follows.
    void SetTempo(int nTempo);
    bool HasText() const { return !m_strText.IsEmpty(); }
    // Through the atom in the caller's step (no direct path).
    bool SetTempoUndoable(CTransaction* pTransaction, int nTempo);

private:
    CString m_strText;
    int m_nTempo;
};

} // namespace qv
