// Meta events of a track (status 0xFF): the meta type and the data bytes a
// Standard MIDI File carries after it. Meta events send nothing to the
// output (tempo and time signature aside); they are written as FF, type,
// length and data. The base keeps raw data bytes; the kinds below and the
// tempo, signature and text kinds decode theirs into values.
#pragma once

#include "MIDI/MidiTrackEvent.h"

#include <array>
#include <vector>

namespace qv {

class CMidiTrack;

class CMidiMetaEvent : public CMidiTrackEvent {
public:
    CMidiMetaEvent(int nId, int nType);

    int GetType() const override { return m_nType; }
    int GetMessageCount() const override { return 0; }
    DWORD GetMessage(int) const override { return 0; }
    // FF, the type, the length of GetData as a variable-length quantity and
    // the data.
    bool Write(CMidiWriteBuffer* pBuffer, int nMode) const override;
    // Takes nLength bytes as the data; false for a negative length or when
    // fewer bytes remain (the data is then unchanged).
    bool ReadData(int nLength, CMidiReadBytes bytes) override;
    CString GetParamName(int nKind) const override;
    CString GetParamText(int nKind, int nMode) const override;

    // The data bytes written after the length.
    virtual std::vector<BYTE> GetData() const { return m_data; }
    // Decodes the bytes as a file's data would be read; bytes too short for
    // the kind leave its values as they were.
    void SetData(const std::vector<BYTE>& data);

    // The translated name of a meta type ("# Tempo"; "# Undefined" for a
    // type without a kind of its own).
    static CString GetTypeName(int nType);

protected:
    // Whether its values are edited here: an event of a MIDI file, or one a
    // meta mark of a score stands behind (the mark takes the edit).
    bool IsDataEditable() const;
    // The data as one step of the label: a score's mark takes them (the
    // event follows when the step ends), any other event through an undo
    // atom; nothing when they stay. False without a transaction.
    bool ChangeDataStep(CTransaction* pTransaction, int nLabel, const std::vector<BYTE>& data);

    // The raw bytes of a kind that keeps them as they came.
    std::vector<BYTE> m_data;

private:
    int m_nType;
};

// Any meta type kept as its bytes: sequencer-specific data and the types
// without a kind of their own.
class CMidiMetaData : public CMidiMetaEvent {
public:
    using CMidiMetaEvent::CMidiMetaEvent;

    CMidiTrackEvent* Clone() const override;
    CMidiTrackEvent* InsertCopy(CTransaction* pTransaction, CMidiMeasure* pMeasure, int nOffset) override;
    // Kind 5: the data as hexadecimal pairs ("%02X " a byte), edited as one
    // step "Change midi event".
    CString GetParamText(int nKind, int nMode) const override;
    CMidiParam* CreateParam(int nKind) override;
    bool SetParam(CTransaction* pTransaction, CMidiParam* pParam) override;
};

// The end of a track (type 0x2F), kept last at its tick. The track that owns
// it is told when a measure destroys it.
class CMidiMetaEOT : public CMidiMetaEvent {
public:
    explicit CMidiMetaEOT(int nId, CMidiTrack* pOwner = nullptr) : CMidiMetaEvent(nId, 0x2F), m_pOwner(pOwner) {}
    ~CMidiMetaEOT() override;

    CMidiTrackEvent* Clone() const override;
    std::vector<BYTE> GetData() const override { return {}; }
    bool ReadData(int, CMidiReadBytes) override { return true; }

private:
    CMidiTrack* m_pOwner;
};

// A number of one to four bytes, big-endian: the sequence number (type 0x00,
// two bytes), the channel and port prefixes (0x20, 0x21, one byte).
class CMidiMetaNumber : public CMidiMetaEvent {
public:
    // A byte count of 0 or less takes the type's own.
    CMidiMetaNumber(int nId, int nByteCount, int nType);

    CMidiTrackEvent* Clone() const override;
    CMidiTrackEvent* InsertCopy(CTransaction* pTransaction, CMidiMeasure* pMeasure, int nOffset) override;
    std::vector<BYTE> GetData() const override;
    // False when the length or the remaining bytes fall short of the count.
    bool ReadData(int nLength, CMidiReadBytes bytes) override;
    // Kind 5: the value in decimal, edited as one step "Change midi event"
    // (kept to the low bytes the count holds).
    CString GetParamText(int nKind, int nMode) const override;
    CMidiParam* CreateParam(int nKind) override;
    bool SetParam(CTransaction* pTransaction, CMidiParam* pParam) override;

    int GetByteCount() const { return m_nByteCount; }
    int GetValue() const { return m_nValue; }
    void SetValue(int nValue) { m_nValue = nValue; }

private:
    int m_nByteCount;
    int m_nValue = 0;
};

// The SMPTE offset (type 0x54): hours, minutes, seconds, frames and
// hundredths of a frame.
class CMidiMetaSMPTE : public CMidiMetaEvent {
public:
    using Offset = std::array<BYTE, 5>;

    explicit CMidiMetaSMPTE(int nId) : CMidiMetaEvent(nId, 0x54) {}

    CMidiTrackEvent* Clone() const override;
    CMidiTrackEvent* InsertCopy(CTransaction* pTransaction, CMidiMeasure* pMeasure, int nOffset) override;
    std::vector<BYTE> GetData() const override { return {m_offset.begin(), m_offset.end()}; }
    // False when the length or the remaining bytes fall short of five.
    bool ReadData(int nLength, CMidiReadBytes bytes) override;
    // Kinds 5 to 9: hours (0-127), minutes, seconds (0-59), frames (0-29)
    // and hundredths of a frame (0-99), each edited as one step "Change
    // SMPTE offset".
    int GetParamCount() const override { return 10; }
    CString GetParamName(int nKind) const override;
    CString GetParamText(int nKind, int nMode) const override;
    CMidiParam* CreateParam(int nKind) override;
    bool SetParam(CTransaction* pTransaction, CMidiParam* pParam) override;

    const Offset& GetOffset() const { return m_offset; }
    void SetOffset(const Offset& offset) { m_offset = offset; }

private:
    Offset m_offset{};
};

} // namespace qv
