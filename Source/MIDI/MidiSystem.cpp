/*
 * Works out where each time column of a part lies and how long it lasts. The columns form a linked
 * list: a start is the previous start plus the previous length, and a length is one bar, by the
 * metrum or by the score's content, times the bar count. The setters that change such a value
 * therefore call RecalcStartTimes, which runs from their column to the last. The measure slots are
 * indexed by track and hold bare pointers, which the column does not delete.
 */
#include "MIDI/MidiSystem.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiTrackEvent.h"
#include "Score/System.h"

#include <climits>

namespace qv {

namespace {

int ClampMidiTicks(long long nValue)
{
    return int(std::clamp<long long>(nValue, INT_MIN, INT_MAX));
}

} // namespace

CMidiSystem::CMidiSystem(int nId, CMidiPart* pPart)
    : CMidiObject(nId), m_pPart(pPart), m_measures(size_t(pPart != nullptr ? pPart->GetTrackCount() : 0), nullptr)
{
    // The column is not linked yet, so it alone takes the metrum, and its index is still -1, which
    // keeps RecalcStartTimes from filling drum patterns.
    SetMetrum(4, 4, 120, 8);
}

CMidiSystem::~CMidiSystem() = default;

CSystem* CMidiSystem::GetScoreSystem() const
{
    return dynamic_cast<CSystem*>(GetScorePartner());
}

CMidi* CMidiSystem::GetMidi() const
{
    return m_pPart != nullptr ? m_pPart->GetMidi() : nullptr;
}

int CMidiSystem::GetDivision() const
{
    const CMidi* pMidi = GetMidi();
    return pMidi != nullptr ? pMidi->GetDivision() : 0;
}

int CMidiSystem::GetEndTime() const
{
    // The next column's stored start is right only once RecalcStartTimes has run; the last column
    // adds its own length instead.
    return m_pNext != nullptr ? m_pNext->m_nStart : m_nStart + GetLength();
}

int CMidiSystem::GetLength() const
{
    return ClampMidiTicks(static_cast<long long>(GetBarLength()) * m_nBarCount);
}

int CMidiSystem::GetMetrumBarLength() const
{
    if (m_metrum.denominator <= 0)
        return 0;
    // Multiplied before dividing, so that only the final result is rounded down: 3/8 at 480 ticks
    // a quarter gives 480 * 3 * 4 / 8 = 720.
    return ClampMidiTicks(static_cast<long long>(GetDivision()) * m_metrum.numerator * 4 / m_metrum.denominator);
}

int CMidiSystem::GetBarLength() const
{
    // A column played as written lasts its longest measure; one with nothing
    // written in it still takes its bar, so that it is not lost from the
    // piece's time.
    const CSystem* pScoreSystem = GetScoreSystem();
    if (!m_bFixedLength && pScoreSystem != nullptr && pScoreSystem->GetContentDuration() > 0)
        return ScoreToMidiTicks(pScoreSystem->GetContentDuration());
    return GetMetrumBarLength();
}

int CMidiSystem::GetTicksPerBeat() const
{
    if (m_metrum.denominator <= 0)
        return 0;
    // A denominator of 8 at 480 ticks a quarter gives 240. A very small division can round down to
    // 0, which SplitTicks takes as a beat without length.
    return GetDivision() * 4 / m_metrum.denominator;
}

void CMidiSystem::SplitTicks(int nTicks, int* pBeats, int* pRest) const
{
    const int nPerBeat = GetTicksPerBeat();
    if (nPerBeat > 0) {
        *pBeats = nTicks / nPerBeat;
        *pRest = nTicks % nPerBeat;
    } else {
        *pBeats = 0;
        *pRest = nTicks;
    }
}

int CMidiSystem::ScoreToMidiTicks(int nScoreTicks) const
{
    // A quarter of 43008 score ticks at a division of 480 gives 43008 * 480 * 8 / 344064 = 480.
    return ClampMidiTicks(static_cast<long long>(nScoreTicks) * GetDivision() * 8 / kScoreTicksPerEighthWhole);
}

int CMidiSystem::MidiToScoreTicks(int nMidiTicks) const
{
    const long long nDivisor = static_cast<long long>(GetDivision()) * 8;
    if (nDivisor <= 0)
        return 0;
    return ClampMidiTicks(static_cast<long long>(nMidiTicks) * kScoreTicksPerEighthWhole / nDivisor);
}

void CMidiSystem::SplitDuration(int nTicks, int* pBars, int* pBeats, int* pTicks) const
{
    *pBars = *pBeats = *pTicks = 0;
    const int nLength = GetLength();
    int nOwn = nTicks;
    int nExcess = nTicks - nLength;
    for (const CMidiSystem* pSystem = m_pNext; pSystem != nullptr && nExcess > 0; pSystem = pSystem->m_pNext) {
        if (pSystem->m_metrum == m_metrum) {
            nExcess -= nLength;
            continue;
        }
        if (nExcess != 0) {
            // What reaches into another metrum is split there by that metrum's bars and beats.
            // This call comes before the additions below because it sets the three results to 0
            // first. With a 4/4 column of 1920 ticks before a 3/4 column of 1440, 3840 ticks leave
            // 1920 for the second, which makes 1 bar and 1 beat of them; the first adds its own
            // bar, 2 bars and 1 beat in all.
            pSystem->SplitDuration(nExcess, pBars, pBeats, pTicks);
            nOwn = nTicks - nExcess;
        }
        break;
    }
    if (nLength <= 0) {
        *pTicks += nOwn;
        return;
    }
    *pBars += nOwn / nLength;
    const int nRest = nOwn % nLength;
    int nBeats = 0, nLeft = 0;
    SplitTicks(nRest, &nBeats, &nLeft);
    *pBeats += nBeats;
    *pTicks += nLeft;
}

int CMidiSystem::JoinDuration(int nBars, int nBeats, int nTicks) const
{
    const int nLength = GetLength();
    long long nSum = 0;
    for (const CMidiSystem* pSystem = this; pSystem != nullptr && nBars > 0; pSystem = pSystem->m_pNext) {
        // The bars still left are counted by the column where the metrum changes, the reverse of
        // SplitDuration: 2 bars and 1 beat over 4/4 and then 3/4 give 1920 + 1440 + 480 = 3840.
        if (pSystem->m_metrum != m_metrum)
            return ClampMidiTicks(nSum + pSystem->JoinDuration(nBars, nBeats, nTicks));
        nSum += nLength;
        --nBars;
    }
    // Bars beyond the last system last as long as this one's, as SplitDuration
    // counts them, so that a duration past the end joins back to itself.
    nSum += static_cast<long long>(std::max(0, nBars)) * nLength;
    return ClampMidiTicks(nSum + static_cast<long long>(nBeats) * GetTicksPerBeat() + nTicks);
}

bool CMidiSystem::IsMultiRest() const
{
    const CSystem* pScoreSystem = GetScoreSystem();
    return pScoreSystem != nullptr && pScoreSystem->GetMultiRest() > 0;
}

void CMidiSystem::SetMetrum(int nNumerator, int nDenominator, int nClocks, int nThirtySeconds)
{
    const MidiMetrum metrum{nNumerator, nDenominator, nClocks, nThirtySeconds};
    // The metrum holds until a later system's own time signature: a
    // time-signature meta event in its first measure.
    for (CMidiSystem* pSystem = this; pSystem != nullptr; pSystem = pSystem->m_pNext) {
        if (pSystem != this) {
            const CMidiMeasure* pFirst = pSystem->GetFirstMeasure();
            if (pFirst != nullptr && pFirst->FindNextEvent(nullptr, 0xFF, 0x58) != nullptr)
                break;
        }
        pSystem->m_metrum = metrum;
    }
    // Columns behind the one that stopped the loop keep their metrum but still move, so the starts
    // are renewed to the end of the list.
    RecalcStartTimes();
}

void CMidiSystem::SetMetrumRecord(const MidiMetrum& metrum)
{
    SetMetrum(metrum.numerator, metrum.denominator, metrum.clocks, metrum.thirtySeconds);
}

void CMidiSystem::SetBarCount(int nBars)
{
    m_nBarCount = nBars > 0 ? nBars : 1;
    RecalcStartTimes();
}

void CMidiSystem::SetFixedLength(bool bFixed)
{
    if (bFixed == m_bFixedLength)
        return;
    m_bFixedLength = bFixed;
    // The starts come first, so that the measures are synchronised against the column's new place
    // in time.
    RecalcStartTimes();
    ResyncMeasures();
}

void CMidiSystem::RecalcStartTimes()
{
    if (m_pPart == nullptr)
        return;
    m_pPart->StopPlayback();
    for (CMidiSystem* pSystem = this; pSystem != nullptr; pSystem = pSystem->m_pNext) {
        const CMidiSystem* pPrev = pSystem->m_pPrev;
        // Each column builds on the one before it, so the walk must go forward, and the column
        // before this one must already be right. Bar counts of 1, 4 and 1 give first bars 0, 1 and
        // 5.
        pSystem->m_nStart =
            pPrev != nullptr ? ClampMidiTicks(static_cast<long long>(pPrev->m_nStart) + pPrev->GetLength()) : 0;
        pSystem->m_nFirstBar =
            pPrev != nullptr ? ClampMidiTicks(static_cast<long long>(pPrev->m_nFirstBar) + pPrev->m_nBarCount) : 0;
    }
    // The drum patterns fall on other ticks and bars now.
    if (m_nIndex >= 0 && m_pPart->GetDrumTrack() != nullptr)
        m_pPart->GetDrumTrack()->FillDrumPattern(this);
}

void CMidiSystem::ResyncMeasures()
{
    for (CMidiMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->Resynchronize(false);
    }
    if (m_pPart != nullptr)
        m_pPart->ProcessPendingSync(true);
}

CMidiMeasure* CMidiSystem::GetMeasure(int nTrackIndex) const
{
    if (nTrackIndex < 0 || nTrackIndex >= int(m_measures.size()))
        return nullptr;
    return m_measures[size_t(nTrackIndex)];
}

CMidiMeasure* CMidiSystem::GetTrackMeasure(const CMidiTrack* pTrack) const
{
    if (m_pPart == nullptr || pTrack == nullptr)
        return nullptr;
    // The part's track index serves as the slot index, so the slots must stay in the order of the
    // part's tracks.
    const int nIndex = m_pPart->IndexOfTrack(pTrack);
    return nIndex >= 0 ? GetMeasure(nIndex) : nullptr;
}

CMidiMeasure* CMidiSystem::GetFirstMeasure() const
{
    return GetMeasure(0);
}

CMidiMeasure* CMidiSystem::FindMeasureById(int nId) const
{
    for (CMidiMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr && pMeasure->GetId() == nId)
            return pMeasure;
    }
    return nullptr;
}

