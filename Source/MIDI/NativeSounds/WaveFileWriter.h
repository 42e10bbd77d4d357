// CWaveFileWriter: records what the instrument plug-in device plays into a
// RIFF/WAVE file of 16-bit PCM. The device's wave output pushes every block
// it plays (from the render thread); Write, on a progress task, drains the
// pushed blocks into the file until playback ends or the user cancels, then
// completes the header. The 44-byte header is followed by the samples as
// pushed and 91728 bytes of silence (22932 frames).
//
// Push never allocates or waits: a block that finds no free record is lost,
// and a recording that lost a block fails rather than leave a file with a
// gap. A recording that fails or is cancelled leaves no file.
#pragma once

#include "MIDI/NativeSounds/AudioFileWriter.h"

#include <QtCore/QFile>

#include <list>
#include <mutex>
#include <vector>

namespace qv {

class CWaveFileWriter : public CAudioFileWriter {
public:
    static constexpr int kHeaderSize = 44;
    static constexpr int kTrailingSilence = 91728;
    // How long Write waits for the device to give the format, unless set.
    static constexpr int kFormatWaitMs = 5000;

    explicit CWaveFileWriter(const CString& strPath);
    ~CWaveFileWriter() override;

    // Adds count records of size bytes to the free list.
    void PrepareBuffers(int nCount, int nSize);
    void SetFormat(WORD nChannels, DWORD nSamplesPerSec, WORD nBitsPerSample);
    void SetFormatWaitMs(int nMs) { m_nFormatWaitMs = nMs; }
    // Copies the block into the first free record; FALSE (and the block is
    // lost) when none is free or the first is too small. Any thread.
    bool Push(const void* pData, DWORD nLength);
    // A block that played was not pushed: the recording has a gap.
    void NoteLostBlock();
    // Playback ended: Write stops once the filled records are written.
    void Finish();
    bool Write(IProgress* pProgress) override;

    // Bytes of samples written (the trailing silence included).
    DWORD GetDataBytes() const { return m_nDataBytes; }
    int GetLostBlocks() const;
    const CString& GetPath() const { return m_strPath; }

private:
    struct Record {
        std::vector<char> data;
        DWORD nLength = 0;
    };
    // FALSE when no format came within the wait or the user cancelled.
    bool WriteHeader();
    bool WriteData();
    bool IsCancelled() const;

    CString m_strPath;
    QFile m_file;
    mutable std::recursive_mutex m_lock;
    std::list<Record> m_free;
    std::list<Record> m_filled;
    bool m_bFinished = false;
    int m_nLost = 0;
    WORD m_nChannels = 0;
    DWORD m_nSamplesPerSec = 0;
    WORD m_nBitsPerSample = 0;
    DWORD m_nDataBytes = 0;
    IProgress* m_pProgress = nullptr;
    int m_nLastStep = 0;
    int m_nTotal = 1;
    int m_nFormatWaitMs = kFormatWaitMs;
};

} // namespace qv
