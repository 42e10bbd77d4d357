#include "Score/Barline.h"

#include "Score/Part.h"
#include "Score/RozStream.h"
#include "Score/System.h"

namespace qv {

namespace {

enum { ROW_SYSTEMS = 0, ROW_PART = 1, ROW_JUMPS = 2 };

} // namespace

CBarlineChunk::CBarlineChunk(DWORD nId)
    : CChunk(TAG_BARLINE, nId)
{
}

CBarlineChunk::CBarlineChunk(DWORD nId, CPart* pPart, int nType)
    : CChunk(TAG_BARLINE, nId)
    , m_pPart(pPart)
    , m_nType(nType)
{
}

CBarlineChunk::~CBarlineChunk()
{
    // A system that still names the barline forgets it.
    if (m_pLeftSystem != nullptr && m_pLeftSystem->GetRightBarline() == this)
        m_pLeftSystem->ClearBarlinePointer(false);
    if (m_pRightSystem != nullptr && m_pRightSystem->GetLeftBarline() == this)
        m_pRightSystem->ClearBarlinePointer(true);
}

void CBarlineChunk::SetSystem(CSystem* pSystem, int nSide)
{
    if (pSystem == nullptr)
        return;
    const bool bLeftOfSystem = nSide == SIDE_LEFT_OF_SYSTEM;
    // The system the barline bordered on that side lets go of it, so that
    // no system keeps a barline that no longer knows it.
    CSystem* pFormer = bLeftOfSystem ? m_pRightSystem : m_pLeftSystem;
    if (pFormer != nullptr && pFormer != pSystem
        && (bLeftOfSystem ? pFormer->GetLeftBarline() : pFormer->GetRightBarline()) == this)
        pFormer->ClearBarlinePointer(bLeftOfSystem);
    pSystem->SetBarline(bLeftOfSystem, this, nullptr);
    if (bLeftOfSystem)
        m_pRightSystem = pSystem;
    else
        m_pLeftSystem = pSystem;
}

void CBarlineChunk::DetachSystem(CSystem* pSystem, CScoreObjectList* pRemoved)
{
    if (pSystem != nullptr && pSystem == m_pLeftSystem) {
        m_pLeftSystem = nullptr;
        if (pSystem->GetRightBarline() == this)
            pSystem->ClearBarlinePointer(false);
    } else if (pSystem != nullptr && pSystem == m_pRightSystem) {
        m_pRightSystem = nullptr;
        if (pSystem->GetLeftBarline() == this)
            pSystem->ClearBarlinePointer(true);
    } else if (m_pLeftSystem == nullptr && m_pRightSystem == nullptr) {
        if (pRemoved != nullptr)
            pRemoved->push_back(this);
        delete this;
        return;
    }
    if (m_pLeftSystem == nullptr && m_pRightSystem == nullptr) {
        // Bordering nothing: the barline goes with its last system.
        if (pRemoved != nullptr)
            pRemoved->push_back(this);
        delete this;
    }
}

void CBarlineChunk::ReleaseSide(bool bRightSide)
{
    CSystem*& pSide = bRightSide ? m_pRightSystem : m_pLeftSystem;
    CSystem* pSystem = pSide;
    pSide = nullptr;
    // The system on the barline's right has it as its left barline.
    if (pSystem != nullptr && (bRightSide ? pSystem->GetLeftBarline() : pSystem->GetRightBarline()) == this)
        pSystem->ClearBarlinePointer(bRightSide);
}

int CBarlineChunk::GetParam(int nParam) const
{
    switch (nParam) {
    case PARAM_TYPE:
        return m_nType;
    case PARAM_HIDDEN:
        return m_bHidden ? 1 : 0;
    case PARAM_LAYOUT_BREAK:
        return m_nLayoutBreak;
    case PARAM_REPEAT_COUNT:
        return m_nRepeatCount;
    default:
        return 0;
    }
}

void CBarlineChunk::SetParam(int nParam, int nValue)
{
    switch (nParam) {
    case PARAM_TYPE:
        m_nType = nValue;
        break;
    case PARAM_HIDDEN:
        m_bHidden = nValue != 0;
        break;
    case PARAM_LAYOUT_BREAK:
        m_nLayoutBreak = nValue;
        break;
    case PARAM_REPEAT_COUNT:
        m_nRepeatCount = nValue;
        break;
    default:
        break;
    }
}

void CBarlineChunk::PrepareLinkIds()
{
    m_linkIds.resize(3);
    m_linkIds[ROW_SYSTEMS].resize(2, 0);
    m_linkIds[ROW_PART].resize(1, 0);
}

void CBarlineChunk::SetLinkIds(DWORD nPartId, DWORD nLeftId, DWORD nRightId)
{
    PrepareLinkIds();
    m_linkIds[ROW_PART][0] = int(nPartId);
    if (nLeftId != 0)
        m_linkIds[ROW_SYSTEMS][0] = int(nLeftId);
    if (nRightId != 0)
        m_linkIds[ROW_SYSTEMS][1] = int(nRightId);
}

void CBarlineChunk::Read(CRozReader* pReader)
{
    CChunk::Read(pReader);
    DWORD type = 0, left = 0, right = 0, part = 0;
    pReader->ReadRaw(&type, 4);
    pReader->ReadRaw(&left, 4);
    pReader->ReadRaw(&right, 4);
    pReader->ReadRaw(&part, 4);
    m_nType = int(type);
    SetLinkIds(part, left, right);
    pReader->ReadIdVector(&m_linkIds[ROW_JUMPS]);
    DWORD endings = 0;
    pReader->ReadRaw(&endings, 4);
    m_nEndingNumbers = int(endings);
    BYTE value = 0;
    pReader->ReadRaw(&value, 1);
    m_bEndingStops = value != 0 ? 1 : 0;
    if (pReader->GetVersion() >= kFirstRepeatCountVersion) {
        pReader->ReadRaw(&value, 1);
        m_nRepeatCount = value;
    }
    pReader->ReadRaw(&value, 1);
    m_nLayoutBreak = value;
    pReader->ReadRaw(&value, 1);
    m_bHidden = value != 0;
}

void CBarlineChunk::Link(CScoreObject* pObject)
{
    if (m_linkIds.size() < 3)
        return;
    const DWORD id = pObject->GetId();
    // The side pointers are set by the systems that name the barline
    // (CSystem::Link), so that they always agree with the systems.
    if (pObject->GetTag() == MakeTag("part") && DWORD(m_linkIds[ROW_PART][0]) == id) {
        m_pPart = dynamic_cast<CPart*>(pObject);
    }
}

void CBarlineChunk::WriteBody(CRozWriter* pWriter, bool)
{
    const DWORD type = DWORD(m_nType);
    const DWORD left = m_pLeftSystem != nullptr ? m_pLeftSystem->GetId() : 0;
    const DWORD right = m_pRightSystem != nullptr ? m_pRightSystem->GetId() : 0;
    const DWORD part = m_pPart != nullptr ? m_pPart->GetId() : 0;
    pWriter->WriteRaw(&type, 4);
    pWriter->WriteRaw(&left, 4);
    pWriter->WriteRaw(&right, 4);
    pWriter->WriteRaw(&part, 4);
    // Jump symbols attach here once their kind exists.
    const WORD jumps = 0;
    pWriter->WriteRaw(&jumps, 2);
    const DWORD endings = DWORD(m_nEndingNumbers);
    pWriter->WriteRaw(&endings, 4);
    const BYTE bytes[] = {m_bEndingStops, BYTE(m_nRepeatCount), BYTE(m_nLayoutBreak), BYTE(m_bHidden ? 1 : 0)};
    pWriter->WriteBytes(bytes, 4);
}

int CBarlineChunk::GetToolId(CDrawnItem*)
{
    switch (m_nType) {
    case TYPE_DOUBLE:
        return 16457;
    case TYPE_FINAL:
        return 16458;
    case TYPE_REPEAT_START:
    case TYPE_DOUBLE_REPEAT_START:
    case TYPE_FINAL_REPEAT_START:
        return 16459;
    case TYPE_REPEAT_END:
        return 16460;
    case TYPE_REPEAT_BOTH:
        return 16461;
    default:
        return 16456;
    }
}

void CBarlineChunk::Draw(CDrawContext*, ChunkGraphicEntry*, int, int)
{
    // Barlines are drawn by the measure layout of their staff lines.
}

} // namespace qv
