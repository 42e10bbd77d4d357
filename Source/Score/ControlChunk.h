// The MIDI event chunks that carry a channel message with a value: channel
// pressure ('chpr'), key pressure ('kepr') and controller changes ('ctrl').
// IControlChange is how playback and the MIDI model read every symbol that
// sends controller events (controller chunks, pedal marks, pedal steps).
#pragma once

#include "Score/MidiChunk.h"

#include <vector>

namespace qv {

class CMidiControlEvent;

// The damper pedal.
inline constexpr int MIDI_CONTROLLER_SUSTAIN = 64;

class IControlChange {
public:
    IControlChange() = default;
    IControlChange(const IControlChange&) = delete;
    IControlChange& operator=(const IControlChange&) = delete;
    // A symbol that goes takes its MIDI events out of the model with it, so
    // that nothing plays a mark that is no longer there.
    virtual ~IControlChange();

    // The controller events the symbol sends; each index names one.
    virtual int GetEventCount() const = 0;
    virtual int GetControlVoice(int nIndex) const = 0;
    virtual int GetController(int nIndex) const = 0;
    virtual int GetValue(int nIndex) const = 0;
    virtual void SetValueUndoable(CTransaction* pTransaction, int nIndex, int nValue) = 0;
    // Ticks from the measure start.
    virtual int GetControlTime(int nIndex) const = 0;
    virtual void SetTimeUndoable(CTransaction* pTransaction, CMidiSystem* pSystem, int nIgnored, int nTime) = 0;

    // The MIDI controller events that play the symbol, in the order they
    // were bound; each knows the index of its event (SetControlSource).
    const std::vector<CMidiControlEvent*>& GetControlEvents() const { return m_controlEvents; }
    // Binds the event to index nIndex of this symbol / lets it go.
    void AddControlEvent(CMidiControlEvent* pEvent, int nIndex);
    void RemoveControlEvent(CMidiControlEvent* pEvent);
    // Takes the bound events that stand in a measure out of it; with
    // bDelete every bound event is let go and those taken out destroyed.
    void DetachControlEvents(bool bDelete);

private:
    // Kept by CMidiControlEvent::SetControlSource, the one place a binding
    // is made or broken.
    friend class CMidiControlEvent;
    std::vector<CMidiControlEvent*> m_controlEvents;
};

class CChanPressureChunk : public CMidiChunk {
public:
    explicit CChanPressureChunk(DWORD nId);

    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;

    int GetPressure() const { return m_event.data3; }
    void SetPressureUndoable(CTransaction* pTransaction, int nPressure);

protected:
    CChanPressureChunk(DWORD nTag, DWORD nId);
    CMidiChunk* InsertCopyAt(CTransaction* pTransaction, CMeasure* pTarget, DWORD nId, int nTime) override;
};

class CKeyPressureChunk : public CChanPressureChunk {
public:
    explicit CKeyPressureChunk(DWORD nId);

    // The pressure first, then the key.
    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;

    int GetKey() const { return m_event.data2; }
    void SetKeyUndoable(CTransaction* pTransaction, int nKey);

protected:
    CMidiChunk* InsertCopyAt(CTransaction* pTransaction, CMeasure* pTarget, DWORD nId, int nTime) override;
};

class CControlEvChunk : public CMidiChunk, public IControlChange {
public:
    explicit CControlEvChunk(DWORD nId);

    // The controller first, then the value.
    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;

    // One event: the chunk's own words.
    int GetEventCount() const override { return 1; }
    int GetControlVoice(int) const override { return m_event.voice; }
    int GetController(int) const override { return m_event.data2; }
    int GetValue(int) const override { return m_event.data3; }
    // Nothing when the value is the present one.
    void SetValueUndoable(CTransaction* pTransaction, int nIndex, int nValue) override;
    int GetControlTime(int) const override { return m_event.time; }
    void SetTimeUndoable(CTransaction* pTransaction, CMidiSystem* pSystem, int nIgnored, int nTime) override;

protected:
    CMidiChunk* InsertCopyAt(CTransaction* pTransaction, CMeasure* pTarget, DWORD nId, int nTime) override;
};

} // namespace qv
