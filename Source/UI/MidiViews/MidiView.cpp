/*
 * Carries the editing, undo and update logic that the MIDI views share. An edit opens a step on
 * the model's transaction, changes the tracks, and either writes changed staff measures back into
 * the score or reassigns channels; only then does the step end and every view of the document
 * rebuild. A failed edit is rolled back instead. Structure hints from the model take a separate
 * route, through a notifier installed at start-up that passes them to the MIDI views alone.
 * Snapping, time mode and view synchronization are small services on top, bound to menu commands
 * by a registered table.
 */
#include "UI/MidiViews/MidiView.h"

#include "Ids/CommandIds.h"
#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "UI/ChildFrm.h"
#include "UI/MainWindow.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiClipboard.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiModelHints.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiNoteScaling.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiScoreBridge.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiTrackEvent.h"
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "UI/WindowsApp.h"
#include "UI/ScoreWindowDoc.h"
#include "Score/ApplicationProperty.h"
#include "Score/Operations/ScoreClipboard.h"
#include "Score/Operations/Transaction.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Score.h"
#include "UI/MidiPasteDialog.h"
#include "UI/MidiSelectionDialog.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace qv {

// Rounds a time to the nearest grid line unless the alternative is closer. With grid 120, time 130
// snaps to 120, but an alternative of 135 wins because 5 is less than 10; on a tie the grid line
// is kept.
int SnapMidiTime(int nTime, int nGrid, int nAlternative)
{
    // A grid of 0 or less becomes 1, which leaves the time as it is.
    const int g = std::max(1, nGrid);
    const int r = nTime % g; // the sign of the time, as the grid rounds
    const int down = nTime - r;
    // Exactly half a grid goes down: with grid 120, 60 gives 0 and 61 gives 120. A negative time
    // has a remainder of 0 or less, so it moves toward zero: -100 gives 0.
    const int snapped = r > g / 2 ? down + g : down;
    return std::abs(nTime - nAlternative) < std::abs(nTime - snapped) ? nAlternative : snapped;
}

// Adds the measures of a whole tie chain to a sorted list, each at most once. Callers may run it
// repeatedly on the same list, as ScaleMidiTrackMarks does before and after an edit.
void CollectTieChainMeasures(CMidiNote* pNote, std::vector<CMidiMeasure*>* pMeasures)
{
    if (pMeasures == nullptr)
        return;
    // The binary search below needs sorted input, so the list is sorted even when there is no note
    // to add.
    std::stable_sort(pMeasures->begin(), pMeasures->end(), CompareMeasures);
    if (pNote == nullptr)
        return;
    CMidiNote* pFirst = pNote;
    while (pFirst->GetTiePrevious() != nullptr)
        pFirst = pFirst->GetTiePrevious();
    // The chain's measures come in order, so each search starts where the
    // previous one ended.
    size_t nFrom = 0;
    CMidiMeasure* pPrevious = nullptr;
    for (CMidiNote* p = pFirst; p != nullptr; p = p->GetTieNext()) {
        CMidiMeasure* pMeasure = p->GetMeasure();
        // Several notes of the chain may lie in one measure; notes without a measure are passed
        // over.
        if (pMeasure == nullptr || pMeasure == pPrevious)
            continue;
        pPrevious = pMeasure;
        auto it = std::lower_bound(pMeasures->begin() + std::ptrdiff_t(std::min(nFrom, pMeasures->size())),
                                   pMeasures->end(), pMeasure, CompareMeasures);
        if (it == pMeasures->end() || *it != pMeasure)
            it = pMeasures->insert(it, pMeasure);
        // The position is kept as an index because an insertion can invalidate iterators.
        nFrom = size_t(it - pMeasures->begin());
    }
}

bool IsMidiStructureHint(LPARAM lHint)
{
    // The range test relies on the numeric order of the hint constants: a structure hint needs a
    // value between these two, and no other kind of hint may be placed there.
    return (lHint >= kMidiHintTrackRemoving && lHint <= kMidiHintPartInserted) || lHint == kMidiHintInstruments;
}

