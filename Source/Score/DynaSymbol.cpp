#include "Score/DynaSymbol.h"

#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/ApplicationProperty.h"
#include "Score/Measure.h"
#include "Score/Operations/OpDynamics.h"
#include "Score/Operations/OpSimpleMeasureChunk.h"
#include "Score/Operations/Transaction.h"
#include "Score/RozStream.h"
#include "Score/Stem.h"
#include "Score/TabNote.h"
#include "Score/TabStem.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <array>

namespace qv {

namespace {

struct LevelEntry {
    int velocity; // the default of the application's property
    int widthFactor; // 0: the width is left as it is
    int tool;
};

constexpr std::array<LevelEntry, CDynaSymbolChunk::kLevels> kLevels = {{
    {0, 0, ID_TOOL_F},
    {0, 0, ID_TOOL_F},
    {0, 0, ID_TOOL_F},
    {40, 3, ID_TOOL_PPP}, // -, -, -, ppp
    {50, 2, ID_TOOL_PP},
    {60, 1, ID_TOOL_P},
    {70, 3, ID_TOOL_MP},
    {80, 3, ID_TOOL_MF}, // pp, p, mp, mf
    {90, 1, ID_TOOL_F},
    {100, 2, ID_TOOL_FF},
    {110, 2, ID_TOOL_FFF},
    {110, 0, ID_TOOL_F}, // f, ff, fff, sf
    {110, 0, ID_TOOL_F},
    {30, 4, ID_TOOL_PPPP},
    {120, 3, ID_TOOL_FFFF},
    {75, 2, ID_TOOL_FORTEPIANO}, // sfz, pppp, ffff, fp
}};

const LevelEntry& DynaSymbolEntryOf(int nLevel)
{
    return kLevels[size_t(std::clamp(nLevel, 0, CDynaSymbolChunk::kLevels - 1))];
}

bool IsDynamicsTool(int nTool)
{
    return (nTool >= ID_TOOL_PPP && nTool <= ID_TOOL_FFF) || nTool == ID_TOOL_PPPP || nTool == ID_TOOL_FFFF
        || nTool == ID_TOOL_FORTEPIANO;
}

bool MatchesCommonModes(int nMode, int nTool)
{
    return (nMode & (0x100 | 0x100000)) != 0 || ((nMode & 0x10010) == 0x10010 && nTool == 0);
}

} // namespace

// ======================================================== CDynaSymbolChunk

CDynaSymbolChunk::CDynaSymbolChunk(DWORD nId, int nLevel)
    : CSimpleMeasureChunk(nId, TAG_DYNAMICS_SYMBOL, kDefaultPitchPos)
{
    const int level = std::clamp(nLevel, 0, kLevels - 1);
    m_nSubtype = WORD(level);
    m_nVelocity = ApplicationIntProperty(PROP_DYNAMICS_VELOCITY_FIRST + level, DynaSymbolEntryOf(level).velocity);
    UpdateWidthFactor();
}

CDynaSymbolChunk::~CDynaSymbolChunk()
{
    while (!m_startMeasures.empty())
        m_startMeasures.front()->SetStartDynamics(nullptr);
    while (!m_endMeasures.empty())
        m_endMeasures.front()->SetEndDynamics(nullptr);
    while (!m_events.empty())
        m_events.front()->SetDynamics(nullptr);
}

void CDynaSymbolChunk::Read(CRozReader* pReader)
{
    CSimpleMeasureChunk::Read(pReader);
    m_nVelocity = ReadScalar<WORD>(pReader);
    pReader->ReadCString(&m_strText, STREAM_ENCODING_UTF8);
}

void CDynaSymbolChunk::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CSimpleMeasureChunk::WriteBody(pWriter, bSelectionOnly);
    WriteScalar<WORD>(pWriter, WORD(m_nVelocity));
    pWriter->WriteCString(m_strText, STREAM_ENCODING_UTF8);
}

