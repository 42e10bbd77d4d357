// The file settings and measure properties of the MIDI views: each runs
// its dialog and writes the values back into the model as one undo step.
#include "UI/MidiViews/MidiView.h"

#include "Ids/StringIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "UI/ScoreWindowDoc.h"
#include "Score/KeySignature.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "UI/MidiFileDialog.h"
#include "UI/MidiSystemDialog.h"

#include <algorithm>

namespace qv {

namespace {

// Time signature, key (in the measure alone when one is given) and tempo of
// the dialog into the column, inside the open step. Values the dialog left
// unset (a time signature it does not offer, no key) keep the column's.
void ApplySignature(CTransaction* pTransaction, CMidiSystem* pSystem, CMidiMeasure* pMeasure,
                    const CMidiSignatureDialog& dialog)
{
    if (dialog.GetNumerator() > 0 && dialog.GetDenominator() > 0)
        pSystem->SetTimeSignatureUndoable(pTransaction, dialog.GetNumerator(), dialog.GetDenominator());
    if (dialog.HasKey()) {
        const int nMode = std::max(0, dialog.GetMode());
        if (pMeasure != nullptr)
            pMeasure->SetKeySignatureUndoable(pTransaction, dialog.GetKey(), nMode);
        else
            pSystem->SetKeySignatureUndoable(pTransaction, dialog.GetKey(), nMode);
    }
    if (dialog.GetTempo() > 0)
        pSystem->SetTempoUndoable(pTransaction, 60000000 / dialog.GetTempo());
}

// The score part the MIDI part plays, read before the dialog runs: the step
// may make the model again from the score.
CPart* ScorePartOf(const CMidiPart* pPart)
{
    return pPart != nullptr ? pPart->GetScorePart() : nullptr;
}

// Runs the dialog; after OK the model's transaction with a step of the
// label open, else null.
CTransaction* RunAndBegin(CMidi* pMidi, CDialog& dialog, int nLabel)
{
    if (dialog.DoModal() != IDOK)
        return nullptr;
    CTransaction* pTransaction = pMidi->GetTransaction();
    if (pTransaction != nullptr)
        pTransaction->Begin(nLabel);
    return pTransaction;
}

void FinishSettings(CMidi* pMidi, CPart* pScorePart)
{
    CScoreWindowDoc* pDocument = ScoreDocumentOf(pMidi);
    if (pScorePart != nullptr && pDocument != nullptr && pDocument->GetScore() != nullptr)
        pDocument->GetScore()->RelayoutParts(pScorePart);
    RebuildMidiDocumentViews(pDocument);
}

} // namespace

void CMidiView::EditFileSettings(CMidiPart* pPart, CMidiTrack* pTrack, CWnd* pParent)
{
    CMidi* pMidi = pPart != nullptr ? pPart->GetMidi() : nullptr;
    if (pMidi == nullptr)
        return;
    CMidiFileDialog dialog(pPart, pParent);
    CPart* pScorePart = ScorePartOf(pPart);
    CTransaction* pTransaction = RunAndBegin(pMidi, dialog, IDS_UNDO_FILE_SETTINGS);
    if (pTransaction == nullptr)
        return;
    if (CMidiSystem* pFirst = pPart->GetFirstSystem()) {
        CMidiMeasure* pMeasure = pTrack != nullptr ? pFirst->GetTrackMeasure(pTrack) : nullptr;
        ApplySignature(pTransaction, pFirst, pMeasure, dialog);
    }
    pMidi->ChangeDivision(pTransaction, dialog.GetTimeBase());
    pTransaction->End();
    // The identification system is a setting of the score, not of a step.
    CScoreWindowDoc* pDocument = ScoreDocumentOf(pMidi);
    if (pDocument != nullptr && pDocument->OwnsScore() && pDocument->GetScore() != nullptr
        && dialog.GetIdSystem() >= 0)
        pDocument->GetScore()->GetInstrumentTemplates().SetMelodicBank(dialog.GetIdSystem());
    FinishSettings(pMidi, pScorePart);
}

void CMidiView::EditSystemSettings(CMidiSystem* pSystem, CMidiMeasure* pMeasure, CWnd* pParent)
{
    CMidi* pMidi = pSystem != nullptr ? pSystem->GetMidi() : nullptr;
    if (pMidi == nullptr)
        return;
    CMidiSystemDialog dialog(pSystem, pParent);
    CPart* pScorePart = ScorePartOf(pSystem->GetPart());
    CTransaction* pTransaction = RunAndBegin(pMidi, dialog, IDS_UNDO_CHANGE_KEY_SIGNATURE);
    if (pTransaction == nullptr)
        return;
    ApplySignature(pTransaction, pSystem, pMeasure, dialog);
    pTransaction->End();
    FinishSettings(pMidi, pScorePart);
}

} // namespace qv
