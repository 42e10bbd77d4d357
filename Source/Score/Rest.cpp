/*
 * Keeps the values a rest stores apart from those it is shown with, which are worked out anew on
 * each call from the measure, the voice and its neighbours. Width, extents, the fermata's stack
 * and Place build on the shown values, while saving, pasting and transposing use the stored ones.
 * Place turns the rest into graphic entries, whose flags later tell GetToolId and DeleteUndoable
 * whether the fermata or the rest itself was hit. Vertical extents and handles are pitch words
 * times 256, so a shift by 8 bits leads from one to the other.
 */
#include "Score/Rest.h"

#include "Base/Logging.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/OpStem.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/Transaction.h"
#include "Score/RozStream.h"
#include "Score/System.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"

#include <algorithm>

namespace qv {

namespace {

// The staff bits of a pitch word are compared as a whole under this mask: the default 0x88004
// gives 0x80000, the own staff.
constexpr DWORD kPitchWordStaffMask = 0x2F0000;
constexpr DWORD kPitchWordOwnStaff = 0x80000;
constexpr DWORD kPitchWordStaffAbove = 0x200000;
constexpr DWORD kPitchWordStaffBelow = 0x10000;
// Graphic entries of a rest's fermata above and below it.
constexpr int kEntryFermataAbove = 0x200;
constexpr int kEntryFermataBelow = 0x400;
// The width of the whole and breve rest glyphs in quarters of a note head.
constexpr int kMeasureRestGlyphQuarters = 6;

} // namespace

CRestChunk::CRestChunk(DWORD nId, int nDurationCode, int nDots)
    : CDurationChunk(TAG_REST, nId, nDurationCode, nDots)
{
}

void CRestChunk::Read(CRozReader* pReader)
{
    CDurationChunk::Read(pReader);
    pReader->ReadRaw(&m_nBasePitch, 4);
    // A base pitch is a staff position and the staff it is written on. Any
    // other bit comes from a damaged file and would put the rest billions
    // of steps away (its extents are the word times 256, past an int): the
    // rest keeps its position and staff.
    constexpr DWORD kBasePitchBits = PITCH_WORD_POSITION_MASK | PITCH_WORD_STAFF_MASK;
    if ((m_nBasePitch & ~kBasePitchBits) != 0) {
        LOG(WARNING) << "Rest " << m_nId << ": base pitch 0x" << std::hex << m_nBasePitch << " out of range, read as 0x"
                     << (m_nBasePitch & kBasePitchBits);
        m_nBasePitch &= kBasePitchBits;
    }
    ReadLongaMark(pReader);
}

// The fields follow one another without names, so their order and widths must stay those of Read.
void CRestChunk::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CDurationChunk::WriteBody(pWriter, bSelectionOnly);
    pWriter->WriteRaw(&m_nBasePitch, 4);
    WriteLongaMark(pWriter);
}

// A negative fermata stands above the rest and a positive one below. An entry whose side no longer
// agrees with the fermata gives no tool.
int CRestChunk::GetToolId(CDrawnItem* pItem)
{
    if (pItem != nullptr && (pItem->flags & kEntryFermataAbove) != 0)
        return m_nFermata < 0 ? ID_TOOL_FERMATA : 0;
    if (pItem != nullptr && (pItem->flags & kEntryFermataBelow) != 0)
        return m_nFermata > 0 ? ID_TOOL_FERMATA : 0;
    // A longa's code lies outside 1 to 9 and has no rest tool of its own. Within the range the
    // tools follow the codes: code 4 is the breve's tool plus 3.
    if (m_nDurationCode < 1 || m_nDurationCode > 9)
        return ID_TOOL_DEFAULT_DURATION;
    return ID_TOOL_REST_BREVE + m_nDurationCode - 1;
}

int CRestChunk::GetSecondaryToolId1(CDrawnItem*)
{
    if (m_nDots == 0)
        return 0;
    return m_nDots == 2 ? ID_TOOL_DOUBLE_DOT : ID_TOOL_DOT;
}

