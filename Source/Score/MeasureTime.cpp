// CMeasure: the musical time of the vertical events.
#include "Ids/PropertyIds.h"
#include "Score/ApplicationProperty.h"
#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Note.h"
#include "Score/Operations/Transaction.h"
#include "Score/Rest.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/TabNote.h"
#include "Score/TabStem.h"
#include "Score/Tuplet.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numeric>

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

// The longest length the event's voices report (grace chunks their
// shortened grace length).
int LongestTicks(const CVerticalEventChunk* pEvent)
{
    int longest = 0;
    for (int slot = 0; slot < kSlots; ++slot) {
        if (const CDurationChunk* pVoice = pEvent->GetVoiceChunk(slot))
            longest = std::max(longest, pVoice->GetTicks(false));
    }
    return longest;
}

} // namespace

int CMeasure::RebuildVerticalEvents(int nNoGracePass)
{
    std::vector<CVerticalEventChunk*> events;
    // Most of a measure's chunks are its events: one allocation, not one
    // per doubling (a load rebuilds every measure).
    events.reserve(m_chunks.size());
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
    const int nPreviousLength = m_nContentLength;
    m_nContentLength = *std::max_element(free.begin(), free.end());
    if (m_pSystem != nullptr)
        m_pSystem->MeasureContentChanged(nPreviousLength, m_nContentLength);
    if (nNoGracePass == 0) {
        // An acciaccatura takes its time from the note before the main
        // event it ornaments; one before a main event at the start, and an
        // appoggiatura, push their main event later instead.
        for (CVerticalEventChunk* pEvent : events) {
            if (pEvent->GetGraceKind() != GRACE_NONE)
                pEvent->SetEventTime(-1);
        }
        for (size_t i = 0; i < events.size(); ++i) {
            CVerticalEventChunk* pGrace = events[i];
            if (pGrace->GetGraceKind() == GRACE_ACCIACCATURA) {
                const auto main = std::find_if(events.begin() + std::ptrdiff_t(i) + 1, events.end(),
                                               [](const CVerticalEventChunk* p) { return p->GetGraceKind() == 0; });
                if (main != events.end() && (*main)->GetTimeShift() == 0 && (*main)->GetEventTime() != 0)
                    pGrace->SetEventTime(AddTicks((*main)->GetEventTime(), -(long long)LongestTicks(pGrace)));
                if (pGrace->GetEventTime() == -1)
                    PlaceGraceEvent(pGrace);
            } else if (pGrace->GetGraceKind() == GRACE_APPOGGIATURA) {
                PlaceGraceEvent(pGrace);
            }
        }
    }
    // The MIDI measure's resynchronisation joins here once measures have
    // MIDI peers.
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
            // Nominal: the time grace notes took is counted back through
            // the event's time shift.
            const long long ticks = pVoice->GetTicks(true);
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
    // Rounded up: a symbol's time is worked out from its place rounding
    // down, and so comes back as this time, not a little before it.
    const long long nSpan = (long long)nTime - left.time;
    const long long nWidth = (long long)right.x - left.x;
    const long long nLength = (long long)right.time - left.time;
    long long x = left.x + nSpan * nWidth / nLength;
    if (nSpan * nWidth % nLength != 0 && (nSpan * nWidth > 0) == (nLength > 0))
        ++x;
    return int(std::clamp<long long>(x, 0, INT_MAX));
}

