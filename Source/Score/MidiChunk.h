// MIDI event chunks: raw MIDI events that stand in a measure without a
// notation of their own (meta events, system-exclusive messages, pitch
// bends, program changes; the controller and pressure kinds are in
// ControlChunk.h). Each holds the words of its event; its peer in the MIDI
// model is made from them, so that playback and export carry the event.
// Only the program change is placed in the score.
#pragma once

#include "Score/MeasureChunk.h"

#include <vector>

namespace qv {

class CMidiSystem;

inline constexpr DWORD TAG_META_EVENT = MakeTag("meta");
inline constexpr DWORD TAG_SYSEX_EVENT = MakeTag("sysx");
inline constexpr DWORD TAG_PITCH_BEND = MakeTag("bend");
inline constexpr DWORD TAG_PROGRAM_CHANGE = MakeTag("pchg");
inline constexpr DWORD TAG_CHANNEL_PRESSURE = MakeTag("chpr");
inline constexpr DWORD TAG_KEY_PRESSURE = MakeTag("kepr");
inline constexpr DWORD TAG_CONTROL_EVENT = MakeTag("ctrl");
// The meta type of a track name.
inline constexpr int META_TRACK_NAME = 3;
// The most data bytes a meta or system-exclusive chunk can hold: its
// record's u16 length counts the whole record, 29 bytes of which are the
// frame, the event words and the data length.
inline constexpr int MIDI_CHUNK_MAX_BYTES = 0xFFFF - 29;

// The words of a MIDI event chunk, exchanged whole.
struct MidiChunkEvent {
    DWORD eventKind = 0; // the chunk's tag
    int time = 0;        // ticks from the measure start (whole note 0x2A000)
    int voice = -1;      // 0..3, -1 none
    int data1 = 0;       // meta type, system-exclusive status
    int data2 = 0;       // key, controller, bend value, program
    int data3 = 0;       // pressure, controller value
    std::vector<BYTE> bytes;

    bool operator==(const MidiChunkEvent& other) const = default;
};

// The first half of a move the MIDI model asks for: a chunk whose measure
// plays in another MIDI system goes to its staff's measure of the score
// system paired with the given one. The measure the chunk stands in then;
// null, the chunk left where it is, when there is no such measure.
CMeasure* MoveChunkToMidiSystemUndoable(CMeasureChunk* pChunk, CTransaction* pTransaction, CMidiSystem* pMidiSystem);

class CMidiChunk : public CMeasureChunk {
public:
    CMidiChunk(DWORD nTag, DWORD nId);

    // Data 1 (the creation parameter of meta and system-exclusive chunks).
    int GetMidiEventKind() const override { return m_event.data1; }
    // The measure chunk body, data 1, time, voice byte (0xFF is -1); meta
    // and system-exclusive chunks then their data bytes (u16 count).
    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    // The event is recorded first, so that undo restores every word.
    bool DeleteUndoable(CTransaction* pTransaction) override;
    void SetVoiceUndoable(CTransaction* pTransaction, int nVoice) override;
    int GetVoice() const override { return m_event.voice; }
    // Neither placed nor drawn (the program change is).
    void Draw(CDrawContext*, ChunkGraphicEntry*, int, int) override {}
    int GetToolId(CDrawnItem*) override { return 0; }
    void Place(CGraphicEntryPool*, int, int, std::vector<int>*, int) override {}
    // Pasting: the copy goes where the offset x lands, carried on into the
    // following measures of the staff (nothing when the staff ends first),
    // at the time of that x; a track name is not copied.
    void InsertCopyUndoable(CMeasure* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                            const BYTE* pOptions, int nOffsetX) override;

    MidiChunkEvent GetEvent() const { return m_event; }
    // Copies every word; false, with nothing changed, for more data bytes
    // than a record can hold.
    virtual bool SetEvent(const MidiChunkEvent& event);
    // The word a new chunk of the kind is created with (COpMeasureChunkIns).
    virtual void SetCreationParameter(int) {}
    // Every change goes through here: directly without a history, else
    // through the change atom. False when the event was refused.
    static bool ChangeEvent(CMidiChunk* pChunk, CTransaction* pTransaction, const MidiChunkEvent& event);

    int GetEventTime() const { return m_event.time; }
    const std::vector<BYTE>& GetBytes() const { return m_event.bytes; }
    // Moves to the measure of the given MIDI system first (when the measure
    // has a MIDI peer of another one), then sets the time.
    void SetTimeUndoable(CTransaction* pTransaction, CMidiSystem* pSystem, int nTime);
    // Time and the x in proportion to it (0 without a measure).
    void SetTime(int nTime);
    bool SetBytesUndoable(CTransaction* pTransaction, const std::vector<BYTE>& bytes);

protected:
    // The kind's insertion of a copy with its own values at the time.
    virtual CMidiChunk* InsertCopyAt(CTransaction* pTransaction, CMeasure* pTarget, DWORD nId, int nTime) = 0;
    // Meta and system-exclusive events carry data bytes.
    bool HoldsBytes() const;

    MidiChunkEvent m_event;
};

class CMetaEvChunk : public CMidiChunk {
public:
    CMetaEvChunk(DWORD nId, int nMetaType);

    void SetCreationParameter(int nType) override { m_event.data1 = nType; }

    // The text of a meta text event (its data bytes as UTF-8).
    CString GetText() const;
    void SetText(const CString& strText);
    void SetTextUndoable(CTransaction* pTransaction, const CString& strText);

protected:
    CMidiChunk* InsertCopyAt(CTransaction* pTransaction, CMeasure* pTarget, DWORD nId, int nTime) override;
};

class CSysExEvChunk : public CMidiChunk {
public:
    CSysExEvChunk(DWORD nId, int nStatus);

    void SetCreationParameter(int nStatus) override { m_event.data1 = nStatus; }

protected:
    CMidiChunk* InsertCopyAt(CTransaction* pTransaction, CMeasure* pTarget, DWORD nId, int nTime) override;
};

class CPitchBendChunk : public CMidiChunk {
public:
    explicit CPitchBendChunk(DWORD nId);

    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    int GetValue() const { return m_event.data2; }

protected:
    CMidiChunk* InsertCopyAt(CTransaction* pTransaction, CMeasure* pTarget, DWORD nId, int nTime) override;
};

class CProgramChangeChunk : public CMidiChunk {
public:
    explicit CProgramChangeChunk(DWORD nId);

    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    // Above the staff for voices 0 and 1, below it for voices 2 and 3.
    void Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices,
               int nFlags) override;
    // The program-change sign at the place's height.
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;

    int GetProgram() const { return m_event.data2 & 0xFF; }
    void SetProgramUndoable(CTransaction* pTransaction, int nProgram);

protected:
    CMidiChunk* InsertCopyAt(CTransaction* pTransaction, CMeasure* pTarget, DWORD nId, int nTime) override;
};

} // namespace qv
