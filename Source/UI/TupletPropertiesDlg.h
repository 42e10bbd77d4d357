// The properties of one tuplet: its two numbers (the division, such as 3,
// and the value it replaces, such as 2), whether its text leaves the value
// out, and whether its symbol is hidden; for the hidden value number the
// choice of this tuplet or all of the same numbers, for the symbol this one
// or those that follow it. The opener fills the fields, runs the dialog and
// applies them after OK. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

namespace Ui {
class CTupletPropertiesDlg;
}

namespace qv {

class CTupletPropertiesDlg : public CDialog, public CTupletPropertiesDlgIds {
    Q_OBJECT
public:
    static constexpr int kMinimumNumber = 1;
    static constexpr int kMaximumNumber = 100;

    explicit CTupletPropertiesDlg(CWnd* pParentWnd = nullptr);
    ~CTupletPropertiesDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    int m_nDivision = 0;
    int m_nValue = 0;
    int m_bHideValueNumber = FALSE;
    // 0 this tuplet, 1 every tuplet of the same numbers.
    int m_nValueNumberScope = 0;
    int m_bHideSymbol = FALSE;
    // 0 this tuplet, 1 this one and those of the same numbers after it.
    int m_nSymbolScope = 0;
};

} // namespace qv
