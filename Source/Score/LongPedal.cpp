/*
 * Keeps a long pedal's ordered list of steps and derives everything else from it: the drawn
 * pieces, the drag handles and the controller events. A step's place in the list gives its role,
 * and the role gives the number, voice and value of its events, so the list has to be sorted
 * before roles are read and the MIDI measures filled again when it changes. Steps mirror
 * themselves as visitors on the other staves of their group, and a visitor passes each question on
 * to its owner. Edits go through a transaction, whose methods at the end create the pedal data
 * first and then insert and associate its steps.
 */
#include "Score/LongPedal.h"

#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "MIDI/MidiScoreSync.h"
#include "Score/Measure.h"
#include "Score/MidiChunk.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/OpMeasureChunk.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/PedalMark.h"
#include "Score/RozStream.h"
#include "Score/ScoreObject.h"
#include "Score/Staff.h"
#include "Score/System.h"

#include <algorithm>
#include <climits>

namespace qv {

namespace {

// Index of the row in m_linkIds that holds the step ids. Link checks that there are exactly three
// rows before it reads this one.
enum { ROW_STEPS = 2 };
// Events are sent once for each voice, so the event counts are multiples of this and the voice
// numbers run from 0 to 3.
constexpr int kVoices = 4;
constexpr int kPressed = 127;

// Creation callback for UpdatePedalVisitors. The unchecked cast holds because UpdateVisitors hands
// over this function together with the step itself as owner.
CMeasureChunk* NewStepVisitor(DWORD nId, CMeasureChunk* pOwner)
{
    return new CLongPedalStepVisitingChunk(nId, static_cast<CLongPedalStepChunk*>(pOwner));
}

} // namespace

// ----------------------------------------------------------- pedal groups

std::vector<CStaff*> OtherStavesOfPedalGroup(const CStaff* pStaff)
{
    // The result runs outwards from the given staff, first up and then down, and leaves that staff
    // out. In a group of three, the middle staff gives the first and then the third; the last
    // gives the second and then the first.
    std::vector<CStaff*> staves;
    if (pStaff == nullptr)
        return staves;
    auto walk = [&staves](const CStaff* pFrom, bool bUp) {
        const int edge = bUp ? CStaff::FLAG_GRAND_STAFF_FIRST : CStaff::FLAG_GRAND_STAFF_LAST;
        const CStaff* pCurrent = pFrom;
        // At most as many steps as the part has staves: a damaged set of
        // flags cannot make the walk go round.
        for (int guard = 0; guard < 256; ++guard) {
            // The edge flag is tested on the current staff before moving on, so two groups that
            // lie directly against each other are not joined.
            if ((pCurrent->GetFlags() & CStaff::FLAG_GRAND_STAFF) == 0 || (pCurrent->GetFlags() & edge) != 0)
                return;
            CStaff* pNext = bUp ? pCurrent->GetPrevStaff() : pCurrent->GetNextStaff();
            if (pNext == nullptr || (pNext->GetFlags() & CStaff::FLAG_GRAND_STAFF) == 0)
                return;
            staves.push_back(pNext);
            pCurrent = pNext;
        }
    };
    walk(pStaff, true);
    walk(pStaff, false);
    return staves;
}

// Brings the list in line with the owner's present staff, system and X, whatever it held before,
// so it can be called again after any change. An owner without a measure has an empty group, so
// all its visitors go and none is made.
void UpdatePedalVisitors(CMeasureChunk* pOwner, std::vector<CMeasureChunk*>* pVisitors,
                         CMeasureChunk* (*pCreate)(DWORD nId, CMeasureChunk* pOwner))
{
    CMeasure* pMeasure = pOwner->GetMeasure();
    CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
    const std::vector<CStaff*> group = OtherStavesOfPedalGroup(pStaff);
    const int system = pMeasure != nullptr ? pMeasure->GetSystemIndex() : -1;
    // Stale visitors leave the list before they are destroyed.
    std::vector<CMeasureChunk*> stale;
    // The test also collects what it rejects. A visitor stays only if it has a measure, that
    // measure is in the owner's system and its staff is still in the group.
    std::erase_if(*pVisitors, [&](CMeasureChunk* pVisitor) {
        const CMeasure* pAt = pVisitor->GetMeasure();
        const bool bKeep = pAt != nullptr && pAt->GetSystemIndex() == system
                           && std::find(group.begin(), group.end(), pAt->GetStaff()) != group.end();
        if (!bKeep)
            stale.push_back(pVisitor);
        return !bKeep;
    });
    for (CMeasureChunk* pVisitor : stale)
        DestroyMeasureChunk(pVisitor);
    for (CMeasureChunk* pVisitor : *pVisitors)
        pVisitor->SetPosition(pOwner->GetPosition());
    // The counter belongs to the owner's staff. Without one, new visitors get id 0.
    DWORD* pCounter = pStaff != nullptr ? pStaff->GetIdCounter() : nullptr;
    for (CStaff* pOther : group) {
        const bool bHasOne = std::any_of(pVisitors->begin(), pVisitors->end(), [pOther](const CMeasureChunk* p) {
            return p->GetMeasure() != nullptr && p->GetMeasure()->GetStaff() == pOther;
        });
        // A staff that has no measure in this system is passed over; a later call can still give
        // it a visitor.
        CMeasure* pTarget = pOther->GetMeasure(system);
        if (bHasOne || pTarget == nullptr)
            continue;
        CMeasureChunk* pVisitor = pCreate(pCounter != nullptr ? TakeNextObjectId(pCounter) : 0, pOwner);
        // The visitor is listed and has its X before it enters the measure, so it is already
        // complete when SetMeasure runs.
        pVisitors->push_back(pVisitor);
        pVisitor->SetPosition(pOwner->GetPosition());
        pVisitor->SetMeasure(pTarget);
    }
}

// Measures come out in the order they are first met. The search through the list is what keeps a
// measure holding two steps of the same pedal from being entered twice.
void CollectPedalMeasures(CMeasureChunk* pChunk, std::vector<CMeasure*>* pMeasures)
{
    auto add = [pMeasures](const CMeasureChunk* pSymbol) {
        CMeasure* pMeasure = pSymbol->GetMeasure();
        if (pMeasure != nullptr && std::find(pMeasures->begin(), pMeasures->end(), pMeasure) == pMeasures->end())
            pMeasures->push_back(pMeasure);
    };
    auto addWithVisitors = [&add](const CMeasureChunk* pSymbol, const std::vector<CMeasureChunk*>& visitors) {
        add(pSymbol);
        for (const CMeasureChunk* pVisitor : visitors)
            add(pVisitor);
    };
    if (auto* pMark = dynamic_cast<CPedalChunk*>(pChunk)) {
        addWithVisitors(pMark, pMark->GetVisitors());
    } else if (auto* pStep = dynamic_cast<CLongPedalStepChunk*>(pChunk)) {
        CLongPedalChunkData* pPedal = pStep->GetPedal();
        // A step without a pedal has no siblings to consult, so only its own measure and those of
        // its visitors count.
        if (pPedal == nullptr) {
            addWithVisitors(pStep, pStep->GetVisitors());
            return;
        }
        // The roles are read from the list: it must be in order first.
        pPedal->SortSteps();
        for (const CLongPedalStepChunk* pSibling : pPedal->GetSteps())
            addWithVisitors(pSibling, pSibling->GetVisitors());
    }
}

void DestroyPedalVisitors(std::vector<CMeasureChunk*>* pVisitors)
{
    // The list is emptied before anything is destroyed, so a visitor that takes itself off the
    // list on its way out cannot disturb the loop.
    std::vector<CMeasureChunk*> visitors;
    visitors.swap(*pVisitors);
    for (CMeasureChunk* pVisitor : visitors)
        DestroyMeasureChunk(pVisitor);
}

void MovePedalToTimeUndoable(CMeasureChunk* pChunk, CTransaction* pTransaction, CMidiSystem* pSystem, int nTime)
{
    if (pTransaction == nullptr)
        return;
    CMeasure* pMeasure = MoveChunkToMidiSystemUndoable(pChunk, pTransaction, pSystem);
    if (pMeasure == nullptr)
        return;
    int x = pMeasure->TimeToX(nTime);
    // The proposal starts as the wanted x, so a refusal that writes no other place leaves x as it
    // was.
    int proposed = x;
    if (!pChunk->AdjustPosition(x, &proposed, 0))
        x = proposed;
    // A symbol that already stands at x gets no position change, which keeps a needless entry out
    // of the transaction.
    if (x != pChunk->GetPosition())
        pChunk->SetPositionUndoable(pTransaction, x);
}

// ------------------------------------------------------- controller events

int PedalEventCount(PedalRole role)
{
    switch (role) {
    case PedalRole::Press:
        return 2 * kVoices;
    case PedalRole::Change:
        return 3 * kVoices;
    case PedalRole::Release:
        return kVoices;
    case PedalRole::None:
        break;
    }
    return 0;
}

// Events of one voice follow each other directly. Index 5 of a press is 5 / 2 = 2, so voice 2;
// index 7 of a change is 7 / 3 = 2, voice 2 as well.
int PedalEventVoice(PedalRole role, int nIndex)
{
    switch (role) {
    case PedalRole::Press:
        return (nIndex / 2) % kVoices;
    case PedalRole::Change:
        return (nIndex / 3) % kVoices;
    default:
        return nIndex % kVoices;
    }
}

// The last event of each voice's group presses, the ones before it release. For a change, indices
// 6, 7 and 8 belong to voice 2 and give 0, 0 and 127.
int PedalEventValue(PedalRole role, int nIndex)
{
    switch (role) {
    case PedalRole::Press:
        return nIndex % 2 == 1 ? kPressed : 0;
    case PedalRole::Change:
        return nIndex % 3 == 2 ? kPressed : 0;
    default:
        return 0;
    }
}

// ===================================================== CLongPedalChunkData

CLongPedalChunkData::CLongPedalChunkData(DWORD nId, int nKind)
    : CLongChunkData(TAG_LONG_PEDAL, nId)
    , m_nKind(nKind)
{
}

CLongPedalChunkData::~CLongPedalChunkData()
{
    // The steps are taken out of the member first, and each loses its link to this object before
    // it is removed. A step's destructor then finds no pedal and does not call ReleaseStep on an
    // object that is being destroyed.
    std::vector<CLongPedalStepChunk*> steps;
    steps.swap(m_steps);
    for (CLongPedalStepChunk* pStep : steps) {
        if (pStep->GetData() == this)
            pStep->SetData(nullptr);
        // A step outside any measure (records loaded on their own) belongs
        // to whoever holds it and is only let go.
        if (pStep->GetMeasure() != nullptr)
            pStep->RemoveFromMeasure(pStep->GetMeasure(), true, nullptr);
    }
}

// The selection is worked out afresh: it is cleared, then set again only if a selection is
// pending, in which case all steps are selected with the pedal.
bool CLongPedalChunkData::CommitSelection()
{
    m_bSelected = 0;
    if (IsPendingSelected()) {
        for (CLongPedalStepChunk* pStep : m_steps)
            pStep->SetSelected(true);
        m_bSelected = 1;
    }
    return IsSelected();
}

// The fields must be read in the order and widths WriteBody uses. Only the step ids are kept here;
// the steps themselves join in Link.
void CLongPedalChunkData::Read(CRozReader* pReader)
{
    CLongChunkData::Read(pReader);
    m_nKind = ReadScalar<WORD>(pReader);
    m_nPosition = ReadScalar<DWORD>(pReader);
    m_nHeight = int(ReadScalar<DWORD>(pReader));
    // Each id takes four bytes, so FitCount is given that size to fit the stored count to the data
    // before the loop relies on it.
    const int count = pReader->FitCount(ReadScalar<WORD>(pReader), 4);
    for (int i = 0; i < count; ++i)
        AddLinkId2(ReadScalar<DWORD>(pReader));
}

void CLongPedalChunkData::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CLongChunkData::WriteBody(pWriter, bSelectionOnly);
    WriteScalar<WORD>(pWriter, WORD(m_nKind));
    WriteScalar<DWORD>(pWriter, m_nPosition);
    WriteScalar<DWORD>(pWriter, DWORD(m_nHeight));
    // The count is a 16-bit field: a pedal never has more steps than that.
    const size_t count = std::min<size_t>(m_steps.size(), 0xFFFF);
    WriteScalar<WORD>(pWriter, WORD(count));
    for (size_t i = 0; i < count; ++i)
        WriteScalar<DWORD>(pWriter, m_steps[i]->GetId());
}

