// CSystemManager: the part-wide passes. Each applies one staff operation to
// every staff, or one system operation to every system, in list order; the
// lists are read afresh at every step, so a pass that deletes sees the
// shorter list. A pass that answers makes every call and answers whether
// any call answered true.
#include "Score/SystemManager.h"

#include "Mac/MacMFC/Threads/Progress.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/TimeSignature.h"
#include "Score/Pagging/ScoreSelection.h"

#include <algorithm>
#include <climits>

namespace qv {

// Carries edits, recalculations and lookups on a whole part down to its staves and systems. Small
// walkers over m_staves and m_systems do the looping, and most passes are a lambda handed to one
// of them, with the caller's transaction passed along unchanged. Passes that touch both lists run
// one walker after the other, so the second sees what the first changed. Deleting the selection
// works from a copy of the system list instead, and falls back to stripping the part down when its
// last column would go.
bool CSystemManager::AnyStaff(const std::function<bool(CStaff*)>& call)
{
    bool bAny = false;
    for (size_t i = 0; i < m_staves.size(); ++i) {
        // The call stands alone in the condition, not behind bAny, so a staff that answers true
        // does not keep the staves after it from being processed.
        if (call(m_staves[i]))
            bAny = true;
    }
    return bAny;
}

// Walks by index, not by iterator: the call may change m_staves, which could invalidate an
// iterator, while the size is tested again before the next access. A staff appended during the
// pass is visited too.
void CSystemManager::EachStaff(const std::function<void(CStaff*)>& call)
{
    for (size_t i = 0; i < m_staves.size(); ++i)
        call(m_staves[i]);
}

// Wraps EachStaff in one progress range with a step per visited staff. The progress object is
// optional; with null the pass runs the same way without reporting.
void CSystemManager::EachStaffWithProgress(IProgress* pProgress, const std::function<void(CStaff*)>& call)
{
    // The range length is taken before the pass starts. A part without staves still opens a range
    // of 1, so that its length is not zero, and closes it again below.
    if (pProgress != nullptr)
        pProgress->BeginRange(std::max(1, GetStaffCount()));
    EachStaff([&](CStaff* pStaff) {
        call(pStaff);
        if (pProgress != nullptr)
            pProgress->Step(1);
    });
    if (pProgress != nullptr)
        pProgress->EndRange();
}

// The counterpart of EachStaff for the columns, with the same index walk, so a call may change
// m_systems while the pass runs.
void CSystemManager::EachSystem(const std::function<void(CSystem*)>& call)
{
    for (size_t i = 0; i < m_systems.size(); ++i)
        call(m_systems[i]);
}

// ------------------------------------------------------------ over staves

void CSystemManager::SetDurationParamUndoable(CTransaction* pTransaction, int nIndex, int nValue, bool bStems,
                                              bool bRests)
{
    EachStaff([&](CStaff* pStaff) { pStaff->SetDurationParamUndoable(pTransaction, nIndex, nValue, bStems, bRests); });
}

bool CSystemManager::DeleteRubatoMarksUndoable(CTransaction* pTransaction)
{
    // The answer tells the caller whether at least one staff reported true; a part without staves
    // answers false.
    return AnyStaff([&](CStaff* pStaff) { return pStaff->DeleteRubatoMarksUndoable(pTransaction); });
}

bool CSystemManager::ResetVelocitiesUndoable(CTransaction* pTransaction)
{
    return AnyStaff([&](CStaff* pStaff) { return pStaff->ResetVelocitiesUndoable(pTransaction); });
}

bool CSystemManager::CompressTempoMarksUndoable(CTransaction* pTransaction, double fFactor)
{
    return AnyStaff([&](CStaff* pStaff) { return pStaff->CompressTempoMarksUndoable(pTransaction, fFactor); });
}

bool CSystemManager::CompressVelocitiesUndoable(CTransaction* pTransaction, double fFactor)
{
    return AnyStaff([&](CStaff* pStaff) { return pStaff->CompressVelocitiesUndoable(pTransaction, fFactor); });
}

bool CSystemManager::FlipSelectedStemsUndoable(CTransaction* pTransaction)
{
    return AnyStaff([&](CStaff* pStaff) { return pStaff->FlipSelectedStemsUndoable(pTransaction); });
}

void CSystemManager::SetAccelerandoValuesUndoable(CTransaction* pTransaction, int nBegin, int nEnd, int nKind)
{
    // The begin and end values go to the staves unchecked and in the order given; a rule about
    // their range has to be kept by the caller or by the staff.
    EachStaff([&](CStaff* pStaff) { pStaff->SetAccelerandoValuesUndoable(pTransaction, nBegin, nEnd, nKind); });
}

void CSystemManager::SetCrescendoValuesUndoable(CTransaction* pTransaction, int nBegin, int nEnd, int nKind)
{
    EachStaff([&](CStaff* pStaff) { pStaff->SetCrescendoValuesUndoable(pTransaction, nBegin, nEnd, nKind); });
}

void CSystemManager::SetHairpinValuesUndoable(CTransaction* pTransaction, int nBegin, int nEnd, int nKind)
{
    EachStaff([&](CStaff* pStaff) { pStaff->SetHairpinValuesUndoable(pTransaction, nBegin, nEnd, nKind); });
}

void CSystemManager::SetDynamicSymbolVolumeUndoable(CTransaction* pTransaction, int nVolume, int nSubtype)
{
    EachStaff([&](CStaff* pStaff) { pStaff->SetDynamicSymbolVolumeUndoable(pTransaction, nVolume, nSubtype); });
}

void CSystemManager::SetSlurValuesUndoable(CTransaction* pTransaction, int nPercent, bool bOn)
{
    EachStaff([&](CStaff* pStaff) { pStaff->SetSlurValuesUndoable(pTransaction, nPercent, bOn); });
}

void CSystemManager::SetTempoSymbolValueUndoable(CTransaction* pTransaction, int nValue, int nSubtype)
{
    EachStaff([&](CStaff* pStaff) { pStaff->SetTempoSymbolValueUndoable(pTransaction, nValue, nSubtype); });
}

void CSystemManager::SetTrillValueUndoable(CTransaction* pTransaction, int nSpeed)
{
    EachStaff([&](CStaff* pStaff) { pStaff->SetTrillValueUndoable(pTransaction, nSpeed); });
}

void CSystemManager::SetTupletDataUndoable(CTransaction* pTransaction, int nActual, int nNormal,
                                           const CString& strText)
{
    EachStaff([&](CStaff* pStaff) { pStaff->SetTupletDataUndoable(pTransaction, nActual, nNormal, strText); });
}

void CSystemManager::CreateTupletsByPatternUndoable(CTransaction* pTransaction, const CString& strPattern,
                                                    int nActual, int nNormal, int nVoice, const CString& strText,
                                                    int nBeamMode)
{
    EachStaff([&](CStaff* pStaff) {
        pStaff->CreateTupletsByPatternUndoable(pTransaction, strPattern, nActual, nNormal, nVoice, strText, nBeamMode);
    });
}

void CSystemManager::ClearSelectedPermanentVoicesUndoable(CTransaction* pTransaction)
{
    EachStaff([&](CStaff* pStaff) { pStaff->ClearSelectedPermanentVoicesUndoable(pTransaction); });
}

void CSystemManager::SplitSelectedChordsUndoable(CTransaction* pTransaction)
{
    EachStaff([&](CStaff* pStaff) { pStaff->SplitSelectedChordsUndoable(pTransaction); });
}

void CSystemManager::ResetSelectedStemsUndoable(CTransaction* pTransaction)
{
    EachStaff([&](CStaff* pStaff) { pStaff->ResetSelectedStemsUndoable(pTransaction); });
}

void CSystemManager::ToggleSelectedStemFlagUndoable(CTransaction* pTransaction)
{
    EachStaff([&](CStaff* pStaff) { pStaff->ToggleSelectedStemFlagUndoable(pTransaction); });
}

void CSystemManager::ChangeSelectedArticulationsUndoable(CTransaction* pTransaction, int nKind, bool bAbove)
{
    EachStaff([&](CStaff* pStaff) { pStaff->ChangeSelectedArticulationsUndoable(pTransaction, nKind, bAbove); });
}

void CSystemManager::SetSelectedNoteParamUndoable(CTransaction* pTransaction, int nValue)
{
    EachStaff([&](CStaff* pStaff) { pStaff->SetSelectedNoteParamUndoable(pTransaction, nValue); });
}

void CSystemManager::SwapSelectedVoicesUndoable(CTransaction* pTransaction)
{
    EachStaff([&](CStaff* pStaff) { pStaff->SwapSelectedVoicesUndoable(pTransaction); });
}

// Chooses between splitting and merging from the selection of the whole part, not of one staff.
// One selected event on each of two staves gives a count of 2, so both staves merge.
void CSystemManager::VoicePass(CTransaction* pTransaction)
{
    // Counted over all systems before a staff is touched: the split or merge may alter what is
    // selected, and a count taken in between could send later staves down the other branch.
    int selected = 0;
    for (const CSystem* pSystem : m_systems)
        selected += pSystem->CountPendingSelectedEvents();
    // With nothing selected the pass must stop here, since a count of 0 would otherwise fall into
    // the merge branch below.
    if (selected == 0 || m_staves.empty())
        return;
    // One selected event spreads its voices; several merge.
    EachStaff([&](CStaff* pStaff) {
        if (selected == 1)
            pStaff->SplitVoicesUndoable(pTransaction);
        else
            pStaff->MergeVoicesUndoable(pTransaction);
    });
}

void CSystemManager::PlaceVoices()
{
    EachStaff([](CStaff* pStaff) { pStaff->PlaceVoices(); });
}

void CSystemManager::SetArpeggioPropertyUndoable(CTransaction* pTransaction, int nValue)
{
    EachStaff([&](CStaff* pStaff) { pStaff->SetArpeggioPropertyUndoable(pTransaction, nValue); });
}

void CSystemManager::UpdatePedals()
{
    EachStaff([](CStaff* pStaff) { pStaff->UpdatePedals(); });
}

void CSystemManager::NotifyLongChunksChanged()
{
    EachStaff([](CStaff* pStaff) { pStaff->AfterChangeLongChunks(); });
}

void CSystemManager::RemoveDuplicateKeySignaturesUndoable(CTransaction* pTransaction, IProgress* pProgress)
{
    EachStaffWithProgress(pProgress,
                          [&](CStaff* pStaff) { pStaff->RemoveDuplicateKeySignaturesUndoable(pTransaction); });
}

void CSystemManager::RemoveRedundantClefsUndoable(CTransaction* pTransaction, IProgress* pProgress)
{
    EachStaffWithProgress(pProgress, [&](CStaff* pStaff) { pStaff->RemoveRedundantClefsUndoable(pTransaction); });
}

void CSystemManager::ReplaceClefsUndoable(CTransaction* pTransaction)
{
    EachStaff([&](CStaff* pStaff) { pStaff->ReplaceClefsUndoable(pTransaction); });
}

void CSystemManager::ReplaceKeySignaturesUndoable(CTransaction* pTransaction)
{
    EachStaff([&](CStaff* pStaff) { pStaff->ReplaceKeySignaturesUndoable(pTransaction); });
}

void CSystemManager::MoveLeadingClefAndKeyUndoable(CTransaction* pTransaction)
{
    EachStaff([&](CStaff* pStaff) { pStaff->MoveLeadingClefAndKeyUndoable(pTransaction); });
}

// Rebuilds derived links without a transaction, so nothing is recorded for undo. Key signatures
// and clefs of one staff are both done before the next staff is visited.
void CSystemManager::RelinkStaffContexts()
{
    EachStaff([](CStaff* pStaff) {
        pStaff->RelinkKeySignatures();
        pStaff->UpdateClefContexts();
    });
}

void CSystemManager::RecalcTrillsAndTuplets()
{
    EachStaff([](CStaff* pStaff) { pStaff->RecalcTrillsAndTuplets(); });
}

// pFlags is a flat table with CStaff::kVoices entries per staff, staff after staff; 0 marks a
// voice to delete. With four voices per staff, voice 1 of staff 2 would be entry 2 * 4 + 1 = 9.
// The caller must supply entries for all staves visited here.
void CSystemManager::DeleteUnusedVoices(CTransaction* pTransaction, const int* pFlags)
{
    // Staves from kVoiceUsageStaves on lie outside the table and keep their voices.
    for (int i = 0; i < std::min(GetStaffCount(), kVoiceUsageStaves); ++i) {
        for (int voice = 0; voice < CStaff::kVoices; ++voice) {
            CStaff* pStaff = GetStaff(i);
            if (pStaff != nullptr && pFlags[i * CStaff::kVoices + voice] == 0)
                pStaff->DeleteVoiceInRangeUndoable(pTransaction, nullptr, nullptr, voice);
        }
    }
}

// templateMap is indexed by a staff's present template and holds the new one. With the map {0, 2,
// 1}, staves on 1 go to 2 and staves on 2 go to 1, while 0 stays. As a staff is looked up once,
// such a swap does not undo itself.
void CSystemManager::ApplyStaffTemplates(CTransaction* pTransaction, const std::vector<int>& templateMap)
{
    EachStaff([&](CStaff* pStaff) {
        const int index = pStaff->GetTemplate();
        // The sign is tested before the cast to size_t, which would turn a negative index into a
        // huge one. Indexes beyond the map, and entries that map to themselves, leave the staff
        // alone and record no change.
        if (index >= 0 && size_t(index) < templateMap.size() && templateMap[size_t(index)] != index)
            pStaff->SetTemplateUndoable(pTransaction, templateMap[size_t(index)]);
    });
}

// Asks the staves in list order and stops at the first that knows the id; null means that none
// does.
CLongChunkData* CSystemManager::FindLongChunkData(DWORD nId) const
{
    for (CStaff* pStaff : m_staves) {
        if (CLongChunkData* pData = pStaff->FindLongChunkData(nId))
            return pData;
    }
    return nullptr;
}

int CSystemManager::GetLowestPitchPosition(DWORD nTag, bool bSelectedOnly) const
{
    // INT_MAX is the neutral start for a minimum, and is also the answer for a part without
    // staves, so callers must be ready for it before doing arithmetic with the result.
    int lowest = INT_MAX;
    for (const CStaff* pStaff : m_staves)
        lowest = std::min(lowest, pStaff->GetLowestPitchPosition(nTag, bSelectedOnly));
    return lowest;
}

void CSystemManager::AutoBeamSelected(CTransaction* pTransaction)
{
    EachStaff([&](CStaff* pStaff) {
        // Staves with neither kind of chunk selected are left out entirely, including the clean-up
        // of beams and long chunks at the end.
        if (!pStaff->HasChunkSelected(MakeTag("stem")) && !pStaff->HasChunkSelected(MakeTag("tstm")))
            return;
        // A selection that was one beam is unbeamed; any other is beamed,
        // one beam per voice and stem direction.
        if (!pStaff->UnbeamSelectedUndoable(pTransaction)) {
            for (const bool bUp : {false, true}) {
                for (int voice = 0; voice < CStaff::kVoices; ++voice)
                    pStaff->BeamSelectedUndoable(pTransaction, voice, bUp);
            }
        }
        // Runs after either branch, since both unbeaming and beaming can change which stems share
        // a beam. The long chunks are recalculated last, from the beams that remain.
        pStaff->DissolveSingleStemBeamsUndoable(pTransaction);
        pStaff->RecalcAndPurgeLongChunks(pTransaction);
    });
}

// ----------------------------------------------------------- over systems

void CSystemManager::RebuildVerticalEvents()
{
    EachSystem([](CSystem* pSystem) { pSystem->RebuildVerticalEvents(); });
}

void CSystemManager::RespaceUndoable(CTransaction* pTransaction)
{
    EachSystem([&](CSystem* pSystem) { pSystem->RespaceUndoable(pTransaction); });
}

// Writes layout parameter 0, the same one that CopyLayoutFrom takes over from its model.
void CSystemManager::SetLineSpacingAll(CTransaction* pTransaction, int nValue)
{
    EachSystem([&](CSystem* pSystem) { pSystem->SetLayoutParamUndoable(pTransaction, 0, nValue); });
}

void CSystemManager::ScaleSystemWidths(int nPercent)
{
    EachSystem([nPercent](CSystem* pSystem) {
        // The product is formed in long long because percent times width can exceed an int. The
        // division drops the fraction: 50 percent of 333 gives 166, and 200 percent of that gives
        // 332, so scaling back need not restore the width. The null transaction means the caller
        // hands over nothing to record the resize in.
        pSystem->ResizeUndoable(nullptr, int(static_cast<long long>(nPercent) * pSystem->GetWidth() / 100));
    });
}

// Makes the other systems take the line spacing and the measure distances of pModel. Measures are
// paired by index, and nothing is added or removed to make the counts match.
void CSystemManager::CopyLayoutFrom(CTransaction* pTransaction, CSystem* pModel)
{
    if (pModel == nullptr)
        return;
    EachSystem([&](CSystem* pSystem) {
        // The model is itself in the list; copying it onto itself would only record changes
        // without effect.
        if (pSystem == pModel)
            return;
        pSystem->SetLayoutParamUndoable(pTransaction, 0, pModel->GetLayoutParam(0));
        for (int j = 0; j < pModel->GetMeasureCount(); ++j) {
            const CMeasure* pSource = pModel->GetMeasure(j);
            CMeasure* pTarget = pSystem->GetMeasure(j);
            // A system with fewer measures than the model yields null here, and a measure the
            // model does not show passes nothing on, so its counterparts keep their own distances.
            if (pSource == nullptr || pTarget == nullptr || !pSource->IsShownInLayout())
                continue;
            // Both ends are included, so the copied set is whatever the enumeration places between
            // these two names; a parameter inserted there is copied as well.
            for (int param = CMeasure::PARAM_SPACE_ABOVE; param <= CMeasure::PARAM_LYRICS_POS; ++param)
                pTarget->SetParamUndoable(pTransaction, param, pSource->GetParam(param));
        }
    });
}

void CSystemManager::UnifyTimeSignaturesUndoable(CTransaction* pTransaction)
{
    CSystem* pFirst = GetFirstSystem();
    if (pFirst == nullptr || pTransaction == nullptr)
        return;
    // Starts at 1: the first system is where a common time is inserted, so its own signature is
    // not removed.
    for (size_t i = 1; i < m_systems.size(); ++i) {
        CSystem* pSystem = m_systems[i];
        if (pSystem->GetTimeSignature() == nullptr) {
            // One common time at the start then governs every system.
            if (CTimeSignatureChunk* pTime = pTransaction->InsertTimeSignature(pFirst, pTransaction->NewObjectId()))
                pTime->ChangeUndoable(pTransaction, 4, 0, 1);
        } else if (pSystem->OwnsTimeSignature()) {
            pSystem->GetTimeSignature()->DeleteUndoable(pTransaction);
        }
    }
}

bool CSystemManager::ClearSelectedMeasuresUndoable(CTransaction* pTransaction)
{
    bool bAny = false;
    EachSystem([&](CSystem* pSystem) {
        if (pSystem->ClearSelectedMeasuresUndoable(pTransaction))
            bAny = true;
    });
    return bAny;
}

// A system without a selected measure is neither respaced nor counted in the answer; a selected
// one counts if its respacing answers true.
bool CSystemManager::RespaceSelectedUndoable(CTransaction* pTransaction)
{
    bool bAny = false;
    EachSystem([&](CSystem* pSystem) {
        if (pSystem->HasSelectedMeasure() && pSystem->RespaceUndoable(pTransaction))
            bAny = true;
    });
    return bAny;
}

void CSystemManager::ClearPendingDeep()
{
    EachSystem([](CSystem* pSystem) { pSystem->ClearPendingDeep(); });
}

// Marks are cleared in two places because the long chunks are reached through the staves, not
// through the systems.
void CSystemManager::ClearMarkedAll()
{
    EachSystem([](CSystem* pSystem) { pSystem->ClearMarkedDeep(); });
    EachStaff([](CStaff* pStaff) { pStaff->ClearMarkedLongChunks(); });
}

bool CSystemManager::UpdateMidiLock()
{
    bool bChanged = false;
    // The update stands left of the || on purpose: with bChanged first, short-circuiting would
    // skip the remaining systems after the first change.
    EachSystem([&bChanged](CSystem* pSystem) { bChanged = pSystem->UpdateMidiLock() || bChanged; });
    return bChanged;
}

void CSystemManager::PrepareDrawing(CDC* pDC)
{
    EachSystem([pDC](CSystem* pSystem) { pSystem->PrepareDrawing(pDC); });
}

void CSystemManager::DeleteInvalidChunksUndoable(CTransaction* pTransaction)
{
    EachSystem([&](CSystem* pSystem) { pSystem->DeleteInvalidChunksUndoable(pTransaction); });
    EachStaff([&](CStaff* pStaff) { pStaff->DeleteInvalidLongChunksUndoable(pTransaction); });
}

void CSystemManager::TextPassUndoable(CTransaction* pTransaction, int nStyle)
{
    EachSystem([&](CSystem* pSystem) { pSystem->TextPassUndoable(pTransaction, nStyle); });
}

void CSystemManager::TextStylePassUndoable(CTransaction* pTransaction, int nStyle)
{
    EachSystem([&](CSystem* pSystem) { pSystem->TextStylePassUndoable(pTransaction, nStyle); });
}

void CSystemManager::UnifyKeySignaturesUndoable(CTransaction* pTransaction)
{
    EachSystem([&](CSystem* pSystem) { pSystem->UnifyKeySignaturesUndoable(pTransaction); });
    // The relinking follows the pass over all systems, so that the staves link to the key
    // signatures as they finally stand.
    EachStaff([](CStaff* pStaff) { pStaff->RelinkKeySignatures(); });
}

// Visits the systems from nFirst to nLast, both included; -1 leaves either end open. With ten
// systems, (2, 4) visits 2, 3 and 4, (7, -1) visits 7 to 9, and (-1, -1) visits all. A last index
// past the end is cut off by the system count, and a range whose end lies before its start visits
// nothing.
void CSystemManager::EachSystemInRange(int nFirst, int nLast, const std::function<void(CSystem*)>& call)
{
    const int first = nFirst == -1 ? 0 : std::max(0, nFirst);
    for (int i = first; i < GetSystemCount() && (nLast == -1 || i <= nLast); ++i)
        call(m_systems[size_t(i)]);
}

void CSystemManager::CollectMeasureContents(CScoreSelection* pSelection, int nFirst, int nLast, int nStaffIndex)
{
    EachSystemInRange(nFirst, nLast,
                      [&](CSystem* pSystem) { pSystem->CollectMeasureContents(pSelection, nStaffIndex); });
}

void CSystemManager::CollectMeasures(CScoreSelection* pSelection, int nFirst, int nLast, int nStaffIndex)
{
    EachSystemInRange(nFirst, nLast, [&](CSystem* pSystem) { pSystem->CollectMeasures(pSelection, nStaffIndex); });
}

void CSystemManager::CollectSelectedMeasureContents(CScoreSelection* pSelection)
{
    EachSystem([&](CSystem* pSystem) { pSystem->CollectSelectedMeasureContents(pSelection); });
}

void CSystemManager::DeleteSelectionUndoable(CTransaction* pTransaction)
{
    // A copy, because deleting a column shortens m_systems and would shift the next one under an
    // index walk.
    const std::vector<CSystem*> systems = m_systems;
    for (CSystem* pSystem : systems) {
        // A column that an earlier step took out of the part is still in the copy. The lookup
        // comes before the pointer is used for anything else.
        if (IndexOfSystem(pSystem) < 0)
            continue;
        pSystem->DeleteSelectedContentUndoable(pTransaction);
        if (!pSystem->AllMeasuresHidden())
            continue;
        // A column left with nothing shown goes; the last one stays, empty.
        if (GetSystemCount() < 2) {
            // If all of three columns end up hidden, the first two are deleted in turn and the
            // third arrives here. Stripping leaves nothing more to visit, so the voice normalizing
            // below is skipped as well.
            StripPart(pTransaction);
            return;
        }
        pSystem->DeleteUndoable(pTransaction);
    }
    // Done once at the end, because the column now standing first may not be the one that stood
    // there before.
    if (CSystem* pFirst = GetFirstSystem())
        pFirst->NormalizeVoicesUndoable(pTransaction, false);
}

// Reduces the part to one emptied staff and column instead of removing it. Long chunks go first,
// then the contents of the columns, and only then the surplus staves and columns themselves.
void CSystemManager::StripPart(CTransaction* pTransaction)
{
    EachStaff([&](CStaff* pStaff) { pStaff->DeleteAllLongChunksUndoable(pTransaction); });
    EachSystem([&](CSystem* pSystem) { pSystem->ClearForDeletionUndoable(pTransaction); });
    while (GetStaffCount() > 1) {
        const int count = GetStaffCount();
        GetStaff(count - 1)->DeleteUndoable(pTransaction);
        // A deletion that leaves the count as it was would repeat forever on the same last staff,
        // so the loop gives up; the column loop below has the same guard.
        if (GetStaffCount() == count)
            break;
    }
    while (GetSystemCount() > 1) {
        const int count = GetSystemCount();
        GetLastSystem()->DeleteUndoable(pTransaction);
        if (GetSystemCount() == count)
            break;
    }
    if (CSystem* pSystem = GetFirstSystem())
        pSystem->ClearMeasureSelection();
}

} // namespace qv
