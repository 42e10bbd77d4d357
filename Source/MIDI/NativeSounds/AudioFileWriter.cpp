/*
 * Renders a document's playback into an audio file. RenderDocumentAudio picks a writer, from the
 * first sound device that has a recorder to offer or one of its own, then calls Prepare, runs
 * Write under a progress task, and calls Cancel if either fails. The FluidSynth writer needs that
 * order: Prepare saves the document as a temporary MIDI file, and Write renders this file block by
 * block, looking at the progress object now and then.
 */
#include "MIDI/NativeSounds/AudioFileWriter.h"

#include "Base/Logging.h"
#include "Mac/MacMFC/Threads/Progress.h"
#include "MIDI/Playback/MidiPlayer.h"
#include "MIDI/Midi.h"
#include "MIDI/NativeSounds/FluidSynthRenderPlayer.h"
#include "MIDI/NativeSounds/FluidSynthSettings.h"
#include "MIDI/NativeSounds/Mp3Encoder.h"
#include "MIDI/NativeSounds/NativeSoundsDevice.h"
#include "MIDI/NativeSounds/RecordedDocument.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryFile>


#include <chrono>

namespace qv {

CAudioFileWriter::~CAudioFileWriter() = default;

// A player already running is left alone. A null document or one without a player also gives true,
// so the result does not tell whether playback started.
bool CAudioFileWriter::Prepare(IRecordedDocument* pDocument)
{
    CMidiPlayer* pPlayer = pDocument != nullptr ? CMidiPlayer::ForModel(pDocument->GetMidi()) : nullptr;
    if (pPlayer != nullptr && !pPlayer->IsPlaying())
        pDocument->OnPlayPause();
    return true;
}

bool CAudioFileWriter::Cancel(IRecordedDocument* pDocument)
{
    if (pDocument != nullptr)
        pDocument->OnStop();
    return true;
}

// ------------------------------------------------------------ FluidSynth

CFluidSynthFileWriter::CFluidSynthFileWriter(PropertyId nSettingsProperty, PropertyId nSoundfontsProperty,
                                             const CString& strOutputPath)
    : m_nSettingsProperty(nSettingsProperty), m_nSoundfontsProperty(nSoundfontsProperty),
      m_strOutputPath(strOutputPath)
{
}

// Defined here because the header only declares QTemporaryFile, and the unique_ptr needs the
// complete type to delete it.
CFluidSynthFileWriter::~CFluidSynthFileWriter() = default;

bool CFluidSynthFileWriter::Prepare(IRecordedDocument* pDocument)
{
    // Dropping the earlier state first means that a failed Prepare leaves the path empty, and
    // Write then refuses to run. Resetting the pointer also deletes the previous temporary file.
    m_strMidiPath.Empty();
    m_pMidiFile.reset();
    if (pDocument == nullptr)
        return false;
    // A name of our own, made and opened exclusively in the temporary folder:
    // nobody else's file is written through it, and it goes with the writer.
    auto pFile = std::make_unique<QTemporaryFile>(QDir::tempPath() + "/mid-XXXXXX.mid");
    if (!pFile->open()) {
        LOG(WARNING) << "No temporary MIDI file for the audio export: " << pFile->errorString().toStdString();
        return false;
    }
    // Closing keeps the file and its name, so WriteMidiFile can open it by path.
    pFile->close();
    const QByteArray path = QFile::encodeName(pFile->fileName());
    if (!pDocument->WriteMidiFile(path.constData(), 1, false))
        return false;
    // The file is kept only on success; on the failing return above, the local pointer deletes it.
    m_pMidiFile = std::move(pFile);
    m_strMidiPath = CString(path.constData());
    return true;
}

bool CFluidSynthFileWriter::Cancel(IRecordedDocument*)
{
    return true;
}

// Loads the stored list anew at each call, so a rendering follows the list as it is at that
// moment.
std::string CFluidSynthFileWriter::GetSoundfontFile() const
{
    CFluidSynthSoundfontsManager soundfonts(m_nSoundfontsProperty);
    soundfonts.Load();
    const std::string strPath = soundfonts.GetCount() > 0
                                    ? soundfonts.GetPath(0)
                                    : CFluidSynthSoundfontsManager::GetResourcesPath("FluidR3_GM.sf2");
    return CFluidSynthSoundfontsManager::ResolveSoundfontFile(strPath);
}

bool CFluidSynthFileWriter::Write(IProgress* pProgress)
{
    if (m_strMidiPath.IsEmpty() || m_strOutputPath.IsEmpty())
        return false;
    const std::string strOutput = m_strOutputPath.GetString();
    CFluidSynthRenderPlayer player(m_strMidiPath.GetString(), GetSoundfontFile());
    player.ApplyStoredSettings(m_nSettingsProperty);
    if (!player.StartFileRender(strOutput, "raw")) {
        LOG(WARNING) << "Audio export: FluidSynth does not render " << m_strMidiPath.GetString();
        if (pProgress != nullptr)
            pProgress->SetCancelled();
        // Removes whatever the failed start may have left under the output path.
        QFile::remove(QFile::decodeName(strOutput.c_str()));
        return false;
    }
    using Clock = std::chrono::steady_clock;
    // The first block already looks: a cancel made before the rendering
    // started ends it at once.
    Clock::time_point lastLook{};
    bool bRange = false;
    bool bCancelled = false;
    bool bRendered = true;
    // Three ways lead out: the player reaches the end, a block fails, or the user cancels. The two
    // flags tell them apart below.
    while (player.IsPlaying()) {
        if (!player.RenderBlock()) {
            bRendered = false;
            break;
        }
        // Blocks are rendered back to back, and the progress object is consulted only once the
        // interval has passed. Without one, the loop runs on with no way to cancel.
        if (pProgress == nullptr || Clock::now() - lastLook < std::chrono::milliseconds(kProgressIntervalMs))
            continue;
        lastLook = Clock::now();
        if (pProgress->IsCancelled()) {
            bCancelled = true;
            break;
        }
        const auto [nTick, nTotal] = player.GetProgress();
        // The range waits for a known total, which may not be there at the first look. No step is
        // set before it begins, and EndRange below is called only if it did.
        if (!bRange && nTotal > 0) {
            pProgress->BeginRange(nTotal);
            bRange = true;
        }
        if (bRange)
            pProgress->SetStep(nTick);
    }
    // Reached however the loop ended, and before a partial file is removed.
    player.Stop();
    player.Finish();
    if (bRange)
        pProgress->EndRange();
    if (bCancelled || !bRendered) {
        if (!bRendered)
            LOG(WARNING) << "Audio export: FluidSynth stopped rendering " << m_strMidiPath.GetString();
        QFile::remove(QFile::decodeName(strOutput.c_str()));
        return false;
    }
    return true;
}

bool RenderDocumentAudio(IRecordedDocument* pDocument, const CString& strPath, int* pnSampleRate, bool* pbTwoChannels)
{
    CNativeSoundsDevice* pDevice = nullptr;
    // Stops at the first device that exists; later ones are not asked, even if this one gives no
    // recorder.
    for (int i = 0; i < kNativeSoundsDeviceCount && pDevice == nullptr; ++i)
        pDevice = GetNativeSoundsDevice(i);
    std::unique_ptr<CAudioFileWriter> pOwnWriter;
    CAudioFileWriter* pWriter = nullptr;
    if (pDevice != nullptr) {
        pDevice->StartRecording(strPath);
        pWriter = pDevice->GetRecorder();
    }
    // Covers both no device and a device without a recorder. The writer made here is owned by this
    // function and lives until it returns.
    if (pWriter == nullptr) {
        pOwnWriter =
            std::make_unique<CFluidSynthFileWriter>(kPropFluidSynthSettings[0], kPropFluidSynthSoundfonts[0], strPath);
        pWriter = pOwnWriter.get();
    }
    bool bRendered = pWriter->Prepare(pDocument);
    if (bRendered) {
        // The second test catches a cancel made after Write last looked at the flag, for instance
        // during the final blocks.
        bRendered = RunWithProgress(
            [pWriter](IProgress* pProgress) { return pWriter->Write(pProgress) && !pProgress->IsCancelled(); });
    }
    if (!bRendered) {
        // Also runs when Prepare itself failed, so a writer's Cancel must cope with a preparation
        // that never completed.
        pWriter->Cancel(pDocument);
        LOG(WARNING) << "Playback not rendered: " << strPath.GetString();
    }
    // A file the reader cannot open is no failure: the result stays true and the caller's two
    // values are untouched. Both pointers must be valid if it does open.
    CAudioFileReader reader;
    if (bRendered && reader.Open(strPath)) {
        *pnSampleRate = reader.GetSamplesPerSec();
        *pbTwoChannels = reader.GetChannels() == 2;
    }
    // Comes after the last use of pWriter, because the device owns its recorder and may destroy it
    // here, as CFluidSynthDevice does.
    if (pDevice != nullptr)
        pDevice->StopRecording();
    return bRendered;
}

} // namespace qv
