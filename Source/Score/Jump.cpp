/*
 * Carries a navigation mark through loading, placing, editing and deletion while it hangs on a
 * barline. Reading leaves the barline's id in a link row, but the tie the other methods use is the
 * owner pointer; a mark that still has none at the completeness check destroys itself, so barlines
 * must take their marks before that. Placing turns type, offset and pitch position into a box in
 * the graphic pool. Deleting, hiding and copying run as operations when the transaction has
 * history and act directly otherwise.
 */
#include "Score/Jump.h"

#include "Base/Logging.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/Barline.h"
#include "Score/Operations/OpJump.h"
#include "Score/Operations/Transaction.h"
#include "Score/RozStream.h"

#include <algorithm>

namespace qv {

namespace {

constexpr int kOwnerRow = 0;

// Tool by type 1..12; any other type reports the segno's.
constexpr int kTools[] = {ID_TOOL_DA_CAPO_AL_CODA,
                          ID_TOOL_DAL_SEGNO_AL_CODA,
                          ID_TOOL_DA_CAPO_AL_FINE,
                          ID_TOOL_DA_CAPO_AL_SEGNO,
                          ID_TOOL_FINE,
                          ID_TOOL_SEGNO,
                          ID_TOOL_DAL_SEGNO_AL_FINE,
                          ID_TOOL_CODA,
                          ID_TOOL_TO_CODA,
                          ID_TOOL_REPEAT_LAST_MEASURE,
                          ID_TOOL_DA_CAPO,
                          ID_TOOL_DAL_SEGNO};

bool IsJumpTool(int nTool)
{
    // The ids are tested as two runs and two single values, so a new id numbered inside a run
    // would count as a jump tool.
    return (nTool >= ID_TOOL_DA_CAPO_AL_CODA && nTool <= ID_TOOL_SEGNO)
        || (nTool >= ID_TOOL_DAL_SEGNO_AL_FINE && nTool <= ID_TOOL_TO_CODA) || nTool == ID_TOOL_DA_CAPO
        || nTool == ID_TOOL_DAL_SEGNO;
}

// Signs stand at the start of a staff line; types outside the table are
// treated as signs.
bool IsSign(int nType)
{
    return nType == CJumpChunk::TYPE_SEGNO || nType == CJumpChunk::TYPE_CODA || nType == CJumpChunk::TYPE_INVISIBLE
        || nType <= 0 || nType > CJumpChunk::TYPE_DS;
}

} // namespace

CJumpChunk::CJumpChunk(DWORD nId, int nType)
    : CChunk(TAG_JUMP, nId)
    , m_nType(nType)
{
}

CJumpChunk::~CJumpChunk()
{
    // Skipped once the owner pointer is null, which is how Detach avoids leaving the list twice.
    if (m_pOwnerBarline != nullptr)
        m_pOwnerBarline->RemoveJump(this);
}

void CJumpChunk::PrepareLinkIds()
{
    CChunk::PrepareLinkIds();
    m_linkIds[kOwnerRow].resize(1, 0);
}

void CJumpChunk::SetOwnerId(DWORD nBarlineId)
{
    if (m_linkIds.size() < 3)
        PrepareLinkIds();
    m_linkIds[kOwnerRow][0] = int(nBarlineId);
}

void CJumpChunk::Read(CRozReader* pReader)
{
    CChunk::Read(pReader);
    PrepareLinkIds();
    BYTE type = 0;
    BYTE hidden = 0;
    pReader->ReadRaw(&type, 1);
    // The id goes straight into the link row, so PrepareLinkIds must have given that row its one
    // element before this line.
    pReader->ReadRaw(&m_linkIds[kOwnerRow][0], 4);
    pReader->ReadRaw(&m_nXOffset, 4);
    pReader->ReadRaw(&m_nYPosition, 4);
    pReader->ReadRaw(&hidden, 1);
    m_nType = type;
    m_bHidden = hidden != 0;
}

void CJumpChunk::WriteBody(CRozWriter* pWriter, bool)
{
    const BYTE type = BYTE(m_nType);
    // Taken from the live owner, not from the link row that Read filled; a jump without an owner
    // writes 0.
    const DWORD owner = m_pOwnerBarline != nullptr ? m_pOwnerBarline->GetId() : 0;
    const BYTE hidden = m_bHidden ? 1 : 0;
    pWriter->WriteRaw(&type, 1);
    pWriter->WriteRaw(&owner, 4);
    pWriter->WriteRaw(&m_nXOffset, 4);
    pWriter->WriteRaw(&m_nYPosition, 4);
    pWriter->WriteRaw(&hidden, 1);
}

void CJumpChunk::Link(CScoreObject*)
{
}

bool CJumpChunk::DropIfIncomplete(CTransaction*)
{
    if (m_pOwnerBarline != nullptr)
        return false;
    LOG(WARNING) << "Jump symbol " << m_nId << " that no barline holds dropped";
    delete this;
    return true;
}

void CJumpChunk::AttachToBarline(CBarlineChunk* pBarline)
{
    if (pBarline == m_pOwnerBarline)
        return;
    if (m_pOwnerBarline != nullptr)
        m_pOwnerBarline->RemoveJump(this);
    // Set only after the former barline has let go, so that its bookkeeping cannot clear the new
    // owner.
    m_pOwnerBarline = pBarline;
    if (pBarline != nullptr)
        pBarline->AttachJump(this);
}

void CJumpChunk::Detach(bool bDestroy)
{
    if (m_pOwnerBarline != nullptr)
        m_pOwnerBarline->RemoveJump(this);
    // Cleared before the delete, so the destructor finds no owner to leave.
    m_pOwnerBarline = nullptr;
    if (bDestroy)
        delete this;
}

void CJumpChunk::SetPlace(int nYPosition, int nXOffset)
{
    m_nYPosition = nYPosition;
    m_nXOffset = nXOffset;
}

void CJumpChunk::AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry)
{
    const int index = TakeHandle(pPool);
    if (index < 0)
        return;
    CDrawnItem& item = (*pPool)[index];
    item.Set(pEntry->anchor, unsigned(m_nYPosition), 3, this, 0);
    item.flags |= HANDLE_LINE_RELATIVE_X;
    pIndices->push_back(index);
}

