// The channel events that carry a value rather than a note: control change,
// program change, pitch bend, channel pressure and key pressure. Each plays
// one packed message and writes and reads its own Standard MIDI File bytes.
#pragma once

#include "Ids/StringIds.h"
#include "MIDI/MidiEvent.h"

namespace qv {

class IControlChange;

class CMidiControlEvent : public CMidiEvent {
public:
    explicit CMidiControlEvent(int nId);
    // Leaves its control source's list.
    ~CMidiControlEvent() override;

    // A copy has no control source.
    CMidiTrackEvent* Clone() const override;
    // The controller number.
    int GetType() const override { return m_nController; }
    // 1: controller and coarse value; 2 for controllers 0-31: the fine
    // part under controller + 32. Only the first is played and written.
    DWORD GetMessage(int nIndex) const override;
    // Status, controller, coarse value; the volume controller writes 0 while
    // the instrument is muted.
    bool Write(CMidiWriteBuffer* pBuffer, int nMode) const override;
    // Controller and value bytes; controllers 0-31 take the byte as the
    // coarse part of their 14-bit value.
    bool ReadData(int nLength, CMidiReadBytes bytes) override;
    int GetParamCount() const override { return IsCoarseController() ? 7 : 6; }
    CString GetParamName(int nKind) const override;
    CString GetParamText(int nKind, int nMode) const override;

    int GetController() const { return m_nController; }
    void SetController(int nController) { m_nController = nController; }
    // Controllers 0-31 hold 14 bits (coarse part in bits 7-13), the others 7.
    int GetControlValue() const { return m_nValue; }
    void SetControlValue(int nValue);
    void SetCoarseValue(int nValue);
    void SetFineValue(int nValue);
    int GetCoarseValue() const;
    bool IsCoarseController() const { return m_nController >= 0 && m_nController <= 31; }
    bool IsFineOrPlainController() const { return m_nController > 31; }

    // The score symbol (controller mark, pedal mark or step) whose event
    // nIndex this event plays; null for an event of its own.
    IControlChange* GetControlSource() const { return m_pControlSource; }
    int GetSourceIndex() const { return m_nSourceIndex; }
    // Stores the index; a new source takes the event into its list, the
    // old one lets it go.
    void SetControlSource(IControlChange* pSource, int nIndex);
    // Time, voice instrument, controller and value of the source's event
    // again (nothing without a source, a measure or score synchronisation).
    void ResetFromScore() override;
    // The value (kind 5; kind 6 the fine part of a controller 0-31) of an
    // event of its own or of a controller mark's; a pedal's values follow
    // from its role.
    CMidiParam* CreateParam(int nKind) override;
    // With a source, a new time (kind 2) moves the score symbol, as one
    // step, to the place of that time in the column holding it (none: no
    // change); the event follows the symbol. A new value (kind 5 or 6)
    // goes to the controller mark, or to an event of its own, one step
    // "Change controller value" (none when the value stays). Otherwise as
    // every event.
    bool SetParam(CTransaction* pTransaction, CMidiParam* pParam) override;
    // With a controller mark behind it, the voice is the mark's.
    bool HasScoreVoice() const override;
    void ChangeVoice(CTransaction* pTransaction, int nVoice) override;
    // One step "Change controller value" giving an event of its own the
    // controller and the value (held to the controller's bits); no step
    // when neither changes. False without a transaction.
    bool ChangeControlValue(CTransaction* pTransaction, int nController, int nValue);
    // An event a score symbol plays goes with its symbol (the whole long
    // pedal when the step is one of its last two); its other events go at
    // once with it. Otherwise as every event.
    void Delete(CTransaction* pTransaction) override;

    // The translated name of a controller, the number held in 0-127.
    static CString GetControllerName(int nController);

private:
    int m_nController = -1;
    int m_nValue = 0;
    IControlChange* m_pControlSource = nullptr;
    int m_nSourceIndex = -1;
};

class CMidiProgramChange : public CMidiEvent {
public:
    explicit CMidiProgramChange(int nId);

    CMidiTrackEvent* Clone() const override;
    DWORD GetMessage(int nIndex) const override;
    bool Write(CMidiWriteBuffer* pBuffer, int nMode) const override;
    // One program byte; false when none is left.
    bool ReadData(int nLength, CMidiReadBytes bytes) override;

