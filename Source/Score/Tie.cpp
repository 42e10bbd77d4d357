/*
 * Joins two notes by an arc and keeps the pointers on both sides in agreement: the tie holds its
 * start and end note, while slot 1 of the start note and slot 0 of the end note point back to it.
 * On loading, Link resolves the stored ids to notes, and DropIfIncomplete must come after it,
 * since a tie with an unbound end is removed there. SetNote binds and unbinds the ends and, like
 * the destructor, discards what the cycle search has remembered. AfterChange turns the notes'
 * positions and pitches into four curve points, from which Place takes the vertical bounds of a
 * piece.
 */
#include "Score/Tie.h"

#include "Base/Logging.h"
#include "Ids/StringIds.h"
#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/Transaction.h"
#include "Score/RozStream.h"
#include "Score/Staff.h"

#include <algorithm>
#include <set>
#include <utility>

namespace qv {

namespace {

// How far the ends stand from the note's centre, on the side of the bend.
constexpr int kEndOffset = 288;

CTieChunkData* AsTie(CLongChunkData* pData)
{
    return dynamic_cast<CTieChunkData*>(pData);
}

// Slot 0 of a note is the tie that ends on it. A null note gives null, so the chain walks can pass
// a missing end straight in and simply stop.
CTieChunkData* IncomingTie(const CNoteChunk* pNote)
{
    return pNote != nullptr ? AsTie(pNote->GetTie(0)) : nullptr;
}

// Slot 1 of a note is the tie that starts on it; following it from end note to end note walks the
// chain forwards.
CTieChunkData* OutgoingTie(const CNoteChunk* pNote)
{
    return pNote != nullptr ? AsTie(pNote->GetTie(1)) : nullptr;
}

CDurationChunk* ChordOf(const CNoteChunk* pNote)
{
    return pNote != nullptr ? pNote->GetStem() : nullptr;
}

CMeasure* MeasureOfNote(const CNoteChunk* pNote)
{
    CDurationChunk* pChord = ChordOf(pNote);
    return pChord != nullptr ? pChord->GetMeasure() : nullptr;
}

} // namespace

// Picks one of four fixed heights by comparing the length with multiples of the staff space. With
// a space of 10, a length of 9 gives 48, 39 gives 128, 40 to 80 give 256 and 81 gives 384.
int TieHeight(int nLength, int nStaffSpace)
{
    // Widened so that 8 * u cannot overflow for a large staff space.
    const long long length = nLength;
    const long long u = nStaffSpace;
    if (length < u)
        return 48;
    if (length < 4 * u)
        return 128;
    // A tie stays flat whatever its length: over a whole measure it rose
    // like a slur, almost two spaces above its heads.
    if (length > 8 * u)
        return 384;
    return 256;
}

// ============================================================ CTieChunkData

// ============================================================ CTieChainWalks

namespace {

// Innermost living object of this thread; the others hang behind it through m_pOuter, so nested
// scopes form a stack.
thread_local CTieChainWalks* t_pTieChainWalks = nullptr;

} // namespace

CTieChainWalks::CTieChainWalks()
    : m_pOuter(std::exchange(t_pTieChainWalks, this))
{
}

// Puts the enclosing object back on top, so the objects must be destroyed in the reverse order of
// their creation, on the thread that made them.
CTieChainWalks::~CTieChainWalks()
{
    t_pTieChainWalks = m_pOuter;
}

void CTieChainWalks::Forget()
{
    // Outer scopes are emptied too, because they become current again later and would otherwise
    // answer from links that have since changed.
    for (CTieChainWalks* pWalks = t_pTieChainWalks; pWalks != nullptr; pWalks = pWalks->m_pOuter)
        pWalks->m_leadingToEnd.clear();
}

bool CTieChainWalks::LeadsToEnd(const CTieChunkData* pTie)
{
    // Consults the innermost set alone; with no object alive the answer is false and the caller
    // walks the chain itself.
    return t_pTieChainWalks != nullptr && t_pTieChainWalks->m_leadingToEnd.contains(pTie);
}

void CTieChainWalks::SetLeadsToEnd(const std::set<const CTieChunkData*>& ties)
{
    if (t_pTieChainWalks != nullptr)
        t_pTieChainWalks->m_leadingToEnd.insert(ties.begin(), ties.end());
}

// ============================================================ CTieChunkData

CTieChunkData::CTieChunkData(DWORD nId)
    : CTwoEndSpannerData(MakeTag("tie-"), nId)
{
}

// The notes hold plain pointers to the tie, so they must be released here or they would point to
// freed memory.
CTieChunkData::~CTieChunkData()
{
    // Another tie may come to live at this address.
    CTieChainWalks::Forget();
    // Only links that name this tie are cleared: a note tied to itself, or
    // named by two ties of a damaged file, keeps the other tie's link.
    if (m_pSecondEnd != nullptr && m_pSecondEnd->GetTie(0) == this)
        m_pSecondEnd->SetTieLink(nullptr, true);
    if (m_pFirstEnd != nullptr && m_pFirstEnd->GetTie(1) == this)
        m_pFirstEnd->SetTieLink(nullptr, false);
    m_pSecondEnd = nullptr;
    m_pFirstEnd = nullptr;
}

bool CTieChunkData::CommitSelection()
{
    // Cleared first, so a tie with just one end in the pending selection comes out unselected.
    m_bSelected = 0;
    if (m_pFirstEnd != nullptr && m_pSecondEnd != nullptr && m_pFirstEnd->IsPendingSelected()
        && m_pSecondEnd->IsPendingSelected()) {
        m_pFirstEnd->SetSelected(true);
        m_pSecondEnd->SetSelected(true);
        m_bSelected = 1;
    }
    return IsSelected();
}

// ------------------------------------------------------------------ record

void CTieChunkData::SetNoteLinkId(bool bStart, DWORD nId)
{
    PrepareLinkIds();
    // Column 0 of the row is the start note and column 1 the end note, the same order in which
    // Link reads them.
    m_linkIds[ROW_ENDS][bStart ? 0 : 1] = int(nId);
}

void CTieChunkData::Read(CRozReader* pReader)
{
    CTwoEndSpannerData::Read(pReader);
    // Reduced to 0 or 1 whatever the byte holds; the base record must be read first, matching
    // WriteBody.
    m_nBelow = ReadScalar<BYTE>(pReader) != 0 ? 1 : 0;
}

void CTieChunkData::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CTwoEndSpannerData::WriteBody(pWriter, bSelectionOnly);
    WriteScalar<BYTE>(pWriter, m_nBelow != 0 ? 1 : 0);
}

