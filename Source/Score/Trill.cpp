/*
 * Works out the notes a trill plays and keeps the trill's stored values, from file record to
 * undoable edit. CTrillChunkData holds the speed word and accidental for the whole line, while its
 * CTrillChunk pieces forward to it. Only the low six bits of the speed word count as speed; zero
 * there is replaced when the default is fetched, refused by SetSpeedUndoable and dropped by
 * DropIfIncomplete. Edits given a transaction run as operations; without one, the setters write
 * the value directly.
 */
#include "Score/Trill.h"

#include "Base/Logging.h"
#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/ApplicationProperty.h"
#include "Score/Operations/OpTrill.h"
#include "Score/Operations/Transaction.h"
#include "Score/RozStream.h"
#include "Score/Stem.h"

namespace qv {

namespace {

constexpr WORD kFirstVersionWithAccidental = 520;
constexpr WORD kLastVersionWithoutVoice = 528;
constexpr int kDefaultSpeed = 8;

int ApplicationTrillSpeed()
{
    // The test covers only the low six bits, so a setting of 64 also falls back to 8. A usable
    // setting is returned whole, upper bits included.
    const int speed = ApplicationIntProperty(PROP_TRILL_SPEED, kDefaultSpeed);
    return (speed & 0x3F) != 0 ? speed : kDefaultSpeed;
}

} // namespace

std::vector<TrillNote> PlanTrill(int nSpeed, int nDuration, int nQuarter)
{
    const int speed = nSpeed & 0x3F;
    if (nDuration <= 0 || nQuarter <= 0 || speed == 0)
        return {TrillNote{0, std::max(nDuration, 0), false}};
    // n = 2 x ceil(speed x d / q / 2) in exact integer steps.
    const long long product = static_cast<long long>(speed) * nDuration;
    // Rounding up to whole pairs keeps the count even, so the trill ends on the upper note. Speed
    // 8 over 310 ticks at 480 to the quarter: product 2480, three pairs, n = 6.
    const long long n = 2 * ((product + 2LL * nQuarter - 1) / (2LL * nQuarter));
    const long long each = n > 0 ? nDuration / n : 0;
    // With more notes than ticks, each comes out as 0, and the written note is held instead.
    if (each <= 0 || each >= nDuration)
        return {TrillNote{0, nDuration, false}};
    std::vector<TrillNote> notes;
    notes.reserve(size_t(n));
    for (long long i = 0; i < n; ++i) {
        const int start = int(i * each);
        // The last note takes what the division left over: 310 ticks in 6 notes give five of 51
        // and a last one of 55.
        const int length = i + 1 == n ? nDuration - start : int(each);
        notes.push_back(TrillNote{start, length, (i % 2) == 1});
    }
    return notes;
}

// =========================================================== CTrillChunkData

CTrillChunkData::CTrillChunkData(DWORD nId)
    : CCoveringLineData(TAG_TRILL, nId, 0, kDefaultPosition)
    , m_nSpeed(WORD(ApplicationTrillSpeed()))
{
}

CTrillChunkData::~CTrillChunkData()
{
    // Done here because, once this destructor has finished, virtual calls no longer reach this
    // class's UncoverStem.
    ReleaseAllStems();
}

void CTrillChunkData::Read(CRozReader* pReader)
{
    CLongChunkData::Read(pReader);
    const WORD version = pReader->GetVersion();
    // The cast through signed char brings a voice of -1, written as byte 255, back as -1.
    m_nVoice = version > kLastVersionWithoutVoice ? static_cast<signed char>(ReadScalar<BYTE>(pReader)) : 0;
    m_nSpeed = ReadScalar<WORD>(pReader);
    m_nAccidental = version >= kFirstVersionWithAccidental ? ReadScalar<BYTE>(pReader) : BYTE(0);
    m_nPosition = version > kLastVersionWithoutVoice ? ReadScalar<DWORD>(pReader) : kDefaultPosition;
}

void CTrillChunkData::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    // Fields go out unconditionally, in the order and widths Read expects for versions above 528;
    // change both together.
    CLongChunkData::WriteBody(pWriter, bSelectionOnly);
    WriteScalar<BYTE>(pWriter, BYTE(m_nVoice));
    WriteScalar<WORD>(pWriter, m_nSpeed);
    WriteScalar<BYTE>(pWriter, m_nAccidental);
    WriteScalar<DWORD>(pWriter, m_nPosition);
}

bool CTrillChunkData::DropIfIncomplete(CTransaction*)
{
    if (GetSpeed() != 0)
        return false;
    LOG(WARNING) << "Trill " << m_nId << " dropped: its speed word 0x" << std::hex << m_nSpeed
                 << " gives no notes per quarter";
    Remove(nullptr);
    return true;
}

CLongChunk* CTrillChunkData::NewPiece(DWORD nId)
{
    return new CTrillChunk(nId, this);
}

