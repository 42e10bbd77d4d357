// The properties of one staff, or of every staff of its part, over a range
// of printed lines: show or hide it, make it a melody, tablature or
// percussion staff, copy the clicked line's staff-line distance and set the
// number of measures per printed line. The opener fills the fields, runs
// the dialog and applies the result; the result 2014 asks for the line and
// staff spacing dialog instead. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Score/Pagging/CommandPromptFields.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Score/DrumSetMap.h"
#include "UI/CustTabDlg.h"

#include <vector>

namespace Ui {
class CStaffPropDlg;
}

namespace qv {

class CStaffPropDlg : public CDialog, public CStaffPropDlgIds, public StaffPropFields {
    Q_OBJECT
public:
    explicit CStaffPropDlg(CWnd* pParentWnd = nullptr);
    ~CStaffPropDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Asks before a hide loses notation (message 52037) unless the user
    // turned that question off; No keeps the dialog open.
    void OnOK() override;

private:
    void UpdateControls();
    void OnCheckClicked(bool bStaffType);
    void OnStaffTypeChanged();
    void OnApplyToChanged();
    void OnShowHideClicked(bool bShow);
    // The percussion map dialog on a copy of the map, for a percussion row;
    // its OK keeps the edited map for the staff.
    void OnPercussionMap();
    // The custom tablature dialog on the custom tuning, for the custom row;
    // its OK keeps the tuning for the staff.
    void OnCustomTablature();
    void ReadShownStaffType();
    TabTuning GetCustomTuning() const;
    void SetCustomTuning(const TabTuning& tuning);

    bool m_bStartedAsTablature = false;
    bool m_bApplyToTouched = false;
    CSpinButtonCtrl m_spin;
};

} // namespace qv