void CTieChunkData::Link(CScoreObject* pObject)
{
    CArcChunkData::Link(pObject);
    auto* pNote = dynamic_cast<CNoteChunk*>(pObject);
    if (pNote == nullptr || pObject->GetTag() != MakeTag("note") || m_linkIds.size() != 3)
        return;
    // A note has one tie on each side: the first tie of the file that
    // names it takes it, a later one stays without it (and is dropped).
    const auto row = m_linkIds[ROW_ENDS];
    // The start note must have its outgoing slot free and the end note, below, its incoming one.
    // The tests are independent, so equal ids bind one note to both ends, which DropIfIncomplete
    // then rejects.
    if (row.size() > 0 && DWORD(row[0]) == pNote->GetId() && m_pFirstEnd == nullptr && pNote->GetTie(1) == nullptr)
        SetNote(0, pNote);
    if (row.size() > 1 && DWORD(row[1]) == pNote->GetId() && m_pSecondEnd == nullptr && pNote->GetTie(0) == nullptr)
        SetNote(1, pNote);
}

// Tests run from cheap to costly, and the later ones rely on the earlier: both ends must be
// non-null before their links are read, and the links must name this tie before the chain is
// followed.
bool CTieChunkData::DropIfIncomplete(CTransaction*)
{
    const char* pszReason = nullptr;
    if (m_pFirstEnd == nullptr || m_pSecondEnd == nullptr)
        pszReason = "a note is missing";
    else if (m_pFirstEnd == m_pSecondEnd)
        pszReason = "it ties a note to itself";
    else if (m_pFirstEnd->GetTie(1) != this || m_pSecondEnd->GetTie(0) != this)
        pszReason = "its notes name another tie";
    else if ([this] {
                 // Along the later ties: coming back to the start note closes a cycle.
                 // A tie known to lead to its chain's end leads this one there
                 // too: a cycle through this tie would run through it.
                 std::set<const CTieChunkData*> seen{this};
                 // For ties A-B, B-C and C-A, the check of A-B starts at B, passes B-C and finds
                 // that C-A ends on A, which closes the cycle.
                 for (const CTieChunkData* pTie = OutgoingTie(m_pSecondEnd); pTie != nullptr;
                      pTie = OutgoingTie(pTie->m_pSecondEnd)) {
                     if (CTieChainWalks::LeadsToEnd(pTie))
                         break;
                     // Meeting a tie twice means a loop further on that does not return to this
                     // start note. This tie is kept, and nothing is remembered because the walked
                     // ties reach no end.
                     if (!seen.insert(pTie).second)
                         return false;
                     if (pTie->m_pSecondEnd == m_pFirstEnd)
                         return true;
                 }
                 // Reached when the walk ran out of ties or met one already known, so every tie in
                 // the set leads to the end, this one included.
                 CTieChainWalks::SetLeadsToEnd(seen);
                 return false;
             }())
        pszReason = "it closes a cycle of ties";
    if (pszReason == nullptr)
        return false;
    LOG(WARNING) << "Tie " << m_nId << " dropped: " << pszReason;
    Remove(nullptr);
    return true;
}

