// The Rotate dialog of the image editor: an angle in degrees and whether the
// rotated page keeps its size ("Clip image") or grows to hold the whole
// picture ("Expand image"). The dialog only asks; the caller rotates.
#pragma once

#include "Ids/ResourceIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

namespace qv {

inline constexpr int IDC_ROTATE_ANGLE = 1152;
inline constexpr int IDC_ROTATE_EXPAND = 1056;

class CRotateDlg : public CDialog {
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
