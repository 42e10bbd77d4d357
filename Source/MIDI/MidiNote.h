// CMidiNote: a note-on with its pitch, note-on and note-off velocities (each
// performed and nominal) and durations. A note that crosses a bar line is a
// chain of tied notes, one per measure, each knowing its neighbours.
#pragma once

#include "MIDI/MidiEvent.h"

namespace qv {

class CMidiNote : public CMidiDurationEvent {
public:
    // All four velocities take the velocity.
    explicit CMidiNote(int nId, int nPitch = 60, int nVelocity = 64);
    // Leaves the tie chain: the neighbours close up around the note.
    ~CMidiNote() override;

    CMidiTrackEvent* Clone() const override;
    // Index 1 and up: the note-on; 0 and below: the note-off.
    DWORD GetStatus(int nIndex) const override;
    // The status, the pitch and the performed note-on velocity (the
    // note-off velocity for a negative index).
    DWORD GetMessage(int nIndex) const override;
    CString GetDescription() const override;
    // Status, the pitch transposed by the instrument (held in 0-127) and the
    // note-on velocity of the mode.
    bool Write(CMidiWriteBuffer* pBuffer, int nMode) const override;
    // The note-off: as Write with the note-off status; a file's note-off
    // carries the note-on velocity.
    bool WriteEnd(CMidiWriteBuffer* pBuffer, int nMode) const override;
    // Pitch and velocity bytes (above 127 read as 127); velocity 0 makes the
    // event a note-off (status 0x80) with the note-on velocities 64.
    bool ReadData(int nLength, CMidiReadBytes bytes) override;

    // Takes the whole tie chain out as one step, its last piece first, each
    // piece recorded wholly, so that undo brings the note back with its
    // pitch, velocities, length, instrument and ties.
    void Delete(CTransaction* pTransaction) override;

    // The event editor's columns of a note: its duration over the whole
    // tie chain (kind 3), its pitch as a name (kind 4) and its note-on
    // velocity (kind 5); the other kinds as for any channel event. The
    // pitch is shown, not edited, and so is the time of a score's note.
    CString GetParamText(int nKind, int nMode) const override;
    CMidiParam* CreateParam(int nKind) override;
    // Kind 3: step "Change note duration", the chain's new length (a score
    // note's only in the model: its caller writes the measures back into
    // the score). Kind 5: step "Change note velocity" for the whole chain;
    // a note that plays a score note changes the score's notes instead (at
    // least velocity 1), which the model then follows.
    bool SetParam(CTransaction* pTransaction, CMidiParam* pParam) override;
    // The score notes behind this note and the rest of its tie chain take
    // the velocity in the transaction.
    void SetScoreVelocityUndoable(CTransaction* pTransaction, int nVelocity);
    // The score note moves to the chord of the voice at its event (made
    // there when the slot is empty; a chord or note left alone changes its
    // voice instead). Nothing when the slot holds a rest, the voice is not
    // 0-3 or stays; the caller puts the measure's voices in order.
    void ChangeVoice(CTransaction* pTransaction, int nVoice) override;

    // A file's note-off (status 0x80) before its note-on is found.
    void MakeNoteOff() { m_nStatus = 0x80; }

    int GetPitch() const { return m_nPitch; }
    void SetPitch(int nPitch) { m_nPitch = ClampTo7Bit(nPitch); }
    // The performed note-on velocity.
    int GetVelocity() const { return m_nVelocity; }
    void SetVelocity(int nVelocity) { m_nVelocity = ClampTo7Bit(nVelocity); }
    int GetNominalVelocity() const { return m_nNominalVelocity; }
    int GetVelocityByMode(int nMode) const { return nMode == MIDI_MODE_NOMINAL ? m_nNominalVelocity : m_nVelocity; }
    int GetOffVelocity() const { return m_nOffVelocity; }
    int GetNominalOffVelocity() const { return m_nNominalOffVelocity; }
    // Both values held in 0-127; with bWholeChain every note tied before
    // and after this one takes them too.
    void SetOnVelocities(int nPerformed, int nNominal, bool bWholeChain);
    void SetOffVelocities(int nPerformed, int nNominal, bool bWholeChain);

    CMidiNote* GetTiePrevious() const { return m_pTiePrevious; }
    CMidiNote* GetTieNext() const { return m_pTieNext; }
    // Chains this note after the previous one (null leaves the chain's front).
    void SetTiePrevious(CMidiNote* pPrevious);
    CMidiNote* GetLastTied();
    // The duration over the whole tie chain from this note on.
    int GetTotalDuration(int nMode) const;
    // The end event of the last note of the tie chain, if it has one.
    CMidiDurationEndEvent* GetTieEndEvent();

    // Set on a note that splitting at a bar line created.
    bool IsNew() const { return m_bNew; }
    void SetNew(bool bNew) { m_bNew = bNew; }

    // "C-5" for 60, "F#-5" for 66, "G-10" for 127: letter, sharp, octave
    // (pitch / 12).
    static CString GetNoteName(int nPitch);
    // The name without the octave: "A#" for 70.
    static CString GetPitchClassName(int nPitch);
    // The octave, the step 0-6 in C D E F G A B and whether it is sharp.
    static void SplitPitch(int nPitch, int* pOctave, int* pStep, bool* pSharp);

private:
    // The pitch as it sounds through the instrument, held in 0-127.
    int GetSoundingPitch() const;
    bool WriteMessage(CMidiWriteBuffer* pBuffer, int nStatusIndex, int nMode) const;
    void SetVelocityPair(int CMidiNote::*pPerformed, int CMidiNote::*pNominal, int nPerformed, int nNominal,
                         bool bWholeChain);

    int m_nPitch;
    int m_nVelocity;
    int m_nNominalVelocity;
    int m_nOffVelocity;
    int m_nNominalOffVelocity;
    CMidiNote* m_pTiePrevious = nullptr;
    CMidiNote* m_pTieNext = nullptr;
    bool m_bNew = false;
};

} // namespace qv
