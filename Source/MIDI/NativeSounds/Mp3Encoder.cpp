/*
 * Turns a rendered audio file into an MP3 file, block by block, through LAME. EncodeAudioFileAsMp3
 * ties the parts together: the reader finds where the samples start and their byte order,
 * Configure sets LAME up from the stored settings, and Encode then runs as a progress task.
 * Numbers in the containers and the samples are put together from single bytes, so the result does
 * not depend on the machine's own byte order.
 */
#include "MIDI/NativeSounds/Mp3Encoder.h"

#include "Base/Logging.h"
#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Threads/Progress.h"

#include <QtCore/QFile>
#include <QtCore/QObject>

#include <lame/lame.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace qv {

namespace {

// Without an application object the answer is -1, which matches none of the codes Configure tests,
// so each setting takes its fallback: 192 kbit/s, stereo, quality 5.
int StoredInt(PropertyId nId)
{
    const IPropertiesOwner* pOwner = GetAppPointerSlot();
    return pOwner != nullptr ? pOwner->GetInt(nId) : -1;
}

const char* ModeName(int nMode)
{
    return nMode == MONO ? "Mono" : nMode == JOINT_STEREO ? "JStereo" : "Stereo";
}

// LAME's own bound for the output of one call: 1.25 x frames + 7200.
constexpr int kMp3BufferBytes = CMp3Encoder::kBlockFrames * 5 / 4 + 7200;

// LAME may keep samples back and answer 0 bytes, so an empty block counts as written; a short
// write is a failure.
bool WriteAll(QFile& file, const unsigned char* pData, int nBytes)
{
    return nBytes <= 0 || file.write(reinterpret_cast<const char*>(pData), nBytes) == nBytes;
}

// Each high byte is widened before its shift: p[0] << 24 as an int would overflow from 0x80
// upwards.
uint32_t Be32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint16_t Be16(const unsigned char* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

uint32_t Le32(const unsigned char* p)
{
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

uint16_t Le16(const unsigned char* p)
{
    return uint16_t(p[1] << 8 | p[0]);
}

// Walks the chunks from byte 12 to the one with the id; its body's offset and
// size, or false.
bool FindChunk(QFile& file, const char* pszId, bool bBigEndian, int64_t* pnBody, uint32_t* pnSize)
{
    // The first 12 bytes are the form id, its size and the kind. Each search starts here again, so
    // the chunks may stand in any order. In a plain WAV, "fmt " at 12 with size 16 leads to 12 + 8
    // + 16 = 36, and "data" there has its body at 44.
    int64_t nAt = 12;
    unsigned char header[8];
    while (file.seek(nAt) && file.read(reinterpret_cast<char*>(header), 8) == 8) {
        const uint32_t nSize = bBigEndian ? Be32(header + 4) : Le32(header + 4);
        if (std::memcmp(header, pszId, 4) == 0) {
            *pnBody = nAt + 8;
            *pnSize = nSize;
            return true;
        }
        // Chunks are padded to an even length and the size leaves the pad byte out: size 5 moves
        // on by 8 + 5 + 1 = 14. The sum is 64-bit, so a huge size cannot wrap and send the walk
        // backwards.
        nAt += 8 + int64_t(nSize) + (nSize & 1);
    }
    return false;
}

// Opens the file and checks its first 24 bytes: the form at 0 and the kind
// at 8 ("FORM" and "AIFF", "RIFF" and "WAVE").
bool OpenContainer(QFile& file, const char* pszForm, const char* pszKind)
{
    char head[24];
    // Leaves the file open for FindChunk, even when the ids do not match, so each check needs a
    // QFile that is not open yet. A file shorter than 24 bytes is refused.
    return file.open(QIODevice::ReadOnly) && file.read(head, 24) == 24 && std::memcmp(head, pszForm, 4) == 0 &&
           std::memcmp(head + 8, pszKind, 4) == 0;
}

} // namespace

CMp3Encoder::CMp3Encoder(bool bLittleEndianInput) : m_pLame(lame_init()), m_bLittleEndian(bLittleEndianInput) {}

CMp3Encoder::~CMp3Encoder()
{
    if (m_pLame != nullptr)
        lame_close(m_pLame);
}

// Has to succeed before Encode, as LAME takes no samples until lame_init_params has accepted the
// settings.
bool CMp3Encoder::Configure()
{
    if (m_pLame == nullptr)
        return false;
    const int nBitrate = StoredInt(PROP_MP3_BITRATE);
    // Without a stored setting (or with one from a damaged file) the export
    // keeps the quality music needs: 192 kbit/s, at the rendering's rate.
    m_nBitrate = nBitrate == 1 ? 224 : nBitrate == 2 ? 256 : 192;
    const int nMode = StoredInt(PROP_MP3_CHANNEL_MODE);
    // The stored code becomes LAME's own enum value here, and that is what m_nMode and GetMode
    // hold.
    m_nMode = nMode == 0 ? MONO : nMode == 2 ? JOINT_STEREO : STEREO;
    const int nQuality = StoredInt(PROP_MP3_QUALITY);
    // LAME counts quality downwards, 0 being the best and slowest, so a stored 2 asks for more
    // care than a stored 0.
    m_nQuality = nQuality == 0 ? 7 : nQuality == 2 ? 2 : 5;
    VLOG(1) << "MP3Encoder parameters:";
    VLOG(1) << "    number of channels: " << 2;
    VLOG(1) << "    samplerate: " << 44100;
    VLOG(1) << "    bitrate: " << m_nBitrate;
    VLOG(1) << "    mode: " << ModeName(m_nMode);
    VLOG(1) << "    quality: " << m_nQuality;
    lame_set_num_channels(m_pLame, 2);
    lame_set_in_samplerate(m_pLame, 44100);
    lame_set_out_samplerate(m_pLame, 44100);
    lame_set_brate(m_pLame, m_nBitrate);
    lame_set_mode(m_pLame, MPEG_mode(m_nMode));
    lame_set_quality(m_pLame, m_nQuality);
    // The tags are written where they belong once the data is complete.
    lame_set_write_id3tag_automatic(m_pLame, 0);
    return lame_init_params(m_pLame) >= 0;
}

bool CMp3Encoder::Encode(IProgress* pProgress, const CString& strInput, const CString& strOutput,
                         int64_t nDataStart)
{
    if (m_pLame == nullptr)
        return false;
    QFile input(strInput.ToQString());
    QFile output(strOutput.ToQString());
    if (!input.open(QIODevice::ReadOnly)) {
        LOG(WARNING) << "MP3 not encoded, the audio does not open: " << strInput.GetString();
        return false;
    }
    // Opened after the input, because Truncate empties an existing file, which a missing input
    // must not cost.
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        LOG(WARNING) << "MP3 not encoded, the file does not open: " << strOutput.GetString();
        return false;
    }
    const qint64 nSize = input.size();
    if (pProgress != nullptr)
        pProgress->BeginRange(int(std::min<qint64>(nSize, 0x7FFFFFFF)));
    // Ends the range on each way out from here, including an exception while the buffers are
    // allocated.
    struct RangeGuard {
        IProgress* pProgress;
        ~RangeGuard()
        {
            if (pProgress != nullptr)
                pProgress->EndRange();
        }
    } guard{pProgress};

    const int nChannels = std::max(1, lame_get_num_channels(m_pLame));
    std::vector<char> block(size_t(nChannels) * kBlockFrames * 2);
    std::vector<short> left(kBlockFrames), right(kBlockFrames);
    std::vector<unsigned char> mp3(kMp3BufferBytes);
    bool bWhole = input.seek(nDataStart);
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastLook{};
    bool bCancelled = false;
    while (bWhole) {
        const qint64 nRead = input.read(block.data(), qint64(block.size()));
        if (nRead < 0) {
            bWhole = false;
            break;
        }
        if (nRead == 0)
            break;
        // A frame is one sample of each channel, 4 bytes for stereo. The division drops an
        // incomplete frame at the end: 1002 bytes give 250 frames, and the last 2 bytes are
        // ignored.
        const int nFrames = int(nRead / (nChannels * 2));
        const auto* p = reinterpret_cast<const unsigned char*>(block.data());
        for (int i = 0; i < nFrames; ++i) {
            const unsigned char* pFrame = p + size_t(i) * nChannels * 2;
            const auto sample = [&](int c) {
                // The bytes are joined without a sign and the cast to short restores it: FE FF in
                // little-endian order is 0xFFFE, which becomes -2.
                return short(m_bLittleEndian ? Le16(pFrame + 2 * c) : Be16(pFrame + 2 * c));
            };
            left[size_t(i)] = sample(0);
            right[size_t(i)] = nChannels == 2 ? sample(1) : 0;
        }
        const int nBytes =
            lame_encode_buffer(m_pLame, left.data(), right.data(), nFrames, mp3.data(), int(mp3.size()));
        if (nBytes < 0) {
            LOG(WARNING) << "MP3 not encoded, LAME answered " << nBytes;
            bWhole = false;
            break;
        }
        bWhole = WriteAll(output, mp3.data(), nBytes);
        if (pProgress != nullptr) {
            pProgress->Step(int(nRead));
            if (Clock::now() - lastLook > std::chrono::milliseconds(kCancelIntervalMs)) {
                lastLook = Clock::now();
                if (pProgress->IsCancelled()) {
                    bCancelled = true;
                    break;
                }
            }
        }
    }
    // A cancel that came after the last look still counts.
    bCancelled = bCancelled || (pProgress != nullptr && pProgress->IsCancelled());
    if (bWhole && !bCancelled) {
        // LAME still holds samples of the last blocks; the flush turns them into the final frames,
        // so it comes before the tag that ends the file.
        bWhole = WriteAll(output, mp3.data(), lame_encode_flush(m_pLame, mp3.data(), int(mp3.size())));
        bWhole = bWhole && WriteAll(output, mp3.data(), int(lame_get_id3v1_tag(m_pLame, mp3.data(), mp3.size())));
        const int nV2 = int(lame_get_id3v2_tag(m_pLame, mp3.data(), mp3.size()));
        bWhole = bWhole && output.seek(0) && WriteAll(output, mp3.data(), nV2);
        // The info frame describes the whole stream, so it is ready only now. LAME reserved a
        // frame for it at the start of the stream, hence the return to position 0.
        const int nInfo = int(lame_get_lametag_frame(m_pLame, mp3.data(), mp3.size()));
        bWhole = bWhole && WriteAll(output, mp3.data(), nInfo);
    }
    // flush stands first so that it runs even after an earlier failure; data that cannot leave the
    // buffer turns the result to false.
    bWhole = output.flush() && bWhole;
    output.close();
    if (bCancelled || !bWhole) {
        // Half an MP3 under the chosen name would pass for the whole piece.
        output.remove();
        return false;
    }
    return true;
}

bool EncodeAudioFileAsMp3(const CString& strInput, const CString& strOutput)
{
    CAudioFileReader reader;
    int64_t nDataStart = 0;
    bool bLittleEndian = true;
    // Open answers for a container it accepts, IsAudioContainer then catches one it refused, and
    // only what is neither goes on as raw PCM with the start values above.
    if (reader.Open(strInput)) {
        nDataStart = reader.GetDataStart();
        bLittleEndian = reader.GetKind() != CAudioFileReader::kAiff;
    } else if (CAudioFileReader::IsAudioContainer(strInput)) {
        LOG(WARNING) << "MP3 not encoded, the rendering is not 16-bit PCM at 44100 Hz: " << strInput.GetString();
        return false;
    }
    CMp3Encoder encoder(bLittleEndian);
    if (!encoder.Configure()) {
        LOG(WARNING) << "MP3 not encoded, LAME refuses the MP3 export settings";
        return false;
    }
    return RunWithProgress([&](IProgress* pProgress) {
        pProgress->SetStatusText(CString(QObject::tr("Exporting to MP3")));
        return encoder.Encode(pProgress, strInput, strOutput, nDataStart) && !pProgress->IsCancelled();
    });
}

// ---------------------------------------------------------------- reader

bool CAudioFileReader::CheckFormat(int nChannels, int nBits) const
{
    return ((nChannels >= 1 && nChannels <= 4) || nChannels == 6) && nBits >= 1 && nBits <= 128;
}

bool CAudioFileReader::Open(const CString& strPath)
{
    *this = CAudioFileReader();
    m_strPath = strPath;
    // Both attempts set the fields only after their last check, so a failed AIFF attempt leaves
    // nothing behind for the WAV one.
    if (OpenAiff() || OpenWav())
        return true;
    const CString strKept = m_strPath;
    *this = CAudioFileReader();
    m_strPath = strKept;
    return false;
}

bool CAudioFileReader::OpenAiff()
{
    QFile file(m_strPath.ToQString());
    if (!OpenContainer(file, "FORM", "AIFF"))
        return false;
    int64_t nBody = 0;
    uint32_t nSize = 0;
    unsigned char comm[18];
    if (!FindChunk(file, "COMM", true, &nBody, &nSize) || !file.seek(nBody) ||
        file.read(reinterpret_cast<char*>(comm), 18) != 18)
        return false;
    // COMM holds the channels in bytes 0-1, the frame count in 2-5, the bits in 6-7 and the rate
    // as an 80-bit float in 8-17. Comparing the rate's first four bytes avoids converting that
    // format.
    const int nChannels = Be16(comm);
    const int nBits = Be16(comm + 6);
    static const unsigned char k44100[4] = {0x40, 0x0E, 0xAC, 0x44};
    if (!CheckFormat(nChannels, nBits) || std::memcmp(comm + 8, k44100, 4) != 0)
        return false;
    unsigned char ssnd[8];
    if (!FindChunk(file, "SSND", true, &nBody, &nSize) || !file.seek(nBody) ||
        file.read(reinterpret_cast<char*>(ssnd), 8) != 8)
        return false;
    m_kind = kAiff;
    m_nChannels = nChannels;
    m_nSamplesPerSec = 44100;
    m_nBitsPerSample = nBits;
    m_nBytesPerSample = (nBits + 7) / 8;
    m_nBlockAlign = nChannels * m_nBytesPerSample;
    // The SSND body opens with two 4-byte numbers, offset and block size; the samples start after
    // both, plus the offset. A body at 46 with offset 0 gives 54.
    m_nDataStart = nBody + 8 + Be32(ssnd);
    return true;
}

bool CAudioFileReader::OpenWav()
{
    QFile file(m_strPath.ToQString());
    if (!OpenContainer(file, "RIFF", "WAVE"))
        return false;
    int64_t nBody = 0;
    uint32_t nSize = 0;
    unsigned char fmt[16];
    if (!FindChunk(file, "fmt ", false, &nBody, &nSize) || !file.seek(nBody) ||
        file.read(reinterpret_cast<char*>(fmt), 16) != 16)
        return false;
    const int nTag = Le16(fmt);
    const int nChannels = Le16(fmt + 2);
    const uint32_t nRate = Le32(fmt + 4);
    const int nBits = Le16(fmt + 14);
    // Format tag 1 is uncompressed PCM; any other tag is refused, whatever its data.
    if (nTag != 1 || nRate != 44100 || !CheckFormat(nChannels, nBits))
        return false;
    if (!FindChunk(file, "data", false, &nBody, &nSize))
        return false;
    m_kind = kWav;
    m_nChannels = nChannels;
    m_nSamplesPerSec = 44100;
    m_nBitsPerSample = nBits;
    m_nBytesPerSample = (nBits + 7) / 8;
    // Taken from the file, while OpenAiff computes it from channels and bytes per sample.
    m_nBlockAlign = Le16(fmt + 12);
    m_nDataStart = nBody;
    return true;
}

bool CAudioFileReader::IsAudioContainer(const CString& strPath)
{
    // Two objects, because the first check can leave its file open and an open QFile cannot be
    // opened again.
    QFile wav(strPath.ToQString()), aiff(strPath.ToQString());
    return OpenContainer(wav, "RIFF", "WAVE") || OpenContainer(aiff, "FORM", "AIFF");
}

} // namespace qv
