#include "UI/MidiViews/MidiEventEditing.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiValueEvents.h"
#include "Quavermill4Doc.h"
#include "Score/Operations/Transaction.h"
#include "UI/MidiEventDialog.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"

namespace qv {

int EditMidiEvent(CMidi* pMidi, CMidiTrackEvent* pEvent, CWnd* pParentView, CTransaction* pTransaction,
                  bool bOfferDelete)
{
    if (pMidi == nullptr || pEvent == nullptr) {
        if (pTransaction != nullptr)
            pTransaction->Rollback();
        return 0;
    }
    const auto* pProgram = dynamic_cast<const CMidiProgramChange*>(pEvent);
    const bool bDeletable = bOfferDelete && pProgram != nullptr && !pProgram->FollowsInstrument();
    CMidiEventDialog dialog(pEvent, pParentView, bDeletable);
    const int nResult = int(dialog.DoModal());
    if (nResult == IDOK) {
        if (pTransaction != nullptr)
            pTransaction->End();
        if (pMidi->GetDocument() != nullptr)
            pMidi->GetDocument()->UpdateAllViews(nullptr, 0, nullptr);
    } else if (nResult == IDCANCEL) {
        if (pTransaction != nullptr)
            pTransaction->Rollback();
    } else if (nResult == CMidiEventDialog::IDC_DELETE) {
        DeleteMidiEvent(pMidi, pEvent, pTransaction);
    }
    return nResult;
}

void DeleteMidiEvent(CMidi* pMidi, CMidiTrackEvent* pEvent, CTransaction* pTransaction)
{
    if (pTransaction != nullptr)
        pTransaction->Rollback();
    CTransaction* pOwn = pMidi != nullptr ? pMidi->GetTransaction() : nullptr;
    if (pOwn == nullptr)
        return;
    pOwn->Begin(IDS_UNDO_DELETE_MIDI_EVENT);
    if (pEvent != nullptr && pEvent->GetMeasure() != nullptr)
        pEvent->Delete(pOwn);
    pOwn->End();
    if (pMidi->GetDocument() != nullptr)
        pMidi->GetDocument()->UpdateAllViews(nullptr, 0, nullptr);
}

} // namespace qv
