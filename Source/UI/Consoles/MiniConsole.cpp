/*
 * Runs the small transport panels, which offer rewind, play, stop, a tempo slider, and the
 * position as a slider and a measure number. One panel sits in the floating dialog and others come
 * from CreateWidget; SetShown shows either the floating one or the others. Bind ties them all to
 * one model and sets their ranges. After that, playback notices end in UpdatePosition, which only
 * displays, while the user's changes go through SetPosition, which also seeks the player. The
 * static calls reach the console held in s_pMain, the first one constructed.
 */
#include "UI/Consoles/MiniConsole.h"

#include "Ids/CommandIds.h"
#include "Ids/PropertyIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiChannelMap.h"
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Document/View.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "MIDI/Playback/MidiPlayer.h"
#include "UI/WindowsApp.h"
#include "UI/ScoreWindowDoc.h"
#include "UI/QVToolBtn.h"

#include "ui_MiniConsole.h"
#include "ui_MiniConsoleWidget.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>

#include <algorithm>

namespace qv {

namespace {

constexpr DWORD kTimeNow = DWORD(-1);

// The document of the application's active view, when it is a score document.
CScoreWindowDoc* ActiveScoreDocument()
{
    IWindowsApp* pApp = GetWindowsApp();
    CView* pView = pApp != nullptr ? pApp->GetActiveView() : nullptr;
    return pView != nullptr ? dynamic_cast<CScoreWindowDoc*>(pView->GetDocument()) : nullptr;
}

// Returns a measure index counted from 0, with ticks before the start taken as 0; the panels show
// this index plus 1.
int MeasureOf(const CMidi* pMidi, int nTick)
{
    int nBar = 0;
    int nBeat = 0;
    int nTickInBeat = 0;
    pMidi->TimeToBarBeatTick(std::max(0, nTick), &nBar, &nBeat, &nTickInBeat);
    return nBar;
}

} // namespace

// ================================================== the spring-back slider

void CQVMiniConsoleSlider::OnLButtonUp(UINT nFlags, CPoint point)
{
    // The slider returns to its middle on release. With a range of 0..100 that is 50, which
    // TempoScaleWord turns into the neutral 100/100.
    SetValue((m_nMinimum + m_nMaximum) / 2, false);
    CQVToolBoxSlider::OnLButtonUp(nFlags, point);
}

// ================================================================ a panel

CQVMiniConsoleWidget::CQVMiniConsoleWidget(QWidget* pParent)
    : QWidget(pParent)
    , m_pUi(std::make_unique<Ui::CQVMiniConsoleWidget>())
{
    m_pUi->setupUi(this);
    Ui::CQVMiniConsoleWidget& ui = *m_pUi;
    const CSize button(29, 27);
    CQVToolBtn::Setup(ui.btnRewind, ID_TRANSPORT_REWIND, button, true);
    CQVToolBtn::Setup(ui.btnPlay, ID_TRANSPORT_PLAY, button, true);
    CQVToolBtn::Setup(ui.btnStop, ID_TRANSPORT_STOP, button, true);
    for (CQVToolBtn* pButton : {ui.btnRewind, ui.btnPlay, ui.btnStop})
        pButton->setText(QString());
    ui.sliderTempo->Setup(ID_TRANSPORT_TEMPO, CSize(29, 20), CSize(120, 26));
    ui.sliderTempo->m_nMinimum = 0;
    ui.sliderTempo->m_nMaximum = 100;
    ui.sliderTempo->SetValue(50, true);
    ui.sliderMeasure->Setup(ID_TRANSPORT_POSITION, CSize(14, 14), CSize(180, 14));
    connect(ui.sliderTempo, &CQVToolBoxSlider::ValueChanged, this, [this](int, int nNew) { emit tempoChanged(nNew); });
    connect(ui.sliderMeasure, &CQVToolBoxSlider::ValueChanged, this,
            [this](int, int nNew) { emit measureTimeChanged(nNew); });
    connect(ui.spinBox, &QSpinBox::valueChanged, this, [this](int nValue) { emit measureNumberChanged(nValue); });
    setFixedSize(240, 45);
}

CQVMiniConsoleWidget::~CQVMiniConsoleWidget() = default;

void CQVMiniConsoleWidget::SetTimeRange(int nFirstTick, int nLastTick)
{
    m_pUi->sliderMeasure->m_nMinimum = nFirstTick;
    m_pUi->sliderMeasure->m_nMaximum = nLastTick;
}

void CQVMiniConsoleWidget::SetMeasureRange(int nFirst, int nLast)
{
    // A new range can force the spin box to another value, and its signal would then travel
    // through OnMeasureNumberChanged and move the player.
    const QSignalBlocker blocker(m_pUi->spinBox);
    m_pUi->spinBox->setRange(nFirst, nLast);
}

void CQVMiniConsoleWidget::SetPosition(int nTick, int nMeasure)
{
    m_pUi->sliderMeasure->SetValue(nTick, true);
    const QSignalBlocker blocker(m_pUi->spinBox);
    m_pUi->spinBox->setValue(nMeasure);
}

// ============================================================ the console

CQVMiniConsole* CQVMiniConsole::s_pMain = nullptr;

CQVMiniConsole::CQVMiniConsole(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    if (s_pMain == nullptr)
        s_pMain = this;
    // The floating panel exists only once this factory has run; until then m_pUi is null and
    // AllPanels leaves that panel out.
    RegisterFormFactory<Ui::CQVMiniConsole>([this](Ui::CQVMiniConsole& ui, QVQtDialog*) {
        m_pUi = &ui;
        ConnectWidget(ui.widget);
    });
    if (CMidiPlayback* pPlayback = GetMidiPlayback())
        pPlayback->AddListener(this);
}

CQVMiniConsole::~CQVMiniConsole()
{
    if (s_pMain == this)
        s_pMain = nullptr;
    if (CMidiPlayback* pPlayback = FindMidiPlayback())
        pPlayback->RemoveListener(this);
    // Cleared before DestroyWindow, so that calls arriving while the window goes down no longer
    // find the floating panel.
    m_pUi = nullptr;
    DestroyWindow();
}

BOOL CQVMiniConsole::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (QWidget* pWidget = GetSafeHwnd())
        pWidget->setWindowFlag(Qt::Tool, true);
    SetSizePolicy(1, 1);
    InstallEventFilter({int(QEvent::Show), int(QEvent::Hide)});
    // A model bound before the form existed has reached only the other panels, so binding again
    // gives the floating one its ranges and position.
    if (m_pMidi != nullptr)
        Bind(m_pMidi);
    return TRUE;
}

