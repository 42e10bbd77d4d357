// CMeasure: the musical time of the vertical events.
#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

namespace qv {

namespace {

constexpr int kSlots = CVerticalEventChunk::kVoiceSlots;

// A rest of a half note or longer: it need not wait for the other voices.
bool IsLongRest(const CDurationChunk* pChunk)
{
    return pChunk->GetTag() == TAG_REST && pChunk->GetDurationCode() <= 3;
}

// How far a voice may end off the expected length.
constexpr long long kRhythmTolerance = 50;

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
    // The grace pass and the MIDI measure's resynchronisation follow the
    // measure's timing rules for grace notes.
    bool bColumnMark = false;
    m_bRhythmError = CheckRhythm(&bColumnMark);
    if (bColumnMark && m_pSystem != nullptr)
        return m_pSystem->MarkRhythmErrors();
    return m_bRhythmError ? 1 : 0;
}

bool CMeasure::CheckRhythm(bool* pColumnMark) const
{
    *pColumnMark = false;
    if (m_pStaff == nullptr || IsOnSpecialStaff() || m_pSystem == nullptr || m_bRepeatLast
        || m_pSystem->GetMultiRest() != 0)
        return false;
    const bool bLocked = m_pSystem->IsLockedToTimeSignature() && m_pSystem->GetTimeSignature() != nullptr;
    int expected = -1;
    if (bLocked) {
        expected = GetMeasureLength();
    } else {
        // A measure above in the column that is already wrong marks this one too.
        if (m_pSystem->AnyRhythmErrorAbove(m_pStaff->GetIndex()))
            return true;
        expected = m_pSystem->GetContentDuration();
    }
    std::array<long long, kSlots> end;
    end.fill(-1);
    bool bWholeRestSeen = false;
    int mainCount = 0;
    for (const CMeasureChunk* pChunk : m_chunks) {
        if (pChunk->GetTag() != TAG_VERTICAL_EVENT)
            continue;
        const auto* pEvent = static_cast<const CVerticalEventChunk*>(pChunk);
        if (pEvent->GetGraceKind() != 0)
            continue;
        ++mainCount;
        const long long start = (long long)pEvent->GetEventTime() - pEvent->GetTimeShift();
        for (int slot = 0; slot < kSlots; ++slot) {
            const CDurationChunk* pVoice = pEvent->GetVoiceChunk(slot);
            if (pVoice == nullptr)
                continue;
            long long& voiceEnd = end[size_t(slot)];
            const long long ticks = pVoice->GetTicks(false);
            const bool bRest = pVoice->GetTag() == TAG_REST;
            if (voiceEnd == -1 && bRest && pVoice->GetDurationCode() == 2) {
                voiceEnd = ticks;
                bWholeRestSeen = true;
            } else if (!bRest || pVoice->GetDurationCode() >= 4) {
                // A lone rest of voice 0 moves every started voice on with it.
                const bool bOthersAgree = std::all_of(end.begin() + 1, end.end(),
                                                      [&end](long long e) { return e == -1 || e == end[0]; });
                if (slot == 0 && bRest && pEvent->CountVoiceChunks() == 1 && bOthersAgree) {
                    const long long moved = start + ticks;
                    for (long long& e : end) {
                        if (e != -1 || &e == &end[0])
                            e = moved;
                    }
                    continue;
                }
                if (voiceEnd != -1 && voiceEnd != start)
                    return true;
                voiceEnd = ticks + start;
            } else {
                voiceEnd = ticks + (voiceEnd != -1 ? voiceEnd : 0);
            }
        }
    }
    // A whole-measure rest fits any measure.
    if (mainCount == 1 && bWholeRestSeen)
        return false;
    if (expected != -1) {
        for (long long voiceEnd : end) {
            if (voiceEnd != -1 && std::llabs(voiceEnd - expected) > kRhythmTolerance) {
                if (bLocked)
                    return true;
                *pColumnMark = true;
            }
        }
    }
    return false;
}

namespace {

struct TimeAnchor {
    int x;
    int time;
};

// The anchors around time t: the last event at or before it (strictly
// before with bStrictLeft) and the first at or after it; the measure's
// start and end stand in where there is none.
void FindTimeAnchors(const std::vector<CMeasureChunk*>& chunks, int nTime, int nLength, bool bStrictLeft,
                     TimeAnchor* pLeft, TimeAnchor* pRight)
{
    *pLeft = {0, 0};
    *pRight = {MEASURE_X_END, nLength};
    bool bRightFound = false;
    for (const CMeasureChunk* pChunk : chunks) {
        if (pChunk->GetTag() != TAG_VERTICAL_EVENT)
            continue;
        const int time = static_cast<const CVerticalEventChunk*>(pChunk)->GetEventTime();
        if (bStrictLeft ? time < nTime : time <= nTime)
            *pLeft = {pChunk->GetPosition(), time};
        if (!bRightFound && time >= nTime) {
            *pRight = {pChunk->GetPosition(), time};
            bRightFound = true;
        }
    }
}

} // namespace

int CMeasure::TimeToX(int nTime) const
{
    TimeAnchor left;
    TimeAnchor right;
    FindTimeAnchors(m_chunks, nTime, GetMeasureLength(), false, &left, &right);
    if (left.x == right.x)
        return left.x;
    if ((long long)right.time - left.time < 1)
        return int(((long long)left.x + right.x) / 2);
    const double fraction = (double(nTime) - left.time) / (double(right.time) - left.time);
    return int(left.x + fraction * (double(right.x) - left.x));
}

int CMeasure::TimeToXClamped(int nTime) const
{
    TimeAnchor left;
    TimeAnchor right;
    FindTimeAnchors(m_chunks, nTime, GetMeasureLength(), true, &left, &right);
    // An event standing exactly at the time is its place.
    if (right.time == left.time)
        return right.time == nTime ? std::max(right.x, 0) : 0;
    const long long x = left.x + ((long long)nTime - left.time) * ((long long)right.x - left.x)
                                     / ((long long)right.time - left.time);
    return int(std::clamp<long long>(x, 0, INT_MAX));
}

} // namespace qv
