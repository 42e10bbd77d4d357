#include "MIDI/Playback/MidiSequencer.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiIterator.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiOutputPorts.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSignatureEvents.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/Playback/MidiPlayback.h"
#include "MIDI/Playback/MidiPlayer.h"
#include "MIDI/PlayHints.h"
#include "Score/ScoreDocument.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace qv {

namespace {

constexpr int kSequencerTempoType = 0x51;

bool IsTempoEntry(const CMidiSequencer::Entry& entry)
{
    return entry.nMessage == 0 && entry.pEvent != nullptr;
}

} // namespace

CMidiSequencer::CMidiSequencer(CMidiPlayer* pPlayer)
    : m_pPlayer(pPlayer), m_hBuffer(AllocCircularBuffer16(kBufferEvents)), m_noteEnds(kNoteEndSlots, -1)
{
}

CMidiSequencer::~CMidiSequencer()
{
    FreeCircularBuffer16(m_hBuffer);
}

void CMidiSequencer::BuildPlayOrder(bool bScoreOrder)
{
    m_order.clear();
    m_dwPortMask = 0;
    CMidi* pMidi = m_pPlayer != nullptr ? m_pPlayer->GetMidi() : nullptr;
    if (pMidi == nullptr)
        return;
    const CMidiTrack* pFirstTrack = pMidi->GetFirstTrack();
    // The performance: every part along the play order of its score part,
    // repeats and jumps unrolled, times growing as they are played. A scrub
    // follows the score as it is written.
    CMidiFlatIterator iterator(true, pMidi, !bScoreOrder);
    iterator.Seek(0, 0);
    // Per part, the note-ons (their places in the order) whose notes may
    // still sound when the play order jumps.
    std::unordered_map<const CMidiPart*, std::vector<size_t>> held;
    while (iterator.Next()) {
        CMidiTrackEvent* pEvent = iterator.GetCursor().GetEvent();
        CMidiPart* pPart = iterator.GetCursor().GetPart();
        const int nTick = iterator.GetTime();
        if (pEvent == nullptr && bScoreOrder)
            continue;
        if (pEvent == nullptr) {
            // A jump (a repeat, a da capo): the music a note was tied into
            // is not what follows now, so whatever the part still sounds
            // ends where the jump leads.
            for (const size_t nOn : held[pPart]) {
                if (m_order[nOn].nEnd > nTick)
                    m_order[nOn].nEnd = m_order[nOn + 1].nTick = nTick;
            }
            held[pPart].clear();
            continue;
        }
        if (!pEvent->IsWritable(MIDI_MODE_PERFORMED))
            continue; // an event that does not play
        if (auto* pNote = dynamic_cast<CMidiNote*>(pEvent)) {
            // A tied note continues the one before it.
            if (pNote->GetTiePrevious() != nullptr)
                continue;
            const int nEnd = nTick + pNote->GetTotalDuration(MIDI_MODE_PERFORMED);
            std::vector<size_t>& partHeld = held[pPart];
            std::erase_if(partHeld, [&](size_t nOn) { return m_order[nOn].nEnd <= nTick; });
            partHeld.push_back(m_order.size());
            m_order.push_back({pNote, pPart, nTick, 1, nEnd});
            m_order.push_back({pNote, pPart, nEnd, -1, nEnd});
        } else if (pEvent->GetStoredStatus() == 0xFF || dynamic_cast<CMidiTempo*>(pEvent) != nullptr) {
            // Of the meta events only the first track's tempo and time
            // signatures play; a time signature's word sets the metronome.
            // A scrub runs no timer: they would time nothing.
            if (bScoreOrder || pEvent->GetTrack() != pFirstTrack)
                continue;
            if (pEvent->GetType() == kSequencerTempoType && dynamic_cast<CMidiTempo*>(pEvent) != nullptr)
                m_order.push_back({pEvent, pPart, nTick, 0});
            else if (dynamic_cast<CMidiTimeSignature*>(pEvent) != nullptr)
                m_order.push_back({pEvent, pPart, nTick, 1});
            continue;
        } else {
            for (int i = 1; i <= pEvent->GetMessageCount(); ++i)
                m_order.push_back({pEvent, pPart, nTick, i});
        }
        const DWORD dwPort = pEvent->GetStatus(1) >> 24;
        if (dwPort < 32)
            m_dwPortMask |= 1u << dwPort;
    }
    // In time; at one tick the note-offs first, so that a key struck again
    // sounds again, and the tempo before the notes it times.
    const auto rank = [](const Entry& entry) { return entry.nMessage < 0 ? 0 : entry.nMessage == 0 ? 1 : 2; };
    std::stable_sort(m_order.begin(), m_order.end(), [&](const Entry& a, const Entry& b) {
        return a.nTick != b.nTick ? a.nTick < b.nTick : rank(a) < rank(b);
    });
    m_bOrderMade = true;
}

