// The main frame's commands: those that belong to no document (the tabbed
// view, MIDI echo, the mini console, playback set-up, MIDI panic, the
// jukebox, the score structure, the task window, the instrument plug-in's
// editor, the transport keys, the palette-tool search), entered into the
// command registry at main-window level once per program run; and the
// welcome dialog of start-up.
#include "Ids/CommandIds.h"
#include "Ids/PropertyIds.h"
#include "MIDI/Playback/MidiPlayback.h"
#include "Shell/MainFrm.h"
#include "MIDI/Timer/Timer16.h"
#include "MIDI/NativeSounds/NativeSoundsDevice.h"
#include "MIDI/NativeSounds/Vst/VstPlaybackSetupDialog.h"
#include "UI/Consoles/MidiConsole.h"
#include "UI/Consoles/MiniConsole.h"
#include "Shell/JukeboxDialog.h"
#include "Shell/JukeboxFloating.h"
#include "UI/MidiDeviceDialog.h"
#include "UI/ScoreStructure.h"
#include "UI/ScrStrucDlg.h"
#include "UI/TaskDlg.h"
#include "UI/WelcomeDlg.h"

#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Frames/FrameWnd.h"
#include "Mac/MacMFC/Frames/StatusBar.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Shell/Quavermill4.h"
#include "Score/ApplicationProperty.h"

#include <QtWidgets/QMdiArea>

namespace qv {

namespace {

// Application properties the commands change.
constexpr PropertyId kMainFramePropTabbedView = 8350;
constexpr PropertyId kMainFramePropEcho = 1429;
// The playback console's command, a toggle.
// The instrument plug-in device's editor window: the one of the plug-in it plays.
constexpr int kMainFrameVstEditor = 0;
// Shows a window and makes it active.
constexpr int kMainFrameShowPlayer = 5; // SW_SHOW

void MainFrameCommandTable(CommandRegistry& registry)
{
    using F = CMainFrame;
    constexpr int L = kCommandLevelMainWindow;
    registry.AddCommand<F>(ID_TABBED_VIEW, L, &F::OnToggleTabbedView, &F::OnUpdateTabbedView);
    registry.AddCommand<F>(ID_MINI_CONSOLE, L, &F::OnToggleMiniConsole, &F::OnUpdateMiniConsole);
    registry.AddCommand<F>(ID_MIDI_ECHO, L, &F::OnToggleEcho, &F::OnUpdateEcho);
    registry.AddCommand<F>(ID_PLAYBACK_SETUP, L, &F::OnPlaybackSetup);
    registry.AddCommand<F>(ID_TASK_WINDOW, L, &F::OnTaskWindow);
    registry.AddCommand<F>(ID_SCORE_STRUCTURE, L, &F::OnScoreStructure);
    registry.AddCommandRange<F>(ID_TRANSPORT_REWIND, ID_TRANSPORT_PLAY, L, &F::OnTransport, &F::OnUpdateTransport);
    registry.AddCommand<F>(ID_VST_EDITOR, L, &F::OnVstEditor, &F::OnUpdateVstEditor);
    registry.AddCommand<F>(ID_MIDI_PANIC, L, &F::OnMidiPanic);
    registry.AddCommand<F>(ID_JUKEBOX, L, &F::OnJukebox);
    registry.AddCommand<F>(ID_FIND_PALETTE_TOOL, L, &F::OnFindPaletteTool);
    registry.AddCommand<F>(ID_PRINT_PREVIEW_MODE, L, &F::OnToolBarCommand, &F::OnUpdatePrintPreviewMode);
    for (int nID : {ID_MAIN_FRAME_NO_OP_1, ID_VIEW_TOOLBAR, ID_MAIN_FRAME_NO_OP_2, ID_MAIN_FRAME_NO_OP_3})
        registry.AddCommand<F>(nID, L, &F::OnToolBarCommand, &F::OnUpdateToolBarCommand);
}

const bool s_bMainFrameCommandsAnnounced =
    (RegisterCommandTable(CommandTableOwner::MainFrame, MainFrameCommandTable), true);

} // namespace

void CMainFrame::OnToggleTabbedView()
{
    if (CQuavermill4App* pApp = GetApp())
        pApp->SetBool(kMainFramePropTabbedView, pApp->GetBool(kMainFramePropTabbedView) != FALSE ? FALSE : TRUE);
}

void CMainFrame::OnUpdateTabbedView(CCmdUI* pCmdUI)
{
    const bool bTabbed = ApplicationBoolProperty(kMainFramePropTabbedView, false);
    pCmdUI->SetCheck(bTabbed ? 1 : 0);
    if (m_pMdiArea == nullptr)
        return;
    const QMdiArea::ViewMode mode = bTabbed ? QMdiArea::TabbedView : QMdiArea::SubWindowView;
    if (m_pMdiArea->viewMode() != mode) {
        m_pMdiArea->setViewMode(mode);
        if (bTabbed)
            m_pMdiArea->setTabsClosable(true);
    }
}

void CMainFrame::OnToggleEcho()
{
    // The echo of recorded events starts and stops with the playback object.
    if (CQuavermill4App* pApp = GetApp())
        pApp->SetBool(kMainFramePropEcho, pApp->GetBool(kMainFramePropEcho) != FALSE ? FALSE : TRUE);
}

void CMainFrame::OnUpdateEcho(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(ApplicationBoolProperty(kMainFramePropEcho, false) ? 1 : 0);
}

void CMainFrame::OnToggleMiniConsole()
{
    if (m_pMiniConsole == nullptr)
        return;
    m_pMiniConsole->SetShown(!m_pMiniConsole->IsShown());
    // The floating mini console and the playback console are not shown together.
    if (m_pMiniConsole->IsShown()) {
        if (QAction* pConsole = GetCommandRegistry().FindAction(ID_PLAYBACK_CONSOLE);
            pConsole != nullptr && pConsole->isChecked())
            pConsole->trigger();
    }
}

void CMainFrame::OnUpdateMiniConsole(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_pMiniConsole != nullptr && m_pMiniConsole->IsShown() ? 1 : 0);
}

