/*
 * Keeps raw MIDI events as chunks of a measure: it stores them in records, edits them, moves them
 * between systems, copies them on paste and inserts new ones. All words of an event travel
 * together in one MidiChunkEvent, so an edit copies the current event, alters a word and passes
 * the result to ChangeEvent. That method either sets the event directly or executes an atom when
 * the transaction has a history. Insertions first create the chunk under a given id, then find it
 * by that id and give it its event. Time in ticks and the x position are separate values, and each
 * path that sets one has to care for the other.
 */
#include "Score/MidiChunk.h"

#include "Base/Logging.h"
#include "Ids/ToolIds.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiSystem.h"
#include "Score/ControlChunk.h"
#include "Score/Measure.h"
#include "Score/Operations/OpMeasureChunk.h"
#include "Score/Operations/OpMidiChunk.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/RozStream.h"
#include "Score/Staff.h"
#include "Score/System.h"

#include <algorithm>

namespace qv {

namespace {

// A record's u16 length covers its whole frame and body: the frame (10
// bytes), the measure chunk and MIDI words (17) and the data length (2)
// leave this much for the data bytes of one record.
constexpr int kBytesRecordOverhead = 10 + 17 + 2;
// Ties the limit written out in the header to the stream's own: 65535 - 29 leaves 65506 data
// bytes. Changing one without the other stops the build.
static_assert(MIDI_CHUNK_MAX_BYTES == ROZ_MAX_FIELD_LENGTH - kBytesRecordOverhead);

// Turns an x in the measure into ticks, the reverse of what SetTime does. Halfway to MEASURE_X_END
// in a measure of 0x2A000 ticks gives 0x15000. The 64-bit x keeps the product from overflowing.
long long Ticks(long long x, const CMeasure* pMeasure)
{
    return x * pMeasure->GetMeasureLength() / MEASURE_X_END;
}

// Creates a MIDI chunk of the tag through the insertion atom and gives it
// the event; null when the chunk cannot be made or refuses the event.
template <class Kind>
Kind* InsertMidiChunk(CTransaction* pTransaction, CMeasure* pMeasure, DWORD nId, DWORD nTag, int x, int nParameter,
                      const MidiChunkEvent& event)
{
    // The size is tested before anything is executed, so an event that is too long leaves no chunk
    // without its data behind.
    if (pTransaction == nullptr || pMeasure == nullptr || int(event.bytes.size()) > MIDI_CHUNK_MAX_BYTES)
        return nullptr;
    if (!pTransaction->Execute(new COpMeasureChunkIns(pMeasure, nTag, x, nId, nParameter)))
        return nullptr;
    // The chunk is looked up by the id given to the atom. The cast yields null when that id
    // belongs to a chunk of another class.
    auto* pChunk = dynamic_cast<Kind*>(pMeasure->FindChunkById(nId));
    if (pChunk != nullptr)
        CMidiChunk::ChangeEvent(pChunk, pTransaction, event);
    return pChunk;
}

MidiChunkEvent MakeEvent(DWORD nTag, int nTime, int nVoice)
{
    // The data words stay 0 and the bytes empty; each insertion fills in the ones its kind uses.
    MidiChunkEvent event;
    event.eventKind = nTag;
    event.time = nTime;
    event.voice = nVoice;
    return event;
}

// Takes exactly the string's length, without a terminating zero.
std::vector<BYTE> TextBytes(const CString& strText)
{
    const char* p = strText.GetString();
    return std::vector<BYTE>(p, p + strText.GetLength());
}

} // namespace

// ================================================================ CMidiChunk

CMidiChunk::CMidiChunk(DWORD nTag, DWORD nId)
    : CMeasureChunk(nTag, nId)
{
    m_event.eventKind = nTag;
}

// Must read in the order WriteBody writes. Derived kinds call this first and then read their own
// words, so a field added here shifts everything after it.
void CMidiChunk::Read(CRozReader* pReader)
{
    CMeasureChunk::Read(pReader);
    m_event.data1 = int(ReadScalar<DWORD>(pReader));
    m_event.time = ReadScalar<int>(pReader);
    // The detour through signed char turns the stored 0xFF back into -1; read as a plain byte, no
    // voice would become 255.
    m_event.voice = static_cast<signed char>(ReadScalar<BYTE>(pReader));
    if (HoldsBytes())
        pReader->ReadByteVector(&m_event.bytes);
}

void CMidiChunk::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CMeasureChunk::WriteBody(pWriter, bSelectionOnly);
    // The event kind is not written, because the constructor sets it from the tag. Data 2 is left
    // to the derived kinds that need it.
    WriteScalar<DWORD>(pWriter, DWORD(m_event.data1));
    WriteScalar<int>(pWriter, m_event.time);
    WriteScalar<BYTE>(pWriter, BYTE(m_event.voice));
    if (HoldsBytes()) {
        // SetEvent keeps the bytes within what a record can hold.
        WriteScalar<WORD>(pWriter, WORD(m_event.bytes.size()));
        pWriter->WriteBytes(m_event.bytes.data(), int(m_event.bytes.size()));
    }
}

