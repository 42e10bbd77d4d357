/*
 * Applies a track's playback styles to a freshly filled MIDI measure, changing performed times,
 * lengths and velocities while handing each nominal value back as it was. ApplyMidiPlaybackStyles
 * takes the styles group of the measure's track, runs PreApply of its styles in list order, then
 * PostApply, and sorts the events again. Swing and the randomiser both walk the score measure
 * voice by voice and reach the MIDI notes through the partners of the score notes. Groups share
 * the style objects, and a reference count decides when one is deleted.
 */
#include "MIDI/MidiPlaybackStyles.h"

#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Stem.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace qv {

namespace {

constexpr int kEighthCode = 5;

// Heads whose partner is missing or is no CMidiNote are left out, so the list can be empty even
// for a stem with heads.
std::vector<CMidiNote*> MidiNotesOf(const CStemChunk* pStem)
{
    std::vector<CMidiNote*> notes;
    for (CNoteChunk* pHead : pStem->GetNotes())
        if (auto* pNote = dynamic_cast<CMidiNote*>(pHead->GetMidiPartner()))
            notes.push_back(pNote);
    return notes;
}

// A beamed eighth outside any tuplet (its dots are not looked at).
bool IsSwingStem(const CStemChunk* pStem)
{
    return pStem != nullptr && pStem->GetDurationCode() == kEighthCode && pStem->GetBeam() != nullptr &&
           pStem->GetTuplets().empty();
}

bool IsTied(const std::vector<CMidiNote*>& notes)
{
    return std::any_of(notes.begin(), notes.end(), [](const CMidiNote* p) {
        return p->GetTieNext() != nullptr || p->GetTiePrevious() != nullptr;
    });
}

CStemChunk* StemIn(CVerticalEventChunk* pEvent, int nSlot)
{
    return pEvent != nullptr ? dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(nSlot)) : nullptr;
}

// Each voice has at most one eighth waiting in pPending, and the next stem completes the pair,
// takes its place or clears it. Of three eighths under one beam the first two are swung and the
// third waits.
void ApplySwing(CMeasure* pMeasure, CMidiMeasure* pMidiMeasure)
{
    const int nSystemStart = pMidiMeasure->GetSystem()->GetStart();
    for (int nSlot = 0; nSlot < CVerticalEventChunk::kVoiceSlots; ++nSlot) {
        // The first eighth of a pair may end the measure before.
        CStemChunk* pPending = nullptr;
        if (CMeasure* pPrevious = pMeasure->GetPrevMeasureOfStaff()) {
            CStemChunk* pLast = StemIn(pPrevious->FindPrevMainEvent(nullptr), nSlot);
            const std::vector<CMidiNote*> notes = pLast != nullptr ? MidiNotesOf(pLast) : std::vector<CMidiNote*>();
            // A last eighth that already took part in a pair no longer has its nominal length (80
            // or 40 for a written 60), so it is not swung twice. It must also end exactly where
            // this measure starts.
            if (IsSwingStem(pLast) && !notes.empty() && notes.front()->GetMeasure() != nullptr &&
                notes.front()->GetDuration() == notes.front()->GetNominalDuration() &&
                notes.front()->GetTime() + notes.front()->GetDuration() == nSystemStart)
                pPending = pLast;
        }
        for (CVerticalEventChunk* pEvent = pMeasure->FindNextMainEvent(nullptr); pEvent != nullptr;
             pEvent = pMeasure->FindNextMainEvent(pEvent)) {
            if (pEvent->GetVoiceChunk(nSlot) == nullptr)
                continue;
            CStemChunk* pStem = StemIn(pEvent, nSlot);
            if (IsSwingStem(pStem) && pPending != nullptr && pPending->GetBeam() == pStem->GetBeam()) {
                const std::vector<CMidiNote*> first = MidiNotesOf(pPending);
                const std::vector<CMidiNote*> second = MidiNotesOf(pStem);
                // Cleared before the checks, so that the second eighth of a pair never opens the
                // next one, even when a tie leaves the pair unswung.
                pPending = nullptr;
                if (first.empty() || second.empty() || IsTied(first) || IsTied(second))
                    continue;
                int nShift = 0;
                for (CMidiNote* pNote : first) {
                    const MidiSwingPair pair = PlanMidiSwing(pNote->GetDuration(), 0);
                    nShift = pair.nShift;
                    pNote->SetDurations(pair.nFirstLength, pNote->GetNominalDuration());
                }
                for (CMidiNote* pNote : second) {
                    const int nLength = PlanMidiSwing(0, pNote->GetDuration()).nSecondLength;
                    pNote->SetTimes(pNote->GetTimeOffset() + nShift, pNote->GetNominalTimeOffset());
                    pNote->SetDurations(nLength, pNote->GetNominalDuration());
                }
                continue;
            }
            // A rest or another value ends the wait. The beam need not be tested here: the next
            // stem must have one, and the pair is made only if both beams are the same.
            pPending = pStem != nullptr && pStem->GetDurationCode() == kEighthCode ? pStem : nullptr;
        }
    }
}

