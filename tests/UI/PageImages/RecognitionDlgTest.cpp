// The recognition dialog: every page of a file becomes a row, rows move,
// pages are grouped into named parts, previewed and saved as one file, and
// Begin Recognition hands the pages to the caller after a part item named
// after the first row; Cancel hands nothing.
#include "UI/PageImages/RecognitionDlg.h"

#include "Image/ImageFiles.h"
#include "Mac/MacMFC/Dialogs/FileDialog.h"
#include "Recognition/RecogList.h"
#include "UI/PageImages/PartNameDlg.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include <functional>
#include <initializer_list>
#include <iterator>
#include <numeric>
#include <vector>
#include <string>

namespace qv {
namespace {

// Drives a live recognition dialog over real image files: pages go in through AddFile, rows are
// selected, moved, grouped, saved or removed, and OnOK leaves the result in the CRecogList that
// the fixture owns. The fixture tests begin with Create, since the widgets they look up by object
// name belong to the created window. Modal questions are answered by zero-delay timers queued
// before the call that opens them, because that call does not return until its dialog closes. The
// input images come from raw2tiff and tiffcp or are assembled byte by byte. One test runs the
// part-name dialog alone, without the fixture.
class RecognitionDlgTest : public ::testing::Test {
protected:
    // A two-page file: an engraved page and a white one.
    QString TwoPageFile()
    {
        const QString raw = m_folder.path() + "/blank.raw";
        QFile file(raw);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte per pixel, 300 x 400 = 120000 bytes of 255, which minisblack below turns into
        // white.
        file.write(QByteArray(300 * 400, char(255)));
        file.close();
        const QString blank = m_folder.path() + "/blank.tif";
        // The raw file has no header, so its size, sample type and polarity must all be given
        // here. execute waits for the tool and returns its exit code, so a tool that cannot be
        // started fails the expectation as well.
        EXPECT_EQ(QProcess::execute("raw2tiff", {"-w", "300", "-l", "400", "-d", "byte", "-p", "minisblack", raw, blank}),
                  0);
        const QString pages = m_folder.path() + "/Sonata.tif";
        // tiffcp writes its inputs in the order given: the engraved page becomes page 1 and the
        // blank one page 2. The Save As test relies on this when it looks for the width 300.
        EXPECT_EQ(QProcess::execute("tiffcp", {QString::fromStdString(std::string(GOLDEN_PAGES_DIR)) + "/s00104-verovio-p1-400dpi-g4.tif", blank,
                                               pages}),
                  0);
        return pages;
    }

    // Collects the row texts from top to bottom, so that one comparison checks the number of rows,
    // their order and their labels.
    QStringList Rows()
    {
        QStringList rows;
        for (int i = 0; i < m_dialog.GetPageList().GetCount(); ++i) {
            CString text;
            m_dialog.GetPageList().GetText(i, text);
            rows << text.GetString();
        }
        return rows;
    }

    // Searches all descendants of the dialog window, so Create must have run; a name that matches
    // no button gives null.
    QPushButton* Button(const char* pszName) { return m_dialog.GetSafeHwnd()->findChild<QPushButton*>(pszName); }

    // The modifier keys held from now on, as a button's handler reads them:
    // the application takes them from the last key press it delivered.
    void HoldKeys(Qt::KeyboardModifiers held)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, held);
        // sendEvent delivers at once and leaves the event with the caller, so it can live on the
        // stack, and the modifiers are in force when this returns.
        QApplication::sendEvent(m_dialog.GetSafeHwnd(), &press);
    }

    void SelectRows(std::initializer_list<int> rows)
    {
        // Index -1 addresses all rows, so the old selection is cleared first and the given rows
        // end up as the whole selection. A test that needs the buttons or the preview brought up
        // to date calls UpdateControls or OnSelChange itself.
        m_dialog.GetPageList().SetSel(-1, FALSE);
        for (int nRow : rows)
            m_dialog.GetPageList().SetSel(nRow, TRUE);
    }

