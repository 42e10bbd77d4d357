// Atoms that change the MIDI model of a document that has no score partner
// for what they change (a model read from a MIDI file, the clipboard's):
// they name their target by a path of object ids (MIDI part, column,
// track, measure, event) and look it up again at every Apply, so that undo
// and redo find it after other steps destroyed and re-made it under the
// same id. Instruments are named by their id too: an atom that outlives an
// instrument's removal then finds nothing and changes nothing, where a
// kept pointer would reach freed memory.
#pragma once

#include "Score/Operations/Operation.h"

#include <vector>

namespace qv {

class CMidi;
class CMidiInstrument;
class CMidiMeasure;
class CMidiNote;
class CMidiObject;
class CMidiSysExEvent;
class CMidiTrackEvent;

class CMidiAtomOperation : public CAtomOperation {
public:
    enum MidiPathLevel {
        MIDI_PATH_PART = 0,
        MIDI_PATH_SYSTEM = 1,
        MIDI_PATH_TRACK = 2,
        MIDI_PATH_MEASURE = 3,
        MIDI_PATH_EVENT = 4,
        MIDI_PATH_LEVELS = 5
    };

    // Works on the document's model when it has one, else on the model the
    // atom was built for.
    void AttachDocument(CQuavermill4Doc* pDocument) override;
    void ResetTarget() override;
    CMidi* GetMidi() const { return m_pMidi; }
    int GetPathId(int nLevel) const { return m_ids[nLevel]; }
    int GetDepth() const { return m_nDepth; }

protected:
    CMidiAtomOperation() = default;
    // Part, column, track and measure of the measure.
    void SetPathFromMeasure(const CMidiMeasure* pMeasure);
    // The event's measure path and its id, down to the event.
    void SetPathFromEvent(CMidiTrackEvent* pEvent);
    // Looks the path up down to the depth; false when a level is missing or
    // a measure is not the track's measure of the named column.
    bool ResolveTarget();
    void CopyPathTo(CMidiAtomOperation* pOther) const;

    int m_ids[MIDI_PATH_LEVELS] = {};
    CMidiObject* m_objects[MIDI_PATH_LEVELS] = {};
    CMidi* m_pMidi = nullptr;
    int m_nDepth = 0;
};

// Moves an event to an absolute time: within its measure when the time
// lies in its column, else into the track's measure of the column that
// holds the time (a note keeps its length). The inverse looks the event up
// where it landed.
class COpMidiEventTimeChg : public CMidiAtomOperation {
public:
    // A tolerance above 0 counts the end of the column as inside it.
    COpMidiEventTimeChg(CMidiTrackEvent* pEvent, int nNewTime, int nTolerance);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpMidiEventTimeChg() = default;
    int m_nLandedMeasure = 0;
    int m_nLandedSystem = 0;
    int m_nNewTime = 0;
    int m_nOldTime = 0;
    int m_nTolerance = 0;
};

// A new event of a kind (status, and type for meta events and escaped
// system messages) with the id at an offset of the measure; the inverse
// deletes it again.
class COpMidiEventIns : public CMidiAtomOperation {
public:
    COpMidiEventIns(CMidiMeasure* pMeasure, int nId, int nOffset, int nStatus, int nType);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    friend class COpMidiEventDel;
    COpMidiEventIns() = default;
    int m_nOffset = 0;
    int m_nNominalOffset = 0;
    int m_nStatus = 0;
    int m_nType = 0;
};

// Takes the event out of its measure and destroys it; the inverse makes an
// event of its kind with its id and offsets again (the values of the kind
// are restored by the atoms recorded before the deletion).
class COpMidiEventDel : public CMidiAtomOperation {
public:
    explicit COpMidiEventDel(CMidiTrackEvent* pEvent);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    friend class COpMidiEventIns;
    COpMidiEventDel() = default;
    int m_nOffset = 0;
    int m_nNominalOffset = 0;
    int m_nStatus = 0;
    int m_nType = 0;
};

// Gives a note and the rest of its tie chain other note-on velocities,
// performed and notated; the inverse gives the old ones back.
class COpMidiNoteVelocityChg : public CMidiAtomOperation {
public:
    COpMidiNoteVelocityChg(CMidiNote* pNote, int nVelocity, int nNominalVelocity);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpMidiNoteVelocityChg() = default;
    int m_nVelocity = 0;
    int m_nNominalVelocity = 0;
    int m_nOldVelocity = 0;
    int m_nOldNominalVelocity = 0;
};

// Gives a note the whole notated length of its tie chain: pieces are tied
// on over bar lines as the length needs and the ones past its new end go;
// the inverse gives the old length back.
class COpMidiNoteDurationChg : public CMidiAtomOperation {
public:
    COpMidiNoteDurationChg(CMidiNote* pNote, int nDuration);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpMidiNoteDurationChg() = default;
    int m_nDuration = 0;
    int m_nOldDuration = 0;
};

// Replaces the data bytes of a system-exclusive event (an escaped system
// message keeps its type); the inverse puts the old bytes back.
class COpMidiSysExChg : public CMidiAtomOperation {
public:
    COpMidiSysExChg(CMidiSysExEvent* pEvent, const std::vector<BYTE>& bytes);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpMidiSysExChg() = default;
    std::vector<BYTE> m_newBytes;
    std::vector<BYTE> m_oldBytes;
};

// The instrument atoms keep the instrument's id in path level 0.
class COpMidiInstrumentBase : public CMidiAtomOperation {
protected:
    void SetInstrumentId(int nId) { m_ids[MIDI_PATH_PART] = nId; }
    int GetInstrumentId() const { return m_ids[MIDI_PATH_PART]; }
    // The instrument of the id in the model's list (cached); false without
    // a model, a list or such an instrument.
    bool ResolveInstrument();
    CMidiInstrument* m_pInstrument = nullptr;
};

// What an inserted or deleted instrument is made again with.
struct MidiInstrumentSettings {
    int program = 0;
    int port = 0;
    int channel = 0;
    bool channelLocked = false;
    bool percussion = false;
};

// A new instrument with the id and the settings, added to the list.
class COpMidiInstrumentIns : public COpMidiInstrumentBase {
public:
    COpMidiInstrumentIns(CMidi* pMidi, int nId, int nProgram, int nPort, int nChannel, bool bChannelLocked,
                         bool bPercussion);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    friend class COpMidiInstrumentDel;
    COpMidiInstrumentIns() = default;
    MidiInstrumentSettings m_settings;
};

// Takes the instrument of the id out of the list and destroys it, unless
// events still play through it; the inverse makes it again with the same
// id and settings.
class COpMidiInstrumentDel : public COpMidiInstrumentBase {
public:
    COpMidiInstrumentDel(CMidi* pMidi, CMidiInstrument* pInstrument);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    friend class COpMidiInstrumentIns;
    COpMidiInstrumentDel() = default;
    MidiInstrumentSettings m_settings;
};

// The program byte of the instrument of the id.
class COpMidiInstrumentChg : public COpMidiInstrumentBase {
public:
    COpMidiInstrumentChg(CMidi* pMidi, CMidiInstrument* pInstrument, int nProgram);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpMidiInstrumentChg() = default;
    int m_nOldProgram = 0;
    int m_nNewProgram = 0;
};

} // namespace qv