// Packs a fraction into one word: the numerator in the low 12 bits, the denominator in the next
// 12, kTempoScaleWord above them. Below 50 the numerator grows by 4 per step, above 50 the
// denominator does: 0 gives 300/100, 50 gives 100/100, 75 gives 100/200 and 100 gives 100/300. The
// largest value, 300, fits easily into 12 bits.
DWORD CQVMiniConsole::TempoScaleWord(int nValue)
{
    int nNumerator = 100;
    int nDenominator = 100;
    if (nValue < 50)
        nNumerator = 100 + int((50 - nValue) * 200.0) / 50;
    else if (nValue > 50)
        nDenominator = 100 + int((nValue - 50) * 200.0) / 50;
    return kTempoScaleWord << 24 | (DWORD(nDenominator) & 0xFFF) << 12 | (DWORD(nNumerator) & 0xFFF);
}

CQVMiniConsoleWidget* CQVMiniConsole::CreateWidget(QWidget* pParent)
{
    auto* pWidget = new CQVMiniConsoleWidget(pParent);
    ConnectWidget(pWidget);
    // The Qt parent owns the panel. The list holds a QPointer, which turns null when the panel is
    // deleted, and GetWidgets skips such entries.
    m_widgets.emplace_back(pWidget);
    pWidget->setEnabled(m_bEnabled);
    pWidget->setVisible(!m_bShown);
    if (m_pMidi != nullptr)
        Bind(m_pMidi);
    return pWidget;
}

void CQVMiniConsole::ConnectWidget(CQVMiniConsoleWidget* pWidget)
{
    connect(pWidget, &CQVMiniConsoleWidget::tempoChanged, this, [this](int v) { OnTempoChanged(v); });
    connect(pWidget, &CQVMiniConsoleWidget::measureTimeChanged, this, [this](int t) { OnMeasureTimeChanged(t); });
    connect(pWidget, &CQVMiniConsoleWidget::measureNumberChanged, this, [this](int n) { OnMeasureNumberChanged(n); });
}

