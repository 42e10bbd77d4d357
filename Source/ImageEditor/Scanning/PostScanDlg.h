// What to do with the pages just scanned: save them and begin recognition
// (1), open them in the image editor (1024) or let them go (2).
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

namespace qv {

class CPostScanDlg : public CDialog, public CPostScanDlgIds {
public:
    explicit CPostScanDlg(CWnd* pParent = nullptr);
    ~CPostScanDlg() override;

    void OnOpenInEditor();
};

} // namespace qv
