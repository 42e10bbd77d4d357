/*
 * Connects the score view's commands to their actions and to the state of their menu and toolbar
 * items. A table filled once at program start gives each command ID a handler and, where needed,
 * an update function; rows for commands that change the score are also blocked during playback.
 * Handlers usually ask whether the score may be changed, pass the work to the view's context, lay
 * the score out again if needed and then refresh the views. Modes and tools live in the shared
 * palette manager, while display settings are kept in application or document properties. The
 * public entry points call the same handlers directly.
 */
#include "UI/ScoreViewCommands.h"

#include "Ids/CommandIds.h"
#include "Ids/ToolIds.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Pagging/StructureTools.h"
#include "Score/Pagging/TextTools.h"
#include "UI/MainWindow.h"
#include "UI/WindowsApp.h"
#include "UI/ScoreWindowDoc.h"
#include "UI/AssociateDlg.h"
#include "UI/CheckedMessageBox.h"
#include "UI/EmfFrm.h"
#include "UI/EMFSystemDlg.h"
#include "UI/ENFSpacingDlg.h"
#include "UI/GuchMainDlg.h"
#include "UI/PageImages/ImageInfoDlg.h"
#include "UI/RelinkDlg.h"
#include "UI/MidiViews/MidiView.h"
#include "UI/MultiExtDocTemplate.h"
#include "Score/Operations/Transaction.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Part.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/GuitarChord.h"
#include "Score/Score.h"
#include "UI/Palettes/PaletteManager.h"
#include "UI/Palettes/PaletteSelectorDlg.h"
#include "UI/Properties/DialogPropertiesManager.h"
#include "UI/Quavermill4View.h"
#include "UI/ScoreViewOperations.h"
#include "UI/TextStylesDlg.h"
#include "UI/ZoomWnd.h"
#include "UI/TransposeDlg.h"

#include <QtGui/QCursor>

#include <algorithm>

