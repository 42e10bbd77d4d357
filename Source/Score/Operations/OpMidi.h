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
#include "Score/Operations/ScoreValueAtom.h"

#include <memory>
#include <vector>

namespace qv {

class CMidi;
class CMidiInstrument;
class CMidiInstrumentList;
class CMidiMeasure;
class CMidiMetaEvent;
class CMidiNote;
class CMidiEvent;
class CMidiObject;
class CMidiPart;
class CMidiProgramChange;
class CMidiSysExEvent;
class CMidiTrack;
class CMidiTrackEvent;
class CStaff;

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
    void AttachDocument(IScoreDocument* pDocument) override;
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
    // The event the path names and the model's instrument list; false when
    // either is missing.
    bool ResolveEventAndInstruments(CMidiEvent*& pEvent, CMidiInstrumentList*& pList);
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

// Everything an event is made again with: a detached copy of its values
// (without instrument: instruments are named by id), the id of the
// instrument it played through, and where its tie neighbours were.
struct MidiEventRecord {
    // A neighbour of a tie chain by its column, measure and event ids.
    struct Place {
        int nSystem = 0;
        int nMeasure = 0;
        int nEvent = 0;
    };
    std::shared_ptr<const CMidiTrackEvent> pValues;
    int nInstrumentId = 0;
    Place tiePrevious;
    Place tieNext;

    // The id by which the record names the instrument (0 for none); an
    // instrument without one is given a new id of the model.
    static int InstrumentId(CMidiInstrument* pInstrument, CMidi* pMidi);
    // The event's values and links as they are now.
    static MidiEventRecord Of(const CMidiTrackEvent* pEvent);
    // A new detached event of the record with the id and the offsets.
    CMidiTrackEvent* Make(int nId, int nOffset, int nNominalOffset) const;
    // Gives the event, now in its measure, its instrument and its tie
    // neighbours again where they are still found.
    void Restore(CMidiTrackEvent* pEvent, CMidi* pMidi) const;
};

// A new event with the id at an offset of the measure; the inverse deletes
// it again. Made of a kind (status, and type for meta events and escaped
// system messages) its values are the kind's defaults; made of a record
// the event is made whole.
class COpMidiEventIns : public CMidiAtomOperation {
public:
    COpMidiEventIns(CMidiMeasure* pMeasure, int nId, int nOffset, int nStatus, int nType);
    COpMidiEventIns(CMidiMeasure* pMeasure, int nId, int nOffset, const MidiEventRecord& record);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    friend class COpMidiEventDel;
    COpMidiEventIns() = default;
    int m_nOffset = 0;
    int m_nNominalOffset = 0;
    int m_nStatus = 0;
    int m_nType = 0;
    // As the inverse of a deletion: the id of the event the deleted one
    // followed in its measure (0: it came first among its equals), so that
    // events at one tick come back in their order; -1 unknown.
    int m_nPreviousId = -1;
    MidiEventRecord m_record;
};

// Takes the event out of its measure and destroys it. It records the event
// wholly as it goes (values, instrument, tie neighbours), so that the
// inverse makes the same event again with its id and offsets.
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
    int m_nPreviousId = -1;
    MidiEventRecord m_record;
};

// Appends a column at the end of the part with a measure for every track
// (or, as the inverse, takes that column away again while its measures
// are empty). The ids of the column and its measures are kept, so that
// redo makes the same column that later atoms name.
class COpMidiSystemAppend : public CMidiAtomOperation {
public:
    explicit COpMidiSystemAppend(CMidiPart* pPart);
    COperation* CreateInverse() override;
    bool Apply() override;
    int GetSystemId() const { return m_nSystemId; }

private:
    COpMidiSystemAppend() = default;
    bool Append(CMidiPart* pPart);
    bool Remove(CMidiPart* pPart);

