/*
 * Plays float audio from the render thread through a wave output device. Open sizes a pool of
 * buffers from the device's format; WriteFloat then takes a free buffer for each chunk, converts
 * the samples into it, gives the bytes to the recorder and queues the header, and OnDone returns
 * the buffer to the pool. The pool mutex guards the in-use flags, while the gate guards the
 * recorder and the header calls. WriteFloat and OnDone do not ask for one while holding the other,
 * so keep the two apart.
 */
#include "MIDI/NativeSounds/Vst/VstOutWaveDevice.h"

#include "Base/Logging.h"
#include "MIDI/NativeSounds/WaveFileWriter.h"

#include <algorithm>
#include <cmath>

namespace qv {

// The mutex is held only while the state is tested and set; the gate itself stays taken after the
// return, until Release. A thread that already has it gets false at the deadline. A deadline
// already past still takes a free gate, because the state is tested before waiting.
bool CEngineGate::TryAcquire(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_free.wait_until(lock, deadline, [this] { return m_nState == 0; }))
        return false;
    m_nState = -1;
    return true;
}

void CEngineGate::Release()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nState = 0;
    }
    m_free.notify_one();
}

CWaveOutBuffer::CWaveOutBuffer(DWORD nLength) : m_data(nLength)
{
    // The header points into m_data, so the vector must keep its size for as long as the header is
    // in use.
    m_header.lpData = m_data.data();
    m_header.dwBufferLength = nLength;
}

short ConvertFloatSample(float s)
{
    // The two absolute values clamp s without a branch: for s = 3 they give (4 - 2) * 0.5 = 1. The
    // scale then reaches both ends of the range: 1 gives 32767.006 and so 32767, -1 gives
    // -32768.006 and so -32768, and 0 gives -0.5 and so 0.
    const float v = (std::fabs(s + 1.0f) - std::fabs(s - 1.0f)) * 0.5f * 32767.506f - 0.5f;
    return short(std::trunc(v));
}

CVstOutWaveDevice::~CVstOutWaveDevice()
{
    // Close finishes the recorder but leaves it attached, so the deletion has to happen here.
    Close();
    if (m_pRecorder != nullptr) {
        m_pRecorder->Finish();
        delete m_pRecorder;
        m_pRecorder = nullptr;
    }
}

bool CVstOutWaveDevice::Open(const WAVEFORMATEX* pFormat, UINT uDeviceId, LPWAVECALLBACK pfnCallback,
                             void* pInstance, DWORD dwFlags)
{
    if (!COutWaveDevice::Open(pFormat, uDeviceId, pfnCallback, pInstance, dwFlags))
        return false;
    // The size comes from GetFormat, so the base device has to be open first.
    const DWORD nBytes = GetBufferBytes();
    std::lock_guard<std::mutex> lock(m_poolMutex);
    m_pool.clear();
    // Each buffer sits behind a pointer, so its header keeps its address when the vector grows;
    // OnDone finds buffers by that address.
    for (int i = 0; i < kPoolSize; ++i)
        m_pool.emplace_back(std::make_unique<CWaveOutBuffer>(nBytes), false);
    return true;
}

bool CVstOutWaveDevice::Close()
{
    if (m_pRecorder != nullptr)
        m_pRecorder->Finish();
    // Queued headers point into the pool's buffers, so the device is closed before the pool is
    // cleared.
    const bool bClosed = COutWaveDevice::Close();
    std::lock_guard<std::mutex> lock(m_poolMutex);
    m_pool.clear();
    return bClosed;
}

void CVstOutWaveDevice::OnDone(WAVEHDR* pHeader)
{
    if (pHeader == nullptr)
        return;
    // The callback thread waits 1 ms at most. If the gate stays taken, the header remains
    // prepared, yet its buffer is still freed below.
    if (m_gate.TryAcquire(std::chrono::steady_clock::now() + std::chrono::milliseconds(1))) {
        UnprepareHeader(pHeader);
        m_gate.Release();
    }
    std::lock_guard<std::mutex> lock(m_poolMutex);
    for (auto& [pBuffer, bInUse] : m_pool) {
        if (pBuffer->GetHeader() == pHeader) {
            pHeader->dwFlags |= WHDR_DONE;
            bInUse = false;
        }
    }
}

int CVstOutWaveDevice::CountBusyBuffers() const
{
    std::lock_guard<std::mutex> lock(m_poolMutex);
    return int(std::count_if(m_pool.begin(), m_pool.end(), [](const auto& entry) { return entry.second; }));
}

WORD CVstOutWaveDevice::GetBlockAlign() const
{
    return GetFormat() != nullptr ? GetFormat()->nBlockAlign : 0;
}

DWORD CVstOutWaveDevice::GetBufferBytes() const
{
    const DWORD nRate = GetFormat() != nullptr ? GetFormat()->nSamplesPerSec : 0;
    // At 44100 Hz with 4-byte frames this is 4410 * 4 / 5 = 3528 bytes, which is 882 frames.
    return (nRate + 9) / 10 * GetBlockAlign() / 5;
}

