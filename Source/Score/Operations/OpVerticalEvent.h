// Atoms that change a vertical event itself: its grace kind, a lyric line
// and the order of its voice slots. They name the event by the path
// measure, event (level 4); depth 1.
#pragma once

#include "Score/LyricSyllable.h"
#include "Score/Operations/ScoreAtomOperation.h"

#include <array>

namespace qv {

class CVerticalEventChunk;

// The grace kind of the event, stored without any refresh.
class COpVeGrace : public CScoreAtomOperation {
public:
    COpVeGrace(CVerticalEventChunk* pEvent, BYTE nKind);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpVeGrace() = default;
    BYTE m_nNewKind = 0;
    BYTE m_nOldKind = 0;
};

// One lyric line of the event, the whole syllable.
class COpVeLyric : public CScoreAtomOperation {
public:
    COpVeLyric(CVerticalEventChunk* pEvent, int nLine, const LyricSyllable& syllable);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpVeLyric() = default;
    LyricSyllable m_new;
    LyricSyllable m_old;
    int m_nLine = 0;
};

// A permutation of the voice slots: entry i names the old slot whose
// chunk moves to slot i. The inverse holds the inverse permutation.
class COpVeReorderVoices : public CScoreAtomOperation {
public:
    using Permutation = std::array<int, 4>;

    COpVeReorderVoices(CVerticalEventChunk* pEvent, const Permutation& permutation);
    COperation* CreateInverse() override;
    bool Apply() override;

    static bool ApplyTo(CVerticalEventChunk* pEvent, const Permutation& permutation);
    // The permutation that takes every slot back; the identity for one
    // that is not a permutation of 0..3.
    static Permutation Invert(const Permutation& permutation);
    const Permutation& GetPermutation() const { return m_permutation; }

private:
    COpVeReorderVoices() = default;
    Permutation m_permutation{0, 1, 2, 3};
};

} // namespace qv