// Opens no step of its own, so grouping is up to the caller. The accidental stays as it was, and a
// spanner of another kind changes nothing.
void CTrillChunkData::CopyPropertiesUndoable(CTransaction* pTransaction, CLongChunkData* pOther)
{
    auto* pTrill = dynamic_cast<CTrillChunkData*>(pOther);
    if (pTrill == nullptr || pTransaction == nullptr)
        return;
    pTransaction->Execute(new COpLongChunkVoice(this, pTrill->GetVoice()));
    pTransaction->Execute(new COpTrillChangeValue(this, pTrill->GetSpeed()));
}

void CTrillChunkData::SetSpeed(int nSpeed)
{
    m_nSpeed = WORD(nSpeed);
    // The MIDI group re-applies itself and the staff's track synchronises
    // once staves have MIDI peers.
    SyncMidi();
}

void CTrillChunkData::SetAccidentalUndoable(CTransaction* pTransaction, int nAccidental)
{
    if (pTransaction == nullptr) {
        SetAccidental(nAccidental);
        return;
    }
    pTransaction->Begin(IDS_UNDO_CHANGE_TRILL_ACCIDENTAL);
    pTransaction->Execute(new COpTrillChangeAccdt(this, nAccidental));
    pTransaction->End();
}

bool CTrillChunkData::SetSpeedUndoable(CTransaction* pTransaction, int nSpeed)
{
    // Checked before Begin, so a refused speed opens no step. 64 is refused; 72 passes and plays
    // as 8.
    if ((nSpeed & 0x3F) == 0)
        return false;
    if (pTransaction == nullptr) {
        SetSpeed(nSpeed);
        return true;
    }
    pTransaction->Begin(IDS_UNDO_TRILL_PROPERTIES);
    const bool bDone = pTransaction->Execute(new COpTrillChangeValue(this, nSpeed));
    pTransaction->End();
    return bDone;
}

int CTrillChunkData::AccidentalOfTool(int nTool)
{
    switch (nTool) {
    case ID_TOOL_SHARP:
        return TRILL_SHARP;
    case ID_TOOL_FLAT:
        return TRILL_FLAT;
    case ID_TOOL_NATURAL:
        return TRILL_NATURAL;
    default:
        return TRILL_NO_ACCIDENTAL;
    }
}

void CTrillChunkData::CoverStem(CStemChunk* pStem)
{
    pStem->AddTrill(this);
}

void CTrillChunkData::UncoverStem(CStemChunk* pStem)
{
    pStem->RemoveTrill(this);
}

// Needs a transaction, which is used without a null check. Accidental and voice are reset, but the
// speed operation gets the present word, upper bits included.
void CTrillChunkData::RecordValuesUndoable(CTransaction* pTransaction)
{
    pTransaction->Begin(IDS_UNDO_CHANGE_TRILL_ACCIDENTAL);
    pTransaction->Execute(new COpTrillChangeAccdt(this, TRILL_NO_ACCIDENTAL));
    pTransaction->End();
    SetVoiceUndoable(pTransaction, -1);
    pTransaction->Execute(new COpTrillChangeValue(this, m_nSpeed));
}

// =============================================================== CTrillChunk

CTrillChunk::CTrillChunk(DWORD nId, CTrillChunkData* pData)
    : CCoveringLinePiece(MakeTag("tri~"), nId, pData)
{
}

int CTrillChunk::GetVoice() const
{
    return m_pData != nullptr ? m_pData->GetVoice() : -1;
}

bool CTrillChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int nOption)
{
    const bool bAccidentalTool =
        nTool == ID_TOOL_SHARP || nTool == ID_TOOL_FLAT || nTool == ID_TOOL_NATURAL;
    // Mode 0x10 alone needs an accidental tool; with no tool it matches only if 0x10000 is set
    // too. Bit 0 of the option, or any of modes 0x100, 0x400 and 0x100000, matches whatever the
    // tool.
    return (nOption & 1) != 0 || ((nMode & 0x10) != 0 && bAccidentalTool)
           || ((nMode & 0x40) != 0 && (nTool == 0 || bAccidentalTool || nTool == ID_TOOL_TRILL))
           || (nMode & (0x100 | 0x400 | 0x100000)) != 0 || ((nMode & 0x10) != 0 && (nMode & 0x10000) != 0 && nTool == 0);
}

void CTrillChunk::SetAccidentalUndoable(CTransaction* pTransaction, int nAccidental)
{
    // The accidental belongs to the whole trill, so changing it through one piece changes it for
    // all. Without trill data the cast gives null and nothing happens.
    if (auto* pData = dynamic_cast<CTrillChunkData*>(m_pData))
        pData->SetAccidentalUndoable(pTransaction, nAccidental);
}

} // namespace qv