    void SaveScreenshot(const QString& name)
    {
        m_dialog.GetSafeHwnd()->show();
        // Lets the pending layout and paint events of the newly shown window run before it is
        // grabbed.
        QCoreApplication::processEvents();
        const QString artefacts = QCoreApplication::applicationDirPath() + "/../artefacts";
        QDir().mkpath(artefacts);
        m_dialog.GetSafeHwnd()->grab().save(artefacts + "/" + name);
    }

    QTemporaryDir m_folder;
    // Declared before the dialog, which gets its address: members are destroyed in reverse order,
    // so the list outlives the dialog.
    CRecogList m_list;
    CRecognitionDlg m_dialog{nullptr, &m_list};
};

TEST_F(RecognitionDlgTest, PagesOfAFileBecomeOnePartNamedAfterItsFirstRow)
{
    ASSERT_TRUE(m_dialog.Create(CRecognitionDlg::IDD));
    EXPECT_EQ(m_dialog.GetSafeHwnd()->windowTitle(), QString("Begin Recognition"));
    auto* pBegin = m_dialog.GetSafeHwnd()->findChild<QPushButton*>("beginRecognitionButton");
    ASSERT_NE(pBegin, nullptr);
    EXPECT_FALSE(pBegin->isEnabled()) << "nothing to recognise yet";

    const QString path = TwoPageFile();
    EXPECT_EQ(m_dialog.AddFile(CString(path.toUtf8().constData())), 2);
    // The button is looked at again only after this call, which brings its state in line with the
    // rows just added.
    m_dialog.UpdateControls();
    EXPECT_EQ(Rows(), QStringList({"Sonata.tif p   1", "Sonata.tif p   2"}));
    EXPECT_TRUE(pBegin->isEnabled());

    // Moving the first row down, and back up with Move Up.
    m_dialog.GetPageList().SetSel(0, TRUE);
    // The selection travels with the row: page 1 is now the last row and still selected. That is
    // why Move Down is disabled below, and why OnMoveUp brings the row back without a new SetSel.
    m_dialog.OnMoveDown();
    EXPECT_EQ(Rows(), QStringList({"Sonata.tif p   2", "Sonata.tif p   1"}));
    EXPECT_FALSE(m_dialog.GetSafeHwnd()->findChild<QPushButton*>("moveDownButton")->isEnabled());
    m_dialog.OnMoveUp();
    EXPECT_EQ(Rows(), QStringList({"Sonata.tif p   1", "Sonata.tif p   2"}));

    m_dialog.GetSafeHwnd()->show();
    QCoreApplication::processEvents();
    const QString artefacts = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(artefacts);
    m_dialog.GetSafeHwnd()->grab().save(artefacts + "/RecognitionDlg.png");

    m_dialog.OnOK();
    // One part item and two pages. The part takes index 0, so in the loop below the index of an
    // item equals its page number.
    ASSERT_EQ(m_list.Count(), 3);
    EXPECT_TRUE(m_list.GetAt(0)->IsPartItem());
    // The part's name is the file's name without folder and extension: Sonata.tif gives Sonata.
    EXPECT_STREQ(m_list.GetAt(0)->GetPath().GetString(), "Sonata");
    for (int i = 1; i <= 2; ++i) {
        EXPECT_STREQ(m_list.GetAt(i)->GetPath().GetString(), path.toUtf8().constData());
        EXPECT_EQ(m_list.GetAt(i)->GetPageNumber(), i);
    }
    // Handing the pages over also empties the dialog's own list.
    EXPECT_EQ(m_dialog.GetPageList().GetCount(), 0);
}

TEST_F(RecognitionDlgTest, CancelHandsNothingAndRemoveEmptiesTheList)
{
    ASSERT_TRUE(m_dialog.Create(CRecognitionDlg::IDD));
    const QString path = TwoPageFile();
    ASSERT_EQ(m_dialog.AddFile(CString(path.toUtf8().constData())), 2);
    // Row 1 is page 2, so page 1 is the row that must be left.
    m_dialog.GetPageList().SetSel(1, TRUE);
    m_dialog.OnRemoveFiles();
    EXPECT_EQ(Rows(), QStringList({"Sonata.tif p   1"}));
    // A row is still listed here, so the empty m_list below shows that Cancel drops it instead of
    // passing it on.
    m_dialog.OnCancel();
    EXPECT_EQ(m_list.Count(), 0);
    EXPECT_EQ(m_dialog.GetPageList().GetCount(), 0);
}

