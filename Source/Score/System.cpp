/*
 * Keeps one column of a part: a measure slot for each staff, the barlines on both sides, the time
 * signature in force and the layout values. Loading goes in steps: Read stores ids in link rows
 * and sizes the slots, Link binds the objects whose ids match, and AfterLoad points the held
 * measures back here. Neighbouring columns are reached through the shared barlines first, and
 * through the manager's order without one. Changing the slots marks the content duration stale,
 * and the next MeasureContentChanged works it out again. The undoable edits record operations when
 * the transaction can take them.
 */
#include "Score/System.h"

#include "Base/Logging.h"
#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "MIDI/MidiSystem.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Barline.h"
#include "Score/ColumnSpacer.h"
#include "Score/Jump.h"
#include "Score/Measure.h"
#include "Score/Operations/OpStructure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace qv {

namespace {

// Rows of the link id table. PrepareLinkIds lays them out in this order, so a change here must be
// made there as well.
enum { SYSTEM_ROW_MEASURES = 0, SYSTEM_ROW_PART = 1, SYSTEM_ROW_BARLINES = 2, SYSTEM_ROW_TIME_SIGNATURE = 3, SYSTEM_ROW_COUNT = 4 };

} // namespace

CSystem::CSystem(DWORD nId)
    : CScoreObject(MakeTag("syst"), nId)
{
}

// A negative count is taken as 0. The slots start null and are filled later, so code that walks
// them has to test each one.
CSystem::CSystem(DWORD nId, int nMeasureCount, CSystemManager* pManager, int nIndex)
    : CScoreObject(MakeTag("syst"), nId)
    , m_nIndex(nIndex)
    , m_pSystemManager(pManager)
    , m_measures(size_t(std::max(nMeasureCount, 0)), nullptr)
{
}

CSystem::~CSystem()
{
    // The time signature goes with the last system it governs.
    if (m_pTimeSignature != nullptr)
        m_pTimeSignature->DetachFromSystem(this, true);
    m_pTimeSignature = nullptr;
    // The barlines are told while the system is still whole, before its measures go.
    if (m_pLeftBarline != nullptr)
        m_pLeftBarline->DetachSystem(this, nullptr);
    if (m_pRightBarline != nullptr)
        m_pRightBarline->DetachSystem(this, nullptr);
    m_pLeftBarline = nullptr;
    m_pRightBarline = nullptr;
    // A measure takes itself out of its cell as it goes; the vector is
    // emptied first so that nothing it holds is seen twice.
    std::vector<CMeasure*> measures;
    measures.swap(m_measures);
    for (CMeasure* pMeasure : measures)
        delete pMeasure;
}

// ---------------------------------------------------------------- place

CPart* CSystem::GetPart() const
{
    return m_pSystemManager != nullptr ? m_pSystemManager->GetOwner() : nullptr;
}

CScore* CSystem::GetScore() const
{
    CPart* pPart = GetPart();
    return pPart != nullptr ? pPart->GetScore() : nullptr;
}

// The chain from manager to part, score and properties gives null at the first missing link, as
// for a system that has been read but not yet linked to its part.
IPropertiesOwner* CSystem::GetDocumentProperties() const
{
    CScore* pScore = GetScore();
    return pScore != nullptr ? pScore->GetDocumentProperties() : nullptr;
}

// Goes by the manager's slot 0 and not by m_nIndex, so a system without a manager is not first.
bool CSystem::IsFirst() const
{
    return m_pSystemManager != nullptr && m_pSystemManager->GetSystem(0) == this;
}

// A right barline decides alone, even when it has no system on its right and the answer is null.
// The manager's order serves only a system without that barline; an index below 0 means that the
// manager does not hold this system.
CSystem* CSystem::GetNext() const
{
    if (m_pRightBarline != nullptr)
        return m_pRightBarline->GetRightSystem();
    if (m_pSystemManager == nullptr)
        return nullptr;
    const int index = m_pSystemManager->IndexOfSystem(this);
    return index >= 0 ? m_pSystemManager->GetSystem(index + 1) : nullptr;
}

CSystem* CSystem::GetPrev() const
{
    if (m_pLeftBarline != nullptr)
        return m_pLeftBarline->GetLeftSystem();
    if (m_pSystemManager == nullptr)
        return nullptr;
    // Index 0 has nothing before it, so the test is above 0 here where GetNext accepts 0.
    const int index = m_pSystemManager->IndexOfSystem(this);
    return index > 0 ? m_pSystemManager->GetSystem(index - 1) : nullptr;
}

// ---------------------------------------------------------------- set-up

void CSystem::InitWithMeasures(CSystemManager* pManager, const std::vector<CStaff*>& staves, int nIndex,
                               int nWidth)
{
    m_pSystemManager = pManager;
    m_nIndex = nIndex;
    SetWidth(nWidth);
    // The slots are emptied without deleting what they held, so this is for a system that owns no
    // measures yet.
    m_measures.clear();
    m_bContentStale = true;
    for (CStaff* pStaff : staves) {
        // One measure is made for each staff in the order given, so a slot's index is its staff's
        // index. The same measure goes into the staff at the column's index, which ties the two
        // orders together.
        auto* pMeasure = new CMeasure(pManager->NewObjectId());
        pMeasure->SetSystemAndVisible(this, true);
        m_measures.push_back(pMeasure);
        pStaff->InsertMeasure(nIndex, pMeasure);
    }
}

