// Operations a measure runs over its vertical events and voices: automatic
// beaming by beat groups, merging and spreading selected events, and the
// bulk edits that apply one operation of an event or chord to every
// matching one of the measure.
#include "Score/Measure.h"

#include "MIDI/BeamGrouping.h"
#include "Score/Beam.h"
#include "Score/DurationChunk.h"
#include "Score/DurationEstimator.h"
#include "Score/KeySignature.h"
#include "Score/MeasureChunk.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/TempoRubato.h"
#include "Score/Text.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"
#include "Score/VoicePlacement.h"

#include <algorithm>
#include <climits>

namespace qv {

namespace {

// A quarter of the whole note's 0x2A000 ticks: 0xA800, or 43008.
constexpr int kQuarterTicks = 0xA800;
// Duration codes below this (quarters and longer) are never beamed.
constexpr int kFirstBeamedCode = 5;

CVerticalEventChunk* AsEvent(CMeasureChunk* pChunk)
{
    return pChunk != nullptr && pChunk->GetTag() == TAG_VERTICAL_EVENT ? static_cast<CVerticalEventChunk*>(pChunk)
                                                                         : nullptr;
}

// A chord without a vertical event counts as a main chord, just as ChordTime gives it time 0.
bool IsGraceChord(const CStemChunk* pChord)
{
    return pChord->GetVerticalEvent() != nullptr && pChord->GetVerticalEvent()->GetGraceKind() != GRACE_NONE;
}

int ChordTime(const CDurationChunk* pChord)
{
    return pChord->GetVerticalEvent() != nullptr ? pChord->GetVerticalEvent()->GetEventTime() : 0;
}

// The cast of a missing beam yields null, so an unbeamed chord answers false. A true answer also
// guarantees a CBeamChunkData with at least one stem, which CopyBeamingUndoable relies on.
bool IsFirstInBeam(const CStemChunk* pChord)
{
    const auto* pBeam = dynamic_cast<const CBeamChunkData*>(pChord->GetBeam());
    return pBeam != nullptr && !pBeam->GetStems().empty() && pBeam->GetStems().front() == pChord;
}

} // namespace

// ------------------------------------------------------------------ beams

int CMeasure::GetBeamGroupLength(const CTimeSignatureChunk* pTime)
{
    if (pTime != nullptr) {
        const int numerator = pTime->GetNumerator();
        // A zero denominator takes the numerator's value, so a meter of 3 over 0 is grouped as 3
        // over 3.
        const int denominator = pTime->GetDenominator() != 0 ? pTime->GetDenominator() : numerator;
        // A damaged meter of no beats falls back on quarter groups below.
        if (numerator > 0 && denominator > 0) {
            // The product is formed in 64 bits and used only when it is positive and fits an int.
            // BeamVoiceUndoable divides by this length, so a zero must not be returned from here.
            const long long length = (long long)GetBeamGroupBeats(numerator, denominator) * pTime->GetBeatLength();
            if (length > 0 && length <= INT_MAX)
                return int(length);
        }
    }
    return GetBeamGroupBeats(4, 4) * kQuarterTicks;
}

// Chords come in the order of m_chunks. An empty slot, or one that holds something other than a
// stem chunk, is skipped and leaves no gap in the list, so the beaming code does not see it.
std::vector<CStemChunk*> CMeasure::GetVoiceChords(int nSlot) const
{
    std::vector<CStemChunk*> chords;
    for (CMeasureChunk* pChunk : m_chunks) {
        if (CVerticalEventChunk* pEvent = AsEvent(pChunk)) {
            if (auto* pChord = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(nSlot)))
                chords.push_back(pChord);
        }
    }
    return chords;
}

// Each voice slot is beamed separately, so no beam made here joins chords of two voices.
void CMeasure::AutoBeamUndoable(CTransaction* pTransaction)
{
    for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot)
        BeamVoiceUndoable(pTransaction, GetVoiceChords(slot));
}

