// The MIDI console: the one modeless tool window "Midi Console" that mixes
// a document's MIDI model. Master volume of the selected output ports, a
// transposition of the whole model, the current tempo, the playback
// position as measure and beat with a slider to move it, rewind, play and
// stop, "Restore Defaults", and below them one strip per instrument of
// each track. The console can be pointed at another document's model
// without being rebuilt; it hears of playback as a listener of the
// playback object and of everything else through UpdateMidiConsole.
// GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/StaticTabTree.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "MIDI/Playback/MidiPlayback.h"
#include "UI/Consoles/ConsoleControls.h"
#include "UI/Consoles/MidiConsoleChannels.h"

#include <QtCore/QRect>

#include <memory>

namespace Ui {
class CMidiConsole;
}

namespace qv {

class CDocument;
class CMidi;
class CScoreWindowDoc;

class CMidiConsole : public CDialog, public CMidiPlaybackListener, public CMidiConsoleIds {
    Q_OBJECT
public:
    // The console's own notices (UpdateMidiConsole codes).
    static constexpr int kHintDevices = 0;
    static constexpr int kHintPlayState = 13;
    static constexpr int kHintTempo = 14;
    static constexpr int kHintVolume = 15;
    static constexpr int kHintPan = 16;
    static constexpr int kHintTransposition = 17;
    static constexpr int kHintProgram = 18;

    // The open console, or null.
    static CMidiConsole* GetOpen() { return s_pOpen; }
    // The console command of a document: closes the console that shows its
    // model, points an open one at it, or opens one for it.
    static void Toggle(CScoreWindowDoc* pDocument);
    // The model is about to go: a console that shows it closes quietly.
    static void ForgetModel(const CMidi* pMidi);
    // A window of the document came to the front: the mini console, and
    // the console while it follows the front window, turn to its model.
    static void FollowDocument(CScoreWindowDoc* pDocument);
    // Undo or Redo changed the document: the strips show again the volume
    // and pan its tracks start with (a strip's move is such a start).
    static void AfterStepReplayed(CScoreWindowDoc* pDocument);

    explicit CMidiConsole(CMidi* pMidi, CWnd* pParentWnd = nullptr);
    ~CMidiConsole() override;

    CMidi* GetMidi() const { return m_pMidi; }
    void SetMidi(CMidi* pMidi);
    // Closing from code takes the user's way.
    virtual void Close();
    void SetNotifyDocumentOnClose(bool bNotify) { m_bNotifyDocumentOnClose = bNotify; }
    bool GetFollowActiveFrame() const { return m_bFollowActiveFrame; }
    CTrPlDlg& GetStrips() { return m_strips; }
    Ui::CMidiConsole* Form() const { return m_pUi; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnClose() override;
    void OnCancel() override;
    void OnDestroy() override;
    void OnMove(int x, int y) override;

    void RefreshAll();
    void OnUpdateHint(CDocument* pDocument, int nCode, const void* pData);
    void UpdateTransport();
    void UpdatePosition();
    void UpdateTempo();
    void ShowTempo();
    // A percentage 0..100 for the selected ports.
    void SetMasterVolume(int nPercent);
    void ShowMasterVolume();
    double GetMasterVolume() const { return m_dMasterVolume; }
    int GetShownTempo() const { return int(m_dTempo); }
    // A scroll code of one of the two sliders, by the control id it reports.
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;

    virtual void OnPlay();
    virtual void OnRewind();
    virtual void OnStop();
    virtual void OnTranspositionChanged();
    virtual void OnRestoreDefaults();
    virtual void OnSetDefaultTempo();
    virtual void OnLockAll();

    // ---- CMidiPlaybackListener
    void OnPlaybackStarted(bool bStarted) override;
    void OnPlaybackStopped() override;
    void OnPlaybackPosition(CMidiPlayer* pPlayer) override;

private:
    CScoreWindowDoc* GetDocument() const;
    void SavePosition();
    // At the saved place, or moved back onto the screen's work area.
    void PlaceInsideWorkArea();
    void ApplyButtonStates();

    static CMidiConsole* s_pOpen;

    CStatic m_muteLabel;
    CStatic m_channelLabel;
    CStatic m_positionText;
    CStatic m_volumeText;
    CButton m_tempoButton;
    CStatic m_tempoText;
    CMCButton m_stop;
    CMCButton m_rewind;
    CMCButton m_play;
    CLScroll m_position;
    CScrollBar m_positionBar;
    CMCScrollBar m_volume;
    CScrollBar m_volumeBar;
    CComboBox m_transposition;
    CButton m_lockAll;
    bool m_bNotifyDocumentOnClose = true;
    bool m_bFollowActiveFrame = true;
    CMidi* m_pMidi = nullptr;
    CTrPlDlg m_strips;
    int m_nDragging = 0;
    double m_dMasterVolume = 100.0;
    double m_dTempo = 120.0;
    signed char m_nTransposition = 0;
    bool m_bPlaying = false;
    bool m_bPaused = false;
    bool m_bRecording = false;
    int m_nReady = 0;
    bool m_bClosing = false;
    Ui::CMidiConsole* m_pUi = nullptr;
    std::shared_ptr<CMidiConsole> m_pSelf;
};

// Program-wide entries; nothing happens while no console is open.
void UpdateMidiConsole(CDocument* pDocument, int nCode, const void* pData);
void UpdateMidiConsolePosition(CMidi* pMidi);
// The port number of the one selected output port; -1 for several (with
// bSingleOnly) or none.
int GetSelectedMidiPort(bool bSingleOnly);
// A window's frame moved into the work area, and made smaller only where it
// is larger than the area; unchanged without a work area.
QRect KeepInsideWorkArea(const QRect& frame, const QRect& workArea);

} // namespace qv