void ApplyRandom(CMeasure* pMeasure, CMidiMeasure* pMidiMeasure, int nTimeAmount, int nVelocityAmount)
{
    const int nLength = pMidiMeasure->GetLength();
    for (int nSlot = 0; nSlot < CVerticalEventChunk::kVoiceSlots; ++nSlot) {
        for (CVerticalEventChunk* pEvent = pMeasure->FindNextMainEvent(nullptr); pEvent != nullptr;
             pEvent = pMeasure->FindNextMainEvent(pEvent)) {
            CStemChunk* pStem = StemIn(pEvent, nSlot);
            if (pStem == nullptr)
                continue;
            for (CMidiNote* pNote : MidiNotesOf(pStem)) {
                // A note tied to an earlier one gets no draw of its own; within the bar it is
                // moved along with the start of its chain below.
                if (pNote->GetTiePrevious() != nullptr || pNote->GetMeasure() != pMidiMeasure)
                    continue;
                const double u1 = DrawMidiRandom();
                const double u2 = DrawMidiRandom();
                // An offset before the bar line is mirrored into the bar: a note at 0 moved by -3
                // starts at 3.
                const int nTime = std::abs(pNote->GetTimeOffset() + PerformRandomTimeOffset(u1, nTimeAmount));
                // A note that would leave its bar plays as written.
                if (nTime >= nLength)
                    continue;
                const int nVelocity =
                    std::clamp(pNote->GetVelocity() + PerformRandomVelocityChange(u2, nVelocityAmount), 0, 127);
                pNote->SetTimes(nTime, pNote->GetNominalTimeOffset());
                pNote->SetOnVelocities(nVelocity, pNote->GetNominalVelocity(), false);
                // Tied on within the bar, the rest of the note follows its start.
                int nEnd = nTime + pNote->GetDuration();
                // The links keep their lengths and only shift: a start at 4 with length 240 puts
                // the next link at 244. Links in later measures stay where they are.
                for (CMidiNote* pNext = pNote->GetTieNext(); pNext != nullptr && pNext->GetMeasure() == pMidiMeasure;
                     pNext = pNext->GetTieNext()) {
                    pNext->SetTimes(nEnd, pNext->GetNominalTimeOffset());
                    pNext->SetOnVelocities(nVelocity, pNext->GetNominalVelocity(), false);
                    nEnd += pNext->GetDuration();
                }
            }
        }
    }
}

} // namespace

// Multiplying first means each length is truncated only once: 50 and 50 give 66 and 33 with a
// shift of 16. A caller that needs one half only passes 0 for the other.
MidiSwingPair PlanMidiSwing(int nFirstLength, int nSecondLength)
{
    const int nFirst = nFirstLength * 4 / 3;
    return {nFirst, nSecondLength * 2 / 3, nFirst - nFirstLength};
}

// The cast cuts towards 0, so u = 0.5 with an amount of 50 gives 12.5 and thus 12.
int PerformRandomTimeOffset(double u, int nAmount)
{
    const double s = u < 0 ? -1.0 : 1.0;
    return int(s * u * u * nAmount);
}

// The result has the sign of u: with an amount of 50, u = 0.5 gives 1.27 x 0.25 x 50 = 15.875 and
// thus 15, and u = -0.5 gives -15.
int PerformRandomVelocityChange(double u, int nAmount)
{
    const double s = u <= 0 ? -1.0 : 1.0;
    return -int(s * -1.27 * u * u * nAmount);
}