void CMidiSequencer::Restart(int nTick)
{
    ClearHighlights();
    BuildPlayOrder(m_pPlayer != nullptr && m_pPlayer->IsScrubMode());
    m_nNext = size_t(std::lower_bound(m_order.begin(), m_order.end(), nTick,
                                      [](const Entry& entry, int nValue) { return entry.nTick < nValue; }) -
                     m_order.begin());
    // Notes that started before the tick and still sound are not struck
    // again: their note-offs would only stop nothing.
    std::fill(m_noteEnds.begin(), m_noteEnds.end(), -1);
}

void CMidiSequencer::Start()
{
    if (m_hBuffer == 0)
        m_hBuffer = AllocCircularBuffer16(kBufferEvents);
    const int nTick = std::max(m_pPlayer->GetCurrentTick(), 0);
    Restart(nTick);
    m_bForward = true;
    CBufSetDir16(m_hBuffer, 1);
    if (m_pPlayer->IsScrubMode()) {
        // Nothing is put before the first move says which way to go.
        m_nScrubPosition = nTick;
        m_nScrubLow = std::numeric_limits<int>::min();
        m_nScrubHigh = std::numeric_limits<int>::max();
        SetPending_WM_TAKENEVENT16(m_hBuffer, 0);
        return;
    }
    // The start marker lets the timer find the first time.
    Put(nTick - m_pPlayer->GetTickOffset(), 0, 0, nullptr, nullptr);
    // A start within the piece plays in the time signature in force there,
    // whose own word lies before the start.
    const auto inForce =
        std::find_if(std::make_reverse_iterator(m_order.begin() + std::ptrdiff_t(m_nNext)), m_order.rend(),
                     [](const Entry& entry) { return dynamic_cast<const CMidiTimeSignature*>(entry.pEvent) != nullptr; });
    if (inForce != m_order.rend())
        Put(nTick - m_pPlayer->GetTickOffset(), MessageOf(*inForce), 0, nullptr, nullptr);
    if (!Fill())
        m_pPlayer->OnBufferEmpty();
    SetPending_WM_TAKENEVENT16(m_hBuffer, 0);
}

void CMidiSequencer::Put(int nTime, DWORD dwForward, DWORD dwBackward, void* pForwardData, void* pBackwardData)
{
    Timer16Event event;
    event.nTime = nTime;
    event.dwForward = dwForward;
    event.dwBackward = dwBackward;
    event.pForwardData = pForwardData;
    event.pBackwardData = pBackwardData;
    PutEvent16(m_hBuffer, &event);
}

DWORD CMidiSequencer::MessageOf(const Entry& entry) const
{
    if (IsTempoEntry(entry)) {
        const auto* pTempo = static_cast<const CMidiTempo*>(entry.pEvent);
        return MakeCommand24(0x89, DWORD(pTempo->GetMicrosecondsPerQuarter()));
    }
    return entry.pEvent != nullptr ? entry.pEvent->GetMessage(entry.nMessage) : 0;
}

int CMidiSequencer::NoteEndSlot(const Entry& entry) const
{
    const auto* pNote = dynamic_cast<const CMidiNote*>(entry.pEvent);
    if (pNote == nullptr)
        return -1;
    // A note without an instrument has channel -1 (255 as a byte): no slot.
    const int nSlot = pNote->GetChannel() * 128 + (pNote->GetPitch() & 0x7F);
    return pNote->GetChannel() >= 0 && nSlot < kNoteEndSlots ? nSlot : -1;
}

