// The passes through a repeated section that take an alternative ending:
// eight boxes for the passes 1 to 8, kept as the bits 0 to 7 of a mask (the
// higher bits pass through). The opener sets the mask, runs the dialog and
// stores the mask after OK. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Score/Pagging/ObjectPromptFields.h"

namespace Ui {
class CAltEndRepDlg;
}

namespace qv {

class CAltEndRepDlg : public CDialog, public CAltEndRepDlgIds, public AltEndRepFields {
    Q_OBJECT
public:
    static constexpr int kPasses = 8;

    explicit CAltEndRepDlg(CWnd* pParentWnd = nullptr);
    ~CAltEndRepDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
};

} // namespace qv
