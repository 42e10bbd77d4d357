// "Item Properties" of the score-structure editor: an item's name, editable
// for documents, score parts and parts, and where the item comes from. The
// caller sets the fields before DoModal and reads the name after OK.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "UI/ScrStrucTable.h"

namespace Ui {
class CScrStrucInfoDlg;
}

namespace qv {

class CScrStrucInfoDlg : public CDialog, public CScrStrucInfoDlgIds {
    Q_OBJECT
public:
    explicit CScrStrucInfoDlg(CWnd* pParentWnd = nullptr);
    ~CScrStrucInfoDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // Where the item at the position comes from and whose child it is.
    static CString DescribeItem(const CScrStrucTable& table, const ScrStrucPos& pos);

    CString m_strName;
    CString m_strInfo;
    int m_bNameEditable = 1;
};

} // namespace qv
