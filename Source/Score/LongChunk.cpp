/*
 * Keeps spanners, marks that may stretch over several measures, as cooperating objects: a data
 * held by a staff, markers that sit in measures and fix its ends, and up to one piece per covered
 * measure. When a marker has moved, Recalc rebuilds the pieces between the two end measures,
 * collects what is covered and lays the pieces out. The objects point at each other, so the
 * destructors clear the links on the other side. Edits run as operations of a transaction, and
 * several are applied directly when it keeps no history.
 */
#include "Ids/StringIds.h"
#include "Score/LongChunk.h"
#include "Base/Logging.h"

#include "Score/Chunk.h"
#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/OpMeasure.h"
#include "Score/Operations/OpMeasureChunk.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Part.h"
#include "Score/RozStream.h"
#include "Score/ScoreObject.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <climits>

namespace qv {

namespace {

// Rows of m_linkIds in a spanner data: one staff id, then the start and end ids, then a list of
// free length that AddLinkId2 fills.
enum { LONG_ROW_STAFF = 0, LONG_ROW_ENDS = 1, LONG_ROW_KIND = 2 };

// Gives null for a null chunk and also for an end that is a note or chord, so callers can pass
// either end of any spanner.
CLongChunkEnd* AsMarker(CChunk* pChunk)
{
    return dynamic_cast<CLongChunkEnd*>(pChunk);
}

CMeasure* MeasureOf(const CChunk* pChunk)
{
    const auto* pMeasureChunk = dynamic_cast<const CMeasureChunk*>(pChunk);
    return pMeasureChunk != nullptr ? pMeasureChunk->GetMeasure() : nullptr;
}

CStaff* StaffOf(const CChunk* pChunk)
{
    const CMeasure* pMeasure = MeasureOf(pChunk);
    return pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
}

} // namespace

// The last character of a tag lies in its low byte, so one masked compare turns away a tag such as
// "slu~" before the 13 tags are searched.
bool IsLongChunkDataTag(DWORD nTag)
{
    // Each of them ends in '-': a load asks this of every record.
    if ((nTag & 0xFF) != DWORD('-'))
        return false;
    static constexpr DWORD kTags[] = {MakeTag("acc-"), MakeTag("al8-"), MakeTag("bea-"), MakeTag("cre-"),
                                      MakeTag("dyn-"), MakeTag("gli-"), MakeTag("oss-"), MakeTag("ped-"),
                                      MakeTag("slu-"), MakeTag("tie-"), MakeTag("tre-"), MakeTag("tri-"),
                                      MakeTag("tup-")};
    return std::find(std::begin(kTags), std::end(kTags), nTag) != std::end(kTags);
}

// ========================================================== CLongChunkData

CLongChunkData::CLongChunkData(DWORD nTag, DWORD nId)
    : CScoreObject(nTag, nId)
{
}

// Destroys the pieces but leaves the end markers alive, merely cutting their link to this data.
CLongChunkData::~CLongChunkData()
{
    // The list is moved into a local first: a dying piece that still has its data calls
    // ForgetPiece, which would erase from m_pieces while the loop walks it.
    std::vector<CLongChunk*> pieces;
    pieces.swap(m_pieces);
    for (CLongChunk* pPiece : pieces) {
        pPiece->ReleaseData();
        DestroyMeasureChunk(pPiece);
    }
    // A marker that kept its pointer would call DetachEnd on the destroyed data from its own
    // destructor. One that already belongs to another data is left as it is.
    for (CChunk* pEnd : {m_pStart, m_pEnd}) {
        if (CLongChunkEnd* pMarker = AsMarker(pEnd); pMarker != nullptr && pMarker->GetData() == this)
            pMarker->SetData(nullptr);
    }
    m_pStart = nullptr;
    m_pEnd = nullptr;
    // A data destroyed without Remove (a damaged one dropping itself) must
    // not stay in its staff's list.
    if (m_pStaff != nullptr)
        m_pStaff->RemoveLongChunkData(this);
}

// ------------------------------------------------------------- selection

void CLongChunkData::SetSelected(bool bSelected)
{
    // The own flag is set before the ends are told. A marker passes the change back to its data,
    // and finding the state equal there is what stops the two SetSelected methods from calling
    // each other forever.
    CScoreObject::SetSelected(bSelected);
    for (CChunk* pEnd : {m_pStart, m_pEnd}) {
        if (pEnd != nullptr && pEnd->IsSelected() != bSelected)
            pEnd->SetSelected(bSelected);
    }
}

bool CLongChunkData::CommitSelection()
{
    // The pending state is read before m_bSelected is reset. The spanner then becomes selected if
    // it was pending itself, if an end is selected, or if an end's whole measure is pending;
    // SetSelected carries this to the other end.
    const bool bPending = IsPendingSelected();
    m_bSelected = 0;
    auto endSelects = [](CChunk* pEnd) {
        if (pEnd == nullptr)
            return false;
        const CMeasure* pMeasure = MeasureOf(pEnd);
        return pEnd->IsSelected() || (pMeasure != nullptr && pMeasure->IsWholePending());
    };
    if (bPending || endSelects(m_pStart) || endSelects(m_pEnd))
        SetSelected(true);
    return IsSelected();
}

// ----------------------------------------------------------------- record

void CLongChunkData::PrepareLinkIds()
{
    // Three rows mean the layout is already in place, so ids stored earlier survive and the
    // setters below may be called in any order. Without this step their fixed indices would reach
    // outside the vector.
    if (m_linkIds.size() == 3)
        return;
    m_linkIds.resize(3);
    m_linkIds[LONG_ROW_STAFF].resize(1, 0);
    m_linkIds[LONG_ROW_ENDS].resize(2, 0);
}

void CLongChunkData::SetStaffLinkId(DWORD nId)
{
    PrepareLinkIds();
    m_linkIds[LONG_ROW_STAFF][0] = int(nId);
}

void CLongChunkData::SetEndLinkIds(DWORD nStartId, DWORD nEndId)
{
    PrepareLinkIds();
    m_linkIds[LONG_ROW_ENDS][0] = int(nStartId);
    m_linkIds[LONG_ROW_ENDS][1] = int(nEndId);
}

void CLongChunkData::AddLinkId2(DWORD nId)
{
    PrepareLinkIds();
    m_linkIds[LONG_ROW_KIND].push_back(int(nId));
}

int CLongChunkData::CountLinkIds2() const
{
    return m_linkIds.size() == 3 ? int(m_linkIds[LONG_ROW_KIND].size()) : 0;
}

// The field order must match WriteBody: staff, start and end ids, then the hidden byte. Nothing is
// resolved here; the ids wait in m_linkIds until the staff and Link turn them into pointers.
void CLongChunkData::Read(CRozReader* pReader)
{
    m_linkIds.clear();
    PrepareLinkIds();
    m_linkIds[LONG_ROW_STAFF][0] = int(ReadScalar<DWORD>(pReader));
    m_linkIds[LONG_ROW_ENDS][0] = int(ReadScalar<DWORD>(pReader));
    m_linkIds[LONG_ROW_ENDS][1] = int(ReadScalar<DWORD>(pReader));
    m_bHidden = ReadScalar<BYTE>(pReader) != 0;
}

void CLongChunkData::Link(CScoreObject* pObject)
{
    // The staff binds its spanner data (CStaff::Link), so that a data
    // points to a staff exactly when that staff holds it.
    if (!HasMarkers() || m_linkIds.size() != 3)
        return;
    auto* pMarker = dynamic_cast<CLongChunkEnd*>(pObject);
    if (pMarker == nullptr)
        return;
    // Only a marker that names this data and belongs to no other one.
    if (pMarker->GetDataLinkId() != m_nId || (pMarker->GetData() != nullptr && pMarker->GetData() != this))
        return;
    // Tag and recorded id must both agree, and an end that is already bound is not replaced, so a
    // second marker with the same id changes nothing.
    const DWORD id = pObject->GetId();
    if (pObject->GetTag() == GetStartTag() && DWORD(m_linkIds[LONG_ROW_ENDS][0]) == id && m_pStart == nullptr)
        AttachEnd(pMarker);
    else if (pObject->GetTag() == GetEndTag() && DWORD(m_linkIds[LONG_ROW_ENDS][1]) == id && m_pEnd == nullptr)
        AttachEnd(pMarker);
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
    // The ids come from the live pointers, not from m_linkIds, and a staff or end that is not
    // bound is written as 0.
    WriteScalar<DWORD>(pWriter, m_pStaff != nullptr ? m_pStaff->GetId() : 0);
    WriteScalar<DWORD>(pWriter, m_pStart != nullptr ? m_pStart->GetId() : 0);
    WriteScalar<DWORD>(pWriter, m_pEnd != nullptr ? m_pEnd->GetId() : 0);
    WriteScalar<BYTE>(pWriter, m_bHidden ? 1 : 0);
}

// ------------------------------------------------------------------ ends

bool CLongChunkData::SetStaff(CStaff* pStaff)
{
    // m_pStaff is not assigned in this method: the staff's own list makes the change, which keeps
    // list and pointer in step. Passing the current staff does nothing, and null takes the data
    // off its staff.
    if (pStaff == m_pStaff && pStaff != nullptr)
        return true;
    if (pStaff != nullptr)
        pStaff->AttachLongChunkData(this);
    else if (m_pStaff != nullptr)
        m_pStaff->RemoveLongChunkData(this);
    return true;
}

// The marker's own tag picks the slot. Its back pointer is set last, so a marker with a foreign
// tag is left untouched.
void CLongChunkData::AttachEnd(CChunk* pChunk)
{
    CLongChunkEnd* pMarker = AsMarker(pChunk);
    if (!HasMarkers() || pMarker == nullptr)
        return;
    if (pChunk->GetTag() == GetStartTag())
        m_pStart = pChunk;
    else if (pChunk->GetTag() == GetEndTag())
        m_pEnd = pChunk;
    else
        return;
    pMarker->SetData(this);
}

// Called by a marker's destructor, and harmless for a chunk that is not an end of this data. The
// back pointer is cleared just when it names this data, so a marker bound elsewhere keeps its
// link.
void CLongChunkData::DetachEnd(CChunk* pChunk)
{
    if (pChunk == nullptr || (pChunk != m_pStart && pChunk != m_pEnd))
        return;
    if (pChunk == m_pStart)
        m_pStart = nullptr;
    if (pChunk == m_pEnd)
        m_pEnd = nullptr;
    if (CLongChunkEnd* pMarker = AsMarker(pChunk); pMarker != nullptr && pMarker->GetData() == this)
        pMarker->SetData(nullptr);
}

// A kind that has no markers counts as complete without a look at its ends.
bool CLongChunkData::IsComplete() const
{
    return !HasMarkers() || (m_pStart != nullptr && m_pEnd != nullptr);
}

CMeasure* CLongChunkData::GetStartMeasure() const
{
    return MeasureOf(m_pStart);
}

CMeasure* CLongChunkData::GetEndMeasure() const
{
    return MeasureOf(m_pEnd);
}

int CLongChunkData::GetStartLineX() const
{
    const auto* pMarker = dynamic_cast<const CMeasureChunk*>(m_pStart);
    return pMarker != nullptr ? pMarker->GetX() : 0;
}

int CLongChunkData::GetEndLineX() const
{
    const auto* pMarker = dynamic_cast<const CMeasureChunk*>(m_pEnd);
    return pMarker != nullptr ? pMarker->GetX() : 0;
}

// Returns the vertical events from the start marker up to, but not including, the end marker, in
// measure order and by position within a measure. With markers at 100 and 400 in one measure,
// events at 100 and 399 are taken and one at 400 is not. Missing ends, ends on different staves or
// an end measure before the start measure give an empty list.
std::vector<CVerticalEventChunk*> CLongChunkData::CollectCoveredEvents() const
{
    std::vector<CVerticalEventChunk*> events;
    const auto* pStart = dynamic_cast<const CMeasureChunk*>(m_pStart);
    const auto* pEnd = dynamic_cast<const CMeasureChunk*>(m_pEnd);
    CMeasure* pFirst = pStart != nullptr ? pStart->GetMeasure() : nullptr;
    CMeasure* pLast = pEnd != nullptr ? pEnd->GetMeasure() : nullptr;
    const int first = pFirst != nullptr ? pFirst->GetIndexInStaff() : -1;
    const int last = pLast != nullptr ? pLast->GetIndexInStaff() : -1;
    // A non-negative first with last not below it also proves that both measure pointers are
    // non-null, which the staff comparison relies on.
    if (first < 0 || last < first || pFirst->GetStaff() != pLast->GetStaff())
        return events;
    CMeasure* pMeasure = pFirst;
    for (int index = first; index <= last && pMeasure != nullptr; ++index) {
        // Marks where this measure's events begin, so that the sort below reorders them alone and
        // leaves the earlier measures in place.
        const size_t begin = events.size();
        for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
            CVerticalEventChunk* pEvent = AsMeasureEvent(pChunk);
            if (pEvent == nullptr)
                continue;
            // From the start marker's place on, up to the end marker's.
            if (pMeasure == pFirst && pEvent->GetPosition() < pStart->GetPosition())
                continue;
            if (pMeasure == pLast && pEvent->GetPosition() >= pEnd->GetPosition())
                continue;
            events.push_back(pEvent);
        }
        // The list may not be sorted yet while a file is linked.
        std::stable_sort(events.begin() + std::ptrdiff_t(begin), events.end(),
                         [](const CVerticalEventChunk* a, const CVerticalEventChunk* b) {
                             return a->GetPosition() < b->GetPosition();
                         });
        if (pMeasure == pLast)
            break;
        pMeasure = pMeasure->GetNextMeasureOfStaff();
    }
    return events;
}

