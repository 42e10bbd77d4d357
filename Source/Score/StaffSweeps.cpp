// CStaff: the sweeps that apply one measure operation to every measure or
// one spanner operation to every spanner of a kind, and the staff-level
// edits over its chords, tuplets and lyrics.
#include "Score/Staff.h"

#include "Mac/MacMFC/Threads/Progress.h"
#include "Score/Accelerando.h"
#include "Score/Beam.h"
#include "Score/Crescendo.h"
#include "Score/LongChunk.h"
#include "Score/LyricHyphenation.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/OpTempo.h"
#include "Score/Operations/OpTrill.h"
#include "Score/Operations/Transaction.h"
#include "Score/Slur.h"
#include "Score/Stem.h"
#include "Score/Trill.h"
#include "Score/Tuplet.h"
#include "Score/VerticalEvent.h"

#include <algorithm>

namespace qv {

// Walks by index and asks for the size anew at each step, so a call that changes the list leaves
// no stale iterator behind. Null slots are skipped, and the callbacks below rely on that when they
// use the measure unchecked.
void CStaff::ForEachMeasure(const std::function<void(CMeasure*)>& call) const
{
    for (size_t i = 0; i < m_measures.size(); ++i) {
        if (m_measures[i] != nullptr)
            call(m_measures[i]);
    }
}

// Goes on after the first true result, because the callers do their edits inside the call.
// Stopping early, as std::any_of would, would leave the later measures unedited.
bool CStaff::AnyMeasure(const std::function<bool(CMeasure*)>& call) const
{
    bool bAny = false;
    ForEachMeasure([&](CMeasure* pMeasure) {
        if (call(pMeasure))
            bAny = true;
    });
    return bAny;
}

template <class Data, class Call>
void CStaff::ForEachLongChunkOfTag(DWORD nTag, Call call) const
{
    // Over a copy: an operation may replace or delete spanners.
    const std::vector<CLongChunkData*> spanners = m_longChunks;
    for (CLongChunkData* pData : spanners) {
        // A spanner whose id no longer leads to this same object was replaced or taken out by an
        // earlier call, so the copied pointer is passed over.
        if (pData->GetTag() != nTag || FindLongChunkData(pData->GetId()) != pData)
            continue;
        // The tag picks the kind, but the cast decides: an object with the right tag and another
        // class is skipped instead of being misread.
        if (auto* pKind = dynamic_cast<Data*>(pData))
            call(pKind);
    }
}

// ------------------------------------------------------------ per measure

void CStaff::SetDurationParamUndoable(CTransaction* pTransaction, int nIndex, int nValue, bool bStems, bool bRests)
{
    ForEachMeasure([&](CMeasure* pMeasure) {
        pMeasure->SetChunkParamUndoable(pTransaction, nIndex, nValue, bStems, bRests);
    });
}

void CStaff::SetDynamicSymbolVolumeUndoable(CTransaction* pTransaction, int nVolume, int nSubtype)
{
    ForEachMeasure([&](CMeasure* pMeasure) { pMeasure->SetDynamicsVelocityUndoable(pTransaction, nVolume, nSubtype); });
}

void CStaff::SetTempoSymbolValueUndoable(CTransaction* pTransaction, int nValue, int nSubtype)
{
    ForEachMeasure([&](CMeasure* pMeasure) { pMeasure->SetTempoSymbolTempoUndoable(pTransaction, nValue, nSubtype); });
}

bool CStaff::DeleteRubatoMarksUndoable(CTransaction* pTransaction)
{
    // True as soon as one measure reported true, which tells the caller whether the sweep did
    // something. The next three sweeps report in the same way.
    return AnyMeasure([&](CMeasure* pMeasure) { return pMeasure->DeleteTempoRubatosUndoable(pTransaction); });
}

bool CStaff::ResetVelocitiesUndoable(CTransaction* pTransaction)
{
    return AnyMeasure([&](CMeasure* pMeasure) { return pMeasure->ResetVelocitiesUndoable(pTransaction); });
}

bool CStaff::CompressTempoMarksUndoable(CTransaction* pTransaction, double fFactor)
{
    return AnyMeasure([&](CMeasure* pMeasure) { return pMeasure->CompressTempoMarksUndoable(pTransaction, fFactor); });
}

bool CStaff::CompressVelocitiesUndoable(CTransaction* pTransaction, double fFactor)
{
    return AnyMeasure([&](CMeasure* pMeasure) { return pMeasure->CompressVelocitiesUndoable(pTransaction, fFactor); });
}

void CStaff::ResetSelectedStemsUndoable(CTransaction* pTransaction)
{
    ForEachMeasure([&](CMeasure* pMeasure) { pMeasure->ResetSelectedArticulationsUndoable(pTransaction); });
}

void CStaff::ToggleSelectedStemFlagUndoable(CTransaction* pTransaction)
{
    ForEachMeasure([&](CMeasure* pMeasure) { pMeasure->ToggleSelectedHooksUndoable(pTransaction); });
}

void CStaff::ChangeSelectedArticulationsUndoable(CTransaction* pTransaction, int nKind, bool bAbove)
{
    ForEachMeasure([&](CMeasure* pMeasure) { pMeasure->SetSelectedArticulationUndoable(pTransaction, nKind, bAbove); });
}

void CStaff::ChangeSelectedPitchesUndoable(CTransaction* pTransaction, int nSteps, int nStaffShift)
{
    ForEachMeasure([&](CMeasure* pMeasure) { pMeasure->TransposeSelectedUndoable(pTransaction, nSteps, nStaffShift); });
}

void CStaff::ShiftAllNotesUndoable(CTransaction* pTransaction, int nSteps)
{
    // Runs over the chords directly and tests no selection here, unlike
    // ChangeSelectedPitchesUndoable, which leaves the choice to the measure's selected transpose.
    ForEachStem([&](CStemChunk* pChord) { pChord->ShiftNotesUndoable(pTransaction, nSteps); });
}

void CStaff::SetNoteParamUndoable(CTransaction* pTransaction, const CNoteChunk* pModel, int nValue)
{
    ForEachMeasure([&](CMeasure* pMeasure) { pMeasure->SetNoteParam4Undoable(pTransaction, pModel, nValue); });
}

void CStaff::SetSelectedNoteParamUndoable(CTransaction* pTransaction, int nValue)
{
    ForEachMeasure([&](CMeasure* pMeasure) { pMeasure->SetSelectedNoteParam4Undoable(pTransaction, nValue); });
}

void CStaff::RepairTiesUndoable(CTransaction* pTransaction)
{
    ForEachMeasure([&](CMeasure* pMeasure) { pMeasure->RecheckTiesUndoable(pTransaction); });
}

void CStaff::PlaceVoices()
{
    ForEachMeasure([](CMeasure* pMeasure) { pMeasure->ArrangeAllVoices(); });
}

void CStaff::SetPitchPositionUndoable(CTransaction* pTransaction, DWORD nTag, bool bSelectedOnly, int nPosition)
{
    ForEachMeasure([&](CMeasure* pMeasure) {
        pMeasure->SetPitchPosOfTagUndoable(pTransaction, nTag, bSelectedOnly, nPosition);
    });
}

void CStaff::RebuildVerticalEvents()
{
    ForEachMeasure([](CMeasure* pMeasure) { pMeasure->RebuildVerticalEvents(0); });
}

void CStaff::SetArpeggioPropertyUndoable(CTransaction* pTransaction, int nValue)
{
    ForEachMeasure([&](CMeasure* pMeasure) { pMeasure->SetArpeggioSpreadUndoable(pTransaction, nValue); });
}

void CStaff::UpdatePedals()
{
    ForEachMeasure([](CMeasure* pMeasure) { pMeasure->RefreshPedals(); });
}

void CStaff::DeleteVoiceInRangeUndoable(CTransaction* pTransaction, CMeasure* pFrom, CMeasure* pTo, int nVoice)
{
    // A given end must belong to this staff, or nothing is deleted. A null end is allowed and
    // stands for the staff's own first or last measure, so two nulls cover the whole staff.
    if ((pFrom != nullptr && pFrom->GetStaff() != this) || (pTo != nullptr && pTo->GetStaff() != this))
        return;
    const int first = pFrom != nullptr ? GetMeasureIndex(pFrom) : 0;
    const int last = pTo != nullptr ? GetMeasureIndex(pTo) : GetMeasureCount() - 1;
    // Also catches a staff without measures, where a null pTo gives a last index of -1.
    if (first < 0 || last < 0)
        return;
    // Both ends are included: from 2 to 4 empties the voice in measures 2, 3 and 4. Ends in the
    // wrong order, such as 4 to 2, delete nothing.
    for (int i = first; i <= last; ++i) {
        if (CMeasure* pMeasure = GetMeasure(i))
            pMeasure->DeleteVoiceUndoable(pTransaction, nVoice);
    }
}

void CStaff::SelectVoices(const int* pVoices, int nCount, bool bDeselectOthers)
{
    ForEachMeasure([&](CMeasure* pMeasure) {
        // Has to come before SelectVoices, as it would otherwise wipe the selection just made in
        // the measure.
        if (bDeselectOthers)
            pMeasure->SetSelected(false);
        pMeasure->SelectVoices(pVoices, nCount, false);
    });
    // The staff's spanners are kept outside the measures, so they need a pass of their own. It
    // runs whatever bDeselectOthers says.
    for (CLongChunkData* pData : m_longChunks)
        pData->SelectIfVoice(pVoices, nCount);
}

// ------------------------------------------------------------ per spanner

void CStaff::SetAccelerandoValuesUndoable(CTransaction* pTransaction, int nBegin, int nEnd, int nKind)
{
    ForEachLongChunkOfTag<CAccelerandoChunkData>(TAG_ACCELERANDO, [&](CAccelerandoChunkData* pData) {
        // The kind is compared with the creation parameter here, while crescendos and hairpins
        // compare their subtype.
        if (pData->GetCreationParameter() == nKind)
            pData->SetBeginEndValuesUndoable(pTransaction, nBegin, nEnd);
    });
}

void CStaff::SetCrescendoValuesUndoable(CTransaction* pTransaction, int nBegin, int nEnd, int nKind)
{
    ForEachLongChunkOfTag<CRelativeDynamicChunkData>(TAG_CRESCENDO, [&](CRelativeDynamicChunkData* pData) {
        // Kinds other than 1 and 2 change nothing, even if a spanner should carry such a subtype.
        if ((nKind == 1 || nKind == 2) && pData->GetSubtype() == nKind)
            pData->SetBeginEndUndoable(pTransaction, nBegin, nEnd);
    });
}

void CStaff::SetHairpinValuesUndoable(CTransaction* pTransaction, int nBegin, int nEnd, int nKind)
{
    // Hairpins share their data class with crescendos, so only the tag keeps the two sweeps apart.
    ForEachLongChunkOfTag<CRelativeDynamicChunkData>(TAG_HAIRPIN, [&](CRelativeDynamicChunkData* pData) {
        if ((nKind == 1 || nKind == 2) && pData->GetSubtype() == nKind)
            pData->SetBeginEndUndoable(pTransaction, nBegin, nEnd);
    });
}

void CStaff::SetSlurValuesUndoable(CTransaction* pTransaction, int nPercent, bool bOn)
{
    ForEachLongChunkOfTag<CSlurChunkData>(MakeTag("slu-"), [&](CSlurChunkData* pData) {
        pData->SetLegatoExtensionUndoable(pTransaction, nPercent, bOn);
    });
}

void CStaff::SetTrillValueUndoable(CTransaction* pTransaction, int nSpeed)
{
    ForEachLongChunkOfTag<CTrillChunkData>(TAG_TRILL, [&](CTrillChunkData* pData) {
        pData->SetSpeedUndoable(pTransaction, nSpeed);
    });
}

void CStaff::SetTupletDataUndoable(CTransaction* pTransaction, int nActual, int nNormal, const CString& strText)
{
    ForEachLongChunkOfTag<CTupletChunkData>(MakeTag("tup-"), [&](CTupletChunkData* pData) {
        // The ratio serves as a filter and is then set again unchanged, so the text is what this
        // call can alter. With 3 and 2 a 3:2 tuplet gets the new text, and a 5:4 one keeps its
        // own.
        if (pData->GetActualNotes() == nActual && pData->GetNormalNotes() == nNormal)
            pData->SetRatioUndoable(pTransaction, nActual, nNormal, strText);
    });
}

// ---------------------------------------------------------- selected chords

void CStaff::ClearMarkedLongChunks()
{
    for (CLongChunkData* pData : m_longChunks)
        pData->ClearMarked();
}

void CStaff::RecalcTrillsAndTuplets()
{
    // Without undo, after recognition and loading: trills take the chords
    // between their markers again, tuplets their members, their ends at the
    // beams they span and the height of their bracket.
    ForEachLongChunkOfTag<CTrillChunkData>(MakeTag("tri-"), [](CTrillChunkData* pTrill) {
        pTrill->CollectCovered();
        pTrill->AfterChange();
    });
    ForEachLongChunkOfTag<CTupletChunkData>(MakeTag("tup-"), [](CTupletChunkData* pTuplet) {
        pTuplet->RebuildMembers();
        pTuplet->NormalizeToBeams();
    });
}

// Works inwards from both ends of the staff and stops on each side at the first measure with a
// vertical event. If only measures 2 and 3 of 0 to 4 have events, the first pass tidies 0, 1 and
// 2, the second 4 and 3. A staff without events is tidied in full by both passes.
void CStaff::TrimToContent(CTransaction* pTransaction, CScoreObjectList* pKeep)
{
    const auto hasEvent = [](const CMeasure* pMeasure) { return pMeasure->HasChunkOfTag(TAG_VERTICAL_EVENT); };
    for (CMeasure* pMeasure : std::vector<CMeasure*>(m_measures)) {
        if (pMeasure == nullptr)
            continue;
        // Comes before the test for events, so the measure where the music starts is tidied too,
        // and not just the empty ones ahead of it.
        pMeasure->TidyLeadingMarkersUndoable(pTransaction, pKeep);
        if (hasEvent(pMeasure))
            break;
    }
    // Copied afresh after the first pass, so the backward pass sees the measure list as that pass
    // left it.
    const std::vector<CMeasure*> measures = m_measures;
    for (auto it = measures.rbegin(); it != measures.rend(); ++it) {
        if (*it == nullptr)
            continue;
        (*it)->TidyTrailingMarkersUndoable(pTransaction, pKeep);
        if (hasEvent(*it))
            break;
    }
}

// The result tells whether a selected chord was found. Without one the voices are not normalized
// either, so the call leaves the staff as it was.
bool CStaff::FlipSelectedStemsUndoable(CTransaction* pTransaction)
{
    bool bFlipped = false;
    ForEachStem([&](CStemChunk* pStem) {
        if (pStem->IsPendingSelected()) {
            pStem->FlipStemUndoable(pTransaction, false);
            bFlipped = true;
        }
    });
    // The voices follow the new stem directions along the whole staff.
    if (bFlipped && GetMeasure(0) != nullptr)
        GetMeasure(0)->NormalizeVoicesUndoable(pTransaction, false, false);
    return bFlipped;
}

void CStaff::SwapSelectedVoicesUndoable(CTransaction* pTransaction)
{
    // No voice normalization follows here, in contrast to merging and splitting below.
    ForEachMeasure([&](CMeasure* pMeasure) { pMeasure->SwapSelectedLayersUndoable(pTransaction); });
}

void CStaff::MergeVoicesUndoable(CTransaction* pTransaction)
{
    ForEachMeasure([&](CMeasure* pMeasure) { pMeasure->MergeSelectedEventsUndoable(pTransaction); });
    // Runs once, after the last measure is merged, and is called on the first measure only. A
    // staff without a first measure has nothing to normalize.
    if (GetMeasure(0) != nullptr)
        GetMeasure(0)->NormalizeVoicesUndoable(pTransaction, false, false);
}

void CStaff::SplitVoicesUndoable(CTransaction* pTransaction)
{
    ForEachMeasure([&](CMeasure* pMeasure) { pMeasure->SpreadSelectedVoicesUndoable(pTransaction); });
    // As after a merge, the normalization waits until the selected voices of all measures are
    // spread.
    if (GetMeasure(0) != nullptr)
        GetMeasure(0)->NormalizeVoicesUndoable(pTransaction, false, false);
}

void CStaff::ClearSelectedPermanentVoicesUndoable(CTransaction* pTransaction)
{
    ForEachMeasure([&](CMeasure* pMeasure) {
        for (CVerticalEventChunk* pEvent : pMeasure->CollectEvents()) {
            // Looks at each slot of the event, since chords and rests of several voices can share
            // it. Empty slots are null.
            for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
                CDurationChunk* pChunk = pEvent->GetVoiceChunk(slot);
                if (pChunk != nullptr && pChunk->IsPendingSelected())
                    pChunk->ClearPermanentVoiceUndoable(pTransaction);
            }
        }
    });
}

