// Atoms that put chords and rests into the voice slots of a vertical event,
// take them out, and change a chord's stem, articulations and a rest's
// place. Chords and rests are named by the path measure, event (level 4),
// chunk (level 5).
#pragma once

#include "Score/ArticulationSet.h"
#include "Score/Operations/ScoreValueAtom.h"

namespace qv {

class CDurationChunk;
class CRestChunk;
class CStemChunk;
class CVerticalEventChunk;

// Merge keys: a drag of a stem end or a rest records one atom.
inline constexpr int MERGE_KEY_STEM_HEIGHT = 4;
inline constexpr int MERGE_KEY_REST_BASE_PITCH = 5;

// A new, empty chord, tablature chord or rest of a duration code in a slot
// of the event, under a given id.
class COpStemIns : public CScoreAtomOperation {
public:
    COpStemIns(CVerticalEventChunk* pEvent, int nVoice, DWORD nTag, int nDurationCode, DWORD nId);
    COperation* CreateInverse() override;
    bool Apply() override;

    // Creates the chunk and files it in the slot (-1: the lowest free one;
    // the slot taken is written back). False, with nothing created, for
    // another tag or a slot the event refuses.
    static bool ApplyTo(CVerticalEventChunk* pEvent, int* pVoice, DWORD nTag, int nDurationCode, DWORD nId);

private:
    friend class COpStemDel;
    COpStemIns() = default;
    int m_nVoice = -1;
    int m_nDurationCode = 0;
    DWORD m_nTag = 0;
};

// Takes a chord or rest out of its event and destroys it (with its notes:
// the deleting routines record their notes' deletions first).
class COpStemDel : public CScoreAtomOperation {
public:
    explicit COpStemDel(CDurationChunk* pChunk);
    COperation* CreateInverse() override;
    bool Apply() override;

    static bool ApplyTo(CDurationChunk* pChunk);

private:
    friend class COpStemIns;
    COpStemDel() = default;
    int m_nVoice = -1;
    DWORD m_nTag = 0;
    int m_nDurationCode = 0;
};

// The stem length of a chord.
class COpStemHeight : public CScoreValueAtom<COpStemHeight, int> {
public:
    COpStemHeight(CStemChunk* pStem, int nHeight);
    bool Store(int nHeight);

    static bool ApplyTo(CStemChunk* pStem, int nHeight);

private:
    friend class CScoreValueAtom<COpStemHeight, int>;
    COpStemHeight() = default;
};

// The chord's whole articulation set.
class COpStemArticulationChg : public CScoreAtomOperation {
public:
    COpStemArticulationChg(CStemChunk* pStem, const ArticulationSet& set);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpStemArticulationChg() = default;
    ArticulationSet m_new{};
    ArticulationSet m_old{};
};

// The pitch word that places a rest.
class COpRestBasePitch : public CScoreValueAtom<COpRestBasePitch, DWORD> {
public:
    COpRestBasePitch(CRestChunk* pRest, DWORD nPitch);
    bool Store(DWORD nPitch);

private:
    friend class CScoreValueAtom<COpRestBasePitch, DWORD>;
    COpRestBasePitch() = default;
};

} // namespace qv
