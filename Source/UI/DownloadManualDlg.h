// The offer to download the manual. It has no form in this program: running
// it says "Not implemented yet. " and answers Cancel.
#pragma once

#include "Mac/MacMFC/Dialogs/Dialog.h"

namespace qv {

class CDownloadManualDlg : public CDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 362;

    explicit CDownloadManualDlg(CWnd* pParentWnd = nullptr);
    ~CDownloadManualDlg() override;
};

} // namespace qv