// BeamRunUndoable passes over chords that already have a beam. Main beams left with one stem or
// none are therefore deleted first, and only then does automatic beaming run; grace beams are kept
// whatever their size.
void CMeasure::RebeamUndoable(CTransaction* pTransaction)
{
    ForEachChunkStillListed([&](CMeasureChunk* pChunk) {
        if (pChunk->GetTag() != MakeTag("bea~"))
            return;
        auto* pPiece = dynamic_cast<CBeamChunk*>(pChunk);
        CBeamChunkData* pBeam = pPiece != nullptr ? pPiece->GetKindData() : nullptr;
        if (pBeam != nullptr && pBeam->GetStemCount() <= 1 && !pBeam->IsGrace())
            pBeam->DeleteUndoable(pTransaction, 0);
    });
    AutoBeamUndoable(pTransaction);
}

// Cuts the chords of one voice into runs and gives each to BeamRunUndoable. A run ends where the
// beat group changes or where main and grace chords meet.
void CMeasure::BeamVoiceUndoable(CTransaction* pTransaction, const std::vector<CStemChunk*>& chords)
{
    if (chords.size() < 2)
        return;
    const int group = GetBeamGroupLength(GetTimeSignature());
    std::vector<CStemChunk*> run;
    int index = 0;
    bool bGrace = false;
    for (CStemChunk* pChord : chords) {
        const int time = ChordTime(pChord);
        // With a group of 43008 ticks, eighths at 0, 21504, 43008 and 64512 have the indices 0, 0,
        // 1 and 1, which gives two runs of two. When the first chord starts in a later group the
        // run flushed here is empty, and that makes no beam.
        if (time / group != index) {
            BeamRunUndoable(pTransaction, run);
            run.clear();
            index = time / group;
        }
        // Flipping the flag is enough because there are only two states. No run handed on from
        // this method mixes grace and main chords.
        if (IsGraceChord(pChord) != bGrace) {
            BeamRunUndoable(pTransaction, run);
            run.clear();
            bGrace = !bGrace;
        }
        run.push_back(pChord);
    }
    // The loop flushes a run only when the next one begins, so the last run has to be flushed
    // here.
    BeamRunUndoable(pTransaction, run);
}

// Gathers beamable chords in pending and turns them into a beam when a long chord or the end of
// the run is reached. One run can thus give several beams: two eighths, a quarter and two eighths
// give two.
void CMeasure::BeamRunUndoable(CTransaction* pTransaction, const std::vector<CStemChunk*>& run)
{
    std::vector<CStemChunk*> pending;
    const auto beam = [this, pTransaction, &pending] {
        // A single chord gets no beam. The list is emptied in either case, and also when the beam
        // cannot be created, so leftovers cannot slip into the next beam.
        if (pending.size() >= 2) {
            if (CBeamChunkData* pBeam = CreateBeamUndoable(pTransaction, m_pStaff)) {
                for (CStemChunk* pChord : pending)
                    pBeam->AssociateUndoable(pTransaction, pChord);
                // Fitted once, after the loop has associated all the chords, so that the fit can
                // take the whole group into account.
                pBeam->FitPitchesUndoable(pTransaction);
            }
        }
        pending.clear();
    };
    // A quarter or longer chord closes the beam being gathered. A chord that already has a beam is
    // not taken into a second one, so existing beams survive this pass.
    for (CStemChunk* pChord : run) {
        if (pChord->GetDurationCode() < kFirstBeamedCode)
            beam();
        else if (pChord->GetBeam() == nullptr)
            pending.push_back(pChord);
    }
    beam();
}

