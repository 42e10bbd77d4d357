/*
 * Keeps a chunk tied to its measure and its horizontal position, and turns loading, dragging,
 * aligning and deleting into changes of those two values. Reading leaves the measure as a bare id
 * until SetMeasure sets the pointer and enters the chunk in the measure's list; RemoveFromMeasure
 * undoes both. Edits reach the document as operations run through a transaction, and position
 * changes and deletion also have a direct path for when no history is kept. CMeasureSimplePosChunk
 * adds a vertical pitch position and a drag that may hand the chunk to a neighbouring measure.
 */
#include "Score/MeasureChunk.h"

#include "Ids/StringIds.h"
#include "Score/Measure.h"
#include "Score/Operations/OpMeasureChunk.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <climits>

namespace qv {

namespace {

// The version from which positioned symbols store their hidden flag.
constexpr WORD kFirstVersionWithHiddenFlag = 582;

// A line x as a position in the measure: (x - left) / width x 32768, truncated.
bool LineXToPosition(const CMeasure* pMeasure, int x, long long* pPosition)
{
    const int width = pMeasure->GetWidth();
    // A measure without width has no positions to divide by; false tells the drag code to leave X
    // alone.
    if (width == 0)
        return false;
    // With left 100 and width 400, x 300 gives 200 / 400 x 32768 = 16384, the middle. Points
    // outside the measure give values below 0 or above 32768, which callers must handle
    // themselves. The clamp keeps the later cast to int in range.
    const double position = double(x - pMeasure->GetLeft()) / double(width) * 32768.0;
    *pPosition = (long long)std::clamp(position, double(INT_MIN), double(INT_MAX));
    return true;
}

// A null transaction and one without history count the same: callers then change or destroy the
// chunk directly.
bool IsUndoRecorded(const CTransaction* pTransaction)
{
    return pTransaction != nullptr && pTransaction->HasHistory();
}

} // namespace

// ---------------------------------------------------------- CMeasureChunk

CMeasureChunk::CMeasureChunk(DWORD nTag, DWORD nId)
    : CChunk(nTag, nId)
{
}

void CMeasureChunk::PrepareLinkIds()
{
    // A chunk being read has no rows yet.
    if (m_linkIds.empty()) {
        m_linkIds.LayOut({1, 0, 0});
        return;
    }
    CChunk::PrepareLinkIds();
    // Whatever the base class left in row 0, it ends with one slot, padded with 0 or cut down,
    // because Read and GetLinkedMeasureId use only the first.
    m_linkIds[0].resize(1, 0);
}

void CMeasureChunk::Read(CRozReader* pReader)
{
    CChunk::Read(pReader);
    // Needs row 0 to have its slot by now, since the id is read straight into it. The order, id
    // and then X, must stay that of WriteBody.
    pReader->ReadRaw(&m_linkIds[0][0], 4);
    pReader->ReadRaw(&m_nX, 4);
}

void CMeasureChunk::Link(CScoreObject*)
{
}

void CMeasureChunk::WriteBody(CRozWriter* pWriter, bool)
{
    // A chunk outside any measure stores id 0, which is also what GetLinkedMeasureId answers when
    // there is no id.
    const DWORD measureId = m_pMeasure != nullptr ? m_pMeasure->GetId() : 0;
    pWriter->WriteRaw(&measureId, 4);
    pWriter->WriteRaw(&m_nX, 4);
}

bool CMeasureChunk::IsMeasureChunk() const
{
    return true;
}

DWORD CMeasureChunk::GetLinkedMeasureId() const
{
    return m_linkIds.empty() || m_linkIds[0].empty() ? 0 : DWORD(m_linkIds[0][0]);
}

bool CMeasureChunk::IsLongChunk() const
{
    return false;
}

bool CMeasureChunk::HasLongChunkTag() const
{
    // Every kind's piece: deleting one deletes its whole spanner, also in
    // the measures around (an ottava or a beam that runs on across the
    // barline).
    static constexpr DWORD kPieceTags[] = {MakeTag("acc~"), MakeTag("al8~"), MakeTag("bea~"), MakeTag("cre~"),
                                           MakeTag("dyn~"), MakeTag("gli~"), MakeTag("oss~"), MakeTag("ped~"),
                                           MakeTag("slu~"), MakeTag("tie~"), MakeTag("tre~"), MakeTag("tri~"),
                                           MakeTag("tup~")};
    return std::find(std::begin(kPieceTags), std::end(kPieceTags), m_nTag) != std::end(kPieceTags);
}

void CMeasureChunk::ClearMarkedDeep()
{
    ClearMarked();
}

void CMeasureChunk::SetUncommonName(const CString&)
{
}

CString CMeasureChunk::GetUncommonName() const
{
    return CString();
}

bool CMeasureChunk::SetMeasure(CMeasure* pMeasure)
{
    // Returning early keeps the chunk from being added a second time to the same measure. A null
    // measure only clears the pointer.
    if (pMeasure == m_pMeasure)
        return false;
    m_pMeasure = pMeasure;
    if (pMeasure != nullptr)
        pMeasure->AddChunk(this);
    // The chunk's MIDI event joins the MIDI measure once the MIDI model
    // gives measures their peers.
    return true;
}

bool CMeasureChunk::RemoveFromMeasure(CMeasure* pMeasure, bool bDestroy, CScoreObjectList* pRemoved)
{
    // The null test comes first so that a chunk without a measure answers false instead of
    // matching null with null.
    if (pMeasure == nullptr || pMeasure != m_pMeasure)
        return false;
    // Cleared before the call, because this object may no longer exist when RemoveChunk returns.
    m_pMeasure = nullptr;
    // The measure destroys the chunk when asked: nothing may touch it afterwards.
    pMeasure->RemoveChunk(this, bDestroy, pRemoved);
    return true;
}

void DestroyMeasureChunk(CMeasureChunk* pChunk)
{
    // A chunk standing in a measure is destroyed through that measure, so its list keeps no
    // dangling pointer; only a free chunk is deleted directly.
    if (pChunk->GetMeasure() != nullptr)
        pChunk->RemoveFromMeasure(pChunk->GetMeasure(), true, nullptr);
    else
        delete pChunk;
}

void CMeasureChunk::MoveToMeasureUndoable(CTransaction* pTransaction, CMeasure* pMeasure, int x)
{
    // The measure changes first, so that x is then applied as a fraction of the new measure's
    // width.
    if (pMeasure != m_pMeasure)
        SetMeasureUndoable(pTransaction, pMeasure);
    SetPositionUndoable(pTransaction, x);
}

bool CMeasureChunk::SetPositionUndoable(CTransaction* pTransaction, int x)
{
    if (!IsUndoRecorded(pTransaction))
        return COpMeasureChunkMove::ApplyTo(this, x);
    return pTransaction->Execute(new COpMeasureChunkMove(this, x));
}

// The default accepts every x and leaves the proposal unwritten, which is why callers preset it to
// their target.
bool CMeasureChunk::AdjustPosition(int, int*, int)
{
    return true;
}

void CMeasureChunk::SetMeasureUndoable(CTransaction* pTransaction, CMeasure* pMeasure)
{
    // Unlike a position change there is no direct path here: without a transaction the chunk stays
    // where it is.
    if (pMeasure == m_pMeasure || pTransaction == nullptr || pMeasure == nullptr)
        return;
    pTransaction->Execute(new COpMeasureChunkChangeMeasure(this, pMeasure));
}

int CMeasureChunk::GetPitchPos() const
{
    return 0;
}

void CMeasureChunk::SetPitchPosUndoable(CTransaction*, int)
{
}

// Tries up to three places. With the other at 1000, this chunk may refuse and propose 1200; the
// other may refuse that and propose 1300; if this chunk accepts 1300, both move there. When the
// last try fails too, neither has been moved.
bool CMeasureChunk::AlignWith(CTransaction* pTransaction, CMeasureChunk* pOther, int nExtra)
{
    int target = pOther->GetPosition();
    int proposed = target;
    // Here the other chunk already stands at the target, so only this one moves.
    if (AdjustPosition(target, &proposed, nExtra)) {
        SetPositionUndoable(pTransaction, target);
        return true;
    }
    target = proposed;
    int otherProposed = target;
    if (pOther->AdjustPosition(target, &otherProposed, nExtra)) {
        pOther->SetPositionUndoable(pTransaction, target);
        SetPositionUndoable(pTransaction, target);
        return true;
    }
    target = otherProposed;
    if (AdjustPosition(target, &proposed, nExtra)) {
        pOther->SetPositionUndoable(pTransaction, target);
        SetPositionUndoable(pTransaction, target);
        return true;
    }
    return false;
}

void CMeasureChunk::SetPosition(int x)
{
    m_nX = x;
}

void CMeasureChunk::AfterMove()
{
}

bool CMeasureChunk::IsPendingSelectedDeep(DWORD) const
{
    return IsPendingSelected();
}

IPropertiesOwner* CMeasureChunk::GetDocumentProperties() const
{
    const CScore* pScore = m_pMeasure != nullptr ? m_pMeasure->GetScore() : nullptr;
    return pScore != nullptr ? pScore->GetDocumentProperties() : nullptr;
}

void CMeasureChunk::InsertCopyUndoable(CMeasure*, CTransaction*, CPasteAssociationsMap*, const BYTE*, int)
{
}

int CMeasureChunk::GetTime() const
{
    if (m_pMeasure == nullptr)
        return 0;
    // The line from (a, b) to (d, c) maps position to ticks. It starts as the whole measure, 0 to
    // its length, and each neighbouring event found replaces one end. Between events at 8192 (tick
    // 480) and 16384 (tick 960), X 12288 gives 480 + 480 x 4096 / 8192 = 720.
    long long a = 0;
    long long b = 0;
    long long d = MEASURE_X_END;
    long long c = m_pMeasure->GetMeasureLength();
    if (const CVerticalEventChunk* pBefore = m_pMeasure->FindPrevEvent(this)) {
        a = pBefore->GetPosition();
        b = pBefore->GetEventTime();
    }
    if (const CVerticalEventChunk* pAfter = m_pMeasure->FindNextEvent(this)) {
        d = pAfter->GetPosition();
        c = pAfter->GetEventTime();
    }
    // Neighbours at the same position would divide by zero, and ends in reverse order give no
    // usable slope.
    if (d - a <= 0 || c < b)
        return 0;
    // X can be negative after a drag past the start of a line and then counts as the left edge.
    // There is no upper limit, so X beyond the right edge gives a time beyond the end.
    const long long x = std::max(m_nX, 0);
    const long long time = b + (c - b) * (x - a) / (d - a);
    return int(std::clamp<long long>(time, INT_MIN, INT_MAX));
}

int CMeasureChunk::GetX() const
{
    if (m_pMeasure == nullptr)
        return 0;
    // The inverse of LineXToPosition: left 100, width 400 and X 16384 give 300.
    const double x = double(m_pMeasure->GetLeft()) + double(m_pMeasure->GetWidth()) * (double(m_nX) / 32768.0);
    return int(std::clamp(x, double(INT_MIN), double(INT_MAX)));
}

CStaff* CMeasureChunk::GetStaff() const
{
    return m_pMeasure != nullptr ? m_pMeasure->GetStaff() : nullptr;
}

std::uint64_t CMeasureChunk::GetSortKey() const
{
    const int system = m_pMeasure != nullptr ? m_pMeasure->GetSystemIndex() : 0;
    // The DWORD cast stops a negative X from spreading its sign bits into the system half. System
    // 2 with X 16384 gives 0x200004000.
    return std::uint64_t(DWORD(system)) << 32 | DWORD(m_nX);
}

void CMeasureChunk::DragTo(CDrawnItem* pItem, int x, int y, CTransaction* pTransaction)
{
    if (pItem == nullptr || m_pMeasure == nullptr)
        return;
    // This handle changes a measure parameter from y; the chunk itself does not move.
    if (pItem->handleKind == HANDLE_LYRIC_LINE) {
        // The lyric line of a staff line is its first measure's.
        const CStaffLine* pLine = pItem->owner;
        if (pLine != nullptr && !pLine->m_measures.empty() && pLine->m_measures.front() != nullptr)
            pLine->m_measures.front()->SetParamUndoable(pTransaction, CMeasure::PARAM_LYRICS_POS, y);
        return;
    }
    if (pItem->handleKind != HANDLE_MOVE_X)
        return;
    long long position = 0;
    if (!LineXToPosition(m_pMeasure, x, &position))
        return;
    // Limited to the measure's own edges, so this drag never changes the measure.
    int target = int(std::clamp<long long>(position, 0, MEASURE_X_END));
    int proposed = target;
    // A refused position is replaced by the kind's proposal, which is not checked again.
    if (!AdjustPosition(target, &proposed, 0))
        target = proposed;
    SetPositionUndoable(pTransaction, target);
}

bool CMeasureChunk::DeleteUndoable(CTransaction* pTransaction)
{
    // On this path the chunk is gone once true comes back, so callers must not use it afterwards.
    // Without a measure the result is false and the chunk lives on.
    if (!IsUndoRecorded(pTransaction))
        return RemoveFromMeasure(m_pMeasure, true, nullptr);
    pTransaction->Begin(IDS_UNDO_CHUNK_VISIBILITY);
    pTransaction->Execute(new COpHideChunk(this, false));
    pTransaction->End();
    pTransaction->Execute(new COpMeasureChunkDel(this));
    return true;
}

void CMeasureChunk::SetHiddenUndoable(CTransaction* pTransaction, bool bHidden)
{
    // Without a transaction the flag keeps its value.
    if (pTransaction == nullptr)
        return;
    pTransaction->Begin(IDS_UNDO_CHUNK_VISIBILITY);
    pTransaction->Execute(new COpHideChunk(this, bHidden));
    pTransaction->End();
}

void CMeasureChunk::SetUncommonNameUndoable(CTransaction* pTransaction, const CString& strName)
{
    if (pTransaction != nullptr)
        pTransaction->Execute(new COpMeasureChunkSetUncommonName(this, strName));
}

// ------------------------------------------------- CMeasureSimplePosChunk

CMeasureSimplePosChunk::CMeasureSimplePosChunk(DWORD nTag, DWORD nId, DWORD nPitchPos)
    : CMeasureChunk(nTag, nId)
    , m_nPitchPos(nPitchPos)
{
}

void CMeasureSimplePosChunk::Read(CRozReader* pReader)
{
    CMeasureChunk::Read(pReader);
    pReader->ReadRaw(&m_nPitchPos, 4);
    // Older records lack this byte; reading it anyway would shift everything that follows by one.
    // A position without staff bits, such as 0x00008000, becomes 0x08008000 below.
    if (pReader->GetVersion() >= kFirstVersionWithHiddenFlag) {
        BYTE hidden = 0;
        pReader->ReadRaw(&hidden, 1);
        m_bHidden = hidden != 0;
    }
    // Older files stored positions on the own staff without the staff bits.
    if ((m_nPitchPos & PITCH_POS_STAFF_MASK) == 0)
        m_nPitchPos |= PITCH_POS_OWN_STAFF;
}

void CMeasureSimplePosChunk::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CMeasureChunk::WriteBody(pWriter, bSelectionOnly);
    pWriter->WriteRaw(&m_nPitchPos, 4);
    // Written unconditionally, so the reader finds it only if the file's version is at least
    // kFirstVersionWithHiddenFlag.
    const BYTE hidden = m_bHidden ? 1 : 0;
    pWriter->WriteRaw(&hidden, 1);
}