void CMeasure::PlaceGraceEvent(CVerticalEventChunk* pGrace)
{
    CVerticalEventChunk* pMain = FindNextMainEvent(pGrace);
    if (pMain == nullptr || pMain->GetTimeShift() != 0)
        return;
    std::vector<CVerticalEventChunk*> placed;
    if (const CDurationChunk* pFirst = pGrace->GetVoiceChunk(0)) {
        if (const CTupletChunkData* pTuplet = pFirst->GetTupletAt(0)) {
            for (const CDurationChunk* pMember : pTuplet->GetMembers()) {
                CVerticalEventChunk* pEvent = pMember->GetVerticalEvent();
                if (pEvent != nullptr && pEvent->GetMeasure() == this
                    && std::find(placed.begin(), placed.end(), pEvent) == placed.end())
                    placed.push_back(pEvent);
            }
        } else {
            placed.push_back(pGrace);
        }
    }
    const int step = LongestTicks(pGrace);
    long long time = pMain->GetEventTime();
    for (CVerticalEventChunk* pEvent : placed) {
        pEvent->SetEventTime(AddTicks(time, 0));
        time += step;
    }
    const long long shift = (long long)step * (long long)placed.size();
    pMain->SetTimeShift(AddTicks(pMain->GetTimeShift(), shift));
    pMain->SetEventTime(AddTicks(pMain->GetEventTime(), shift));
}

void CMeasure::AlignToMeasure(CTransaction* pTransaction, const CMeasure* pReference)
{
    if (pReference == nullptr)
        return;
    // Every place is worked out before the first event moves.
    std::vector<std::pair<CVerticalEventChunk*, int>> moves;
    for (CMeasureChunk* pChunk : m_chunks) {
        if (pChunk->GetTag() == TAG_VERTICAL_EVENT) {
            auto* pEvent = static_cast<CVerticalEventChunk*>(pChunk);
            moves.emplace_back(pEvent, pReference->TimeToX(pEvent->GetEventTime()));
        }
    }
    for (const auto& [pEvent, x] : moves)
        pEvent->SetPositionUndoable(pTransaction, x);
}

void CMeasure::DecodeDurationMask(int nMask, int* pCode, int* pDots)
{
    *pCode = 4;
    *pDots = 0;
    for (int bit = 10; bit >= 2; --bit) {
        if ((nMask & (1 << bit)) == 0)
            continue;
        *pCode = 11 - bit;
        for (int below = bit - 1; below >= 0 && (nMask & (1 << below)) != 0; --below)
            ++*pDots;
        return;
    }
}

namespace {

// The place and the time of a fraction of the measure; a fraction outside
// 0..1 (or not a number) is taken to the nearest end.
double ClampFraction(double fFraction)
{
    return fFraction >= 0.0 ? std::min(fFraction, 1.0) : 0.0;
}

// The bottom line of the own staff: where a new note stands until its
// pitch is set.
constexpr DWORD kInsertedNoteWord = 0x88000;

} // namespace

CVerticalEventChunk* CMeasure::FindOrInsertEventAt(CTransaction* pTransaction, double fFraction)
{
    const double fraction = ClampFraction(fFraction);
    const int time = int(std::ceil(double(GetMeasureLength()) * fraction));
    if (CVerticalEventChunk* pEvent = FindEventAtTime(time, true))
        return pEvent;
    CVerticalEventChunk* pEvent = pTransaction->InsertVerticalEvent(this, int(fraction * MEASURE_X_END));
    if (pEvent != nullptr)
        pEvent->SetEventTime(time);
    return pEvent;
}

CDurationChunk* CMeasure::FindOrInsertChordAt(CTransaction* pTransaction, double fFraction, int nDurationMask,
                                              int nSlot, bool bTablature)
{
    if (pTransaction == nullptr || nSlot < 0 || nSlot >= kSlots)
        return nullptr;
    int code = 4;
    int dots = 0;
    DecodeDurationMask(nDurationMask, &code, &dots);
    CVerticalEventChunk* pEvent = FindOrInsertEventAt(pTransaction, fFraction);
    if (pEvent == nullptr)
        return nullptr;
    const DWORD tag = bTablature ? TAG_TAB_CHORD : TAG_CHORD;
    CDurationChunk* pChord = pEvent->GetVoiceChunk(nSlot);
    if (pChord != nullptr)
        return pChord->GetTag() == tag && pChord->GetDurationCode() == code && pChord->GetDots() == dots ? pChord
                                                                                                         : nullptr;
    if (bTablature)
        pChord = pTransaction->InsertTabStem(pEvent, nSlot, code);
    else
        pChord = pTransaction->InsertStem(pEvent, nSlot, code);
    if (pChord != nullptr && dots > 0)
        pChord->SetDotsUndoable(pTransaction, dots, false);
    return pChord;
}

