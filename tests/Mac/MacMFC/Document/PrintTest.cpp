/*
 * Tests printing a view to a PDF file through OnFilePrint. For each test the fixture opens a
 * document in a fresh MDI scene. The test sets the target file and page count on the view, prints,
 * then checks what the view recorded and what lies on disk. Page counts and text are read back
 * with the poppler tools, so those checks come last, behind a check that the tools are installed.
 */
#include "MDITestKit.h"
#include "MissingPrerequisite.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace qv::testing {
namespace {

// What poppler's command-line tools say about a PDF file; empty when the
// tool is not installed or fails.
QString RunTool(const QString& strTool, const QStringList& arguments)
{
    if (QStandardPaths::findExecutable(strTool).isEmpty())
        return QString();
    QProcess process;
    process.start(strTool, arguments);
    // Gives up after 20 seconds, so a hanging tool fails the check instead of blocking the test
    // run.
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

int PdfPageCount(const QString& strFile)
{
    const QString strInfo = RunTool("pdfinfo", {strFile});
    for (const QString& strLine : strInfo.split('\n')) {
        // Skips the six characters of the label, so "Pages:   3" gives 3. Without such a line, as
        // after a failed run, the result is -1, which matches no expected count.
        if (strLine.startsWith("Pages:"))
            return strLine.mid(6).trimmed().toInt();
    }
    return -1;
}

bool HavePopplerTools()
{
    return !QStandardPaths::findExecutable("pdfinfo").isEmpty()
           && !QStandardPaths::findExecutable("pdftotext").isEmpty();
}

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests use m_pView
        // without a null check.
        ASSERT_TRUE(m_dir.isValid());
        m_pScene = std::make_unique<MdiScene>();
        TestDoc* pDoc = m_pScene->NewDocument("Printed");
        ASSERT_NE(pDoc, nullptr);
        m_pView = FirstViewOf(pDoc);
        ASSERT_NE(m_pView, nullptr);
    }

    QString PathOf(const char* lpszName) const { return m_dir.filePath(lpszName); }

    // Declared before the scene, so the folder is removed only after the scene is gone.
    QTemporaryDir m_dir;
    std::unique_ptr<MdiScene> m_pScene;
    MdiTestView* m_pView = nullptr;
};

TEST_F(PrintTest, ThePageLoopPrintsEveryPageIntoThePdfFile)
{
    const QString strFile = PathOf("three.pdf");
    m_pView->m_strPrintFile = CString(strFile);
    m_pView->m_nPrintPages = 3;

    m_pView->OnFilePrint();

    EXPECT_EQ(m_pView->m_printedPages, (std::vector<UINT>{1, 2, 3}));
    EXPECT_EQ(m_pView->m_nEndPrinting, 1);
    EXPECT_TRUE(m_pView->m_bEndedWithoutDC);
    EXPECT_FALSE(m_pView->m_rectFirstDraw.IsRectEmpty());
    // The size of a missing file is 0, so this also shows that the file exists.
    ASSERT_TRUE(QFileInfo(strFile).size() > 0);
    // Written beside the target under a name of its own, then renamed: nothing else is left.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"three.pdf"});
    if (!HavePopplerTools())
        QV_MISSING_PREREQUISITE("pdfinfo and pdftotext (poppler-utils) are not installed");
    EXPECT_EQ(PdfPageCount(strFile), 3);
    // The "-" sends the text to standard output, which is what RunTool returns.
    const QString strText = RunTool("pdftotext", {strFile, "-"});
    EXPECT_TRUE(strText.contains("Page 1")) << strText.toStdString();
    EXPECT_TRUE(strText.contains("Page 3")) << strText.toStdString();
}

TEST_F(PrintTest, AnUnknownPageCountPrintsTheFirstPageWithoutAnEmptyOneAfterIt)
{
    const QString strFile = PathOf("open-ended.pdf");
    m_pView->m_strPrintFile = CString(strFile);
    m_pView->m_nPrintPages = kPrintPageUnknown;

    m_pView->OnFilePrint();

    EXPECT_EQ(m_pView->m_printedPages, std::vector<UINT>{1});
    if (!HavePopplerTools())
        QV_MISSING_PREREQUISITE("pdfinfo (poppler-utils) is not installed");
    // m_printedPages would not reveal a blank page begun after the first one; the count in the
    // file does.
    EXPECT_EQ(PdfPageCount(strFile), 1);
}

TEST_F(PrintTest, AFileThatCannotBeWrittenIsReportedAndNothingPrints)
{
    // The folder is never created, so the file cannot be opened for writing.
    const QString strFile = PathOf("missing-folder/out.pdf");
    m_pView->m_strPrintFile = CString(strFile);
    m_pView->m_nPrintPages = 2;

    // Must exist before the print call, which raises the box it records.
    MessageBoxLog boxes;
    m_pView->OnFilePrint();

    ASSERT_EQ(boxes.m_texts.size(), 1U);
    EXPECT_TRUE(boxes.m_texts[0].startsWith("Unable to write ")) << boxes.m_texts[0].toStdString();
    EXPECT_TRUE(boxes.m_texts[0].contains("out.pdf"));
    EXPECT_TRUE(m_pView->m_printedPages.empty());
    EXPECT_EQ(m_pView->m_nEndPrinting, 0);
    EXPECT_FALSE(QFile::exists(strFile));
}

TEST_F(PrintTest, AnEarlierFileOfTheNameIsReplacedWhole)
{
    const QString strFile = PathOf("again.pdf");
    {
        QFile earlier(strFile);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write(QByteArray(200000, 'x'));
    }
    m_pView->m_strPrintFile = CString(strFile);
    m_pView->m_nPrintPages = 1;

    m_pView->OnFilePrint();

    QFile printed(strFile);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.read(5) == "%PDF-");
    // The earlier 200000 bytes far exceed a one-page PDF, so a smaller size shows that no old tail
    // was kept.
    EXPECT_LT(printed.size(), 200000);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"again.pdf"});
}

TEST_F(PrintTest, AnEmptyPrintFileNamePrintsNothing)
{
    // m_strPrintFile stays as the fixture left it. Unlike a file that cannot be written, this ends
    // without a message.
    m_pView->m_nPrintPages = 2;
    MessageBoxLog boxes;
    m_pView->OnFilePrint();
    EXPECT_TRUE(m_pView->m_printedPages.empty());
    EXPECT_EQ(m_pView->m_nEndPrinting, 0);
    EXPECT_TRUE(boxes.m_texts.empty());
}

} // namespace
} // namespace qv::testing