// Splits each suitable selected chord into two at the same event. The chords are gathered first
// and edited afterwards, because the inserted stems would otherwise change what ForEachStem is
// walking over.
void CStaff::SplitSelectedChordsUndoable(CTransaction* pTransaction)
{
    if (pTransaction == nullptr)
        return;
    std::vector<CStemChunk*> chords;
    ForEachStem([&](CStemChunk* pStem) {
        const size_t notes = pStem->GetNotes().size();
        // Only even counts can be halved: four notes give two and two, three are left alone. Zero
        // needs its own test, as 0 % 2 is 0 as well. The event must also have a voice free for the
        // new chord.
        if (pStem->IsPendingSelected() && notes > 0 && notes % 2 == 0 && pStem->GetVerticalEvent() != nullptr
            && pStem->GetVerticalEvent()->FindFreeVoice() >= 0)
            chords.push_back(pStem);
    });
    for (CStemChunk* pStem : chords) {
        CVerticalEventChunk* pEvent = pStem->GetVerticalEvent();
        CStemChunk* pNew = pTransaction->InsertStem(pEvent, -1, pStem->GetDurationCode());
        // The free voice was checked while gathering, and an earlier split at the same event may
        // have used it since. Without a separate new stem the chord keeps its notes.
        if (pNew == nullptr || pNew == pStem)
            continue;
        // The insertion took only the duration code, so the dots have to be carried over for both
        // halves to last equally long.
        pNew->SetDotsUndoable(pTransaction, pStem->GetDots(), false);
        pNew->FlipStemUndoable(pTransaction, true);
        // The lower half of the chord moves to the new one.
        const std::vector<CNoteChunk*> notes = pStem->GetNotes();
        // Runs over a copy of the note list, since moving a note to another stem can change the
        // stem's own list. Of four notes, 0 and 1 move while 2 and 3 stay.
        for (size_t i = 0; i < notes.size() / 2; ++i)
            notes[i]->ChangeStemUndoable(pTransaction, pNew);
    }
}