bool CDynaSymbolChunk::DeleteUndoable(CTransaction* pTransaction)
{
    if (pTransaction == nullptr)
        return m_pMeasure != nullptr && RemoveFromMeasure(m_pMeasure, true, nullptr);
    pTransaction->Begin(IDS_UNDO_DELETE_SYMBOL);
    if (pTransaction->HasHistory()) {
        SetPitchPosUndoable(pTransaction, int(m_nPitchPos));
        SetHiddenUndoable(pTransaction, false);
        SetVelocityUndoable(pTransaction, m_nVelocity);
        SetUncommonNameUndoable(pTransaction, CString());
    }
    const bool bResult = pTransaction->Execute(new COpSimpleMeasureChunkDel(this));
    pTransaction->End();
    return bResult;
}

bool CDynaSymbolChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int nOption)
{
    return (nOption & 1) != 0 || ((nMode & (0x40 | 0x10)) != 0 && (nTool == 0 || IsDynamicsTool(nTool)))
           || MatchesCommonModes(nMode, nTool);
}

int CDynaSymbolChunk::GetToolId(CDrawnItem*)
{
    return DynaSymbolEntryOf(m_nSubtype).tool;
}

void CDynaSymbolChunk::SetUncommonName(const CString& strName)
{
    m_strText = strName;
    UpdateWidthFactor();
}

void CDynaSymbolChunk::UpdateWidthFactor()
{
    if (!m_strText.IsEmpty())
        m_nWidthFactor = m_strText.GetLength();
    else if (const int width = DynaSymbolEntryOf(m_nSubtype).widthFactor; width != 0)
        m_nWidthFactor = width;
}

void CDynaSymbolChunk::InsertCopyUndoable(CMeasure* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                                          const BYTE*, int nOffsetX)
{
    auto* pCopy = static_cast<CDynaSymbolChunk*>(InsertCopyOfKindUndoable(pTarget, pTransaction, pMap, nOffsetX));
    if (pCopy == nullptr)
        return;
    pCopy->SetUncommonNameUndoable(pTransaction, m_strText);
    pCopy->SetVelocityUndoable(pTransaction, m_nVelocity);
}

void CDynaSymbolChunk::SetVelocity(int nVelocity)
{
    m_nVelocity = nVelocity;
    // The notes the mark governs play the new loudness at once, also when
    // an undo sets it back outside a step's resync.
    for (const CVerticalEventChunk* pEvent : m_events)
        PlayLoudnessOf(pEvent);
}

void CDynaSymbolChunk::PlayLoudnessOf(const CVerticalEventChunk* pEvent)
{
    // Each note hands its own velocity, scaled anew by the mark in force,
    // to its MIDI note. A chord is told by its tag, which one class alone
    // is made with: a load asks this of every voice of every event.
    for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
        const CDurationChunk* pVoice = pEvent->GetVoiceChunk(slot);
        if (pVoice == nullptr)
            continue;
        if (pVoice->GetTag() == TAG_CHORD) {
            for (CNoteChunk* pNote : static_cast<const CStemChunk*>(pVoice)->GetNotes())
                pNote->SetParam(CNoteBaseChunk::PARAM_VELOCITY, pNote->GetVelocity());
        } else if (pVoice->GetTag() == TAG_TAB_CHORD) {
            for (CTabulatureNoteChunk* pNote : static_cast<const CTabulatureStemChunk*>(pVoice)->GetNotes())
                pNote->SetParam(CNoteBaseChunk::PARAM_VELOCITY, pNote->GetVelocity());
        }
    }
}

bool CDynaSymbolChunk::SetVelocityUndoable(CTransaction* pTransaction, int nVelocity)
{
    if (pTransaction == nullptr)
        return false;
    pTransaction->Begin(IDS_UNDO_DYNAMIC_SYMBOL_PROPERTIES);
    const bool bResult = pTransaction->Execute(new COpDynamicsSymbolVolume(this, nVelocity));
    pTransaction->End();
    return bResult;
}

void CDynaSymbolChunk::AddMeasure(CMeasure* pMeasure, int nWhich)
{
    std::vector<CMeasure*>& measures = nWhich == START_MEASURES ? m_startMeasures : m_endMeasures;
    // A staff's refresh adds its measures in column order: only a measure
    // that comes before the last one needs the list sorted again (sorting
    // on every add made a refresh quadratic in the staff's length).
    const bool bInOrder = measures.empty() || measures.back()->GetSystemIndex() <= pMeasure->GetSystemIndex();
    measures.push_back(pMeasure);
    if (!bInOrder) {
        std::stable_sort(measures.begin(), measures.end(), [](const CMeasure* a, const CMeasure* b) {
            return a->GetSystemIndex() < b->GetSystemIndex();
        });
    }
}