// Fifteen bits are kept because RAND_MAX may differ but is at least 32767: r = 0 gives -1, 16384
// gives 0 and 32767 stays just below 1.
double DrawMidiRandom()
{
    const int r = std::rand() & 0x7FFF;
    return 2.0 * r / 32768.0 - 1.0;
}

void SeedMidiRandom()
{
    std::srand(unsigned(std::time(nullptr)));
}

void CStyleSwing::PreApply(CMeasure* pMeasure, CMidiMeasure* pMidiMeasure)
{
    ApplySwing(pMeasure, pMidiMeasure);
}

CMidiRandomStyle::CMidiRandomStyle(int nTimeRange, int nVelocityRange)
    : CMidiStyle(kRandom)
    , m_nTimeRange(nTimeRange)
    , m_nVelocityRange(nVelocityRange)
{
    SeedMidiRandom();
}

void CMidiRandomStyle::SetRanges(int nTimeRange, int nVelocityRange)
{
    m_nTimeRange = nTimeRange;
    m_nVelocityRange = nVelocityRange;
}

void CMidiRandomStyle::PreApply(CMeasure* pMeasure, CMidiMeasure* pMidiMeasure)
{
    ApplyRandom(pMeasure, pMidiMeasure, m_nTimeRange, m_nVelocityRange);
}

void CMidiStylesGroup::AddStyle(CMidiStyle* pStyle)
{
    if (pStyle == nullptr)
        return;
    pStyle->AddReference();
    if (pStyle->GetKind() == CMidiStyle::kRandom)
        m_styles.push_back(pStyle);
    else
        m_styles.insert(m_styles.begin(), pStyle);
}

void CMidiStylesGroup::RemoveStyle(int nKind)
{
    const auto found = std::find_if(m_styles.begin(), m_styles.end(),
                                    [nKind](const CMidiStyle* p) { return p->GetKind() == nKind; });
    if (found == m_styles.end())
        return;
    CMidiStyle* pStyle = *found;
    // The entry leaves the list before the release, which may delete the style.
    m_styles.erase(found);
    Release(pStyle);
}

CMidiStyle* CMidiStylesGroup::FindStyle(int nKind) const
{
    for (CMidiStyle* pStyle : m_styles)
        if (pStyle->GetKind() == nKind)
            return pStyle;
    return nullptr;
}

void CMidiStylesGroup::CopyFrom(const CMidiStylesGroup& other)
{
    // Without this test ReleaseAll would empty the very list that is to be copied.
    if (&other == this)
        return;
    ReleaseAll();
    for (CMidiStyle* pStyle : other.m_styles) {
        pStyle->AddReference();
        m_styles.push_back(pStyle);
    }
}

void CMidiStylesGroup::ReleaseAll()
{
    std::vector<CMidiStyle*> styles;
    styles.swap(m_styles);
    for (CMidiStyle* pStyle : styles)
        Release(pStyle);
}

void CMidiStylesGroup::Release(CMidiStyle* pStyle)
{
    if (pStyle->DropReference())
        delete pStyle;
}

void CMidiStylesGroup::PreApply(CMeasure* pMeasure, CMidiMeasure* pMidiMeasure) const
{
    for (CMidiStyle* pStyle : m_styles)
        pStyle->PreApply(pMeasure, pMidiMeasure);
}

void CMidiStylesGroup::PostApply(CMeasure* pMeasure, CMidiMeasure* pMidiMeasure) const
{
    for (CMidiStyle* pStyle : m_styles)
        pStyle->PostApply(pMeasure, pMidiMeasure);
}

void ApplyMidiPlaybackStyles(CMeasure* pMeasure, CMidiMeasure* pMidiMeasure)
{
    if (pMeasure == nullptr || pMidiMeasure == nullptr || pMidiMeasure->GetSystem() == nullptr ||
        pMidiMeasure->GetTrack() == nullptr)
        return;
    const CMidiStylesGroup& styles = pMidiMeasure->GetTrack()->GetStylesGroup();
    if (styles.IsEmpty())
        return;
    styles.PreApply(pMeasure, pMidiMeasure);
    styles.PostApply(pMeasure, pMidiMeasure);
    // The starts have moved, so the order by time may be broken. An eighth swung in the previous
    // measure changes only its length, so that measure needs no sorting.
    pMidiMeasure->SortEvents();
}

} // namespace qv