// ---------------------------------------------------------------- pieces

CLongChunk* CLongChunkData::NewPiece(DWORD)
{
    // A kind that does not override this has no pieces; RebuildPieces skips the null.
    return nullptr;
}

void CLongChunkData::Recalc()
{
    // The order matters: the layout reached through AfterChange works on m_pieces, so these must
    // already match the current end measures.
    RebuildPieces(GetStartMeasure(), GetEndMeasure());
    CollectCovered();
    AfterChange();
}

// Keeps the piece of a measure that is still covered and creates or destroys just the difference.
// If a spanner over measures 2 to 4 now covers 3 to 5, the pieces of 3 and 4 are reused, 5 gets a
// new one and that of 2 is destroyed. m_pieces ends up in measure order, which the first and last
// piece tests depend on.
void CLongChunkData::RebuildPieces(CMeasure* pFirst, CMeasure* pLast)
{
    std::vector<CLongChunk*> work;
    work.swap(m_pieces);
    CStaff* pStaff = m_pStaff != nullptr ? m_pStaff : (pFirst != nullptr ? pFirst->GetStaff() : nullptr);
    // Both ends on the staff, the end not before the start: anything else
    // (an incomplete or damaged spanner) gets no pieces.
    const int first = pFirst != nullptr ? pFirst->GetIndexInStaff() : -1;
    // Both indices being valid guarantees non-null measures in the condition below. When it fails,
    // the old pieces all stay in work and are destroyed at the end.
    const int last = pLast != nullptr ? pLast->GetIndexInStaff() : -1;
    if (pStaff != nullptr && first >= 0 && last >= first && pFirst->GetStaff() == pLast->GetStaff()) {
        DWORD* pCounter = pStaff->GetIdCounter();
        CMeasure* pMeasure = pFirst;
        for (int index = first; index <= last && pMeasure != nullptr; ++index) {
            CLongChunk* pPiece = nullptr;
            const auto found = std::find_if(work.begin(), work.end(),
                                            [pMeasure](const CLongChunk* p) { return p->GetMeasure() == pMeasure; });
            if (found != work.end()) {
                pPiece = *found;
                // Taking a reused piece out of work leaves there those whose measure is no longer
                // covered, along with a second piece of the same measure, for the final loop to
                // destroy.
                work.erase(found);
            } else if (pCounter != nullptr) {
                // An id is drawn from the staff's counter for a new piece alone; reused pieces
                // keep theirs. Without a counter the existing pieces are still kept but none are
                // added.
                pPiece = NewPiece(TakeNextObjectId(pCounter));
                if (pPiece != nullptr)
                    pPiece->SetMeasure(pMeasure);
            }
            if (pPiece != nullptr)
                m_pieces.push_back(pPiece);
            if (pMeasure == pLast)
                break;
            pMeasure = pMeasure->GetNextMeasureOfStaff();
        }
    }
    for (CLongChunk* pPiece : work) {
        pPiece->ReleaseData();
        DestroyMeasureChunk(pPiece);
    }
}