void CDynaSymbolChunk::RemoveMeasure(CMeasure* pMeasure, int nWhich)
{
    std::erase(nWhich == START_MEASURES ? m_startMeasures : m_endMeasures, pMeasure);
}

const std::vector<CMeasure*>& CDynaSymbolChunk::GetMeasures(int nWhich) const
{
    return nWhich == START_MEASURES ? m_startMeasures : m_endMeasures;
}

void CDynaSymbolChunk::AddEvent(CVerticalEventChunk* pEvent)
{
    m_events.push_back(pEvent);
}

void CDynaSymbolChunk::RemoveEvent(CVerticalEventChunk* pEvent)
{
    // An event stands in the list once: it joins only as its mark becomes
    // this one. Closing a score takes its events out in the order they
    // joined, from the front, so the search stops at once; erasing every
    // match went over the whole list for each, the square of the events a
    // mark governs.
    const auto found = std::find(m_events.begin(), m_events.end(), pEvent);
    if (found != m_events.end())
        m_events.erase(found);
}

// ======================================================== CExpressionChunk

CExpressionChunk::CExpressionChunk(DWORD nId)
    : CSimpleMeasureChunk(nId, TAG_EXPRESSION, kDefaultPitchPos)
{
}

void CExpressionChunk::Read(CRozReader* pReader)
{
    CSimpleMeasureChunk::Read(pReader);
    pReader->ReadCString(&m_strText, STREAM_ENCODING_UTF8);
}

void CExpressionChunk::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CSimpleMeasureChunk::WriteBody(pWriter, bSelectionOnly);
    pWriter->WriteCString(m_strText, STREAM_ENCODING_UTF8);
}

bool CExpressionChunk::DeleteUndoable(CTransaction* pTransaction)
{
    if (pTransaction == nullptr)
        return CSimpleMeasureChunk::DeleteUndoable(nullptr);
    pTransaction->Begin(IDS_UNDO_DELETE_EXPRESSION);
    SetUncommonNameUndoable(pTransaction, CString());
    UpdateWidthFactor();
    const bool bResult = CSimpleMeasureChunk::DeleteUndoable(pTransaction);
    pTransaction->End();
    return bResult;
}

bool CExpressionChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int nOption)
{
    return (nOption & 1) != 0 || ((nMode & 0x40) != 0 && (nTool == 0 || nTool == ID_TOOL_EXPRESSION))
           || ((nMode & 0x10) != 0 && nTool == ID_TOOL_EXPRESSION) || MatchesCommonModes(nMode, nTool);
}

void CExpressionChunk::InsertCopyUndoable(CMeasure* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                                          const BYTE*, int nOffsetX)
{
    auto* pCopy = static_cast<CExpressionChunk*>(InsertCopyOfKindUndoable(pTarget, pTransaction, pMap, nOffsetX));
    if (pCopy == nullptr)
        return;
    pCopy->SetUncommonNameUndoable(pTransaction, m_strText);
    pCopy->UpdateWidthFactor();
}

// ============================================================ CTransaction

CDynaSymbolChunk* CTransaction::InsertDynamicsSymbol(CMeasure* pMeasure, int nLevel, int x)
{
    return dynamic_cast<CDynaSymbolChunk*>(InsertSimpleMeasureChunk(pMeasure, TAG_DYNAMICS_SYMBOL, nLevel, x));
}

CExpressionChunk* CTransaction::InsertExpression(CMeasure* pMeasure, int x)
{
    // Always through the atom: the callers set the words in the same step.
    if (pMeasure == nullptr)
        return nullptr;
    const DWORD id = NewObjectId();
    if (!Execute(new COpSimpleMeasureChunkIns(pMeasure, TAG_EXPRESSION, 0, id, x)))
        return nullptr;
    return dynamic_cast<CExpressionChunk*>(pMeasure->FindChunkById(id));
}

} // namespace qv
