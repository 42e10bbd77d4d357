// What a vertical event answers about its voices and its neighbours along
// the staff, and the bulk edits it runs on its voice chunks.
#include "Score/VerticalEvent.h"

#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Slur.h"
#include "Score/Stem.h"
#include "Score/TabStem.h"
#include "Score/TabStringAssigner.h"

#include <algorithm>
#include <climits>

namespace qv {

namespace {

// The next chunk after pAfter (from the start for null), of any tag or the
// next vertical event.
CMeasureChunk* NextInMeasure(const CMeasure* pMeasure, const CChunk* pAfter, bool bAnyKind)
{
    return bAnyKind ? pMeasure->FindNextChunk(pAfter, 0) : pMeasure->FindNextEvent(pAfter);
}

// A null pBefore starts from the end of the measure, which GetPrevious relies on when it steps
// into an earlier one.
CMeasureChunk* PrevInMeasure(const CMeasure* pMeasure, const CChunk* pBefore, bool bAnyKind)
{
    return bAnyKind ? pMeasure->FindPrevChunk(pBefore, 0) : pMeasure->FindPrevEvent(pBefore);
}

// Each filled slot's chunk in slot order.
template <class Function>
void ForEachVoice(const std::array<CDurationChunk*, CVerticalEventChunk::kVoiceSlots>& voices, Function function)
{
    // This walks the live slots, so it suits functions that leave the slots alone. Edits that may
    // empty or replace a slot work on a copy.
    for (CDurationChunk* pVoice : voices) {
        if (pVoice != nullptr)
            function(pVoice);
    }
}

// Each chord that answers IsPendingSelected, over a copy of the slots.
template <class Function>
void ForEachSelectedChord(const std::array<CDurationChunk*, CVerticalEventChunk::kVoiceSlots>& voices,
                          Function function)
{
    const std::array<CDurationChunk*, CVerticalEventChunk::kVoiceSlots> copy = voices;
    for (CDurationChunk* pVoice : copy) {
        // The tag test is what justifies the static_cast: a voice tagged TAG_CHORD is taken to be
        // a CStemChunk.
        if (pVoice != nullptr && pVoice->GetTag() == TAG_CHORD && pVoice->IsPendingSelected())
            function(static_cast<CStemChunk*>(pVoice));
    }
}

// Each note of the chords.
template <class Function>
void VerticalEventQueriesForEachNote(const CVerticalEventChunk* pEvent, Function function)
{
    for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
        // The cast passes over empty slots and voices that are not a CStemChunk, so the velocity
        // and width methods built on this see only the notes of such chords.
        if (const auto* pChord = dynamic_cast<const CStemChunk*>(pEvent->GetVoiceChunk(slot))) {
            for (CNoteChunk* pNote : pChord->GetNotes())
                function(pNote);
        }
    }
}

} // namespace

// ------------------------------------------------------------------ queries

int CVerticalEventChunk::CountVoices(bool bChordsOnly) const
{
    int count = 0;
    ForEachVoice(m_voices, [&count, bChordsOnly](const CDurationChunk* pVoice) {
        // Only TAG_CHORD counts as a chord here. Tab chords carry TAG_TAB_CHORD and are left out
        // when bChordsOnly is set.
        if (!bChordsOnly || pVoice->GetTag() == TAG_CHORD)
            ++count;
    });
    return count;
}

// An empty slot answers 0 ticks, so a caller that must tell it from a voice without length has to
// ask for the chunk itself.
int CVerticalEventChunk::GetVoiceTicks(int nSlot, bool bNominal) const
{
    const CDurationChunk* pVoice = GetVoiceChunk(nSlot);
    return pVoice != nullptr ? pVoice->GetTicks(bNominal) : 0;
}

int CVerticalEventChunk::GetLongestDuration(bool bNominal) const
{
    int longest = 0;
    ForEachVoice(m_voices, [&](const CDurationChunk* pVoice) { longest = std::max(longest, pVoice->GetTicks(bNominal)); });
    return longest;
}

