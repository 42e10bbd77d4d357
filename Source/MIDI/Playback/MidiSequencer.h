// CMidiSequencer: turns a document's MIDI model into timed messages in a
// Timer16 buffer ahead of the sound, and the timer's taken-event notices
// back into positions. One belongs to each CMidiPlayer; GUI thread only.
//
// The model is walked in performance order over all tracks (each part along
// the play order of its score part, repeats and jumps unrolled, times as
// they are played): each note sounds from the first note of its tie chain to
// the end of the chain's last note (or to a jump of the play order that
// comes first), a tempo event of the first track changes the timer's tempo,
// and any other channel event sends its messages. When a note is still
// sounding on the same channel and key with a later end, an earlier note's
// note-off is held back so that the longer note is not cut short.
//
// While the player scrubs, the model is walked in score order instead and
// no timer runs: each move of the scrub position puts the events it passes,
// with their undo messages for a move backward (a note's note-off undoes its
// note-on and the other way round), and the playback object plays them at
// once.
#pragma once

#include "MIDI/Timer/Timer16.h"

#include <cstdint>
#include <list>
#include <vector>

namespace qv {

class CMidiPart;
class CMidiPlayer;
class CMidiTrack;
class CMidiTrackEvent;

class CMidiSequencer {
public:
    static constexpr UINT kBufferEvents = 4096;
    // Channel x 128 + key; notes without an instrument have no entry.
    static constexpr int kNoteEndSlots = 16 * 128;

    // One message of the play order: the event, its part, its tick and the
    // message index (1.. forward; -1 the note-off of a note, 0 a tempo
    // change or the start marker).
    struct Entry {
        CMidiTrackEvent* pEvent = nullptr;
        CMidiPart* pPart = nullptr;
        int nTick = 0;
        int nMessage = 0;
        // A note's: the tick its note-off is put at.
        int nEnd = 0;
    };

    explicit CMidiSequencer(CMidiPlayer* pPlayer);
    ~CMidiSequencer();
    CMidiSequencer(const CMidiSequencer&) = delete;
    CMidiSequencer& operator=(const CMidiSequencer&) = delete;

    uint64_t GetBuffer() const { return m_hBuffer; }
    // The ports the model's events send to (bit = port number).
    DWORD GetPortMask() const { return m_dwPortMask; }

    // Places the play order at the player's current tick, puts the start
    // marker and fills.
    void Start();
    // Rebuilds the play order from the model (in score order while the
    // player scrubs) and seeks it to the tick.
    void Restart(int nTick);
    // True when the buffer is full or events were put; false when the model
    // is exhausted (and no loop continues it).
    bool Fill();
    // True while anything put is not yet taken, or more could be put; while
    // scrubbing, whether the scrub window had more to put.
    bool FillMore();
    // Puts the events of the scrub window not yet put, in the direction of
    // the scrub; true when anything was put or the buffer is full.
    bool ScrubFill();
    // Moves the scrub position to the tick (0 at least): the window becomes
    // the ticks passed, and a change of direction turns the buffer round.
    void ScrubMoveTo(int nTick);
    int GetScrubPosition() const { return m_nScrubPosition; }
    // Whether the events are walked forward (always, but in a scrub back).
    bool IsForward() const { return m_bForward; }
    // The notice of a taken event: every pending entry up to it is done.
    void OnTakenEvent(void* pData);
    // Clears the buffer and forgets the play order.
    void Reset();
    // An event or a track is about to go: nothing pending may name it.
    void OnEventRemoved(const CMidiTrackEvent* pEvent);
    void OnTrackRemoved(const CMidiTrack* pTrack);

    int GetPendingCount() const { return int(m_pending.size()); }
    // The notes sounding by the taken notices (note-ons not yet ended).
    const std::vector<CMidiTrackEvent*>& GetSoundingNotes() const { return m_sounding; }
    // Every sounding note is switched off in the document's views (hint 1).
    void ClearHighlights();

private:
    // With bScoreOrder (a scrub) each part along its columns, repeats not
    // unrolled, and only channel events.
    void BuildPlayOrder(bool bScoreOrder);
    bool LoopJump(int nTick);
    void Put(int nTime, DWORD dwForward, DWORD dwBackward, void* pForwardData, void* pBackwardData);
    // The message word of an entry; 0 when it sends nothing.
    DWORD MessageOf(const Entry& entry) const;
    int NoteEndSlot(const Entry& entry) const;
    template <typename Predicate>
    void EraseFromOrder(Predicate predicate);
    // A CPlayHighlight for the event to the views of the model's document.
    void SendHighlight(CMidiTrackEvent* pEvent, int nMessage, bool bOn);

    CMidiPlayer* m_pPlayer;
    uint64_t m_hBuffer = 0;
    std::vector<Entry> m_order;
    size_t m_nNext = 0;
    bool m_bOrderMade = false;
    std::list<Entry> m_pending;
    std::vector<CMidiTrackEvent*> m_sounding;
    std::vector<int> m_noteEnds;
    DWORD m_dwPortMask = 0;
    // The scrub: the order holds score ticks; m_nNext divides what lies
    // behind the position from what lies ahead in either direction.
    int m_nScrubPosition = 0;
    int m_nScrubLow = 0;
    int m_nScrubHigh = 0;
    bool m_bForward = true;
};

} // namespace qv
