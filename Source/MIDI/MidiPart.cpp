/*
 * Holds one part of a MIDI model as a grid: tracks in a vector, systems (columns of time) in a
 * doubly linked list, and in each system one measure slot per track. Adding or removing a track or
 * system stops playback, changes both sides of the grid and renumbers what follows. The systems'
 * starts and lengths tie ticks to bars, beats and the system under a given time. Measures to be
 * rebuilt from the score wait in a sorted list until ProcessPendingSync works them off. The drum
 * track and search hint are bare pointers into the grid and must be dropped when their object
 * leaves it.
 */
#include "MIDI/MidiPart.h"

#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiIterator.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiModelHints.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiValueEvents.h"
#include "Score/ApplicationProperty.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <map>
#include <cstdlib>

namespace qv {

// Supplies the mode for the format and parse methods below whenever they are given a negative
// nMode.
int GetMidiTimeDisplayMode()
{
    return ApplicationIntProperty(PROP_MIDI_TIME_DISPLAY, MIDI_TIME_BAR_BEAT_TICK);
}

CMidiPart::CMidiPart(int nId, CMidi* pMidi) : CMidiRangeSelectionObject(nId), m_pMidi(pMidi) {}

CMidiPart::~CMidiPart()
{
    DeleteTracksAndSystems();
}

// Empties the part but keeps its styles, so a track inserted afterwards still receives them from
// m_stylesGroup.
void CMidiPart::DeleteTracksAndSystems()
{
    // The sync lists hold bare measure pointers, so they are emptied before the tracks and systems
    // are deleted.
    m_pending.clear();
    m_recent.clear();
    for (CMidiTrack* pTrack : m_tracks)
        delete pTrack;
    m_tracks.clear();
    // Only an alias of an entry in m_tracks, already deleted by the loop above; it must not be
    // deleted again.
    m_pDrumTrack = nullptr;
    for (CMidiSystem* pSystem = m_pFirstSystem; pSystem != nullptr;) {
        // The link is read before the delete, since it lives inside the deleted system.
        CMidiSystem* pNext = pSystem->m_pNext;
        delete pSystem;
        pSystem = pNext;
    }
    m_pFirstSystem = m_pLastSystem = m_pSearchHint = nullptr;
    m_nSystemCount = 0;
}

void CMidiPart::GetSelectionChildren(std::vector<CMidiObject*>* pChildren) const
{
    pChildren->assign(m_tracks.begin(), m_tracks.end());
}

// The part and its tracks share one range: StoreRange gets the raw bounds together with the part's
// end time, and the tracks are then given the stored members instead of the arguments.
void CMidiPart::SetPendingSelectedInRange(int nFrom, int nTo, DWORD dwVoiceMask)
{
    StoreRange(nFrom, nTo, GetEndTime());
    SetPendingSelected();
    for (CMidiTrack* pTrack : m_tracks)
        pTrack->SetPendingSelectedInRange(m_nRangeFrom, m_nRangeTo, dwVoiceMask);
}

// Null when there is no partner or the partner is not a CPart. The rest of the class reads null as
// "this part has no score" and changes its rules accordingly.
CPart* CMidiPart::GetScorePart() const
{
    return dynamic_cast<CPart*>(GetScorePartner());
}

// Lists the first unbroken run of systems that contain a selected measure; with systems 2, 3 and 5
// selected the order is 2, 3. Without any selection the free function of the same name fills the
// list, and without a score part it stays empty.
void CMidiPart::BuildPlayOrder(CPlayOrder* pOrder) const
{
    pOrder->clear();
    const CPart* pScorePart = GetScorePart();
    if (pScorePart == nullptr)
        return;
    const CSystemManager* pManager = pScorePart->GetSystemManager();
    pOrder->reserve(100);
    for (int i = 0; i < pManager->GetSystemCount(); ++i) {
        CSystem* pSystem = pManager->GetSystem(i);
        if (!pSystem->HasSelectedMeasure()) {
            // Before the run starts, unselected systems are skipped; once it has started, the
            // first one ends it.
            if (!pOrder->empty())
                return;
            continue;
        }
        pOrder->push_back({i, pSystem, 0});
    }
    if (pOrder->empty())
        qv::BuildPlayOrder(pScorePart, pOrder);
}

CString CMidiPart::GetTitle(bool bShort) const
{
    // The score's name wins over m_strName whenever a score part exists, even if the score's name
    // is empty; the title then shows the number alone, counted from 1.
    const CPart* pScorePart = GetScorePart();
    const CString strName = pScorePart != nullptr ? pScorePart->GetName() : m_strName;
    const UINT nNumber = UINT(m_nPartIndex + 1);
    CString strTitle;
    if (bShort) {
        if (strName.IsEmpty())
            strTitle.Format(UINT(24758), nNumber);
        else
            strTitle.Format(UINT(24759), nNumber, strName.GetString());
    } else {
        if (strName.IsEmpty())
            strTitle.Format(UINT(24760), nNumber);
        else
            strTitle.Format(UINT(24761), nNumber, strName.GetString());
    }
    return strTitle;
}

int CMidiPart::NewObjectId() const
{
    return m_pMidi != nullptr ? m_pMidi->NewObjectId() : 0;
}

// Leaves a single new track at index 0, the place from which GetFirstTrack and SplitChannels take
// it.
bool CMidiPart::Reset()
{
    StopPlayback();
    DeleteTracksAndSystems();
    InsertTrack(0, new CMidiTrack(NewObjectId(), this, true));
    return true;
}

void CMidiPart::StopPlayback()
{
    if (m_pMidi != nullptr)
        m_pMidi->StopPlayback();
}

// Restores the rule that m_nIndex equals the place in m_tracks, on which IndexOfTrack relies. It
// must follow each insertion or erasure, starting at the first place that changed.
void CMidiPart::RenumberTracks(int nFrom)
{
    for (int i = std::max(0, nFrom); i < int(m_tracks.size()); ++i)
        m_tracks[size_t(i)]->m_nIndex = i;
    // First track numbers from this part on (a part inserted into the model
    // takes its own here, with its first track).
    if (m_pMidi == nullptr || m_pMidi->GetPart(m_nPartIndex) != this)
        return;
    // Each part's first track number continues where the part before it stops: after a first part
    // with 3 tracks the second starts at 3, and if that has 2 the third starts at 5. Hence later
    // parts are updated too.
    for (int i = m_nPartIndex; i < m_pMidi->GetPartCount(); ++i) {
        const CMidiPart* pPrev = m_pMidi->GetPart(i - 1);
        m_pMidi->GetPart(i)->m_nFirstTrackNumber =
            pPrev != nullptr ? pPrev->m_nFirstTrackNumber + pPrev->GetTrackCount() : 0;
    }
}

// Returns false for null or a track already listed here, and the caller then still has to dispose
// of it. An index out of range is clamped, so -1 inserts at the front and a large one appends.
bool CMidiPart::InsertTrack(int nIndex, CMidiTrack* pTrack)
{
    StopPlayback();
    if (pTrack == nullptr || IndexOfTrack(pTrack) >= 0)
        return false;
    nIndex = std::clamp(nIndex, 0, int(m_tracks.size()));
    m_tracks.insert(m_tracks.begin() + nIndex, pTrack);
    pTrack->m_pPart = this;
    RenumberTracks(nIndex);
    // Needs the track to be listed and linked to the part already; this is how a late track
    // catches up with styles added before it.
    pTrack->CopyStylesFrom(m_stylesGroup);

    // Every system gets a slot for the track, filled with its measures in order.
    CMidiMeasure* pMeasure = pTrack->m_pFirstMeasure;
    // Slots are indexed like m_tracks, so each system must get one at nIndex even if the track has
    // no measure left for it; otherwise the slots of the later tracks would be off by one.
    for (CMidiSystem* pSystem = m_pFirstSystem; pSystem != nullptr; pSystem = pSystem->m_pNext) {
        pSystem->InsertMeasureSlot(nIndex);
        if (pMeasure != nullptr) {
            pSystem->SetMeasure(nIndex, pMeasure);
            pMeasure->m_pSystem = pSystem;
            pMeasure = pMeasure->m_pNext;
        }
    }
    // Measures beyond the last system get systems of their own.
    while (pMeasure != nullptr) {
        // True would give a new measure to each track in the list, including this one, whose own
        // measure is waiting to be placed.
        CMidiSystem* pSystem = AppendSystem(false);
        pSystem->SetMeasure(nIndex, pMeasure);
        pMeasure->m_pSystem = pSystem;
        pMeasure = pMeasure->m_pNext;
    }
    if (m_pMidi != nullptr) {
        CMidiTrackInsertHint inserted(pTrack);
        m_pMidi->UpdateViews(CMidiTrackInsertHint::kKind, &inserted);
    }
    return true;
}

bool CMidiPart::AppendTrack(CMidiTrack* pTrack)
{
    return InsertTrack(int(m_tracks.size()), pTrack);
}

// Takes the track out of the list and out of each system's slots. With bDelete false the track
// survives, detached, and belongs to the caller.
bool CMidiPart::RemoveTrack(CMidiTrack* pTrack, bool bDelete)
{
    StopPlayback();
    const int nIndex = IndexOfTrack(pTrack);
    if (nIndex < 0)
        return false;
    if (m_pMidi != nullptr) {
        // Views are told twice: now, while the track is still listed and its index holds, and
        // again once it is out but not yet deleted.
        CMidiTrackRemoveHint removing(CMidiTrackRemoveHint::kRemoving, pTrack, pTrack->GetId());
        m_pMidi->UpdateViews(CMidiTrackRemoveHint::kRemoving, &removing);
    }
    if (m_pDrumTrack == pTrack)
        m_pDrumTrack = nullptr;
    m_tracks.erase(m_tracks.begin() + nIndex);
    // nIndex now names the track that moved up into the gap, so numbering resumes there; the slots
    // below are removed at the same index to stay in step.
    RenumberTracks(nIndex);
    for (CMidiSystem* pSystem = m_pFirstSystem; pSystem != nullptr; pSystem = pSystem->m_pNext)
        pSystem->RemoveMeasureSlot(nIndex);
    for (CMidiMeasure* pMeasure = pTrack->m_pFirstMeasure; pMeasure != nullptr; pMeasure = pMeasure->m_pNext) {
        // The measures may still be queued for a sync that reaches their system, which they are
        // about to lose.
        RemovePendingSync(pMeasure);
        pMeasure->m_pSystem = nullptr; // the track keeps its measures, not the columns
    }
    // m_pPart still points here, so it is this -1 that makes IndexOfTrack reject the removed
    // track.
    pTrack->m_nIndex = -1;
    if (m_pMidi != nullptr) {
        CMidiTrackRemoveHint removed(CMidiTrackRemoveHint::kRemoved, pTrack, pTrack->GetId());
        m_pMidi->UpdateViews(CMidiTrackRemoveHint::kRemoved, &removed);
    }
    if (bDelete)
        delete pTrack;
    return true;
}

CMidiTrack* CMidiPart::GetTrack(int nIndex) const
{
    if (nIndex < 0 || nIndex >= int(m_tracks.size()))
        return nullptr;
    return m_tracks[size_t(nIndex)];
}

// The exclusion takes the first track to be the control track and does not ask it: 5 tracks give
// 4, an empty part gives 0.
int CMidiPart::GetTrackCount(bool bExcludeControl) const
{
    const int nCount = int(m_tracks.size());
    if (bExcludeControl && nCount > 0 && m_tracks.front() != nullptr)
        return nCount - 1;
    return nCount;
}

CMidiTrack* CMidiPart::GetFirstTrack() const
{
    return m_tracks.empty() ? nullptr : m_tracks.front();
}

int CMidiPart::IndexOfTrack(const CMidiTrack* pTrack) const
{
    if (pTrack == nullptr || pTrack->m_pPart != this)
        return -1;
    // Every change to the list renumbers the tracks after it, so a listed
    // track knows its place: events ask for it one by one, and a search of
    // the list made a file of thousands of tracks take seconds to read.
    const int nIndex = pTrack->m_nIndex;
    // The stored index counts only if that place really holds this track, so a removed track
    // yields -1 rather than a stale place.
    return nIndex >= 0 && nIndex < int(m_tracks.size()) && m_tracks[size_t(nIndex)] == pTrack ? nIndex : -1;
}

CMidiTrack* CMidiPart::FindTrackById(int nId) const
{
    for (CMidiTrack* pTrack : m_tracks) {
        if (pTrack->GetId() == nId)
            return pTrack;
    }
    return nullptr;
}

// Refills the existing drum track, or creates one at the end of the list on first use. Returns
// null only if the new track could not be inserted.
CMidiTrack* CMidiPart::UpdateDrumTrack()
{
    if (m_pDrumTrack != nullptr) {
        m_pDrumTrack->FillDrumPattern(m_pFirstSystem);
        return m_pDrumTrack;
    }
    auto* pTrack = new CMidiTrack(NewObjectId(), this, false);
    if (!AppendTrack(pTrack)) {
        delete pTrack;
        return nullptr;
    }
    CString strName;
    strName.LoadString(24762);
    pTrack->SetName(strName);
    pTrack->SetEditable(false);
    // InsertTrack gave the new track empty slots only, so each system gets a measure here before
    // the pattern is filled in.
    for (CMidiSystem* pSystem = m_pFirstSystem; pSystem != nullptr; pSystem = pSystem->m_pNext)
        pTrack->AppendMeasure(new CMidiMeasure(NewObjectId()), pSystem);
    // Set before the styles are copied: InsertTrack copied them once already, but at that time
    // m_pDrumTrack did not yet name this track.
    m_pDrumTrack = pTrack;
    // Drums keep their pattern's time: no swing, no randomiser.
    pTrack->CopyStylesFrom(m_stylesGroup);
    pTrack->FillDrumPattern(m_pFirstSystem);
    return pTrack;
}

void CMidiPart::AddStyle(CMidiStyle* pStyle)
{
    if (pStyle == nullptr)
        return;
    // The group keeps the style for tracks inserted later; the loop hands it to those already
    // present.
    m_stylesGroup.AddStyle(pStyle);
    // Runs over a copy of the list, so the loop stays valid even if a call changes m_tracks.
    for (CMidiTrack* pTrack : std::vector<CMidiTrack*>(m_tracks))
        pTrack->AddStyle(pStyle);
}

void CMidiPart::RemoveStyle(int nKind)
{
    m_stylesGroup.RemoveStyle(nKind);
    for (CMidiTrack* pTrack : std::vector<CMidiTrack*>(m_tracks))
        pTrack->RemoveStyle(nKind);
}

void CMidiPart::ReapplyStyles()
{
    for (CMidiTrack* pTrack : std::vector<CMidiTrack*>(m_tracks))
        pTrack->ReapplyStyles();
}

void CMidiPart::CopyStylesFrom(const CMidiStylesGroup& styles)
{
    m_stylesGroup.CopyFrom(styles);
    for (CMidiTrack* pTrack : m_tracks)
        pTrack->CopyStylesFrom(styles);
}

namespace {

// Where an event of the first track goes when its channels get tracks:
// a channel event to its channel's track; the end of track, tempo, time
// and key stay; anything else to the fallback. Null: it stays.
CMidiTrack* SplitTarget(CMidiTrackEvent* pEvent, const std::array<CMidiTrack*, 16>& byChannel, CMidiTrack* pFallback)
{
    if (auto* pChannelEvent = dynamic_cast<CMidiEvent*>(pEvent)) {
        const int nChannel = pChannelEvent->GetChannel();
        // A channel without a track of its own yields null as well, so its events stay in the
        // first track.
        return nChannel >= 0 && nChannel < 16 ? byChannel[size_t(nChannel)] : nullptr;
    }
    if (pEvent->GetStoredStatus() == 0xFF) {
        switch (pEvent->GetType()) {
        case 0x2F:
        case 0x51:
        case 0x58:
        case 0x59:
            return nullptr;
        default:
            break;
        }
    }
    return pFallback;
}

} // namespace

// Moves events out of the first track, either to one new track per used channel or, with
// bByChannel false, all to a single new track at the end. Events move only between measures of the
// same system, so they keep their column.
void CMidiPart::SplitChannels(bool bByChannel)
{
    CMidiTrack* pSource = GetFirstTrack();
    if (m_pFirstSystem == nullptr || pSource == nullptr)
        return;
    StopPlayback();
    // The new tracks end where the source does; without a placed end of track, the end of the last
    // system is used.
    const CMidiMetaEOT* pEnd = pSource->GetEndOfTrack();
    const int nEnd = pEnd != nullptr && pEnd->GetMeasure() != nullptr
                         ? pEnd->GetTime()
                         : m_pLastSystem->GetStart() + m_pLastSystem->GetLength();
    std::array<CMidiTrack*, 16> byChannel{};
    // InsertTrack supplies slots only, so the new track gets a measure in each system; without
    // them the move below would find no target and leave the events in place.
    const auto newTrack = [this, nEnd](int nIndex) -> CMidiTrack* {
        auto* pTrack = new CMidiTrack(NewObjectId(), this, false);
        if (!InsertTrack(nIndex, pTrack)) {
            delete pTrack;
            return nullptr;
        }
        for (CMidiSystem* pSystem = m_pFirstSystem; pSystem != nullptr; pSystem = pSystem->m_pNext)
            pTrack->AppendMeasure(new CMidiMeasure(NewObjectId()), pSystem);
        pTrack->SetEndTime(nEnd);
        return pTrack;
    };
    CMidiTrack* pFallback = pSource;
    if (bByChannel) {
        for (const auto& [pInstrument, nUses] : pSource->GetUseCounts()) {
            const int nChannel = pInstrument->GetChannel();
            // Unused instruments get no track, and several instruments on one channel share the
            // first track made for it.
            if (nUses <= 0 || nChannel < 0 || nChannel > 15 || byChannel[size_t(nChannel)] != nullptr)
                continue;
            // The channel tracks follow the first track in channel order.
            const int nIndex = 1 + int(std::count_if(byChannel.begin(), byChannel.begin() + nChannel,
                                                     [](const CMidiTrack* p) { return p != nullptr; }));
            byChannel[size_t(nChannel)] = newTrack(nIndex);
        }
        // The first track behind the source takes the events without a channel. If there is none,
        // the fallback remains the source and the events stay.
        if (GetTrackCount() >= 2)
            pFallback = GetTrack(1);
    } else {
        pFallback = newTrack(GetTrackCount());
        if (pFallback == nullptr)
            return;
        byChannel.fill(pFallback);
    }
    for (CMidiMeasure* pMeasure = pSource->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
        // A copy, because removing events below changes the list that the measure hands out.
        const std::vector<CMidiTrackEvent*> events(pMeasure->GetEvents().begin(), pMeasure->GetEvents().end());
        for (CMidiTrackEvent* pEvent : events) {
            // A note's end goes with its note.
            if (pEvent->GetStoredStatus() == 0x80)
                continue;
            CMidiTrack* pTarget = SplitTarget(pEvent, byChannel, pFallback);
            CMidiMeasure* pTo = pTarget != nullptr && pTarget != pSource && pMeasure->GetSystem() != nullptr
                                    ? pMeasure->GetSystem()->GetTrackMeasure(pTarget)
                                    : nullptr;
            if (pTo == nullptr || pTo == pMeasure)
                continue;
            // The event itself must survive the removal, since the next line puts the same object
            // into the target measure.
            pMeasure->RemoveEvent(pEvent, false);
            pTo->AddEvent(pEvent);
        }
    }
}

// Without a score, every track but the control track may go. With one, the drum track is fixed,
// and another track may go only while more than one staff is visible, so the score keeps at least
// one.
bool CMidiPart::CanRemoveTrack(const CMidiTrack* pTrack) const
{
    if (pTrack == nullptr)
        return false;
    const CPart* pScorePart = GetScorePart();
    if (pScorePart == nullptr)
        return !pTrack->IsControlTrack();
    if (pTrack == m_pDrumTrack)
        return false;
    return pScorePart->GetSystemManager()->CountVisibleStaves() > 1;
}

bool CMidiPart::IsAnyPendingSelected() const
{
    if (IsPendingSelected())
        return true;
    return std::any_of(m_tracks.begin(), m_tracks.end(),
                       [](const CMidiTrack* pTrack) { return pTrack->IsAnyPendingSelected(); });
}

CMidiSystem* CMidiPart::GetSystem(int nPosition) const
{
    if (nPosition < 0)
        return nullptr;
    CMidiSystem* pSystem = m_pFirstSystem;
    while (pSystem != nullptr && nPosition-- > 0)
        pSystem = pSystem->m_pNext;
    return pSystem;
}

CMidiSystem* CMidiPart::FindSystemById(int nId) const
{
    for (CMidiSystem* pSystem = m_pFirstSystem; pSystem != nullptr; pSystem = pSystem->m_pNext) {
        if (pSystem->GetId() == nId)
            return pSystem;
    }
    return nullptr;
}

// Searches the list rather than trusting m_nIndex, so a system that was unlinked but still points
// to this part yields -1.
int CMidiPart::IndexOfSystem(const CMidiSystem* pSystem) const
{
    if (pSystem == nullptr || pSystem->m_pPart != this)
        return -1;
    int nIndex = 0;
    for (const CMidiSystem* p = m_pFirstSystem; p != nullptr; p = p->m_pNext, ++nIndex) {
        if (p == pSystem)
            return nIndex;
    }
    return -1;
}

// With bEndInside, a tick on a boundary belongs to the system that ends there: with starts 0 and
// 1920, tick 1920 gives the second system normally and the first with the flag. Ticks before the
// first system give the first and ticks past the end give the last, so null means that the part is
// empty.
CMidiSystem* CMidiPart::FindSystemAt(int nTick, bool bEndInside) const
{
    // Starts never decrease along the list, so the answer is the last system
    // starting at or before the tick; walk to it from the last answer rather
    // than from the first system.
    const long long nInside = bEndInside ? 1 : 0;
    const auto startsBy = [&](const CMidiSystem* pSystem) { return pSystem->m_nStart + nInside <= nTick; };
    CMidiSystem* pFound = m_pSearchHint != nullptr ? m_pSearchHint : m_pFirstSystem;
    if (pFound == nullptr)
        return nullptr;
    if (startsBy(pFound)) {
        while (pFound->m_pNext != nullptr && startsBy(pFound->m_pNext))
            pFound = pFound->m_pNext;
    } else {
        while (pFound->m_pPrev != nullptr && !startsBy(pFound))
            pFound = pFound->m_pPrev;
    }
    m_pSearchHint = pFound;
    return pFound;
}

// Searches outward from a known system without touching the shared hint. It first walks forward
// over each system that starts by the tick; only if that moves nowhere does it look back.
CMidiSystem* CMidiPart::FindSystemFrom(CMidiSystem* pStart, int nTick, bool bEndInside) const
{
    if (pStart == nullptr)
        return FindSystemAt(nTick, bEndInside);
    const long long nInside = bEndInside ? 1 : 0;
    CMidiSystem* pResult = pStart;
    bool bMoved = false;
    while (pResult->m_pNext != nullptr && nTick >= pResult->m_pNext->m_nStart + nInside) {
        pResult = pResult->m_pNext;
        bMoved = true;
    }
    if (bMoved)
        return pResult;
    CMidiSystem* pCandidate = pStart;
    // Goes back while the systems still end after the tick and keeps the earliest. With ends 1920,
    // 3840 and 5760, tick 2000 searched from the third system stops at the second, since the first
    // ends too early.
    while (pCandidate != nullptr && nTick < pCandidate->GetEndTime() + nInside) {
        pResult = pCandidate;
        pCandidate = pCandidate->m_pPrev;
    }
    return pResult;
}

// Unlike FindSystemAt, extends the part until the tick is covered, so a lookup may change the
// model and stop playback. Null means that the tick would need too many systems.
CMidiSystem* CMidiPart::GetSystemAt(int nTick, bool bEndInside)
{
    const long long nInside = bEndInside ? 1 : 0;
    if (m_pFirstSystem == nullptr)
        AppendSystem(true);
    CMidiSystem* pSystem = FindSystemAt(nTick, bEndInside);
    if (pSystem == nullptr || nTick < pSystem->GetEndTime() + nInside)
        return pSystem;
    // A tick past the last system: how many 4/4 systems would reach it is
    // known beforehand, so a huge tick (a damaged duration, an edit far
    // out) appends none rather than hundreds of thousands of columns.
    const long long nBar = m_pMidi != nullptr ? 4LL * m_pMidi->GetDivision() : 0;
    // With a division of 480 a bar is 1920 ticks: one system ending at 1920 and tick 5000 give 1 +
    // 3080 / 1920 = 2 to hold against the limit. The division rounds down, so it is an estimate;
    // here the loop appends two systems.
    if (nBar > 0 && m_nSystemCount + (nTick + nInside - pSystem->GetEndTime()) / nBar >= kMaxSystems)
        return nullptr;
    while (pSystem != nullptr && nTick >= pSystem->GetEndTime() + nInside) {
        CMidiSystem* pAppended = AppendSystem(true);
        // A system without length moves no further: stop rather than append forever.
        if (pAppended->GetLength() <= 0) {
            pSystem = pAppended;
            break;
        }
        pSystem = pAppended;
    }
    return pSystem;
}

void CMidiPart::RenumberSystems(CMidiSystem* pFrom)
{
    // Continues from the predecessor's index, so everything before pFrom must be numbered
    // correctly already.
    int nIndex = pFrom != nullptr && pFrom->m_pPrev != nullptr ? pFrom->m_pPrev->m_nIndex + 1 : 0;
    for (CMidiSystem* pSystem = pFrom; pSystem != nullptr; pSystem = pSystem->m_pNext)
        pSystem->m_nIndex = nIndex++;
}

// Links a new one-bar system in before nPosition; a position that is negative or past the end
// appends. The search hint may stay, as it is only a starting point for a walk in both directions.
CMidiSystem* CMidiPart::InsertSystem(int nId, int nPosition, bool bMeasures)
{
    StopPlayback();
    auto* pSystem = new CMidiSystem(nId, this);
    pSystem->m_nBarCount = 1;
    CMidiSystem* pBefore = nPosition >= 0 && nPosition < m_nSystemCount ? GetSystem(nPosition) : nullptr;
    pSystem->m_pNext = pBefore;
    pSystem->m_pPrev = pBefore != nullptr ? pBefore->m_pPrev : m_pLastSystem;
    if (pSystem->m_pPrev != nullptr)
        pSystem->m_pPrev->m_pNext = pSystem;
    else
        m_pFirstSystem = pSystem;
    if (pBefore != nullptr)
        pBefore->m_pPrev = pSystem;
    else
        m_pLastSystem = pSystem;
    ++m_nSystemCount;
    pSystem->RecalcStartTimes();
    // Must come before the measures are inserted below, because they are placed by the system's
    // new index.
    RenumberSystems(pSystem);

    const bool bLinked = GetScorePart() != nullptr;
    for (CMidiTrack* pTrack : m_tracks) {
        // In a part linked to a score, tracks without a staff get a measure even if bMeasures is
        // false.
        if (bMeasures || (bLinked && pTrack->GetStaff() == nullptr))
            pTrack->InsertMeasure(pSystem->m_nIndex, new CMidiMeasure(NewObjectId()), pSystem);
    }
    return pSystem;
}

CMidiSystem* CMidiPart::AppendSystem(bool bMeasures)
{
    return InsertSystem(NewObjectId(), m_nSystemCount, bMeasures);
}

// Unlinks the system without deleting it, so the caller has to keep or delete it. Returns false if
// the system is not in this part's list.
bool CMidiPart::RemoveSystem(CMidiSystem* pSystem, bool bRemoveAllMeasures)
{
    StopPlayback();
    if (IndexOfSystem(pSystem) < 0)
        return false;
    // The hint may be the very system that leaves; a later search starting there would be cut off
    // from the list.
    m_pSearchHint = nullptr;
    CMidiSystem* pNext = pSystem->m_pNext;
    if (pSystem->m_pPrev != nullptr)
        pSystem->m_pPrev->m_pNext = pNext;
    else
        m_pFirstSystem = pNext;
    if (pNext != nullptr)
        pNext->m_pPrev = pSystem->m_pPrev;
    else
        m_pLastSystem = pSystem->m_pPrev;
    pSystem->m_pNext = pSystem->m_pPrev = nullptr;
    --m_nSystemCount;
    RenumberSystems(pNext);
    if (pNext != nullptr)
        pNext->RecalcStartTimes();

    const bool bLinked = GetScorePart() != nullptr;
    for (int i = 0; i < pSystem->GetMeasureCount(); ++i) {
        CMidiMeasure* pMeasure = pSystem->GetMeasure(i);
        CMidiTrack* pTrack = GetTrack(i);
        if (pMeasure == nullptr || pTrack == nullptr)
            continue;
        // The counterpart of the rule in InsertSystem: in a linked part, measures without a score
        // measure go even when the caller wants to keep the rest.
        if (bRemoveAllMeasures || (bLinked && pMeasure->GetScoreMeasure() == nullptr))
            pTrack->RemoveMeasure(pMeasure, false, true);
    }
    // Marks the system as unlisted; GetBarIndex tests for this, since m_pPart still points here.
    pSystem->m_nIndex = -1;
    return true;
}

int CMidiPart::GetEndTime() const
{
    return m_pLastSystem != nullptr ? m_pLastSystem->m_nStart + m_pLastSystem->GetLength() : 0;
}

int CMidiPart::GetBarIndex(const CMidiSystem* pSystem) const
{
    if (pSystem == nullptr || pSystem->m_pPart != this || pSystem->m_nIndex < 0)
        return -1;
    return pSystem->m_nFirstBar;
}

int CMidiPart::GetLastBarNumber() const
{
    return m_pLastSystem != nullptr ? m_pLastSystem->m_nFirstBar + 1 : 0;
}

// Results count from 0. A system may hold several bars, so whole bars are split off first: time
// 6000 in a system starting at 1920 with first bar 1 and bars of 1920 leaves 4080, which gives bar
// 3 and a rest of 240 for SplitTicks. Times past the last system go on in its bar length.
void CMidiPart::TimeToBarBeatTick(int nTime, int* pBar, int* pBeat, int* pTick) const
{
    *pBar = 0;
    *pBeat = 0;
    if (m_pFirstSystem == nullptr)
        return;
    // The last system starting by the time, found from the last answer: a
    // dump or list formats its times in order.
    const CMidiSystem* pSystem = FindSystemAt(nTime, false);
    *pBar = pSystem->m_nFirstBar;
    int nRest = nTime - pSystem->m_nStart;
    const int nBarLength = pSystem->GetBarLength();
    if (nBarLength > 0 && nRest >= nBarLength) {
        *pBar += nRest / nBarLength;
        nRest %= nBarLength;
    }
    pSystem->SplitTicks(nRest, pBeat, pTick);
}

// The way back from TimeToBarBeatTick, with arguments counted from 0. Negative input or a part
// without systems gives 0. The sum is kept in 64 bits and capped at INT_MAX, as large bar numbers
// would overflow an int.
int CMidiPart::BarBeatTickToTime(int nBar, int nBeat, int nTick) const
{
    if (nBar < 0 || nBeat < 0 || nTick < 0 || m_pFirstSystem == nullptr)
        return 0;
    const CMidiSystem* pSystem = m_pFirstSystem;
    long long nRemaining = pSystem->m_nBarCount;
    long long nBars = nBar;
    long long nBeats = nBeat;
    long long nSum = 0;
    while (nBars > 0) {
        const long long nBarLength = pSystem->GetBarLength();
        const long long nNumerator = pSystem->m_metrum.numerator;
        const long long nTaken = std::min(nRemaining, nBars);
        nBars -= nTaken;
        nRemaining -= nTaken;
        nSum += nTaken * nBarLength;
        // With two 4/4 bars of 1920 in one system, bar 1 and beat 5 first add 1920; the 5 beats
        // then become one more bar and beat 1, so the sum reaches 3840 and ends at 4320 with 480
        // ticks per beat.
        if (nBars == 0 && nNumerator > 0 && nBeats >= nNumerator) {
            // Beats beyond the bar spill into the next bar.
            nBeats -= nNumerator;
            nBars = 1;
            if (nRemaining > 0)
                continue;
        }
        // Bars used up at the end of this system's own bars land in the next
        // system, whose beats then count.
        if (nBars == 0 && nRemaining > 0)
            break;
        if (pSystem->m_pNext != nullptr) {
            pSystem = pSystem->m_pNext;
            nRemaining = pSystem->m_nBarCount;
            continue;
        }
        if (nBars == 0)
            break;
        // Beyond the last system bars take its bar length.
        nSum += nBarLength * nBars;
        // Spare beats also turn into whole bars: in a single 4/4 bar of 1920, bar 3 and beat 6
        // give 5760, plus 1920 for one bar, with 2 beats left for the step below.
        if (nNumerator > 0) {
            nSum += nBarLength * (nBeats / nNumerator);
            nBeats %= nNumerator;
        }
        break;
    }
    if (nBeats > 0)
        nSum += nBeats * pSystem->GetTicksPerBeat();
    nSum += nTick;
    return int(std::min<long long>(nSum, INT_MAX));
}

CString CMidiPart::FormatTime(int nTime, int nMode) const
{
    if (nMode < 0)
        nMode = GetMidiTimeDisplayMode();
    CString strText;
    if (nMode == MIDI_TIME_TICKS) {
        // Going through unsigned int first keeps the value within 32 bits where long is wider: -1
        // prints as 4294967295.
        strText.Format("%lu", static_cast<unsigned long>(static_cast<unsigned int>(nTime)));
        return strText;
    }
    int nBar = 0, nBeat = 0, nTick = 0;
    TimeToBarBeatTick(nTime, &nBar, &nBeat, &nTick);
    return FormatBarBeatTick(nBar, nBeat, nTick, nMode);
}

CString CMidiPart::FormatBarBeatTick(int nBar, int nBeat, int nTick, int nMode) const
{
    if (nMode < 0)
        nMode = GetMidiTimeDisplayMode();
    if (nMode == MIDI_TIME_TICKS)
        return FormatTime(BarBeatTickToTime(nBar, nBeat, nTick), nMode);
    CString strText;
    // Bar and beat are shown from 1, the tick from 0 and padded to four digits: 3, 0, 240 becomes
    // "4:1:0240".
    strText.Format("%u:%u:%04u", unsigned(nBar + 1), unsigned(nBeat + 1), unsigned(nTick));
    return strText;
}

// Reads what FormatTime writes, in the same mode, and returns -1 for text it cannot use.
int CMidiPart::ParseTime(const char* pszText, int nMode) const
{
    if (pszText == nullptr)
        return -1;
    if (nMode < 0)
        nMode = GetMidiTimeDisplayMode();
    if (nMode == MIDI_TIME_TICKS) {
        char* pEnd = nullptr;
        errno = 0;
        const long long nValue = std::strtoll(pszText, &pEnd, 10);
        if (errno == ERANGE || nValue > INT_MAX || nValue < INT_MIN)
            return -1;
        // strtoll also returns 0 for text that is no number, so a 0 counts only if nothing follows
        // it: "12x" gives 12, but "x" gives -1.
        if (nValue != 0 || *pEnd == '\0')
            return int(nValue);
        return -1;
    }
    // Up to three numbers "bar:beat:tick", as far as the text goes; a
    // number that is missing counts 0. Numbers beyond an int are held at
    // its limits rather than read into undefined values.
    long long values[3] = {0, 0, 0};
    const char* pszNext = pszText;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (*pszNext != ':')
                break;
            ++pszNext;
        }
        char* pEnd = nullptr;
        const long long nValue = std::strtoll(pszNext, &pEnd, 10);
        if (pEnd == pszNext)
            break;
        values[i] = std::clamp<long long>(nValue, INT_MIN, INT_MAX);
        pszNext = pEnd;
    }
    // Bar and beat count from 1 in the text.
    const long long nBar = values[0] - 1;
    const long long nBeat = values[1] - 1;
    const long long nTick = values[2];
    // "4:1:0240" arrives here as 3, 0, 240, and "5:2" as 4, 1, 0. A missing beat counts 0 and so
    // becomes -1, which rejects the text; only the tick may be left out.
    if (nBar < 0 || nBeat < 0 || nTick < 0)
        return -1;
    return BarBeatTickToTime(int(nBar), int(nBeat), int(nTick));
}