void CLongChunkData::AfterChange()
{
    if (!m_pieces.empty())
        LayOutPieces(GetStartLineX(), GetEndLineX());
}

// Gives the pieces their extents and the lengths of the spanner before and after them. With three
// measures whose right is 400, a first left of 100 and a last right of 250, the pieces measure
// 300, 400 and 250; the lengths before are 0, 300 and 700, those after 650, 250 and 0, and the
// result is 950.
int CLongChunkData::LayOutPieces(int nFirstLeft, int nLastRight)
{
    if (m_pieces.empty())
        return 1;
    for (CLongChunk* pPiece : m_pieces)
        pPiece->SetExtent(0, pPiece->GetMeasure() != nullptr ? pPiece->GetMeasure()->GetRight() : 0);
    // The outer edges are corrected one side at a time, reading back the other side, so that a
    // spanner with a single piece gets both nFirstLeft and nLastRight.
    CLongChunk* pFirst = m_pieces.front();
    pFirst->SetExtent(nFirstLeft, pFirst->GetPieceRight());
    CLongChunk* pLast = m_pieces.back();
    pLast->SetExtent(pLast->GetPieceLeft(), nLastRight);
    int before = 0;
    for (CLongChunk* pPiece : m_pieces) {
        pPiece->SetLengths(before, 0);
        before += pPiece->GetPieceRight() - pPiece->GetPieceLeft();
    }
    // The second pass runs from the back. SetLengths takes both values at once, so the raw length
    // before, found in the first pass, is handed in again.
    int after = 0;
    for (auto it = m_pieces.rbegin(); it != m_pieces.rend(); ++it) {
        (*it)->SetLengths((*it)->GetLengthBeforeRaw(), after);
        after += (*it)->GetPieceRight() - (*it)->GetPieceLeft();
    }
    // The total is held to at least 1, also when the ends coincide or lie the wrong way round, so
    // it can serve as a divisor.
    return before < 2 ? 1 : before;
}

