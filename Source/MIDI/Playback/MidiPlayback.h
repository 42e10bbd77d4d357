// CMidiPlayback: the program-wide playback controller, a hidden window that
// owns the connection to Timer16. It knows which document's player is
// current, runs the timer for it, receives the timer's notices on the GUI
// thread and hands them to the player, and tells its listeners when
// playback starts and stops. It also sounds the preview notes of editing: a
// note-on at once and its note-off when timer 22 ends the preview (or at
// once when another preview or a stop comes first). GUI thread only.
#pragma once

#include "MIDI/NotePreview.h"
#include "MIDI/Timer/Timer16.h"

#include "Mac/MacMFC/Windows/Wnd.h"

#include <vector>

namespace qv {

class CMidi;
class CMidiPlayer;

class CMidiPlaybackListener {
public:
    virtual ~CMidiPlaybackListener() = default;
    virtual void OnPlaybackStarted(bool bStarted) = 0;
    virtual void OnPlaybackStopped() = 0;
    // The current player's position moved (not one of the two operations
    // of the interface's first form: the score window follows it).
    virtual void OnPlaybackPosition(CMidiPlayer*) {}
};

class CMidiPlayback : public CWnd, public INotePreviewPlayer, public ITimer16Window {
public:
    static constexpr UINT_PTR kPreviewTimer = 22;
    static constexpr int kPreviewVelocity = 85;
    // Without a playing model the preview's ticks are 120 to a quarter at
    // 500000 microseconds a quarter.
    static constexpr int kPreviewTicksPerQuarter = kNotePreviewTicksPerQuarter;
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
    void StopNote() override { StopPreviewEvent(); }
    bool IsPreviewSounding() const { return m_dwPreviewNoteOff != 0; }
    // One channel message at once through the output routing.
    void SendShortMessage(DWORD dwMessage);

    void OnTimer(UINT_PTR nIDEvent) override;

    // ---- transport
    // Starts the current player from its position; a timer that does not
    // start stops and rewinds it again.
    void Play();
    // Runs the timer from the tick; false when it did not start.
    bool Start(int nTick);
    // As Start, but no timer runs: a scrub's positions are played by
    // GoToTime, and the listeners hear of no start.
    bool StartScrub(int nTick);
    // Stops the timer and silences every port.
    void StopPlaying();
    // When playing: StopPlaying and the player's OnStopped.
    void Stop();
    // Makes the player current (stopping the one that plays); a replaced
    // player whose model is gone is deleted.
    void SetPlayer(CMidiPlayer* pPlayer);
    CMidiPlayer* GetPlayer() const { return m_pPlayer; }
    CMidi* GetMidi() const;
    bool IsPlaying() const { return m_bPlaying; }
    // Plays the events at the tick at once (scrubbing).
    void GoToTime(int nTick);
    void AddListener(CMidiPlaybackListener* pListener);
    void RemoveListener(CMidiPlaybackListener* pListener);
    // The player moved: listeners that follow the position hear of it.
    void NotifyPosition(CMidiPlayer* pPlayer);

    // ---- timer notices
    BOOL OnPeriod(int nTick) override;
    BOOL OnTakenEvent(int nTick, void* pData) override;
    BOOL OnBufferEmpty() override;
    BOOL OnInputEvent() override { return TRUE; }

private:
    bool StartPlaying(int nTick, bool bScrub);

    DWORD m_dwPreviewNoteOff = 0; // 0: no preview sounds
    bool m_bPlaying = false;
    CMidiPlayer* m_pPlayer = nullptr;
    std::vector<CMidiPlaybackListener*> m_listeners;
};

// The playback object, made on first use.
CMidiPlayback* GetMidiPlayback();
// The playback object, null while none was made.
CMidiPlayback* FindMidiPlayback();
// At exit: ends the preview and deletes the playback object.
void DeleteMidiPlayback();

// Playback of the model starts in scrub mode: no timer runs, the player's
// ScrubTo sounds what a pointer passes.
void StartScrubbing(CMidi* pMidi);

// The models are told about playback from now on (MidiModelPlayback.h):
// called as a player, the playback object or a built-in sound device is
// first made. Installing again changes nothing.
void InstallModelPlayback();

// Once, at start-up. The platform's MIDI ports join when the MIDI system
// opens; the built-in sound devices join in any case, so that the program
// sounds through its synthesiser on a machine without MIDI ports. Opens no
// device: a device starts when a message first goes to its port. Logs the
// output ports and FluidSynth's audio drivers. Never fails.
void InitMidiPlayback(CWnd* pWindow);
// At exit: closes every port and the built-in devices, and the platform's
// MIDI system.
void ExitMidiPlayback();

} // namespace qv