bool CMidiSequencer::LoopJump(int nTick)
{
    if (m_pPlayer == nullptr || !m_pPlayer->IsLooping())
        return false;
    m_pPlayer->SetScorePositions(std::max(m_pPlayer->GetRangeStart(), 0), false);
    const int nBack = m_pPlayer->GetCurrentTick();
    const DWORD dwJump = MakeCommand24(0x96, DWORD(nBack));
    Put(nTick, dwJump, dwJump, nullptr, nullptr);
    Restart(nBack);
    return true;
}

bool CMidiSequencer::Fill()
{
    if (m_pPlayer == nullptr || m_pPlayer->GetMidi() == nullptr || m_hBuffer == 0)
        return false;
    if (!m_bOrderMade)
        Restart(std::max(m_pPlayer->GetCurrentTick(), 0));
    bool bPut = false;
    while (true) {
        if (IsBufFull16(m_hBuffer) != 0)
            return true;
        if (m_nNext >= m_order.size()) {
            // A jump queued at the end time is taken as soon as what comes
            // before it has been taken.
            if (m_order.empty() || !LoopJump(0x7FFFFFFF))
                return bPut;
            bPut = true;
            if (IsBufFull16(m_hBuffer) != 0)
                return true;
            continue;
        }
        const Entry& entry = m_order[m_nNext];
        const int nStop = m_pPlayer->GetStopTick();
        if (nStop >= 0 && (entry.nTick > nStop || (entry.nTick == nStop && entry.nMessage > 0))) {
            // Note-offs at the stop tick still end their notes; nothing
            // starts there.
            if (!LoopJump(nStop))
                return bPut;
            bPut = true;
            continue;
        }
        ++m_nNext;
        const int nSlot = NoteEndSlot(entry);
        if (nSlot >= 0 && entry.nMessage == 1) {
            m_noteEnds[size_t(nSlot)] = std::max(m_noteEnds[size_t(nSlot)], entry.nEnd);
        } else if (nSlot >= 0 && entry.nMessage < 0 && entry.nTick < m_noteEnds[size_t(nSlot)]) {
            continue; // a longer note on the same key sounds on
        }
        const DWORD dwMessage = MessageOf(entry);
        if (dwMessage == 0)
            continue;
        m_pending.push_back(entry);
        Put(entry.nTick - m_pPlayer->GetTickOffset(), dwMessage, 0, &m_pending.back(), nullptr);
        bPut = true;
    }
}

bool CMidiSequencer::FillMore()
{
    if (m_pPlayer != nullptr && m_pPlayer->IsScrubMode())
        return ScrubFill();
    const bool bPut = Fill();
    return bPut || !m_pending.empty();
}

bool CMidiSequencer::ScrubFill()
{
    if (!m_bOrderMade || m_hBuffer == 0)
        return false;
    bool bPut = false;
    while (true) {
        if (IsBufFull16(m_hBuffer) != 0)
            return true;
        // Forward the next entry lies at m_nNext, backward just before it.
        if (m_bForward ? m_nNext >= m_order.size() : m_nNext == 0)
            return bPut;
        const Entry& entry = m_order[m_bForward ? m_nNext : m_nNext - 1];
        const int nTick = entry.nTick;
        const bool bBeyond = m_bForward ? nTick > m_nScrubHigh : nTick < m_nScrubLow;
        if (bBeyond)
            return bPut; // the rest waits for the next move
        m_bForward ? ++m_nNext : --m_nNext;
        if (nTick < m_nScrubLow || nTick > m_nScrubHigh)
            continue; // passed before the window
        const DWORD dwForward = MessageOf(entry);
        if (dwForward == 0)
            continue;
        // Going back undoes: a note-off sounds its note again, a note-on ends.
        Put(nTick, dwForward, entry.pEvent->GetMessage(-entry.nMessage), nullptr, nullptr);
        bPut = true;
    }
}

void CMidiSequencer::ScrubMoveTo(int nTick)
{
    const int nTo = std::max(nTick, 0);
    if (nTo != m_nScrubPosition && (nTo > m_nScrubPosition) != m_bForward) {
        // Whatever still waits in the old direction is dropped: the move
        // turns round from where the sound is now.
        ClearCircularBuffer16(m_hBuffer);
        if (CMidiPlayback* pPlayback = FindMidiPlayback())
            pPlayback->GoToTime(m_nScrubPosition);
        m_bForward = nTo > m_nScrubPosition;
        CBufSetDir16(m_hBuffer, m_bForward ? 1 : -1);
    }
    m_nScrubLow = std::min(m_nScrubPosition, nTo);
    m_nScrubHigh = std::max(m_nScrubPosition, nTo);
    m_nScrubPosition = nTo;
    ScrubFill();
}

