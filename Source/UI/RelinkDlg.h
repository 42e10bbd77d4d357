// The part re-linking dialog ("Re-link parts"): which staves of the part
// the staff lines of one printed system belong to. Every staff of the part
// is listed with a box, the staves the system shows ticked; the user ticks
// another set of the same size and applies, and the music of the system's
// lines moves, top to bottom, onto the ticked staves (this system, or it
// and the following ones), as one step "Relink parts". The ticks are sized
// from the part. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "UI/EMFPrevNextDialog.h"
#include "UI/ScrollListBox.h"

#include <vector>

namespace Ui {
class CRelinkDlg;
}

namespace qv {

class CSystemLayout;

class CRelinkDlg : public CEMFPrevNextDialog, public CRelinkDlgIds {
    Q_OBJECT
public:

    explicit CRelinkDlg(CWnd* pParentWnd = nullptr);
    ~CRelinkDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    BOOL LeaveSystem() override { return AskApplyChanges(); }
    void ApplyChanges() override;
    void ReloadSystem() override { FillList(); }
    // "Merge with" ticked: instead of moving, the printed system joins the
    // previous one, or the next one joins it, as one step "Merge systems".
    void OnPrevSystem() override;
    void OnNextSystem() override;

    // The row's box changed.
    void OnCheckChanged(int nRow);
    // FALSE, with message 78 or 79, when the ticks are not as many as the
    // system's lines.
    BOOL ApplyRelink();
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

    Ui::CRelinkDlg* Form() const;

    int m_nApplyToIndex = -1;
    int m_nRequired = 0;
    int m_nTicked = 0;
    std::vector<int> m_ticked; // one per normal staff of the part

protected:
    void FillList();
    void UpdateTabStops();
    // Systems with as many columns merge (message 61471 otherwise).
    void MergeSystems(bool bWithNext);
    CSystemLayout* CurrentLayout() const;
    bool IsMergeTicked() const;

    bool m_bFilling = false;
    std::vector<int> m_tabStops{86, 140};
    // The staves of the part, each with its box (control IDC_LIST).
    CCheckScrollListBox m_list;
};

} // namespace qv