// Voices of zero ticks are ignored, and 0 doubles as the mark for nothing found yet. Lengths of
// 480, 0 and 240 give 240; the result is 0 only when no voice has a positive length.
int CVerticalEventChunk::GetShortestDuration(bool bNominal) const
{
    int shortest = 0;
    ForEachVoice(m_voices, [&](const CDurationChunk* pVoice) {
        const int ticks = pVoice->GetTicks(bNominal);
        if (ticks > 0 && (shortest == 0 || ticks < shortest))
            shortest = ticks;
    });
    return shortest;
}

// Notes are walked through the voice's own GetNextNote, so this count is not limited to CStemChunk
// voices as the averages below are.
int CVerticalEventChunk::CountNotes() const
{
    int count = 0;
    ForEachVoice(m_voices, [&count](const CDurationChunk* pVoice) {
        for (const CChunk* pNote = pVoice->GetNextNote(nullptr); pNote != nullptr; pNote = pVoice->GetNextNote(pNote))
            ++count;
    });
    return count;
}

int CVerticalEventChunk::GetMaxAccidentalWidth() const
{
    int width = 0;
    ForEachVoice(m_voices, [&width](const CDurationChunk* pVoice) { width = std::max(width, pVoice->GetAccidentalWidth()); });
    return width;
}

int CVerticalEventChunk::GetMaxRightExtent() const
{
    int extent = 0;
    ForEachVoice(m_voices, [&extent](const CDurationChunk* pVoice) { extent = std::max(extent, pVoice->GetRightExtent()); });
    return extent;
}

// Extents grow upwards, so the highest is the maximum. The start value of 0 is also the floor: an
// event without voices, or with only negative tops, answers 0.
int CVerticalEventChunk::GetHighestTopExtent() const
{
    int top = 0;
    ForEachVoice(m_voices, [&top](const CDurationChunk* pVoice) { top = std::max(top, pVoice->GetTopExtent(false)); });
    return top;
}

// An event without voices answers 0x7FFFFFFF, which callers must not use in arithmetic as if it
// were a position.
int CVerticalEventChunk::GetLowestBottomExtent() const
{
    int bottom = 0x7FFFFFFF;
    ForEachVoice(m_voices, [&bottom](const CDurationChunk* pVoice) {
        bottom = std::min(bottom, pVoice->GetBottomExtent(false));
    });
    return bottom;
}

int CVerticalEventChunk::GetRecogLeft() const
{
    int left = 0x7FFFFFFF;
    ForEachVoice(m_voices, [&left](const CDurationChunk* pVoice) { left = std::min(left, pVoice->GetRecogLeft()); });
    return left;
}

// Recognition coordinates run downwards, unlike the extents above: the top is the minimum and the
// bottom the maximum. With no voices, left and top stay at 0x7FFFFFFF while right and bottom stay
// at 0.
int CVerticalEventChunk::GetRecogTop() const
{
    int top = 0x7FFFFFFF;
    ForEachVoice(m_voices, [&top](const CDurationChunk* pVoice) { top = std::min(top, pVoice->GetRecogTop()); });
    return top;
}

int CVerticalEventChunk::GetRecogRight() const
{
    int right = 0;
    ForEachVoice(m_voices, [&right](const CDurationChunk* pVoice) { right = std::max(right, pVoice->GetRecogRight()); });
    return right;
}

int CVerticalEventChunk::GetRecogBottom() const
{
    int bottom = 0;
    ForEachVoice(m_voices, [&bottom](const CDurationChunk* pVoice) {
        bottom = std::max(bottom, pVoice->GetRecogBottom());
    });
    return bottom;
}

// The voices' rectangles are merged one by one into a default record, which is also what an event
// without voices returns.
CSubRecord CVerticalEventChunk::GetRecogRect() const
{
    CSubRecord rect;
    ForEachVoice(m_voices, [&rect](const CDurationChunk* pVoice) {
        CSubRecord own;
        pVoice->GetRecogRect(&own);
        rect.Merge(own);
    });
    return rect;
}

// Adds to the caller's totals without clearing them, so several events can be summed in a row, but
// the caller must set both to zero first. Notes without a recognized rectangle change neither the
// sum nor the count.
void CVerticalEventChunk::SumNoteWidths(int* pSum, int* pCount) const
{
    VerticalEventQueriesForEachNote(this, [pSum, pCount](const CNoteChunk* pNote) {
        if (pNote->GetRecogRect().IsPresent()) {
            *pSum += pNote->GetRecogRect().right - pNote->GetRecogRect().left;
            ++*pCount;
        }
    });
}

