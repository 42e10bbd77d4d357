// The score document's commands at document level of the command registry:
// playback, the MIDI views and the MIDI-to-score conversion act on the
// document's MIDI model, the recording options are program-wide settings,
// and the instrument templates and default tempo edit the score through
// their dialogs (the default tempo as one undo step). Space and "," play
// and rewind from anywhere in the program.
#include "Shell/Quavermill4Doc.h"

#include "Ids/CommandIds.h"
#include "MIDI/Playback/MidiPlayback.h"
#include "MIDI/Playback/MidiPlayer.h"
#include "Shell/Jukebox.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Frames/FrameWnd.h"
#include "Mac/MacMFC/Frames/MDIFrameWnd.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Shell/Quavermill4.h"
#include "Score/ApplicationProperty.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "UI/Consoles/MidiConsole.h"
#include "UI/DrumTrackCreateDialog.h"
#include "UI/MidiMetronomeDialog.h"
#include "UI/MidiPlayRangeDialog.h"
#include "UI/MidiViews/MidiFrame.h"
#include "UI/MidiViews/MidiKaraokeView.h"
#include "UI/MidiViews/MidiNewView.h"
#include "UI/MidiViews/MidiView.h"
#include "UI/Quavermill4View.h"
#include "UI/TempoDlg.h"

#include <algorithm>

#include <QtCore/QObject>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QWidget>