void CMainFrame::OnPlaybackSetup()
{
    // The outputs change under a running playback otherwise.
    if (CMidiPlayback* pPlayback = FindMidiPlayback())
        pPlayback->Stop();
    CMidiDeviceDialog dialog(this);
    dialog.DoModal();
    // The console's strips list the ports afresh.
    UpdateMidiConsole(nullptr, CMidiConsole::kHintDevices, nullptr);
    // An instrument plug-in chosen as output shows its editor at once.
    if (CNativeSoundsDevice* pVst = GetNativeSoundsDevice(kVstDeviceIndex))
        pVst->ShowEditorWindow(kMainFrameVstEditor);
}

void CMainFrame::OnVstSetup()
{
    CVstPlaybackSetupDialog dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    // The device plays the list's top entry only once its host loads anew.
    if (CNativeSoundsDevice* pVst = GetNativeSoundsDevice(kVstDeviceIndex)) {
        pVst->Close();
        pVst->Open();
    }
}

void CMainFrame::OnTaskWindow()
{
    CTaskDlg dialog;
    dialog.DoModal();
}

void CMainFrame::ShowWelcome()
{
    CQuavermill4App* pApp = GetApp();
    if (pApp == nullptr || pApp->GetBool(PROP_SHOW_WELCOME) == FALSE)
        return;
    CWelcomeDlg dialog;
    dialog.DoModal();
    pApp->SetBool(PROP_SHOW_WELCOME, dialog.GetShowAgain());
}

void CMainFrame::OnScoreStructure()
{
    CScrStrucDlg dialog;
    const CScrStrucSourceIndex index(&dialog.m_initial, CScrStrucSourceIndex::OpenScoreDocuments());
    if (dialog.DoModal() != IDOK)
        return;
    std::vector<CScrStrucDoc> documents;
    index.Convert(dialog.m_initial, &documents);
    CScoreStructure4 structure;
    ApplyScoreStructure(&structure, documents);
}

// Whatever sounds stops: the playback, a note the editor is previewing and
// every key still held on any port (a hung note after a crash of a sound
// module is what a user reaches for this with).
void CMainFrame::OnMidiPanic()
{
    CMidiPlayback* pPlayback = GetMidiPlayback();
    pPlayback->Stop();
    pPlayback->StopPreviewEvent();
    AllNotesOff16();
}

// The floating player, while there is one, comes to the front; otherwise
// the play list opens, and "Play this list" shows the player, which plays it.
void CMainFrame::OnJukebox()
{
    if (CJukeboxFloating* pPlayer = CJukeboxFloating::GetInstance(false, nullptr)) {
        pPlayer->BringWindowToTop();
        return;
    }
    CJukeboxDialog dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    if (CJukeboxFloating* pPlayer = CJukeboxFloating::GetInstance(true, this))
        pPlayer->ShowWindow(kMainFrameShowPlayer);
}

void CMainFrame::OnVstEditor()
{
    CNativeSoundsDevice* pVst = GetNativeSoundsDevice(kVstDeviceIndex);
    if (pVst == nullptr)
        return;
    if (pVst->IsEditorWindowVisible(kMainFrameVstEditor))
        pVst->HideEditorWindow(kMainFrameVstEditor);
    else
        pVst->ShowEditorWindow(kMainFrameVstEditor);
}

void CMainFrame::OnUpdateVstEditor(CCmdUI* pCmdUI)
{
    CNativeSoundsDevice* pVst = GetNativeSoundsDevice(kVstDeviceIndex);
    pCmdUI->Enable(pVst != nullptr ? TRUE : FALSE);
    pCmdUI->SetCheck(pVst != nullptr && pVst->IsEditorWindowVisible(kMainFrameVstEditor) ? 1 : 0);
}

void CMainFrame::OnFindPaletteTool()
{
    // Without a document window there is no status bar with a search field.
    CStatusBarMac* pBar = GetShownStatusBar();
    if (pBar == nullptr || pBar->GetSearchField() == nullptr) {
        ReportCommandNotAvailable(ID_FIND_PALETTE_TOOL);
        return;
    }
    pBar->FocusSearch();
}

// The mini console's buttons: to the beginning, stop, play/pause.
void CMainFrame::OnTransport(UINT nID)
{
    if (m_pMiniConsole == nullptr)
        return;
    if (nID == ID_TRANSPORT_REWIND)
        m_pMiniConsole->OnRewind();
    else if (nID == ID_TRANSPORT_STOP)
        m_pMiniConsole->OnStop();
    else
        m_pMiniConsole->OnPlay();
}

void CMainFrame::OnUpdateTransport(CCmdUI* pCmdUI)
{
    if (m_pMiniConsole != nullptr)
        m_pMiniConsole->OnUpdateTransport(pCmdUI);
    else
        pCmdUI->Enable(FALSE);
}

void CMainFrame::OnUpdatePrintPreviewMode(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_nRibbonMode == kRibbonModePrintPreview ? TRUE : FALSE);
}

void CMainFrame::OnToolBarCommand() {}

void CMainFrame::OnUpdateToolBarCommand(CCmdUI*) {}

} // namespace qv