void CRestChunk::ClearMarkedDeep()
{
    ClearMarked();
}

bool CRestChunk::AddNote(CChunk*)
{
    return false;
}

void CRestChunk::RemoveNote(CChunk*)
{
}

bool CRestChunk::CanHoldNotes() const
{
    return false;
}

int CRestChunk::GetAccidentalWidth() const
{
    return 0;
}

// Widths are in quarters of a note head, so 8 is two heads and 4 is one. GetRightExtent adds
// m_nXOffset directly because it has the same unit.
int CRestChunk::RestWidthOfCode(int nCode)
{
    switch (nCode) {
    case 2:
    case 3:
        return 8;
    case 4:
    case 5:
    case 6:
        return 4;
    case kLongaCode:
    case 1:
    case 7:
    case 8:
    case 9:
        return 6;
    default:
        return 2;
    }
}

int CRestChunk::GetRightExtent() const
{
    return m_nXOffset + GetRestWidth();
}

bool CRestChunk::IsTremoloLeader() const
{
    return false;
}

// Grace events, tablature staves and negative voices are ruled out first, so callers get the
// stored values for them.
bool CRestChunk::IsMeasureRest() const
{
    const CMeasure* pMeasure = GetMeasure();
    if (pMeasure == nullptr || m_nVoice < 0 || pMeasure->IsOnTablatureStaff()
        || m_pVerticalEvent->GetGraceKind() != GRACE_NONE)
        return false;
    CDurationChunk* pPrevious = nullptr;
    CDurationChunk* pNext = nullptr;
    pMeasure->FindVoiceNeighbours(this, m_nVoice, &pPrevious, &pNext);
    if (pPrevious != nullptr || pNext != nullptr)
        return false;
    // Codes 1 and 2 count in any meter; a shorter rest must last exactly the measure, as a half
    // rest alone in two-four does, which is then shown as a whole rest.
    return m_nDurationCode <= 2 || GetTicks(true) == pMeasure->GetMeasureLength();
}

int CRestChunk::GetShownDurationCode() const
{
    // A measure's rest is shown as the longest rest its measure holds; a
    // longa is longer than any of them.
    if (m_nDurationCode == kLongaCode || !IsMeasureRest())
        return m_nDurationCode;
    return GetMeasure()->GetMeasureLength() >= 2 * TICKS_PER_WHOLE ? 1 : 2;
}

int CRestChunk::GetShownDots() const
{
    return IsMeasureRest() ? 0 : m_nDots;
}

DWORD CRestChunk::GetShownBasePitch() const
{
    const CMeasure* pMeasure = GetMeasure();
    // Only the exact default pitch steps aside. A rest placed anywhere else stays there, and one
    // moved back to the default steps aside again.
    if (m_nBasePitch != kDefaultBasePitch || m_nVoice < 0 || pMeasure == nullptr || pMeasure->IsOnTablatureStaff()
        || pMeasure->CountUsedVoices() < 2)
        return m_nBasePitch;
    // Two spaces aside; a whole or half rest, which sits on a line, one.
    const DWORD steps = GetShownDurationCode() <= 3 ? 2 : 4;
    // Voices count from 0, so even ones go up. A quarter rest at 0x88004 is shown at 0x88008 in
    // voice 0 and at 0x88000 in voice 1.
    return m_nVoice % 2 == 0 ? m_nBasePitch + steps : m_nBasePitch - steps;
}

int CRestChunk::GetTopExtent(bool) const
{
    const int base = int(GetShownBasePitch());
    const int code = GetShownDurationCode();
    if (code == 4)
        return (base + 3) * 256;
    if (code >= 7 && code <= 9)
        return (base + 4) * 256;
    return (base + 2) * 256;
}

// The subtracted amounts are whole steps of 256: 768 is three, 1280 five and 512 two. A 128th rest
// shown at 0x88004 thus reaches from 0x87FFF up to 0x88008, nine steps. A whole or half rest ends
// at its base.
int CRestChunk::GetBottomExtent(bool) const
{
    const int base = int(GetShownBasePitch()) * 256;
    switch (GetShownDurationCode()) {
    case 2:
    case 3:
        return base;
    case 6:
    case 7:
    case 8:
        return base - 768;
    case 9:
        return base - 1280;
    default:
        return base - 512;
    }
}

