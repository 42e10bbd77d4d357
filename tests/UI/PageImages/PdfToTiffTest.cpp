// PDF files into multi-page grey TIFF files: the pdf2img64 converter run on
// its own, and the program's side that runs it, asks about an existing TIFF
// file, follows the progress and reports failures.
#include "Ids/StringIds.h"
#include "Image/ImageDesc.h"
#include "Image/ImageFiles.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "UI/PageImages/PdfToTiff.h"
#include "UI/ProgressDlg.h"

#include "Image/ImageTestSupport.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtCore/QTranslator>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {
namespace {

using testing::ScratchFolder;
using testing::ShellPtr;

// Pages of 4 x 3 inches: 1400 x 1050 pixels at 350 dots per inch. Page k
// (from 1) carries one black square whose left edge is k inches from the left.
constexpr int kPdfTestPages = 3;
constexpr int kPdfTestWidth = 1400;
constexpr int kPdfTestHeight = 1050;

bool WriteThreePagePdf(const QString& strPath)
{
    QPdfWriter writer(strPath);
    // At 72 dots per inch one painter unit is 1/72 inch, so the page measures 288 x 216 units.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QSizeF(4.0, 3.0), QPageSize::Inch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Declared after the writer, the painter is destroyed before the device it paints on, also on
    // the early return.
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (int nPage = 1; nPage <= kPdfTestPages; ++nPage) {
        // The writer starts with its first page open, so a call for page 1 too would put a blank
        // page in front.
        if (nPage > 1)
            writer.newPage();
        // On page 2 the square runs from 72 + 18 = 90 to 126 units, which is 1.25 to 1.75 inches.
        // Its centre at 1.5 inches falls on column 525 at 350 dots per inch. Vertically each
        // square spans 1 to 1.5 inches.
        painter.fillRect(QRectF(72.0 * (nPage - 1) + 18.0, 72.0, 36.0, 36.0), Qt::black);
    }
    return painter.end();
}

// The zeros stay when the file cannot be opened, so a comparison with an expected page count fails
// instead of needing a separate error result.
struct PdfTiffFacts {
    int nPages = 0;
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    std::uint16_t nBits = 0;
    std::uint16_t nSamples = 0;
    std::uint16_t nCompression = 0;
};

// The first page's size, depth and compression, and the number of pages.
PdfTiffFacts ReadPdfTiffFacts(const QString& strPath)
{
    PdfTiffFacts facts;
    TIFF* pTiff = TIFFOpen(QFile::encodeName(strPath).constData(), "r");
    if (pTiff == nullptr)
        return facts;
    // A TIFF file keeps one directory per page. Counting them leaves the first one current, so the
    // tags read below belong to page 1.
    facts.nPages = TIFFNumberOfDirectories(pTiff);
    TIFFGetField(pTiff, TIFFTAG_IMAGEWIDTH, &facts.nWidth);
    TIFFGetField(pTiff, TIFFTAG_IMAGELENGTH, &facts.nHeight);
    // These tags may be left out of a file, and the Defaulted call then supplies the standard's
    // value, such as 1 bit per sample. Width and height have no default and are read plainly.
    TIFFGetFieldDefaulted(pTiff, TIFFTAG_BITSPERSAMPLE, &facts.nBits);
    TIFFGetFieldDefaulted(pTiff, TIFFTAG_SAMPLESPERPIXEL, &facts.nSamples);
    TIFFGetFieldDefaulted(pTiff, TIFFTAG_COMPRESSION, &facts.nCompression);
    TIFFClose(pTiff);
    return facts;
}

// Each page, read by the image library, is grey, white where the PDF is white
// and black inside its own square only.
void ExpectThePdfsPages(const QString& strPath)
{
    std::uint16_t nCompression = 0;
    ShellPtr pages(LoadImagePages(QFile::encodeName(strPath).constData(), &nCompression));
    // A failing ASSERT leaves only this function, not the test that called it; here it keeps the
    // loop from using a null shell or a page that is not there.
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->count, kPdfTestPages);
    for (int i = 0; i < kPdfTestPages; ++i) {
        const ImageDesc* pPage = GetShellImage(pages.get(), i);
        EXPECT_EQ(GetImageType(pPage), kImageGrey) << "page " << i + 1;
        EXPECT_EQ(GetImageWidth(pPage), kPdfTestWidth);
        EXPECT_EQ(GetImageHeight(pPage), kPdfTestHeight);
        // Square centres sit at row 437 (1.25 in), columns 175, 525 and 875.
        for (int nSquare = 0; nSquare < kPdfTestPages; ++nSquare) {
            // Every page is probed at all three square positions, not just its own. Page 2 must be
            // dark at 175 + 350 = 525 and light at 175 and 875, so swapped, repeated or overlaid
            // pages are noticed.
            const BYTE nPixel = GetImageRow(pPage, 437)[175 + 350 * nSquare];
            // The limits 64 and 192 leave room for greys that are not exactly 0 or 255.
            if (nSquare == i)
                EXPECT_LT(nPixel, 64) << "page " << i + 1 << " square " << nSquare + 1;
            else
                EXPECT_GT(nPixel, 192) << "page " << i + 1 << " square " << nSquare + 1;
        }
    }
}

