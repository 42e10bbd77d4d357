/*
 * Plays the entries of a list in turn, each as a document without views. Play loads the first
 * entry that opens; the playback's start report makes OnStarted load the one after it, and its
 * stop report makes OnStopped close the finished document and call PlayNext. PlayNext waits
 * through a timer first when a pause is set, then moves m_pNext to m_pCurrent. m_pPause carries
 * both the user's pause and that wait: null for none, true while it runs, false once the wait has
 * run out. Listener calls and notices are posted, so they run after the caller has returned.
 */
#include "Shell/Jukebox.h"

#include "Base/Logging.h"
#include "MIDI/Midi.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "MIDI/Playback/MidiPlayer.h"
#include "Shell/Quavermill4Doc.h"
#include "UI/ProgressDlg.h"

#include <algorithm>

namespace qv {

namespace {

std::unique_ptr<CJukebox>& JukeboxSlot()
{
    static std::unique_ptr<CJukebox> s_pJukebox;
    return s_pJukebox;
}

} // namespace

CJukebox* GetJukebox(bool bCreate)
{
    std::unique_ptr<CJukebox>& pJukebox = JukeboxSlot();
    if (!pJukebox && bCreate)
        pJukebox = std::make_unique<CJukebox>();
    return pJukebox.get();
}

void DeleteJukebox()
{
    JukeboxSlot().reset();
}

bool IsJukeboxPlaying()
{
    // Both checks are needed: the playback may be playing something that is not the jukebox's.
    // During the wait between files there is no current document, so the answer is false then.
    const CJukebox* pJukebox = GetJukebox(false);
    const CMidiPlayback* pPlayback = FindMidiPlayback();
    return pJukebox != nullptr && pJukebox->GetCurrentDocument() != nullptr && pPlayback != nullptr &&
           pPlayback->IsPlaying();
}

// The shared pointer owns nothing, its deleter being empty. It exists so that posted tasks can
// hold a weak pointer and notice that the jukebox has gone.
CJukebox::CJukebox() : m_pSelf(this, [](CJukebox*) {}) {}

CJukebox::~CJukebox()
{
    Stop();
    // From here on lock() fails in tasks still queued, so they do nothing instead of reaching a
    // destroyed object.
    m_pSelf.reset();
}

CString CJukebox::GetTitle(int nIndex) const
{
    if (nIndex < 0 || nIndex >= int(m_playList.size()))
        return CString();
    const std::string& strPath = m_playList[size_t(nIndex)];
    const size_t nSlash = strPath.rfind('/');
    return CString((nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1)).c_str());
}

void CJukebox::AddListener(CJukeboxListener* pListener)
{
    if (pListener != nullptr)
        m_listeners.push_back(pListener);
    // Play is posted even for a null listener, and does nothing when a file is already current.
    PostTask([pWeak = std::weak_ptr<CJukebox>(m_pSelf)] {
        if (auto pJukebox = pWeak.lock())
            pJukebox->Play();
    });
}

void CJukebox::RemoveListener(CJukeboxListener* pListener)
{
    if (pListener != nullptr)
        std::erase(m_listeners, pListener);
    PostTask([pWeak = std::weak_ptr<CJukebox>(m_pSelf)] {
        if (auto pJukebox = pWeak.lock())
            pJukebox->Stop();
    });
}

bool CJukebox::PostTogglePause()
{
    PostTask([pWeak = std::weak_ptr<CJukebox>(m_pSelf)] {
        if (auto pJukebox = pWeak.lock())
            pJukebox->TogglePause();
    });
    // Read before the posted toggle runs: true means that the toggle is about to pause.
    return !IsPauseRunning();
}

void CJukebox::Notify(int nCode)
{
    PostTask([pWeak = std::weak_ptr<CJukebox>(m_pSelf), nCode] {
        // The loop runs over a copy, because a listener may remove itself or others while it is
        // being told.
        if (auto pJukebox = pWeak.lock())
            for (CJukeboxListener* pListener : std::vector(pJukebox->m_listeners))
                pListener->OnJukeboxNotice(nCode);
    });
}

void CJukebox::Close(CQuavermill4Doc* pDocument)
{
    if (pDocument == nullptr)
        return;
    // A document without views is not deleted by its closing.
    pDocument->m_bAutoDelete = FALSE;
    pDocument->OnCloseDocument();
    delete pDocument;
}

void CJukebox::PlayDocument(CQuavermill4Doc* pDocument)
{
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(pDocument->GetMidi());
    if (pPlayer == nullptr)
        return;
    CMidiPlayback* pPlayback = GetMidiPlayback();
    pPlayback->SetPlayer(pPlayer);
    pPlayback->Play();
}

void CJukebox::Play()
{
    if (m_pCurrent != nullptr)
        return;
    if (!m_bListening) {
        GetMidiPlayback()->AddListener(this);
        m_bListening = true;
    }
    m_pPause.reset();
    // Playing starts at the top of the list. If entries 0 and 1 do not open, LoadNext leaves
    // m_nNext at 2 and m_nCurrent becomes 2.
    m_nCurrent = m_nNext = 0;
    Notify(CJukeboxListener::kNoticeLoading);
    m_pCurrent = LoadNext();
    m_nCurrent = m_nNext;
    Notify(CJukeboxListener::kNoticeLoaded);
    if (m_pCurrent != nullptr) {
        PlayDocument(m_pCurrent);
        return;
    }
    Stop();
    Notify(CJukeboxListener::kNoticeState);
}