// ------------------------------------------------------------------ tuplets

namespace {

// The beam a chord belongs to, null for a rest or an unbeamed chord.
const CBeamChunkData* BeamOf(const CDurationChunk* pChunk)
{
    // Both casts may fail: a rest is no stem, and a stem's beam pointer can be null. Either way
    // the result is null, which the callers read as unbeamed.
    const auto* pStem = dynamic_cast<const CStemChunk*>(pChunk);
    return pStem != nullptr ? dynamic_cast<const CBeamChunkData*>(pStem->GetBeam()) : nullptr;
}

// Whether the beam mode lets a tuplet be made over the run.
bool BeamModeAllows(const std::vector<CDurationChunk*>& run, int nMode)
{
    // The run must hold at least one chord or rest, because front() is read unchecked. Its first
    // member sets the beam that the others are compared with.
    const CBeamChunkData* pBeam = BeamOf(run.front());
    const bool bShared = pBeam != nullptr && std::all_of(run.begin(), run.end(), [pBeam](const CDurationChunk* p) {
                             return BeamOf(p) == pBeam;
                         });
    // Exact means that the run starts and ends with the beam. For a beam over four chords, a run
    // of all four is exact, and a run of the first three is shared but not exact.
    const bool bExact = bShared && pBeam->GetStems().front() == run.front() && pBeam->GetStems().back() == run.back();
    switch (nMode) {
    case 0:
        return bExact;
    case 1:
        return bShared && !bExact;
    // Modes 2 and 3 are opposites and ignore which beam it is: one beamed member is enough for 2
    // and rules out 3.
    case 2:
        return std::any_of(run.begin(), run.end(), [](const CDurationChunk* p) { return BeamOf(p) != nullptr; });
    case 3:
        return std::none_of(run.begin(), run.end(), [](const CDurationChunk* p) { return BeamOf(p) != nullptr; });
    default:
        return true;
    }
}

// Tuplets of other voices don't count, so a chord they cover can still start one in this voice.
bool InTupletOfVoice(const CDurationChunk* pChunk, int nVoice)
{
    const auto& tuplets = pChunk->GetTuplets();
    return std::any_of(tuplets.begin(), tuplets.end(),
                       [nVoice](const CTupletChunkData* pTuplet) { return pTuplet->GetVoice() == nVoice; });
}

} // namespace

