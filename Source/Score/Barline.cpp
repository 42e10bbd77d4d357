/*
 * Implements the barline as the joint between two systems: it points to the system on either side,
 * to its part and to the jumps it owns, and the systems point back. SetSystem, DetachSystem,
 * ReleaseSide and the destructor keep both directions in agreement. On loading, Read stores ids in
 * link rows and Link resolves part and jumps from them. Edits go through the Undoable methods,
 * which execute an operation when the transaction has a history and otherwise change the fields
 * directly. An ending runs from a barline with numbers to a later one with a stop, found by
 * stepping across systems.
 */
#include "Score/Barline.h"

#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/Jump.h"
#include "Score/Operations/OpBarline.h"
#include "Score/Operations/OpStructure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/RozStream.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <algorithm>
#include <climits>

namespace qv {

namespace {

// Row 0 holds the left and then the right system's id, row 1 the part's id, row 2 one id per jump.
enum { BARLINE_ROW_SYSTEMS = 0, BARLINE_ROW_PART = 1, BARLINE_ROW_JUMPS = 2 };

// Entry flags the measure layout gives a barline's entries.
constexpr int kLineStartEntry = 0x4;
constexpr int kLineEndEntry = 0x8;
constexpr int kRepeatCopyEntry = 0x40;
// Handle kinds: a line-end barline, and one between two systems.
constexpr unsigned kHandleLineEnd = 2;
constexpr unsigned kHandleBetweenSystems = 4;

} // namespace

CBarlineChunk::CBarlineChunk(DWORD nId)
    : CChunk(TAG_BARLINE, nId)
{
}

// Connects no systems: until SetSystem is called for a side, that side is null.
CBarlineChunk::CBarlineChunk(DWORD nId, CPart* pPart, int nType)
    : CChunk(TAG_BARLINE, nId)
    , m_pPart(pPart)
    , m_nType(nType)
{
}

// The loop runs over a copy of the list, since a jump that takes itself out through RemoveJump
// would otherwise invalidate the iteration.
CBarlineChunk::~CBarlineChunk()
{
    // Each jump leaves the list as it goes.
    for (CJumpChunk* pJump : std::vector<CJumpChunk*>(m_jumps)) {
        pJump->SetOwnerPointer(nullptr);
        delete pJump;
    }
    m_jumps.clear();
    // A system that still names the barline forgets it.
    if (m_pLeftSystem != nullptr && m_pLeftSystem->GetRightBarline() == this)
        m_pLeftSystem->ClearBarlinePointer(false);
    // The comparison with this protects a system that has meanwhile been given another barline:
    // its pointer must stay.
    if (m_pRightSystem != nullptr && m_pRightSystem->GetLeftBarline() == this)
        m_pRightSystem->ClearBarlinePointer(true);
}

// nSide is seen from the system. With SIDE_LEFT_OF_SYSTEM the barline stands at the system's left
// edge, so the system becomes m_pRightSystem; any other value makes it m_pLeftSystem.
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

// May delete the barline, so a caller must not use it afterwards unless it knows that another
// system still borders it. An entry added to pRemoved serves only to identify the barline, as the
// object is gone on return.
void CBarlineChunk::DetachSystem(CSystem* pSystem, CScoreObjectList* pRemoved)
{
    if (pSystem != nullptr && pSystem == m_pLeftSystem) {
        // Our own pointer is cleared before the system is told, so that neither side is left
        // naming the other.
        m_pLeftSystem = nullptr;
        if (pSystem->GetRightBarline() == this)
            pSystem->ClearBarlinePointer(false);
    } else if (pSystem != nullptr && pSystem == m_pRightSystem) {
        m_pRightSystem = nullptr;
        if (pSystem->GetLeftBarline() == this)
            pSystem->ClearBarlinePointer(true);
    } else if (m_pLeftSystem == nullptr && m_pRightSystem == nullptr) {
        // Reached when the barline borders nothing already, whatever system was passed, null
        // included.
        if (pRemoved != nullptr)
            pRemoved->push_back(this);
        delete this;
        // Needed after the delete: the check below would read members of a destroyed object.
        return;
    }
    if (m_pLeftSystem == nullptr && m_pRightSystem == nullptr) {
        // Bordering nothing: the barline goes with its last system.
        if (pRemoved != nullptr)
            pRemoved->push_back(this);
        delete this;
    }
}

// Unlike DetachSystem this never deletes the barline, even if it is left with no system at all.
void CBarlineChunk::ReleaseSide(bool bRightSide)
{
    CSystem*& pSide = bRightSide ? m_pRightSystem : m_pLeftSystem;
    CSystem* pSystem = pSide;
    pSide = nullptr;
    // The system on the barline's right has it as its left barline.
    if (pSystem != nullptr && (bRightSide ? pSystem->GetLeftBarline() : pSystem->GetRightBarline()) == this)
        pSystem->ClearBarlinePointer(bRightSide);
}

// Ending numbers and the ending stop are not parameters: they have setters of their own, because
// changing them also involves renumbering the systems and adjusting the type. An unknown parameter
// reads as 0, and SetParam ignores it.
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
    // A barline being read has no rows yet: systems, part, jumps.
    if (m_linkIds.empty()) {
        m_linkIds.LayOut({2, 1, 0});
        return;
    }
    // Row 2 keeps its contents, so jump ids gathered by AddAttachedId survive a repeated call.
    m_linkIds.resize(3);
    m_linkIds[BARLINE_ROW_SYSTEMS].resize(2, 0);
    m_linkIds[BARLINE_ROW_PART].resize(1, 0);
}