// Beams are matched by voice slot and time span, not by chord count. If a reference beam runs from
// 0 to 21504, this measure's chords at 0, 10752 and 21504 form one run. Chords here that are too
// long or already beamed are still sorted out by BeamRunUndoable.
void CMeasure::CopyBeamingUndoable(CTransaction* pTransaction, const CMeasure* pReference)
{
    if (pReference == nullptr)
        return;
    for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
        const std::vector<CStemChunk*> own = GetVoiceChords(slot);
        for (CStemChunk* pFirst : pReference->GetVoiceChords(slot)) {
            // Only the first stem of a beam goes on, so each reference beam is copied once and not
            // once for each of its chords.
            if (!IsFirstInBeam(pFirst))
                continue;
            // The static cast and the call of back() below depend on the test just made: the beam
            // has the right type and is not empty.
            const auto* pBeam = static_cast<const CBeamChunkData*>(pFirst->GetBeam());
            const int from = ChordTime(pFirst);
            const int to = ChordTime(pBeam->GetStems().back());
            std::vector<CStemChunk*> run;
            for (CStemChunk* pChord : own) {
                if (ChordTime(pChord) >= from && ChordTime(pChord) <= to)
                    run.push_back(pChord);
            }
            BeamRunUndoable(pTransaction, run);
        }
    }
}

// ------------------------------------------------------- events and voices

namespace {

// One measure's events of one kind take the proposed voice order; its
// system rebuilds the times.
void NormalizeEventsOf(CMeasure* pMeasure, CTransaction* pTransaction, bool bGrace)
{
    for (CVerticalEventChunk* pEvent : pMeasure->CollectEvents()) {
        if ((pEvent->GetGraceKind() != GRACE_NONE) == bGrace)
            pEvent->NormalizeVoicesUndoable(pTransaction, true);
    }
}

void RebuildSystemOf(CMeasure* pMeasure)
{
    // A measure that stands in no system has its own events rebuilt instead.
    if (pMeasure->GetSystem() != nullptr)
        pMeasure->GetSystem()->RebuildVerticalEvents();
    else
        pMeasure->RebuildVerticalEvents(0);
}

} // namespace

// With bGraceOnly, only this measure's grace events are handled; with bThisOnly, its main and
// grace events. With neither, the walk runs from this measure to the end of the staff and then
// back over the grace events. Measures on a tablature staff are left alone.
void CMeasure::NormalizeVoicesUndoable(CTransaction* pTransaction, bool bGraceOnly, bool bThisOnly)
{
    if (IsOnTablatureStaff())
        return;
    std::vector<CMeasure*> walk{this};
    if (!bGraceOnly && !bThisOnly) {
        for (CMeasure* pNext = GetNextMeasureOfStaff(); pNext != nullptr; pNext = pNext->GetNextMeasureOfStaff())
            walk.push_back(pNext);
    }
    // Main events go before grace events because the grace events depend on them, and the times
    // are rebuilt only after both.
    for (CMeasure* pMeasure : walk) {
        if (!bGraceOnly)
            NormalizeEventsOf(pMeasure, pTransaction, false);
        NormalizeEventsOf(pMeasure, pTransaction, true);
        RebuildSystemOf(pMeasure);
    }
    if (bGraceOnly || bThisOnly)
        return;
    // Grace events follow the main events after them, which may have moved
    // since: from the measure before the last back to the one before this.
    std::vector<CMeasure*> back(walk.begin(), walk.end() - 1);
    if (CMeasure* pPrevious = GetPrevMeasureOfStaff())
        back.insert(back.begin(), pPrevious);
    // Started on measure 5 of 8, the forward walk takes 5, 6, 7 and 8, and this one takes 7, 6, 5
    // and 4. Going backwards, each measure finds the one after it already settled.
    for (auto it = back.rbegin(); it != back.rend(); ++it) {
        NormalizeEventsOf(*it, pTransaction, true);
        RebuildSystemOf(*it);
    }
}