// Sends a hint to the document's MIDI views except the sender; with a null sender all of them
// receive it. Views of other kinds are skipped by the cast.
void UpdateMidiViews(CDocument* pDocument, CView* pSender, LPARAM lHint, CObject* pHint)
{
    if (pDocument == nullptr)
        return;
    POSITION pos = pDocument->GetFirstViewPosition();
    while (pos != nullptr) {
        // GetNextView moves the position on before the view is updated.
        CView* pView = pDocument->GetNextView(pos);
        if (auto* pMidiView = dynamic_cast<CMidiView*>(pView); pMidiView != nullptr && pView != pSender)
            pMidiView->OnMidiUpdate(pSender, lHint, pHint);
    }
}

namespace {

} // namespace

void ShowMidiUndoRedoList(CView* pView, bool bRedo)
{
    // Without an application object or a main window the request is dropped silently.
    IMainWindow* pMainFrame = GetWindowsApp() != nullptr ? GetWindowsApp()->GetMainWindow() : nullptr;
    if (pMainFrame != nullptr && pView != nullptr)
        pMainFrame->ShowUndoRedoList(bRedo ? ID_EDIT_REDO : ID_EDIT_UNDO, pView);
}

bool IsMidiViewSyncOn()
{
    return ApplicationBoolProperty(PROP_SYNCHRONIZED_VIEWS, false);
}

void ToggleMidiViewSync()
{
    // The switch is an application property, so it applies to the views of every document.
    SetApplicationBoolProperty(PROP_SYNCHRONIZED_VIEWS, !IsMidiViewSyncOn());
}

void SynchronizeMidiViews(CView* pSender, int nTime, int nPartIndex)
{
    // Time 0 and part 0 are valid; only negative values mean that there is nothing to synchronize
    // to.
    if (pSender == nullptr || nTime < 0 || nPartIndex < 0 || !IsMidiViewSyncOn())
        return;
    // The hint lives on the stack, so a view may use it only during the call and must not keep the
    // pointer.
    CSynchronizeHint hint(nTime, nPartIndex);
    UpdateMidiViews(pSender->GetDocument(), pSender, kMidiHintSynchronize, &hint);
}

namespace {

// The MIDI model sends its structure hints to the MIDI views only.
[[maybe_unused]] const MidiViewNotifier s_pfnPreviousMidiViewNotifier =
    SetMidiViewNotifier([](IScoreDocument* pDocument, int nHint, CHint* pHint) {
        // A document that is not a CDocument casts to null, which UpdateMidiViews ignores. The
        // null sender means that no view is left out.
        UpdateMidiViews(dynamic_cast<CDocument*>(pDocument), nullptr, LPARAM(nHint), pHint);
    });

} // namespace

// MIDI views rebuild first, through OnMidiUpdate; the remaining views are gathered during the walk
// and get the same hint through OnUpdate once all MIDI views are done.
void RebuildMidiDocumentViews(CDocument* pDocument)
{
    if (pDocument == nullptr)
        return;
    std::vector<CView*> others;
    POSITION pos = pDocument->GetFirstViewPosition();
    while (pos != nullptr) {
        CView* pView = pDocument->GetNextView(pos);
        if (auto* pMidiView = dynamic_cast<CMidiView*>(pView))
            pMidiView->OnMidiUpdate(nullptr, kMidiHintRebuild, nullptr);
        else
            others.push_back(pView);
    }
    for (CView* pView : others)
        pView->OnUpdate(nullptr, kMidiHintRebuild, nullptr);
}

// Undoes or redoes one step for the whole document. False means that nothing was replayed, and
// then neither the layout nor the views are touched.
bool ReplayMidiDocumentHistory(CDocument* pDocument, bool bRedo)
{
    auto* pScoreDocument = dynamic_cast<CScoreWindowDoc*>(pDocument);
    if (pScoreDocument == nullptr
        || !(bRedo ? pScoreDocument->GetHistory().Redo() : pScoreDocument->GetHistory().Undo()))
        return false;
    // The parts are laid out again before the views rebuild, so that the views read the restored
    // state.
    if (CScore* pScore = pScoreDocument->GetScore())
        pScore->RelayoutParts();
    RebuildMidiDocumentViews(pScoreDocument);
    return true;
}

bool CanReplayMidiDocumentHistory(CDocument* pDocument, bool bRedo)
{
    auto* pScoreDocument = dynamic_cast<CScoreWindowDoc*>(pDocument);
    return pScoreDocument != nullptr
           && (bRedo ? pScoreDocument->GetHistory().CanRedo() : pScoreDocument->GetHistory().CanUndo());
}

