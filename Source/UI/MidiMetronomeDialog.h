// "Metronome Settings": the metronome heard while recording: whether it
// ticks, the sound of the primary and the secondary beat (on or off, key,
// volume), the port and channel of the ticks, the lead-in measures and
// synchro start. The values are application settings, read when the
// dialog is made and stored on OK only. "Step On" is not stored: it only
// excludes "Metronome On", as the metronome excludes it.
// GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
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

class CMidiMetronomeDialog : public CDialog, public CMidiMetronomeDialogIds {
    Q_OBJECT
public:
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