// Queues a measure once. m_pending holds all waiting measures in order, m_recent those that
// ProcessPendingSync has not yet looked at.
void CMidiPart::AddPendingSync(CMidiMeasure* pMeasure)
{
    if (pMeasure == nullptr || std::find(m_pending.begin(), m_pending.end(), pMeasure) != m_pending.end())
        return;
    m_recent.push_front(pMeasure);
    // Into measure order; among equals the newest first.
    auto position = m_pending.begin();
    while (position != m_pending.end() && CompareMeasures(*position, pMeasure))
        ++position;
    m_pending.insert(position, pMeasure);
}

void CMidiPart::RemovePendingSync(CMidiMeasure* pMeasure)
{
    m_pending.remove(pMeasure);
    m_recent.remove(pMeasure);
}

// Works in two stages: the set of waiting measures is first completed, then each is rebuilt from
// the score in measure order.
void CMidiPart::ProcessPendingSync(bool bReapply)
{
    // Queuing a system's first measure refills m_recent, hence the outer loop. AddPendingSync
    // refuses measures already waiting, so these additions run out once each system's first
    // measure is in.
    while (!m_recent.empty()) {
        const std::list<CMidiMeasure*> recent = std::move(m_recent);
        // A list that was moved from is valid but its content is unspecified, so it is emptied
        // explicitly before new entries arrive.
        m_recent.clear();
        for (CMidiMeasure* pMeasure : recent) {
            if (bReapply)
                pMeasure->Resynchronize(true);
            if (pMeasure->GetSystem() != nullptr)
                AddPendingSync(pMeasure->GetSystem()->GetFirstMeasure());
        }
    }
    if (!m_pending.empty() && m_pMidi != nullptr)
        m_pMidi->EnsureTempoEvent();
    // Start times are recomputed once, from the first system that takes its
    // length from the score.
    for (CMidiMeasure* pMeasure : m_pending) {
        CMidiSystem* pSystem = pMeasure->GetSystem();
        if (pSystem != nullptr && !pSystem->IsFixedLength() && pSystem->GetScoreSystem() != nullptr) {
            pSystem->RecalcStartTimes();
            break;
        }
    }
    // A copy, so the loop stays valid if a rebuild queues or removes measures. Whatever is queued
    // meanwhile is dropped by the clearing below.
    const std::list<CMidiMeasure*> pending = m_pending;
    for (CMidiMeasure* pMeasure : pending)
        pMeasure->RebuildFromScore(false);
    m_pending.clear();
    m_recent.clear();
}

