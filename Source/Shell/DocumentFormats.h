// CDocumentFormats: the files a score document reads and writes through
// other models: Standard MIDI files (read into a pure MIDI document, written
// from the document's MIDI model), the MusicXML export of every score part,
// and the rendering of a document's playback into sound files through the
// built-in sound devices and its encoding as MP3, WAV or FLAC.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

class QString;

namespace qv {

class CQuavermill4Doc;

class CDocumentFormats {
public:
    virtual ~CDocumentFormats() = default;

    // Reads a Standard MIDI file (also inside a RIFF "RMID" file) into the
    // document. On failure *pError is the reader's text (empty when it has
    // none) and *pnPosition the byte it stopped at, or -1 when none applies.
    virtual bool ReadMidiFile(CQuavermill4Doc* pDocument, const char* lpszPathName, CString* pError,
                              long* pnPosition);
    // Writes the document's MIDI model as a Standard MIDI file of format 0
    // or 1, through a mirror file, so that a failed write leaves the file
    // that was there; reports its own failures (false without a model).
    virtual bool WriteMidiFile(CQuavermill4Doc* pDocument, const char* lpszPathName, int nFormat,
                               bool bRemoveArticulations);
    // Writes every score part as MusicXML (one file each, "_partN" before the
    // extension when there are several, announced first) on a progress
    // task; false when a file was not saved whole. A failed save shows no
    // message; it is logged.
    virtual bool ExportMusicXml(CQuavermill4Doc* pDocument, const char* lpszPathName);

    // What a rendering of the document's playback produced: the sample rate
    // read back from the file (0 when the writer does not tell it) and
    // whether the file has two channels.
    struct RenderedAudio {
        int nSampleRate = 0;
        bool bTwoChannels = false;
    };
    // Whether the sound output can render a document's playback into a file:
    // a soundfont is there for FluidSynth.
    virtual bool IsAudioExportAvailable() const;
    // Renders the document's playback into a file (raw PCM from FluidSynth,
    // WAV from the plug-in device) on a progress task; false, and no file,
    // when that fails or is cancelled.
    virtual bool RenderAudio(CQuavermill4Doc* pDocument, const CString& strWavPath, RenderedAudio* pRendered);
    // Encodes a rendered file into an MP3, WAV or FLAC file (by the output's
    // extension, MP3 for any other) on a progress task; false, and no file,
    // when that fails or is cancelled.
    virtual bool EncodeMp3(const CString& strWavPath, const CString& strMp3Path, const RenderedAudio& rendered);
    // Renders the document's playback and encodes it into the file (MP3, WAV
    // or FLAC by its extension) through the two steps above: the rendering
    // goes to a temporary file of its own, removed whatever happens, the
    // encoding to a name of its own beside the target, which takes the
    // target's name only once it is whole. False when a step fails, and then
    // the target is as it was.
    bool ExportAudio(CQuavermill4Doc* pDocument, const QString& strTarget);

    // The formats in use.
    static CDocumentFormats& Current();
    // Puts other formats in use (null: the default again); returns the ones
    // used before, which the caller keeps owning.
    static CDocumentFormats* Install(CDocumentFormats* pFormats);
};

} // namespace qv
