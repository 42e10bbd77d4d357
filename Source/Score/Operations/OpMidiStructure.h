// Atoms that change the frame of a MIDI model that stands alone (one read
// from a file): the metrum of a column, the key of a key-signature event
// and the model's ticks per quarter. In a model that plays a score these
// belong to the score and change through its own atoms. Each atom keeps
// the old value it finds when applied, so that its inverse puts it back.
#pragma once

#include "MIDI/MidiSystem.h"
#include "Score/Operations/OpMidi.h"

namespace qv {

class CMidiMetaKeySignature;

// The metrum of a column and of the columns after it that follow it.
class COpMidiTimeSignatureChg : public CMidiAtomOperation {
public:
    COpMidiTimeSignatureChg(CMidiSystem* pSystem, const MidiMetrum& metrum);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpMidiTimeSignatureChg() = default;
    MidiMetrum m_new;
    MidiMetrum m_old;
};

// Sharps or flats (-7..7) and mode (0 major, 1 minor) of a key signature.
class COpMidiKeySignatureChg : public CMidiAtomOperation {
public:
    COpMidiKeySignatureChg(CMidiMetaKeySignature* pEvent, int nSharpsFlats, int nMode);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpMidiKeySignatureChg() = default;
    int m_nKey = 0;
    int m_nMode = 0;
    int m_nOldKey = 0;
    int m_nOldMode = 0;
};

// The model's ticks per quarter.
class COpMidiDivisionChg : public CMidiAtomOperation {
public:
    COpMidiDivisionChg(CMidi* pMidi, int nDivision);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpMidiDivisionChg() = default;
    int m_nDivision = 0;
    int m_nOldDivision = 0;
};

} // namespace qv
