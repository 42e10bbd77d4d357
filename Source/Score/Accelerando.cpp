/*
 * Keeps a gradual tempo change as a kind, a begin value, an end value and a text, and shows it in
 * pieces. CAccelerandoChunkData holds the values: it takes defaults from the application
 * properties, reads and writes them, and changes them through operations on a transaction.
 * CAccelerandoChunk is the piece NewPiece makes; it asks the data for the kind when it has to name
 * its tool.
 */
#include "Score/Accelerando.h"

#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/ApplicationProperty.h"
#include "Score/Operations/OpTempo.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/RozStream.h"

namespace qv {

namespace {

constexpr WORD kAccelerandoFirstVersionWithText = 577;

} // namespace

// =================================================== CAccelerandoChunkData

CAccelerandoChunkData::CAccelerandoChunkData(DWORD nId, int nSubtype)
    : CTempoChunkData(TAG_ACCELERANDO, nId)
    , m_nSubtype(nSubtype)
{
    m_nBasePitch = kDefaultBasePitch;
    struct Defaults {
        int property;
        int begin;
        int end;
    };
    // The end value's property id is the begin id plus 1, so the two must stay adjacent: a
    // ritardando reads PROP_RITARDANDO_BEGIN with 100 as default and the next id with 50. An
    // unknown subtype becomes an accelerando and, with property 0, takes 100 and 150 without
    // asking the application.
    Defaults defaults{0, 100, 150};
    if (nSubtype == ACCEL_ACCELERANDO)
        defaults = {PROP_ACCELERANDO_BEGIN, 100, 150};
    else if (nSubtype == ACCEL_DECELERANDO)
        defaults = {PROP_DECELERANDO_BEGIN, 100, 35};
    else if (nSubtype == ACCEL_RITARDANDO)
        defaults = {PROP_RITARDANDO_BEGIN, 100, 50};
    else
        m_nSubtype = ACCEL_ACCELERANDO;
    m_nBeginValue = defaults.property != 0 ? ApplicationIntProperty(defaults.property, defaults.begin) : defaults.begin;
    m_nEndValue = defaults.property != 0 ? ApplicationIntProperty(defaults.property + 1, defaults.end) : defaults.end;
}

void CAccelerandoChunkData::Read(CRozReader* pReader)
{
    CTempoChunkData::Read(pReader);
    // A stored kind is kept as it is, even one without a word of its own.
    m_nSubtype = ReadScalar<WORD>(pReader);
    m_nBeginValue = ReadScalar<WORD>(pReader);
    m_nEndValue = ReadScalar<WORD>(pReader);
    m_strText.Empty();
    // Data of version 576 or older has no text here; reading one would consume the bytes that
    // follow.
    if (pReader->GetVersion() >= kAccelerandoFirstVersionWithText)
        pReader->ReadCString(&m_strText, STREAM_ENCODING_UTF8);
}

void CAccelerandoChunkData::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CTempoChunkData::WriteBody(pWriter, bSelectionOnly);
    WriteScalar<WORD>(pWriter, WORD(m_nSubtype));
    // Stored in 16 bits, in the order Read expects; a value outside 0 to 65535 would come back
    // changed, 70000 as 4464.
    WriteScalar<WORD>(pWriter, WORD(m_nBeginValue));
    WriteScalar<WORD>(pWriter, WORD(m_nEndValue));
    pWriter->WriteCString(m_strText, STREAM_ENCODING_UTF8);
}

CLongChunk* CAccelerandoChunkData::NewPiece(DWORD nId)
{
    return new CAccelerandoChunk(nId, this);
}

CLongChunkData* CAccelerandoChunkData::CreateEndsUndoable(CStaff* pStaff, CTransaction* pTransaction,
                                                          CPasteAssociationsMap* pMap, int, int nOffsetX)
{
    return PasteWithMarkersUndoable(pStaff, pTransaction, pMap, nOffsetX, true);
}

void CAccelerandoChunkData::CopyPropertiesUndoable(CTransaction* pTransaction, CLongChunkData* pSource)
{
    auto* pOther = dynamic_cast<CAccelerandoChunkData*>(pSource);
    if (pOther == nullptr || pTransaction == nullptr)
        return;
    // The kind is not copied: a ritardando given an accelerando's values remains a ritardando.
    SetPitchesUndoable(pTransaction, pOther->GetValue());
    pTransaction->Execute(new COpAccelBeginEndValues(this, pOther->GetBeginValue(), pOther->GetEndValue()));
    SetUncommonNameUndoable(pTransaction, pOther->GetUncommonName());
}

bool CAccelerandoChunkData::SetBeginEndValuesUndoable(CTransaction* pTransaction, int nBegin, int nEnd)
{
    if (pTransaction == nullptr)
        return false;
    pTransaction->Begin(IDS_UNDO_ACCELERANDO_PROPERTIES);
    // The result is held back so that End follows Begin even when the operation reports failure.
    const bool bResult = pTransaction->Execute(new COpAccelBeginEndValues(this, nBegin, nEnd));
    pTransaction->End();
    return bResult;
}

void CAccelerandoChunkData::RecordValuesUndoable(CTransaction* pTransaction)
{
    // Passes the present values as the new ones, so the numbers stay the same while the operation
    // goes through the transaction, which must not be null.
    pTransaction->Execute(new COpAccelBeginEndValues(this, m_nBeginValue, m_nEndValue));
}

int CAccelerandoChunkData::GetDeleteLabel() const
{
    switch (m_nSubtype) {
    case ACCEL_ACCELERANDO:
        return IDS_UNDO_DELETE_ACCELERANDO;
    case ACCEL_RITARDANDO:
        return IDS_UNDO_DELETE_RITARDANDO;
    // Read keeps unknown kinds, so this branch serves them as well as the decelerando.
    default:
        return IDS_UNDO_DELETE_DECELERANDO;
    }
}

// ======================================================= CAccelerandoChunk

CAccelerandoChunk::CAccelerandoChunk(DWORD nId, CAccelerandoChunkData* pData)
    : CLongChunk(MakeTag("acc~"), nId, pData)
{
}

// Bit 0 of nOption accepts the piece whatever the mode. Mode 0x40 also needs no tool or one of the
// three tempo tools, 0x100 or 0x100000 is enough alone, and 0x10010 needs both bits and no tool,
// so 0x10 by itself fails.
bool CAccelerandoChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int nOption)
{
    return (nOption & 1) != 0
           || ((nMode & 0x40) != 0
               && (nTool == 0 || nTool == ID_TOOL_RITARDANDO || nTool == ID_TOOL_ACCELERANDO
                   || nTool == ID_TOOL_DECELERANDO))
           || (nMode & (0x100 | 0x100000)) != 0 || ((nMode & 0x10010) == 0x10010 && nTool == 0);
}

int CAccelerandoChunk::GetToolId(CDrawnItem*)
{
    const CAccelerandoChunkData* pData = GetKindData();
    const int subtype = pData != nullptr ? pData->GetSubtype() : ACCEL_ACCELERANDO;
    return subtype == ACCEL_DECELERANDO ? ID_TOOL_DECELERANDO
           : subtype == ACCEL_RITARDANDO ? ID_TOOL_RITARDANDO
                                         : ID_TOOL_ACCELERANDO;
}

void CAccelerandoChunk::Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices, int)
{
    PlaceWordLine(pPool, nOriginX, nStaffSpace, pIndices);
}

} // namespace qv