void CStaff::CreateTupletsByPatternUndoable(CTransaction* pTransaction, const CString& strPattern, int nActual,
                                            int nNormal, int nVoice, const CString& strText, int nBeamMode)
{
    if (pTransaction == nullptr || nVoice < 0 || nVoice >= kVoices)
        return;
    const std::string pattern = strPattern.GetString();
    // An empty pattern would match at every offset, and advancing by its length after a match
    // would leave the search in place forever.
    if (pattern.empty())
        return;
    ForEachMeasure([&](CMeasure* pMeasure) {
        std::vector<CVerticalEventChunk*> events = pMeasure->CollectEvents();
        // The rhythm string below must follow the music in time, so the events are put in order of
        // position. Events at equal positions keep the order they were collected in.
        std::stable_sort(events.begin(), events.end(), [](const CVerticalEventChunk* a, const CVerticalEventChunk* b) {
            return a->GetPosition() < b->GetPosition();
        });
        std::vector<CDurationChunk*> candidates;
        std::string rhythm;
        for (CVerticalEventChunk* pEvent : events) {
            CDurationChunk* pChunk = pEvent->GetVoiceChunk(nVoice);
            // Chunks of other kinds enter neither list. Both lists grow together, so the character
            // at offset b belongs to candidate b / 2.
            if (pChunk == nullptr || (pChunk->GetTag() != MakeTag("stem") && pChunk->GetTag() != MakeTag("rest")))
                continue;
            candidates.push_back(pChunk);
            // Two characters per chord or rest: a letter for the duration code, upper case for
            // chords and lower case for rests, then the number of dots. A chord of code 3 with one
            // dot gives "C1", an undotted rest of code 4 gives "d0". Patterns must be written the
            // same way.
            rhythm += char((pChunk->GetTag() == MakeTag("rest") ? 96 : 64) + pChunk->GetDurationCode());
            rhythm += char('0' + std::clamp(pChunk->GetDots(), 0, 9));
        }
        const int count = int(candidates.size());
        for (size_t b = rhythm.find(pattern); b != std::string::npos && count > 0;) {
            // Turns the text match into candidates. The pattern "C0C0C0" found at offset 4 gives c
            // = 2 and e = 5, so the run holds candidates 2, 3 and 4. The limits keep the run
            // inside the list and at least one member long.
            const int c = std::min(int(b / 2), count - 1);
            const int e = std::min(count, std::max(c + int(pattern.size() / 2), c + 1));
            const std::vector<CDurationChunk*> run(candidates.begin() + c, candidates.begin() + e);
            if (InTupletOfVoice(candidates[size_t(c)], nVoice) || !BeamModeAllows(run, nBeamMode)) {
                // A refused match moves on by one character only, so an overlapping run gets its
                // chance: in "C0C0C0C0" the pattern "C0C0C0" is tried at 0 and then at 2.
                b = rhythm.find(pattern, b + 1);
                continue;
            }
            const CVerticalEventChunk* pFirst = run.front()->GetVerticalEvent();
            const CVerticalEventChunk* pLast = run.back()->GetVerticalEvent();
            // The range is widened by one position on each side so that it encloses the outer
            // events: events at 10 and 30 give 9 and 31.
            if (CTupletChunkData* pTuplet = CreateTupletUndoable(pTransaction, pFirst->GetMeasure(),
                                                                 pFirst->GetPosition() - 1, pLast->GetMeasure(),
                                                                 pLast->GetPosition() + 1)) {
                pTuplet->SetRatioUndoable(pTransaction, nActual, nNormal, strText);
                pTuplet->SetVoiceUndoable(pTransaction, nVoice);
            }
            // Jumps over the whole match, so the next tuplet shares no member with this one. This
            // also happens when no tuplet was created, which keeps the loop moving.
            b = rhythm.find(pattern, b + pattern.size());
        }
    });
    // Done once for the staff after all measures, not after each new tuplet.
    AfterChangeLongChunks();
    RecalcLongChunks();
}