// Sets up column 0 with a measure whose id the caller chooses, where InitWithMeasures draws new
// ids from the manager. Only the front staff gets a measure; with no staves the system is left
// without slots.
void CSystem::InitWithFirstMeasure(CSystemManager* pManager, const std::vector<CStaff*>& staves,
                                   DWORD nMeasureId, int nWidth)
{
    m_pSystemManager = pManager;
    m_nIndex = 0;
    SetWidth(nWidth);
    m_measures.clear();
    m_bContentStale = true;
    if (staves.empty())
        return;
    auto* pMeasure = new CMeasure(nMeasureId);
    pMeasure->SetSystemAndVisible(this, true);
    m_measures.push_back(pMeasure);
    staves.front()->InsertMeasure(0, pMeasure);
}

// Fills the null slots but adds none: with 5 staves and 4 slots, the fifth staff gets no measure.
// The result is the number of staves, not of measures made, and 0 without a manager.
int CSystem::CreateMissingMeasures()
{
    if (m_pSystemManager == nullptr)
        return 0;
    const int count = m_pSystemManager->GetStaffCount();
    for (int i = 0; i < count && i < GetMeasureCount(); ++i) {
        if (m_measures[size_t(i)] == nullptr) {
            auto* pMeasure = new CMeasure(m_pSystemManager->NewObjectId());
            // The slot is not written here; placing the new measure is left to AttachToStaff,
            // which gets both the column and the staff.
            pMeasure->AttachToStaff(this, m_pSystemManager->GetStaff(i));
        }
    }
    return count;
}

// ------------------------------------------------------------ measure slots

CMeasure* CSystem::GetMeasure(int nStaffIndex) const
{
    // An index out of range and an empty slot both give null, so a caller cannot tell them apart
    // by the result.
    return nStaffIndex >= 0 && nStaffIndex < GetMeasureCount() ? m_measures[size_t(nStaffIndex)] : nullptr;
}

// Grows the slots when needed: index 4 in a column of 2 slots makes 5, with 2 and 3 left null. A
// measure that was in the slot is overwritten and not deleted, so something else must hold it.
void CSystem::SetMeasure(int nStaffIndex, CMeasure* pMeasure)
{
    if (nStaffIndex < 0)
        return;
    if (nStaffIndex >= GetMeasureCount())
        m_measures.resize(size_t(nStaffIndex) + 1, nullptr);
    m_measures[size_t(nStaffIndex)] = pMeasure;
    m_bContentStale = true;
    if (pMeasure != nullptr)
        pMeasure->SetSystem(this);
}

// The caller owns the measure from here on, since the destructor deletes only what is still in a
// slot. The slot itself stays as null, which keeps the indices of the staves below, and the
// measure's own system pointer is not cleared.
CMeasure* CSystem::ReleaseMeasure(int nStaffIndex)
{
    CMeasure* pMeasure = GetMeasure(nStaffIndex);
    if (pMeasure != nullptr)
        m_measures[size_t(nStaffIndex)] = nullptr;
    m_bContentStale = true;
    return pMeasure;
}

void CSystem::InsertMeasureSlot(int nStaffIndex)
{
    // Clamped, so -1 inserts at the top and an index past the end appends. The slots from there on
    // move down by one, in step with a staff inserted at the same place.
    const size_t at = size_t(std::clamp(nStaffIndex, 0, GetMeasureCount()));
    m_measures.insert(m_measures.begin() + std::ptrdiff_t(at), nullptr);
    m_bContentStale = true;
}

void CSystem::ReorderMeasures(const std::vector<CStaff*>& staves, std::vector<CMeasure*>* pOrphans)
{
    // Each measure goes to the first free slot of its staff's id. The slots
    // sorted by id find it without a walk over every staff: the import
    // reorders every system once per staff it adds, which made a score of a
    // thousand one-staff parts cubic.
    std::vector<std::pair<DWORD, size_t>> staffSlots;
    staffSlots.reserve(staves.size());
    for (size_t i = 0; i < staves.size(); ++i) {
        if (staves[i] != nullptr)
            staffSlots.emplace_back(staves[i]->GetId(), i);
    }
    // Pairs sort by id and then by index, so staves that share an id are tried from the top down.
    std::sort(staffSlots.begin(), staffSlots.end());
    std::vector<CMeasure*> former;
    former.swap(m_measures);
    m_measures.assign(staves.size(), nullptr);
    m_bContentStale = true;
    for (CMeasure* pMeasure : former) {
        if (pMeasure == nullptr)
            continue;
        const CStaff* pStaff = pMeasure->GetStaff();
        bool bPlaced = false;
        // No index is below 0, so searching for the id with index 0 lands on the first slot of
        // that id: among (5,2), (7,0), (7,1), id 7 finds the second pair. A measure without a
        // staff starts at the end and so finds no place.
        auto slot = pStaff == nullptr ? staffSlots.end()
                                      : std::lower_bound(staffSlots.begin(), staffSlots.end(),
                                                         std::make_pair(pStaff->GetId(), size_t(0)));
        for (; slot != staffSlots.end() && slot->first == pStaff->GetId(); ++slot) {
            if (m_measures[slot->second] == nullptr) {
                m_measures[slot->second] = pMeasure;
                bPlaced = true;
                break;
            }
        }
        // What goes into pOrphans belongs to the caller: it is in no slot any more, so the
        // destructor will not delete it.
        if (!bPlaced && pOrphans != nullptr)
            pOrphans->push_back(pMeasure);
    }
}

