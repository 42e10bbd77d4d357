/*
 * Records playback into a PCM WAVE file while it runs. PrepareBuffers fills a pool and SetFormat
 * names the audio format; Push then copies each block into a free buffer and queues it. Write,
 * meant to run alongside on a task, waits for the format, writes the queue to disk and hands the
 * buffers back. One lock guards both lists, the format, the finished flag and the loss count. A
 * lost block, a failed write or a cancel costs the whole file, since a partial recording is
 * deleted.
 */
#include "MIDI/NativeSounds/WaveFileWriter.h"

#include "Base/Logging.h"
#include "Mac/MacMFC/Threads/Progress.h"
#include "MIDI/Midi.h"
#include "MIDI/Playback/MidiPlayback.h"
#include "MIDI/Playback/MidiPlayer.h"

#include <QtCore/QThread>

#include <chrono>
#include <cstring>

namespace qv {

namespace {

// "Saving playback as WAVE..."
constexpr UINT kIdsSavingPlaybackAsWave = 63067;
constexpr int kProgressSteps = 1000;
constexpr int kPollMs = 50;

void PutLe16(char* p, unsigned nValue)
{
    // Low byte first on any processor: 44100 (0xAC44) is stored as 44 AC.
    p[0] = char(nValue & 0xFF);
    p[1] = char((nValue >> 8) & 0xFF);
}

void PutLe32(char* p, DWORD nValue)
{
    PutLe16(p, nValue & 0xFFFF);
    PutLe16(p + 2, nValue >> 16);
}

} // namespace

CWaveFileWriter::CWaveFileWriter(const CString& strPath) : m_strPath(strPath) {}

CWaveFileWriter::~CWaveFileWriter()
{
    // A Write still running on its task owns the file until it ends.
    while (m_file.isOpen())
        QThread::msleep(kPollMs);
}

void CWaveFileWriter::PrepareBuffers(int nCount, int nSize)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // A negative size gives empty buffers, and repeated calls add to the pool.
    for (int i = 0; i < nCount; ++i)
        m_free.push_back(Record{std::vector<char>(size_t(std::max(0, nSize))), 0});
}

void CWaveFileWriter::SetFormat(WORD nChannels, DWORD nSamplesPerSec, WORD nBitsPerSample)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // A channel count other than 0 is what WriteHeader waits for; setting all three under one lock
    // keeps it from seeing half a format.
    m_nChannels = nChannels;
    m_nSamplesPerSec = nSamplesPerSec;
    m_nBitsPerSample = nBitsPerSample;
}

bool CWaveFileWriter::Push(const void* pData, DWORD nLength)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // An empty pool counts a loss at once instead of waiting, so a slow disk does not hold up the
    // caller.
    if (m_free.empty()) {
        ++m_nLost;
        return false;
    }
    if (m_free.front().data.size() < nLength) {
        // The short buffer goes to the back, so the next block meets another one if there is any.
        m_free.splice(m_free.end(), m_free, m_free.begin());
        ++m_nLost;
        return false;
    }
    Record& record = m_free.front();
    std::memcpy(record.data.data(), pData, nLength);
    record.nLength = nLength;
    // Splicing moves the list node itself, so the audio is not copied again.
    m_filled.splice(m_filled.end(), m_free, m_free.begin());
    return true;
}

void CWaveFileWriter::NoteLostBlock()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    ++m_nLost;
}

void CWaveFileWriter::Finish()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_bFinished = true;
}

int CWaveFileWriter::GetLostBlocks() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_nLost;
}

bool CWaveFileWriter::IsCancelled() const
{
    return m_pProgress != nullptr && m_pProgress->IsCancelled();
}

bool CWaveFileWriter::Write(IProgress* pProgress)
{
    if (pProgress == nullptr)
        return false;
    m_pProgress = pProgress;
    pProgress->SetStatusText(kIdsSavingPlaybackAsWave);
    pProgress->BeginRange(kProgressSteps);
    m_nLastStep = 0;
    // At least 1, because WriteData divides by it.
    m_nTotal = 1;
    if (CMidiPlayback* pPlayback = FindMidiPlayback(); pPlayback != nullptr && pPlayback->GetMidi() != nullptr)
        m_nTotal = std::max(1, pPlayback->GetMidi()->GetPlayRangeEnd());
    m_nDataBytes = 0;
    m_file.setFileName(m_strPath.ToQString());
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        LOG(WARNING) << "WAV recording not written, the file does not open: " << m_strPath.GetString();
        pProgress->EndRange();
        m_pProgress = nullptr;
        return false;
    }
    bool bWhole = WriteHeader() && WriteData();
    if (bWhole) {
        // The header was written with provisional sizes. For 1000 data bytes, offset 4 gets 1036
        // (the file less its first 8 bytes) and offset 40 gets 1000.
        char size[4];
        PutLe32(size, m_nDataBytes + 36);
        bWhole = m_file.seek(4) && m_file.write(size, 4) == 4;
        PutLe32(size, m_nDataBytes);
        bWhole = bWhole && m_file.seek(40) && m_file.write(size, 4) == 4;
    }
    const int nLost = GetLostBlocks();
    if (nLost > 0) {
        LOG(WARNING) << "WAV recording failed: " << nLost << " blocks of the playback were lost";
        bWhole = false;
    }
    // flush stands first so that it runs even after a failure.
    bWhole = m_file.flush() && bWhole;
    m_file.close();
    pProgress->EndRange();
    if (!bWhole || IsCancelled()) {
        QFile::remove(m_strPath.ToQString());
        bWhole = false;
    }
    m_pProgress = nullptr;
    return bWhole;
}

