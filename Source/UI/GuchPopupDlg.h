// The "Ready" box that confirms a change of the guitar-chord library without
// asking for a click: it shows for a moment and closes itself. Also the list
// of augmentation texts that both chord dialogs offer. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

class QComboBox;

namespace Ui {
class CGuchPopupDlg;
}

namespace qv {

class CGuchPopupDlg : public CDialog, public CGuchPopupDlgIds {
    Q_OBJECT
public:
    static constexpr UINT_PTR kCloseTimer = 18;
    static constexpr int kMinMilliseconds = 100;
    static constexpr int kMaxMilliseconds = 5000;

    // The box stays for nMilliseconds, brought within 100..5000.
    explicit CGuchPopupDlg(int nMilliseconds, CWnd* pParentWnd = nullptr);
    ~CGuchPopupDlg() override;

    // Starts the closing timer; a timer that cannot start ends the box with 2.
    BOOL OnInitDialog() override;
    // The closing timer: the box ends with 1.
    void OnTimer(UINT_PTR nIDEvent) override;
    int GetMilliseconds() const { return m_nMilliseconds; }

private:
    int m_nMilliseconds;
};

// Runs the "Ready" box modally for the time (100..5000 ms); 1 after the time
// ran out, 2 when its timer could not start.
int ShowReadyPopup(int nMilliseconds);

// Empties the combo box and fills it with the 19 augmentation texts, the
// empty text first.
void FillAugmentationList(QComboBox* pCombo);

} // namespace qv