// Offered any object, it takes only a step whose id was read from the record and that has no owner
// yet. Since SetData gives it one, offering the same step again adds nothing. Steps join in the
// order offered, so the list still needs sorting afterwards.
void CLongPedalChunkData::Link(CScoreObject* pObject)
{
    CLongChunkData::Link(pObject);
    auto* pStep = dynamic_cast<CLongPedalStepChunk*>(pObject);
    if (pStep == nullptr || m_linkIds.size() != 3 || pStep->GetData() != nullptr)
        return;
    const auto ids = m_linkIds[ROW_STEPS];
    if (std::find(ids.begin(), ids.end(), int(pStep->GetId())) == ids.end())
        return;
    m_steps.push_back(pStep);
    pStep->SetData(this);
}

// The sort is stable, so steps with equal keys keep their order and their roles do not swap from
// one sort to the next.
void CLongPedalChunkData::SortSteps()
{
    std::stable_sort(m_steps.begin(), m_steps.end(), [](const CLongPedalStepChunk* a, const CLongPedalStepChunk* b) {
        return a->GetSortKey() < b->GetSortKey();
    });
}

// Null and a step already in the list are ignored. Pieces are not rebuilt here; AssociateChunk
// does that with Recalc.
void CLongPedalChunkData::AssociateStep(CLongPedalStepChunk* pStep)
{
    if (pStep == nullptr || std::find(m_steps.begin(), m_steps.end(), pStep) != m_steps.end())
        return;
    m_steps.push_back(pStep);
    SortSteps();
    // The link has to be set before the resync request. The new step may have been sorted to the
    // front, where CollectPedalMeasures starts and reaches the other steps through that step's
    // pedal; without the link it would find only the new step's own measures.
    pStep->SetData(this);
    // The step's role, and those of the steps beside it, changed.
    RequestMidiResync();
}

