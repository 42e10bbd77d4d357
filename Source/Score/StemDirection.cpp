#include "Score/StemDirection.h"

#include "Score/Beam.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Stem.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <bit>
#include <climits>

namespace qv {

namespace {

// The middle line of the own staff as a staff position.
constexpr long long kMiddleLine = 0x8004;
// How far a neighbouring staff's positions lie from the own staff's, in
// steps: a staff's height and as much room between the two.
constexpr long long kNeighbourStaffSteps = 16;

// A note's place as a position of the chord's own staff: a note written on
// the staff above or below counts that staff's distance higher or lower
// (the staff bits of its word would put it a whole word range away, and
// one such note turned every stem of its beam).
long long WordOf(const CNoteChunk* pNote)
{
    const DWORD word = pNote->GetPitchWord();
    const long long position = (long long)PitchWordPosition(word);
    switch (PitchWordStaff(word)) {
    case PITCH_WORD_STAFF_ABOVE:
        return position + kNeighbourStaffSteps;
    case PITCH_WORD_STAFF_BELOW:
        return position - kNeighbourStaffSteps;
    default:
        return position;
    }
}

// The voices of the measure that show something: a voice of hidden rests
// alone (a file's forward, an invisible rest) leaves the other voice's
// stems to their own rule.
int CountShownVoices(const CMeasure* pMeasure)
{
    unsigned shown = 0;
    for (const CMeasureChunk* pChunk : pMeasure->GetChunks()) {
        if (pChunk == nullptr || pChunk->GetTag() != TAG_VERTICAL_EVENT)
            continue;
        const auto* pEvent = static_cast<const CVerticalEventChunk*>(pChunk);
        for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
            const CDurationChunk* pVoice = pEvent->GetVoiceChunk(slot);
            if (pVoice != nullptr && !pVoice->IsHidden())
                shown |= 1u << slot;
        }
    }
    return std::popcount(shown);
}

} // namespace

bool IsNaturalStemDown(const CStemChunk* pChord)
{
    if (pChord == nullptr || !HasStem(pChord->GetDurationCode()))
        return true;
    const auto* pBeam = dynamic_cast<const CBeamChunkData*>(pChord->GetBeam());
    // A beam between two staves: each stem points across to it.
    if (bool bDown = false; pBeam != nullptr && pBeam->GetStemWayBetweenStaves(pChord, &bDown))
        return bDown;
    const CDurationChunk* pLead = pBeam != nullptr && !pBeam->GetStems().empty() ? pBeam->GetStems().front() : pChord;
    if (const CMeasure* pMeasure = pLead->GetMeasure(); pMeasure != nullptr && CountShownVoices(pMeasure) > 1)
        return pLead->GetVoice() % 2 == 1;
    if (pChord->GetGraceKind() != GRACE_NONE)
        return false;
    // A beam's stems point as its note farthest from the middle line asks;
    // with the highest and the lowest as far, as most of its notes ask
    // (down when they are even). A beam with heads written on a
    // neighbouring staff goes by the average of all its heads instead: the
    // far staff's head would decide every time.
    if (pBeam != nullptr && pBeam->GetStemCount() > 1) {
        long long high = LLONG_MIN;
        long long low = LLONG_MAX;
        long long balance = 0;
        long long sum = 0;
        long long count = 0;
        bool bAcross = false;
        for (const CDurationChunk* pStem : pBeam->GetStems()) {
            const auto* pBeamChord = dynamic_cast<const CStemChunk*>(pStem);
            if (pBeamChord == nullptr)
                continue;
            for (const CNoteChunk* pNote : pBeamChord->GetNotes()) {
                const long long word = WordOf(pNote);
                high = std::max(high, word);
                low = std::min(low, word);
                balance += word > kMiddleLine ? 1 : word < kMiddleLine ? -1 : 0;
                sum += word;
                ++count;
                bAcross = bAcross || PitchWordStaff(pNote->GetPitchWord()) != PITCH_WORD_OWN_STAFF;
            }
        }
        if (count > 0 && bAcross)
            return sum >= kMiddleLine * count;
        if (count > 0) {
            const long long above = high - kMiddleLine;
            const long long below = kMiddleLine - low;
            return above != below ? above > below : balance >= 0;
        }
    }
    const auto& notes = pChord->GetNotes();
    if (notes.empty())
        return pChord->IsStemDown();
    long long low = WordOf(notes.front());
    long long high = low;
    for (const CNoteChunk* pNote : notes) {
        low = std::min(low, WordOf(pNote));
        high = std::max(high, WordOf(pNote));
    }
    return low + high >= 2 * kMiddleLine;
}

int StemHeightToMiddleLine(const CStemChunk* pChord, bool bDown)
{
    if (pChord == nullptr || pChord->GetNotes().empty())
        return 0;
    const DWORD outer = DWORD(bDown ? pChord->GetBottomPitch() : pChord->GetTopPitch());
    if (PitchWordStaff(outer) != PITCH_WORD_OWN_STAFF)
        return 0;
    const long long word = (long long)PitchWordPosition(outer);
    const long long steps = bDown ? word - kMiddleLine : kMiddleLine - word;
    return steps > 0 ? int(steps) * 256 : 0;
}

} // namespace qv
