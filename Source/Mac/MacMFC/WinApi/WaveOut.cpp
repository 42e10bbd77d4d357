/*
 * Plays PCM buffers for waveOut callers on one thread per open device. waveOutOpen settles the
 * back end, enters a WaveOutDevice in a process-wide set and starts its thread; waveOutWrite
 * queues prepared headers, which Run plays in order and hands back with MM_WOM_DONE. A handle is
 * the device's address, looked up in that set before use. The device's mutex guards the queue, the
 * counters, the stop flag and the queued and done bits of the headers, and is released around
 * callbacks. A buffer goes through prepare, write, done and unprepare, in that order.
 */
#include "Mac/MacMFC/WinApi/WaveOut.h"

#include "Base/Logging.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace qv {

namespace {

using WaveClock = std::chrono::steady_clock;

// The choice made through SetWaveOutBackEnd. The mutex keeps the back end and its path a matching
// pair for readers on other threads.
struct WaveOutChoice {
    std::mutex mutex;
    WaveOutBackEnd backEnd = WaveOutBackEnd::automatic;
    std::string strDumpPath;
};

WaveOutChoice& TheWaveOutChoice()
{
    static WaveOutChoice s_choice;
    return s_choice;
}

// ALSA reports a missing card on the error output; the device count and the
// open say it instead.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// Returns null on failure. ALSA's error handler is process-wide, so it is installed once, before
// the first open.
snd_pcm_t* OpenAlsaPlayback(int nMode)
{
    static std::once_flag s_quiet;
    std::call_once(s_quiet, [] { snd_lib_error_set_handler(&QuietAlsaErrors); });
    snd_pcm_t* pPcm = nullptr;
    if (snd_pcm_open(&pPcm, "default", SND_PCM_STREAM_PLAYBACK, nMode) < 0)
        return nullptr;
    return pPcm;
}

bool AlsaDeviceOpens()
{
    // Opened without blocking, so that a device in use fails at once and does not stall the probe.
    snd_pcm_t* pPcm = OpenAlsaPlayback(SND_PCM_NONBLOCK);
    if (pPcm == nullptr)
        return false;
    snd_pcm_close(pPcm);
    return true;
}

// One open output device. Written buffers wait in the queue; the device's
// thread plays the first one, then returns it done through the callback
// (without holding the lock, so that the callback may call in again).
class WaveOutDevice {
public:
    WaveOutDevice(const WAVEFORMATEX& format, LPWAVECALLBACK pfnCallback, DWORD_PTR dwInstance,
                  WaveOutBackEnd backEnd)
        : m_format(format), m_pfnCallback(pfnCallback), m_dwInstance(dwInstance), m_backEnd(backEnd)
    {
    }
    // Also cleans up after a Start that failed halfway, as when ALSA opened but refused the
    // format.
    ~WaveOutDevice()
    {
        if (m_pPcm != nullptr)
            snd_pcm_close(m_pPcm);
        if (m_pDump != nullptr)
            std::fclose(m_pDump);
    }

    // Opens the output first and starts the thread last, so a failed start leaves no thread behind
    // and the device can simply be deleted. The null back end has nothing to open. MM_WOM_OPEN is
    // sent from the caller's thread.
    MMRESULT Start(const std::string& strDumpPath)
    {
        if (m_backEnd == WaveOutBackEnd::file) {
            m_pDump = std::fopen(strDumpPath.c_str(), "wb");
            if (m_pDump == nullptr) {
                LOG(WARNING) << "Audio output dump not opened: " << strDumpPath;
                return MMSYSERR_ERROR;
            }
        } else if (m_backEnd == WaveOutBackEnd::alsa) {
            // Mode 0 makes snd_pcm_writei block until ALSA has room, and that paces the thread in
            // Play.
            m_pPcm = OpenAlsaPlayback(0);
            const snd_pcm_format_t pcmFormat =
                m_format.wBitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
            // The 1 lets ALSA resample when the card lacks the rate; 100000 is the wanted latency
            // in microseconds, 0.1 s.
            if (m_pPcm == nullptr || snd_pcm_set_params(m_pPcm, pcmFormat, SND_PCM_ACCESS_RW_INTERLEAVED,
                                                        m_format.nChannels, m_format.nSamplesPerSec, 1, 100000) < 0) {
                LOG(WARNING) << "ALSA's default device does not play " << m_format.nChannels << " channels at "
                             << m_format.nSamplesPerSec << " Hz";
                return MMSYSERR_NODRIVER;
            }
        }
        m_thread = std::thread([this] { Run(); });
        Notify(MM_WOM_OPEN, 0);
        return MMSYSERR_NOERROR;
    }