// Integer division drops the fraction, so velocities 80 and 81 average to 80. Without notes the
// result is 0, which also avoids dividing by zero.
int CVerticalEventChunk::GetAverageVelocity() const
{
    long long sum = 0;
    int count = 0;
    VerticalEventQueriesForEachNote(this, [&](const CNoteChunk* pNote) {
        sum += pNote->GetVelocity();
        ++count;
    });
    return count != 0 ? int(sum / count) : 0;
}

// Works as GetAverageVelocity does, but on the effective velocity each note reports, so the two
// can differ for the same notes.
int CVerticalEventChunk::GetAverageEffectiveVelocity() const
{
    long long sum = 0;
    int count = 0;
    VerticalEventQueriesForEachNote(this, [&](const CNoteChunk* pNote) {
        sum += pNote->GetEffectiveVelocity();
        ++count;
    });
    return count != 0 ? int(sum / count) : 0;
}

bool CVerticalEventChunk::IsOnTablatureStaff() const
{
    return m_pMeasure != nullptr && m_pMeasure->IsOnTablatureStaff();
}

bool CVerticalEventChunk::HasTabChord() const
{
    return std::any_of(m_voices.begin(), m_voices.end(),
                       [](const CDurationChunk* p) { return p != nullptr && p->GetTag() == TAG_TAB_CHORD; });
}

// kNoFret is both the start of the minimum and the answer when there is no tab stem, so it has to
// compare above every real fret.
int CVerticalEventChunk::GetLowestFret() const
{
    int lowest = CTabulatureStemChunk::kNoFret;
    for (const CDurationChunk* pVoice : m_voices) {
        if (const auto* pStem = dynamic_cast<const CTabulatureStemChunk*>(pVoice))
            lowest = std::min(lowest, pStem->GetLowestFret());
    }
    return lowest;
}

// The contexts are refreshed after the assigner has run, so that they are rebuilt from the new
// strings and not the old ones.
void CVerticalEventChunk::RefreshTabFingering(CTransaction* pTransaction)
{
    TabStringAssigner().Run(pTransaction, this, -1);
    RefreshContexts();
}

// Merging needs room for the voices of both events, so 3 and 2 voices are refused with four slots.
// It is also refused when a chord here shares its beam with a chord of the other, since both would
// then stand at one position under that beam.
bool CVerticalEventChunk::CanMergeWith(const CVerticalEventChunk* pOther) const
{
    if (pOther == nullptr || CountVoiceChunks() + pOther->CountVoiceChunks() > kVoiceSlots)
        return false;
    for (const CDurationChunk* pVoice : m_voices) {
        const auto* pChord = dynamic_cast<const CStemChunk*>(pVoice);
        // Chords without a beam must be skipped here. Otherwise two null beams would compare equal
        // below and block the merge of plain unbeamed chords.
        if (pChord == nullptr || pChord->GetBeam() == nullptr)
            continue;
        for (const CDurationChunk* pOtherVoice : pOther->m_voices) {
            const auto* pOtherChord = dynamic_cast<const CStemChunk*>(pOtherVoice);
            if (pOtherChord != nullptr && pOtherChord->GetBeam() == pChord->GetBeam())
                return false;
        }
    }
    return true;
}

// Each chord proposes its own nearest note and the closest proposal wins. With no candidate the
// result is null and the distance is 0x7FFFFFFF.
CNoteChunk* CVerticalEventChunk::FindNoteForMark(const RecognizedMark& mark, int nSide, int* pDistance) const
{
    CNoteChunk* pBest = nullptr;
    int best = 0x7FFFFFFF;
    for (const CDurationChunk* pVoice : m_voices) {
        const auto* pChord = dynamic_cast<const CStemChunk*>(pVoice);
        int distance = 0x7FFFFFFF;
        CNoteChunk* pNote = pChord != nullptr ? pChord->FindNoteForMark(mark, nSide, &distance) : nullptr;
        // The strict comparison keeps the earlier slot when two voices are equally close.
        if (pNote != nullptr && distance < best) {
            best = distance;
            pBest = pNote;
        }
    }
    if (pDistance != nullptr)
        *pDistance = best;
    return pBest;
}

