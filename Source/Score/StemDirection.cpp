#include "Score/StemDirection.h"

#include "Score/Beam.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Stem.h"

#include <algorithm>

namespace qv {

namespace {

// The middle line of the own staff as a pitch word.
constexpr long long kMiddleLine = PITCH_WORD_OWN_STAFF | 0x8004;

long long WordOf(const CNoteChunk* pNote)
{
    return (long long)(pNote->GetPitchWord() & (PITCH_WORD_POSITION_MASK | PITCH_WORD_STAFF_MASK));
}

} // namespace

bool IsNaturalStemDown(const CStemChunk* pChord)
{
    if (pChord == nullptr || pChord->GetDurationCode() <= 2)
        return true;
    const auto* pBeam = dynamic_cast<const CBeamChunkData*>(pChord->GetBeam());
    // A beam between two staves: each stem points across to it.
    if (bool bDown = false; pBeam != nullptr && pBeam->GetStemWayBetweenStaves(pChord, &bDown))
        return bDown;
    const CDurationChunk* pLead = pBeam != nullptr && !pBeam->GetStems().empty() ? pBeam->GetStems().front() : pChord;
    if (const CMeasure* pMeasure = pLead->GetMeasure(); pMeasure != nullptr && pMeasure->CountUsedVoices() > 1)
        return pLead->GetVoice() % 2 == 1;
    if (pChord->GetGraceKind() != GRACE_NONE)
        return false;
    if (pBeam != nullptr && pBeam->GetStemCount() > 1) {
        long long sum = 0;
        long long count = 0;
        for (const CDurationChunk* pStem : pBeam->GetStems()) {
            const auto* pBeamChord = dynamic_cast<const CStemChunk*>(pStem);
            if (pBeamChord == nullptr)
                continue;
            for (const CNoteChunk* pNote : pBeamChord->GetNotes()) {
                sum += WordOf(pNote);
                ++count;
            }
        }
        if (count > 0)
            return sum >= kMiddleLine * count;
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
    const long long word =
        (long long)((bDown ? pChord->GetBottomPitch() : pChord->GetTopPitch()) & (PITCH_WORD_POSITION_MASK | PITCH_WORD_STAFF_MASK));
    if ((word & PITCH_WORD_STAFF_MASK) != PITCH_WORD_OWN_STAFF)
        return 0;
    const long long steps = bDown ? word - kMiddleLine : kMiddleLine - word;
    return steps > 0 ? int(steps) * 256 : 0;
}

} // namespace qv