// A left or right id of 0 leaves the stored one in place, so the two sides can be given in
// separate calls. The part id is overwritten each time.
void CBarlineChunk::SetLinkIds(DWORD nPartId, DWORD nLeftId, DWORD nRightId)
{
    PrepareLinkIds();
    m_linkIds[BARLINE_ROW_PART][0] = int(nPartId);
    if (nLeftId != 0)
        m_linkIds[BARLINE_ROW_SYSTEMS][0] = int(nLeftId);
    if (nRightId != 0)
        m_linkIds[BARLINE_ROW_SYSTEMS][1] = int(nRightId);
}

// The order of fields must match WriteBody exactly, as nothing in the stream names them.
void CBarlineChunk::Read(CRozReader* pReader)
{
    CChunk::Read(pReader);
    DWORD type = 0, left = 0, right = 0, part = 0;
    pReader->ReadRaw(&type, 4);
    pReader->ReadRaw(&left, 4);
    pReader->ReadRaw(&right, 4);
    pReader->ReadRaw(&part, 4);
    m_nType = int(type);
    // Must precede the reading of the jump ids: it lays out the rows, and row 2 does not exist
    // before that on a new barline.
    SetLinkIds(part, left, right);
    pReader->ReadIdVector(m_linkIds[BARLINE_ROW_JUMPS]);
    DWORD endings = 0;
    pReader->ReadRaw(&endings, 4);
    m_nEndingNumbers = int(endings);
    BYTE value = 0;
    pReader->ReadRaw(&value, 1);
    // kEndingLeftOpen is kept as a value of its own; any other nonzero byte becomes 1.
    m_bEndingStops = value == kEndingLeftOpen ? kEndingLeftOpen : value != 0 ? 1 : 0;
    // Older files lack this byte. The count then keeps its initial value, and the next byte is the
    // layout break.
    if (pReader->GetVersion() >= kFirstRepeatCountVersion) {
        pReader->ReadRaw(&value, 1);
        m_nRepeatCount = value;
    }
    pReader->ReadRaw(&value, 1);
    m_nLayoutBreak = value;
    pReader->ReadRaw(&value, 1);
    m_bHidden = value != 0;
}

