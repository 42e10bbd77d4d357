// The offer to download the manual. It has no form in this program: running
// it says "Not implemented yet. " and answers Cancel.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

namespace qv {

class CDownloadManualDlg : public CDialog, public CDownloadManualDlgIds {
    Q_OBJECT
public:
    explicit CDownloadManualDlg(CWnd* pParentWnd = nullptr);
    ~CDownloadManualDlg() override;
};

} // namespace qv
