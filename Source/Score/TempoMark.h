// The symbols that set the tempo from their place on, and the interface
// through which the MIDI model reads and edits them: the metronome mark
// (CTempoMarkChunk, 'temk': a note value, "=", a number), the tempo word
// (TempoSymbol.h) and the rubato mark (TempoRubato.h). Each gets a tempo
// event in the MIDI control track at its time; edits made to that event
// in the MIDI views come back through ITempoChange.
#pragma once

#include "Score/MeasureChunk.h"

namespace qv {

class CMidiSystem;

inline constexpr DWORD TAG_TEMPO_MARK = MakeTag("temk");

// Symbols that set a tempo at a point.
class ITempoChange {
public:
    virtual ~ITempoChange() = default;
    // The tempo the symbol sets, in quarter notes per minute.
    virtual int GetQuarterTempo() const = 0;
    // Changes the symbol so that it sets that tempo.
    virtual void SetQuarterTempoUndoable(CTransaction* pTransaction, int nQuarterTempo) = 0;
    // The symbol's musical time in its measure, in ticks.
    virtual int GetTime() const = 0;
    // Moves the symbol to a time of its measure that the MIDI side gives.
    virtual void MoveToTimeUndoable(CTransaction* pTransaction, CMidiSystem* pSystem, int nTime) = 0;
};

// The length of a beat of the note-value code (4 a quarter, 3 a half ...)
// and dots, in 1/65536 of a whole note: a quarter is 0x4000. Codes 0, 4 and
// below 0 count as a quarter; codes of 19 and more are too short to have a
// length (0).
int DottedBeatLength(int nBeatCode, int nDots);

// The move of a tempo symbol to a time of its measure: to the x the time
// has there, or the nearest place the chunk accepts.
void MoveTempoChunkToTimeUndoable(CMeasureChunk* pChunk, CTransaction* pTransaction, CMidiSystem* pSystem,
                                  int nTime);

// How many symbol widths a metronome or rubato mark reaches right of its x.
inline constexpr int kTempoMarkWidth = 8;

// The rectangle of a metronome or rubato mark: from half a symbol width
// left of its x to kTempoMarkWidth widths right, up from its pitch position.
void PlaceTempoMark(CMeasureSimplePosChunk* pChunk, CGraphicEntryPool* pPool, int nOriginX, int nSymbolWidth,
                    std::vector<int>* pIndices);

class CTempoMarkChunk : public CMeasureSimplePosChunk, public ITempoChange {
public:
    static constexpr DWORD kDefaultPitchPos = 0x08800C00;

    explicit CTempoMarkChunk(DWORD nId);

    // The positioned chunk's body, then beat, dots, bpm, the hidden flag
    // again (the one that counts) and, from 522 on, the display flag.
    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    // One step "Remove tempo mark" that records the values first.
    bool DeleteUndoable(CTransaction* pTransaction) override;
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
    int GetToolId(CDrawnItem* pItem) override;
    // Nothing unless the mark is shown; the width argument is the symbol width.
    void Place(CGraphicEntryPool* pPool, int nOriginX, int nSymbolWidth, std::vector<int>* pIndices,
               int nFlags) override;

    // ITempoChange. A beat without a length sets tempo 0 and keeps its
    // numbers when a tempo is set on it.
    int GetQuarterTempo() const override;
    void SetQuarterTempoUndoable(CTransaction* pTransaction, int nQuarterTempo) override;
    int GetTime() const override { return CMeasureSimplePosChunk::GetTime(); }
    void MoveToTimeUndoable(CTransaction* pTransaction, CMidiSystem* pSystem, int nTime) override;

    // Beat as a duration code, its dots, beats per minute, and whether the
    // mark is printed (a mark not printed still sets the tempo).
    void Set(int nBeatUnit, int nDots, int nBpm, bool bShow);
    void GetData(int* pBeatUnit, int* pDots, int* pBpm) const;
    bool IsShown() const { return m_bShowMetronome; }
    // One step "Tempo mark properties"; the display flag stays.
    bool SetDataUndoable(CTransaction* pTransaction, int nBeatUnit, int nDots, int nBpm);

private:
    int m_nBeatUnit = 4;
    int m_nBeatDots = 0;
    int m_nBpm = 120;
    bool m_bShowMetronome = true;
};

} // namespace qv