CQVMiniConsoleWidget* CQVMiniConsole::GetFloatingWidget() const
{
    return m_pUi != nullptr ? m_pUi->widget : nullptr;
}

std::vector<CQVMiniConsoleWidget*> CQVMiniConsole::GetWidgets() const
{
    std::vector<CQVMiniConsoleWidget*> widgets;
    for (const QPointer<CQVMiniConsoleWidget>& pWidget : m_widgets)
        if (pWidget != nullptr)
            widgets.push_back(pWidget);
    return widgets;
}

std::vector<CQVMiniConsoleWidget*> CQVMiniConsole::AllPanels() const
{
    std::vector<CQVMiniConsoleWidget*> panels = GetWidgets();
    if (CQVMiniConsoleWidget* pFloating = GetFloatingWidget())
        panels.push_back(pFloating);
    return panels;
}

void CQVMiniConsole::SetEnabled(bool bEnabled)
{
    m_bEnabled = bEnabled;
    for (CQVMiniConsoleWidget* pPanel : AllPanels())
        pPanel->setEnabled(bEnabled);
}

void CQVMiniConsole::SetShown(bool bShown)
{
    // Set before the window is hidden: an OnShowWindow that follows from the hiding then finds the
    // flag already false and does not call back into this method.
    m_bShown = bShown;
    if (QWidget* pWindow = GetSafeHwnd())
        pWindow->setVisible(bShown);
    for (CQVMiniConsoleWidget* pWidget : GetWidgets())
        pWidget->setVisible(!bShown);
    if (IPropertiesOwner* pSettings = GetWindowsAppSettings())
        pSettings->SetBool(PROP_MINI_CONSOLE_SHOWN, bShown ? TRUE : FALSE);
}

void CQVMiniConsole::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    QWidget* pWindow = GetSafeHwnd();
    IPropertiesOwner* pSettings = GetWindowsAppSettings();
    if (pWindow == nullptr)
        return;
    if (bShow) {
        if (pSettings != nullptr && !pSettings->GetBinary(PROP_MINI_CONSOLE_GEOMETRY).empty()) {
            const std::vector<BYTE>& geometry = pSettings->GetBinary(PROP_MINI_CONSOLE_GEOMETRY);
            pWindow->restoreGeometry(QByteArray(reinterpret_cast<const char*>(geometry.data()), int(geometry.size())));
        }
        return;
    }
    // Hidden, also by its close box: the ribbon's panels come back.
    if (pSettings != nullptr) {
        const QByteArray geometry = pWindow->saveGeometry();
        pSettings->SetBinary(PROP_MINI_CONSOLE_GEOMETRY, std::vector<BYTE>(geometry.begin(), geometry.end()));
    }
    // The flag is still true only if the window was hidden by some way other than SetShown, which
    // then has to bring the other panels and the stored setting into line.
    if (m_bShown)
        SetShown(false);
}

void CQVMiniConsole::OnCancel()
{
    // The base class is not called, so the dialog is only hidden and can be shown again.
    SetShown(false);
}

void CQVMiniConsole::SetMidi(CMidi* pMidi)
{
    if (s_pMain != nullptr)
        s_pMain->Bind(pMidi);
}

CMidi* CQVMiniConsole::GetBoundMidi()
{
    return s_pMain != nullptr ? s_pMain->m_pMidi : nullptr;
}

void CQVMiniConsole::Bind(CMidi* pMidi)
{
    m_pMidi = pMidi;
    // Without a model the panels keep their last ranges and numbers, and later position updates
    // return early.
    if (pMidi == nullptr)
        return;
    const int nFirst = pMidi->GetPlayRangeStart();
    // Keeps the range from being reversed if the model's end lies before its start.
    const int nLast = std::max(nFirst, pMidi->GetPlayRangeEnd());
    for (CQVMiniConsoleWidget* pPanel : AllPanels()) {
        pPanel->SetTimeRange(nFirst, nLast);
        pPanel->SetMeasureRange(MeasureOf(pMidi, nFirst) + 1, MeasureOf(pMidi, nLast) + 1);
    }
    UpdatePosition(std::max(0, CMidiPlayer::ForModel(pMidi)->GetPosition()));
}

