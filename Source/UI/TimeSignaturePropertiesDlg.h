// The properties of one time signature: its numerator and denominator
// chosen or typed as text ("6/8", "C" for common and "C|" for cut time,
// which keep denominator 0), and whether a change of time signature is
// announced at the end of the system before it. The opener fills the
// fields, runs the dialog and applies them after OK; text that does not
// read as a meter leaves the numbers as they were. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Score/Pagging/ObjectPromptFields.h"
#include "Mac/MacMFC/Strings/CString.h"

namespace Ui {
class CTimeSignaturePropertiesDlg;
}

namespace qv {

class CTimeSignaturePropertiesDlg : public CDialog, public CTimeSignaturePropertiesDlgIds, public TimeSignatureFields {
    Q_OBJECT
public:
    explicit CTimeSignaturePropertiesDlg(CWnd* pParentWnd = nullptr);
    ~CTimeSignaturePropertiesDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    // The text of a meter, and a text read into the numbers (false, and the
    // numbers untouched, when it is no meter).
    static CString TextOfMeter(int nNumerator, int nDenominator);
    static bool ReadMeter(CString strText, int* pNumerator, int* pDenominator);
};

} // namespace qv
