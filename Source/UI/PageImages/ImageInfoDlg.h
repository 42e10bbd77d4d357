// CImageInfoDlg ("Image Info"): one page of an image file with its title,
// page number, type and folder, its size, bit depth and resolutions in
// pixels, inches or millimetres (the unit is remembered), and a preview.
// Nothing of the image changes here.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "UI/PageImages/PreviewWnd.h"

namespace qv {

class CGear;
struct ImageDesc;

// The units of the size and resolution.
enum ImageInfoUnit : int { kInfoUnitPixels = 0, kInfoUnitInches = 1, kInfoUnitMillimetres = 2 };

class CImageInfoDlg : public CDialog, public CImageInfoDlgIds {
    DECLARE_DYNAMIC(CImageInfoDlg)
public:
    explicit CImageInfoDlg(CWnd* pParent = nullptr);
    ~CImageInfoDlg() override;

    // The page to show (a bilevel image, which the caller keeps).
    void SetImage(const ImageDesc* pImage);
    // Folder, title and type from the path (split at the last '/' and the
    // last '.'), and the page number shown.
    void SetFile(const CString& strPath, int nPage);

    BOOL OnInitDialog() override;
    void OnOK() override;
    virtual void OnUnitChanged();
    // The values in the unit chosen.
    void Refresh();

    CPreviewWnd m_preview;
    CString m_strTitle;
    int m_nPage = 0;
    CString m_strType;
    CString m_strFolder;
    int m_nUnit = kInfoUnitPixels;
    const ImageDesc* m_pImage = nullptr;
    int m_nBitsOverride = 0; // the bit depth shown instead of the image's own

protected:
    DECLARE_MESSAGE_MAP()
    void DoDataExchange(CDataExchange* pDX) override;
};

// Shows the dialog for a page: a page that is not bilevel is previewed
// through a thresholded copy but shows its own depth. FALSE when the copy
// cannot be made.
BOOL ShowPageInfo(const ImageDesc* pPage, const CString& strPath, int nPageNumber);
// Shows the dialog for a page (from 0) of an image file; nothing for an
// empty name, a file that cannot be read or a page it does not have.
void ShowImageInfo(const CString& strFileName, int nPageIndex);

} // namespace qv