// The resync is requested while the step is still listed, so that its own measure is among those
// filled again. A step that is not in the list leaves the list unchanged.
void CLongPedalChunkData::ReleaseStep(CLongPedalStepChunk* pStep)
{
    if (pStep == nullptr)
        return;
    // Without its pedal the step sends nothing, and the step left last now
    // releases the pedal.
    RequestMidiResync();
    if (pStep->GetData() == this)
        pStep->SetData(nullptr);
    std::erase(m_steps, pStep);
    // The pieces forget it at once: it may be destroyed before the next
    // layout.
    for (CLongChunk* pPiece : m_pieces)
        static_cast<CLongPedalChunk*>(pPiece)->ForgetStep(pStep);
}

void CLongPedalChunkData::DetachEnd(CChunk* pChunk)
{
    // A chunk of another type becomes null in the cast, which ReleaseStep ignores.
    ReleaseStep(dynamic_cast<CLongPedalStepChunk*>(pChunk));
}

bool CLongPedalChunkData::AssociateChunk(CChunk* pChunk)
{
    auto* pStep = dynamic_cast<CLongPedalStepChunk*>(pChunk);
    if (pStep == nullptr)
        return false;
    // A step that is already listed is not added twice, but the pedal is still laid out again and
    // the answer is true.
    AssociateStep(pStep);
    Recalc();
    return true;
}

