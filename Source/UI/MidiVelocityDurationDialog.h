// "Velocity and Duration": two percentages, one for the velocities and one
// for the lengths of the selected notes, each typed or set with a scroll
// bar marked 1, 100 and 200. The fields take digits only: anything else
// (or zeros only) is taken back at once with a beep; leaving a field reads
// its number, and a number beyond the bar's end widens the bar to hold it.
// The dialog changes nothing itself: after OK the caller reads the two
// percentages (100 leaves a quantity as it is).
// GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "UI/MidiNumberField.h"

namespace Ui {
class CMidiVelocityDurationDialog;
}

namespace qv {

class CMidiVelocityDurationDialog : public CDialog, public CMidiVelocityDurationDialogIds {
    Q_OBJECT
public:
    explicit CMidiVelocityDurationDialog(CWnd* pParentWnd = nullptr);
    ~CMidiVelocityDurationDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // A field left empty keeps the dialog open with a beep.
    void OnOK() override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;

    void OnVelocitySetFocus();
    void OnVelocityKillFocus();
    void OnVelocityChange();
    void OnDurationSetFocus();
    void OnDurationKillFocus();
    void OnDurationChange();

    CScrollBar m_scrollVelocity;
    CScrollBar m_scrollDuration;
    CEdit m_editVelocity;
    CEdit m_editDuration;
    UINT m_nDurationPercent = 100;
    UINT m_nVelocityPercent = 100;
    // The hidden alignment buttons: no choice.
    int m_nAlignment = -1;

private:
    CMidiNumberField* FieldOfScrollBar(const CScrollBar* pScrollBar);

    CMidiNumberField m_velocity{&m_editVelocity, &m_scrollVelocity, [this](int n) { m_nVelocityPercent = UINT(n); }};
    CMidiNumberField m_duration{&m_editDuration, &m_scrollDuration, [this](int n) { m_nDurationPercent = UINT(n); }};
};

} // namespace qv