// Lets each selected event absorb the selected event after it, again and again, until it has four
// voices or gains nothing more. Three neighbours of one voice each can so end up as a single event
// of three voices.
void CMeasure::MergeSelectedEventsUndoable(CTransaction* pTransaction)
{
    CVerticalEventChunk* pEvent = FindNextEvent(nullptr);
    while (pEvent != nullptr) {
        CVerticalEventChunk* pNext = FindNextEvent(pEvent);
        if (pNext != nullptr && pEvent->IsPendingSelectedDeep(0) && pEvent->CountVoices(false) < 4
            && pNext->IsPendingSelectedDeep(0)) {
            const int before = pEvent->CountVoices(false);
            pNext->MergeIntoUndoable(pTransaction, pEvent);
            // The merge may already have taken pNext out of the measure. The list is searched for
            // the pointer first, so pNext is not used unless it is still there.
            if (std::find(m_chunks.begin(), m_chunks.end(), pNext) != m_chunks.end() && pNext->CountVoices(false) == 0)
                pNext->DeleteUndoable(pTransaction);
            // An event that took nothing (the target full, beams shared)
            // must not be looked at again, or the walk would not end.
            if (pEvent->CountVoices(false) > before)
                continue;
        }
        pEvent = FindNextEvent(pEvent);
    }
}

void CMeasure::SpreadSelectedVoicesUndoable(CTransaction* pTransaction)
{
    CVerticalEventChunk* pEvent = FindNextEvent(nullptr);
    while (pEvent != nullptr) {
        // An event needs at least two voices to be spread. A new event met later in the walk goes
        // through the same test.
        if (pEvent->IsPendingSelectedDeep(0) && pEvent->CountVoices(false) > 1)
            pEvent->SpreadSelectedVoicesUndoable(pTransaction);
        // Looked up after the spread: a new event filed after this one is
        // the next visited; the deletion below must not end the walk.
        CVerticalEventChunk* pNext = FindNextEvent(pEvent);
        // This also removes events that were empty before the walk, selected or not.
        if (pEvent->CountVoices(false) == 0)
            pEvent->DeleteUndoable(pTransaction);
        pEvent = pNext;
    }
}

void CMeasure::DeleteEmptyEventsUndoable(CTransaction* pTransaction)
{
    for (CVerticalEventChunk* pEvent : CollectEvents()) {
        if (pEvent->CountVoices(false) == 0)
            pEvent->DeleteUndoable(pTransaction);
    }
}

// Returns a separate list of pointers, so the callers' loops can delete events or file new ones
// without disturbing their own iteration. Events added meanwhile are not visited.
std::vector<CVerticalEventChunk*> CMeasure::CollectEvents() const
{
    std::vector<CVerticalEventChunk*> events;
    for (CMeasureChunk* pChunk : m_chunks) {
        if (CVerticalEventChunk* pEvent = AsEvent(pChunk))
            events.push_back(pEvent);
    }
    return events;
}

// -------------------------------------------------------------- bulk edits

void CMeasure::CollectVoiceRecords(std::vector<VoiceRecord>* pList) const
{
    // Appends one record for each event and does not clear the list, so the records of several
    // measures can be gathered in one call after another.
    for (CVerticalEventChunk* pEvent : CollectEvents())
        pList->push_back(VoicePlacement::DescribeEvent(pEvent));
}

void CMeasure::GuessDurations()
{
    DurationEstimator estimator;
    estimator.Run(this);
}

void CMeasure::FlipVoice2And4StemsUndoable(CTransaction* pTransaction)
{
    for (CVerticalEventChunk* pEvent : CollectEvents()) {
        // Slots count from 0, so voices 2 and 4 are slots 1 and 3.
        for (int slot : {1, 3}) {
            if (auto* pChord = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(slot)))
                pChord->FlipStemUndoable(pTransaction, false);
        }
    }
}

void CMeasure::SetChunkParamUndoable(CTransaction* pTransaction, int nIndex, int nValue, bool bChords, bool bRests)
{
    for (CVerticalEventChunk* pEvent : CollectEvents()) {
        for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
            CDurationChunk* pVoice = pEvent->GetVoiceChunk(slot);
            if (pVoice == nullptr)
                continue;
            // The tag decides which flag applies. A voice chunk that is neither rest nor chord is
            // left alone, and with both flags false nothing changes.
            if ((bRests && pVoice->GetTag() == TAG_REST) || (bChords && pVoice->GetTag() == TAG_CHORD))
                pVoice->SetParamByIdUndoable(pTransaction, nIndex, nValue);
        }
    }
}

