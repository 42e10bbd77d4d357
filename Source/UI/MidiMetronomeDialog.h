// "Metronome Settings": the metronome heard while recording: whether it
// ticks, the sound of the primary and the secondary beat (on or off, key,
// volume), the port and channel of the ticks, the lead-in measures and
// synchro start. The values are application settings, read when the
// dialog is made and stored on OK only. "Step On" is not stored: it only
// excludes "Metronome On", as the metronome excludes it.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

class QComboBox;

namespace Ui {
class CMidiMetronomeDialog;
}

namespace qv {

// The lead-in of a recording: none in step mode (2) or with synchro start
// on, else the stored measures.
int GetRecordLeadInMeasures(int nMode);

class CMidiMetronomeDialog : public CDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 20618;
    static constexpr int IDC_CHANNEL = 20905;
    static constexpr int IDC_METRONOME = 21032;
    static constexpr int IDC_STEP = 21033;
    static constexpr int IDC_PORT = 21034;
    static constexpr int IDC_SYNCHRO = 21035;
    static constexpr int IDC_LEAD_IN_EDIT = 21036;
    static constexpr int IDC_LEAD_IN_SPIN = 21037;
    static constexpr int IDC_PRIMARY_ON = 21038;
    static constexpr int IDC_PRIMARY_PITCH = 21039;
    static constexpr int IDC_PRIMARY_VOLUME_EDIT = 21040;
    static constexpr int IDC_PRIMARY_VOLUME_SPIN = 21041;
    static constexpr int IDC_SECONDARY_ON = 21042;
    static constexpr int IDC_SECONDARY_PITCH = 21043;
    static constexpr int IDC_SECONDARY_VOLUME_EDIT = 21044;
    static constexpr int IDC_SECONDARY_VOLUME_SPIN = 21045;

    explicit CMidiMetronomeDialog(CWnd* pParentWnd = nullptr);
    ~CMidiMetronomeDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Stores every value.
    void OnOK() override;

    void OnChannelChange();
    void OnPortChange();
    void OnPrimaryPitchChange();
    void OnSecondaryPitchChange();
    void OnSynchro();
    void OnStep();
    void OnMetronome();

    CSpinButtonCtrl m_spinLeadIn;
    CSpinButtonCtrl m_spinPrimaryVolume;
    CSpinButtonCtrl m_spinSecondaryVolume;
    int m_nMetronome = 0;
    int m_nPrimaryOn = 0;
    int m_nSecondaryOn = 0;
    int m_nSynchro = 0;
    int m_nLeadIn = 0;
    int m_nPrimaryVolume = 0;
    int m_nSecondaryVolume = 0;
    int m_nChannel = 0;
    int m_nStep = 0;
    int m_nPort = 0;
    int m_nPrimaryPitch = 0;
    int m_nSecondaryPitch = 0;

private:
    Ui::CMidiMetronomeDialog* Form() const;
    // Both key lists again, with drum names when the channel plays a drum
    // kit on the port, each keeping its key.
    void FillPitchLists();
    static int SelectedData(const QComboBox* pCombo, int nDefault);
};

} // namespace qv