// ---------------------------------------------------- collecting and marking

void CVerticalEventChunk::SelectVoices(const int* pSlots, int nCount, bool bDeselectOthers)
{
    // The event's own flag is rebuilt from nothing: it ends up set only if at least one listed
    // slot holds a voice.
    m_bSelected = 0;
    for (int slot = 0; slot < kVoiceSlots; ++slot) {
        CDurationChunk* pVoice = m_voices[size_t(slot)];
        if (pVoice == nullptr)
            continue;
        // Clamping the count to 0 turns a negative nCount into an empty range, so no slot matches
        // and pSlots is not read.
        if (std::find(pSlots, pSlots + std::max(0, nCount), slot) != pSlots + std::max(0, nCount)) {
            pVoice->SetSelected(true);
            m_bSelected = 1;
        } else if (bDeselectOthers) {
            pVoice->SetSelected(false);
        }
    }
}

void CVerticalEventChunk::CollectVoices(CScoreSelection* pSelection) const
{
    ForEachVoice(m_voices, [pSelection](CDurationChunk* pVoice) { pSelection->AddObject(pVoice); });
}

void CVerticalEventChunk::CollectPendingVoices(CScoreSelection* pSelection) const
{
    ForEachVoice(m_voices, [pSelection](CDurationChunk* pVoice) {
        if (pVoice->IsPendingSelected())
            pSelection->AddObject(pVoice);
    });
}

void CVerticalEventChunk::DrawLedgerLines(CDrawContext* pContext, int nStaffOffset) const
{
    ForEachVoice(m_voices, [=](CDurationChunk* pVoice) { pVoice->DrawLedgerLines(pContext, nStaffOffset); });
}

// Chords and tab chords are handled through separate casts, and a voice of any other kind is
// skipped.
void CVerticalEventChunk::CacheSoundingPitches()
{
    ForEachVoice(m_voices, [](CDurationChunk* pVoice) {
        if (auto* pChord = dynamic_cast<CStemChunk*>(pVoice))
            pChord->CacheSoundingPitches();
        else if (auto* pTabChord = dynamic_cast<CTabulatureStemChunk*>(pVoice))
            pTabChord->CacheSoundingPitches();
    });
}

void CVerticalEventChunk::ResetTiming()
{
    m_nTimeShift = 0;
}

void CVerticalEventChunk::AssignLayersByPosition()
{
    // The array first holds the left edges and then, slot by slot, the ranks that replace them.
    // Empty slots hold 0x7FFFFFFF, which keeps them out of the ranking.
    std::array<int, kVoiceSlots> values{};
    for (int slot = 0; slot < kVoiceSlots; ++slot)
        values[size_t(slot)] = m_voices[size_t(slot)] != nullptr ? m_voices[size_t(slot)]->GetRecogLeft() : 0x7FFFFFFF;
    // Ranks 1..4 go to the slots from the leftmost on.
    for (int rank = 1; rank <= kVoiceSlots; ++rank) {
        int chosen = -1;
        for (int slot = 0; slot < kVoiceSlots; ++slot) {
            const int value = values[size_t(slot)];
            // Ranks already given are below the current one, so the first test leaves those slots
            // out. Lefts of 300, 120, none and 200 become ranks 3, 1, none and 2. Equal edges are
            // ranked in slot order.
            if (value > rank && value != 0x7FFFFFFF && (chosen < 0 || value < values[size_t(chosen)]))
                chosen = slot;
        }
        if (chosen >= 0)
            values[size_t(chosen)] = rank;
    }
    for (int slot = 0; slot < kVoiceSlots; ++slot) {
        // The layer is the rank plus 9, so ranks 1 to 4 are stored as 10 to 13.
        if (CDurationChunk* pVoice = m_voices[size_t(slot)])
            pVoice->SetParam(CDurationChunk::PARAM_LAYER, (values[size_t(slot)] & 0xFF) + 9);
    }
}

// -------------------------------------------------------------- bulk edits

