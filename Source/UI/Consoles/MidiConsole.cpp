/*
 * Runs the one open playback console, a tool window that shows a CMidi model's transport,
 * position, tempo, master volume, transposition and track strips. Toggle opens it, points it at
 * another model or closes it, and s_pOpen holds it for the program-wide entries. Changes come in
 * as hint codes or playback callbacks, after which the update methods read the model and its
 * player again. User input goes to the document's commands, to the model or to the timer as packed
 * words. RefreshAll rebuilds the contents for a model; OnClose ends the console's life.
 */
#include "UI/Consoles/MidiConsole.h"

#include "Ids/CommandIds.h"
#include "Ids/PropertyIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiChannelMap.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/Playback/MidiPlayer.h"
#include "MIDI/Timer/MidiOut16.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "UI/ScoreWindowDoc.h"
#include "Score/ApplicationProperty.h"
#include "Score/Operations/UndoHistory.h"
#include "UI/Consoles/MiniConsole.h"
#include "UI/Consoles/TrackStrip.h"
#include "UI/StyleSheets.h"
#include "UI/Theme.h"
#include "UI/WindowPlacement.h"

#include "ui_MidiConsole.h"
#include "ui_MidiConsoleChannels.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr int kIconRewind = 647971;
constexpr int kIconStop = 647972;
constexpr int kIconPlay = 647973;
constexpr ThemeColorRole kSeparatorColor = 5;
// Timer16's control words: a port's master volume in percent, the
// transposition of every channel.
constexpr DWORD kMasterVolumeWord = 133;
constexpr DWORD kTranspositionWord = 130;
// A plain MIDI port leaves its volume to the timer's scaling.
constexpr WORD kTechnologyPort = 1;
constexpr DWORD kCapsVolume = 1;
constexpr DWORD kCapsLRVolume = 2;

// Position reports of the player ignored after the thumb was let go, so
// that it does not jump back.
int s_nSkipPositions = 0;

// Without a theme it answers 0, which the buttons take as no picture: ApplyState leaves their
// style sheet alone and OnInitDialog falls back on the style's icons.
int Icon(int nCommand, int nState)
{
    CTheme* pTheme = GetTheme();
    return pTheme != nullptr ? pTheme->GetCommandIconForState(nCommand, nState, 0, false) : 0;
}

// There is no stored pause flag in the model's answer: a model that is not playing counts as
// paused when its player stands anywhere but the start.
bool IsPaused(CMidi* pMidi)
{
    // Play-pause stops the timer and keeps the position.
    if (pMidi == nullptr || pMidi->IsPlaying())
        return false;
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(pMidi);
    return pPlayer != nullptr && !pPlayer->IsAtStart();
}

} // namespace

// Set by the constructor and cleared by OnClose or the destructor, if it still points at the
// console being closed.
CMidiConsole* CMidiConsole::s_pOpen = nullptr;

// ==================================================== program-wide entries

void UpdateMidiConsole(CDocument* pDocument, int nCode, const void* pData)
{
    // OnUpdateHint does not look at the document, so a hint from another one makes the console
    // read its own model again.
    if (CMidiConsole* pConsole = CMidiConsole::GetOpen())
        pConsole->OnUpdateHint(pDocument, nCode, pData);
}

void UpdateMidiConsolePosition(CMidi* pMidi)
{
    CMidiConsole* pConsole = CMidiConsole::GetOpen();
    if (pConsole != nullptr && pMidi != nullptr && pConsole->GetMidi() == pMidi)
        pConsole->UpdatePosition();
}

// Answers -1 when no listed port is selected and, with bSingleOnly, when several are. x & (x - 1)
// clears the lowest set bit: 6 & 5 leaves 4, so more than one is selected, while 4 & 3 leaves 0.
// Otherwise the first selected port in list order is returned.
int GetSelectedMidiPort(bool bSingleOnly)
{
    const CMidiChannelMap* pMap = GetMidiChannelMap();
    const DWORD dwMask = pMap->GetSelectedPorts();
    if (bSingleOnly && (dwMask & (dwMask - 1)) != 0)
        return -1;
    for (const CMidiPortInfo& port : pMap->GetPorts())
        if (port.IsSelectedIn(dwMask))
            return port.GetPortNumber();
    return -1;
}

void CMidiConsole::Toggle(CScoreWindowDoc* pDocument)
{
    CMidi* pMidi = pDocument != nullptr ? pDocument->GetMidi() : nullptr;
    if (pMidi == nullptr)
        return;
    // The same command closes the console when it already shows this model; for another model the
    // open window is kept and given the new one.
    if (s_pOpen != nullptr && s_pOpen->GetMidi() == pMidi) {
        s_pOpen->Close();
        return;
    }
    if (s_pOpen != nullptr) {
        s_pOpen->SetMidi(pMidi);
    } else {
        // The constructor puts the console into s_pOpen; after a failed Create the destructor
        // takes it out again.
        auto* pConsole = new CMidiConsole(pMidi);
        if (!pConsole->Create(IDD, nullptr)) {
            delete pConsole;
            return;
        }
    }
    if (s_pOpen == nullptr || s_pOpen->GetSafeHwnd() == nullptr)
        return;
    s_pOpen->GetSafeHwnd()->show();
    // The floating mini console gives way to the console.
    CommandRegistry& registry = GetCommandRegistry();
    // Triggering a checkable action flips it, hence the test: an unchecked one would bring the
    // mini console up.
    if (QAction* pMini = registry.FindAction(ID_MINI_CONSOLE); pMini != nullptr && pMini->isChecked())
        pMini->trigger();
}