// Answers the part-name question that the next Group to Score-Part asks:
// the name it offered, and the given name with OK (or Cancel when null).
void AnswerPartName(QString* pOffered, const char* pszName)
{
    // The lambda runs later, inside the event loop of the dialog, and holds copies of the two
    // pointers only. The string behind pOffered must therefore still exist when the question
    // appears.
    QTimer::singleShot(0, [pOffered, pszName] {
        QWidget* pDialog = QApplication::activeModalWidget();
        // A failed assertion returns from the lambda only; the test that queued it goes on.
        ASSERT_NE(pDialog, nullptr);
        EXPECT_EQ(pDialog->windowTitle(), QString("Part Name"));
        auto* pEdit = pDialog->findChild<QLineEdit*>("lineEdit");
        *pOffered = pEdit->text();
        const QString artefacts = QCoreApplication::applicationDirPath() + "/../artefacts";
        QDir().mkpath(artefacts);
        pDialog->grab().save(artefacts + "/PartNameDlg.png");
        auto* pButtons = pDialog->findChild<QDialogButtonBox*>("buttonBox");
        // The offered name has already been stored, so a cancelled question reports it too.
        if (pszName == nullptr) {
            pButtons->button(QDialogButtonBox::Cancel)->click();
            return;
        }
        pEdit->setText(pszName);
        pButtons->button(QDialogButtonBox::Ok)->click();
    });
}

TEST_F(RecognitionDlgTest, SelectedPagesGroupIntoANamedPartThatBeginRecognitionHandsOn)
{
    ASSERT_TRUE(m_dialog.Create(CRecognitionDlg::IDD));
    const QString path = TwoPageFile();
    ASSERT_EQ(m_dialog.AddFile(CString(path.toUtf8().constData())), 2);
    SelectRows({0, 1});
    m_dialog.UpdateControls();
    ASSERT_TRUE(Button("groupToScorePartButton")->isEnabled());

    QString offered;
    // Has to be queued before OnGroupToScorePart, which blocks in the question until the timer
    // clicks Cancel.
    AnswerPartName(&offered, nullptr);
    m_dialog.OnGroupToScorePart();
    EXPECT_EQ(offered, QString("Sonata"));
    EXPECT_EQ(Rows(), QStringList({"Sonata.tif p   1", "Sonata.tif p   2"})) << "Cancel groups nothing";

    // The answer differs from the offered Sonata, so the row below proves that the typed name is
    // used.
    AnswerPartName(&offered, "Violin");
    m_dialog.OnGroupToScorePart();
    EXPECT_EQ(Rows(), QStringList({"PART: Violin"}));
    // A part row cannot be grouped again; the list of parts can be begun.
    EXPECT_FALSE(Button("groupToScorePartButton")->isEnabled());
    EXPECT_TRUE(Button("beginRecognitionButton")->isEnabled());

    m_dialog.OnOK();
    // The single part row opens up again on the way out: the part item first, then its two pages
    // in their order.
    ASSERT_EQ(m_list.Count(), 3);
    EXPECT_TRUE(m_list.GetAt(0)->IsPartItem());
    EXPECT_STREQ(m_list.GetAt(0)->GetPath().GetString(), "Violin");
    // The pages follow the part item as neighbours in m_list and are not nested in the item's own
    // list.
    EXPECT_EQ(m_list.GetAt(0)->GetPartList()->Count(), 0);
    EXPECT_EQ(m_list.GetAt(1)->GetPageNumber(), 1);
    EXPECT_EQ(m_list.GetAt(2)->GetPageNumber(), 2);
}

