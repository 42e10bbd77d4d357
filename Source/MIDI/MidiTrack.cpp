/*
 * Keeps one track's measures as a doubly linked list, and in step with it the slots of the part's
 * systems, the instrument counts and the end-of-track event. LinkMeasure and RemoveMeasure change
 * the list; their callers or they themselves stop playback first. Events are found and moved by
 * absolute tick, which is the start of a measure's system plus the event's offset: the part finds
 * the system and the track's slot in it gives the measure. A note too long for its bar is carried
 * on by tied notes in the following measures. Styles and drum patterns refill measures from the
 * score.
 */
#include "MIDI/MidiTrack.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiMetaText.h"
#include "MIDI/MidiModelHints.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiScoreSync.h"
#include "MIDI/MidiSystem.h"
#include "Score/DrumPatternList.h"
#include "Score/Score.h"
#include "Score/Staff.h"

namespace qv {

namespace {
constexpr int kMetaTrackName = 0x03;
} // namespace

CMidiTrack::CMidiTrack(int nId, CMidiPart* pPart, bool bControl)
    : CMidiRangeSelectionObject(nId), m_pPart(pPart), m_bControl(bControl)
{
}

CMidiTrack::~CMidiTrack()
{
    // The list is emptied before the measures die, so that a call reaching the track meanwhile
    // finds no measure in it. Each measure leaves the part's pending synchronisation and its
    // system's slot before it is deleted, and its successor is read first.
    CMidiMeasure* pMeasure = m_pFirstMeasure;
    m_pFirstMeasure = m_pLastMeasure = nullptr;
    m_nMeasureCount = 0;
    while (pMeasure != nullptr) {
        CMidiMeasure* pNext = pMeasure->m_pNext;
        if (m_pPart != nullptr)
            m_pPart->RemovePendingSync(pMeasure);
        // The system's slot must not name a destroyed measure.
        if (pMeasure->m_pSystem != nullptr && m_nIndex >= 0
            && pMeasure->m_pSystem->GetMeasure(m_nIndex) == pMeasure)
            pMeasure->m_pSystem->SetMeasure(m_nIndex, nullptr);
        pMeasure->m_pTrack = nullptr; // a dying track keeps no counts
        delete pMeasure;
        pMeasure = pNext;
    }
    // An end of track in a measure went with it and was forgotten.
    delete m_pEndOfTrack;
}

void CMidiTrack::GetSelectionChildren(std::vector<CMidiObject*>* pChildren) const
{
    pChildren->clear();
    for (CMidiMeasure* pMeasure = m_pFirstMeasure; pMeasure != nullptr; pMeasure = pMeasure->m_pNext)
        pChildren->push_back(pMeasure);
}

namespace {

// The measures from the first that reach into the range [nFrom, nTo)
// (either -1 open), each with the range from its system's start.
template <class Visit>
void ForMeasuresInRange(CMidiMeasure* pFirst, int nFrom, int nTo, Visit visit)
{
    // A measure that ends at nFrom is skipped, and one that starts at nTo ends the walk. The
    // offsets passed on are not cut to the measure: for 2000 to 4000 over measures of 1920 ticks,
    // the second gets 80 to 2080 and the third -1840 to 160.
    for (CMidiMeasure* pMeasure = pFirst; pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
        const CMidiSystem* pSystem = pMeasure->GetSystem();
        const int nStart = pSystem != nullptr ? pSystem->GetStart() : 0;
        const int nEnd = pSystem != nullptr ? pSystem->GetEndTime() : 0;
        if (nFrom >= 0 && nFrom >= nEnd)
            continue;
        if (nTo >= 0 && nStart >= nTo)
            break;
        visit(pMeasure, nFrom - nStart, nTo - nStart);
    }
}

} // namespace

void CMidiTrack::SetPendingSelectedInRange(int nFrom, int nTo, DWORD dwVoiceMask)
{
    StoreRange(nFrom, nTo, m_pPart != nullptr ? m_pPart->GetEndTime() : 0);
    SetPendingSelected();
    ForMeasuresInRange(m_pFirstMeasure, nFrom, nTo, [dwVoiceMask](CMidiMeasure* pMeasure, int nStart, int nEnd) {
        pMeasure->SetPendingSelectedInRange(nStart, nEnd, dwVoiceMask);
    });
}

void CMidiTrack::MarkRange(int nFrom, int nTo, DWORD dwVoiceMask)
{
    StoreRange(nFrom, nTo, m_pPart != nullptr ? m_pPart->GetEndTime() : 0);
    SetMarked();
    // These are the limits that StoreRange has just kept, so that call has to come first.
    ForMeasuresInRange(m_pFirstMeasure, m_nRangeFrom, m_nRangeTo,
                       [dwVoiceMask](CMidiMeasure* pMeasure, int nStart, int nEnd) {
                           pMeasure->MarkRange(nStart, nEnd, dwVoiceMask);
                       });
}

CMidi* CMidiTrack::GetMidi() const
{
    return m_pPart != nullptr ? m_pPart->GetMidi() : nullptr;
}

CMidiMeasure* CMidiTrack::GetMeasure(int nIndex) const
{
    if (nIndex < 0)
        return nullptr;
    // Counts from the head of the list, so the cost grows with the index; an index past the end
    // gives null.
    CMidiMeasure* pMeasure = m_pFirstMeasure;
    while (pMeasure != nullptr && nIndex-- > 0)
        pMeasure = pMeasure->m_pNext;
    return pMeasure;
}

CMidiMeasure* CMidiTrack::FindMeasureById(int nId) const
{
    for (CMidiMeasure* pMeasure = m_pFirstMeasure; pMeasure != nullptr; pMeasure = pMeasure->m_pNext) {
        if (pMeasure->GetId() == nId)
            return pMeasure;
    }
    return nullptr;
}

CMidiMeasure* CMidiTrack::GetNextMeasure(const CMidiMeasure* pMeasure) const
{
    return pMeasure != nullptr ? pMeasure->GetNext() : nullptr;
}

CMidiMeasure* CMidiTrack::GetMeasureAt(int nTick, bool bEndInside) const
{
    const CMidiSystem* pSystem = m_pPart != nullptr ? m_pPart->FindSystemAt(nTick, bEndInside) : nullptr;
    return pSystem != nullptr ? pSystem->GetTrackMeasure(this) : nullptr;
}

// The callers make sure that the measure is in no track yet. pBefore is a measure of this track,
// or null to append; both ends of the list are mended here, so an empty list needs no case of its
// own.
void CMidiTrack::LinkMeasure(CMidiMeasure* pMeasure, CMidiMeasure* pBefore, CMidiSystem* pSystem)
{
    pMeasure->m_pSystem = pSystem;
    if (pSystem != nullptr)
        pSystem->SetMeasure(m_nIndex, pMeasure);
    pMeasure->m_pTrack = this;
    pMeasure->m_pNext = pBefore;
    pMeasure->m_pPrev = pBefore != nullptr ? pBefore->m_pPrev : m_pLastMeasure;
    if (pMeasure->m_pPrev != nullptr)
        pMeasure->m_pPrev->m_pNext = pMeasure;
    else
        m_pFirstMeasure = pMeasure;
    if (pBefore != nullptr)
        pBefore->m_pPrev = pMeasure;
    else
        m_pLastMeasure = pMeasure;
    ++m_nMeasureCount;
    // Events that the measure brings along are counted last, when it already names the track that
    // keeps the counts.
    pMeasure->CountInstruments();
}

bool CMidiTrack::AppendMeasure(CMidiMeasure* pMeasure, CMidiSystem* pSystem)
{
    if (pMeasure == nullptr || pMeasure->m_pTrack != nullptr)
        return false;
    if (m_pPart != nullptr) {
        m_pPart->StopPlayback();
        // Measures and systems pair up by position: with 3 measures and 5 systems the new measure
        // takes the system of index 3, and with 3 systems a new one is appended for it.
        if (pSystem == nullptr) {
            pSystem = m_pPart->GetSystemCount() > m_nMeasureCount ? m_pPart->GetSystem(m_nMeasureCount)
                                                                  : m_pPart->AppendSystem(false);
        }
    }
    LinkMeasure(pMeasure, nullptr, pSystem);
    // Runs after the linking because it places the end of track by the last measure.
    UpdateEndOfTrack();
    FillDrumPattern(pSystem);
    return true;
}

bool CMidiTrack::InsertMeasure(int nPosition, CMidiMeasure* pMeasure, CMidiSystem* pSystem)
{
    if (m_pPart != nullptr)
        m_pPart->StopPlayback();
    if (pMeasure == nullptr || pMeasure->m_pTrack != nullptr || nPosition < 0 || nPosition > m_nMeasureCount)
        return false;
    // Nothing moves between systems here, unlike a removal with bShift: the measure takes the slot
    // of its system, and the later measures stay in theirs.
    if (pSystem == nullptr && m_pPart != nullptr)
        pSystem = m_pPart->GetSystem(nPosition);
    // Appending needs no walk along the list (a file read appends thousands).
    LinkMeasure(pMeasure, nPosition == m_nMeasureCount ? nullptr : GetMeasure(nPosition), pSystem);
    UpdateEndOfTrack();
    FillDrumPattern(pSystem);
    return true;
}

bool CMidiTrack::RemoveMeasure(CMidiMeasure* pMeasure, bool bShift, bool bDelete)
{
    if (m_pPart != nullptr)
        m_pPart->StopPlayback();
    if (pMeasure == nullptr || pMeasure->m_pTrack != this)
        return false;
    // A measure handed back to the caller must not carry the track's end away with it.
    // UpdateEndOfTrack below makes a new one when the part belongs to a score.
    if (m_pEndOfTrack != nullptr && m_pEndOfTrack->GetMeasure() == pMeasure)
        m_pEndOfTrack->DetachFromMeasure(pMeasure, true); // and so forgotten
    // With bDelete the events and the measure are destroyed. Otherwise the caller keeps both, and
    // only the instrument counts are taken back, while the measure still names this track.
    if (bDelete)
        pMeasure->RemoveAllEvents(true);
    else
        pMeasure->UncountInstruments();
    if (pMeasure->m_pPrev != nullptr)
        pMeasure->m_pPrev->m_pNext = pMeasure->m_pNext;
    else
        m_pFirstMeasure = pMeasure->m_pNext;
    if (pMeasure->m_pNext != nullptr)
        pMeasure->m_pNext->m_pPrev = pMeasure->m_pPrev;
    else
        m_pLastMeasure = pMeasure->m_pPrev;
    pMeasure->m_pNext = pMeasure->m_pPrev = nullptr;
    --m_nMeasureCount;
    pMeasure->m_pTrack = nullptr;
    if (m_pPart != nullptr)
        m_pPart->RemovePendingSync(pMeasure);

    CMidiSystem* pSystem = pMeasure->m_pSystem;
    // With slots A, B, C, D and B removed, the slots become A, C, D and empty. pSystem moves along
    // with the loop and ends at the last column, already emptied; without a shift it is still the
    // measure's own column, which the test after the loop clears.
    if (bShift && pSystem != nullptr) {
        // Each later slot moves up into the system before it.
        for (CMidiSystem* pNext = pSystem->GetNext(); pNext != nullptr; pNext = pNext->GetNext()) {
            CMidiMeasure* pMoved = pNext->GetMeasure(m_nIndex);
            pSystem->SetMeasure(m_nIndex, pMoved);
            if (pMoved != nullptr)
                pMoved->m_pSystem = pSystem;
            pNext->SetMeasure(m_nIndex, nullptr);
            pSystem = pNext;
        }
    }
    if (pSystem != nullptr && pSystem->GetMeasure(m_nIndex) == pMeasure)
        pSystem->SetMeasure(m_nIndex, nullptr);
    pMeasure->m_pSystem = nullptr;
    UpdateEndOfTrack();
    if (bDelete)
        delete pMeasure;
    return true;
}

CStaff* CMidiTrack::GetStaff() const
{
    return dynamic_cast<CStaff*>(GetScorePartner());
}

CString CMidiTrack::GetName() const
{
    // A staff's name is taken even when it is empty; the track-name event and the stored name
    // count only without a staff.
    if (const CStaff* pStaff = GetStaff())
        return pStaff->GetName();
    // A track of a MIDI file is named by its track-name event, which the
    // track's first measure carries from its start.
    if (m_pFirstMeasure != nullptr) {
        for (const CMidiTrackEvent* pEvent : m_pFirstMeasure->GetEvents()) {
            const auto* pText = dynamic_cast<const CMidiMetaText*>(pEvent);
            if (pText != nullptr && pText->GetType() == kMetaTrackName)
                return pText->GetText();
        }
    }
    return m_strName;
}

void CMidiTrack::SetName(const CString& strName)
{
    m_strName = strName;
    CStaff* pStaff = GetStaff();
    // The staff is touched only when its name really differs. Without a staff, a track-name event
    // in the first measure still goes before the name stored here.
    if (pStaff != nullptr && pStaff->GetName() != strName)
        pStaff->SetName(strName);
}

CString CMidiTrack::GetTitle(bool bShort) const
{
    const CString strName = GetName();
    // Held at 0 or above, since an index of -1 would turn into a huge unsigned number in the
    // title.
    const UINT nIndex = UINT(std::max(0, m_nIndex));
    const CMidi* pMidi = GetMidi();
    CString strTitle;
    // The part number appears only when there are several parts to tell apart. A model was reached
    // through the part, so m_pPart is not null below this test.
    if (bShort || pMidi == nullptr || pMidi->GetPartCount() < 2) {
        if (strName.IsEmpty())
            strTitle.Format(UINT(24758), nIndex);
        else
            strTitle.Format(UINT(24759), nIndex, strName.GetString());
        return strTitle;
    }
    const UINT nPart = UINT(m_pPart->GetPartIndex() + 1);
    if (strName.IsEmpty())
        strTitle.Format(UINT(24756), nPart, nIndex);
    else
        strTitle.Format(UINT(24757), nPart, nIndex, strName.GetString());
    return strTitle;
}

int CMidiTrack::GetGlobalNumber() const
{
    return (m_pPart != nullptr ? m_pPart->GetFirstTrackNumber() : 0) + m_nIndex;
}

bool CMidiTrack::IsDrumTrack() const
{
    return m_pPart != nullptr && m_pPart->GetDrumTrack() == this;
}

bool CMidiTrack::IsAnyPendingSelected() const
{
    if (IsPendingSelected())
        return true;
    for (CMidiMeasure* pMeasure = m_pFirstMeasure; pMeasure != nullptr; pMeasure = pMeasure->m_pNext) {
        if (pMeasure->IsAnyPendingSelected())
            return true;
    }
    return false;
}

// Only counts above 0 stay in the map. The new count tells the callers what happened: 1 after the
// first use, 0 when the last one went, and -1 for the release of an instrument that was not
// counted. Two additions and three releases give 1, 2, 1, 0 and -1.
void CMidiTrack::ChangeCount(std::map<CMidiInstrument*, int>* pCounts, CMidiInstrument* pInstrument, int nDelta,
                             int* pNewCount)
{
    auto found = pCounts->find(pInstrument);
    if (found == pCounts->end()) {
        *pNewCount = -1; // not counted: nothing to release
        if (nDelta > 0)
            found = pCounts->emplace(pInstrument, 0).first;
        else
            return;
    }
    found->second = std::max(0, found->second + nDelta);
    *pNewCount = found->second;
    if (found->second == 0)
        pCounts->erase(found);
}

void CMidiTrack::SendHint(int nHint) const
{
    if (const CMidi* pMidi = GetMidi())
        pMidi->UpdateViews(nHint, nullptr);
}

// A note counts in both maps, as a use and as a note, so the use count includes the notes. The
// views are told only when the first note of an instrument arrives, not for each further one.
void CMidiTrack::AddNoteInstrument(CMidiInstrument* pInstrument)
{
    AddInstrumentUse(pInstrument);
    int nCount = 0;
    ChangeCount(&m_noteCounts, pInstrument, 1, &nCount);
    if (nCount == 1)
        SendHint(kMidiInstrumentsHint);
}

void CMidiTrack::AddInstrumentUse(CMidiInstrument* pInstrument)
{
    int nCount = 0;
    ChangeCount(&m_useCounts, pInstrument, 1, &nCount);
}

void CMidiTrack::ReleaseNoteInstrument(CMidiInstrument* pInstrument)
{
    ReleaseInstrumentUse(pInstrument);
    int nCount = 0;
    ChangeCount(&m_noteCounts, pInstrument, -1, &nCount);
    // Only the last note's release is announced; the -1 of an uncounted instrument sends nothing.
    if (nCount == 0)
        SendHint(kMidiInstrumentsHint);
}

void CMidiTrack::ReleaseInstrumentUse(CMidiInstrument* pInstrument)
{
    int nCount = 0;
    ChangeCount(&m_useCounts, pInstrument, -1, &nCount);
}

int CMidiTrack::GetInstrumentUseCount(CMidiInstrument* pInstrument) const
{
    const auto found = m_useCounts.find(pInstrument);
    return found != m_useCounts.end() ? found->second : 0;
}

int CMidiTrack::GetNoteCount(CMidiInstrument* pInstrument) const
{
    const auto found = m_noteCounts.find(pInstrument);
    return found != m_noteCounts.end() ? found->second : 0;
}

void CMidiTrack::CountEventInstrument(CMidiEvent* pEvent)
{
    if (pEvent->GetInstrument() == nullptr)
        return;
    // Status 0x90 is a note-on; channel events of other kinds count as uses only and do not change
    // the note count.
    if (pEvent->GetStoredStatus() == 0x90)
        AddNoteInstrument(pEvent->GetInstrument());
    else
        AddInstrumentUse(pEvent->GetInstrument());
}

// Has to see the same instrument and stored status as when the event was counted. A change of
// either needs a release before it and a new count after it, or the two maps drift from the
// events.
void CMidiTrack::ReleaseEventInstrument(CMidiEvent* pEvent)
{
    if (pEvent->GetInstrument() == nullptr)
        return;
    if (pEvent->GetStoredStatus() == 0x90)
        ReleaseNoteInstrument(pEvent->GetInstrument());
    else
        ReleaseInstrumentUse(pEvent->GetInstrument());
}

CMidiTrackEvent* CMidiTrack::FindLastEventBefore(int nTick, int nStatus, int nType) const
{
    if (m_pPart == nullptr)
        return nullptr;
    CMidiSystem* pSystem = m_pPart->FindSystemAt(nTick, false);
    CMidiMeasure* pMeasure = pSystem != nullptr ? pSystem->GetTrackMeasure(this) : nullptr;
    // A tick at the very end of the piece lies in no column when ends are left out, so the second
    // search lets a column include its end.
    if (pMeasure == nullptr) {
        pSystem = m_pPart->FindSystemAt(nTick, true);
        pMeasure = pSystem != nullptr ? pSystem->GetTrackMeasure(this) : nullptr;
    }
    for (; pMeasure != nullptr; pMeasure = pMeasure->m_pPrev) {
        const int nStart = pMeasure->m_pSystem != nullptr ? pMeasure->m_pSystem->GetStart() : 0;
        // The offset grows while the walk goes back, so that earlier measures are searched whole:
        // with measures of 1920 ticks, tick 2000 is offset 80 in the second and 2000 in the first.
        if (CMidiTrackEvent* pFound = pMeasure->FindLastEventBefore(nTick - nStart, nStatus, nType))
            return pFound;
    }
    return nullptr;
}

CMidiTrackEvent* CMidiTrack::FindEventAt(int nTick, int nStatus, int nType) const
{
    // The first matching event after the last one before the tick is the only candidate, provided
    // the events are in time order. With none before, the search starts at the front of the track.
    const CMidiTrackEvent* pBefore = FindLastEventBefore(nTick, nStatus, nType);
    CMidiTrackEvent* pNext = FindNextEventOf(pBefore, nStatus, nType);
    return pNext != nullptr && pNext->GetTime() == nTick ? pNext : nullptr;
}

CMidiTrackEvent* CMidiTrack::FindNextEvent(const CMidiTrackEvent* pEvent) const
{
    CMidiMeasure* pMeasure = pEvent != nullptr ? pEvent->GetMeasure() : m_pFirstMeasure;
    // An event in no measure or in another track has no successor here; only a null event asks for
    // the first of the track.
    if (pEvent != nullptr && (pMeasure == nullptr || pMeasure->m_pTrack != this))
        return nullptr;
    for (; pMeasure != nullptr; pMeasure = pMeasure->m_pNext) {
        if (CMidiTrackEvent* pNext = pMeasure->GetEventAfter(pEvent))
            return pNext;
        pEvent = nullptr; // from the front of the following measures
    }
    return nullptr;
}

CMidiTrackEvent* CMidiTrack::FindPrevEvent(const CMidiTrackEvent* pEvent) const
{
    // The mirror of FindNextEvent: null asks for the last event of the track.
    CMidiMeasure* pMeasure = pEvent != nullptr ? pEvent->GetMeasure() : m_pLastMeasure;
    if (pEvent != nullptr && (pMeasure == nullptr || pMeasure->m_pTrack != this))
        return nullptr;
    for (; pMeasure != nullptr; pMeasure = pMeasure->m_pPrev) {
        if (CMidiTrackEvent* pPrev = pMeasure->GetEventBefore(pEvent))
            return pPrev;
        pEvent = nullptr;
    }
    return nullptr;
}

CMidiTrackEvent* CMidiTrack::FindNextEventOf(const CMidiTrackEvent* pEvent, int nStatus, int nType) const
{
    CMidiTrackEvent* pNext = FindNextEvent(pEvent);
    while (pNext != nullptr && (pNext->GetStoredStatus() != nStatus || pNext->GetType() != nType))
        pNext = FindNextEvent(pNext);
    return pNext;
}

CMidiTrackEvent* CMidiTrack::FindPrevEventOf(const CMidiTrackEvent* pEvent, int nStatus, int nType) const
{
    CMidiTrackEvent* pPrev = FindPrevEvent(pEvent);
    while (pPrev != nullptr && (pPrev->GetStoredStatus() != nStatus || pPrev->GetType() != nType))
        pPrev = FindPrevEvent(pPrev);
    return pPrev;
}

CMidiInstrument* CMidiTrack::GetInstrumentAt(int nTick) const
{
    CMidiInstrument* pFirst = nullptr;
    CMidiInstrument* pInForce = nullptr;
    for (const CMidiMeasure* pMeasure = m_pFirstMeasure; pMeasure != nullptr; pMeasure = pMeasure->m_pNext) {
        for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            const auto* pChannelEvent = dynamic_cast<const CMidiEvent*>(pEvent);
            CMidiInstrument* pInstrument = pChannelEvent != nullptr ? pChannelEvent->GetInstrument() : nullptr;
            if (pInstrument == nullptr)
                continue;
            // Noted before the time test, so that a tick ahead of all instruments still gets one.
            // With A at 480 and B at 1920, tick 0 gives A, tick 1000 gives A and tick 1920 gives
            // B.
            if (pFirst == nullptr)
                pFirst = pInstrument;
            if (pEvent->GetTime() > nTick)
                return pInForce != nullptr ? pInForce : pFirst;
            pInForce = pInstrument;
        }
    }
    return pInForce != nullptr ? pInForce : pFirst;
}

