// The recognition dialog: every page of a file becomes a row, rows move, and
// Begin Recognition hands the pages to the caller after a part item named
// after the first row; Cancel hands nothing.
#include "Recognition/RecognitionDlg.h"

#include "Recognition/RecogList.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QPushButton>

#include <string>

namespace qv {
namespace {

// Each test gets a fresh temporary folder, result list and dialog. The tests build a two-page
// TIFF, feed it to the dialog through AddFile, call the dialog's handlers directly and compare the
// rows, then look in m_list for what was handed over. Create must succeed before a test touches
// the window or its buttons.
class RecognitionDlgTest : public ::testing::Test {
protected:
    // A two-page file: an engraved page and a white one.
    QString TwoPageFile()
    {
        const QString raw = m_folder.path() + "/blank.raw";
        QFile file(raw);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte per pixel, 300 * 400 = 120000 bytes, which has to agree with the width, length
        // and depth given to raw2tiff below; 255 is white under minisblack.
        file.write(QByteArray(300 * 400, char(255)));
        // Closing flushes the buffered bytes, so raw2tiff reads the whole image.
        file.close();
        const QString blank = m_folder.path() + "/blank.tif";
        // execute waits for the tool and returns a negative value if it cannot start or crashes,
        // so a missing raw2tiff fails here too.
        EXPECT_EQ(QProcess::execute("raw2tiff", {"-w", "300", "-l", "400", "-d", "byte", "-p", "minisblack", raw, blank}),
                  0);
        const QString pages = m_folder.path() + "/Sonata.tif";
        // tiffcp appends its inputs in order to the last path: the engraved page becomes page 1,
        // the blank one page 2.
        EXPECT_EQ(QProcess::execute("tiffcp", {QString::fromStdString(std::string(GOLDEN_PAGES_DIR)) + "/s00104-verovio-p1-400dpi-g4.tif", blank,
                                               pages}),
                  0);
        return pages;
    }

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

    QTemporaryDir m_folder;
    CRecogList m_list;
    // Declared after m_list, whose address it takes, so it is destroyed before the list.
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
    m_dialog.UpdateControls();
    EXPECT_EQ(Rows(), QStringList({"Sonata.tif p   1", "Sonata.tif p   2"}));
    EXPECT_TRUE(pBegin->isEnabled());

    // Moving the first row down, and back up with Move Up.
    m_dialog.GetPageList().SetSel(0, TRUE);
    m_dialog.OnMoveDown();
    EXPECT_EQ(Rows(), QStringList({"Sonata.tif p   2", "Sonata.tif p   1"}));
    EXPECT_FALSE(m_dialog.GetSafeHwnd()->findChild<QPushButton*>("moveDownButton")->isEnabled());
    // No new SetSel: the selection has to travel with the moved row for this to bring it back.
    m_dialog.OnMoveUp();
    EXPECT_EQ(Rows(), QStringList({"Sonata.tif p   1", "Sonata.tif p   2"}));

    m_dialog.GetSafeHwnd()->show();
    QCoreApplication::processEvents();
    const QString artefacts = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(artefacts);
    m_dialog.GetSafeHwnd()->grab().save(artefacts + "/RecognitionDlg.png");

    m_dialog.OnOK();
    // One part item plus two pages.
    ASSERT_EQ(m_list.Count(), 3);
    EXPECT_TRUE(m_list.GetAt(0)->IsPartItem());
    EXPECT_STREQ(m_list.GetAt(0)->GetPath().GetString(), "Sonata");
    // Item 0 is the part, so here the index equals the one-based page number.
    for (int i = 1; i <= 2; ++i) {
        EXPECT_STREQ(m_list.GetAt(i)->GetPath().GetString(), path.toUtf8().constData());
        EXPECT_EQ(m_list.GetAt(i)->GetPageNumber(), i);
    }
    EXPECT_EQ(m_dialog.GetPageList().GetCount(), 0);
}

TEST_F(RecognitionDlgTest, CancelHandsNothingAndRemoveEmptiesTheList)
{
    ASSERT_TRUE(m_dialog.Create(CRecognitionDlg::IDD));
    const QString path = TwoPageFile();
    ASSERT_EQ(m_dialog.AddFile(CString(path.toUtf8().constData())), 2);
    // Row indices start at 0, so this selects page 2.
    m_dialog.GetPageList().SetSel(1, TRUE);
    m_dialog.OnRemoveFiles();
    EXPECT_EQ(Rows(), QStringList({"Sonata.tif p   1"}));
    // One row is still listed, so the empty m_list shows that Cancel drops pending pages.
    m_dialog.OnCancel();
    EXPECT_EQ(m_list.Count(), 0);
    EXPECT_EQ(m_dialog.GetPageList().GetCount(), 0);
}

} // namespace
} // namespace qv