// Returns a transaction that has already begun, separate from the model's own, or null without a
// model or document. The caller owns it and closes it through EndStaffTrackChange.
std::unique_ptr<CTransaction> BeginStaffTrackChange(CMidi* pMidi, int nLabel)
{
    IScoreDocument* pDocument = pMidi != nullptr ? pMidi->GetDocument() : nullptr;
    if (pDocument == nullptr)
        return nullptr;
    auto pChange = std::make_unique<CTransaction>(pDocument, nullptr, pDocument->GetIdCounter());
    pChange->Begin(nLabel);
    return pChange;
}

// Takes over the change from BeginStaffTrackChange, or null when there is none to close. The step
// must still be open, since the score's side of the edit is recorded in it.
void EndStaffTrackChange(std::unique_ptr<CTransaction> pChange, const std::vector<CMidiMeasure*>& measures,
                         CTransaction* pStep)
{
    if (pChange != nullptr)
        pChange->End();
    ResyncScoreMeasures(measures, pStep);
    // The model is reached through the first measure, so an empty list causes no score layout.
    if (!measures.empty() && measures.front()->GetTrack() != nullptr)
        measures.front()->GetTrack()->GetMidi()->RelayoutScore();
}

// Finishes an edit whose step the caller has begun; a failed edit must be rolled back by the
// caller and not brought here.
void EndMidiClipboardEdit(CMidi* pMidi, bool bStaves, CTransaction* pStep)
{
    if (bStaves) {
        // The clipboard changed the staves' notes without history; the
        // score takes the change over in this step.
        EndStaffTrackChange(nullptr, GetMidiClipboard().GetChangedMeasures(), pStep);
    } else if (CMidiInstrumentList* pList = pMidi->GetInstrumentList()) {
        pList->AssignChannels();
    }
    // The step ends only after the score or the channels have followed the edit, so one undo
    // covers both; the views rebuild last, from the finished state.
    pStep->End();
    RebuildMidiDocumentViews(ScoreDocumentOf(pMidi));
}

// Scales the marked notes of the tracks in one undo step; 150 percent becomes the factor 1.5. The
// model and its transaction come from the first track, so all tracks must belong to the same
// model. Returns false when both values are 100, when there is no transaction, or when the staff
// change cannot be opened.
bool ScaleMidiTrackMarks(const std::vector<CMidiTrack*>& tracks, UINT nVelocityPercent, UINT nDurationPercent)
{
    CMidi* pMidi = !tracks.empty() && tracks.front() != nullptr ? tracks.front()->GetMidi() : nullptr;
    CTransaction* pTransaction = pMidi != nullptr ? pMidi->GetTransaction() : nullptr;
    if ((nVelocityPercent == 100 && nDurationPercent == 100) || pTransaction == nullptr)
        return false;
    const double dVelocity = nVelocityPercent / 100.0;
    const double dDuration = nDurationPercent / 100.0;
    const bool bStaves = std::any_of(tracks.begin(), tracks.end(),
                                     [](const CMidiTrack* p) { return p != nullptr && p->GetStaff() != nullptr; });
    pTransaction->Begin(IDS_UNDO_SCALE_NOTES);
    // The score keeps the staves' velocities; their lengths change in the
    // model without history, and the measures of the chains before and
    // after are written back into the score in this step, all at once.
    std::unique_ptr<CTransaction> pChange = bStaves ? BeginStaffTrackChange(pMidi, IDS_UNDO_SCALE_NOTES) : nullptr;
    // The model's step is already open here and has to be closed before leaving.
    if (bStaves && pChange == nullptr) {
        pTransaction->Rollback();
        return false;
    }
    std::vector<CMidiMeasure*> measures;
    for (CMidiTrack* pTrack : tracks) {
        if (pTrack == nullptr || !pTrack->IsEditable())
            continue;
        const bool bStaff = pTrack->GetStaff() != nullptr;
        // Chains matter only where lengths change on a staff track; a pure velocity change leaves
        // the list of measures empty.
        const std::vector<CMidiNote*> chains = bStaff && nDurationPercent != 100 ? SelectedNoteChains(pTrack)
                                                                                 : std::vector<CMidiNote*>();
        // Measures are gathered on both sides of the scaling because a chain may cover different
        // ones afterwards. A note that shrinks from three measures to two still needs the third
        // rewritten, and one that grows needs the measures it newly reaches.
        for (CMidiNote* pNote : chains)
            CollectTieChainMeasures(pNote, &measures);
        ScaleTrackNotes(pTransaction, pTrack, dVelocity, dDuration, pChange.get());
        for (CMidiNote* pNote : chains)
            CollectTieChainMeasures(pNote, &measures);
    }
    // One staff track among the tracks is enough to take the score route; channels are reassigned
    // only when there is none.
    if (bStaves)
        EndStaffTrackChange(std::move(pChange), measures, pTransaction);
    else if (CMidiInstrumentList* pList = pMidi->GetInstrumentList())
        pList->AssignChannels();
    pTransaction->End();
    RebuildMidiDocumentViews(ScoreDocumentOf(pMidi));
    return true;
}