bool CWaveFileWriter::WriteHeader()
{
    // A device that is not open never gives a format: the wait is bounded.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_nFormatWaitMs);
    WORD nChannels = 0;
    DWORD nRate = 0;
    WORD nBits = 0;
    // The lock is let go before each sleep, otherwise SetFormat could not get in.
    for (;;) {
        {
            std::lock_guard<std::recursive_mutex> lock(m_lock);
            nChannels = m_nChannels;
            nRate = m_nSamplesPerSec;
            nBits = m_nBitsPerSample;
        }
        if (nChannels != 0)
            break;
        if (IsCancelled())
            return false;
        if (std::chrono::steady_clock::now() >= deadline) {
            LOG(WARNING) << "WAV recording failed: the sound device gave no audio format within "
                         << m_nFormatWaitMs << " ms";
            return false;
        }
        QThread::msleep(kPollMs);
    }
    char header[kHeaderSize];
    std::memcpy(header, "RIFF", 4);
    PutLe32(header + 4, 36);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutLe32(header + 16, 16);
    PutLe16(header + 20, 1);
    PutLe16(header + 22, nChannels);
    PutLe32(header + 24, nRate);
    // Bytes per second, then bytes per frame: 16 bits and 2 channels at 44100 give 176400 and 4.
    PutLe32(header + 28, DWORD(nBits) * nChannels * nRate / 8);
    PutLe16(header + 32, unsigned(nBits) * nChannels / 8);
    PutLe16(header + 34, nBits);
    std::memcpy(header + 36, "data", 4);
    PutLe32(header + 40, 0);
    return m_file.write(header, kHeaderSize) == kHeaderSize;
}

bool CWaveFileWriter::WriteData()
{
    for (;;) {
        {
            std::lock_guard<std::recursive_mutex> lock(m_lock);
            // The finished flag alone does not end the loop: blocks still queued are written
            // first.
            if (m_bFinished && m_filled.empty())
                break;
        }
        if (IsCancelled())
            return false;
        bool bTaken = true;
        while (bTaken && !IsCancelled()) {
            // The block is moved out under the lock but written without it, so Push can go on
            // during disk access.
            std::list<Record> taken;
            {
                std::lock_guard<std::recursive_mutex> lock(m_lock);
                if (!m_filled.empty())
                    taken.splice(taken.end(), m_filled, m_filled.begin());
            }
            bTaken = !taken.empty();
            if (bTaken) {
                const Record& record = taken.front();
                if (m_file.write(record.data.data(), record.nLength) != qint64(record.nLength)) {
                    LOG(WARNING) << "WAV recording failed: " << m_file.errorString().toStdString();
                    return false;
                }
                m_nDataBytes += record.nLength;
                // Only from here on may Push overwrite the buffer.
                std::lock_guard<std::recursive_mutex> lock(m_lock);
                m_free.splice(m_free.end(), taken, taken.begin());
            }
            CMidiPlayback* pPlayback = FindMidiPlayback();
            CMidiPlayer* pPlayer = pPlayback != nullptr ? pPlayback->GetPlayer() : nullptr;
            if (pPlayer != nullptr) {
                // Widened to 64 bits before multiplying; position 500 of 2000 gives step 250.
                const int nStep = int(qint64(pPlayer->GetPosition()) * kProgressSteps / m_nTotal);
                if (nStep != m_nLastStep) {
                    m_nLastStep = nStep;
                    m_pProgress->SetStep(nStep);
                }
            }
            // The end of playback is noticed here by polling; the loops then drain what is left.
            if (pPlayback == nullptr || !pPlayback->IsPlaying())
                Finish();
        }
        if (!bTaken)
            QThread::msleep(5);
    }
    // The silence counts as data, so the sizes that Write patches in cover it.
    const std::vector<char> silence(kTrailingSilence, 0);
    if (m_file.write(silence.data(), kTrailingSilence) != kTrailingSilence)
        return false;
    m_nDataBytes += kTrailingSilence;
    return true;
}

} // namespace qv