// Compares pointers, so a null argument gives the index of the first empty slot, if there is one.
int CSystem::IndexOfMeasure(const CMeasure* pMeasure) const
{
    const auto found = std::find(m_measures.begin(), m_measures.end(), pMeasure);
    return found == m_measures.end() ? -1 : int(found - m_measures.begin());
}

CMeasure* CSystem::FindMeasureById(DWORD nId) const
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr && pMeasure->GetId() == nId)
            return pMeasure;
    }
    return nullptr;
}

CMeasure* CSystem::GetNextMeasureBelow(const CMeasure* pMeasure, bool bShownOnly) const
{
    // A measure of another column has no place to start from; without this test -1 would start the
    // search at slot 0.
    const int index = IndexOfMeasure(pMeasure);
    if (index < 0)
        return nullptr;
    for (int i = index + 1; i < GetMeasureCount(); ++i) {
        CMeasure* pOther = m_measures[size_t(i)];
        if (pOther != nullptr && (!bShownOnly || pOther->IsShownInLayout()))
            return pOther;
    }
    return nullptr;
}

CMeasure* CSystem::GetPrevMeasureAbove(const CMeasure* pMeasure, bool bShownOnly) const
{
    const int index = IndexOfMeasure(pMeasure);
    // No test for a foreign measure is needed here: its index of -1 starts the loop at -2, which
    // ends it at once.
    for (int i = index - 1; i >= 0; --i) {
        CMeasure* pOther = m_measures[size_t(i)];
        if (pOther != nullptr && (!bShownOnly || pOther->IsShownInLayout()))
            return pOther;
    }
    return nullptr;
}

CMeasure* CSystem::FindFirstVisibleMeasure() const
{
    const auto found =
        std::find_if(m_measures.begin(), m_measures.end(), [](CMeasure* p) { return p != nullptr && p->IsVisible(); });
    return found != m_measures.end() ? *found : nullptr;
}

CMeasure* CSystem::FindLastVisibleMeasure() const
{
    // Searched from the bottom staff up, so the first hit is the lowest visible measure.
    const auto found = std::find_if(m_measures.rbegin(), m_measures.rend(),
                                    [](CMeasure* p) { return p != nullptr && p->IsVisible(); });
    return found != m_measures.rend() ? *found : nullptr;
}

// Also true for a column without measures, since there is no visible one to find.
bool CSystem::AllMeasuresHidden() const
{
    return FindFirstVisibleMeasure() == nullptr;
}

// ----------------------------------------------------------------- barlines

void CSystem::SetBarline(bool bLeft, CBarlineChunk* pBarline, CTransaction*)
{
    // A reference to the pointer itself, so that the lines below serve either side.
    CBarlineChunk*& pSlot = bLeft ? m_pLeftBarline : m_pRightBarline;
    // Setting the barline that is already there must stop here, or the detaching below would
    // loosen the very one being kept.
    if (pSlot == pBarline)
        return;
    if (CBarlineChunk* pOld = pSlot)
        pOld->DetachSystem(this, nullptr);
    // Only the system's side of the bond is made; the barline's pointer back to the system is not
    // set here.
    pSlot = pBarline;
}

void CSystem::ClearBarline(bool bLeft, CTransaction* pTransaction)
{
    SetBarline(bLeft, nullptr, pTransaction);
}

// Forgets the barline without calling DetachSystem, unlike ClearBarline, so the barline's own
// pointer to this system is the caller's concern.
void CSystem::ClearBarlinePointer(bool bLeft)
{
    (bLeft ? m_pLeftBarline : m_pRightBarline) = nullptr;
}

int CSystem::GetMeasureNumber() const
{
    return m_pLeftBarline != nullptr ? m_pLeftBarline->GetMeasureNumber() : 0;
}

// True for a page break alone. A plain line break is reported by IsNewLineForced, which counts a
// page break too.
bool CSystem::IsLineBreakForced() const
{
    return m_pLeftBarline != nullptr && m_pLeftBarline->GetLayoutBreak() == CBarlineChunk::BREAK_PAGE;
}

