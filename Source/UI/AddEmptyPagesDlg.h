// Asks how many empty pages to add: the number of systems on each new page
// and the number of measures in each new system. The caller presets both
// numbers from the score at hand, runs the dialog and, after OK, reads them.
// GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Score/Pagging/CommandPromptFields.h"

namespace qv {

class CAddEmptyPagesDlg : public CDialog, public CAddEmptyPagesDlgIds, public AddEmptyPagesFields {
    Q_OBJECT
public:
    explicit CAddEmptyPagesDlg(CWnd* pParentWnd = nullptr);
    ~CAddEmptyPagesDlg() override;

    // Writes both numbers into their edits, then gives the spins their
    // ranges and buddies.
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CSpinButtonCtrl m_spinSystems;
    CSpinButtonCtrl m_spinMeasures;
};

} // namespace qv
