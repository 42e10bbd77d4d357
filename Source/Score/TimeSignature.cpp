#include "Score/TimeSignature.h"

#include "Base/Logging.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/Measure.h"
#include "Score/Operations/OpTimeSignature.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/Transaction.h"
#include "Score/RozStream.h"
#include "Score/System.h"

#include <algorithm>
#include <climits>

namespace qv {

namespace {

bool IsTimeSignatureTool(int nTool)
{
    return (nTool >= ID_TOOL_TIME_COMMON && nTool <= ID_TOOL_TIME_6_8) || nTool == ID_TOOL_CUSTOM_TIME;
}

} // namespace

CTimeSignatureChunk::CTimeSignatureChunk(DWORD nId)
    : CChunk(TAG_TIME_SIGNATURE, nId)
{
}

CTimeSignatureChunk::~CTimeSignatureChunk()
{
    std::vector<CSystem*> systems;
    systems.swap(m_governedSystems);
    for (CSystem* pSystem : systems) {
        if (pSystem->GetTimeSignature() == this)
            pSystem->SetTimeSignature(nullptr);
    }
}

bool CTimeSignatureChunk::IsValidMeter(int nNumerator, int nDenominator)
{
    if (nNumerator < 1 || nDenominator < 0 || nDenominator > TICKS_PER_WHOLE)
        return false;
    if (nDenominator == 0) // the symbol forms count as n/n: the beat is 0x2A000 / n
        return nNumerator <= TICKS_PER_WHOLE;
    return (long long)nNumerator * TICKS_PER_WHOLE / nDenominator <= INT_MAX;
}

bool CTimeSignatureChunk::Set(int nNumerator, int nDenominator, bool bShowCourtesy)
{
    if (!IsValidMeter(nNumerator, nDenominator))
        return false;
    m_nNumerator = nNumerator;
    m_nDenominator = nDenominator;
    m_bShowCourtesy = bShowCourtesy ? 1 : 0;
    // The MIDI peers of the governed systems take the meter once they exist.
    return true;
}

void CTimeSignatureChunk::GetFraction(int* pNumerator, int* pDenominator) const
{
    *pNumerator = m_nNumerator;
    *pDenominator = m_nDenominator == 0 ? m_nNumerator : m_nDenominator;
}

int CTimeSignatureChunk::GetMeasureLength() const
{
    if (m_nDenominator == 0)
        return TICKS_PER_WHOLE;
    return int((long long)m_nNumerator * TICKS_PER_WHOLE / m_nDenominator);
}

int CTimeSignatureChunk::GetWidthInSpaces() const
{
    if (m_composite.empty())
        return 2;
    // A figure of the time-signature digits is about a staff space and a
    // half wide; a plus sign between fractions and at a space around it.
    int width = 0;
    for (const auto& [beats, beatType] : m_composite) {
        const int figures = std::max<int>(int(beats.size()), int(std::to_string(beatType).size()));
        width += (3 * figures + 1) / 2 + 2;
    }
    return std::clamp(width - 2, 2, 64);
}

int CTimeSignatureChunk::GetBeatLength() const
{
    return TICKS_PER_WHOLE / (m_nDenominator != 0 ? m_nDenominator : m_nNumerator);
}

// ------------------------------------------------------------------ record

void CTimeSignatureChunk::Read(CRozReader* pReader)
{
    CChunk::Read(pReader);
    BYTE courtesy = 0;
    BYTE hidden = 0;
    pReader->ReadRaw(&m_nNumerator, 4);
    pReader->ReadRaw(&m_nDenominator, 4);
    pReader->ReadRaw(&courtesy, 1);
    pReader->ReadRaw(&hidden, 1);
    m_bShowCourtesy = courtesy != 0 ? 1 : 0;
    m_bHidden = hidden != 0;
}

void CTimeSignatureChunk::WriteBody(CRozWriter* pWriter, bool)
{
    const BYTE hidden = m_bHidden ? 1 : 0;
    pWriter->WriteRaw(&m_nNumerator, 4);
    pWriter->WriteRaw(&m_nDenominator, 4);
    pWriter->WriteRaw(&m_bShowCourtesy, 1);
    pWriter->WriteRaw(&hidden, 1);
}

void CTimeSignatureChunk::AfterLoad()
{
    SortGovernedSystems();
}

bool CTimeSignatureChunk::DropIfIncomplete(CTransaction*)
{
    if (IsValidMeter(m_nNumerator, m_nDenominator))
        return false;
    LOG(WARNING) << "Time signature " << m_nId << " of " << m_nNumerator << "/" << m_nDenominator
                 << " dropped as damaged";
    delete this;
    return true;
}

void CTimeSignatureChunk::SortGovernedSystems()
{
    // Systems are mostly attached in order, when the list stays sorted.
    const auto byIndex = [](const CSystem* a, const CSystem* b) { return a->GetIndex() < b->GetIndex(); };
    if (!std::is_sorted(m_governedSystems.begin(), m_governedSystems.end(), byIndex))
        std::stable_sort(m_governedSystems.begin(), m_governedSystems.end(), byIndex);
    m_bGovernedInOrder = true;
}

// ----------------------------------------------------------- tools, drawing

int CTimeSignatureChunk::GetToolId(CDrawnItem*)
{
    struct Tool {
        int numerator, denominator, tool;
    };
    static constexpr Tool kTools[]
        = {{4, 0, ID_TOOL_TIME_COMMON}, {2, 0, ID_TOOL_TIME_CUT}, {2, 2, ID_TOOL_TIME_2_2}, {2, 4, ID_TOOL_TIME_2_4},
           {3, 4, ID_TOOL_TIME_3_4},    {4, 4, ID_TOOL_TIME_4_4}, {3, 8, ID_TOOL_TIME_3_8}, {6, 8, ID_TOOL_TIME_6_8}};
    for (const Tool& tool : kTools) {
        if (tool.numerator == m_nNumerator && tool.denominator == m_nDenominator)
            return tool.tool;
    }
    return ID_TOOL_CUSTOM_TIME;
}

bool CTimeSignatureChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int nOption)
{
    if ((nOption & 1) != 0)
        return true;
    if ((nMode & 0x10) != 0 && IsTimeSignatureTool(nTool))
        return true;
    if ((nMode & 0x40) != 0 && (nTool == 0 || IsTimeSignatureTool(nTool)))
        return true;
    if ((nMode & 0x100) != 0 || (nMode & 0x100000) != 0)
        return true;
    return (nMode & 0x10010) == 0x10010 && nTool == 0;
}

