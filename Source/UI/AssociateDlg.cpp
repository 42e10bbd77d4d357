/*
 * Pairs score pages with scanned image pages through two sets of heap records. FillImageList makes
 * one record per score page, the dialog edits those records in place as table rows, and
 * AssociateImages carries them back into the score. Loaded image pages are separate records whose
 * only holders are the item data of the image list, so the dialog must free them before that list
 * goes away. Associating a pair copies the image fields into the row's record and uses up the list
 * entry.
 */
#include "UI/AssociateDlg.h"

#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Image/ImageFiles.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Dialogs/FileDialog.h"
#include "Mac/MacMFC/IO/Paths.h"
#include "Score/ApplicationProperty.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "UI/PageImages/PdfToTiff.h"

#include "ui_AssociateDlg.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

#include <algorithm>

namespace qv {

namespace {

// All Files and Image Files, the image files chosen.
constexpr int kAssociateFileFilters = FILE_FILTER_ALL | FILE_FILTER_IMAGE;

} // namespace

// The base list holds bare pointers and frees nothing they point to. Table rows of the dialog
// carry the same pointers, so the list has to outlive their use.
CImgList::~CImgList()
{
    // GetNext moves pos on before the record is deleted.
    for (POSITION pos = GetHeadPosition(); pos != nullptr;)
        delete static_cast<ImageAssociation*>(GetNext(pos));
}

// The returned pointer is for filling in or reading; the list keeps ownership.
ImageAssociation* CImgList::AddEntry(const CString& strPath, int nImagePage, int nPageCount, int nPart, int nPage)
{
    auto* pRecord = new ImageAssociation{strPath, nImagePage, nPageCount, nPart, nPage};
    AddTail(pRecord);
    return pRecord;
}

CString ImageAssociationLabel(const ImageAssociation& record)
{
    CString label;
    // A cleared page keeps its count (so that OK clears it in the score) but
    // shows nothing.
    if (record.strPath.IsEmpty())
        return label;
    // Page 2 of a three-page scan.tif reads "scan.tif, p. 2", while a one-page scan.tif reads just
    // "scan.tif". A count of 0 falls through both branches and leaves the label empty.
    if (record.nPageCount == 1)
        label = GetFileNamePart(record.strPath);
    else if (record.nPageCount > 1)
        label.Format("%s, p. %hd", GetFileNamePart(record.strPath).GetString(), short(record.nImagePage));
    return label;
}

void FillImageList(const CScore& score, CImgList* pList)
{
    for (int nPart = 0; nPart < score.GetPartCount(); ++nPart) {
        const CPart* pPart = score.GetPart(nPart);
        for (int nPage = 0; nPage < pPart->GetPageCount(); ++nPage) {
            const CPageImageEntry* pEntry = pPart->GetPageImages().GetEntry(nPage);
            // A page without an entry still gets a record, so that it has a table row. Its count
            // of 0 makes AssociateImages pass over it unless an image is associated meanwhile.
            if (pEntry == nullptr) {
                pList->AddEntry(CString(), 0, 0, nPart, nPage);
                continue;
            }
            // An image that was not found still names its file, as one page.
            pList->AddEntry(pEntry->path, pEntry->page + 1, std::max(1, pEntry->pageCount), nPart, nPage);
        }
    }
}

bool AssociateImages(CScore* pScore, CImgList& list, const CString& strScoreFile)
{
    // Without a score file there is no folder to look in, and both the folder and the file name
    // are handed on empty.
    const CString strFolder = strScoreFile.IsEmpty() ? CString() : GetFolderPart(strScoreFile, true);
    bool bWritten = false;
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        const auto* pRecord = static_cast<const ImageAssociation*>(list.GetNext(pos));
        CPart* pPart = pScore->GetPart(pRecord->nPart);
        if (pRecord->nPageCount <= 0 || pPart == nullptr)
            continue;
        // Records count image pages from 1, the score from 0: record page 3 is stored as 2, the
        // reverse of the step in FillImageList. A cleared record has page 0, which the lower bound
        // keeps from becoming -1.
        pPart->GetPageImages().SetEntry(pRecord->nPage, pRecord->strPath, std::max(0, pRecord->nImagePage - 1),
                                        strFolder, strScoreFile);
        bWritten = true;
    }
    return bWritten;
}

IMPLEMENT_DYNAMIC(CAssociateDlg, CDialog)