bool CMidiTrack::MoveEventTo(CMidiTrackEvent* pEvent, int nTick, bool bEndInside)
{
    if (pEvent == nullptr || m_pPart == nullptr)
        return false;
    // Notes go their own way, since a new place in the bar can change how their duration is split
    // into tied notes; -1 keeps the duration.
    if (auto* pNote = dynamic_cast<CMidiNote*>(pEvent))
        return MoveNoteTo(pNote, nTick, -1);
    CMidiMeasure* pMeasure = pEvent->GetMeasure();
    if (pMeasure != nullptr && pMeasure->m_pTrack == this && pEvent->GetTime() == nTick)
        return true;
    const CMidiSystem* pSystem = pMeasure != nullptr ? pMeasure->m_pSystem : nullptr;
    // Within its column the event stays in its measure and is only put in order again. With
    // bEndInside the column's end tick belongs to it: 1920 stays in a column from 0 to 1920
    // instead of going to the next.
    if (pSystem != nullptr && pSystem->GetStart() <= nTick
        && nTick < pSystem->GetStart() + pSystem->GetLength() + (bEndInside ? 1 : 0)) {
        const int nOffset = nTick - pSystem->GetStart();
        if (pEvent->GetTimeOffset() == nOffset)
            return false;
        pEvent->SetTimes(nOffset, nOffset);
        pMeasure->InsertEventInOrder(pEvent, nullptr);
        return true;
    }
    // Taken out but not destroyed. When no measure is found for the tick, the answer is false and
    // the event is left in no measure, so the caller has to deal with it.
    if (pMeasure != nullptr)
        pEvent->DetachFromMeasure(pMeasure, false);
    CMidiSystem* pTarget = m_pPart->GetSystemAt(nTick, bEndInside);
    CMidiMeasure* pTargetMeasure = pTarget != nullptr ? pTarget->GetTrackMeasure(this) : nullptr;
    if (pTargetMeasure == nullptr)
        return false;
    const int nOffset = nTick - pTarget->GetStart();
    pEvent->SetTimes(nOffset, nOffset);
    pTargetMeasure->AddEvent(pEvent);
    return true;
}

