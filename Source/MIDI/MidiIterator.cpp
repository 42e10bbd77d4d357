/*
 * Walks MIDI events in time order, forward or backward, for one track or for many merged together.
 * A track iterator goes from system to system, either along the part's own chain or through a play
 * order in which systems may recur, and yields a marker without an event where that order jumps.
 * The flat iterator keeps its track iterators sorted by time and treats the front one as current
 * going forward, the back one going backward. A seek stops just short of the wanted time, so Next
 * must be called before the first event can be read. Track iterators borrow the play orders, which
 * must outlive them.
 */
#include "MIDI/MidiIterator.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiTrackEvent.h"
#include "Score/Measure.h"
#include "Score/System.h"

#include <algorithm>
#include <climits>

namespace qv {

// ---------------------------------------------------------------- cursor

bool CMidiEventCursor::Set(CMidiTrackEvent* pEvent, int nDirection)
{
    // With no separate position, the measure and the time both come from the event itself.
    m_pPositionMeasure = nullptr;
    m_pEvent = pEvent;
    m_nDirection = nDirection;
    return pEvent != nullptr;
}

bool CMidiEventCursor::SetAt(CMidiTrackEvent* pEvent, CMidiMeasure* pMeasure, int nDirection)
{
    m_pEvent = pEvent;
    m_nDirection = nDirection;
    // The measure is stored just when it differs from the event's own: under a measure-repeat
    // sign, where the event belongs to an earlier measure, or for a jump marker, which has no
    // event.
    m_pPositionMeasure = pEvent == nullptr || pMeasure != pEvent->GetMeasure() ? pMeasure : nullptr;
    // A jump marker counts as a position, so a measure without an event still gives true.
    return pEvent != nullptr || pMeasure != nullptr;
}

void CMidiEventCursor::Clear()
{
    m_pPositionMeasure = nullptr;
    m_pEvent = nullptr;
    m_nDirection = 0;
}

int CMidiEventCursor::GetTime() const
{
    // A repeated event is timed from the system it is heard in, not the one it is stored in:
    // offset 240 under a sign whose system starts at 3840 gives 4080. This is score time; the
    // track iterator's GetTime gives played time.
    if (m_pPositionMeasure != nullptr) {
        const CMidiSystem* pSystem = m_pPositionMeasure->GetSystem();
        const int nStart = pSystem != nullptr ? pSystem->GetStart() : 0;
        return m_pEvent != nullptr ? nStart + m_pEvent->GetTimeOffset() : nStart;
    }
    return m_pEvent != nullptr ? m_pEvent->GetTime() : 0;
}

CMidiPart* CMidiEventCursor::GetPart() const
{
    const CMidiMeasure* pMeasure = GetMeasure();
    const CMidiTrack* pTrack = pMeasure != nullptr ? pMeasure->GetTrack() : nullptr;
    return pTrack != nullptr ? pTrack->GetPart() : nullptr;
}

CMidiMeasure* CMidiEventCursor::GetMeasure() const
{
    // The stored position wins over the event's measure, so GetPart and callers see the place
    // being played.
    if (m_pPositionMeasure != nullptr)
        return m_pPositionMeasure;
    return m_pEvent != nullptr ? m_pEvent->GetMeasure() : nullptr;
}

// ---------------------------------------------------------------- track iterator

CMidiTrackIterator::CMidiTrackIterator(bool bForward, CMidiTrack* pTrack, const CPlayOrder* pPlayOrder,
                                       bool bOwnsPlayOrder)
    : m_pTrack(pTrack), m_pPlayOrder(pPlayOrder), m_bOwnsPlayOrder(bOwnsPlayOrder), m_bForward(bForward)
{
}

CMidiTrackIterator::~CMidiTrackIterator()
{
    if (m_bOwnsPlayOrder)
        delete m_pPlayOrder;
}

CMidiSystem* CMidiTrackIterator::EntrySystem(int nEntry) const
{
    // The walks step one entry past either end and take a null from here as the end of the walk.
    return m_pPlayOrder != nullptr ? MidiSystemAt(*m_pPlayOrder, nEntry) : nullptr;
}

int CMidiTrackIterator::EntryStart(int nEntry) const
{
    // Played time of an entry is the sum of the lengths before it: with lengths 3840, 3840 and
    // 1920, entry 2 starts at 7680. The sum is kept in 64 bits and capped at INT_MAX, since many
    // repeats could overflow an int. An index of 0 or below gives 0.
    long long nStart = 0;
    for (int i = 0; i < nEntry; ++i)
        if (const CMidiSystem* pSystem = EntrySystem(i))
            nStart += pSystem->GetLength();
    return int(std::min<long long>(nStart, INT_MAX));
}

CMidiMeasure* CMidiTrackIterator::OwnMeasure() const
{
    // The measure at the place the walk has reached, as opposed to SourceMeasure, which supplies
    // the events to play there. The cursor is given both.
    return m_pSystem != nullptr ? m_pSystem->GetTrackMeasure(m_pTrack) : nullptr;
}

// A measure standing for a measure-repeat sign plays the nearest earlier
// measure that has music of its own.
CMidiMeasure* CMidiTrackIterator::SourceMeasure(CMidiSystem* pSystem) const
{
    CMidiMeasure* pOwn = pSystem != nullptr ? pSystem->GetTrackMeasure(m_pTrack) : nullptr;
    CMidiMeasure* pMeasure = pOwn;
    // Consecutive signs are followed back: if measure 1 has music and 2 and 3 are signs, both
    // resolve to 1.
    while (pMeasure != nullptr && pMeasure->GetScoreMeasure() != nullptr && pMeasure->GetScoreMeasure()->GetRepeatLast())
        pMeasure = pMeasure->GetPrev();
    // If signs run back to the very beginning there is nothing to copy, and the measure stands for
    // itself.
    return pMeasure != nullptr ? pMeasure : pOwn;
}

bool CMidiTrackIterator::IsAtEnd() const
{
    // An unstarted walk may have an empty cursor too, so the flag is what tells the two ends
    // apart.
    return !m_bBeforeStart && m_cursor.GetEvent() == nullptr && m_cursor.GetPositionMeasure() == nullptr;
}

int CMidiTrackIterator::GetTime(int nMode) const
{
    // The extreme values place an unstarted iterator where the flat iterator looks for its current
    // one: at the front going forward, at the back going backward. It is therefore advanced before
    // the started ones.
    if (m_bBeforeStart)
        return m_bForward ? INT_MIN : INT_MAX;
    const CMidiTrackEvent* pEvent = m_cursor.GetEvent();
    // A finished iterator gets the opposite extreme and sinks away from the current place, so it
    // becomes current once the others have finished too.
    if (pEvent == nullptr && m_cursor.GetPositionMeasure() == nullptr)
        return m_bForward ? INT_MAX : INT_MIN;
    // For a system starting at 3840 with length 1920, the marker is timed 3840 forward and 5760
    // backward.
    if (pEvent == nullptr) // a jump marker: where the entered system starts (ends backward)
        return m_bForward || m_pSystem == nullptr ? m_nStart : m_nStart + m_pSystem->GetLength();
    // The start is that of the play-order entry, so the same event gets a later time on each
    // repeat. Mode 1 reads the nominal offset instead of the actual one.
    return m_nStart + (nMode == 1 ? pEvent->GetNominalTimeOffset() : pEvent->GetTimeOffset());
}

bool CMidiTrackIterator::Next()
{
    if (m_bForward) {
        // No measure means the walk stands outside all systems: it either has yet to begin or is
        // already over.
        if (m_pMeasure == nullptr)
            return m_bBeforeStart ? EnterNextSystem() : false;
        m_bBeforeStart = false;
        // A seek may park the node at the end of the preceding system; incrementing it there would
        // be undefined.
        if (m_node == m_pMeasure->GetEvents().end())
            return EnterNextSystem();
        // After a jump marker the node already rests on the first event, which has not been
        // yielded yet, so it must not be advanced.
        if (!m_bJumpPending)
            ++m_node;
        m_bJumpPending = false;
        // Reached after the last event, or after a marker that led into an empty measure.
        if (m_node == m_pMeasure->GetEvents().end())
            return EnterNextSystem();
        m_cursor.SetAt(*m_node, OwnMeasure(), +1);
        return true;
    }
    if (m_pMeasure == nullptr)
        return m_bBeforeStart ? EnterPreviousSystem() : false;
    // Going backward a marker leaves the node at end(), so the plain decrement below already lands
    // on the last event and the flag needs no test.
    m_bJumpPending = false;
    m_bBeforeStart = false;
    // An empty measure also passes this test, because its begin() equals its end().
    if (m_node == m_pMeasure->GetEvents().begin())
        return EnterPreviousSystem();
    --m_node;
    m_cursor.SetAt(*m_node, OwnMeasure(), -1);
    return true;
}

// Enters the system the walk reached: 0 when the walk ends there, 1 when
// there is an event or a jump marker to yield, -1 when its measure is empty
// (skipped without a word unless a jump led there).
int CMidiTrackIterator::ArriveInSystem(CMidiSystem* pNew)
{
    // System and measure are stored before the empty test, so when -1 is returned the caller's
    // loop goes on from the skipped system.
    m_bBeforeStart = false;
    m_pSystem = pNew;
    m_pMeasure = SourceMeasure(pNew);
    // With the measure null and the start flag down, further calls of Next return false until a
    // seek or a change of direction.
    if (m_pMeasure == nullptr) {
        m_cursor.Clear();
        m_nStart = 0;
        return 0;
    }
    if (!m_bJumpPending && m_pMeasure->GetEvents().empty())
        return -1;
    const int nDirection = m_bForward ? +1 : -1;
    // The node is placed for both outcomes: on the first event going forward, one past the last
    // going backward.
    m_node = m_bForward ? m_pMeasure->GetEvents().begin() : m_pMeasure->GetEvents().end();
    if (m_bJumpPending) {
        m_cursor.SetAt(nullptr, OwnMeasure(), nDirection);
        return 1;
    }
    // The measure cannot be empty here, as that case without a jump returned above, so there is an
    // element to step back to.
    if (!m_bForward)
        --m_node;
    m_cursor.SetAt(*m_node, OwnMeasure(), nDirection);
    return 1;
}

bool CMidiTrackIterator::EnterNextSystem()
{
    // A finished walk stays finished; otherwise the walk needs a place to go on from or must be
    // about to start.
    if ((m_pMeasure == nullptr || m_pSystem == nullptr) && !m_bBeforeStart)
        return false;
    m_bJumpPending = false;
    CMidiPart* pPart = m_pTrack != nullptr ? m_pTrack->GetPart() : nullptr;
    // Repeats while the systems entered have no events for this track.
    for (;;) {
        CMidiSystem* pOld = m_pSystem;
        CMidiSystem* pNew = nullptr;
        const bool bContinuing = m_pMeasure != nullptr && pOld != nullptr;
        // The next system begins where the old one ends, so the old length is added before moving.
        if (pOld != nullptr)
            m_nStart += pOld->GetLength();
        if (m_pPlayOrder != nullptr) {
            if (bContinuing)
                ++m_nPlayIndex;
            else {
                // A walk that has not begun starts at entry 0 and played time 0.
                m_nPlayIndex = 0;
                m_nStart = 0;
            }
            pNew = EntrySystem(m_nPlayIndex);
            // A jump is an entry whose system is not the old one's neighbour. In the order 0, 1,
            // 0, 1 the step from entry 1 to entry 2 returns to system 0 and raises the flag, while
            // the step from entry 0 to entry 1 does not.
            if (pOld != nullptr && pNew != nullptr && pNew != pOld->GetNext())
                m_bJumpPending = true;
        } else if (bContinuing)
            pNew = pOld->GetNext();
        else {
            pNew = pPart != nullptr ? pPart->GetFirstSystem() : nullptr;
            m_nStart = pNew != nullptr ? pNew->GetStart() : 0;
        }
        const int nArrived = ArriveInSystem(pNew);
        if (nArrived >= 0)
            return nArrived == 1;
    }
}

bool CMidiTrackIterator::EnterPreviousSystem()
{
    if ((m_pMeasure == nullptr || m_pSystem == nullptr) && !m_bBeforeStart)
        return false;
    m_bJumpPending = false;
    CMidiPart* pPart = m_pTrack != nullptr ? m_pTrack->GetPart() : nullptr;
    for (;;) {
        CMidiSystem* pOld = m_pSystem;
        CMidiSystem* pNew = nullptr;
        const bool bContinuing = m_pMeasure != nullptr && pOld != nullptr;
        if (m_pPlayOrder != nullptr) {
            if (bContinuing)
                --m_nPlayIndex;
            else {
                // A backward walk begins at the last entry, whose start is summed up once and then
                // adjusted step by step.
                m_nPlayIndex = int(m_pPlayOrder->size()) - 1;
                m_nStart = EntryStart(m_nPlayIndex);
            }
            pNew = EntrySystem(m_nPlayIndex);
            // Going backward it is the length of the system being entered that is subtracted: from
            // a start of 7680 into a system of length 1920 gives 5760.
            if (pNew != nullptr && bContinuing)
                m_nStart -= pNew->GetLength();
            // The mirror of the forward test: anything but the preceding system is a jump.
            if (pOld != nullptr && pNew != nullptr && pNew != pOld->GetPrev())
                m_bJumpPending = true;
        } else if (bContinuing) {
            pNew = pOld->GetPrev();
            if (pNew != nullptr)
                m_nStart -= pNew->GetLength();
        } else {
            pNew = pPart != nullptr ? pPart->GetLastSystem() : nullptr;
            m_nStart = pNew != nullptr ? pNew->GetStart() : 0;
        }
        const int nArrived = ArriveInSystem(pNew);
        if (nArrived >= 0)
            return nArrived == 1;
    }
}

void CMidiTrackIterator::Seek(int nMode, int nTime)
{
    m_bBeforeStart = true;
    m_bJumpPending = false;
    m_pSystem = nullptr;
    CMidiPart* pPart = m_pTrack != nullptr ? m_pTrack->GetPart() : nullptr;
    // A negative time or a track without a part leaves no system chosen, and the next call of Next
    // begins at the outer end of the walk.
    if (nTime >= 0 && pPart != nullptr) {
        if (m_pPlayOrder != nullptr) {
            // On a boundary the direction decides. With entries of length 1920 and time 1920,
            // forward picks entry 1 and backward picks entry 0, the one that ends there.
            const int t = m_bForward ? nTime : nTime - 1;
            int nEntry = m_pPlayOrder->empty() ? -1 : 0;
            for (int i = 1; i < int(m_pPlayOrder->size()) && EntryStart(i) <= t; ++i)
                nEntry = i;
            m_nPlayIndex = nEntry;
            m_pSystem = EntrySystem(nEntry);
        } else {
            // Forward takes the last system starting strictly before the time, backward the last
            // one starting at or before it. With systems at 0 and 1920 and time 1920, forward
            // stands in the first and backward in the second, so Next crosses the boundary. The
            // first system is the fallback.
            const int nSlack = m_bForward ? 1 : 0;
            m_pSystem = pPart->GetFirstSystem();
            for (CMidiSystem* p = m_pSystem; p != nullptr; p = p->GetNext())
                if (p->GetStart() + nSlack <= nTime)
                    m_pSystem = p;
        }
    }
    // The start flag stays up and the measure is null, which Next reads as a walk to be begun.
    if (m_pSystem == nullptr) {
        m_pMeasure = nullptr;
        m_cursor.Clear();
        m_nStart = 0;
        return;
    }
    m_nStart = m_pPlayOrder != nullptr ? EntryStart(m_nPlayIndex) : m_pSystem->GetStart();
    PositionInSystem(nMode, nTime - m_nStart);
}

void CMidiTrackIterator::SeekToScoreTime(int nMode, int nTime)
{
    m_bBeforeStart = true;
    m_bJumpPending = false;
    m_pSystem = nullptr;
    CMidiPart* pPart = m_pTrack != nullptr ? m_pTrack->GetPart() : nullptr;
    CMidiSystem* pLinear = nullptr;
    if (nTime >= 0 && pPart != nullptr) {
        // The time is first looked up along the part's own chain, without regard to repeats.
        // Unlike Seek there is no fallback to the first system.
        const int nSlack = m_bForward ? 1 : 0;
        for (CMidiSystem* p = pPart->GetFirstSystem(); p != nullptr; p = p->GetNext())
            if (p->GetStart() + nSlack <= nTime)
                pLinear = p;
    }
    m_pSystem = pLinear;
    if (pLinear != nullptr && m_pPlayOrder != nullptr) {
        // A system may occur several times in the play order; the lookup settles on one entry, and
        // the direction takes part in the choice.
        m_nPlayIndex = FindEntryOfSystem(*m_pPlayOrder, pLinear->GetScoreSystem(), m_bForward, !m_bForward);
        m_pSystem = EntrySystem(m_nPlayIndex);
    }
    if (m_pSystem == nullptr) {
        m_pMeasure = nullptr;
        m_cursor.Clear();
        m_nStart = 0;
        return;
    }
    // The start is in played time, but the offset below is measured from the system's start in the
    // score. If the system starts at 1920 and its entry at 5760, score time 2000 is offset 80 and
    // played time 5840.
    m_nStart = m_pPlayOrder != nullptr ? EntryStart(m_nPlayIndex) : m_pSystem->GetStart();
    PositionInSystem(nMode, nTime - m_pSystem->GetStart());
}

void CMidiTrackIterator::PositionInSystem(int nMode, int nOffset)
{
    if (m_pSystem == nullptr) {
        m_pMeasure = nullptr;
        return;
    }
    m_pMeasure = SourceMeasure(m_pSystem);
    if (m_pMeasure == nullptr)
        return;
    const std::list<CMidiTrackEvent*>& events = m_pMeasure->GetEvents();
    const auto timeOf = [nMode](const CMidiTrackEvent* pEvent) {
        return nMode == 1 ? pEvent->GetNominalTimeOffset() : pEvent->GetTimeOffset();
    };
    // The candidate is the event just passed in walking direction, so the next step yields the
    // wanted one; end() means there is none.
    Node candidate = events.end();
    if (m_bForward) {
        // With events at 0, 480 and 960 and offset 480 this stops on 0, and Next yields 480.
        // Stopping at the first later event relies on the list being in time order.
        for (Node it = events.begin(); it != events.end() && timeOf(*it) < nOffset; ++it)
            candidate = it;
    } else {
        // With the same events and offset, backward stops on 480 and Next yields 0, so an event
        // exactly at the sought time is not yielded.
        for (Node it = events.begin(); it != events.end(); ++it)
            if (timeOf(*it) >= nOffset) {
                candidate = it;
                break;
            }
    }
    // The start flag is still up here, so GetTime keeps giving the extreme value until Next is
    // called, although the cursor already has an event.
    if (candidate != events.end()) {
        m_node = candidate;
        m_cursor.SetAt(*candidate, OwnMeasure(), m_bForward ? +1 : -1);
        return;
    }
    m_cursor.Clear();
    if (!events.empty()) {
        // Every event lies on the far side of the offset: stand in the
        // neighbouring system so that Next enters this one from outside.
        if (m_pPlayOrder != nullptr) {
            m_nPlayIndex += m_bForward ? -1 : +1;
            m_pSystem = EntrySystem(m_nPlayIndex);
            m_nStart = EntryStart(m_nPlayIndex);
        } else {
            m_pSystem = m_bForward ? m_pSystem->GetPrev() : m_pSystem->GetNext();
            m_nStart = m_pSystem != nullptr ? m_pSystem->GetStart() : 0;
        }
    }
    // There was no neighbour, so the walk is left unstarted and Next begins with the first or last
    // system.
    if (m_pSystem == nullptr) {
        m_pMeasure = nullptr;
        return;
    }
    // An empty measure arrives here without having moved. In either case the node is put at the
    // edge that makes Next leave this system at once.
    m_pMeasure = SourceMeasure(m_pSystem);
    if (m_pMeasure != nullptr)
        m_node = m_bForward ? m_pMeasure->GetEvents().end() : m_pMeasure->GetEvents().begin();
}

void CMidiTrackIterator::FlipEnds()
{
    // The place before the start in one direction is the end in the other, so turning round at an
    // edge swaps the two states. Anywhere between them nothing changes.
    if (m_bBeforeStart) {
        m_bBeforeStart = false;
        m_cursor.Clear();
    } else if (IsAtEnd()) {
        m_bBeforeStart = true;
        m_cursor.Clear();
    }
}

void CMidiTrackIterator::SetDirection(bool bForward, int nMode, int nTime)
{
    if (bForward != m_bForward)
        FlipEnds();
    // The direction has to be stored before the seek, which chooses the system and the event by
    // it.
    m_bForward = bForward;
    Seek(nMode, nTime);
}

void CMidiTrackIterator::SetDirectionToScoreTime(bool bForward, int nMode, int nTime)
{
    if (bForward != m_bForward)
        FlipEnds();
    m_bForward = bForward;
    SeekToScoreTime(nMode, nTime);
}

void CMidiTrackIterator::SwitchDirection(bool bForward)
{
    if (bForward != m_bForward)
        FlipEnds();
    // The place is kept, so the next call of Next yields the neighbour on the other side of the
    // present event.
    m_bForward = bForward;
}

CMidiSystem* CMidiTrackIterator::PeekNextSystem() const
{
    if (m_pPlayOrder != nullptr) {
        // Looks ahead without moving, and by entry rather than by chain, so a coming jump is taken
        // into account.
        if (m_bForward)
            return EntrySystem(m_nPlayIndex + 1);
        return m_nPlayIndex > 0 ? EntrySystem(m_nPlayIndex - 1) : nullptr;
    }
    if (m_pSystem == nullptr)
        return nullptr;
    return m_bForward ? m_pSystem->GetNext() : m_pSystem->GetPrev();
}

// ---------------------------------------------------------------- flat iterator

namespace {

int IteratorGlobalTrack(const CMidiTrackIterator* pIterator)
{
    const CMidiTrack* pTrack = pIterator->GetTrack();
    // An iterator without a track sorts after those that have one.
    return pTrack != nullptr ? pTrack->GetGlobalNumber() : INT_MAX;
}

} // namespace

bool CompareTrackIterators(const CMidiTrackIterator* pA, const CMidiTrackIterator* pB, int nMode)
{
    const int nTimeA = pA->GetTime(nMode);
    const int nTimeB = pB->GetTime(nMode);
    // Time decides first; the rest orders iterators that stand at the same time.
    if (nTimeA != nTimeB)
        return nTimeA < nTimeB;
    const CMidiPart* pPartA = pA->GetTrack() != nullptr ? pA->GetTrack()->GetPart() : nullptr;
    const CMidiPart* pPartB = pB->GetTrack() != nullptr ? pB->GetTrack()->GetPart() : nullptr;
    // Play positions can be compared just within one part and between valid iterators; otherwise
    // the track number breaks the tie.
    if (pPartA != pPartB || !pA->IsValid() || !pB->IsValid())
        return IteratorGlobalTrack(pA) < IteratorGlobalTrack(pB);
    // At equal time the earlier pass comes first, so a track still finishing one entry is placed
    // before a track that has entered the next.
    if (pA->GetPlayOrder() != nullptr) {
        const int nIndexB = pB->GetPlayOrder() != nullptr ? pB->GetPlayIndex() : -1;
        if (pA->GetPlayIndex() != nIndexB)
            return pA->GetPlayIndex() < nIndexB;
    } else if (pA->GetSystem() != nullptr && pB->GetSystem() != nullptr &&
               pA->GetSystem()->GetIndex() != pB->GetSystem()->GetIndex())
        return pA->GetSystem()->GetIndex() < pB->GetSystem()->GetIndex();
    const bool bMarkerA = pA->GetCursor().GetEvent() == nullptr;
    const bool bMarkerB = pB->GetCursor().GetEvent() == nullptr;
    // A marker sorts before events of the same entry and time, so a forward walk reports the jump
    // ahead of the music that follows it.
    if (bMarkerA != bMarkerB)
        return bMarkerA;
    return IteratorGlobalTrack(pA) < IteratorGlobalTrack(pB);
}

CMidiFlatIterator::CMidiFlatIterator(bool bForward, CMidi* pMidi, bool bCreatePlayOrders)
    : m_bOwnsPlayOrders(true), m_bForward(bForward)
{
    if (pMidi == nullptr)
        return;
    for (int nPart = 0; nPart < pMidi->GetPartCount(); ++nPart) {
        CMidiPart* pPart = pMidi->GetPart(nPart);
        // The slot is added before EnsurePlayOrder, which fills it by part index; without a play
        // order it stays null and the tracks follow the part's chain.
        m_playOrders.push_back(nullptr);
        if (bCreatePlayOrders)
            EnsurePlayOrder(pPart);
        // Tracks of a part share one play order, so the track iterators are told not to delete it.
        for (int nTrack = 0; nTrack < pPart->GetTrackCount(); ++nTrack)
            m_iterators.push_back(new CMidiTrackIterator(bForward, pPart->GetTrack(nTrack), m_playOrders.back(), false));
    }
}

CMidiFlatIterator::CMidiFlatIterator(bool bForward, CMidiPart* pPart, const CPlayOrder* pPlayOrder,
                                     bool bOwnsPlayOrder)
    : m_bOwnsPlayOrders(bOwnsPlayOrder), m_bForward(bForward)
{
    if (pPart == nullptr)
        return;
    const size_t nIndex = size_t(std::max(0, pPart->GetPartIndex()));
    // The given order goes into the slot of its part index, where GetPlayOrder looks it up; the
    // slots below are null.
    m_playOrders.resize(nIndex + 1, nullptr);
    m_playOrders[nIndex] = pPlayOrder;
    for (int nTrack = 0; nTrack < pPart->GetTrackCount(); ++nTrack)
        m_iterators.push_back(new CMidiTrackIterator(bForward, pPart->GetTrack(nTrack), pPlayOrder, false));
}

CMidiFlatIterator::CMidiFlatIterator(bool bForward, std::vector<CMidiTrack*> tracks, bool bCreatePlayOrders)
    : m_bOwnsPlayOrders(true), m_bForward(bForward)
{
    for (CMidiTrack* pTrack : tracks) {
        if (pTrack == nullptr)
            continue;
        CMidiPart* pPart = pTrack->GetPart();
        const int nPartIndex = pPart != nullptr ? pPart->GetPartIndex() : -1;
        // Tracks may come from different parts in any sequence, so the table grows as higher part
        // indexes turn up.
        if (nPartIndex >= 0 && int(m_playOrders.size()) <= nPartIndex)
            m_playOrders.resize(size_t(nPartIndex) + 1, nullptr);
        if (bCreatePlayOrders)
            EnsurePlayOrder(pPart);
        m_iterators.push_back(new CMidiTrackIterator(bForward, pTrack, GetPlayOrder(nPartIndex), false));
    }
}

CMidiFlatIterator::~CMidiFlatIterator()
{
    // Track iterators go first because they point into the play orders.
    for (CMidiTrackIterator* pIterator : m_iterators)
        delete pIterator;
    if (m_bOwnsPlayOrders)
        for (const CPlayOrder* pOrder : m_playOrders)
            delete pOrder;
}

void CMidiFlatIterator::EnsurePlayOrder(CMidiPart* pPart)
{
    const int nIndex = pPart != nullptr ? pPart->GetPartIndex() : -1;
    if (nIndex < 0)
        return;
    if (int(m_playOrders.size()) <= nIndex)
        m_playOrders.resize(size_t(nIndex) + 1, nullptr);
    if (m_playOrders[size_t(nIndex)] != nullptr || pPart->GetScorePart() == nullptr)
        return; // a part of no score plays its systems in order
    // The order lives on the heap and the table holds pointers, so a later resize does not disturb
    // iterators that already use it.
    auto* pOrder = new CPlayOrder;
    pPart->BuildPlayOrder(pOrder);
    m_playOrders[size_t(nIndex)] = pOrder;
}

const CPlayOrder* CMidiFlatIterator::GetPlayOrder(int nPartIndex) const
{
    // An index outside the table, such as -1 for a track without a part, means no play order.
    return nPartIndex >= 0 && nPartIndex < int(m_playOrders.size()) ? m_playOrders[size_t(nPartIndex)] : nullptr;
}

CMidiTrackIterator* CMidiFlatIterator::GetCurrentIterator() const
{
    if (m_iterators.empty())
        return nullptr;
    // The vector is in ascending time for both directions, so the latest element is the next one
    // for a backward walk.
    return m_bForward ? m_iterators.front() : m_iterators.back();
}

void CMidiFlatIterator::SortIterators(size_t nFrom, size_t nTo)
{
    const int nMode = m_nMode;
    // Sorts the half-open range from nFrom to nTo, which lets Next leave the current element out.
    std::stable_sort(m_iterators.begin() + ptrdiff_t(nFrom), m_iterators.begin() + ptrdiff_t(nTo),
                     [nMode](const CMidiTrackIterator* pA, const CMidiTrackIterator* pB) {
                         return CompareTrackIterators(pA, pB, nMode);
                     });
}

// Moves one element to its place among the others, which keep their order.
void CMidiFlatIterator::Reposition(size_t nIndex)
{
    CMidiTrackIterator* pMoved = m_iterators[nIndex];
    m_iterators.erase(m_iterators.begin() + ptrdiff_t(nIndex));
    size_t nAt = nIndex;
    // One element has moved, so shifting it replaces a full sort. If the times are 100, 200, 300
    // and the first moves on to 250, it is taken out and put back between 200 and 300.
    while (nAt > 0 && CompareTrackIterators(pMoved, m_iterators[nAt - 1], m_nMode))
        --nAt;
    // Searched upward just when it did not go down; both tests are strict, so equal neighbours are
    // not passed.
    if (nAt == nIndex)
        while (nAt < m_iterators.size() && CompareTrackIterators(m_iterators[nAt], pMoved, m_nMode))
            ++nAt;
    m_iterators.insert(m_iterators.begin() + ptrdiff_t(nAt), pMoved);
}

void CMidiFlatIterator::CopyCursor()
{
    if (CMidiTrackIterator* pCurrent = GetCurrentIterator())
        m_cursor = pCurrent->GetCursor();
    else
        m_cursor.Clear();
}

void CMidiFlatIterator::Seek(int nMode, int nTime)
{
    m_nMode = nMode;
    for (CMidiTrackIterator* pIterator : m_iterators)
        pIterator->Seek(nMode, nTime);
    // The tracks now stand before their start with equal extreme times, so they are ordered by
    // track number until Next advances them.
    SortIterators(0, m_iterators.size());
    CopyCursor();
}

void CMidiFlatIterator::SeekToScoreTime(int nMode, int nTime)
{
    m_nMode = nMode;
    for (CMidiTrackIterator* pIterator : m_iterators)
        pIterator->SeekToScoreTime(nMode, nTime);
    SortIterators(0, m_iterators.size());
    CopyCursor();
}

void CMidiFlatIterator::SetDirection(bool bForward, int nMode, int nTime)
{
    m_nMode = nMode;
    for (CMidiTrackIterator* pIterator : m_iterators)
        pIterator->SetDirection(bForward, nMode, nTime);
    // Must be set before the cursor is copied, since it decides whether front or back is current.
    m_bForward = bForward;
    SortIterators(0, m_iterators.size());
    CopyCursor();
}

bool CMidiFlatIterator::Next()
{
    if (m_iterators.empty())
        return false;
    const auto currentIndex = [this] { return m_bForward ? size_t(0) : m_iterators.size() - 1; };
    // After a seek each track still needs its first step. Unstarted iterators sort to the current
    // place, so the loop advances them one after another; in mid-walk it runs once.
    do {
        const size_t nIndex = currentIndex();
        m_iterators[nIndex]->Next();
        Reposition(nIndex);
    } while (GetCurrentIterator()->IsBeforeStart());
    CMidiTrackIterator* pCurrent = GetCurrentIterator();
    CopyCursor();
    if (m_cursor.GetEvent() == nullptr) {
        // One jump marker a part: the part's other tracks step over theirs.
        const CMidiPart* pPart = pCurrent->GetTrack() != nullptr ? pCurrent->GetTrack()->GetPart() : nullptr;
        for (CMidiTrackIterator* pOther : m_iterators)
            if (pOther != pCurrent && pOther->GetTrack() != nullptr && pOther->GetTrack()->GetPart() == pPart)
                pOther->Next();
        // The current iterator's own place is left out of the sort, so the marker just reported
        // stays current while the other tracks move on.
        if (m_bForward)
            SortIterators(1, m_iterators.size());
        else
            SortIterators(0, m_iterators.size() - 1);
    }
    // Finished iterators sort furthest from the current place, so a finished current one means
    // that all have ended.
    return !pCurrent->IsAtEnd();
}

CMidiSystem* CMidiFlatIterator::GetSystem() const
{
    const CMidiTrackIterator* pCurrent = GetCurrentIterator();
    return pCurrent != nullptr ? pCurrent->GetSystem() : nullptr;
}

int CMidiFlatIterator::GetTime(int nMode) const
{
    const CMidiTrackIterator* pCurrent = GetCurrentIterator();
    // Without tracks the answer is the time of a finished walk.
    if (pCurrent == nullptr)
        return m_bForward ? INT_MAX : INT_MIN;
    return pCurrent->GetTime(nMode);
}

bool CMidiFlatIterator::IsBeforeStart() const
{
    const CMidiTrackIterator* pCurrent = GetCurrentIterator();
    return pCurrent != nullptr && pCurrent->IsBeforeStart();
}

bool CMidiFlatIterator::IsAtEnd() const
{
    const CMidiTrackIterator* pCurrent = GetCurrentIterator();
    // An empty iterator counts as ended, and IsBeforeStart is false for it.
    return pCurrent == nullptr || pCurrent->IsAtEnd();
}

void CMidiFlatIterator::SwitchDirection(bool bForward)
{
    if (bForward == m_bForward || m_iterators.empty()) {
        m_bForward = bForward;
        return;
    }
    CMidiTrackIterator* pCurrent = GetCurrentIterator();
    for (CMidiTrackIterator* pIterator : m_iterators) {
        pIterator->SwitchDirection(bForward);
        // The current iterator keeps its event, while the others stand on events not yet reported
        // and must step back over them. If the current is at 480 and another waits at 720 after
        // yielding 240, the other returns to 240.
        if (pIterator != pCurrent)
            pIterator->Next();
    }
    m_bForward = bForward;
    // The current element was in front and must now be at the back, or the reverse. Reversing
    // before a stable sort keeps it outermost among iterators of equal time.
    std::reverse(m_iterators.begin(), m_iterators.end());
    std::stable_sort(m_iterators.begin(), m_iterators.end(),
                     [](const CMidiTrackIterator* pA, const CMidiTrackIterator* pB) { return pA->GetTime() < pB->GetTime(); });
}

void CMidiFlatIterator::AddTrack(CMidiTrack* pTrack)
{
    if (pTrack == nullptr)
        return;
    CMidiPart* pPart = pTrack->GetPart();
    const int nPartIndex = pPart != nullptr ? pPart->GetPartIndex() : -1;
    if (nPartIndex >= 0 && int(m_playOrders.size()) <= nPartIndex)
        m_playOrders.resize(size_t(nPartIndex) + 1, nullptr);
    if (m_bOwnsPlayOrders)
        EnsurePlayOrder(pPart);
    // The time is read before the new iterator joins, as its extreme value would otherwise hide
    // the present position. If the walk has not begun, the forward value is negative and the seek
    // leaves the new track unstarted too.
    const int nTime = GetTime(m_nMode);
    auto* pIterator = new CMidiTrackIterator(m_bForward, pTrack, GetPlayOrder(nPartIndex), false);
    pIterator->Seek(m_nMode, nTime);
    m_iterators.push_back(pIterator);
    SortIterators(0, m_iterators.size());
    // The new iterator may now be the current one without standing on anything yet; Next gives it
    // its first position.
    if (!GetCurrentIterator()->IsValid())
        Next();
    CopyCursor();
}

void CMidiFlatIterator::RemoveTrack(CMidiTrack* pTrack)
{
    auto it = std::find_if(m_iterators.begin(), m_iterators.end(),
                           [pTrack](const CMidiTrackIterator* p) { return p->GetTrack() == pTrack; });
    if (it == m_iterators.end())
        return;
    delete *it;
    // Erasing keeps the others in order, so no sort is needed; if the current one went, its
    // neighbour takes over.
    m_iterators.erase(it);
    if (m_iterators.empty()) {
        m_cursor.Clear();
        return;
    }
    if (!GetCurrentIterator()->IsValid())
        Next();
    // The cursor is a copy and may still name the removed track's event, so it is taken afresh.
    CopyCursor();
}

void CMidiFlatIterator::OnEventRemoved(const CMidiTrackEvent* pEvent)
{
    // Must be called while the event is still in its measure's list, because Next steps on from
    // that list node. Moving off it keeps node and cursor from pointing at a deleted event.
    for (CMidiTrackIterator* pIterator : m_iterators)
        if (pIterator->GetCursor().GetEvent() == pEvent)
            pIterator->Next();
    if (m_iterators.empty())
        return;
    // The step changed an iterator's time, so the order has to be restored before the current one
    // is looked up.
    SortIterators(0, m_iterators.size());
    if (!GetCurrentIterator()->IsValid())
        Next();
    CopyCursor();
}

} // namespace qv