void CLongChunkData::CollectChunks(CScoreObjectList* pList)
{
    pList->insert(pList->end(), m_pieces.begin(), m_pieces.end());
}

CLongChunk* CLongChunkData::GetFirstChunk() const
{
    return m_pieces.empty() ? nullptr : m_pieces.front();
}

CLongChunk* CLongChunkData::GetLastChunk() const
{
    return m_pieces.empty() ? nullptr : m_pieces.back();
}

bool CLongChunkData::IsFirstPiece(const CLongChunk* pPiece) const
{
    return !m_pieces.empty() && m_pieces.front() == pPiece;
}

bool CLongChunkData::IsLastPiece(const CLongChunk* pPiece) const
{
    return !m_pieces.empty() && m_pieces.back() == pPiece;
}

// Called from a piece's destructor; a piece that is not in the list is ignored, and the order of
// the others stays.
void CLongChunkData::ForgetPiece(CLongChunk* pPiece)
{
    std::erase(m_pieces, pPiece);
}

// ------------------------------------------------------------- properties

int CLongChunkData::GetProperty(int nIndex) const
{
    return nIndex == 0 ? GetProperty0() : 0;
}

void CLongChunkData::SetProperty(int nIndex, int nValue)
{
    if (nIndex == 0)
        SetProperty0(nValue);
}

// Without a transaction nothing changes and false is returned, as in the setters below down to
// SetUncommonNameUndoable. SetHiddenUndoable differs: it then sets the flag directly.
bool CLongChunkData::SetPitchesUndoable(CTransaction* pTransaction, int nValue)
{
    return pTransaction != nullptr && pTransaction->Execute(new COpLongChunkBasePitchEx(this, nValue));
}

bool CLongChunkData::SetProperty0Undoable(CTransaction* pTransaction, int nValue)
{
    return SetPropertyUndoable(pTransaction, 0, nValue);
}

bool CLongChunkData::SetPropertyUndoable(CTransaction* pTransaction, int nIndex, int nValue)
{
    return pTransaction != nullptr && pTransaction->Execute(new COpLongChunkProperty(this, nIndex, nValue));
}

bool CLongChunkData::SetVoiceUndoable(CTransaction* pTransaction, int nVoice)
{
    return pTransaction != nullptr && pTransaction->Execute(new COpLongChunkVoice(this, nVoice));
}

bool CLongChunkData::SetUncommonNameUndoable(CTransaction* pTransaction, const CString& strName)
{
    return pTransaction != nullptr && pTransaction->Execute(new COpLongChunkUncommonName(this, strName));
}

void CLongChunkData::SetHiddenUndoable(CTransaction* pTransaction, bool bHidden)
{
    if (pTransaction == nullptr) {
        SetHidden(bHidden);
        return;
    }
    // This Begin and End pair may lie inside another one, as when DeleteUndoable hides or shows
    // the spanner within its own step.
    pTransaction->Begin(IDS_UNDO_CHUNK_VISIBILITY);
    pTransaction->Execute(new COpHideLongChunk(this, bHidden));
    pTransaction->End();
}

// A voice of -1 matches whatever voices are asked for, as long as the list is not empty. The
// marker's method of the same name has no such rule.
void CLongChunkData::SelectIfVoice(const int* pVoices, int nCount)
{
    for (int i = 0; i < nCount; ++i) {
        if (GetVoice() == -1 || GetVoice() == pVoices[i])
            SetSelected(true);
    }
}

CLongChunkData* CLongChunkData::CreateEndsUndoable(CStaff*, CTransaction*, CPasteAssociationsMap*, int, int)
{
    return nullptr;
}

// --------------------------------------------------------------- deleting

void CLongChunkData::Remove(CScoreObjectList* pList)
{
    // The pieces are listed before the delete because the destructor empties m_pieces. The data's
    // own entry, added below, is good for comparing or dropping an address, not for dereferencing.
    if (pList != nullptr)
        CollectChunks(pList);
    if (m_pStaff != nullptr)
        m_pStaff->RemoveLongChunkData(this);
    if (pList != nullptr)
        pList->push_back(this);
    delete this;
}

bool CLongChunkData::DeleteUndoable(CTransaction* pTransaction, int)
{
    if (pTransaction == nullptr)
        return false;
    pTransaction->Begin(GetDeleteLabel());
    // The values are recorded and reset before the data goes. Undo runs backwards, so it makes the
    // data first and then replays these operations on it. The value is set to itself just to have
    // it in the history.
    if (pTransaction->HasHistory()) {
        RecordValuesUndoable(pTransaction);
        SetPitchesUndoable(pTransaction, GetValue());
        SetHiddenUndoable(pTransaction, false);
        SetUncommonNameUndoable(pTransaction, CString());
    }
    // Without history this call deletes the object, so the lines after it touch the transaction
    // and the local result but no member.
    const bool bResult = DeleteMarkersAndData(pTransaction);
    pTransaction->End();
    return bResult;
}

bool CLongChunkData::DeleteMarkersAndData(CTransaction* pTransaction)
{
    const bool bHistory = pTransaction->HasHistory();
    // The ends are copied first, since destroying a marker calls DetachEnd, which nulls m_pStart
    // or m_pEnd. Ends that are notes or chords are passed over and stay in the score.
    CChunk* ends[] = {m_pStart, m_pEnd};
    for (CChunk* pEnd : ends) {
        auto* pMarker = AsMarker(pEnd);
        if (pMarker == nullptr)
            continue;
        if (bHistory && pMarker->GetMeasure() != nullptr)
            pTransaction->Execute(new COpLongChunkEndDel(pMarker));
        else
            DestroyMeasureChunk(pMarker);
    }
    // The data goes after its markers, so that an undo, working in reverse, has the data back
    // before the markers that name it.
    return DeleteDataUndoable(pTransaction);
}

bool CLongChunkData::DeleteDataUndoable(CTransaction* pTransaction)
{
    if (pTransaction->HasHistory()) {
        // Undo makes the data afresh, shown: a hidden spanner of any kind
        // (a file's hidden pedal line) gets its flag back from this atom.
        if (CLongChunkData::IsHidden())
            SetHiddenUndoable(pTransaction, false);
        return pTransaction->Execute(new COpLongChunkDel(this));
    }
    Remove(nullptr);
    return true;
}