bool CLongPedalChunkData::DeassociateChunk(CChunk* pChunk)
{
    auto* pStep = dynamic_cast<CLongPedalStepChunk*>(pChunk);
    if (pStep == nullptr || std::find(m_steps.begin(), m_steps.end(), pStep) == m_steps.end())
        return false;
    ReleaseStep(pStep);
    Recalc();
    return true;
}

// Starting from the front step is enough, because CollectPedalMeasures goes on from it to the
// whole pedal. An empty pedal has no measures to refresh.
void CLongPedalChunkData::RequestMidiResync()
{
    if (m_steps.empty())
        return;
    std::vector<CMeasure*> measures;
    CollectPedalMeasures(m_steps.front(), &measures);
    for (CMeasure* pMeasure : measures)
        RequestMidiMeasureResync(pMeasure);
}

bool CLongPedalChunkData::IsFirstStep(const CLongPedalStepChunk* pStep) const
{
    return !m_steps.empty() && m_steps.front() == pStep;
}

bool CLongPedalChunkData::IsLastStep(const CLongPedalStepChunk* pStep) const
{
    return !m_steps.empty() && m_steps.back() == pStep;
}

// Three steps A, B, C are press, change and release; once C is released, B becomes the release. A
// single step is both first and last and counts as a press, because the first place is tested
// before the last. The answer is right only while the list is sorted.
PedalRole CLongPedalChunkData::RoleOf(const CLongPedalStepChunk* pStep) const
{
    if (std::find(m_steps.begin(), m_steps.end(), pStep) == m_steps.end())
        return PedalRole::None;
    if (IsFirstStep(pStep))
        return PedalRole::Press;
    return IsLastStep(pStep) ? PedalRole::Release : PedalRole::Change;
}

CMeasure* CLongPedalChunkData::GetStartMeasure() const
{
    return m_steps.empty() ? nullptr : m_steps.front()->GetMeasure();
}

CMeasure* CLongPedalChunkData::GetEndMeasure() const
{
    return m_steps.empty() ? nullptr : m_steps.back()->GetMeasure();
}

int CLongPedalChunkData::GetStartLineX() const
{
    return m_steps.empty() ? 0 : m_steps.front()->GetX();
}

int CLongPedalChunkData::GetEndLineX() const
{
    return m_steps.empty() ? 0 : m_steps.back()->GetX();
}