// ======================================================= CMidiPerTrackView

bool CMidiPerTrackView::RunTrackEdit(int nLabel, bool (*pEdit)(CMidiTrack*, const int*), const int* pArgs)
{
    CMidiTrack* pTrack = GetTrack();
    CMidi* pMidi = pTrack != nullptr ? pTrack->GetMidi() : nullptr;
    CTransaction* pTransaction = pMidi != nullptr ? pMidi->GetTransaction() : nullptr;
    // Read before the edit runs; it decides afterwards whether the score or the channels must
    // follow.
    const bool bStaff = pTrack != nullptr && pTrack->GetStaff() != nullptr;
    if (pTransaction == nullptr)
        return false;
    pTransaction->Begin(nLabel);
    if (!pEdit(pTrack, pArgs)) {
        pTransaction->Rollback();
        return false;
    }
    EndMidiClipboardEdit(pMidi, bStaff, pTransaction);
    return true;
}

CMidiTrack* CMidiPerTrackView::GetNeighbourTrack(bool bNext) const
{
    CMidiTrack* pTrack = GetTrack();
    CMidi* pMidi = pTrack != nullptr ? pTrack->GetMidi() : nullptr;
    if (pMidi == nullptr)
        return nullptr;
    return bNext ? pMidi->GetNextTrack(pTrack) : pMidi->GetPrevTrack(pTrack);
}

// Prefers the following track and falls back to the preceding one; null means that the track has
// no neighbour on either side.
CMidiTrack* CMidiPerTrackView::GetTrackInsteadOfLeaving() const
{
    CMidiTrack* pNext = GetNeighbourTrack(true);
    return pNext != nullptr ? pNext : GetNeighbourTrack(false);
}

void CMidiPerTrackView::ShowNeighbourTrack(bool bNext)
{
    // At the first or last track there is no neighbour, and the view keeps its track.
    if (CMidiTrack* pTrack = GetNeighbourTrack(bNext))
        SetTrack(pTrack);
}

void CMidiPerTrackView::OnNextTrack()
{
    ShowNeighbourTrack(true);
}

void CMidiPerTrackView::OnUpdateNextTrack(CCmdUI* pCmdUI)
{
    // Uses the same lookup as the command itself, so the item is enabled exactly when the command
    // would change the track.
    pCmdUI->Enable(GetNeighbourTrack(true) != nullptr ? TRUE : FALSE);
}

void CMidiPerTrackView::OnPreviousTrack()
{
    ShowNeighbourTrack(false);
}

void CMidiPerTrackView::OnUpdatePreviousTrack(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetNeighbourTrack(false) != nullptr ? TRUE : FALSE);
}

bool CMidiPerTrackView::CutTrack()
{
    return RunTrackEdit(
        IDS_UNDO_MIDI_CUT, [](CMidiTrack* pTrack, const int*) { return GetMidiClipboard().CutTrack(pTrack); },
        nullptr);
}

bool CMidiPerTrackView::DeleteTrackMarks()
{
    return RunTrackEdit(
        IDS_UNDO_MIDI_CUT,
        [](CMidiTrack* pTrack, const int*) { return GetMidiClipboard().DeleteTrackSelection(pTrack); }, nullptr);
}

bool CMidiPerTrackView::PasteTrack(int nTime)
{
    // A plain paste is one copy in add mode without new tracks.
    return PasteIntoTrack(nTime, 1, MIDI_PASTE_ADD, false);
}