bool CSystem::IsNewLineForced() const
{
    return IsLineBreakForced()
           || (m_pLeftBarline != nullptr && m_pLeftBarline->GetLayoutBreak() == CBarlineChunk::BREAK_LINE);
}

bool CSystem::IsKeptWithPrevious() const
{
    return m_pLeftBarline != nullptr && m_pLeftBarline->GetLayoutBreak() == CBarlineChunk::BREAK_NEVER;
}

// The width of this column together with those to its right that may not be parted from it. With
// widths 100, 200 and 300 and BREAK_NEVER only on the barline between the first two, the first
// column answers 300 and the second 200.
int CSystem::GetGroupWidth() const
{
    // Walked, not recursed: a long run of kept columns needs no stack.
    long long width = 0;
    for (const CSystem* pSystem = this; pSystem != nullptr;) {
        width += pSystem->m_nWidth;
        // The right barline is the next column's left one, so this is the same setting that
        // IsKeptWithPrevious reads from the other side.
        const CBarlineChunk* pRight = pSystem->m_pRightBarline;
        if (pRight == nullptr || pRight->GetLayoutBreak() != CBarlineChunk::BREAK_NEVER)
            break;
        pSystem = pRight->GetRightSystem();
    }
    // Summed in a wider type and capped, so a very long run gives INT_MAX and not a negative
    // width.
    return int(std::min<long long>(width, INT_MAX));
}

// Several columns can point at one time signature. Collecting, writing and deleting it ask here
// first, so that only the column where it starts does so.
bool CSystem::OwnsTimeSignature() const
{
    return m_pTimeSignature != nullptr && m_pTimeSignature->GetOwner() == this;
}

// --------------------------------------------------------- width and layout

void CSystem::SetWidth(int nWidth)
{
    // A width is at least 1, and setting it drops any justification: SetJustification has to be
    // called again afterwards.
    m_nWidth = nWidth < 1 ? 1 : nWidth;
    m_nJustifiedWidth = m_nWidth;
}

// Works from the plain width and not from the last justified one, so calls do not add up: 400 with
// factor 1.25 gives 500, however often it is called.
void CSystem::SetJustification(double fFactor)
{
    // Clamped: the widths of a damaged file can make any factor.
    m_nJustifiedWidth = int(std::clamp(m_nWidth * fFactor, double(INT_MIN), double(INT_MAX)));
}

// Recorded only in an open transaction; otherwise the width changes at once and leaves nothing to
// undo.
void CSystem::ResizeUndoable(CTransaction* pTransaction, int nWidth)
{
    if (pTransaction != nullptr && pTransaction->IsOpen())
        pTransaction->Execute(new COpSystemResize(this, nWidth));
    else
        SetWidth(nWidth);
}

// All parameters pass as int so that one operation can serve them all; the lock is 1 or 0, and an
// unknown index reads as 0.
int CSystem::GetLayoutParam(int nIndex) const
{
    switch (nIndex) {
    case PARAM_LINE_SPACING:
        return m_nLineSpacing;
    case PARAM_LINE_LEFT_INDENT:
        return m_nLineLeftIndent;
    case PARAM_LINE_RIGHT_INDENT:
        return m_nLineRightIndent;
    case PARAM_LINE_OFFSET:
        return m_nLineOffset;
    case PARAM_SPACE_ABOVE:
        return m_nSpaceAbove;
    case PARAM_LOCK_TO_TIME_SIGNATURE:
        return m_bLockToTimeSignature ? 1 : 0;
    default:
        return 0;
    }
}

void CSystem::SetLayoutParam(int nIndex, int nValue)
{
    switch (nIndex) {
    case PARAM_LINE_SPACING:
        m_nLineSpacing = nValue;
        break;
    case PARAM_LINE_LEFT_INDENT:
        m_nLineLeftIndent = nValue;
        break;
    case PARAM_LINE_RIGHT_INDENT:
        m_nLineRightIndent = nValue;
        break;
    case PARAM_LINE_OFFSET:
        m_nLineOffset = nValue;
        break;
    case PARAM_SPACE_ABOVE:
        m_nSpaceAbove = nValue;
        break;
    case PARAM_LOCK_TO_TIME_SIGNATURE:
        m_bLockToTimeSignature = nValue != 0;
        // Comes after the flag is stored, since UpdateMidiLock reads it through
        // IsLockedToTimeSignature. Without this call the MIDI column would keep its former length
        // rule.
        UpdateMidiLock();
        break;
    default:
        break;
    }
}

void CSystem::SetLayoutParamUndoable(CTransaction* pTransaction, int nIndex, int nValue)
{
    // Tested before anything is recorded, so that an unknown index leaves no empty step in the
    // history.
    if (nIndex < 0 || nIndex >= PARAM_COUNT)
        return;
    if (pTransaction != nullptr && pTransaction->IsOpen())
        pTransaction->Execute(new COpSystemFavSysParam(this, nIndex, nValue));
    else
        SetLayoutParam(nIndex, nValue);
}