QString Pdf2Img64Path()
{
    return QCoreApplication::applicationDirPath() + "/pdf2img64";
}

struct Pdf2Img64Run {
    // Stays at -1 when the converter does not start, crashes or runs out of time, so it matches
    // none of the exit codes 0, 1 and 2 that the tests expect.
    int nExitCode = -1;
    QString strOutput; // standard output only
};

Pdf2Img64Run RunPdf2Img64(const QStringList& arguments, const QString& strFolder = QString(),
                          const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    // The environment applies to the converter and what it starts. The converter itself is started
    // by its full path, so a changed PATH does not keep it from being found.
    process.setProcessEnvironment(environment);
    if (!strFolder.isEmpty())
        process.setWorkingDirectory(strFolder);
    // Error output goes straight to the test's own error stream, which keeps strOutput free for an
    // exact comparison with the progress lines.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(Pdf2Img64Path(), arguments);
    Pdf2Img64Run run;
    // The wait is limited to two minutes and also fails if the process never started. A crash
    // counts as finished, which is why the exit status is checked before the exit code is taken.
    if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit)
        run.nExitCode = process.exitCode();
    run.strOutput = QString::fromUtf8(process.readAllStandardOutput());
    return run;
}

void WritePdfTestText(const std::string& strPath, const char* lpszText)
{
    // Only the characters are written, without the terminating zero.
    testing::WriteFileBytes(strPath, std::vector<std::uint8_t>(lpszText, lpszText + std::strlen(lpszText)));
}

