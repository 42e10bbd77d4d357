/*
 * Gathers image pages in a list, lets the user order them and group them into score parts, and
 * hands the result to a recognition run. Each row carries a pointer to a CRecogPage, either one
 * page of a file or a part holding pages of its own; the rows own these objects until OnOK moves
 * them to the caller's list or DeleteAllRows frees them. UpdateControls derives what may be done
 * next from the selection and the kinds of row present. ExchangeOptions carries the options
 * between the application's properties and the form, loading at the start and saving in both OnOK
 * and OnCancel.
 */
#include "UI/PageImages/RecognitionDlg.h"

#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Image/Gear.h"
#include "Image/ImageFiles.h"
#include "Image/ImageLibReport.h"
#include "Image/ImageOps.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Dialogs/FileDialog.h"
#include "Mac/MacMFC/IO/Paths.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/WinApi/FileFunctions.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Mac/MacMFC/IO/Paths.h"
#include "UI/WindowsApp.h"
#include "Recognition/RecogList.h"
#include "UI/CheckedMessageBox.h"
#include "UI/PageImages/PartNameDlg.h"
#include "UI/PageImages/PdfToTiff.h"

#include "ui_RecognitionDlg.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace qv {

namespace {

// "Image Files (*.tif *.tiff *.pdf *.bmp)" and "All Files".
constexpr int kRecognitionFileFilters = 9;
constexpr int kRecognitionImageFilter = 8;
// "Tiff Uncompressed" and "Tiff CCITT G4" (preselected) for Save As.
constexpr int kSaveAsFilters = FILE_FILTER_TIFF_UNCOMPRESSED | FILE_FILTER_TIFF_G4;
// The kinds are bits, so the rows' kinds can be combined with OR: 1 means parts only, 2 pages
// only, 3 a mixture and 0 no rows. Callers compare for equality with one kind, which rules out
// both the mixture and the empty list.
constexpr int kRowKindPart = 1;
constexpr int kRowKindPage = 2;

// Null while there is no application object, so callers test the result before they use it.
IPropertiesOwner* RecognitionOptions()
{
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr ? pApp->GetAppProperties() : nullptr;
}

// The check boxes of the options tab and the properties they stand for.
struct RecognitionCheckOption {
    // A pointer to member, because the table is a constant while the check box itself exists only
    // once a form has been built; ExchangeOptions applies it to the current form.
    QCheckBox* Ui::CRecognitionDlg::*pBox;
    int nProperty;
};
// ExchangeOptions walks this table for loading and for saving, so a new check box needs only a row
// here to take part in both.
constexpr RecognitionCheckOption kRecognitionCheckOptions[] = {
    {&Ui::CRecognitionDlg::textCheckBox, 515},
    {&Ui::CRecognitionDlg::lyricsCheckBox, 516},
    {&Ui::CRecognitionDlg::suppressChordCheckBox, 535},
    {&Ui::CRecognitionDlg::suppressLyricsCheckBox, 534},
    {&Ui::CRecognitionDlg::checkSupressFingerings, 8391},
    {&Ui::CRecognitionDlg::tupletsCheckBox, 517},
    {&Ui::CRecognitionDlg::tripletsCheckBox, 533},
    {&Ui::CRecognitionDlg::pedalsCheckBox, 522},
    {&Ui::CRecognitionDlg::bowingsCheckBox, 523},
    {&Ui::CRecognitionDlg::hymnalFontsCheckBox, 520},
    {&Ui::CRecognitionDlg::ossiasCheckBox, 529},
    {&Ui::CRecognitionDlg::nonstandardStaffCheckBox, PROP_RECOGNIZE_TABLATURE},
    {&Ui::CRecognitionDlg::convert4StaffToPercCheckBox, 547},
};
// The lists whose item index is the property's value.
struct RecognitionComboOption {
    QComboBox* Ui::CRecognitionDlg::*pCombo;
    int nProperty;
};
// The index is stored, not the text, so reordering a list's items changes the meaning of values
// already saved.
constexpr RecognitionComboOption kRecognitionComboOptions[] = {
    {&Ui::CRecognitionDlg::dictionaryComboBox, 526},
    {&Ui::CRecognitionDlg::voicesComboBox, 525},
    {&Ui::CRecognitionDlg::linkingComboBox, 524},
    {&Ui::CRecognitionDlg::ocrComboBox, 8359},
};

} // namespace

