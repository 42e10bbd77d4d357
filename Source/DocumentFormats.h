// CDocumentFormats: the files a score document reads and writes through
// other models: Standard MIDI files (read into a pure MIDI document, written
// from a score), which the MIDI model is not there yet for (the default
// answers, with a message, that they are not available; the MIDI model
// installs its own), and the MusicXML export of every score part.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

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
    // Writes the document's music as a Standard MIDI file of format 0 or 1;
    // reports its own failures.
    virtual bool WriteMidiFile(CQuavermill4Doc* pDocument, const char* lpszPathName, int nFormat,
                               bool bRemoveArticulations);
    // Writes every score part as MusicXML (one file each, "_partN" before the
    // extension when there are several, announced first) on a progress
    // task; false when a file was not saved whole. A failed save shows no
    // message; it is logged.
    virtual bool ExportMusicXml(CQuavermill4Doc* pDocument, const char* lpszPathName);

    // The formats in use.
    static CDocumentFormats& Current();
    // Puts other formats in use (null: the default again); returns the ones
    // used before, which the caller keeps owning.
    static CDocumentFormats* Install(CDocumentFormats* pFormats);
};

} // namespace qv