bool CMidiChunk::HoldsBytes() const
{
    return m_nTag == TAG_META_EVENT || m_nTag == TAG_SYSEX_EVENT;
}

bool CMidiChunk::SetEvent(const MidiChunkEvent& event)
{
    if (int(event.bytes.size()) > MIDI_CHUNK_MAX_BYTES) {
        LOG(WARNING) << "MIDI event of " << event.bytes.size() << " data bytes refused: a record holds at most "
                     << MIDI_CHUNK_MAX_BYTES;
        return false;
    }
    // The kind is put back after the copy, so an event taken from a chunk of another kind cannot
    // make it differ from this chunk's tag.
    m_event = event;
    m_event.eventKind = m_nTag;
    // The peer in the MIDI model updates itself once staves have one.
    return true;
}

bool CMidiChunk::ChangeEvent(CMidiChunk* pChunk, CTransaction* pTransaction, const MidiChunkEvent& event)
{
    if (pChunk == nullptr)
        return false;
    if (pTransaction == nullptr || !pTransaction->HasHistory())
        return pChunk->SetEvent(event);
    // Tested here as well as in SetEvent, so that a refused event never becomes an atom in the
    // history.
    if (int(event.bytes.size()) > MIDI_CHUNK_MAX_BYTES)
        return false;
    return pTransaction->Execute(new COpMidiChunkChg(pChunk, event));
}

// Passes the chunk its own event, so no word changes; the call is there for the record it makes.
// It has to come before the deletion, while the chunk still stands in its measure.
bool CMidiChunk::DeleteUndoable(CTransaction* pTransaction)
{
    ChangeEvent(this, pTransaction, m_event);
    return CMeasureChunk::DeleteUndoable(pTransaction);
}

void CMidiChunk::SetVoiceUndoable(CTransaction* pTransaction, int nVoice)
{
    // Setting the voice it already has adds no step to the history.
    if (m_event.voice == nVoice)
        return;
    MidiChunkEvent event = m_event;
    event.voice = nVoice;
    ChangeEvent(this, pTransaction, event);
}

CMeasure* MoveChunkToMidiSystemUndoable(CMeasureChunk* pChunk, CTransaction* pTransaction, CMidiSystem* pMidiSystem)
{
    CMeasure* pMeasure = pChunk->GetMeasure();
    if (pMeasure == nullptr)
        return nullptr;
    const auto* pMidiMeasure = dynamic_cast<const CMidiMeasure*>(pMeasure->GetMidiPartner());
    // Having nowhere to go is no failure: without a target system or a MIDI partner, or when the
    // chunk is already in the right system, the current measure is returned. Callers can thus read
    // null as a reason to stop.
    if (pMidiSystem == nullptr || pMidiMeasure == nullptr || pMidiMeasure->GetSystem() == pMidiSystem)
        return pMeasure;
    const auto* pColumn = dynamic_cast<const CSystem*>(pMidiSystem->GetScorePartner());
    const CStaff* pStaff = pMeasure->GetStaff();
    // The staff index picks the measure, so the chunk changes system but stays on its staff.
    CMeasure* pTarget = pColumn != nullptr && pStaff != nullptr ? pColumn->GetMeasure(pStaff->GetIndex()) : nullptr;
    if (pTarget == nullptr)
        return nullptr;
    pChunk->SetMeasureUndoable(pTransaction, pTarget);
    return pTarget;
}

void CMidiChunk::SetTimeUndoable(CTransaction* pTransaction, CMidiSystem* pSystem, int nTime)
{
    // The move is evaluated first, so it takes place even when the time is already right. If it
    // fails, the time is not touched, since it would then count from the wrong measure.
    if (MoveChunkToMidiSystemUndoable(this, pTransaction, pSystem) == nullptr || m_event.time == nTime)
        return;
    MidiChunkEvent event = m_event;
    event.time = nTime;
    ChangeEvent(this, pTransaction, event);
}