void CMidiConsole::ForgetModel(const CMidi* pMidi)
{
    if (s_pOpen == nullptr || pMidi == nullptr || s_pOpen->m_pMidi != pMidi)
        return;
    // The strips and m_pMidi let go of the model before Close runs. With the notify flag off,
    // OnClose does not ask for its document either.
    s_pOpen->m_strips.ForgetModel();
    s_pOpen->m_pMidi = nullptr;
    s_pOpen->m_bNotifyDocumentOnClose = false;
    s_pOpen->Close();
}

void CMidiConsole::AfterStepReplayed(CScoreWindowDoc* pDocument)
{
    // While it plays the player keeps them; it reads them again at the next start.
    CMidi* pMidi = s_pOpen != nullptr ? s_pOpen->m_pMidi : nullptr;
    if (pMidi == nullptr || pDocument == nullptr || pMidi->GetDocument() != pDocument || pMidi->IsPlaying())
        return;
    for (CTrPlayCtrls* pStrip : s_pOpen->m_strips.GetStrips())
        if (CMidiInstrument* pInstrument = pStrip->GetInstrument()) {
            pInstrument->RefreshVolume(pStrip->GetTrack(), 0);
            pInstrument->RefreshPan(pStrip->GetTrack(), 0);
        }
    RefreshMidiConsoleStrips(nullptr, CTrPlayCtrls::kVolume, CTrPlayCtrls::kPanText);
}

namespace {

// Set up during static initialisation. The notifier the setter returns is called first, so one
// registered earlier still runs. A document of another class becomes null in the cast and
// AfterStepReplayed ignores it.
[[maybe_unused]] const StepReplayedNotifier s_pfnPreviousStepReplayed =
    SetStepReplayedNotifier([](IScoreDocument* pDocument) {
        if (s_pfnPreviousStepReplayed != nullptr)
            s_pfnPreviousStepReplayed(pDocument);
        CMidiConsole::AfterStepReplayed(dynamic_cast<CScoreWindowDoc*>(pDocument));
    });

} // namespace

void CMidiConsole::FollowDocument(CScoreWindowDoc* pDocument)
{
    // A model still to be built is followed once it is built (the document
    // calls again), so that a score window opens without waiting for it.
    if (pDocument != nullptr && pDocument->IsMidiModelPending())
        return;
    CMidi* pMidi = pDocument != nullptr ? pDocument->GetMidi() : nullptr;
    if (pMidi == nullptr)
        return;
    // The mini console follows whether or not the console is open. The open console is left alone
    // when it already shows the model, as SetMidi would tear down and rebuild its strips.
    CQVMiniConsole::SetMidi(pMidi);
    if (s_pOpen != nullptr && s_pOpen->m_bFollowActiveFrame && s_pOpen->m_pMidi != pMidi)
        s_pOpen->SetMidi(pMidi);
}

// ============================================================ the console

CMidiConsole::CMidiConsole(CMidi* pMidi, CWnd* pParentWnd)
    : CDialog(IDD, pParentWnd)
    , m_strips(pMidi)
    , m_pSelf(this, [](CMidiConsole*) {})
{
    // m_pSelf has a deleter that does nothing, so it owns nothing: it lets posted tasks hold a
    // weak pointer that expires once OnClose or the destructor resets it.
    s_pOpen = this;
    m_pMidi = pMidi;
    RefreshChannelAssignment(pMidi);
    if (CMidiPlayback* pPlayback = GetMidiPlayback())
        pPlayback->AddListener(this);
    RegisterFormFactory<Ui::CMidiConsole>([this](Ui::CMidiConsole& ui, QVQtDialog*) {
        // Runs when the form is built. OnDestroy clears m_pUi again, and many methods test it to
        // learn whether the window still exists.
        m_pUi = &ui;
        Ui::QVQtMidiConsoleChannelsWidget& channels = *ui.channelsWidget->Form();
        // The data exchange and SubclassDlgItem find controls by these ids, so they must be set
        // before OnInitDialog looks them up.
        SetControlID(channels.labelMute, IDC_MUTE_LABEL, 0);
        SetControlID(channels.labelChannel, IDC_CHANNEL_LABEL, 0);
        SetControlID(ui.labelMeasureBeatValue, IDC_POSITION_TEXT, 0);
        SetControlID(ui.labelVolValue, IDC_VOLUME_TEXT, 0);
        SetControlID(ui.btnTempo, IDC_TEMPO_BUTTON, 0);
        SetControlID(ui.labelTempoValue, IDC_TEMPO_TEXT, 0);
        SetControlID(ui.sliderVol, IDC_VOLUME_SLIDER, 0);
        SetControlID(ui.sliderFastFrwd, IDC_POSITION_SLIDER, 0);
        SetControlID(ui.comboBoxTransposition, IDC_TRANSPOSITION, 0);
        SetControlID(channels.btnLock, IDC_LOCK_ALL, 0);
        SetControlID(channels.btnPartName, IDC_PART_NAME_BUTTON, 0);
        SetControlID(ui.btnRestoreDefault, IDC_RESTORE_DEFAULTS, 0);
        SetControlID(ui.btnRewind, IDC_REWIND, 0);
        SetControlID(ui.btnStop, IDC_STOP, 0);
        SetControlID(ui.btnPlay, IDC_PLAY, 0);
    });
}

