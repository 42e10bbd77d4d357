// System-exclusive events: a 0xF0 message with its data bytes, and the
// escape form 0xF7 that carries any other system message (its status kept
// as the event's type). Neither is played; both are written to files and
// read back with their data.
#pragma once

#include "MIDI/MidiTrackEvent.h"

#include <vector>

namespace qv {

class CMidiSysExEvent : public CMidiTrackEvent {
public:
    explicit CMidiSysExEvent(int nId);

    CMidiTrackEvent* Clone() const override;
    int GetType() const override { return m_nType; }
    DWORD GetStatus(int) const override { return DWORD(m_nType); }
    int GetMessageCount() const override { return 0; }
    DWORD GetMessage(int) const override { return 0; }
    // F0, the length as a variable-length quantity, the data.
    bool Write(CMidiWriteBuffer* pBuffer, int nMode) const override;
    // The nLength bytes as the data; false for a negative length or when
    // fewer remain (nothing is taken then).
    bool ReadData(int nLength, CMidiReadBytes bytes) override;
    // Kind 0 the type's name, kind 5 the data as hexadecimal pairs.
    CString GetParamText(int nKind, int nMode) const override;
    CString GetParamName(int nKind) const override;
    // Kind 5: the data (without an escaped message's type) as hexadecimal.
    CMidiParam* CreateParam(int nKind) override;
    // Kind 5 takes a hexadecimal parameter only: one step "Change midi
    // event" that changes the data; other kinds as any event.
    bool SetParam(CTransaction* pTransaction, CMidiParam* pParam) override;
    // The undoable data change (nothing for equal bytes); an escaped
    // message keeps its type.
    void ChangeData(CTransaction* pTransaction, const std::vector<BYTE>& data);
    // One step "Delete midi event"; with undo history the data are recorded
    // first, so that undoing the deletion brings them back.
    void Delete(CTransaction* pTransaction) override;
    // One step "Insert midi event": an event of the same kind, type and
    // data at the offset of a measure that no score measure stands for
    // (null for one that does, or when the event cannot be made).
    CMidiTrackEvent* InsertCopy(CTransaction* pTransaction, CMidiMeasure* pMeasure, int nOffset) override;

    // The data (the escape form: without its type byte).
    const std::vector<BYTE>& GetBytes() const { return m_data; }
    void SetBytes(const std::vector<BYTE>& data) { m_data = data; }
    // What a file or the event editor exchanges (the escape form: the type
    // byte first).
    virtual std::vector<BYTE> GetData() const { return m_data; }
    virtual void SetData(const std::vector<BYTE>& data) { m_data = data; }

    // "Song Position" for 0xF2, "Simple" for a type without a name.
    static CString GetTypeName(int nType);

protected:
    CMidiSysExEvent(int nId, int nStatus, int nType);

    int m_nType;
    std::vector<BYTE> m_data;
};

class CMidiSysCommon : public CMidiSysExEvent {
public:
    CMidiSysCommon(int nId, int nType);

    CMidiTrackEvent* Clone() const override;
    // F7, the length of type and data, the type, the data.
    bool Write(CMidiWriteBuffer* pBuffer, int nMode) const override;
    // As the base; the first byte becomes the type.
    bool ReadData(int nLength, CMidiReadBytes bytes) override;
    std::vector<BYTE> GetData() const override;
    void SetData(const std::vector<BYTE>& data) override;
};

} // namespace qv