CNoteChunk* CMeasure::InsertNoteAt(CTransaction* pTransaction, int nPitch, double fFraction, int nDurationMask,
                                   int nSlot)
{
    auto* pStem = static_cast<CStemChunk*>(FindOrInsertChordAt(pTransaction, fFraction, nDurationMask, nSlot, false));
    CNoteChunk* pNote = pStem != nullptr ? pTransaction->InsertNote(pStem, kInsertedNoteWord) : nullptr;
    if (pNote != nullptr)
        pNote->SetSoundingPitch(nPitch, pTransaction);
    return pNote;
}

CTabulatureNoteChunk* CMeasure::InsertTabNoteAt(CTransaction* pTransaction, int nPitch, double fFraction,
                                                int nDurationMask, int nSlot)
{
    auto* pStem =
        static_cast<CTabulatureStemChunk*>(FindOrInsertChordAt(pTransaction, fFraction, nDurationMask, nSlot, true));
    CTabulatureNoteChunk* pNote = pStem != nullptr ? pTransaction->InsertTabNoteAtPosition(pStem, kInsertedNoteWord)
                                                   : nullptr;
    if (pNote == nullptr)
        return nullptr;
    const DWORD id = pNote->GetId();
    pNote->SetSoundingPitch(nPitch, pTransaction);
    // The fingering deletes the notes a full chord has no string for.
    return dynamic_cast<CTabulatureNoteChunk*>(pStem->FindChildById(id));
}

CRestChunk* CMeasure::InsertRestAt(CTransaction* pTransaction, double fFraction, int nDurationMask, int nSlot)
{
    if (pTransaction == nullptr || nSlot < 0 || nSlot >= kSlots)
        return nullptr;
    int code = 4;
    int dots = 0;
    DecodeDurationMask(nDurationMask, &code, &dots);
    CVerticalEventChunk* pEvent = FindOrInsertEventAt(pTransaction, fFraction);
    if (pEvent == nullptr || !pEvent->IsVoiceFree(nSlot))
        return nullptr;
    CRestChunk* pRest = pTransaction->InsertRest(pEvent, nSlot, code);
    if (pRest != nullptr && dots > 0)
        pRest->SetDotsUndoable(pTransaction, dots, false);
    return pRest;
}

CRestChunk* CMeasure::InsertWholeRest(CTransaction* pTransaction)
{
    return InsertRestAt(pTransaction, 0.5, 512, 0);
}

// ------------------------------------------------ joining offset voices