// ------------------------------------------------------------------ editing

bool CTimeSignatureChunk::ChangeUndoable(CTransaction* pTransaction, int nNumerator, int nDenominator,
                                         bool bShowCourtesy)
{
    if (!IsValidMeter(nNumerator, nDenominator))
        return false;
    if (pTransaction != nullptr && pTransaction->HasHistory())
        return pTransaction->Execute(new COpTimeSignatureChg(this, nNumerator, nDenominator, bShowCourtesy));
    return Set(nNumerator, nDenominator, bShowCourtesy);
}

void CTimeSignatureChunk::SetHiddenUndoable(CTransaction* pTransaction, bool bHidden)
{
    if (pTransaction == nullptr || !pTransaction->HasHistory()) {
        SetHidden(bHidden);
        return;
    }
    pTransaction->Begin(IDS_UNDO_CHUNK_VISIBILITY);
    pTransaction->Execute(new COpHideTimeSignature(this, bHidden));
    pTransaction->End();
}

bool CTimeSignatureChunk::DeleteUndoable(CTransaction* pTransaction)
{
    if (pTransaction == nullptr || !pTransaction->HasHistory())
        return COpTimeSignatureDel::ApplyTo(this);
    pTransaction->Begin(IDS_UNDO_CHANGE_TIME_SIGNATURE);
    pTransaction->Execute(new COpTimeSignatureChg(this, m_nNumerator, m_nDenominator, GetShowCourtesy()));
    SetHiddenUndoable(pTransaction, false);
    const bool bDeleted = pTransaction->Execute(new COpTimeSignatureDel(this));
    pTransaction->End();
    return bDeleted;
}