int CMeasureSimplePosChunk::GetPitchPos() const
{
    return int(m_nPitchPos);
}

void CMeasureSimplePosChunk::SetPitchPosUndoable(CTransaction* pTransaction, int nPitchPos)
{
    if (pTransaction != nullptr)
        pTransaction->Execute(new COpMeasureChunkSimplePosPitch(this, nPitchPos));
}

void CMeasureSimplePosChunk::AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry)
{
    const int index = TakeHandle(pPool);
    // A negative index means no handle was to be had; the chunk then gets none and the list stays
    // unchanged.
    if (index < 0)
        return;
    (*pPool)[index].Set(pEntry->anchor, m_nPitchPos, 3, this, HANDLE_MOVE_FREE);
    pIndices->push_back(index);
}

void CMeasureSimplePosChunk::DragTo(CDrawnItem* pItem, int x, int y, CTransaction* pTransaction)
{
    if (pItem == nullptr || pItem->handleKind != HANDLE_MOVE_FREE || m_pMeasure == nullptr || pTransaction == nullptr)
        return;
    // The vertical part comes before the width test, so it takes effect even in a measure of zero
    // width.
    pTransaction->Execute(new COpMeasureChunkSimplePosPitch(this, y));
    long long position = 0;
    if (!LineXToPosition(m_pMeasure, x, &position))
        return;
    const CStaffLine* pLine = pItem->owner;
    // Without a staff line both flags are false, and the drag may cross either way.
    const bool bFirstOfLine = pLine != nullptr && !pLine->m_measures.empty() && pLine->m_measures.front() == m_pMeasure;
    const bool bLastOfLine = pLine != nullptr && !pLine->m_measures.empty() && pLine->m_measures.back() == m_pMeasure;
    // A drag crosses one measure boundary at most; beyond the ends of the
    // line the position stays outside the measure.
    if (position < 0 && !bFirstOfLine) {
        if (CMeasure* pPrevious = m_pMeasure->GetPrevMeasureOfStaff()) {
            pTransaction->Execute(new COpMeasureChunkChangeMeasure(this, pPrevious));
            // The second addition and remainder turn C++'s negative remainder into a position from
            // the left edge: -1000 becomes 31768 in the previous measure.
            position = ((position % MEASURE_X_END) + MEASURE_X_END) % MEASURE_X_END;
        } else {
            position = 0;
        }
    } else if (position > MEASURE_X_END && !bLastOfLine) {
        if (CMeasure* pNext = m_pMeasure->GetNextMeasureOfStaff()) {
            pTransaction->Execute(new COpMeasureChunkChangeMeasure(this, pNext));
            // Shifting by one keeps an exact right edge at the right edge: 33768 becomes 1000, but
            // 65536 becomes 32768 and not 0.
            position = (position - 1) % MEASURE_X_END + 1;
        } else {
            position = MEASURE_X_END;
        }
    }
    // Runs after any change of measure, since the wrapped position belongs to the new one.
    pTransaction->Execute(new COpMeasureChunkMove(this, int(position)));
}

bool CMeasureSimplePosChunk::DeleteUndoable(CTransaction* pTransaction)
{
    // Sets the pitch position to the value it already has, so that the history holds it ahead of
    // the deletion. It must precede the base call, which takes the chunk away.
    if (IsUndoRecorded(pTransaction))
        pTransaction->Execute(new COpMeasureChunkSimplePosPitch(this, int(m_nPitchPos)));
    return CMeasureChunk::DeleteUndoable(pTransaction);
}

} // namespace qv