    // Returns the queued buffers, then stops the thread, and sends MM_WOM_CLOSE last. waveOutClose
    // takes the device out of the open set beforehand, so a callback that answers these
    // MM_WOM_DONE messages with waveOutWrite gets MMSYSERR_INVALHANDLE and cannot refill the
    // queue.
    void Shut()
    {
        Reset();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Set under the lock, so that the thread cannot test the flag, miss the change and
            // then sleep through the wake-up.
            m_bStop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) {
            if (m_thread.get_id() == std::this_thread::get_id())
                m_thread.detach();
            else
                m_thread.join();
        }
        Notify(MM_WOM_CLOSE, 0);
    }

    // Queues the caller's own header without a copy: the header and its data must stay in place
    // until the buffer comes back done.
    MMRESULT Write(WAVEHDR* pHeader)
    {
        if ((pHeader->dwFlags & WHDR_PREPARED) == 0)
            return WAVERR_UNPREPARED;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // A header queued twice would be returned as done while its second entry still waits.
            if ((pHeader->dwFlags & WHDR_INQUEUE) != 0)
                return WAVERR_STILLPLAYING;
            // A header used again with flags 0x03 (done, prepared) becomes 0x12 (prepared,
            // queued).
            pHeader->dwFlags = (pHeader->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
            m_queue.push_back(pHeader);
        }
        m_wake.notify_all();
        return MMSYSERR_NOERROR;
    }

    // Returns the buffer being played as well, since Run leaves it at the front of the queue until
    // it ends. These MM_WOM_DONE messages are sent on the caller's thread, in queue order.
    void Reset()
    {
        // The buffers move to a local list, so callbacks that write again fill the emptied queue
        // and do not disturb the loop below.
        std::deque<WAVEHDR*> returned;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            returned.swap(m_queue);
            // Tells the thread that the buffer it plays is no longer its to return. The queue
            // alone cannot show this, because the same header may have been written again and be
            // back at the front.
            ++m_nResets;
            for (WAVEHDR* pHeader : returned)
                pHeader->dwFlags = (pHeader->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        }
        m_wake.notify_all();
        for (WAVEHDR* pHeader : returned)
            Notify(MM_WOM_DONE, DWORD_PTR(pHeader));
    }

    // Reads the flag under the lock because the device's thread changes it there.
    bool IsQueued(const WAVEHDR* pHeader)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return (pHeader->dwFlags & WHDR_INQUEUE) != 0;
    }

    // Counts buffers that ended; one still playing or cut off by a reset adds nothing.
    ULONGLONG PlayedBytes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nPlayedBytes;
    }
    const WAVEFORMATEX& Format() const { return m_format; }

