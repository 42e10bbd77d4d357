// The Rotate dialog of the image editor: an angle in degrees and whether the
// rotated page keeps its size ("Clip image") or grows to hold the whole
// picture ("Expand image"). The dialog only asks; the caller rotates.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

namespace qv {

class CRotateDlg : public CDialog, public CRotateDlgIds {
public:
    explicit CRotateDlg(CWnd* pParent = nullptr);
    ~CRotateDlg() override;

    double m_dAngle = 45.0;
    int m_nMode = 1; // 1 expand, 0 clip

protected:
    DECLARE_MESSAGE_MAP()
    void DoDataExchange(CDataExchange* pDX) override;
};

} // namespace qv
