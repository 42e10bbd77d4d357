/*
 * Scales velocities and lengths of selected notes by walking from part to track to measure. The
 * measure level does the work: it collects the first piece of each selected tie chain, then
 * executes one operation per changed value. The staff transaction is handed down unchanged and
 * decides whether notes that come from a score are touched at all. SelectedNoteChains uses the
 * same selection test, so a caller can find the chains that scaling would pick on that track.
 */
#include "MIDI/MidiNoteScaling.h"

#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "Score/Note.h"
#include "Score/Operations/OpMidi.h"
#include "Score/Operations/Transaction.h"

#include <algorithm>
#include <vector>

namespace qv {

namespace {

// Looks forward only, so it must be given the first piece of a chain to see all of them.
bool IsChainSelected(const CMidiNote* pFirst)
{
    for (const CMidiNote* p = pFirst; p != nullptr; p = p->GetTieNext()) {
        if (p->IsMarked() || p->IsSelected())
            return true;
    }
    return false;
}

bool IsScaledTrack(const CMidiTrack* pTrack, const CTransaction* pStaffChange)
{
    return pTrack != nullptr && pTrack->IsEditable() && (pTrack->GetStaff() == nullptr || pStaffChange != nullptr);
}

void AppendSelectedChains(const CMidiMeasure* pMeasure, std::vector<CMidiNote*>* pChains)
{
    for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
        auto* pNote = dynamic_cast<CMidiNote*>(pEvent);
        // Later pieces are passed over, so a chain crossing a bar line is collected once, in the
        // measure where it begins.
        if (pNote != nullptr && pNote->GetTiePrevious() == nullptr && IsChainSelected(pNote))
            pChains->push_back(pNote);
    }
}

int ScaledValue(int nValue, double dFactor)
{
    // Adding 0.5 before the cut to int rounds halves up for values of 0 and above: 50 x 0.75 =
    // 37.5 gives 38.
    return int(nValue * dFactor + 0.5);
}

} // namespace

bool ScaleMeasureNotes(CTransaction* pTransaction, CMidiMeasure* pMeasure, double dVelocity, double dDuration,
                       CTransaction* pStaffChange)
{
    if ((dVelocity == 1.0 && dDuration == 1.0) || pTransaction == nullptr || pMeasure == nullptr)
        return true;
    const bool bStaff = pMeasure->GetTrack() != nullptr && pMeasure->GetTrack()->GetStaff() != nullptr;
    if (bStaff && pStaffChange == nullptr)
        return true;
    // A copy: a longer or shorter chain adds or removes tied pieces, in
    // this measure too.
    std::vector<CMidiNote*> notes;
    AppendSelectedChains(pMeasure, &notes);
    for (CMidiNote* pNote : notes) {
        if (dVelocity != 1.0) {
            // Performed and nominal velocity are scaled separately, so a difference between them
            // is not flattened.
            const int nVelocity = ClampTo7Bit(ScaledValue(pNote->GetVelocity(), dVelocity));
            const int nNominal = ClampTo7Bit(ScaledValue(pNote->GetNominalVelocity(), dVelocity));
            if (bStaff && pNote->GetScorePartner() != nullptr) {
                // The score takes a single velocity, so the nominal one decides and the performed
                // one is not passed on.
                if (nNominal != pNote->GetNominalVelocity())
                    pNote->SetScoreVelocityUndoable(pTransaction, std::max(kMinVelocity, nNominal));
            } else if (nVelocity != pNote->GetVelocity() || nNominal != pNote->GetNominalVelocity()) {
                pTransaction->Execute(new COpMidiNoteVelocityChg(pNote, nVelocity, nNominal));
            }
        }
        if (dDuration != 1.0) {
            const int nTotal = pNote->GetTotalDuration(MIDI_MODE_NOMINAL);
            // A very small factor could round to nothing: 480 x 0.001 gives 0, which is raised to
            // 1.
            const int nNew = std::max(1, ScaledValue(nTotal, dDuration));
            if (nNew != nTotal)
                (bStaff ? pStaffChange : pTransaction)->Execute(new COpMidiNoteDurationChg(pNote, nNew));
        }
    }
    return true;
}

bool ScaleTrackNotes(CTransaction* pTransaction, CMidiTrack* pTrack, double dVelocity, double dDuration,
                     CTransaction* pStaffChange)
{
    if ((dVelocity == 1.0 && dDuration == 1.0) || !IsScaledTrack(pTrack, pStaffChange))
        return true;
    for (CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
        if (!ScaleMeasureNotes(pTransaction, pMeasure, dVelocity, dDuration, pStaffChange))
            return false;
    }
    return true;
}

bool ScalePartNotes(CTransaction* pTransaction, CMidiPart* pPart, double dVelocity, double dDuration)
{
    if ((dVelocity == 1.0 && dDuration == 1.0) || pPart == nullptr)
        return true;
    for (int i = 0; i < pPart->GetTrackCount(); ++i) {
        // No staff transaction is passed, so tracks that play a staff are left alone here.
        if (!ScaleTrackNotes(pTransaction, pPart->GetTrack(i), dVelocity, dDuration))
            return false;
    }
    return true;
}

std::vector<CMidiNote*> SelectedNoteChains(const CMidiTrack* pTrack)
{
    std::vector<CMidiNote*> chains;
    if (pTrack == nullptr)
        return chains;
    for (CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext())
        AppendSelectedChains(pMeasure, &chains);
    return chains;
}

} // namespace qv