// The constructor only registers the function that prepares the form. Its SetControlID calls give
// the widgets the numbers by which DoDataExchange and GetDlgItem find them.
CRecognitionDlg::CRecognitionDlg(CWnd* pParentWnd, CRecogList* pList) : CDialog(IDD, pParentWnd), m_pList(pList)
{
    SetHeightPolicy(1);
    RegisterFormFactory<Ui::CRecognitionDlg>([this](Ui::CRecognitionDlg& ui, QVQtDialog*) {
        SetControlID(ui.listWidget, IDC_PAGE_LIST, 0);
        SetControlID(ui.previewLabel, IDC_PREVIEW, 0);
        SetControlID(ui.addFilesButton, IDC_ADD_FILES, 0);
        SetControlID(ui.removeFilesButton, IDC_REMOVE_FILES, 0);
        SetControlID(ui.moveUpButton, IDC_MOVE_UP, 0);
        SetControlID(ui.moveDownButton, IDC_MOVE_DOWN, 0);
        SetControlID(ui.saveAsButton, IDC_SAVE_AS, 0);
        SetControlID(ui.groupToScorePartButton, IDC_GROUP_TO_PART, 0);
        SetControlID(ui.textCheckBox, IDC_TEXT, 0);
        SetControlID(ui.tupletsCheckBox, IDC_TUPLETS, 0);
        SetControlID(ui.nonstandardStaffCheckBox, IDC_NONSTANDARD_STAFF, 0);
        SetControlID(ui.fretboardLabel, IDC_FRETBOARD_LABEL, 0);
        SetControlID(ui.fretboardComboBox, IDC_FRETBOARD, 0);
        // This button is made in code, not in the form. It carries IDOK so that UpdateControls can
        // enable and disable it by number like the other controls.
        auto* pBegin = ui.buttonBox->addButton(QCoreApplication::translate("QObject", "Begin Recognition"),
                                               QDialogButtonBox::AcceptRole);
        pBegin->setObjectName("beginRecognitionButton");
        pBegin->setDefault(true);
        SetControlID(pBegin, IDOK, 0);
        // The indented options are a little smaller than the others.
        QFont font = ui.lyricsCheckBox->font();
        font.setPointSizeF(font.pointSizeF() * 0.9);
        for (QCheckBox* pBox : {ui.lyricsCheckBox, ui.suppressChordCheckBox, ui.suppressLyricsCheckBox,
                                ui.checkSupressFingerings, ui.tripletsCheckBox, ui.convert4StaffToPercCheckBox})
            pBox->setFont(font);
        // Hidden but not dropped: the combo box is still in kRecognitionComboOptions, so its
        // property is loaded into it and written back from it.
        ui.ocrLabel->hide();
        ui.ocrComboBox->hide();
        QObject::connect(ui.addFilesButton, &QPushButton::clicked, this, [this] { OnAddFiles(); });
        QObject::connect(ui.removeFilesButton, &QPushButton::clicked, this, [this] { OnRemoveFiles(); });
        QObject::connect(ui.moveUpButton, &QPushButton::clicked, this, [this] { OnMoveUp(); });
        QObject::connect(ui.moveDownButton, &QPushButton::clicked, this, [this] { OnMoveDown(); });
        QObject::connect(ui.saveAsButton, &QPushButton::clicked, this, [this] { OnSaveAs(); });
        QObject::connect(ui.groupToScorePartButton, &QPushButton::clicked, this, [this] { OnGroupToScorePart(); });
        QObject::connect(ui.listWidget, &QListWidget::itemSelectionChanged, this, [this] { OnSelChange(); });
        // A double click goes to OnPreviewCurrent, which makes the preview whichever tab is in
        // front, unlike a change of selection.
        QObject::connect(ui.listWidget, &QListWidget::itemDoubleClicked, this, [this] { OnPreviewCurrent(); });
        QObject::connect(ui.tabWidget, &QTabWidget::currentChanged, this, [this] { OnTabChange(); });
        ui.previewLabel->SetOwner(&m_preview);
        // Qt sends clicked only for the user's own clicks, not for setChecked. Loading the options
        // therefore does not refresh the dependent boxes, and OnInitDialog calls UpdateControls
        // itself afterwards.
        for (QCheckBox* pBox : {ui.textCheckBox, ui.tupletsCheckBox, ui.nonstandardStaffCheckBox})
            QObject::connect(pBox, &QCheckBox::clicked, this, [this] { UpdateControls(); });
    });
}

CRecognitionDlg::~CRecognitionDlg()
{
    // Rows still listed (a dialog ended for the image editor) own their pages.
    DeleteAllRows();
    // The window goes last, because DeleteAllRows reads the page pointers out of the list control
    // and does nothing once that has no window.
    DestroyWindow();
}