// Handles markers that no longer lie on the data's staff. If both are on one other staff, a copy
// with new ids is built there and this spanner is deleted; if they are on different staves, it is
// deleted without a copy. Either way the caller must not rely on this object after a change.
void CLongChunkData::RehomeUndoable(CTransaction* pTransaction)
{
    if (m_pStart == nullptr || m_pEnd == nullptr || pTransaction == nullptr)
        return;
    CStaff* pStartStaff = StaffOf(m_pStart);
    CStaff* pEndStaff = StaffOf(m_pEnd);
    if (pStartStaff == m_pStaff && pEndStaff == m_pStaff)
        return;
    if (pStartStaff != nullptr && pStartStaff == pEndStaff) {
        const DWORD id = pTransaction->NewObjectId();
        pTransaction->Execute(new COpLongChunkCreate(pStartStaff, m_nTag, id, GetCreationParameter()));
        // The operation does the creating, so the new data is fetched by its id; if it is not
        // found, the original is still deleted below.
        if (CLongChunkData* pCopy = pStartStaff->FindLongChunkData(id)) {
            for (CChunk* pEnd : {m_pStart, m_pEnd}) {
                auto* pMarker = AsMarker(pEnd);
                if (pMarker == nullptr)
                    continue;
                pTransaction->Execute(new COpLongChunkEndCreate(pCopy, pMarker->GetMeasure(), pMarker->GetTag(),
                                                                pTransaction->NewObjectId(), pMarker->GetPosition()));
            }
            // The properties are copied while the original still exists; its deletion comes last.
            pCopy->CopyPropertiesUndoable(pTransaction, this);
        }
    }
    DeleteUndoable(pTransaction, 0);
}

// ------------------------------------------------- ends that are chunks

CDurationChunk* CLongChunkData::ChordOfEnd(const CChunk* pEnd)
{
    if (const auto* pNote = dynamic_cast<const CNoteBaseChunk*>(pEnd))
        return pNote->GetStem();
    return const_cast<CDurationChunk*>(dynamic_cast<const CDurationChunk*>(pEnd));
}

// Answers just when both ends lead to a chord, so a half-bound spanner has no measure. Passing the
// same chunk twice asks about that end alone, as RehomeBetweenUndoable does.
CMeasure* CLongChunkData::MeasureOfEnd(const CChunk* pEnd, const CChunk* pOther)
{
    const CDurationChunk* pChord = ChordOfEnd(pEnd);
    return pChord != nullptr && ChordOfEnd(pOther) != nullptr ? pChord->GetMeasure() : nullptr;
}

int CLongChunkData::LineXOfEnd(const CChunk* pEnd)
{
    const CDurationChunk* pChord = ChordOfEnd(pEnd);
    return pChord != nullptr ? pChord->GetX(-1) : 0;
}

// The counterpart of RehomeUndoable for ends that are notes or chords. Here the data itself
// changes staff and no copy is made. Ends on different staves, or one end without a measure,
// delete the spanner; if neither has a staff, nothing happens.
void CLongChunkData::RehomeBetweenUndoable(CTransaction* pTransaction, const CChunk* pFirst, const CChunk* pSecond)
{
    if (pFirst == nullptr || pSecond == nullptr || pTransaction == nullptr)
        return;
    const CMeasure* pFirstMeasure = MeasureOfEnd(pFirst, pFirst);
    const CMeasure* pSecondMeasure = MeasureOfEnd(pSecond, pSecond);
    CStaff* pFirstStaff = pFirstMeasure != nullptr ? pFirstMeasure->GetStaff() : nullptr;
    CStaff* pSecondStaff = pSecondMeasure != nullptr ? pSecondMeasure->GetStaff() : nullptr;
    if (pFirstStaff != pSecondStaff)
        DeleteUndoable(pTransaction, 0);
    else if (pFirstStaff != nullptr && pFirstStaff != m_pStaff)
        pTransaction->Execute(new COpLongChunkChangeStaff(this, pFirstStaff));
}

// ----------------------------------------------------------------- pasting

CLongChunkData* CLongChunkData::CreateSameKindUndoable(CTransaction* pTransaction, CStaff* pStaff) const
{
    if (pStaff == nullptr || pTransaction == nullptr)
        return nullptr;
    const DWORD id = pTransaction->NewObjectId();
    // With history the creation must go through an operation to be undoable; without it the same
    // static step runs directly. Both leave the data on the staff, where it is found by id.
    if (pTransaction->HasHistory()) {
        if (!pTransaction->Execute(new COpLongChunkCreate(pStaff, m_nTag, id, GetCreationParameter())))
            return nullptr;
    } else if (!COpLongChunkCreate::CreateData(pStaff, m_nTag, id, GetCreationParameter())) {
        return nullptr;
    }
    return pStaff->FindLongChunkData(id);
}

// Expects a non-null transaction. The paste meets this because CreateSameKindUndoable returns null
// without one, which ends the paste before any marker is made.
void CLongChunkData::CreateMarkerUndoable(CTransaction* pTransaction, CLongChunkData* pData, CMeasure* pMeasure,
                                          DWORD nTag, int x)
{
    const DWORD id = pTransaction->NewObjectId();
    if (pTransaction->HasHistory())
        pTransaction->Execute(new COpLongChunkEndCreate(pData, pMeasure, nTag, id, x));
    else
        COpLongChunkEndCreate::ApplyTo(pData, pMeasure, nTag, id, x);
}

