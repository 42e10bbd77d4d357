#include "Score/TimeSignature.h"

#include <climits>

namespace qv {

CTimeSignatureChunk::CTimeSignatureChunk(DWORD nId)
    : CChunk(MakeTag("tmsg"), nId)
{
}

void CTimeSignatureChunk::Set(int nNumerator, int nDenominator, bool bShowCourtesy)
{
    m_nNumerator = nNumerator;
    m_nDenominator = nDenominator;
    m_bShowCourtesy = bShowCourtesy ? 1 : 0;
}

void CTimeSignatureChunk::GetFraction(int* pNumerator, int* pDenominator) const
{
    *pNumerator = m_nNumerator;
    *pDenominator = m_nDenominator == 0 ? m_nNumerator : m_nDenominator;
}

int CTimeSignatureChunk::GetMeasureLength() const
{
    if (m_nDenominator == 0)
        return TICKS_PER_WHOLE;
    // A meter from a damaged file must not overflow: the length saturates.
    const long long length = (long long)m_nNumerator * TICKS_PER_WHOLE / m_nDenominator;
    return length > INT_MAX ? INT_MAX : length < INT_MIN ? INT_MIN : int(length);
}

int CTimeSignatureChunk::GetBeatLength() const
{
    const int divisor = m_nDenominator != 0 ? m_nDenominator : m_nNumerator;
    return divisor != 0 ? TICKS_PER_WHOLE / divisor : TICKS_PER_WHOLE;
}

int CTimeSignatureChunk::GetToolId(CDrawnItem*)
{
    struct Tool {
        int numerator, denominator, tool;
    };
    static constexpr Tool kTools[] = {{4, 0, 16474}, {2, 0, 16475}, {2, 2, 16476}, {2, 4, 16477},
                                      {3, 4, 16478}, {4, 4, 16479}, {3, 8, 16480}, {6, 8, 16481}};
    for (const Tool& tool : kTools) {
        if (tool.numerator == m_nNumerator && tool.denominator == m_nDenominator)
            return tool.tool;
    }
    return 16497;
}

void CTimeSignatureChunk::Draw(CDrawContext*, ChunkGraphicEntry*, int, int)
{
    // Time signatures are drawn by their system's barline layout.
}

} // namespace qv