// Null while there is no dialog widget; callers test for that.
Ui::CRecognitionDlg* CRecognitionDlg::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CRecognitionDlg>() : nullptr;
}

void CRecognitionDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PAGE_LIST, m_list);
    DDX_Control(pDX, IDC_PREVIEW, m_preview);
    // The preview is a drawn frame without a label's text: it takes the
    // text itself.
    if (pDX->m_bSaveAndValidate)
        m_strPreview = m_preview.GetText();
    else
        m_preview.SetText(m_strPreview);
}

BOOL CRecognitionDlg::OnInitDialog()
{
    // The base class comes first: as in MFC, it runs DoDataExchange, which binds m_list and
    // m_preview to their controls before they are used below.
    if (!CDialog::OnInitDialog())
        return FALSE;
    m_list.ModifyStyle(0, LBS_SORT);
    ExchangeOptions(false);
    if (Ui::CRecognitionDlg* pForm = Form()) {
        pForm->tabWidget->setCurrentWidget(pForm->tab);
        pForm->previewLabel->hide();
    }
    // A scan or the image editor that starts a recognition hands its file
    // over once.
    if (!RecognitionPresetFile().IsEmpty()) {
        // This can already end the dialog, if the preset file is a PDF whose converted pages go to
        // the image editor.
        AddFile(RecognitionPresetFile());
        RecognitionPresetFile().Empty();
    }
    UpdateControls();
    return TRUE;
}

CRecogPage* CRecognitionDlg::RowItem(int nRow) const
{
    // The item data is a plain number to the list, so removing a row does not free its page: code
    // that drops a row must delete the page or pass it on. The row must exist, since in MFC a
    // failed GetItemData returns LB_ERR, which is -1 and would not look like a null pointer.
    return reinterpret_cast<CRecogPage*>(m_list.GetItemData(nRow));
}

// The rows come in ascending order, as a list box reports them. Callers depend on this: front() is
// the topmost selected row, back() the lowest, and walking backwards allows deletion by index.
std::vector<int> CRecognitionDlg::SelectedRows() const
{
    // Every selected row: a book of a few hundred pages is removed or moved
    // whole, not its first 128 rows.
    std::vector<int> rows(std::size_t(std::max(0, m_list.GetSelCount())));
    // Both calls can report an error as a negative number, hence the clamping to 0; the second
    // resize cuts the result to the rows really delivered.
    const int nCount = rows.empty() ? 0 : m_list.GetSelItems(int(rows.size()), rows.data());
    rows.resize(std::size_t(std::max(0, nCount)));
    return rows;
}

// Covers the first nRows rows; UpdateControls and OnOK pass the list's whole count.
int CRecognitionDlg::GetRowKinds(int nRows) const
{
    std::vector<int> rows(size_t(std::max(0, nRows)));
    for (int i = 0; i < nRows; ++i)
        rows[size_t(i)] = i;
    return GetRowKindsOf(rows);
}

int CRecognitionDlg::GetRowKindsOf(const std::vector<int>& rows) const
{
    // A row without a page adds no bit, and no rows at all give 0, which matches neither kind.
    int nKinds = 0;
    for (int nRow : rows)
        if (const CRecogPage* pItem = RowItem(nRow))
            nKinds |= pItem->IsPartItem() ? kRowKindPart : kRowKindPage;
    return nKinds;
}

