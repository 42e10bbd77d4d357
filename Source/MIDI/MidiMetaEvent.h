// CMidiMetaEvent: a meta event of a track (status 0xFF) with its meta type
// and data bytes. Meta events send nothing to the output; they are written
// to files as FF, type, length and data.
#pragma once

#include "MIDI/MidiTrackEvent.h"

#include <vector>

namespace qv {

class CMidiTrack;

class CMidiMetaEvent : public CMidiTrackEvent {
public:
    CMidiMetaEvent(int nId, int nType);

    int GetType() const override { return m_nType; }
    int GetMessageCount() const override { return 0; }
    DWORD GetMessage(int) const override { return 0; }
    bool Write(CMidiWriteBuffer* pBuffer, int nMode) const override;

    // The data bytes written after the length.
    virtual std::vector<BYTE> GetData() const { return m_data; }
    void SetData(std::vector<BYTE> data) { m_data = std::move(data); }

private:
    int m_nType;
    std::vector<BYTE> m_data;
};

// The end of a track (type 0x2F), kept last at its tick. Its track owns it
// and is told when a measure destroys it.
class CMidiMetaEOT : public CMidiMetaEvent {
public:
    CMidiMetaEOT(int nId, CMidiTrack* pOwner) : CMidiMetaEvent(nId, 0x2F), m_pOwner(pOwner) {}
    ~CMidiMetaEOT() override;

private:
    CMidiTrack* m_pOwner;
};

} // namespace qv
