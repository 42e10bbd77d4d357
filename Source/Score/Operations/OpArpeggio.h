// Atoms of arpeggios. An arpeggio is the child of its vertical event: the
// atoms name the event's path with the arpeggio's id below it.
#pragma once

#include "Score/Operations/ScoreAtomOperation.h"

namespace qv {

class CArpeggioChunk;
class CVerticalEventChunk;

// Creates an arpeggio of a kind on an event, under an id; refused when the
// event has one.
class COpArpeggioIns : public CScoreAtomOperation {
public:
    COpArpeggioIns(CVerticalEventChunk* pEvent, DWORD nId, int nKind);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    friend class COpArpeggioDel;
    COpArpeggioIns() = default;
    int m_nKind = 0;
};

// Takes the arpeggio from its event and destroys it.
class COpArpeggioDel : public CScoreAtomOperation {
public:
    explicit COpArpeggioDel(CArpeggioChunk* pArpeggio);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    friend class COpArpeggioIns;
    COpArpeggioDel() = default;
    int m_nKind = 0;
};

// The covered range of staff positions.
class COpArpeggioChangePitches : public CScoreAtomOperation {
public:
    COpArpeggioChangePitches(CArpeggioChunk* pArpeggio, int nTop, int nBottom);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpArpeggioChangePitches() = default;
    int m_nNewTop = 0;
    int m_nNewBottom = 0;
    int m_nOldTop = 0;
    int m_nOldBottom = 0;
};

// The playback spread (along the whole chain).
class COpArpeggioProperty : public CScoreAtomOperation {
public:
    COpArpeggioProperty(CArpeggioChunk* pArpeggio, int nSpread);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpArpeggioProperty() = default;
    int m_nNewSpread = 0;
    int m_nOldSpread = 0;
};

// Connects the lower arpeggio below the upper one, or disconnects them.
class COpArpeggioConnect : public CScoreAtomOperation {
public:
    COpArpeggioConnect(CArpeggioChunk* pUpper, CArpeggioChunk* pLower, bool bConnect);
    COperation* CreateInverse() override;
    bool Apply() override;
    void ResetTarget() override;

private:
    COpArpeggioConnect() = default;
    CScoreTargetPath m_lower;
    bool m_bConnect = true;
};

} // namespace qv
