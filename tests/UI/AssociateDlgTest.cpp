// Associate Image Files: score pages are labelled by page (or part and page),
// loaded image files list every page, Associate moves an image page onto the
// selected score page, Disassociate clears them all, and the command writes
// the result into the score.
#include "UI/AssociateDlg.h"

#include "Ids/CommandIds.h"
#include "Mac/MacMFC/Dialogs/FileDialog.h"
#include "Score/Part.h"
#include "UI/ScoreWindowKit.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

#include <tiffio.h>

#include <functional>
#include <vector>

namespace qv {
namespace {

using qv::testing::OpenScorePane;
using qv::testing::ProcessPendingEvents;
using qv::testing::RozFixture;
using qv::testing::ScorePane;
using qv::testing::ScoreWindowScene;

// A bilevel TIFF of nPages pages of 200 x 300 pixels: white paper with a
// black line every 50 rows.
QString WriteBilevelTiff(const QString& path, int nPages)
{
    // The file name goes to libtiff as UTF-8 bytes. Mode "w" creates the file or empties an
    // existing one, so calling this twice with one path replaces the earlier pages.
    TIFF* pTiff = TIFFOpen(path.toUtf8().constData(), "w");
    EXPECT_NE(pTiff, nullptr);
    // One row takes 25 bytes because 200 pixels at 1 bit each are 200 / 8 = 25. The buffer size
    // has to change together with the image width below.
    std::vector<unsigned char> row(25);
    for (int nPage = 0; nPage < nPages; ++nPage) {
        TIFFSetField(pTiff, TIFFTAG_IMAGEWIDTH, 200);
        TIFFSetField(pTiff, TIFFTAG_IMAGELENGTH, 300);
        TIFFSetField(pTiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(pTiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        // With MINISWHITE a 0 bit is white and a 1 bit is black, so the 0x00 rows below become
        // paper and the 0xFF rows become ink. Another photometric value would invert the picture.
        TIFFSetField(pTiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(pTiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(pTiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        // This tag takes two values, the zero-based page number and the total. A three-page file
        // therefore gets 0 of 3, 1 of 3 and 2 of 3.
        TIFFSetField(pTiff, TIFFTAG_PAGENUMBER, nPage, nPages);
        for (int y = 0; y < 300; ++y) {
            // Each line is 8 rows thick: y = 0 to 7 is black, 8 to 49 is white, and 50 starts the
            // next line. Over 300 rows that gives six black bars, starting at rows 0, 50, 100,
            // 150, 200 and 250.
            std::fill(row.begin(), row.end(), y % 50 < 8 ? 0xFF : 0x00);
            TIFFWriteScanline(pTiff, row.data(), uint32_t(y), 0);
        }
        // Ends the current page and starts an empty directory for the next one. The new directory
        // inherits no tags, which is why the loop sets every field again for each page.
        TIFFWriteDirectory(pTiff);
    }
    TIFFClose(pTiff);
    return path;
}

// Saves a picture of the window in the artefacts folder beside the program's own folder. The
// results of mkpath and save are not checked, so a picture that can't be written does not fail the
// test.
void SaveAssociateScreenshot(QWidget* pWindow, const char* pszName)
{
    pWindow->show();
    QCoreApplication::processEvents();
    const QString folder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(folder);
    pWindow->grab().save(folder + "/" + pszName + ".png");
}

// Holds one dialog per test and drives it as a user would, through its named buttons, while
// reading the results from its table and image list. The file dialog is replaced by a runner
// function, so no test waits for a person to choose files.
class AssociateDlgTest : public ::testing::Test {
protected:
    // SetRunner hands back the runner it replaces. That one is kept and reinstalled in TearDown,
    // because the runner set by LoadImages captures this fixture and must not stay installed after
    // the fixture is gone.
    void SetUp() override { m_previousRunner = QVQtFileDialog::SetRunner(nullptr); }
    void TearDown() override
    {
        QVQtFileDialog::SetRunner(m_previousRunner);
    }

    // Creates the dialog over the records; a record is (path, image page,
    // page count, part, page).
    void Create(int nParts, std::initializer_list<ImageAssociation> records)
    {
        // The records and the part count are put in before the window is created, since Create
        // fills the table from them. Part and page are zero-based here, while the image page
        // counts from 1. An empty path with image page 0 stands for a score page without an image.
        for (const ImageAssociation& record : records)
            m_dialog.m_pages.AddEntry(record.strPath, record.nImagePage, record.nPageCount, record.nPart,
                                      record.nPage);
        m_dialog.m_nParts = nParts;
        ASSERT_TRUE(m_dialog.Create(UINT(0)));
    }

    // The files the Load Image dialog answers with.
    void LoadImages(const QStringList& files)
    {
        // The runner answers with the given files whatever it is asked for, and copies the request
        // into m_request so that a test can check the title, kind and filter afterwards. It stays
        // installed until the next LoadImages or TearDown.
        QVQtFileDialog::SetRunner([this, files](FileDialogRequest& request) {
            m_request = request;
            return files;
        });
        // click() runs the button's handler before it returns, so the image list can be checked
        // right after LoadImages.
        Window()->findChild<QPushButton*>("pushButton1")->click();
    }

    // Valid only after Create has succeeded; the helpers that look up child widgets rely on it.
    QWidget* Window() { return m_dialog.GetSafeHwnd(); }
    QStringList Column(int nColumn)
    {
        // Collects one column from top to bottom. Column 0 holds the score page labels and column
        // 1 the image texts, with an empty string for a page that has no image.
        QStringList texts;
        for (int i = 0; i < m_dialog.GetTable().GetItemCount(); ++i)
            texts << m_dialog.GetTable().GetItemText(i, nColumn).GetString();
        return texts;
    }
    QStringList ImageItems()
    {
        QStringList texts;
        for (int i = 0; i < m_dialog.GetImageList().GetCount(); ++i) {
            CString text;
            m_dialog.GetImageList().GetText(i, text);
            texts << text.GetString();
        }
        return texts;
    }
    std::vector<int> SelectedRows()
    {
        // GetNextSelectedItem returns the row at pos and moves pos on to the next selected one.
        // After the last it sets pos to null, which ends the loop; with nothing selected the
        // result is empty.
        std::vector<int> rows;
        for (POSITION pos = m_dialog.GetTable().GetFirstSelectedItemPosition(); pos != nullptr;)
            rows.push_back(m_dialog.GetTable().GetNextSelectedItem(pos));
        return rows;
    }
    void SelectRow(int nRow)
    {
        // SelectedRows() is evaluated once, before the first pass, and returns its own vector.
        // Clearing the states in the loop therefore doesn't disturb the walk over the selection.
        for (int nSelected : SelectedRows())
            m_dialog.GetTable().SetItemState(nSelected, 0, LVIS_SELECTED);
        m_dialog.GetTable().SetItemState(nRow, LVIS_SELECTED, LVIS_SELECTED);
    }
    ImageAssociation* Record(int nRow)
    {
        // A row's item data is read as the address of its record. This lets a test check the full
        // path and the page numbers, which the table shows only in shortened form.
        return reinterpret_cast<ImageAssociation*>(m_dialog.GetTable().GetItemData(nRow));
    }
    void Click(const char* pszButton) { Window()->findChild<QPushButton*>(pszButton)->click(); }

    // Declared before the dialog and so destroyed after it. The image files stay on disk for as
    // long as the dialog exists.
    QTemporaryDir m_folder;
    CAssociateDlg m_dialog;
    FileDialogRequest m_request;
    FileDialogRunner m_previousRunner;
};

// Runs the same three records with one part and with two. The part count alone decides whether a
// label names the part.
TEST_F(AssociateDlgTest, ScorePagesAreLabelledByPageOrByPartAndShowTheirImages)
{
    struct Case {
        int nParts;
        QStringList pages;
    };
    const Case cases[] = {{1, {"page 1", "page 2", "page 3"}}, {2, {"part 1, page 1", "part 1, page 2", "part 2, page 1"}}};
    for (const Case& c : cases) {
        CAssociateDlg dialog;
        dialog.m_pages.AddEntry("/scans/Etude.tif", 3, 4, 0, 0);
        dialog.m_pages.AddEntry("/scans/Cover.tif", 1, 1, 0, 1);
        // The last record moves with the case so that it fits the expected label. With one part it
        // is part 0, page 2, shown as "page 3"; with two parts it is part 1, page 0, shown as
        // "part 2, page 1".
        dialog.m_pages.AddEntry(CString(), 0, 0, c.nParts - 1, c.nParts == 1 ? 2 : 0);
        dialog.m_nParts = c.nParts;
        ASSERT_TRUE(dialog.Create(UINT(0)));
        EXPECT_EQ(dialog.GetSafeHwnd()->windowTitle(), QString("Associate Image Files"));
        QStringList pages, images;
        for (int i = 0; i < dialog.GetTable().GetItemCount(); ++i) {
            pages << dialog.GetTable().GetItemText(i, 0).GetString();
            images << dialog.GetTable().GetItemText(i, 1).GetString();
        }
        EXPECT_EQ(pages, c.pages);
        // A page number is shown only for files with several pages. Page 3 of 4 gives "Etude.tif,
        // p. 3", the single page of Cover.tif gives just the name, and the empty path gives an
        // empty cell. The folder is left out in both.
        EXPECT_EQ(images, QStringList({"Etude.tif, p. 3", "Cover.tif", ""}));
        // A new dialog selects its first row and no other: after one step the row is 0 and the
        // position has already run out.
        POSITION pos = dialog.GetTable().GetFirstSelectedItemPosition();
        EXPECT_EQ(dialog.GetTable().GetNextSelectedItem(pos), 0);
        EXPECT_EQ(pos, nullptr);
        dialog.OnCancel();
    }
}

TEST_F(AssociateDlgTest, LoadImageListsEveryPageAndPreviewsTheFirstNewOne)
{
    Create(1, {{CString(), 0, 0, 0, 0}});
    auto* pPreviewBox = Window()->findChild<QCheckBox*>("checkBox1");
    // The preview is on until the user turns it off.
    EXPECT_TRUE(pPreviewBox->isChecked());
    // A file that isn't an image, placed between two that are. It must add no entry and must not
    // keep the file after it from being read.
    QFile text(m_folder.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image");
    text.close();
    // Three pages, nothing from the text file, and one page make the four entries checked below.
    LoadImages({WriteBilevelTiff(m_folder.filePath("Three.tif"), 3), text.fileName(),
                WriteBilevelTiff(m_folder.filePath("One.tif"), 1)});
    EXPECT_EQ(m_request.title, QString("Add files to associate"));
    EXPECT_EQ(m_request.kind, FileDialogRequest::OpenMany);
    EXPECT_EQ(m_request.selectedFilter, FileFilterString(FILE_FILTER_IMAGE));
    EXPECT_EQ(ImageItems(), QStringList({"Three.tif, p. 1", "Three.tif, p. 2", "Three.tif, p. 3", "One.tif"}));
    // The first page added becomes the current one, and the preview shows it without another
    // click.
    EXPECT_EQ(m_dialog.GetImageList().GetCurSel(), 0);
    EXPECT_TRUE(m_dialog.GetPreview().HasPicture());
    SaveAssociateScreenshot(Window(), "AssociateDlg");
    // The preview follows the check box.
    pPreviewBox->click();
    EXPECT_FALSE(m_dialog.GetPreview().HasPicture());
    pPreviewBox->click();
    EXPECT_TRUE(m_dialog.GetPreview().HasPicture());

    // A second load selects its first page; nothing chosen adds nothing.
    LoadImages({m_folder.filePath("One.tif")});
    // Loading a file again lists it again. The first load filled indexes 0 to 3, so the second
    // One.tif lands at index 4 and becomes current.
    EXPECT_EQ(m_dialog.GetImageList().GetCurSel(), 4);
    LoadImages({});
    EXPECT_EQ(m_dialog.GetImageList().GetCount(), 5);
    // OK empties the image list, here with all five entries still unassociated.
    m_dialog.OnOK();
    EXPECT_EQ(m_dialog.GetImageList().GetCount(), 0);
}

TEST_F(AssociateDlgTest, AssociateMovesTheImagePageOntoTheRowAndGoesOn)
{
    Create(1, {{CString(), 0, 0, 0, 0}, {CString(), 0, 0, 0, 1}});
    // Nothing to associate yet.
    Click("pushButton2");
    EXPECT_EQ(Column(1), QStringList({"", ""}));

    LoadImages({WriteBilevelTiff(m_folder.filePath("Sonata.tif"), 3)});
    // Picks the middle entry, page 2 of 3. The checks that follow can then tell a removal at the
    // current index from one at the start or the end.
    m_dialog.GetImageList().SetCurSel(1);
    Click("pushButton2");
    EXPECT_EQ(Column(1), QStringList({"Sonata.tif, p. 2", ""}));
    // The record keeps the full path, while the table column shows only the file name.
    EXPECT_EQ(Record(0)->strPath, CString(m_folder.filePath("Sonata.tif").toUtf8().constData()));
    EXPECT_EQ(Record(0)->nImagePage, 2);
    EXPECT_EQ(Record(0)->nPageCount, 3);
    // The association fills in the image fields and leaves the record's own score page as it was.
    EXPECT_EQ(Record(0)->nPage, 0);
    EXPECT_EQ(ImageItems(), QStringList({"Sonata.tif, p. 1", "Sonata.tif, p. 3"}));
    // Taking out index 1 moves "p. 3" up into its place, and the list selection stays on that
    // index. The table selection goes from row 0 to row 1 as well, so repeated clicks pair the
    // following pages one by one.
    EXPECT_EQ(m_dialog.GetImageList().GetCurSel(), 1);
    EXPECT_EQ(SelectedRows(), std::vector<int>({1}));

    // From the last row nothing follows.
    Click("pushButton2");
    EXPECT_EQ(Column(1), QStringList({"Sonata.tif, p. 2", "Sonata.tif, p. 3"}));
    EXPECT_TRUE(SelectedRows().empty());
    EXPECT_EQ(ImageItems(), QStringList({"Sonata.tif, p. 1"}));

    // Without a row selected the image page stays in the list.
    m_dialog.GetImageList().SetCurSel(0);
    Click("pushButton2");
    EXPECT_EQ(ImageItems(), QStringList({"Sonata.tif, p. 1"}));
    m_dialog.OnCancel();
    EXPECT_EQ(m_dialog.GetImageList().GetCount(), 0);
}

TEST_F(AssociateDlgTest, DisassociateClearsEveryRowAndKeepsItsPageCount)
{
    Create(2, {{"/scans/A.tif", 1, 2, 0, 0}, {"/scans/A.tif", 2, 2, 0, 1}, {"/scans/B.tif", 1, 1, 1, 0},
               {CString(), 0, 0, 1, 1}});
    // Selects a single row to show that the selection plays no part: the button clears all four
    // rows, in both parts.
    SelectRow(1);
    Click("pushButton3");
    EXPECT_EQ(Column(1), QStringList({"", "", "", ""}));
    // Only the path and the image page are reset. The page counts stay at 2, 2 and 1, and the row
    // that had no image keeps its 0.
    const int counts[] = {2, 2, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Record(i)->strPath.IsEmpty()) << i;
        EXPECT_EQ(Record(i)->nImagePage, 0) << i;
        EXPECT_EQ(Record(i)->nPageCount, counts[i]) << i;
    }
    m_dialog.OnCancel();
}

// Runs user on the associate dialog once it is on screen; user ends it.
void WhenAssociateDialogShows(std::function<void(QWidget*)> user)
{
    // A modal dialog runs its own event loop and blocks the code that opened it, so the user's
    // actions have to come from a timer that fires inside that loop. This must be called before
    // the dialog is opened.
    auto* pTimer = new QTimer(QCoreApplication::instance());
    QObject::connect(pTimer, &QTimer::timeout, pTimer, [pTimer, user] {
        QWidget* pWindow = QApplication::activeModalWidget();
        // Until the right dialog is visible each tick does nothing and the next one, 10 ms later,
        // tries again. Another modal window is left alone.
        if (pWindow == nullptr || !pWindow->isVisible() || pWindow->objectName() != "CAssociateDlg")
            return;
        // The timer stops before user runs, so that events processed in there can't start the
        // actions a second time. It is deleted later because this code still runs inside its own
        // signal.
        pTimer->stop();
        pTimer->deleteLater();
        user(pWindow);
    });
    pTimer->start(10);
}

TEST(AssociateImagesCommand, TheChosenImagePageGoesIntoTheScoreAndDisassociateTakesItOut)
{
    QTemporaryDir folder;
    const QString image = WriteBilevelTiff(folder.filePath("Scan.tif"), 2);
    ScoreWindowScene scene;
    ScorePane pane = OpenScorePane(scene, RozFixture("score-notation"));
    ASSERT_NE(pane.pView, nullptr);
    CScore* pScore = pane.pDocument->GetScore();
    // The test needs a first page that exists and has no image yet; otherwise the entry found
    // later would not prove that the command wrote it.
    ASSERT_GT(pScore->GetPart(0)->GetPageCount(), 0);
    ASSERT_EQ(pScore->GetPart(0)->GetPageImages().GetEntry(0), nullptr);
    const FileDialogRunner previous =
        QVQtFileDialog::SetRunner([image](FileDialogRequest&) { return QStringList({image}); });
    QVQtAction* pAction = GetCommandRegistry().FindAction(ID_ASSOCIATE_IMAGES);
    ASSERT_NE(pAction, nullptr);

    QStringList rows;
    // Armed before the action is triggered, since trigger() returns only once the dialog has
    // closed. rows is captured by reference and outlives the dialog.
    WhenAssociateDialogShows([&rows](QWidget* pWindow) {
        auto* pTable = pWindow->findChild<QTableWidget*>("tableWidget1");
        for (int i = 0; i < pTable->rowCount(); ++i)
            rows << pTable->item(i, 0)->text();
        pWindow->findChild<QPushButton*>("pushButton1")->click();
        // Row 1 of the list is page 2 of the scan. Table row 0 is selected when the dialog opens,
        // so the page goes onto the first page of the first part.
        pWindow->findChild<QListWidget*>("listWidget1")->setCurrentRow(1);
        pWindow->findChild<QPushButton*>("pushButton2")->click();
        pWindow->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    pane.pView->SetFocus();
    pAction->trigger();
    ProcessPendingEvents();
    int nPages = 0;
    for (int i = 0; i < pScore->GetPartCount(); ++i)
        nPages += pScore->GetPart(i)->GetPageCount();
    // The table has one row for each page of each part, so its length equals the sum of the page
    // counts.
    EXPECT_EQ(rows.size(), nPages);
    EXPECT_EQ(rows.value(0), pScore->GetPartCount() == 1 ? QString("page 1") : QString("part 1, page 1"));
    const CPageImageEntry* pEntry = pScore->GetPart(0)->GetPageImages().GetEntry(0);
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(pEntry->path, CString(image.toUtf8().constData()));
    // The score stores the image page from zero, the dialog counts from one: "p. 2" is kept as 1.
    EXPECT_EQ(pEntry->page, 1);
    EXPECT_TRUE(pEntry->found);
    EXPECT_TRUE(pane.pDocument->IsModified());
    CEMFSplitter* pSplitter = pane.pView->GetSplitter();
    ASSERT_NE(pSplitter, nullptr);
    EXPECT_EQ(pSplitter->GetPaneState(), 0);

    WhenAssociateDialogShows([](QWidget* pWindow) {
        // The second run has to start from what the first one stored, so the kept page 1 is shown
        // as "p. 2" again.
        EXPECT_EQ(pWindow->findChild<QTableWidget*>("tableWidget1")->item(0, 1)->text(), QString("Scan.tif, p. 2"));
        pWindow->findChild<QPushButton*>("pushButton3")->click();
        pWindow->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    pAction->trigger();
    ProcessPendingEvents();
    // After Disassociate and OK the page has no entry at all, not one with an empty path.
    EXPECT_EQ(pScore->GetPart(0)->GetPageImages().GetEntry(0), nullptr);
    QVQtFileDialog::SetRunner(previous);
}

} // namespace
} // namespace qv
