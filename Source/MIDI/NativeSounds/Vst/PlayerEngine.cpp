/*
 * Renders queued MIDI messages through a chain of plug-in effects into a wave device, one timed
 * block at a time. Start builds the chain, buffers, device and worker, but nothing is rendered
 * until StartTimer sets the periodic timer going. A due tick posts a request to the worker, which
 * turns the queued messages into an event list, passes the block from effect to effect and writes
 * the scaled result. The message queue is shared between threads and touched only under the engine
 * lock. Stop ends the worker before it closes the device and frees the buffers the worker uses.
 */
#include "MIDI/NativeSounds/Vst/PlayerEngine.h"

#include "MIDI/NativeSounds/Vst/VstHost.h"
#include "MIDI/NativeSounds/Vst/VstPlugin.h"

#include "Mac/MacMFC/WinApi/TimeFunctions.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>

namespace qv {

namespace {

// Holds the engine lock for a scope.
class EngineQueueLock {
public:
    explicit EngineQueueLock(CCriticalSection& lock) : m_lock(lock) { m_lock.Lock(); }
    ~EngineQueueLock() { m_lock.Unlock(); }
    EngineQueueLock(const EngineQueueLock&) = delete;
    EngineQueueLock& operator=(const EngineQueueLock&) = delete;

private:
    CCriticalSection& m_lock;
};

} // namespace

// ------------------------------------------------------------ timer

CPlayerEngineTimer::~CPlayerEngineTimer()
{
    Stop();
}

bool CPlayerEngineTimer::Init(CPlayerEngine* pEngine)
{
    m_pEngine = pEngine;
    TIMECAPS caps{};
    if (timeGetDevCaps(&caps, sizeof caps) != MMSYSERR_NOERROR)
        return false;
    m_nMinPeriod = caps.wPeriodMin;
    m_nMaxPeriod = caps.wPeriodMax;
    return true;
}

bool CPlayerEngineTimer::Start(UINT nPeriod)
{
    if (nPeriod < m_nMinPeriod || m_pEngine == nullptr)
        return false;
    // About ten ticks fall in each period, so a due block is noticed soon: a 20 ms period ticks
    // every 2 ms when the smallest period is 1.
    m_nEventDelay = std::max(nPeriod / 10, m_nMinPeriod);
    m_nPeriod = nPeriod;
    m_nLastTick = timeGetTime();
    m_nAccumulated = 0;
    m_nTimerId = timeSetEvent(m_nEventDelay, m_nEventDelay <= 1 ? 1 : m_nEventDelay / 2, &TimerProc,
                              reinterpret_cast<DWORD_PTR>(this), TIME_PERIODIC);
    if (m_nTimerId == 0) {
        Stop();
        return false;
    }
    return true;
}

bool CPlayerEngineTimer::Stop()
{
    bool bStopped = true;
    if (m_nTimerId != 0) {
        bStopped = timeKillEvent(m_nTimerId) == MMSYSERR_NOERROR;
        m_nTimerId = 0;
    }
    m_nPeriod = 0;
    return bStopped;
}

DWORD CPlayerEngineTimer::GetTime() const
{
    return timeGetTime() - m_nStartBase;
}

// dwUser carries the timer object's address, so the object must stay in place while the event
// runs; its destructor kills the event.
void CPlayerEngineTimer::TimerProc(UINT_PTR, UINT, DWORD_PTR dwUser, DWORD_PTR, DWORD_PTR)
{
    reinterpret_cast<CPlayerEngineTimer*>(dwUser)->OnTimer();
}

void CPlayerEngineTimer::OnTimer()
{
    const DWORD nNow = timeGetTime();
    DWORD nElapsed = nNow - m_nLastTick;
    if (m_nLastTick > nNow) {
        m_nLastTick = 0;
        nElapsed = nNow;
    }
    // A total equal to the period still waits. With a 20 ms period, 22 ms elapsed requests one
    // block and carries 2; a later tick at 18 ms totals exactly 20 and returns without moving
    // m_nLastTick, so the elapsed time goes on growing.
    const DWORD nTotal = nElapsed + m_nAccumulated;
    if (nTotal <= m_nPeriod)
        return;
    // Time beyond one period is carried to later ticks, one period a tick.
    m_nAccumulated = nTotal - m_nPeriod;
    m_nLastTick = nNow;
    m_pEngine->RequestRender(m_nPeriod, nNow - m_nStartBase);
}

// ------------------------------------------------------------ worker

CPlayerEngineWorker::~CPlayerEngineWorker()
{
    Stop();
}

bool CPlayerEngineWorker::Start(CPlayerEngine* pEngine)
{
    if (m_thread.joinable())
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pEngine = pEngine;
        m_bStop = false;
        m_bBusy = false;
        m_pending = Request();
    }
    m_thread = std::thread([this] { Run(); });
    return true;
}