// Takes one candidate object per call and compares tag as well as id. Without the three rows there
// is nothing to resolve.
void CBarlineChunk::Link(CScoreObject* pObject)
{
    if (m_linkIds.size() < 3)
        return;
    const DWORD id = pObject->GetId();
    // The side pointers are set by the systems that name the barline
    // (CSystem::Link), so that they always agree with the systems.
    if (pObject->GetTag() == MakeTag("part") && DWORD(m_linkIds[BARLINE_ROW_PART][0]) == id) {
        m_pPart = dynamic_cast<CPart*>(pObject);
    } else if (pObject->GetTag() == TAG_JUMP && IsLinkId(BARLINE_ROW_JUMPS, id)) {
        // A jump that two barlines list stays with the first.
        auto* pJump = dynamic_cast<CJumpChunk*>(pObject);
        if (pJump != nullptr && pJump->GetOwnerBarline() == nullptr)
            pJump->AttachToBarline(this);
    }
}

// The body holds only the ids of the jumps; the jumps themselves are written here.
void CBarlineChunk::WriteChildren(CRozWriter* pWriter, bool bSelectionOnly)
{
    for (CJumpChunk* pJump : m_jumps)
        pJump->Write(pWriter, bSelectionOnly);
}

void CBarlineChunk::CollectObjects(CScoreObjectList* pList)
{
    for (CJumpChunk* pJump : m_jumps)
        pJump->CollectObjects(pList);
    pList->push_back(this);
}

// Changes the list only: the jump's own owner pointer is not touched. Null and a jump already
// listed are ignored.
void CBarlineChunk::AttachJump(CJumpChunk* pJump)
{
    if (pJump != nullptr && std::find(m_jumps.begin(), m_jumps.end(), pJump) == m_jumps.end())
        m_jumps.push_back(pJump);
}

void CBarlineChunk::RemoveJump(CJumpChunk* pJump)
{
    std::erase(m_jumps, pJump);
}

CJumpChunk* CBarlineChunk::FindJumpById(DWORD nId) const
{
    const auto found = std::find_if(m_jumps.begin(), m_jumps.end(), [nId](auto* p) { return p->GetId() == nId; });
    return found == m_jumps.end() ? nullptr : *found;
}

CJumpChunk* CBarlineChunk::GetJumpAt(int nIndex) const
{
    return nIndex >= 0 && nIndex < int(m_jumps.size()) ? m_jumps[size_t(nIndex)] : nullptr;
}

CJumpChunk* CBarlineChunk::FindJumpOfType(int nType) const
{
    const auto found = std::find_if(m_jumps.begin(), m_jumps.end(), [nType](auto* p) { return p->GetType() == nType; });
    return found == m_jumps.end() ? nullptr : *found;
}

bool CBarlineChunk::HasJumpOfType(int nType) const
{
    return FindJumpOfType(nType) != nullptr;
}

// Only sets flags and never clears them, so one array can gather the types of several barlines;
// the caller zeroes it first. Types outside 0 to nCount - 1 are skipped, as they would write
// beyond the array.
void CBarlineChunk::MarkJumpTypes(BYTE* pFlags, int nCount) const
{
    for (const CJumpChunk* pJump : m_jumps) {
        if (pJump->GetType() >= 0 && pJump->GetType() < nCount)
            pFlags[pJump->GetType()] = 1;
    }
}

void CBarlineChunk::AddAttachedId(DWORD nId)
{
    PrepareLinkIds();
    m_linkIds[BARLINE_ROW_JUMPS].push_back(int(nId));
}

void CBarlineChunk::ClearMarkedDeep()
{
    ClearMarked();
    for (CJumpChunk* pJump : m_jumps)
        pJump->ClearMarked();
}

void CBarlineChunk::PlaceJumps(CGraphicEntryPool* pPool, int x, std::vector<int>* pIndices, int nStaffSpace,
                               bool bAtLineStart, bool bAtLineEnd)
{
    for (CJumpChunk* pJump : m_jumps)
        pJump->Place(pPool, x, pIndices, nStaffSpace, bAtLineStart, bAtLineEnd);
}

