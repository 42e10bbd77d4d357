/*
 * Keeps the events of one track in one bar sorted by performed time and keeps the track's
 * instrument counts in step as they come and go. Adding and removing first ask the event to attach
 * or detach itself; the list is handled directly here when the event's own link does not do the
 * job. The searches, range marks and sorts all walk that one list, and several stop early because
 * they rely on its order. A remembered list place speeds up insertion and must be dropped before
 * its entry is erased. Drum measures are refilled from a pattern through the same add and remove
 * paths.
 */
#include "MIDI/MidiMeasure.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiEventOrder.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiModelPlayback.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiTrackEvent.h"
#include "MIDI/MidiValueEvents.h"
#include "Score/DrumData.h"
#include "Score/Measure.h"

#include <algorithm>
#include <iterator>

namespace qv {

namespace {

// Both values must be equal as stored; no bits are masked off the status before comparing.
bool MeasureEventMatches(const CMidiTrackEvent* pEvent, int nStatus, int nType)
{
    return pEvent->GetStoredStatus() == nStatus && pEvent->GetType() == nType;
}

// Only the nominal mode reads the nominal offset; any other mode value gives the performed one.
int MeasureEventOffset(const CMidiTrackEvent* pEvent, int nMode)
{
    return nMode == MIDI_MODE_NOMINAL ? pEvent->GetNominalTimeOffset() : pEvent->GetTimeOffset();
}

} // namespace

CMidiMeasure::CMidiMeasure(int nId) : CMidiRangeSelectionObject(nId) {}

CMidiMeasure::~CMidiMeasure()
{
    // Each turn must shorten the list or the loop would never end: a successful detach takes the
    // front entry out, otherwise the entry is popped below.
    while (!m_events.empty()) {
        CMidiTrackEvent* pEvent = m_events.front();
        if (!pEvent->DetachFromMeasure(this, true)) {
            // An entry whose event names another measure is only dropped.
            ForgetListedPlace(m_events.begin());
            m_events.pop_front();
        }
    }
}

void CMidiMeasure::GetSelectionChildren(std::vector<CMidiObject*>* pChildren) const
{
    // Replaces whatever the vector held before; the pointers stay owned by the measure.
    pChildren->assign(m_events.begin(), m_events.end());
}

namespace {

// The events of the list from nFrom to nTo (either -1 open), in order.
template <class Visit>
void ForEventsInRange(const std::list<CMidiTrackEvent*>& events, int nFrom, int nTo, Visit visit)
{
    for (CMidiTrackEvent* pEvent : events) {
        const int nTime = pEvent->GetTimeOffset();
        // Both bounds are inclusive: with 480 to 960, events at 480 and at 960 are visited.
        if (nFrom >= 0 && nTime < nFrom)
            continue;
        // Stopping here relies on the list being in order of performed time; after a nominal sort,
        // events further back could still lie in the range.
        if (nTo >= 0 && nTime > nTo)
            break;
        visit(pEvent);
    }
}

} // namespace

void CMidiMeasure::SetPendingSelectedInRange(int nFrom, int nTo, DWORD dwVoiceMask)
{
    StoreRange(nFrom, nTo, GetLength());
    SetPendingSelected();
    ForEventsInRange(m_events, nFrom, nTo, [dwVoiceMask](CMidiTrackEvent* pEvent) {
        // An event that is no channel event skips the mask test and is selected whenever it lies
        // in the range.
        if (const auto* pChannelEvent = dynamic_cast<const CMidiEvent*>(pEvent)) {
            const int nVoice = pChannelEvent->GetChannel();
            // Channels outside 0 to 31 share bit 31, so the shift stays defined: channel 2 tests
            // bit 2, channel 40 tests bit 31.
            const DWORD dwBit = nVoice >= 0 && nVoice < 32 ? DWORD(1) << nVoice : DWORD(1) << 31;
            if ((dwVoiceMask & dwBit) == 0)
                return;
        }
        pEvent->SetPendingSelected();
    });
}

int CMidiMeasure::GetRangeVoice(const CMidiTrackEvent* pEvent)
{
    const auto* pChannelEvent = dynamic_cast<const CMidiEvent*>(pEvent);
    if (pChannelEvent == nullptr)
        return -1;
    const CMidiInstrument* pInstrument = pChannelEvent->GetInstrument();
    // Voice 0 is a real staff voice; only a negative one falls back to the channel.
    if (pInstrument != nullptr && pInstrument->GetVoice() >= 0)
        return pInstrument->GetVoice();
    return pChannelEvent->GetChannel();
}

void CMidiMeasure::MarkRange(int nFrom, int nTo, DWORD dwVoiceMask)
{
    StoreRange(nFrom, nTo, GetLength());
    SetMarked();
    ForEventsInRange(m_events, nFrom, nTo, [dwVoiceMask](CMidiTrackEvent* pEvent) {
        const int nVoice = GetRangeVoice(pEvent);
        // A voice of 32 or more is not marked, whereas the pending selection folds such channels
        // onto bit 31. With mask 4, voice 2 is marked and voice 1 is not.
        if (nVoice < 0 || (nVoice < 32 && ((dwVoiceMask >> nVoice) & 1) != 0))
            pEvent->SetMarked();
    });
}

CMeasure* CMidiMeasure::GetScoreMeasure() const
{
    // Null when there is no partner or when the partner is some other kind of score object.
    return dynamic_cast<CMeasure*>(GetScorePartner());
}

int CMidiMeasure::GetLength() const
{
    return m_pSystem != nullptr ? m_pSystem->GetLength() : 0;
}

int CMidiMeasure::GetBeatLength() const
{
    return m_pSystem != nullptr ? m_pSystem->GetTicksPerBeat() : 0;
}

int CMidiMeasure::ScoreToMidiTicks(int nScoreTicks) const
{
    return m_pSystem != nullptr ? m_pSystem->ScoreToMidiTicks(nScoreTicks) : 0;
}

MidiMetrum CMidiMeasure::GetMeter() const
{
    return m_pSystem != nullptr ? m_pSystem->GetMetrum() : MidiMetrum();
}

bool CMidiMeasure::IsListed(const CMidiTrackEvent* pEvent) const
{
    return std::find(m_events.begin(), m_events.end(), pEvent) != m_events.end();
}

void CMidiMeasure::CountEvent(CMidiTrackEvent* pEvent, bool bCount)
{
    // Each event of a model built from a score passes here.
    CMidiEvent* pChannelEvent = pEvent != nullptr ? pEvent->AsChannelEvent() : nullptr;
    // An event without an instrument does not enter the counts when it is listed, nor leave them
    // when it is taken out.
    if (m_pTrack == nullptr || pChannelEvent == nullptr || pChannelEvent->GetInstrument() == nullptr)
        return;
    if (bCount)
        m_pTrack->CountEventInstrument(pChannelEvent);
    else
        m_pTrack->ReleaseEventInstrument(pChannelEvent);
}

// False only for a null event; adding an event that is already listed reports success and changes
// nothing.
bool CMidiMeasure::AddEvent(CMidiTrackEvent* pEvent)
{
    if (pEvent == nullptr)
        return false;
    if (pEvent->AttachToMeasure(this))
        return true; // listed on the way
    // The event already names this measure. A second call for an event in
    // the list must not list it twice: the measure would destroy it twice.
    if (!IsListed(pEvent))
        ListEvent(pEvent);
    return true;
}

void CMidiMeasure::ListEvent(CMidiTrackEvent* pEvent)
{
    // Where a stable sort would put it: behind every event that does not
    // come after it (sorting the whole list each time made a bar of n events
    // cost n^2 log n). The list is in play order, so every event later than
    // it comes after it: the search goes back from behind the last event of
    // its time or earlier, found from where the event before was listed.
    // Events mostly arrive near that place: in time order, or the tied
    // pieces of held notes one after another at a bar's start, where a search
    // from the back passed every later event of the bar for each piece.
    const int nTime = pEvent->GetTimeOffset();
    auto position = m_lastListed;
    // With no remembered place the search starts behind the last event. For times 0, 480, 480, 960
    // with the first 480 remembered, a new event at 480 walks forward past both and stops before
    // 960.
    if (position != m_events.end() && (*position)->GetTimeOffset() <= nTime) {
        while (position != m_events.end() && (*position)->GetTimeOffset() <= nTime)
            ++position;
    } else {
        while (position != m_events.begin() && (*std::prev(position))->GetTimeOffset() > nTime)
            --position;
    }
    // Now only the same-time rule is left to settle. The walk back stops at the first event the
    // new one does not precede, so equal events keep their order of arrival.
    while (position != m_events.begin() && CompareMidiEvents(pEvent, *std::prev(position)))
        --position;
    m_lastListed = m_events.insert(position, pEvent);
    CountEvent(pEvent, true);
}

// Must run before the entry is erased. Erasing from a std::list invalidates only iterators to that
// entry, so the remembered place survives all other removals.
void CMidiMeasure::ForgetListedPlace(std::list<CMidiTrackEvent*>::const_iterator entry)
{
    if (entry == m_lastListed)
        m_lastListed = m_events.end();
}

bool CMidiMeasure::RemoveEvent(CMidiTrackEvent* pEvent, bool bDelete)
{
    if (pEvent == nullptr)
        return false;
    // A score edit while the model plays refills measures: the playback
    // must let go of the events first.
    if (IMidiModelPlayback* pPlayback = GetMidiModelPlayback())
        pPlayback->ForgetEvent(pEvent);
    // After this succeeds with bDelete the event must not be touched again. The code below serves
    // an entry that is in the list although its event does not detach from this measure.
    if (pEvent->DetachFromMeasure(this, bDelete))
        return true;
    // One search: the list never holds an event twice.
    const auto it = std::find(m_events.begin(), m_events.end(), pEvent);
    // An event that is not here counts as removed, so only a null event returns false.
    if (it == m_events.end())
        return true;
    ForgetListedPlace(it);
    m_events.erase(it);
    // Comes before the delete, because releasing the count reads the event's instrument.
    CountEvent(pEvent, false);
    if (bDelete)
        delete pEvent;
    return true;
}

// Only moves an event and leaves the instrument counts alone, so the event should already be
// listed and counted.
void CMidiMeasure::InsertEventInOrder(CMidiTrackEvent* pEvent, CMidiTrackEvent* pAfter)
{
    // The remove below destroys the event's list entry, so a remembered place on it must be given
    // up first.
    if (m_lastListed != m_events.end() && *m_lastListed == pEvent)
        m_lastListed = m_events.end();
    m_events.remove(pEvent);
    auto position = m_events.begin();
    if (pAfter != nullptr) {
        // A pAfter that is not in the list sends the event to the very end.
        position = std::find(m_events.begin(), m_events.end(), pAfter);
        if (position != m_events.end())
            ++position;
        else
            position = m_events.end();
    }
    // Searches forward only: pAfter must not belong behind the event, or the order breaks. The
    // walk stops at the first event that does not precede it, so it lands in front of its equals,
    // where ListEvent would put it behind them.
    while (position != m_events.end() && CompareMidiEvents(*position, pEvent))
        ++position;
    m_events.insert(position, pEvent);
}

void CMidiMeasure::RemoveAllEvents(bool bDelete)
{
    while (!m_events.empty()) {
        CMidiTrackEvent* pEvent = m_events.front();
        // An entry that does not detach is only dropped from the list, even with bDelete. Without
        // bDelete the detached events live on, and the caller has to look after them.
        if (!pEvent->DetachFromMeasure(this, bDelete)) {
            ForgetListedPlace(m_events.begin());
            m_events.pop_front();
        }
    }
}

// Sorting relinks the list entries without invalidating iterators, so the remembered place stays
// usable even if its event moves.
void CMidiMeasure::SortEvents()
{
    m_events.sort(CompareMidiEvents); // std::list::sort is stable
}

// While the list is in nominal order, ListEvent and the searches that stop early on performed time
// can go wrong; SortEvents has to restore the order before they are used again.
void CMidiMeasure::SortEventsNominal()
{
    m_events.sort(CompareMidiEventsNominal);
}

void CMidiMeasure::SortEventsByMode(int nMode)
{
    if (nMode == MIDI_MODE_NOMINAL)
        SortEventsNominal();
    else
        SortEvents();
}

// Nothing here remembers that the measure was already counted, so calls must alternate with
// UncountInstruments.
void CMidiMeasure::CountInstruments()
{
    for (CMidiTrackEvent* pEvent : m_events)
        CountEvent(pEvent, true);
}

void CMidiMeasure::UncountInstruments()
{
    for (CMidiTrackEvent* pEvent : m_events)
        CountEvent(pEvent, false);
}

CMidiTrackEvent* CMidiMeasure::FindEventById(int nId) const
{
    for (CMidiTrackEvent* pEvent : m_events) {
        if (pEvent->GetId() == nId)
            return pEvent;
    }
    return nullptr;
}

// The performed offset must match exactly, and the channel is not compared. The pitch is the
// second byte of the packed message: 0x403C90 shifted right by 8 and masked with 0x7F gives 0x3C,
// pitch 60.
CMidiTrackEvent* CMidiMeasure::FindNote(int nTime, int nPitch) const
{
    for (CMidiTrackEvent* pEvent : m_events) {
        if (pEvent->GetStoredStatus() == 0x90 && pEvent->GetTimeOffset() == nTime
            && int(pEvent->GetMessage(1) >> 8 & 0x7F) == nPitch)
            return pEvent;
    }
    return nullptr;
}

// Null asks for the first event, and null comes back after the last one or for an event not
// listed. A walk must therefore stop at null, since passing it in again would start over.
CMidiTrackEvent* CMidiMeasure::GetEventAfter(const CMidiTrackEvent* pEvent) const
{
    if (pEvent == nullptr)
        return m_events.empty() ? nullptr : m_events.front();
    auto found = std::find(m_events.begin(), m_events.end(), pEvent);
    if (found == m_events.end() || ++found == m_events.end())
        return nullptr;
    return *found;
}

// The mirror of GetEventAfter: null asks for the last event, and null comes back before the first.
CMidiTrackEvent* CMidiMeasure::GetEventBefore(const CMidiTrackEvent* pEvent) const
{
    if (pEvent == nullptr)
        return m_events.empty() ? nullptr : m_events.back();
    auto found = std::find(m_events.rbegin(), m_events.rend(), pEvent);
    if (found == m_events.rend() || ++found == m_events.rend())
        return nullptr;
    return *found;
}

// The search starts behind pAfter, which is never returned itself. If pAfter is not in the list
// the result is null, not a search from the front.
CMidiTrackEvent* CMidiMeasure::FindNextEvent(const CMidiTrackEvent* pAfter, int nStatus, int nType) const
{
    auto position = m_events.begin();
    if (pAfter != nullptr) {
        position = std::find(m_events.begin(), m_events.end(), pAfter);
        if (position == m_events.end())
            return nullptr;
        ++position;
    }
    for (; position != m_events.end(); ++position) {
        if (MeasureEventMatches(*position, nStatus, nType))
            return *position;
    }
    return nullptr;
}

// Walks from the back, so the nearest match before pBefore wins; null for pBefore searches the
// whole measure.
CMidiTrackEvent* CMidiMeasure::FindPreviousEvent(const CMidiTrackEvent* pBefore, int nStatus, int nType) const
{
    auto position = m_events.rbegin();
    if (pBefore != nullptr) {
        position = std::find(m_events.rbegin(), m_events.rend(), pBefore);
        if (position == m_events.rend())
            return nullptr;
        ++position;
    }
    for (; position != m_events.rend(); ++position) {
        if (MeasureEventMatches(*position, nStatus, nType))
            return *position;
    }
    return nullptr;
}

// Tests every event instead of relying on the order, and returns the first match in list order; an
// event exactly at nTime qualifies.
CMidiTrackEvent* CMidiMeasure::FindEventFrom(int nTime, int nStatus, int nType) const
{
    for (CMidiTrackEvent* pEvent : m_events) {
        if (pEvent->GetTimeOffset() >= nTime && MeasureEventMatches(pEvent, nStatus, nType))
            return pEvent;
    }
    return nullptr;
}

// Strictly before nTime: with matches at 0, 240 and 480, a time of 480 gives the one at 240. The
// early stop needs the list in performed order.
CMidiTrackEvent* CMidiMeasure::FindLastEventBefore(int nTime, int nStatus, int nType) const
{
    CMidiTrackEvent* pFound = nullptr;
    for (CMidiTrackEvent* pEvent : m_events) {
        if (pEvent->GetTimeOffset() >= nTime)
            break;
        if (MeasureEventMatches(pEvent, nStatus, nType))
            pFound = pEvent;
    }
    return pFound;
}

// The list must be sorted by the same mode as the one asked for, since the walk ends at the first
// event at or past the offset.
CMidiTrackEvent* CMidiMeasure::FindLastBefore(int nOffset, int nMode) const
{
    CMidiTrackEvent* pFound = nullptr;
    for (CMidiTrackEvent* pEvent : m_events) {
        if (MeasureEventOffset(pEvent, nMode) >= nOffset)
            break;
        pFound = pEvent;
    }
    return pFound;
}

// Complements FindLastBefore: in a list sorted for the mode, with offsets 0, 480, 480, 960, an
// offset of 480 gives the first 480 here and the 0 there.
CMidiTrackEvent* CMidiMeasure::FindFirstFrom(int nOffset, int nMode) const
{
    for (CMidiTrackEvent* pEvent : m_events) {
        if (MeasureEventOffset(pEvent, nMode) >= nOffset)
            return pEvent;
    }
    return nullptr;
}

void CMidiMeasure::RebuildFromScore(bool)
{
    // What note groups generated and the end events follow from the events
    // that stand for score objects; those take their values again.
    const std::list<CMidiTrackEvent*> events = m_events;
    // Walks a copy, so that changes to the list while an event resets do not upset the loop.
    for (CMidiTrackEvent* pEvent : events) {
        if (pEvent->GetGeneratingGroup() == nullptr && pEvent->GetStoredStatus() != 0x80)
            pEvent->ResetFromScore();
    }
    // The reset may have given events new times, so the order has to be made again.
    SortEvents();
}

// Only queues the measure with its part; without a track or part nothing happens.
void CMidiMeasure::Resynchronize(bool)
{
    CMidiPart* pPart = m_pTrack != nullptr ? m_pTrack->GetPart() : nullptr;
    if (pPart != nullptr)
        pPart->AddPendingSync(this);
}

// Hands the work to the track, so it is not limited to this measure.
void CMidiMeasure::ProcessPendingSync(bool bApply)
{
    if (m_pTrack != nullptr)
        m_pTrack->ProcessPendingSync(bApply);
}

void CMidiMeasure::UnlinkEvents()
{
    for (CMidiTrackEvent* pEvent : m_events)
        pEvent->Unlink();
}

// The measure's own pending flag is enough, even when it holds no events.
bool CMidiMeasure::IsAnyPendingSelected() const
{
    if (IsPendingSelected())
        return true;
    return std::any_of(m_events.begin(), m_events.end(),
                       [](const CMidiTrackEvent* pEvent) { return pEvent->IsPendingSelected(); });
}

// Unlike IsAnyPendingSelected, this looks at the events only and ignores the measure's own state.
bool CMidiMeasure::HasSelectedEvent() const
{
    return std::any_of(m_events.begin(), m_events.end(),
                       [](const CMidiTrackEvent* pEvent) { return pEvent->IsSelected(); });
}

// Neither pointer may be null. A measure without a system counts as index -1 and sorts first;
// within one system track 3 comes before track 1, and a measure without a track (-1) comes last.
bool CompareMeasures(const CMidiMeasure* pA, const CMidiMeasure* pB)
{
    const CMidiSystem* pSystemA = pA->GetSystem();
    const CMidiSystem* pSystemB = pB->GetSystem();
    const int nIndexA = pSystemA != nullptr ? pSystemA->GetIndex() : -1;
    const int nIndexB = pSystemB != nullptr ? pSystemB->GetIndex() : -1;
    if (nIndexA != nIndexB)
        return nIndexA < nIndexB;
    const int nTrackA = pA->GetTrack() != nullptr ? pA->GetTrack()->GetGlobalNumber() : -1;
    const int nTrackB = pB->GetTrack() != nullptr ? pB->GetTrack()->GetGlobalNumber() : -1;
    return nTrackA > nTrackB;
}

// ---------------------------------------------------------------- drum patterns

namespace {

constexpr int kPanController = 10;
constexpr int kVolumeController = 7;

} // namespace

void CMidiMeasure::FillFromDrumPattern(const CDrumData* pPattern)
{
    CMidi* pMidi = m_pTrack != nullptr ? m_pTrack->GetMidi() : nullptr;
    CMidiInstrument* pPercussion = pMidi != nullptr ? pMidi->GetPercussionInstrument() : nullptr;
    // Outside a model the new events get id 0.
    const auto newId = [pMidi] { return pMidi != nullptr ? pMidi->NewObjectId() : 0; };

    // The channel set-up of the track's first measure outlives the refill.
    std::vector<CMidiControlEvent*> setup;
    // Only a measure with no predecessor carries the channel set-up; later measures lose their
    // controllers with the other events.
    if (m_pPrev == nullptr) {
        for (const int nController : {kPanController, kVolumeController}) {
            CMidiControlEvent* pKept = nullptr;
            for (CMidiTrackEvent* pEvent : m_events) {
                pKept = dynamic_cast<CMidiControlEvent*>(pEvent);
                if (pKept != nullptr && pKept->GetController() == nController)
                    break;
                // Without this reset, a controller of another number at the end of the list would
                // be taken for the one sought.
                pKept = nullptr;
            }
            if (pKept != nullptr) {
                // Taken out without being destroyed, so that RemoveAllEvents below does not delete
                // it; until it is added again the setup vector is its only holder here.
                pKept->DetachFromMeasure(this, false);
            } else if (pPercussion != nullptr) {
                pKept = new CMidiControlEvent(newId());
                pKept->SetController(nController);
                pKept->SetCoarseValue(nController == kPanController ? pPercussion->GetPan() : pPercussion->GetVolume());
                pKept->SetTimes(0, 0);
            }
            if (pKept != nullptr)
                setup.push_back(pKept);
        }
    }
    RemoveAllEvents(true);
    // A measure outside a model has nothing to play the drums on.
    if (pPattern == nullptr || m_pSystem == nullptr || pPercussion == nullptr) {
        // These events are in no measure now, so they must be destroyed here or they would leak.
        for (CMidiControlEvent* pEvent : setup)
            delete pEvent;
        return;
    }
    for (CMidiControlEvent* pEvent : setup) {
        AddEvent(pEvent);
        // A kept controller retains the instrument it already has.
        if (pEvent->GetInstrument() == nullptr)
            pEvent->SetInstrument(pPercussion);
    }

    // Steps are placed by the score's beats, not the style's: a style with
    // more beats than the bar loses its last ones.
    const int nBar = m_pSystem->GetBarLength();
    const int nBeats = m_pSystem->GetMetrum().numerator;
    const CMidiPart* pPart = m_pSystem->GetPart();
    // A negative bar index is raised to 0 before the conversion, since as unsigned it would become
    // a huge pattern bar.
    unsigned nPatternBar = pPart != nullptr ? unsigned(std::max(pPart->GetBarIndex(m_pSystem), 0)) : 0;
    int nPassStart = 0;
    // Each pass moves one bar on in both the pattern and the measure: with bar index 4, two bars
    // and 1920 ticks per bar, pattern bar 4 starts at 0 and pattern bar 5 at 1920.
    for (int nPass = 0; nPass < m_pSystem->GetBarCount(); ++nPass, ++nPatternBar, nPassStart += nBar) {
        pPattern->BeginMeasure(nPatternBar);
        // Steps come in time order within a pattern measure: the first at
        // or past the bar line ends the pass.
        while (const DrumStep* pStep = pPattern->NextStep()) {
            const int nStart = pStep->GetOffset(nBar, nBeats);
            if (nStart >= nBar)
                break;
            // Notes are cut at their bar line: a step at 1800 with length 240 in a bar of 1920
            // lasts 120.
            const int nLength = std::min(pStep->GetLength(nBar, nBeats), nBar - nStart);
            if (nLength < 1)
                continue;
            auto* pNote = new CMidiNote(newId(), pStep->key, pStep->velocity);
            // The times are set before AddEvent because the list place is chosen from them.
            // Performed and nominal times are equal, so a drum note plays exactly on its step.
            pNote->SetTimes(nPassStart + nStart, nPassStart + nStart);
            pNote->SetDurations(nLength, nLength);
            AddEvent(pNote);
            pNote->SetInstrument(pPercussion);
        }
    }
}

} // namespace qv
