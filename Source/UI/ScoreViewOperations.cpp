/*
 * Carries out the score view commands that change how the score is shown or which tool is active:
 * print preview, page views, the Scan View window, palettes, voices and controller curves. The
 * functions here keep no data of their own. They read and write the view, its ScoreContext, the
 * application properties and the palette manager. Mode changes go through SetModeFlags and are
 * followed by UpdateToolCursor, so that the pointer matches the new mode. Print preview is a pair:
 * OnFilePrintPreview stores a ScorePreviewState in the score pane, and ReturnToMainView takes it
 * out and restores from it.
 */
#include "UI/ScoreViewOperations.h"

#include "Ids/CommandIds.h"
#include "UI/MainWindow.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Frames/FrameWnd.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "UI/WindowsApp.h"
#include "UI/ScoreWindowDoc.h"
#include "Score/ApplicationProperty.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Score.h"
#include "UI/BlueTabBar.h"
#include "UI/CheckedMessageBox.h"
#include "UI/EmfFrm.h"
#include "UI/Palettes/PaletteManager.h"
#include "UI/Palettes/PaletteSelectorDlg.h"
#include "UI/QVToolBtn.h"
#include "UI/Quavermill4View.h"
#include "UI/ZoomWnd.h"

#include <QtGui/QCursor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QMenu>