int CVerticalEventChunk::DeleteSelectedUndoable(CTransaction* pTransaction)
{
    // Deleting a voice can change m_voices, so the loop runs over a copy taken beforehand.
    const std::array<CDurationChunk*, kVoiceSlots> voices = m_voices;
    for (CDurationChunk* pVoice : voices) {
        if (pVoice != nullptr && pVoice->IsPendingSelected())
            pVoice->DeleteUndoable(pTransaction);
    }
    // This has to be asked after the deletions. A negative result means no voice is left; the
    // event is then deleted as well, and the return value tells the caller so.
    const int lowest = FindLowestFilledSlot();
    if (lowest < 0)
        DeleteUndoable(pTransaction);
    return lowest;
}

void CVerticalEventChunk::ToggleSelectedHooksUndoable(CTransaction* pTransaction)
{
    const std::array<CDurationChunk*, kVoiceSlots> voices = m_voices;
    for (CDurationChunk* pVoice : voices) {
        if (pVoice != nullptr && pVoice->GetTag() == TAG_CHORD && pVoice->IsPendingSelected())
            pVoice->ToggleHookUndoable(pTransaction);
    }
}

void CVerticalEventChunk::SetVelocityUndoable(CTransaction* pTransaction, int nVelocity)
{
    VerticalEventQueriesForEachNote(this, [pTransaction, nVelocity](CNoteChunk* pNote) { pNote->SetVelocityUndoable(pTransaction, nVelocity); });
}

void CVerticalEventChunk::SetScaledVelocityUndoable(CTransaction* pTransaction, int nVelocity)
{
    VerticalEventQueriesForEachNote(this, [pTransaction, nVelocity](CNoteChunk* pNote) {
        pNote->SetScaledVelocityUndoable(pTransaction, nVelocity);
    });
}

// Resets each selected chord to a freshly initialized articulation set and also deletes its slurs.
// Voices that are not selected chords are untouched.
void CVerticalEventChunk::ClearSelectedArticulationsUndoable(CTransaction* pTransaction)
{
    ForEachSelectedChord(m_voices, [pTransaction](CStemChunk* pChord) {
        ArticulationSet fresh;
        fresh.Init();
        pChord->SetArticulationsUndoable(pTransaction, fresh);
        // Each deletion takes the slur out of the chord's list.
        for (size_t count = pChord->GetSlurs().size(); count > 0 && !pChord->GetSlurs().empty(); --count)
            pChord->GetSlurs().front()->DeleteUndoable(pTransaction, 0);
    });
}

void CVerticalEventChunk::SetSelectedArticulationUndoable(CTransaction* pTransaction, int nKind, bool bAbove)
{
    ForEachSelectedChord(m_voices, [=](CStemChunk* pChord) {
        pChord->ChangeArticulationUndoable(pTransaction, nKind, bAbove);
    });
}

// Runs on every CStemChunk voice whether selected or not, and passes the model on so that each
// chord picks its matching notes. SetSelectedHeadKindUndoable goes by the selection and passes no
// model.
void CVerticalEventChunk::SetHeadKindLikeUndoable(CTransaction* pTransaction, const CNoteChunk* pModel, int nKind)
{
    const std::array<CDurationChunk*, kVoiceSlots> voices = m_voices;
    for (CDurationChunk* pVoice : voices) {
        if (auto* pChord = dynamic_cast<CStemChunk*>(pVoice))
            pChord->SetMatchingNotesParamUndoable(pTransaction, pModel, nKind);
    }
}

void CVerticalEventChunk::SetSelectedHeadKindUndoable(CTransaction* pTransaction, int nKind)
{
    ForEachSelectedChord(m_voices, [=](CStemChunk* pChord) {
        pChord->SetMatchingNotesParamUndoable(pTransaction, nullptr, nKind);
    });
}

// Covers all CStemChunk voices regardless of the selection, over a copy in case a repair alters
// the slots.
void CVerticalEventChunk::RepairTiesUndoable(CTransaction* pTransaction)
{
    const std::array<CDurationChunk*, kVoiceSlots> voices = m_voices;
    for (CDurationChunk* pVoice : voices) {
        if (auto* pChord = dynamic_cast<CStemChunk*>(pVoice))
            pChord->RepairTiesUndoable(pTransaction);
    }
}

