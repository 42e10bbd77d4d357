// The window shown while a PDF file is turned into a multi-page TIFF file: it
// names both files and has no buttons. Its owner creates it modeless, shows it
// for as long as the conversion runs and destroys it afterwards.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Mac/MacMFC/Strings/CString.h"

namespace qv {

class CPDFtoTIFFDlg : public CDialog, public CPDFtoTIFFDlgIds {
    DECLARE_DYNAMIC(CPDFtoTIFFDlg)
public:
    explicit CPDFtoTIFFDlg(CWnd* pParent = nullptr);
    ~CPDFtoTIFFDlg() override;

    CString m_strPdfPath;
    CString m_strTiffPath;

protected:
    DECLARE_MESSAGE_MAP()
    void DoDataExchange(CDataExchange* pDX) override;
};

} // namespace qv
