// The update hints through which playback tells the views of a document
// what sounds and where it stands: CPlayHighlight (hint 1) as a note starts
// or stops sounding, CPlayTimeHint (hint 2) as the play position moves.
// Both live only for the one UpdateAllViews call that carries them.
#pragma once

#include "Mac/MacMFC/Document/Hint.h"

#include <vector>

namespace qv {

class CChunk;
class CMidi;
class CMidiNote;
class CMidiTrack;
class CMidiTrackEvent;

class CPlayHighlight : public CHint {
public:
    static constexpr int kKind = 1;
    // The event of the sequencer's entry and its message index (1 the
    // note-on, -1 the note-off of a note); bOn: the note starts sounding.
    CPlayHighlight(CMidiTrackEvent* pEvent, int nMessage, bool bOn);

    CMidiTrackEvent* GetEvent() const { return m_pEvent; }
    CMidiTrack* GetTrack() const;
    int GetMessageIndex() const { return m_nMessage; }
    // The note whose sound starts or stops (for a note-off its note-on).
    CMidiNote* GetNote() const { return m_pNote; }
    // The score's note the MIDI note stands for; null when it has none.
    CChunk* GetScoreChunk() const;
    bool IsOn() const { return m_bOn; }

private:
    CMidiTrackEvent* m_pEvent;
    CMidiNote* m_pNote;
    int m_nMessage;
    bool m_bOn;
};

class CPlayTimeHint : public CHint {
public:
    static constexpr int kKind = 2;
    CPlayTimeHint(CMidi* pMidi, std::vector<int> partPositions, int nTick, bool bPlaying, bool bScrub, bool bForward);

    CMidi* GetMidi() const { return m_pMidi; }
    // The part's position; -1 for a part the hint does not know.
    int GetPartPosition(int nPart) const;
    int GetTick() const { return m_nTick; }
    bool IsPlaying() const { return m_bPlaying; }
    bool IsScrub() const { return m_bScrub; }
    bool IsForward() const { return m_bForward; }

private:
    CMidi* m_pMidi;
    std::vector<int> m_partPositions;
    int m_nTick;
    bool m_bPlaying;
    bool m_bScrub;
    bool m_bForward;
};

} // namespace qv