// A plainer move than MoveEventTo: the event must already be in a measure with a system, a note
// keeps its durations and ties as they are, and no result tells whether a measure was found.
void CMidiTrack::MoveEventToTime(CMidiTrackEvent* pEvent, int nTick)
{
    CMidiMeasure* pMeasure = pEvent != nullptr ? pEvent->GetMeasure() : nullptr;
    if (pMeasure == nullptr || pMeasure->m_pSystem == nullptr || m_pPart == nullptr)
        return;
    const CMidiSystem* pSystem = pMeasure->m_pSystem;
    if (pSystem->GetStart() <= nTick && nTick < pSystem->GetStart() + pSystem->GetLength()) {
        const int nOffset = nTick - pSystem->GetStart();
        pEvent->SetTimes(nOffset, nOffset);
        pMeasure->InsertEventInOrder(pEvent, nullptr);
        return;
    }
    pEvent->DetachFromMeasure(pMeasure, false);
    CMidiSystem* pTarget = m_pPart->GetSystemAt(nTick, false);
    CMidiMeasure* pTargetMeasure = pTarget != nullptr ? pTarget->GetTrackMeasure(this) : nullptr;
    if (pTargetMeasure == nullptr)
        return;
    const int nOffset = nTick - pTarget->GetStart();
    pEvent->SetTimes(nOffset, nOffset);
    pTargetMeasure->AddEvent(pEvent);
}

