#include "Score/SystemManager.h"

#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Barline.h"
#include "Score/Clef.h"
#include "Score/DurationChunk.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Operations/OpMeasure.h"
#include "Score/Operations/OpStructure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/TempoMark.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <climits>

namespace qv {

CSystemManager::~CSystemManager()
{
    // Staves first: each lets go of the measures it sees, which the
    // systems then delete. The spanners the staves destroy take their
    // pieces out of measures that are about to go: rebuilding a column's
    // events for each piece was a third of closing a large score.
    for (CSystem* pSystem : m_systems) {
        for (int i = 0; pSystem != nullptr && i < pSystem->GetMeasureCount(); ++i) {
            if (CMeasure* pMeasure = pSystem->GetMeasure(i))
                pMeasure->HoldForClose();
        }
    }
    for (CStaff*& pStaff : m_staves) {
        delete pStaff;
        pStaff = nullptr;
    }
    m_staves.clear();
    for (CSystem*& pSystem : m_systems) {
        delete pSystem;
        pSystem = nullptr;
    }
    m_systems.clear();
}

// ------------------------------------------------------------ initialisation

void CSystemManager::Init(CPart* pOwner, int nStaffCount, int nSystemCount)
{
    m_pOwner = pOwner;
    m_staves.resize(size_t(std::max(nStaffCount, 0)), nullptr);
    m_systems.resize(size_t(std::max(nSystemCount, 0)), nullptr);
}

void CSystemManager::InitDefault(CPart* pOwner)
{
    m_pOwner = pOwner;
    CreateStaff(NewObjectId(), CStaff::KIND_NORMAL, 0);
    CreateSystemAt(0, kRecognitionWidth, CBarlineChunk::TYPE_SINGLE);
    RenumberSystems();
    for (CStaff* pStaff : m_staves)
        pStaff->UpdateClefContexts();
}

void CSystemManager::InitWithIds(CPart* pOwner, DWORD nStaffId, DWORD nSystemId, DWORD nMeasureId,
                                 DWORD nLeftBarlineId, DWORD nRightBarlineId)
{
    m_pOwner = pOwner;
    CreateStaff(nStaffId, CStaff::KIND_NORMAL, 0);
    CreateFirstSystem(nSystemId, nMeasureId, nLeftBarlineId, nRightBarlineId);
    RenumberSystems();
    for (CStaff* pStaff : m_staves)
        pStaff->UpdateClefContexts();
}

CSystem* CSystemManager::CreateFirstSystem(DWORD nSystemId, DWORD nMeasureId, DWORD nLeftBarlineId,
                                           DWORD nRightBarlineId)
{
    auto* pSystem = new CSystem(nSystemId, 0, this, 0);
    m_systems.push_back(pSystem);
    pSystem->InitWithFirstMeasure(this, m_staves, nMeasureId, CSystem::kDefaultWidth);
    pSystem->SetIndex(IndexOfSystem(pSystem));
    (new CBarlineChunk(nLeftBarlineId, m_pOwner, CBarlineChunk::TYPE_SINGLE))
        ->SetSystem(pSystem, CBarlineChunk::SIDE_LEFT_OF_SYSTEM);
    (new CBarlineChunk(nRightBarlineId, m_pOwner, CBarlineChunk::TYPE_SINGLE))
        ->SetSystem(pSystem, CBarlineChunk::SIDE_RIGHT_OF_SYSTEM);
    RenumberSystems();
    return pSystem;
}

void CSystemManager::SetStaffAt(int nIndex, CStaff* pStaff)
{
    if (nIndex < 0)
        return;
    if (nIndex >= GetStaffCount())
        m_staves.resize(size_t(nIndex) + 1, nullptr);
    m_staves[size_t(nIndex)] = pStaff;
    if (pStaff != nullptr) {
        pStaff->SetSystemManager(this);
        pStaff->SetIndex(nIndex);
    }
}

void CSystemManager::SetSystemAt(int nIndex, CSystem* pSystem)
{
    if (nIndex < 0)
        return;
    if (nIndex >= GetSystemCount())
        m_systems.resize(size_t(nIndex) + 1, nullptr);
    m_systems[size_t(nIndex)] = pSystem;
    if (pSystem != nullptr) {
        pSystem->SetSystemManager(this);
        pSystem->SetIndex(nIndex);
    }
}

void CSystemManager::RepairAfterLoad()
{
    // Ids of a damaged file may name nothing: their slots go.
    std::erase(m_staves, nullptr);
    std::erase(m_systems, nullptr);
    RenumberStaves();
    for (CSystem* pSystem : m_systems) {
        pSystem->SetSystemManager(this);
        std::vector<CMeasure*> orphans;
        pSystem->ReorderMeasures(m_staves, &orphans);
        for (CMeasure* pOrphan : orphans) {
            if (pOrphan->GetSystem() == pSystem)
                pOrphan->SetSystem(nullptr);
        }
        for (int i = 0; i < pSystem->GetMeasureCount(); ++i) {
            if (CMeasure* pMeasure = pSystem->GetMeasure(i))
                pMeasure->SetSystem(pSystem);
        }
    }
    // Every column has a barline on each side, shared with its neighbours.
    // Nothing is destroyed here (the loader still lists every object): a
    // barline that ends up bordering nothing is left to the loader.
    for (size_t i = 0; i < m_systems.size(); ++i) {
        CSystem* pSystem = m_systems[i];
        CSystem* pPrev = i > 0 ? m_systems[i - 1] : nullptr;
        // Two columns that both lack a barline at their seam share a new one.
        if (pPrev != nullptr
            && (pPrev->GetRightBarline() == nullptr || pPrev->GetRightBarline() != pSystem->GetLeftBarline())) {
            CBarlineChunk* pShared = pPrev->GetRightBarline();
            if (pShared == nullptr)
                pShared = pSystem->GetLeftBarline();
            if (pShared == nullptr)
                pShared = new CBarlineChunk(NewObjectId(), m_pOwner, CBarlineChunk::TYPE_SINGLE);
            LinkBarlineKeepingOthers(pShared, pPrev, false);
            LinkBarlineKeepingOthers(pShared, pSystem, true);
        }
        if (pSystem->GetLeftBarline() == nullptr)
            LinkBarlineKeepingOthers(new CBarlineChunk(NewObjectId(), m_pOwner, CBarlineChunk::TYPE_SINGLE), pSystem,
                                     true);
        if (i + 1 == m_systems.size() && pSystem->GetRightBarline() == nullptr)
            LinkBarlineKeepingOthers(new CBarlineChunk(NewObjectId(), m_pOwner, CBarlineChunk::TYPE_SINGLE), pSystem,
                                     false);
    }
    // The part's first barline closes nothing and its last opens nothing,
    // whatever other systems of a damaged file named them.
    // A file whose systems name each other in a ring can leave one barline
    // at both ends: each end then gets a barline of its own.
    if (!m_systems.empty()) {
        CSystem* pFirst = m_systems.front();
        CSystem* pLast = m_systems.back();
        if (CBarlineChunk* pLeft = pFirst->GetLeftBarline())
            pLeft->ReleaseSide(false);
        if (CBarlineChunk* pRight = pLast->GetRightBarline())
            pRight->ReleaseSide(true);
        if (pFirst->GetLeftBarline() == nullptr)
            LinkBarlineKeepingOthers(new CBarlineChunk(NewObjectId(), m_pOwner, CBarlineChunk::TYPE_SINGLE), pFirst,
                                     true);
        if (pLast->GetRightBarline() == nullptr)
            LinkBarlineKeepingOthers(new CBarlineChunk(NewObjectId(), m_pOwner, CBarlineChunk::TYPE_SINGLE), pLast,
                                     false);
    }
    RenumberSystems();
}

void CSystemManager::LinkBarlineKeepingOthers(CBarlineChunk* pBarline, CSystem* pSystem, bool bLeftOfSystem)
{
    // The system's former barline on that side, and the system the barline
    // bordered on that side, let go of each other without being destroyed.
    CBarlineChunk* pFormer = bLeftOfSystem ? pSystem->GetLeftBarline() : pSystem->GetRightBarline();
    if (pFormer == pBarline)
        return;
    if (pFormer != nullptr)
        pFormer->ReleaseSide(bLeftOfSystem);
    pBarline->ReleaseSide(bLeftOfSystem);
    pSystem->SetBarlinePointer(bLeftOfSystem, pBarline);
    if (bLeftOfSystem)
        pBarline->SetRightSystemPointer(pSystem);
    else
        pBarline->SetLeftSystemPointer(pSystem);
}

// -------------------------------------------------------- owner and look-ups

IPropertiesOwner* CSystemManager::GetDocumentProperties() const
{
    const CScore* pScore = m_pOwner != nullptr ? m_pOwner->GetScore() : nullptr;
    return pScore != nullptr ? pScore->GetDocumentProperties() : nullptr;
}

DWORD* CSystemManager::GetIdCounter() const
{
    if (m_pIdCounter != nullptr)
        return m_pIdCounter;
    const CScore* pScore = m_pOwner != nullptr ? m_pOwner->GetScore() : nullptr;
    return pScore != nullptr ? pScore->GetIdCounter() : nullptr;
}

DWORD CSystemManager::NewObjectId()
{
    DWORD* pCounter = GetIdCounter();
    return pCounter != nullptr ? TakeNextObjectId(pCounter) : ++m_nOwnCounter;
}

CStaff* CSystemManager::GetStaff(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetStaffCount() ? m_staves[size_t(nIndex)] : nullptr;
}

CSystem* CSystemManager::GetSystem(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetSystemCount() ? m_systems[size_t(nIndex)] : nullptr;
}

int CSystemManager::IndexOfStaff(const CStaff* pStaff) const
{
    // A staff usually stands where its index says; the search is the fallback.
    if (pStaff != nullptr && pStaff->GetIndex() >= 0 && size_t(pStaff->GetIndex()) < m_staves.size() &&
        m_staves[size_t(pStaff->GetIndex())] == pStaff)
        return pStaff->GetIndex();
    const auto found = std::find(m_staves.begin(), m_staves.end(), pStaff);
    return pStaff == nullptr || found == m_staves.end() ? -1 : int(found - m_staves.begin());
}

int CSystemManager::IndexOfSystem(const CSystem* pSystem) const
{
    // A system usually stands where its index says; the search is the fallback.
    if (pSystem != nullptr && pSystem->GetIndex() >= 0 && size_t(pSystem->GetIndex()) < m_systems.size() &&
        m_systems[size_t(pSystem->GetIndex())] == pSystem)
        return pSystem->GetIndex();
    const auto found = std::find(m_systems.begin(), m_systems.end(), pSystem);
    return pSystem == nullptr || found == m_systems.end() ? -1 : int(found - m_systems.begin());
}

CStaff* CSystemManager::FindStaffById(DWORD nId) const
{
    for (CStaff* pStaff : m_staves) {
        if (pStaff != nullptr && pStaff->GetId() == nId)
            return pStaff;
    }
    return nullptr;
}

CSystem* CSystemManager::FindSystemById(DWORD nId) const
{
    for (CSystem* pSystem : m_systems) {
        if (pSystem != nullptr && pSystem->GetId() == nId)
            return pSystem;
    }
    return nullptr;
}

int CSystemManager::CountVisibleStaves() const
{
    return int(std::count_if(m_staves.begin(), m_staves.end(),
                             [](const CStaff* p) { return p != nullptr && !p->IsOssiaStaff(); }));
}

CStaff* CSystemManager::FindVisibleStaff(int nIndex) const
{
    for (CStaff* pStaff : m_staves) {
        if (pStaff != nullptr && !pStaff->IsOssiaStaff() && nIndex-- == 0)
            return pStaff;
    }
    return nullptr;
}

int CSystemManager::NormalIndexOfStaff(const CStaff* pStaff) const
{
    if (pStaff == nullptr || pStaff->IsOssiaStaff())
        return INT_MAX;
    int normal = 0;
    for (const CStaff* pOther : m_staves) {
        if (pOther == pStaff)
            return normal;
        if (pOther != nullptr && !pOther->IsOssiaStaff())
            ++normal;
    }
    return INT_MAX;
}

bool CSystemManager::HasPercussionStaff() const
{
    return std::any_of(m_staves.begin(), m_staves.end(), [](const CStaff* p) { return p->IsPercussion(); });
}

CStaff* CSystemManager::GetFirstStaff(bool bLaidOutOnly) const
{
    if (!bLaidOutOnly)
        return GetStaff(0);
    for (CStaff* pStaff : m_staves) {
        for (int i = 0; i < pStaff->GetMeasureCount(); ++i) {
            const CMeasure* pMeasure = pStaff->GetMeasure(i);
            if (pMeasure != nullptr && pMeasure->IsShownInLayout())
                return pStaff;
        }
    }
    return nullptr;
}

CMeasure* CSystemManager::GetFirstMeasure(bool bLaidOutOnly) const
{
    const CStaff* pStaff = GetStaff(0);
    CMeasure* pMeasure = pStaff != nullptr ? pStaff->GetMeasure(0) : nullptr;
    if (!bLaidOutOnly || pMeasure == nullptr || pMeasure->IsShownInLayout())
        return pMeasure;
    const CSystem* pSystem = pMeasure->GetSystem();
    return pSystem != nullptr ? pSystem->GetNextMeasureBelow(pMeasure, true) : nullptr;
}

namespace {

// Bit v for every voice v (0 to 3) the staff uses in some measure.
int VoicesOfStaff(const CStaff* pStaff)
{
    int used = 0;
    for (int i = 0; i < pStaff->GetMeasureCount(); ++i) {
        const CMeasure* pMeasure = pStaff->GetMeasure(i);
        for (int voice = 0; voice < CStaff::kVoices && pMeasure != nullptr; ++voice) {
            if (pMeasure->HasVoice(voice))
                used |= 1 << voice;
        }
    }
    return used;
}

} // namespace

int CSystemManager::GetVoiceUsage(WORD* pMasks) const
{
    int count = 0;
    for (const CStaff* pStaff : m_staves) {
        if (pStaff->IsOssiaStaff())
            continue;
        pMasks[count] = WORD((pMasks[count] & ~0xF) | VoicesOfStaff(pStaff));
        ++count;
    }
    return count;
}

void CSystemManager::GetVoiceUsageTable(int* pTable) const
{
    std::fill(pTable, pTable + kVoiceUsageStaves * CStaff::kVoices, 0);
    for (int i = 0; i < GetStaffCount() && i < kVoiceUsageStaves; ++i) {
        const int used = VoicesOfStaff(m_staves[size_t(i)]);
        for (int voice = 0; voice < CStaff::kVoices; ++voice)
            pTable[i * CStaff::kVoices + voice] = (used >> voice) & 1;
    }
}

int CSystemManager::GetFirstBarNumber() const
{
    const CSystem* pSystem = GetFirstSystem();
    return pSystem != nullptr ? pSystem->GetMeasureNumber() : 0;
}

int CSystemManager::GetLastBarNumber() const
{
    const CSystem* pSystem = GetLastSystem();
    return pSystem != nullptr ? pSystem->GetMeasureNumber() : 0;
}

CSystem* CSystemManager::FindSystemByNumber(int nNumber) const
{
    CSystem* pPrevious = nullptr;
    for (CSystem* pSystem : m_systems) {
        const int number = pSystem->GetMeasureNumber();
        if (number == nNumber)
            return pSystem;
        if (number > nNumber)
            return pPrevious;
        pPrevious = pSystem;
    }
    if (pPrevious != nullptr && pPrevious->GetMultiRest() > 0
        && static_cast<long long>(nNumber) < static_cast<long long>(pPrevious->GetMeasureNumber())
                                                  + pPrevious->GetMultiRest())
        return pPrevious;
    return nullptr;
}

// ----------------------------------------------------------------- structure

void CSystemManager::RenumberStaves(size_t nFirst)
{
    for (size_t i = nFirst; i < m_staves.size(); ++i) {
        m_staves[i]->SetSystemManager(this);
        m_staves[i]->SetIndex(int(i));
    }
}

void CSystemManager::ReorderAllMeasures()
{
    for (CSystem* pSystem : m_systems)
        pSystem->ReorderMeasures(m_staves);
}

CMeasure* CSystemManager::NewMeasureIn(CSystem* pSystem, CStaff* pStaff, DWORD nId)
{
    auto* pMeasure = new CMeasure(nId);
    pMeasure->AttachToStaff(pSystem, pStaff);
    return pMeasure;
}

CMeasure* CSystemManager::CreateMeasureLikeNeighbour(CSystem* pSystem, CStaff* pStaff, CTransaction* pTransaction,
                                                     bool bNeighbourAlongStaff)
{
    const DWORD id = NewObjectId();
    const bool bHistory = pTransaction != nullptr && pTransaction->HasHistory();
    if (bHistory)
        pTransaction->Execute(new COpMeasureCreate(pStaff, pSystem, id));
    else
        NewMeasureIn(pSystem, pStaff, id);
    // The new measure stands in its staff's slot of the column; the search
    // over the column is for a staff not in its place.
    CMeasure* pMeasure = pSystem->GetMeasure(pStaff->GetIndex());
    if (pMeasure == nullptr || pMeasure->GetId() != id)
        pMeasure = pSystem->FindMeasureById(id);
    if (pMeasure == nullptr)
        return nullptr;
    // A new measure is shown as its neighbour is: along the staff for a
    // new column, in the column for a new staff; shown when it has none.
    const CMeasure* pNeighbour = nullptr;
    if (bNeighbourAlongStaff) {
        const int index = IndexOfSystem(pSystem);
        pNeighbour = pStaff->GetMeasure(index - 1);
        if (pNeighbour == nullptr)
            pNeighbour = pStaff->GetMeasure(index + 1);
    } else {
        pNeighbour = pSystem->GetPrevMeasureAbove(pMeasure, false);
        if (pNeighbour == nullptr)
            pNeighbour = pSystem->GetNextMeasureBelow(pMeasure, false);
    }
    if (pNeighbour == nullptr || pNeighbour->IsVisible()) {
        if (bHistory)
            pTransaction->Execute(new COpHideMeasure(pMeasure, false));
        else
            pMeasure->SetVisible(true);
    }
    return pMeasure;
}

CStaff* CSystemManager::CreateStaff(DWORD nId, int nKind, int nIndex)
{
    if (nId == 0)
        nId = NewObjectId();
    const int position = std::clamp(nIndex, 0, GetStaffCount());
    auto* pStaff = new CStaff(nId);
    m_staves.insert(m_staves.begin() + position, pStaff);
    pStaff->Init(this, position, GetSystemCount());
    pStaff->SetOssiaKind(nKind);
    // The staves before the new one keep their places.
    RenumberStaves(size_t(position));
    // Every column's slots stand parallel to the staves, so the new staff
    // gets an empty slot at its place in each; reordering every column
    // instead made the import of a score of many parts quadratic.
    for (CSystem* pSystem : m_systems)
        pSystem->InsertMeasureSlot(position);
    // A normal staff gets its MIDI track here once the MIDI model exists.
    return pStaff;
}

CStaff* CSystemManager::InsertStaffUndoable(CTransaction* pTransaction, int nKind, int nIndex)
{
    const DWORD id = NewObjectId();
    const int position = std::clamp(nIndex, 0, GetStaffCount());
    if (pTransaction != nullptr && pTransaction->HasHistory()) {
        if (!pTransaction->Execute(new COpStaffIns(m_pOwner, position, id, nKind)))
            return nullptr;
    } else {
        CreateStaff(id, nKind, position);
    }
    CStaff* pStaff = FindStaffById(id);
    if (pStaff != nullptr)
        CreateMissingStaffMeasures(pStaff->GetIndex(), pTransaction);
    return pStaff;
}

void CSystemManager::CreateMissingStaffMeasures(int nStaffIndex, CTransaction* pTransaction)
{
    CStaff* pStaff = GetStaff(nStaffIndex);
    if (pStaff == nullptr)
        return;
    for (CSystem* pSystem : m_systems) {
        if (pSystem->GetMeasure(nStaffIndex) == nullptr)
            CreateMeasureLikeNeighbour(pSystem, pStaff, pTransaction, false);
    }
}

CSystem* CSystemManager::CreateSystem(DWORD nSystemId, DWORD nBarlineId, int nIndex, bool bNewBarlineLeft)
{
    const int i = std::clamp(nIndex, 0, GetSystemCount());
    auto* pSystem = new CSystem(nSystemId, GetStaffCount(), this, -1);
    m_systems.insert(m_systems.begin() + i, pSystem);
    for (CStaff* pStaff : m_staves)
        pStaff->InsertMeasure(i, nullptr);
    CSystem* pPrev = GetSystem(i - 1);
    CSystem* pNext = GetSystem(i + 1);
    auto* pNew = new CBarlineChunk(nBarlineId, m_pOwner, CBarlineChunk::TYPE_SINGLE);
    if (pPrev != nullptr && !bNewBarlineLeft) {
        // prev | new B next
        CBarlineChunk* pShared = pPrev->GetRightBarline();
        if (pNext != nullptr)
            pNext->ClearBarlinePointer(true);
        if (pShared != nullptr) {
            pShared->SetRightSystemPointer(nullptr);
            pShared->SetSystem(pSystem, CBarlineChunk::SIDE_LEFT_OF_SYSTEM);
        }
        pNew->SetSystem(pSystem, CBarlineChunk::SIDE_RIGHT_OF_SYSTEM);
        if (pNext != nullptr)
            pNew->SetSystem(pNext, CBarlineChunk::SIDE_LEFT_OF_SYSTEM);
    } else if (pNext != nullptr) {
        // prev B new | next
        CBarlineChunk* pShared = pNext->GetLeftBarline();
        if (pPrev != nullptr)
            pPrev->ClearBarlinePointer(false);
        if (pShared != nullptr) {
            pShared->SetLeftSystemPointer(nullptr);
            pShared->SetSystem(pSystem, CBarlineChunk::SIDE_RIGHT_OF_SYSTEM);
        }
        pNew->SetSystem(pSystem, CBarlineChunk::SIDE_LEFT_OF_SYSTEM);
        if (pPrev != nullptr)
            pNew->SetSystem(pPrev, CBarlineChunk::SIDE_RIGHT_OF_SYSTEM);
    } else if (pPrev != nullptr) {
        // The new last column, new barline on its left: prev B new |
        CBarlineChunk* pOuter = pPrev->GetRightBarline();
        pPrev->ClearBarlinePointer(false);
        if (pOuter != nullptr) {
            pOuter->SetLeftSystemPointer(nullptr);
            pOuter->SetSystem(pSystem, CBarlineChunk::SIDE_RIGHT_OF_SYSTEM);
        }
        pNew->SetSystem(pSystem, CBarlineChunk::SIDE_LEFT_OF_SYSTEM);
        pNew->SetSystem(pPrev, CBarlineChunk::SIDE_RIGHT_OF_SYSTEM);
    } else {
        // The only column: give it both barlines.
        pNew->SetSystem(pSystem, CBarlineChunk::SIDE_LEFT_OF_SYSTEM);
        (new CBarlineChunk(NewObjectId(), m_pOwner, CBarlineChunk::TYPE_SINGLE))
            ->SetSystem(pSystem, CBarlineChunk::SIDE_RIGHT_OF_SYSTEM);
    }
    // The column before the new one keeps its left barline but may have a
    // new right one.
    RenumberSystemsFrom(i - 1);
    if (pPrev != nullptr && pPrev->GetTimeSignature() != nullptr)
        pPrev->GetTimeSignature()->AttachToSystem(pSystem, true);
    // The column's MIDI system joins here once the MIDI model exists.
    return pSystem;
}

CSystem* CSystemManager::InsertSystemUndoable(CTransaction* pTransaction, int nIndex, bool bNewBarlineLeft)
{
    const DWORD systemId = NewObjectId();
    const DWORD barlineId = NewObjectId();
    const bool bHistory = pTransaction != nullptr && pTransaction->HasHistory();
    if (bHistory) {
        if (!pTransaction->Execute(new COpSystemIns(m_pOwner, systemId, barlineId, nIndex, bNewBarlineLeft)))
            return nullptr;
    } else {
        CreateSystem(systemId, barlineId, nIndex, bNewBarlineLeft);
    }
    CSystem* pSystem = FindSystemById(systemId);
    if (pSystem == nullptr)
        return nullptr;
    for (CStaff* pStaff : m_staves)
        CreateMeasureLikeNeighbour(pSystem, pStaff, pTransaction, true);
    return pSystem;
}

CSystem* CSystemManager::CreateSystemAt(int nIndex, int nWidth, int nBarlineKind)
{
    const int i = std::clamp(nIndex, 0, GetSystemCount());
    auto* pSystem = new CSystem(NewObjectId(), 0, nullptr, -1);
    m_systems.insert(m_systems.begin() + i, pSystem);
    pSystem->InitWithMeasures(this, m_staves, i, nWidth);
    CSystem* pPrev = GetSystem(i - 1);
    CSystem* pNext = GetSystem(i + 1);
    if (pPrev != nullptr) {
        CBarlineChunk* pShared = pPrev->GetRightBarline();
        if (pShared != nullptr) {
            if (pNext != nullptr && pNext->GetLeftBarline() == pShared)
                pNext->ClearBarlinePointer(true);
            pShared->SetRightSystemPointer(nullptr);
            pShared->SetSystem(pSystem, CBarlineChunk::SIDE_LEFT_OF_SYSTEM);
        }
    } else {
        (new CBarlineChunk(NewObjectId(), m_pOwner, nBarlineKind))
            ->SetSystem(pSystem, CBarlineChunk::SIDE_LEFT_OF_SYSTEM);
    }
    auto* pRight = new CBarlineChunk(NewObjectId(), m_pOwner, nBarlineKind);
    pRight->SetSystem(pSystem, CBarlineChunk::SIDE_RIGHT_OF_SYSTEM);
    if (pNext != nullptr) {
        // For a new first column the former first barline borders nothing
        // any more and goes.
        pRight->SetSystem(pNext, CBarlineChunk::SIDE_LEFT_OF_SYSTEM);
    }
    if (pPrev != nullptr && pPrev->GetTimeSignature() != nullptr)
        pPrev->GetTimeSignature()->AttachToSystem(pSystem, true);
    RenumberSystems();
    return pSystem;
}

void CSystemManager::RemoveStaff(CStaff* pStaff)
{
    const int index = IndexOfStaff(pStaff);
    if (index < 0)
        return;
    m_staves.erase(m_staves.begin() + index);
    // The staff's measures are gone from the columns already; any left are
    // taken out here, so that no column keeps a measure of no staff.
    for (CSystem* pSystem : m_systems) {
        if (CMeasure* pMeasure = pSystem->GetMeasure(index); pMeasure != nullptr && pMeasure->GetStaff() == pStaff)
            delete pMeasure;
    }
    delete pStaff;
    RenumberStaves();
    ReorderAllMeasures();
}

void CSystemManager::RemoveSystem(CSystem* pSystem, bool bDropLeftBarline, CScoreObjectList* pRemoved)
{
    const int index = IndexOfSystem(pSystem);
    if (index < 0)
        return;
    CSystem* pPrev = GetSystem(index - 1);
    CSystem* pNext = GetSystem(index + 1);
    CBarlineChunk* pLeft = pSystem->GetLeftBarline();
    CBarlineChunk* pRight = pSystem->GetRightBarline();
    if (bDropLeftBarline) {
        // The previous column takes the system's right barline.
        pSystem->ClearBarlinePointer(false);
        if (pRight != nullptr)
            pRight->SetLeftSystemPointer(nullptr);
        if (pPrev != nullptr && pRight != nullptr)
            pRight->SetSystem(pPrev, CBarlineChunk::SIDE_RIGHT_OF_SYSTEM);
        else if (pPrev != nullptr && pLeft != nullptr)
            pPrev->ClearBarlinePointer(false);
        if (pLeft != nullptr) {
            if (pPrev != nullptr && pPrev->GetRightBarline() == pLeft)
                pPrev->ClearBarlinePointer(false);
            pLeft->SetLeftSystemPointer(nullptr);
            pLeft->DetachSystem(pSystem, pRemoved);
        }
        if (pPrev == nullptr && pRight != nullptr && pRight->GetLeftSystem() == nullptr
            && pRight->GetRightSystem() == nullptr)
            pRight->DetachSystem(nullptr, pRemoved);
    } else {
        // The next column takes the system's left barline.
        pSystem->ClearBarlinePointer(true);
        if (pLeft != nullptr)
            pLeft->SetRightSystemPointer(nullptr);
        if (pNext != nullptr && pLeft != nullptr)
            pLeft->SetSystem(pNext, CBarlineChunk::SIDE_LEFT_OF_SYSTEM);
        if (pRight != nullptr) {
            if (pNext != nullptr && pNext->GetLeftBarline() == pRight)
                pNext->ClearBarlinePointer(true);
            pRight->SetRightSystemPointer(nullptr);
            pRight->DetachSystem(pSystem, pRemoved);
        }
        if (pNext == nullptr && pLeft != nullptr && pLeft->GetLeftSystem() == nullptr
            && pLeft->GetRightSystem() == nullptr)
            pLeft->DetachSystem(nullptr, pRemoved);
    }
    m_systems.erase(m_systems.begin() + index);
    // Only the column's own entry goes: compacting every empty entry would
    // also drop the cell of a measure deleted in another column and shift
    // the staff's later measures against their columns.
    for (CStaff* pStaff : m_staves)
        pStaff->RemoveMeasureSlot(index);
    for (size_t i = 0; i < m_systems.size(); ++i)
        m_systems[i]->SetIndex(int(i));
    RenumberSystems();
    // The column's MIDI system leaves the MIDI part here once it exists.
}

void CSystemManager::SwapMeasures(CStaff* pStaffA, int nSystemA, CStaff* pStaffB, int nSystemB)
{
    CSystem* pSystemA = GetSystem(nSystemA);
    CSystem* pSystemB = GetSystem(nSystemB);
    if (pStaffA == nullptr || pStaffB == nullptr || pSystemA == nullptr || pSystemB == nullptr)
        return;
    CMeasure* pA = pStaffA->TakeMeasure(nSystemA, true);
    CMeasure* pB = pStaffB->TakeMeasure(nSystemB, true);
    pStaffA->SetMeasure(nSystemA, pB);
    pStaffB->SetMeasure(nSystemB, pA);
    pSystemA->SetMeasure(pStaffA->GetIndex(), pB);
    pSystemB->SetMeasure(pStaffB->GetIndex(), pA);
    // The track-name events stay with their staves and the MIDI measures
    // follow once measures have MIDI peers.
}

void CSystemManager::RenumberSystems()
{
    if (m_systems.empty())
        return;
    IPropertiesOwner* pProperties = GetDocumentProperties();
    long long number = pProperties != nullptr ? pProperties->GetLocalInt(PROP_FIRST_MEASURE_NUMBER) : 0;
    // A file's own number for its first measure stands; a pickup it leaves
    // uncounted comes before the first counted measure.
    const CSystem* pFirstSystem = m_systems.front();
    if (pFirstSystem->GetGivenNumber() != CSystem::kCountedNumber)
        number = pFirstSystem->GetGivenNumber();
    else if (pFirstSystem->IsUncounted())
        number -= 1;
    if (CBarlineChunk* pFirst = m_systems.front()->GetLeftBarline())
        pFirst->SetMeasureNumber(pFirstSystem->IsUncounted() ? 0 : int(number));
    NumberSystemsFrom(0, number);
}

void CSystemManager::RenumberSystemsFrom(int nFirst)
{
    CBarlineChunk* pLeft = nFirst > 0 && nFirst < GetSystemCount() ? m_systems[size_t(nFirst)]->GetLeftBarline()
                                                                   : nullptr;
    // An uncounted measure's barline holds no number to go on from.
    if (pLeft == nullptr || m_systems[size_t(nFirst)]->IsUncounted()) {
        RenumberSystems();
        return;
    }
    NumberSystemsFrom(size_t(nFirst), pLeft->GetMeasureNumber());
}

void CSystemManager::NumberSystemsFrom(size_t nFirst, long long number)
{
    for (size_t i = nFirst; i < m_systems.size(); ++i) {
        CSystem* pSystem = m_systems[i];
        // The number of the next measure: the file's own, the same for one
        // it leaves uncounted, else counted on.
        const CSystem* pNext = i + 1 < m_systems.size() ? m_systems[i + 1] : nullptr;
        if (pNext != nullptr && pNext->GetGivenNumber() != CSystem::kCountedNumber)
            number = pNext->GetGivenNumber();
        else if (pNext == nullptr || !pNext->IsUncounted())
            number += std::max(1, pSystem->GetMultiRest());
        number = std::min<long long>(number, INT_MAX);
        if (CBarlineChunk* pRight = pSystem->GetRightBarline())
            pRight->SetMeasureNumber(pNext != nullptr && pNext->IsUncounted() ? 0 : int(number));
        pSystem->SetIndex(int(i));
    }
}

void CSystemManager::RelinkTimeSignatures()
{
    CTimeSignatureChunk* pLast = nullptr;
    for (CSystem* pSystem : m_systems) {
        if (pSystem->GetTimeSignature() == nullptr && pLast != nullptr)
            pLast->AttachToSystem(pSystem, true);
        pLast = pSystem->GetTimeSignature();
    }
}

void CSystemManager::PropagateTempo()
{
    for (CSystem* pSystem : m_systems) {
        int keptTime = -1;
        int keptTempo = pSystem->GetStartTempo();
        for (int i = 0; i < pSystem->GetMeasureCount(); ++i) {
            const CMeasure* pMeasure = pSystem->GetMeasure(i);
            if (pMeasure == nullptr)
                continue;
            for (const CMeasureChunk* pChunk : pMeasure->GetChunks()) {
                // Metronome marks; rubato marks and tempo words join as
                // their kinds are built.
                const auto* pMark = dynamic_cast<const CTempoMarkChunk*>(pChunk);
                if (pMark == nullptr)
                    continue;
                const int time = pMark->GetTime();
                if (time <= keptTime)
                    continue;
                int unit = 4, dots = 0, rate = CSystem::kDefaultTempo;
                pMark->GetData(&unit, &dots, &rate);
                keptTime = time;
                keptTempo = int(static_cast<long long>(rate) * DurationOfNoteValue(unit, dots)
                                / DurationOfNoteValue(4, 0));
            }
        }
        if (CSystem* pNext = pSystem->GetNext())
            pNext->SetStartTempo(keptTempo);
    }
}

// ---------------------------------------------------------- whole-part passes

void CSystemManager::SetSelectedAll(bool bSelected)
{
    for (CSystem* pSystem : m_systems)
        pSystem->SetSelected(bSelected);
    for (CStaff* pStaff : m_staves)
        pStaff->SetSelected(bSelected);
}

bool CSystemManager::CommitSelectionAll()
{
    bool bAny = false;
    for (CSystem* pSystem : m_systems)
        bAny = pSystem->CommitSelection() || bAny;
    for (CStaff* pStaff : m_staves)
        bAny = pStaff->CommitSelection() || bAny;
    return bAny;
}

void CSystemManager::CollectObjects(CScoreObjectList* pList)
{
    for (CSystem* pSystem : m_systems) {
        if (pSystem == nullptr)
            continue;
        pSystem->CollectObjects(pList);
        if (CBarlineChunk* pRight = pSystem->GetRightBarline())
            pRight->CollectObjects(pList);
    }
    for (CStaff* pStaff : m_staves) {
        if (pStaff != nullptr)
            pStaff->CollectObjects(pList);
    }
    if (CSystem* pFirst = GetFirstSystem(); pFirst != nullptr && pFirst->GetLeftBarline() != nullptr)
        pFirst->GetLeftBarline()->CollectObjects(pList);
}

// -------------------------------------------------------------------- record

namespace {

template <class Object>
void WriteIds(CRozWriter* pWriter, const std::vector<Object*>& objects)
{
    const WORD count = WORD(std::min<size_t>(objects.size(), 0xFFFF));
    pWriter->WriteRaw(&count, 2);
    for (size_t i = 0; i < count; ++i) {
        const DWORD id = objects[i] != nullptr ? objects[i]->GetId() : 0;
        pWriter->WriteRaw(&id, 4);
    }
}

} // namespace

void CSystemManager::WriteStaffIds(CRozWriter* pWriter) const
{
    WriteIds(pWriter, m_staves);
}

void CSystemManager::WriteSystemIds(CRozWriter* pWriter) const
{
    WriteIds(pWriter, m_systems);
}

void CSystemManager::WriteStaves(CRozWriter* pWriter, bool bSelectionOnly) const
{
    for (CStaff* pStaff : m_staves) {
        if (pStaff != nullptr)
            pStaff->Write(pWriter, bSelectionOnly);
    }
}

void CSystemManager::WriteSystems(CRozWriter* pWriter, bool bSelectionOnly) const
{
    const CSystem* pFirst = GetFirstSystem();
    if (pFirst == nullptr)
        return;
    if (CBarlineChunk* pLeft = pFirst->GetLeftBarline())
        pLeft->Write(pWriter, bSelectionOnly);
    for (CSystem* pSystem : m_systems) {
        if (pSystem == nullptr)
            continue;
        pSystem->Write(pWriter, bSelectionOnly);
        if (CBarlineChunk* pRight = pSystem->GetRightBarline())
            pRight->Write(pWriter, bSelectionOnly);
    }
}

} // namespace qv

