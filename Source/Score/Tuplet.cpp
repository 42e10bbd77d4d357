#include "Score/Tuplet.h"

#include "Base/Logging.h"
#include "Score/DurationChunk.h"
#include "Score/RozStream.h"

#include <algorithm>

namespace qv {

namespace {

constexpr WORD kFirstVersionWithBracketPitches = 514;
constexpr WORD kFirstVersionWithVoice = 524;

} // namespace

CTupletChunkData::CTupletChunkData(DWORD nId)
    : CLongChunkData(MakeTag("tup-"), nId)
    , m_strText("3")
{
}

CTupletChunkData::~CTupletChunkData()
{
    std::vector<CDurationChunk*> members;
    members.swap(m_members);
    for (CDurationChunk* pChunk : members)
        pChunk->RemoveTuplet(this);
}

void CTupletChunkData::Read(CRozReader* pReader)
{
    CLongChunkData::Read(pReader);
    if (pReader->GetVersion() >= kFirstVersionWithVoice) {
        signed char voice = -1;
        pReader->ReadRaw(&voice, 1);
        m_nVoice = voice;
    }
    WORD normal = 0;
    WORD actual = 0;
    pReader->ReadRaw(&normal, 2);
    pReader->ReadRaw(&actual, 2);
    m_nNormalNotes = normal;
    m_nActualNotes = actual;
    pReader->ReadCString(&m_strText, STREAM_ENCODING_UTF8);
    if (pReader->GetVersion() >= kFirstVersionWithBracketPitches) {
        pReader->ReadRaw(&m_nStartBracketPitch, 4);
        pReader->ReadRaw(&m_nEndBracketPitch, 4);
    }
}

void CTupletChunkData::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CLongChunkData::WriteBody(pWriter, bSelectionOnly);
    const signed char voice = static_cast<signed char>(m_nVoice);
    const WORD normal = WORD(m_nNormalNotes);
    const WORD actual = WORD(m_nActualNotes);
    pWriter->WriteRaw(&voice, 1);
    pWriter->WriteRaw(&normal, 2);
    pWriter->WriteRaw(&actual, 2);
    pWriter->WriteCString(m_strText, STREAM_ENCODING_UTF8);
    pWriter->WriteRaw(&m_nStartBracketPitch, 4);
    pWriter->WriteRaw(&m_nEndBracketPitch, 4);
}

bool CTupletChunkData::DropIfIncomplete(CTransaction*)
{
    if (HasValidRatio())
        return false;
    LOG(WARNING) << "Tuplet " << m_nId << " with " << m_nActualNotes << " in the time of " << m_nNormalNotes
                 << " dropped as damaged";
    delete this;
    return true;
}

bool CTupletChunkData::SetRatio(int nActual, int nNormal, const CString& strText)
{
    if (nActual < 1 || nNormal < 1)
        return false;
    m_nActualNotes = nActual;
    m_nNormalNotes = nNormal;
    m_strText = strText;
    return true;
}

void CTupletChunkData::AddChunk(CDurationChunk* pChunk)
{
    m_members.push_back(pChunk);
}

void CTupletChunkData::RemoveChunk(CDurationChunk* pChunk)
{
    std::erase(m_members, pChunk);
}

} // namespace qv
