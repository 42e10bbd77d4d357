/*
 * Rewrites rendered audio as a WAV or FLAC file through libsndfile, or hands it to the MP3
 * encoder. EncodeRenderedAudio branches on the kind, which AudioExportKindOfPath can derive from a
 * file name, and runs the libsndfile copy on a progress task. That copy gives the output the
 * input's rate and channel count and moves blocks until the input ends, a write falls short or the
 * user cancels.
 */
#include "MIDI/NativeSounds/SoundFileEncoder.h"

#include "Mac/MacMFC/Threads/Progress.h"
#include "MIDI/NativeSounds/Mp3Encoder.h"

#include "Base/Logging.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <sndfile.h>

#include <chrono>
#include <memory>
#include <vector>

namespace qv {

namespace {

// Frames copied at a time.
constexpr sf_count_t kSoundFileBlockFrames = 8192;
// At most this long between two looks at the cancel flag.
constexpr auto kSoundFileCancelInterval = std::chrono::milliseconds(201);

// Closes the handle on the early returns too; unique_ptr skips its deleter for null, so a failed
// sf_open is not closed.
struct SoundFileCloser {
    void operator()(SNDFILE* pFile) const { sf_close(pFile); }
};
using SoundFile = std::unique_ptr<SNDFILE, SoundFileCloser>;

// The rendering as libsndfile reads it: a WAV or AIFF file by its header,
// anything else as FluidSynth's raw output.
SoundFile OpenRendering(const CString& strInput, SF_INFO* pInfo)
{
    *pInfo = {};
    if (CAudioFileReader::IsAudioContainer(strInput))
        return SoundFile(sf_open(strInput.GetString(), SFM_READ, pInfo));
    // Raw samples carry no header, so libsndfile needs the rate, channels and format before it
    // opens them.
    pInfo->samplerate = 44100;
    pInfo->channels = 2;
    pInfo->format = SF_FORMAT_RAW | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
    return SoundFile(sf_open(strInput.GetString(), SFM_READ, pInfo));
}

} // namespace

AudioExportKind AudioExportKindOfPath(const CString& strPath)
{
    // suffix() takes what follows the last dot: "take.1.WAV" gives "wav", and a name without a dot
    // gives nothing and ends as MP3.
    const QString strSuffix = QFileInfo(strPath.ToQString()).suffix().toLower();
    if (strSuffix == "wav")
        return AudioExportKind::kWav;
    if (strSuffix == "flac")
        return AudioExportKind::kFlac;
    return AudioExportKind::kMp3;
}

bool EncodeAudioFileAsSoundFile(IProgress* pProgress, const CString& strInput, const CString& strOutput,
                                AudioExportKind kind)
{
    SF_INFO input{};
    const SoundFile pInput = OpenRendering(strInput, &input);
    if (pInput == nullptr) {
        LOG(WARNING) << "Audio not written, the rendering does not read: " << strInput.GetString() << ": "
                     << sf_strerror(nullptr);
        return false;
    }
    SF_INFO output{};
    output.samplerate = input.samplerate;
    output.channels = input.channels;
    output.format = (kind == AudioExportKind::kFlac ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
    // A format libsndfile cannot write is caught before sf_open, so no output file is created for
    // it.
    bool bWhole = sf_format_check(&output) != 0;
    SoundFile pOutput(bWhole ? sf_open(strOutput.GetString(), SFM_WRITE, &output) : nullptr);
    if (pOutput == nullptr) {
        LOG(WARNING) << "Audio not written: " << strOutput.GetString() << ": " << sf_strerror(nullptr);
        return false;
    }
    // The range and the steps both count frames; the total is capped because the range is an int.
    if (pProgress != nullptr)
        pProgress->BeginRange(int(std::min<sf_count_t>(input.frames, 0x7FFFFFFF)));
    // The samples are interleaved, so a stereo block needs 8192 * 2 = 16384 shorts.
    std::vector<short> block(size_t(kSoundFileBlockFrames) * size_t(input.channels));
    auto lastLook = std::chrono::steady_clock::now();
    bool bCancelled = false;
    for (;;) {
        const sf_count_t nFrames = sf_readf_short(pInput.get(), block.data(), kSoundFileBlockFrames);
        if (nFrames <= 0)
            break;
        if (sf_writef_short(pOutput.get(), block.data(), nFrames) != nFrames) {
            LOG(WARNING) << "Audio not written whole: " << strOutput.GetString() << ": "
                         << sf_strerror(pOutput.get());
            bWhole = false;
            break;
        }
        if (pProgress != nullptr) {
            pProgress->Step(int(nFrames));
            if (std::chrono::steady_clock::now() - lastLook > kSoundFileCancelInterval) {
                lastLook = std::chrono::steady_clock::now();
                if (pProgress->IsCancelled()) {
                    bCancelled = true;
                    break;
                }
            }
        }
    }
    if (pProgress != nullptr)
        pProgress->EndRange();
    // Looks once more, because a cancel made after the last timed look, or during a copy shorter
    // than 201 ms, is not seen inside the loop.
    bCancelled = bCancelled || (pProgress != nullptr && pProgress->IsCancelled());
    // A FLAC file is whole only once its encoder is closed.
    bWhole = sf_close(pOutput.release()) == 0 && bWhole;
    if (bCancelled || !bWhole) {
        // Half a piece under the chosen name would pass for the whole one.
        QFile::remove(strOutput.ToQString());
        return false;
    }
    return true;
}

bool EncodeRenderedAudio(const CString& strInput, const CString& strOutput, AudioExportKind kind)
{
    if (kind == AudioExportKind::kMp3)
        return EncodeAudioFileAsMp3(strInput, strOutput);
    return RunWithProgress([&](IProgress* pProgress) {
        pProgress->SetStatusText(CString(kind == AudioExportKind::kFlac ? QObject::tr("Exporting to FLAC")
                                                                        : QObject::tr("Exporting to WAV")));
        return EncodeAudioFileAsSoundFile(pProgress, strInput, strOutput, kind) && !pProgress->IsCancelled();
    });
}

} // namespace qv
