/*
 * Gives score symbols their shared bookkeeping and their default answers. A chunk doesn't hold its
 * graphic entries and handles itself but keeps indices into two pools; registering stores index
 * and pool, drawing and searching look the records up again, and the destructor gives them back.
 * An index is checked against the pool's capacity before it is used. Most other operations here do
 * nothing or answer no until a kind overrides them.
 */
#include "Score/Chunk.h"

#include "Score/Pagging/DrawContext.h"
#include "Score/RozStream.h"

#include <algorithm>
#include <span>

namespace qv {

namespace {

// One switch for the whole program, not one per score or view.
bool g_bHiddenSymbolsShown = false;

// Gives back every distinct index of the list once, in list order, each
// record first losing its link to the chunk that is going away.
template <class Record>
void GiveBackAll(CDrawnItemPool<Record>* pPool, std::span<const int> indices, const CChunk* pChunk)
{
    if (pPool == nullptr)
        return;
    for (auto it = indices.begin(); it != indices.end(); ++it) {
        const int index = *it;
        // The range test has to come before the pool is indexed. The search covers only the part
        // of the list before this position: in {5, 7, 5} the last 5 finds the first and is
        // skipped, so its record isn't given back twice.
        if (index < 0 || index >= pPool->GetCapacity() || std::find(indices.begin(), it, index) != it)
            continue;
        if ((*pPool)[index].chunk == pChunk)
            (*pPool)[index].chunk = nullptr;
        GiveBackRecord(pPool, index);
    }
}

} // namespace

bool AreHiddenSymbolsShown()
{
    return g_bHiddenSymbolsShown;
}

void SetHiddenSymbolsShown(bool bShown)
{
    g_bHiddenSymbolsShown = bShown;
}

CChunk::CChunk(DWORD nTag, DWORD nId)
    : CScoreObject(nTag, nId)
{
}

CChunk::~CChunk()
{
    // Both lists are moved into locals before any record is given back, so nothing done while
    // giving back can change the list being walked.
    const SmallIntVector<4> drawn = std::move(m_drawnItems);
    std::vector<int> hit;
    hit.swap(m_hitItems);
    GiveBackAll(m_pDrawnItemPool, drawn, this);
    GiveBackAll(m_pHitItemPool, hit, this);
}

// Takes nothing from the reader, so an override that calls this first finds the reader where it
// was.
void CChunk::Read(CRozReader*)
{
    PrepareLinkIds();
}

void CChunk::RegisterHitItem(CHandlePool* pPool, int nIndex)
{
    // One pool pointer serves the whole list, so all handles of a chunk must come from the same
    // pool; the older indices would otherwise be looked up in the wrong one.
    m_pHitItemPool = pPool;
    m_hitItems.push_back(nIndex);
}

// With release the handle is unlinked and given back without asking whether the list held it, so
// the caller must pass an index that belongs to this chunk.
void CChunk::UnregisterHitItem(int nIndex, bool bRelease)
{
    std::erase(m_hitItems, nIndex);
    if (bRelease && m_pHitItemPool != nullptr && nIndex >= 0 && nIndex < m_pHitItemPool->GetCapacity()) {
        (*m_pHitItemPool)[nIndex].chunk = nullptr;
        GiveBackHandle(m_pHitItemPool, nIndex);
    }
}

void CChunk::DragTo(CDrawnItem*, int, int, CTransaction*)
{
}

void CChunk::AddHitItems(CHandlePool*, std::vector<int>*, ChunkGraphicEntry*)
{
}

bool CChunk::DeleteUndoable(CTransaction* pTransaction, const CDrawnItem*)
{
    // Forwards to the virtual one-argument form, so a kind that overrides only that one is deleted
    // correctly through a hit item too.
    return DeleteUndoable(pTransaction);
}

bool CChunk::DeleteUndoable(CTransaction*)
{
    return false;
}

void CChunk::UnregisterDrawnItem(int nIndex, bool bRelease)
{
    if (std::find(m_drawnItems.begin(), m_drawnItems.end(), nIndex) == m_drawnItems.end())
        return;
    m_drawnItems.erase_value(nIndex);
    if (m_pDrawnItemPool == nullptr || nIndex < 0 || nIndex >= m_pDrawnItemPool->GetCapacity())
        return;
    ChunkGraphicEntry& entry = (*m_pDrawnItemPool)[nIndex];
    // The link is cleared even without release; the entry then stays taken in the pool but no
    // longer leads to this chunk. An entry that already points to another chunk keeps its link.
    if (entry.chunk == this)
        entry.chunk = nullptr;
    if (bRelease)
        GiveBackGraphicEntry(m_pDrawnItemPool, nIndex);
}

// The destructor can't give back entries forgotten here, so whoever calls this must see to the
// pool's records.
void CChunk::ClearDrawnItems()
{
    m_drawnItems.clear();
}

void CChunk::RegisterDrawnItem(CGraphicEntryPool* pPool, int nIndex)
{
    m_drawnItems.push_back(nIndex);
    m_pDrawnItemPool = pPool;
}

void CChunk::SetVoiceUndoable(CTransaction*, int)
{
}

bool CChunk::IsValid() const
{
    return true;
}

int CChunk::GetVoice() const
{
    return -1;
}

CChunk* CChunk::FindChildById(DWORD)
{
    return nullptr;
}

bool CChunk::MatchesFilter(ChunkGraphicEntry*, int, int, int)
{
    return false;
}

int CChunk::GetSecondaryToolId1(CDrawnItem*)
{
    return 0;
}

int CChunk::GetSecondaryToolId2(CDrawnItem*)
{
    return 0;
}

int CChunk::GetSecondaryToolId3(CDrawnItem*)
{
    return 0;
}

int CChunk::GetSecondaryToolId4(CDrawnItem*)
{
    return 0;
}

bool CChunk::IsSimpleSymbol() const
{
    return false;
}

bool CChunk::IsMeasureChunk() const
{
    return false;
}

// Kinds fill in WriteBody and WriteChildren, which keeps the begin and end of the record paired in
// one place.
void CChunk::Write(CRozWriter* pWriter, bool bSelectionOnly)
{
    pWriter->BeginRecord(m_nTag, m_nId);
    WriteBody(pWriter, bSelectionOnly);
    pWriter->EndRecord();
    // A child's record follows its parent's; it is never nested in it.
    WriteChildren(pWriter, bSelectionOnly);
}

void CChunk::WriteChildren(CRozWriter*, bool)
{
}

void CChunk::PrepareLinkIds()
{
    m_linkIds.resize(3);
}

bool CChunk::IsPendingSelectedForward() const
{
    return IsPendingSelected();
}

bool CChunk::IsLongChunkEnd() const
{
    return false;
}

void CChunk::WriteBody(CRozWriter*, bool)
{
}

// Looks at the first index only: if that is out of range the result is null, whereas
// FindDrawnItemOnLine with a null line goes on to the next usable entry. The pointer leads to the
// pool's own record, not to a copy.
ChunkGraphicEntry* CChunk::GetFirstDrawnItem() const
{
    if (m_drawnItems.empty() || m_pDrawnItemPool == nullptr)
        return nullptr;
    const int index = m_drawnItems.front();
    return index >= 0 && index < m_pDrawnItemPool->GetCapacity() ? &(*m_pDrawnItemPool)[index] : nullptr;
}

ChunkGraphicEntry* CChunk::FindDrawnItemOnLine(const CStaffLine* pLine) const
{
    if (m_pDrawnItemPool == nullptr)
        return nullptr;
    for (int index : m_drawnItems) {
        if (index < 0 || index >= m_pDrawnItemPool->GetCapacity())
            continue;
        ChunkGraphicEntry& entry = (*m_pDrawnItemPool)[index];
        if (pLine == nullptr || entry.owner == pLine)
            return &entry;
    }
    return nullptr;
}

void CChunk::DrawItems(CDrawContext* pContext, const CStaffLine* pLine, int nFlags, int nExtra)
{
    if (m_pDrawnItemPool == nullptr)
        return;
    const CStaffLine* pSaved = pContext->GetCurrentStaffLine();
    // An entry's x counts from its staff line's start, where the page's
    // drawing put the origin while it drew the line; drawn on its own (a
    // highlight over the page) the entry takes that origin again, not the
    // page margin the page's drawing left behind, which lies left of a
    // line indented for its staff names.
    pContext->PushOrigin();
    // Drawing may not change the list, but it is the kinds' code: walk a copy.
    for (int index : SmallIntVector<4>(m_drawnItems)) {
        if (index < 0 || index >= m_pDrawnItemPool->GetCapacity())
            continue;
        ChunkGraphicEntry& entry = (*m_pDrawnItemPool)[index];
        pContext->SetCurrentStaffLine(entry.owner);
        pContext->SetOriginToStaffLine();
        // The flag is cleared as well as set, because the caller's nFlags may already contain it.
        const bool bActive = pLine == nullptr || entry.owner == pLine;
        entry.Draw(pContext, bActive ? nFlags | DRAW_ACTIVE : nFlags & ~DRAW_ACTIVE, nExtra);
    }
    pContext->PopOrigin();
    pContext->SetCurrentStaffLine(pSaved);
}

// Unlike DrawItems, this leaves the origin alone, so the entries land relative to the origin the
// caller has set. Since only entries owned by pLine get through, DRAW_ACTIVE is set for all of
// them when pLine equals pCurrentLine and for none otherwise.
void CChunk::DrawItemsOnLine(const CStaffLine* pLine, CDrawContext* pContext, const CStaffLine* pCurrentLine,
                             int nFlags, int nExtra)
{
    if (m_pDrawnItemPool == nullptr)
        return;
    const CStaffLine* pSaved = pContext->GetCurrentStaffLine();
    for (int index : SmallIntVector<4>(m_drawnItems)) {
        if (index < 0 || index >= m_pDrawnItemPool->GetCapacity() || (*m_pDrawnItemPool)[index].owner != pLine)
            continue;
        ChunkGraphicEntry& entry = (*m_pDrawnItemPool)[index];
        pContext->SetCurrentStaffLine(pCurrentLine);
        const bool bActive = entry.owner == pCurrentLine;
        entry.Draw(pContext, bActive ? nFlags | DRAW_ACTIVE : nFlags & ~DRAW_ACTIVE, nExtra);
    }
    pContext->SetCurrentStaffLine(pSaved);
}

std::string CChunk::GetTagText() const
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[size_t(i)] = char(BYTE(m_nTag >> (24 - 8 * i)));
    return text;
}

} // namespace qv