// A stand-in converter in a folder of its own: a shell script that the program
// runs in place of pdf2img64 ($5 the PDF file, $6 the TIFF file).
void WriteFakeConverter(const ScratchFolder& folder, const char* lpszScript)
{
    // The script must carry the converter's own name, as tests hand the program just the folder
    // through SetPdfConverterFolder.
    const std::string strPath = folder.Path("pdf2img64");
    WritePdfTestText(strPath, (std::string("#!/bin/sh\n") + lpszScript + "\n").c_str());
    // The owner's execute right is what lets the script be started at all.
    QFile::setPermissions(QString::fromStdString(strPath), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The window as it is drawn, kept for a person to look at.
void SavePdfDialogScreenshot(QWidget& widget, const char* lpszTestName)
{
    // The pictures land in a folder beside that of the test program. Neither creating the folder
    // nor saving is checked, so a failure here does not fail a test.
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    widget.grab().save(strFolder + "/" + lpszTestName + ".png");
}

// ------------------------------------------------------------------ parser

TEST(PdfProgressParserTest, TheLastWholeProgressLineOfAChunkWins)
{
    struct Case {
        const char* lpszText;
        int nPage;
        int nTotal;
    };
    // A result of 0 of 1 means that no usable line was found: empty text, other output, or a total
    // beyond an int with no earlier line to fall back on. If a good line came before a bad one,
    // the good one stands, as with 2 of 3.
    const Case cases[] = {
        {"Processing page 3 of 12...\n", 3, 12},
        {"Processing page 4 of 12...\nProcessing page 5 of 12...\n", 5, 12},
        {"", 0, 1},
        {"GPL Ghostscript\nPage 1\n", 0, 1},
        // Numbers an int cannot hold, and empty numbers, are passed over.
        {"Processing page 2 of 3...\nProcessing page 99999999999 of 3...\n", 2, 3},
        {"Processing page 2 of 3...\nProcessing page  of 3...\n", 2, 3},
        {"Processing page 7 of 99999999999...", 0, 1},
    };
    for (const Case& c : cases) {
        const PdfProgress progress = PdfProgressParser(c.lpszText);
        EXPECT_EQ(progress.nPage, c.nPage) << c.lpszText;
        EXPECT_EQ(progress.nTotal, c.nTotal) << c.lpszText;
    }
}

// ------------------------------------------------------------ the converter

TEST(Pdf2Img64Test, MakesOneGreyMultiPageTiffAndReportsEveryPage)
{
    ScratchFolder folder;
    const QString strPdf = QString::fromStdString(folder.Path("three.pdf"));
    const QString strTiff = QString::fromStdString(folder.Path("three.tif"));
    ASSERT_TRUE(WriteThreePagePdf(strPdf));

    const Pdf2Img64Run run = RunPdf2Img64({"-r", "350", "-gray", "-multipage", strPdf, strTiff});
    EXPECT_EQ(run.nExitCode, 0);
    // The whole output is compared, so an additional line, a missing line break or another order
    // fails as well.
    EXPECT_EQ(run.strOutput, "Processing page 1 of 3...\nProcessing page 2 of 3...\nProcessing page 3 of 3...\n");
    const PdfTiffFacts facts = ReadPdfTiffFacts(strTiff);
    EXPECT_EQ(facts.nPages, 3);
    EXPECT_EQ(facts.nWidth, std::uint32_t(kPdfTestWidth));
    EXPECT_EQ(facts.nHeight, std::uint32_t(kPdfTestHeight));
    EXPECT_EQ(facts.nBits, 8);
    EXPECT_EQ(facts.nSamples, 1);
    ExpectThePdfsPages(strTiff);
}

TEST(Pdf2Img64Test, FileNamesThatStartWithADashAreFiles)
{
    ScratchFolder folder;
    // The name starts like the converter's own -r option, and the output name -sOutputFile.tif
    // looks like a Ghostscript switch, so neither program may take them for options.
    ASSERT_TRUE(WriteThreePagePdf(QString::fromStdString(folder.Path("-r.pdf"))));
    // This is used below as a prefix for file names, so the path for an empty name has to end with
    // a separator.
    const QString strFolder = QString::fromStdString(folder.Path(""));

    // Relative names in the converter's folder, after "--" and without it.
    EXPECT_EQ(RunPdf2Img64({"-r", "350", "-gray", "-multipage", "-r.pdf", "-sOutputFile.tif"}, strFolder).nExitCode, 0);
    EXPECT_EQ(ReadPdfTiffFacts(strFolder + "-sOutputFile.tif").nPages, 3);
    EXPECT_EQ(RunPdf2Img64({"-gray", "-multipage", "--", "-r.pdf", "-out.tif"}, strFolder).nExitCode, 0);
    EXPECT_EQ(ReadPdfTiffFacts(strFolder + "-out.tif").nPages, 3);
}

TEST(Pdf2Img64Test, FailsWithoutLeavingATiffWhenGhostscriptFailsOrIsMissing)
{
    ScratchFolder folder;
    const QString strGood = QString::fromStdString(folder.Path("good.pdf"));
    ASSERT_TRUE(WriteThreePagePdf(strGood));
    // Ghostscript stops with an error on the first, and renders no page of
    // the second without an error.
    WritePdfTestText(folder.Path("garbage.pdf"), "garbage\n");
    WritePdfTestText(folder.Path("nopages.pdf"), "%PDF-1.4\ngarbage\n");
    QProcessEnvironment noGhostscript = QProcessEnvironment::systemEnvironment();
    // PATH is narrowed to the scratch folder, which holds no gs, so the converter's search for
    // Ghostscript finds nothing.
    noGhostscript.insert("PATH", QString::fromStdString(folder.Path("")));

    struct Case {
        const char* lpszName;
        QString strPdf;
        QProcessEnvironment environment;
    };
    const Case cases[] = {
        {"gs fails", QString::fromStdString(folder.Path("garbage.pdf")), QProcessEnvironment::systemEnvironment()},
        {"no page", QString::fromStdString(folder.Path("nopages.pdf")), QProcessEnvironment::systemEnvironment()},
        {"no gs", strGood, noGhostscript},
        {"no PDF", QString::fromStdString(folder.Path("missing.pdf")), QProcessEnvironment::systemEnvironment()},
    };
    for (const Case& c : cases) {
        // All cases share one target name. Each must leave it absent, so a case meets an old file
        // only after an earlier check has already failed.
        const QString strTiff = QString::fromStdString(folder.Path("out.tif"));
        const Pdf2Img64Run run = RunPdf2Img64({"-r", "350", "-gray", "-multipage", c.strPdf, strTiff}, QString(),
                                              c.environment);
        EXPECT_EQ(run.nExitCode, 1) << c.lpszName;
        EXPECT_FALSE(QFile::exists(strTiff)) << c.lpszName;
    }
    // Exit code 2 marks an unusable command line, here an unknown option and then a single file
    // name where two are needed. A conversion that was tried and failed gives 1.
    EXPECT_EQ(RunPdf2Img64({"-x", strGood, "out.tif"}).nExitCode, 2);
    EXPECT_EQ(RunPdf2Img64({strGood}).nExitCode, 2);
}

// ------------------------------------------------------------- the caller

// Records the messages shown (their string ids and types) and answers OK.
class PdfMessageLog {
public:
    PdfMessageLog()
    {
        // The list is static because the hook is a lambda without captures. It outlives each log
        // object, so it is emptied before a new recording starts.
        s_shown.clear();
        AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char*, UINT nType, UINT nIDHelp) {
            s_shown.push_back({int(nIDHelp), nType});
            return 1;
        };
    }
    // The hook belongs to the whole program, so it is taken out again with the log. Two logs alive
    // together would share one list, and the first to go would end recording for both.
    ~PdfMessageLog() { AfxGetFrameworkHooks().pfnAppDoMessageBox = nullptr; }
    void Clear() { s_shown.clear(); }
    std::vector<std::pair<int, UINT>> Shown() const { return s_shown; }

private:
    static inline std::vector<std::pair<int, UINT>> s_shown;
};

// Compared with the complete list, this demands exactly one box: a second message fails the test
// just as a missing one does.
const std::vector<std::pair<int, UINT>> kPdfConversionFailedBox = {{int(IDS_PDF_TO_TIFF_FAILED), MB_ICONERROR}};

constexpr const char* kPdfWindowWatcherName = "PdfWindowWatcher";

// Runs answer on the first visible window of the class name while the modal
// loops of the conversion run, polling every 20 ms for up to a minute. A
// watcher still waiting when its test ends is ended with it
// (EndPdfWindowWatchers): its answer may hold that test's locals.
void WhenPdfWindowShows(const char* lpszName, std::function<void(QWidget&)> answer)
{
    // As a child of the application the timer outlives this call, and EndPdfWindowWatchers can
    // find it there by its name.
    auto* pTimer = new QTimer(QCoreApplication::instance());
    pTimer->setObjectName(kPdfWindowWatcherName);
    // The lambda runs long after this function has returned, so it shares ownership of the clock
    // instead of referring to a local.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // With the timer as context object, the connection and everything the lambda captured go when
    // the timer is deleted.
    QObject::connect(pTimer, &QTimer::timeout, pTimer, [pTimer, clock, lpszName, answer] {
        for (QWidget* pWidget : QApplication::topLevelWidgets()) {
            if (pWidget->objectName() == lpszName && pWidget->isVisible()) {
                // Stopping comes before the answer, as the answer may start an event loop in which
                // another tick would run it a second time. The stopped timer also tells the check
                // below that the work is done.
                pTimer->stop();
                answer(*pWidget);
                break;
            }
        }
        // The code runs inside the timer's own signal, so the timer is only marked for deletion
        // here and not deleted directly.
        if (!pTimer->isActive() || clock->elapsed() > 60000)
            pTimer->deleteLater();
    });
    pTimer->start(20);
}

void EndPdfWindowWatchers()
{
    const auto watchers = QCoreApplication::instance()->findChildren<QTimer*>(kPdfWindowWatcherName,
                                                                              Qt::FindDirectChildrenOnly);
    // This runs outside the timers' signals, so they are deleted at once. A deferred deletion
    // could still let a tick through after the test's locals are gone.
    qDeleteAll(watchers);
}

enum class ExistingTiffAnswer { Cancel, Keep, ConvertAgain };

void AnswerExistingTiffQuestion(ExistingTiffAnswer answer, QString* pShownPath = nullptr)
{
    // The watcher has to be set up before the conversion is called, because that call blocks in
    // the dialog until it is answered. The string behind pShownPath must live until then.
    WhenPdfWindowShows("CPdfToTiffFileExistDlg", [answer, pShownPath](QWidget& dialog) {
        if (pShownPath != nullptr)
            *pShownPath = dialog.findChild<QLineEdit*>("edit1")->text();
        // The path and the picture are taken before a button is clicked, since the click closes
        // the dialog.
        SavePdfDialogScreenshot(dialog, "PdfToTiffTest_ExistingTiffQuestion");
        auto* pButtons = dialog.findChild<QDialogButtonBox*>("buttonBox");
        if (answer == ExistingTiffAnswer::Cancel) {
            pButtons->button(QDialogButtonBox::Cancel)->click();
            return;
        }
        // Converting again is the choice the dialog starts with.
        if (answer == ExistingTiffAnswer::Keep)
            dialog.findChild<QRadioButton*>("radio2")->setChecked(true);
        pButtons->button(QDialogButtonBox::Ok)->click();
    });
}

class PdfToTiffTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The progress dialog's timer ticks arrive as posted tasks.
        QCoreApplication::instance()->installEventFilter(&m_tasks);
        m_strPdf = QString::fromStdString(m_folder.Path("score.pdf"));
        m_strTiff = QString::fromStdString(m_folder.Path("score.tif"));
        // A fatal failure here makes the test framework skip the test body, while TearDown still
        // runs.
        ASSERT_TRUE(WriteThreePagePdf(m_strPdf));
    }
    void TearDown() override
    {
        // The test body's locals are already gone at this point, so waiting watchers must end
        // before anything can run an event loop again.
        EndPdfWindowWatchers();
        // The converter folder is a program-wide setting; resetting it keeps the next test from
        // running this one's script.
        SetPdfConverterFolder(CString());
        QCoreApplication::instance()->removeEventFilter(&m_tasks);
    }

    bool Convert() { return ConvertPdfToTiff(CString(m_strPdf), CString(m_strTiff)); }
    // The check has meaning only as long as the conversion's temporary file is the target name
    // with _temp added; both must change together.
    bool NoConversionLeftovers() const { return !QFile::exists(m_strTiff + "_temp"); }

    GlobalEventFilter m_tasks;
    ScratchFolder m_folder;
    ScratchFolder m_converterFolder;
    QString m_strPdf;
    QString m_strTiff;
    PdfMessageLog m_messages;
};