namespace {

// Of a recognised measure's voice: 0 the upper (a stem up, a rest above
// the middle line), 1 the lower (a stem down, a rest below it), -1 either
// (a stemless chord, a rest on the middle, nothing recorded).
int PrintedVoiceSide(const CDurationChunk* pVoice)
{
    if (const auto* pChord = dynamic_cast<const CStemChunk*>(pVoice)) {
        const int height = HasStem(pChord->GetDurationCode()) ? pChord->GetStoredStemHeight() : 0;
        return height > 0 ? 0 : height < 0 ? 1 : -1;
    }
    if (const auto* pRest = dynamic_cast<const CRestChunk*>(pVoice)) {
        const int position = int(pRest->GetBasePitch() & 0xFFFF);
        return position > 0x8005 ? 0 : position < 0x8003 ? 1 : -1;
    }
    return -1;
}

// Whether the event holds a rest on the staff's middle, where a voice alone
// prints its rests.
bool HoldsMiddleRest(const CVerticalEventChunk* pEvent)
{
    for (int slot = 0; slot < kSlots; ++slot) {
        const CDurationChunk* pVoice = pEvent->GetVoiceChunk(slot);
        if (pVoice != nullptr && pVoice->GetTag() == TAG_REST && PrintedVoiceSide(pVoice) < 0)
            return true;
    }
    return false;
}

// Whether a head of one event stands within a step of a head of the other
// on their own staff (or either holds no head there).
bool HeadsWithinAStep(const CVerticalEventChunk* pA, const CVerticalEventChunk* pB)
{
    const auto positions = [](const CVerticalEventChunk* pEvent) {
        std::vector<int> out;
        for (int slot = 0; slot < kSlots; ++slot)
            if (const auto* pChord = dynamic_cast<const CStemChunk*>(pEvent->GetVoiceChunk(slot)))
                for (const CNoteChunk* pNote : pChord->GetNotes())
                    if (PitchWordStaff(pNote->GetPitchWord()) == PITCH_WORD_OWN_STAFF)
                        out.push_back(int(pNote->GetPitchWord() & 0xFFFF));
        return out;
    };
    const std::vector<int> a = positions(pA);
    const std::vector<int> b = positions(pB);
    // A rest, or heads on another staff only, say nothing of it.
    if (a.empty() || b.empty())
        return true;
    for (const int p : a)
        for (const int q : b)
            if (std::abs(p - q) <= 1)
                return true;
    return false;
}

// The width of the narrowest head of the two events (0 where neither
// holds a recognised head).
int NarrowestHead(const CVerticalEventChunk* pA, const CVerticalEventChunk* pB)
{
    int narrowest = 0;
    for (const CVerticalEventChunk* pEvent : {pA, pB})
        for (int slot = 0; slot < kSlots; ++slot)
            if (const auto* pChord = dynamic_cast<const CStemChunk*>(pEvent->GetVoiceChunk(slot)))
                for (const CNoteChunk* pNote : pChord->GetNotes()) {
                    const CSubRecord& rect = pNote->GetRecogRect();
                    const int width = rect.right - rect.left;
                    if (rect.IsPresent() && width > 0 && (narrowest == 0 || width < narrowest))
                        narrowest = width;
                }
    return narrowest;
}

// Whether p's voices may join the anchor: both were recognised, p's left
// edge lies at most the tolerance right of the anchor's right edge, and
// together they fit one event. A rest on the middle that only touches the
// other event's ink comes before or after it: a second voice's rest sounding
// with a chord is moved up or down, clear of the chord's heads, and a rest
// of the same voice may be engraved hard against the head before it. Heads
// that only touch side by side, or stand over one another by less than half
// a head, join within a step of each other: two voices of one time point
// are set one over the other, or side by side for a second or a unison
// between them; heads further apart stand so only one after the other (a
// voice's note in the middle of the other voice's, in a dense bar or
// against a triplet, is set that close).
bool CanJoinEvents(const CVerticalEventChunk* pAnchor, const CVerticalEventChunk* pEvent, int nTolerance)
{
    if (!pAnchor->GetRecogRect().IsPresent() || !pEvent->GetRecogRect().IsPresent())
        return false;
    const long long gap = (long long)pEvent->GetRecogLeft() - pAnchor->GetRecogRight();
    if (gap >= 0 && (HoldsMiddleRest(pAnchor) || HoldsMiddleRest(pEvent)))
        return false;
    if (gap > nTolerance || !pAnchor->CanMergeWith(pEvent))
        return false;
    return gap < -std::max(nTolerance, NarrowestHead(pAnchor, pEvent) / 2) || HeadsWithinAStep(pAnchor, pEvent);
}

// Two voices on one staff are engraved with the upper voice's stems up
// and the lower one's down. Once an event of the measure holds both, every
// event's chords and rests take their voice's slot (the first for the
// upper voice, the second for the lower), so that each voice's time runs
// on in its own slot; before, a chord went to the first free slot of its
// event, and a lower voice's chord standing alone followed the upper
// voice's notes in time.
void SeparatePrintedVoices(const std::vector<CVerticalEventChunk*>& events, CTransaction* pTransaction)
{
    // How many chords of the event have their stems up and how many down.
    const auto sides = [](const CVerticalEventChunk* pEvent) {
        std::array<int, 2> count{0, 0};
        for (int slot = 0; slot < kSlots; ++slot) {
            const CDurationChunk* pVoice = pEvent->GetVoiceChunk(slot);
            if (pVoice != nullptr && pVoice->GetTag() != TAG_REST && PrintedVoiceSide(pVoice) >= 0)
                ++count[size_t(PrintedVoiceSide(pVoice))];
        }
        return count;
    };
    const auto holdsBoth = [&sides](const CVerticalEventChunk* pEvent) {
        const std::array<int, 2> count = sides(pEvent);
        return count[0] > 0 && count[1] > 0;
    };
    const auto sideTwice = [&sides](const CVerticalEventChunk* pEvent) {
        const std::array<int, 2> count = sides(pEvent);
        return count[0] > 1 || count[1] > 1;
    };
    const auto both = std::count_if(events.begin(), events.end(), holdsBoth);
    if (both == 0)
        return;
    // Where the two voices meet in more than one event, and no event holds
    // two chords stemmed alike (a third voice, or a head read twice), each
    // chord's printed voice is kept as its own: the later sorting of the
    // voices goes by the voices still sounding, and a lower voice's chord
    // standing alone just after the upper voice's, the lower voice's note
    // before it just ended, was sorted into the upper voice.
    const bool keepPrinted = both >= 2 && std::none_of(events.begin(), events.end(), sideTwice);
    for (CVerticalEventChunk* pEvent : events) {
        std::array<int, kSlots> order{};
        std::array<bool, kSlots> placed{};
        std::array<int, kSlots> side{};
        for (int slot = 0; slot < kSlots; ++slot) {
            order[size_t(slot)] = -1;
            const CDurationChunk* pVoice = pEvent->GetVoiceChunk(slot);
            side[size_t(slot)] = pVoice == nullptr ? -2 : PrintedVoiceSide(pVoice);
        }
        // The upper voice's chunk into the first slot and the lower one's
        // into the second; any others keep their order in the slots left.
        for (const int want : {0, 1})
            for (int slot = 0; slot < kSlots; ++slot)
                if (!placed[size_t(slot)] && side[size_t(slot)] == want && order[size_t(want)] < 0) {
                    order[size_t(want)] = slot;
                    placed[size_t(slot)] = true;
                }
        for (int slot = 0; slot < kSlots; ++slot) {
            if (placed[size_t(slot)] || side[size_t(slot)] == -2)
                continue;
            for (int target = 0; target < kSlots; ++target)
                if (order[size_t(target)] < 0) {
                    order[size_t(target)] = slot;
                    placed[size_t(slot)] = true;
                    break;
                }
        }
        for (int slot = 0; slot < kSlots; ++slot)
            if (!placed[size_t(slot)])
                for (int target = 0; target < kSlots; ++target)
                    if (order[size_t(target)] < 0) {
                        order[size_t(target)] = slot;
                        break;
                    }
        std::array<int, kSlots> identity{};
        std::iota(identity.begin(), identity.end(), 0);
        if (order != identity)
            pEvent->ReorderVoicesUndoable(pTransaction, order);
        for (int slot = 0; slot < kSlots; ++slot) {
            CDurationChunk* pVoice = pEvent->GetVoiceChunk(slot);
            if (pVoice == nullptr)
                continue;
            const bool printed =
                keepPrinted && slot < 2 && pVoice->GetTag() != TAG_REST && PrintedVoiceSide(pVoice) == slot;
            if ((printed || pVoice->GetPermanentVoice() != -1) && pVoice->GetPermanentVoice() != slot)
                pVoice->SetPermanentVoiceUndoable(pTransaction, slot);
        }
    }
}

} // namespace

