// Conversions between notation and tablature: a vertical event turns its
// chords into tablature chords or back when its staff changes kind, and
// chords and notes pasted onto the other kind of staff become the other
// kind. The notes keep what they sound; durations and dots stay.
#include "Score/Beam.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/Transaction.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/TabNote.h"
#include "Score/TabStem.h"
#include "Score/VerticalEvent.h"

#include <vector>

namespace qv {

namespace {

// Where a converted note stands until its pitch is set.
constexpr DWORD kConvertedNoteWord = 0x88000;

// The pitches the notes of a chord sound, as they recorded them last: the
// staff's clefs may already be those of its new kind.
template <class TNote>
std::vector<int> RecordedPitches(const std::vector<TNote*>& notes)
{
    std::vector<int> pitches;
    pitches.reserve(notes.size());
    for (const TNote* pNote : notes)
        pitches.push_back(pNote->GetCachedSoundingPitch());
    return pitches;
}

// The beam of a chord about to be replaced by one of the other kind: it
// stays, even with one chord left, until the new chord has joined it.
CBeamChunkData* HoldConvertedBeam(const CDurationChunk* pChunk)
{
    auto* pBeam = dynamic_cast<CBeamChunkData*>(pChunk->GetBeam());
    if (pBeam != nullptr)
        pBeam->BeginStemReplacement();
    return pBeam;
}

// The new chord joins the held beam, which is refitted when asked; nothing
// when the staff no longer has the beam.
void RejoinConvertedBeam(CTransaction* pTransaction, const CMeasure* pMeasure, CBeamChunkData* pBeam, DWORD nBeamId,
                         CDurationChunk* pNew, bool bFit)
{
    CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
    if (pBeam == nullptr || pStaff == nullptr || pStaff->FindLongChunkData(nBeamId) != pBeam)
        return;
    pBeam->EndStemReplacement();
    if (pNew != nullptr)
        pBeam->AssociateUndoable(pTransaction, pNew);
    if (bFit)
        pBeam->FitPitchesUndoable(pTransaction);
}

} // namespace

void CVerticalEventChunk::ConvertVoicesUndoable(CTransaction* pTransaction, bool bToTablature)
{
    if (pTransaction == nullptr)
        return;
    if (bToTablature) {
        const int lines = TabStringCount(m_pMeasure);
        // Tablature has two voices: the stems up and down.
        for (int slot : {0, 1}) {
            auto* pChord = dynamic_cast<CStemChunk*>(GetVoiceChunk(slot));
            if (pChord == nullptr)
                continue;
            const std::vector<int> pitches = RecordedPitches(pChord->GetNotes());
            const int code = pChord->GetDurationCode();
            const int dots = pChord->GetDots();
            CBeamChunkData* pBeam = HoldConvertedBeam(pChord);
            const DWORD beamId = pBeam != nullptr ? pBeam->GetId() : 0;
            pChord->DeleteUndoable(pTransaction);
            CTabulatureStemChunk* pTab = pTransaction->InsertTabStem(this, slot, code);
            RejoinConvertedBeam(pTransaction, m_pMeasure, pBeam, beamId, pTab, false);
            if (pTab == nullptr)
                continue;
            pTab->SetDotsUndoable(pTransaction, dots, false);
            for (size_t i = 0; i < pitches.size() && int(i) < lines; ++i) {
                if (CTabulatureNoteChunk* pNote = pTransaction->InsertTabNote(pTab, 0))
                    pNote->SetSoundingPitch(pitches[i], pTransaction);
            }
        }
        for (int slot : {2, 3}) {
            if (CDurationChunk* pChunk = GetVoiceChunk(slot))
                pChunk->DeleteUndoable(pTransaction);
        }
        return;
    }
    for (int slot = 0; slot < kVoiceSlots; ++slot) {
        auto* pTab = dynamic_cast<CTabulatureStemChunk*>(GetVoiceChunk(slot));
        if (pTab == nullptr)
            continue;
        const std::vector<int> pitches = RecordedPitches(pTab->GetNotes());
        const int code = pTab->GetDurationCode();
        const int dots = pTab->GetDots();
        CBeamChunkData* pBeam = HoldConvertedBeam(pTab);
        const DWORD beamId = pBeam != nullptr ? pBeam->GetId() : 0;
        pTab->DeleteUndoable(pTransaction);
        CStemChunk* pChord = pTransaction->InsertStem(this, slot, code);
        if (pChord == nullptr) {
            RejoinConvertedBeam(pTransaction, m_pMeasure, pBeam, beamId, nullptr, false);
            continue;
        }
        pChord->SetDotsUndoable(pTransaction, dots, false);
        for (int pitch : pitches) {
            if (CNoteChunk* pNote = pTransaction->InsertNote(pChord, kConvertedNoteWord))
                pNote->SetSoundingPitch(pitch, pTransaction);
        }
        // The lower voice points its stem the other way.
        if (slot == 1)
            pChord->SetHeightUndoable(pTransaction, -pChord->GetEffectiveStemLength());
        RejoinConvertedBeam(pTransaction, m_pMeasure, pBeam, beamId, pChord, true);
    }
}

void CNoteChunk::PasteConverted(CTabulatureStemChunk* pTarget, CTransaction* pTransaction,
                                CPasteAssociationsMap* pMap)
{
    if (pTarget == nullptr || pTransaction == nullptr)
        return;
    CTabulatureNoteChunk* pCopy = pTransaction->InsertTabNote(pTarget, 0);
    if (pCopy == nullptr)
        return;
    const DWORD id = pCopy->GetId();
    pCopy->SetVelocityUndoable(pTransaction, m_nVelocity);
    pCopy->SetSoundingPitch(m_nSoundingPitch, pTransaction);
    // The fingering deletes the notes beyond the staff's strings: only a
    // note that is still there is recorded.
    if (CChunk* pKept = pTarget->FindChildById(id); pKept != nullptr && pMap != nullptr)
        pMap->Associate(GetId(), pKept);
}

void CStemChunk::PasteIntoTablature(CVerticalEventChunk* pTarget, int nSlot, CTransaction* pTransaction,
                                    CPasteAssociationsMap* pMap)
{
    CTabulatureStemChunk* pCopy = pTransaction->InsertTabStem(pTarget, nSlot, m_nDurationCode);
    if (!TakePastedValues(*this, pCopy, pTransaction, pMap))
        return;
    const std::vector<CNoteChunk*> notes = m_notes;
    for (CNoteChunk* pNote : notes)
        pNote->PasteConverted(pCopy, pTransaction, pMap);
}

} // namespace qv
