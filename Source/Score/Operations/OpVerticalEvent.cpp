/*
 * Changes the grace kind, a lyric line or the voice order of one vertical event. Grace and lyric
 * atoms undo by exchanging stored old and new values, whereas the voice order stores no old state
 * and is undone by computing the inverse permutation. Each Apply resolves the target first and
 * fails if the event is not found.
 */
#include "Score/Operations/OpVerticalEvent.h"

#include "Score/Measure.h"
#include "Score/VerticalEvent.h"

namespace qv {

namespace {

void OpVerticalEventSetEventPath(CScoreAtomOperation* pAtom, CVerticalEventChunk* pEvent)
{
    // A null event is passed on with a null measure instead of being dereferenced.
    pAtom->SetPathFromChunk(pEvent != nullptr ? pEvent->GetMeasure() : nullptr, pEvent);
}

CVerticalEventChunk* TargetEvent(const CScoreTargetPath& path)
{
    return dynamic_cast<CVerticalEventChunk*>(path.objects[TARGET_CHUNK]);
}

} // namespace

// ------------------------------------------------------------ COpVeGrace

COpVeGrace::COpVeGrace(CVerticalEventChunk* pEvent, BYTE nKind)
    : m_nNewKind(nKind)
    , m_nOldKind(pEvent->GetGraceKind())
{
    OpVerticalEventSetEventPath(this, pEvent);
}

COperation* COpVeGrace::CreateInverse()
{
    auto* pInverse = new COpVeGrace();
    CopyTargetTo(pInverse);
    pInverse->m_nNewKind = m_nOldKind;
    pInverse->m_nOldKind = m_nNewKind;
    return pInverse;
}

bool COpVeGrace::Apply()
{
    if (!EnsureResolved())
        return false;
    CVerticalEventChunk* pEvent = TargetEvent(m_target);
    if (pEvent == nullptr)
        return false;
    pEvent->SetGraceKind(m_nNewKind);
    return true;
}

// ------------------------------------------------------------ COpVeLyric

COpVeLyric::COpVeLyric(CVerticalEventChunk* pEvent, int nLine, const LyricSyllable& syllable)
    : m_new(syllable)
    , m_old(pEvent->GetLyricLine(nLine))
    , m_nLine(nLine)
{
    OpVerticalEventSetEventPath(this, pEvent);
}

COperation* COpVeLyric::CreateInverse()
{
    auto* pInverse = new COpVeLyric();
    CopyTargetTo(pInverse);
    pInverse->m_new = m_old;
    pInverse->m_old = m_new;
    // The line number is copied, not exchanged, since both syllables belong to the same line.
    pInverse->m_nLine = m_nLine;
    return pInverse;
}

bool COpVeLyric::Apply()
{
    if (!EnsureResolved())
        return false;
    CVerticalEventChunk* pEvent = TargetEvent(m_target);
    return pEvent != nullptr && pEvent->SetLyricLine(m_new, m_nLine);
}

// ---------------------------------------------------- COpVeReorderVoices

COpVeReorderVoices::COpVeReorderVoices(CVerticalEventChunk* pEvent, const Permutation& permutation)
    : m_permutation(permutation)
{
    OpVerticalEventSetEventPath(this, pEvent);
}

COperation* COpVeReorderVoices::CreateInverse()
{
    auto* pInverse = new COpVeReorderVoices();
    CopyTargetTo(pInverse);
    pInverse->m_permutation = Invert(m_permutation);
    return pInverse;
}

bool COpVeReorderVoices::Apply()
{
    if (!EnsureResolved())
        return false;
    CVerticalEventChunk* pEvent = TargetEvent(m_target);
    return pEvent != nullptr && ApplyTo(pEvent, m_permutation);
}

bool COpVeReorderVoices::ApplyTo(CVerticalEventChunk* pEvent, const Permutation& permutation)
{
    return pEvent->ReorderVoices(permutation);
}

COpVeReorderVoices::Permutation COpVeReorderVoices::Invert(const Permutation& permutation)
{
    // The entries serve as indexes below, so one outside 0..3 would write past the array, and a
    // duplicate would leave a slot unset.
    if (!CVerticalEventChunk::IsPermutation(permutation))
        return {0, 1, 2, 3};
    Permutation inverse{};
    // If slot i took its chunk from slot p, undo must take slot p from slot i. For {2, 0, 1, 3}
    // the result is {1, 2, 0, 3}.
    for (int i = 0; i < 4; ++i)
        inverse[size_t(permutation[size_t(i)])] = i;
    return inverse;
}

} // namespace qv