bool CPlayerEngineWorker::Stop()
{
    if (!m_thread.joinable())
        return true;
    {
        // Setting the flag under the mutex keeps Run from missing it between testing its condition
        // and sleeping. The mutex is released before the join because Run needs it to leave its
        // wait. The worker must not call this itself, as it would join its own thread.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_request.notify_all();
    // The thread ends after the block it may be rendering; one that already
    // ended is joined at once.
    m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pEngine = nullptr;
    m_bBusy = false;
    return true;
}

bool CPlayerEngineWorker::Post(float* const* ppInputs, int nFrames, int nChannels, DWORD nTime)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Refuses at once instead of waiting, which keeps the timer callback short. A dropped
        // block is not retried, but its MIDI messages stay queued for a later one.
        if (m_bBusy || m_bStop || !m_thread.joinable())
            return false;
        m_pending = Request{ppInputs, nFrames, nChannels, nTime};
        m_bBusy = true;
    }
    m_request.notify_all();
    return true;
}

void CPlayerEngineWorker::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_request.wait(lock, [this] { return m_bBusy || m_bStop; });
        if (m_bStop || m_pEngine == nullptr)
            break;
        // The request is copied and the mutex released while rendering, so Post can see m_bBusy
        // and refuse without blocking. The flag stays set until the block is done, which limits
        // the mailbox to one request.
        const Request request = m_pending;
        CPlayerEngine* pEngine = m_pEngine;
        lock.unlock();
        pEngine->RenderBlock(request.ppInputs, request.nFrames, request.nChannels, request.nTime);
        lock.lock();
        m_bBusy = false;
    }
}

// ------------------------------------------------------------ engine

CPlayerEngine::CPlayerEngine() : m_pWaveDevice(std::make_unique<CVstOutWaveDevice>())
{
}

CPlayerEngine::~CPlayerEngine()
{
    // Clearing m_bRunning first makes a block not yet begun return early, so the join in Stop
    // waits at most for the one in progress.
    StopTimer();
    Stop();
}

void CPlayerEngine::ResetTimeInfo()
{
    m_timeInfo = vst::VstTimeInfo{};
    m_timeInfo.sampleRate = kSampleRate;
    m_timeInfo.tempo = 120.0;
    m_timeInfo.timeSigNumerator = 4;
    m_timeInfo.timeSigDenominator = 4;
    m_timeInfo.smpteFrameRate = 1; // 25 frames per second
}

bool CPlayerEngine::Start(CVstHost* pHost)
{
    if (pHost == nullptr)
        return false;
    Stop();
    m_pHost = pHost;
    for (int i = 0; i < pHost->GetModuleCount(); ++i) {
        CVstPluginImpl* pModule = pHost->GetModule(i);
        if (pModule == nullptr) {
            Stop();
            return false;
        }
        // The chain holds plain pointers into the host's modules, so the modules must live until
        // Stop clears it.
        m_chain.push_back(&pModule->GetEffect());
    }
    ResetTimeInfo();
    if (!m_timer.Init(this)) {
        Stop();
        return false;
    }
    try {
        {
            // The inner scope releases the lock when assign throws, before the handler's Stop
            // takes it again in FreeBuffers.
            EngineQueueLock lock(m_lock);
            m_queue.assign(kQueueWords, 0);
            m_nQueueWords = 0;
        }
        for (int c = 0; c < 2; ++c) {
            m_silence[c].assign(kSampleRate, 0.0f);
            m_silentInputs[c] = m_silence[c].data();
            m_output[c].assign(32000, 0.0f);
        }
        // Room for the list header, 1000 event pointers and the 1000 events they point to,
        // matching the most messages the queue accepts.
        m_events.assign(sizeof(vst::VstEvents) + size_t(kQueueLimit / 2) * (sizeof(void*) + sizeof(vst::VstMidiEvent)),
                        0);
    } catch (const std::bad_alloc&) {
        Stop();
        return false;
    }
    const WAVEFORMATEX format = {WAVE_FORMAT_PCM, 2, kSampleRate, kSampleRate * 4, 4, 16, 0};
    if (m_pWaveDevice->GetNumDevs() == 0 ||
        !m_pWaveDevice->Open(&format, WAVE_MAPPER, nullptr, nullptr, CALLBACK_FUNCTION) ||
        !m_worker.Start(this)) {
        Stop();
        return false;
    }
    return true;
}