void CMeasure::JoinOffsetVoices(CTransaction* pTransaction)
{
    for (CMeasureChunk* pChunk : std::vector<CMeasureChunk*>(m_chunks))
        pChunk->AfterMove();
    const int setting = ApplicationIntProperty(PROP_JOIN_OFFSET_VOICES, 1);
    if (setting >= 0) {
        int sum = 0;
        int count = 0;
        for (CVerticalEventChunk* pEvent : CollectEvents()) {
            if (pEvent->GetGraceKind() == GRACE_NONE)
                pEvent->SumNoteWidths(&sum, &count);
        }
        const double width = count > 0 ? double(sum) / count : double(m_nStaffSpace);
        // Eighths of the head width for the settings 0..4.
        static constexpr std::array<int, 5> kEighths{0, 1, 2, 4, 6};
        const double tolerance = setting < int(kEighths.size()) ? width * kEighths[size_t(setting)] / 8 : width;
        MergeCloseEvents(int(std::lround(tolerance)), pTransaction);
    }
    std::vector<CVerticalEventChunk*> events;
    for (CVerticalEventChunk* pEvent : CollectEvents())
        if (pEvent->GetGraceKind() == GRACE_NONE && pEvent->GetRecogRect().IsPresent())
            events.push_back(pEvent);
    SeparatePrintedVoices(events, pTransaction);
    CompactLyricLines();
    RebuildVerticalEvents(0);
}

