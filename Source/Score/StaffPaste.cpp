// CStaff::PasteInto: a clipboard staff's measures, systems, spanners and
// settings pasted into a staff of the score from a system on.
#include "Score/Staff.h"

#include "Mac/MacMFC/Threads/Progress.h"
#include "Score/Barline.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/Operations/OpMidi.h"
#include "Score/Operations/OpStructure.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/Transaction.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignature.h"

namespace qv {

namespace {

// Paste option flags that together let existing systems take the width and
// layout of the pasted ones.
constexpr int kPasteWholeColumns = 4;
constexpr int kPasteColumnLayout = 5;

// The width and the layout parameters 0, 3, 1 and 2, in that order, of
// the source system.
void TakeSystemLayout(CSystem* pTarget, const CSystem* pSource, CTransaction* pTransaction)
{
    pTarget->ResizeUndoable(pTransaction, pSource->GetWidth());
    for (const int param : {0, 3, 1, 2})
        pTarget->SetLayoutParamUndoable(pTransaction, param, pSource->GetLayoutParam(param));
}

// A new system at the index of the manager (the first one of a manager
// without systems), laid out like the source.
CSystem* NewSystemLike(CSystemManager* pManager, int nIndex, const CSystem* pSource, CTransaction* pTransaction)
{
    CSystem* pSystem = pManager->GetSystemCount() > 0 ? pManager->InsertSystemUndoable(pTransaction, nIndex, true)
                                                      : pManager->CreateSystemAt(0, 0, 1);
    if (pSystem != nullptr && pSource != nullptr)
        TakeSystemLayout(pSystem, pSource, pTransaction);
    return pSystem;
}

} // namespace

void CStaff::PasteInto(CStaff* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                       const BYTE* pOptions, IProgress* pProgress, int nSystemIndex, int nValue,
                       bool bSpannersOnly)
{
    if (pTarget == nullptr || pTarget->GetSystemManager() == nullptr)
        return;
    CMeasure* pFirst = GetMeasure(0);
    const CSystem* pFirstSystem = pFirst != nullptr ? pFirst->GetSystem() : nullptr;
    CSystemManager* pManager = pTarget->GetSystemManager();
    if ((nSystemIndex < 0 || nSystemIndex >= pTarget->GetMeasureCount() || pTarget->GetMeasure(nSystemIndex) == nullptr)
        && pFirstSystem != nullptr)
        NewSystemLike(pManager, nSystemIndex, pFirstSystem, pTransaction);
    if (!bSpannersOnly && pFirst != nullptr) {
        // The barline the pasted music starts at comes along, as does the
        // right barline of every pasted system below.
        if (CBarlineChunk* pLeft = pFirstSystem != nullptr ? pFirstSystem->GetLeftBarline() : nullptr) {
            if (CSystem* pStart = pManager->GetSystem(nSystemIndex))
                pLeft->CopyAttributesUndoable(pStart->GetLeftBarline(), pTransaction);
        }
        if (pProgress != nullptr)
            pProgress->BeginRange(std::max(1, GetMeasureCount()));
        const bool bTakeLayout =
            pOptions != nullptr && pOptions[kPasteWholeColumns] != 0 && pOptions[kPasteColumnLayout] != 0;
        // The measures as they are now: a paste within one part must not
        // walk into the systems it adds.
        const std::vector<CMeasure*> measures = m_measures;
        int i = nSystemIndex;
        for (CMeasure* pMeasure : measures) {
            const CSystem* pSourceSystem = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
            if (pSourceSystem == nullptr) {
                ++i;
                continue;
            }
            CSystem* pSystem = pManager->GetSystem(i);
            if (pSystem == nullptr || pSystem->GetWidth() == 0)
                pSystem = NewSystemLike(pManager, i, pSourceSystem, pTransaction);
            else if (bTakeLayout)
                TakeSystemLayout(pSystem, pSourceSystem, pTransaction);
            if (pSystem == nullptr)
                break;
            if (CMeasure* pTargetMeasure = pSystem->GetMeasure(pTarget->GetIndex()))
                pMeasure->PasteInto(pTargetMeasure, pTransaction, pMap, pOptions, 0);
            if (pSourceSystem->OwnsTimeSignature())
                pSourceSystem->GetTimeSignature()->InsertCopyUndoable(pSystem, pTransaction, pMap);
            pSystem->SetLayoutParamUndoable(pTransaction, 0, pSourceSystem->GetLayoutParam(0));
            if (CBarlineChunk* pRight = pSourceSystem->GetRightBarline())
                pRight->CopyAttributesUndoable(pSystem->GetRightBarline(), pTransaction);
            if (pProgress != nullptr)
                pProgress->Step(1);
            ++i;
        }
        if (pProgress != nullptr)
            pProgress->EndRange();
    }
    const std::vector<CLongChunkData*> spanners = m_longChunks;
    for (CLongChunkData* pData : spanners)
        pData->CreateEndsUndoable(pTarget, pTransaction, pMap, nSystemIndex, nValue);
    // The pasted music plays as it did: the target's voices take over the
    // copied staff's program, channel, port and transposition.
    for (int voice = 0; voice < kVoices; ++voice) {
        if (m_voices[voice] == nullptr)
            continue;
        const MidiInstrumentSettings settings = MidiInstrumentSettings::Of(*m_voices[voice]);
        CMidiInstrument* pInstrument = pTarget->GetVoiceInstrument(voice);
        // A voice that plays so already records no step: a staff's change
        // has the whole MIDI model built again and its part laid out again,
        // which was most of pasting a measure within a score.
        if (pInstrument != nullptr && MidiInstrumentSettings::Of(*pInstrument) == settings)
            continue;
        if (pTransaction != nullptr && pTransaction->HasHistory())
            pTransaction->Execute(new COpMidiVoiceSettingsChg(pTarget, voice, settings));
        else if (pInstrument != nullptr)
            settings.ApplyTo(pInstrument);
    }
    if (!bSpannersOnly) {
        pTarget->SetFlagsUndoable(pTransaction, m_nFlags);
        pTarget->SetTemplateUndoable(pTransaction, m_nTemplate);
        pTarget->SetNamesUndoable(pTransaction, GetName(), GetAbbreviation());
    }
    if (pMap != nullptr) {
        pMap->Associate(GetId(), pTarget);
        pMap->AssociateStaff(GetId(), pTarget);
    }
}

} // namespace qv