// Finds the target measure and position of both markers. The output values count only when the
// result is true, since a failing lookup may already have written some of them.
bool CLongChunkData::FindPastePlaces(CPasteAssociationsMap* pMap, int nOffsetX, CMeasure** ppStart, int* pStartX,
                                     CMeasure** ppEnd, int* pEndX, bool bReduceAtLast) const
{
    const auto* pStart = dynamic_cast<const CMeasureChunk*>(m_pStart);
    const auto* pEnd = dynamic_cast<const CMeasureChunk*>(m_pEnd);
    if (pMap == nullptr || pStart == nullptr || pEnd == nullptr || pStart->GetMeasure() == nullptr
        || pEnd->GetMeasure() == nullptr)
        return false;
    auto place = [pMap, nOffsetX, bReduceAtLast](const CMeasureChunk* pMarker, CMeasure** ppMeasure, int* pX) {
        // From the measure the clipboard measure's start went to: the
        // offset counts from there (the entry of the marker's own place
        // may already be the next measure, which would count it twice).
        CMeasure* pMeasure = pMap->FindMeasure(pMarker->GetMeasure()->GetId(), 0);
        // The sum is formed in 64 bits so that a large offset cannot overflow. Each step into a
        // following measure takes off MEASURE_X_END: a sum of MEASURE_X_END + 30 becomes 30 in the
        // next measure, while exactly MEASURE_X_END stays where it is.
        long long x = static_cast<long long>(nOffsetX) + pMarker->GetPosition();
        while (pMeasure != nullptr && x > MEASURE_X_END && pMeasure->GetNextMeasureOfStaff() != nullptr) {
            x -= MEASURE_X_END;
            pMeasure = pMeasure->GetNextMeasureOfStaff();
        }
        // At the staff's last measure the loop stops with x still too large. With bReduceAtLast
        // one MEASURE_X_END is taken off there as well, though the measure stays the same.
        if (bReduceAtLast && pMeasure != nullptr && x > MEASURE_X_END)
            x -= MEASURE_X_END;
        *ppMeasure = pMeasure;
        *pX = int(std::clamp<long long>(x, INT_MIN, INT_MAX));
        return pMeasure != nullptr;
    };
    if (!place(pStart, ppStart, pStartX) || !place(pEnd, ppEnd, pEndX))
        return false;
    // The end may share the start's measure but not lie in an earlier one; the order of positions
    // inside one measure is left to the caller.
    return (*ppStart)->GetStaff() == (*ppEnd)->GetStaff()
           && (*ppEnd)->GetIndexInStaff() >= (*ppStart)->GetIndexInStaff();
}

CLongChunkData* CLongChunkData::PasteWithMarkersUndoable(CStaff* pStaff, CTransaction* pTransaction,
                                                         CPasteAssociationsMap* pMap, int nOffsetX,
                                                         bool bReduceAtLast)
{
    CMeasure* pStartMeasure = nullptr;
    CMeasure* pEndMeasure = nullptr;
    int startX = 0;
    int endX = 0;
    if (!FindPastePlaces(pMap, nOffsetX, &pStartMeasure, &startX, &pEndMeasure, &endX, bReduceAtLast))
        return nullptr;
    // The copy is made after both places are known, so a failed lookup leaves no data without
    // markers on the staff.
    CLongChunkData* pCopy = CreateSameKindUndoable(pTransaction, pStaff);
    if (pCopy == nullptr)
        return nullptr;
    // Carrying can reverse the ends. In the last measure with bReduceAtLast, a start at
    // MEASURE_X_END stays there while an end at MEASURE_X_END + 30 becomes 30; the end is then put
    // at MEASURE_X_END.
    if (pStartMeasure == pEndMeasure && endX < startX)
        endX = MEASURE_X_END;
    CreateMarkerUndoable(pTransaction, pCopy, pStartMeasure, GetStartTag(), startX);
    CreateMarkerUndoable(pTransaction, pCopy, pEndMeasure, GetEndTag(), endX);
    pCopy->CopyPropertiesUndoable(pTransaction, this);
    return pCopy;
}

// Without a transaction, or with one that keeps no history, the chunk is tied on directly;
// DeassociateUndoable follows the same rule.
bool CLongChunkData::AssociateUndoable(CTransaction* pTransaction, CChunk* pChunk)
{
    if (pTransaction != nullptr && pTransaction->HasHistory())
        return pTransaction->Execute(new COpLongChunkAssociate(this, pChunk));
    return AssociateChunk(pChunk);
}

bool CLongChunkData::DeassociateUndoable(CTransaction* pTransaction, CChunk* pChunk)
{
    if (pTransaction != nullptr && pTransaction->HasHistory())
        return pTransaction->Execute(new COpLongChunkDeassociate(this, pChunk));
    return DeassociateChunk(pChunk);
}

// =========================================================== CLongChunkEnd

CLongChunkEnd::CLongChunkEnd(DWORD nTag, DWORD nId)
    : CMeasureChunk(nTag, nId)
{
}

// The data must forget the marker here, or its start or end pointer would lead to freed memory.
CLongChunkEnd::~CLongChunkEnd()
{
    if (m_pData != nullptr)
        m_pData->DetachEnd(this);
}

void CLongChunkEnd::PrepareLinkIds()
{
    // Row 0 stays with the base class, and row 1 holds the id of the data. Resizing keeps an id
    // that is already there, so repeated calls do no harm.
    CMeasureChunk::PrepareLinkIds();
    m_linkIds.resize(3);
    m_linkIds[1].resize(1, 0);
}

void CLongChunkEnd::SetDataId(DWORD nId)
{
    PrepareLinkIds();
    m_linkIds[1][0] = int(nId);
}

DWORD CLongChunkEnd::GetDataLinkId() const
{
    return m_linkIds.size() > 1 && !m_linkIds[1].empty() ? DWORD(m_linkIds[1][0]) : 0;
}

void CLongChunkEnd::Read(CRozReader* pReader)
{
    // The data id follows the base fields, in the same order as WriteBody puts them.
    CMeasureChunk::Read(pReader);
    PrepareLinkIds();
    m_linkIds[1][0] = int(ReadScalar<DWORD>(pReader));
}

void CLongChunkEnd::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CMeasureChunk::WriteBody(pWriter, bSelectionOnly);
    WriteScalar<DWORD>(pWriter, m_pData != nullptr ? m_pData->GetId() : 0);
}

void CLongChunkEnd::Link(CScoreObject* pObject)
{
    // The data binds its markers (CLongChunkData::Link, which checks that
    // the marker names it); a marker no data takes stays without one.
    CMeasureChunk::Link(pObject);
}

// Selecting one marker reaches the data and, through it, the other marker. The comparison ends the
// exchange once both sides agree.
void CLongChunkEnd::SetSelected(bool bSelected)
{
    CMeasureChunk::SetSelected(bSelected);
    if (m_pData != nullptr && m_pData->IsSelected() != bSelected)
        m_pData->SetSelected(bSelected);
}