void CJumpChunk::DragTo(CDrawnItem* pItem, int x, int y, CTransaction* pTransaction)
{
    if (pItem == nullptr || pTransaction == nullptr || m_pOwnerBarline == nullptr)
        return;
    // y replaces the pitch position outright, while x counts as a distance: with offset 10, anchor
    // 200 and x 230 the new offset is 40.
    pTransaction->Execute(new COpJumpSymbolPos(this, y, m_nXOffset + x - pItem->anchorX));
}

bool CJumpChunk::DeleteUndoable(CTransaction* pTransaction)
{
    if (pTransaction == nullptr || !pTransaction->HasHistory()) {
        Detach(true);
        return true;
    }
    pTransaction->Begin(IDS_UNDO_DELETE_JUMP);
    // Moves nothing: the operation is given the place the jump already has, to put it on record
    // ahead of the deletion.
    pTransaction->Execute(new COpJumpSymbolPos(this, m_nYPosition, m_nXOffset));
    SetHiddenUndoable(pTransaction, false);
    const bool bDeleted = pTransaction->Execute(new COpJumpSymbolDel(this));
    pTransaction->End();
    return bDeleted;
}

void CJumpChunk::SetHiddenUndoable(CTransaction* pTransaction, bool bHidden)
{
    if (pTransaction == nullptr || !pTransaction->HasHistory()) {
        SetHidden(bHidden);
        return;
    }
    pTransaction->Begin(IDS_UNDO_CHUNK_VISIBILITY);
    pTransaction->Execute(new COpHideJumpSymbol(this, bHidden));
    pTransaction->End();
}

void CJumpChunk::CopyToUndoable(CBarlineChunk* pBarline, CTransaction* pTransaction)
{
    if (pBarline == nullptr || pTransaction == nullptr)
        return;
    pTransaction->Begin(IDS_UNDO_INSERT_JUMP);
    const DWORD id = pTransaction->NewObjectId();
    // Both paths use the same id, by which the copy is found afterwards, since the insertion
    // reports only success or failure.
    const bool bInserted = pTransaction->HasHistory() ? pTransaction->Execute(new COpJumpSymbolIns(pBarline, id, m_nType))
                                                      : COpJumpSymbolIns::ApplyTo(pBarline, id, m_nType);
    if (bInserted) {
        if (CJumpChunk* pCopy = pBarline->FindJumpById(id))
            pCopy->SetHiddenUndoable(pTransaction, m_bHidden);
    }
    pTransaction->End();
}

bool CJumpChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int nOption)
{
    // Option bit 0 matches whatever the mode. Without it, mode 0x40 takes no tool or a jump tool,
    // while 0x10 and 0x10000 count only together and with no tool.
    return (nOption & 1) != 0 || ((nMode & 0x40) != 0 && (nTool == 0 || IsJumpTool(nTool)))
        || ((nMode & 0x10010) == 0x10010 && nTool == 0);
}

int CJumpChunk::GetToolId(CDrawnItem*)
{
    return m_nType >= 1 && m_nType <= int(std::size(kTools)) ? kTools[m_nType - 1] : ID_TOOL_SEGNO;
}

void CJumpChunk::Place(CGraphicEntryPool* pPool, int nBarlineX, std::vector<int>* pIndices, int nStaffSpace,
                       bool bAtLineStart, bool bAtLineEnd)
{
    const bool bSign = IsSign(m_nType);
    // At a line end only segno and coda are held back; the invisible mark and types outside the
    // table still get an entry there.
    if ((bAtLineStart && !bSign) || (bAtLineEnd && (m_nType == TYPE_SEGNO || m_nType == TYPE_CODA)))
        return;
    const int x = nBarlineX + m_nXOffset;
    const int s = nStaffSpace;
    // Signs keep this box of one staff space each way, and the texts widen it. With x 300 and a
    // staff space of 10, a segno spans 290 to 310, "D.C. al Coda" 210 to 310 and "Fine" 280 to
    // 320.
    int left = x - s;
    int right = x + s;
    switch (m_nType) {
    case TYPE_DC_AL_CODA:
    case TYPE_DS_AL_CODA:
    case TYPE_DC_AL_FINE:
    case TYPE_DC_AL_SEGNO:
    case TYPE_DS_AL_FINE:
        left = x - 9 * s;
        break;
    case TYPE_FINE:
    case TYPE_DC:
    case TYPE_DS:
        left = x - 2 * s;
        right = x + 2 * s;
        break;
    case TYPE_TO_CODA:
        left = x - 7 * s;
        right = x + 3 * s;
        break;
    default:
        break;
    }
    const int index = TakeGraphicEntry(pPool);
    if (index < 0)
        return;
    (*pPool)[index].Set(this, left, m_nYPosition - 256, right, m_nYPosition + 1024, x);
    pIndices->push_back(index);
}

} // namespace qv