private:
    // Call it without holding m_mutex: the callback may come back through Write or Reset, which
    // lock it, and one thread cannot lock a std::mutex twice.
    void Notify(UINT uMsg, DWORD_PTR dwParam1)
    {
        if (m_pfnCallback != nullptr)
            m_pfnCallback(this, uMsg, m_dwInstance, dwParam1, 0);
    }

    // The thread's loop. It holds m_mutex while it looks at or changes the queue, and lets it go
    // while a buffer plays and while the callback runs, so that writes and resets get through.
    void Run()
    {
        WaveClock::time_point due = WaveClock::now();
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_bStop || !m_queue.empty(); });
            if (m_bStop)
                return;
            WAVEHDR* pHeader = m_queue.front();
            const unsigned nResets = m_nResets;
            lock.unlock();
            // Kept in a local, so that the length counted at the end is the length that was
            // played.
            const DWORD nBytes = pHeader->dwBufferLength;
            Play(pHeader->lpData, nBytes, nResets, &due);
            lock.lock();
            // A reset while the buffer played has returned it already.
            if (nResets != m_nResets || m_queue.empty() || m_queue.front() != pHeader)
                continue;
            m_queue.pop_front();
            m_nPlayedBytes += nBytes;
            // Marked done before the callback runs, because the callback may write the same header
            // again at once.
            pHeader->dwFlags = (pHeader->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
            lock.unlock();
            Notify(MM_WOM_DONE, DWORD_PTR(pHeader));
            lock.lock();
        }
    }

    // Plays the bytes; a reset ends the waiting early.
    void Play(const char* pData, DWORD nBytes, unsigned nResets, WaveClock::time_point* pDue)
    {
        // Bytes of one frame over all channels, 4 for 16-bit stereo. The lower bound keeps the
        // divisions off zero.
        const DWORD nBlock = std::max<DWORD>(1, m_format.nBlockAlign);
        if (m_pPcm != nullptr) {
            const char* p = pData;
            // Only whole frames are sent: 4410 bytes at 4 per frame make 1102 frames, and the last
            // 2 bytes are left out.
            snd_pcm_sframes_t nFrames = nBytes / nBlock;
            while (nFrames > 0 && !ResetSince(nResets)) {
                const snd_pcm_sframes_t nWritten = snd_pcm_writei(m_pPcm, p, nFrames);
                if (nWritten < 0) {
                    // Recovers from an underrun or a suspend and tries the same frames again. When
                    // that fails, the rest of the buffer is skipped and Run still returns it as
                    // done.
                    if (snd_pcm_recover(m_pPcm, int(nWritten), 1) < 0)
                        break;
                    continue;
                }
                nFrames -= nWritten;
                p += nWritten * nBlock;
            }
            if (ResetSince(nResets)) {
                // Discards what ALSA still holds, so that the sound stops at once. The device then
                // has to be prepared before it accepts the next write.
                snd_pcm_drop(m_pPcm);
                snd_pcm_prepare(m_pPcm);
            }
            return;
        }
        // The dump is read while the device plays on.
        if (m_pDump != nullptr && std::fwrite(pData, 1, nBytes, m_pDump) == nBytes)
            std::fflush(m_pDump);
        // Real time: each buffer's end is due its playing time after the end
        // of the one before (or after now when the output ran dry).
        const WaveClock::time_point now = WaveClock::now();
        if (*pDue < now)
            *pDue = now;
        // For example, 17640 bytes of 16-bit stereo at 44100 Hz are 4410 frames, or 0.1 s.
        const double dSeconds = double(nBytes / nBlock) / std::max<DWORD>(1, m_format.nSamplesPerSec);
        *pDue += std::chrono::duration_cast<WaveClock::duration>(std::chrono::duration<double>(dSeconds));
        std::unique_lock<std::mutex> lock(m_mutex);
        // Write signals the same condition, so the test keeps a newly queued buffer from ending
        // the wait; a stop or a reset does end it.
        m_wake.wait_until(lock, *pDue, [&] { return m_bStop || m_nResets != nResets; });
    }

    // Also true once the device is stopping. It locks m_mutex itself, so the caller must not hold
    // it.
    bool ResetSince(unsigned nResets)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bStop || m_nResets != nResets;
    }

    WAVEFORMATEX m_format;
    LPWAVECALLBACK m_pfnCallback;
    DWORD_PTR m_dwInstance;
    WaveOutBackEnd m_backEnd;
    // At most one of the two outputs is set, and Play picks its path by them; with neither it only
    // lets the time pass.
    std::FILE* m_pDump = nullptr;
    snd_pcm_t* m_pPcm = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<WAVEHDR*> m_queue;
    // Run and Play compare this with the value taken when the buffer began.
    unsigned m_nResets = 0;
    bool m_bStop = false;
    ULONGLONG m_nPlayedBytes = 0;
    std::thread m_thread;
};

// The open devices: a handle is valid while it is here.
std::mutex& OpenWaveOutMutex()
{
    static std::mutex s_mutex;
    return s_mutex;
}

std::set<WaveOutDevice*>& OpenWaveOutDevices()
{
    static std::set<WaveOutDevice*> s_devices;
    return s_devices;
}