bool CMidiTrack::MoveNoteTo(CMidiNote* pNote, int nTick, int nDuration)
{
    if (pNote == nullptr || m_pPart == nullptr)
        return false;
    // Taken before the note moves, because SetNoteDuration divides this total anew by the room
    // that the new offset leaves in the bar.
    if (nDuration < 0)
        nDuration = pNote->GetTotalDuration(MIDI_MODE_PERFORMED);
    CMidiMeasure* pMeasure = pNote->GetMeasure();
    if (pMeasure != nullptr && pMeasure->m_pTrack == this && pNote->GetTime() == nTick
        && pNote->GetTotalDuration(MIDI_MODE_PERFORMED) == nDuration)
        return true;
    const CMidiSystem* pSystem = pMeasure != nullptr ? pMeasure->m_pSystem : nullptr;
    if (pMeasure != nullptr && pMeasure->m_pTrack == this && pSystem != nullptr && pSystem->GetStart() <= nTick
        && nTick < pSystem->GetStart() + pSystem->GetLength()) {
        const int nOffset = nTick - pSystem->GetStart();
        if (pNote->GetTimeOffset() != nOffset) {
            pNote->SetTimes(nOffset, nOffset);
            pMeasure->InsertEventInOrder(pNote, nullptr);
        }
        // Needed even when the offset stayed the same, as the duration alone may have changed.
        return SetNoteDuration(pNote, nDuration);
    }
    // Only this note is taken out; SetNoteDuration brings the notes tied to it into the measures
    // that follow its new place.
    if (pMeasure != nullptr)
        pNote->DetachFromMeasure(pMeasure, false);
    CMidiSystem* pTarget = m_pPart->GetSystemAt(nTick, false);
    CMidiMeasure* pTargetMeasure = pTarget != nullptr ? pTarget->GetTrackMeasure(this) : nullptr;
    if (pTargetMeasure == nullptr)
        return false;
    const int nOffset = nTick - pTarget->GetStart();
    pNote->SetTimes(nOffset, nOffset);
    pTargetMeasure->AddEvent(pNote);
    return SetNoteDuration(pNote, nDuration);
}