// Walks the part's events in performed order and gives each channel event the instrument of the
// latest program change for its port and channel.
void CMidiPart::RebindInstruments(CTransaction* pTransaction)
{
    if (pTransaction == nullptr)
        return;
    constexpr int kUndoChangeMidiChannel = IDS_UNDO_CHANGE_MIDI_CHANNEL; // "Change midi channel"
    // Instruments by port and channel, as the program changes walked so far
    // left them: per track and for the whole part.
    using Governing = std::map<std::pair<int, int>, CMidiInstrument*>;
    Governing part;
    std::map<const CMidiTrack*, Governing> tracks;
    std::vector<std::pair<CMidiEvent*, CMidiInstrument*>> changes;
    CMidiFlatIterator walk(true, this, nullptr, false);
    walk.Seek(MIDI_MODE_PERFORMED, 0);
    while (walk.Next()) {
        auto* pEvent = dynamic_cast<CMidiEvent*>(walk.GetCursor().GetEvent());
        CMidiInstrument* pInstrument = pEvent != nullptr ? pEvent->GetInstrument() : nullptr;
        if (pInstrument == nullptr)
            continue;
        const std::pair<int, int> key(pInstrument->GetPort(), pInstrument->GetChannel());
        Governing& track = tracks[pEvent->GetTrack()];
        // A program change sets the instrument for its own track and for the part; it is not
        // itself rebound.
        if (dynamic_cast<CMidiProgramChange*>(pEvent) != nullptr) {
            track[key] = part[key] = pInstrument;
            continue;
        }
        auto it = track.find(key);
        // The track's own program change wins; otherwise the latest one in the part counts. If
        // track 1 set instrument A on channel 3, an event on channel 3 of track 2, which has no
        // program change yet, gets A. With neither, the event keeps its instrument.
        if (it == track.end() && (it = part.find(key)) == part.end())
            continue;
        if (it->second != pInstrument)
            changes.emplace_back(pEvent, it->second);
    }
    // Changed after the walk: an instrument's channel may be assigned anew
    // as its use changes, which must not change the keys of events to come.
    pTransaction->Begin(kUndoChangeMidiChannel);
    for (const auto& [pEvent, pInstrument] : changes)
        pEvent->ChangeInstrument(pTransaction, pInstrument);
    pTransaction->End();
}

} // namespace qv