void CSystem::CopyLayoutTo(CSystem* pOther, CTransaction* pTransaction, bool bKeepSpaceAbove) const
{
    if (pOther == nullptr || pOther == this)
        return;
    // Measures are paired by staff index; when the columns differ in height, the extra staves of
    // the taller one are left as they are.
    const int count = std::min(GetMeasureCount(), pOther->GetMeasureCount());
    for (int i = 0; i < count; ++i) {
        const CMeasure* pFrom = GetMeasure(i);
        CMeasure* pTo = pOther->GetMeasure(i);
        if (pFrom != nullptr && pTo != nullptr)
            pTo->SetSpacingUndoable(pTransaction, pFrom->GetSpaceAbove(), pFrom->GetSpaceBelow(),
                                    pFrom->GetStaffSpace());
    }
    // The parameters are walked as a run of enum values, so what gets copied depends on their
    // order. Keeping the other's space above ends the run at PARAM_LINE_OFFSET.
    const int last = bKeepSpaceAbove ? PARAM_LINE_OFFSET : PARAM_SPACE_ABOVE;
    for (int param = PARAM_LINE_SPACING; param <= last; ++param)
        pOther->SetLayoutParamUndoable(pTransaction, param, GetLayoutParam(param));
}

void CSystem::SetMeasureArea(int nLeftX, int nRightX, int nRightInset)
{
    m_nLeftX = nLeftX;
    m_nRightX = nRightX;
    m_nRightInset = nRightInset;
}

// -------------------------------------------------- multi-rest and playback

void CSystem::SetMultiRest(int nCount)
{
    m_nMultiRest = nCount;
    if (m_pSystemManager != nullptr)
        m_pSystemManager->RenumberSystems();
    // The MIDI column's repeat count follows here once the MIDI model exists.
}

void CSystem::SetMultiRestUndoable(CTransaction* pTransaction, int nCount)
{
    // Without a transaction only the count is set; the column's notes and rests are not removed.
    if (pTransaction == nullptr) {
        SetMultiRest(nCount);
        return;
    }
    // Begin and End bracket the deletions and the new count, so that they form one step. Each path
    // after this must reach End.
    pTransaction->Begin(IDS_UNDO_MULTI_REST);
    if (nCount != 0) {
        // A multi-measure rest leaves the column without notes or rests.
        for (CMeasure* pMeasure : m_measures) {
            if (pMeasure == nullptr)
                continue;
            // The events are gathered first and deleted afterwards, because deleting them during
            // the walk could change the list under the loop.
            std::vector<CMeasureChunk*> events;
            for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
                if (pChunk->GetTag() == TAG_VERTICAL_EVENT)
                    events.push_back(pChunk);
            }
            for (CMeasureChunk* pEvent : events)
                CSystemManager::DeleteChunkUndoable(pEvent, pTransaction);
        }
    }
    // The count goes in after the events are gone. Without history it is set directly, but still
    // inside the bracket.
    if (pTransaction->HasHistory())
        pTransaction->Execute(new COpSystemSetMultiRest(this, nCount));
    else
        SetMultiRest(nCount);
    pTransaction->End();
}

// The document's setting of 1 overrides the column's flag; with any other value, or without a
// document, the flag decides.
bool CSystem::IsLockedToTimeSignature() const
{
    IPropertiesOwner* pProperties = GetDocumentProperties();
    if (pProperties != nullptr && pProperties->GetLocalInt(PROP_PLAY_AS_WRITTEN) == 1)
        return false;
    return m_bLockToTimeSignature;
}

// True only when the MIDI column was really changed. It is false when there is no such column or
// when it already agrees, so a caller can use the result to see whether there is anything to
// update.
bool CSystem::UpdateMidiLock()
{
    auto* pColumn = dynamic_cast<CMidiSystem*>(GetMidiPartner());
    if (pColumn == nullptr || pColumn->IsFixedLength() == IsLockedToTimeSignature())
        return false;
    pColumn->SetFixedLength(IsLockedToTimeSignature());
    return true;
}

// ----------------------------------------------------------- musical time

int CSystem::RebuildVerticalEvents()
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->RebuildVerticalEvents(0);
    }
    return GetMeasureCount();
}

bool CSystem::RespaceUndoable(CTransaction* pTransaction)
{
    // The events are built again first, so that the spacer works on the present content of each
    // measure.
    RebuildVerticalEvents();
    // Widening needs the document's consent; without a document (or the
    // setting) the width is kept.
    const IPropertiesOwner* pProperties = GetDocumentProperties();
    const CPropertySet* pSet = pProperties != nullptr ? pProperties->GetLocalSet() : nullptr;
    // Consent takes an item that is present and holds FALSE. A missing item counts as a refusal,
    // which is why its presence is tested apart from its value.
    const bool bWidenAllowed = pSet != nullptr && pSet->FindItem(PROP_CONSTRAIN_MEASURE_WIDTHS) != nullptr
                               && pProperties->GetLocalBool(PROP_CONSTRAIN_MEASURE_WIDTHS) == FALSE;
    CColumnSpacer spacer(this, pTransaction, 0, GetMeasureCount() - 1, bWidenAllowed);
    return spacer.Run();
}

