// CJukebox: plays a list of files one after another. Each entry opens as a
// score document without windows and plays; while it plays the next entry
// is loaded already, and when playback ends the next one starts, after a
// pause of some seconds (2 unless the list's owner says otherwise). A file
// that does not open is skipped with a line in the log. The jukebox tells
// its listeners when a file starts loading, when loading ends and when the
// playing state changes. One instance, made on request; GUI thread only.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Windows/Wnd.h"
#include "MIDI/Playback/MidiPlayback.h"

#include <memory>
#include <string>
#include <vector>

namespace qv {

class CQuavermill4Doc;

class CJukeboxListener {
public:
    static constexpr int kNoticeFirst = 1026;
    static constexpr int kNoticeState = 1029;
    static constexpr int kNoticeLoading = 1030;
    static constexpr int kNoticeLoaded = 1031;

    virtual ~CJukeboxListener() = default;
    // One slot a notice code (code - 1026); 1026 to 1028 are never sent.
    virtual void OnJukeboxNotice(int nCode) = 0;
};

class CJukebox : public CWnd, public CMidiPlaybackListener {
public:
    static constexpr UINT_PTR kPauseTimer = 23;
    static constexpr int kDefaultPause = 2;

    CJukebox();
    ~CJukebox() override;

    // The list in playing order and the pause between files in seconds
    // (0: none), written by the jukebox's dialogs.
    std::vector<std::string> m_playList;
    int m_nPauseSeconds = kDefaultPause;

    // The entry's file name after its last '/' (the whole path without one).
    CString GetTitle(int nIndex) const;
    // Adds the listener and starts playing (posted).
    void AddListener(CJukeboxListener* pListener);
    // Removes the listener and stops (posted): closing the dialog stops the music.
    void RemoveListener(CJukeboxListener* pListener);
    // Pauses or goes on (posted); false while a pause between files runs.
    bool PostTogglePause();

    virtual void Play();
    virtual void Stop();
    virtual void TogglePause();
    virtual void OnStarted(bool bStarted);
    virtual void OnStopped();
    void OnTimer(UINT_PTR nIDEvent) override;

    CQuavermill4Doc* GetCurrentDocument() const { return m_pCurrent; }
    CQuavermill4Doc* GetNextDocument() const { return m_pNext; }
    int GetCurrentIndex() const { return m_nCurrent; }
    bool IsLoading() const { return m_bLoading; }
    bool IsPauseRunning() const { return m_pPause != nullptr && *m_pPause; }

    // ---- CMidiPlaybackListener
    void OnPlaybackStarted(bool bStarted) override { OnStarted(bStarted); }
    void OnPlaybackStopped() override { OnStopped(); }

private:
    // The next entry that opens, from the next index on; null when none does.
    CQuavermill4Doc* LoadNext();
    void PlayNext();
    void Notify(int nCode);
    static void Close(CQuavermill4Doc* pDocument);
    static void PlayDocument(CQuavermill4Doc* pDocument);

    int m_nCurrent = 0;
    int m_nNext = 0;
    CQuavermill4Doc* m_pCurrent = nullptr;
    CQuavermill4Doc* m_pNext = nullptr;
    std::vector<CJukeboxListener*> m_listeners;
    bool m_bLoading = false;
    std::unique_ptr<bool> m_pPause;
    bool m_bListening = false;
    std::shared_ptr<CJukebox> m_pSelf;
};

// The jukebox; with bCreate it is made when missing.
CJukebox* GetJukebox(bool bCreate);
// At exit.
void DeleteJukebox();
// The jukebox has a file that plays.
bool IsJukeboxPlaying();

} // namespace qv