CAssociateDlg::CAssociateDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    // Ties the form's widgets to the control ids by which the rest of the class reaches them, and
    // routes their signals to the handlers.
    RegisterFormFactory<Ui::CAssociateDlg>([this](Ui::CAssociateDlg& ui, QVQtDialog*) {
        SetControlID(ui.tableWidget1, IDC_TABLE, 0);
        SetControlID(ui.pushButton1, IDC_LOAD_IMAGE, 0);
        SetControlID(ui.pushButton2, IDC_ASSOCIATE, 0);
        SetControlID(ui.pushButton3, IDC_DISASSOCIATE, 0);
        SetControlID(ui.listWidget1, IDC_IMAGE_LIST, 0);
        SetControlID(ui.checkBox1, IDC_PREVIEW_CHECK, 0);
        SetControlID(ui.previewFrame, IDC_PREVIEW, 0);
        ui.previewFrame->SetOwner(&m_preview);
        QObject::connect(ui.checkBox1, &QCheckBox::toggled, this, [this] { OnPreviewToggled(); });
        QObject::connect(ui.listWidget1, &QListWidget::itemSelectionChanged, this, [this] { OnPreview(); });
        QObject::connect(ui.pushButton1, &QPushButton::clicked, this, [this] { OnLoadImage(); });
        QObject::connect(ui.pushButton2, &QPushButton::clicked, this, [this] { OnAssociate(); });
        QObject::connect(ui.pushButton3, &QPushButton::clicked, this, [this] { OnDisassociate(); });
    });
}

// The records must go first, since they can be reached only through the list control that
// DestroyWindow takes down.
CAssociateDlg::~CAssociateDlg()
{
    // A dialog that ended other than through OK or Cancel still owns its
    // loaded pages.
    DeleteImageRecords();
    DestroyWindow();
}

// Null as long as the dialog has no widget.
Ui::CAssociateDlg* CAssociateDlg::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CAssociateDlg>() : nullptr;
}

void CAssociateDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TABLE, m_table);
    DDX_Control(pDX, IDC_PREVIEW, m_preview);
    DDX_Control(pDX, IDC_IMAGE_LIST, m_imageList);
}

BOOL CAssociateDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches m_table and the other controls; the rows
    // can be filled only after it.
    CDialog::OnInitDialog();
    CheckDlgButton(IDC_PREVIEW_CHECK, ApplicationBoolProperty(PROP_ASSOCIATE_PREVIEW, true) ? 1 : 0);
    CString format;
    // The choice of format and the number of arguments below must follow the same test, as the one
    // text takes a page number and the other a part and a page. m_nParts and m_pages therefore
    // have to be set before the dialog runs.
    format.LoadString(m_nParts < 2 ? IDS_PAGE : IDS_PART_PAGE);
    int nRow = 0;
    for (POSITION pos = m_pages.GetHeadPosition(); pos != nullptr; ++nRow) {
        auto* pRecord = static_cast<ImageAssociation*>(m_pages.GetNext(pos));
        CString label;
        if (m_nParts < 2)
            label.Format(format.GetString(), pRecord->nPage + 1);
        else
            label.Format(format.GetString(), pRecord->nPart + 1, pRecord->nPage + 1);
        m_table.InsertItem(nRow, label.GetString());
        // The row borrows the record from m_pages, so edits to a row reach the caller's data at
        // once.
        m_table.SetItemData(nRow, DWORD_PTR(pRecord));
        m_table.SetItemText(nRow, 1, ImageAssociationLabel(*pRecord).GetString());
    }
    if (m_table.GetItemCount() > 0)
        m_table.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    return TRUE;
}

// The item must exist. The record still belongs to the list entry; a caller that takes it over
// must also delete the entry.
ImageAssociation* CAssociateDlg::ImageRecord(int nItem) const
{
    return reinterpret_cast<ImageAssociation*>(m_imageList.GetItemData(nItem));
}

int CAssociateDlg::AddImageFile(const CString& strPath)
{
    CString strFile = strPath;
    const CString strExtension = GetExtension(GetFileNamePart(strFile));
    // The test ignores case, so "score.PDF" is converted too: its last four characters are cut and
    // the result goes to "score.tif". From here on the records name the TIFF file.
    if (strExtension.CompareNoCase(".pdf") == 0) {
        // The conversion reports its own failures.
        strFile = strFile.Left(strFile.GetLength() - strExtension.GetLength()) + ".tif";
        if (!ConvertPdfToTiff(strPath, strFile))
            return 0;
    }
    int nPages = 0;
    if (CountImagePages(strFile.GetString(), &nPages) != 0 || nPages < 1)
        return 0;
    // A three-page file gives three records with pages 1, 2 and 3, each with a count of 3. Part
    // and page stay 0, as they mean nothing for a loaded image.
    for (int i = 1; i <= nPages; ++i) {
        auto pRecord = std::make_unique<ImageAssociation>(ImageAssociation{strFile, i, nPages, 0, 0});
        const int nItem = m_imageList.AddString(ImageAssociationLabel(*pRecord).GetString());
        // Ownership passes to the list entry here; until then the smart pointer holds the record.
        m_imageList.SetItemData(nItem, DWORD_PTR(pRecord.release()));
    }
    return nPages;
}