// Takes over the endings, the larger repeat count and the jumps; this barline keeps its own type,
// hidden flag and layout break. The ending numbers are joined bit by bit: 1 and 2 give 3. The
// other barline is not deleted here.
void CBarlineChunk::MergeFrom(CBarlineChunk* pOther)
{
    if (pOther == nullptr || pOther == this)
        return;
    m_nEndingNumbers |= pOther->m_nEndingNumbers;
    m_nRepeatCount = std::max(m_nRepeatCount, pOther->m_nRepeatCount);
    m_bEndingStops = (m_bEndingStops != 0 || pOther->m_bEndingStops != 0) ? 1 : 0;
    for (CJumpChunk* pJump : std::vector<CJumpChunk*>(pOther->m_jumps))
        pJump->AttachToBarline(this);
}

// With no transaction, or one without history, the value is set at once and cannot be undone.
void CBarlineChunk::SetParamUndoable(CTransaction* pTransaction, int nParam, int nValue)
{
    if (pTransaction != nullptr && pTransaction->HasHistory())
        pTransaction->Execute(new COpBarlineParam(this, nParam, nValue));
    else
        SetParam(nParam, nValue);
}

void CBarlineChunk::SetEndingStopsUndoable(CTransaction* pTransaction, bool bStops)
{
    if (pTransaction != nullptr && pTransaction->HasHistory()) {
        pTransaction->Execute(new COpBarlineAltRepeatEnd(this, bStops));
    } else {
        SetEndingStops(bStops);
        if (m_pPart != nullptr)
            m_pPart->GetSystemManager()->RenumberSystems();
    }
    // Reads the flag just set, so it has to come last. It may change the type too, which is then a
    // further change in the same transaction.
    NormalizeType(pTransaction);
}

// With nNumbers 0 and no stop at this barline NormalizeType changes nothing, so the type it had
// during the ending stays.
void CBarlineChunk::SetEndingNumbersUndoable(CTransaction* pTransaction, int nNumbers)
{
    if (pTransaction != nullptr && pTransaction->HasHistory()) {
        pTransaction->Execute(new COpBarlineAltRepeatNum(this, nNumbers));
    } else {
        SetEndingNumbers(nNumbers);
        if (m_pPart != nullptr)
            m_pPart->GetSystemManager()->RenumberSystems();
    }
    NormalizeType(pTransaction);
}

void CBarlineChunk::ResetUndoable(CTransaction* pTransaction)
{
    for (CJumpChunk* pJump : std::vector<CJumpChunk*>(GetJumps()))
        pJump->DeleteUndoable(pTransaction);
    if (GetEndingStops())
        SetEndingStopsUndoable(pTransaction, false);
    if (GetEndingNumbers() != 0)
        SetEndingNumbersUndoable(pTransaction, 0);
    // A temporary barline supplies the initial values of the fields, so they need not be repeated
    // here. It has no jumps and no systems, so its destruction affects nothing else.
    const CBarlineChunk plain(0, nullptr, TYPE_SINGLE);
    // Comes after the endings because clearing those leaves or alters the type. A stop alone on a
    // TYPE_FINAL barline, for instance, is cleared with the type still final, and this loop then
    // makes it single.
    for (int param : {PARAM_HIDDEN, PARAM_LAYOUT_BREAK, PARAM_REPEAT_COUNT, PARAM_TYPE}) {
        // Values that are already plain are skipped, so they add no steps to the history.
        if (GetParam(param) != plain.GetParam(param))
            SetParamUndoable(pTransaction, param, plain.GetParam(param));
    }
}

// Fits the type to the ending flags. Stop and numbers together give a repeat end; a stop alone
// turns a single or double line into a final one but leaves other types, such as repeats, as they
// are; numbers alone give a single line. With neither, the type is left alone.
void CBarlineChunk::NormalizeType(CTransaction* pTransaction)
{
    if (m_bEndingStops != 0 && m_nEndingNumbers != 0)
        SetParamUndoable(pTransaction, PARAM_TYPE, TYPE_REPEAT_END);
    else if (m_bEndingStops != 0 && (m_nType == TYPE_SINGLE || m_nType == TYPE_DOUBLE))
        SetParamUndoable(pTransaction, PARAM_TYPE, TYPE_FINAL);
    else if (m_bEndingStops == 0 && m_nEndingNumbers != 0)
        SetParamUndoable(pTransaction, PARAM_TYPE, TYPE_SINGLE);
}