// Sets both values directly, without a transaction. A time of a quarter of the measure's length
// puts x at a quarter of MEASURE_X_END; a measure of length 0 gives x 0 instead of a division by
// zero.
void CMidiChunk::SetTime(int nTime)
{
    m_event.time = nTime;
    const int length = m_pMeasure != nullptr ? m_pMeasure->GetMeasureLength() : 0;
    m_nX = length > 0 ? int(static_cast<long long>(nTime) * MEASURE_X_END / length) : 0;
}

bool CMidiChunk::SetBytesUndoable(CTransaction* pTransaction, const std::vector<BYTE>& bytes)
{
    // Equal bytes count as success and leave no step in the history; false means that the new
    // bytes were refused.
    if (m_event.bytes == bytes)
        return true;
    MidiChunkEvent event = m_event;
    event.bytes = bytes;
    return ChangeEvent(this, pTransaction, event);
}

void CMidiChunk::InsertCopyUndoable(CMeasure* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                                    const BYTE*, int nOffsetX)
{
    if (pTarget == nullptr || pTransaction == nullptr)
        return;
    if (m_nTag == TAG_META_EVENT && m_event.data1 == META_TRACK_NAME)
        return;
    long long n = static_cast<long long>(nOffsetX) + m_nX;
    CMeasure* pMeasure = pTarget;
    // An offset that lands at two and a half times MEASURE_X_END skips two measures and ends in
    // the middle of the third. Exactly MEASURE_X_END stays at the end of the current measure.
    while (n > MEASURE_X_END) {
        pMeasure = pMeasure->GetNextMeasureOfStaff();
        if (pMeasure == nullptr)
            return;
        n -= MEASURE_X_END;
    }
    // The id is taken only once the target measure is known, so a paste that runs off the staff
    // uses none.
    const DWORD id = pTransaction->NewObjectId();
    CMidiChunk* pCopy = InsertCopyAt(pTransaction, pMeasure, id, int(Ticks(n, pMeasure)));
    if (pCopy == nullptr)
        return;
    // The insertions put the chunk at the measure start (the program change
    // at the x of its time): the copy stands where the offset took it.
    if (pCopy->GetPosition() != int(n))
        pCopy->SetPositionUndoable(pTransaction, int(n));
    // Filed under the id of the original, so that later paste steps can find the copy that stands
    // for it.
    if (pMap != nullptr)
        pMap->Associate(m_nId, pCopy);
}

// ============================================================== CMetaEvChunk

CMetaEvChunk::CMetaEvChunk(DWORD nId, int nMetaType)
    : CMidiChunk(TAG_META_EVENT, nId)
{
    m_event.data1 = nMetaType;
}

CString CMetaEvChunk::GetText() const
{
    // The data bytes need no terminating zero, as the temporary string supplies one. The text ends
    // at the first zero byte if the data contains one.
    return CString(std::string(m_event.bytes.begin(), m_event.bytes.end()).c_str());
}

void CMetaEvChunk::SetText(const CString& strText)
{
    std::vector<BYTE> bytes = TextBytes(strText);
    // A text that is too long leaves the old bytes in place.
    if (int(bytes.size()) <= MIDI_CHUNK_MAX_BYTES)
        m_event.bytes = std::move(bytes);
}

void CMetaEvChunk::SetTextUndoable(CTransaction* pTransaction, const CString& strText)
{
    SetBytesUndoable(pTransaction, TextBytes(strText));
}

CMidiChunk* CMetaEvChunk::InsertCopyAt(CTransaction* pTransaction, CMeasure* pTarget, DWORD nId, int nTime)
{
    // The voice is not passed on, because InsertMetaEvent gives every meta event the voice -1.
    return pTransaction->InsertMetaEvent(pTarget, nId, m_event.data1, nTime, m_event.bytes);
}

// ============================================================= CSysExEvChunk

CSysExEvChunk::CSysExEvChunk(DWORD nId, int nStatus)
    : CMidiChunk(TAG_SYSEX_EVENT, nId)
{
    m_event.data1 = nStatus;
}

CMidiChunk* CSysExEvChunk::InsertCopyAt(CTransaction* pTransaction, CMeasure* pTarget, DWORD nId, int nTime)
{
    return pTransaction->InsertSysEx(pTarget, nId, m_event.data1, nTime, m_event.bytes);
}

// =========================================================== CPitchBendChunk

CPitchBendChunk::CPitchBendChunk(DWORD nId)
    : CMidiChunk(TAG_PITCH_BEND, nId)
{
}

// The bend value follows the common body directly, since this kind has no data bytes in between.
void CPitchBendChunk::Read(CRozReader* pReader)
{
    CMidiChunk::Read(pReader);
    m_event.data2 = ReadScalar<int>(pReader);
}