namespace qv {

namespace {

constexpr UINT kScoreOpsZoom50 = 40278;
// Document kinds handed to SetDocumentKind when print preview is entered and left.
constexpr int kScoreOpsPreviewRibbonMode = 4;
constexpr int kScoreOpsScoreRibbonMode = 1;
constexpr PropertyId kScoreOpsPropVoiceColouring = 160; // low two bits: 0 black, 1 by voice, 2 by part
// First of four consecutive property ids, one colour for each voice: 1554 for the first up to 1557
// for the fourth.
constexpr PropertyId kScoreOpsPropVoiceColours = 1554;
constexpr PropertyId kScoreOpsPropShowLastUsed = 8347;
constexpr PropertyId kScoreOpsPropLastUsedHint = 8348;
constexpr int kScoreOpsInformationIcon = 0x40;
// As the mask of SetModeFlags this replaces the whole palette mode, where a narrower mask leaves
// the other bits alone.
constexpr DWORD kScoreOpsAllModeBits = 0xFFFFFFFF;
// The controller flags hold two values in one byte: the high four bits say which curve, the low
// four how it is shown, with 0 for off. The velocity curve shown as a line is therefore 0x10 | 3 =
// 0x13, and the tempo curve 0x23.
constexpr int kScoreOpsControllerVelocity = 0x10;
constexpr int kScoreOpsControllerTempo = 0x20;
constexpr int kScoreOpsControllerLine = 3;

IMainWindow* ScoreOpsMainFrame()
{
    IWindowsApp* pApp = GetWindowsApp();
    return pApp != nullptr ? pApp->GetMainWindow() : nullptr;
}

IPropertiesOwner* ScoreOpsAppProperties()
{
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr ? pApp->GetAppProperties() : nullptr;
}

void ScoreOpsSetDocumentKind(int nKind, bool bForce)
{
    if (IWindowsApp* pApp = GetWindowsApp())
        pApp->SetDocumentKind(nKind, bForce ? TRUE : FALSE);
}

// The score pane of the view's splitter (the view itself when it is one).
CQuavermill4View* ScoreOpsScorePane(CQuavermill4View* pView)
{
    if (pView->IsScorePane())
        return pView;
    CQuavermill4View* pPartner = pView->GetPartnerPane();
    return pPartner != pView ? pPartner : nullptr;
}

void ScoreOpsRestoreSplitter(CEMFSplitter* pSplitter, const ScorePreviewState& state)
{
    // State 0 is the only one that needs the saved ratio. Preview stores 2 when the view has no
    // splitter, and that value falls to the default branch.
    switch (state.nSplitterState) {
    case 0:
        pSplitter->ShowBothPanes();
        pSplitter->SetSplitRatio(state.fSplitRatio);
        break;
    case 1:
        pSplitter->ShowImageOnly();
        break;
    default:
        pSplitter->CollapsePane();
        break;
    }
}

} // namespace

// Accepts a null view: the palette manager's cursor is still updated, and only the view's own
// handler is left out. That handler is called directly so that the pointer changes at once,
// without waiting for the mouse to move.
void CScoreViewOperations::UpdateToolCursor(CQuavermill4View* pView)
{
    const BOOL bBusy = pView != nullptr && pView->IsDocumentBusy() ? TRUE : FALSE;
    GetPaletteManager().UpdateCursor(bBusy, FALSE, FALSE);
    if (pView != nullptr)
        pView->OnSetCursor(pView, HTCLIENT, 0);
}

void CScoreViewOperations::UpdateAllViews(CQuavermill4View* pView)
{
    // A null sender means that no view is skipped, so the calling view is refreshed too.
    if (pView != nullptr && pView->GetDocument() != nullptr)
        pView->GetDocument()->UpdateAllViews(nullptr, 0, nullptr);
}

bool CScoreViewOperations::CanChangeScore(CQuavermill4View* pView)
{
    // The document is busy while recognition or a long task works on the
    // score; edits then would race it. Playback is kept out by the command
    // table, which disables the editing rows while the document plays.
    return pView != nullptr && pView->GetContext() != nullptr && pView->GetScore() != nullptr &&
           !pView->IsDocumentBusy();
}

void CScoreViewOperations::ReportNotAvailable(UINT nID)
{
    ReportCommandNotAvailable(nID);
}

void CScoreViewOperations::ShowNoteEditorTab()
{
    if (IMainWindow* pMainFrame = ScoreOpsMainFrame()) {
        if (CBlueTabBar* pRibbon = pMainFrame->GetRibbon())
            pRibbon->SetCurrentPage(RIBBON_NOTE_EDITOR);
    }
}

// Changes only the button pictures; the mode bit itself is set by the caller.
void CScoreViewOperations::ShowHiddenSymbolsState(bool bOn)
{
    constexpr int kHiddenSymbolsOnPicture = 33162;
    IMainWindow* pMainFrame = ScoreOpsMainFrame();
    CBlueTabBar* pRibbon = pMainFrame != nullptr ? pMainFrame->GetRibbon() : nullptr;
    if (pRibbon == nullptr)
        return;
    // Page ids are single bits, so the loop visits 1, 2, 4, 8, 16 and 32. Pages without the button
    // are passed over.
    for (int nPage = 1; nPage <= 32; nPage <<= 1) {
        if (CQVToolBtn* pButton = pRibbon->FindButton(nPage, ID_HIDDEN_SYMBOLS))
            pButton->ShowIconsOf(bOn ? kHiddenSymbolsOnPicture : ID_HIDDEN_SYMBOLS);
    }
}

void CScoreViewOperations::ShowVoiceOnRibbon(CQuavermill4View* pView)
{
    IMainWindow* pMainFrame = ScoreOpsMainFrame();
    const ScoreContext* pContext = pView != nullptr ? pView->GetContext() : nullptr;
    if (pMainFrame == nullptr || pContext == nullptr)
        return;
    const IPropertiesOwner* pProperties = ScoreOpsAppProperties();
    // Without application properties the colouring counts as 0, black. Either colouring, 1 by
    // voice or 2 by part, gives a true second argument below.
    const DWORD nColouring = pProperties != nullptr ? pProperties->GetDword(kScoreOpsPropVoiceColouring) : 0;
    pMainFrame->SetVoiceButtonIcons(pContext->GetCurrentVoice(), (nColouring & 3) != 0);
}

// ---------------------------------------------------------------- print preview

bool CScoreViewOperations::IsPreviewShown(const CQuavermill4View* pView)
{
    if (pView == nullptr)
        return false;
    // The state is kept in the score pane, so a call on the other pane has to look at its partner
    // as well.
    if (pView->GetPreviewState() != nullptr)
        return true;
    const CQuavermill4View* pPartner = pView->GetPartnerPane();
    return pPartner != pView && pPartner->GetPreviewState() != nullptr;
}

void CScoreViewOperations::OnFilePrintPreview(CQuavermill4View* pView)
{
    CQuavermill4View* pScorePane = ScoreOpsScorePane(pView);
    if (pScorePane == nullptr)
        return;
    // From here on everything works on the score pane, whichever pane received the command.
    pView = pScorePane;
    CScore* pScore = pView->GetScore();
    if (pScore == nullptr)
        return;
    std::unique_ptr<ScorePreviewState>& pState = pView->GetPreviewState();
    // Saved only on entry. If the command comes again during preview, the stored state stays, as a
    // second save would record the preview's own zoom and hand mode as the state to return to.
    if (pState == nullptr) {
        pState = std::make_unique<ScorePreviewState>();
        if (CEMFSplitter* pSplitter = pView->GetSplitter()) {
            // Pane state and ratio must be read before CollapsePane changes them.
            pState->nSplitterState = pSplitter->GetPaneState();
            pState->fSplitRatio = pSplitter->GetSplitRatio();
            pSplitter->CollapsePane();
        } else {
            pState->nSplitterState = 2;
        }
        pState->dZoom = pView->GetZoom();
        pState->nPageViewMode = pScore->GetViewMode();
        pState->nPaletteMode = GetPaletteManager().GetMode();
        pState->nPaletteTool = GetPaletteManager().GetSelectedTool();
        const CPoint scroll = pView->GetScrollPosition();
        pState->nScrollX = scroll.x;
        pState->nScrollY = scroll.y;
        pState->bOpenScanViewOnReturn = false;
    }
    ScoreOpsSetDocumentKind(kScoreOpsPreviewRibbonMode, false);
    pView->OnZoomCommand(kScoreOpsZoom50);
    if (pScore->GetViewMode() != 0)
        pScore->SetViewMode(0);
    // Replaces all mode bits, so no insert or other tool mode stays active in preview; the former
    // mode has been saved above.
    GetPaletteManager().SetModeFlags(kScoreOpsAllModeBits, PM_HAND);
    UpdateToolCursor(pView);
    UpdateAllViews(pView);
    pView->OnActivateView(TRUE, pView, nullptr);
}

void CScoreViewOperations::ReturnToMainView(CQuavermill4View* pView)
{
    // Called on the other pane, this drops any state held there and passes the work to the score
    // pane.
    if (!pView->IsScorePane()) {
        pView->GetPreviewState().reset();
        CQuavermill4View* pPartner = pView->GetPartnerPane();
        if (pPartner != pView)
            ReturnToMainView(pPartner);
        return;
    }
    ScoreOpsSetDocumentKind(kScoreOpsScoreRibbonMode, true);
    // Moving the state out empties the view's slot at once, so IsPreviewShown is already false for
    // this pane while the calls below run. With no saved state, only the document kind is set and
    // the view activated.
    std::unique_ptr<ScorePreviewState> pState = std::move(pView->GetPreviewState());
    if (pState != nullptr) {
        if (CEMFSplitter* pSplitter = pView->GetSplitter())
            ScoreOpsRestoreSplitter(pSplitter, *pState);
        CScore* pScore = pView->GetScore();
        if (pScore != nullptr && pScore->GetViewMode() != pState->nPageViewMode)
            pScore->SetViewMode(pState->nPageViewMode);
        // A zoom of zero or less is not applied. A valid one goes to both panes so that they agree
        // again.
        if (pState->dZoom > 0.0) {
            pView->SetZoom(pState->dZoom);
            CQuavermill4View* pPartner = pView->GetPartnerPane();
            if (pPartner != pView)
                pPartner->SetZoom(pState->dZoom);
        }
        UpdateAllViews(pView);
        GetPaletteManager().SetModeFlags(kScoreOpsAllModeBits, pState->nPaletteMode);
        UpdateToolCursor(pView);
        // Scrolling comes last because the saved position was measured under the old splitter
        // layout, page view and zoom, which must be back in place first.
        pView->ScrollToPosition(CPoint(pState->nScrollX, pState->nScrollY));
        // The Scan View Window does not exist yet, so a preview never
        // closes one that would have to open again here.
    }
    pView->OnActivateView(TRUE, pView, nullptr);
}

// ---------------------------------------------------------------- page views

void CScoreViewOperations::SetPageView(CQuavermill4View* pView, int nMode)
{
    CScore* pScore = pView->GetScore();
    if (pScore == nullptr)
        return;
    // An unchanged mode is not set again, but the views are still redrawn.
    if (pScore->GetViewMode() != nMode)
        pScore->SetViewMode(nMode);
    pView->Invalidate(TRUE);
    UpdateAllViews(pView);
}

void CScoreViewOperations::ScanViewCommand(CQuavermill4View* pView, UINT nID)
{
    CZoomWnd* pZoom = CQuavermill4View::GetZoomWnd();
    QWidget* pWindow = pZoom != nullptr ? pZoom->GetSafeHwnd() : nullptr;
    // Without the window none of these commands runs, not even the mode commands that end at the
    // view.
    if (pWindow == nullptr) {
        ReportNotAvailable(nID);
        return;
    }
    const auto show = [pZoom, pWindow, pView] {
        pZoom->SetShown(TRUE);
        pZoom->SetOwnerView(pView);
        pWindow->show();
    };
    // This command is a toggle: it hides a visible window, and otherwise shows it with the calling
    // view as owner.
    if (nID == UINT(ID_SCAN_VIEW_SHOW)) {
        if (pWindow->isVisible()) {
            pZoom->SetShown(FALSE);
            pWindow->hide();
        } else {
            show();
        }
        return;
    }
    // A negative index means the id is not a zoom command; it then goes to the view as a scan view
    // mode.
    if (const int nIndex = CZoomWnd::ZoomIndexFromCommand(nID); nIndex >= 0) {
        // Shown first: showing takes the saved settings, the zoom chosen wins.
        if (!pWindow->isVisible())
            show();
        pZoom->SetZoom(nIndex);
        return;
    }
    pView->SetScanViewMode(nID);
}

// ---------------------------------------------------------------- palettes

void CScoreViewOperations::SelectPaletteTool(CQuavermill4View* pView, int nTool)
{
    CPaletteManager& manager = GetPaletteManager();
    manager.SelectTool(nTool);
    // Only the bits within PM_PALETTE_MASK are replaced by insert mode; the others, such as a mode
    // outside the mask, are kept.
    manager.SetModeFlags(PM_PALETTE_MASK, PM_INSERT);
    manager.RememberChosenSymbol();
    ShowNoteEditorTab();
    if (IMainWindow* pMainFrame = ScoreOpsMainFrame()) {
        if (CPaletteSelectorDlg* pSelector = pMainFrame->GetPaletteSelector();
            pSelector != nullptr && pSelector->GetSafeHwnd() != nullptr)
            pSelector->ShowPageOfTool(nTool);
    }
    UpdateToolCursor(pView);
}

void CScoreViewOperations::ShowPalettePage(CQuavermill4View*, int nPage)
{
    IMainWindow* pMainFrame = ScoreOpsMainFrame();
    if (pMainFrame == nullptr)
        return;
    CPaletteSelectorDlg* pSelector = pMainFrame->GetPaletteSelector();
    const bool bVisible = pSelector != nullptr && pSelector->GetSafeHwnd() != nullptr && pSelector->IsWindowVisible();
    // Asking for the page already on show closes the selector. Asking for another page switches to
    // it, and a hidden selector is opened first.
    if (bVisible && pSelector->GetCurrentPage() == nPage) {
        pMainFrame->ShowPaletteSelector(FALSE);
        return;
    }
    if (!bVisible)
        pMainFrame->ShowPaletteSelector(TRUE);
    // Fetched again because the pointer read above may have been null before the selector was
    // shown.
    pSelector = pMainFrame->GetPaletteSelector();
    if (pSelector != nullptr && pSelector->GetSafeHwnd() != nullptr)
        pSelector->SetCurrentPage(nPage);
}

void CScoreViewOperations::ToggleLastUsedSymbols(CQuavermill4View*)
{
    if (IPropertiesOwner* pProperties = ScoreOpsAppProperties()) {
        // The hint appears before each toggle until the user ticks its box, which clears the
        // property. The toggle itself happens either way.
        if (pProperties->GetBool(kScoreOpsPropLastUsedHint)) {
            CCheckedMessageBox box;
            box.Show("Show Last Used Symbols",
                     "When activated, this button will cycle the last selected symbols.\nWhen it is deactivated, it "
                     "will stop cycling and \"lock in\" the last used symbols.",
                     "Don't show this message again.", kScoreOpsInformationIcon, 0);
            if (box.m_nCheck != 0)
                pProperties->SetBool(kScoreOpsPropLastUsedHint, FALSE);
        }
        const BOOL bShown = pProperties->GetBool(kScoreOpsPropShowLastUsed);
        pProperties->SetBool(kScoreOpsPropShowLastUsed, bShown ? FALSE : TRUE);
    }
    GetPaletteManager().RefreshLastUsedBar(FALSE);
}

void CScoreViewOperations::ShowVoiceMenu(CQuavermill4View* pView)
{
    CPaletteManager& manager = GetPaletteManager();
    // Opening the menu also turns voice mode on if it was off; an active voice mode is left as it
    // is.
    if ((manager.GetMode() & PM_VOICE) == 0) {
        manager.SetModeFlags(PM_VOICE, PM_VOICE);
        UpdateToolCursor(pView);
    }
    CommandRegistry& registry = GetCommandRegistry();
    // Brings the actions' state up to date before the menu shows them.
    registry.UpdateAllActions();
    auto* pMenu = new QMenu(pView != nullptr ? pView->GetSafeHwnd() : nullptr);
    // popup() returns while the menu is still open, so the menu cannot be deleted here and deletes
    // itself on closing.
    pMenu->setAttribute(Qt::WA_DeleteOnClose);
    CString title;
    title.LoadString(UINT(ID_SET_VOICE_1));
    pMenu->setTitle(title.ToQString());
    IPropertiesOwner* pProperties = ScoreOpsAppProperties();
    for (int i = 0; i < 4; ++i) {
        // The actions belong to the registry, and addAction does not take ownership, so they
        // outlive the menu. The icon is set on the shared action and therefore shows wherever else
        // that action displays its icon.
        QVQtAction* pAction = registry.FindAction(ID_SET_VOICE_1 + i);
        if (pAction == nullptr)
            continue;
        QPixmap swatch(16, 16);
        const COLORREF colour =
            pProperties != nullptr ? COLORREF(pProperties->GetLocalDword(PropertyId(kScoreOpsPropVoiceColours + i))) : 0;
        // A COLORREF keeps red in its lowest byte, the reverse of Qt's order, so the channels are
        // taken out one by one: 0x000000FF gives red, not blue.
        swatch.fill(QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
        pAction->setIcon(QIcon(swatch));
        pMenu->addAction(pAction);
    }
    // Under the ribbon's Voice Color button; at the pointer when the page has none.
    IMainWindow* pMainFrame = ScoreOpsMainFrame();
    const CRect rectButton = pMainFrame != nullptr ? pMainFrame->GetVoiceButtonRect() : CRect();
    pMenu->popup(rectButton.IsRectEmpty() ? QCursor::pos() : QPoint(rectButton.left, rectButton.bottom));
}

// ---------------------------------------------------------------- controller curves

void CScoreViewOperations::SetControllerView(CQuavermill4View* pView, int nValue)
{
    ScoreContext* pContext = pView->GetContext();
    if (pContext == nullptr)
        return;
    // Changes only the low four bits and keeps the curve chosen in the high ones: 0x13 with value
    // 0 becomes 0x10. An unchanged value returns early, so the current symbol is not saved or
    // restored a second time.
    const int nFlags = pContext->GetControllerFlags();
    if ((nFlags & 0x0F) == nValue)
        return;
    pContext->SetControllerFlags((nFlags & 0xF0) | (nValue & 0x0F));
    CPaletteManager& manager = GetPaletteManager();
    if (nValue >= 2) {
        // Drawing a curve takes the mouse: the note tools rest meanwhile.
        manager.SaveCurrentSymbol();
        manager.SetModeFlags(PM_PALETTE_MASK, 0);
        manager.ClearToolSelection(TRUE);
    } else {
        // Values 0 and 1 leave the mouse to the note tools, so the symbol saved when drawing began
        // is brought back.
        manager.RestoreSavedSymbol();
    }
    UpdateToolCursor(pView);
}

void CScoreViewOperations::ShowControllerCurve(CQuavermill4View* pView, UINT nID)
{
    CQuavermill4View* pScorePane = ScoreOpsScorePane(pView);
    if (pScorePane == nullptr || pScorePane->GetContext() == nullptr)
        return;
    pView = pScorePane;
    ScoreContext* pContext = pView->GetContext();
    if (nID == ID_RUBATO_CURVE)
        GetPaletteManager().EndShiftNudge();
    // Any id other than the velocity command selects the tempo curve.
    const int nCurve = nID == ID_VELOCITY_CURVE ? kScoreOpsControllerVelocity : kScoreOpsControllerTempo;
    const int nFlags = pContext->GetControllerFlags();
    // Choosing the other curve switches to it and keeps the current display value: 0x13 becomes
    // 0x23. If nothing was shown, the line display is turned on, so 0x00 becomes 0x10 and then
    // 0x13.
    if ((nFlags & 0xF0) != nCurve) {
        pContext->SetControllerFlags(nCurve | (nFlags & 0x0F));
        if ((nFlags & 0x0F) == 0)
            SetControllerView(pView, kScoreOpsControllerLine);
    } else {
        // Choosing the same curve again turns a line off, 0x13 to 0x10. Another display value,
        // such as 0x12, first becomes the line, 0x13.
        SetControllerView(pView, (nFlags & 0x0F) == kScoreOpsControllerLine ? 0 : kScoreOpsControllerLine);
    }
    // Read again because the branches above may have changed the flags. At most one of the two
    // curves can be on, as they share the high bits.
    const int nNow = pContext->GetControllerFlags();
    const bool bVelocity = (nNow & 0xF0) == kScoreOpsControllerVelocity && (nNow & 0x0F) != 0;
    const bool bTempo = (nNow & 0xF0) == kScoreOpsControllerTempo && (nNow & 0x0F) != 0;
    pContext->SetCurvesShown(bVelocity, bTempo);
    CPaletteManager& manager = GetPaletteManager();
    // Hidden symbols follow the velocity curve: on while it shows, off otherwise, even if they
    // were switched on in another way. The XOR flips the bit, and the mask keeps the other mode
    // bits unchanged. The parts are laid out again only when the bit really changes.
    if (bVelocity != ((manager.GetMode() & PM_HIDDEN_SYMBOLS) != 0)) {
        manager.SetModeFlags(PM_HIDDEN_SYMBOLS, manager.GetMode() ^ PM_HIDDEN_SYMBOLS);
        ShowHiddenSymbolsState(bVelocity);
        if (CScore* pScore = pView->GetScore())
            pScore->RelayoutParts();
        pView->Invalidate(TRUE);
    }
    UpdateAllViews(pView);
    UpdateToolCursor(pView);
}

} // namespace qv