void CStaff::HideTupletRunUndoable(CTransaction* pTransaction, int nActual, int nNormal, CTupletChunkData* pTuplet,
                                   bool bHidden)
{
    // Without a tuplet the marker is null and the loop below does not run.
    CChunk* pMarker = pTuplet != nullptr ? pTuplet->GetStart() : nullptr;
    CMeasure* pLastChanged = pMarker != nullptr ? static_cast<CMeasureChunk*>(pMarker)->GetMeasure() : nullptr;
    for (auto* pAt = dynamic_cast<CLongChunkEnd*>(pMarker); pAt != nullptr;
         pAt = dynamic_cast<CLongChunkEnd*>(FindNextChunkOfTag(pAt, MakeTag("tup[")))) {
        CMeasure* pMeasure = pAt->GetMeasure();
        // The run may continue in the measure of the last change or in the one after it. With
        // matching tuplets in measures 4, 5 and 7, those in 4 and 5 change and the walk ends at 7.
        if (pMeasure != pLastChanged && pMeasure != (pLastChanged != nullptr ? pLastChanged->GetNextMeasureOfStaff() : nullptr))
            break;
        auto* pData = dynamic_cast<CTupletChunkData*>(pAt->GetData());
        // A tuplet of another ratio is passed over but does not carry the run on, since
        // pLastChanged stays put. With 3:2 in measure 4, 5:4 in 5 and 3:2 in 6, the last one is
        // out of reach.
        if (pData != nullptr && pData->GetActualNotes() == nActual && pData->GetNormalNotes() == nNormal) {
            pData->SetHiddenUndoable(pTransaction, bHidden);
            pLastChanged = pMeasure;
        }
    }
}

