// CMidiTempo: the tempo meta event (type 0x51), microseconds per quarter note.
#pragma once

#include "MIDI/MidiMetaEvent.h"

namespace qv {

class CMidi;
class CTransaction;

class CMidiTempo : public CMidiMetaEvent {
public:
    static constexpr int kDefaultMicroseconds = 500000; // 120 quarters a minute

    explicit CMidiTempo(int nId);
    // The model whose initial tempo this is forgets it.
    ~CMidiTempo() override;

    // A copy with the same id, times and tempo, in no measure and of no
    // model (the deletion atom keeps one to make the event again on Undo).
    CMidiTrackEvent* Clone() const override;
    std::vector<BYTE> GetData() const override;
    // Three bytes, big-endian; false when fewer are given or remain.
    bool ReadData(int nLength, CMidiReadBytes bytes) override;

    int GetMicrosecondsPerQuarter() const { return m_nMicroseconds; }
    // Kept within what the event's three data bytes can hold.
    void SetMicrosecondsPerQuarter(int nMicroseconds);
    // Quarter notes per minute, at least 1.
    void SetQuarterTempo(int nQuartersPerMinute);
    // 60000000 / microseconds; 0 for none.
    int GetBPM() const;
    // Undoably (MidiStructureEditing.cpp): a tempo of the score changes its
    // score symbol, the initial tempo of a score's model the score's default
    // tempo, any other event itself. Nothing when the value is the same.
    void ChangeTempo(CTransaction* pTransaction, int nMicroseconds);
    // Undoably to the absolute time (MidiStructureEditing.cpp): a tempo of
    // the score moves its score symbol, into the column that holds the time
    // (nothing when none does); any other event moves itself. Nothing when
    // the time is the same.
    void ChangeTime(CTransaction* pTransaction, int nTime);

    // Kind 5, "Tempo": quarter notes a minute, 1 to 0xFFFFFF.
    CString GetParamName(int nKind) const override;
    CString GetParamText(int nKind, int nMode) const override;
    CMidiParam* CreateParam(int nKind) override;
    // Kind 5: one step "Tempo properties" through ChangeTempo; false for a
    // rate below 1. Kind 2 (time) of a tempo that a score symbol stands
    // for: one step moving the symbol (ChangeTime). Others as the base.
    bool SetParam(CTransaction* pTransaction, CMidiParam* pParam) override;
    // Undoably (MidiStructureEditing.cpp): a tempo of the score deletes its
    // score symbol, which the event goes with when the step ends; the
    // opening tempo of a score's model stays (it is the score's default
    // tempo); any other goes as one step "Delete midi event".
    void Delete(CTransaction* pTransaction) override;
    // The same tempo at the offset of the measure (CTransaction::InsertMidiTempo).
    CMidiTrackEvent* InsertCopy(CTransaction* pTransaction, CMidiMeasure* pMeasure, int nOffset) override;
    // The model that holds this event as its initial tempo, told when the
    // event is destroyed (a measure destroys its events).
    void SetModel(CMidi* pMidi) { m_pModel = pMidi; }

private:
    CMidi* m_pModel = nullptr;
    int m_nMicroseconds = kDefaultMicroseconds;
};

} // namespace qv
