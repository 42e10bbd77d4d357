// CTempoRubatoChunk ('temr'): a rubato mark bends the tempo from its place
// on: the prevailing tempo (of the nearest metronome mark or tempo word
// before it in any staff of the part, else the score's default) plus or
// minus a per-mille amount. It prints as "R=50‰".
#pragma once

#include "Score/TempoMark.h"

namespace qv {

inline constexpr DWORD TAG_TEMPO_RUBATO = MakeTag("temr");

class CTempoRubatoChunk : public CMeasureSimplePosChunk, public ITempoChange {
public:
    static constexpr DWORD kDefaultPitchPos = 0x08800C00;
    // The amounts the editing keeps to, in per mille.
    static constexpr int kMaxRubato = 150;
    // The tempo of a mark that stands in no score.
    static constexpr int kTempoOutsideScore = 120;

    explicit CTempoRubatoChunk(DWORD nId);

    // The positioned chunk's body, then the amount (i32).
    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    // "R=%i‰" at three quarters of the staff's size.
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    // No palette tool picks a rubato mark up.
    int GetToolId(CDrawnItem*) override { return 0; }
    // The amount is recorded first, so that undo brings the mark back with it.
    bool DeleteUndoable(CTransaction* pTransaction) override;
    void Place(CGraphicEntryPool* pPool, int nOriginX, int nSymbolWidth, std::vector<int>* pIndices,
               int nFlags) override;

    // ITempoChange: the prevailing tempo bent by the amount. Setting a tempo
    // under a prevailing tempo of 0 leaves the mark as it is.
    int GetQuarterTempo() const override;
    void SetQuarterTempoUndoable(CTransaction* pTransaction, int nQuarterTempo) override;
    int GetTime() const override { return CMeasureSimplePosChunk::GetTime(); }
    void MoveToTimeUndoable(CTransaction* pTransaction, CMidiSystem* pSystem, int nTime) override;

    int GetRubato() const { return m_nRubato; }
    // No undo, no layout.
    void SetRubato(int nValue) { m_nRubato = nValue; }
    // The tempo of the nearest metronome mark or tempo word strictly before
    // the mark in any staff of its part; the score's default without one,
    // 120 outside a score.
    int GetPrevailingTempo() const;

private:
    int m_nRubato = 0;
};

// The score view's map between amounts and heights (staff position x 256
// without staff bits, 0x800400 the middle line): the middle line is 0, each
// step above or below adds or removes 150/11 per mille.
int RubatoFromPosition(int nPosition);
int PositionFromRubato(int nRubato);

} // namespace qv