// Repeats the clean-up of OnClose for a console deleted without it, as Toggle does when Create
// fails. m_pSelf goes before the strips and the window, so posted tasks no longer reach a
// half-destroyed console.
CMidiConsole::~CMidiConsole()
{
    if (s_pOpen == this)
        s_pOpen = nullptr;
    if (CMidiPlayback* pPlayback = FindMidiPlayback())
        pPlayback->RemoveListener(this);
    m_pSelf.reset();
    m_strips.DestroyStrips();
    DestroyWindow();
}

CScoreWindowDoc* CMidiConsole::GetDocument() const
{
    return ScoreDocumentOf(m_pMidi);
}

void CMidiConsole::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MUTE_LABEL, m_muteLabel);
    DDX_Control(pDX, IDC_CHANNEL_LABEL, m_channelLabel);
    DDX_Control(pDX, IDC_POSITION_TEXT, m_positionText);
    DDX_Control(pDX, IDC_VOLUME_TEXT, m_volumeText);
    DDX_Control(pDX, IDC_TEMPO_BUTTON, m_tempoButton);
    DDX_Control(pDX, IDC_TEMPO_TEXT, m_tempoText);
    // The sliders are bound once, before Attach doubles their control ids; a later exchange would
    // no longer find them under the form's own ids.
    if (m_volume.GetAttached() == nullptr) {
        DDX_Control(pDX, IDC_VOLUME_SLIDER, m_volumeBar);
        DDX_Control(pDX, IDC_POSITION_SLIDER, m_positionBar);
    }
    DDX_Control(pDX, IDC_TRANSPOSITION, m_transposition);
    DDX_Control(pDX, IDC_LOCK_ALL, m_lockAll);
}

BOOL CMidiConsole::OnInitDialog()
{
    // Anything but 1 keeps OnMove from saving, so moves during set-up do not overwrite the stored
    // position before it is read.
    m_nReady = 0;
    CDialog::OnInitDialog();
    QWidget* pWidget = GetSafeHwnd();
    Ui::CMidiConsole& ui = *m_pUi;
    pWidget->setWindowFlag(Qt::Tool, true);
    if (CTheme* pTheme = GetTheme()) {
        ui.frame->setStyleSheet(QString("color: %1").arg(pTheme->GetColor(kSeparatorColor).name()));
        ui.btnTempo->setStyleSheet(pTheme->BuildColoredToolButtonStyleSheet());
        ui.btnRestoreDefault->setStyleSheet(pTheme->BuildColoredToolButtonStyleSheet());
    }
    // Escape closes the console (a dialog's own Escape does nothing here).
    auto* pKeys = new LambdaEventFilter(pWidget);
    pKeys->SetHandler(QEvent::KeyPress, [this](QObject*, QEvent* pEvent) {
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        if (pKey->key() != Qt::Key_Escape)
            return false;
        // The key is passed on as the WM_KEYDOWN message that PreTranslateMessage expects, 27
        // being Escape; the answer decides whether Qt still handles the key.
        MSG msg{};
        msg.message = WM_KEYDOWN;
        msg.wParam = 27;
        return PreTranslateMessage(&msg) != FALSE;
    });
    pKeys->SetHandler(QEvent::Move, [this](QObject*, QEvent*) {
        OnMove(0, 0);
        return false;
    });
    pWidget->installEventFilter(pKeys);

    QObject::connect(ui.btnPlay, &QToolButton::clicked, this, [this] { OnPlay(); });
    QObject::connect(ui.btnRewind, &QToolButton::clicked, this, [this] { OnRewind(); });
    QObject::connect(ui.btnStop, &QToolButton::clicked, this, [this] { OnStop(); });
    QObject::connect(ui.btnTempo, &QToolButton::clicked, this, [this] { OnSetDefaultTempo(); });
    QObject::connect(ui.btnRestoreDefault, &QToolButton::clicked, this, [this] { OnRestoreDefaults(); });
    Ui::QVQtMidiConsoleChannelsWidget& channels = *ui.channelsWidget->Form();
    QObject::connect(channels.btnLock, &QToolButton::clicked, this, [this] { OnLockAll(); });
    QObject::connect(channels.btnPort, &QToolButton::clicked, this,
                     [] { GetCommandRegistry().PostCommand(ID_PLAYBACK_SETUP); });
    QObject::connect(channels.btnPartName, &QToolButton::clicked, this, [] {
        if (QAction* pAction = GetCommandRegistry().FindAction(ID_SYSTEM_MANAGER))
            pAction->trigger();
    });
    QObject::connect(ui.comboBoxTransposition, &QComboBox::currentIndexChanged, this,
                     [pWeak = std::weak_ptr<CMidiConsole>(m_pSelf)] {
                         // Taken up after the combo box has finished its own event.
                         // OnTranspositionChanged reads the box at that time, so of several quick
                         // changes the last one counts.
                         PostTask([pWeak] {
                             if (auto pConsole = pWeak.lock())
                                 pConsole->OnTranspositionChanged();
                         });
                     });
    for (CScrollBar* pBar : {&m_volumeBar, &m_positionBar})
        QObject::connect(pBar, &CScrollBar::scrollActionTriggered, this,
                         [this](UINT nCode, UINT nPos, CScrollBar* pScrollBar) { OnHScroll(nCode, nPos, pScrollBar); });

    const QRect geometry = pWidget->geometry();
    // The stored place is used as it is; the task that RefreshAll posts pulls the window inside
    // the work area.
    pWidget->move(ApplicationIntProperty(PROP_PLAYBACK_CONSOLE_X, 100),
                  ApplicationIntProperty(PROP_PLAYBACK_CONSOLE_Y, 100));
    pWidget->resize(geometry.width(), std::max(0, geometry.height() - 1));

    m_volume.Attach(&m_volumeBar);
    m_position.Attach(&m_positionBar);
    if (CTheme* pTheme = GetTheme()) {
        auto image = [pTheme](int n) { return pTheme->GetSliderImageId(kSliderConsoleScrollBar, n); };
        m_volumeBar.SetSliderStyle(image(0), image(2), image(4), image(3), image(5));
        m_position.SetStyle(image(0), image(2), image(4), image(3), image(5));
    }
    // The buttons need their windows first: ApplyState does nothing while m_hWnd is null, so
    // pictures set earlier would not show.
    m_rewind.SubclassDlgItem(IDC_REWIND, this);
    m_stop.SubclassDlgItem(IDC_STOP, this);
    m_play.SubclassDlgItem(IDC_PLAY, this);
    ApplyButtonStates();
    // Without a theme's pictures the buttons show the style's own.
    if (GetTheme() == nullptr) {
        ui.btnRewind->setIcon(pWidget->style()->standardIcon(QStyle::SP_MediaSkipBackward));
        ui.btnPlay->setIcon(pWidget->style()->standardIcon(QStyle::SP_MediaPlay));
        ui.btnStop->setIcon(pWidget->style()->standardIcon(QStyle::SP_MediaStop));
    }

    RefreshAll();
    m_nReady = 1;
    RefreshMidiConsoleStrips(nullptr, CTrPlayCtrls::kVolume, CTrPlayCtrls::kVolumeText);
    SetSizePolicy(1, 3);
    PostTask([pWeak = std::weak_ptr<CMidiConsole>(m_pSelf)] {
        if (auto pConsole = pWeak.lock(); pConsole != nullptr && pConsole->m_pUi != nullptr)
            pConsole->m_pUi->channelsWidget->AlignHeader();
    });
    return TRUE;
}