// Adds one row per page of the file and returns their number. The result is 0 when nothing was
// added, which includes a PDF sent to the image editor; in that case the dialog has been ended as
// well.
int CRecognitionDlg::AddFile(const CString& strPath)
{
    CString strFile = strPath;
    const CString strExtension = GetExtension(GetFileNamePart(strFile));
    if (strExtension.CompareNoCase(".pdf") == 0) {
        // The TIFF is put beside the PDF under the same name: "score.pdf" loses its four last
        // characters and becomes "score.tif".
        const CString strTiff = strFile.Left(strFile.GetLength() - strExtension.GetLength()) + ".tif";
        if (!ConvertPdfToTiff(strFile, strTiff))
            return 0;
        if (OpenConvertedPdfInImageEditor(strTiff)) {
            // The pages are edited first; the options stay as they were.
            DeleteAllRows();
            // EndDialog is called directly and not through OnCancel, which would save the options
            // from the form.
            EndDialog(IDCANCEL);
            return 0;
        }
        strFile = strTiff;
    }
    int nPages = 0;
    const int nStatus = CountImagePages(strFile.GetString(), &nPages);
    if (nStatus != 0 || nPages < 1) {
        CString strMessage;
        strMessage.LoadString(nStatus == kImageCompressedBmp ? IDS_COMPRESSED_BITMAP
                                                              : IDS_RECOGNITION_UNSUPPORTED);
        MessageBoxA(GetSafeHwnd(), strMessage.GetString(), strFile.GetString(), MB_ICONEXCLAMATION);
        return 0;
    }
    const CString strName = GetFileNamePart(strFile);
    // Page numbers start at 1. Number 0 is used for part items, which stand for no page of a file.
    for (int i = 1; i <= nPages; ++i) {
        CString strRow = strName;
        if (nPages > 1) {
            CString strPage;
            // Padding to three places keeps the rows in page order when they are sorted as text:
            // "p   2" comes before "p  10", whereas without the padding "p 10" would come first.
            strPage.Format(" p %3d", i);
            strRow += strPage;
        }
        // The page is attached to the row AddString returns, since a sorted list may place the new
        // text anywhere and not just at the end.
        const int nRow = m_list.AddString(strRow.GetString());
        m_list.SetItemData(nRow, DWORD_PTR(new CRecogPage(strFile, i)));
    }
    return nPages;
}

void CRecognitionDlg::OnAddFiles()
{
    IPropertiesOwner* pOptions = RecognitionOptions();
    // Shift and Ctrl held: the dialog opens without the remembered folder,
    // for a folder that no longer exists or lies on a drive gone away.
    const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
    // Both keys must be down; either one alone opens the dialog in the remembered folder as usual.
    const bool bNoFolder = held.testFlag(Qt::ShiftModifier) && held.testFlag(Qt::ControlModifier);
    if (bNoFolder)
        MessageBeep(UINT(-1));
    const CString strFolder =
        pOptions != nullptr && !bNoFolder ? pOptions->GetString(PROP_RECOGNITION_FOLDER) : CString();
    const QStringList files =
        QVQtFileDialog::GetOpenFileNames(kRecognitionFileFilters, kRecognitionImageFilter, strFolder.ToQString());
    if (files.isEmpty())
        return;
    for (const QString& file : files) {
        // A converted PDF sent to the image editor has ended the dialog.
        if (m_bEnded)
            return;
        AddFile(CString(file.toUtf8().constData()));
        // The recent files get the path the user chose, so a PDF is entered as the PDF and not as
        // the TIFF made from it.
        if (CWinApp* pApp = AfxGetApp())
            pApp->AddToRecentFileList(file.toUtf8().constData());
    }
    UpdateControls();
    // Only the first file's folder is remembered. A cancelled file dialog returned earlier and
    // leaves the old folder in place.
    if (pOptions != nullptr)
        pOptions->SetString(PROP_RECOGNITION_FOLDER,
                            CString(QFileInfo(files.front()).absolutePath().toUtf8().constData()));
}

void CRecognitionDlg::OnRemoveFiles()
{
    const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
    // With both keys held no row is removed. Each use puts the next of a series of consecutive
    // string resources into the preview's text, and UpdateData(FALSE) carries it there through
    // DoDataExchange.
    if (held.testFlag(Qt::ShiftModifier) && held.testFlag(Qt::ControlModifier)) {
        MessageBeep(UINT(-1));
        m_strPreview.LoadString(IDS_FIRST_INSTRUMENT_NAME + UINT(m_nInstrumentName++));
        UpdateData(FALSE);
        return;
    }
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    // The row goes before its page: the list reports the change at once.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        // The pointer frees the page at the end of the round, after the row is gone. Going from
        // the last row to the first keeps the remaining indices valid: with rows 2 and 5 selected,
        // deleting 5 first leaves 2 where it was.
        std::unique_ptr<CRecogPage> pItem(RowItem(*it));
        m_list.DeleteString(UINT(*it));
    }
    const int nCount = m_list.GetCount();
    // Selects the row that moved up into the gap, or the new last row. If rows 3 and 4 of five are
    // removed, three remain and min(3, 2) selects row 2.
    if (nCount > 0)
        m_list.SetSel(std::min(rows.front(), nCount - 1), TRUE);
    OnSelChange();
}