CLongChunk* CLongPedalChunkData::NewPiece(DWORD nId)
{
    return new CLongPedalChunk(nId, this);
}

void CLongPedalChunkData::Recalc()
{
    // The start and end measures are read from the front and back of the list, so the order must
    // be right before the base class rebuilds the pieces.
    SortSteps();
    CLongChunkData::Recalc();
}

void CLongPedalChunkData::AfterChange()
{
    if (m_pieces.empty())
        return;
    m_nTotalWidth = LayOutPieces(GetStartLineX(), GetEndLineX());
    SortSteps();
    // The pieces and the sorted steps walked together.
    size_t step = 0;
    for (CLongChunk* pPiece : m_pieces) {
        std::vector<CLongPedalStepChunk*> steps;
        // Each piece takes the run of steps that stand in its measure, and the index only moves
        // forward, so pieces and steps must be in the same order. Steps in measures 1, 1 and 3
        // under pieces for 1, 2 and 3 give lists of two, none and one.
        while (step < m_steps.size() && m_steps[step]->GetMeasure() == pPiece->GetMeasure())
            steps.push_back(m_steps[step++]);
        static_cast<CLongPedalChunk*>(pPiece)->SetPieceSteps(std::move(steps));
    }
}

bool CLongPedalChunkData::DeleteUndoable(CTransaction* pTransaction, int)
{
    if (pTransaction == nullptr)
        return false;
    pTransaction->Begin(IDS_UNDO_DELETE_PEDAL);
    const bool bHistory = pTransaction->HasHistory();
    // Position and height go into the history while the data they belong to still exists.
    if (bHistory) {
        SetPitchesUndoable(pTransaction, int(m_nPosition));
        SetProperty0Undoable(pTransaction, m_nHeight);
    }
    // Each step's deletion releases it from the list; one that cannot be
    // deleted is let go, so that the walk ends.
    while (!m_steps.empty()) {
        CLongPedalStepChunk* pStep = m_steps.front();
        // The list is tested for being empty before its front is read, since even a failed
        // deletion may already have taken the last step off.
        if (!pStep->DeleteUndoable(pTransaction) && !m_steps.empty() && m_steps.front() == pStep)
            ReleaseStep(pStep);
    }
    const bool bResult = DeleteDataUndoable(pTransaction);
    pTransaction->End();
    return bResult;
}

// The kind is not copied here, since it is fixed when the data is created.
void CLongPedalChunkData::CopyPropertiesUndoable(CTransaction* pTransaction, CLongChunkData* pOther)
{
    if (pOther == nullptr || pTransaction == nullptr)
        return;
    SetPitchesUndoable(pTransaction, pOther->GetValue());
    SetProperty0Undoable(pTransaction, pOther->GetProperty0());
}

CLongChunkData* CLongPedalChunkData::CreateEndsUndoable(CStaff* pStaff, CTransaction* pTransaction,
                                                        CPasteAssociationsMap* pMap, int, int nOffsetX)
{
    if (pStaff == nullptr || pTransaction == nullptr || pMap == nullptr)
        return nullptr;
    const DWORD id = pTransaction->NewObjectId();
    // The new data is looked up by its id after the operation has run, and the cast makes sure it
    // is a long pedal.
    pTransaction->Execute(new COpLongChunkCreate(pStaff, TAG_LONG_PEDAL, id, m_nKind));
    auto* pCopy = dynamic_cast<CLongPedalChunkData*>(pStaff->FindLongChunkData(id));
    if (pCopy == nullptr)
        return nullptr;
    pCopy->CopyPropertiesUndoable(pTransaction, this);
    // A copy of the list is walked, so that edits made during the loop cannot invalidate it. Steps
    // that are in no measure, or whose measure the map does not find, are left out of the new
    // pedal.
    for (const CLongPedalStepChunk* pStep : std::vector<CLongPedalStepChunk*>(m_steps)) {
        if (pStep->GetMeasure() == nullptr)
            continue;
        CMeasure* pMeasure = pMap->FindMeasure(pStep->GetMeasure()->GetId(), pStep->GetPosition());
        if (pMeasure == nullptr)
            continue;
        // The sum is made in 64 bits because an offset added to a position could overflow an int.
        long long x = static_cast<long long>(nOffsetX) + pStep->GetPosition();
        // Carried on into the following measures; at the staff's end the
        // last measure reached takes the reduced place.
        while (x > MEASURE_X_END) {
            // An x of MEASURE_X_END + 10 becomes 10 in the next measure, while exactly
            // MEASURE_X_END stays where it is.
            x -= MEASURE_X_END;
            CMeasure* pNext = pMeasure->GetNextMeasureOfStaff();
            if (pNext == nullptr)
                break;
            pMeasure = pNext;
        }
        pTransaction->InsertPedalStep(pMeasure, int(std::max<long long>(x, INT_MIN)), pCopy);
    }
    return pCopy;
}

