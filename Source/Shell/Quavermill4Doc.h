// CQuavermill4Doc: the score document. It owns the score, the undo history,
// the counter from which every new object id of the document is taken, and
// the recording transaction through which every edit of the score passes.
#pragma once

#include "Shell/Autosave.h"
#include "MIDI/MidiPlaybackStyles.h"
#include "MIDI/NativeSounds/RecordedDocument.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Shell/OpenFileGuard.h"
#include "Score/DrumData.h"
#include "Score/Operations/UndoHistory.h"
#include "UI/ScoreWindowDoc.h"

#include <climits>
#include <memory>

namespace qv {

class CCmdUI;
class CMidi;
class CMidiTrack;
class CMidiKaraokeView;
class CMidiPerTrackView;
class CNewScoreInfo;
class CPageTemplate;
class CPageTemplates;
struct StaffSetup;
struct SystemTemplateTable;
class CRecogList;
class CPart;
class CQuavermill4View;
class CScore;
class CTransaction;

class CQuavermill4Doc : public CScoreWindowDoc, public IPropertiesOwner, public IRecordedDocument {
    DECLARE_DYNCREATE(CQuavermill4Doc)
public:
    // An empty score document without views.
    CQuavermill4Doc();
    ~CQuavermill4Doc() override;

    // The score, or null for a document without one; the document owns the
    // score it was given and becomes the score's document.
    CScore* GetScore() const override { return m_pScore; }
    void SetScore(CScore* pScore) override;
    bool OwnsScore() const override;

    CUndoHistory& GetHistory() override { return m_history; }
    DWORD* GetIdCounter() override { return &m_idCounter; }
    // The recording transaction, bound to the document, its history and its
    // id counter; null until CreateTransaction.
    CTransaction* GetTransaction() const override { return m_pTransaction.get(); }
    // Makes a new recording transaction (a new or opened document).
    CTransaction* CreateTransaction() override;
    CAutosave& GetAutosave() { return m_autosave; }
    // A tick of a score view's timer: the one-minute tick counts a minute for
    // autosave; the view's other timers are not the document's.
    void OnViewTimer(UINT_PTR nIDEvent) override;