bool CMidiPerTrackView::PasteIntoTrack(int nTime, int nCount, int nMode, bool bNewTracks)
{
    const int args[] = {nTime, nCount, nMode, bNewTracks ? 1 : 0};
    return RunTrackEdit(
        IDS_UNDO_PASTE,
        [](CMidiTrack* pTrack, const int* p) {
            // The clipboard takes the count before the time, hence p[1] ahead of p[0]; these
            // indices must stay in step with the order of args.
            return GetMidiClipboard().Paste(pTrack->GetPart(), p[1], p[0], pTrack->GetIndex(), p[2], true, p[3] != 0);
        },
        args);
}

bool CMidiPerTrackView::PasteSpecialTrack(int nTime, CWnd* pParent)
{
    CMidiTrack* pTrack = GetTrack();
    if (pTrack == nullptr || pTrack->GetPart() == nullptr)
        return false;
    CMidiPasteDialog dialog(pTrack->GetPart(), pParent);
    // A negative time is moved to 0 before it becomes the dialog's anchor.
    dialog.m_nAnchorTime = std::max(0, nTime);
    dialog.m_pTrack = pTrack;
    dialog.m_nTrackMode = 1;
    dialog.m_bTrackChoice = FALSE;
    // Cancelling counts as handled and returns true; false is left for a missing track or part and
    // for a paste that failed.
    if (dialog.DoModal() != IDOK)
        return true;
    // The repetitions are unsigned; without the limit a value above INT_MAX would not fit the int
    // that the paste takes.
    const int nCount = int(std::min<UINT>(dialog.m_nRepetitions, INT_MAX));
    // The start time comes from the dialog, so it may differ from the time passed in.
    return PasteIntoTrack(dialog.m_nStartTime, nCount, dialog.GetMergeKind(), dialog.IsNewTrackChoice());
}

bool CMidiPerTrackView::ScaleTrackMarks(UINT nVelocityPercent, UINT nDurationPercent)
{
    CMidiTrack* pTrack = GetTrack();
    // ScaleMidiTrackMarks merely skips a track that is not editable and still completes its step;
    // testing here returns false without opening one.
    return pTrack != nullptr && pTrack->IsEditable()
           && ScaleMidiTrackMarks({pTrack}, nVelocityPercent, nDurationPercent);
}

// ================================================================ CMidiView

int CMidiView::GetSnappedTime(int nTime, int nAlternative) const
{
    const CMidi* pMidi = GetMidi();
    // Without a model there is no grid, and the alternative is ignored as well.
    if (pMidi == nullptr)
        return nTime;
    return SnapMidiTime(nTime, pMidi->GetSnapGrid(), nAlternative);
}

int CMidiView::GetEventTime(const CMidiTrackEvent* pEvent) const
{
    // An event outside any measure is reported at time 0.
    if (pEvent == nullptr || pEvent->GetMeasure() == nullptr)
        return 0;
    return pEvent->GetTimeByMode(m_nTimeMode == kTimeModeNotated ? MIDI_MODE_NOMINAL : MIDI_MODE_PERFORMED);
}

int CMidiView::GetEventDuration(const CMidiTrackEvent* pEvent) const
{
    // The cast gives null both for a null event and for one without a length, so both report 0.
    const auto* pDuration = dynamic_cast<const CMidiDurationEvent*>(pEvent);
    if (pDuration == nullptr)
        return 0;
    return pDuration->GetDurationByMode(m_nTimeMode == kTimeModeNotated ? MIDI_MODE_NOMINAL : MIDI_MODE_PERFORMED);
}

bool CMidiView::IsEventShown(const CMidiTrackEvent* pEvent) const
{
    if (pEvent == nullptr)
        return false;
    // Events with a generating group are hidden in notated mode only; in performed mode every
    // event is shown.
    return m_nTimeMode != kTimeModeNotated || pEvent->GetGeneratingGroup() == nullptr;
}

// ================================================================ CMidiScrView

IMPLEMENT_DYNAMIC(CMidiScrView, CScrView)