void CSystem::UpdateContentDuration()
{
    // Lengths are compared as unsigned here and in MeasureContentChanged. The two must agree, or a
    // negative length would be the shortest in one and the longest in the other.
    unsigned length = 0;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            length = std::max(length, unsigned(pMeasure->GetContentLength()));
    }
    m_nContentDuration = int(length);
    m_bContentStale = false;
}

void CSystem::MeasureContentChanged(int nPrevious, int nNow)
{
    // Going over every measure at each measure's rebuild made a column of
    // many staves (an import of a thousand parts) cost the square of them.
    const unsigned longest = unsigned(m_nContentDuration);
    // Only a fall from the longest needs the full walk, since another measure may still be that
    // long. With 960 the longest, 480 to 720 changes nothing, 480 to 1200 raises it to 1200, and
    // 960 to 720 goes over all measures. The walk asks each measure for its length, so the changed
    // one must already answer with the new value.
    if (m_bContentStale || (unsigned(nNow) < longest && unsigned(nPrevious) >= longest))
        UpdateContentDuration();
    else if (unsigned(nNow) > longest)
        m_nContentDuration = nNow;
}

int CSystem::MarkRhythmErrors()
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->SetRhythmError(true);
    }
    return GetMeasureCount();
}

// Looks strictly above the given staff, so staff 0 always gets false, and an index past the last
// slot looks at the whole column.
bool CSystem::AnyRhythmErrorAbove(int nStaffIndex) const
{
    for (int i = 0; i < nStaffIndex && i < GetMeasureCount(); ++i) {
        if (m_measures[size_t(i)] != nullptr && m_measures[size_t(i)]->HasRhythmError())
            return true;
    }
    return false;
}

// ----------------------------------------------------------------- removal

void CSystem::Delete(bool bDropLeftBarline, CScoreObjectList* pRemoved)
{
    // The system leaves the manager's order first, while its barlines and measures are still in
    // place.
    if (m_pSystemManager != nullptr)
        m_pSystemManager->RemoveSystem(this, bDropLeftBarline, pRemoved);
    // Collected before the delete below, which destroys the system and its measures. The list then
    // serves to tell which objects went: the pointers may be compared, but no longer followed.
    if (pRemoved != nullptr) {
        CScoreObjectList owned;
        CollectObjects(&owned);
        pRemoved->insert(pRemoved->end(), owned.begin(), owned.end());
    }
    delete this;
}

// ------------------------------------------------------------------ record

void CSystem::SetSelected(bool bSelected)
{
    CScoreObject::SetSelected(bSelected);
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->SetSelected(bSelected);
    }
    if (m_pTimeSignature != nullptr)
        m_pTimeSignature->SetSelected(bSelected);
}

bool CSystem::CommitSelection()
{
    // The column's own flag is not kept but built afresh: it ends as selected when a measure or
    // the time signature does. The loop does not stop at the first hit, because each measure has
    // to commit its own selection.
    m_bSelected = 0;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr && pMeasure->CommitSelection())
            m_bSelected = 1;
    }
    if (m_pTimeSignature != nullptr && m_pTimeSignature->CommitSelection())
        m_bSelected = 1;
    return IsSelected();
}

void CSystem::PrepareLinkIds()
{
    // A system being read has no rows yet: measures, part, barlines, time.
    if (m_linkIds.empty()) {
        // The measure row starts empty because its length is known only from the record.
        m_linkIds.LayOut({0, 1, 2, 1});
        return;
    }
    // Rows that exist already are brought to the lengths that Read and Link index without a test;
    // the measure row is left for Read to fill.
    m_linkIds.resize(SYSTEM_ROW_COUNT);
    m_linkIds[SYSTEM_ROW_PART].resize(1, 0);
    m_linkIds[SYSTEM_ROW_BARLINES].resize(2, 0);
    m_linkIds[SYSTEM_ROW_TIME_SIGNATURE].resize(1, 0);
}

// The fields come in the order in which Write puts them after its BeginRecord, so a change to one
// needs the same change in the other. Ids are kept as int in the rows, which is why Link turns
// them back into DWORD before comparing.
void CSystem::Read(CRozReader* pReader)
{
    PrepareLinkIds();
    m_linkIds[SYSTEM_ROW_PART][0] = int(ReadScalar<DWORD>(pReader));
    m_linkIds[SYSTEM_ROW_BARLINES][0] = int(ReadScalar<DWORD>(pReader));
    m_linkIds[SYSTEM_ROW_BARLINES][1] = int(ReadScalar<DWORD>(pReader));
    m_linkIds[SYSTEM_ROW_TIME_SIGNATURE][0] = int(ReadScalar<DWORD>(pReader));
    m_nMultiRest = int(ReadScalar<DWORD>(pReader));
    pReader->ReadIdVector(m_linkIds[SYSTEM_ROW_MEASURES]);
    // The slots get their number here and their measures later in Link, at the same positions as
    // the ids.
    m_measures.resize(m_linkIds[SYSTEM_ROW_MEASURES].size(), nullptr);
    m_bContentStale = true;
    // The width is taken as stored: the justified width is the layout's.
    m_nWidth = int(ReadScalar<DWORD>(pReader));
    // Read as signed, so a spacing of -1, which Write stores as 0xFFFF, comes back as -1.
    short spacing = 0;
    pReader->ReadRaw(&spacing, 2);
    m_nLineSpacing = spacing;
    m_nLineLeftIndent = int(ReadScalar<DWORD>(pReader));
    m_nLineRightIndent = int(ReadScalar<DWORD>(pReader));
    m_nLineOffset = int(ReadScalar<DWORD>(pReader));
    m_nSpaceAbove = int(ReadScalar<DWORD>(pReader));
    BYTE lock = 0;
    pReader->ReadRaw(&lock, 1);
    m_bLockToTimeSignature = lock != 0;
}

