// The playback range tool window: which measures of a document's MIDI model
// are played and whether they loop. The range lives in the model (first and
// last bar, the whole-piece flag and the loop flag) and the player reads it
// at each start. At most one such window is open; it follows the active
// score window, and it goes away by itself when it is closed or when the
// document it is pointed at has no model (any more).
// GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

namespace Ui {
class CMidiPlayRangeDialog;
}

namespace qv {

class CMidi;

class CMidiPlayRangeDialog : public CDialog, public CMidiPlayRangeDialogIds {
    Q_OBJECT
public:
    // The open window, or null.
    static CMidiPlayRangeDialog* GetInstance() { return s_pInstance; }
    // Opens the window on the model, or points the open one at it; nothing
    // without a model.
    static void Open(CMidi* pMidi);
    // Points the open window, if any, at the model and shows its range; a
    // null model closes the window.
    static void Refresh(CMidi* pMidi);
    // The model is about to go: a window pointed at it closes.
    static void ForgetModel(const CMidi* pMidi);

    explicit CMidiPlayRangeDialog(CMidi* pMidi, CWnd* pParentWnd = nullptr);
    ~CMidiPlayRangeDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Enter plays, as the Play button does.
    void OnOK() override;
    // Escape and the close box: the window goes and the model keeps its range.
    void OnCancel() override;
    void OnClose() override;

    // The typed range into the model, playback stopped; FALSE (with the
    // message shown) when a number is not acceptable.
    BOOL Apply();
    void OnPlay();
    void OnApplyAndClose();
    // The whole piece without loop, whatever was typed.
    void OnResetRange();
    void OnFirstMeasure();
    void OnLastMeasure();

    CMidi* GetMidi() const { return m_pMidi; }

    CMidi* m_pMidi = nullptr;
    CSpinButtonCtrl m_spinTo;
    CSpinButtonCtrl m_spinFrom;
    int m_nFrom = 0;
    int m_nTo = 0;
    int m_nLoop = 0;
    int m_nFirst = 0;
    int m_nLast = 0;

protected:
    DECLARE_MESSAGE_MAP()

    // The model's range into the members and the controls; closes the
    // window without a model.
    void LoadRange();

private:
    static CMidiPlayRangeDialog* s_pInstance;
    bool m_bClosing = false;
    bool m_bDeleteOnClose = false; // made by Open, it deletes itself
};

} // namespace qv