namespace {

void MidiScrViewCommandTable(CommandRegistry& registry)
{
    using V = CMidiScrView;
    constexpr int L = kCommandLevelView;
    registry.AddCommand<V>(ID_SHOW_ACTUAL_PLAYBACK, L, &V::OnShowActualPlayback, &V::OnUpdateShowActualPlayback);
    // The whole snap range shares one handler pair, and the command ID itself serves as the snap
    // type, so the IDs between these two must stay contiguous and belong to snapping.
    registry.AddCommandRange<V>(ID_SNAP_NOTHING, ID_SNAP_32ND_TRIPLET, L, &V::OnSnapTo, &V::OnUpdateSnapTo);
    registry.AddCommand<V>(ID_MIDI_SYNCHRONIZE, L, &V::OnSynchronize, &V::OnUpdateSynchronize);
    registry.AddCommand<V>(ID_MIDI_SELECT, L, &V::OnSelect);
}

// The comma expression registers the table during static initialization and then yields true; the
// variable exists only to trigger that.
const bool s_bMidiScrViewCommandsAnnounced =
    (RegisterCommandTable(CommandTableOwner::MidiScrView, MidiScrViewCommandTable), true);

} // namespace

// Shows the text behind the frame's title: "Piano" becomes " : Piano", and an empty text removes
// the suffix. Nothing happens before the view has a window or when its frame is not a CChildFrame.
void SetMidiFrameTitleSuffix(CView* pView, const CString& strTitle)
{
    auto* pFrame = pView != nullptr && pView->GetSafeHwnd() != nullptr
                       ? dynamic_cast<CChildFrame*>(pView->GetParentFrame())
                       : nullptr;
    if (pFrame == nullptr)
        return;
    pFrame->m_strTitleSuffix = strTitle.IsEmpty() ? CString() : CString(" : ") + strTitle;
    pFrame->OnUpdateFrameTitle(TRUE);
}

CMidiScrView::CMidiScrView() = default;
CMidiScrView::~CMidiScrView() = default;

CMidi* CMidiScrView::GetMidi() const
{
    auto* pDocument = dynamic_cast<CScoreWindowDoc*>(m_pDocument);
    return pDocument != nullptr ? pDocument->GetMidi() : nullptr;
}

void CMidiScrView::OnMidiUpdate(CView* pSender, LPARAM lHint, CObject* pHint)
{
    // Hints sent to MIDI views thus end in the same OnUpdate as ordinary document updates.
    OnUpdate(pSender, lHint, pHint);
}

void CMidiScrView::OnShowActualPlayback()
{
    SetTimeMode(GetTimeMode() == kTimeModePerformed ? kTimeModeNotated : kTimeModePerformed);
    // The time mode belongs to this view, so only this view rebuilds; its events may change time,
    // length and visibility with the mode.
    OnUpdate(nullptr, kMidiHintRebuild, nullptr);
}

void CMidiScrView::OnUpdateShowActualPlayback(CCmdUI* pCmdUI)
{
    // Performed times differ from the notated ones only in a model that
    // plays a score of this document.
    auto* pDocument = dynamic_cast<CScoreWindowDoc*>(m_pDocument);
    const CMidi* pMidi = GetMidi();
    const bool bOwnScore = pDocument != nullptr && pMidi != nullptr && pMidi->GetScore() != nullptr
                           && pMidi->GetScore() == pDocument->GetScore();
    pCmdUI->Enable(bOwnScore ? TRUE : FALSE);
    // The check mark follows the mode even while the item is disabled.
    pCmdUI->SetCheck(GetTimeMode() == kTimeModePerformed ? 1 : 0);
}

void CMidiScrView::OnSnapTo(UINT nID)
{
    // The snap type is stored in the model, so views on the same model share it.
    if (CMidi* pMidi = GetMidi())
        pMidi->SetSnapType(int(nID));
}

void CMidiScrView::OnSynchronize()
{
    ToggleMidiViewSync();
}

void CMidiScrView::OnUpdateSynchronize(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(IsMidiViewSyncOn() ? 1 : 0);
}

void CMidiScrView::OnSelect()
{
    if (CMidi* pMidi = GetMidi()) {
        CMidiSelectionDialog dialog(pMidi, this);
        dialog.DoModal();
    }
}

void CMidiScrView::OnUpdateSnapTo(CCmdUI* pCmdUI)
{
    const CMidi* pMidi = GetMidi();
    // Without a model the eighth-note entry is shown as checked.
    const int nChecked = pMidi != nullptr ? pMidi->GetSnapType() : ID_SNAP_EIGHTH;
    pCmdUI->SetCheck(int(pCmdUI->m_nID) == nChecked ? 1 : 0);
}

} // namespace qv