CMidiMeasure* CMidiSystem::GetMeasureAfter(const CMidiMeasure* pMeasure) const
{
    const auto found = std::find(m_measures.begin(), m_measures.end(), pMeasure);
    // Null is refused expressly, since the search would otherwise match an empty slot. The
    // neighbour returned can itself be null when its slot is empty.
    if (pMeasure == nullptr || found == m_measures.end() || found + 1 == m_measures.end())
        return nullptr;
    return *(found + 1);
}

CMidiMeasure* CMidiSystem::GetMeasureBefore(const CMidiMeasure* pMeasure) const
{
    const auto found = std::find(m_measures.begin(), m_measures.end(), pMeasure);
    if (pMeasure == nullptr || found == m_measures.end() || found == m_measures.begin())
        return nullptr;
    return *(found - 1);
}

bool CMidiSystem::GetSelectedTrackRange(int* pFirst, int* pLast) const
{
    const bool bRange = pFirst != nullptr && pLast != nullptr;
    if (bRange)
        *pFirst = *pLast = 0;
    if (m_measures.empty())
        return false;
    const auto hasSelection = [this](int nIndex) {
        const CMidiMeasure* pMeasure = m_measures[size_t(nIndex)];
        return pMeasure != nullptr && pMeasure->HasSelectedEvent();
    };
    // The control track's slot is tested apart and never widens the range: selections in slots 0,
    // 2 and 5 give 2 and 5, while one in slot 0 alone leaves both at 0 and still answers true.
    const bool bControl = hasSelection(0);
    if (bControl && !bRange)
        return true;
    const int nCount = int(m_measures.size());
    int nFirst = 1;
    while (nFirst < nCount && !hasSelection(nFirst))
        ++nFirst;
    if (nFirst == nCount)
        return bControl;
    if (!bRange)
        return true;
    int nLast = nCount - 1;
    while (nLast > nFirst && !hasSelection(nLast))
        --nLast;
    *pFirst = nFirst;
    *pLast = nLast;
    return true;
}

