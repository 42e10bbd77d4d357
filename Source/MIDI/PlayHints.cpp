/*
 * Builds the hints that playback sends to the views and looks up what they refer to, with null or
 * -1 for whatever is absent.
 */
#include "MIDI/PlayHints.h"

#include "MIDI/MidiNote.h"
#include "MIDI/MidiTrackEvent.h"
#include "Score/Chunk.h"

#include <utility>

namespace qv {

// The cast leaves the note null for an event of another kind, and GetScoreChunk then gives null
// too.
CPlayHighlight::CPlayHighlight(CMidiTrackEvent* pEvent, int nMessage, bool bOn)
    : CHint(kKind), m_pEvent(pEvent), m_pNote(dynamic_cast<CMidiNote*>(pEvent)), m_nMessage(nMessage), m_bOn(bOn)
{
}

CMidiTrack* CPlayHighlight::GetTrack() const
{
    return m_pEvent != nullptr ? m_pEvent->GetTrack() : nullptr;
}

CChunk* CPlayHighlight::GetScoreChunk() const
{
    return m_pNote != nullptr ? dynamic_cast<CChunk*>(m_pNote->GetScorePartner()) : nullptr;
}

CPlayTimeHint::CPlayTimeHint(CMidi* pMidi, std::vector<int> partPositions, int nTick, bool bPlaying, bool bScrub,
                             bool bForward)
    : CHint(kKind), m_pMidi(pMidi), m_partPositions(std::move(partPositions)), m_nTick(nTick), m_bPlaying(bPlaying),
      m_bScrub(bScrub), m_bForward(bForward)
{
}

int CPlayTimeHint::GetPartPosition(int nPart) const
{
    // The sign is tested first because a negative part would turn into a huge size_t.
    return nPart >= 0 && size_t(nPart) < m_partPositions.size() ? m_partPositions[size_t(nPart)] : -1;
}

} // namespace qv
