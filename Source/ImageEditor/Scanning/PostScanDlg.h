// What to do with the pages just scanned: save them and begin recognition
// (1), open them in the image editor (1024) or let them go (2).
#pragma once

#include "Mac/MacMFC/Dialogs/Dialog.h"

namespace qv {

class CPostScanDlg : public CDialog {
public:
    static constexpr UINT IDD = 182;
    static constexpr int IDC_OPEN_IN_EDITOR = 1024;

    explicit CPostScanDlg(CWnd* pParent = nullptr);
    ~CPostScanDlg() override;

    void OnOpenInEditor();
};

} // namespace qv
