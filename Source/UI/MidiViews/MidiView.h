// What every view of a document's MIDI model shares: the time mode
// (notated or performed times), the model, snapping of times to the model's
// grid (CMidiView); the part or track a view shows (CMidiPerPartView,
// CMidiPerTrackView); and the scrolling MIDI view (CMidiScrView) that the
// time-and-row views build on. CollectTieChainMeasures gathers the measures
// an edit of a note touches, from which the linked score is notated again.
#pragma once

#include "Mac/MacMFC/Document/Hint.h"
#include "UI/ScrView.h"

#include <memory>
#include <vector>

namespace qv {

class CMidi;
class CMidiMeasure;
class CMidiNote;
class CMidiPart;
class CMidiSystem;
class CMidiTrack;
class CMidiTrackEvent;
class CTransaction;

// Update hints of the MIDI views (the lHint of UpdateAllViews).
enum MidiViewHint : int {
    kMidiHintRebuild = 0,
    kMidiHintPlayHighlight = 1,
    kMidiHintPlayTime = 2,
    kMidiHintTrackRemoving = 4,
    kMidiHintTrackRemoved = 5,
    kMidiHintTrackInserted = 6,
    kMidiHintPartRemoving = 7,
    kMidiHintPartRemoved = 8,
    kMidiHintPartInserted = 9,
    kMidiHintRangeMarks = 10,
    kMidiHintSynchronize = 11,
    kMidiHintEditCursor = 12,
    kMidiHintPlayState = 13,
    kMidiHintInstruments = 19,
};

// The model's own structure hints (4 to 9 and 19, MidiModelHints.h): they
// come in the middle of a change of the model, when a view may let go of
// what leaves but must not walk the model; the hints after the change
// find the model whole again.
bool IsMidiStructureHint(LPARAM lHint);

// Passes the hint to every MIDI view of the document but the sender
// (OnMidiUpdate); the other views do not know the MIDI hints. The model's
// structure hints reach the views this way.
void UpdateMidiViews(CDocument* pDocument, CView* pSender, LPARAM lHint, CObject* pHint);

// Hint 11: a view of the part was scrolled by the user so that the time
// stands at its left edge (the event list: at its top row). While the views
// scroll together the other views of the part show the same time there.
class CSynchronizeHint : public CHint {
public:
    CSynchronizeHint(int nTime, int nPartIndex)
        : CHint(kMidiHintSynchronize), m_nTime(nTime), m_nPartIndex(nPartIndex)
    {
    }
    int GetTime() const { return m_nTime; }
    int GetPartIndex() const { return m_nPartIndex; }

private:
    int m_nTime;
    int m_nPartIndex;
};

// The list of the steps Undo (or Redo) would take back, dropped down from
// the main window's button for the view's document.
void ShowMidiUndoRedoList(CView* pView, bool bRedo);

// Whether the MIDI views scroll together ("Synchronize", kept for the whole
// program), and the command that turns it on and off.
bool IsMidiViewSyncOn();
void ToggleMidiViewSync();
// Tells the document's other MIDI views that the sender scrolled to the
// time of the part, while they scroll together; nothing for a time before
// the part's start.
void SynchronizeMidiViews(CView* pSender, int nTime, int nPartIndex);

// The time of a grid point nearest to the time (a remainder above half the
// grid, rounded down, goes up), or the alternative when that lies nearer
// (a tie keeps the grid point). A grid below 1 snaps nothing.
int SnapMidiTime(int nTime, int nGrid, int nAlternative);

// Adds the MIDI measures of every piece of the note's tie chain to the
// vector, kept as an ordered set (system first, the higher track number
// first within a system). Nothing is removed: collected before and after an
// edit it holds both chains' measures once each. A null note only sorts.
void CollectTieChainMeasures(CMidiNote* pNote, std::vector<CMidiMeasure*>* pMeasures);

// Every view of the document rebuilds after a change that may have made the
// model again from the score (a step, its undo or redo): the MIDI views
// first, then the others in their order. The others' updates refresh the
// command states, which ask the active MIDI view about its track; until it
// took the new model that track is gone.
void RebuildMidiDocumentViews(CDocument* pDocument);

// The caption of the view's frame names what the view shows after the
// document's name (" : " and the title; nothing for an empty one).
void SetMidiFrameTitleSuffix(CView* pView, const CString& strTitle);

// Undo or redo of the document's last step from a MIDI view: the score is
// laid out again and every view rebuilds. False when there is none.
bool ReplayMidiDocumentHistory(CDocument* pDocument, bool bRedo);
// Whether the document has a step to undo (redo).
bool CanReplayMidiDocumentHistory(CDocument* pDocument, bool bRedo);

// The transaction in which a MIDI view changes the notes of a track that
// plays a staff: one of the document without history, as the score, not
// the model, keeps the step; the view then writes the measures it changed
// back into the score (ResyncScoreMeasures) in the document's open step.
// Begun with the label; null without a document.
std::unique_ptr<CTransaction> BeginStaffTrackChange(CMidi* pMidi, int nLabel);
// Ends that transaction and writes the measures back in the step, then
// lays the score out again.
void EndStaffTrackChange(std::unique_ptr<CTransaction> pChange, const std::vector<CMidiMeasure*>& measures,
                         CTransaction* pStep);
// Closes the step of an edit through the MIDI clipboard: staves' measures
// the clipboard changed are written into the score in the step, a model of
// its own gives its instruments channels again; then every view rebuilds.
void EndMidiClipboardEdit(CMidi* pMidi, bool bStaves, CTransaction* pStep);
// Velocity/Duration over the tracks (all of one model): the marked notes'
// velocities and lengths scaled by the percentages in one step "Change
// velocities/durations". Tracks that play staves change the score (their
// notes' velocities; the bars whose lengths changed, before and after,
// written again through one ResyncScoreMeasures); a model of its own gives
// its instruments channels again. Tracks that cannot be edited are left
// alone. Nothing (no step) when both are 100, without tracks or without a
// document transaction.
bool ScaleMidiTrackMarks(const std::vector<CMidiTrack*>& tracks, UINT nVelocityPercent, UINT nDurationPercent);

class CMidiView {
public:
    static constexpr int kTimeModePerformed = 0;
    static constexpr int kTimeModeNotated = 1;