void CMeasure::MergeCloseEvents(int nTolerance, CTransaction* pTransaction)
{
    if (pTransaction == nullptr || m_nLineCount > kDefaultLineCount)
        return;
    std::vector<CVerticalEventChunk*> events;
    for (CVerticalEventChunk* pEvent : CollectEvents()) {
        if (pEvent->GetGraceKind() == GRACE_NONE)
            events.push_back(pEvent);
    }
    const auto first = std::find_if(events.begin(), events.end(), [](const CVerticalEventChunk* pEvent) {
        for (int slot = 0; slot < kSlots; ++slot) {
            const CDurationChunk* pVoice = pEvent->GetVoiceChunk(slot);
            if (pVoice != nullptr && pVoice->GetTag() == TAG_TAB_CHORD)
                return false;
        }
        return true;
    });
    if (first == events.end())
        return;
    CVerticalEventChunk* pAnchor = *first;
    int joined = 0;
    for (auto it = first + 1; it != events.end(); ++it) {
        CVerticalEventChunk* pEvent = *it;
        if (!pEvent->HasVoices())
            continue;
        if (!CanJoinEvents(pAnchor, pEvent, nTolerance)) {
            pAnchor = pEvent;
            joined = 0;
            continue;
        }
        // What hangs on p now starts and ends at the anchor.
        pEvent->MoveSpannerStartsUndoable(pTransaction, pAnchor->GetPosition() - 1, false, false);
        pEvent->MoveSpannerEndsUndoable(pTransaction, pAnchor->GetPosition() + 1, false, false);
        for (int slot = 0; slot < kSlots; ++slot) {
            CDurationChunk* pVoice = pEvent->GetVoiceChunk(slot);
            if (pVoice == nullptr)
                continue;
            pVoice->ChangeVerticalEventUndoable(pTransaction, pAnchor);
            if (pVoice->GetVerticalEvent() == pAnchor)
                pVoice->SetPermanentVoiceUndoable(pTransaction, ++joined);
        }
        pAnchor->ReorderVoicesUndoable(pTransaction, pAnchor->GetOrderByRecogLeft());
        const int lines = int(std::max(pAnchor->GetLyrics().size(), pEvent->GetLyrics().size()));
        for (int line = 0; line < lines; ++line) {
            const LyricSyllable syllable = pEvent->GetLyricLine(line);
            if (pAnchor->GetLyricLine(line).IsEmpty && !syllable.IsEmpty)
                pAnchor->SetLyricUndoable(pTransaction, line, syllable);
        }
    }
    for (CVerticalEventChunk* pEvent : CollectEvents()) {
        if (!pEvent->HasVoices())
            pEvent->DeleteUndoable(pTransaction);
    }
}

} // namespace qv
