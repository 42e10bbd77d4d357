// Audio export: the objects that turn a document's playback into an audio
// file, which the MP3 encoder then compresses. Prepare the document, Write
// while a progress dialog runs (on its task thread), Cancel when the run
// fails.
//
// CFluidSynthFileWriter saves the document as a Standard MIDI File in a
// temporary file of its own and renders it through FluidSynth's file
// renderer, faster than real time, into raw 16-bit little-endian stereo PCM
// at 44100 Hz. The WAV recorder of the instrument plug-in device is
// CWaveFileWriter (WaveFileWriter.h).
#pragma once

#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Strings/CString.h"

#include <memory>
#include <string>

class QTemporaryFile;

namespace qv {

class IProgress;
class IRecordedDocument;

class CAudioFileWriter {
public:
    CAudioFileWriter() = default;
    CAudioFileWriter(const CAudioFileWriter&) = delete;
    CAudioFileWriter& operator=(const CAudioFileWriter&) = delete;
    virtual ~CAudioFileWriter();

    // Starts the document's playback; TRUE.
    virtual bool Prepare(IRecordedDocument* pDocument);
    // Stops the document's playback; TRUE.
    virtual bool Cancel(IRecordedDocument* pDocument);
    // Produces the file; TRUE only when it holds the whole rendering. A run
    // that fails or is cancelled leaves no file under the path.
    virtual bool Write(IProgress* pProgress) = 0;
};

class CFluidSynthFileWriter : public CAudioFileWriter {
public:
    // At most this long between two looks at the cancel flag and progress.
    static constexpr int kProgressIntervalMs = 201;

    // The properties that hold the FluidSynth settings and the soundfont
    // list (8364 and 8363 for the first device), and the output path.
    CFluidSynthFileWriter(PropertyId nSettingsProperty, PropertyId nSoundfontsProperty, const CString& strOutputPath);
    ~CFluidSynthFileWriter() override;

    // Saves the document silently as a Standard MIDI File of format 1 with
    // articulations kept, in a new temporary file (created exclusively,
    // removed with the writer); FALSE without a document or when the file
    // cannot be made or written.
    bool Prepare(IRecordedDocument* pDocument) override;
    // Nothing to stop: the rendering is the writer's own.
    bool Cancel(IRecordedDocument* pDocument) override;
    // Renders the MIDI file with the first soundfont of the list (the
    // default one when the list is empty) and the stored settings. FALSE,
    // and no file, when nothing was prepared, the rendering cannot start, or
    // the user cancels.
    bool Write(IProgress* pProgress) override;

    const CString& GetMidiPath() const { return m_strMidiPath; }
    const CString& GetOutputPath() const { return m_strOutputPath; }
    // The soundfont a rendering loads.
    std::string GetSoundfontFile() const;

private:
    PropertyId m_nSettingsProperty;
    PropertyId m_nSoundfontsProperty;
    CString m_strOutputPath;
    CString m_strMidiPath;
    std::unique_ptr<QTemporaryFile> m_pMidiFile;
};

// Renders the document's playback into the file on a progress task: the
// first built-in sound device that exists records (its recorder), else a
// FluidSynth writer of the first device's settings. FALSE, and no file, when
// the rendering fails or is cancelled. A WAV or AIFF result gives its sample
// rate and whether it has two channels (else they stay as they were).
bool RenderDocumentAudio(IRecordedDocument* pDocument, const CString& strPath, int* pnSampleRate, bool* pbTwoChannels);

} // namespace qv