// Compares the address without following it, so a handle that is not open gives null.
WaveOutDevice* FindWaveOut(HWAVEOUT hwo)
{
    std::lock_guard<std::mutex> lock(OpenWaveOutMutex());
    auto it = OpenWaveOutDevices().find(static_cast<WaveOutDevice*>(hwo));
    return it != OpenWaveOutDevices().end() ? *it : nullptr;
}

const char* WaveOutDeviceName(WaveOutBackEnd backEnd)
{
    switch (backEnd) {
    case WaveOutBackEnd::alsa:
        return "ALSA default output";
    case WaveOutBackEnd::file:
        return "Audio file output";
    default:
        return "Silent output";
    }
}

} // namespace

// Choosing automatic hands the decision back to the environment and the ALSA probe. Devices
// already open keep the back end they were built with.
void SetWaveOutBackEnd(WaveOutBackEnd backEnd, const std::string& strDumpPath)
{
    WaveOutChoice& choice = TheWaveOutChoice();
    std::lock_guard<std::mutex> lock(choice.mutex);
    choice.backEnd = backEnd;
    choice.strDumpPath = strDumpPath;
}

namespace {

// The chosen back end with its dump path, the environment's when none was
// chosen.
WaveOutBackEnd ResolveWaveOutBackEnd(std::string* pstrDumpPath)
{
    WaveOutChoice& choice = TheWaveOutChoice();
    {
        std::lock_guard<std::mutex> lock(choice.mutex);
        if (choice.backEnd != WaveOutBackEnd::automatic) {
            *pstrDumpPath = choice.strDumpPath;
            return choice.backEnd;
        }
    }
    // Looked up at each call while no back end is chosen.
    const char* pszSetting = std::getenv("QV_AUDIO_OUTPUT");
    const std::string strSetting = pszSetting != nullptr ? pszSetting : "";
    if (strSetting == "null")
        return WaveOutBackEnd::null;
    // Searching from position 0 makes rfind a prefix test. "file:/tmp/a.pcm" gives the path
    // "/tmp/a.pcm"; "file:" without a path falls through to the warning and the probe.
    if (strSetting.rfind("file:", 0) == 0 && strSetting.size() > 5) {
        *pstrDumpPath = strSetting.substr(5);
        return WaveOutBackEnd::file;
    }
    if (strSetting == "alsa")
        return WaveOutBackEnd::alsa;
    if (!strSetting.empty())
        LOG(WARNING) << "QV_AUDIO_OUTPUT=" << strSetting << " is no audio output (null, file:PATH or alsa)";
    return AlsaDeviceOpens() ? WaveOutBackEnd::alsa : WaveOutBackEnd::null;
}

} // namespace

WaveOutBackEnd GetWaveOutBackEnd()
{
    std::string strDumpPath;
    return ResolveWaveOutBackEnd(&strDumpPath);
}

UINT waveOutGetNumDevs()
{
    const WaveOutBackEnd backEnd = GetWaveOutBackEnd();
    // ALSA is tried here because a back end asked for by name is resolved without a probe. The
    // null and file back ends count as a device in any case.
    return backEnd != WaveOutBackEnd::alsa || AlsaDeviceOpens() ? 1 : 0;
}