    // Opens a score file (".roz") or imports a MusicXML file (".xml" or
    // ".musicxml"), the extension compared lower-cased, into a new score of
    // this document; a
    // Standard MIDI file (".mid", ".midi", ".rmi") is read through the
    // document formats; any other kind of file fails without a message. A file that is missing,
    // unreadable or not a regular file (a FIFO, a device, a folder) is
    // refused with a message before it is opened. The ROZ loader shows its
    // own messages (a newer version, a damaged file); a MusicXML file that
    // does not import is reported with its cause. A failed open leaves the
    // document without a score.
    BOOL OnOpenDocument(const char* lpszPathName) override;
    // A new score: unless another kind of new document is asked for (by the
    // application's new-document flags), the new score dialog is shown and
    // its OK builds the score. Cancel, or a score that cannot be built (its
    // template is missing or does not load), leaves no new document.
    BOOL OnNewDocument() override;
    // The new document of "MIDI To ROZ": its score is built from the current
    // MIDI-to-score converter's model. FALSE when no converter is current.
    BOOL FillFromMidiConverter();
    // The new document of the score-structure editor: its score is built
    // from the structure being applied. FALSE when none is or the build fails.
    BOOL FillFromScoreStructure();
    // The new document of the automatic drum track's "New Pattern": a
    // score of the drum system template, with its instructions.
    BOOL BuildDrumScore();
    // The new document of its "Modify": the style becomes the document's
    // drum pattern and is laid out as the MIDI model plays it (a measure per
    // pattern measure in the style's metre) and written on a drum staff.
    BOOL FillWithDrumPattern(const CDrumData& pattern);
    // Makes the document's score from the new score dialog's values.
    BOOL BuildNewScore(const CPageTemplate& pageTemplate, const CNewScoreInfo& settings, const StaffSetup& system,
                       const CPageTemplates& pageTemplates, const SystemTemplateTable& table);
    // Writes the score as a score file through a mirror that replaces the
    // file only once every byte is on disk, so that a failed save (a record
    // too long, a full disk) leaves the old file as it was, keeps the
    // document modified under its old name, tells the user why and answers
    // FALSE.
    BOOL OnSaveDocument(const char* lpszPathName) override;
    // Fills this new document with a copy of the source document's score,
    // reduced to the part (all parts for null), with the source document's
    // property values; the copy goes through a score stream in memory. FALSE
    // when the source has no score or the copy does not read back.
    BOOL InitFromDocument(CScoreWindowDoc* pSource, CPart* pPart) override;
    // Writes the document as a score file, a Standard MIDI file of format 0
    // or 1, or MusicXML. A score file is stored through the safe save; only
    // when that succeeds does the document take the path and lose its
    // modified flag.
    BOOL SaveByType(const char* lpszPathName, int nType, bool bKeepArticulations) override;
    // Writes the MIDI model (built from the score when missing) through the
    // document formats in use; they report their own failures.
    bool WriteMidiFile(const char* lpszPathName, int nFormat, bool bRemoveArticulations) override;
    // Through the document formats in use.
    bool IsAudioExportAvailable() const override;
    bool ExportAudio(const QString& strTarget) override;
    // Save: in place only when the document's file holds the format the
    // save writes (a score file, a MIDI document's Standard MIDI file, or a
    // MusicXML file the user chose to keep the score in); otherwise, and
    // while the document has no name or a recognition filled it, as Save As.
    // A file changed on disk since it was opened or last saved is not
    // replaced without asking. TRUE when the document was saved.
    BOOL SaveDocument();
    void OnFileSave() override;
    // Save on closing and on quitting ("Save changes?" answered Yes).
    BOOL DoFileSave() override;
    // "Save changes?"; a retrieved score that was never saved since is given
    // up only once the user has confirmed that its work is lost for good.
    BOOL SaveModified() override;
    // Save As: offers GetDefaultSaveName with the extension of the document's
    // own format in the save dialog and writes the kind of file chosen there,
    // under a name that ends in that kind's extension. TRUE when saved.
    BOOL SaveDocumentAs();
    void OnFileSaveAs() override;
    // The format Save writes in place, or -1 while Save has to ask for a name
    // (a file imported from MusicXML, a new or recognised score).
    int GetSavedFormat() const { return m_nSavedFormat; }
    // Whether the file was opened or last saved by this document as it is on
    // disk now, and the lock that tells other instances it is open here.
    COpenFileGuard& GetFileGuard() { return m_fileGuard; }
    // The name Save As offers, without an extension: the document's path, or
    // the last score folder and the score's title (or "Unnamed") for a
    // document that has none.
    CString GetDefaultSaveName(const CString& strPath, const char* lpszExtension) const override;
    // Printing with "Center music on page": Begin has the view (or the
    // document's first main score view when none is given) centre the
    // recognised pages on the paper as an undoable step and returns the
    // history's step from before; End undoes that step again when the
    // history moved and forgets it, so the printout leaves no trace.
    CMultiOperation* BeginCenteredOutput(CQuavermill4View* pView) override;
    void EndCenteredOutput(CMultiOperation* pSavedStep, CQuavermill4View* pView) override;
    // Whether File Save has to ask for a name (a recognised score).
    bool IsSaveAsRequired() const override { return m_bSaveAsRequired; }
    void SetSaveAsRequired(bool bRequired) { m_bSaveAsRequired = bRequired; }
    // The score view showed the summary of the recognition that filled
    // the document: it is not shown again, also in a further window.
    bool IsSummaryShown() const override { return m_bSummaryShown; }
    void SetSummaryShown(bool bShown) override { m_bSummaryShown = bShown; }
    // Opened from an autosave recovery copy and not yet asked to be saved
    // under a name of its own (the score view asks once it shows).
    bool IsRetrieved() const override { return m_bRetrieved; }
    void SetRetrieved(bool bRetrieved) override { m_bRetrieved = bRetrieved; }
    // Retrieved from a recovery copy and not saved since: nothing of its work
    // is anywhere but in that copy.
    bool HoldsRetrievedWork() const { return m_bHoldsRetrievedWork; }
    // FALSE while the document is being filled or written.
    bool IsReady() const override { return m_bReady; }
    // A task that changes the score makes the document busy while it runs.
    void SetReady(bool bReady) override { m_bReady = bReady; }
    // The page list of a recognition run in progress; null otherwise.
    CRecogList* GetRecogList() const { return m_pRecogList; }
    void SetRecogList(CRecogList* pList) { m_pRecogList = pList; }
    // The statistics of the last recognition into this document.
    int* GetRecogStats() override { return m_recogStats; }