void CQVMiniConsole::SetPosition(int nTick)
{
    if (m_pMidi == nullptr || m_pMidi->IsPlaying())
        return;
    // This comes first because it sets m_nCurrentMeasure, which the seek reads. The player goes to
    // the start of the measure, not to the tick itself: if measures were 1000 ticks long, tick
    // 2500 would lie in measure index 2 and the player would seek to 2000, while the panels show
    // 2500.
    UpdatePosition(nTick);
    CMidiPlayer::ForModel(m_pMidi)->SeekScore(m_pMidi->BarBeatTickToTime(m_nCurrentMeasure, 0, 0));
}

void CQVMiniConsole::UpdatePosition(int nTick)
{
    if (m_pMidi == nullptr)
        return;
    const int nMeasure = MeasureOf(m_pMidi, nTick);
    for (CQVMiniConsoleWidget* pPanel : AllPanels())
        pPanel->SetPosition(nTick, nMeasure + 1);
    m_nCurrentMeasure = nMeasure;
}

void CQVMiniConsole::OnTempoChanged(int nValue)
{
    // Sent through the channel map whether or not a model is bound.
    GetMidiChannelMap()->Send(TempoScaleWord(nValue), kTimeNow);
}

void CQVMiniConsole::OnMeasureTimeChanged(int nTick)
{
    SetPosition(nTick);
}

void CQVMiniConsole::OnMeasureNumberChanged(int nMeasure)
{
    // The spin box counts from 1 and the model from 0, so measure 1 asks for the start of bar 0.
    if (m_pMidi != nullptr)
        SetPosition(m_pMidi->BarBeatTickToTime(nMeasure - 1, 0, 0));
}

void CQVMiniConsole::OnPlayPosition(CMidi* pMidi)
{
    // Playback of another model must not move these panels. A negative player position is shown as
    // 0.
    if (pMidi != nullptr && pMidi == m_pMidi)
        UpdatePosition(std::max(0, CMidiPlayer::ForModel(pMidi)->GetPosition()));
}

void CQVMiniConsole::OnTransportChanged(CDocument* pDocument, int nHint)
{
    auto* pScore = dynamic_cast<CScoreWindowDoc*>(pDocument);
    // Only a play state notice for the bound model gets past here; a document that is null or not
    // a score document fails the cast and is ignored.
    if (nHint != CMidiPlayer::kPlayStateHint || pScore == nullptr || pScore->GetMidi() == nullptr ||
        pScore->GetMidi() != m_pMidi)
        return;
    UpdatePosition(std::max(0, CMidiPlayer::ForModel(m_pMidi)->GetPosition()));
    if (QAction* pPlay = GetCommandRegistry().FindAction(ID_TRANSPORT_PLAY)) {
        // The action has to be checkable before it can show the playing state.
        pPlay->setCheckable(true);
        pPlay->setChecked(m_pMidi->IsPlaying());
    }
}

void CQVMiniConsole::OnUpdateTransport(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(ActiveScoreDocument() != nullptr && m_bEnabled ? TRUE : FALSE);
}

void CQVMiniConsole::OnRewind()
{
    // The transport commands act on the active view's document, whereas the position slider and
    // the spin box act on the bound model.
    if (CScoreWindowDoc* pDocument = ActiveScoreDocument())
        pDocument->OnRewind();
}

void CQVMiniConsole::OnStop()
{
    if (CScoreWindowDoc* pDocument = ActiveScoreDocument())
        pDocument->OnStop();
}

void CQVMiniConsole::OnPlay()
{
    if (CScoreWindowDoc* pDocument = ActiveScoreDocument())
        pDocument->OnPlayPause();
}

void CQVMiniConsole::OnPlaybackStarted(bool)
{
    // The started flag is ignored: OnTransportChanged asks the model whether it is playing. That
    // is why OnPlaybackStopped can simply forward to this method.
    if (m_pMidi != nullptr)
        OnTransportChanged(ScoreDocumentOf(m_pMidi), CMidiPlayer::kPlayStateHint);
}

void CQVMiniConsole::OnPlaybackStopped()
{
    OnPlaybackStarted(false);
}

void CQVMiniConsole::OnPlaybackPosition(CMidiPlayer* pPlayer)
{
    if (pPlayer != nullptr)
        OnPlayPosition(pPlayer->GetMidi());
}

} // namespace qv