namespace qv {

namespace {

// Application properties of the recording options.
constexpr PropertyId kDocPropExternalTimer = 1430;
constexpr PropertyId kDocPropMetronome = 1431;
constexpr PropertyId kDocPropSynchroStart = 1440;

void Quavermill4DocCommandTable(CommandRegistry& registry)
{
    using D = CQuavermill4Doc;
    constexpr int L = kCommandLevelDocument;
    registry.AddCommand<D>(ID_INSTRUMENT_TEMPLATES, L, &D::OnInstrumentTemplates);
    registry.AddCommand<D>(ID_DEFAULT_TEMPO, L, &D::OnDefaultTempo);
    registry.AddCommand<D>(ID_PLAY_PAUSE, L, &D::OnPlayPause, &D::OnUpdateMidiCommand);
    registry.AddCommand<D>(ID_STOP, L, &D::OnStop, &D::OnUpdateMidiCommand);
    registry.AddCommand<D>(ID_REWIND, L, &D::OnRewind, &D::OnUpdateMidiCommand);
    registry.AddCommand<D>(ID_SET_PLAY_RANGE, L, &D::OnSetPlayRange, &D::OnUpdateMidiCommand);
    registry.AddCommand<D>(ID_PLAY_PAUSE_ALSO, L, &D::OnPlayPause);
    registry.AddCommand<D>(ID_PLAYBACK_CONSOLE, L, &D::OnPlaybackConsole, &D::OnUpdatePlaybackConsole);
    registry.AddCommand<D>(ID_CONVERT_MIDI_TO_ROZ, L, &D::OnConvertMidiToRoz, &D::OnUpdateConvertMidiToRoz);
    registry.AddCommand<D>(ID_ROZ_VIEW, L, &D::OnRozView);
    registry.AddCommand<D>(ID_MIDI_OVERVIEW, L, &D::OnOverview, &D::OnUpdateMidiCommand);
    registry.AddCommand<D>(ID_KARAOKE_VIEW, L, &D::OnKaraokeView, &D::OnUpdateKaraokeView);
    registry.AddCommand<D>(ID_PIANO_ROLL, L, &D::OnPianoRoll, &D::OnUpdateMidiCommand);
    registry.AddCommand<D>(ID_EVENT_LIST, L, &D::OnEventList, &D::OnUpdateMidiCommand);
    registry.AddCommand<D>(ID_MIDI_VIEWS, L, &D::OnMidiViews);
    for (int nID : {ID_RECORD, ID_RECORD_NEW_TRACK, ID_RECORD_STEP_TIME})
        registry.AddCommand<D>(nID, L, &D::OnRecord, &D::OnUpdateRecord);
    registry.AddCommand<D>(ID_DRUM_TRACK_PATTERN, L, &D::OnDrumTrackPattern, &D::OnUpdateDrumTrackPattern);
    registry.AddCommand<D>(ID_EXTERNAL_TIMER, L, &D::OnExternalTimer, &D::OnUpdateExternalTimer);
    registry.AddCommand<D>(ID_SYNCHRO_START, L, &D::OnSynchroStart, &D::OnUpdateSynchroStart);
    registry.AddCommand<D>(ID_METRONOME, L, &D::OnMetronome, &D::OnUpdateMetronome);
    registry.AddCommand<D>(ID_METRONOME_SETTINGS, L, &D::OnMetronomeSettings);
    registry.AddCommand<D>(ID_RANDOMIZER, L, &D::OnRandomizer, &D::OnUpdateRandomizer);
    registry.AddCommand<D>(ID_SWING, L, &D::OnSwing, &D::OnUpdateSwing);
    registry.AddShortcut(ID_REWIND, QKeySequence(QObject::tr(",")));
    registry.AddShortcut(ID_PLAY_PAUSE, QKeySequence(QObject::tr(" ")));
}

// A score window a third of the way down the area's left edge takes the
// area's full width and its upper two thirds.
void MakeRoomForKaraokeBelowScoreWindow()
{
    auto* pMainFrame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    QMdiArea* pArea = pMainFrame != nullptr ? pMainFrame->GetMdiArea() : nullptr;
    if (pArea == nullptr || pArea->viewMode() != QMdiArea::SubWindowView)
        return;
    const QSize area = pArea->viewport()->size();
    const QPoint probe(0, area.height() / 3);
    const QList<QMdiSubWindow*> windows = pArea->subWindowList(QMdiArea::StackingOrder);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        QMdiSubWindow* pWindow = *it;
        if (!pWindow->isVisible() || pWindow->isMinimized() || !pWindow->geometry().contains(probe))
            continue;
        auto* pFrame = dynamic_cast<CFrameWnd*>(CMDIFrameWnd::FindFrameOfWidget(pWindow));
        if (pFrame == nullptr || dynamic_cast<CQuavermill4View*>(pFrame->GetActiveView()) == nullptr)
            return;
        if (pWindow->isMaximized())
            pWindow->showNormal();
        pWindow->setGeometry(0, 0, area.width(), area.height() * 2 / 3);
        return;
    }
}

const bool s_bQuavermill4DocCommandsAnnounced =
    (RegisterCommandTable(CommandTableOwner::Quavermill4Doc, Quavermill4DocCommandTable), true);

} // namespace

// Play-Pause: a playing model pauses (the next play goes on from there);
// otherwise the model's player becomes current and plays from its position.
void CQuavermill4Doc::OnPlayPause()
{
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(GetMidi());
    if (pPlayer == nullptr)
        return;
    CMidiPlayback* pPlayback = GetMidiPlayback();
    if (pPlayer->IsPlaying()) {
        pPlayback->Stop();
        return;
    }
    // The jukebox's music is not cut off by a key press meant for a score.
    if (IsJukeboxPlaying())
        return;
    pPlayback->SetPlayer(pPlayer);
    pPlayback->Play();
}

// Stop ends playback and goes back to the start of the play range.
void CQuavermill4Doc::OnStop()
{
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(GetMidi());
    if (pPlayer == nullptr)
        return;
    if (pPlayer->IsPlaying())
        GetMidiPlayback()->Stop();
    pPlayer->Rewind();
}

void CQuavermill4Doc::OnRewind()
{
    if (!IsJukeboxPlaying())
        OnStop();
}

// The playback range window opens on this document's model, or the open one
// turns to it.
void CQuavermill4Doc::OnSetPlayRange()
{
    CMidiPlayRangeDialog::Open(GetMidi());
}

