// Every word of a MIDI event chunk at once.
#pragma once

#include "Score/MidiChunk.h"
#include "Score/Operations/ScoreAtomOperation.h"

namespace qv {

class COpMidiChunkChg : public CScoreAtomOperation {
public:
    COpMidiChunkChg(CMidiChunk* pChunk, const MidiChunkEvent& event);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpMidiChunkChg() = default;
    MidiChunkEvent m_newEvent;
    MidiChunkEvent m_oldEvent;
};

} // namespace qv