// Searches to the right, beginning with the next barline; the flags of this one are not looked at.
// With numbers on A, nothing on B and a stop on C, the call on A returns C. It gives null when the
// systems run out, a system has no right barline or the walk comes back to its start.
CBarlineChunk* CBarlineChunk::FindEndingClose() const
{
    // Each step crosses one system; a part has finitely many.
    const CBarlineChunk* pBarline = this;
    while (pBarline->m_pRightSystem != nullptr) {
        pBarline = pBarline->m_pRightSystem->GetRightBarline();
        if (pBarline == nullptr || pBarline == this)
            return nullptr;
        // The stop is tested before the numbers, so a barline that ends one ending and starts the
        // next counts as the close of the first.
        if (pBarline->m_bEndingStops != 0)
            return const_cast<CBarlineChunk*>(pBarline);
        if (pBarline->m_nEndingNumbers != 0)
            return nullptr;
    }
    return nullptr;
}

// The mirror of FindEndingClose, walking left to the barline that starts the ending. It does not
// check that this barline has a stop. ppStart may be null and is written only on success, so a
// caller should initialise its pointer.
int CBarlineChunk::GetClosingEndingNumbers(CBarlineChunk** ppStart) const
{
    const CBarlineChunk* pBarline = this;
    while (pBarline->m_pLeftSystem != nullptr) {
        pBarline = pBarline->m_pLeftSystem->GetLeftBarline();
        if (pBarline == nullptr || pBarline == this)
            return 0;
        // Here the numbers are tested before the stop: a barline with both starts the ending
        // looked for, while its stop belongs to the one before.
        if (pBarline->m_nEndingNumbers != 0) {
            if (ppStart != nullptr)
                *ppStart = const_cast<CBarlineChunk*>(pBarline);
            return pBarline->m_nEndingNumbers;
        }
        if (pBarline->m_bEndingStops != 0)
            return 0;
    }
    return 0;
}

// The hidden flag, layout break and repeat count are not copied.
void CBarlineChunk::CopyAttributesUndoable(CBarlineChunk* pTarget, CTransaction* pTransaction)
{
    if (pTarget == nullptr || pTarget == this)
        return;
    pTarget->SetParamUndoable(pTransaction, PARAM_TYPE, m_nType);
    pTarget->SetEndingStopsUndoable(pTransaction, m_bEndingStops != 0);
    pTarget->SetEndingNumbersUndoable(pTransaction, m_nEndingNumbers);
    for (CJumpChunk* pJump : std::vector<CJumpChunk*>(m_jumps))
        pJump->CopyToUndoable(pTarget, pTransaction);
}

// Joins the two systems beside the barline into the left one. It needs a system on both sides and
// a transaction; otherwise it returns false with nothing changed.
bool CBarlineChunk::RemoveUndoable(CTransaction* pTransaction, bool bFlag)
{
    // Held in locals because the barline goes with the right system further down, after which its
    // members must not be read.
    CSystem* pLeft = m_pLeftSystem;
    CSystem* pRight = m_pRightSystem;
    if (pLeft == nullptr || pRight == nullptr || pTransaction == nullptr)
        return false;
    pTransaction->Begin(IDS_UNDO_REMOVE_BARLINE);
    for (CJumpChunk* pJump : std::vector<CJumpChunk*>(m_jumps))
        pJump->DeleteUndoable(pTransaction);
    SetEndingStopsUndoable(pTransaction, false);
    SetEndingNumbersUndoable(pTransaction, 0);
    SetParamUndoable(pTransaction, PARAM_REPEAT_COUNT, 2);
    // Taken before the join, while both systems still have their own widths: 300 and 200 leave a
    // left system of 500, so the music after them does not shift.
    const int width = pLeft->GetWidth() + pRight->GetWidth();
    pLeft->JoinWith(pRight, pTransaction, bFlag);
    pLeft->ResizeUndoable(pTransaction, width);
    // The right system goes with its left barline, this one; the left
    // system takes over the right system's right barline.
    pRight->DeleteUndoable(pTransaction);
    pTransaction->End();
    return true;
}