    // The MIDI model that plays the score, or null while the document has
    // none. A score document's model is built from its score when the score
    // is made, or, for a score opened from a file, when it is first asked
    // for (playback, a MIDI view, the first edit); from then on it follows
    // each change of the score.
    CMidi* GetMidi() const override;
    // The document has a model, or will build one when asked: what the
    // commands that need one are enabled by, without building it.
    bool HasMidi() const { return m_pMidi != nullptr || m_bMidiPending; }
    bool IsMidiModelPending() const override { return m_bMidiPending; }
    // A document without a score takes the model (one read from a Standard
    // MIDI file) in place of the one it had.
    void TakeMidi(CMidi* pMidi);
    // Builds the model of the document's score (made when missing); a
    // document without a score keeps no model. A model still to be built
    // stays so: it is built from the score as it is then.
    void AttachMidiToScore();
    // The model of the document's score is built when first asked for
    // (about a fifth of opening a large score goes into building it).
    void AttachMidiWhenAsked();
    // The drum pattern this document edits: the name and genre that
    // "Create Automatic Drum Track Pattern" offers and keeps.
    CDrumData& GetDrumData() { return m_drumData; }
    // The track views that recording goes to (two slots); a view is
    // cleared from them when it is destroyed.
    CMidiPerTrackView* GetRecordTarget(int nSlot) const override
    {
        return nSlot >= 0 && nSlot < 2 ? m_recordTargets[nSlot] : nullptr;
    }
    void SetRecordTarget(int nSlot, CMidiPerTrackView* pView) override
    {
        if (nSlot >= 0 && nSlot < 2)
            m_recordTargets[nSlot] = pView;
    }
    bool IsRecordTarget(const CMidiPerTrackView* pView) const override
    {
        return pView != nullptr && (m_recordTargets[0] == pView || m_recordTargets[1] == pView);
    }
    void ClearRecordTarget(const CMidiPerTrackView* pView) override
    {
        for (CMidiPerTrackView*& pTarget : m_recordTargets)
            if (pTarget == pView)
                pTarget = nullptr;
    }

    // ---------------------------------------------------------- commands
    // Playback, MIDI views, conversion, recording and playback styles act
    // on the MIDI model: without one they do nothing and are disabled.
    void OnPlayPause() override;
    void OnStop() override;
    void OnRewind() override;
    virtual void OnSetPlayRange();
    // The MIDI console of the model opens, turns to it or closes.
    virtual void OnPlaybackConsole();
    virtual void OnUpdatePlaybackConsole(CCmdUI* pCmdUI);
    // Shows the console on this model (opening it or turning it here), or
    // closes it a moment later when it shows this model.
    void ShowMidiConsole(bool bShow) override;
    // The console of a MIDI file's model closed: the conversion into a
    // score is offered.
    void OnMidiConsoleClosed() override;
    void OnConvertMidiToRoz() override;
    virtual void OnRozView();
    virtual void OnOverview();
    virtual void OnKaraokeView();
    // Checked while the document has a karaoke view.
    virtual void OnUpdateKaraokeView(CCmdUI* pCmdUI);
    CMidiKaraokeView* FindKaraokeView() const;
    // The document's main score view (not the image pane beside it), or null.
    CQuavermill4View* FindScorePaneView() const;
    void OnPianoRoll() override;
    void OnEventList() override;
    // Opens a MIDI view of the kind (as the "MIDI Views" dialog numbers
    // them) on the track; kinds not there yet say so in the status bar.
    void OpenChosenMidiView(int nKind, CMidiTrack* pTrack) override;
    // Runs the "MIDI Views" dialog with the kind preset and opens its choice.
    void OpenMidiViewOfKind(int nKind);
    virtual void OnMidiViews();
    virtual void OnDrumTrackPattern();
    // Playback styles, one undo step each.
    virtual void OnSwing();
    virtual void OnRandomizer();
    void TogglePlaybackStyle(int nProperty, int nLabel);
    // The styles the document's properties switch on; a model that plays
    // others is filled again from the score (true).
    MidiPlaybackStyles GetPlaybackStyles() const;
    bool ApplyPlaybackStyles() override;
    virtual void OnUpdateMidiCommand(CCmdUI* pCmdUI);
    virtual void OnUpdateConvertMidiToRoz(CCmdUI* pCmdUI);
    virtual void OnUpdateDrumTrackPattern(CCmdUI* pCmdUI);
    virtual void OnUpdateSwing(CCmdUI* pCmdUI);
    virtual void OnUpdateRandomizer(CCmdUI* pCmdUI);
    // Recording is not offered: never enabled.
    virtual void OnRecord();
    virtual void OnUpdateRecord(CCmdUI* pCmdUI);
    // The recording options are program-wide settings that toggle.
    virtual void OnExternalTimer();
    virtual void OnUpdateExternalTimer(CCmdUI* pCmdUI);
    virtual void OnSynchroStart();
    virtual void OnUpdateSynchroStart(CCmdUI* pCmdUI);
    virtual void OnMetronome();
    virtual void OnUpdateMetronome(CCmdUI* pCmdUI);
    // Dialogs that are not there yet say so in the status bar.
    virtual void OnMetronomeSettings();
    virtual void OnInstrumentTemplates();
    // The tempo dialog on the score's default tempo; OK sets it as one
    // undo step "Set default tempo".
    void OnDefaultTempo() override;