// The argument checks come before a device is built and leave *phwo as it was; a failed start sets
// it to null.
MMRESULT waveOutOpen(HWAVEOUT* phwo, UINT uDeviceID, const WAVEFORMATEX* pwfx, DWORD_PTR dwCallback,
                     DWORD_PTR dwInstance, DWORD fdwOpen)
{
    if (uDeviceID != 0 && uDeviceID != WAVE_MAPPER)
        return MMSYSERR_BADDEVICEID;
    if (phwo == nullptr || pwfx == nullptr)
        return MMSYSERR_INVALPARAM;
    const DWORD dwKind = fdwOpen & CALLBACK_TYPEMASK;
    if (dwKind != CALLBACK_FUNCTION && dwKind != CALLBACK_NULL)
        return MMSYSERR_NOTSUPPORTED;
    // The block size must agree with the other fields: 2 channels of 16 bits need 2 * 16 / 8 = 4
    // bytes.
    if (pwfx->wFormatTag != WAVE_FORMAT_PCM || (pwfx->wBitsPerSample != 8 && pwfx->wBitsPerSample != 16) ||
        pwfx->nChannels < 1 || pwfx->nChannels > 8 || pwfx->nSamplesPerSec == 0 ||
        pwfx->nBlockAlign != pwfx->nChannels * pwfx->wBitsPerSample / 8)
        return WAVERR_BADFORMAT;
    std::string strDumpPath;
    const WaveOutBackEnd backEnd = ResolveWaveOutBackEnd(&strDumpPath);
    const auto pfnCallback = dwKind == CALLBACK_FUNCTION ? reinterpret_cast<LPWAVECALLBACK>(dwCallback) : nullptr;
    auto* pDevice = new WaveOutDevice(*pwfx, pfnCallback, dwInstance, backEnd);
    {
        std::lock_guard<std::mutex> lock(OpenWaveOutMutex());
        // Entered before Start, because the MM_WOM_OPEN callback already receives the handle and
        // may use it, at a time when *phwo is not yet set.
        OpenWaveOutDevices().insert(pDevice);
    }
    const MMRESULT result = pDevice->Start(strDumpPath);
    if (result != MMSYSERR_NOERROR) {
        {
            std::lock_guard<std::mutex> lock(OpenWaveOutMutex());
            OpenWaveOutDevices().erase(pDevice);
        }
        delete pDevice;
        *phwo = nullptr;
        return result;
    }
    *phwo = pDevice;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT hwo)
{
    WaveOutDevice* pDevice = FindWaveOut(hwo);
    if (pDevice == nullptr)
        return MMSYSERR_INVALHANDLE;
    {
        std::lock_guard<std::mutex> lock(OpenWaveOutMutex());
        OpenWaveOutDevices().erase(pDevice);
    }
    pDevice->Shut();
    delete pDevice;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT hwo)
{
    WaveOutDevice* pDevice = FindWaveOut(hwo);
    if (pDevice == nullptr)
        return MMSYSERR_INVALHANDLE;
    pDevice->Reset();
    return MMSYSERR_NOERROR;
}

namespace {

// The open device of a header call, or null with the answer why not.
WaveOutDevice* FindHeaderDevice(HWAVEOUT hwo, const WAVEHDR* pwh, UINT cbwh, MMRESULT* pResult)
{
    // The handle is checked first, so a bad handle hides a bad header. A null lpData passes when
    // the length is 0.
    WaveOutDevice* pDevice = FindWaveOut(hwo);
    *pResult = pDevice == nullptr                                                          ? MMSYSERR_INVALHANDLE
               : pwh == nullptr || cbwh < sizeof(WAVEHDR) ||
                         (pwh->lpData == nullptr && pwh->dwBufferLength > 0) ? MMSYSERR_INVALPARAM
                                                                               : MMSYSERR_NOERROR;
    return *pResult == MMSYSERR_NOERROR ? pDevice : nullptr;
}

} // namespace

// Only sets the flag that Write asks for; preparing a header again changes nothing.
MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh)
{
    MMRESULT result = MMSYSERR_NOERROR;
    if (FindHeaderDevice(hwo, pwh, cbwh, &result) != nullptr)
        pwh->dwFlags |= WHDR_PREPARED;
    return result;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh)
{
    MMRESULT result = MMSYSERR_NOERROR;
    WaveOutDevice* pDevice = FindHeaderDevice(hwo, pwh, cbwh, &result);
    if (pDevice == nullptr)
        return result;
    // The flag stays on while the buffer is queued, as the device's thread still has to read it.
    if (pDevice->IsQueued(pwh))
        return WAVERR_STILLPLAYING;
    pwh->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh)
{
    MMRESULT result = MMSYSERR_NOERROR;
    WaveOutDevice* pDevice = FindHeaderDevice(hwo, pwh, cbwh, &result);
    return pDevice != nullptr ? pDevice->Write(pwh) : result;
}