namespace qv {

// ------------------------------------------------------------------- editing

void CSystemManager::DeleteChunkUndoable(CMeasureChunk* pChunk, CTransaction* pTransaction)
{
    if (auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk)) {
        for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
            if (CDurationChunk* pVoice = pEvent->GetVoiceChunk(slot))
                pVoice->DeleteUndoable(pTransaction);
        }
        // An event its last voice took with it is gone already.
        const CMeasure* pMeasure = pEvent->GetMeasure();
        if (pMeasure == nullptr)
            return;
        const auto& chunks = pMeasure->GetChunks();
        if (std::find(chunks.begin(), chunks.end(), pChunk) == chunks.end())
            return;
    }
    pChunk->DeleteUndoable(pTransaction);
}

void CSystemManager::DeleteMeasureContentsUndoable(CMeasure* pMeasure, CTransaction* pTransaction)
{
    if (pMeasure != nullptr)
        pMeasure->DeleteContentsUndoable(pTransaction, false);
}

void CSystemManager::DeleteMeasureUndoable(CMeasure* pMeasure, CTransaction* pTransaction)
{
    if (pMeasure != nullptr)
        pMeasure->DeleteMeasureUndoable(pTransaction);
}

void CSystemManager::RehomeSpannersUndoable(CTransaction* pTransaction)
{
    // A staff that a spanner moves onto rehomes it again harmlessly: its
    // ends stand on that staff.
    for (int i = 0; i < GetStaffCount(); ++i) {
        if (CStaff* pStaff = GetStaff(i))
            pStaff->RehomeLongChunks(pTransaction);
    }
}

