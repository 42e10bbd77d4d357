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
    // The model that holds this event as its initial tempo, told when the
    // event is destroyed (a measure destroys its events).
    void SetModel(CMidi* pMidi) { m_pModel = pMidi; }

private:
    CMidi* m_pModel = nullptr;
    int m_nMicroseconds = kDefaultMicroseconds;
};

} // namespace qv