TEST_F(PdfToTiffTest, ConvertsThePdfIntoTheTiffFile)
{
    // The conversion window is looked at while the progress dialog runs, which
    // it does only for a conversion still going at its first tick: the real
    // converter is started a second late.
    const std::string strLateConverter = "sleep 1; exec '" + Pdf2Img64Path().toStdString() + "' \"$@\"";
    WriteFakeConverter(m_converterFolder, strLateConverter.c_str());
    SetPdfConverterFolder(CString(m_converterFolder.Path("").c_str()));
    QString strShownPdf;
    QString strShownTiff;
    WhenPdfWindowShows("CPDFtoTIFFDlg", [&strShownPdf, &strShownTiff](QWidget& window) {
        strShownPdf = window.findChild<QLineEdit*>("edit1")->text();
        strShownTiff = window.findChild<QLineEdit*>("edit4")->text();
        SavePdfDialogScreenshot(window, "PdfToTiffTest_ConversionWindow");
    });
    // Convert blocks until the conversion is over, and the watcher fires within its modal loop.
    // Had the window never shown, both strings would still be empty and the next two checks would
    // fail.
    EXPECT_TRUE(Convert());
    EXPECT_EQ(strShownPdf, m_strPdf);
    EXPECT_EQ(strShownTiff, m_strTiff);
    EXPECT_TRUE(m_messages.Shown().empty());
    const PdfTiffFacts facts = ReadPdfTiffFacts(m_strTiff);
    EXPECT_EQ(facts.nPages, 3);
    EXPECT_EQ(facts.nBits, 8);
    EXPECT_EQ(facts.nCompression, COMPRESSION_PACKBITS);
    ExpectThePdfsPages(m_strTiff);
    EXPECT_TRUE(NoConversionLeftovers());
}