// Exchanges the texts and pages of two rows and returns false, with nothing changed, if the pair
// reaches beyond either end of the list. Only the outer ends are tested, so nFirst must be the
// smaller index.
bool CRecognitionDlg::SwapRows(int nFirst, int nSecond)
{
    if (nFirst < 0 || nSecond >= m_list.GetCount())
        return false;
    CString strFirst, strSecond;
    m_list.GetText(nFirst, strFirst);
    m_list.GetText(nSecond, strSecond);
    const DWORD_PTR first = m_list.GetItemData(nFirst);
    const DWORD_PTR second = m_list.GetItemData(nSecond);
    // Each deletion is followed by an insertion at the same index, so nSecond still names the same
    // row afterwards. Texts and pointers were all read beforehand, because deleting a row loses
    // them; the pages themselves are not touched.
    m_list.DeleteString(UINT(nFirst));
    m_list.InsertString(nFirst, strSecond.GetString());
    m_list.SetItemData(nFirst, second);
    m_list.DeleteString(UINT(nSecond));
    m_list.InsertString(nSecond, strFirst.GetString());
    m_list.SetItemData(nSecond, first);
    return true;
}

void CRecognitionDlg::OnMoveUp()
{
    const std::vector<int> rows = SelectedRows();
    // Swapping rebuilds the rows and loses their selection, so it is cleared here and set again
    // row by row at the new places.
    m_list.SetSel(-1, FALSE);
    bool bMoved = true;
    // Topmost row first, so that a block moves as one: for rows 2 and 3, the swap of 1 and 2
    // brings the unselected row to 2, and the swap of 2 and 3 takes it below the block. Once a row
    // cannot move, the later ones stay too; otherwise rows 0 and 1 would change places with each
    // other.
    for (int nRow : rows) {
        bMoved = bMoved && SwapRows(nRow - 1, nRow);
        m_list.SetSel(bMoved ? nRow - 1 : nRow, TRUE);
    }
    UpdateControls();
}

void CRecognitionDlg::OnMoveDown()
{
    const std::vector<int> rows = SelectedRows();
    m_list.SetSel(-1, FALSE);
    bool bMoved = true;
    // The mirror image of OnMoveUp: the lowest row goes first, and if it is already the last one
    // of the list, nothing selected moves.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        bMoved = bMoved && SwapRows(*it, *it + 1);
        m_list.SetSel(bMoved ? *it + 1 : *it, TRUE);
    }
    UpdateControls();
}

// Returns whether the converted file goes to the image editor. A stored yes opens it without
// asking; the question appears only if that is off and asking is still on, and with both off the
// answer is no.
bool CRecognitionDlg::OpenConvertedPdfInImageEditor(const CString& strTiff)
{
    IPropertiesOwner* pOptions = RecognitionOptions();
    CWinApp* pApp = AfxGetApp();
    if (pOptions == nullptr || pApp == nullptr)
        return false;
    bool bOpen = pOptions->GetBool(PROP_OPEN_CONVERTED_IN_EDITOR);
    if (!bOpen && pOptions->GetBool(PROP_ASK_OPEN_CONVERTED_IN_EDITOR)) {
        int nDontAsk = 0;
        const int nAnswer = CheckedMessageBox(IDS_OPEN_CONVERTED_CAPTION, IDS_OPEN_CONVERTED_QUESTION,
                                              IDS_OPEN_CONVERTED_DONT_ASK, MB_YESNO | MB_ICONQUESTION, &nDontAsk, this);
        bOpen = nAnswer == IDYES;
        if (nDontAsk != 0) {
            // The answer stands from now on; a No is told where the image
            // editor is when it is wanted after all.
            pOptions->SetBool(PROP_OPEN_CONVERTED_IN_EDITOR, bOpen);
            pOptions->SetBool(PROP_ASK_OPEN_CONVERTED_IN_EDITOR, false);
            if (!bOpen) {
                CString strReminder, strCaption;
                strReminder.LoadString(IDS_OPEN_CONVERTED_REMINDER);
                strCaption.LoadString(UINT(IDS_OPEN_CONVERTED_CAPTION));
                MessageBoxA(GetSafeHwnd(), strReminder.GetString(), strCaption.GetString(), MB_ICONINFORMATION);
            }
        }
    }
    if (bOpen)
        pApp->OpenDocumentFile(strTiff.GetString());
    return bOpen;
}