void CPitchBendChunk::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CMidiChunk::WriteBody(pWriter, bSelectionOnly);
    WriteScalar<int>(pWriter, m_event.data2);
}

CMidiChunk* CPitchBendChunk::InsertCopyAt(CTransaction* pTransaction, CMeasure* pTarget, DWORD nId, int nTime)
{
    return pTransaction->InsertPitchBend(pTarget, nId, nTime, m_event.voice, m_event.data2);
}

// ======================================================= CProgramChangeChunk

CProgramChangeChunk::CProgramChangeChunk(DWORD nId)
    : CMidiChunk(TAG_PROGRAM_CHANGE, nId)
{
}

void CProgramChangeChunk::Read(CRozReader* pReader)
{
    CMidiChunk::Read(pReader);
    m_event.data2 = ReadScalar<BYTE>(pReader);
}

void CProgramChangeChunk::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CMidiChunk::WriteBody(pWriter, bSelectionOnly);
    // Only the low byte of data 2 is stored, the same part that GetProgram returns.
    WriteScalar<BYTE>(pWriter, BYTE(m_event.data2));
}

void CProgramChangeChunk::Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices,
                                int)
{
    if (m_pMeasure == nullptr)
        return;
    // The product is formed in 64 bits, as the width times x could exceed an int.
    const int x = nOriginX + int(m_pMeasure->GetLeft() + static_cast<long long>(m_pMeasure->GetWidth()) * m_nX / 32768);
    // Every voice other than 2 and 3 takes the second height, and that includes -1 for no voice.
    const int y = m_event.voice == 2 || m_event.voice == 3 ? 0x087FFD00 : 0x08800D00;
    // A negative index means that the pool gave no entry. The sign is then left out, and no index
    // is listed for it.
    const int index = TakeGraphicEntry(pPool);
    if (index < 0)
        return;
    (*pPool)[index].Set(this, x - nStaffSpace / 2, y - 512, x + nStaffSpace / 2, y, x);
    pIndices->push_back(index);
}

void CProgramChangeChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    if (pContext == nullptr || pEntry == nullptr)
        return;
    const UINT flags = UINT(nFlags) | (IsPendingSelected() || IsSelected() ? DRAW_SELECTED : 0);
    // Each pushed colour needs the matching pop below, or later drawing would go on in this
    // voice's colour.
    pContext->PushStateColor(flags, m_event.voice, 0);
    pContext->DrawProgramChange(pEntry->anchor, pEntry->top);
    pContext->PopColor(1);
}

bool CProgramChangeChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int)
{
    // Mode bit 0x40 matches only with no tool or with the program change tool; bits 0x100 and
    // 0x100000 match whatever the tool is.
    return ((nMode & 0x40) != 0 && (nTool == 0 || nTool == ID_TOOL_PROGRAM_CHANGE)) || (nMode & 0x100) != 0
           || (nMode & 0x100000) != 0;
}

void CProgramChangeChunk::SetProgramUndoable(CTransaction* pTransaction, int nProgram)
{
    // Compares low bytes only, so asking for 0x105 when the program is 5 changes nothing.
    if (GetProgram() == (nProgram & 0xFF))
        return;
    MidiChunkEvent event = m_event;
    // Replaces the low byte and keeps the rest: program 0x12 set over 0x0305 gives 0x0312.
    event.data2 = (event.data2 & ~0xFF) | (nProgram & 0xFF);
    ChangeEvent(this, pTransaction, event);
}

CMidiChunk* CProgramChangeChunk::InsertCopyAt(CTransaction* pTransaction, CMeasure* pTarget, DWORD nId, int nTime)
{
    return pTransaction->InsertProgramChange(pTarget, nId, nTime, m_event.voice, GetProgram());
}

// ============================================================= insertions

CMetaEvChunk* CTransaction::InsertMetaEvent(CMeasure* pMeasure, DWORD nId, int nMetaType, int nTime,
                                            const std::vector<BYTE>& bytes)
{
    MidiChunkEvent event = MakeEvent(TAG_META_EVENT, nTime, -1);
    event.data1 = nMetaType;
    event.bytes = bytes;
    // The meta type goes in twice, as the creation parameter of the chunk and as data 1 of the
    // event set afterwards; the two must agree.
    if (HasHistory())
        return InsertMidiChunk<CMetaEvChunk>(this, pMeasure, nId, TAG_META_EVENT, 0, nMetaType, event);
    // Without a history the chunk is made at once (the MIDI model builds
    // track names this way while it reads a file).
    if (pMeasure == nullptr || int(bytes.size()) > MIDI_CHUNK_MAX_BYTES
        || !COpMeasureChunkIns::CreateChunk(TAG_META_EVENT, nId, pMeasure, 0, nMetaType))
        return nullptr;
    // SetEvent cannot refuse the event here, because its size was tested before the chunk was
    // created.
    auto* pChunk = dynamic_cast<CMetaEvChunk*>(pMeasure->FindChunkById(nId));
    if (pChunk != nullptr)
        pChunk->SetEvent(event);
    return pChunk;
}