// ========================================================= CLongPedalChunk

CLongPedalChunk::CLongPedalChunk(DWORD nId, CLongPedalChunkData* pData)
    : CLongChunk(SpannerTagOf(TAG_LONG_PEDAL, '~'), nId, pData)
{
}

void CLongPedalChunk::AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry)
{
    for (CLongPedalStepChunk* pStep : m_pieceSteps)
        pStep->AddHitItems(pPool, pIndices, pEntry);
}

// Registers the rectangle that Draw later gets back as its entry. If the pool has no entry left,
// the piece is skipped.
void CLongPedalChunk::Place(CGraphicEntryPool* pPool, int nOriginX, int, std::vector<int>* pIndices, int)
{
    const CLongPedalChunkData* pData = GetKindData();
    if (pData == nullptr)
        return;
    const int index = TakeGraphicEntry(pPool);
    if (index < 0)
        return;
    const int y = pData->GetValue();
    (*pPool)[index].Set(this, nOriginX + m_nPieceLeft, y, nOriginX + m_nPieceRight, y + pData->GetHeight(),
                        nOriginX + m_nPieceLeft);
    pIndices->push_back(index);
}

void CLongPedalChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    const CLongPedalChunkData* pData = GetKindData();
    if (pContext == nullptr || pEntry == nullptr || pData == nullptr)
        return;
    UINT flags = UINT(nFlags);
    if (IsPendingSelected() || pData->IsPendingSelected() || pData->IsSelected())
        flags |= DRAW_SELECTED;
    // The piece's edges are widened by the lengths before and after it, so the drawing call knows
    // the whole line's extent as well as the part in this measure. With left at 500 and 2000
    // before it, start is -1500.
    const int start = pEntry->left - m_nLengthBefore;
    const int end = pEntry->right + m_nLengthAfter;
    const int line = pData->GetValue();
    const int top = line + pData->GetHeight();
    pContext->PushStateColor(flags, -1, 0);
    // The drawing context names its two pedal shapes the other way round:
    // its "line" is the rising line of kind 7 and its "bracket" the level
    // line with notches.
    if (pData->GetKind() == LONG_PEDAL_BRACKET) {
        pContext->DrawPedalLine(start, pEntry->left, pEntry->right, end, line, top);
    } else {
        std::vector<int> changes;
        for (const CLongPedalStepChunk* pStep : m_pieceSteps) {
            // Notch places are counted from the piece's left edge: a middle step at x 700 in a
            // piece starting at 200 gives 500. The first and last steps get no notch.
            if (!pData->IsFirstStep(pStep) && !pData->IsLastStep(pStep))
                changes.push_back(pStep->GetX() - m_nPieceLeft);
        }
        pContext->DrawPedalBracket(start, pEntry->left, pEntry->right, end, line, top, changes);
    }
    pContext->PopColor(1);
}

// The tests run in order and the first that applies decides. For the line tool under mode bit 0x10
// the pedal's kind gives the final answer, so the later tests are not reached.
bool CLongPedalChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int nOption)
{
    if ((nOption & 1) != 0
        || ((nMode & 0x40) != 0 && (nTool == 0 || nTool == ID_TOOL_PEDAL_LINE || nTool == ID_TOOL_PEDAL_BRACKET)))
        return true;
    if ((nMode & 0x10) != 0 && nTool == ID_TOOL_PEDAL_LINE) {
        const CLongPedalChunkData* pData = GetKindData();
        return pData != nullptr && pData->GetKind() == LONG_PEDAL_LINE;
    }
    // Both bits of 0x10010 must be set here: with no tool chosen, mode 0x10 alone does not match,
    // but 0x10010 does.
    return (nMode & 0x100) != 0 || ((nMode & 0x10010) == 0x10010 && nTool == 0);
}

int CLongPedalChunk::GetToolId(CDrawnItem*)
{
    const CLongPedalChunkData* pData = GetKindData();
    // Only kind 7 gives the bracket tool; other kinds, and a piece without data, give the line
    // tool.
    return pData != nullptr && pData->GetKind() == LONG_PEDAL_BRACKET ? ID_TOOL_PEDAL_BRACKET : ID_TOOL_PEDAL_LINE;
}