void CRecognitionDlg::OnSaveAs()
{
    int nFilter = 0;
    const QString chosen = QVQtFileDialog::GetSaveFileName(kSaveAsFilters, FILE_FILTER_TIFF_G4, QString(), &nFilter);
    if (chosen.isEmpty())
        return;
    const int nFormat = nFilter == FILE_FILTER_TIFF_UNCOMPRESSED ? kFormatTiffRawLong : kFormatTiffG4Long;
    CString strTarget(chosen.toUtf8().constData());
    // The extension is looked for in the file name alone, so that a dot in a folder's name is not
    // taken for one. A name without an extension loses nothing and just gains ".tif".
    const CString strExtension = GetExtension(GetFileNamePart(strTarget));
    strTarget = strTarget.Left(strTarget.GetLength() - strExtension.GetLength()) + ".tif";
    // A target that is there (it may be one of the listed files) is replaced
    // only once every page has been read: the pages go to a new file beside
    // it first, so that the replacing rename stays on one file system.
    const bool bReplace = QFileInfo::exists(strTarget.ToQString());
    CString strWritten = strTarget;
    if (bReplace) {
        char szTemporary[MAX_PATH] = {};
        const CString strFolder = GetFolderPart(strTarget);
        bool bNamed = false;
        // Up to 100 names are tried until one belongs to no existing file. If none is found, the
        // method returns with the list and the old target as they were.
        for (int nTry = 0; nTry < 100 && !bNamed; ++nTry)
            bNamed = GetTempFileNameA(strFolder.GetString(), "tif", 0, szTemporary) != 0
                     && !QFileInfo::exists(QString::fromUtf8(szTemporary));
        if (!bNamed)
            return;
        strWritten = szTemporary;
    }
    int nWritten = 0;
    auto writePage = [&](const CRecogPage* pPage) {
        CGear page;
        if (page.LoadPage(pPage->GetPath().GetString(), pPage->GetPageNumber(), 0) != 0 || !page.HasImage())
            return;
        // The last argument is 0 until a page has been written and 1 from then on. It follows the
        // count of written pages, not the position in the list, so an unreadable first page does
        // not make the next one continue a file that was never begun.
        if (page.Save(strWritten.GetString(), nFormat, nWritten > 0 ? 1 : 0) == 0)
            ++nWritten;
    };
    for (int nRow = 0; nRow < m_list.GetCount(); ++nRow) {
        const CRecogPage* pItem = RowItem(nRow);
        if (pItem == nullptr)
            continue;
        // A part is written as its member pages in their order. The grouping itself does not go
        // into the file, so afterwards the list shows single pages.
        if (CRecogList* pMembers = pItem->GetPartList()) {
            for (int i = 0; i < pMembers->Count(); ++i)
                writePage(pMembers->GetAt(i));
        } else {
            writePage(pItem);
        }
    }
    // The order of the tests matters: the rename is tried only if there is an old file to replace
    // and at least one page to replace it with.
    if (bReplace && nWritten > 0 && std::rename(strWritten.GetString(), strTarget.GetString()) != 0) {
        // The listed pages stay as they are, and so does the old file.
        std::remove(strWritten.GetString());
        return;
    }
    if (nWritten == 0) {
        // Nothing could be read: nothing written, nothing replaced.
        if (bReplace)
            std::remove(strWritten.GetString());
        return;
    }
    // From here on the rows stand for the pages of the new file, in place of the files they were
    // collected from.
    DeleteAllRows();
    AddFile(strTarget);
    if (CWinApp* pApp = AfxGetApp())
        pApp->AddToRecentFileList(strTarget.GetString());
    OnSelChange();
}

void CRecognitionDlg::OnGroupToScorePart()
{
    const std::vector<int> rows = SelectedRows();
    // Parts cannot be nested: one part item among the selected rows makes the kinds 3, and the
    // method does nothing.
    if (rows.empty() || GetRowKindsOf(rows) != kRowKindPage)
        return;
    CPartNameDlg dialog(this);
    m_list.GetText(rows.front(), dialog.m_strName);
    // The suggested name is the first row's text up to its last dot, which also cuts off the page
    // number: "book.tif p   3" gives "book". A dot in first place is left alone, as it would leave
    // an empty name.
    const int nDot = dialog.m_strName.ReverseFind('.');
    if (nDot > 0)
        dialog.m_strName = dialog.m_strName.Left(nDot);
    if (dialog.DoModal() != IDOK)
        return;
    // A part is a CRecogPage with its name in place of a path, page number 0 and a list of its
    // own. The selected pages are handed to that list, so the rows deleted next must not free
    // them.
    auto* pPart = new CRecogPage(dialog.m_strName, 0, new CRecogList);
    for (int nRow : rows)
        pPart->GetPartList()->AddTail(RowItem(nRow));
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        m_list.DeleteString(UINT(*it));
    CString strRow;
    strRow.LoadString(IDS_PART_ROW_PREFIX);
    strRow += dialog.m_strName;
    // Every deleted row lay at or below rows.front(), so this index is still valid: with rows 2
    // and 4 of six grouped, four rows remain and the part goes in at 2.
    const int nRow = m_list.InsertString(rows.front(), strRow.GetString());
    m_list.SetItemData(nRow, DWORD_PTR(pPart));
    m_list.SetSel(-1, FALSE);
    m_list.SetSel(nRow, TRUE);
    UpdateControls();
}

