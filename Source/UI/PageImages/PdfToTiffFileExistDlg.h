// The question asked when the TIFF file a PDF conversion would write already
// exists: convert again (the file is deleted first) or use the file as it is.
// DoModal gives 1 (OK) or 2 (Cancel); on OK the choice tells which.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Mac/MacMFC/Strings/CString.h"

namespace qv {

// The choices of the radio group.
inline constexpr int kPdfTiffExistsConvertAgain = 0;
inline constexpr int kPdfTiffExistsKeep = 1;

class CPdfToTiffFileExistDlg : public CDialog, public CPdfToTiffFileExistDlgIds {
    DECLARE_DYNAMIC(CPdfToTiffFileExistDlg)
public:
    explicit CPdfToTiffFileExistDlg(CWnd* pParent = nullptr);
    ~CPdfToTiffFileExistDlg() override;

    CString m_strTiffPath;
    int m_nChoice = kPdfTiffExistsConvertAgain;

protected:
    DECLARE_MESSAGE_MAP()
    void DoDataExchange(CDataExchange* pDX) override;
};

} // namespace qv
