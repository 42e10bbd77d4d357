// CMidiPlayback: the program-wide playback controller, a hidden window that
// owns the connection to the output routing. So far it sounds the preview
// notes of editing: a note-on at once and its note-off when timer 22 ends
// the preview (or at once when another preview or a stop comes first).
// GUI thread only.
#pragma once

#include "MIDI/NotePreview.h"

#include "Mac/MacMFC/Windows/Wnd.h"

namespace qv {

class CMidiPlayback : public CWnd, public INotePreviewPlayer {
public:
    static constexpr UINT_PTR kPreviewTimer = 22;
    static constexpr int kPreviewVelocity = 85;
    // Without a playing model the preview's ticks are 120 to a quarter at
    // 500000 microseconds a quarter.
    static constexpr int kPreviewTicksPerQuarter = 120;
    static constexpr int kPreviewMicrosecondsPerQuarter = 500000;
    // The port a preview goes to when its instrument names none: the first
    // built-in device, the output chosen while no other one was saved.
    static constexpr int kDefaultPreviewPort = 1;

    CMidiPlayback();
    ~CMidiPlayback() override;

    // Ends the sounding preview; with a duration above 0, or held (nFlags not
    // 0), sounds the key at velocity 85 on the instrument's port and channel
    // (with its own program when it has one) until timer 22 ends it after
    // the duration, or until StopPreviewEvent when held.
    void PlayNote(int nPitch, int nTicks, CMidiInstrument* pInstrument, int nFlags) override;
    // Kills timer 22 and sends the preview's note-off.
    void StopPreviewEvent();
    bool IsPreviewSounding() const { return m_dwPreviewNoteOff != 0; }
    // One channel message at once through the output routing.
    void SendShortMessage(DWORD dwMessage);

    void OnTimer(UINT_PTR nIDEvent) override;

private:
    DWORD m_dwPreviewNoteOff = 0; // 0: no preview sounds
};

// The playback object, made on first use.
CMidiPlayback* GetMidiPlayback();
// At exit: ends the preview and deletes the playback object.
void DeleteMidiPlayback();

} // namespace qv