    // The document's properties: the settings pages in the local set, the
    // measure-number appearance kept while numbers are hidden (8299) in the
    // owner set.
    IPropertiesOwner* GetDocumentProperties() override { return this; }

    // What the score model tells its document: a recorded step modifies it,
    // and every move of the history counts a change for autosave.
    void OnStepRecorded() override { SetModifiedFlag(TRUE); }
    void OnHistoryMoved() override { m_autosave.OnDocumentChanged(); }
    void NotifyAllViews(int nHint, CHint* pHint) override;

private:
    // Builds the model that AttachMidiWhenAsked left to be built.
    void BuildPendingMidi();
    BOOL OpenByExtension(const char* lpszPathName);
    BOOL OpenScoreFile(const char* lpszPathName);
    BOOL OpenMusicXmlFile(const char* lpszPathName);
    BOOL OpenMidiFile(const char* lpszPathName);
    // Writes the score to the file through the safe save; tells the user
    // why when that fails.
    bool WriteScoreFile(const char* lpszPathName);
    // Before the file is read: the stale mirrors of killed saves go, and a
    // window's document takes the file's lock; false when the file is open in
    // another instance and the user chose not to open it again.
    bool GuardFileToOpen(const char* lpszPathName);
    // The document now lives in the file, in the format (its Save writes
    // there in place).
    void TakeFile(const char* lpszPathName, int nFormat);
    // Before a save over the document's own file that changed on disk:
    // whether to replace it (IDYES), save under another name (IDNO) or not
    // save (IDCANCEL); IDYES when the file has not changed.
    int AskBeforeReplacingChangedFile(const CString& strPath);
    // Saves over the document's own file in the format, unless it changed on
    // disk and the user chooses another name (Save As) or not to save.
    BOOL SaveOverOwnFile(const CString& strPath, int nType);
    // Writes the document in the format; a score saved as MusicXML in one
    // file takes that file as its own.
    BOOL WriteAs(const CString& strPath, int nType);

    bool m_bSaveAsRequired = false;
    bool m_bSummaryShown = false;
    bool m_bReady = true;
    bool m_bRetrieved = false;
    bool m_bHoldsRetrievedWork = false;
    int m_recogStats[8] = {0, 0, 0, 0, 0, INT_MAX, 0, 0};
    CRecogList* m_pRecogList = nullptr;

    CScore* m_pScore = nullptr;
    CMidi* m_pMidi = nullptr;
    bool m_bMidiPending = false;
    CMidiPerTrackView* m_recordTargets[2] = {nullptr, nullptr};
    CDrumData m_drumData;
    CUndoHistory m_history;
    DWORD m_idCounter = 0;
    std::unique_ptr<CTransaction> m_pTransaction;
    CAutosave m_autosave;
    int m_nSavedFormat = -1;
    COpenFileGuard m_fileGuard;
};

} // namespace qv
