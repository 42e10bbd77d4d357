// Edits that act on every part of a score at once.
#include "Score/Score.h"

#include "Ids/StringIds.h"
#include "Mac/MacMFC/Threads/Progress.h"
#include "MIDI/MidiScoreSync.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Score/Accelerando.h"
#include "Score/DynaSymbol.h"
#include "Score/DynamicsSpanner.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/PageTemplates.h"
#include "Score/Part.h"
#include "Score/Slur.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "Score/Trill.h"

#include <algorithm>

namespace qv {

namespace {

// The pass on every part's system manager, inside the label when one is
// given (0: none).
template <class Pass>
void EveryPart(const std::vector<CPart*>& parts, CTransaction* pTransaction, int nLabel, Pass pass)
{
    // The same test guards Begin here and End after the loop, so the two calls stay paired. With
    // label 0 or a null transaction neither runs, and grouping the recorded changes into a step is
    // left to the caller. With a label the step is opened even for a score without parts.
    if (nLabel != 0 && pTransaction != nullptr)
        pTransaction->Begin(nLabel);
    // The loop walks a copy of the pointer list, so a pass that inserts into or removes from the
    // score's own list does not invalidate the iteration. The copy does not keep the parts alive:
    // a pass must not delete a part whose turn is still to come.
    for (CPart* pPart : std::vector<CPart*>(parts))
        pass(pPart->GetSystemManager());
    if (nLabel != 0 && pTransaction != nullptr)
        pTransaction->End();
}

// The same for passes that answer: every part is asked; true when any said so.
template <class Pass>
bool AnyPart(const std::vector<CPart*>& parts, CTransaction* pTransaction, int nLabel, Pass pass)
{
    bool bAny = false;
    // The answers are gathered in a flag instead of ending the loop, because the pass does the
    // editing as well as the answering. With answers false, true, false the third part is still
    // processed and the result is true.
    EveryPart(parts, pTransaction, nLabel, [&](CSystemManager* pManager) {
        if (pass(pManager))
            bAny = true;
    });
    return bAny;
}

} // namespace

void CScore::ApplyPageTemplates(CTransaction* pTransaction, const CPageTemplates& templates, bool bKeepSpacing,
                                IProgress* pProgress)
{
    // The range is the part count and each part takes one step, so the steps fill it exactly. A
    // null pProgress skips only the reporting.
    if (pProgress != nullptr)
        pProgress->BeginRange(GetPartCount());
    for (CPart* pPart : m_parts) {
        // The part's own pages stay; the set's format comes from the new one.
        CPageTemplates merged = pPart->GetPageTemplates();
        // The changes go into a local copy, so the part keeps its present templates until the
        // undoable call below hands over the merged set. Whatever is not overwritten here, the
        // part's page list included, stays as the part had it.
        merged.SetMode(templates.GetMode());
        merged.SetPaperKind(templates.GetPaperKind());
        merged.SetOrientation(templates.GetOrientation());
        for (int slot = 0; slot < CPageTemplates::kVariantCount; ++slot)
            merged.SetVariant(slot, templates.GetTemplate(slot));
        pPart->SetPageTemplatesUndoable(pTransaction, merged, bKeepSpacing, nullptr);
        if (pProgress != nullptr)
            pProgress->Step();
    }
    if (pProgress != nullptr)
        pProgress->EndRange();
}

void CScore::CheckStaffContexts()
{
    // No transaction is involved, so nothing here becomes part of an undo step. On each staff the
    // key signatures are relinked before the clefs are worked out.
    for (CPart* pPart : m_parts) {
        for (CStaff* pStaff : pPart->GetSystemManager()->GetStaves()) {
            pStaff->RelinkKeySignatures();
            pStaff->UpdateClefContexts();
        }
    }
}

void CScore::RenumberMeasures()
{
    for (CPart* pPart : m_parts)
        pPart->GetSystemManager()->RenumberSystems();
}

void CScore::UpdateMidiLocks()
{
    bool bChanged = false;
    // The call must stay on the left of the ||. With the operands swapped, the first part that
    // reports a change would short-circuit the rest, and later parts would keep their old locks.
    // Answers true, false give true, then false || true, which is still true.
    for (CPart* pPart : m_parts)
        bChanged = pPart->GetSystemManager()->UpdateMidiLock() || bChanged;
    // The model is rebuilt once, after the last part has its locks, so it sees the final state of
    // the whole score. Without a change or without a model the rebuild is skipped.
    if (bChanged && GetMidi() != nullptr)
        BuildMidiFromScore(this, GetMidi());
}

// ---------------------------------------------------------- whole-score edits

void CScore::SetAccelerandoValuesUndoable(CTransaction* pTransaction, int nSubtype, int nBegin, int nEnd)
{
    EveryPart(m_parts, pTransaction, IDS_UNDO_ACCELERANDO_PROPERTIES, [&](CSystemManager* pManager) {
        // The manager takes the subtype last, while this method takes it first. All three are int,
        // so a mix-up would compile silently.
        pManager->SetAccelerandoValuesUndoable(pTransaction, nBegin, nEnd, nSubtype);
    });
}

void CScore::SetCrescendoPermillUndoable(CTransaction* pTransaction, int nType, int nBegin, int nEnd)
{
    EveryPart(m_parts, pTransaction, IDS_UNDO_DYNAMICS_PROPERTIES, [&](CSystemManager* pManager) {
        // As with the accelerando values, the type moves behind the begin and end values here.
        pManager->SetCrescendoValuesUndoable(pTransaction, nBegin, nEnd, nType);
    });
}

void CScore::SetHairpinPermillUndoable(CTransaction* pTransaction, int nType, int nBegin, int nEnd)
{
    EveryPart(m_parts, pTransaction, IDS_UNDO_DYNAMICS_PROPERTIES, [&](CSystemManager* pManager) {
        pManager->SetHairpinValuesUndoable(pTransaction, nBegin, nEnd, nType);
    });
}

void CScore::SetDynamicSymbolsUndoable(CTransaction* pTransaction, int nValue, int nKind)
{
    EveryPart(m_parts, pTransaction, IDS_UNDO_DYNAMIC_SYMBOL_PROPERTIES, [&](CSystemManager* pManager) {
        pManager->SetDynamicSymbolVolumeUndoable(pTransaction, nValue, nKind);
    });
}

void CScore::SetSlurPropertiesUndoable(CTransaction* pTransaction, int nPercent, bool bOn)
{
    EveryPart(m_parts, pTransaction, IDS_UNDO_SLUR_PROPERTIES,
              [&](CSystemManager* pManager) { pManager->SetSlurValuesUndoable(pTransaction, nPercent, bOn); });
}

void CScore::SetTempoPropertiesUndoable(CTransaction* pTransaction, int nValue, int nKind)
{
    EveryPart(m_parts, pTransaction, IDS_UNDO_TEMPO_PROPERTIES,
              [&](CSystemManager* pManager) { pManager->SetTempoSymbolValueUndoable(pTransaction, nValue, nKind); });
}

void CScore::SetTrillPropertiesUndoable(CTransaction* pTransaction, int nValue)
{
    EveryPart(m_parts, pTransaction, IDS_UNDO_TRILL_PROPERTIES,
              [&](CSystemManager* pManager) { pManager->SetTrillValueUndoable(pTransaction, nValue); });
}

void CScore::SetDurationParamUndoable(CTransaction* pTransaction, int nParam, int nValue, bool bStems, bool bRests)
{
    // Label 0: no step is opened here, so a caller who wants one undo step for all parts opens it
    // around this call.
    EveryPart(m_parts, pTransaction, 0, [&](CSystemManager* pManager) {
        pManager->SetDurationParamUndoable(pTransaction, nParam, nValue, bStems, bRests);
    });
}

void CScore::SetTupletTextUndoable(CTransaction* pTransaction, int nActual, int nNormal, const CString& strText)
{
    EveryPart(m_parts, pTransaction, 0, [&](CSystemManager* pManager) {
        pManager->SetTupletDataUndoable(pTransaction, nActual, nNormal, strText);
    });
}

void CScore::ApplyTupletToSimilarGroupsUndoable(CTransaction* pTransaction, const CString& strPattern, int nActual,
                                                int nNormal, int nVoice, const CString& strText, int nBeamMode)
{
    EveryPart(m_parts, pTransaction, 0, [&](CSystemManager* pManager) {
        pManager->CreateTupletsByPatternUndoable(pTransaction, strPattern, nActual, nNormal, nVoice, strText,
                                                 nBeamMode);
    });
}

bool CScore::RemoveTempoRubatoUndoable(CTransaction* pTransaction)
{
    // The step is opened and closed whatever the parts answer, so a false result does not mean
    // that Begin and End were skipped.
    return AnyPart(m_parts, pTransaction, IDS_UNDO_EDIT_TEMPO,
                   [&](CSystemManager* pManager) { return pManager->DeleteRubatoMarksUndoable(pTransaction); });
}

bool CScore::ResetVelocitiesUndoable(CTransaction* pTransaction)
{
    return AnyPart(m_parts, pTransaction, IDS_UNDO_CHANGE_VELOCITY,
                   [&](CSystemManager* pManager) { return pManager->ResetVelocitiesUndoable(pTransaction); });
}

bool CScore::ScaleTempoMarksUndoable(CTransaction* pTransaction, double fFactor)
{
    return AnyPart(m_parts, pTransaction, IDS_UNDO_EDIT_TEMPO, [&](CSystemManager* pManager) {
        // The factor is not tested here; it reaches each manager as given, and the result is true
        // only if at least one of them reports a change.
        return pManager->CompressTempoMarksUndoable(pTransaction, fFactor);
    });
}

bool CScore::ScaleVelocitiesUndoable(CTransaction* pTransaction, double fFactor)
{
    return AnyPart(m_parts, pTransaction, IDS_UNDO_CHANGE_VELOCITY, [&](CSystemManager* pManager) {
        return pManager->CompressVelocitiesUndoable(pTransaction, fFactor);
    });
}

void CScore::DeleteEmptyOssiaStaves(CTransaction* pTransaction)
{
    EveryPart(m_parts, pTransaction, 0,
              [&](CSystemManager* pManager) { pManager->DeleteUnusedOssiaStaves(pTransaction); });
}

void CScore::ResetTextStyleUndoable(CTransaction* pTransaction, int nStyle)
{
    EveryPart(m_parts, pTransaction, 0, [&](CSystemManager* pManager) {
        // This pass and the one for selected texts below call manager methods with nearly the same
        // name and the same parameters; they are not interchangeable.
        pManager->TextPassUndoable(pTransaction, nStyle);
    });
}

void CScore::SetSelectedTextsStyleUndoable(CTransaction* pTransaction, int nStyle)
{
    EveryPart(m_parts, pTransaction, 0, [&](CSystemManager* pManager) {
        pManager->TextStylePassUndoable(pTransaction, nStyle);
    });
}

bool CScore::ClearSelectedMeasuresUndoable(CTransaction* pTransaction)
{
    return AnyPart(m_parts, pTransaction, 0,
                   [&](CSystemManager* pManager) { return pManager->ClearSelectedMeasuresUndoable(pTransaction); });
}

bool CScore::RespaceSelectedUndoable(CTransaction* pTransaction)
{
    return AnyPart(m_parts, pTransaction, 0,
                   [&](CSystemManager* pManager) { return pManager->RespaceSelectedUndoable(pTransaction); });
}

void CScore::SetArpeggioKindUndoable(CTransaction* pTransaction, int nKind)
{
    EveryPart(m_parts, pTransaction, 0,
              [&](CSystemManager* pManager) { pManager->SetArpeggioPropertyUndoable(pTransaction, nKind); });
}

void CScore::ClearMarks()
{
    // Null transaction and label 0: the marks are cleared directly, outside any undo step.
    EveryPart(m_parts, nullptr, 0, [](CSystemManager* pManager) { pManager->ClearMarkedAll(); });
}

void CScore::DeleteSelectionUndoable(CTransaction* pTransaction)
{
    EveryPart(m_parts, pTransaction, 0, [&](CSystemManager* pManager) {
        // The deletion comes first, while the part's pending flags still stand. Both calls finish
        // for one part before the next part starts.
        pManager->DeleteSelectionUndoable(pTransaction);
        pManager->ClearPendingDeep();
    });
}

bool CScore::AlignPitchPositionsUndoable(CTransaction* pTransaction, DWORD nTag)
{
    // Each manager aligns on its own, so no value is carried between parts: if the smallest
    // selected positions are 3 in one part and 7 in another, they align to 3 and 7 respectively.
    return AnyPart(m_parts, pTransaction, 0, [&](CSystemManager* pManager) {
        return pManager->AlignToSelectedPitchPosition(pTransaction, nTag);
    });
}

void CScore::RefreshVerticalEvents()
{
    EveryPart(m_parts, nullptr, 0, [](CSystemManager* pManager) { pManager->PlaceVoices(); });
}

// ------------------------------------------------------------------- drawing

void CScore::LayoutInto(CDrawContext* pContext)
{
    if (pContext == nullptr)
        return;
    for (CPart* pPart : m_parts)
        pPart->AddPagesToDrawing(pContext);
    // This runs once, after the last part has added its pages, so that the context works from the
    // complete set.
    pContext->ComputeTextStaffSpace();
}

void CScore::DrawPages(CDrawContext* pContext, const ILayoutViewState* pState, const CRect& clip)
{
    for (CPart* pPart : m_parts)
        pPart->DrawPages(pContext, pState, clip);
}

void CScore::DrawPageImages(CDrawContext* pContext, const CRect& clip,
                            std::vector<std::vector<std::unique_ptr<CBitmap>>>* pCache)
{
    if (pCache == nullptr)
        return;
    // The smaller count bounds both indexes. With 5 parts and 3 rows the last two parts draw no
    // scanned pages; with 2 parts and 4 rows the last two rows stay untouched.
    const size_t parts = std::min(m_parts.size(), pCache->size());
    // Rows are matched to parts by position only, so after a part is inserted, removed or moved
    // the owner of the cache has to bring the rows back in line. The row is passed by address,
    // which lets the part fill it in place while the cache keeps ownership of the bitmaps.
    for (size_t i = 0; i < parts; ++i)
        m_parts[i]->DrawPageImages(pContext, clip, &(*pCache)[i]);
}

} // namespace qv
