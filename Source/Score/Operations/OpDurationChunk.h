// Atoms that change a duration chunk (chord, rest, tablature chord) in its
// vertical event. They name it by the path measure, event (level 4), chunk
// (level 5).
#pragma once

#include "Score/Operations/ScoreAtomOperation.h"

namespace qv {

class CDurationChunk;
class CVerticalEventChunk;

// The path of a chord, rest or tablature chord: its measure, its event
// (level 4), the chunk (level 5); depth 2.
void SetDurationChunkPath(CScoreAtomOperation* pAtom, CDurationChunk* pChunk);

// The chunk's voice slot; the chunk that held the slot takes the old one.
class COpDurationChunkVoice : public CScoreAtomOperation {
public:
    COpDurationChunkVoice(CDurationChunk* pChunk, int nVoice);
    COperation* CreateInverse() override;
    bool Apply() override;

    static bool ApplyTo(CDurationChunk* pChunk, int nVoice);

private:
    COpDurationChunkVoice() = default;
    int m_nNewVoice = -1;
    int m_nOldVoice = -1;
};

// One parameter of the chunk (dots, layer, duration code, fermata, fermata value).
class COpStemParamChg : public CScoreAtomOperation {
public:
    COpStemParamChg(CDurationChunk* pChunk, int nIndex, int nValue);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpStemParamChg() = default;
    int m_nIndex = 0;
    int m_nNewValue = 0;
    int m_nOldValue = 0;
};

// The chunk's hidden flag.
class COpHideDurationChunk : public CScoreAtomOperation {
public:
    COpHideDurationChunk(CDurationChunk* pChunk, bool bHidden);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpHideDurationChunk() = default;
    bool m_bNewHidden = false;
    bool m_bOldHidden = false;
};

// The voice the chunk keeps whatever slot it stands in (-1: none).
class COpDurationChunkPermanentVoice : public CScoreAtomOperation {
public:
    COpDurationChunkPermanentVoice(CDurationChunk* pChunk, int nVoice);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpDurationChunkPermanentVoice() = default;
    int m_nNewVoice = -1;
    int m_nOldVoice = -1;
};

// Moves the chunk into another vertical event of its measure, into the slot given.
class COpDurationChunkChangeVe : public CScoreAtomOperation {
public:
    COpDurationChunkChangeVe(CDurationChunk* pChunk, CVerticalEventChunk* pTarget, int nSlot);
    COperation* CreateInverse() override;
    bool Apply() override;
    void ResetTarget() override;

private:
    COpDurationChunkChangeVe() = default;
    // The target event (levels down to 4).
    CScoreTargetPath m_destination;
    bool m_bDestinationResolved = false;
    int m_nNewSlot = -1;
    int m_nOldSlot = -1;
    // Taking a voice gives a chunk without a layer the voice's layer, so the
    // move back must restore the layer it had (-1: leave it to the voice).
    int m_nLayerToSet = -1;
    int m_nLayerBefore = -1;
};

} // namespace qv