// ------------------------------------------------------------------- lyrics

void CStaff::HyphenateLyrics(const ILyricHyphenation* pLexicon, IProgress* pProgress)
{
    // Three steps: collecting, hyphenating, writing back. The hyphenation opens a range of its own
    // inside the second, and each range must be closed again.
    if (pProgress != nullptr)
        pProgress->BeginRange(3);
    // One record per lyric line: the syllables along the staff, words ended
    // by " " and syllables by "|", with the events singing them.
    std::vector<CMeasure::LyricLineText> records;
    ForEachMeasure([&](CMeasure* pMeasure) { pMeasure->CollectLyricTexts(&records); });
    if (pProgress != nullptr)
        pProgress->Step(1);
    // Without a lexicon the texts stay as collected and are still written back below.
    if (pLexicon != nullptr) {
        if (pProgress != nullptr)
            pProgress->BeginRange(std::max(1, int(records.size())));
        for (CMeasure::LyricLineText& record : records) {
            if (!record.text.IsEmpty())
                record.text = pLexicon->Hyphenate(record.text);
            if (pProgress != nullptr)
                pProgress->Step(1);
        }
        if (pProgress != nullptr)
            pProgress->EndRange();
    }
    if (pProgress != nullptr)
        pProgress->Step(1);
    // The index of the record is also the number of the lyric line that is read and written at
    // each event.
    for (size_t line = 0; line < records.size(); ++line) {
        const std::string text = records[line].text.GetString();
        size_t k = 0;
        size_t begin = 0;
        // Runs one past the last character so that the end of the text closes the last syllable
        // like a separator. It stops early when the events are used up, and further syllables are
        // dropped.
        for (size_t i = 0; i <= text.size() && k < records[line].events.size(); ++i) {
            if (i < text.size() && text[i] != ' ' && text[i] != '|')
                continue;
            // A text that ends in a separator, or is empty, has nothing left here, and no event
            // gets a blank syllable for it. Two separators in a row inside the text do give an
            // empty syllable and use up an event.
            if (i == text.size() && i == begin)
                break;
            std::string piece = text.substr(begin, i - begin);
            // These four characters are taken out of the syllable before it is stored: "la~"
            // becomes "la".
            std::erase_if(piece, [](char ch) { return ch == '~' || ch == '@' || ch == '^' || ch == '*'; });
            CVerticalEventChunk* pEvent = records[line].events[k++];
            // Starts from the event's present syllable so that only its text is replaced and its
            // other fields are kept.
            LyricSyllable syllable = pEvent->GetLyricLine(int(line));
            syllable.Text = CString(piece.c_str());
            pEvent->SetLyricLine(syllable, int(line));
            begin = i + 1;
        }
    }
    if (pProgress != nullptr) {
        pProgress->Step(1);
        pProgress->EndRange();
    }
}

} // namespace qv