bool CRecognitionDlg::IsPreviewTabCurrent() const
{
    const Ui::CRecognitionDlg* pForm = Form();
    return pForm != nullptr && pForm->tabWidget->currentWidget() == pForm->tab_2;
}

// Any row outside the list, such as the -1 its callers pass, clears the preview, and so does a
// part item, which has no single page to show.
void CRecognitionDlg::PreviewRow(int nRow)
{
    const CRecogPage* pItem = nRow >= 0 && nRow < m_list.GetCount() ? RowItem(nRow) : nullptr;
    if (pItem == nullptr || pItem->IsPartItem())
        m_preview.ShowFilePage(CString(), 0);
    else
        m_preview.ShowFilePage(pItem->GetPath(), pItem->GetPageNumber());
}

void CRecognitionDlg::OnSelChange()
{
    const std::vector<int> rows = SelectedRows();
    // Showing a page means loading it from its file, so this is done only if the preview tab is in
    // front and exactly one row is selected.
    PreviewRow(IsPreviewTabCurrent() && rows.size() == 1 ? rows.front() : -1);
    UpdateControls();
}

void CRecognitionDlg::OnPreviewCurrent()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.size() == 1)
        PreviewRow(rows.front());
}

void CRecognitionDlg::OnTabChange()
{
    const bool bPreview = IsPreviewTabCurrent();
    // The label is made visible before its picture is built, because the preview chooses its
    // reduction from the control's size and treats a hidden control differently.
    if (Ui::CRecognitionDlg* pForm = Form())
        pForm->previewLabel->setVisible(bPreview);
    if (bPreview) {
        const std::vector<int> rows = SelectedRows();
        PreviewRow(rows.size() == 1 ? rows.front() : -1);
    }
}

void CRecognitionDlg::UpdateControls()
{
    const std::vector<int> rows = SelectedRows();
    const int nTotal = m_list.GetCount();
    const int nAllKinds = GetRowKinds(nTotal);
    auto enable = [this](int nID, bool bEnable) {
        if (CWnd* pControl = GetDlgItem(nID))
            pControl->EnableWindow(bEnable);
    };
    enable(IDC_REMOVE_FILES, !rows.empty());
    // The selected rows are in ascending order, so the first one alone decides about moving up and
    // the last one about moving down.
    enable(IDC_MOVE_UP, !rows.empty() && rows.front() > 0);
    enable(IDC_MOVE_DOWN, !rows.empty() && rows.back() < nTotal - 1);
    enable(IDC_SAVE_AS, nTotal > 0);
    enable(IDC_GROUP_TO_PART, !rows.empty() && GetRowKindsOf(rows) == kRowKindPage);
    // Recognition needs rows of a single kind, all parts or all pages; OnOK makes the same test
    // again before it hands anything over.
    enable(IDOK, (nTotal > 0 && nAllKinds == kRowKindPart) || nAllKinds == kRowKindPage);
    if (Ui::CRecognitionDlg* pForm = Form()) {
        // The dependent options are only greyed, not unticked. They keep their state while
        // disabled, and ExchangeOptions saves that state.
        const bool bText = pForm->textCheckBox->isChecked();
        for (QWidget* pWidget : std::initializer_list<QWidget*>{pForm->checkSupressFingerings, pForm->suppressChordCheckBox,
                                                               pForm->lyricsCheckBox, pForm->suppressLyricsCheckBox,
                                                               pForm->dictionaryComboBox})
            pWidget->setEnabled(bText);
        pForm->convert4StaffToPercCheckBox->setEnabled(pForm->nonstandardStaffCheckBox->isChecked());
        pForm->tripletsCheckBox->setEnabled(pForm->tupletsCheckBox->isChecked());
    }
}