CQuavermill4Doc* CJukebox::LoadNext()
{
    m_bLoading = true;
    CQuavermill4Doc* pLoaded = nullptr;
    // The index stays on the entry that opened; OnStarted steps past it before the next load. When
    // nothing opens it ends at the list's size.
    for (; m_nNext < int(m_playList.size()); ++m_nNext) {
        const std::string& strPath = m_playList[size_t(m_nNext)];
        // Old scores convert behind a progress dialog: here without windows.
        // A file that does not open is logged by the document and skipped
        // here; no message box stops the music.
        const bool bWindowless = CProgressDlg::IsWindowlessTasks();
        CProgressDlg::SetWindowlessTasks(true);
        auto& hooks = AfxGetFrameworkHooks();
        const auto pfnBox = hooks.pfnAppDoMessageBox;
        hooks.pfnAppDoMessageBox = [](const char*, UINT, UINT) { return IDOK; };
        auto* pDocument = new CQuavermill4Doc;
        const bool bOpened = pDocument->OnOpenDocument(strPath.c_str()) != FALSE && pDocument->GetMidi() != nullptr;
        // The hook and the windowless flag are global, so both go back to what they were before
        // the result is looked at.
        hooks.pfnAppDoMessageBox = pfnBox;
        CProgressDlg::SetWindowlessTasks(bWindowless);
        if (bOpened) {
            pLoaded = pDocument;
            break;
        }
        LOG(WARNING) << "Jukebox: skipped a file that does not open: " << strPath;
        Close(pDocument);
    }
    m_bLoading = false;
    return pLoaded;
}

void CJukebox::Stop()
{
    m_pPause.reset();
    KillTimer(kPauseTimer);
    // Listening ends before the current document is stopped below, so that this stop does not come
    // back through OnStopped.
    if (m_bListening) {
        if (CMidiPlayback* pPlayback = FindMidiPlayback())
            pPlayback->RemoveListener(this);
        m_bListening = false;
    }
    Close(m_pNext);
    m_pNext = nullptr;
    if (m_pCurrent != nullptr) {
        CMidi* pMidi = m_pCurrent->GetMidi();
        if (pMidi != nullptr && pMidi->IsPlaying())
            m_pCurrent->OnStop();
        Close(m_pCurrent);
        m_pCurrent = nullptr;
    }
}

void CJukebox::TogglePause()
{
    // Pressed while waiting between files: the wait ends and the next file
    // starts now. Dropping the wait instead would leave nothing to start it.
    if (IsPauseRunning() && m_pCurrent == nullptr) {
        OnTimer(kPauseTimer);
        return;
    }
    if (m_pPause != nullptr) {
        m_pPause.reset();
        KillTimer(kPauseTimer);
    } else {
        m_pPause = std::make_unique<bool>(true);
    }
    if (m_pCurrent != nullptr)
        m_pCurrent->OnPlayPause();
}

void CJukebox::OnStarted(bool bStarted)
{
    if (!bStarted) {
        OnStopped();
        return;
    }
    Notify(CJukeboxListener::kNoticeState);
    if (m_pNext != nullptr)
        return;
    // m_nCurrent stays on the playing file while m_nNext runs ahead to the preloaded one.
    ++m_nNext;
    m_pNext = LoadNext();
    Notify(CJukeboxListener::kNoticeLoaded);
    // The current file ended while the next was still loading: nothing else would start it now.
    if (m_pNext != nullptr && m_pCurrent == nullptr)
        PlayNext();
}

void CJukebox::OnStopped()
{
    if (IsPauseRunning())
        return;
    // The stop is reported from inside the player of the file that ended:
    // its document goes once that call has returned.
    PostTask([pWeak = std::weak_ptr<CJukebox>(m_pSelf)] {
        auto pJukebox = pWeak.lock();
        // Asked again because the state may have changed between posting and running.
        if (pJukebox == nullptr || pJukebox->IsPauseRunning() || pJukebox->m_pCurrent == nullptr)
            return;
        Close(pJukebox->m_pCurrent);
        pJukebox->m_pCurrent = nullptr;
        if (pJukebox->m_bLoading)
            pJukebox->Notify(CJukeboxListener::kNoticeLoading);
        pJukebox->PlayNext();
    });
}

void CJukebox::PlayNext()
{
    if (m_pCurrent != nullptr)
        return;
    if (m_nPauseSeconds > 0) {
        // First pass: the timer starts, 2 seconds giving 2000 ms, and the call ends. OnTimer sets
        // the flag to false, and the second pass falls through to the switch.
        if (m_pPause == nullptr) {
            m_pPause = std::make_unique<bool>(true);
            SetTimer(kPauseTimer, UINT(m_nPauseSeconds) * 1000, nullptr);
            return;
        }
        if (*m_pPause)
            return;
    }
    m_pPause.reset();
    m_pCurrent = m_pNext;
    m_nCurrent = m_nNext;
    m_pNext = nullptr;
    if (m_pCurrent != nullptr) {
        PlayDocument(m_pCurrent);
        return;
    }
    Stop();
    Notify(CJukeboxListener::kNoticeState);
}

void CJukebox::OnTimer(UINT_PTR)
{
    // The timer would repeat, and the wait is wanted once.
    KillTimer(kPauseTimer);
    if (m_pPause != nullptr)
        *m_pPause = false;
    PlayNext();
}

} // namespace qv