// Deleting a marker deletes its whole spanner. A marker without data returns false and stays;
// DropIfIncomplete is the way to be rid of it.
bool CLongChunkEnd::DeleteUndoable(CTransaction* pTransaction)
{
    return m_pData != nullptr && m_pData->DeleteUndoable(pTransaction, 0);
}

// Returns true when the marker was dropped, after which the caller must treat it as gone.
bool CLongChunkEnd::DropIfIncomplete(CTransaction*)
{
    if (m_pData != nullptr)
        return false;
    LOG(WARNING) << "Spanner marker '" << GetTagText() << "' " << m_nId << " that no spanner holds dropped";
    // The marker deletes itself where it has no measure or the removal from the measure fails.
    if (m_pMeasure == nullptr || !RemoveFromMeasure(m_pMeasure, true, nullptr))
        delete this;
    return true;
}

int CLongChunkEnd::GetVoice() const
{
    return m_pData != nullptr ? m_pData->GetVoice() : -1;
}

void CLongChunkEnd::SelectIfVoice(const int* pVoices, int nCount)
{
    for (int i = 0; i < nCount; ++i) {
        // A marker without data has voice -1 and so matches only if -1 is in the list.
        if (pVoices[i] == GetVoice())
            SetSelected(true);
    }
}

void CLongChunkEnd::AfterMove()
{
    if (m_pData != nullptr)
        m_pData->Recalc();
}

bool CLongChunkEnd::IsStartMarker() const
{
    return m_pData != nullptr && m_pData->GetStart() == this;
}

bool CLongChunkEnd::IsEndMarker() const
{
    return m_pData != nullptr && m_pData->GetEnd() == this;
}

// Turns an x on the line into a position inside the marker's measure. With left 200 and width 400,
// x 300 gives a quarter of MEASURE_X_END, and x 100 gives minus a quarter, which sends the marker
// to the previous measure. A width of 0 is refused, as it would divide by zero.
void CLongChunkEnd::DragMarker(int x, CTransaction* pTransaction)
{
    if (m_pMeasure == nullptr || m_pMeasure->GetWidth() <= 0)
        return;
    const long long d = (static_cast<long long>(x) - m_pMeasure->GetLeft()) * MEASURE_X_END / m_pMeasure->GetWidth();
    // The clamp to half the int range leaves MoveMarker room to add to the value without overflow.
    MoveMarker(int(std::clamp<long long>(d, INT_MIN / 2, INT_MAX / 2)), pTransaction);
    if (m_pData != nullptr)
        m_pData->Recalc();
}

// Moves the marker to position d, crossing at most one measure border per call however far d lies
// outside.
void CLongChunkEnd::MoveMarker(int d, CTransaction* pTransaction)
{
    if (m_pMeasure == nullptr || pTransaction == nullptr)
        return;
    // A marker that enters a hidden measure makes it visible, so that it does not vanish in the
    // middle of a drag.
    auto changeMeasure = [this, pTransaction](CMeasure* pTarget) {
        pTransaction->Execute(new COpMeasureChunkChangeMeasure(this, pTarget));
        if (!pTarget->IsVisible()) {
            pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
            pTransaction->Execute(new COpHideMeasure(pTarget, false));
            pTransaction->End();
        }
    };
    if (d < 0) {
        if (CMeasure* pPrevious = m_pMeasure->GetPrevMeasureOfStaff()) {
            changeMeasure(pPrevious);
            // The remainder of a negative number is negative in C++, hence the added
            // MEASURE_X_END: -10 becomes MEASURE_X_END - 10 in the previous measure. Without a
            // previous measure the marker stops at 0.
            d = ((d % MEASURE_X_END) + MEASURE_X_END) % MEASURE_X_END;
        } else {
            d = 0;
        }
    } else if (d > MEASURE_X_END) {
        if (CMeasure* pNext = m_pMeasure->GetNextMeasureOfStaff()) {
            changeMeasure(pNext);
            // Maps into 1 to MEASURE_X_END, because the end position still belongs to its measure:
            // MEASURE_X_END + 1 gives 1, and twice MEASURE_X_END gives MEASURE_X_END, not 0.
            d = ((d - 1) % MEASURE_X_END) + 1;
        } else {
            d = MEASURE_X_END;
        }
    }
    // The marker never passes its partner in one measure.
    if (m_pData != nullptr) {
        // The partner is checked after a change of measure, so the test applies to the measure the
        // marker is now in. With the end at 500, a start moved to 600 is placed at 499; equal
        // positions are left alone.
        const auto* pStart = dynamic_cast<const CMeasureChunk*>(m_pData->GetStart());
        const auto* pEnd = dynamic_cast<const CMeasureChunk*>(m_pData->GetEnd());
        if (IsStartMarker() && pEnd != nullptr && pEnd->GetMeasure() == m_pMeasure && d > pEnd->GetPosition())
            d = pEnd->GetPosition() - 1;
        else if (IsEndMarker() && pStart != nullptr && pStart->GetMeasure() == m_pMeasure && d < pStart->GetPosition())
            d = pStart->GetPosition() + 1;
    }
    pTransaction->Execute(new COpMeasureChunkMove(this, d));
    if (m_pData != nullptr)
        m_pData->AfterEndsMovedUndoable(pTransaction);
}

// ============================================================= CLongChunk

CLongChunk::CLongChunk(DWORD nTag, DWORD nId, CLongChunkData* pData)
    : CMeasureChunk(nTag, nId)
    , m_pData(pData)
{
    // Pieces sort after the other chunks of their measure.
    m_nX = 0x7FFF;
}

// Keeps the data's piece list free of a pointer to a destroyed piece. A piece whose link was
// released earlier skips this.
CLongChunk::~CLongChunk()
{
    if (m_pData != nullptr)
        m_pData->ForgetPiece(this);
}

// The flag belongs to the spanner, so its pieces agree; the piece's own flag counts just when it
// has no data. SetHidden on a piece likewise changes the whole spanner.
bool CLongChunk::IsHidden() const
{
    return m_pData != nullptr ? m_pData->IsHidden() : m_bHidden;
}

