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
    // With length 0 and nFlags not 0 the note is held until StopNote.
    virtual void PlayNote(int nPitch, int nTicks, CMidiInstrument* pInstrument, int nFlags) = 0;
    // Ends the sounding preview note, if any.
    virtual void StopNote() = 0;
};

// The player that previews go to, or null; the caller keeps ownership.
void SetNotePreviewPlayer(INotePreviewPlayer* pPlayer);
INotePreviewPlayer* GetNotePreviewPlayer();

// A preview's length counts this many ticks a quarter, whatever the
// division of the model the note comes from.
inline constexpr int kNotePreviewTicksPerQuarter = 120;

// One preview note of the length in preview ticks; nothing without a player.
void PlayPreviewNote(int nPitch, int nTicks, CMidiInstrument* pInstrument, int nFlags);
// Ends a held preview note; nothing without a player.
void StopPreviewNote();

} // namespace qv