// ===================================================== CLongPedalStepChunk

CLongPedalStepChunk::CLongPedalStepChunk(DWORD nId)
    : CLongChunkEnd(TAG_PEDAL_STEP, nId)
{
}

CLongPedalStepChunk::~CLongPedalStepChunk()
{
    // Visitors go first, while the step they take their answers from is still whole.
    DestroyPedalVisitors(&m_visitors);
    // The pedal lets go of the step here, while it is still a step: by the
    // time the end marker's destructor runs, the pedal could no longer tell
    // it from another marker and would keep a dangling step.
    if (CLongPedalChunkData* pPedal = GetPedal())
        pPedal->ReleaseStep(this);
}

// Null if the step has no owner or one of another type, so callers must test the result.
CLongPedalChunkData* CLongPedalStepChunk::GetPedal() const
{
    return dynamic_cast<CLongPedalChunkData*>(GetData());
}

void CLongPedalStepChunk::ForgetVisitor(CMeasureChunk* pVisitor)
{
    std::erase(m_visitors, pVisitor);
}

void CLongPedalStepChunk::UpdateVisitors()
{
    UpdatePedalVisitors(this, &m_visitors, &NewStepVisitor);
}

bool CLongPedalStepChunk::SetMeasure(CMeasure* pMeasure)
{
    // The base class moves the step first, because the visitors are chosen from its new measure.
    // Moving it to no measure destroys them all.
    const bool bMoved = CLongChunkEnd::SetMeasure(pMeasure);
    UpdateVisitors();
    return bMoved;
}

void CLongPedalStepChunk::AfterLoad()
{
    CLongChunkEnd::AfterLoad();
    UpdateVisitors();
}

void CLongPedalStepChunk::SetPosition(int x)
{
    CLongChunkEnd::SetPosition(x);
    UpdateVisitors();
}

void CLongPedalStepChunk::AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry*)
{
    const CLongPedalChunkData* pData = GetPedal();
    if (pData == nullptr || pPool == nullptr)
        return;
    const int x = GetX();
    auto add = [&](int y, unsigned nStyle, unsigned nKind) {
        const int index = TakeHandle(pPool);
        if (index < 0)
            return;
        CDrawnItem& handle = (*pPool)[index];
        handle.Set(x, unsigned(y), nStyle, this, nKind);
        handle.flags = HANDLE_LINE_RELATIVE_X;
        pIndices->push_back(index);
    };
    const int line = pData->GetValue();
    // The last number is the set of bits DragTo tests: 3 moves the line and the step, 5 the height
    // and the step, 1 only the step. With the line at 1000 and height 2304, the end handles lie at
    // 1000 and 3304 and a middle one at 2152.
    if (pData->IsFirstStep(this) || pData->IsLastStep(this)) {
        add(line, 3, 3);
        add(line + pData->GetHeight(), 3, 5);
    } else {
        add(line + pData->GetHeight() / 2, 2, 1);
    }
}

void CLongPedalStepChunk::DragTo(CDrawnItem* pItem, int x, int y, CTransaction* pTransaction)
{
    CLongPedalChunkData* pData = GetPedal();
    if (pData == nullptr || pItem == nullptr)
        return;
    if ((pItem->handleKind & 2) != 0)
        pData->SetPitchesUndoable(pTransaction, y);
    // The height is stored relative to the line, so a drag to 3304 with the line at 1000 sets
    // 2304.
    if ((pItem->handleKind & 4) != 0)
        pData->SetProperty0Undoable(pTransaction, y - pData->GetValue());
    if ((pItem->handleKind & 1) != 0)
        DragMarker(x - pItem->spare[0], pTransaction);
}

bool CLongPedalStepChunk::DeleteUndoable(CTransaction* pTransaction)
{
    if (pTransaction == nullptr)
        return false;
    if (CLongPedalChunkData* pData = GetPedal())
        pData->DeassociateUndoable(pTransaction, this);
    return CMeasureChunk::DeleteUndoable(pTransaction);
}

int CLongPedalStepChunk::GetEventCount() const
{
    const CLongPedalChunkData* pData = GetPedal();
    // The role is looked up afresh on each call, so the answer follows the step's present place in
    // the list. A step without a pedal sends nothing.
    return pData != nullptr ? PedalEventCount(pData->RoleOf(this)) : 0;
}

int CLongPedalStepChunk::GetControlVoice(int nIndex) const
{
    const CLongPedalChunkData* pData = GetPedal();
    return PedalEventVoice(pData != nullptr ? pData->RoleOf(this) : PedalRole::None, nIndex);
}

