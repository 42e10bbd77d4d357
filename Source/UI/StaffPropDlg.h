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
#include "Mac/MacMFC/Strings/CString.h"
#include "Score/DrumSetMap.h"
#include "UI/CustTabDlg.h"

#include <vector>

namespace Ui {
class CStaffPropDlg;
}

namespace qv {

class CStaffPropDlg : public CDialog, public CStaffPropDlgIds {
    Q_OBJECT
public:
    // The dialog's answer that opens the line and staff spacing dialog.
    static constexpr int kResultOpenSpacing = 2014;

    enum StaffKind { KIND_MELODY = 0, KIND_PERCUSSION = 1, KIND_TABLATURE = 2 };
    enum Scope { SCOPE_ALL_PARTS = 0, SCOPE_PART = 1, SCOPE_SYSTEM_ON = 2, SCOPE_LINE = 3 };
    // A row of the staff-type list; a line count of -1 comes from the
    // custom tuning.
    struct StaffType {
        int nLines;
        int nTopLine;
        int nHiddenLines;
        int nKind;
    };
    static constexpr int kStaffTypeCount = 10;
    static constexpr int kCustomTablature = 4;
    static const StaffType kStaffTypes[kStaffTypeCount];

    explicit CStaffPropDlg(CWnd* pParentWnd = nullptr);
    ~CStaffPropDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Asks before a hide loses notation (message 52037) unless the user
    // turned that question off; No keeps the dialog open.
    void OnOK() override;

    // The first row with all four values makes the staff type; false and
    // no change when none has them.
    bool SelectStaffType(int nLines, int nTopLine, int nHiddenLines, int nKind);
    const StaffType& GetStaffType() const;

    CString m_strPartName;
    int m_bVisibility = FALSE;
    int m_bShowStaff = TRUE;
    int m_bApplyType = FALSE;
    int m_nStaffType = 0;
    int m_bConvertFingerings = TRUE;
    int m_bLineSpacing = FALSE;
    int m_bSetMeasures = FALSE;
    int m_nMeasures = 0;
    int m_nApplyTo = SCOPE_PART;
    // A printed line of the staff was hit: its line distance can be copied.
    bool m_bLineKnown = false;
    // The string count and open-string pitches of a custom tablature,
    // string 1 (the highest) first; no strings until the user sets them
    // (the tuning dialog then starts from a guitar's standard tuning).
    int m_nCustomStrings = 0;
    std::vector<int> m_customTuning;
    CDrumSetMap m_drumSet;
    bool m_bDrumSetChanged = false;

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