// ------------------------------------------------------------------- notes

void CTieChunkData::AddNote(CNoteChunk* pNote)
{
    if (m_pFirstEnd == nullptr)
        SetNote(0, pNote);
    else if (m_pSecondEnd == nullptr)
        SetNote(1, pNote);
}

void CTieChunkData::SetNote(int nIndex, CNoteChunk* pNote)
{
    // Remembered walks may run through the link about to change, so they are dropped before it
    // does.
    CTieChainWalks::Forget();
    CNoteChunk*& pField = nIndex == 0 ? m_pFirstEnd : m_pSecondEnd;
    const bool bIncoming = nIndex != 0;
    // The old note's slot is cleared only while it still names this tie; another tie may have
    // taken it meanwhile.
    if (pField != nullptr && pField->GetTie(bIncoming ? 0 : 1) == this)
        pField->SetTieLink(nullptr, bIncoming);
    pField = pNote;
    if (pNote != nullptr)
        pNote->SetTieLink(this, bIncoming);
}

void CTieChunkData::RemoveNote(CNoteChunk* pNote)
{
    if (pNote == nullptr)
        return;
    // Two separate tests rather than a choice, so a note bound to both ends is released from both.
    if (pNote == m_pSecondEnd)
        SetNote(1, nullptr);
    if (pNote == m_pFirstEnd)
        SetNote(0, nullptr);
}

bool CTieChunkData::IsSamePitch() const
{
    return m_pFirstEnd != nullptr && m_pSecondEnd != nullptr
           && m_pFirstEnd->GetPitchWord() == m_pSecondEnd->GetPitchWord();
}