// The top and bottom pitches are the stored word, not the shown one, so stepping aside for other
// voices doesn't change them.
DWORD CRestChunk::GetTopPitch() const
{
    return m_nBasePitch;
}

DWORD CRestChunk::GetBottomPitch() const
{
    return m_nBasePitch;
}

bool CRestChunk::IsOnStaffAbove() const
{
    return (m_nBasePitch & kPitchWordStaffMask) == kPitchWordStaffAbove;
}

bool CRestChunk::IsOnStaffBelow() const
{
    return (m_nBasePitch & kPitchWordStaffMask) == kPitchWordStaffBelow;
}

// The own staff gives 0x80001 rather than its plain bits; the other staves give their bits
// unchanged.
int CRestChunk::GetStaffSelector() const
{
    const DWORD bits = m_nBasePitch & kPitchWordStaffMask;
    return int(bits) + (bits == kPitchWordOwnStaff ? 1 : 0);
}

void CRestChunk::SetBasePitch(DWORD nPitch)
{
    m_nBasePitch = nPitch;
    // A rest that isn't in an event yet has no voices to arrange.
    if (m_pVerticalEvent != nullptr)
        m_pVerticalEvent->ArrangeVoices();
}

void CRestChunk::Place(CGraphicEntryPool* pPool, int nEventEntry, int nStaffSpace, int nOriginX,
                       std::vector<int>* pIndices, int)
{
    if (m_pVerticalEvent == nullptr)
        return;
    const int eventX = nOriginX + GetX(nStaffSpace);
    // The list may already hold entries of other chunks; GrowEventEntry gets this start to find
    // those added here.
    const size_t first = pIndices->size();
    const CMeasure* pMeasure = GetMeasure();
    if (pMeasure != nullptr && pMeasure->IsOnTablatureStaff()) {
        // Tablature: the rhythm sign between the staff's top line and 1280
        // below its bottom line, raised for the upper voice.
        const int raise = m_nVoice == 0 ? 1280 : 0;
        const int bottom = int(kPitchWordOwnStaff | DWORD(pMeasure->GetLowestLinePos() & 0xFFFF)) * 256;
        // Lines lie two steps apart, so the top line of a six-line staff is ten steps above the
        // lowest. The position is cut to 16 bits before the staff bits are joined to it.
        const int top = int(kPitchWordOwnStaff
                            | DWORD((pMeasure->GetLowestLinePos() + 2 * (pMeasure->GetLineCount() - 1)) & 0xFFFF))
                        * 256;
        const int index = TakeGraphicEntry(pPool);
        if (index < 0)
            return;
        (*pPool)[index].Set(this, eventX - 9 * nStaffSpace / 16, bottom - 1280 + raise, eventX + 9 * nStaffSpace / 16,
                            top + raise, eventX);
        pIndices->push_back(index);
    } else {
        // A head is 9/8 of a staff space. With a space of 64 it is 72 wide, and an offset of 2
        // quarters moves the rest by 36.
        const int head = nStaffSpace * 9 / 8;
        int left = eventX + head * m_nXOffset / 4;
        int right = left + head * GetRestWidth() / 4;
        const CSystem* pColumn = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
        // The rest is centred only when its event is the measure's only one; otherwise it stays at
        // its event's place, though it may still be shown as a measure rest.
        if (pColumn != nullptr && pMeasure->CountEvents() == 1 && IsMeasureRest()) {
            // A measure of rest stands in the middle of the measure's room
            // for notes, its glyph's width centred there.
            const int width = head * kMeasureRestGlyphQuarters / 4;
            // With a left edge of 100, a right edge of 500 and an inset of 40, the middle is 100 +
            // 360 / 2 = 280 before the origin is added. A head of 72 makes the glyph 108 wide,
            // from 226 to 334.
            const int middle = nOriginX + pColumn->GetLeftX()
                               + (pColumn->GetRightX() - pColumn->GetRightInset() - pColumn->GetLeftX()) / 2;
            left = middle - width / 2 + head * m_nXOffset / 4;
            right = left + width;
        } else if (GetShownDurationCode() == 2 && m_pVerticalEvent->CountVoiceChunks() == 1) {
            // A whole rest alone in its event hangs from the line a head further left.
            left -= head;
            right -= head;
        }
        const int top = GetTopExtent(false);
        const int bottom = GetBottomExtent(false);
        const int index = TakeGraphicEntry(pPool);
        if (index < 0)
            return;
        (*pPool)[index].Set(this, left, bottom, right, top, left);
        pIndices->push_back(index);
        int low = 0;
        int high = 0;
        const MarkStack stack = GetMarkStack();
        if (m_nFermata != 0 && stack.InkRange(m_nFermata < 0, &low, &high)) {
            // The fermata gets an entry of its own so that it can be picked and deleted without
            // the rest. If the pool has none left, the rest is still placed.
            const int fermata = TakeGraphicEntry(pPool);
            if (fermata >= 0) {
                // The sign's ink, centred on the rest.
                const int half = std::max((right - left) / 2, stack.HalfWidth(m_nFermata < 0) * nStaffSpace / 512);
                const int middle = (left + right) / 2;
                (*pPool)[fermata].Set(this, middle - half, low, middle + half, high, left);
                (*pPool)[fermata].entryFlags |= m_nFermata < 0 ? kEntryFermataAbove : kEntryFermataBelow;
                pIndices->push_back(fermata);
            }
        }
    }
    GrowEventEntry(pPool, nEventEntry, *pIndices, first);
}