// Looks in the event's own measure first and crosses into later ones only if bWithinMeasure is
// false. With bAnyKind false the result is a vertical event.
CMeasureChunk* CVerticalEventChunk::GetNext(bool bWithinMeasure, bool bAnyKind) const
{
    if (m_pMeasure == nullptr)
        return nullptr;
    if (CMeasureChunk* pNext = NextInMeasure(m_pMeasure, this, bAnyKind))
        return pNext;
    if (bWithinMeasure)
        return nullptr;
    // Measures with no match are passed over, so an empty measure does not end the search.
    for (const CMeasure* pMeasure = m_pMeasure->GetNextMeasureOfStaff(); pMeasure != nullptr;
         pMeasure = pMeasure->GetNextMeasureOfStaff()) {
        if (CMeasureChunk* pNext = NextInMeasure(pMeasure, nullptr, bAnyKind))
            return pNext;
    }
    return nullptr;
}

// The mirror of GetNext. The lyric layout uses it to look for the syllable an extender starts
// from, possibly several measures back.
CMeasureChunk* CVerticalEventChunk::GetPrevious(bool bWithinMeasure, bool bAnyKind) const
{
    if (m_pMeasure == nullptr)
        return nullptr;
    if (CMeasureChunk* pPrev = PrevInMeasure(m_pMeasure, this, bAnyKind))
        return pPrev;
    if (bWithinMeasure)
        return nullptr;
    for (const CMeasure* pMeasure = m_pMeasure->GetPrevMeasureOfStaff(); pMeasure != nullptr;
         pMeasure = pMeasure->GetPrevMeasureOfStaff()) {
        if (CMeasureChunk* pPrev = PrevInMeasure(pMeasure, nullptr, bAnyKind))
            return pPrev;
    }
    return nullptr;
}

// Starts from the measure of pChunk and does not use this event's own voices. A null chunk, or one
// outside a measure, gives null.
CDurationChunk* CVerticalEventChunk::FindNextInVoiceAlongStaff(const CDurationChunk* pChunk, int nSlot)
{
    const CMeasure* pMeasure = pChunk != nullptr ? pChunk->GetMeasure() : nullptr;
    if (pMeasure == nullptr)
        return nullptr;
    if (CDurationChunk* pNext = pMeasure->FindNextInVoice(pChunk, nSlot))
        return pNext;
    // In later measures the search begins at the front, and the slot stays the same, so the result
    // belongs to the same voice slot however far away it is.
    for (pMeasure = pMeasure->GetNextMeasureOfStaff(); pMeasure != nullptr; pMeasure = pMeasure->GetNextMeasureOfStaff()) {
        if (CDurationChunk* pNext = pMeasure->FindNextInVoice(nullptr, nSlot))
            return pNext;
    }
    return nullptr;
}

CDurationChunk* CVerticalEventChunk::FindPrevInVoiceAlongStaff(const CDurationChunk* pChunk, int nSlot)
{
    const CMeasure* pMeasure = pChunk != nullptr ? pChunk->GetMeasure() : nullptr;
    if (pMeasure == nullptr)
        return nullptr;
    if (CDurationChunk* pPrev = pMeasure->FindPrevInVoice(pChunk, nSlot))
        return pPrev;
    // Passing null makes each earlier measure search back from its end, which yields the nearest
    // chunk of the slot first.
    for (pMeasure = pMeasure->GetPrevMeasureOfStaff(); pMeasure != nullptr; pMeasure = pMeasure->GetPrevMeasureOfStaff()) {
        if (CDurationChunk* pPrev = pMeasure->FindPrevInVoice(nullptr, nSlot))
            return pPrev;
    }
    return nullptr;
}

// Applies to any selected voice, not just chords; how a given kind responds is left to its own
// TransposeUndoable. The copy keeps the loop steady if a voice changes its slot on the way.
void CVerticalEventChunk::TransposeSelectedUndoable(CTransaction* pTransaction, int nSteps, int nStaffShift)
{
    const std::array<CDurationChunk*, kVoiceSlots> voices = m_voices;
    for (CDurationChunk* pVoice : voices) {
        if (pVoice != nullptr && pVoice->IsPendingSelected())
            pVoice->TransposeUndoable(pTransaction, nSteps, nStaffShift);
    }
}

} // namespace qv