// A barline is not deleted like other chunks, since its systems need it as a border;
// RemoveUndoable takes it out by joining them.
bool CBarlineChunk::DeleteUndoable(CTransaction*)
{
    return false;
}

// Entries at a line's start and repeat copies get no handle. The handle kind chosen here decides
// in DragTo whether the line's end moves or the two systems trade width.
void CBarlineChunk::AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry)
{
    if ((pEntry->entryFlags & (kLineStartEntry | kRepeatCopyEntry)) != 0)
        return;
    const int index = TakeHandle(pPool);
    // No handle was to be had; the barline then simply cannot be grabbed at this entry.
    if (index < 0)
        return;
    CDrawnItem& item = (*pPool)[index];
    const bool bLineEnd = (pEntry->entryFlags & kLineEndEntry) != 0;
    item.Set(pEntry->anchor, 0x800800, 2, this, bLineEnd ? kHandleLineEnd : kHandleBetweenSystems);
    item.flags |= HANDLE_LINE_RELATIVE_X;
    pIndices->push_back(index);
}

void CBarlineChunk::DragTo(CDrawnItem* pItem, int x, int, CTransaction* pTransaction)
{
    if (pItem == nullptr || pTransaction == nullptr)
        return;
    const ChunkGraphicEntry* pEntry = FindDrawnItemOnLine(pItem->owner);
    // The distance counts from where the barline is drawn on the item's line, or from the item's
    // own anchor if no entry is found there. It is 64 bits wide so that the subtraction cannot
    // overflow.
    long long d = (long long)x - (pEntry != nullptr ? pEntry->anchor : pItem->anchorX);
    // Both widths are read before anything is resized, so the two new widths start from the same
    // state.
    const int leftWidth = m_pLeftSystem != nullptr ? m_pLeftSystem->GetWidth() : 0;
    const int rightWidth = m_pRightSystem != nullptr ? m_pRightSystem->GetWidth() : 0;
    if (m_pLeftSystem != nullptr && m_pRightSystem != nullptr) {
        // Neither system becomes narrower than 1.
        if (rightWidth - d <= 0)
            d = rightWidth - 1;
        else if (d + leftWidth <= 0)
            d = 1 - leftWidth;
    }
    if (pItem->handleKind == kHandleBetweenSystems && m_pLeftSystem != nullptr)
        m_pLeftSystem->ResizeUndoable(pTransaction, int(leftWidth + d));
    if ((pItem->handleKind == 3 || pItem->handleKind == kHandleBetweenSystems) && m_pRightSystem != nullptr)
        m_pRightSystem->ResizeUndoable(pTransaction, int(rightWidth - d));
    if (pItem->handleKind == kHandleLineEnd && pItem->owner != nullptr)
        MoveLineEnd(pItem->owner->GetLayout(), d, pTransaction);
}

