// The dialog that chooses what to make uniform in the current part: key
// signatures (from the topmost staff of each system or from each staff's
// first measure), time signatures, clefs, and the spacing of systems, staves
// and lines (from the active or the first system). It also carries the
// setting that opens it after recognition. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

namespace Ui {
class CUnifyScoreDlg;
}

namespace qv {

class CUnifyScoreDlg : public CDialog, public CUnifyScoreDlgIds {
    Q_OBJECT
public:
    enum KeyBasis { KEYS_FROM_TOPMOST_STAFF = 0, KEYS_FROM_FIRST_MEASURE = 1 };
    enum SpacingBasis { SPACING_FROM_ACTIVE_SYSTEM = 0, SPACING_FROM_FIRST_SYSTEM = 1 };

    explicit CUnifyScoreDlg(CWnd* pParentWnd = nullptr);
    ~CUnifyScoreDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    int m_bUnifyKeys = TRUE;
    int m_bUnifyTimes = FALSE;
    int m_bUnifyClefs = FALSE;
    int m_bUnifySpacing = FALSE;
    int m_nKeyBasis = KEYS_FROM_FIRST_MEASURE;
    int m_nSpacingBasis = SPACING_FROM_ACTIVE_SYSTEM;
    int m_bParseChanges = FALSE;
    // Not exchanged: the box stores its state here as it is clicked.
    int m_bDoNotLaunch = FALSE;

private:
    // The sub-choices are open only under their chosen option.
    void UpdateSubChoices();
    void OnOptionClicked();
};

} // namespace qv