void CSystem::Link(CScoreObject* pObject)
{
    // A system that was made and not read has no rows, and so nothing to match an object against.
    if (m_linkIds.size() < SYSTEM_ROW_COUNT)
        return;
    const DWORD tag = pObject->GetTag();
    const DWORD id = pObject->GetId();
    // Each of these tags is made with one class alone (a cast that searched
    // the class tree for every barline and measure was a tenth of linking).
    if (tag == TAG_BARLINE) {
        auto* pBarline = static_cast<CBarlineChunk*>(pObject);
        // A barline borders one system on each side: a damaged file that
        // names it twice on one side binds only the first.
        if (DWORD(m_linkIds[SYSTEM_ROW_BARLINES][0]) == id && m_pLeftBarline == nullptr
            && pBarline->GetRightSystem() == nullptr) {
            m_pLeftBarline = pBarline;
            // The sides cross over: this column's left barline has the column on its right.
            pBarline->SetRightSystemPointer(this);
        }
        // The same barline is not taken for both sides, even when the record names one id twice.
        if (DWORD(m_linkIds[SYSTEM_ROW_BARLINES][1]) == id && m_pRightBarline == nullptr && pBarline != m_pLeftBarline
            && pBarline->GetLeftSystem() == nullptr) {
            m_pRightBarline = pBarline;
            pBarline->SetLeftSystemPointer(this);
        }
    } else if (tag == MakeTag("meas")) {
        auto* pMeasure = static_cast<CMeasure*>(pObject);
        const auto& row = m_linkIds[SYSTEM_ROW_MEASURES];
        // The place of the id in the row is the staff's slot. An id that occurs twice binds to its
        // first place, and a measure already held is not put into a second slot.
        const auto found = std::find(row.begin(), row.end(), int(id));
        if (found == row.end() || IndexOfMeasure(pMeasure) >= 0)
            return;
        // Only a measure that names this system is taken, so that no
        // measure gets two owners.
        const auto& measureRows = pMeasure->GetLinkIds();
        if (measureRows.empty() || measureRows[0].empty() || DWORD(measureRows[0][0]) != m_nId)
            return;
        // A measure that another system really holds stays there, since two holders would both
        // delete it.
        if (pMeasure->GetSystem() != nullptr && pMeasure->GetSystem() != this
            && pMeasure->GetSystem()->IndexOfMeasure(pMeasure) >= 0)
            return;
        const size_t slot = size_t(found - row.begin());
        if (slot < m_measures.size() && m_measures[slot] == nullptr)
            SetMeasure(int(slot), pMeasure);
    } else if (tag == MakeTag("part") && DWORD(m_linkIds[SYSTEM_ROW_PART][0]) == id) {
        // Only the part that holds the system is its part (SetSystemAt).
        if (auto* pPart = dynamic_cast<CPart*>(pObject); pPart != nullptr
                                                        && pPart->GetSystemManager()->IndexOfSystem(this) >= 0)
            m_pSystemManager = pPart->GetSystemManager();
    } else if (tag == TAG_TIME_SIGNATURE && DWORD(m_linkIds[SYSTEM_ROW_TIME_SIGNATURE][0]) == id) {
        // Only the system where it starts stores its id; the part's
        // after-load step gives it the systems it governs after that. A
        // system that has one already keeps it: nothing is destroyed while
        // the loader still lists it.
        auto* pTimeSignature = dynamic_cast<CTimeSignatureChunk*>(pObject);
        if (pTimeSignature != nullptr && m_pTimeSignature == nullptr)
            pTimeSignature->AttachToSystem(this, false);
    }
}

void CSystem::AfterLoad()
{
    // The measures the system holds are its own, whatever system a damaged
    // file's measure record named.
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->SetSystem(this);
    }
}

// Contents come before their holder and the system comes last. The barlines are not among them, as
// they are shared with the neighbouring columns.
void CSystem::CollectObjects(CScoreObjectList* pList)
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr) {
            pMeasure->CollectObjects(pList);
            pList->push_back(pMeasure);
        }
    }
    if (OwnsTimeSignature())
        m_pTimeSignature->CollectObjects(pList);
    pList->push_back(this);
}