int CLongPedalStepChunk::GetValue(int nIndex) const
{
    const CLongPedalChunkData* pData = GetPedal();
    return PedalEventValue(pData != nullptr ? pData->RoleOf(this) : PedalRole::None, nIndex);
}

// All events of a step share its time, so moving any of them moves the whole step.
void CLongPedalStepChunk::SetTimeUndoable(CTransaction* pTransaction, CMidiSystem* pSystem, int, int nTime)
{
    MovePedalToTimeUndoable(this, pTransaction, pSystem, nTime);
}

// ============================================= CLongPedalStepVisitingChunk

CLongPedalStepVisitingChunk::CLongPedalStepVisitingChunk(DWORD nId, CLongPedalStepChunk* pOwner)
    : CPedalCopyChunk(pOwner, TAG_PEDAL_STEP_VISITOR, nId)
{
}

int CLongPedalStepVisitingChunk::GetEventCount() const
{
    // The owner's role decides here too, so the other staff gets the same events as the step's
    // own. Without an owner there are none.
    return m_pOwner != nullptr ? m_pOwner->GetEventCount() : 0;
}

int CLongPedalStepVisitingChunk::GetControlVoice(int nIndex) const
{
    return m_pOwner != nullptr ? m_pOwner->GetControlVoice(nIndex) : 0;
}

int CLongPedalStepVisitingChunk::GetController(int nIndex) const
{
    return m_pOwner != nullptr ? m_pOwner->GetController(nIndex) : MIDI_CONTROLLER_SUSTAIN;
}

int CLongPedalStepVisitingChunk::GetValue(int nIndex) const
{
    return m_pOwner != nullptr ? m_pOwner->GetValue(nIndex) : 0;
}

int CLongPedalStepVisitingChunk::GetControlTime(int nIndex) const
{
    return m_pOwner != nullptr ? m_pOwner->GetControlTime(nIndex) : 0;
}

void CLongPedalStepVisitingChunk::SetTimeUndoable(CTransaction* pTransaction, CMidiSystem* pSystem, int nIgnored,
                                                  int nTime)
{
    // The owner is moved, not this copy; the copy follows when the owner updates its visitors.
    // Moving only the copy would part it from its step.
    if (m_pOwner != nullptr)
        m_pOwner->SetTimeUndoable(pTransaction, pSystem, nIgnored, nTime);
}

// ============================================================ CTransaction

CLongPedalStepChunk* CTransaction::InsertPedalStep(CMeasure* pMeasure, int x, CLongPedalChunkData* pData)
{
    if (pMeasure == nullptr || pData == nullptr)
        return nullptr;
    const DWORD id = NewObjectId();
    // With history the step is made by an operation that can be undone, otherwise directly. Both
    // ways use the id taken above, so one lookup serves them both.
    if (HasHistory()) {
        if (!Execute(new COpMeasureChunkIns(pMeasure, TAG_PEDAL_STEP, x, id, 0)))
            return nullptr;
    } else if (!COpMeasureChunkIns::CreateChunk(TAG_PEDAL_STEP, id, pMeasure, x, 0)) {
        return nullptr;
    }
    auto* pStep = dynamic_cast<CLongPedalStepChunk*>(pMeasure->FindChunkById(id));
    if (pStep != nullptr)
        pData->AssociateUndoable(this, pStep);
    return pStep;
}

// The data is created on the first measure's staff, and it must exist before the steps, since
// InsertPedalStep needs it to associate them. No undo step is opened here, unlike in the pedal's
// DeleteUndoable, so grouping is left to the caller.
CLongPedalChunkData* CTransaction::CreateLongPedal(int nKind, CMeasure* pFirst, int nFirstX, CMeasure* pLast,
                                                   int nLastX)
{
    CStaff* pStaff = pFirst != nullptr ? pFirst->GetStaff() : nullptr;
    if (pStaff == nullptr || pLast == nullptr)
        return nullptr;
    const DWORD id = NewObjectId();
    if (HasHistory()) {
        if (!Execute(new COpLongChunkCreate(pStaff, TAG_LONG_PEDAL, id, nKind)))
            return nullptr;
    } else if (!COpLongChunkCreate::CreateData(pStaff, TAG_LONG_PEDAL, id, nKind)) {
        return nullptr;
    }
    auto* pData = dynamic_cast<CLongPedalChunkData*>(pStaff->FindLongChunkData(id));
    if (pData == nullptr)
        return nullptr;
    InsertPedalStep(pFirst, nFirstX, pData);
    InsertPedalStep(pLast, nLastX, pData);
    return pData;
}

} // namespace qv
