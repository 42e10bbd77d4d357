// Associate Image Files: the user connects the pages of a score to pages of
// scanned image files by hand. Image files are loaded into a list of their
// pages; an image page and a score page are associated, or every score page
// is cleared at once. The caller fills the score pages, runs the dialog and,
// on OK, writes back every record that has a page count.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Collections/Lists.h"
#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Controls/ListCtrl.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "UI/PageImages/PreviewWnd.h"

namespace Ui {
class CAssociateDlg;
}

namespace qv {

class CScore;

// One score page and the image page it shows, or one loaded image page.
struct ImageAssociation {
    CString strPath;
    // From 1; 0: none.
    int nImagePage = 0;
    // Pages of the image file; 0: the score page has no image.
    int nPageCount = 0;
    int nPart = 0;
    int nPage = 0;
};

// Owns its records.
class CImgList : public CPtrList {
public:
    CImgList() = default;
    ~CImgList() override;
    CImgList(const CImgList&) = delete;
    CImgList& operator=(const CImgList&) = delete;

    ImageAssociation* AddEntry(const CString& strPath, int nImagePage, int nPageCount, int nPart, int nPage);
};

// Nothing without a path or a page count, the file name for a one-page file,
// else the file name and ", p. " with the page.
CString ImageAssociationLabel(const ImageAssociation& record);

// One record per page of every part, in part and page order, with the image
// page the score keeps for it.
void FillImageList(const CScore& score, CImgList* pList);
// Writes every record with a page count into its part's page images (an
// empty path clears the page); images are looked for beside the score file
// as on loading. Whether any record was written.
bool AssociateImages(CScore* pScore, CImgList& list, const CString& strScoreFile);

class CAssociateDlg : public CDialog, public CAssociateDlgIds {
    DECLARE_DYNAMIC(CAssociateDlg)
public:
    explicit CAssociateDlg(CWnd* pParent = nullptr);
    ~CAssociateDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;

    void OnPreview();
    void OnPreviewToggled();
    void OnLoadImage();
    void OnAssociate();
    void OnDisassociate();
    // Lists every page of the image file (a PDF file is converted to a TIFF
    // file beside it first); the pages added, 0 when none could be counted.
    int AddImageFile(const CString& strPath);

    Ui::CAssociateDlg* Form() const;
    CListCtrl& GetTable() { return m_table; }
    CListBox& GetImageList() { return m_imageList; }
    CPreviewWnd& GetPreview() { return m_preview; }

    CListCtrl m_table;
    CPreviewWnd m_preview;
    CListBox m_imageList;
    CImgList m_pages;
    int m_nParts = 0;

private:
    ImageAssociation* ImageRecord(int nItem) const;
    void DeleteImageRecords();
};

} // namespace qv