bool CVstOutWaveDevice::WriteFloat(const float* pLeft, const float* pRight, int nFrames)
{
    if (nFrames <= 0)
        return true;
    const WAVEFORMATEX* pFormat = GetFormat();
    if (pFormat == nullptr || pLeft == nullptr)
        return false;
    const int nChunkFrames = (44100 + kPoolSize - 1) / kPoolSize / 5;
    const DWORD nBlockAlign = pFormat->nBlockAlign;
    const int nSampleBytes = pFormat->wBitsPerSample / 8;
    const int nChannels = pFormat->nChannels;
    // 2000 frames go out as 882, 882 and 236. A failure ends the loop, but chunks already queued
    // still play.
    for (int nStart = 0; nStart < nFrames; nStart += nChunkFrames) {
        const int nCount = std::min(nChunkFrames, nFrames - nStart);
        CWaveOutBuffer* pBuffer = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_poolMutex);
            for (auto& [pEntry, bInUse] : m_pool) {
                if (!bInUse) {
                    pBuffer = pEntry.get();
                    bInUse = true;
                    break;
                }
            }
        }
        const auto lose = [&](const char* pszWhy) {
            LOG(WARNING) << "Wave output: " << nFrames - nStart << " frames not played, " << pszWhy;
            if (m_gate.TryAcquire(std::chrono::steady_clock::now() + kGateWait)) {
                if (m_pRecorder != nullptr)
                    m_pRecorder->NoteLostBlock();
                m_gate.Release();
            }
            return false;
        };
        if (pBuffer == nullptr)
            return lose("every buffer is playing");
        char* pData = pBuffer->GetData();
        const DWORD nLength = pBuffer->GetLength();
        for (int i = 0; i < nCount && DWORD(i) * nBlockAlign <= nLength; ++i) {
            for (int c = 0; c < nChannels && c < 2; ++c) {
                const float* pChannel = c == 0 || pRight == nullptr ? pLeft : pRight;
                const short v = ConvertFloatSample(pChannel[nStart + i]);
                const DWORD nAt = DWORD(i) * nBlockAlign + DWORD(c * nSampleBytes);
                if (nSampleBytes == 2 && nAt + 1 < nLength) {
                    pData[nAt] = char(v & 0xFF);
                    pData[nAt + 1] = char((v >> 8) & 0xFF);
                } else if (nSampleBytes == 1 && nAt < nLength) {
                    // Eight-bit PCM is unsigned with silence at 128: 0 becomes byte 128, 32767
                    // becomes 255 and -32768 becomes 0.
                    pData[nAt] = char(v / 256 - 128);
                }
            }
        }
        WAVEHDR* pHeader = pBuffer->GetHeader();
        pHeader->dwBufferLength = pHeader->dwBytesRecorded = std::min(nLength, DWORD(nCount) * nBlockAlign);
        // Drops WHDR_DONE from the last use but keeps the prepared bit, which is still set if
        // OnDone missed the gate.
        pHeader->dwFlags &= WHDR_PREPARED;
        const auto release = [&] {
            std::lock_guard<std::mutex> lock(m_poolMutex);
            for (auto& [pEntry, bInUse] : m_pool) {
                if (pEntry.get() == pBuffer)
                    bInUse = false;
            }
        };
        if (!m_gate.TryAcquire(std::chrono::steady_clock::now() + kGateWait)) {
            release();
            // The recorder cannot be told under the gate it could not take.
            LOG(WARNING) << "Wave output: " << nFrames - nStart << " frames not played, the output was busy";
            m_bRecordingLost = true;
            return false;
        }
        // A loss that could not be reported earlier is noted before this block is pushed, so the
        // recorder learns of it in the right order.
        if (m_bRecordingLost && m_pRecorder != nullptr)
            m_pRecorder->NoteLostBlock();
        m_bRecordingLost = false;
        // Every block played is recorded, silent ones too.
        if (m_pRecorder != nullptr)
            m_pRecorder->Push(pData, pHeader->dwBufferLength);
        if (PrepareHeader(pHeader) != MMSYSERR_NOERROR || Write(pHeader) != MMSYSERR_NOERROR) {
            m_gate.Release();
            release();
            return false;
        }
        m_gate.Release();
    }
    return true;
}

bool CVstOutWaveDevice::AttachRecorder(CWaveFileWriter* pRecorder)
{
    if (pRecorder != nullptr) {
        const WAVEFORMATEX* pFormat = GetFormat();
        const DWORD nRate = pFormat != nullptr ? pFormat->nSamplesPerSec : 44100;
        // Records of one pool buffer's size even before the device is open.
        pRecorder->PrepareBuffers(kRecorderBuffers, (nRate + 9) / 10 * (pFormat != nullptr ? pFormat->nBlockAlign : 4) / 5);
        if (pFormat != nullptr)
            pRecorder->SetFormat(pFormat->nChannels, pFormat->nSamplesPerSec, pFormat->wBitsPerSample);
        else
            pRecorder->SetFormat(0, 0, 0);
    }
    // The recorder is set up before the gate is asked for, so the render thread is not held up by
    // it. On false the earlier recorder stays attached.
    if (!m_gate.TryAcquire(std::chrono::steady_clock::now() + kGateWait))
        return false;
    if (m_pRecorder != nullptr)
        m_pRecorder->Finish();
    m_pRecorder = pRecorder;
    m_bRecordingLost = false;
    m_gate.Release();
    return true;
}

} // namespace qv
