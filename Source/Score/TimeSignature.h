// CTimeSignatureChunk: the meter of a run of systems. Denominator 0 is the
// symbol form (4/0 common time, 2/0 alla breve), which counts as
// numerator/numerator everywhere.
#pragma once

#include "Score/Chunk.h"

namespace qv {

// Ticks of a whole note; a quarter is 43008.
inline constexpr int TICKS_PER_WHOLE = 0x2A000;

class CTimeSignatureChunk : public CChunk {
public:
    explicit CTimeSignatureChunk(DWORD nId);

    int GetNumerator() const { return m_nNumerator; }
    int GetDenominator() const { return m_nDenominator; }
    // Sets the meter and the courtesy flag (no undo).
    void Set(int nNumerator, int nDenominator, bool bShowCourtesy);
    // (numerator, denominator), the denominator reported as the numerator when 0.
    void GetFraction(int* pNumerator, int* pDenominator) const;
    // numerator x 0x2A000 / denominator; a whole note for the symbol forms.
    int GetMeasureLength() const;
    // 0x2A000 / denominator; 0x2A000 / numerator for the symbol forms.
    int GetBeatLength() const;

    int GetToolId(CDrawnItem* pItem) override;
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;

private:
    BYTE m_bShowCourtesy = 1;
    int m_nNumerator = 4;
    int m_nDenominator = 0;
};

} // namespace qv
