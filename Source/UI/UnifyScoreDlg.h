// The dialog that chooses what to make uniform in the current part: key
// signatures (from the topmost staff of each system or from each staff's
// first measure), time signatures, clefs, and the spacing of systems, staves
// and lines (from the active or the first system). It also carries the
// setting that opens it after recognition. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Score/Pagging/CommandPromptFields.h"

namespace Ui {
class CUnifyScoreDlg;
}

namespace qv {

class CUnifyScoreDlg : public CDialog, public CUnifyScoreDlgIds, public UnifyScoreFields {
    Q_OBJECT
public:
    explicit CUnifyScoreDlg(CWnd* pParentWnd = nullptr);
    ~CUnifyScoreDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The sub-choices are open only under their chosen option.
    void UpdateSubChoices();
    void OnOptionClicked();
};

} // namespace qv
