// The last stage of audio export: CMp3Encoder compresses the 16-bit PCM file
// that an export writer produced into an MP3 file through LAME, with the bit
// rate, channel mode and quality of the MP3 export settings (application
// properties 8369, 8368 and 8370). CAudioFileReader finds where the samples
// of a WAV or AIFF file start and in which byte order they are; a raw file
// from FluidSynth is read from its first byte as little-endian samples.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

#include <cstdint>

typedef struct lame_global_struct* lame_t;

namespace qv {

class IProgress;

class CMp3Encoder {
public:
    // Samples per channel of each block given to LAME.
    static constexpr int kBlockFrames = 8192;
    // At most this long between two looks at the cancel flag.
    static constexpr int kCancelIntervalMs = 201;

    // LAME's state; nothing is set before Configure. AIFF input is
    // big-endian: its samples are swapped before encoding.
    explicit CMp3Encoder(bool bLittleEndianInput);
    CMp3Encoder(const CMp3Encoder&) = delete;
    CMp3Encoder& operator=(const CMp3Encoder&) = delete;
    ~CMp3Encoder();

    // Two channels at 44100 Hz in and out with the stored bit rate (1 -> 224,
    // 2 -> 256 kbit/s, else 192), mode (0 mono, 2 joint stereo, else stereo)
    // and quality (0 -> 7, 2 -> 2, else 5); FALSE when LAME refuses them.
    bool Configure();
    // Encodes the input from the data start into the output, then LAME's
    // last frames, its info frame and tags. TRUE when the whole file was
    // written; a cancel, a failed write or an encoder error leaves no file
    // under the output name. Runs on a progress task.
    bool Encode(IProgress* pProgress, const CString& strInput, const CString& strOutput, int64_t nDataStart);

    int GetBitrate() const { return m_nBitrate; }
    int GetMode() const { return m_nMode; }
    int GetQuality() const { return m_nQuality; }

private:
    lame_t m_pLame = nullptr;
    bool m_bLittleEndian;
    int m_nBitrate = 0;
    int m_nMode = 0;
    int m_nQuality = 0;
};

class CAudioFileReader {
public:
    enum Kind { kNone = 0, kWav = 1, kAiff = 2 };

    // Tries AIFF, then WAV: 16-bit-style PCM at exactly 44100 Hz with 1, 2,
    // 3, 4 or 6 channels (WAV only with format tag 1). FALSE for anything
    // else, the fields then describe nothing.
    bool Open(const CString& strPath);

    Kind GetKind() const { return m_kind; }
    int GetChannels() const { return m_nChannels; }
    int GetSamplesPerSec() const { return m_nSamplesPerSec; }
    int GetBitsPerSample() const { return m_nBitsPerSample; }
    int GetBytesPerSample() const { return m_nBytesPerSample; }
    int GetBlockAlign() const { return m_nBlockAlign; }
    int64_t GetDataStart() const { return m_nDataStart; }
    const CString& GetPath() const { return m_strPath; }

    // Whether the file starts as a RIFF/WAVE or FORM/AIFF file: such a file
    // that Open refuses is no raw PCM either.
    static bool IsAudioContainer(const CString& strPath);

private:
    bool OpenAiff();
    bool OpenWav();
    bool CheckFormat(int nChannels, int nBits) const;

    CString m_strPath;
    Kind m_kind = kNone;
    int m_nChannels = 0;
    int m_nSamplesPerSec = 0;
    int m_nBitsPerSample = 0;
    int m_nBytesPerSample = 0;
    int m_nBlockAlign = 0;
    int64_t m_nDataStart = 0;
};

// Encodes a rendered file into an MP3 file with the stored settings, on a
// progress task showing "Exporting to MP3": a WAV or AIFF file from its
// samples, raw PCM from its first byte. A WAV or AIFF file the reader
// refuses (another rate, compressed data) is no raw PCM either, and LAME
// refusing the settings ends the export: FALSE, and no file, for these, a
// failed or a cancelled encoding.
bool EncodeAudioFileAsMp3(const CString& strInput, const CString& strOutput);

} // namespace qv