// Fills the states that UpdateTransport selects. Rewind has state 0 alone; stop uses 0 with
// nothing to stop and 1 while playing or paused; play uses 0 when stopped, 1 when paused and 2
// when playing.
void CMidiConsole::ApplyButtonStates()
{
    m_rewind.SetNormalAndPressedImages(Icon(kIconRewind, 0), Icon(kIconRewind, 2), 0, 0, 0, 0);
    m_rewind.SetHoverImages(Icon(kIconRewind, 1), 0, 0);
    m_stop.SetNormalAndPressedImages(Icon(kIconStop, 3), Icon(kIconStop, 3), Icon(kIconStop, 0), Icon(kIconStop, 2),
                                     0, 0);
    m_stop.SetHoverImages(0, Icon(kIconStop, 1), 0);
    m_play.SetNormalAndPressedImages(Icon(kIconPlay, 0), Icon(kIconPlay, 2), Icon(kIconPlay, 1), Icon(kIconPlay, 2),
                                     Icon(kIconPlay, 2), Icon(kIconPlay, 2));
    m_play.SetHoverImages(Icon(kIconPlay, 1), 0, 0);
}

void CMidiConsole::SetMidi(CMidi* pMidi)
{
    m_pMidi = pMidi;
    m_strips.SetMidi(pMidi);
    RefreshChannelAssignment(pMidi);
    if (GetSafeHwnd() != nullptr)
        RefreshAll();
}

