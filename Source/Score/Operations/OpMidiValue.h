// Atoms that give a control-change, pitch-bend, pressure or tempo event of
// a document's MIDI model other values. With the insert and delete atoms of OpMidi.h they
// make drawn controller and tempo curves undoable: a new event is inserted
// bare and then given its values; before an event is deleted its values are
// recorded by one of these, so that undo makes it again whole.
#pragma once

#include "Score/Operations/OpMidi.h"

namespace qv {

class CMidiControlEvent;
class CMidiEvent;
class CMidiTempo;

// Controller number, stored value and instrument (named by its id) of a
// control-change event.
class COpMidiControlChg : public CMidiAtomOperation {
public:
    static constexpr int kNoInstrument = -1;

    COpMidiControlChg(CMidiControlEvent* pEvent, int nController, int nValue, int nInstrumentId);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpMidiControlChg() = default;
    int m_nController = 0;
    int m_nValue = 0;
    int m_nInstrumentId = 0;
    int m_nOldController = 0;
    int m_nOldValue = 0;
    int m_nOldInstrumentId = 0;
};

// The value of a pitch-bend or channel-pressure event, or the pressure and
// key of a key-pressure event (the key is ignored for the others).
class COpMidiValueEventChg : public CMidiAtomOperation {
public:
    COpMidiValueEventChg(CMidiEvent* pEvent, int nValue, int nKey);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpMidiValueEventChg() = default;
    int m_nValue = 0;
    int m_nKey = 0;
    int m_nOldValue = 0;
    int m_nOldKey = 0;
};

// The microseconds per quarter of a tempo event.
class COpMidiTempoChg : public CMidiAtomOperation {
public:
    COpMidiTempoChg(CMidiTempo* pEvent, int nMicroseconds);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpMidiTempoChg() = default;
    int m_nMicroseconds = 0;
    int m_nOldMicroseconds = 0;
};

} // namespace qv
