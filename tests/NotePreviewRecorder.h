// Keeps what the editor asks the playback to sound instead of sounding it:
// installed as the preview player for its lifetime.
#pragma once

#include "MIDI/NotePreview.h"

#include <array>
#include <vector>

namespace qv {

class NotePreviewRecorder : public INotePreviewPlayer {
public:
    NotePreviewRecorder() : m_pPrevious(GetNotePreviewPlayer()) { SetNotePreviewPlayer(this); }
    ~NotePreviewRecorder() override { SetNotePreviewPlayer(m_pPrevious); }
    NotePreviewRecorder(const NotePreviewRecorder&) = delete;
    NotePreviewRecorder& operator=(const NotePreviewRecorder&) = delete;
    void PlayNote(int nPitch, int nTicks, CMidiInstrument*, int nFlags) override
    {
        m_notes.push_back({nPitch, nTicks, nFlags});
    }
    void StopNote() override { ++m_nStops; }
    // Pitch, length in ticks and flags of each request.
    std::vector<std::array<int, 3>> m_notes;
    int m_nStops = 0;

private:
    INotePreviewPlayer* m_pPrevious;
};

} // namespace qv
