// CMidiNote: a note-on with its pitch, velocity and durations. A note that
// crosses a bar line is a chain of tied notes, one per measure, each
// knowing its neighbours.
#pragma once

#include "MIDI/MidiEvent.h"

namespace qv {

class CMidiNote : public CMidiDurationEvent {
public:
    explicit CMidiNote(int nId, int nPitch = 60, int nVelocity = 64);
    // Leaves the tie chain: the neighbours close up around the note.
    ~CMidiNote() override;

    CMidiTrackEvent* Clone() const override;
    DWORD GetMessage(int nIndex) const override;
    bool Write(CMidiWriteBuffer* pBuffer, int nMode) const override;

    int GetPitch() const { return m_nPitch; }
    void SetPitch(int nPitch) { m_nPitch = nPitch; }
    int GetVelocity() const { return m_nVelocity; }
    void SetVelocity(int nVelocity) { m_nVelocity = nVelocity; }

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

private:
    int m_nPitch;
    int m_nVelocity;
    CMidiNote* m_pTiePrevious = nullptr;
    CMidiNote* m_pTieNext = nullptr;
    bool m_bNew = false;
};

} // namespace qv