    virtual ~CMidiView() = default;

    // The document's model; null without a document or model.
    virtual CMidi* GetMidi() const = 0;
    virtual void OnMidiUpdate(CView* pSender, LPARAM lHint, CObject* pHint) = 0;
    virtual void SetTimeMode(int nMode) { m_nTimeMode = nMode; }
    int GetTimeMode() const { return m_nTimeMode; }

    // The time on the model's snap grid (the time itself without a model).
    int GetSnappedTime(int nTime, int nAlternative) const;
    // An event's start and duration as the time mode shows them (absolute
    // ticks from the part's start).
    int GetEventTime(const CMidiTrackEvent* pEvent) const;
    int GetEventDuration(const CMidiTrackEvent* pEvent) const;
    // Whether the event exists in the time mode: notes that a note group
    // generated show only among performed times.
    bool IsEventShown(const CMidiTrackEvent* pEvent) const;

    // The settings dialogs (MidiViewSettings.cpp), each applied as one undo
    // step of the document, after which every view rebuilds. "File
    // Settings" of the part: time signature, tempo and key of its first
    // column (the key only in the track's measure when a track is given),
    // the time base and the score's instrument identification system.
    void EditFileSettings(CMidiPart* pPart, CMidiTrack* pTrack, CWnd* pParent);
    // "Measure Properties" of the column: time signature, tempo and key
    // (only in the measure when one is given).
    void EditSystemSettings(CMidiSystem* pSystem, CMidiMeasure* pMeasure, CWnd* pParent);

protected:
    int m_nTimeMode = kTimeModeNotated;
};

class CMidiPerPartView {
public:
    virtual ~CMidiPerPartView() = default;
    virtual CMidiPart* GetPart() const = 0;
    virtual void SetPart(CMidiPart* pPart) = 0;
};

class CMidiPerTrackView {
public:
    virtual ~CMidiPerTrackView() = default;
    virtual CMidiTrack* GetTrack() const = 0;
    virtual void SetTrack(CMidiTrack* pTrack) = 0;
    virtual bool CopyTrack() = 0;
    // The voice given to the events the view creates.
    virtual int GetCurrentVoice() const { return 0; }
    // The model's track after (before) the view's track; null at the end
    // or without a track.
    CMidiTrack* GetNeighbourTrack(bool bNext) const;
    // Where the view goes when its track leaves the model: the next track,
    // else the previous one; null when the track was the only one.
    CMidiTrack* GetTrackInsteadOfLeaving() const;
    // "Next Track" and "Previous Track": the view shows the neighbour track;
    // each is enabled while there is one.
    void OnNextTrack();
    void OnUpdateNextTrack(CCmdUI* pCmdUI);
    void OnPreviousTrack();
    void OnUpdatePreviousTrack(CCmdUI* pCmdUI);

    // The Edit operations on the view's track through the program's MIDI
    // clipboard, each one undo step of the document ("Cut" for cut and
    // delete, "Paste"); afterwards every view of the document rebuilds.
    // On a track that plays a staff the measures the edit touched are
    // written again in the score, in the same step. False, with nothing
    // changed and nothing to undo, without a track or a document
    // transaction, or when the clipboard's edit failed (it is rolled back
    // whole).
    bool CutTrack();
    bool DeleteTrackMarks();
    // The whole clipboard into this track at the time (mode: add).
    bool PasteTrack(int nTime);
    bool PasteIntoTrack(int nTime, int nCount, int nMode, bool bNewTracks);
    // "Paste Special" into this track: the dialog proposes the time; after
    // OK the clipboard goes in as chosen, as one step. True also after
    // Cancel (nothing done); false when the paste failed.
    bool PasteSpecialTrack(int nTime, CWnd* pParent);
    // The marked notes' velocities and lengths scaled by the percentages,
    // one step "Change velocities/durations"; on a track that plays a
    // staff the step changes the score (velocities of its notes, the bars
    // whose lengths changed written again). Nothing (no step) when both
    // are 100 or the track cannot be edited.
    bool ScaleTrackMarks(UINT nVelocityPercent, UINT nDurationPercent);

protected:
    // Shows the neighbour track, if any; a view that rebuilds or goes
    // round past the ends does more.
    virtual void ShowNeighbourTrack(bool bNext);

private:
    bool RunTrackEdit(int nLabel, bool (*pEdit)(CMidiTrack*, const int*), const int* pArgs);
};

class CMidiScrView : public CScrView, public CMidiView {
    DECLARE_DYNAMIC(CMidiScrView)
public:
    CMidiScrView();
    ~CMidiScrView() override;

    CMidi* GetMidi() const override;
    void OnMidiUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

    // Command handlers shared by the MIDI views.
    virtual void OnShowActualPlayback();
    virtual void OnUpdateShowActualPlayback(CCmdUI* pCmdUI);
    virtual void OnSnapTo(UINT nID);
    virtual void OnUpdateSnapTo(CCmdUI* pCmdUI);
    virtual void OnSynchronize();
    virtual void OnUpdateSynchronize(CCmdUI* pCmdUI);
    // "Select...": the selection dialog on the model.
    virtual void OnSelect();
};

} // namespace qv
