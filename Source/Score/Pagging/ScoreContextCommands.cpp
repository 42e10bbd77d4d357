// The menu commands that the editing context carries out on the selection,
// the current part or the whole score outside mouse editing. Each edit is
// one undo step under its label, followed by the layout handshake: the
// score is laid out again and the context takes its pages again.
#include "Score/Pagging/ScoreContext.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Pagging/StructureTools.h"
#include "Score/ETextStyleMgr.h"
#include "Score/Measure.h"
#include "Score/Operations/OpScore.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Barline.h"
#include "Score/BracketTable.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/Pagging/SystemLayout.h"
#include "Mac/MacMFC/Threads/Progress.h"
#include "Score/Pagging/CommandPromptFields.h"
#include "Score/Pagging/ScoreEditPrompts.h"

#include <algorithm>

namespace qv {

namespace {

// The integer labels of this group go to the transaction's Begin as the name of the undo step.
// kContextCommandSelectFirstText is the exception: it is a message box text and never opens a
// step.
constexpr int kContextCommandBeamNotesLabel = 44016;           // "Beam notes"
constexpr int kContextCommandFlipStemsLabel = 44092;           // "Flip selected stems"
constexpr int kContextCommandSwapStemsLabel = 44155;           // "Swap stems"
constexpr int kContextCommandVerticalAlignLabel = 44136;       // "Vertical alignment"
constexpr int kContextCommandSplitVoicesLabel = 44099;         // "Split voices"
constexpr int kContextCommandHalfBeamLabel = 44197;            // "Half-beam direction"
constexpr int kContextCommandDeleteArticulationsLabel = 44199; // "Delete selected articulations"
constexpr int kContextCommandDefaultVoicesLabel = 44100;       // "Default voices"
constexpr int kContextCommandShiftNotesLabel = 44090;          // "Edit object's shape and position"
constexpr int kContextCommandAutoBeamLabel = 44194;            // "Apply auto beams"
constexpr int kContextCommandAutoSpaceLabel = 44195;           // "Apply auto space"
constexpr UINT kContextCommandSelectFirstText = 44196;         // "Please use EDIT > Select All. Then apply."
constexpr int kContextCommandEditTempoLabel = 63503;           // "Edit tempo"
constexpr int kContextCommandHeaderLabel = 44103;              // "Change header"
constexpr int kContextCommandPageSettingsLabel = 44135;       // "Page settings"
constexpr int kContextCommandAddEmptyPagesLabel = 44165;      // "Add empty pages"
// "Unify Signatures after Recognition", and the staff count above which
// keys come from each staff's first measure.
constexpr int kContextCommandLaunchUnify = 530;
// The comparison in UnifyScore is strict: with 5 staves the dialog still starts on keys from the
// topmost staff, and with 6 it starts on keys from the first measure.
constexpr int kContextCommandUnifyFewStaves = 5;
// The title and composer styles of the score's text-style table.
constexpr int kContextCommandTitleStyle = 2;
// This is also the highest style index the header commands touch, so a table needs at least four
// entries, 0 to 3, before ApplyScoreHeader can write into it.
constexpr int kContextCommandComposerStyle = 3;

} // namespace

// Replaces the selection with the measures and contents of a range on the current part. The
// returned pointer stays owned by m_pSelection, so it is good only until the selection is next
// replaced. It is null when there is no part or line, and when nothing was collected.
CScoreSelection* ScoreContext::SelectRange(int nFirst, int nLast, int nStaffIndex)
{
    EnsureSynced();
    if (m_pPart == nullptr || m_pLine == nullptr)
        return nullptr;
    CSystemManager* pManager = m_pPart->GetSystemManager();
    // The part's old marks go before the collecting starts, so the earlier selection does not mix
    // with the marks committed below.
    pManager->ClearPendingDeep();
    pManager->SetSelectedAll(false);
    auto pSelection = std::make_unique<CScoreSelection>();
    pManager->CollectMeasureContents(pSelection.get(), nFirst, nLast, nStaffIndex);
    pManager->CollectMeasures(pSelection.get(), nFirst, nLast, nStaffIndex);
    // An empty result still replaces m_pSelection with a fresh, empty object. The old one would
    // list objects whose marks have just been cleared.
    if (pSelection->IsEmpty()) {
        m_pSelection = std::make_unique<CScoreSelection>();
        return nullptr;
    }
    pSelection->CommitSelection();
    pManager->CommitSelectionAll();
    // The move leaves the local pointer empty, which is why the raw pointer is then read from the
    // member.
    m_pSelection = std::move(pSelection);
    return m_pSelection.get();
}

// Searches every part and not just the current one, because ApplyAutoSpacing and ApplyAutoBeaming
// use it as their gate and both work on the whole score. It reads the marks on the score's own
// objects, not m_pSelection. The search stops at the first selected measure, or at the first staff
// with a selected chunk of one of the two tags tested below.
bool ScoreContext::HasSelectedObjects() const
{
    if (m_pScore == nullptr)
        return false;
    for (int i = 0; i < m_pScore->GetPartCount(); ++i) {
        const CSystemManager* pManager = m_pScore->GetPart(i)->GetSystemManager();
        for (int j = 0; j < pManager->GetSystemCount(); ++j) {
            if (pManager->GetSystem(j)->HasSelectedMeasure())
                return true;
        }
        for (int j = 0; j < pManager->GetStaffCount(); ++j) {
            const CStaff* pStaff = pManager->GetStaff(j);
            if (pStaff->HasChunkSelected(MakeTag("stem")) || pStaff->HasChunkSelected(MakeTag("tstm")))
                return true;
        }
    }
    return false;
}

// Does by hand what RunPartPass does for the other commands, because the result of the flip
// decides what follows: the part's marks are cleared only when a stem was really flipped. The
// layout and ResetSelection run in both cases, and the result goes back to the caller.
bool ScoreContext::FlipStems()
{
    EnsureSynced();
    if (m_pPart == nullptr || m_pTransaction == nullptr)
        return false;
    m_pTransaction->Begin(kContextCommandFlipStemsLabel);
    CSystemManager* pManager = m_pPart->GetSystemManager();
    const bool bFlipped = pManager->FlipSelectedStemsUndoable(m_pTransaction);
    if (bFlipped) {
        pManager->ClearPendingDeep();
        pManager->SetSelectedAll(false);
    }
    // The step is closed before the layout here, whereas ApplyAutoSpacing and ApplyAutoBeaming lay
    // out while their step is still open.
    m_pTransaction->End();
    m_pScore->RelayoutParts(m_pPart);
    EnsureSynced();
    ResetSelection(true);
    return bFlipped;
}

// The shared frame of the commands on the current part: sync, open a step, run the pass, clear
// marks, close the step. The marks argument has three grades: Keep clears nothing, ClearPending
// clears the pending marks, and ClearSelected clears the pending and the selected ones. False
// means that the pass did not run for want of a part or a transaction. True does not say that the
// pass changed anything.
bool ScoreContext::RunPartPass(int nLabel, SelectionMarks marks, const std::function<void(CSystemManager*)>& pass)
{
    EnsureSynced();
    if (m_pPart == nullptr || m_pTransaction == nullptr)
        return false;
    m_pTransaction->Begin(nLabel);
    CSystemManager* pManager = m_pPart->GetSystemManager();
    // The pass has to come before the clearing below, since most of the callers' passes find their
    // objects by the selection marks.
    pass(pManager);
    // ClearSelected also enters this branch, because the test only excludes Keep; the next test
    // then adds the selected marks.
    if (marks != SelectionMarks::Keep)
        pManager->ClearPendingDeep();
    if (marks == SelectionMarks::ClearSelected)
        pManager->SetSelectedAll(false);
    m_pTransaction->End();
    return true;
}

void ScoreContext::SwapStems()
{
    // The lambda uses m_pTransaction while RunPartPass holds the step open, so the swap is
    // recorded under the label given here. ResetSelection is skipped when there was no part to
    // work on.
    if (RunPartPass(kContextCommandSwapStemsLabel, SelectionMarks::ClearPending,
                    [this](CSystemManager* pManager) { pManager->SwapSelectedVoicesUndoable(m_pTransaction); }))
        ResetSelection(true);
}

void ScoreContext::SplitVoices()
{
    if (RunPartPass(kContextCommandSplitVoicesLabel, SelectionMarks::ClearPending,
                    [this](CSystemManager* pManager) { pManager->SplitSelectedChordsUndoable(m_pTransaction); }))
        ResetSelection(true);
}

// The alignment itself is the system manager's VoicePass, recorded as one step. Only the pending
// marks are cleared afterwards; the selected marks are left to ResetSelection.
void ScoreContext::AlignVertically()
{
    if (RunPartPass(kContextCommandVerticalAlignLabel, SelectionMarks::ClearPending,
                    [this](CSystemManager* pManager) { pManager->VoicePass(m_pTransaction); }))
        ResetSelection(true);
}

// Beams the selected notes of the current part only; ApplyAutoBeaming is the counterpart for all
// parts. The selected marks are cleared as well, and the early return leaves layout and selection
// alone when the pass could not run.
void ScoreContext::BeamNotes()
{
    if (!RunPartPass(kContextCommandBeamNotesLabel, SelectionMarks::ClearSelected,
                     [this](CSystemManager* pManager) { pManager->AutoBeamSelected(m_pTransaction); }))
        return;
    // Each layout is followed by its own sync, so the second round starts from a context that
    // already holds the pages of the first.
    for (int nPass = 0; nPass < 2; ++nPass) {
        m_pScore->RelayoutParts(m_pPart);
        EnsureSynced();
    }
    ResetSelection(true);
}

// Moves the notes of every staff of the current part, whatever is selected. Keep leaves the marks
// as they were, so the user's selection outlasts the shift. True means the pass ran, not that a
// note moved: a part without staves also gives true.
bool ScoreContext::ShiftPartNotes(int nSteps)
{
    // The loop sits inside the pass, so the shifts of all staves share one step and a single undo
    // takes them back together.
    if (!RunPartPass(kContextCommandShiftNotesLabel, SelectionMarks::Keep, [this, nSteps](CSystemManager* pManager) {
            for (int i = 0; i < pManager->GetStaffCount(); ++i)
                pManager->GetStaff(i)->ShiftAllNotesUndoable(m_pTransaction, nSteps);
        }))
        return false;
    m_pScore->RelayoutParts(m_pPart);
    EnsureSynced();
    return true;
}

// ClearSelected removes both kinds of marks once the pass has used them, and ResetSelection then
// brings the context's own selection in line.
void ScoreContext::FlipHalfBeams()
{
    if (RunPartPass(kContextCommandHalfBeamLabel, SelectionMarks::ClearSelected,
                    [this](CSystemManager* pManager) { pManager->ToggleSelectedStemFlagUndoable(m_pTransaction); }))
        ResetSelection(true);
}

// The one command of this group that neither clears marks nor resets the selection: the same stems
// stay selected and can take a further command. The result of RunPartPass is not needed, as
// nothing depends on it here.
void ScoreContext::DeleteArticulations()
{
    RunPartPass(kContextCommandDeleteArticulationsLabel, SelectionMarks::Keep,
                [this](CSystemManager* pManager) { pManager->ResetSelectedStemsUndoable(m_pTransaction); });
}

void ScoreContext::RestoreDefaultVoices()
{
    // Both calls run inside the step that RunPartPass opens, and before it clears the marks. The
    // first call needs those marks to find the selected chunks.
    const auto restore = [this](CSystemManager* pManager) {
        pManager->ClearSelectedPermanentVoicesUndoable(m_pTransaction);
        // The voices are ordered again now that the chunks no longer keep a
        // permanent voice.
        m_pStructure->NormalizePartVoices(pManager);
    };
    if (RunPartPass(kContextCommandDefaultVoicesLabel, SelectionMarks::ClearSelected, restore))
        ResetSelection(true);
}

// Respaces the selection across the whole score. There are two gates with the same message:
// HasSelectedObjects stops the command before a step is opened, and the score's own result reports
// a selection that gave it nothing to respace.
bool ScoreContext::ApplyAutoSpacing()
{
    EnsureSynced();
    if (m_pScore == nullptr || m_pTransaction == nullptr || m_pPart == nullptr)
        return false;
    if (!HasSelectedObjects()) {
        AfxMessageBox(kContextCommandSelectFirstText);
        return false;
    }
    m_pTransaction->Begin(kContextCommandAutoSpaceLabel);
    const bool bDone = m_pScore->RespaceSelectedUndoable(m_pTransaction);
    // By now the step is open, so there is no early return: the layout and End must still run, and
    // false is handed back at the very end.
    if (!bDone)
        AfxMessageBox(kContextCommandSelectFirstText);
    // Both layouts run without a part argument and inside the open step; the context takes the
    // pages only once, after End.
    m_pScore->RelayoutParts();
    m_pScore->RelayoutParts();
    m_pTransaction->End();
    EnsureSynced();
    return bDone;
}

// Beams the selection in all parts under one step. Unlike BeamNotes it leaves the selection marks
// alone. The result of AutoBeamSelected is not looked at, so true means that something was
// selected and the pass ran.
bool ScoreContext::ApplyAutoBeaming()
{
    EnsureSynced();
    if (m_pScore == nullptr || m_pTransaction == nullptr || m_pPart == nullptr)
        return false;
    if (!HasSelectedObjects()) {
        AfxMessageBox(kContextCommandSelectFirstText);
        return false;
    }
    m_pTransaction->Begin(kContextCommandAutoBeamLabel);
    // One step spans the loop, so a selection that covers several parts is undone at once rather
    // than part by part.
    for (int i = 0; i < m_pScore->GetPartCount(); ++i)
        m_pScore->GetPart(i)->GetSystemManager()->AutoBeamSelected(m_pTransaction);
    m_pScore->RelayoutParts();
    m_pScore->RelayoutParts();
    m_pTransaction->End();
    EnsureSynced();
    return true;
}

// Opens no step and runs no layout of its own: the score's method gets the transaction, and its
// result is returned as it is.
bool ScoreContext::ResetVelocityCurve()
{
    if (m_pScore == nullptr || m_pTransaction == nullptr)
        return false;
    return m_pScore->ResetVelocitiesUndoable(m_pTransaction);
}

// The step is opened and closed here around the removal, and RelayoutIfChanged comes only after
// End. When there was nothing to remove, the pages stay as they are.
bool ScoreContext::ResetTempoCurve()
{
    if (m_pScore == nullptr || m_pTransaction == nullptr)
        return false;
    m_pTransaction->Begin(kContextCommandEditTempoLabel);
    const bool bChanged = m_pScore->RemoveTempoRubatoUndoable(m_pTransaction);
    m_pTransaction->End();
    return RelayoutIfChanged(bChanged);
}

// The scaling is evaluated first, as the argument, and its result then decides about the layout.
// The factor is passed on unchanged, with no range applied here.
bool ScoreContext::NormalizeVelocity(double dFactor)
{
    if (m_pScore == nullptr || m_pTransaction == nullptr)
        return false;
    return RelayoutIfChanged(m_pScore->ScaleVelocitiesUndoable(m_pTransaction, dFactor));
}

bool ScoreContext::NormalizeTempo(double dFactor)
{
    if (m_pScore == nullptr || m_pTransaction == nullptr)
        return false;
    return RelayoutIfChanged(m_pScore->ScaleTempoMarksUndoable(m_pTransaction, dFactor));
}

// Passes its argument through, so that a command can lay out and return its result in one
// statement. The caller must have checked m_pScore already, because it is used here without a
// test.
bool ScoreContext::RelayoutIfChanged(bool bChanged)
{
    if (bChanged) {
        m_pScore->RelayoutParts();
        EnsureSynced();
    }
    return bChanged;
}

// Title and composer belong to the score, while the name and the two show flags belong to the
// current part, so another part can show or hide the same title on its own. Without a score or a
// part the settings stay as the caller passed them.
void ScoreContext::FillScoreHeader(ScoreHeaderSettings& settings)
{
    EnsureSynced();
    if (m_pScore == nullptr || m_pPart == nullptr)
        return;
    settings.strTitle = m_pScore->GetTitle();
    settings.strComposer = m_pScore->GetComposer();
    settings.strPartName = m_pPart->GetName();
    settings.bShowTitle = m_pPart->GetParam(CPart::PARAM_SHOW_TITLE) != 0;
    settings.bShowComposer = m_pPart->GetParam(CPart::PARAM_SHOW_COMPOSER) != 0;
    // A table without the title and composer styles shows the standard ones
    // that the step adds.
    const CETextStyleMgr standard;
    const CETextStyleMgr& styles = m_pScore->GetTextStyles();
    // Chooses the table for each index separately. With three styles in the score's table, index 2
    // is below 3 and the title style comes from the score, while index 3 is not and the composer
    // style comes from the standard table. That table is a local declared outside the lambda so
    // that the returned pointer stays good while the fields are read.
    const auto styleOf = [&](int nIndex) {
        return nIndex < styles.GetSize() ? styles.GetStyle(nIndex) : standard.GetStyle(nIndex);
    };
    settings.titleFont = styleOf(kContextCommandTitleStyle)->font;
    settings.titleColor = styleOf(kContextCommandTitleStyle)->color;
    settings.composerFont = styleOf(kContextCommandComposerStyle)->font;
    settings.composerColor = styleOf(kContextCommandComposerStyle)->color;
}

// Writes title, composer, part name, show flags and text styles as one step, so a single undo
// restores the whole header. It does not lay out; EditScoreHeader does that by calling
// RecalcCurrentPart afterwards.
void ScoreContext::ApplyScoreHeader(const ScoreHeaderSettings& settings)
{
    EnsureSynced();
    if (m_pScore == nullptr || m_pPart == nullptr || m_pTransaction == nullptr)
        return;
    m_pTransaction->Begin(kContextCommandHeaderLabel);
    m_pTransaction->Execute(new COpScoreTitleComposer(m_pScore, settings.strTitle, settings.strComposer));
    m_pPart->SetNameUndoable(m_pTransaction, settings.strPartName);
    m_pPart->SetParamUndoable(m_pTransaction, CPart::PARAM_SHOW_COMPOSER, settings.bShowComposer ? 1 : 0);
    m_pPart->SetParamUndoable(m_pTransaction, CPart::PARAM_SHOW_TITLE, settings.bShowTitle ? 1 : 0);
    // A table of fewer than four styles gets the standard title and
    // composer styles added: writing the fonts into style 0 would change
    // every text of the score that uses "Default".
    CETextStyleMgr styles = m_pScore->GetTextStyles();
    const CETextStyleMgr standard;
    // The current size is also the index of the next style to add, so each one lands at its
    // standard place. A table with one style gets the standard styles 1, 2 and 3 and stops at size
    // 4; a table with four or more is not extended.
    while (styles.GetSize() <= kContextCommandComposerStyle)
        styles.Add(*standard.GetStyle(int(styles.GetSize())));
    styles.ElementAt(kContextCommandTitleStyle).font = settings.titleFont;
    styles.ElementAt(kContextCommandTitleStyle).color = settings.titleColor;
    styles.ElementAt(kContextCommandComposerStyle).font = settings.composerFont;
    styles.ElementAt(kContextCommandComposerStyle).color = settings.composerColor;
    // The fonts and colours were set in a local copy. The score's table changes only through this
    // operation, which puts it into the same undo step.
    m_pTransaction->Execute(new COpScoreTextStylesChange(m_pScore, styles));
    m_pTransaction->End();
}

// Fills the settings, lends them to the dialog and applies them only on OK. RecalcCurrentPart runs
// in any case, after Cancel too.
void ScoreContext::EditScoreHeader()
{
    ScoreHeaderSettings settings;
    FillScoreHeader(settings);
    // The part is tested after FillScoreHeader because that call syncs the context first; without
    // a part the settings were not filled and there is nothing to ask about.
    if (m_pPart != nullptr) {
        FirstPageFields dialog;
        dialog.m_strTitle = settings.strTitle;
        dialog.m_strComposer = settings.strComposer;
        dialog.m_strPartName = settings.strPartName;
        dialog.m_bTitle = settings.bShowTitle ? TRUE : FALSE;
        dialog.m_bComposer = settings.bShowComposer ? TRUE : FALSE;
        dialog.m_titleFont = settings.titleFont;
        dialog.m_titleColor = settings.titleColor;
        dialog.m_composerFont = settings.composerFont;
        dialog.m_composerColor = settings.composerColor;
        if (GetScoreEditPrompts().Ask(dialog) == IDOK) {
            settings.strTitle = dialog.m_strTitle;
            settings.strComposer = dialog.m_strComposer;
            settings.strPartName = dialog.m_strPartName;
            settings.bShowTitle = dialog.m_bTitle != FALSE;
            settings.bShowComposer = dialog.m_bComposer != FALSE;
            settings.titleFont = dialog.m_titleFont;
            settings.titleColor = dialog.m_titleColor;
            settings.composerFont = dialog.m_composerFont;
            settings.composerColor = dialog.m_composerColor;
            ApplyScoreHeader(settings);
        }
    }
    RecalcCurrentPart();
}

// Only OK changes this score. The modify and new pattern results open something else through the
// prompts, and any other result, such as Cancel, does nothing.
void ScoreContext::EditDrumTrack()
{
    EnsureSynced();
    if (m_pScore == nullptr || m_pTransaction == nullptr)
        return;
    SelectDrumPatternFields dialog;
    dialog.m_list = m_pScore->GetDrumPatternList();
    const int nResult = GetScoreEditPrompts().Ask(dialog, m_pScore);
    if (nResult == IDOK) {
        m_pScore->SetDrumTrackUndoable(m_pTransaction, dialog.m_list, dialog.m_pPart);
    } else if (nResult == SelectDrumPatternFields::kResultModify) {
        // The style is edited, or a new one written, in a document of its
        // own; this score stays as it was.
        GetScoreEditPrompts().OpenDrumPatternDocument(dialog.m_editedStyle);
    } else if (nResult == SelectDrumPatternFields::kResultNewPattern) {
        GetScoreEditPrompts().OpenNewDrumScore();
    }
}

// The result tells how the dialog ended: false only after Apply, when the settings have been
// carried out without the dialog being closed by OK. True covers OK, Cancel, the fit result and
// the cases with nothing to do. In silent mode the command leaves early unless the part has page
// templates in page list mode.
bool ScoreContext::EditPageSetup(bool bSilent)
{
    EnsureSynced();
    if (m_pScore == nullptr || m_pPart == nullptr || m_pTransaction == nullptr)
        return true;
    PageSetupFields dialog;
    // The dialog is filled from the current part's templates, even if the user then chooses to
    // apply them to all parts.
    dialog.m_pageSetup = m_pPart->GetPageTemplates();
    dialog.m_nPartCount = m_pScore->GetPartCount();
    // Only recognised pages that still lie as they were recognised are centred.
    if (bSilent && (dialog.m_pageSetup.GetPageTemplateCount() == 0 ||
                    dialog.m_pageSetup.GetMode() != CPageTemplates::MODE_PAGE_LIST))
        return true;
    const int nResult = GetScoreEditPrompts().Ask(dialog, bSilent);
    if (nResult == PageSetupFields::kResultFitToPage) {
        // The view's fitting of the pages to the paper is not there yet.
        GetScoreEditPrompts().ReportNotAvailable(0);
        return true;
    }
    if (nResult != IDOK && nResult != PageSetupFields::kResultApply)
        return true;
    const CPageTemplates pageSetup = dialog.m_pageSetup;
    const bool bAllParts = dialog.m_bAllParts != FALSE;
    // The part is fixed before the task starts, so the task edits the part whose templates the
    // dialog showed. The settings can be captured by reference because RunLayoutTask returns only
    // after its body has finished.
    CPart* pPart = m_pPart;
    RunLayoutTask([this, pPart, &pageSetup, bAllParts](IProgress* pProgress) {
        m_pTransaction->Begin(kContextCommandPageSettingsLabel);
        if (bAllParts)
            m_pScore->ApplyPageTemplates(m_pTransaction, pageSetup, true, pProgress);
        else
            pPart->SetPageTemplatesUndoable(m_pTransaction, pageSetup, true, pProgress);
        // The flag is cleared only when set, so no idle operation is recorded. As it belongs to
        // the same step, undoing the page settings brings the flag back too.
        if (m_pScore->GetParam(CScore::PARAM_RECOGNISED_LAYOUT) != 0)
            m_pTransaction->Execute(new COpScoreParam(m_pScore, CScore::PARAM_RECOGNISED_LAYOUT, 0));
        m_pTransaction->End();
        return true;
    });
    // All parts are laid out again, since the templates may have gone to every one of them.
    RelayoutAndSync(true);
    return nResult == IDOK;
}

// The dialog edits a table built from the part, and the part itself changes only at Commit. The
// transaction is tested after the dialog, so the brackets can be looked at without one.
// RecalcCurrentPart runs after Cancel as well.
void ScoreContext::EditBracketing()
{
    EnsureSynced();
    if (m_pPart == nullptr)
        return;
    CBracketTable table;
    table.Build(m_pPart);
    if (GetScoreEditPrompts().AskBrackets(table) == IDOK && m_pTransaction != nullptr) {
        // Commit comes before UpdatePedals because the pedals must find the new staff groups in
        // place.
        table.Commit(m_pTransaction);
        // Pedals copy themselves into the other staves of their new groups.
        m_pPart->GetSystemManager()->UpdatePedals();
    }
    RecalcCurrentPart();
}

// The dialog opens with the shape of the current page: its number of systems, and the number of
// measure columns of the current system, each at least 1. Where the context has no page or no
// system, the dialog's own starting value stays.
void ScoreContext::AddEmptyPages()
{
    EnsureSynced();
    if (m_pPart == nullptr || m_pTransaction == nullptr)
        return;
    AddEmptyPagesFields dialog;
    if (m_pPage != nullptr)
        dialog.m_nSystems = std::max(1, m_pPage->GetLayoutCount());
    if (m_pSystem != nullptr)
        dialog.m_nMeasures = std::max(1, m_pSystem->GetColumnCount());
    if (GetScoreEditPrompts().Ask(dialog) != IDOK)
        return;
    // The dialog's spins keep typed numbers in range only while they are
    // used; a number typed past them is brought back here.
    const int nSystems = std::clamp(dialog.m_nSystems, 1, AddEmptyPagesFields::kMaxSystems);
    const int nMeasures = std::clamp(dialog.m_nMeasures, 1, AddEmptyPagesFields::kMaxMeasures);
    CSystemManager* pManager = m_pPart->GetSystemManager();
    // Read before anything is appended, the count is the index of the first new system: a part
    // with systems 0 to 6 has a count of 7, and the first one added becomes system 7.
    const int nFirstNew = pManager->GetSystemCount();
    // The step covers the new systems and the page break in front of them, so one undo removes
    // both.
    m_pTransaction->Begin(kContextCommandAddEmptyPagesLabel);
    m_pPart->AppendSystemLines(m_pTransaction, nSystems, nMeasures);
    // The new systems begin a page of their own: a short last line would
    // otherwise take the first new measures and push every new system out
    // of step with the numbers asked for.
    if (CSystem* pFirst = pManager->GetSystem(nFirstNew); pFirst != nullptr && pFirst->GetLeftBarline() != nullptr)
        pFirst->GetLeftBarline()->SetParamUndoable(m_pTransaction, CBarlineChunk::PARAM_LAYOUT_BREAK,
                                                   CBarlineChunk::BREAK_PAGE);
    m_pTransaction->End();
    RecalcCurrentPart();
}

void ScoreContext::UnifyScore()
{
    // Holds the staff count of the largest part, not the sum: parts with 2 and 6 staves give 6,
    // which is above the limit of 5. The loop runs before the sync and tests m_pScore itself, so
    // without a score the count is 0.
    int nMostStaves = 0;
    for (int i = 0; m_pScore != nullptr && i < m_pScore->GetPartCount(); ++i)
        nMostStaves = std::max(nMostStaves, m_pScore->GetPart(i)->GetSystemManager()->GetStaffCount());
    EnsureSynced();
    if (m_pScore == nullptr || m_pPart == nullptr || m_pTransaction == nullptr)
        return;
    // The application or its properties may be absent. The do-not-launch box then starts unticked,
    // and the choice is not stored at the end.
    CWinApp* pApp = AfxGetApp();
    IPropertiesOwner* pProperties = pApp != nullptr ? pApp->GetAppProperties() : nullptr;
    UnifyScoreFields dialog;
    // A setting of the preferences: it lives in the local set.
    dialog.m_bDoNotLaunch =
        pProperties != nullptr && !pProperties->GetLocalBool(kContextCommandLaunchUnify) ? TRUE : FALSE;
    // Large scores take each staff's key from its own first measure.
    dialog.m_nKeyBasis = nMostStaves > kContextCommandUnifyFewStaves ? UnifyScoreFields::KEYS_FROM_FIRST_MEASURE
                                                                      : UnifyScoreFields::KEYS_FROM_TOPMOST_STAFF;
    if (GetScoreEditPrompts().Ask(dialog) == IDOK) {
        UnifyScoreOptions options;
        options.bKeySignatures = dialog.m_bUnifyKeys != FALSE;
        options.bKeysFromFirstMeasure = dialog.m_nKeyBasis == UnifyScoreFields::KEYS_FROM_FIRST_MEASURE;
        options.bTimeSignatures = dialog.m_bUnifyTimes != FALSE;
        options.bClefs = dialog.m_bUnifyClefs != FALSE;
        options.bParseClefChanges = dialog.m_bParseChanges != FALSE;
        // The model system whose spacing the others follow: the part's first system or the one the
        // context is on. It stays null when spacing is not to be unified, or when the current
        // system was chosen and there is none.
        CSystem* pModel = nullptr;
        if (dialog.m_bUnifySpacing != FALSE) {
            if (dialog.m_nSpacingBasis == UnifyScoreFields::SPACING_FROM_FIRST_SYSTEM)
                pModel = m_pPart->GetSystemManager()->GetSystem(0);
            else if (m_pSystem != nullptr)
                pModel = m_pSystem->GetSystem();
        }
        // As in EditPageSetup, the part is fixed before the task, while the options live on this
        // stack frame until the task has ended.
        CPart* pPart = m_pPart;
        RunLayoutTask([this, pPart, pModel, &options](IProgress* pProgress) {
            pPart->UnifyScore(m_pTransaction, pProgress, pModel, options);
            return true;
        });
        // Only the current part is laid out, because the task changed no other.
        RelayoutAndSync(false);
    }
    // Cancel too keeps the launch choice.
    if (pProperties != nullptr)
        pProperties->SetLocalBool(kContextCommandLaunchUnify, dialog.m_bDoNotLaunch != FALSE ? FALSE : TRUE);
}

} // namespace qv
