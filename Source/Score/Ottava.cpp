/*
 * Holds the data of an ottava line, its record format and the rules for picking its pieces. The
 * data object carries direction, octave count, voice and position; the pieces drawn for it keep
 * none of these and ask the data instead. Stems are told when the line starts or stops covering
 * them.
 */
#include "Score/Ottava.h"

#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/RozStream.h"
#include "Score/Stem.h"

namespace qv {

namespace {

constexpr int kOctaveFlags = OTTAVA_TWO_OCTAVES | OTTAVA_THREE_OCTAVES;

} // namespace

// The kind is split up: the octave flags become m_nOctaves and the remaining bits m_nKind. With
// both flags set three octaves win, with neither it is one.
CAll8ChunkData::CAll8ChunkData(DWORD nId, int nKind)
    : CCoveringLineData(TAG_OTTAVA, nId, -1, (nKind & ~kOctaveFlags) == OTTAVA_BASSA ? kBelowPosition : kAbovePosition)
    , m_nKind(WORD(nKind & ~kOctaveFlags))
    , m_nOctaves((nKind & OTTAVA_THREE_OCTAVES) != 0 ? 3 : (nKind & OTTAVA_TWO_OCTAVES) != 0 ? 2 : 1)
{
}

CAll8ChunkData::~CAll8ChunkData()
{
    // Done here because the object is still a complete CAll8ChunkData; from a base destructor,
    // virtual calls would no longer reach this class's overrides.
    ReleaseAllStems();
}

void CAll8ChunkData::Read(CRozReader* pReader)
{
    CLongChunkData::Read(pReader);
    m_nKind = ReadScalar<WORD>(pReader);
    // Through signed char a stored 0xFF comes back as voice -1 instead of 255.
    m_nVoice = static_cast<signed char>(ReadScalar<BYTE>(pReader));
    m_nPosition = ReadScalar<DWORD>(pReader);
    // The trailing field of a line of two or three octaves; any other value
    // (a damaged file) is a line of one.
    const BYTE octaves = pReader->InRecord() ? ReadScalar<BYTE>(pReader) : 1;
    m_nOctaves = octaves == 2 || octaves == 3 ? octaves : 1;
}

void CAll8ChunkData::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CLongChunkData::WriteBody(pWriter, bSelectionOnly);
    WriteScalar<WORD>(pWriter, WORD(m_nKind));
    WriteScalar<BYTE>(pWriter, BYTE(m_nVoice));
    WriteScalar<DWORD>(pWriter, m_nPosition);
    // One octave is written as no field at all, and Read takes the end of the record for 1. The
    // field must stay last for that to work.
    if (m_nOctaves > 1)
        WriteScalar<BYTE>(pWriter, BYTE(m_nOctaves));
}

CLongChunk* CAll8ChunkData::NewPiece(DWORD nId)
{
    return new CAll8Chunk(nId, this);
}

void CAll8ChunkData::CopyPropertiesUndoable(CTransaction* pTransaction, CLongChunkData* pOther)
{
    if (pOther != nullptr)
        SetVoiceUndoable(pTransaction, pOther->GetVoice());
}

void CAll8ChunkData::CoverStem(CStemChunk* pStem)
{
    pStem->AddOttava(this);
}

void CAll8ChunkData::UncoverStem(CStemChunk* pStem)
{
    pStem->RemoveOttava(this);
}

void CAll8ChunkData::RecordValuesUndoable(CTransaction* pTransaction)
{
    SetVoiceUndoable(pTransaction, -1);
}

int CAll8ChunkData::GetDeleteLabel() const
{
    return IsAlta() ? IDS_UNDO_DELETE_OTTAVA_ALTA : IDS_UNDO_DELETE_OTTAVA_BASSA;
}

// ================================================================ CAll8Chunk

CAll8Chunk::CAll8Chunk(DWORD nId, CAll8ChunkData* pData)
    : CCoveringLinePiece(MakeTag("al8~"), nId, pData)
{
}

int CAll8Chunk::GetVoice() const
{
    return m_pData != nullptr ? m_pData->GetVoice() : -1;
}

bool CAll8Chunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int nOption)
{
    // Option bit 0 alone is enough. Under mode 0x40 either ottava tool picks lines of both
    // directions, since the piece's own direction is not compared; mode 0x10 counts only together
    // with 0x10000 and no tool.
    return (nOption & 1) != 0
           || ((nMode & 0x40) != 0 && (nTool == 0 || nTool == ID_TOOL_OTTAVA_ALTA || nTool == ID_TOOL_OTTAVA_BASSA))
           || (nMode & (0x100 | 0x400 | 0x100000)) != 0 || ((nMode & 0x10) != 0 && (nMode & 0x10000) != 0 && nTool == 0);
}

int CAll8Chunk::GetToolId(CDrawnItem*)
{
    const auto* pData = dynamic_cast<const CAll8ChunkData*>(m_pData);
    // A piece without ottava data answers with the bassa tool.
    return pData != nullptr && pData->IsAlta() ? ID_TOOL_OTTAVA_ALTA : ID_TOOL_OTTAVA_BASSA;
}

} // namespace qv
