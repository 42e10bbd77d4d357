// CPlayerEngine turns the MIDI messages the VST device queues into audio
// through the loaded instrument plug-ins, in real time. A periodic timer
// (CPlayerEngineTimer) asks for one period's worth of frames whenever that
// much time has passed; a worker thread (CPlayerEngineWorker) renders the
// block through the plug-in chain and hands the two float channels to the
// wave device, which plays them (and records them while a recorder is
// attached). The engine also owns the time information the host gives
// plug-ins.
//
// Threads: the timer thread posts requests; the worker renders; any thread
// may queue messages (under the engine lock); the GUI thread starts and
// stops. The worker's mailbox holds at most one request: one posted while a
// block is still rendering is dropped.
#pragma once

#include "MIDI/NativeSounds/Vst/VstInterface.h"
#include "MIDI/NativeSounds/Vst/VstOutWaveDevice.h"

#include "Mac/MacMFC/Threads/SyncObjects.h"
#include "Mac/MacMFC/WinApi/Multimedia.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qv {

class CPlayerEngine;
class CVstEffect;
class CVstHost;
class CWaveFileWriter;

class CPlayerEngineTimer {
public:
    CPlayerEngineTimer() = default;
    CPlayerEngineTimer(const CPlayerEngineTimer&) = delete;
    CPlayerEngineTimer& operator=(const CPlayerEngineTimer&) = delete;
    virtual ~CPlayerEngineTimer();

    // Keeps the engine and reads the timer's smallest and largest period.
    bool Init(CPlayerEngine* pEngine);
    // Ticks every max(P / 10, smallest period) ms and requests a block of P
    // ms each time P ms have gathered. FALSE below the smallest period or
    // when no timer starts.
    bool Start(UINT nPeriod);
    bool Stop();
    // Milliseconds of the steady clock since the timer's base.
    DWORD GetTime() const;
    virtual void OnTimer();
    UINT GetPeriod() const { return m_nPeriod; }

private:
    static void TimerProc(UINT_PTR uTimerID, UINT uMsg, DWORD_PTR dwUser, DWORD_PTR dw1, DWORD_PTR dw2);

    CPlayerEngine* m_pEngine = nullptr;
    UINT_PTR m_nTimerId = 0;
    UINT m_nMinPeriod = 0;
    UINT m_nMaxPeriod = 0;
    UINT m_nPeriod = 0;
    DWORD m_nAccumulated = 0;
    DWORD m_nStartBase = 0;
    DWORD m_nLastTick = 0;
    UINT m_nEventDelay = 0;
};

class CPlayerEngineWorker {
public:
    CPlayerEngineWorker() = default;
    CPlayerEngineWorker(const CPlayerEngineWorker&) = delete;
    CPlayerEngineWorker& operator=(const CPlayerEngineWorker&) = delete;
    // Ends and joins a running thread.
    ~CPlayerEngineWorker();

    // Starts the thread rendering for the engine; FALSE when one runs.
    bool Start(CPlayerEngine* pEngine);
    // Tells the thread to end after the block it renders and joins it; a
    // thread that already ended is only joined. TRUE.
    bool Stop();
    // Posts a block; FALSE (dropped) while the previous one is pending.
    bool Post(float* const* ppInputs, int nFrames, int nChannels, DWORD nTime);
    bool IsRunning() const { return m_thread.joinable(); }

private:
    void Run();

    struct Request {
        float* const* ppInputs = nullptr;
        int nFrames = 0;
        int nChannels = 0;
        DWORD nTime = 0;
    };

    CPlayerEngine* m_pEngine = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_request;
    Request m_pending;
    bool m_bBusy = false;
    bool m_bStop = false;
    std::thread m_thread;
};

class CPlayerEngine {
public:
    static constexpr int kQueueWords = 4000;
    static constexpr int kQueueLimit = 2000; // words: 1000 messages
    static constexpr int kSampleRate = 44100;
    static constexpr int kMaxBlockFrames = 4410;
    static constexpr int kFramesPerMillisecond = 44;

    CPlayerEngine();
    CPlayerEngine(const CPlayerEngine&) = delete;
    CPlayerEngine& operator=(const CPlayerEngine&) = delete;
    ~CPlayerEngine();

    // Takes the host's effects as the chain, sets the time information,
    // allocates the buffers, opens the wave device and starts the worker;
    // FALSE, stopped, when any of it fails.
    bool Start(CVstHost* pHost);
    // Stops the worker, waits at most a second for the buffers playing,
    // closes the device, frees the buffers, stops the timer, empties the
    // chain.
    bool Stop();
    // Starts the timer with one wave buffer's period (20 ms).
    bool StartTimer();
    bool StopTimer();
    bool IsRunning() const { return m_bRunning.load(); }

    // Appends the message with the timer's time; FALSE (dropped) when 1000
    // messages wait.
    bool QueueMidiMessage(DWORD dwMessage);
    // Posts a block of nPeriod ms to the worker, stamped nTime.
    void RequestRender(UINT nPeriod, DWORD nTime);
    // One block through the chain into the wave device (the worker's work).
    void RenderBlock(float* const* ppInputs, int nFrames, int nChannels, DWORD nTime);

    bool SetRecorder(CWaveFileWriter* pRecorder);
    CWaveFileWriter* GetRecorder() const;

    vst::VstTimeInfo* GetTimeInfo() { return &m_timeInfo; }
    CVstOutWaveDevice& GetWaveDevice() { return *m_pWaveDevice; }
    CPlayerEngineTimer& GetTimer() { return m_timer; }
    const std::vector<CVstEffect*>& GetChain() const { return m_chain; }
    int CountQueuedMessages();

private:
    void ResetTimeInfo();
    void FreeBuffers();

    CVstHost* m_pHost = nullptr;
    std::vector<CVstEffect*> m_chain;
    std::atomic_bool m_bRunning{false};
    CPlayerEngineWorker m_worker;
    CCriticalSection m_lock; // the event queue
    CPlayerEngineTimer m_timer;
    vst::VstTimeInfo m_timeInfo{};
    std::vector<DWORD> m_queue;
    int m_nQueueWords = 0;
    std::vector<float> m_silence[2];
    float* m_silentInputs[2] = {nullptr, nullptr};
    std::vector<float> m_output[2];
    std::vector<char> m_events; // the block's event list, kept to avoid allocating per block
    std::unique_ptr<CVstOutWaveDevice> m_pWaveDevice;
};

} // namespace qv