CMetaEvChunk* CTransaction::InsertMetaText(CMeasure* pMeasure, DWORD nId, int nMetaType, int nTime,
                                           const CString& strText)
{
    return InsertMetaEvent(pMeasure, nId, nMetaType, nTime, TextBytes(strText));
}

CSysExEvChunk* CTransaction::InsertSysEx(CMeasure* pMeasure, DWORD nId, int nData1, int nTime,
                                         const std::vector<BYTE>& bytes)
{
    // System-exclusive events belong to no voice, hence -1. The status is both the creation
    // parameter and data 1.
    MidiChunkEvent event = MakeEvent(TAG_SYSEX_EVENT, nTime, -1);
    event.data1 = nData1;
    event.bytes = bytes;
    return InsertMidiChunk<CSysExEvChunk>(this, pMeasure, nId, TAG_SYSEX_EVENT, 0, nData1, event);
}

CPitchBendChunk* CTransaction::InsertPitchBend(CMeasure* pMeasure, DWORD nId, int nTime, int nVoice, int nValue)
{
    // The chunk is created at x 0 and only its event holds the time, so a caller that cares about
    // the position sets it afterwards, as InsertCopyUndoable does.
    MidiChunkEvent event = MakeEvent(TAG_PITCH_BEND, nTime, nVoice);
    event.data2 = nValue;
    return InsertMidiChunk<CPitchBendChunk>(this, pMeasure, nId, TAG_PITCH_BEND, 0, 0, event);
}

CProgramChangeChunk* CTransaction::InsertProgramChange(CMeasure* pMeasure, DWORD nId, int nTime, int nVoice,
                                                       int nProgram)
{
    MidiChunkEvent event = MakeEvent(TAG_PROGRAM_CHANGE, nTime, nVoice);
    event.data2 = nProgram & 0xFF;
    // This kind is drawn, so it gets the x of its time at once. The measure is tested here because
    // TimeToX is called before InsertMidiChunk makes its own null test.
    const int x = pMeasure != nullptr ? pMeasure->TimeToX(nTime) : 0;
    return InsertMidiChunk<CProgramChangeChunk>(this, pMeasure, nId, TAG_PROGRAM_CHANGE, x, 0, event);
}

CChanPressureChunk* CTransaction::InsertChannelPressure(CMeasure* pMeasure, DWORD nId, int nTime, int nVoice,
                                                        int nPressure)
{
    // The pressure goes into data 3; data 2 stays 0, as a channel pressure has no key.
    MidiChunkEvent event = MakeEvent(TAG_CHANNEL_PRESSURE, nTime, nVoice);
    event.data3 = nPressure;
    return InsertMidiChunk<CChanPressureChunk>(this, pMeasure, nId, TAG_CHANNEL_PRESSURE, 0, 0, event);
}

CKeyPressureChunk* CTransaction::InsertKeyPressure(CMeasure* pMeasure, DWORD nId, int nTime, int nVoice, int nPressure,
                                                   int nKey)
{
    // Key in data 2 and pressure in data 3, so the pressure sits in the same word as for the
    // channel pressure.
    MidiChunkEvent event = MakeEvent(TAG_KEY_PRESSURE, nTime, nVoice);
    event.data3 = nPressure;
    event.data2 = nKey;
    return InsertMidiChunk<CKeyPressureChunk>(this, pMeasure, nId, TAG_KEY_PRESSURE, 0, 0, event);
}

CControlEvChunk* CTransaction::InsertControlEvent(CMeasure* pMeasure, DWORD nId, int nTime, int nVoice,
                                                  int nController, int nValue)
{
    // The controller number goes into data 2 and its value into data 3.
    MidiChunkEvent event = MakeEvent(TAG_CONTROL_EVENT, nTime, nVoice);
    event.data2 = nController;
    event.data3 = nValue;
    return InsertMidiChunk<CControlEvChunk>(this, pMeasure, nId, TAG_CONTROL_EVENT, 0, 0, event);
}

} // namespace qv