void CSystem::Write(CRozWriter* pWriter, bool bSelectionOnly)
{
    pWriter->BeginRecord(m_nTag, m_nId);
    const CPart* pPart = GetPart();
    WriteScalar<DWORD>(pWriter, pPart != nullptr ? pPart->GetId() : 0);
    WriteScalar<DWORD>(pWriter, m_pLeftBarline != nullptr ? m_pLeftBarline->GetId() : 0);
    WriteScalar<DWORD>(pWriter, m_pRightBarline != nullptr ? m_pRightBarline->GetId() : 0);
    // Columns further along under the same time signature write 0, so on loading only the first
    // one binds to it by id.
    WriteScalar<DWORD>(pWriter, OwnsTimeSignature() ? m_pTimeSignature->GetId() : 0);
    WriteScalar<DWORD>(pWriter, DWORD(m_nMultiRest));
    // The count has 16 bits. The loop below uses the capped number too, so that count and ids
    // agree even with more than 65535 slots.
    const WORD count = WORD(std::min<size_t>(m_measures.size(), 0xFFFF));
    pWriter->WriteRaw(&count, 2);
    // An empty slot is written as 0 to keep its place: measures 12 and 15 around an empty slot
    // give 3, 12, 0, 15.
    for (size_t i = 0; i < count; ++i)
        WriteScalar<DWORD>(pWriter, m_measures[i] != nullptr ? m_measures[i]->GetId() : 0);
    WriteScalar<DWORD>(pWriter, DWORD(m_nWidth));
    const WORD spacing = WORD(m_nLineSpacing);
    pWriter->WriteRaw(&spacing, 2);
    WriteScalar<DWORD>(pWriter, DWORD(m_nLineLeftIndent));
    WriteScalar<DWORD>(pWriter, DWORD(m_nLineRightIndent));
    WriteScalar<DWORD>(pWriter, DWORD(m_nLineOffset));
    WriteScalar<DWORD>(pWriter, DWORD(m_nSpaceAbove));
    const BYTE lock = m_bLockToTimeSignature ? 1 : 0;
    pWriter->WriteRaw(&lock, 1);
    pWriter->EndRecord();
    // The measures follow as records of their own after this one is closed; the ids above are what
    // ties them to their slots.
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->Write(pWriter, bSelectionOnly);
    }
    // The time signature where it starts; in a selection only when selected.
    if (OwnsTimeSignature() && (!bSelectionOnly || m_pTimeSignature->IsSelected()))
        m_pTimeSignature->Write(pWriter, bSelectionOnly);
}

} // namespace qv

namespace qv {

// Sets the layout parameters to 0 except the lock, which becomes 1, then removes the multi-measure
// rest and restores the default width. Each change is recorded, so undo can bring the former
// values back; without history nothing is changed at all.
void CSystem::ResetSettingsUndoable(CTransaction* pTransaction)
{
    if (pTransaction == nullptr || !pTransaction->HasHistory())
        return;
    for (int i = 0; i < PARAM_COUNT; ++i)
        pTransaction->Execute(new COpSystemFavSysParam(this, i, i == PARAM_LOCK_TO_TIME_SIGNATURE ? 1 : 0));
    pTransaction->Execute(new COpSystemSetMultiRest(this, 0));
    pTransaction->Execute(new COpSystemResize(this, kDefaultWidth));
}

void CSystem::DeleteUndoable(CTransaction* pTransaction)
{
    if (m_pSystemManager == nullptr || m_pSystemManager->IndexOfSystem(this) < 0)
        return;
    if (pTransaction == nullptr || !pTransaction->HasHistory()) {
        // The object is gone after this call, so the method must return without touching a member.
        Delete(true);
        return;
    }
    // The time signature, keys and clefs that start here carry on in the
    // next column.
    HandOverStartTo(pTransaction, GetNext());
    // A time signature of its own that could not be handed over (the next
    // column has one, or there is none) would go with the column unrecorded,
    // and undo would give the column back under the one before it.
    if (OwnsTimeSignature())
        m_pTimeSignature->DeleteUndoable(pTransaction);
    // Must come while the system is still in place, before the operation that removes it, so that
    // its settings are in the history by themselves.
    ResetSettingsUndoable(pTransaction);
    // Walks a copy of the slots, because deleting a measure may change m_measures during the loop.
    for (CMeasure* pMeasure : std::vector<CMeasure*>(m_measures))
        CSystemManager::DeleteMeasureUndoable(pMeasure, pTransaction);
    // The left barline goes with the column and undo makes it afresh as a
    // plain one: its jumps, endings and style are recorded going first, so
    // that undo gives them back (the part's first barline came back single).
    if (CBarlineChunk* pLeft = GetLeftBarline())
        pLeft->ResetUndoable(pTransaction);
    // Recorded last: undo goes backwards, so the column is there again before its measures,
    // settings and barline are given back to it.
    pTransaction->Execute(new COpSystemDel(this, true));
}

} // namespace qv