void CMidiSystem::MoveControlEventsTo(CMidiSystem* pOther)
{
    CMidiMeasure* pFrom = GetFirstMeasure();
    CMidiMeasure* pTo = pOther != nullptr ? pOther->GetFirstMeasure() : nullptr;
    if (pFrom == nullptr || pTo == nullptr || pFrom == pTo)
        return;
    // A copy of the list, because detaching takes events out of the measure's own list during the
    // walk.
    const std::list<CMidiTrackEvent*> events = pFrom->GetEvents();
    for (CMidiTrackEvent* pEvent : events) {
        pEvent->DetachFromMeasure(pFrom, false);
        pTo->AddEvent(pEvent);
    }
}

void CMidiSystem::InsertMeasureSlot(int nIndex)
{
    // The new slot stays empty until SetMeasure fills it, and the later slots move up by one, as
    // the part's track indexes must too.
    nIndex = std::clamp(nIndex, 0, int(m_measures.size()));
    m_measures.insert(m_measures.begin() + nIndex, nullptr);
}

void CMidiSystem::RemoveMeasureSlot(int nIndex)
{
    if (nIndex >= 0 && nIndex < int(m_measures.size()))
        m_measures.erase(m_measures.begin() + nIndex);
}

void CMidiSystem::SetMeasure(int nIndex, CMidiMeasure* pMeasure)
{
    if (nIndex >= 0 && nIndex < int(m_measures.size()))
        m_measures[size_t(nIndex)] = pMeasure;
}

} // namespace qv
