// Select Source: the scanners the device manager found at its last refresh,
// the connected one selected; Refresh lists them anew (also when the list is
// old), OK stores the chosen scanner as the one to connect.
#pragma once

#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Mac/MacMFC/Strings/CString.h"

namespace Ui {
class CScanSelectSourceDlg;
}

namespace qv {

// A status text that ends with '.' gets its dots counted and replaced by
// max(1, (count + 1) mod n) dots; any other text comes back as it is. Called
// on every tick, "Working." runs through two to n - 1 dots and back to one.
CString AnimateTrailingDots(const CString& strText, int n);

class CScanSelectSourceDlg : public CDialog {
    Q_OBJECT
public:
    static constexpr UINT_PTR kDotsTimer = 8;
    static constexpr UINT kDotsMilliseconds = 500;

    explicit CScanSelectSourceDlg(CWnd* pParent = nullptr);
    ~CScanSelectSourceDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnDestroy() override;
    void OnTimer(UINT_PTR nIDEvent) override;

    void OnRefresh();
    void OnDeviceListRefreshed();
    void FillDeviceList();

    Ui::CScanSelectSourceDlg* Form() const;
};

// Sets the scanning depth to 8 bits and runs Select Source: whether it ended
// with OK.
bool SelectScannerSource(CWnd* pParent = nullptr);

} // namespace qv