TEST_F(PdfToTiffTest, TheConverterMovesTheProgressThroughThePages)
{
    QTranslator german;
    ASSERT_TRUE(german.load("Quavermill_de.qm", QCoreApplication::applicationDirPath() + "/translations/"));
    QCoreApplication::installTranslator(&german);
    CProgressDlg progress;
    // This calls the converter step directly with a progress dialog of the test's own, so its
    // status text and position can still be read afterwards.
    EXPECT_TRUE(RunPdfConverter(CString(m_strPdf), CString(m_strTiff), &progress));
    // The status text was set during the run and stays German without the translator, which is
    // removed early so that it cannot affect later tests.
    QCoreApplication::removeTranslator(&german);
    EXPECT_EQ(progress.GetStatusText().ToQString(), "PDF-Seiten werden in TIFF-Seiten umgewandelt");
    // The range of 3 pages came with the first output; the last step is page 3.
    EXPECT_DOUBLE_EQ(progress.GetPosition(), 1.0);
    EXPECT_EQ(ReadPdfTiffFacts(m_strTiff).nPages, 3);
}

TEST_F(PdfToTiffTest, APdfWhoseNameStartsWithADashIsConverted)
{
    // The current folder belongs to the whole process, so it is remembered here and restored right
    // after the conversion, before any result is checked.
    const QString strSaved = QDir::currentPath();
    ASSERT_TRUE(QFile::copy(m_strPdf, QString::fromStdString(m_folder.Path("-r.pdf"))));
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(m_folder.Path(""))));
    // Bare relative names are needed here: with a folder in front, the argument would no longer
    // start with a dash.
    const bool bConverted = ConvertPdfToTiff("-r.pdf", "-r.tif");
    QDir::setCurrent(strSaved);
    EXPECT_TRUE(bConverted);
    EXPECT_EQ(ReadPdfTiffFacts(QString::fromStdString(m_folder.Path("-r.tif"))).nPages, 3);
    EXPECT_TRUE(m_messages.Shown().empty());
}

