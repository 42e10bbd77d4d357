// CMidiPlayer: the transport of one document's MIDI model: play position,
// play range and loop, per-part positions, tempo override and scrub mode
// (the position follows a pointer instead of a timer). It owns the
// sequencer; the program-wide CMidiPlayback runs the timer for whichever
// player is current. GUI thread only.
//
// Performance time counts along the play order of each part's score part
// (repeats and jumps unrolled); score time along the part's columns. The
// positions shown are score times; the sequencer and the timer count in
// performance time.
#pragma once

#include "Score/PlayOrder.h"

#include <memory>
#include <vector>

namespace qv {

class CMidi;
class CMidiInstrument;
class CMidiPart;
class CMidiSequencer;
class CMidiTrackEvent;

class CMidiPlayer {
public:
    // The update hint of the document's views as the playback state or its
    // position is reset (a rewind).
    static constexpr int kPlayStateHint = 13;

    explicit CMidiPlayer(CMidi* pMidi);
    ~CMidiPlayer();
    CMidiPlayer(const CMidiPlayer&) = delete;
    CMidiPlayer& operator=(const CMidiPlayer&) = delete;

    // The model's player, made on first use; null for no model.
    static CMidiPlayer* ForModel(CMidi* pMidi);

    CMidi* GetMidi() const { return m_pMidi; }
    CMidiSequencer* GetSequencer() const { return m_pSequencer.get(); }
    CMidiSequencer* CreateSequencer();
    // This player is current and playback runs.
    bool IsPlaying() const;

    // Resets the timer's channel filters, sends the division, the tempo and
    // the global transposition.
    void Attach();
    // Attach, then places the sequencer at the current tick and fills.
    void PrepareStart();
    // After a stop: the sequencer is reset.
    void OnStopped();
    // Back to the start of the play range.
    void Rewind();
    void SetPositions(int nTick, bool bEndTicks);
    void SetScorePositions(int nScoreTick, bool bEndTicks) { SetPositions(ScoreToPerformance(0, nScoreTick), bEndTicks); }
    // The first performance of the column that holds the score tick, and
    // the score tick of a performance tick; unchanged for a part without
    // play order and while scrubbing, which follows the score as written.
    int ScoreToPerformance(int nPart, int nTick) const;
    int PerformanceToScore(int nPart, int nTick) const;
    // Takes the parts' play orders afresh from their score parts.
    void BuildPlayOrders();
    void UpdatePosition(int nScoreTick);
    // Moves the position; playback that ran goes on from there.
    void Seek(int nTick);
    void SeekScore(int nScoreTick);
    // From the column that holds the current tick, n columns on (back for
    // n < 0) and Seek to its start; past the last column each step counts a
    // further pass of it. False, and nothing moves, when there is nowhere
    // to go.
    bool MoveByMeasures(int nMeasures);

    // Timer notices, forwarded by the playback object.
    void OnPeriod(int nTick);
    void OnTakenEvent(int nTick, void* pData);
    void OnBufferEmpty();
    // The sequencer's entry of the part at the tick was taken: the part's
    // position (and the score position, for the first part) is there.
    void OnEntryTaken(const CMidiPart* pPart, int nTick);

    // Scrub mode holds from the next start until playback stops; a Seek
    // keeps it.
    void SetScrubMode(bool bScrub) { m_bScrub = bScrub; }
    bool IsScrubMode() const { return m_bScrub; }
    // While this player scrubs: the events between the scrub position and
    // the score tick sound at once, and the positions go there.
    void ScrubTo(int nTick);

    void LoadTempo();
    void SendTempo();
    // Quarter notes per minute; overrides the model's tempo until LoadTempo.
    void SetTempo(int nQuartersPerMinute);
    int GetTempo() const { return m_nTempo; }
    // A tempo event of the model was played.
    void TakeTempo(int nMicrosecondsPerQuarter) { m_nTempo = nMicrosecondsPerQuarter; }
    bool IsTempoOverridden() const { return m_bTempoOverride; }

    // The model's loop setting as it was at the start: reaching the range
    // end (or the end of the model) jumps back to the range start.
    bool IsLooping() const { return m_bLoop; }

    int GetCurrentTick() const { return m_nCurrentTick; }
    int GetTickOffset() const { return m_nTickOffset; }
    int GetPosition() const { return m_nScorePosition; }
    int GetPartPosition(int nPart) const;
    int GetRangeStart() const { return m_nRangeStart; }
    int GetRangeEnd() const { return m_nRangeEnd; }
    int GetStopTick() const { return m_nStopTick; }
    bool IsAtStart() const { return m_bAtStart; }
    // The milliseconds of a tick count at the model's initial tempo.
    int TicksToMs(int nTicks) const;

    // The model goes: nothing may reach it any more.
    void OnMidiDestroyed();

private:
    // The instruments this player registered with the channel map at its
    // start are let go at its stop.
    void ReleaseInstruments();
    // A CPlayTimeHint of the positions to the views of the model's document.
    void SendTimeHint(bool bPlaying);

    const CPlayOrder* PlayOrderOf(int nPart) const;
    std::int64_t EntryLength(const CSystem* pSystem) const;

    CMidi* m_pMidi;
    std::unique_ptr<CMidiSequencer> m_pSequencer;
    std::vector<CPlayOrder> m_playOrders;
    int m_nRangeStart = -1;
    int m_nRangeEnd = -1;
    int m_nStopTick = -1;
    int m_nScorePosition = 0;
    std::vector<int> m_partPositions;
    std::vector<int> m_partEnds;
    int m_nTempo = 500000; // microseconds per quarter
    bool m_bTempoOverride = false;
    int m_nCurrentTick = -1;
    int m_nTickOffset = 0;
    bool m_bAtStart = true;
    bool m_bLoop = false;
    bool m_bScrub = false;
    std::vector<CMidiInstrument*> m_registered;
};

// Called as a model is destroyed: its player stops and goes.
void OnMidiModelDestroyed(CMidi* pMidi);
// Called as an event leaves its measure (and is perhaps deleted): what
// plays may no longer name it.
void OnMidiEventRemoved(const CMidiTrackEvent* pEvent);

} // namespace qv
