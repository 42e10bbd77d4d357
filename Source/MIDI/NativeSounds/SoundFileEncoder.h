// Audio export to uncompressed and losslessly compressed files: the 16-bit
// PCM that an export writer rendered (raw little-endian stereo at 44100 Hz
// from FluidSynth, or a WAV or AIFF file from a recorder) written again as
// a WAV or FLAC file through libsndfile, at the rendering's sample rate.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

namespace qv {

class IProgress;

enum class AudioExportKind { kMp3, kWav, kFlac };

// The kind the file name's extension names (".wav", ".flac", any case);
// MP3 for every other name.
AudioExportKind AudioExportKindOfPath(const CString& strPath);

// Writes the rendered input as a 16-bit WAV or FLAC file, on the progress
// task when one is given. TRUE when the whole file was written; a cancel,
// an input libsndfile cannot read or a failed write leaves no file under
// the output name.
bool EncodeAudioFileAsSoundFile(IProgress* pProgress, const CString& strInput, const CString& strOutput,
                                AudioExportKind kind);

// Encodes a rendered file as the kind asks: MP3 through LAME with the
// stored settings, WAV and FLAC through libsndfile, each on a progress task
// showing "Exporting to ..."; FALSE, and no file, when it fails or is
// cancelled.
bool EncodeRenderedAudio(const CString& strInput, const CString& strOutput, AudioExportKind kind);

} // namespace qv
