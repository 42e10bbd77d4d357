// Trill lines ('tri-'): the "tr" sign, with an accidental for the upper
// note when it has one, and a wavy line over the chords of one voice (or
// all four) between the markers 'tri[' and 'tri]'. Playback turns every
// covered note into an alternation with the step above at the trill's
// speed. Pieces are 'tri~'.
#pragma once

#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/CoveringLine.h"

#include <vector>

namespace qv {

inline constexpr DWORD TAG_TRILL = MakeTag("tri-");
// Accidentals of the upper note.
enum TrillAccidental { TRILL_NO_ACCIDENTAL = 0, TRILL_NATURAL = 8, TRILL_FLAT = 32, TRILL_SHARP = 128 };

// One note of a played trill: its start from the written note's start, its
// length, and whether it is the upper note.
struct TrillNote {
    int start;
    int length;
    bool upper;
    bool operator==(const TrillNote&) const = default;
};
// The notes a trill of the speed (notes per quarter) plays over a written
// note of nDuration ticks, nQuarter ticks to the quarter: an even count,
// written note first, the last ending where the written note ends. The
// written note alone when no alternation fits (a speed of 0 included).
std::vector<TrillNote> PlanTrill(int nSpeed, int nDuration, int nQuarter);

class CTrillChunkData : public CCoveringLineData {
public:
    static constexpr DWORD kDefaultPosition = 0x08801000;

    explicit CTrillChunkData(DWORD nId);
    ~CTrillChunkData() override;

    // Voice (above 528), speed, accidental (from 520), position (above 528).
    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    // A trill whose speed (its low six bits) is 0 could never be played: it
    // is damaged and dropped.
    bool DropIfIncomplete(CTransaction* pTransaction) override;
    CLongChunk* NewPiece(DWORD nId) override;
    int GetOption() const override { return m_nAccidental; }
    void CopyPropertiesUndoable(CTransaction* pTransaction, CLongChunkData* pOther) override;

    // Notes per quarter, the low six bits of the stored word.
    int GetSpeed() const { return m_nSpeed & 0x3F; }
    int GetSpeedWord() const { return m_nSpeed; }
    void SetSpeed(int nSpeed);
    int GetAccidental() const { return m_nAccidental; }
    void SetAccidental(int nAccidental) { m_nAccidental = BYTE(nAccidental); }
    // One step "Change trill accidental".
    void SetAccidentalUndoable(CTransaction* pTransaction, int nAccidental);
    // One step "Trill properties"; a speed of 0 is refused.
    bool SetSpeedUndoable(CTransaction* pTransaction, int nSpeed);
    // The accidental a palette tool gives (0 for other tools).
    static int AccidentalOfTool(int nTool);

protected:
    void CoverStem(CStemChunk* pStem) override;
    void UncoverStem(CStemChunk* pStem) override;
    // Accidental, voice, then the base's position and hidden flag, and the
    // speed.
    void RecordValuesUndoable(CTransaction* pTransaction) override;
    int GetDeleteLabel() const override { return IDS_UNDO_DELETE_TRILL; }

private:
    WORD m_nSpeed;
    BYTE m_nAccidental = TRILL_NO_ACCIDENTAL;
};

class CTrillChunk : public CCoveringLinePiece {
public:
    CTrillChunk(DWORD nId, CTrillChunkData* pData);

    int GetVoice() const override;
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
    int GetToolId(CDrawnItem*) override { return ID_TOOL_TRILL; }
    void SetAccidentalUndoable(CTransaction* pTransaction, int nAccidental);
    // The sign with its accidental on the first piece, then the wave,
    // clipped to the piece (SpannerDrawing.cpp).
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
};

} // namespace qv