bool CMidiTrack::SetNoteDuration(CMidiNote* pNote, int nDuration)
{
    if (pNote == nullptr || pNote->GetMeasure() == nullptr || m_pPart == nullptr)
        return false;
    nDuration = std::max(0, nDuration);
    // The result is not used: the call is made for what it does to the part's columns, before the
    // loop looks for the following measures.
    m_pPart->GetSystemAt(pNote->GetTime() + nDuration, true);

    CMidiNote* pCurrent = pNote;
    int nRoom = pCurrent->GetMeasure()->GetLength() - pCurrent->GetTimeOffset();
    // Each round fills the bar to its end and passes the rest to the next one. At offset 960 in
    // bars of 1920, a duration of 3000 becomes 960, 1920 and 120. A note that just fills its bar
    // is not split.
    while (nDuration > nRoom) {
        pCurrent->SetDurations(nRoom, nRoom);
        nDuration -= nRoom;
        CMidiMeasure* pTarget = pCurrent->GetMeasure()->GetNext();
        if (pTarget == nullptr)
            break; // no bar to carry the rest: the last note keeps it
        // An existing tied note is used again, so that repeated changes of duration do not
        // lengthen the chain.
        CMidiNote* pTied = pCurrent->GetTieNext();
        if (pTied == nullptr) {
            pTied = static_cast<CMidiNote*>(pCurrent->Clone());
            CMidi* pMidi = GetMidi();
            // The copy is an event of its own in the model, so it needs an id of its own. Its
            // times and instrument are set before it enters the measure, and the tie is made
            // afterwards.
            pTied->SetId(pMidi != nullptr ? pMidi->NewObjectId() : 0);
            pTied->SetNew(true);
            pTied->SetTimes(0, 0);
            pTied->SetInstrument(pCurrent->GetInstrument());
            pTarget->AddEvent(pTied);
            pTied->SetTiePrevious(pCurrent);
        } else {
            pTied->SetTimes(0, 0);
            pTied->SetInstrument(pCurrent->GetInstrument());
            // After a move the tied note can still be in a measure of the old place; it is taken
            // over without being destroyed.
            if (pTied->GetMeasure() != pTarget) {
                if (pTied->GetMeasure() != nullptr)
                    pTied->DetachFromMeasure(pTied->GetMeasure(), false);
                pTarget->AddEvent(pTied);
            } else {
                pTarget->InsertEventInOrder(pTied, nullptr);
            }
        }
        pCurrent = pTied;
        nRoom = pTarget->GetLength() - pCurrent->GetTimeOffset();
    }
    pCurrent->SetDurations(nDuration, nDuration);
    // The chain ends here: later tied notes go.
    while (CMidiNote* pRest = pCurrent->GetTieNext()) {
        // A note in a measure is destroyed through that measure, one in no measure directly. The
        // loop relies on a destroyed note leaving the chain, so that GetTieNext gives the one
        // after it.
        if (pRest->GetMeasure() != nullptr)
            pRest->DetachFromMeasure(pRest->GetMeasure(), true);
        else
            delete pRest;
    }
    return true;
}