void CMeasure::TransposeSelectedUndoable(CTransaction* pTransaction, int nSteps, int nStaffShift)
{
    // No selection test is made here: the call goes to every event, unlike in
    // SwapSelectedLayersUndoable, which asks each event first.
    for (CVerticalEventChunk* pEvent : CollectEvents())
        pEvent->TransposeSelectedUndoable(pTransaction, nSteps, nStaffShift);
}

void CMeasure::ArrangeAllVoices()
{
    for (CVerticalEventChunk* pEvent : CollectEvents())
        pEvent->ArrangeVoices();
}

void CMeasure::ClearPendingDeep()
{
    for (CMeasureChunk* pChunk : m_chunks)
        pChunk->ClearPendingSelected();
    // The key signature has a pointer of its own beside m_chunks, and the pointer may be null.
    if (m_pKeySignature != nullptr)
        m_pKeySignature->ClearPendingSelected();
    ClearWholePending();
}

void CMeasure::InsertLyricLineUndoable(CTransaction* pTransaction, int nLine)
{
    // All events get the new line, selected or not, so that line numbers keep the same meaning
    // across the measure.
    for (CVerticalEventChunk* pEvent : CollectEvents())
        pEvent->InsertLyricLineUndoable(pTransaction, nLine);
}

void CMeasure::DeleteLyricLineUndoable(CTransaction* pTransaction, int nLine)
{
    for (CVerticalEventChunk* pEvent : CollectEvents())
        pEvent->DeleteLyricLineUndoable(pTransaction, nLine);
}

void CMeasure::CacheSoundingPitches()
{
    for (CVerticalEventChunk* pEvent : CollectEvents())
        pEvent->CacheSoundingPitches();
}

void CMeasure::SwapSelectedLayersUndoable(CTransaction* pTransaction)
{
    for (CVerticalEventChunk* pEvent : CollectEvents()) {
        if (pEvent->IsPendingSelectedDeep(0))
            pEvent->SwapSelectedLayersUndoable(pTransaction);
    }
}

namespace {

// The texts ('text' chunks) of the measure, taken before any change.
std::vector<CTextChunk*> TextsOf(const CMeasure* pMeasure)
{
    std::vector<CTextChunk*> texts;
    for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
        if (pChunk->GetTag() == TAG_TEXT)
            texts.push_back(static_cast<CTextChunk*>(pChunk));
    }
    return texts;
}

} // namespace

void CMeasure::ResetTextStyleUndoable(CTransaction* pTransaction, int nStyle)
{
    for (CTextChunk* pText : TextsOf(this))
        pText->ResetStyleUndoable(pTransaction, nStyle);
}

void CMeasure::SetSelectedTextStyleUndoable(CTransaction* pTransaction, int nStyle)
{
    for (CTextChunk* pText : TextsOf(this)) {
        if (pText->IsPendingSelected())
            pText->SetStyleUndoable(pTransaction, nStyle);
    }
}

// Each text is looked up once, by the style it has now, so a map of 1 to 2 and 2 to 1 swaps the
// two styles without chaining. Styles missing from the map stay as they are.
void CMeasure::RemapTextStylesUndoable(CTransaction* pTransaction, const std::map<int, int>& styles)
{
    for (CTextChunk* pText : TextsOf(this)) {
        const auto found = styles.find(pText->GetText().GetStyle());
        if (found == styles.end())
            continue;
        // The style is set on a copy and the whole text is then handed over, so the change goes
        // through the transaction.
        CTextLines text = pText->GetText();
        text.SetStyle(found->second);
        pText->SetTextUndoable(pTransaction, text);
    }
}

bool CMeasure::DeleteTempoRubatosUndoable(CTransaction* pTransaction)
{
    bool bFound = false;
    // Walks a copy of the list, since deleting a chunk can change m_chunks during the loop.
    for (CMeasureChunk* pChunk : std::vector<CMeasureChunk*>(m_chunks)) {
        if (pChunk->GetTag() == TAG_TEMPO_RUBATO) {
            pChunk->DeleteUndoable(pTransaction);
            bFound = true;
        }
    }
    return bFound;
}

} // namespace qv