// The extents are shifted back to steps, and the stack starts two steps above the rest and four
// below it. A quarter rest shown at 0x88004 gives 0x88009 and 0x87FFE.
MarkStack CRestChunk::GetMarkStack() const
{
    return MarkStack::Build((GetTopExtent(false) >> 8) + 2, (GetBottomExtent(false) >> 8) - 4, nullptr, m_nFermata);
}

void CRestChunk::SetBasePitchUndoable(CTransaction* pTransaction, DWORD nPitch)
{
    if (pTransaction != nullptr)
        pTransaction->Execute(new COpRestBasePitch(this, nPitch));
}

bool CRestChunk::DeleteUndoable(CTransaction* pTransaction)
{
    if (pTransaction == nullptr)
        return false;
    pTransaction->Begin(IDS_UNDO_DELETE_REST);
    bool bDone = true;
    if (pTransaction->HasHistory()) {
        // The resets run while the rest is still in its event, so they must stay ahead of the
        // stem's deletion. Only the deletion decides the result.
        SetDotsUndoable(pTransaction, 0, false);
        SetLayerUndoable(pTransaction, 0);
        SetFermataUndoable(pTransaction, 0);
        SetParamByIdUndoable(pTransaction, PARAM_FERMATA_VALUE, 50);
        SetHiddenUndoable(pTransaction, false);
        SetBasePitchUndoable(pTransaction, kDefaultBasePitch);
        bDone = pTransaction->Execute(new COpStemDel(this));
    } else {
        Detach(true);
    }
    pTransaction->End();
    return bDone;
}

void CRestChunk::PasteInto(CVerticalEventChunk* pTarget, int nSlot, CTransaction* pTransaction,
                           CPasteAssociationsMap* pMap, const BYTE*)
{
    // Rests paste the same way onto tablature staves.
    if (pTarget == nullptr || pTransaction == nullptr)
        return;
    CRestChunk* pCopy = pTransaction->InsertRest(pTarget, nSlot, m_nDurationCode);
    if (pCopy == nullptr)
        return;
    // The map is keyed by the id of the rest copied from and leads to the new rest.
    if (pMap != nullptr)
        pMap->Associate(GetId(), pCopy);
    pCopy->SetDotsUndoable(pTransaction, m_nDots, false);
    pCopy->SetLayerUndoable(pTransaction, m_nLayer);
    pCopy->SetFermataUndoable(pTransaction, m_nFermata);
    pCopy->SetParamByIdUndoable(pTransaction, PARAM_FERMATA_VALUE, m_nFermataValue);
    // The stored pitch is copied, not the shown one, so the copy steps aside by its own voice and
    // measure.
    pCopy->SetBasePitchUndoable(pTransaction, m_nBasePitch);
}