// The percussion of the document becomes a new drum pattern style; the
// dialog starts from the document's pattern and, on OK, the pattern keeps
// the name and genre the style was saved under.
void CQuavermill4Doc::OnDrumTrackPattern()
{
    CMidi* pMidi = GetMidi();
    if (pMidi == nullptr)
        return;
    CDrumTrackCreateDialog dialog(pMidi, AfxGetMainWnd());
    dialog.m_strName = m_drumData.GetName();
    dialog.m_nGenre = m_drumData.GetStyle();
    if (m_drumData.GetMeasures() != 0)
        dialog.m_nLength = m_drumData.GetMeasures();
    if (dialog.DoModal() != IDOK)
        return;
    m_drumData.SetName(dialog.m_strName);
    m_drumData.SetStyle(BYTE(dialog.m_nGenre));
}

// The event list and the overview open on what the user chooses in the
// "MIDI Views" dialog.
void CQuavermill4Doc::OnEventList()
{
    OpenMidiViewOfKind(CMidiNewView::kEventList);
}

void CQuavermill4Doc::OnOverview()
{
    OpenMidiViewOfKind(CMidiNewView::kOverview);
}

// The karaoke view shows every track, so no choice is asked for: an open
// karaoke window of the document comes to the front, else one opens. The
// score window at the area's left edge makes room below it first.
void CQuavermill4Doc::OnKaraokeView()
{
    if (GetMidi() == nullptr)
        return;
    MakeRoomForKaraokeBelowScoreWindow();
    if (CMidiKaraokeView* pKaraoke = FindKaraokeView()) {
        if (CFrameWnd* pFrame = pKaraoke->GetParentFrame())
            pFrame->ActivateFrame();
        return;
    }
    OpenChosenMidiView(CMidiNewView::kKaraoke, nullptr);
}

void CQuavermill4Doc::OnUpdateKaraokeView(CCmdUI* pCmdUI)
{
    OnUpdateMidiCommand(pCmdUI);
    pCmdUI->SetCheck(FindKaraokeView() != nullptr ? 1 : 0);
}

CMidiKaraokeView* CQuavermill4Doc::FindKaraokeView() const
{
    POSITION pos = GetFirstViewPosition();
    while (pos != nullptr) {
        if (auto* pKaraoke = dynamic_cast<CMidiKaraokeView*>(GetNextView(pos)))
            return pKaraoke;
    }
    return nullptr;
}

void CQuavermill4Doc::OpenMidiViewOfKind(int nKind)
{
    if (GetMidi() == nullptr)
        return;
    CMidiNewView dialog(this);
    dialog.m_nKind = nKind;
    if (dialog.DoModal() != IDOK)
        return;
    OpenChosenMidiView(dialog.m_nKind, dialog.GetSelectedTrack());
}

void CQuavermill4Doc::OpenChosenMidiView(int nKind, CMidiTrack* pTrack)
{
    CDocTemplate* pTemplate = nKind == CMidiNewView::kPianoRoll  ? GetPianoRollTemplate()
                              : nKind == CMidiNewView::kEventList ? GetEventListTemplate()
                              : nKind == CMidiNewView::kOverview  ? GetOverviewTemplate()
                              : nKind == CMidiNewView::kKaraoke   ? GetKaraokeTemplate()
                                                                  : nullptr;
    if (pTemplate == nullptr) {
        ReportCommandNotAvailable(ID_MIDI_VIEWS);
        return;
    }
    if (CFrameWnd* pFrame = OpenMidiViewFrame(this, pTemplate))
        SetMidiViewPartAndTrack(pFrame->GetActiveView(), nullptr, pTrack);
}

void CQuavermill4Doc::OnPlaybackConsole()
{
    CMidiConsole::Toggle(this);
}