TEST_F(RecognitionDlgTest, SaveAsWritesEveryListedPageIntoOneFileAndListsItEvenOverAListedFile)
{
    ASSERT_TRUE(m_dialog.Create(CRecognitionDlg::IDD));
    const QString path = TwoPageFile();
    ASSERT_EQ(m_dialog.AddFile(CString(path.toUtf8().constData())), 2);
    // The second page first: the file follows the list's order.
    SelectRows({1});
    m_dialog.OnMoveUp();

    // The name is given with .tiff, yet the file is looked for as Copy.tif further down: saving
    // brings the extension to .tif.
    QString target = m_folder.path() + "/Copy.tiff";
    QString offeredFilters;
    // Takes the place of the real file dialog and returns the runner set before. The lambda refers
    // to locals of this test, so the earlier runner must be put back before they go out of scope.
    const FileDialogRunner previous = QVQtFileDialog::SetRunner([&](FileDialogRequest& request) {
        offeredFilters = request.filter;
        request.selectedFilter = "Tiff CCITT G4 (*.tif *.tiff)";
        // target is read at each call, so assigning it later redirects the second save without a
        // new runner.
        return QStringList{target};
    });
    m_dialog.OnSaveAs();
    EXPECT_EQ(offeredFilters, QString("Tiff Uncompressed (*.tif *.tiff);;Tiff CCITT G4 (*.tif *.tiff)"));
    const QString written = m_folder.path() + "/Copy.tif";
    // The rows of Sonata.tif are gone: the list now shows the pages of the file just written,
    // numbered from 1 in their new order.
    EXPECT_EQ(Rows(), QStringList({"Copy.tif p   1", "Copy.tif p   2"}));
    int nPages = 0;
    // CountImagePages returns 0 on success and puts the number of pages into nPages, so nPages is
    // read only after this assertion.
    ASSERT_EQ(CountImagePages(written.toUtf8().constData(), &nPages), 0);
    EXPECT_EQ(nPages, 2);
    // The white page came first.
    EXPECT_EQ(QProcess::execute("sh", {"-c", "tiffinfo -0 '" + written + "' | grep -q 'Width: 300 '"}), 0);

    // Saving over the listed file itself reads its pages before replacing it.
    target = written;
    // Source and target are now the same file, so the two pages must survive their own
    // replacement.
    m_dialog.OnSaveAs();
    QVQtFileDialog::SetRunner(previous);
    EXPECT_EQ(Rows(), QStringList({"Copy.tif p   1", "Copy.tif p   2"}));
    ASSERT_EQ(CountImagePages(written.toUtf8().constData(), &nPages), 0);
    EXPECT_EQ(nPages, 2);
    // The pattern matches names that begin with tif. Copy.tif, Sonata.tif and blank.tif do not, so
    // the files of the test itself are not caught by it.
    EXPECT_EQ(QDir(m_folder.path()).entryList({"tif*"}, QDir::Files), QStringList()) << "no temporary file left";
}

TEST_F(RecognitionDlgTest, ThePreviewShowsTheOneSelectedPageWhileItsTabIsOpen)
{
    ASSERT_TRUE(m_dialog.Create(CRecognitionDlg::IDD));
    const QString path = TwoPageFile();
    ASSERT_EQ(m_dialog.AddFile(CString(path.toUtf8().constData())), 2);
    SelectRows({0});
    m_dialog.OnSelChange();
    EXPECT_FALSE(m_dialog.GetPreview().HasPicture()) << "the Options tab is open";

    auto* pTabs = m_dialog.GetSafeHwnd()->findChild<QTabWidget*>("tabWidget");
    // Tab 0 holds the preview. Opening it draws the row that is already selected, with no further
    // OnSelChange.
    pTabs->setCurrentIndex(0);
    EXPECT_TRUE(m_dialog.GetPreview().HasPicture());
    SaveScreenshot("RecognitionDlgPreview.png");
    SelectRows({0, 1});
    m_dialog.OnSelChange();
    // With two rows selected there is no single page to show, so the earlier picture is cleared.
    EXPECT_FALSE(m_dialog.GetPreview().HasPicture());
    // A double click previews the single selected row whatever the tab.
    pTabs->setCurrentIndex(1);
    SelectRows({1});
    // Tab 1 is open again, where OnSelChange showed nothing in the first step; this call draws the
    // page all the same.
    m_dialog.OnPreviewCurrent();
    EXPECT_TRUE(m_dialog.GetPreview().HasPicture());
}