bool CRestChunk::DeleteUndoable(CTransaction* pTransaction, const CDrawnItem* pItem)
{
    const unsigned flags = pItem != nullptr ? pItem->flags : 0;
    // Without a transaction this also goes to the other overload, which then returns false.
    if ((flags & (kEntryFermataAbove | kEntryFermataBelow)) == 0 || pTransaction == nullptr)
        return DeleteUndoable(pTransaction);
    pTransaction->Begin(IDS_UNDO_DELETE_ARTICULATION);
    SetFermataUndoable(pTransaction, 0);
    pTransaction->End();
    return true;
}

void CRestChunk::AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry)
{
    const CMeasure* pMeasure = GetMeasure();
    if (pPool == nullptr || pEntry == nullptr || (pMeasure != nullptr && pMeasure->IsOnTablatureStaff()))
        return;
    const int index = TakeHandle(pPool);
    if (index < 0)
        return;
    (*pPool)[index].Set((pEntry->left + pEntry->right) / 2, GetShownBasePitch() << 8, 0, this, HANDLE_MOVE_PITCH);
    pIndices->push_back(index);
}

void CRestChunk::DragTo(CDrawnItem* pItem, int, int y, CTransaction* pTransaction)
{
    if (pItem == nullptr || pItem->handleKind != HANDLE_MOVE_PITCH)
        return;
    // The handle starts at the shown pitch, so a drag sets out from where the rest is seen. The
    // low 8 bits are a fraction of a step and are dropped: 0x8800780 becomes 0x88007.
    SetBasePitchUndoable(pTransaction, DWORD(y) >> 8);
}

void CRestChunk::TransposeUndoable(CTransaction* pTransaction, int nSteps, int)
{
    // Negative steps work through unsigned wraparound: -2 takes 0x88004 to 0x88002.
    SetBasePitchUndoable(pTransaction, m_nBasePitch + DWORD(nSteps));
}

bool CRestChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int nOption)
{
    constexpr int kLastRestTool = ID_TOOL_REST_BREVE + 8;
    const bool bRestTool = nTool >= ID_TOOL_REST_BREVE && nTool <= kLastRestTool;
    if ((nOption & 1) != 0)
        return true;
    if ((nMode & kModeInsert) != 0) {
        // Giving a rest the value it already has is no change, so its own tool is refused. A longa
        // matches none of the nine tools and accepts them all.
        if (bRestTool)
            return nTool != ID_TOOL_REST_BREVE + m_nDurationCode - 1;
        if (nTool == ID_TOOL_DOT || nTool == ID_TOOL_DOUBLE_DOT)
            return m_nDots < kMaxDots;
        // The fermata and the other symbols a rest can carry.
        if (nTool == ID_TOOL_FERMATA || (nTool >= ID_TOOL_DUPLET && nTool <= ID_TOOL_CUSTOM_TUPLET)
            || nTool == ID_TOOL_SEPTUPLET)
            return true;
    }
    // Insert and remove can both be set: a tool that the insert branch doesn't settle is tried
    // here and then against the remaining modes.
    if ((nMode & kModeRemove) != 0) {
        if (nTool == 0 || bRestTool)
            return true;
        if (nTool == ID_TOOL_DOT || nTool == ID_TOOL_DOUBLE_DOT)
            return m_nDots > 0;
        if (nTool == ID_TOOL_FERMATA)
            return m_nFermata != 0;
    }
    // The last test needs both bits of 0x10010, hence the comparison with the whole mask; either
    // bit alone is not enough.
    return (nMode & (0x100 | 0x400 | 0x100000)) != 0 || ((nMode & 0x10010) == 0x10010 && nTool == 0);
}

} // namespace qv