bool CPlayerEngine::Stop()
{
    // The worker ends first because it writes to the device and reads the buffers freed below. A
    // timer still ticking meanwhile has its requests refused by Post. Start's failure paths also
    // end here, so each step must cope with parts never set up.
    const bool bWorker = m_worker.Stop();
    for (int i = 0; i < 20 && m_pWaveDevice->CountBusyBuffers() > 0; ++i)
        Sleep(50);
    const bool bDevice = m_pWaveDevice->Close();
    FreeBuffers();
    const bool bTimer = m_timer.Stop();
    m_bRunning = false;
    m_chain.clear();
    m_pHost = nullptr;
    return bWorker && bDevice && bTimer;
}

void CPlayerEngine::FreeBuffers()
{
    EngineQueueLock lock(m_lock);
    m_queue.clear();
    m_queue.shrink_to_fit();
    m_nQueueWords = 0;
    for (int c = 0; c < 2; ++c) {
        m_silence[c] = std::vector<float>();
        m_silentInputs[c] = nullptr;
        m_output[c] = std::vector<float>();
    }
    m_events = std::vector<char>();
}

bool CPlayerEngine::StartTimer()
{
    if (m_bRunning)
        return true;
    // The periods of all the pool's buffers add up to 200 ms, so 10 buffers give 20 ms each.
    const int nBuffers = CVstOutWaveDevice::kPoolSize;
    if (!m_timer.Start(nBuffers > 0 ? UINT(200 / nBuffers) : 10))
        return false;
    m_bRunning = true;
    return true;
}

bool CPlayerEngine::StopTimer()
{
    m_bRunning = false;
    return m_timer.Stop();
}

bool CPlayerEngine::QueueMidiMessage(DWORD dwMessage)
{
    EngineQueueLock lock(m_lock);
    // The size test refuses messages while the queue is not allocated, before Start or after Stop.
    // At 1998 words one more pair fits; at 2000 the queue is full.
    if (m_nQueueWords + 1 >= kQueueLimit || m_queue.size() < size_t(kQueueWords))
        return false;
    m_queue[size_t(m_nQueueWords)] = dwMessage;
    m_queue[size_t(m_nQueueWords) + 1] = m_timer.GetTime();
    m_nQueueWords += 2;
    return true;
}

int CPlayerEngine::CountQueuedMessages()
{
    EngineQueueLock lock(m_lock);
    return m_nQueueWords / 2;
}

void CPlayerEngine::RequestRender(UINT nPeriod, DWORD nTime)
{
    const int nFrames = int(nPeriod / 1000.0 * kSampleRate);
    m_worker.Post(m_silentInputs, nFrames, 2, nTime);
}