TEST_F(RecognitionDlgTest, RemoveWithShiftAndCtrlHeldKeepsTheRowsAndNamesInstrumentsInThePreview)
{
    ASSERT_TRUE(m_dialog.Create(CRecognitionDlg::IDD));
    const QString path = TwoPageFile();
    ASSERT_EQ(m_dialog.AddFile(CString(path.toUtf8().constData())), 2);
    // The same file is listed a second time, which is allowed. The four rows p1, p2, p1, p2 are
    // enough for the three removals at the end to leave one.
    ASSERT_EQ(m_dialog.AddFile(CString(path.toUtf8().constData())), 2);
    const QStringList listed = Rows();
    m_dialog.GetSafeHwnd()->findChild<QTabWidget*>("tabWidget")->setCurrentIndex(0);
    SelectRows({0});
    m_dialog.OnSelChange();
    ASSERT_TRUE(Button("removeFilesButton")->isEnabled());
    EXPECT_STREQ(m_dialog.GetPreview().GetText().GetString(), "");

    // The held modifiers belong to the application and would carry over into later tests. The
    // guard releases them even when an assertion leaves the test early, and it runs while the
    // fixture's dialog still exists.
    const auto released = qScopeGuard([this] { HoldKeys(Qt::NoModifier); });
    HoldKeys(Qt::ShiftModifier | Qt::ControlModifier);
    // click runs the button's handler at once, and the handler finds Shift and Ctrl held from the
    // key press just sent.
    Button("removeFilesButton")->click();
    EXPECT_EQ(Rows(), listed);
    EXPECT_STREQ(m_dialog.GetPreview().GetText().GetString(), "Grand Piano");
    EXPECT_TRUE(m_dialog.GetPreview().HasPicture()) << "the page stays under the name";
    Button("removeFilesButton")->click();
    EXPECT_EQ(Rows(), listed);
    EXPECT_STREQ(m_dialog.GetPreview().GetText().GetString(), "Bright Piano") << "each press names the next instrument";
    SaveScreenshot("RecognitionDlgInstrumentName.png");

    // Either key alone, or none, removes the selected row as usual.
    for (Qt::KeyboardModifiers held : {Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
                                       Qt::KeyboardModifiers()}) {
        const int nRows = m_dialog.GetPageList().GetCount();
        HoldKeys(held);
        // No row is selected anew between the passes, so after each removal the dialog itself must
        // leave a row selected for the next. The four rows shrink to three, two and one, and the
        // last p2 remains.
        Button("removeFilesButton")->click();
        EXPECT_EQ(m_dialog.GetPageList().GetCount(), nRows - 1) << "modifiers " << held.toInt();
    }
    EXPECT_EQ(Rows(), QStringList({"Sonata.tif p   2"}));
}

// Reads and closes the message box the next call shows.
void CloseNextBox(QString* pText, QString* pCaption)
{
    QTimer::singleShot(0, [pText, pCaption] {
        // The cast gives null for a modal window of another kind, so the assertion below also
        // catches the wrong dialog.
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(pBox, nullptr);
        *pText = pBox->text();
        *pCaption = pBox->windowTitle();
        pBox->button(QMessageBox::Ok)->click();
    });
}

