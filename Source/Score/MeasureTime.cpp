// CMeasure: the musical time of the vertical events.
#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/System.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <array>
#include <climits>

namespace qv {

namespace {

constexpr int kSlots = CVerticalEventChunk::kVoiceSlots;

// A rest of a half note or longer: it need not wait for the other voices.
bool IsLongRest(const CDurationChunk* pChunk)
{
    return pChunk->GetTag() == TAG_REST && pChunk->GetDurationCode() <= 3;
}

int AddTicks(long long a, long long b)
{
    return int(std::clamp<long long>(a + b, INT_MIN, INT_MAX));
}

} // namespace

int CMeasure::RebuildVerticalEvents(int)
{
    std::vector<CVerticalEventChunk*> events;
    for (CMeasureChunk* pChunk : m_chunks) {
        if (pChunk->GetTag() == TAG_VERTICAL_EVENT) {
            auto* pEvent = static_cast<CVerticalEventChunk*>(pChunk);
            pEvent->SetTimeShift(0);
            events.push_back(pEvent);
        }
    }
    const int cap = GetTimeSignature() != nullptr ? GetMeasureLength() : INT_MAX;
    std::array<int, kSlots> free{};
    const CVerticalEventChunk* pAnchor = nullptr;
    for (CVerticalEventChunk* pEvent : events) {
        if (pEvent->GetGraceKind() != 0)
            continue;
        int start = 0;
        int lastFilled = -1;
        bool bOnlyLongRests = true;
        for (int slot = 0; slot < kSlots; ++slot) {
            if (const CDurationChunk* pVoice = pEvent->GetVoiceChunk(slot)) {
                start = std::max(start, free[size_t(slot)]);
                lastFilled = slot;
                bOnlyLongRests = bOnlyLongRests && IsLongRest(pVoice);
            }
        }
        // An event right of the anchor starts no earlier than the anchor's
        // shortest voice ends.
        if (pAnchor != nullptr && pAnchor->GetEventTime() >= start) {
            int earliestEnd = INT_MAX;
            for (int slot = 0; slot < kSlots; ++slot) {
                if (const CDurationChunk* pVoice = pAnchor->GetVoiceChunk(slot))
                    earliestEnd = std::min(earliestEnd, AddTicks(pVoice->GetTicks(false), pAnchor->GetEventTime()));
            }
            start = std::max(start, earliestEnd);
        }
        pEvent->SetEventTime(lastFilled >= 0 && bOnlyLongRests ? free[size_t(lastFilled)] : start);
        bool bAnchors = false;
        for (int slot = 0; slot < kSlots; ++slot) {
            const CDurationChunk* pVoice = pEvent->GetVoiceChunk(slot);
            if (pVoice == nullptr)
                continue;
            const int ticks = pVoice->GetTicks(false);
            if (IsLongRest(pVoice))
                free[size_t(slot)] = AddTicks(free[size_t(slot)], std::min(ticks, cap));
            else
                free[size_t(slot)] = AddTicks(start, ticks);
            bAnchors = bAnchors || !IsLongRest(pVoice);
        }
        if (bAnchors)
            pAnchor = pEvent;
    }
    m_nContentLength = *std::max_element(free.begin(), free.end());
    if (m_pSystem != nullptr)
        m_pSystem->UpdateContentDuration();
    // The grace pass, the rhythm check and the MIDI measure's
    // resynchronisation follow the measure's timing rules for grace notes.
    return m_bRhythmError ? 1 : 0;
}

} // namespace qv