void CMidiConsole::RefreshAll()
{
    if (m_pUi == nullptr)
        return;
    Ui::CMidiConsole& ui = *m_pUi;
    m_nReady = 0;
    m_bPlaying = m_pMidi != nullptr && m_pMidi->IsPlaying();
    m_bPaused = IsPaused(m_pMidi);
    m_bRecording = false;
    UpdateTransport();

    {
        // Without the blocker, refilling the box would emit currentIndexChanged and post
        // OnTranspositionChanged, as though the user had chosen a value.
        const QSignalBlocker blocker(ui.comboBoxTransposition);
        ui.comboBoxTransposition->clear();
        const int t = m_pMidi != nullptr ? m_pMidi->GetTransposition() : 0;
        // The items run from 24 down to -24, so value n sits at index 24 - n: 3 at 21, -2 at 26.
        // Index 24 is the value 0, chosen when the model's transposition lies outside the list.
        int nSelect = 24;
        for (int n = 24; n >= -24; --n) {
            if (n == t)
                nSelect = ui.comboBoxTransposition->count();
            ui.comboBoxTransposition->addItem(QString::asprintf("%d", n), n);
        }
        ui.comboBoxTransposition->setCurrentIndex(nSelect);
        m_nTransposition = static_cast<signed char>(t);
    }

    if (m_pMidi != nullptr) {
        // At least 1, so the steps below are never 0. A single step moves one division and a page
        // eight.
        const int nDivision = std::max(1, m_pMidi->GetDivision());
        m_position.SetScrollRange(m_pMidi->GetPlayRangeStart(), std::max(m_pMidi->GetPlayRangeStart(),
                                                                         m_pMidi->GetPlayRangeEnd()));
        m_position.SetSingleStep(nDivision);
        m_position.SetPageStep(8 * nDivision);
        // Cleared before UpdatePosition, which would otherwise take the call for a report during
        // or just after a drag and skip it.
        m_nDragging = 0;
        s_nSkipPositions = 0;
        UpdatePosition();
        UpdateTempo();
    }
    m_volume.SetScrollRange(0, 100);
    m_volume.SetPageStep(1);
    ShowMasterVolume();

    // The old strips go before the model changes, and the widget is attached before new ones are
    // built.
    m_strips.DestroyStrips();
    m_strips.SetMidi(m_pMidi);
    m_strips.AttachWidget(ui.channelsWidget);
    m_strips.BuildStrips();

    m_nReady = 1;
    Ui::QVQtMidiConsoleChannelsWidget& channels = *ui.channelsWidget->Form();
    // The lock and part name controls are shown for a model with a score and hidden otherwise.
    // setChecked emits no clicked signal, so OnLockAll does not run from here.
    const bool bScore = m_pMidi != nullptr && m_pMidi->GetScore() != nullptr;
    channels.btnLock->setVisible(bScore);
    channels.frameLock->setVisible(bScore);
    channels.btnPartName->setVisible(bScore);
    if (bScore)
        channels.btnLock->setChecked(m_pMidi->AreChannelsLocked());
    ui.channelsWidget->SetLockColumnVisible(bScore);
    channels.scrollArea->updateGeometry();
    PostTask([pWeak = std::weak_ptr<CMidiConsole>(m_pSelf)] {
        if (auto pConsole = pWeak.lock(); pConsole != nullptr && pConsole->GetSafeHwnd() != nullptr) {
            // The order matters: the window takes its size first, policy included, and is then
            // fitted into the work area.
            pConsole->GetSafeHwnd()->adjustSize();
            pConsole->ApplySizePolicy();
            pConsole->PlaceInsideWorkArea();
        }
    });
}

// The code alone decides what is read again, which is why the playback callbacks can pass null for
// the document. Once the window is destroyed, hints have no effect.
void CMidiConsole::OnUpdateHint(CDocument*, int nCode, const void*)
{
    if (m_pUi == nullptr)
        return;
    switch (nCode) {
    case kHintDevices:
        if (m_pMidi != nullptr) {
            // Other output ports: the channels the strips show are handed out anew.
            RefreshChannelAssignment(m_pMidi);
            m_pUi->channelsWidget->Form()->btnLock->setChecked(m_pMidi->AreChannelsLocked());
        }
        RefreshMidiConsoleStrips(nullptr, 0, 15);
        break;
    case 5:
    case 6:
    case 8:
    case 9:
    case 19:
        RefreshAll();
        break;
    case kHintPlayState:
        UpdateTransport();
        UpdatePosition();
        UpdateTempo();
        RefreshMidiConsoleStrips(nullptr, CTrPlayCtrls::kVolume, CTrPlayCtrls::kTransposition);
        RefreshMidiConsoleStrips(nullptr, CTrPlayCtrls::kChannel, CTrPlayCtrls::kProgram);
        break;
    case kHintTempo:
        UpdateTempo();
        break;
    case kHintVolume:
        RefreshMidiConsoleStrips(nullptr, CTrPlayCtrls::kVolume, CTrPlayCtrls::kVolumeText);
        break;
    case kHintPan:
        RefreshMidiConsoleStrips(nullptr, CTrPlayCtrls::kPan, CTrPlayCtrls::kPanText);
        break;
    case kHintTransposition:
        RefreshMidiConsoleStrips(nullptr, CTrPlayCtrls::kTransposition, CTrPlayCtrls::kTransposition);
        break;
    case kHintProgram:
        RefreshMidiConsoleStrips(nullptr, CTrPlayCtrls::kChannel, CTrPlayCtrls::kProgram);
        break;
    default:
        break;
    }
}

void CMidiConsole::UpdateTransport()
{
    const bool bPlaying = m_pMidi != nullptr && m_pMidi->IsPlaying();
    const bool bPaused = IsPaused(m_pMidi);
    const bool bRecording = m_pMidi != nullptr && m_pMidi->IsRecording();
    // Stop stays available while paused, so that a held position can still be given up.
    m_stop.SetState(bPlaying || bPaused ? 1 : 0);
    m_play.SetState(bPlaying ? 2 : (bPaused ? 1 : 0));
    m_bPlaying = bPlaying;
    m_bPaused = bPaused;
    m_bRecording = bRecording;
    m_strips.SetRecording(bPlaying && bRecording ? 1 : 0);
}

