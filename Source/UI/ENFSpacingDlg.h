// The spacing dialog ("Spacing"): the vertical spacing of one printed system
// of a part at a time, with the score showing every change at once: the
// system's spacing and top offset, and each staff line's top, bottom and
// line distance (edited in the list's cells). The changes made on a system
// are one step "Change spacing", ended when the dialog moves on, copies or
// closes with OK; Cancel takes back what was changed since then, so the
// score is as it was byte for byte. Lengths show in millimetres, or tenths
// of an inch by application property 48. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "UI/EMFPrevNextDialog.h"
#include "UI/ScrollListBox.h"

#include <vector>

namespace Ui {
class CENFSpacingDlg;
}

namespace qv {

class CTransaction;

class CENFSpacingDlg : public CEMFPrevNextDialog, public CENFSpacingDlgIds {
    Q_OBJECT
public:

    explicit CENFSpacingDlg(CWnd* pParentWnd = nullptr);
    ~CENFSpacingDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // With a cell editor open only the editor closes.
    void OnOK() override;
    void OnCancel() override;
    // Ends the step of the system; the move goes ahead.
    BOOL LeaveSystem() override;
    BOOL AskApplyChanges() override { return LeaveSystem(); }
    void ReloadSystem() override;

    void OnDetailTextChanged();
    void OnSystemTextChanged();
    void OnCopySettings();
    void OnSpinChanged(int nID);
    // The cell under the point (list viewport coordinates) of its row;
    // columns 3 to 5 open their editor.
    void OnListPress(const QPoint& point);
    bool BeginCellEdit(int nRow, int nColumn);
    bool IsEditing() const;
    void CloseEditors();
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

    // The preview: the dialog's values applied to the current system (and
    // the following ones), replacing the previous preview.
    void ApplySpacing(bool bToFollowing);

    // Display units: millimetres, or tenths of an inch.
    static double ToDisplay(int nUnits);
    static int ToUnits(double dValue);

    Ui::CENFSpacingDlg* Form() const;

    double m_dTopOffset = 0.0;
    double m_dTopDistance = 10.0;
    double m_dBottomDistance = 10.0;
    double m_dLineDistance = 10.0;
    double m_dSystemSpacing = 0.0;
    int m_nSelectedRow = -1;
    int m_nCopyTarget = 1;

protected:
    void FillList();
    void UpdateSpins();
    void UpdateTabStops();

    CTransaction* m_pTransaction = nullptr;
    bool m_bInitialised = false;
    std::vector<int> m_tabStops{28, 120, 160, 240, 320, 400};
    // One row per staff line of the system (control IDC_LIST).
    CScrollListBox m_list;
};

} // namespace qv