namespace qv {

namespace {

using Ops = CScoreViewOperations;
using ScoreViewHandler = void (*)(CQuavermill4View* pView, UINT nID);
using ScoreViewUpdate = void (*)(CQuavermill4View* pView, CCmdUI* pCmdUI);

// Application and document properties the commands switch.
constexpr PropertyId kScoreCmdPropVoiceColouring = 160; // low two bits: 0 black, 1 by voice, 2 by part
constexpr PropertyId kScoreCmdPropActiveStaff = 65;
constexpr PropertyId kScoreCmdPropMargins = 66;
constexpr PropertyId kScoreCmdPropShowLastUsed = 8347;
// True while the hint is still to be shown; ticking the box in the message clears it.
constexpr PropertyId kScoreCmdPropHiddenSymbolsHint = 1061;
constexpr int kScoreCmdHiddenSymbolsHintText = 132;
constexpr int kScoreCmdDontShowAgainText = 30;
constexpr int kScoreCmdInformationIcon = 0x40;
// Holds 0 for name and frets, 2 for the name only and 3 for hidden, the values
// ChordDisplayOfCommand returns.
constexpr PropertyId kScoreCmdDocChordDisplay = 8194;
constexpr PropertyId kScoreCmdDocPartNames = 8240;
constexpr PropertyId kScoreCmdDocMeasureNumbers = 8243;
// Used here for the lyrics: 1 hides them and also disables the lyric tool, 0 shows them.
constexpr PropertyId kScoreCmdDocHideInvisible = 8247;
constexpr PropertyId kScoreCmdDocErrorMeasures = 8252;
// The last numbering kind that was not 0, stored by OnMeasureNumbers when the numbers are switched
// off.
constexpr PropertyId kScoreCmdDocMeasureNumbersKept = 8299;
constexpr PropertyId kScoreCmdDocPlayAsWritten = 8321;
constexpr int kScoreCmdAlignSymbolsLabel = 41745; // "Align symbols"
constexpr int kScoreCmdLyricTool = ID_TOOL_LYRIC;

// The commands whose trigger also makes the Note Editor tab current;
// Unify Signatures is listed twice, as the tab's owner always had it.
constexpr int kScoreCmdNoteEditorCommands[] = {
    ID_BEAM_TOOL_KEY, ID_BEAM_NOTES, ID_MODE_INSERT_KEY, ID_DOT_TOOL_KEY, ID_HALF_BEAM_DIRECTION,
    ID_DELETE_ARTICULATIONS, ID_SPLIT_VOICES, ID_TOOL_BARLINE, ID_SWAP_STEMS, ID_MODE_SELECT, ID_FLIP_STEM,
    ID_UNIFY_SIGNATURES,
    ID_UNIFY_SIGNATURES, ID_MULTIPLE_TIE_TOOL_KEY, ID_MODE_DELETE_KEY, ID_VERTICAL_ALIGNMENT, ID_CLUSTER_TOOL_KEY};

// The manager is not bound to a view, so a mode or tool chosen through one view holds for the
// others as well.
CPaletteManager& Palette()
{
    return GetPaletteManager();
}

// Null when there is no application object, so callers test the result before reading or writing a
// setting.
IPropertiesOwner* ScoreCmdAppProperties()
{
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr ? pApp->GetAppProperties() : nullptr;
}

IPropertiesOwner* ScoreCmdDocProperties(CQuavermill4View* pView)
{
    CScoreWindowDoc* pDocument = pView->GetScoreDocument();
    return pDocument != nullptr ? pDocument->GetDocumentProperties() : nullptr;
}

// The document's settings live in its local set, the kept measure
// numbering in its owner set.
int ScoreCmdDocInt(CQuavermill4View* pView, PropertyId nId)
{
    IPropertiesOwner* pProperties = ScoreCmdDocProperties(pView);
    // Without a document or its properties the setting reads as 0, which the callers take as off
    // or as the first choice.
    if (pProperties == nullptr)
        return 0;
    return nId == kScoreCmdDocMeasureNumbersKept ? pProperties->GetInt(nId) : pProperties->GetLocalInt(nId);
}

void ScoreCmdSetDocInt(CQuavermill4View* pView, PropertyId nId, int nValue)
{
    IPropertiesOwner* pProperties = ScoreCmdDocProperties(pView);
    if (pProperties == nullptr)
        return;
    if (nId == kScoreCmdDocMeasureNumbersKept)
        pProperties->SetInt(nId, nValue);
    else
        pProperties->SetLocalInt(nId, nValue);
}

// Returns the whole value, of which the low two bits are the colouring. Callers mask with 3, and
// the other bits have to survive a change.
int ScoreCmdVoiceColouring()
{
    IPropertiesOwner* pProperties = ScoreCmdAppProperties();
    return pProperties != nullptr ? int(pProperties->GetDword(kScoreCmdPropVoiceColouring)) : 0;
}

void Cursor(CQuavermill4View* pView)
{
    Ops::UpdateToolCursor(pView);
}

void Uav(CQuavermill4View* pView)
{
    Ops::UpdateAllViews(pView);
}

// Only computes the layout. Nothing is redrawn by this call, so handlers follow it with Uav.
void Relayout(CQuavermill4View* pView)
{
    if (CScore* pScore = pView->GetScore())
        pScore->RelayoutParts();
}

// The palette mask covers the modes as a group, so setting one clears the one before it.
void SetMode(DWORD nBit)
{
    Palette().SetModeFlags(PM_PALETTE_MASK, nBit);
}

// Both flags are required: a tool that is marked as selected but disabled does not count.
bool IsToolSelected(int nTool)
{
    return (GetToolFlags(nTool) & (TOOL_SELECTED | TOOL_ENABLED)) == (TOOL_SELECTED | TOOL_ENABLED);
}

// ---------------------------------------------------------------- update rules

void UpdateEnabled(CQuavermill4View*, CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

// Leaves the item exactly as it is. This differs from giving no function at all, since an editing
// row without one has its item enabled by AddScoreViewRow.
void UpdateKeepState(CQuavermill4View*, CCmdUI*) {}

// The bit is a template argument because the table stores plain function pointers, which cannot
// carry a value with them.
template <DWORD Bit>
void UpdateRadioOnMode(CQuavermill4View*, CCmdUI* pCmdUI)
{
    pCmdUI->SetRadio((Palette().GetMode() & Bit) != 0 ? TRUE : FALSE);
}

template <DWORD Bit>
void UpdateEnabledRadioOnMode(CQuavermill4View* pView, CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    UpdateRadioOnMode<Bit>(pView, pCmdUI);
}

template <DWORD Bit>
void UpdateCheckOnMode(CQuavermill4View*, CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck((Palette().GetMode() & Bit) != 0 ? 1 : 0);
}

// Sets only the enabled state, so it can follow a function that has already set the check mark.
void UpdateNoPreview(CQuavermill4View* pView, CCmdUI* pCmdUI)
{
    pCmdUI->Enable(Ops::IsPreviewShown(pView) ? FALSE : TRUE);
}

void UpdatePdf(CQuavermill4View* pView, CCmdUI* pCmdUI)
{
    // Printing to a file while the score plays would hold up the player.
    pCmdUI->Enable(pView->GetDocument() != nullptr && !pView->IsDocumentPlaying() ? TRUE : FALSE);
}

// The pointer refers to a history held by the document and is meant for immediate use. It is null
// when the view has no document, and undo and redo are then disabled.
CUndoHistory* ScoreCmdHistory(CQuavermill4View* pView)
{
    CScoreWindowDoc* pDocument = pView->GetScoreDocument();
    return pDocument != nullptr ? &pDocument->GetHistory() : nullptr;
}

void UpdateUndo(CQuavermill4View* pView, CCmdUI* pCmdUI)
{
    CUndoHistory* pHistory = ScoreCmdHistory(pView);
    pCmdUI->Enable(pHistory != nullptr && pHistory->CanUndo() ? TRUE : FALSE);
}

void UpdateRedo(CQuavermill4View* pView, CCmdUI* pCmdUI)
{
    CUndoHistory* pHistory = ScoreCmdHistory(pView);
    pCmdUI->Enable(pHistory != nullptr && pHistory->CanRedo() ? TRUE : FALSE);
}

void UpdatePaletteTool(CQuavermill4View* pView, CCmdUI* pCmdUI)
{
    // Program change is reached through a command ID that differs from its tool number; the other
    // rows using this function have the two equal.
    const int nTool = pCmdUI->m_nID == ID_PROGRAM_CHANGE ? ID_TOOL_PROGRAM_CHANGE : int(pCmdUI->m_nID);
    const BYTE nFlags = GetToolFlags(nTool);
    pCmdUI->SetCheck((nFlags & (TOOL_SELECTED | TOOL_ENABLED)) == (TOOL_SELECTED | TOOL_ENABLED) ? 1 : 0);
    // Lyrics cannot be entered while they are hidden, so the lyric tool is disabled even if the
    // palette itself allows it.
    const bool bHiddenLyrics = nTool == kScoreCmdLyricTool && ScoreCmdDocInt(pView, kScoreCmdDocHideInvisible) == 1;
    pCmdUI->Enable((nFlags & TOOL_ENABLED) != 0 && !Ops::IsPreviewShown(pView) && !bHiddenLyrics ? TRUE : FALSE);
}

void UpdateSymbolSelection(CQuavermill4View* pView, CCmdUI* pCmdUI)
{
    IMainWindow* pMainFrame = GetWindowsApp() != nullptr ? GetWindowsApp()->GetMainWindow() : nullptr;
    CPaletteSelectorDlg* pSelector = pMainFrame != nullptr ? pMainFrame->GetPaletteSelector() : nullptr;
    // The selector object can exist before its window does, so the window handle is tested before
    // asking for visibility.
    const bool bVisible = pSelector != nullptr && pSelector->GetSafeHwnd() != nullptr && pSelector->IsWindowVisible();
    pCmdUI->SetCheck(bVisible ? 1 : 0);
    UpdateNoPreview(pView, pCmdUI);
}

void UpdateLastUsed(CQuavermill4View* pView, CCmdUI* pCmdUI)
{
    IPropertiesOwner* pProperties = ScoreCmdAppProperties();
    pCmdUI->SetCheck(pProperties != nullptr && pProperties->GetBool(kScoreCmdPropShowLastUsed) ? 1 : 0);
    UpdateNoPreview(pView, pCmdUI);
}

void UpdateVoiceColour(CQuavermill4View*, CCmdUI* pCmdUI)
{
    // The voice colour button makes sense only while notes are coloured by voice, which is value 1
    // in the low two bits. A stored value of 5 counts as well, since 5 & 3 is 1.
    pCmdUI->Enable((ScoreCmdVoiceColouring() & 3) == 1 ? TRUE : FALSE);
    pCmdUI->SetCheck((Palette().GetMode() & PM_VOICE) != 0 ? 1 : 0);
}

void UpdateVoiceColouring(CQuavermill4View*, CCmdUI* pCmdUI)
{
    // The three colouring commands follow each other in the order of the values: a stored 2 plus
    // the ID for black gives the ID for colouring by part.
    pCmdUI->SetRadio(int(pCmdUI->m_nID) == (ScoreCmdVoiceColouring() & 3) + ID_VOICE_COLOURING_BLACK ? TRUE : FALSE);
}

// The context's current objects as the score has them now (an edit or a
// relayout may have replaced them since the context last looked).
ScoreContext* SyncedContext(CQuavermill4View* pView)
{
    // A view without a context gives null, and nothing is brought up to date.
    ScoreContext* pContext = pView->GetContext();
    if (pContext != nullptr)
        pContext->EnsureSynced();
    return pContext;
}

void UpdateStaffInsert(CQuavermill4View* pView, CCmdUI* pCmdUI)
{
    ScoreContext* pContext = SyncedContext(pView);
    // Inserting a staff needs a current staff line to work from. It is looked up after syncing,
    // since the old line may have been replaced by a relayout.
    pCmdUI->Enable(pContext != nullptr && pContext->GetCurrentStaffLine() != nullptr ? TRUE : FALSE);
}

void UpdateStaffRemove(CQuavermill4View* pView, CCmdUI* pCmdUI)
{
    ScoreContext* pContext = pView->GetContext();
    pCmdUI->Enable(pContext != nullptr && pContext->CanRemoveStaff() ? TRUE : FALSE);
}

void UpdatePartRemove(CQuavermill4View* pView, CCmdUI* pCmdUI)
{
    ScoreContext* pContext = pView->GetContext();
    pCmdUI->Enable(pContext != nullptr && pContext->CanRemovePart() ? TRUE : FALSE);
}

void UpdatePreviousPage(CQuavermill4View* pView, CCmdUI* pCmdUI)
{
    ScoreContext* pContext = pView->GetContext();
    // Page indices start at 0, so the first page has no page before it.
    pCmdUI->Enable(pContext != nullptr && pContext->GetPageIndex() != 0 ? TRUE : FALSE);
}

void UpdateNextPage(CQuavermill4View* pView, CCmdUI* pCmdUI)
{
    ScoreContext* pContext = pView->GetContext();
    CScore* pScore = pView->GetScore();
    // With three pages the last index is 2, and 2 + 1 < 3 fails, which disables the command there.
    pCmdUI->Enable(pContext != nullptr && pScore != nullptr && pContext->GetPageIndex() + 1 < pScore->GetPageCount()
                       ? TRUE
                       : FALSE);
}

// These numbers are the score's view modes. UpdatePageView compares them with the current mode and
// OnPageView passes them on to be set. The long view shares the default branch, so an ID not
// listed here would count as long view too.
int PageViewOfCommand(UINT nID)
{
    switch (nID) {
    case ID_PAGE_VIEW_HORIZONTAL:
        return 0;
    case ID_PAGE_VIEW_VERTICAL:
        return 1;
    case ID_PAGE_VIEW_FACING:
        return 2;
    default:
        return 3;
    }
}

void UpdatePageView(CQuavermill4View* pView, CCmdUI* pCmdUI)
{
    CScore* pScore = pView->GetScore();
    pCmdUI->Enable(TRUE);
    pCmdUI->SetRadio(pScore != nullptr && pScore->GetViewMode() == PageViewOfCommand(pCmdUI->m_nID) ? TRUE : FALSE);
}

// The Scan View Window: checked while shown, the zoom and view mode in use.
void UpdateScanView(CQuavermill4View*, CCmdUI* pCmdUI)
{
    const CZoomWnd* pZoom = CQuavermill4View::GetZoomWnd();
    const QWidget* pWindow = pZoom != nullptr ? pZoom->GetSafeHwnd() : nullptr;
    const UINT nID = pCmdUI->m_nID;
    // Showing the window is a switch with a check mark; the remaining scan view commands are radio
    // choices and are handled below.
    if (nID == UINT(ID_SCAN_VIEW_SHOW)) {
        pCmdUI->SetCheck(pWindow != nullptr && pWindow->isVisible() ? 1 : 0);
        return;
    }
    BOOL bCurrent = FALSE;
    if (pZoom != nullptr) {
        // A negative index means the ID is no zoom command, so it must be one of the two view
        // modes.
        if (const int nIndex = CZoomWnd::ZoomIndexFromCommand(nID); nIndex >= 0)
            bCurrent = pZoom->IsZoom(nIndex) != 0;
        else
            bCurrent = pZoom->GetViewMode() == (nID == UINT(ID_SCAN_VIEW_IMAGE) ? CZoomWnd::kImageView
                                                                                         : CZoomWnd::kScoreView);
    }
    // Without a scan view window no choice is marked.
    pCmdUI->SetRadio(bCurrent);
}

// One function is made for each property ID, for the same reason as with the mode bits. It reads
// the local value, which is also what OnToggleAppProperty writes.
template <PropertyId Id>
void UpdateCheckAppProperty(CQuavermill4View*, CCmdUI* pCmdUI)
{
    IPropertiesOwner* pProperties = ScoreCmdAppProperties();
    pCmdUI->SetCheck(pProperties != nullptr && pProperties->GetLocalBool(Id) ? 1 : 0);
}

bool ScoreCmdErrorMeasuresShown(CQuavermill4View* pView)
{
    IPropertiesOwner* pProperties = ScoreCmdDocProperties(pView);
    return pProperties != nullptr && pProperties->GetLocalBool(kScoreCmdDocErrorMeasures);
}

void UpdateErrorMeasures(CQuavermill4View* pView, CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(ScoreCmdErrorMeasuresShown(pView) ? 1 : 0);
}

void UpdateMeasureNumbers(CQuavermill4View* pView, CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(ScoreCmdDocInt(pView, kScoreCmdDocMeasureNumbers) != 0 ? 1 : 0);
}

// Anything other than the first two commands means hidden, so new chord commands have to be added
// here before they get a row.
int ChordDisplayOfCommand(UINT nID)
{
    return nID == ID_CHORDS_NAME_AND_FRETS ? 0 : nID == ID_CHORDS_NAME_ONLY ? 2 : 3;
}

void UpdateChordDisplay(CQuavermill4View* pView, CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(ScoreCmdDocInt(pView, kScoreCmdDocChordDisplay) == ChordDisplayOfCommand(pCmdUI->m_nID) ? 1 : 0);
}

// Indexed by the distance from the first part-name command. The stored values are not in menu
// order: the fourth command stores 4 and the sixth stores 3.
constexpr int kScoreCmdPartNameValues[] = {0, 1, 2, 4, 5, 3}; // of 63580 to 63585

void UpdatePartNames(CQuavermill4View* pView, CCmdUI* pCmdUI)
{
    // There is no range check, so a row using this function must have one of the six part-name
    // IDs.
    const int nValue = kScoreCmdPartNameValues[pCmdUI->m_nID - ID_PART_NAMES_AND_SHORT];
    pCmdUI->SetRadio(ScoreCmdDocInt(pView, kScoreCmdDocPartNames) == nValue ? TRUE : FALSE);
}

void UpdateHideInvisible(CQuavermill4View* pView, CCmdUI* pCmdUI)
{
    const int nValue = pCmdUI->m_nID == ID_LYRICS_SHOWN ? 0 : 1;
    pCmdUI->SetRadio(ScoreCmdDocInt(pView, kScoreCmdDocHideInvisible) == nValue ? TRUE : FALSE);
}

void UpdatePlayAsWritten(CQuavermill4View* pView, CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(ScoreCmdDocInt(pView, kScoreCmdDocPlayAsWritten) == 1 ? 1 : 0);
}

void UpdateImageInformation(CQuavermill4View* pView, CCmdUI* pCmdUI)
{
    ScoreContext* pContext = SyncedContext(pView);
    CScorePage* pPage = pContext != nullptr ? pContext->GetCurrentPageObject() : nullptr;
    // GetImageInfo fills in a path and a page number. Only its result matters here, and it is the
    // same test ShowPageImageInformation makes before opening the dialog.
    CString path;
    int nImagePage = 0;
    pCmdUI->Enable(pPage != nullptr && pPage->GetImageInfo(&path, &nImagePage) ? TRUE : FALSE);
}

// The image information dialog for the scanned page behind the current page.
void ShowPageImageInformation(CQuavermill4View* pView, UINT)
{
    ScoreContext* pContext = SyncedContext(pView);
    CScorePage* pPage = pContext != nullptr ? pContext->GetCurrentPageObject() : nullptr;
    CString path;
    int nImagePage = 0;
    if (pPage != nullptr && pPage->GetImageInfo(&path, &nImagePage))
        ShowImageInfo(path, nImagePage);
}

// The score's pages connected to image pages by hand; the image pane opens
// beside the score once a page has an image.
void OnAssociateImages(CQuavermill4View* pView, UINT)
{
    CScoreWindowDoc* pDoc = pView->GetScoreDocument();
    CScore* pScore = pDoc != nullptr ? pDoc->GetScore() : nullptr;
    if (pScore == nullptr)
        return;
    CAssociateDlg dialog(pView);
    // The dialog edits its own list of page connections. The score is changed by AssociateImages
    // further down, so cancelling leaves it alone.
    FillImageList(*pScore, &dialog.m_pages);
    dialog.m_nParts = pScore->GetPartCount();
    if (dialog.DoModal() != IDOK)
        return;
    // No undo step is recorded here, so the document is marked as modified directly, and only when
    // the connections were really changed.
    if (AssociateImages(pScore, dialog.m_pages, pDoc->GetPathName()))
        pDoc->SetModifiedFlag(TRUE);
    // Both loops stop at the first page found to have an image; one is enough to open the second
    // pane.
    bool bImages = false;
    for (int i = 0; i < pScore->GetPartCount() && !bImages; ++i) {
        const CPart* pPart = pScore->GetPart(i);
        for (int j = 0; j < pPart->GetPageCount() && !bImages; ++j)
            bImages = pPart->GetPageImages().GetEntry(j) != nullptr;
    }
    if (CEMFSplitter* pSplitter = pView->GetSplitter(); pSplitter != nullptr && bImages)
        pSplitter->ShowBothPanes();
    // A null sender makes the update reach this view too.
    pDoc->UpdateAllViews(nullptr, 3, nullptr);
}

void UpdateControllerView(CQuavermill4View* pView, CCmdUI* pCmdUI)
{
    ScoreContext* pContext = pView->GetContext();
    // The low four bits of the controller flags are the number of the view, counted from the
    // command for hidden.
    const int nView = pContext != nullptr ? pContext->GetControllerFlags() & 0x0F : 0;
    pCmdUI->SetRadio(nView + ID_CONTROLLER_VIEW_HIDDEN == int(pCmdUI->m_nID) ? TRUE : FALSE);
}

void UpdateControllerCurve(CQuavermill4View* pView, CCmdUI* pCmdUI)
{
    ScoreContext* pContext = pView->GetContext();
    if (pContext == nullptr) {
        pCmdUI->SetRadio(FALSE);
        return;
    }
    const int nFlags = pContext->GetControllerFlags();
    // The next four bits name the curve, 1 for velocity and 2 for tempo, but a curve counts only
    // while a controller view is open. Flags of 0x12 mean velocity in view 2, whereas 0x10 means
    // no curve at all.
    const bool bVelocity = (nFlags & 0xF0) == 0x10 && (nFlags & 0x0F) != 0;
    const bool bTempo = (nFlags & 0xF0) == 0x20 && (nFlags & 0x0F) != 0;
    // This update function also writes: each refresh of the item passes the state worked out from
    // the flags on to the context.
    pContext->SetCurvesShown(bVelocity, bTempo);
    pCmdUI->SetRadio((pCmdUI->m_nID == ID_VELOCITY_CURVE ? bVelocity : bTempo) ? TRUE : FALSE);
}

// ---------------------------------------------------------------- handlers

void DoNothing(CQuavermill4View*, UINT) {}

// Score Properties... of the Edit menu: the score's context menu where the
// pointer is, kept inside the view when the pointer is elsewhere (on the
// menu bar, as it is after choosing the item there).
void OnScoreContextMenu(CQuavermill4View* pView, UINT)
{
    // The cursor position is in screen coordinates and has to be converted before it is compared
    // with the client area.
    CPoint point(QCursor::pos().x(), QCursor::pos().y());
    pView->ScreenToClient(&point);
    CRect client;
    pView->GetClientRect(&client);
    // The right and bottom edges lie just outside the area, hence the minus 1: in a view 800 wide
    // x ends up between 0 and 799. The inner maximum keeps the upper limit from falling below the
    // lower one when the view is empty, which std::clamp does not allow.
    point.x = std::clamp(point.x, client.left, std::max(client.left, client.right - 1));
    point.y = std::clamp(point.y, client.top, std::max(client.top, client.bottom - 1));
    pView->ShowScoreContextMenu(point);
}

void OnAddEmptyPages(CQuavermill4View* pView, UINT)
{
    if (!Ops::CanChangeScore(pView))
        return;
    // The context is used without a test of its own, here and in several handlers below, so
    // CanChangeScore has to refuse a view that has none.
    pView->GetContext()->AddEmptyPages();
    Uav(pView);
}

// Guitar Chord Library...: the chord dialog as the library's editor, from
// the chord chosen last and in the document's chord settings. The dialog
// keeps a changed library and the chosen chord itself; the score is not
// touched.
void OnChordLibrary(CQuavermill4View* pView, UINT)
{
    CScoreWindowDoc* pDocument = pView->GetScoreDocument();
    if (pDocument == nullptr)
        return;
    CGuchMainDlg dialog(pView);
    // The dialog works on its own copy of the last chord, so changes made while it is open do not
    // reach the original by themselves.
    dialog.GetWorkingChord().CopyFrom(LastGuitarChord());
    dialog.GetWorkingChord().SetPropertyOwner(pDocument->GetDocumentProperties());
    dialog.DoModal();
}

void OnSave(CQuavermill4View* pView, UINT nID)
{
    // The text being typed belongs in what is saved.
    if (ScoreContext* pContext = pView->GetContext(); pContext != nullptr && pContext->IsEditingText())
        pContext->Texts().EndTextEdit(true);
    // Both save commands end the text edit first; the ID then decides whether a file name is asked
    // for.
    if (CScoreWindowDoc* pDocument = pView->GetScoreDocument()) {
        if (nID == ID_FILE_SAVE)
            pDocument->OnFileSave();
        else
            pDocument->OnFileSaveAs();
    }
}

void OnPrint(CQuavermill4View* pView, UINT)
{
    pView->OnFilePrint();
}

void OnExport(CQuavermill4View* pView, UINT nID)
{
    // MusicXML is the default branch. PNG and SVG share one function, and its argument is true for
    // SVG.
    switch (nID) {
    case ID_EXPORT_PDF:
        pView->SavePdf();
        break;
    case ID_EXPORT_AUDIO:
        pView->ExportMp3();
        break;
    case ID_EXPORT_PNG: // Save as PNG
    case ID_EXPORT_SVG: // Save as SVG
        pView->ExportPictures(nID == ID_EXPORT_SVG);
        break;
    default:
        pView->ExportMusicXml();
        break;
    }
}

void OnPreview(CQuavermill4View* pView, UINT)
{
    Ops::OnFilePrintPreview(pView);
}

void OnMainView(CQuavermill4View* pView, UINT)
{
    Ops::ReturnToMainView(pView);
}

void OnUndoRedo(CQuavermill4View* pView, UINT nID)
{
    if (!Ops::CanChangeScore(pView))
        return;
    ScoreContext* pContext = pView->GetContext();
    // The result tells whether a step was really taken. If not, the score is unchanged and the
    // redraw is skipped.
    const bool bDone = nID == ID_EDIT_UNDO ? pContext->Undo() : pContext->Redo();
    if (!bDone)
        return;
    pView->Invalidate(TRUE);
    Uav(pView);
}

// The lists of steps drop down from the main window's ribbon.
void OnUndoRedoList(CQuavermill4View* pView, UINT nID)
{
    IMainWindow* pMainFrame = GetWindowsApp() != nullptr ? GetWindowsApp()->GetMainWindow() : nullptr;
    // The list commands have IDs of their own, but the window is given the ID of plain undo or
    // redo. No step is taken here.
    if (pMainFrame != nullptr)
        pMainFrame->ShowUndoRedoList(nID == ID_UNDO_LIST ? ID_EDIT_UNDO : ID_EDIT_REDO, pView);
}

void OnErase(CQuavermill4View* pView, UINT)
{
    constexpr UINT kScoreCmdDeleteKey = 46;
    ScoreContext* pContext = pView->GetContext();
    if (pContext == nullptr)
        return;
    // An open text editor takes the Delete key for its text.
    if (pContext->OnKeyDown(kScoreCmdDeleteKey, 0)) {
        pView->Invalidate(TRUE);
        return;
    }
    if (!Ops::CanChangeScore(pView))
        return;
    pContext->Erase();
    // Erasing can change how much room the music needs, so the layout is renewed before the views
    // are refreshed.
    Relayout(pView);
    Uav(pView);
}

void OnCopy(CQuavermill4View* pView, UINT)
{
    ScoreContext* pContext = pView->GetContext();
    // Copying leaves the score's music as it is, so it only has to wait while the document is busy
    // and does not ask CanChangeScore.
    if (pContext == nullptr || pView->IsDocumentBusy())
        return;
    pContext->Copy();
    pView->Invalidate(TRUE);
    CQuavermill4View* pPartner = pView->GetPartnerPane();
    // When the partner is this same view, it has just been invalidated already.
    if (pPartner != pView)
        pPartner->Invalidate(TRUE);
}

void OnCut(CQuavermill4View* pView, UINT)
{
    if (!Ops::CanChangeScore(pView))
        return;
    pView->GetContext()->Cut();
    Uav(pView);
}

// Paste and Paste Replace: into an open text editor; otherwise the paste
// mode, and the paste happens at the next click in the score.
void OnPaste(CQuavermill4View* pView, UINT nID)
{
    ScoreContext* pContext = pView->GetContext();
    if (pContext == nullptr)
        return;
    if (pContext->IsEditingText()) {
        pContext->Texts().PasteIntoTextEditor();
    } else {
        const DWORD nBit = nID == ID_EDIT_PASTE_REPLACE ? PM_PASTE_REPLACE : PM_PASTE;
        // Choosing the same paste mode again leaves mode and cursor alone, so the command does not
        // act as a switch.
        if ((Palette().GetMode() & nBit) == 0) {
            SetMode(nBit);
            Cursor(pView);
        }
    }
    Uav(pView);
}

void OnFormatScore(CQuavermill4View* pView, UINT)
{
    if (!Ops::CanChangeScore(pView))
        return;
    pView->GetContext()->FormatScore(false);
    Uav(pView);
}

// Transpose (32851): the dialog, then the engine as one step "Transpose".
void OnTranspose(CQuavermill4View* pView, UINT)
{
    if (!Ops::CanChangeScore(pView))
        return;
    TransposeScore(pView->GetContext(), pView->GetScoreDocument());
    Uav(pView);
}

// System Manager (32819), and Insert staff (32917), which opens it on the
// controlling system "Super". The dialog applies its own steps; after
// "Apply to New" the edits go to a new document holding a copy of the part.
void OnSystemManager(CQuavermill4View* pView, UINT nID)
{
    if (!Ops::CanChangeScore(pView))
        return;
    ScoreContext* pContext = pView->GetContext();
    CScoreWindowDoc* pDocument = pView->GetScoreDocument();
    if (pContext == nullptr || pDocument == nullptr || pContext->GetScore() == nullptr)
        return;
    // The mode is static and is read by a dialog made afterwards, so it is set on each call;
    // otherwise Insert staff would leave its mode behind for the System Manager.
    CEMFSystemDlg::SetAddPartMode(nID == ID_INSERT_STAFF);
    CEMFSystemDlg dialog;
    dialog.m_pContext = pContext;
    const int nResult = dialog.DoModal();
    CScore* pScore = pContext->GetScore();
    if (nResult == CEMFSystemDlg::kResultApplyToNew) {
        // The dialog may have replaced objects of the score, so the context is synced before its
        // current part is read.
        pContext->EnsureSynced();
        // A part index of -1, meaning no current part, is taken as the first part.
        CPart* pPart = pScore->GetPart(std::max(0, pContext->GetPartIndex()));
        // Only this kind of template can make a document from a part. With another one no new
        // document appears, and just the layout below is done.
        auto* pTemplate = dynamic_cast<CMultiExtDocTemplate*>(pDocument->GetDocTemplate());
        CScoreWindowDoc* pNew = pTemplate != nullptr && pPart != nullptr
                                    ? pTemplate->CreateDocumentFromPart(pDocument, pPart)
                                    : nullptr;
        CScore* pNewScore = pNew != nullptr ? pNew->GetScore() : nullptr;
        if (pNewScore != nullptr && pNewScore->GetPartCount() > 0) {
            // Copied before the edits are applied, because staves refer to their instrument
            // template by its index in the score's set.
            pNewScore->GetInstrumentTemplates() = pScore->GetInstrumentTemplates();
            // The new document may have a transaction already; a second one is created only if it
            // has none.
            CTransaction* pTransaction = pNew->GetTransaction() != nullptr ? pNew->GetTransaction()
                                                                           : pNew->CreateTransaction();
            // The edits go to part 0 of the new score, which holds the copied part, and not to the
            // original.
            dialog.ApplyToPart(pTransaction, pNewScore->GetPart(0));
            pNew->UpdateAllViews(nullptr);
        }
    }
    // Runs after any result, including cancel, because the dialog may have applied steps while it
    // was open.
    pScore->RelayoutParts();
    pContext->RecalcCurrentPart();
    Uav(pView);
}

// Staff Spacing (35025) and Part Linking (32939): the dialogs record their
// own steps.
void OnNavigatingDialog(CQuavermill4View* pView, UINT nID)
{
    if (!Ops::CanChangeScore(pView))
        return;
    ScoreContext* pContext = pView->GetContext();
    // Both dialogs record their own steps, so they are opened only when the context has a
    // transaction to record in.
    if (pContext == nullptr || pContext->GetScore() == nullptr || pContext->GetTransaction() == nullptr)
        return;
    if (nID == ID_PART_LINKING) {
        CRelinkDlg dialog;
        dialog.m_pContext = pContext;
        dialog.DoModal();
    } else {
        CENFSpacingDlg dialog;
        dialog.m_pContext = pContext;
        dialog.DoModal();
    }
    Uav(pView);
}

void OnSelectAll(CQuavermill4View* pView, UINT)
{
    ScoreContext* pContext = pView->GetContext();
    if (pContext == nullptr)
        return;
    pContext->SelectRange(-1, -1, -1);
    pView->Invalidate(FALSE);
    Uav(pView);
}

void OnSetMode(CQuavermill4View* pView, UINT nID)
{
    // Insert is the starting value and serves both ID_MODE_INSERT and ID_MODE_INSERT_KEY, neither
    // of which has a case below.
    DWORD nBit = PM_INSERT;
    switch (nID) {
    case ID_MODE_DELETE_BY_GROUP:
        nBit = PM_DELETE;
        break;
    case ID_MODE_PROPERTIES:
        nBit = PM_PROPERTIES;
        break;
    case ID_MODE_HAND:
        nBit = PM_HAND;
        break;
    default:
        break;
    }
    SetMode(nBit);
    Cursor(pView);
    Uav(pView);
}

void OnToggledMode(CQuavermill4View* pView, UINT nID)
{
    const DWORD nBit = nID == ID_MODE_SELECT ? PM_SELECT : nID == ID_MODE_NUDGE ? PM_NUDGE : PM_ZOOM;
    CPaletteManager& manager = Palette();
    if ((manager.GetMode() & nBit) != 0) {
        // Leaving the mode brings back the symbol saved on entering it, and the mode along with it
        // if that was saved. If the mode bit is still set afterwards, there was no other mode to
        // return to, and Insert is used.
        manager.RestoreSavedSymbol();
        if ((manager.GetMode() & nBit) != 0)
            SetMode(PM_INSERT);
    } else {
        // Saved before the mode changes, so that the second press has the earlier state to come
        // back to.
        manager.SaveCurrentSymbol();
        SetMode(nBit);
    }
    Cursor(pView);
    Uav(pView);
}

void OnDeleteKey(CQuavermill4View* pView, UINT)
{
    CPaletteManager& manager = Palette();
    // Repeated presses go through three states. The first switches to Delete, the next puts a
    // selected tool aside so that no tool limits the deleting, and the one after that brings the
    // tool back.
    if ((manager.GetMode() & PM_DELETE) == 0) {
        OnSetMode(pView, ID_MODE_DELETE_BY_GROUP);
        return;
    }
    if (manager.GetSelectedTool() != 0) {
        manager.SaveCurrentSymbol();
        manager.ClearToolSelection(TRUE);
    } else {
        manager.RestoreSavedSymbol();
    }
    Cursor(pView);
    Uav(pView);
}

void OnHiddenSymbols(CQuavermill4View* pView, UINT)
{
    CPaletteManager& manager = Palette();
    // Only the hidden-symbols bit is under the mask, so it flips and the current mode stays.
    manager.SetModeFlags(PM_HIDDEN_SYMBOLS, manager.GetMode() ^ PM_HIDDEN_SYMBOLS);
    Ops::ShowHiddenSymbolsState((manager.GetMode() & PM_HIDDEN_SYMBOLS) != 0);
    // Switching it on explains the mode once, until the user ticks the box.
    IPropertiesOwner* pProperties = ScoreCmdAppProperties();
    if ((manager.GetMode() & PM_HIDDEN_SYMBOLS) != 0 && pProperties != nullptr &&
        pProperties->GetLocalBool(kScoreCmdPropHiddenSymbolsHint)) {
        int nCheck = 0;
        CheckedMessageBox(CCheckedMessageBox::kProductTitleId, kScoreCmdHiddenSymbolsHintText,
                          kScoreCmdDontShowAgainText, kScoreCmdInformationIcon, &nCheck);
        // The property says whether to show the hint again, so it is the opposite of the tick:
        // ticked stores FALSE.
        pProperties->SetLocalBool(kScoreCmdPropHiddenSymbolsHint, nCheck != 0 ? FALSE : TRUE);
    }
    Cursor(pView);
    // Hidden symbols may take up room while they are shown, so redrawing alone would not be
    // enough.
    Relayout(pView);
    pView->Invalidate(TRUE);
    Uav(pView);
}

void OnToggleBit(CQuavermill4View*, UINT nID)
{
    const DWORD nBit = nID == ID_AUTO_BEAMING ? PM_AUTO_BEAMING : PM_AUTO_SPACING;
    // Inverts one input aid and leaves the other mode flags as they are.
    Palette().SetModeFlags(nBit, Palette().GetMode() ^ nBit);
}

void OnVoiceColour(CQuavermill4View* pView, UINT)
{
    Ops::ShowVoiceMenu(pView);
}

void OnVoiceColouring(CQuavermill4View* pView, UINT nID)
{
    if (IPropertiesOwner* pProperties = ScoreCmdAppProperties()) {
        const DWORD nValue = pProperties->GetDword(kScoreCmdPropVoiceColouring);
        // The mask clears the low two bits and keeps bits 2 to 15. A stored 0x0105 with the
        // command for colouring by part becomes 0x0104 and then 0x0106.
        pProperties->SetDword(kScoreCmdPropVoiceColouring, (nValue & 0xFFFC) | DWORD(nID - ID_VOICE_COLOURING_BLACK));
    }
    // Follows the change of the property, because the voice shown on the ribbon depends on the
    // colouring.
    Ops::ShowVoiceOnRibbon(pView);
    Uav(pView);
}

void OnVoiceVisibility(CQuavermill4View* pView, UINT)
{
    // Any colouring goes to black, and black goes to colouring by voice. Colouring by part is
    // therefore not restored by a second press.
    OnVoiceColouring(pView,
                     (ScoreCmdVoiceColouring() & 3) != 0 ? ID_VOICE_COLOURING_BLACK : ID_VOICE_COLOURING_BY_VOICE);
}

void OnSetVoice(CQuavermill4View* pView, UINT nID)
{
    if (ScoreContext* pContext = pView->GetContext())
        pContext->SetCurrentVoice(int(nID) - 64753);
    Ops::ShowVoiceOnRibbon(pView);
}

void OnPaletteTool(CQuavermill4View* pView, UINT nID)
{
    Ops::SelectPaletteTool(pView, nID == ID_PROGRAM_CHANGE ? ID_TOOL_PROGRAM_CHANGE : int(nID));
}

void OnBeamToolCycle(CQuavermill4View* pView, UINT)
{
    bool bDurationTool = false;
    // A beam modifier applies only to notes that can have beams, so one of the tools from the
    // eighth to the 128th must be selected. The loop depends on their IDs being consecutive.
    for (int nTool = ID_TOOL_NOTE_8TH; nTool <= ID_TOOL_NOTE_128TH; ++nTool)
        bDurationTool = bDurationTool || IsToolSelected(nTool);
    if (!bDurationTool)
        return;
    // The cycle runs right, middle, left and back to right. It also starts at right when no beam
    // tool is selected.
    const int nNext = IsToolSelected(ID_TOOL_RIGHT_BEAM) ? ID_TOOL_MIDDLE_BEAM
        : IsToolSelected(ID_TOOL_MIDDLE_BEAM)            ? ID_TOOL_LEFT_BEAM
                                                         : ID_TOOL_RIGHT_BEAM;
    Palette().SelectTool(nNext);
    Cursor(pView);
}

// D and V: choose the tool in Insert mode; pressed again, flip Insert and Delete.
void OnModifierToolKey(CQuavermill4View* pView, UINT nID)
{
    const int nTool = nID == ID_DOT_TOOL_KEY ? ID_TOOL_DOT : ID_TOOL_MULTIPLE_TIE;
    CPaletteManager& manager = Palette();
    if (!IsToolSelected(nTool)) {
        // Other tools are cleared first, so that the modifier starts out alone and not on top of
        // an earlier choice.
        manager.ClearToolSelection(TRUE);
        manager.SelectTool(nTool);
        OnSetMode(pView, ID_MODE_INSERT);
        Cursor(pView);
        return;
    }
    // With exactly one of the two bits set, inverting both swaps them: Insert becomes Delete and
    // Delete becomes Insert. In any other mode, such as Select, neither is set and nothing
    // happens.
    if ((manager.GetMode() & (PM_INSERT | PM_DELETE)) != 0)
        manager.SetModeFlags(PM_INSERT | PM_DELETE, manager.GetMode() ^ (PM_INSERT | PM_DELETE));
    Cursor(pView);
}

void OnClusterKey(CQuavermill4View* pView, UINT)
{
    CPaletteManager& manager = Palette();
    // Pressed while the cluster tool is in use, the key goes back to the duration tool used before
    // it.
    if (manager.FindSelectedTool(ID_TOOL_NOTE_BREVE, ID_TOOL_CLUSTER) != 0 && IsToolSelected(ID_TOOL_CLUSTER))
        manager.ReselectDurationTool();
    else
        manager.SelectTool(ID_TOOL_CLUSTER);
    Cursor(pView);
    Uav(pView);
}

void OnSymbolSelection(CQuavermill4View*, UINT)
{
    IMainWindow* pMainFrame = GetWindowsApp() != nullptr ? GetWindowsApp()->GetMainWindow() : nullptr;
    if (pMainFrame == nullptr)
        return;
    CPaletteSelectorDlg* pSelector = pMainFrame->GetPaletteSelector();
    // The same test as in UpdateSymbolSelection, so what the click does agrees with the check mark
    // on the item.
    const bool bVisible = pSelector != nullptr && pSelector->GetSafeHwnd() != nullptr && pSelector->IsWindowVisible();
    pMainFrame->ShowPaletteSelector(bVisible ? FALSE : TRUE);
}

void OnLastUsed(CQuavermill4View* pView, UINT)
{
    Ops::ToggleLastUsedSymbols(pView);
}

void OnPalettePage(CQuavermill4View* pView, UINT nID)
{
    // The palette pages count from 0, starting at the first page command.
    Ops::ShowPalettePage(pView, int(nID) - ID_PALETTE_PAGE_FIRST);
}

void OnFlipStems(CQuavermill4View* pView, UINT)
{
    if (!Ops::CanChangeScore(pView))
        return;
    // A false result means no selected stems were flipped, and the key then acts on the input
    // setting. The low two mode bits are inverted together, so 1 becomes 2 and 2 becomes 1.
    if (pView->GetContext()->FlipStems()) {
        Relayout(pView);
    } else {
        // Nothing selected to flip: the key switches the stem direction of
        // the notes still to be entered.
        Palette().SetModeFlags(0x3, Palette().GetMode() ^ 0x3);
        Cursor(pView);
    }
    Uav(pView);
}

void OnSelectionEdit(CQuavermill4View* pView, UINT nID)
{
    if (!Ops::CanChangeScore(pView))
        return;
    ScoreContext* pContext = pView->GetContext();
    // Deleting articulations is the last branch and has no test of its own, so a further command
    // needs a branch above it.
    if (nID == ID_SWAP_STEMS)
        pContext->SwapStems();
    else if (nID == ID_SPLIT_VOICES)
        pContext->SplitVoices();
    else if (nID == ID_VERTICAL_ALIGNMENT)
        pContext->AlignVertically();
    else if (nID == ID_HALF_BEAM_DIRECTION)
        pContext->FlipHalfBeams();
    else
        pContext->DeleteArticulations();
    Relayout(pView);
    Uav(pView);
}

void OnBeamNotes(CQuavermill4View* pView, UINT)
{
    if (!Ops::CanChangeScore(pView))
        return;
    pView->GetContext()->BeamNotes();
    Uav(pView);
}

void OnDefaultVoices(CQuavermill4View* pView, UINT)
{
    if (!Ops::CanChangeScore(pView))
        return;
    pView->GetContext()->RestoreDefaultVoices();
    pView->Invalidate(TRUE);
}

void OnAutoSpacingOrBeaming(CQuavermill4View* pView, UINT nID)
{
    if (!Ops::CanChangeScore(pView))
        return;
    // One handler serves both commands; what is not spacing is beaming.
    if (nID == ID_APPLY_AUTO_SPACING)
        pView->GetContext()->ApplyAutoSpacing();
    else
        pView->GetContext()->ApplyAutoBeaming();
    Uav(pView);
}

void OnAlignSymbols(CQuavermill4View* pView, UINT)
{
    CScoreWindowDoc* pDocument = pView->GetScoreDocument();
    // The order of the tests matters, as the document is used only once CanChangeScore has agreed.
    if (!Ops::CanChangeScore(pView) || pDocument->GetTransaction() == nullptr)
        return;
    CTransaction* pTransaction = pDocument->GetTransaction();
    pTransaction->Begin(kScoreCmdAlignSymbolsLabel);
    const bool bMoved = pView->GetScore()->AlignPitchPositionsUndoable(pTransaction, MakeTag("guch"));
    // Closed whether or not something moved, and before the relayout, so the undo step holds just
    // the moved symbols.
    pTransaction->End();
    if (bMoved)
        Relayout(pView);
    pView->Invalidate(TRUE);
    Uav(pView);
}

// Systems inserted and deleted, the current staff and part removed, the
// current part laid out again: the context's step, then every view shows it.
void OnStructureEdit(CQuavermill4View* pView, UINT nID)
{
    if (!Ops::CanChangeScore(pView))
        return;
    ScoreContext* pContext = pView->GetContext();
    // Each case makes one change through the context. Removing or inserting a part also repaints
    // this view completely, since everything on the page may shift.
    switch (nID) {
    case ID_INSERT_SYSTEM_ABOVE:
        pContext->Structure().InsertSystemBefore();
        break;
    case ID_INSERT_SYSTEM_BELOW:
        pContext->Structure().InsertSystemAfter();
        break;
    case ID_REMOVE_SYSTEM:
        pContext->Structure().DeleteSystems();
        break;
    case ID_REMOVE_STAFF:
        pContext->Structure().DeleteCurrentStaff();
        break;
    case ID_REMOVE_PART:
        pContext->RemovePart();
        pView->Invalidate(TRUE);
        break;
    case ID_INSERT_PART_BEFORE:
    case ID_INSERT_PART_AFTER:
        // Before and after share one call, and the argument is true for after.
        pContext->InsertNewPart(nID == ID_INSERT_PART_AFTER);
        pView->Invalidate(TRUE);
        break;
    case ID_GO_TO:
        pContext->GoTo();
        break;
    default:
        pContext->RecalcCurrentPart();
        break;
    }
    Uav(pView);
}

// The document's preferences; whatever the dialog's result, the current part
// is laid out again, its measures renumbered, the score plays in the
// playback styles they set, and every view shows it.
void OnDocumentPreferences(CQuavermill4View* pView, UINT)
{
    CScoreWindowDoc* pDocument = pView->GetScoreDocument();
    IPropertiesOwner* pProperties = pDocument != nullptr ? pDocument->GetDocumentProperties() : nullptr;
    // The dialog edits the document's local property set and is left out when there is none. The
    // layout and numbering below are still renewed.
    if (pProperties != nullptr && pProperties->GetLocalSet() != nullptr) {
        RunPropertiesDialog(*pProperties->GetLocalSet(), pView, TRUE, -1);
        // Swing and the randomiser switched on the playback page play at once.
        if (pDocument->ApplyPlaybackStyles())
            RebuildMidiDocumentViews(pDocument);
    }
    if (CScore* pScore = pView->GetScore()) {
        // The measures are renumbered before the part is laid out, so the layout works with the
        // new numbers.
        pScore->RenumberMeasures();
        pScore->UpdateMidiLocks();
    }
    if (ScoreContext* pContext = pView->GetContext())
        pContext->RecalcCurrentPart();
    Uav(pView);
}

// Ossia above or below the staff under the mouse, and the ossia there deleted.
void OnOssia(CQuavermill4View* pView, UINT nID)
{
    if (!Ops::CanChangeScore(pView))
        return;
    ScoreContext* pContext = pView->GetContext();
    // The position last stored by the view is used, not the live pointer, which may be over the
    // menu by the time the command arrives.
    const CPoint point = pView->ToDeskPixels(pView->m_ptMouse);
    if (nID == ID_REMOVE_OSSIA)
        pContext->Structure().DeleteOssiaAt(point);
    else
        pContext->Structure().InsertOssia(point, nID == ID_INSERT_OSSIA_ABOVE);
    Uav(pView);
}

// Text Styles...: the style editor from the first style, its result one
// step; every part is laid out again in the new styles.
void OnTextStyles(CQuavermill4View* pView, UINT)
{
    CScoreWindowDoc* pDocument = pView->GetScoreDocument();
    if (!Ops::CanChangeScore(pView) || pDocument->GetTransaction() == nullptr)
        return;
    CTextStylesEdit edit(pView->GetScore(), pDocument->GetTransaction());
    // A negative result means the editor was left without a change to keep, so the layout is not
    // touched.
    if (edit.Run(0, FALSE) < 0)
        return;
    Relayout(pView);
    pView->Invalidate(TRUE);
    Uav(pView);
}

// Staff Properties and TAB... of the context menu: the staff dialog on the
// staff under the menu, TAB... preset to a six-string tablature.
void OnStaffProperties(CQuavermill4View* pView, UINT nID)
{
    if (!Ops::CanChangeScore(pView))
        return;
    if (ScoreContext* pContext = pView->GetContext())
        pContext->EditStaffPropertiesAt(pView->ToDeskPixels(pView->m_ptMouse), nID == ID_TAB_STAFF);
    Uav(pView);
}

void UpdateOssiaDelete(CQuavermill4View* pView, CCmdUI* pCmdUI)
{
    ScoreContext* pContext = pView->GetContext();
    pCmdUI->Enable(pContext != nullptr && pContext->IsCurrentLineOssia() ? TRUE : FALSE);
}

// Percussion Map: the map of the current part's first percussion staff.
void OnPercussionMap(CQuavermill4View* pView, UINT)
{
    if (!Ops::CanChangeScore(pView))
        return;
    if (ScoreContext* pContext = pView->GetContext())
        pContext->EditDrumSet();
    Uav(pView);
}

void UpdatePercussionMap(CQuavermill4View* pView, CCmdUI* pCmdUI)
{
    ScoreContext* pContext = pView->GetContext();
    pCmdUI->Enable(pContext != nullptr && pContext->GetFirstPercussionStaff() != nullptr ? TRUE : FALSE);
}

// Score Header, Automatic Drum Track, Page Setup, Bracketing and Unify: the context
// asks through the command's dialog and records the step.
void OnScoreDialog(CQuavermill4View* pView, UINT nID)
{
    if (!Ops::CanChangeScore(pView))
        return;
    ScoreContext* pContext = pView->GetContext();
    // Unify is the default branch and is also what CScoreViewCommands::UnifySignatures reaches by
    // passing its ID.
    switch (nID) {
    case ID_SCORE_HEADER:
        pContext->EditScoreHeader();
        break;
    case ID_AUTOMATIC_DRUM_TRACK:
        pContext->EditDrumTrack();
        break;
    case ID_PAGE_SETUP:
        pContext->EditPageSetup(false);
        break;
    case ID_BRACKETING:
        pContext->EditBracketing();
        break;
    default:
        pContext->UnifyScore();
        break;
    }
    Uav(pView);
}

void OnPageTurn(CQuavermill4View* pView, UINT nID)
{
    ScoreContext* pContext = pView->GetContext();
    if (pContext == nullptr)
        return;
    if (nID == ID_PREV_PAGE)
        pContext->PrevPageIndex();
    else
        pContext->NextPageIndex();
    // The page is turned and the views refreshed before its position is read, so the scrolling
    // goes to where the new page is shown.
    Uav(pView);
    CPoint position;
    pContext->GetPagePosition(position, true);
    pView->ScrollToPosition(position);
    CQuavermill4View* pPartner = pView->GetPartnerPane();
    // Both panes scroll to the same position so that they stay on the same page. A partner that is
    // this view has been scrolled already.
    if (pPartner != pView)
        pPartner->ScrollToPosition(position);
}

void OnPageView(CQuavermill4View* pView, UINT nID)
{
    Ops::SetPageView(pView, PageViewOfCommand(nID));
}

void OnScanView(CQuavermill4View* pView, UINT nID)
{
    Ops::ScanViewCommand(pView, nID);
}

void OnToggleAppProperty(CQuavermill4View* pView, UINT nID)
{
    // Every ID but the one for the active staff counts as margins, so only these two commands may
    // use this handler.
    const PropertyId nId = nID == ID_ACTIVE_STAFF ? kScoreCmdPropActiveStaff : kScoreCmdPropMargins;
    if (IPropertiesOwner* pProperties = ScoreCmdAppProperties())
        pProperties->SetLocalBool(nId, pProperties->GetLocalBool(nId) ? FALSE : TRUE);
    Uav(pView);
}

void OnErrorMeasures(CQuavermill4View* pView, UINT)
{
    if (IPropertiesOwner* pProperties = ScoreCmdDocProperties(pView))
        pProperties->SetLocalBool(kScoreCmdDocErrorMeasures, ScoreCmdErrorMeasuresShown(pView) ? FALSE : TRUE);
    Uav(pView);
}

void OnMeasureNumbers(CQuavermill4View* pView, UINT)
{
    // Switched off, the numbering kind in use is kept to come back with.
    const int nKind = ScoreCmdDocInt(pView, kScoreCmdDocMeasureNumbers);
    if (nKind != 0) {
        ScoreCmdSetDocInt(pView, kScoreCmdDocMeasureNumbersKept, nKind);
        ScoreCmdSetDocInt(pView, kScoreCmdDocMeasureNumbers, 0);
    } else {
        // A kind of 2 is stored as 2 and replaced by 0 when switched off, and the next press
        // writes the 2 back. If no kind was ever kept, 0 is written and the numbers stay off.
        ScoreCmdSetDocInt(pView, kScoreCmdDocMeasureNumbers, ScoreCmdDocInt(pView, kScoreCmdDocMeasureNumbersKept));
    }
    pView->Invalidate(TRUE);
    Uav(pView);
}

void OnChordDisplay(CQuavermill4View* pView, UINT nID)
{
    ScoreCmdSetDocInt(pView, kScoreCmdDocChordDisplay, ChordDisplayOfCommand(nID));
    Relayout(pView);
    pView->Invalidate(TRUE);
    Uav(pView);
}

void OnPartNames(CQuavermill4View* pView, UINT nID)
{
    // Uses the same table as UpdatePartNames, so the marked choice matches the stored one. The
    // index is not checked here either.
    ScoreCmdSetDocInt(pView, kScoreCmdDocPartNames, kScoreCmdPartNameValues[nID - ID_PART_NAMES_AND_SHORT]);
    Uav(pView);
    if (CDocument* pDocument = pView->GetDocument())
        pDocument->SetModifiedFlag(TRUE);
}

void OnHideInvisible(CQuavermill4View* pView, UINT nID)
{
    ScoreCmdSetDocInt(pView, kScoreCmdDocHideInvisible, nID == ID_LYRICS_SHOWN ? 0 : 1);
    // Lyrics need room between the staves, so the score is laid out again after they are shown or
    // hidden.
    Relayout(pView);
    Uav(pView);
}

void OnPlayAsWritten(CQuavermill4View* pView, UINT)
{
    // A value other than 1 counts as off and is switched to 1.
    ScoreCmdSetDocInt(pView, kScoreCmdDocPlayAsWritten, ScoreCmdDocInt(pView, kScoreCmdDocPlayAsWritten) == 1 ? 0 : 1);
    if (CScore* pScore = pView->GetScore())
        pScore->UpdateMidiLocks();
    Uav(pView);
}

void OnControllerView(CQuavermill4View* pView, UINT nID)
{
    ScoreContext* pContext = pView->GetContext();
    // Choosing the view that is already open does nothing, which avoids a needless rebuild.
    if (pContext == nullptr || (pContext->GetControllerFlags() & 0x0F) == int(nID) - ID_CONTROLLER_VIEW_HIDDEN)
        return;
    Ops::SetControllerView(pView, int(nID) - ID_CONTROLLER_VIEW_HIDDEN);
}

void OnControllerCurve(CQuavermill4View* pView, UINT nID)
{
    Ops::ShowControllerCurve(pView, nID);
}

void OnControllerEdit(CQuavermill4View* pView, UINT nID)
{
    if (!Ops::CanChangeScore(pView))
        return;
    ScoreContext* pContext = pView->GetContext();
    // There is one way out below, so the wait cursor is always ended again.
    pView->BeginWaitCursor();
    bool bChanged = false;
    if (nID == ID_RESET_VELOCITY)
        bChanged = pContext->ResetVelocityCurve();
    else if (nID == ID_RESET_RUBATO)
        bChanged = pContext->ResetTempoCurve();
    else if (nID >= ID_NORMALIZE_VELOCITY_20 && nID <= ID_NORMALIZE_VELOCITY_80)
        bChanged = pContext->NormalizeVelocity(double(int(nID) * 20 - 662780) / 100.0);
    else
        bChanged = pContext->NormalizeTempo(double(int(nID) * 20 - 662860) / 100.0);
    pView->EndWaitCursor();
    if (bChanged)
        Uav(pView);
}

// ---------------------------------------------------------------- the table

// A row of the view's table. The rows of commands that change the score are
// disabled while the document plays, and their handlers refuse then: the
// player walks the MIDI model built from the score, and an edit would change
// what it is playing under it. Commands that only look (zoom, page turns,
// modes, tools) stay as they are.
void AddScoreViewRow(CommandRegistry& registry, int nID, ScoreViewHandler pfnHandler, ScoreViewUpdate pfnUpdate,
                     bool bChangesScore)
{
    CommandEntry entry;
    entry.nLevel = kCommandLevelView;
    // The registry deals in general targets; this check limits the row to score views.
    entry.check = [](CObject* pTarget) { return dynamic_cast<CQuavermill4View*>(pTarget) != nullptr; };
    entry.handler = [pfnHandler, nID, bChangesScore](CObject* pTarget) {
        auto* pView = dynamic_cast<CQuavermill4View*>(pTarget);
        // Playback is tested again when the command runs, because it may have started after the
        // item was last updated.
        if (pView != nullptr && !(bChangesScore && pView->IsDocumentPlaying()))
            pfnHandler(pView, UINT(nID));
    };
    // A plain row without an update function gets none, and the registry's own treatment of the
    // item applies.
    if (pfnUpdate != nullptr || bChangesScore) {
        entry.update = [pfnUpdate, bChangesScore](CObject* pTarget, CCmdUI* pCmdUI) {
            auto* pView = dynamic_cast<CQuavermill4View*>(pTarget);
            if (pView == nullptr)
                return;
            if (pfnUpdate != nullptr)
                pfnUpdate(pView, pCmdUI);
            else
                pCmdUI->Enable(TRUE);
            // Comes after the row's own function, so playback has the last word on whether the
            // item is enabled.
            if (bChangesScore && pView->IsDocumentPlaying())
                pCmdUI->Enable(FALSE);
        };
    }
    registry.AddCommand(nID, std::move(entry));
}

void Row(CommandRegistry& registry, int nID, ScoreViewHandler pfnHandler, ScoreViewUpdate pfnUpdate = nullptr)
{
    AddScoreViewRow(registry, nID, pfnHandler, pfnUpdate, false);
}

// Used for each command that alters the score. A changing command added with Row instead would
// stay available while the player walks the score.
void EditRow(CommandRegistry& registry, int nID, ScoreViewHandler pfnHandler, ScoreViewUpdate pfnUpdate = nullptr)
{
    AddScoreViewRow(registry, nID, pfnHandler, pfnUpdate, true);
}

// Both ends are included, and each ID in between must belong to the same handler, which tells the
// commands apart by the ID it receives.
void Rows(CommandRegistry& registry, int nFirst, int nLast, ScoreViewHandler pfnHandler,
          ScoreViewUpdate pfnUpdate = nullptr)
{
    for (int nID = nFirst; nID <= nLast; ++nID)
        Row(registry, nID, pfnHandler, pfnUpdate);
}

void ScoreViewCommandTable(CommandRegistry& registry)
{
    // File, print and export.
    Row(registry, ID_FILE_SAVE, OnSave, UpdateEnabled);
    Row(registry, ID_FILE_SAVE_AS, OnSave, UpdateEnabled);
    Row(registry, ID_EXPORT_AUDIO, OnExport, UpdateEnabled);
    Row(registry, ID_EXPORT_MUSICXML, OnExport, UpdateEnabled);
    Row(registry, ID_EXPORT_PDF, OnExport, UpdatePdf);
    Row(registry, ID_EXPORT_PNG, OnExport, UpdatePdf);
    Row(registry, ID_EXPORT_SVG, OnExport, UpdatePdf);
    Row(registry, ID_FILE_PRINT, OnPrint, UpdateEnabled);
    Row(registry, ID_FILE_PRINT_DIRECT, OnPrint, UpdateEnabled);
    Row(registry, ID_FILE_PRINT_PREVIEW, OnPreview, UpdateNoPreview);
    Row(registry, ID_PRINT_PREVIEW, OnPreview, UpdateNoPreview);
    Row(registry, ID_MAIN_VIEW, OnMainView);

    // Edit.
    EditRow(registry, ID_EDIT_UNDO, OnUndoRedo, UpdateUndo);
    // The list commands follow the same rule as the plain ones: with nothing to undo or redo there
    // is no list to open.
    EditRow(registry, ID_UNDO_LIST, OnUndoRedoList, UpdateUndo);
    EditRow(registry, ID_EDIT_REDO, OnUndoRedo, UpdateRedo);
    EditRow(registry, ID_REDO_LIST, OnUndoRedoList, UpdateRedo);
    EditRow(registry, ID_EDIT_DELETE, OnErase);
    Row(registry, ID_EDIT_COPY, OnCopy);
    EditRow(registry, ID_EDIT_CUT, OnCut);
    EditRow(registry, ID_EDIT_PASTE, OnPaste);
    EditRow(registry, ID_EDIT_PASTE_REPLACE, OnPaste);
    Row(registry, ID_EDIT_SELECT_ALL, OnSelectAll);

    // Palette modes and input aids.
    Row(registry, ID_MODE_INSERT, OnSetMode, UpdateRadioOnMode<PM_INSERT>);
    Row(registry, ID_MODE_INSERT_KEY, OnSetMode);
    Row(registry, ID_MODE_DELETE_BY_GROUP, OnSetMode, UpdateRadioOnMode<PM_DELETE>);
    Row(registry, ID_MODE_DELETE_KEY, OnDeleteKey);
    Row(registry, ID_MODE_SELECT, OnToggledMode, UpdateEnabledRadioOnMode<PM_SELECT>);
    Row(registry, ID_MODE_NUDGE, OnToggledMode, UpdateRadioOnMode<PM_NUDGE>);
    Row(registry, ID_ZOOM_TOOL, OnToggledMode, UpdateEnabledRadioOnMode<PM_ZOOM>);
    Row(registry, ID_MODE_PROPERTIES, OnSetMode, UpdateRadioOnMode<PM_PROPERTIES>);
    // IDCANCEL is what the Escape key sends. The lambda drops the command ID, which the public
    // method does not take.
    Row(registry, IDCANCEL, [](CQuavermill4View* pView, UINT) { CScoreViewCommands::OnPropertiesKey(pView); });
    Row(registry, ID_MODE_HAND, OnSetMode, UpdateRadioOnMode<PM_HAND>);
    Row(registry, ID_HIDDEN_SYMBOLS, OnHiddenSymbols, UpdateRadioOnMode<PM_HIDDEN_SYMBOLS>);
    Row(registry, ID_AUTO_BEAMING, OnToggleBit, UpdateCheckOnMode<PM_AUTO_BEAMING>);
    Row(registry, ID_AUTO_SPACING, OnToggleBit, UpdateCheckOnMode<PM_AUTO_SPACING>);
    Row(registry, ID_VOICE_COLOUR, OnVoiceColour, UpdateVoiceColour);
    Row(registry, ID_VOICE_VISIBILITY, OnVoiceVisibility, UpdateKeepState);
    Rows(registry, ID_VOICE_COLOURING_BLACK, ID_VOICE_COLOURING_BY_PART, OnVoiceColouring, UpdateVoiceColouring);
    Rows(registry, ID_SET_VOICE_1, ID_SET_VOICE_LAST, OnSetVoice);

    // Palette tools and palette bars.
    Rows(registry, kFirstPaletteTool, kLastPaletteTool + 1, OnPaletteTool, UpdatePaletteTool);
    Row(registry, ID_PROGRAM_CHANGE, OnPaletteTool, UpdatePaletteTool);
    Row(registry, ID_BEAM_TOOL_KEY, OnBeamToolCycle);
    Row(registry, ID_DOT_TOOL_KEY, OnModifierToolKey);
    Row(registry, ID_MULTIPLE_TIE_TOOL_KEY, OnModifierToolKey);
    Row(registry, ID_CLUSTER_TOOL_KEY, OnClusterKey);
    Row(registry, ID_SYMBOL_SELECTION, OnSymbolSelection, UpdateSymbolSelection);
    Row(registry, ID_LAST_USED_SYMBOLS, OnLastUsed, UpdateLastUsed);
    Rows(registry, ID_PALETTE_PAGE_FIRST, ID_PALETTE_PAGE_LAST, OnPalettePage);

    // Notation editing.
    EditRow(registry, ID_BEAM_NOTES, OnBeamNotes);
    EditRow(registry, ID_FLIP_STEM, OnFlipStems);
    EditRow(registry, ID_DELETE_ARTICULATIONS, OnSelectionEdit);
    EditRow(registry, ID_VERTICAL_ALIGNMENT, OnSelectionEdit);
    EditRow(registry, ID_SWAP_STEMS, OnSelectionEdit);
    EditRow(registry, ID_HALF_BEAM_DIRECTION, OnSelectionEdit);
    EditRow(registry, ID_SPLIT_VOICES, OnSelectionEdit);
    EditRow(registry, ID_APPLY_AUTO_SPACING, OnAutoSpacingOrBeaming);
    EditRow(registry, ID_APPLY_AUTO_BEAMING, OnAutoSpacingOrBeaming);
    EditRow(registry, ID_CHORDS_ALIGN, OnAlignSymbols, UpdateEnabled);
    EditRow(registry, ID_RESTORE_DEFAULT_VOICES, OnDefaultVoices, UpdateKeepState);
    EditRow(registry, ID_UNIFY_SIGNATURES, OnScoreDialog);
    EditRow(registry, ID_TRANSPOSE, OnTranspose);

    // Score structure: its dialogs and operations come with the structure
    // dialogs; until then the status bar says so.
    EditRow(registry, ID_ADD_EMPTY_PAGES, OnAddEmptyPages);
    // Not an editing row, because the library dialog leaves the score alone and can stay open to
    // use during playback.
    Row(registry, ID_GUITAR_CHORD_LIBRARY, OnChordLibrary);
    Row(registry, ID_SCORE_PROPERTIES, OnScoreContextMenu);
    EditRow(registry, ID_TEXT_STYLES, OnTextStyles);
    EditRow(registry, ID_STAFF_PROPERTIES, OnStaffProperties);
    EditRow(registry, ID_TAB_STAFF, OnStaffProperties);
    EditRow(registry, ID_STAFF_SPACING, OnNavigatingDialog);
    EditRow(registry, ID_PART_LINKING, OnNavigatingDialog);
    EditRow(registry, ID_SYSTEM_MANAGER, OnSystemManager);
    EditRow(registry, ID_INSERT_OSSIA_ABOVE, OnOssia);
    EditRow(registry, ID_INSERT_OSSIA_BELOW, OnOssia);
    for (int nID : {ID_SCORE_HEADER, ID_AUTOMATIC_DRUM_TRACK, ID_PAGE_SETUP, ID_BRACKETING})
        EditRow(registry, nID, OnScoreDialog);
    for (int nID : {ID_INSERT_SYSTEM_ABOVE, ID_INSERT_SYSTEM_BELOW, ID_REMOVE_SYSTEM, ID_GO_TO, ID_INSERT_PART_BEFORE,
                    ID_INSERT_PART_AFTER})
        EditRow(registry, nID, OnStructureEdit);
    EditRow(registry, ID_DOCUMENT_PREFERENCES, OnDocumentPreferences);
    EditRow(registry, ID_INSERT_STAFF, OnSystemManager, UpdateStaffInsert);
    EditRow(registry, ID_REMOVE_STAFF, OnStructureEdit, UpdateStaffRemove);
    EditRow(registry, ID_REMOVE_PART, OnStructureEdit, UpdatePartRemove);
    EditRow(registry, ID_REMOVE_OSSIA, OnOssia, UpdateOssiaDelete);
    EditRow(registry, ID_PERCUSSION_MAP, OnPercussionMap, UpdatePercussionMap);
    EditRow(registry, ID_FORMAT_SCORE, OnFormatScore);
    // The command gets a row so that it counts as handled, although nothing follows from it.
    Row(registry, ID_SCORE_VIEW_NO_OP, DoNothing);

    // View.
    Row(registry, ID_PREV_PAGE, OnPageTurn, UpdatePreviousPage);
    Row(registry, ID_NEXT_PAGE, OnPageTurn, UpdateNextPage);
    for (int nID : {ID_PAGE_VIEW_HORIZONTAL, ID_PAGE_VIEW_VERTICAL, ID_PAGE_VIEW_FACING, ID_PAGE_VIEW_LONG})
        Row(registry, nID, OnPageView, UpdatePageView);
    // The zoom commands and the command that shows the window form one run of IDs; the two view
    // modes lie outside it and have rows of their own.
    Rows(registry, ID_SCAN_VIEW_ZOOM_NORMAL, ID_SCAN_VIEW_SHOW, OnScanView, UpdateScanView);
    Row(registry, ID_SCAN_VIEW_IMAGE, OnScanView, UpdateScanView);
    Row(registry, ID_SCAN_VIEW_SCORE, OnScanView, UpdateScanView);
    Row(registry, ID_ACTIVE_STAFF, OnToggleAppProperty, UpdateCheckAppProperty<kScoreCmdPropActiveStaff>);
    Row(registry, ID_MARGINS, OnToggleAppProperty, UpdateCheckAppProperty<kScoreCmdPropMargins>);
    Row(registry, ID_ERROR_MEASURES, OnErrorMeasures, UpdateErrorMeasures);
    Row(registry, ID_MEASURE_NUMBERS, OnMeasureNumbers, UpdateMeasureNumbers);
    for (int nID : {ID_CHORDS_NAME_AND_FRETS, ID_CHORDS_NAME_ONLY, ID_CHORDS_HIDDEN})
        Row(registry, nID, OnChordDisplay, UpdateChordDisplay);
    // This range must not grow beyond the six entries of kScoreCmdPartNameValues, which both
    // functions index without a check.
    Rows(registry, ID_PART_NAMES_AND_SHORT, ID_PART_SHORT_NAMES_FIRST_SYSTEM, OnPartNames, UpdatePartNames);
    Row(registry, ID_LYRICS_SHOWN, OnHideInvisible, UpdateHideInvisible);
    Row(registry, ID_LYRICS_HIDDEN, OnHideInvisible, UpdateHideInvisible);
    Row(registry, ID_PLAY_AS_WRITTEN, OnPlayAsWritten, UpdatePlayAsWritten);
    Row(registry, ID_ASSOCIATE_IMAGES, OnAssociateImages);
    Row(registry, ID_IMAGE_INFO, ShowPageImageInformation, UpdateImageInformation);

    // Graphical controllers.
    Rows(registry, ID_CONTROLLER_VIEW_HIDDEN, ID_CONTROLLER_VIEW_LINES, OnControllerView, UpdateControllerView);
    Rows(registry, ID_VELOCITY_CURVE, ID_RUBATO_CURVE, OnControllerCurve, UpdateControllerCurve);
    EditRow(registry, ID_RESET_VELOCITY, OnControllerEdit);
    EditRow(registry, ID_RESET_RUBATO, OnControllerEdit);
    // Runs through the velocity and the tempo commands in one go, as their IDs follow on from each
    // other. OnControllerEdit separates them again by range.
    for (int nID = ID_NORMALIZE_VELOCITY_20; nID <= ID_NORMALIZE_TEMPO_80; ++nID)
        EditRow(registry, nID, OnControllerEdit);

    // Placed after the rows so that the actions they set up can be found. A command without an
    // action is passed over. The action is also the context of the connection, which therefore
    // ends when the action is destroyed.
    for (int nID : kScoreCmdNoteEditorCommands) {
        if (QVQtAction* pAction = registry.FindAction(nID))
            QObject::connect(pAction, &QAction::triggered, pAction, [] { Ops::ShowNoteEditorTab(); });
    }
}

// The table is announced while the program's static objects are being initialised, so no other
// code has to call for it. The comma expression only gives the constant a value once the
// registration has been done.
const bool s_bScoreViewCommandsAnnounced =
    (RegisterCommandTable(CommandTableOwner::Quavermill4View, ScoreViewCommandTable), true);

} // namespace

void CScoreViewCommands::OnPropertiesKey(CQuavermill4View* pView)
{
    // The mode is set before the tools are cleared and the cursor last, so that the cursor shows
    // the final state of both.
    SetMode(PM_PROPERTIES);
    Palette().ClearToolSelection(TRUE);
    Cursor(pView);
}

void CScoreViewCommands::OpenSystemManager(CQuavermill4View* pView)
{
    // Goes past the table row and its playback test, leaving the CanChangeScore check in the
    // handler as the guard. Passing this ID opens the dialog without the add-part mode.
    OnSystemManager(pView, ID_SYSTEM_MANAGER);
}

void CScoreViewCommands::UnifySignatures(CQuavermill4View* pView)
{
    // The same direct route: the handler refuses when the score may not be changed, and otherwise
    // the ID leads to its default branch.
    OnScoreDialog(pView, ID_UNIFY_SIGNATURES);
}

} // namespace qv
