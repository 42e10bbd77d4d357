// The mini console: a compact transport for the MIDI model of the active
// document. To the beginning, play/pause and stop; a spring-loaded tempo
// slider that speeds playback up or slows it down only while it is held; a
// position slider over the play range and a measure box. It shows as a
// small floating window (CQVMiniConsole, owned by the main window) or as
// copies of its panel in the main window's ribbon, never both; every panel
// shows the same state. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "MIDI/Playback/MidiPlayback.h"
#include "UI/Consoles/ToolBoxSlider.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

namespace Ui {
class CQVMiniConsole;
class CQVMiniConsoleWidget;
} // namespace Ui

namespace qv {

class CCmdUI;
class CDocument;
class CMidi;

// The tempo slider springs back to the middle when the mouse lets go.
class CQVMiniConsoleSlider : public CQVToolBoxSlider {
    Q_OBJECT
public:
    using CQVToolBoxSlider::CQVToolBoxSlider;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
};

class CQVMiniConsoleWidget : public QWidget {
    Q_OBJECT
public:
    explicit CQVMiniConsoleWidget(QWidget* pParent = nullptr);
    ~CQVMiniConsoleWidget() override;

    void SetTimeRange(int nFirstTick, int nLastTick);
    void SetMeasureRange(int nFirst, int nLast);
    // The position slider and the measure box, without their signals.
    void SetPosition(int nTick, int nMeasure);
    Ui::CQVMiniConsoleWidget* Form() const { return m_pUi.get(); }

signals:
    void tempoChanged(int nValue);
    void measureTimeChanged(int nValue);
    void measureNumberChanged(int nValue);

private:
    std::unique_ptr<Ui::CQVMiniConsoleWidget> m_pUi;
};

class CQVMiniConsole : public CDialog, public CMidiPlaybackListener, public CQVMiniConsoleIds {
    Q_OBJECT
public:
    // Timer16's control word that scales the tempo.
    static constexpr DWORD kTempoScaleWord = 0x9D;

    explicit CQVMiniConsole(CWnd* pParentWnd);
    ~CQVMiniConsole() override;

    // The main window's console; null without one.
    static CQVMiniConsole* GetMain() { return s_pMain; }
    // Binds the main window's console to the model (nothing without one).
    static void SetMidi(CMidi* pMidi);
    static CMidi* GetBoundMidi();
    // The word that sets the tempo scale for a tempo slider value 0..100:
    // 300/100 at the left end, 100/100 in the middle, 100/300 at the right.
    static DWORD TempoScaleWord(int nValue);

    BOOL OnInitDialog() override;
    // A new panel in the parent, connected and kept with the others.
    CQVMiniConsoleWidget* CreateWidget(QWidget* pParent);
    void ConnectWidget(CQVMiniConsoleWidget* pWidget);
    // The floating window's panel; null before the window exists.
    CQVMiniConsoleWidget* GetFloatingWidget() const;
    std::vector<CQVMiniConsoleWidget*> GetWidgets() const;

    void SetEnabled(bool bEnabled);
    bool IsEnabled() const { return m_bEnabled; }
    bool IsShown() const { return m_bShown; }
    // The floating window or the panel copies, never both.
    void SetShown(bool bShown);
    CMidi* GetMidi() const { return m_pMidi; }
    int GetCurrentMeasure() const { return m_nCurrentMeasure; }

    // Moves playback to the start of the measure of the tick (not while it plays).
    void SetPosition(int nTick);
    // Shows the tick and its measure on every panel.
    void UpdatePosition(int nTick);
    void OnPlayPosition(CMidi* pMidi);
    void OnTransportChanged(CDocument* pDocument, int nHint);
    void OnUpdateTransport(CCmdUI* pCmdUI);

    virtual void OnRewind();
    virtual void OnStop();
    virtual void OnPlay();
    void OnTempoChanged(int nValue);
    void OnMeasureTimeChanged(int nTick);
    void OnMeasureNumberChanged(int nMeasure);
    void OnShowWindow(BOOL bShow, UINT nStatus) override;
    void OnCancel() override;

    // ---- CMidiPlaybackListener
    void OnPlaybackStarted(bool bStarted) override;
    void OnPlaybackStopped() override;
    void OnPlaybackPosition(CMidiPlayer* pPlayer) override;

private:
    void Bind(CMidi* pMidi);
    std::vector<CQVMiniConsoleWidget*> AllPanels() const;

    static CQVMiniConsole* s_pMain;

    std::vector<QPointer<CQVMiniConsoleWidget>> m_widgets;
    bool m_bShown = false;
    CMidi* m_pMidi = nullptr;
    int m_nCurrentMeasure = 0;
    bool m_bEnabled = true;
    Ui::CQVMiniConsole* m_pUi = nullptr;
};

} // namespace qv
