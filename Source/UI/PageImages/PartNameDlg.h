// The name of a score part, asked when pages of the recognition dialog are
// grouped into one part. DoModal gives 1 (OK, the name may be read) or 2
// (Cancel). A name longer than 64 characters is refused and the dialog stays
// open.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Mac/MacMFC/Strings/CString.h"

namespace qv {

inline constexpr int kPartNameMaxChars = 64;

class CPartNameDlg : public CDialog, public CPartNameDlgIds {
    DECLARE_DYNAMIC(CPartNameDlg)
public:
    explicit CPartNameDlg(CWnd* pParent = nullptr);
    ~CPartNameDlg() override;

    CString m_strName;

protected:
    DECLARE_MESSAGE_MAP()
    void DoDataExchange(CDataExchange* pDX) override;
};

} // namespace qv
