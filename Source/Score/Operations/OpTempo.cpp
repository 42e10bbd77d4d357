/*
 * Applies and reverses edits to the values of tempo marks already in the score. A constructor
 * stores the new values, reads the current ones from the object and records where that object
 * stands. Apply finds the object again through that stored target and writes only the new values,
 * while CreateInverse copies the target and exchanges old and new. An atom therefore has to be
 * built before its object is changed, or undo would return to the wrong values.
 */
#include "Score/Operations/OpTempo.h"

#include "Score/Accelerando.h"
#include "Score/Measure.h"
#include "Score/TempoMark.h"
#include "Score/TempoRubato.h"
#include "Score/TempoSymbol.h"


namespace qv {

namespace {

// Gives null both for an empty chunk slot and for a chunk of another class, so callers need a
// single test. Apply calls EnsureResolved first because the object pointers are read here, not the
// ids.
template <class Chunk>
Chunk* TargetOf(const CScoreTargetPath& path)
{
    return dynamic_cast<Chunk*>(path.objects[TARGET_CHUNK]);
}

} // namespace

// -------------------------------------------------- COpAccelBeginEndValues

COpAccelBeginEndValues::COpAccelBeginEndValues(CAccelerandoChunkData* pData, int nBegin, int nEnd)
    : CLongChunkDataAtom(pData)
    , m_nOldBegin(pData->GetBeginValue())
    , m_nOldEnd(pData->GetEndValue())
    , m_nNewBegin(nBegin)
    , m_nNewEnd(nEnd)
{
}

COperation* COpAccelBeginEndValues::CreateInverse()
{
    // The default constructor reads no object, so the inverse takes its values from this atom
    // alone. With begin 100 to 120 and end 100 to 80, the inverse holds begin 120 to 100 and end
    // 80 to 100.
    auto* pInverse = new COpAccelBeginEndValues();
    CopyTargetTo(pInverse);
    pInverse->m_nOldBegin = m_nNewBegin;
    pInverse->m_nNewBegin = m_nOldBegin;
    pInverse->m_nOldEnd = m_nNewEnd;
    pInverse->m_nNewEnd = m_nOldEnd;
    return pInverse;
}

bool COpAccelBeginEndValues::Apply()
{
    auto* pData = dynamic_cast<CAccelerandoChunkData*>(ResolveData());
    // The cast passes a null on, so this covers a failed lookup as well as data of another class.
    if (pData == nullptr)
        return false;
    pData->SetBeginValue(m_nNewBegin);
    pData->SetEndValue(m_nNewEnd);
    return true;
}

// -------------------------------------------------------- COpTempoMarkData

COpTempoMarkData::COpTempoMarkData(CTempoMarkChunk* pMark, int nBeat, int nDots, int nBpm, bool bShow)
    : m_nNewBeat(nBeat)
    , m_nNewDots(nDots)
    , m_nNewBpm(nBpm)
    , m_nNewShow(bShow ? 1 : 0)
    , m_nOldShow(pMark->IsShown() ? 1 : 0)
{
    // The three old values come back through pointers, so they are filled in the body, over their
    // defaults.
    pMark->GetData(&m_nOldBeat, &m_nOldDots, &m_nOldBpm);
    SetPathFromChunk(pMark->GetMeasure(), pMark);
}

COperation* COpTempoMarkData::CreateInverse()
{
    auto* pInverse = new COpTempoMarkData();
    CopyTargetTo(pInverse);
    pInverse->m_nOldBeat = m_nNewBeat;
    pInverse->m_nNewBeat = m_nOldBeat;
    pInverse->m_nOldDots = m_nNewDots;
    pInverse->m_nNewDots = m_nOldDots;
    pInverse->m_nOldBpm = m_nNewBpm;
    pInverse->m_nNewBpm = m_nOldBpm;
    pInverse->m_nOldShow = m_nNewShow;
    pInverse->m_nNewShow = m_nOldShow;
    return pInverse;
}

bool COpTempoMarkData::Apply()
{
    if (!EnsureResolved())
        return false;
    auto* pMark = TargetOf<CTempoMarkChunk>(m_target);
    if (pMark == nullptr)
        return false;
    // All four values are written together, so a caller changing just one must pass the current
    // values for the rest.
    pMark->Set(m_nNewBeat, m_nNewDots, m_nNewBpm, m_nNewShow != 0);
    return true;
}

// ------------------------------------------------------ COpTempoRubatoData

COpTempoRubatoData::COpTempoRubatoData(CTempoRubatoChunk* pMark, int nValue)
    : m_nNewValue(nValue)
    , m_nOldValue(pMark->GetRubato())
{
    SetPathFromChunk(pMark->GetMeasure(), pMark);
}

COperation* COpTempoRubatoData::CreateInverse()
{
    auto* pInverse = new COpTempoRubatoData();
    CopyTargetTo(pInverse);
    pInverse->m_nOldValue = m_nNewValue;
    pInverse->m_nNewValue = m_nOldValue;
    return pInverse;
}

bool COpTempoRubatoData::Apply()
{
    if (!EnsureResolved())
        return false;
    auto* pMark = TargetOf<CTempoRubatoChunk>(m_target);
    if (pMark == nullptr)
        return false;
    pMark->SetRubato(m_nNewValue);
    return true;
}

// ---------------------------------------------------------- COpChangeTempo

COpChangeTempo::COpChangeTempo(CTempoSymbolChunk* pWord, int nTempo)
    : m_nOldTempo(pWord->GetTempo())
    , m_nNewTempo(nTempo)
{
    SetPathFromChunk(pWord->GetMeasure(), pWord);
}

COperation* COpChangeTempo::CreateInverse()
{
    auto* pInverse = new COpChangeTempo();
    CopyTargetTo(pInverse);
    pInverse->m_nOldTempo = m_nNewTempo;
    pInverse->m_nNewTempo = m_nOldTempo;
    return pInverse;
}

bool COpChangeTempo::Apply()
{
    if (!EnsureResolved())
        return false;
    auto* pWord = TargetOf<CTempoSymbolChunk>(m_target);
    if (pWord == nullptr)
        return false;
    pWord->SetTempo(m_nNewTempo);
    return true;
}

} // namespace qv
