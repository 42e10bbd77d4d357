// CScoreWindowDoc: the score document as the windows see it. The score view,
// the MIDI views, the consoles and the dialogs work on a document of this
// class: a document of the class library that holds a score and its MIDI
// model (IScoreDocument), and what the windows ask of it beyond that: saving,
// the playback commands, the MIDI views and console it opens, and the state
// the windows keep in it. The application's score document implements it, so
// the windows never name the application's own class.
#pragma once

#include "Mac/MacMFC/Document/Document.h"
#include "Score/ScoreDocument.h"

class QString;

namespace qv {

class CMidiPerTrackView;
class CMidiTrack;
class CMultiOperation;
class CPart;
class CQuavermill4View;

class CScoreWindowDoc : public CDocument, public IScoreDocument {
    DECLARE_DYNAMIC(CScoreWindowDoc)
public:
    // How SaveByType writes the document.
    enum SaveType { kSaveRoz = 0, kSaveMidiFormat0 = 1, kSaveMidiFormat1 = 2, kSaveMusicXml = 3 };

    // ---- the score
    // The document owns the score it was given and becomes its document.
    virtual void SetScore(CScore* pScore) = 0;
    virtual bool OwnsScore() const = 0;
    // A new recording transaction (a new or opened document).
    virtual CTransaction* CreateTransaction() = 0;
    // Fills this new document with a copy of the source's score reduced to
    // the part (all parts for null); FALSE when that fails.
    virtual BOOL InitFromDocument(CScoreWindowDoc* pSource, CPart* pPart) = 0;

    // ---- files
    // Writes the document in the format (SaveType); TRUE when written.
    virtual BOOL SaveByType(const char* lpszPathName, int nType, bool bKeepArticulations) = 0;
    // The name Save As offers, without an extension.
    virtual CString GetDefaultSaveName(const CString& strPath, const char* lpszExtension) const = 0;
    // Whether the sound output can render the playback into a file, and the
    // rendering encoded into the file (MP3, WAV or FLAC by its extension).
    virtual bool IsAudioExportAvailable() const = 0;
    virtual bool ExportAudio(const QString& strTarget) = 0;
    // Printing centred on the page: Begin makes the centring an undoable
    // step and returns the step from before, End undoes it again.
    virtual CMultiOperation* BeginCenteredOutput(CQuavermill4View* pView) = 0;
    virtual void EndCenteredOutput(CMultiOperation* pSavedStep, CQuavermill4View* pView) = 0;

    // ---- what the windows keep in the document
    virtual bool IsSaveAsRequired() const = 0;
    virtual bool IsSummaryShown() const = 0;
    virtual void SetSummaryShown(bool bShown) = 0;
    virtual bool IsRetrieved() const = 0;
    virtual void SetRetrieved(bool bRetrieved) = 0;
    // The MIDI model is still to be built: asking for it (GetMidi) builds it.
    virtual bool IsMidiModelPending() const { return false; }
    // The statistics of the last recognition into this document.
    virtual int* GetRecogStats() = 0;
    // A tick of a score view's timer.
    virtual void OnViewTimer(UINT_PTR nIDEvent) = 0;
    // The track views that recording goes to (two slots).
    virtual CMidiPerTrackView* GetRecordTarget(int nSlot) const = 0;
    virtual void SetRecordTarget(int nSlot, CMidiPerTrackView* pView) = 0;
    virtual bool IsRecordTarget(const CMidiPerTrackView* pView) const = 0;
    virtual void ClearRecordTarget(const CMidiPerTrackView* pView) = 0;

    // ---- playback and the MIDI windows
    virtual void OnPlayPause() = 0;
    virtual void OnStop() = 0;
    virtual void OnRewind() = 0;
    virtual void OnPianoRoll() = 0;
    virtual void OnEventList() = 0;
    virtual void OnConvertMidiToRoz() = 0;
    virtual void OnDefaultTempo() = 0;
    // The console of a MIDI file's model closed.
    virtual void OnMidiConsoleClosed() = 0;
    // Shows the console on this model, or closes it when it shows this model.
    virtual void ShowMidiConsole(bool bShow) = 0;
    // Opens a MIDI view of the kind on the track.
    virtual void OpenChosenMidiView(int nKind, CMidiTrack* pTrack) = 0;
    // The model plays the styles the document's properties switch on; true
    // when it was filled again.
    virtual bool ApplyPlaybackStyles() = 0;
};

// The score document whose MIDI model this is; null for none or a model
// standing alone.
CScoreWindowDoc* ScoreDocumentOf(const CMidi* pMidi);

} // namespace qv