void CRecognitionDlg::ExchangeOptions(bool bSave)
{
    IPropertiesOwner* pOptions = RecognitionOptions();
    Ui::CRecognitionDlg* pForm = Form();
    if (pOptions == nullptr || pForm == nullptr)
        return;
    // This runs before the loop below, which reads the same property for nonstandardStaffCheckBox:
    // the box therefore starts from the default and not from the last value saved.
    if (!bSave)
        pOptions->SetBool(PROP_RECOGNIZE_TABLATURE, pOptions->GetLocalBool(PROP_NONSTANDARD_STAFF_DEFAULT));
    for (const RecognitionCheckOption& option : kRecognitionCheckOptions) {
        QCheckBox* pBox = pForm->*option.pBox;
        if (bSave)
            pOptions->SetBool(option.nProperty, pBox->isChecked());
        else
            pBox->setChecked(pOptions->GetBool(option.nProperty));
    }
    // A stored index outside the list is brought to its nearest end when loading: in a list of
    // four items, 9 selects item 3 and -1 selects item 0.
    for (const RecognitionComboOption& option : kRecognitionComboOptions) {
        QComboBox* pCombo = pForm->*option.pCombo;
        if (bSave)
            pOptions->SetInt(option.nProperty, pCombo->currentIndex());
        else
            pCombo->setCurrentIndex(std::clamp(pOptions->GetInt(option.nProperty), 0, pCombo->count() - 1));
    }
    // The number of strings is the text of the fretboard item; without a
    // fretboard setting (below 1) the choice is off and not written back.
    const int nStrings = pOptions->GetInt(PROP_FRETBOARD_STRINGS);
    if (bSave) {
        if (nStrings >= 1)
            pOptions->SetInt(PROP_FRETBOARD_STRINGS, pForm->fretboardComboBox->currentText().toInt());
    } else {
        pForm->fretboardLabel->setEnabled(nStrings >= 1);
        pForm->fretboardComboBox->setEnabled(nStrings >= 1);
        if (nStrings >= 1) {
            // If no item has this number as its text, findText returns -1 and the combo box keeps
            // its present choice.
            const int nItem = pForm->fretboardComboBox->findText(QString::number(nStrings));
            if (nItem >= 0)
                pForm->fretboardComboBox->setCurrentIndex(nItem);
        }
    }
}

void CRecognitionDlg::DeleteAllRows()
{
    if (m_list.GetSafeHwnd() == nullptr)
        return;
    // The pages are collected first and freed only when the method returns, after the list has
    // been emptied. A selection change reported during ResetContent thus never meets a row whose
    // page is already gone.
    std::vector<std::unique_ptr<CRecogPage>> items;
    for (int i = 0; i < m_list.GetCount(); ++i)
        items.emplace_back(RowItem(i));
    m_list.ResetContent();
}

void CRecognitionDlg::OnOK()
{
    const int nTotal = m_list.GetCount();
    const int nKinds = GetRowKinds(nTotal);
    // Without a list to fill, or with rows that are mixed or missing, the dialog stays open and
    // only the buttons are brought up to date.
    if (m_pList == nullptr || (nKinds != kRowKindPart && nKinds != kRowKindPage)) {
        UpdateControls();
        return;
    }
    if (nKinds == kRowKindPage) {
        // One score part named after the first row, up to its last '.'.
        CString strName;
        m_list.GetText(0, strName);
        const int nDot = strName.ReverseFind('.');
        if (nDot > 0)
            strName = strName.Left(nDot);
        // The part goes in with an empty member list, and its pages follow it as entries of the
        // same list. Both branches give this flat order: part A with two pages and part B with one
        // become A, page, page, B, page.
        m_pList->AddTail(new CRecogPage(strName, 0, new CRecogList));
        for (int i = 0; i < nTotal; ++i)
            m_pList->AddTail(RowItem(i));
    } else {
        // Each part item, emptied, before its pages.
        for (int i = 0; i < nTotal; ++i) {
            CRecogPage* pPart = RowItem(i);
            m_pList->AddTail(pPart);
            CRecogList* pMembers = pPart->GetPartList();
            // Detach(0) takes the first member out each time, which keeps the pages in order and
            // ends the loop when the part is empty.
            while (pMembers->Count() > 0)
                m_pList->AddTail(pMembers->Detach(0));
        }
    }
    // ResetContent and not DeleteAllRows: the pages are now in m_pList and must outlive the rows.
    m_list.ResetContent();
    UpdateControls();
    // The options are read from the form's widgets, so they are saved before the base class ends
    // the dialog.
    ExchangeOptions(true);
    CDialog::OnOK();
}

void CRecognitionDlg::OnCancel()
{
    DeleteAllRows();
    // Cancelling discards the collected pages but still saves the options.
    ExchangeOptions(true);
    CDialog::OnCancel();
}

} // namespace qv