void CQuavermill4Doc::ShowMidiConsole(bool bShow)
{
    // Shown, the console needs the model: one still to be built is built
    // first (the console following the score in front then shows it).
    if (bShow)
        GetMidi();
    CMidiConsole* pConsole = CMidiConsole::GetOpen();
    const bool bShowsThis = pConsole != nullptr && m_pMidi != nullptr && pConsole->GetMidi() == m_pMidi;
    if (bShow) {
        if (!bShowsThis)
            CMidiConsole::Toggle(this);
        else if (QWidget* pWindow = pConsole->GetSafeHwnd())
            pWindow->show();
        return;
    }
    if (!bShowsThis)
        return;
    // Closed from the event loop, never under the caller; a console that
    // meanwhile shows another model, or closed with its model, stays as it is.
    PostTask([pMidi = m_pMidi] {
        CMidiConsole* pOpen = CMidiConsole::GetOpen();
        if (pOpen != nullptr && pOpen->GetMidi() == pMidi)
            pOpen->Close();
    });
}

// Checked while the console shows this document's model.
void CQuavermill4Doc::OnUpdatePlaybackConsole(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(HasMidi() && !IsJukeboxPlaying() ? TRUE : FALSE);
    const CMidiConsole* pConsole = CMidiConsole::GetOpen();
    pCmdUI->SetCheck(pConsole != nullptr && m_pMidi != nullptr && pConsole->GetMidi() == m_pMidi ? 1 : 0);
}

void CQuavermill4Doc::OnMidiConsoleClosed()
{
    OnConvertMidiToRoz();
}

// The "MIDI Views" dialog chooses the kind and the track.
void CQuavermill4Doc::OnMidiViews()
{
    if (GetMidi() == nullptr)
        return;
    CMidiNewView dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    OpenChosenMidiView(dialog.m_nKind, dialog.GetSelectedTrack());
}

// The piano roll opens on the model's first part in a frame of its own.
void CQuavermill4Doc::OnPianoRoll()
{
    OpenPianoRoll(this, GetPianoRollTemplate());
}

// From a MIDI view the score window comes back to the front; a pure MIDI
// document has none and is converted to a score instead.
void CQuavermill4Doc::OnRozView()
{
    if (m_pScore == nullptr) {
        OnConvertMidiToRoz();
        return;
    }
    if (CQuavermill4View* pView = FindScorePaneView()) {
        if (CFrameWnd* pFrame = pView->GetParentFrame())
            pFrame->ActivateFrame();
    }
}

void CQuavermill4Doc::OnUpdateMidiCommand(CCmdUI* pCmdUI)
{
    // Play-Pause, Stop and Rewind play the model, Set Play Range sets what
    // they play and the MIDI views show it.
    const bool bPlaysModel = pCmdUI->m_nID == ID_PLAY_PAUSE || pCmdUI->m_nID == ID_STOP || pCmdUI->m_nID == ID_REWIND ||
                             pCmdUI->m_nID == ID_SET_PLAY_RANGE;
    const bool bShowsModel = pCmdUI->m_nID >= ID_PIANO_ROLL && pCmdUI->m_nID <= ID_KARAOKE_VIEW;
    // While the jukebox plays, the player is its own.
    pCmdUI->Enable((bPlaysModel || bShowsModel) && HasMidi() && !IsJukeboxPlaying() ? TRUE : FALSE);
}

void CQuavermill4Doc::OnUpdateConvertMidiToRoz(CCmdUI* pCmdUI)
{
    // Only a pure MIDI document, whose model plays no score of its own.
    pCmdUI->Enable(m_pMidi != nullptr && m_pScore == nullptr ? TRUE : FALSE);
}

namespace {

// Some staff's voice plays through a percussion instrument.
bool PlaysPercussion(const CScore& score)
{
    for (int i = 0; i < score.GetPartCount(); ++i)
        for (CStaff* pStaff : score.GetPart(i)->GetSystemManager()->GetStaves())
            for (int nVoice = 0; nVoice < CStaff::kVoices; ++nVoice) {
                const CMidiInstrument* pInstrument = pStaff->GetVoiceInstrument(nVoice);
                if (pInstrument != nullptr && pInstrument->IsPercussion())
                    return true;
            }
    return false;
}

} // namespace