TEST_F(PdfToTiffTest, ADamagedPdfIsReportedAsAFailure)
{
    // This replaces the good PDF from SetUp with one from which Ghostscript renders no page, yet
    // without reporting an error, so the failure must be noticed by other means.
    WritePdfTestText(m_strPdf.toStdString(), "%PDF-1.4\ngarbage\n");
    EXPECT_FALSE(Convert());
    EXPECT_EQ(m_messages.Shown(), kPdfConversionFailedBox);
    EXPECT_FALSE(QFile::exists(m_strTiff));
    EXPECT_TRUE(NoConversionLeftovers());
}

TEST_F(PdfToTiffTest, AMissingCrashedOrFailingConverterIsReportedAsAFailure)
{
    // A TIFF file that would do as the converter's output.
    const std::string strGoodTiff = m_folder.Path("good.tif");
    ASSERT_EQ(RunPdf2Img64({m_strPdf, QString::fromStdString(strGoodTiff)}).nExitCode, 0);
    const std::string strCopyGood = "cp '" + strGoodTiff + "' \"$6\"";
    struct Case {
        const char* lpszName;
        std::string strScript; // empty: no converter at all
    };
    // The cases separate the signs of failure. "crashes" ends the shell by a signal, without an
    // exit code. "fails after writing" leaves a perfect TIFF file, so the exit code must decide.
    // The last two exit with 0, so the output itself must be checked too.
    const Case cases[] = {
        {"missing", ""},
        {"crashes", "kill -SEGV $$"},
        {"fails after writing", strCopyGood + "; exit 1"},
        {"succeeds without output", "exit 0"},
        {"writes no TIFF", "echo text > \"$6\"; exit 0"},
    };
    for (const Case& c : cases) {
        // A case that wrongly succeeded leaves a target, which the next case
        // must not find (it would ask about it).
        QFile::remove(m_strTiff);
        // A new folder for each case keeps the script of an earlier one out of reach; "missing"
        // leaves it empty.
        ScratchFolder converterFolder;
        if (!c.strScript.empty())
            WriteFakeConverter(converterFolder, c.strScript.c_str());
        SetPdfConverterFolder(CString(converterFolder.Path("").c_str()));
        // Each case expects exactly one box, so those of the case before must not be counted.
        m_messages.Clear();
        EXPECT_FALSE(Convert()) << c.lpszName;
        EXPECT_EQ(m_messages.Shown(), kPdfConversionFailedBox) << c.lpszName;
        EXPECT_FALSE(QFile::exists(m_strTiff)) << c.lpszName;
        EXPECT_TRUE(NoConversionLeftovers()) << c.lpszName;
    }
}

