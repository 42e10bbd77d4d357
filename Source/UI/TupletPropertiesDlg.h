// The properties of one tuplet: its two numbers (the division, such as 3,
// and the value it replaces, such as 2), whether its text leaves the value
// out, and whether its symbol is hidden; for the hidden value number the
// choice of this tuplet or all of the same numbers, for the symbol this one
// or those that follow it. The opener fills the fields, runs the dialog and
// applies them after OK. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Score/Pagging/ObjectPromptFields.h"

namespace Ui {
class CTupletPropertiesDlg;
}

namespace qv {

class CTupletPropertiesDlg : public CDialog, public CTupletPropertiesDlgIds, public TupletFields {
    Q_OBJECT
public:
    static constexpr int kMinimumNumber = 1;
    static constexpr int kMaximumNumber = 100;

    explicit CTupletPropertiesDlg(CWnd* pParentWnd = nullptr);
    ~CTupletPropertiesDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
};

} // namespace qv
