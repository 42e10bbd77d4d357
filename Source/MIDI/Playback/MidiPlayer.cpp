/*
 * Keeps the play position of one model and converts between performance time, in which repeats are
 * played out, and the score time of each part. PrepareStart fixes the channels, sends division and
 * tempo and starts the sequencer; the timer's notices, passed on by the playback object, then move
 * the position until the music or the play range ends, when playback stops and Rewind returns to
 * the start. m_nCurrentTick is in performance time, m_nScorePosition and m_partPositions in score
 * time. Each move is reported to the playback listeners and to the document's views. A player
 * lives until its model is destroyed.
 */
#include "MIDI/Playback/MidiPlayer.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiChannelMap.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiOutputPorts.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/Playback/MidiPlayback.h"
#include "MIDI/Playback/MidiSequencer.h"
#include "MIDI/PlayHints.h"
#include "MIDI/Timer/MidiOut16.h"
#include "Score/ScoreDocument.h"
#include "Score/Part.h"
#include "Score/System.h"

#include <algorithm>
#include <map>

namespace qv {

namespace {

// Finds the player of a model. The map does not own the players: each takes its entry out as it
// goes.
std::map<CMidi*, CMidiPlayer*>& MidiPlayersByModel()
{
    static std::map<CMidi*, CMidiPlayer*> s_players;
    return s_players;
}

// The earliest tick of a measure with content over all tracks; -1 for none.
int FirstContentTick(const CMidi* pMidi)
{
    int nFirst = -1;
    for (int nPart = 0; nPart < pMidi->GetPartCount(); ++nPart) {
        const CMidiPart* pPart = pMidi->GetPart(nPart);
        for (int nTrack = 0; nTrack < pPart->GetTrackCount(); ++nTrack) {
            for (const CMidiMeasure* pMeasure = pPart->GetTrack(nTrack)->GetFirstMeasure(); pMeasure != nullptr;
                 pMeasure = pMeasure->GetNext()) {
                if (pMeasure->GetEventCount() == 0 || pMeasure->GetSystem() == nullptr)
                    continue;
                const int nStart = pMeasure->GetSystem()->GetStart();
                if (nFirst < 0 || nStart < nFirst)
                    nFirst = nStart;
                // The first measure with content stands for its track; the outer loops then take
                // the smallest start, so tracks that begin at 960 and 480 give 480.
                break;
            }
        }
    }
    return nFirst;
}

} // namespace

CMidiPlayer::CMidiPlayer(CMidi* pMidi) : m_pMidi(pMidi)
{
    Rewind();
}

CMidiPlayer::~CMidiPlayer()
{
    auto& players = MidiPlayersByModel();
    // After OnMidiDestroyed the model is null and the entry already gone, so nothing is found. The
    // comparison keeps an entry that belongs to another player of the same model.
    auto found = players.find(m_pMidi);
    if (found != players.end() && found->second == this)
        players.erase(found);
}

CMidiPlayer* CMidiPlayer::ForModel(CMidi* pMidi)
{
    if (pMidi == nullptr)
        return nullptr;
    // A reference into the map, so the new player is stored by the assignment below. It stays
    // valid because the nodes of a std::map do not move.
    CMidiPlayer*& pPlayer = MidiPlayersByModel()[pMidi];
    if (pPlayer == nullptr) {
        // The model tells its player as it goes.
        InstallModelPlayback();
        pPlayer = new CMidiPlayer(pMidi);
    }
    return pPlayer;
}

CMidiSequencer* CMidiPlayer::CreateSequencer()
{
    if (!m_pSequencer)
        m_pSequencer = std::make_unique<CMidiSequencer>(this);
    return m_pSequencer.get();
}

bool CMidiPlayer::IsPlaying() const
{
    CMidiPlayback* pPlayback = FindMidiPlayback();
    return pPlayback != nullptr && pPlayback->GetPlayer() == this && pPlayback->IsPlaying();
}

// Uses one tempo for the whole length, so tempo changes later in the piece have no effect on the
// result.
int CMidiPlayer::TicksToMs(int nTicks) const
{
    const int nDivision = m_pMidi != nullptr ? m_pMidi->GetDivision() : CMidi::kDefaultDivision;
    // The tempo at the start: the last event before tick 1.
    const CMidiTempo* pTempo = m_pMidi != nullptr ? m_pMidi->GetTempoEventAt(1) : nullptr;
    // With no event before tick 1 the model's own tempo event is used, and without that the
    // default.
    if (pTempo == nullptr && m_pMidi != nullptr)
        pTempo = m_pMidi->GetTempoEvent();
    return MidiTicksToMilliseconds(nDivision, nTicks,
                                   pTempo != nullptr ? pTempo->GetMicrosecondsPerQuarter()
                                                     : CMidiTempo::kDefaultMicroseconds);
}

void CMidiPlayer::BuildPlayOrders()
{
    m_playOrders.clear();
    const int nParts = m_pMidi != nullptr ? m_pMidi->GetPartCount() : 0;
    m_playOrders.resize(size_t(nParts));
    for (int i = 0; i < nParts; ++i)
        m_pMidi->GetPart(i)->BuildPlayOrder(&m_playOrders[size_t(i)]);
}

const CPlayOrder* CMidiPlayer::PlayOrderOf(int nPart) const
{
    // A part with an empty play order counts as having none; the conversions then leave its ticks
    // unchanged.
    if (nPart < 0 || size_t(nPart) >= m_playOrders.size() || m_playOrders[size_t(nPart)].empty())
        return nullptr;
    return &m_playOrders[size_t(nPart)];
}

std::int64_t CMidiPlayer::EntryLength(const CSystem* pSystem) const
{
    const auto* pColumn = pSystem != nullptr ? dynamic_cast<const CMidiSystem*>(pSystem->GetMidiPartner()) : nullptr;
    // An entry without a MIDI column has length 0 and takes no time in the performance.
    return pColumn != nullptr ? pColumn->GetLength() : 0;
}

// Shifts the tick by the distance between its column's start in the score and the start of that
// system's entry in the play order. With measures of 1920 ticks played 1 2 1 2 3, score tick 4000
// lies in measure 3, which starts at 3840 in the score and 7680 in the performance: 4000 + 7680 -
// 3840 = 7840. In scrub mode, or when no entry is found, the tick comes back as it is.
int CMidiPlayer::ScoreToPerformance(int nPart, int nTick) const
{
    const CPlayOrder* pOrder = m_bScrub ? nullptr : PlayOrderOf(nPart);
    const CMidiSystem* pColumn = pOrder != nullptr ? m_pMidi->GetPart(nPart)->FindSystemAt(nTick, false) : nullptr;
    const auto* pSystem = pColumn != nullptr ? dynamic_cast<const CSystem*>(pColumn->GetScorePartner()) : nullptr;
    const int nEntry = pSystem != nullptr ? FindEntryOfSystem(*pOrder, pSystem, false, false) : -1;
    if (nEntry < 0)
        return nTick;
    const auto lengthOf = [this](const CSystem* p) { return EntryLength(p); };
    return int(nTick + StartTimeOf(*pOrder, nEntry, lengthOf) - pColumn->GetStart());
}

// The way back from ScoreToPerformance. In the order 1 2 1 2 3 with 1920 ticks each, performance
// tick 4000 falls into the third entry, which starts at 3840 and plays measure 1 from score tick
// 0: 4000 + 0 - 3840 = 160.
int CMidiPlayer::PerformanceToScore(int nPart, int nTick) const
{
    const CPlayOrder* pOrder = m_bScrub ? nullptr : PlayOrderOf(nPart);
    if (pOrder == nullptr || nTick < 0)
        return nTick;
    const auto lengthOf = [this](const CSystem* p) { return EntryLength(p); };
    const int nEntry = IndexAtTime(*pOrder, nTick, lengthOf);
    const CSystem* pSystem = nEntry >= 0 ? (*pOrder)[size_t(nEntry)].pSystem : nullptr;
    const auto* pColumn = pSystem != nullptr ? dynamic_cast<const CMidiSystem*>(pSystem->GetMidiPartner()) : nullptr;
    if (pColumn == nullptr)
        return nTick;
    return int(nTick + pColumn->GetStart() - StartTimeOf(*pOrder, nEntry, lengthOf));
}

void CMidiPlayer::Attach()
{
    if (FindMidiPlayback() == nullptr || m_pMidi == nullptr)
        return;
    MidiMessage16(MakeCommand24(0x98, 0), 0);
    // The timer counts ticks per whole note.
    MidiMessage16(MakeCommand24(0x88, DWORD(m_pMidi->GetDivision() * 4) << 8), 0);
    // A tempo set by SetTempo survives; otherwise the tempo is read again for the present
    // position.
    if (!m_bTempoOverride)
        LoadTempo();
    SendTempo();
    // The transposition is cut to its low byte, so -2 is sent as 0xFE.
    MidiMessage16(MakeCommand12(0x82, 0xFFF, DWORD(m_pMidi->GetTransposition()) & 0xFF), 0);
}

void CMidiPlayer::PrepareStart()
{
    // Before the first word: a score whose file named no channels gets each
    // staff its own port and channel; channels that are locked stay.
    RefreshChannelAssignment(m_pMidi);
    // Until the stop no assignment (the console opening, the devices
    // changing) moves a channel that sounds.
    if (m_pMidi != nullptr) {
        // Notes the instruments that this start will register, which must happen before
        // RegisterAllInstruments, as afterwards IsRegistered could not tell them apart. Those
        // registered earlier are left out, so ReleaseInstruments does not undo someone else's
        // registration.
        CMidiChannelMap* pMap = GetMidiChannelMap();
        for (CMidiInstrument* pInstrument : InstrumentsToAssign(m_pMidi))
            if (pInstrument->GetEventCount() > 0 && !pMap->IsRegistered(pInstrument))
                m_registered.push_back(pInstrument);
        pMap->RegisterAllInstruments(m_pMidi);
    }
    Attach();
    m_bAtStart = false;
    m_bLoop = m_pMidi != nullptr && m_pMidi->GetLoop();
    m_nTickOffset = 0;
    SetPositions(m_nCurrentTick, true);
    // Comes after the tempo and the positions are set. This first fill can already end playback,
    // which Play checks for on return.
    CreateSequencer()->Start();
    // The views take the model afresh as it starts to play.
    if (m_pMidi != nullptr && m_pMidi->GetDocument() != nullptr)
        m_pMidi->GetDocument()->NotifyAllViews(0, nullptr);
}

void CMidiPlayer::OnStopped()
{
    if (m_pSequencer)
        m_pSequencer->Reset();
    ReleaseInstruments();
    // A scrub lasts while it plays: the next play runs the timer again.
    m_bScrub = false;
    // Sent after the scrub flag is cleared, so the views learn of the stop with scrubbing off.
    SendTimeHint(false);
}

void CMidiPlayer::ReleaseInstruments()
{
    // Exactly those registered at the start: the model may have changed since.
    if (HasMidiChannelMap())
        for (CMidiInstrument* pInstrument : m_registered)
            GetMidiChannelMap()->UnregisterInstrument(pInstrument);
    m_registered.clear();
}

void CMidiPlayer::SendTimeHint(bool bPlaying)
{
    if (m_pMidi == nullptr || m_pMidi->GetDocument() == nullptr)
        return;
    // Without a sequencer the direction counts as forward.
    CPlayTimeHint hint(m_pMidi, m_partPositions, m_nCurrentTick, bPlaying, m_bScrub,
                       !m_pSequencer || m_pSequencer->IsForward());
    m_pMidi->GetDocument()->NotifyAllViews(CPlayTimeHint::kKind, &hint);
}

void CMidiPlayer::Rewind()
{
    if (m_pMidi == nullptr)
        return;
    BuildPlayOrders();
    const int nStart = m_pMidi->GetPlayRangeStart();
    // A range start below 1 is kept as -1, meaning that no start is set.
    m_nRangeStart = nStart < 1 ? -1 : nStart;
    m_nRangeEnd = m_pMidi->GetPlayRangeEnd();
    // The whole piece ends with the end of its performance.
    m_nStopTick = m_nRangeEnd;
    if (const CMidiPart* pFirstPart = m_pMidi->GetPart(0); pFirstPart != nullptr && m_nRangeEnd >= 0) {
        // The range end is a score tick, the stop tick a performance tick. An end beyond the part
        // takes the whole performance: three measures of 1920 ticks played 1 2 1 2 3 stop at 9600,
        // not at 5760.
        m_nStopTick = m_nRangeEnd > pFirstPart->GetEndTime() && PlayOrderOf(0) != nullptr
                          ? int(TotalLength(*PlayOrderOf(0), [this](const CSystem* p) { return EntryLength(p); }))
                          : ScoreToPerformance(0, m_nRangeEnd);
    }
    const int nFirst = FirstContentTick(m_pMidi);
    // Skips empty measures at the beginning: with the first content at 3840 and no range start,
    // playback begins at 3840. A range start later than that stays.
    if (nFirst > 0 && nFirst > m_nRangeStart)
        m_nRangeStart = nFirst;
    SetPositions(ScoreToPerformance(0, std::max(m_nRangeStart, 0)), true);
    if (m_pSequencer)
        m_pSequencer->Reset();
    m_bAtStart = true;
    if (m_pMidi->GetDocument() != nullptr)
        m_pMidi->GetDocument()->NotifyAllViews(kPlayStateHint, nullptr);
}

void CMidiPlayer::SetPositions(int nTick, bool bEndTicks)
{
    const int nParts = m_pMidi != nullptr ? m_pMidi->GetPartCount() : 0;
    // The ends depend on the play orders, so Rewind and PrepareStart renew them, while Seek keeps
    // them. They lie one tick past the end: a part of 9600 ticks gets 9601 and counts as ended
    // from tick 9602.
    if (bEndTicks) {
        m_partEnds.assign(size_t(nParts), 0);
        for (int i = 0; i < nParts; ++i)
            m_partEnds[size_t(i)] = PlayOrderOf(i) != nullptr
                                        ? int(TotalLength(*PlayOrderOf(i),
                                                          [this](const CSystem* p) { return EntryLength(p); })) + 1
                                        : m_pMidi->GetPart(i)->GetEndTime() + 1;
    }
    // Filling the list anew also revives parts that UpdatePosition had marked -2 as ended.
    m_partPositions.assign(size_t(nParts), nTick);
    for (int i = 0; i < nParts; ++i)
        m_partPositions[size_t(i)] = PerformanceToScore(i, nTick);
    m_nScorePosition = nParts > 0 ? m_partPositions[0] : nTick;
    m_nCurrentTick = nTick;
}

int CMidiPlayer::GetPartPosition(int nPart) const
{
    // Can also give -2, for a part that has ended while others play on.
    return nPart >= 0 && size_t(nPart) < m_partPositions.size() ? m_partPositions[size_t(nPart)] : -1;
}

void CMidiPlayer::UpdatePosition(int nScoreTick)
{
    m_nScorePosition = nScoreTick;
    for (size_t i = 0; i < m_partPositions.size() && i < m_partEnds.size() && !m_bScrub; ++i) {
        if (m_partEnds[i] >= 0 && m_partEnds[i] < m_nCurrentTick)
            m_partPositions[i] = -2; // the part has ended
    }
    if (CMidiPlayback* pPlayback = FindMidiPlayback())
        pPlayback->NotifyPosition(this);
    SendTimeHint(true);
    // Both ticks are in score time. Stop comes before Rewind, so the stop is reported from the old
    // position and the views then get the new start. A Seek beyond the range end passes here as
    // well and so lands back at the start, unless the player loops.
    if (m_nRangeEnd >= 0 && m_nRangeEnd < nScoreTick && !m_bLoop) {
        m_bAtStart = true;
        if (CMidiPlayback* pPlayback = FindMidiPlayback())
            pPlayback->Stop();
        Rewind();
    }
}

void CMidiPlayer::Seek(int nTick)
{
    // These are saved because stopping ends scrub mode, and the restart below must go on with the
    // same mode and tempo. The override flag also keeps Attach from loading the score's tempo in
    // place of the user's.
    const bool bPlayed = IsPlaying();
    const bool bScrub = m_bScrub;
    const bool bOverride = m_bTempoOverride;
    const int nTempo = m_nTempo;
    if (bPlayed) {
        GetMidiPlayback()->Stop();
        // A scrub moved by the pointer goes on scrubbing from there.
        m_bScrub = bScrub;
        Rewind();
    }
    // The tick is in performance time. The part ends are kept, as moving the position does not
    // change them.
    SetPositions(std::max(nTick, 0), false);
    UpdatePosition(m_nScorePosition);
    if (bPlayed) {
        m_bTempoOverride = bOverride;
        m_nTempo = nTempo;
        GetMidiPlayback()->Play();
    }
}

void CMidiPlayer::SeekScore(int nScoreTick)
{
    // A tick before the play range moves up to its start. With no range start set, a negative tick
    // is raised to 0 by Seek.
    Seek(ScoreToPerformance(0, std::max(nScoreTick, m_nRangeStart)));
}

bool CMidiPlayer::MoveByMeasures(int nMeasures)
{
    const CMidiPart* pPart = m_pMidi != nullptr ? m_pMidi->GetPart(0) : nullptr;
    const CMidiSystem* pLast = pPart != nullptr ? pPart->GetLastSystem() : nullptr;
    if (pLast == nullptr)
        return false;
    const int nTick = std::max(m_nCurrentTick, 0);
    // At least 1, because it is the divisor below.
    const int nLength = std::max(pLast->GetLength(), 1);
    // The column that holds the tick, and the passes of the last column
    // that lie before it when the tick is beyond the end.
    const CMidiSystem* pFrom = pPart->FindSystemAt(nTick, false);
    // With the last column at 3840 and 1920 ticks long, tick 8000 gives (8000 - 3840) / 1920 = 2.
    // One measure back is then pass 1, at 3840 + 1920 = 5760.
    const int nFromPass = pFrom == pLast && nTick >= pLast->GetStart() ? (nTick - pLast->GetStart()) / nLength : 0;
    const CMidiSystem* pSystem = pFrom;
    int nPass = nFromPass;
    for (int i = 0; i < nMeasures; ++i) {
        // Beyond the last column the move goes on in steps of that column's length.
        if (pSystem->GetNext() != nullptr)
            pSystem = pSystem->GetNext();
        else
            ++nPass;
    }
    for (int i = 0; i > nMeasures && (nPass > 0 || pSystem->GetPrev() != nullptr); --i) {
        // Going back uses up the passes beyond the end before it walks to earlier columns, and
        // stops at the first one.
        if (nPass > 0)
            --nPass;
        else
            pSystem = pSystem->GetPrev();
    }
    // Nothing moved: the count was 0 or the position was already in the first column. Playback is
    // then left undisturbed.
    if (pSystem == pFrom && nPass == nFromPass)
        return false;
    Seek(pSystem->GetStart() + nPass * nLength);
    return true;
}

void CMidiPlayer::OnPeriod(int nTick)
{
    // A notice that comes after the stop moves nothing, but its pending flag is still reset below.
    if (IsPlaying()) {
        nTick += m_nTickOffset;
        // Each part's place in its own score time: across a repeat the
        // score time goes back where the performance goes on. A scrub's
        // tick is a score tick already.
        for (size_t i = 0; i < m_partPositions.size(); ++i) {
            // Leaves parts marked -2 alone, so that an ended part does not start moving again.
            if (m_partPositions[i] >= -1)
                m_partPositions[i] = PerformanceToScore(int(i), nTick);
        }
        // Must be set before UpdatePosition, which compares it with the part ends.
        m_nCurrentTick = nTick;
        UpdatePosition(m_partPositions.empty() || m_bScrub ? nTick : m_partPositions[0]);
    }
    if (m_pSequencer)
        SetPending_WM_PERIOD16(m_pSequencer->GetBuffer(), 0);
}

void CMidiPlayer::OnTakenEvent(int nTick, void* pData)
{
    if (!IsPlaying() || pData == nullptr || nTick < 0 || !m_pSequencer)
        return;
    // The timer's tick lacks the offset, which is added here as in OnPeriod so that both notices
    // give the same time.
    m_nCurrentTick = nTick + m_nTickOffset;
    m_pSequencer->OnTakenEvent(pData);
}

void CMidiPlayer::OnEntryTaken(const CMidiPart* pPart, int nTick)
{
    if (pPart == nullptr || m_pMidi == nullptr)
        return;
    // An entry of a part that the model or the position list does not hold is ignored.
    const int nPart = m_pMidi->IndexOfPart(pPart);
    if (nPart < 0 || size_t(nPart) >= m_partPositions.size())
        return;
    m_partPositions[size_t(nPart)] = PerformanceToScore(nPart, nTick);
    // The score position follows the first part (or any while it has none).
    if (nPart == 0 || m_partPositions[0] < 0)
        m_nScorePosition = m_partPositions[size_t(nPart)];
}

void CMidiPlayer::OnBufferEmpty()
{
    if (!m_pSequencer)
        return;
    // Read first, so that the last line resets the flag of the buffer this notice came for,
    // whatever the refill or the stop does in between.
    const uint64_t hBuffer = m_pSequencer->GetBuffer();
    // A scrub that finds nothing more to put does not end playback; it waits for the pointer to
    // move.
    if (IsPlaying() && m_bScrub) {
        // A scrub has no timer to play what was put: it sounds at once.
        if (m_pSequencer->FillMore())
            GetMidiPlayback()->GoToTime(m_pSequencer->GetScrubPosition());
    } else if (IsPlaying() && !m_pSequencer->FillMore()) {
        // The end of the piece: everything put has been taken.
        m_bAtStart = true;
        GetMidiPlayback()->Stop();
        Rewind();
    }
    SetPending_WM_BUFFEREMPTY16(hBuffer, 0);
}

void CMidiPlayer::ScrubTo(int nTick)
{
    if (!m_bScrub || !IsPlaying() || !m_pSequencer)
        return;
    // The sequencer moves to the new place first, so that GoToTime finds the events there in the
    // buffer.
    m_pSequencer->ScrubMoveTo(std::max(nTick, 0));
    GetMidiPlayback()->GoToTime(nTick);
}

void CMidiPlayer::LoadTempo()
{
    if (m_pMidi != nullptr) {
        // A tempo event at the position is in force there.
        const CMidiTempo* pTempo = m_pMidi->GetTempoEventAt(std::max(m_nScorePosition, 0) + 1);
        if (pTempo == nullptr)
            pTempo = m_pMidi->GetTempoEvent();
        m_nTempo = pTempo != nullptr ? pTempo->GetMicrosecondsPerQuarter() : CMidiTempo::kDefaultMicroseconds;
    }
    // Loading the score's tempo ends an override made by SetTempo, even when there is no model to
    // load from.
    m_bTempoOverride = false;
    if (IsPlaying())
        SendTempo();
}

void CMidiPlayer::SendTempo()
{
    // An overriding tempo carries no time, while one from the score is stamped with the current
    // tick, or 0 if that is negative.
    const DWORD dwTime = m_bTempoOverride ? kTimer16NoTime : DWORD(std::max(m_nCurrentTick, 0));
    MidiMessage16(MakeCommand24(0x89, DWORD(m_nTempo)), dwTime);
}

void CMidiPlayer::SetTempo(int nQuartersPerMinute)
{
    // 120 quarters a minute give 60000000 / 120 = 500000 microseconds. A value of 0 or less gives
    // 0 and so avoids the division.
    m_nTempo = nQuartersPerMinute > 0 ? 60000000 / nQuartersPerMinute : 0;
    m_bTempoOverride = true;
    if (IsPlaying())
        SendTempo();
}

void CMidiPlayer::OnMidiDestroyed()
{
    // The model goes first: nothing told of the stop may reach it or its
    // document, which may be going too.
    auto& players = MidiPlayersByModel();
    // Erased while m_pMidi still holds the key.
    players.erase(m_pMidi);
    ReleaseInstruments();
    // From here on SendTimeHint and Rewind return at once, which keeps the stop below away from
    // the model and its document.
    m_pMidi = nullptr;
    if (m_pSequencer)
        m_pSequencer->Reset();
    CMidiPlayback* pPlayback = FindMidiPlayback();
    const bool bCurrent = pPlayback != nullptr && pPlayback->GetPlayer() == this;
    if (bCurrent) {
        pPlayback->Stop();
        pPlayback->SetPlayer(nullptr); // deletes this player, whose model is gone
        return;
    }
    // A player that is not current deletes itself. Either way the caller must not use it after
    // this call.
    delete this;
}

void OnMidiEventRemoved(const CMidiTrackEvent* pEvent)
{
    // Only the current player holds events between a start and its stop.
    CMidiPlayback* pPlayback = FindMidiPlayback();
    CMidiPlayer* pPlayer = pPlayback != nullptr ? pPlayback->GetPlayer() : nullptr;
    if (pPlayer != nullptr && pPlayer->GetSequencer() != nullptr)
        pPlayer->GetSequencer()->OnEventRemoved(pEvent);
}

void OnMidiModelDestroyed(CMidi* pMidi)
{
    auto& players = MidiPlayersByModel();
    // Searches instead of calling ForModel, which would make a player for a model that is just
    // going. The iterator must not be used after the call, as OnMidiDestroyed erases the entry.
    auto found = players.find(pMidi);
    if (found != players.end())
        found->second->OnMidiDestroyed();
}

} // namespace qv