TEST_F(PdfToTiffTest, ACancelledConversionEndsTheConverterAndIsReportedAsAFailure)
{
    // The script reports one page and then hangs. exec turns the shell itself into sleep, so
    // ending the converter process ends the wait, with no child left running.
    WriteFakeConverter(m_converterFolder, "echo 'Processing page 1 of 2...'; exec sleep 60");
    SetPdfConverterFolder(CString(m_converterFolder.Path("").c_str()));
    WhenPdfWindowShows("CProgressDlg", [](QWidget& dialog) {
        dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(Convert());
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(m_messages.Shown(), kPdfConversionFailedBox);
    EXPECT_FALSE(QFile::exists(m_strTiff));
}

TEST_F(PdfToTiffTest, AnExistingTiffIsKeptReplacedOrLeftOnCancel)
{
    // Three bytes that are no TIFF file: a kept file is recognised byte for byte, and three pages
    // can be counted only if it was really replaced.
    const std::vector<std::uint8_t> oldBytes = {'o', 'l', 'd'};
    struct Case {
        ExistingTiffAnswer answer;
        bool bResult;
        bool bConverted;
    };
    // Keeping the file counts as success, because there is a TIFF file to go on with, although
    // nothing was converted. Cancelling the question gives false.
    const Case cases[] = {
        {ExistingTiffAnswer::Cancel, false, false},
        {ExistingTiffAnswer::Keep, true, false},
        {ExistingTiffAnswer::ConvertAgain, true, true},
    };
    for (const Case& c : cases) {
        // The old file is written anew for every case, so that the question comes up each time and
        // no case depends on what the one before left.
        testing::WriteFileBytes(m_strTiff.toStdString(), oldBytes);
        QString strShownPath;
        AnswerExistingTiffQuestion(c.answer, &strShownPath);
        EXPECT_EQ(Convert(), c.bResult) << int(c.answer);
        // An empty string here would mean that the question was never shown.
        EXPECT_EQ(strShownPath, m_strTiff);
        // Cancelling the question is a quiet way out, unlike cancelling the running conversion,
        // which shows the failure box.
        EXPECT_TRUE(m_messages.Shown().empty());
        if (c.bConverted)
            EXPECT_EQ(ReadPdfTiffFacts(m_strTiff).nPages, 3);
        else
            EXPECT_EQ(testing::ReadFileBytes(m_strTiff.toStdString()), oldBytes) << int(c.answer);
    }
}

} // namespace
} // namespace qv