void CAssociateDlg::OnLoadImage()
{
    CString caption;
    caption.LoadString(IDS_ADD_FILES_TO_ASSOCIATE);
    const QStringList files =
        QVQtFileDialog::GetOpenFileNames(kAssociateFileFilters, FILE_FILTER_IMAGE, QString(), caption.GetString());
    // The old count is the index of the first page added below. If no file yields a page, the
    // selection stays as it was.
    const int nFirstNew = m_imageList.GetCount();
    for (const QString& file : files)
        AddImageFile(CString(file.toUtf8().constData()));
    if (m_imageList.GetCount() > nFirstNew)
        m_imageList.SetCurSel(nFirstNew);
    OnPreview();
}

void CAssociateDlg::OnAssociate()
{
    const int nItem = m_imageList.GetCurSel();
    if (nItem < 0)
        return;
    POSITION pos = m_table.GetFirstSelectedItemPosition();
    if (pos == nullptr)
        return;
    const int nRow = m_table.GetNextSelectedItem(pos);
    auto* pRecord = reinterpret_cast<ImageAssociation*>(m_table.GetItemData(nRow));
    // Takes the record over from the list entry. It lives to the end of the function, so it is
    // still valid while the entry is being removed.
    std::unique_ptr<ImageAssociation> pImage(ImageRecord(nItem));
    // Only the image fields are copied; the row's part and page tell AssociateImages where to
    // write. An image the row had before is overwritten and does not return to the list.
    pRecord->strPath = pImage->strPath;
    pRecord->nImagePage = pImage->nImagePage;
    pRecord->nPageCount = pImage->nPageCount;
    m_table.SetItemText(nRow, 1, ImageAssociationLabel(*pRecord).GetString());
    m_imageList.DeleteString(UINT(nItem));
    // The next entry has moved up to the same index, so keeping the index selects it. With three
    // entries, removing index 0 selects the new 0, but removing index 2 leaves two entries and no
    // selection.
    m_imageList.SetCurSel(nItem < m_imageList.GetCount() ? nItem : -1);
    // Moving on to the next row lets repeated clicks pair consecutive pages. After the last row
    // nothing is selected, and a further click returns early.
    m_table.SetItemState(nRow, 0, LVIS_SELECTED);
    if (nRow + 1 < m_table.GetItemCount())
        m_table.SetItemState(nRow + 1, LVIS_SELECTED, LVIS_SELECTED);
    OnPreview();
}

// Works on all rows, whatever is selected. The images do not go back into the list; to use them
// again, their file must be loaded again.
void CAssociateDlg::OnDisassociate()
{
    for (int nRow = 0; nRow < m_table.GetItemCount(); ++nRow) {
        auto* pRecord = reinterpret_cast<ImageAssociation*>(m_table.GetItemData(nRow));
        pRecord->strPath.Empty();
        pRecord->nImagePage = 0;
        m_table.SetItemText(nRow, 1, ImageAssociationLabel(*pRecord).GetString());
    }
}

void CAssociateDlg::OnPreview()
{
    const int nItem = m_imageList.GetCurSel();
    const ImageAssociation* pImage = nItem >= 0 ? ImageRecord(nItem) : nullptr;
    // With no selection or the box unchecked, the preview gets an empty path and page 0 instead of
    // keeping the last image.
    if (pImage != nullptr && pImage->nPageCount > 0 && IsDlgButtonChecked(IDC_PREVIEW_CHECK))
        m_preview.ShowFilePage(pImage->strPath, pImage->nImagePage);
    else
        m_preview.ShowFilePage(CString(), 0);
    m_preview.Invalidate();
}

void CAssociateDlg::OnPreviewToggled()
{
    OnPreview();
}

void CAssociateDlg::DeleteImageRecords()
{
    // Without a window there is no list to ask for records.
    if (m_imageList.GetSafeHwnd() == nullptr)
        return;
    // Going from the end keeps the indexes of the remaining entries valid. The list is empty
    // afterwards, so a later call from the destructor finds nothing to free twice.
    for (int i = m_imageList.GetCount() - 1; i >= 0; --i) {
        std::unique_ptr<ImageAssociation> pImage(ImageRecord(i));
        m_imageList.DeleteString(UINT(i));
    }
}

void CAssociateDlg::OnOK()
{
    // The list and the check box are used before the base class ends the dialog. The table's
    // records stay in m_pages for the caller.
    DeleteImageRecords();
    SetApplicationBoolProperty(PROP_ASSOCIATE_PREVIEW, IsDlgButtonChecked(IDC_PREVIEW_CHECK) != 0);
    CDialog::OnOK();
}

// The preview setting is not stored. Changes already made to the records in m_pages are not
// undone, so the caller must discard them.
void CAssociateDlg::OnCancel()
{
    DeleteImageRecords();
    CDialog::OnCancel();
}

} // namespace qv