bool CMidiTrack::SetEndTime(int nTick)
{
    // Made on first use and moved from then on. The end counts as inside, so with two columns of
    // 1920 ticks the tick 3840 belongs to the second and needs no third.
    if (m_pEndOfTrack == nullptr) {
        CMidi* pMidi = GetMidi();
        m_pEndOfTrack = new CMidiMetaEOT(pMidi != nullptr ? pMidi->NewObjectId() : 0, this);
    }
    return MoveEventTo(m_pEndOfTrack, nTick, true);
}

void CMidiTrack::UpdateEndOfTrack()
{
    // Only a part that stands for a score has its end of track set by the last measure; in any
    // other part the end stays where it was put.
    if (m_pPart == nullptr || m_pPart->GetScorePart() == nullptr || m_pLastMeasure == nullptr
        || m_pLastMeasure->m_pSystem == nullptr)
        return;
    const CMidiSystem* pSystem = m_pLastMeasure->m_pSystem;
    SetEndTime(pSystem->GetStart() + pSystem->GetLength());
}

void CMidiTrack::ForgetEndOfTrack(const CMidiMetaEOT* pEvent)
{
    // Compared first, so that another end-of-track event going away does not clear the track's
    // own.
    if (m_pEndOfTrack == pEvent)
        m_pEndOfTrack = nullptr;
}