// ------------------------------------------------------- governed systems

void CTimeSignatureChunk::AttachToSystem(CSystem* pSystem, bool bSort)
{
    if (pSystem == nullptr)
        return;
    CTimeSignatureChunk* pFormer = pSystem->GetTimeSignature();
    if (pFormer != nullptr && pFormer != this)
        pFormer->DetachFromSystem(pSystem, true);
    pSystem->SetTimeSignature(this);
    // Columns mostly join at the end of a sorted list (an import appends
    // them one by one): one past the last needs neither the search for a
    // duplicate nor a sort, which made an import quadratic in its columns.
    if (bSort && m_bGovernedInOrder
        && (m_governedSystems.empty() || m_governedSystems.back()->GetIndex() < pSystem->GetIndex())) {
        m_governedSystems.push_back(pSystem);
        return;
    }
    if (std::find(m_governedSystems.begin(), m_governedSystems.end(), pSystem) == m_governedSystems.end())
        m_governedSystems.push_back(pSystem);
    if (bSort)
        SortGovernedSystems();
    else
        m_bGovernedInOrder = false;
    // The system's MIDI peer takes the meter once it exists.
}

bool CTimeSignatureChunk::DetachFromSystem(CSystem* pSystem, bool bDeleteWhenEmpty)
{
    if (pSystem == nullptr)
        return false;
    for (int i = 0; i < pSystem->GetMeasureCount(); ++i) {
        CMeasure* pMeasure = pSystem->GetMeasure(i);
        if (pMeasure != nullptr && pMeasure->GetSavedContentLeft() != -1) {
            pMeasure->SetContentLeft(pMeasure->GetSavedContentLeft());
            pMeasure->SetSavedContentLeft(-1);
        }
    }
    if (pSystem->GetTimeSignature() == this)
        pSystem->SetTimeSignature(nullptr);
    // A system is listed once (attaching checks): the search stops where it
    // is found. Taking it out keeps the others in their order, so only a
    // list not sorted yet is sorted (searching the whole list and sorting at
    // each detach made closing a long score quadratic).
    const auto found = std::find(m_governedSystems.begin(), m_governedSystems.end(), pSystem);
    const bool bWasGoverned = found != m_governedSystems.end();
    if (bWasGoverned)
        m_governedSystems.erase(found);
    if (!m_bGovernedInOrder)
        SortGovernedSystems();
    // Only a system that was on the list can leave it empty: a time
    // signature some system merely points to is not destroyed by it.
    if (!bDeleteWhenEmpty || !bWasGoverned || !m_governedSystems.empty())
        return false;
    delete this;
    return true;
}

void CTimeSignatureChunk::Place(CGraphicEntryPool* pPool, int x, int nStaffSpace, std::vector<int>* pIndices)
{
    const int index = TakeGraphicEntry(pPool);
    if (index < 0)
        return;
    (*pPool)[index].Set(this, x, 0x87fff00, x + GetWidthInSpaces() * nStaffSpace, 0x8800900, x);
    pIndices->push_back(index);
}

bool CTimeSignatureChunk::InsertCopyUndoable(CSystem* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap)
{
    if (pTarget == nullptr || pTransaction == nullptr)
        return false;
    CTimeSignatureChunk* pTime = pTarget->GetTimeSignature();
    if (pTime == nullptr || pTime->GetOwner() != pTarget)
        pTime = pTransaction->InsertTimeSignature(pTarget, pTransaction->NewObjectId());
    if (pTime == nullptr || pTime->GetOwner() != pTarget)
        return false;
    if (pMap != nullptr)
        pMap->Associate(m_nId, pTime);
    return pTime->ChangeUndoable(pTransaction, m_nNumerator, m_nDenominator, m_bShowCourtesy != 0);
}

} // namespace qv