void CLongChunk::SetHidden(bool bHidden)
{
    if (m_pData != nullptr)
        m_pData->SetHidden(bHidden);
}

void CLongChunk::SetVoiceUndoable(CTransaction* pTransaction, int nVoice)
{
    if (m_pData != nullptr)
        m_pData->SetVoiceUndoable(pTransaction, nVoice);
}

int CLongChunk::GetVoice() const
{
    return m_pData != nullptr ? m_pData->GetVoice() : -1;
}

// Deleting any piece deletes the entire spanner.
bool CLongChunk::DeleteUndoable(CTransaction* pTransaction)
{
    return m_pData != nullptr && m_pData->DeleteUndoable(pTransaction, 0);
}

void CLongChunk::Place(CGraphicEntryPool* pPool, int nOriginX, int, std::vector<int>* pIndices, int)
{
    const int index = TakeGraphicEntry(pPool);
    if (index < 0)
        return;
    const int y = m_pData != nullptr ? m_pData->GetValue() : 0;
    (*pPool)[index].Set(this, nOriginX + m_nPieceLeft, y, nOriginX + m_nPieceRight, y, nOriginX + m_nPieceLeft);
    pIndices->push_back(index);
}

// Like Place, but the entry has a height around the value, and the end extension widens the last
// piece alone. If the pool yields no entry, the piece is left undrawn.
void CLongChunk::PlaceWordLine(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices)
{
    if (m_pData == nullptr)
        return;
    const int index = TakeGraphicEntry(pPool);
    if (index < 0)
        return;
    const int y = m_pData->GetValue();
    (*pPool)[index].Set(this, nOriginX + m_nPieceLeft, y - 256, nOriginX + m_nPieceRight + GetEndExtension(nStaffSpace),
                        y + 512, nOriginX + m_nPieceLeft);
    pIndices->push_back(index);
}

// Prefers the staff space of the line that owns the entry, then that of the measure, and gives 0
// when neither is at hand.
int CLongChunk::GetEntryStaffSpace(const ChunkGraphicEntry* pEntry) const
{
    if (pEntry != nullptr && pEntry->owner != nullptr)
        return pEntry->owner->m_nSpace;
    return m_pMeasure != nullptr ? m_pMeasure->GetLineStaffSpace() : 0;
}

int CLongChunk::AddHandle(CHandlePool* pPool, std::vector<int>* pIndices, int x, int y, unsigned nStyle,
                          unsigned nKind, int nOffset, unsigned nFlags)
{
    const int index = TakeHandle(pPool);
    if (index < 0)
        return -1;
    CDrawnItem& handle = (*pPool)[index];
    handle.Set(x, unsigned(y), nStyle, this, nKind);
    // DragTo takes this offset off again when the handle is dragged.
    handle.spare[0] = nOffset;
    handle.flags = nFlags;
    pIndices->push_back(index);
    return index;
}

void CLongChunk::AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry)
{
    if (m_pData == nullptr || pEntry == nullptr)
        return;
    const int space = GetEntryStaffSpace(pEntry);
    // A spanner with a single piece gets both handles. Kinds 5 and 6 are bit sums that DragTo
    // takes apart: 4 for the value, plus 1 for the start or 2 for the end.
    if (IsFirstPiece())
        AddHandle(pPool, pIndices, pEntry->left, GetValue(), 3, 5, GetStartExtension(space), HANDLE_LINE_RELATIVE_X);
    if (IsLastPiece())
        AddHandle(pPool, pIndices, pEntry->right, GetValue(), 3, 6, GetEndExtension(space), HANDLE_LINE_RELATIVE_X);
}

// Kind 5 changes the value and moves the start marker, kind 6 the value and the end marker. Ends
// that are not markers are not moved.
void CLongChunk::DragTo(CDrawnItem* pItem, int x, int y, CTransaction* pTransaction)
{
    if (m_pData == nullptr || pItem == nullptr)
        return;
    if ((pItem->handleKind & 4) != 0)
        m_pData->SetPitchesUndoable(pTransaction, y);
    CChunk* pEnd = (pItem->handleKind & 2) != 0 ? m_pData->GetEnd()
                   : (pItem->handleKind & 1) != 0 ? m_pData->GetStart()
                                                  : nullptr;
    // The stored extension is subtracted so that the marker is placed and not the drawn tip: x 500
    // with 30 stored puts the marker at 470.
    if (auto* pMarker = dynamic_cast<CLongChunkEnd*>(pEnd))
        pMarker->DragMarker(x - pItem->spare[0], pTransaction);
}

bool CLongChunk::IsFirstPiece() const
{
    return m_pData != nullptr && m_pData->IsFirstPiece(this);
}

bool CLongChunk::IsLastPiece() const
{
    return m_pData != nullptr && m_pData->IsLastPiece(this);
}

int CLongChunk::GetValue() const
{
    return m_pData != nullptr ? m_pData->GetValue() : 0;
}

CScore* CLongChunk::GetScore() const
{
    return m_pMeasure != nullptr ? m_pMeasure->GetScore() : nullptr;
}

int CLongChunk::GetStartExtension(int nStaffSpace) const
{
    // IsFirstPiece is false without data, so m_pData needs no check of its own; GetEndExtension
    // relies on IsLastPiece in the same way.
    return IsFirstPiece() ? m_pData->GetStartExtension(nStaffSpace) : 0;
}

int CLongChunk::GetEndExtension(int nStaffSpace) const
{
    return IsLastPiece() ? m_pData->GetEndExtension(nStaffSpace) : 0;
}

// Adds the extension drawn by the last piece to what follows an earlier one: 250 with an end
// extension of 30 gives 280. The last piece has nothing of it after itself.
int CLongChunk::GetLengthAfter(int nStaffSpace) const
{
    if (IsLastPiece() || m_pData == nullptr)
        return m_nLengthAfter;
    return m_nLengthAfter + m_pData->GetEndExtension(nStaffSpace);
}

int CLongChunk::GetLengthBefore(int nStaffSpace) const
{
    if (IsFirstPiece() || m_pData == nullptr)
        return m_nLengthBefore;
    // The start extension is an offset from the start, so a negative one lengthens the part
    // before: 300 with -20 gives 320.
    return m_nLengthBefore - m_pData->GetStartExtension(nStaffSpace);
}

} // namespace qv
