#include "Score/LongChunk.h"

#include "Score/Chunk.h"
#include "Score/RozStream.h"
#include "Score/Staff.h"

namespace qv {

CLongChunkData::CLongChunkData(DWORD nTag, DWORD nId)
    : CScoreObject(nTag, nId)
{
}

void CLongChunkData::PrepareLinkIds()
{
    m_linkIds.resize(3);
    m_linkIds[0].resize(1, 0);
    m_linkIds[1].resize(2, 0);
}

void CLongChunkData::Read(CRozReader* pReader)
{
    PrepareLinkIds();
    pReader->ReadRaw(&m_linkIds[0][0], 4);
    pReader->ReadRaw(&m_linkIds[1][0], 4);
    pReader->ReadRaw(&m_linkIds[1][1], 4);
    BYTE hidden = 0;
    pReader->ReadRaw(&hidden, 1);
    m_bHidden = hidden != 0;
}

void CLongChunkData::Link(CScoreObject*)
{
    // The staff binds its spanner data (CStaff::Link), so that a data
    // points to a staff exactly when that staff holds it.
}

int CLongChunkData::GetCreationParameter() const
{
    return 0;
}

void CLongChunkData::Write(CRozWriter* pWriter)
{
    pWriter->BeginRecord(m_nTag, m_nId);
    WriteBody(pWriter, false);
    pWriter->EndRecord();
}

void CLongChunkData::WriteBody(CRozWriter* pWriter, bool)
{
    const DWORD staffId = m_pStaff != nullptr ? m_pStaff->GetId() : 0;
    const DWORD startId = m_pStart != nullptr ? m_pStart->GetId() : 0;
    const DWORD endId = m_pEnd != nullptr ? m_pEnd->GetId() : 0;
    const BYTE hidden = m_bHidden ? 1 : 0;
    pWriter->WriteRaw(&staffId, 4);
    pWriter->WriteRaw(&startId, 4);
    pWriter->WriteRaw(&endId, 4);
    pWriter->WriteRaw(&hidden, 1);
}

} // namespace qv