    bool m_bRemove = false;
    int m_nSystemId = 0;
    int m_nNumerator = 4;
    int m_nDenominator = 4;
    int m_nClocks = 120;
    int m_nThirtySeconds = 8;
    // Track id -> measure id in the column.
    std::vector<std::pair<int, int>> m_measureIds;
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

// Gives every note of a note's tie chain another pitch; the inverse gives
// the old one back.
class COpMidiNotePitchChg : public CMidiAtomOperation {
public:
    COpMidiNotePitchChg(CMidiNote* pNote, int nPitch);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpMidiNotePitchChg() = default;
    int m_nPitch = 0;
    int m_nOldPitch = 0;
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
    // The ids of the tied pieces after the note (in chain order) once the
    // atom applied, and before: a redo or an undo that ties pieces on
    // again gives them these ids, so that later atoms naming them find them.
    std::vector<int> m_pieceIds;
    std::vector<int> m_oldPieceIds;
};

// Moves a channel event to another channel: it plays through the list's
// first instrument on that channel, or one the model makes for it. The
// instruments it left and took are kept by id, so that undo gives the
// event back exactly the instrument it had and redo exactly the one it got.
class COpMidiEventChanChg : public CMidiAtomOperation {
public:
    COpMidiEventChanChg(CMidiEvent* pEvent, int nChannel);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpMidiEventChanChg() = default;
    BYTE m_nNewChannel = 0;
    BYTE m_nOldChannel = 0;
    // 0: look the channel's instrument up by channel.
    int m_nNewInstrumentId = 0;
    int m_nOldInstrumentId = 0;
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

// Replaces the data bytes of a meta event, which decodes them as a file's
// would be read (a text, a number, an offset); the inverse puts the old
// bytes back.
class COpMidiMetaDataChg : public CMidiAtomOperation {
public:
    COpMidiMetaDataChg(CMidiMetaEvent* pEvent, const std::vector<BYTE>& bytes);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpMidiMetaDataChg() = default;
    std::vector<BYTE> m_newBytes;
    std::vector<BYTE> m_oldBytes;
};

// Gives a program change its own program (it stops following its
// instrument); the inverse gives back the old program and follow flag.
class COpMidiPChChg : public CMidiAtomOperation {
public:
    COpMidiPChChg(CMidiProgramChange* pEvent, int nProgram, bool bFollow = false);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpMidiPChChg() = default;
    int m_nProgram = 0;
    int m_nOldProgram = 0;
    bool m_bFollow = false;
    bool m_bOldFollow = false;
};

// Lets a channel event play through another instrument (or none), named
// by id; the inverse gives it the old one back.
class COpMidiEventInstrChg : public CMidiAtomOperation {
public:
    COpMidiEventInstrChg(CMidiEvent* pEvent, CMidiInstrument* pInstrument);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpMidiEventInstrChg() = default;
    int m_nInstrumentId = 0;
    int m_nOldInstrumentId = 0;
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

// What an inserted or deleted instrument is made again with, and what a
// staff's voice instrument takes over from another: the stored values,
// sentinels included (program 255 follows the staff, transposition 100
// the template).
struct MidiInstrumentSettings {
    int program = 0;
    int port = 0;
    int channel = 0;
    bool channelLocked = false;
    bool percussion = false;
    int transposition = 100; // follows the staff's template

    static MidiInstrumentSettings Of(const CMidiInstrument& instrument);
    void ApplyTo(CMidiInstrument* pInstrument) const;
    bool operator==(const MidiInstrumentSettings&) const = default;
};

// The playing settings of a staff's voice instrument (voice in the index),
// named by the staff's path: the voice's instrument is found again at every
// Apply, also after the staff was deleted and made again.
class COpMidiVoiceSettingsChg : public CScoreValueAtom<COpMidiVoiceSettingsChg, MidiInstrumentSettings> {
public:
    COpMidiVoiceSettingsChg(CStaff* pStaff, int nVoice, const MidiInstrumentSettings& settings);
    bool Store(const MidiInstrumentSettings& settings);

private:
    friend class CScoreValueAtom<COpMidiVoiceSettingsChg, MidiInstrumentSettings>;
    COpMidiVoiceSettingsChg() = default;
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
