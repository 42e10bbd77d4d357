// The recognition dialog: the user lists the page images to recognise (TIFF
// pages, pages of multi-page TIFF files, PDF files converted to TIFF first),
// orders them and sets the recognition options. "Begin Recognition" writes
// the pages into the caller's list, a part item named after the first row
// before them, and ends with IDOK; Cancel ends with IDCANCEL. The options
// are stored when the dialog closes either way.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "UI/PageImages/PreviewWnd.h"

#include <vector>

namespace Ui {
class CRecognitionDlg;
}

namespace qv {

class CRecogList;
class CRecogPage;

class CRecognitionDlg : public CDialog, public CRecognitionDlgIds {
    Q_OBJECT
public:
    // The dialog fills the list on OK; the caller owns it.
    CRecognitionDlg(CWnd* pParentWnd, CRecogList* pList);
    ~CRecognitionDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // "Begin Recognition": the list is written only when the rows are all
    // pages (or all parts); otherwise the dialog stays open.
    void OnOK() override;
    void OnCancel() override;

    // Lists every page of the image file (a PDF file is converted to TIFF
    // first); the number of rows added, 0 with a message for a file that is
    // not a readable image.
    int AddFile(const CString& strPath);
    void OnAddFiles();
    // Deletes the selected rows. With Shift and Ctrl held it deletes nothing,
    // beeps and shows the next General MIDI instrument name in the preview.
    void OnRemoveFiles();
    void OnMoveUp();
    void OnMoveDown();
    // Writes every listed page, in list order, into one TIFF file and lists
    // that file's pages instead (parts are dissolved).
    void OnSaveAs();
    // The selected pages become one part under a name the user gives.
    void OnGroupToScorePart();
    // The single selected page row in the preview, when the preview shows
    // (OnSelChange) or at once (OnPreviewCurrent); anything else clears it.
    void OnSelChange();
    void OnPreviewCurrent();
    void OnTabChange();
    void UpdateControls();
    // Save copies the controls into the application's properties, load the
    // properties into the controls.
    void ExchangeOptions(bool bSave);

    Ui::CRecognitionDlg* Form() const;
    CListBox& GetPageList() { return m_list; }
    CPreviewWnd& GetPreview() { return m_preview; }

private:
    std::vector<int> SelectedRows() const;
    CRecogPage* RowItem(int nRow) const;
    // Kinds of rows among the first n: 1 part rows, 2 page rows.
    int GetRowKinds(int nRows) const;
    int GetRowKindsOf(const std::vector<int>& rows) const;
    bool SwapRows(int nFirst, int nSecond);
    void DeleteAllRows();
    // A converted PDF may go to the image editor first, as the user chose
    // (asked once, or remembered): true when it went there.
    bool OpenConvertedPdfInImageEditor(const CString& strTiff);
    bool IsPreviewTabCurrent() const;
    // Shows the row's page, or clears the preview for anything else.
    void PreviewRow(int nRow);

    CListBox m_list;
    CPreviewWnd m_preview;
    // What the preview writes over its page; empty unless Remove was pressed
    // with Shift and Ctrl held.
    CString m_strPreview;
    CRecogList* m_pList;
    // The next instrument name Shift+Ctrl+Remove shows, from the first.
    int m_nInstrumentName = 0;
};

} // namespace qv