void CMidiTrack::SortEvents(int nMode)
{
    for (CMidiMeasure* pMeasure = m_pFirstMeasure; pMeasure != nullptr; pMeasure = pMeasure->m_pNext)
        pMeasure->SortEventsByMode(nMode);
}

void CMidiTrack::ProcessPendingSync(bool bReapply)
{
    if (m_pPart != nullptr)
        m_pPart->ProcessPendingSync(bReapply);
}

bool CMidiTrack::TakesStyles() const
{
    return !m_bControl && !IsDrumTrack();
}

void CMidiTrack::AddStyle(CMidiStyle* pStyle)
{
    if (!TakesStyles() || pStyle == nullptr)
        return;
    m_stylesGroup.AddStyle(pStyle);
    ReapplyStyles();
}

void CMidiTrack::RemoveStyle(int nKind)
{
    // Leaves early when no style of this kind is there, which spares refilling the measures.
    if (!TakesStyles() || m_stylesGroup.FindStyle(nKind) == nullptr)
        return;
    m_stylesGroup.RemoveStyle(nKind);
    ReapplyStyles();
}

void CMidiTrack::ReapplyStyles()
{
    // Styles play the notes a score gives: the measures a score measure
    // stands for are filled again, in order (a swung pair may start in the
    // measure before); a track of a MIDI file has none.
    if (!TakesStyles())
        return;
    for (CMidiMeasure* pMeasure = m_pFirstMeasure; pMeasure != nullptr; pMeasure = pMeasure->m_pNext)
        if (CMeasure* pScoreMeasure = pMeasure->GetScoreMeasure())
            ResyncMidiMeasure(pScoreMeasure, pMeasure);
}

