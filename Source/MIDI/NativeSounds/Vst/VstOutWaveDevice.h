// CVstOutWaveDevice: the plug-in engine's wave output. It keeps a pool of
// ten buffers of 20 ms, converts the engine's two float channels to 16-bit
// PCM, plays them through its COutWaveDevice, takes buffers back when the
// device reports them done, and passes every block it plays to an attached
// recorder (the WAV recorder of the audio export).
//
// WriteFloat runs on the engine's render thread, OnDone on the device's
// callback thread and AttachRecorder on the GUI thread; a CEngineGate
// serialises the recorder's pushes and changes and the preparing and writing
// of headers with the unpreparing of done ones.
#pragma once

#include "MIDI/NativeSounds/Vst/WaveDevice.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace qv {

class CWaveFileWriter;

// A gate taken by one thread at a time, with a deadline.
class CEngineGate {
public:
    // Waits until the gate is free or the deadline passes; TRUE when taken.
    bool TryAcquire(std::chrono::steady_clock::time_point deadline);
    void Release();

private:
    std::mutex m_mutex;
    std::condition_variable m_free;
    int m_nState = 0; // 0 free, -1 taken
};

// A wave header that owns its data block.
class CWaveOutBuffer {
public:
    explicit CWaveOutBuffer(DWORD nLength);
    WAVEHDR* GetHeader() { return &m_header; }
    char* GetData() { return m_data.data(); }
    DWORD GetLength() const { return DWORD(m_data.size()); }

private:
    std::vector<char> m_data;
    WAVEHDR m_header{};
};

class CVstOutWaveDevice : public COutWaveDevice {
public:
    static constexpr int kPoolSize = 10;
    static constexpr int kRecorderBuffers = 100;
    static constexpr auto kGateWait = std::chrono::seconds(1);

    CVstOutWaveDevice() = default;
    // A recorder still attached is finished and deleted with the device.
    ~CVstOutWaveDevice() override;

    // As COutWaveDevice, then ten free buffers of 20 ms each; FALSE, and
    // closed, when the device does not open.
    bool Open(const WAVEFORMATEX* pFormat, UINT uDeviceId, LPWAVECALLBACK pfnCallback, void* pInstance,
              DWORD dwFlags) override;
    // Finishes the recorder (it stays attached), closes, frees the pool.
    bool Close() override;
    // The buffer is free again.
    void OnDone(WAVEHDR* pHeader) override;

    // Converts and plays the two channels in chunks of 882 frames (20 ms at
    // 44100 Hz), recording each chunk. FALSE when a chunk found no free
    // buffer, could not take the gate, or was not played: the block is then
    // not whole, and a recording lost it.
    bool WriteFloat(const float* pLeft, const float* pRight, int nFrames);
    // Gives the recorder its records and the format, then takes the gate and
    // finishes the recorder attached before (not deleted) and attaches this
    // one (or none). FALSE when the gate was not taken.
    bool AttachRecorder(CWaveFileWriter* pRecorder);
    CWaveFileWriter* GetRecorder() const { return m_pRecorder; }

    int CountBusyBuffers() const;
    WORD GetBlockAlign() const;
    // Bytes of each pool buffer: ceil(rate / 10) x block align / 5.
    DWORD GetBufferBytes() const;

private:
    std::vector<std::pair<std::unique_ptr<CWaveOutBuffer>, bool>> m_pool;
    mutable std::mutex m_poolMutex;
    CEngineGate m_gate;
    CWaveFileWriter* m_pRecorder = nullptr;
    bool m_bRecordingLost = false;
};

// One float sample as a 16-bit value: clamped to [-1, 1], scaled by
// 32767.506 and truncated toward zero after taking 0.5 off.
short ConvertFloatSample(float s);

} // namespace qv