// The answer is 0 also for a device opened through WAVE_MAPPER.
MMRESULT waveOutGetID(HWAVEOUT hwo, UINT* puDeviceID)
{
    if (FindWaveOut(hwo) == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (puDeviceID == nullptr)
        return MMSYSERR_INVALPARAM;
    *puDeviceID = 0;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetDevCapsA(UINT_PTR uDeviceID, WAVEOUTCAPSA* pwoc, UINT cbwoc)
{
    if (pwoc == nullptr || cbwoc < sizeof(WAVEOUTCAPSA))
        return MMSYSERR_INVALPARAM;
    // The value may be a device number or a handle, so the open set is asked first.
    const bool bHandle = FindWaveOut(reinterpret_cast<HWAVEOUT>(uDeviceID)) != nullptr;
    if (!bHandle && uDeviceID != 0 && uDeviceID != WAVE_MAPPER)
        return MMSYSERR_BADDEVICEID;
    std::memset(pwoc, 0, sizeof *pwoc);
    pwoc->wMid = 0xFFFF;
    pwoc->wPid = 0xFFFF;
    pwoc->vDriverVersion = 0x0100;
    // Names the back end that an open would use now, which may differ from that of a device
    // already open.
    std::snprintf(pwoc->szPname, sizeof pwoc->szPname, "%s", WaveOutDeviceName(GetWaveOutBackEnd()));
    pwoc->dwFormats = 0x00000FFF; // 11.025 to 44.1 kHz, mono and stereo, 8 and 16 bits
    pwoc->wChannels = 2;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutMessage(HWAVEOUT hwo, UINT, DWORD_PTR, DWORD_PTR)
{
    return FindWaveOut(hwo) == nullptr ? MMSYSERR_INVALHANDLE : MMSYSERR_NOTSUPPORTED;
}

MMRESULT waveOutGetPosition(HWAVEOUT hwo, MMTIME* pmmt, UINT cbmmt)
{
    WaveOutDevice* pDevice = FindWaveOut(hwo);
    if (pDevice == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (pmmt == nullptr || cbmmt < sizeof(MMTIME))
        return MMSYSERR_INVALPARAM;
    const ULONGLONG nBytes = pDevice->PlayedBytes();
    const WAVEFORMATEX& format = pDevice->Format();
    const ULONGLONG nFrames = nBytes / std::max<WORD>(1, format.nBlockAlign);
    switch (pmmt->wType) {
    case TIME_SAMPLES:
        pmmt->u.sample = DWORD(nFrames);
        break;
    case TIME_MS:
        // Multiplies in 64 bits before dividing: 22050 frames at 44100 Hz give 500 ms, where
        // dividing first would give 0.
        pmmt->u.ms = DWORD(nFrames * 1000 / std::max<DWORD>(1, format.nSamplesPerSec));
        break;
    default:
        // Rewritten so that the caller sees the answer is in bytes. The cast keeps the low 32
        // bits, so the value starts again from 0 after 4 GiB.
        pmmt->wType = TIME_BYTES;
        pmmt->u.cb = DWORD(nBytes);
        break;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetErrorTextA(MMRESULT mmrError, char* pszText, UINT cchText)
{
    if (pszText == nullptr || cchText == 0)
        return MMSYSERR_INVALPARAM;
    // Stays in place for codes that the switch does not list.
    const char* pszMessage = "Undefined external error.";
    switch (mmrError) {
    case MMSYSERR_NOERROR:
        pszMessage = "The command was successful.";
        break;
    case MMSYSERR_ERROR:
        pszMessage = "Undefined external error.";
        break;
    case MMSYSERR_BADDEVICEID:
        pszMessage = "A device ID has been used that is out of range for your system.";
        break;
    case MMSYSERR_INVALHANDLE:
        pszMessage = "The specified device handle is invalid.";
        break;
    case MMSYSERR_NODRIVER:
        pszMessage = "There is no driver installed on your system.";
        break;
    case MMSYSERR_NOTSUPPORTED:
        pszMessage = "The function is not supported.";
        break;
    case MMSYSERR_INVALPARAM:
        pszMessage = "An invalid parameter was passed to a system function.";
        break;
    case WAVERR_BADFORMAT:
        pszMessage = "The specified format is not supported.";
        break;
    case WAVERR_STILLPLAYING:
        pszMessage = "The buffer is still playing.";
        break;
    case WAVERR_UNPREPARED:
        pszMessage = "The buffer was not prepared.";
        break;
    default:
        break;
    }
    // Cuts the text to the caller's size and still ends it with a zero: a cchText of 4 leaves
    // "The" of a longer message.
    std::snprintf(pszText, cchText, "%s", pszMessage);
    return MMSYSERR_NOERROR;
}

} // namespace qv