    // Kind 5 is the program, shown as the instrument's name. The time
    // (kind 2) is offered only to an event no score mark stands for: a mark
    // moves in the score, not here.
    CString GetParamName(int nKind) const override;
    CString GetParamText(int nKind, int nMode) const override;
    CString GetDescription() const override;
    CMidiParam* CreateParam(int nKind) override;
    // Kind 5: one step "Change instrument" (IDS_UNDO_CHANGE_INSTRUMENT). A following event
    // changes its instrument's program, one with a score mark the mark's
    // program, any other its own program.
    bool SetParam(CTransaction* pTransaction, CMidiParam* pParam) override;
    // The events its part plays after it through its port and channel take
    // its instrument, and those it no longer precedes the one now before
    // them.
    void RefreshInstrument(CTransaction* pTransaction) override;

    // Following its instrument, the instrument's program (0 without one).
    int GetProgram() const;
    // Following its instrument, the instrument takes the program too.
    void SetProgram(int nProgram);
    bool FollowsInstrument() const { return m_bFollowInstrument; }
    void SetFollowInstrument(bool bFollow) { m_bFollowInstrument = bFollow; }

private:
    BYTE m_nProgram = 0;
    bool m_bFollowInstrument = false;
};

class CMidiPitchBend : public CMidiEvent {
public:
    static constexpr int kMinBend = -8192;
    static constexpr int kMaxBend = 8191;

    explicit CMidiPitchBend(int nId);

    CMidiTrackEvent* Clone() const override;
    // The value + 8192 as a low and a high seven-bit part.
    DWORD GetMessage(int nIndex) const override;
    // Low byte, high byte: high x 128 + low - 8192.
    bool ReadData(int nLength, CMidiReadBytes bytes) override;
    CString GetParamName(int nKind) const override;
    CString GetParamText(int nKind, int nMode) const override;
    // Kind 5, the value (-8192 to 8191).
    CMidiParam* CreateParam(int nKind) override;
    // Kind 5: one step "Change pitch bend" (IDS_UNDO_CHANGE_PITCH_BEND).
    bool SetParam(CTransaction* pTransaction, CMidiParam* pParam) override;

    // -8192 to 8191, 0 the centre.
    int GetBendValue() const { return m_nValue; }
    void SetBendValue(int nValue) { m_nValue = nValue; }
    // Held to the range; a score's mark takes the value (the event follows
    // when the step ends), any other event through an undo atom. Nothing
    // when the value stays.
    void ChangeBendValue(CTransaction* pTransaction, int nValue);

private:
    int m_nValue = 0;
};

class CMidiChannelPressure : public CMidiEvent {
public:
    explicit CMidiChannelPressure(int nId);

    CMidiTrackEvent* Clone() const override;
    DWORD GetMessage(int nIndex) const override;
    bool Write(CMidiWriteBuffer* pBuffer, int nMode) const override;
    bool ReadData(int nLength, CMidiReadBytes bytes) override;
    CString GetParamName(int nKind) const override;
    CString GetParamText(int nKind, int nMode) const override;
    // Kind 5, the pressure (0-127).
    CMidiParam* CreateParam(int nKind) override;
    // Kind 5: one step "Change channel pressure" (IDS_UNDO_CHANGE_CHANNEL_PRESSURE).
    bool SetParam(CTransaction* pTransaction, CMidiParam* pParam) override;

    int GetPressure() const { return m_nPressure; }
    void SetPressure(int nPressure) { m_nPressure = nPressure; }
    // As ChangeBendValue, for the pressure (held in 0-127).
    void ChangePressure(CTransaction* pTransaction, int nPressure);

protected:
    int m_nPressure = 0;
};

class CMidiKeyPressure : public CMidiChannelPressure {
public:
    explicit CMidiKeyPressure(int nId);

    CMidiTrackEvent* Clone() const override;
    DWORD GetMessage(int nIndex) const override;
    // Status, the key transposed by the instrument (held in 0-127), pressure.
    bool Write(CMidiWriteBuffer* pBuffer, int nMode) const override;
    bool ReadData(int nLength, CMidiReadBytes bytes) override;
    CString GetParamText(int nKind, int nMode) const override;
    // Kind 4, the key, as a note name; kind 5 as channel pressure.
    CMidiParam* CreateParam(int nKind) override;
    // Kind 4: one step "Change key pressure" (IDS_UNDO_CHANGE_KEY_PRESSURE); kind 5 as channel
    // pressure.
    bool SetParam(CTransaction* pTransaction, CMidiParam* pParam) override;

    int GetKey() const { return m_nKey; }
    void SetKey(int nKey) { m_nKey = ClampTo7Bit(nKey); }
    // As ChangeBendValue, for the key (held in 0-127).
    void ChangeKey(CTransaction* pTransaction, int nKey);

private:
    int m_nKey = 0;
};

} // namespace qv