void CMidiConsole::UpdatePosition()
{
    if (m_pUi == nullptr || m_pMidi == nullptr)
        return;
    // During a drag a report leaves the thumb to the user and sets the counter to 2; after the
    // release the next two reports are dropped and the third moves the thumb again.
    if (m_nDragging != 0) {
        s_nSkipPositions = 2;
        return;
    }
    if (s_nSkipPositions > 0) {
        --s_nSkipPositions;
        return;
    }
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(m_pMidi);
    const int nTick = std::max(0, pPlayer->GetPosition());
    m_position.SetScrollPos(nTick);
    int nBar = 0;
    int nBeat = 0;
    int nTickInBeat = 0;
    m_pMidi->TimeToBarBeatTick(nTick, &nBar, &nBeat, &nTickInBeat);
    // Bars and beats count from 0 and are shown from 1, so the start reads 1:1.
    m_pUi->labelMeasureBeatValue->setText(QString::asprintf("%d:%d", nBar + 1, nBeat + 1));
}

void CMidiConsole::UpdateTempo()
{
    if (m_pMidi == nullptr)
        return;
    // The player's current tempo comes first, then the model's tempo event, then 120. The player
    // counts microseconds per quarter note: 500000 gives 120. A remainder is cut off, so 700000
    // gives 85.
    int nBpm = 120;
    if (CMidiPlayer* pPlayer = CMidiPlayer::ForModel(m_pMidi); pPlayer != nullptr && pPlayer->GetTempo() > 0)
        nBpm = 60000000 / pPlayer->GetTempo();
    else if (const CMidiTempo* pTempo = m_pMidi->GetTempoEvent())
        nBpm = pTempo->GetBPM();
    m_dTempo = nBpm;
    ShowTempo();
}

void CMidiConsole::ShowTempo()
{
    if (m_pUi != nullptr)
        m_pUi->labelTempoValue->setText(QString::asprintf("%3d", int(std::lround(m_dTempo))));
}

// Sets the one selected port, or each selected port when there are several. The model keeps the
// value under the port's place in the list, while the timer's word carries the port number: port 2
// at 50 % packs as 133 << 24 | 2 << 16 | 50, or 0x85020032.
void CMidiConsole::SetMasterVolume(int nPercent)
{
    const int nPort = GetSelectedMidiPort(true);
    // The division cuts off: 50 gives 32767. ShowMasterVolume rounds that back to 50, so the
    // slider does not creep.
    const int nValue = nPercent * 65535 / 100;
    CMidiChannelMap* pMap = GetMidiChannelMap();
    const std::vector<CMidiPortInfo>& ports = pMap->GetPorts();
    for (size_t i = 0; i < ports.size(); ++i) {
        const CMidiPortInfo& record = ports[i];
        if (nPort == -1 ? !record.IsSelectedIn(pMap->GetSelectedPorts()) : record.GetPortNumber() != nPort)
            continue;
        if (m_pMidi != nullptr) {
            m_pMidi->SetPortVolumeLeft(int(i), nValue);
            m_pMidi->SetPortVolumeRight(int(i), nValue);
        }
        CMidiPortInfo volume = record;
        volume.m_wLeftVolume = volume.m_wRightVolume = WORD(nValue);
        if (record.GetCaps().wTechnology > kTechnologyPort && (record.GetCaps().dwSupport & (kCapsVolume | kCapsLRVolume)) != 0)
            volume.SendVolume();
        // Each selected port's own number: a word for "every port" (127)
        // would reach none of them.
        MidiMessage16(kMasterVolumeWord << 24 | (DWORD(record.GetPortNumber()) & 0x7F) << 16 | (DWORD(nPercent) & 0xFFFF),
                      0);
    }
    // Renews m_dMasterVolume, from which the next line or page step starts.
    ShowMasterVolume();
}

// Shows the loudest side of the ports SetMasterVolume would change: one port at 65535 and another
// at 32767 give 100 %. Without a model, or with no matching port, it is 100 % as well.
void CMidiConsole::ShowMasterVolume()
{
    CMidiChannelMap* pMap = GetMidiChannelMap();
    const int nPort = GetSelectedMidiPort(true);
    const std::vector<CMidiPortInfo>& ports = pMap->GetPorts();
    int nLargest = 0;
    bool bAny = false;
    for (size_t i = 0; i < ports.size(); ++i) {
        const CMidiPortInfo& record = ports[i];
        if (nPort == -1 ? !record.IsSelectedIn(pMap->GetSelectedPorts()) : record.GetPortNumber() != nPort)
            continue;
        const int nLeft = m_pMidi != nullptr ? m_pMidi->GetPortVolumeLeft(int(i)) : 65535;
        const int nRight = m_pMidi != nullptr ? m_pMidi->GetPortVolumeRight(int(i)) : 65535;
        nLargest = std::max({nLargest, nLeft, nRight});
        bAny = true;
    }
    m_dMasterVolume = bAny ? nLargest * 100.0 / 65535 : 100.0;
    const int nShown = int(std::lround(m_dMasterVolume));
    m_volume.SetScrollPos(nShown);
    if (m_pUi != nullptr)
        m_pUi->labelVolValue->setText(QString::asprintf("%d%%", nShown));
}