// Offered while some percussion instrument of the model plays something.
void CQuavermill4Doc::OnUpdateDrumTrackPattern(CCmdUI* pCmdUI)
{
    // The uses are the model's events: a model still to be built is built
    // for them only where some staff plays through a percussion instrument
    // (without one there are none to count).
    if (m_bMidiPending && m_pScore != nullptr && !PlaysPercussion(*m_pScore)) {
        pCmdUI->Enable(FALSE);
        return;
    }
    CMidi* pMidi = GetMidi();
    const CMidiInstrumentList* pList = pMidi != nullptr ? pMidi->GetInstrumentList() : nullptr;
    int nUses = 0;
    const auto count = [&nUses](const CMidiInstrument* pInstrument) {
        if (pInstrument != nullptr && pInstrument->IsPercussion())
            nUses += pInstrument->GetEventCount();
    };
    if (pList != nullptr)
        std::for_each(pList->GetInstruments().begin(), pList->GetInstruments().end(), count);
    // A score's model keeps no list: its instruments are its staves' voices.
    for (int i = 0; pMidi != nullptr && m_pScore != nullptr && i < m_pScore->GetPartCount(); ++i)
        for (CStaff* pStaff : m_pScore->GetPart(i)->GetSystemManager()->GetStaves())
            for (int nVoice = 0; nVoice < CStaff::kVoices; ++nVoice)
                count(pStaff->GetVoiceInstrument(nVoice));
    pCmdUI->Enable(nUses > 0 ? TRUE : FALSE);
}

void CQuavermill4Doc::OnRecord() {}

void CQuavermill4Doc::OnUpdateRecord(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(FALSE);
    pCmdUI->SetCheck(0);
}

void CQuavermill4Doc::OnExternalTimer()
{
    if (CQuavermill4App* pApp = GetApp())
        pApp->SetBool(kDocPropExternalTimer, pApp->GetBool(kDocPropExternalTimer) != FALSE ? FALSE : TRUE);
}

void CQuavermill4Doc::OnUpdateExternalTimer(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(ApplicationBoolProperty(kDocPropExternalTimer, false) ? 1 : 0);
}

void CQuavermill4Doc::OnSynchroStart()
{
    if (CQuavermill4App* pApp = GetApp())
        pApp->SetBool(kDocPropSynchroStart, pApp->GetBool(kDocPropSynchroStart) != FALSE ? FALSE : TRUE);
}

void CQuavermill4Doc::OnUpdateSynchroStart(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(ApplicationBoolProperty(kDocPropSynchroStart, false) ? 1 : 0);
}

void CQuavermill4Doc::OnMetronome()
{
    if (CQuavermill4App* pApp = GetApp())
        pApp->SetBool(kDocPropMetronome, pApp->GetBool(kDocPropMetronome) != FALSE ? FALSE : TRUE);
}

void CQuavermill4Doc::OnUpdateMetronome(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(ApplicationBoolProperty(kDocPropMetronome, false) ? 1 : 0);
}

// The values are stored by the dialog's OK.
void CQuavermill4Doc::OnMetronomeSettings()
{
    CMidiMetronomeDialog dialog;
    dialog.DoModal();
}

void CQuavermill4Doc::OnDefaultTempo()
{
    if (m_pScore == nullptr)
        return;
    CTempoDlg dialog;
    m_pScore->GetDefaultTempo(&dialog.m_nBeatUnit, &dialog.m_nDots, &dialog.m_nTempo);
    if (dialog.DoModal() != IDOK)
        return;
    m_pScore->SetDefaultTempoUndoable(m_pTransaction.get(), dialog.m_nBeatUnit, dialog.m_nDots, dialog.m_nTempo);
    // The model plays the score again from its new opening tempo.
    RebuildMidiDocumentViews(this);
}

} // namespace qv
