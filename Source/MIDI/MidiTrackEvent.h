// CMidiTrackEvent: the base of every event a MIDI measure holds. An event
// stores no absolute time: its performed and nominal times are offsets from
// the start of its measure's system, so moving a system moves its events.
// The performed time is when the event sounds (after performance modifiers
// and playback styles), the nominal time what the notation says.
#pragma once

#include "MIDI/MidiObject.h"
#include "Mac/MacMFC/Strings/CString.h"

#include <span>
#include <vector>

namespace qv {

class CMidi;
class CMidiEvent;
class CMidiMeasure;
class CMidiNoteGroup;
class CMidiParam;
class CMidiTrack;
class CTransaction;

// Event time modes: the nominal values for 1, the performed ones otherwise.
inline constexpr int MIDI_MODE_PERFORMED = 0;
inline constexpr int MIDI_MODE_NOMINAL = 1;

// The bytes of a Standard MIDI File track under construction.
using CMidiWriteBuffer = std::vector<BYTE>;
// What a file reader hands an event to read its data from: the bytes from
// the event's first data byte to the end of the track's data. An event never
// reads past it, whatever length the file claims.
using CMidiReadBytes = std::span<const BYTE>;

// A variable-length quantity (seven bits a byte, most significant group
// first, bit 7 set on every byte but the last); values above 28 bits keep
// their low 28 bits, the most a quantity may hold. Encode writes its 1 to 4
// bytes to `bytes` and answers how many; Append adds them to the buffer.
int EncodeMidiVarLen(DWORD dwValue, BYTE (&bytes)[4]);
void AppendMidiVarLen(CMidiWriteBuffer* pBuffer, DWORD dwValue);

class CMidiTrackEvent : public CMidiObject {
public:
    explicit CMidiTrackEvent(int nId);
    ~CMidiTrackEvent() override;

    // A copy with the same id, times and values, detached and unlinked;
    // null for kinds that cannot be copied.
    virtual CMidiTrackEvent* Clone() const { return nullptr; }
    // The event as a channel event (one an instrument plays), else null:
    // cheaper than a cast where every event of a model is asked.
    virtual CMidiEvent* AsChannelEvent() { return nullptr; }
    // The controller number or meta type; 0 for other events.
    virtual int GetType() const { return 0; }
    virtual bool HasDuration() const { return false; }
    virtual CMidiTrackEvent* GetSourceEvent() { return this; }
    virtual bool SetTime(int nOffset);
    virtual bool SetNominalTime(int nOffset);
    // The two entry points through which an event and its measure register
    // with each other; each calls the other's, and a false answer tells the
    // measure that the event's side is already done.
    virtual bool AttachToMeasure(CMidiMeasure* pMeasure);
    virtual bool DetachFromMeasure(CMidiMeasure* pMeasure, bool bDelete);
    virtual int GetMessageCount() const { return 1; }
    // The status word: status byte in bits 0-7, output port in bits 24-31.
    virtual DWORD GetStatus(int nIndex) const;
    // The packed short message that index (1.. forward, -i undoing the i-th
    // one backward) sends; 0 for none.
    virtual DWORD GetMessage(int nIndex) const = 0;
    virtual CString GetDescription() const { return CString(); }
    // Appends the event's message bytes (no delta time); false when the
    // buffer cannot take them.
    virtual bool Write(CMidiWriteBuffer* pBuffer, int nMode) const = 0;
    // Files for notation programs (mode 1) leave out what a note group made.
    virtual bool IsWritable(int nMode) const;
    // Reads the event's data bytes from a file: for a channel event the data
    // bytes after the status byte (nLength is the count its status implies),
    // for a meta event the nLength bytes the file gives after type and
    // length. False when the bytes are too short for the kind; the reader
    // then drops the event and fails the file. The caller skips to the end of
    // the data whatever the event took.
    virtual bool ReadData(int nLength, CMidiReadBytes bytes);
    virtual int GetParamCount() const { return 6; }
    virtual CString GetParamName(int nKind) const;
    virtual CString GetParamText(int nKind, int nMode) const;
    // The parameter the event editor edits a kind with (the caller owns
    // it); null for a kind the event does not edit. The base edits its
    // time (kind 2).
    virtual CMidiParam* CreateParam(int nKind);
    // Applies an edited parameter as one step of the transaction. False
    // when the parameter is not of the class its kind takes, or the event
    // cannot change that way; nothing is recorded then. The base moves an
    // event that no score object stands for to the parameter's time.
    virtual bool SetParam(CTransaction* pTransaction, CMidiParam* pParam);
    // Takes the event out of its measure in the transaction (undo makes an
    // event of its kind with its id again); the track's end of track follows.
    virtual void Delete(CTransaction* pTransaction);
    // After a move: takes what plays it at its new time. Nothing here.
    virtual void RefreshInstrument(CTransaction*) {}
    // A copy in the measure at the offset, as one step; null for a kind
    // that is not copied this way.
    virtual CMidiTrackEvent* InsertCopy(CTransaction*, CMidiMeasure*, int) { return nullptr; }
    // Takes the values of the score object again (nothing in the base).
    virtual void ResetFromScore() {}

    int GetStoredStatus() const { return m_nStatus; }
    int GetTimeOffset() const { return m_nTime; }
    int GetNominalTimeOffset() const { return m_nNominalTime; }
    // Absolute ticks: the system's start plus the offset. GetTime needs a
    // measure; GetNominalTime answers 0 without one.
    int GetTime() const;
    int GetNominalTime() const;
    int GetTimeByMode(int nMode) const { return nMode == MIDI_MODE_NOMINAL ? GetNominalTime() : GetTime(); }
    bool SetTimes(int nTime, int nNominalTime);

    CMidiMeasure* GetMeasure() const { return m_pMeasure; }
    CMidiTrack* GetTrack() const;
    CMidi* GetMidi() const;
    CMidiNoteGroup* GetGeneratingGroup() const { return m_pGroup; }
    void SetGeneratingGroup(CMidiNoteGroup* pGroup) { m_pGroup = pGroup; }

protected:
    int m_nStatus = 0;

private:
    friend class CMidiMeasure;
    int m_nTime = 0;
    int m_nNominalTime = 0;
    CMidiNoteGroup* m_pGroup = nullptr;
    CMidiMeasure* m_pMeasure = nullptr;
};

// The translated name of a stored status, empty for an unknown one.
CString GetStatusName(int nStatus);

} // namespace qv
