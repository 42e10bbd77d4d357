// The permutation level of a trill, 1 to 32: the subnotes it plays per
// quarter note. The dialog shows for a note of each value from whole to
// sixteenth how many subnotes the level makes (an even count from the
// quarter down: a trill alternates two notes), and keeps the level new
// trills get (application property 1030). The opener fills the level, runs
// the dialog and applies it after OK, to this trill or to every trill.
// GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Score/Pagging/ObjectPromptFields.h"

namespace Ui {
class CTrillPropDlg;
}

namespace qv {

class CTrillPropDlg : public CDialog, public CTrillPropDlgIds, public TrillFields {
    Q_OBJECT
public:

    explicit CTrillPropDlg(CWnd* pParentWnd = nullptr);
    ~CTrillPropDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    // The subnotes of the level over a whole, half, quarter, eighth and
    // sixteenth note.
    void ComputeCounts();

private:
    void OnLevelChanged(int nLevel);
    void OnBackToDefault();
    void OnResetDefaults();
};

} // namespace qv
