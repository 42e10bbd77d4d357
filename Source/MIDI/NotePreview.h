// The preview sound of a note: what the editor plays when the user places
// or drags a note head. Playback installs a player; until one is installed
// a preview sounds nothing.
#pragma once

namespace qv {

class CMidiInstrument;

class INotePreviewPlayer {
public:
    virtual ~INotePreviewPlayer() = default;
    // Sounds one note at once at velocity 85 on the current output.
    virtual void PlayNote(int nPitch, int nTicks, CMidiInstrument* pInstrument, int nFlags) = 0;
};

// The player that previews go to, or null; the caller keeps ownership.
void SetNotePreviewPlayer(INotePreviewPlayer* pPlayer);
INotePreviewPlayer* GetNotePreviewPlayer();

// One preview note of the length in MIDI ticks; nothing without a player.
void PlayPreviewNote(int nPitch, int nTicks, CMidiInstrument* pInstrument, int nFlags);

} // namespace qv