// A TIFF file written from the format's tables: one white page of the given
// bits per sample, uncompressed, minimum is black.
void WriteTiff(const QString& path, int nBits)
{
    const int nWidth = 64, nHeight = 16;
    // Each row is rounded up to whole bytes: 64 pixels take 8 bytes at 1 bit, 16 at 2 bits and 32
    // at 4 bits, times 16 rows. With all bits set, a pixel is white at each of these depths.
    const QByteArray pixels((nWidth * nBits + 7) / 8 * nHeight, char(0xFF));
    // Pairs of tag and value, in the ascending order of tags that TIFF asks for. The 0 of tag 273
    // is a placeholder: the loop below computes the offset of the pixels.
    const int entries[][2] = {{256, nWidth}, {257, nHeight}, {258, nBits}, {259, 1}, {262, 1},
                              {273, 0},      {277, 1},       {278, nHeight}, {279, int(pixels.size())}};
    const int nCount = int(std::size(entries));
    // The length is given because the mark ends in a zero byte, which a plain C string would lose.
    QByteArray bytes("II*\0", 4);
    // Appends the low nSize bytes of the value, lowest first, to match the II byte order: put(8,
    // 4) adds 08 00 00 00.
    auto put = [&bytes](quint32 value, int nSize) {
        for (int i = 0; i < nSize; ++i)
            bytes.append(char((value >> (8 * i)) & 0xFF));
    };
    // The directory starts at byte 8, right after the 4-byte mark and this 4-byte offset.
    put(8, 4);
    put(quint32(nCount), 2);
    for (const auto& entry : entries) {
        // The offset and the byte count are written as 32-bit values (type 4), the others as
        // 16-bit ones (type 3).
        const bool bLong = entry[0] == 273 || entry[0] == 279;
        put(quint32(entry[0]), 2);
        put(bLong ? 4 : 3, 2);
        put(1, 4);
        // The pixels follow the header, the entry count, nine entries of 12 bytes and the closing
        // offset: 8 + 2 + 108 + 4 = 122. A 16-bit value also fills 4 bytes here, since its low
        // bytes come first and zeros pad the rest.
        put(entry[0] == 273 ? quint32(8 + 2 + 12 * nCount + 4) : quint32(entry[1]), 4);
    }
    // A next-directory offset of 0 ends the chain, so the file has one page.
    put(0, 4);
    bytes += pixels;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST_F(RecognitionDlgTest, AFileThatCannotBeRecognisedAddsNoRowAndSaysWhyUnderItsName)
{
    ASSERT_TRUE(m_dialog.Create(CRecognitionDlg::IDD));
    const char* pszUnsupported = "It appears you are trying to recognize an image in unsupported format.\n"
                                 "Please convert the image to grayscale TIFF and try again.";
    // A run-length compressed bitmap: 'BM', the file and info headers with
    // compression 1, two palette entries and a few bytes of runs.
    QByteArray bitmap("BM", 2);
    auto put = [&bitmap](quint32 value, int nSize) {
        for (int i = 0; i < nSize; ++i)
            bitmap.append(char((value >> (8 * i)) & 0xFF));
    };
    // The file size is 14 + 40 + 8 + 4 = 66 bytes, and the pixel data starts at 14 + 40 + 8 = 62.
    put(14 + 40 + 8 + 4, 4), put(0, 4), put(14 + 40 + 8, 4);
    // These fields take 4 + 4 + 4 + 2 + 2 + 4 = 20 bytes; the five zero fields after them fill the
    // info header up to the 40 it announces.
    put(40, 4), put(8, 4), put(8, 4), put(1, 2), put(8, 2), put(1, 4);
    for (int i = 0; i < 5; ++i)
        put(0, 4);
    put(0, 4), put(0xFFFFFF, 4), put(0x00010001, 4);
    struct Case {
        const char* name;
        // std::function lets the writers without a capture and the one that refers to bitmap share
        // one table.
        std::function<void(const QString&)> write;
        QString message;
    };
    const Case cases[] = {
        {"notes.tif", [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("not an image");
         }, pszUnsupported},
        {"two-bit.tif", [](const QString& path) { WriteTiff(path, 2); }, pszUnsupported},
        {"four-bit.tif", [](const QString& path) { WriteTiff(path, 4); }, pszUnsupported},
        {"packed.bmp", [&bitmap](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(bitmap);
         }, "Cannot open image. Quavermill does not support compressed bitmap files."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_folder.filePath(c.name);
        c.write(path);
        QString text, caption;
        // Queued before AddFile, which does not return until the message box is closed.
        CloseNextBox(&text, &caption);
        EXPECT_EQ(m_dialog.AddFile(CString(path.toUtf8().constData())), 0);
        EXPECT_EQ(text, c.message);
        EXPECT_EQ(caption, path);
        // One dialog serves all the cases, so a row left by an earlier file would show up here
        // too.
        EXPECT_EQ(m_dialog.GetPageList().GetCount(), 0);
    }
    // A 1-bit page of the same hand-made form is listed.
    const QString bilevel = m_folder.filePath("one-bit.tif");
    WriteTiff(bilevel, 1);
    // The only change from the refused TIFF files is the depth, so they were refused for their
    // bits and not for being hand-made. No box is awaited here.
    EXPECT_EQ(m_dialog.AddFile(CString(bilevel.toUtf8().constData())), 1);
}

TEST(PartNameDlgTest, ANameIsAtMostSixtyFourCharactersAndALongerOneIsRefusedWithItsMessage)
{
    CPartNameDlg dialog;
    dialog.m_strName = CString(std::string(70, 'a').c_str());
    QString message, offered;
    // The lambda runs inside DoModal below, so the locals it refers to are still alive.
    QTimer::singleShot(0, [&] {
        QWidget* pWidget = dialog.GetDialogWidget();
        ASSERT_NE(pWidget, nullptr);
        auto* pEdit = pWidget->findChild<QLineEdit*>("lineEdit");
        auto* pOk = pWidget->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
        // The preset is cut to 64, and a 65th letter is not taken.
        offered = pEdit->text();
        // Puts the cursor at the end without selecting, so the insert would add a letter and not
        // replace the text.
        pEdit->end(false);
        pEdit->insert("b");
        EXPECT_EQ(pEdit->text().size(), 64);
        // A longer text that reaches the edit all the same (pasted into a
        // field without the limit) is refused when OK saves it, and the
        // dialog stays open.
        pEdit->setMaxLength(32767);
        pEdit->setText(QString(65, 'c'));
        QString caption;
        // A second timer is queued from within the first: the click on OK opens the message box,
        // and this one runs in the box's own loop.
        CloseNextBox(&message, &caption);
        pOk->click();
        EXPECT_TRUE(pWidget->isVisible());
        // Exactly 64 letters are accepted, so the second click closes the dialog and lets DoModal
        // return.
        pEdit->setText(QString(64, 'd'));
        pOk->click();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(offered, QString(64, 'a'));
    EXPECT_EQ(message, "Please enter text shorter than 64 characters");
    EXPECT_EQ(std::string(dialog.m_strName.GetString()), std::string(64, 'd'));
}

TEST_F(RecognitionDlgTest, MoveAndRemoveActOnEverySelectedRowOfALongList)
{
    // 130 pages: more rows than the 128 the selection was once read into.
    ASSERT_TRUE(m_dialog.Create(CRecognitionDlg::IDD));
    const QString page = m_folder.filePath("page.tif");
    WriteTiff(page, 1);
    QStringList arguments;
    for (int i = 0; i < 130; ++i)
        arguments << page;
    const QString book = m_folder.filePath("book.tif");
    // The output file is appended as the last argument, after the 130 mentions of the same page.
    ASSERT_EQ(QProcess::execute("tiffcp", arguments << book), 0);
    ASSERT_EQ(m_dialog.AddFile(CString(book.toUtf8().constData())), 130);
    const QStringList listed = Rows();

    // Rows 0 to 128 move down one: the last row comes first.
    std::vector<int> first129(129);
    std::iota(first129.begin(), first129.end(), 0);
    m_dialog.GetPageList().SetSel(-1, FALSE);
    for (int nRow : first129)
        m_dialog.GetPageList().SetSel(nRow, TRUE);
    m_dialog.OnMoveDown();
    // The 129 selected rows keep their order and the one unselected row, index 129, goes round to
    // the top.
    QStringList moved = listed.mid(0, 129);
    moved.prepend(listed[129]);
    EXPECT_EQ(Rows(), moved);
    // The selection moved along and now covers rows 1 to 129, which lets OnMoveUp undo the step
    // directly.
    EXPECT_EQ(m_dialog.GetPageList().GetSelCount(), 129);
    EXPECT_FALSE(m_dialog.GetPageList().GetSel(0));
    // And back up.
    m_dialog.OnMoveUp();
    EXPECT_EQ(Rows(), listed);
    EXPECT_EQ(m_dialog.GetPageList().GetSelCount(), 129);

    // Index -1 with TRUE selects all 130 rows, again more than 128, this time for the removal.
    m_dialog.GetPageList().SetSel(-1, TRUE);
    ASSERT_EQ(m_dialog.GetPageList().GetSelCount(), 130);
    m_dialog.OnRemoveFiles();
    EXPECT_EQ(m_dialog.GetPageList().GetCount(), 0);
    ASSERT_NE(Button("beginRecognitionButton"), nullptr);
    EXPECT_FALSE(Button("beginRecognitionButton")->isEnabled());
}

} // namespace
} // namespace qv
