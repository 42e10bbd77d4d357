// Channel-voice events: CMidiEvent plays through an instrument, whose
// channel and output port complete its status word; CMidiDurationEvent adds
// a performed and a nominal duration.
#pragma once

#include "MIDI/MidiTrackEvent.h"

namespace qv {

class CMidiDurationEndEvent;
class CMidiInstrument;

// Holds a value within a MIDI data byte's 0-127.
int ClampTo7Bit(int nValue);

class CMidiEvent : public CMidiTrackEvent {
public:
    using CMidiTrackEvent::CMidiTrackEvent;
    // Gives up its use of the instrument.
    ~CMidiEvent() override;
    CMidiEvent* AsChannelEvent() override { return this; }

    // The stored status with the instrument's channel, and its port in bits
    // 24-31 (port -1, the default mapper, gives 0xFF).
    DWORD GetStatus(int nIndex) const override;
    // The three low bytes of every message, a zero delta time between two.
    bool Write(CMidiWriteBuffer* pBuffer, int nMode) const override;
    // Kind 1: the channel counted from 1.
    CString GetParamText(int nKind, int nMode) const override;

    CMidiInstrument* GetInstrument() const { return m_pInstrument; }
    // Changes the instrument; the instrument's use counts and, for an event
    // in a track, the track's instrument bookkeeping move with it.
    virtual void SetInstrument(CMidiInstrument* pInstrument);
    // The same as an undoable change when the transaction keeps a history;
    // nothing when the instrument stays.
    void ChangeInstrument(CTransaction* pTransaction, CMidiInstrument* pInstrument);
    // The channel of the instrument, -1 without one.
    virtual int GetChannel() const;

    // Kind 1: the channel of an event that stands for nothing in a score;
    // the voice of one that stands for a score object in a voice (a score's
    // events take their channel from their voice).
    CMidiParam* CreateParam(int nKind) override;
    // Kind 1: one step "Change voice" (the value modulo 4, the score
    // measure's voices put in order) for an event with a voice in the
    // score, else one step "Change midi channel" to the value's channel
    // (modulo 16); other kinds as the base.
    bool SetParam(CTransaction* pTransaction, CMidiParam* pParam) override;
    // Whether the event plays a score object that stands in a voice of its
    // staff (there its voice is edited, not its channel).
    virtual bool HasScoreVoice() const;
    // Gives the score object the voice through its undoable change; nothing
    // without one or when the voice stays.
    virtual void ChangeVoice(CTransaction* pTransaction, int nVoice);
    // Moves the event to the channel within the step: it plays through the
    // list's first instrument there, or one inserted in the step. Nothing
    // when the event is on that channel already, has no instrument or
    // stands for a score object.
    void ChangeChannel(CTransaction* pTransaction, int nChannel);

protected:
    // Notes count in the instrument's note count as well.
    bool m_bCountsAsNote = false;

private:
    CMidiInstrument* m_pInstrument = nullptr;
};

class CMidiDurationEvent : public CMidiEvent {
public:
    using CMidiEvent::CMidiEvent;

    bool HasDuration() const override { return true; }
    // Kind 3: the duration of the mode as bars, beats and ticks from 0, as
    // its system splits it ("0:1:0020"); empty outside a system.
    CString GetParamText(int nKind, int nMode) const override;

    int GetDuration() const { return m_nDuration; }
    int GetNominalDuration() const { return m_nNominalDuration; }
    int GetDurationByMode(int nMode) const { return nMode == MIDI_MODE_NOMINAL ? m_nNominalDuration : m_nDuration; }
    // Both durations, never below 0.
    void SetDurations(int nDuration, int nNominalDuration);
    // The end event that sends the note-off; none until end events exist
    // for the event (the player sends a note's off from the note itself).
    CMidiDurationEndEvent* GetEndEvent() const { return m_pEndEvent; }
    // Appends the end message (a note's note-off); false when the buffer
    // cannot take it.
    virtual bool WriteEnd(CMidiWriteBuffer* pBuffer, int nMode) const = 0;

private:
    int m_nDuration = 0;
    int m_nNominalDuration = 0;
    CMidiDurationEndEvent* m_pEndEvent = nullptr;
};

} // namespace qv
