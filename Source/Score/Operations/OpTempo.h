// Atoms that change tempo symbols: the begin and end values of an
// accelerando line, a metronome mark's beat, dots, beats per minute and
// display flag, a tempo word's tempo and a rubato mark's amount. Each
// records the old values from its target when it is built and swaps them
// in its inverse; none merges.
#pragma once

#include "Score/Operations/OpLongChunk.h"

namespace qv {

class CAccelerandoChunkData;
class CTempoMarkChunk;
class CTempoRubatoChunk;
class CTempoSymbolChunk;

// An accelerando line's begin and end values, in percent.
class COpAccelBeginEndValues : public CLongChunkDataAtom {
public:
    COpAccelBeginEndValues(CAccelerandoChunkData* pData, int nBegin, int nEnd);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpAccelBeginEndValues() = default;
    int m_nOldBegin = 0;
    int m_nOldEnd = 0;
    int m_nNewBegin = 0;
    int m_nNewEnd = 0;
};

// A metronome mark's beat code, dots, beats per minute and display flag.
class COpTempoMarkData : public CScoreAtomOperation {
public:
    COpTempoMarkData(CTempoMarkChunk* pMark, int nBeat, int nDots, int nBpm, bool bShow);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpTempoMarkData() = default;
    int m_nNewBeat = 4;
    int m_nOldBeat = 4;
    int m_nNewDots = 0;
    int m_nOldDots = 0;
    int m_nNewBpm = 120;
    int m_nOldBpm = 120;
    BYTE m_nNewShow = 1;
    BYTE m_nOldShow = 1;
};

// A rubato mark's amount, in per mille.
class COpTempoRubatoData : public CScoreAtomOperation {
public:
    COpTempoRubatoData(CTempoRubatoChunk* pMark, int nValue);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpTempoRubatoData() = default;
    int m_nNewValue = 0;
    int m_nOldValue = 0;
};

// A tempo word's tempo (0: the score's default tempo).
class COpChangeTempo : public CScoreAtomOperation {
public:
    COpChangeTempo(CTempoSymbolChunk* pWord, int nTempo);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpChangeTempo() = default;
    int m_nOldTempo = 0;
    int m_nNewTempo = 0;
};

} // namespace qv