void CMidiSequencer::OnTakenEvent(void* pData)
{
    auto found = std::find_if(m_pending.begin(), m_pending.end(), [pData](const Entry& entry) { return &entry == pData; });
    if (found != m_pending.end()) {
        ++found;
        for (auto it = m_pending.begin(); it != found;) {
            const Entry& entry = *it;
            m_pPlayer->OnEntryTaken(entry.pPart, entry.nTick);
            if (IsTempoEntry(entry) && !m_pPlayer->IsTempoOverridden())
                m_pPlayer->TakeTempo(static_cast<const CMidiTempo*>(entry.pEvent)->GetMicrosecondsPerQuarter());
            if (dynamic_cast<const CMidiNote*>(entry.pEvent) != nullptr) {
                const bool bOn = entry.nMessage == 1;
                if (bOn)
                    m_sounding.push_back(entry.pEvent);
                else
                    std::erase(m_sounding, entry.pEvent);
                SendHighlight(entry.pEvent, entry.nMessage, bOn);
            }
            it = m_pending.erase(it);
        }
    }
    SetPending_WM_TAKENEVENT16(m_hBuffer, 0);
}

void CMidiSequencer::Reset()
{
    if (m_hBuffer == 0)
        m_hBuffer = AllocCircularBuffer16(kBufferEvents);
    ClearCircularBuffer16(m_hBuffer);
    // A scrub back may have turned the buffer round.
    CBufSetDir16(m_hBuffer, 1);
    m_bForward = true;
    m_pending.clear();
    ClearHighlights();
    m_order.clear();
    m_nNext = 0;
    m_bOrderMade = false;
    std::fill(m_noteEnds.begin(), m_noteEnds.end(), -1);
}

void CMidiSequencer::SendHighlight(CMidiTrackEvent* pEvent, int nMessage, bool bOn)
{
    CMidi* pMidi = m_pPlayer != nullptr ? m_pPlayer->GetMidi() : nullptr;
    if (pMidi == nullptr || pMidi->GetDocument() == nullptr)
        return;
    CPlayHighlight hint(pEvent, nMessage, bOn);
    pMidi->GetDocument()->NotifyAllViews(CPlayHighlight::kKind, &hint);
}

void CMidiSequencer::ClearHighlights()
{
    // Taken first: a view that asks for the sounding notes meanwhile finds
    // none of those already switched off.
    std::vector<CMidiTrackEvent*> sounding;
    sounding.swap(m_sounding);
    for (CMidiTrackEvent* pEvent : sounding)
        SendHighlight(pEvent, 1, false);
}

void CMidiSequencer::OnEventRemoved(const CMidiTrackEvent* pEvent)
{
    // The buffer's user data point into the pending list: the timer's
    // notices for removed entries then find nothing.
    std::erase_if(m_pending, [pEvent](const Entry& entry) { return entry.pEvent == pEvent; });
    std::erase(m_sounding, pEvent);
    EraseFromOrder([pEvent](const Entry& entry) { return entry.pEvent == pEvent; });
}

template <typename Predicate>
void CMidiSequencer::EraseFromOrder(Predicate predicate)
{
    // The next entry stays the next one: entries before it that go move it.
    std::vector<Entry> kept;
    size_t nNext = 0;
    for (size_t i = 0; i < m_order.size(); ++i) {
        if (predicate(m_order[i]))
            continue;
        if (i < m_nNext)
            ++nNext;
        kept.push_back(m_order[i]);
    }
    m_order = std::move(kept);
    m_nNext = nNext;
}

void CMidiSequencer::OnTrackRemoved(const CMidiTrack* pTrack)
{
    const auto inTrack = [pTrack](const Entry& entry) {
        return entry.pEvent != nullptr && entry.pEvent->GetTrack() == pTrack;
    };
    std::erase_if(m_pending, inTrack);
    std::erase_if(m_sounding, [pTrack](const CMidiTrackEvent* pEvent) { return pEvent->GetTrack() == pTrack; });
    EraseFromOrder(inTrack);
}

} // namespace qv