void CSystemManager::ClearUndoable(CTransaction* pTransaction)
{
    // The staff kept is the first normal one, so that deleting the others
    // (each with its ossia staves) never takes it.
    CStaff* pKeep = FindVisibleStaff(0) != nullptr ? FindVisibleStaff(0) : GetStaff(0);
    while (GetStaffCount() > 1) {
        CStaff* pStaff = GetStaff(GetStaffCount() - 1);
        if (pStaff == pKeep)
            pStaff = GetStaff(GetStaffCount() - 2);
        const int before = GetStaffCount();
        pStaff->DeleteUndoable(pTransaction);
        if (GetStaffCount() >= before)
            break; // refused: nothing more can be taken
    }
    while (GetSystemCount() > 1) {
        const int before = GetSystemCount();
        GetLastSystem()->DeleteUndoable(pTransaction);
        if (GetSystemCount() >= before)
            break;
    }
    if (CSystem* pSystem = GetFirstSystem()) {
        // The column kept is left bare, as a part's deletion takes it away
        // and its undo makes it afresh: its key and time signatures hang on
        // the measure and the column, not among the chunks, and went with the
        // part unrecorded unless they are deleted here first.
        if (pSystem->OwnsTimeSignature())
            pSystem->GetTimeSignature()->DeleteUndoable(pTransaction);
        for (int i = 0; i < pSystem->GetMeasureCount(); ++i) {
            CMeasure* pMeasure = pSystem->GetMeasure(i);
            if (pMeasure != nullptr && pMeasure->OwnsKeySignature())
                pMeasure->GetKeySignature()->DeleteUndoable(pTransaction);
            DeleteMeasureContentsUndoable(pMeasure, pTransaction);
        }
        pSystem->ResetSettingsUndoable(pTransaction);
        // A new part's barlines are plain: the kept column's are made so step
        // by step (its closing barline is the part's final one), or they
        // would go with the part unrecorded and come back plain.
        for (CBarlineChunk* pBarline : {pSystem->GetLeftBarline(), pSystem->GetRightBarline()}) {
            if (pBarline != nullptr)
                pBarline->ResetUndoable(pTransaction);
        }
    }
    if (CStaff* pStaff = GetStaff(0))
        pStaff->ResetSettingsUndoable(pTransaction);
}

} // namespace qv