void CMidiConsole::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (m_pMidi == nullptr || pScrollBar == nullptr || m_pUi == nullptr)
        return;
    int nMin = 0;
    int nMax = 0;
    pScrollBar->GetScrollRange(&nMin, &nMax);
    const int nId = pScrollBar->GetDlgCtrlID();
    // Attach doubled the ids, so the form's own id would not match here.
    if (nId == IDC_POSITION_SLIDER * 2) {
        const int nDivision = std::max(1, m_pMidi->GetDivision());
        // Rounded down to a whole division: with 480, position 1000 becomes 960.
        const int nRounded = int(nPos) / nDivision * nDivision;
        auto show = [this](int nTick) {
            int nBar = 0;
            int nBeat = 0;
            int nTickInBeat = 0;
            m_pMidi->TimeToBarBeatTick(nTick, &nBar, &nBeat, &nTickInBeat);
            m_pUi->labelMeasureBeatValue->setText(QString::asprintf("%d:%d", nBar + 1, nBeat + 1));
        };
        int p = 0;
        switch (nSBCode) {
        case SB_THUMBTRACK:
            // While dragging, the label alone follows; the player is moved when the thumb is let
            // go.
            m_nDragging = 1;
            show(nRounded);
            return;
        case SB_THUMBPOSITION:
            p = nRounded;
            break;
        case SB_TOP:
            p = nMin;
            break;
        case SB_BOTTOM:
            p = nMax;
            break;
        default:
            return;
        }
        // Rounding can land below a start that is no multiple of the division: with 480 and a
        // start of 500, position 700 gives 480 and is raised to 500.
        p = std::clamp(p, nMin, nMax);
        m_position.SetScrollPos(p);
        show(p);
        CMidiPlayer::ForModel(m_pMidi)->SeekScore(p);
        // Reset after the seek, so a position report that the seek sets off still counts as one
        // during the drag.
        if (nSBCode == SB_THUMBPOSITION)
            m_nDragging = 0;
        return;
    }
    if (nId == IDC_VOLUME_SLIDER * 2) {
        // Steps start from the rounded volume on display. Unlike the position, a drag takes effect
        // at once. The clamp below turns 95 plus a page of 10 into 100.
        int v = int(std::lround(m_dMasterVolume));
        switch (nSBCode) {
        case SB_LINEUP:
            v -= 1;
            break;
        case SB_LINEDOWN:
            v += 1;
            break;
        case SB_PAGEUP:
            v -= 10;
            break;
        case SB_PAGEDOWN:
            v += 10;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            v = int(nPos);
            break;
        case SB_TOP:
            v = nMin;
            break;
        case SB_BOTTOM:
            v = nMax;
            break;
        default:
            return;
        }
        SetMasterVolume(std::clamp(v, nMin, nMax));
    }
}

void CMidiConsole::OnTranspositionChanged()
{
    if (m_pMidi == nullptr || m_pUi == nullptr)
        return;
    const int nSemitones = m_pUi->comboBoxTransposition->currentData().toInt();
    m_pMidi->SetTransposition(nSemitones);
    // Read back from the model, so that the timer gets the value the model kept.
    m_nTransposition = static_cast<signed char>(m_pMidi->GetTransposition());
    // The upper 12-bit field is all ones, for every channel, and the lower one holds the semitones
    // in two's complement: -2 gives 0xFFE and the whole word 0x82FFFFFE.
    MidiMessage16(kTranspositionWord << 24 | (DWORD(-1) << 12 & 0xFFFFFF) | (DWORD(m_nTransposition) & 0xFFF), 0);
}

void CMidiConsole::OnLockAll()
{
    if (m_pMidi == nullptr || m_pUi == nullptr)
        return;
    // A checkable button has already switched when clicked arrives, so this is the state the user
    // asked for.
    const bool bLocked = m_pUi->channelsWidget->Form()->btnLock->isChecked();
    m_pMidi->SetAllChannelsLocked(bLocked);
    RefreshMidiConsoleStrips(nullptr, CTrPlayCtrls::kLock, CTrPlayCtrls::kLock);
}

void CMidiConsole::OnRestoreDefaults()
{
    SavePosition();
    if (m_pMidi == nullptr)
        return;
    // Remembered before the stop, since the restart below depends on it.
    const bool bPlayed = m_pMidi->IsPlaying();
    if (bPlayed)
        GetMidiPlayback()->Stop();
    // The mark comes before the refresh, so that the channels are handed out anew. The tempo is
    // then loaded again before the player restarts.
    MarkForChannelAssignment(m_pMidi);
    RefreshChannelAssignment(m_pMidi);
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(m_pMidi);
    pPlayer->LoadTempo();
    UpdateTempo();
    if (bPlayed) {
        GetMidiPlayback()->SetPlayer(pPlayer);
        GetMidiPlayback()->Play();
    }
    OnUpdateHint(nullptr, kHintDevices, nullptr);
}

// The transport buttons pass the request to the document and change no picture themselves; that
// follows when playback reports its start or stop. Without a document nothing happens.
void CMidiConsole::OnPlay()
{
    if (CScoreWindowDoc* pDocument = GetDocument())
        pDocument->OnPlayPause();
}

void CMidiConsole::OnRewind()
{
    if (CScoreWindowDoc* pDocument = GetDocument())
        pDocument->OnRewind();
}