void CPlayerEngine::RenderBlock(float* const* ppInputs, int nFrames, int nChannels, DWORD nTime)
{
    if (!m_bRunning || m_pHost == nullptr || m_events.empty())
        return;
    nFrames = std::clamp(nFrames, 0, kMaxBlockFrames);
    if (nFrames == 0)
        return;

    const double dNow = double(timeGetTime());
    m_timeInfo.nanoSeconds = dNow * 1000000.0;
    // samplePos counts the frames rendered so far: 22050 frames are 0.5 s, which at tempo 120 is
    // 0.5 * 120 / 60 = 1 quarter note.
    const double dSeconds = m_timeInfo.samplePos / m_timeInfo.sampleRate;
    m_timeInfo.ppqPos = dSeconds * m_timeInfo.tempo / 60.0;
    m_timeInfo.smpteOffset = int32_t((dSeconds - std::floor(dSeconds)) * 25.0 * 80.0);

    // The messages queued so far, as one list of MIDI events.
    int nWords = 0;
    auto* pEvents = reinterpret_cast<vst::VstEvents*>(m_events.data());
    {
        EngineQueueLock lock(m_lock);
        nWords = m_nQueueWords;
        const int nCount = nWords / 2;
        auto** ppList = pEvents->events;
        // The events begin 1000 pointer slots after the whole header, so the pointer array filled
        // from pEvents->events cannot run into them.
        auto* pMidi = reinterpret_cast<vst::VstMidiEvent*>(m_events.data() + sizeof(vst::VstEvents) +
                                                           size_t(kQueueLimit / 2) * sizeof(void*));
        pEvents->numEvents = nCount;
        pEvents->reserved = 0;
        for (int i = 0; i < nCount; ++i) {
            vst::VstMidiEvent& event = pMidi[i];
            event = vst::VstMidiEvent{};
            event.type = vst::kVstMidiType;
            event.byteSize = sizeof(vst::VstMidiEvent);
            event.flags = vst::kVstMidiEventIsRealtime;
            const DWORD dwMessage = m_queue[size_t(2 * i)];
            std::memcpy(event.midiData, &dwMessage, 4);
            // 44 frames a millisecond; a message stamped before the block
            // wraps round and falls on its last frame.
            DWORD nDelta = (m_queue[size_t(2 * i) + 1] - nTime) * DWORD(kFramesPerMillisecond);
            // In a block of 882 frames, a message 3 ms after nTime lands on frame 132, while one
            // 21 ms after gives 924 and is held at 881.
            if (nDelta >= DWORD(nFrames))
                nDelta = DWORD(nFrames - 1);
            event.deltaFrames = int32_t(nDelta);
            ppList[i] = reinterpret_cast<vst::VstEvent*>(&event);
        }
    }

    CVstEffect* pLast = nullptr;
    float* const* ppCurrent = ppInputs;
    int nCurrentChannels = nChannels;
    // The effects run in series, each one's outputs feeding the next, and all that run get the
    // same event list. The engine lock is not held here, so messages can be queued meanwhile.
    for (CVstEffect* pEffect : m_chain) {
        if (pEffect == nullptr || pEffect->IsBypassedByHost())
            continue;
        pEffect->Process(ppCurrent, nFrames, nCurrentChannels, pEvents, true);
        ppCurrent = pEffect->GetBuffers().GetOutputs();
        nCurrentChannels = pEffect->GetBuffers().GetOutputCount();
        pLast = pEffect;
    }

    {
        EngineQueueLock lock(m_lock);
        // Removes only the words taken above; messages queued while the effects ran move to the
        // front for the next block. nWords still fits because other threads only append, and the
        // queue is freed only after the worker has ended.
        std::copy(m_queue.begin() + nWords, m_queue.begin() + m_nQueueWords, m_queue.begin());
        m_nQueueWords -= nWords;
    }

    if (pLast != nullptr) {
        // The gain falls with the chain's length: two effects give about 0.707, four give 0.5.
        const float fScale = float(std::sqrt(1.0 / double(m_chain.size())));
        CVstChannelBuffers& buffers = pLast->GetBuffers();
        buffers.Lock();
        for (int c = 0; c < 2; ++c) {
            if (const float* pOut = buffers.GetOutput(c)) {
                for (int i = 0; i < nFrames; ++i)
                    m_output[c][size_t(i)] = fScale * pOut[i];
            }
        }
        buffers.Unlock();
    } else {
        for (auto& output : m_output)
            std::fill_n(output.begin(), nFrames, 0.0f);
    }
    m_pWaveDevice->WriteFloat(m_output[0].data(), m_output[1].data(), nFrames);
    // Bit 0 is VST's transport-changed flag, cleared so that the next block does not report the
    // same change again.
    m_timeInfo.flags &= ~1;
    m_timeInfo.samplePos += nFrames;
}

bool CPlayerEngine::SetRecorder(CWaveFileWriter* pRecorder)
{
    return m_pWaveDevice->AttachRecorder(pRecorder);
}

CWaveFileWriter* CPlayerEngine::GetRecorder() const
{
    return m_pWaveDevice->GetRecorder();
}

} // namespace qv