// Replaces the styles without refilling the measures, unlike AddStyle and RemoveStyle, so the
// notes change only with a later ReapplyStyles. A control or drum track ends up with no styles.
void CMidiTrack::CopyStylesFrom(const CMidiStylesGroup& styles)
{
    if (TakesStyles())
        m_stylesGroup.CopyFrom(styles);
    else
        m_stylesGroup.ReleaseAll();
}

// Fills from the given column to the end of the track, since a change of one column shifts the
// bars of all later ones.
void CMidiTrack::FillDrumPattern(const CMidiSystem* pSystem)
{
    if (pSystem == nullptr || !IsDrumTrack())
        return;
    CMidiMeasure* pMeasure = pSystem->GetTrackMeasure(this);
    CMidi* pMidi = GetMidi();
    CScore* pScore = pMidi != nullptr ? pMidi->GetScore() : nullptr;
    const int nFirstBar = m_pPart->GetBarIndex(pSystem);
    // A bar index below 0 is turned away here, before the conversion to unsigned would make it a
    // huge bar number.
    if (pMeasure == nullptr || pScore == nullptr || nFirstBar < 0)
        return;
    CDrumPatternList& patterns = pScore->GetDrumPatternList();
    unsigned nBar = unsigned(nFirstBar);
    patterns.SeekMeasure(nBar);
    const CDrumData* pEntry = nullptr;
    if (!patterns.Next(&pEntry))
        return;
    for (; pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
        pMeasure->FillFromDrumPattern(pEntry);
        // A column of several bars (a multi-measure rest) moves on by all
        // of them, as the bar index of the next column counts them.
        const CMidiSystem* pColumn = pMeasure->GetSystem();
        nBar += unsigned(std::max(pColumn != nullptr ? pColumn->GetBarCount() : 1, 1));
        // An entry holds up to and including its end measure: with an end of 3, bar 3 still takes
        // it and bar 4 the next entry. A column of 4 bars at bar 2 leads straight to bar 6, which
        // can pass several entries. When the entries run out, the remaining measures are left as
        // they are.
        while (nBar > unsigned(pEntry->GetEndMeasure()))
            if (!patterns.Next(&pEntry))
                return;
    }
}

} // namespace qv