void CMidiConsole::OnStop()
{
    if (CScoreWindowDoc* pDocument = GetDocument())
        pDocument->OnStop();
}

void CMidiConsole::OnSetDefaultTempo()
{
    if (CScoreWindowDoc* pDocument = GetDocument())
        pDocument->OnDefaultTempo();
}

BOOL CMidiConsole::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg != nullptr && pMsg->message == WM_KEYDOWN && pMsg->wParam == 27) {
        // The closing is posted, so the console does not go away inside its own key event. Without
        // a document the key goes on to the base class.
        if (GetDocument() != nullptr) {
            // The console command of the shown document closes the console.
            PostTask([pWeak = std::weak_ptr<CMidiConsole>(m_pSelf)] {
                if (auto pConsole = pWeak.lock())
                    CMidiConsole::Toggle(pConsole->GetDocument());
            });
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CMidiConsole::SavePosition()
{
    if (QWidget* pWidget = GetSafeHwnd()) {
        SetApplicationIntProperty(PROP_PLAYBACK_CONSOLE_X, pWidget->x());
        SetApplicationIntProperty(PROP_PLAYBACK_CONSOLE_Y, pWidget->y());
    }
}

// The size is cut first, so the clamp's upper bound cannot fall below its lower one. In a work
// area 1920 wide starting at 0, a frame 600 wide at x = 2500 moves to 1320. An empty work area
// leaves the frame as it is.
QRect KeepInsideWorkArea(const QRect& frame, const QRect& workArea)
{
    if (workArea.isEmpty())
        return frame;
    const int nWidth = std::min(frame.width(), workArea.width());
    const int nHeight = std::min(frame.height(), workArea.height());
    const int x = std::clamp(frame.x(), workArea.left(), workArea.left() + workArea.width() - nWidth);
    const int y = std::clamp(frame.y(), workArea.top(), workArea.top() + workArea.height() - nHeight);
    return {x, y, nWidth, nHeight};
}

void CMidiConsole::PlaceInsideWorkArea()
{
    QWidget* pWidget = GetSafeHwnd();
    if (pWidget == nullptr)
        return;
    // A position saved on a larger or second screen would leave the console
    // out of sight.
    CRect area(0, 0, 0, 0);
    GetScreenWorkArea(&area);
    const QRect frame = pWidget->frameGeometry();
    const QRect inside = KeepInsideWorkArea(frame, area.ToQRect());
    if (inside == frame)
        return;
    pWidget->move(inside.topLeft());
    // resize counts without border and title bar, so just the excess is taken off: a frame 900
    // high in an area of 800 loses 100.
    if (inside.size() != frame.size())
        pWidget->resize(pWidget->size() - (frame.size() - inside.size()));
}

void CMidiConsole::OnMove(int x, int y)
{
    CDialog::OnMove(x, y);
    // The correcting move of PlaceInsideWorkArea comes after the refresh and is therefore saved.
    if (m_nReady == 1)
        SavePosition();
}

void CMidiConsole::OnCancel()
{
    OnClose();
}

void CMidiConsole::Close()
{
    OnClose();
}

void CMidiConsole::OnClose()
{
    // Stops a second round, as cancelling and destroying the window below can lead back here.
    if (m_bClosing)
        return;
    m_bClosing = true;
    CScoreWindowDoc* pDocument = m_bNotifyDocumentOnClose ? GetDocument() : nullptr;
    // Cleared before the window goes, so hints and position updates during the teardown no longer
    // find the console.
    if (s_pOpen == this)
        s_pOpen = nullptr;
    // Tasks posted for the console find it gone; the object itself goes once
    // the event that closed it has been handled.
    m_pSelf.reset();
    if (CMidiPlayback* pPlayback = FindMidiPlayback())
        pPlayback->RemoveListener(this);
    CDialog::OnCancel();
    DestroyWindow();
    deleteLater();
    // A MIDI file's document is offered its conversion into a score.
    if (pDocument != nullptr && !pDocument->OwnsScore())
        pDocument->OnMidiConsoleClosed();
    // Captures nothing of the console, which may be deleted by the time this runs.
    PostTask([] { GetCommandRegistry().UpdateAllActions(); });
}

void CMidiConsole::OnDestroy()
{
    // The position is read while the widget still exists. The strips go before their widget is
    // detached; once m_pUi is null, RefreshAll, OnUpdateHint and UpdatePosition return at once.
    SavePosition();
    m_strips.DestroyStrips();
    m_strips.AttachWidget(nullptr);
    m_pUi = nullptr;
    CDialog::OnDestroy();
}

// ---- playback

void CMidiConsole::OnPlaybackStarted(bool)
{
    // The callback does not say which model started, so the hint reads the state from the shown
    // one.
    OnUpdateHint(nullptr, kHintPlayState, nullptr);
}

void CMidiConsole::OnPlaybackStopped()
{
    OnUpdateHint(nullptr, kHintPlayState, nullptr);
}

// The player passed in serves as a filter; UpdatePosition fetches the position from the shown
// model's player.
void CMidiConsole::OnPlaybackPosition(CMidiPlayer* pPlayer)
{
    if (pPlayer != nullptr && pPlayer->GetMidi() == m_pMidi)
        UpdatePosition();
}

} // namespace qv