// Moves the right edge of a whole line by d, scaling its columns. A line without a positive
// justified width is left alone, as there would be nothing to scale from.
void CBarlineChunk::MoveLineEnd(CSystemLayout* pLayout, long long d, CTransaction* pTransaction)
{
    if (pLayout == nullptr || pLayout->GetJustifiedWidth() <= 0)
        return;
    // The columns are scaled by (available + d) / available: the narrowest
    // must keep at least one unit, with a unit to spare for rounding.
    const long long available = pLayout->GetJustifiedWidth();
    int narrowest = 0;
    for (int i = 0; i < pLayout->GetColumnCount(); ++i) {
        const int width = pLayout->GetColumnSystem(i)->GetJustifiedWidth();
        // Columns of width 0 are passed over: they cannot shrink further, and as the narrowest
        // they would be a zero divisor below.
        if (width > 0 && (narrowest == 0 || width < narrowest))
            narrowest = width;
    }
    // With 1000 available and a narrowest column of 40, the division rounds up to 25, the spare
    // unit makes 26, and d is at least -974. The narrowest column then comes to 40 * 26 / 1000,
    // just over 1.
    if (narrowest > 0)
        d = std::max(d, (available + narrowest - 1) / narrowest + 1 - available);
    // Keeps available + d within the range of int, so the cast below loses nothing.
    d = std::min<long long>(d, INT_MAX - available);
    // The line's columns first keep the widths they are shown with, so that
    // undo gives back the line as it was, then its right edge moves.
    pLayout->FreezeWidths(pTransaction);
    pLayout->WidenBy(pTransaction, int(d));
}

bool CBarlineChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int nOption)
{
    if ((nOption & 1) != 0)
        return true;
    // The tools named here are decided at once, without regard to the other mode bits. Other tools
    // fall through to the tests below.
    if ((nMode & 0x40) != 0) {
        // The comparison relies on the barline tools having consecutive ids; a new id placed
        // between them would be accepted as well.
        if (nTool >= ID_TOOL_BARLINE && nTool <= ID_TOOL_DOUBLE_REPEAT)
            return m_pLeftSystem != nullptr && m_pRightSystem != nullptr;
        if (nTool == ID_TOOL_ENDING_START)
            return m_nEndingNumbers != 0;
        if (nTool == ID_TOOL_ENDING_END)
            return m_bEndingStops != 0;
    }
    if ((nMode & 0x10) != 0
        && ((nTool >= ID_TOOL_BARLINE && nTool <= ID_TOOL_TO_CODA) || nTool == ID_TOOL_DA_CAPO
            || nTool == ID_TOOL_DAL_SEGNO))
        return true;
    return (nMode & (0x1000 | 0x2000 | 0x100000)) != 0 || ((nMode & 0x10010) == 0x10010 && nTool == 0);
}

// Writes what Read expects, with 0 for a missing system or part.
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
    // The count is a 16-bit field, and the loop runs to the capped count rather than the list's
    // size, so that count and ids always agree.
    const WORD jumps = WORD(std::min<size_t>(m_jumps.size(), 0xFFFF));
    pWriter->WriteRaw(&jumps, 2);
    for (size_t i = 0; i < jumps; ++i) {
        const DWORD id = m_jumps[i]->GetId();
        pWriter->WriteRaw(&id, 4);
    }
    const DWORD endings = DWORD(m_nEndingNumbers);
    pWriter->WriteRaw(&endings, 4);
    // The repeat count is always written, as Read expects from kFirstRepeatCountVersion on. It and
    // the layout break must fit a byte: 300 would come back as 44.
    const BYTE bytes[] = {m_bEndingStops, BYTE(m_nRepeatCount), BYTE(m_nLayoutBreak), BYTE(m_bHidden ? 1 : 0)};
    pWriter->WriteBytes(bytes, 4);
}

// The three repeat start types share one tool, so the type cannot be recovered from the tool id.
int CBarlineChunk::GetToolId(CDrawnItem*)
{
    switch (m_nType) {
    case TYPE_DOUBLE:
        return ID_TOOL_DOUBLE_BARLINE;
    case TYPE_FINAL:
        return ID_TOOL_ENDING_BARLINE;
    case TYPE_REPEAT_START:
    case TYPE_DOUBLE_REPEAT_START:
    case TYPE_FINAL_REPEAT_START:
        return ID_TOOL_LEFT_REPEAT;
    case TYPE_REPEAT_END:
        return ID_TOOL_RIGHT_REPEAT;
    case TYPE_REPEAT_BOTH:
        return ID_TOOL_DOUBLE_REPEAT;
    default:
        return ID_TOOL_BARLINE;
    }
}

} // namespace qv