// The tie's own two notes count in any direction; the direction limits just the walk beyond them.
bool CTieChunkData::ContainsInChain(const CNoteChunk* pNote, int nDirection) const
{
    if (pNote == nullptr)
        return false;
    if (pNote == m_pFirstEnd || pNote == m_pSecondEnd)
        return true;
    // Walked without recursion, each tie once: a damaged chain may close on
    // itself.
    std::set<const CTieChunkData*> seen{this};
    // Direction 0 passes both this test and the one below. The two walks share one set, so a
    // closed chain already covered backwards is not walked again forwards.
    if (nDirection <= 0) {
        for (const CTieChunkData* pTie = IncomingTie(m_pFirstEnd); pTie != nullptr && seen.insert(pTie).second;
             pTie = IncomingTie(pTie->m_pFirstEnd)) {
            if (pNote == pTie->m_pFirstEnd || pNote == pTie->m_pSecondEnd)
                return true;
        }
    }
    if (nDirection >= 0) {
        for (const CTieChunkData* pTie = OutgoingTie(m_pSecondEnd); pTie != nullptr && seen.insert(pTie).second;
             pTie = OutgoingTie(pTie->m_pSecondEnd)) {
            if (pNote == pTie->m_pFirstEnd || pNote == pTie->m_pSecondEnd)
                return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- geometry

bool CTieChunkData::IsHidden() const
{
    // A tie lacking an end counts as hidden, which also keeps the note calls from reaching a null
    // pointer.
    return m_pFirstEnd == nullptr || m_pSecondEnd == nullptr || m_pFirstEnd->IsHidden() || m_pSecondEnd->IsHidden();
}

CLongChunk* CTieChunkData::NewPiece(DWORD nId)
{
    return new CTieChunk(nId, this);
}

void CTieChunkData::AfterChange()
{
    // Without pieces there is nothing to lay out, and the code below uses both notes unchecked.
    if (m_pieces.empty() || !IsComplete())
        return;
    const int length = LayOutPieces(GetStartLineX(), GetEndLineX());
    m_points[3].x = length;
    m_fStartGap = m_pFirstEnd->IsLeftOfStem() ? 0.2 : 1.2;
    m_fEndGap = m_pSecondEnd->IsLeftOfStem() ? 1.2 : 0.2;
    const CMeasure* pStartMeasure = MeasureOfNote(m_pFirstEnd);
    const CMeasure* pEndMeasure = MeasureOfNote(m_pSecondEnd);
    // Mean of the two staff spaces, rounded down: 10 and 13 give 11. A note without a measure
    // contributes 0.
    const int u = ((pEndMeasure != nullptr ? pEndMeasure->GetStaffSpace() : 0)
                   + (pStartMeasure != nullptr ? pStartMeasure->GetStaffSpace() : 0))
                  / 2;
    m_points[1].x = length / 3;
    m_points[2].x = length / 3;
    const int side = m_nBelow != 0 ? -kEndOffset : kEndOffset;
    // Pitch words are scaled by 256 and then moved to the side of the bend: a word of 3 on a tie
    // bent below gives 768 - 288 = 480.
    m_points[0].y = int(m_pFirstEnd->GetPitchWord() << 8) + side;
    m_points[3].y = int(m_pSecondEnd->GetPitchWord() << 8) + side;
    const int height = TieHeight(length, u);
    // The inner points hold heights relative to their neighbouring end, not absolute ones; Place
    // adds them back.
    m_points[1].y = m_nBelow != 0 ? -height : height;
    m_points[2].y = m_points[1].y;
}

// ---------------------------------------------------------------- values

int CTieChunkData::GetProperty(int nIndex) const
{
    return nIndex == kPropertyBelow ? m_nBelow : CArcChunkData::GetProperty(nIndex);
}

void CTieChunkData::SetProperty(int nIndex, int nValue)
{
    if (nIndex == kPropertyBelow)
        m_nBelow = nValue != 0 ? 1 : 0;
    else
        CArcChunkData::SetProperty(nIndex, nValue);
}

// ---------------------------------------------------------------- editing

bool CTieChunkData::DeleteUndoable(CTransaction* pTransaction, int nExtra)
{
    if (pTransaction == nullptr)
        return false;
    const bool bHistory = pTransaction->HasHistory();
    pTransaction->Begin(IDS_UNDO_DELETE_TIE);
    if (bHistory) {
        // Sets the value the tie already has, so that it enters the history before the tie is
        // deleted.
        SetPropertyUndoable(pTransaction, kPropertyBelow, m_nBelow);
        SetHiddenUndoable(pTransaction, false);
    }
    CArcChunkData::DeleteUndoable(pTransaction, nExtra);
    const bool bResult = ReleaseEndsAndDeleteUndoable(pTransaction);
    pTransaction->End();
    return bResult;
}

CLongChunkData* CTieChunkData::CreateEndsUndoable(CStaff* pStaff, CTransaction* pTransaction,
                                                  CPasteAssociationsMap* pMap, int, int)
{
    // The map is required because the copy gets its notes from it.
    if (pStaff == nullptr || pStaff->IsTablature() || pMap == nullptr)
        return nullptr;
    CLongChunkData* pCopy = CreateSameKindUndoable(pTransaction, pStaff);
    AssociatePastedEndsUndoable(pCopy, pTransaction, pMap);
    return pCopy;
}

// ================================================================ CTieChunk

CTieChunk::CTieChunk(DWORD nId, CTieChunkData* pData)
    : CArcChunk(MakeTag("tie~"), nId, pData)
{
}

void CTieChunk::Place(CGraphicEntryPool* pPool, int nOriginX, int, std::vector<int>* pIndices, int)
{
    if (m_pData == nullptr)
        return;
    const CTieChunkData* pData = GetKindData();
    // Absolute heights of the four points. With ends at 1000 and 1200 and inner heights of -128
    // they are 1000, 872, 1200 and 1072, so the entry spans 872 to 1200.
    const int heights[] = {pData->GetPoint(0).y, pData->GetPoint(0).y + pData->GetPoint(1).y, pData->GetPoint(3).y,
                           pData->GetPoint(3).y + pData->GetPoint(2).y};
    const int index = TakeGraphicEntry(pPool);
    // A negative index means no entry was obtained, and the index list stays as it was.
    if (index < 0)
        return;
    (*pPool)[index].Set(this, nOriginX + m_nPieceLeft, *std::min_element(std::begin(heights), std::end(heights)),
                        nOriginX + m_nPieceRight, *std::max_element(std::begin(heights), std::end(heights)),
                        nOriginX + m_nPieceLeft);
    pIndices->push_back(index);
}

} // namespace qv
