// Printing and exporting from the score view: Save as PDF prints every page
// of the score on the paper of its page template with the music font and
// the text fonts embedded, the texts searchable and the staves where the
// layout put them; an empty file name prints nothing; printing gives the
// palette mode back as it was; the MP3 export leaves no file behind when it
// cannot render or encode, and the export names follow the document.
#include "ScoreWindowKit.h"

#include "Ids/PropertyIds.h"
#include "Shell/DocumentFormats.h"
#include "Mac/MacMFC/Dialogs/FileDialog.h"
#include "MissingPrerequisite.h"
#include "Score/ApplicationProperty.h"
#include "Score/DurationChunk.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/PageTemplates.h"
#include "Score/Pagging/RecordPools.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Part.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEvent.h"
#include "UI/Palettes/PaletteManager.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtCore/QTimer>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace qv {
namespace {

using qv::testing::ProcessPendingEvents;
using qv::testing::ScoreWindowMessages;
using qv::testing::ScoreWindowScene;

// A one-part score of the measure count: an "Allegro" tempo text and four
// crotchets of changing pitch in every measure.
QByteArray PrintedScoreXml(int nMeasures)
{
    QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE score-partwise PUBLIC "-//Recordare//DTD MusicXML 4.0 Partwise//EN" "http://www.musicxml.org/dtds/partwise.dtd">
<score-partwise version="4.0">
<part-list><score-part id="P1"><part-name>Flute</part-name></score-part></part-list>
<part id="P1">
)";
    const char* const steps[] = {"C", "E", "G", "B", "D", "F", "A"};
    for (int m = 1; m <= nMeasures; ++m) {
        xml += "<measure number=\"" + QByteArray::number(m) + "\">";
        if (m == 1) {
            xml += "<attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats>"
                   "<beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef></attributes>"
                   "<direction placement=\"above\"><direction-type><words>Allegro</words></direction-type>"
                   "<sound tempo=\"132\"/></direction>";
        }
        for (int n = 0; n < 4; ++n) {
            xml += QByteArray("<note><pitch><step>") + steps[(m + n) % 7]
                   + "</step><octave>5</octave></pitch><duration>1</duration><type>quarter</type></note>";
        }
        xml += "</measure>\n";
    }
    xml += "</part>\n</score-partwise>\n";
    return xml;
}

QString RunPopplerTool(const QString& strTool, const QStringList& arguments)
{
    if (QStandardPaths::findExecutable(strTool).isEmpty())
        return QString();
    QProcess process;
    process.start(strTool, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool HavePrintCheckTools()
{
    for (const char* pszTool : {"pdfinfo", "pdffonts", "pdftotext", "pdftoppm"}) {
        if (QStandardPaths::findExecutable(pszTool).isEmpty())
            return false;
    }
    return true;
}

// The score window of a score file written into the test's folder, and the
// file dialog answered by the test.
class ScoreViewPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previousRunner = QVQtFileDialog::SetRunner([this](FileDialogRequest& request) {
            m_requests.push_back(request);
            return m_strAnswer.isEmpty() ? QStringList() : QStringList{m_strAnswer};
        });
        m_dwPaletteMode = GetPaletteManager().GetMode();
    }
    void TearDown() override
    {
        QVQtFileDialog::SetRunner(m_previousRunner);
        GetPaletteManager().SetModeFlags(0xFFFFFFFF, m_dwPaletteMode);
    }

    // Opens a score of the measure count; its score pane.
    CQuavermill4View* OpenScore(int nMeasures, const char* pszName = "sonatina.xml")
    {
        const QString strPath = m_dir.filePath(pszName);
        QFile file(strPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(PrintedScoreXml(nMeasures)) < 0)
            return nullptr;
        file.close();
        CQuavermill4Doc* pDocument = m_scene.Open(strPath.toStdString());
        if (pDocument == nullptr || pDocument->GetScore() == nullptr)
            return nullptr;
        // The import leaves the heading to the score.
        pDocument->GetScore()->SetTitle("Printed Sonatina");
        pDocument->GetScore()->SetComposer("Ada Quillfeather");
        pDocument->GetScore()->GetPart(0)->SetParam(CPart::PARAM_SHOW_TITLE, 1);
        pDocument->GetScore()->GetPart(0)->SetParam(CPart::PARAM_SHOW_COMPOSER, 1);
        pDocument->GetScore()->RelayoutParts();
        return ScoreWindowScene::PaneView(pDocument, 1);
    }

    QStringList FilesOfFolder() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir m_dir;
    ScoreWindowScene m_scene;
    FileDialogRunner m_previousRunner;
    std::vector<FileDialogRequest> m_requests;
    QString m_strAnswer;
    DWORD m_dwPaletteMode = 0;
};

TEST_F(ScoreViewPrintTest, SaveAsPdfPrintsEveryPageWithItsFontsTextsAndStaves)
{
    // Measure numbers only at line starts leave the lines lower: 300
    // measures fill four pages.
    CQuavermill4View* pView = OpenScore(400);
    ASSERT_NE(pView, nullptr);
    CScore* pScore = pView->GetScore();
    // The page count is the layout's; the fixture only needs enough pages
    // that later pages are printed too.
    const int nPages = pScore->GetPageCount();
    ASSERT_GE(nPages, 5) << "the fixture is meant to lay out on several pages";
    const QString strPdf = m_dir.filePath("sonatina-printed.pdf");
    m_strAnswer = strPdf;
    const DWORD dwMode = 0x10 | 0x400 | 0x10000;
    GetPaletteManager().SetModeFlags(0xFFFFFFFF, dwMode);

    pView->SavePdf();

    // No print dialog: the file dialog was asked once, with the PDF filter,
    // offering the document's name with the extension replaced.
    ASSERT_EQ(m_requests.size(), 1U);
    EXPECT_EQ(m_requests[0].kind, FileDialogRequest::Save);
    EXPECT_EQ(m_requests[0].filter, "Portable Document Format (*.pdf)");
    EXPECT_EQ(m_requests[0].startPath, m_dir.filePath("sonatina.pdf"));
    EXPECT_TRUE(ScoreWindowMessages().empty());
    EXPECT_EQ(GetPaletteManager().GetMode(), dwMode) << "printing gives the palette mode back whole";
    ASSERT_TRUE(QFile::exists(strPdf));
    if (!HavePrintCheckTools())
        QV_MISSING_PREREQUISITE("pdfinfo, pdffonts, pdftotext and pdftoppm (poppler-utils) are not installed");

    const QString strInfo = RunPopplerTool("pdfinfo", {strPdf});
    EXPECT_TRUE(strInfo.contains(QRegularExpression(QString("Pages:\\s+%1\\n").arg(nPages)))) << strInfo.toStdString();
    EXPECT_TRUE(strInfo.contains(QRegularExpression("Page size:\\s+612 x 792 pts"))) << strInfo.toStdString();

    const QString strFonts = RunPopplerTool("pdffonts", {strPdf});
    QStringList embedded;
    for (const QString& strLine : strFonts.split('\n').mid(2)) {
        const QStringList fields = strLine.simplified().split(' ');
        // name, type words..., encoding, emb, sub, uni, object id, generation
        if (fields.size() >= 7 && fields[fields.size() - 5] == "yes")
            embedded << fields[0].section('+', -1);
    }
    EXPECT_TRUE(embedded.contains("Velmar12")) << strFonts.toStdString();
    EXPECT_GE(embedded.size(), 2) << "the text font is embedded beside the music font: " << strFonts.toStdString();
    EXPECT_EQ(embedded.size(), int(strFonts.split('\n').mid(2).filter(QRegularExpression("\\S")).size()))
        << "every font is embedded: " << strFonts.toStdString();

    const QString strText = RunPopplerTool("pdftotext", {"-layout", strPdf, "-"});
    for (const char* pszText : {"Printed Sonatina", "Ada Quillfeather", "Allegro"})
        EXPECT_TRUE(strText.contains(pszText)) << pszText << "\n" << strText.toStdString();
    // Measure numbers at the starts of the systems, on later pages too.
    const QStringList pages = strText.split('\f');
    ASSERT_GE(pages.size(), nPages);
    // The last page's lines start near the end of the 400 measures.
    EXPECT_TRUE(pages[nPages - 1].contains(QRegularExpression("\\b(3[5-9]\\d|400)\\b")))
        << pages[nPages - 1].toStdString();

    // Page 1 at 100 dpi: the five lines of the first staff lie where the
    // layout puts them at that resolution.
    const QString strPrefix = m_dir.filePath("page");
    RunPopplerTool("pdftoppm", {"-r", "100", "-f", "1", "-l", "1", "-png", strPdf, strPrefix});
    const QImage page(strPrefix + "-1.png");
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.width(), 850);
    EXPECT_EQ(page.height(), 1100);
    const QString strArtefacts = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strArtefacts);
    page.save(strArtefacts + "/ScoreViewPrintTest-page1.png");

    CDrawContext layout(&pScore->GetTextStyles());
    layout.SetDocument(pScore->GetDocumentProperties());
    layout.SetScale(100 * 100.0 / LAYOUT_UNITS_PER_INCH);
    layout.Reset(ARRANGE_PRINT);
    pScore->LayoutInto(&layout);
    const DrawPageEntry* pFirst = layout.GetPageEntry(0);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_GE(pFirst->staffEntries.size(), 2U);
    for (const DrawStaffEntry* pStaff : {&pFirst->staffEntries.front(), &pFirst->staffEntries.back()}) {
        const int nLeft = layout.ToPixels(pFirst->leftMargin) + 20;
        const int nRight = page.width() - layout.ToPixels(pFirst->rightMargin) - 20;
        for (int nLine = 0; nLine < 5; ++nLine) {
            const int y = pStaff->top + int(nLine * pStaff->spaceExact + 0.5);
            int nDark = 0;
            for (int row = y - 1; row <= y + 1; ++row) {
                int nRowDark = 0;
                for (int x = nLeft; x < nRight; ++x)
                    nRowDark += qGray(page.pixel(x, std::clamp(row, 0, page.height() - 1))) < 160 ? 1 : 0;
                nDark = std::max(nDark, nRowDark);
            }
            EXPECT_GT(nDark, (nRight - nLeft) * 8 / 10) << "staff line " << nLine << " at y " << y;
        }
        // Half a space above the top line there is no line.
        const int yAbove = pStaff->top - int(pStaff->spaceExact / 2);
        int nDarkAbove = 0;
        for (int x = nLeft; x < nRight; ++x)
            nDarkAbove += qGray(page.pixel(x, yAbove)) < 160 ? 1 : 0;
        EXPECT_LT(nDarkAbove, (nRight - nLeft) / 4) << "y " << yAbove;
    }
}

// Where page 1 printed to the PDF at 100 dpi puts its staves: the white
// left and right of the longest staff line and the row of the first line
// nearly as long (the top line of the first staff); all -1 when nothing was
// printed. The page image is kept under the artefact's name.
struct PrintedStaffMargins {
    int nLeft = -1;
    int nRight = -1;
    int nTop = -1;
};

PrintedStaffMargins MeasurePrintedStaves(const QString& strPdf, const QString& strPrefix, const char* pszArtefact)
{
    RunPopplerTool("pdftoppm", {"-r", "100", "-f", "1", "-l", "1", "-png", strPdf, strPrefix});
    const QImage page(strPrefix + "-1.png");
    PrintedStaffMargins margins;
    if (page.isNull())
        return margins;
    const QString strArtefacts = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strArtefacts);
    page.save(strArtefacts + "/" + pszArtefact);
    std::vector<int> darkInRow(size_t(page.height()), 0);
    int nBestRow = -1;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x)
            darkInRow[size_t(y)] += qGray(page.pixel(x, y)) < 160 ? 1 : 0;
        if (nBestRow < 0 || darkInRow[size_t(y)] > darkInRow[size_t(nBestRow)])
            nBestRow = y;
    }
    if (nBestRow < 0 || darkInRow[size_t(nBestRow)] == 0)
        return margins;
    int nLeft = 0;
    while (nLeft < page.width() && qGray(page.pixel(nLeft, nBestRow)) >= 160)
        ++nLeft;
    int nRight = page.width() - 1;
    while (nRight > nLeft && qGray(page.pixel(nRight, nBestRow)) >= 160)
        --nRight;
    margins.nLeft = nLeft;
    margins.nRight = page.width() - 1 - nRight;
    margins.nTop = int(std::find_if(darkInRow.begin(), darkInRow.end(),
                                    [&](int nDark) { return nDark * 10 >= darkInRow[size_t(nBestRow)] * 9; }) -
                       darkInRow.begin());
    return margins;
}

// "Center music on page" (on unless the user turns it off; the tests have
// no application settings, so it is on here): a recognised page that lies
// on Letter paper as it was scanned (2.5 in on the left, 0.5 in on the
// right, 2 in above and 0.5 in below) prints in the middle of the paper,
// exactly as the same page recognised already centred (1.5 in each side,
// 1.25 in above and below); printed as laid out its staves would start 1 in
// further right and 0.75 in lower. The score and its undo list stay as
// they were.
TEST_F(ScoreViewPrintTest, CenterMusicOnPagePrintsTheRecognisedPageInTheMiddleOfThePaper)
{
    if (!HavePrintCheckTools())
        QV_MISSING_PREREQUISITE("pdftoppm (poppler-utils) is not installed");
    ASSERT_TRUE(ApplicationBoolProperty(PROP_CENTER_MUSIC_ON_PAGE, true));
    // Enough measures for a full line after the first, which is indented
    // for the part's name: the longest staff line then runs from margin to
    // margin (eight measures set 5 + 3, the first line the longest).
    CQuavermill4View* pView = OpenScore(14);
    ASSERT_NE(pView, nullptr);
    CScoreWindowDoc* pDocument = pView->GetScoreDocument();
    CPart* pPart = pView->GetScore()->GetPart(0);
    const int nUndo = pDocument->GetHistory().GetUndoCount();
    const BOOL bModified = pDocument->IsModified();

    struct Case {
        const char* pszArtefact;
        int nLeft, nRight, nTop, nBottom; // the recognised page's margins
    };
    PrintedStaffMargins centred;
    for (const Case& c : {Case{"ScoreViewPrintTest-centred", 13716, 13716, 11430, 11430},
                          Case{"ScoreViewPrintTest-as-scanned", 22860, 4572, 18288, 4572}}) {
        SCOPED_TRACE(c.pszArtefact);
        CPageTemplate scanned = pPart->GetPageTemplates().GetPageTemplate(0);
        scanned.width = 77724;
        scanned.height = 100584;
        scanned.leftMargin = c.nLeft;
        scanned.rightMargin = c.nRight;
        scanned.topMargin = c.nTop;
        scanned.bottomMargin = c.nBottom;
        scanned.topAdjust = scanned.bottomAdjust = scanned.leftAdjust = scanned.rightAdjust = 0;
        scanned.SetPaper(PAPER_LETTER, ORIENTATION_PORTRAIT);
        // The recognised page is the part's only page.
        CPageTemplates recognised;
        recognised.SetMode(CPageTemplates::MODE_PAGE_LIST);
        recognised.AddRecognizedPage(scanned);
        pPart->SetPageTemplates(recognised);
        pView->GetScore()->RelayoutParts();

        const QString strBase = m_dir.filePath(c.pszArtefact);
        m_strAnswer = strBase + ".pdf";
        pView->SavePdf();
        const PrintedStaffMargins printed =
            MeasurePrintedStaves(m_strAnswer, strBase, (QString(c.pszArtefact) + ".png").toUtf8().constData());
        // The longest staff line runs from margin to margin, within a few
        // pixels of barline and line-end rounding at 100 dpi.
        EXPECT_NEAR(printed.nLeft, 150, 4);
        EXPECT_NEAR(printed.nRight, 150, 4);
        if (centred.nTop < 0) {
            centred = printed;
            EXPECT_GT(centred.nTop, 150);
        } else {
            EXPECT_NEAR(printed.nTop, centred.nTop, 1);
        }
        EXPECT_TRUE(ScoreWindowMessages().empty());
        EXPECT_EQ(pDocument->GetHistory().GetUndoCount(), nUndo) << "the centring leaves no step to undo";
        EXPECT_EQ(pDocument->GetHistory().GetRedoCount(), 0) << "nor one to redo";
        EXPECT_EQ(pDocument->IsModified(), bModified);
        const CPageTemplates& kept = pPart->GetPageTemplates();
        EXPECT_EQ(kept.GetMode(), CPageTemplates::MODE_PAGE_LIST);
        EXPECT_EQ(kept.GetPageTemplate(0).leftMargin, c.nLeft) << "the page lies as recognised again";
        EXPECT_EQ(kept.GetPageTemplate(0).topMargin, c.nTop);
        EXPECT_EQ(pPart->GetPage(0)->GetTemplate().leftMargin, c.nLeft) << "and the window shows it so";
    }
}

TEST_F(ScoreViewPrintTest, AnEmptyFileNameCancelsWithoutAFileOrAMessage)
{
    CQuavermill4View* pView = OpenScore(8);
    ASSERT_NE(pView, nullptr);
    GetPaletteManager().SetModeFlags(0xFFFFFFFF, 0x10);
    const int nCounter = pView->GetScore()->GetChangeCounter();

    pView->SavePdf();
    pView->ExportMusicXml();

    EXPECT_EQ(m_requests.size(), 2U);
    EXPECT_EQ(FilesOfFolder(), QStringList{"sonatina.xml"});
    EXPECT_TRUE(ScoreWindowMessages().empty());
    EXPECT_EQ(GetPaletteManager().GetMode(), DWORD(0x10));
    EXPECT_EQ(pView->GetScore()->GetChangeCounter(), nCounter) << "cancelled before the score was laid out for print";
}

// Answers the picture dialog once it shows: resolution and pages (or only
// the selection), then OK, or Cancel when nDpi is 0. *pbOffered, when given,
// tells whether the dialog offered the selection.
void AnswerPictureDialog(int nDpi, int nFirst, int nLast, bool bOnlySelection = false, bool* pbOffered = nullptr)
{
    QTimer::singleShot(0, [=] {
        QWidget* pDialog = QApplication::activeModalWidget();
        ASSERT_NE(pDialog, nullptr) << "the picture dialog shows";
        auto* pButtons = pDialog->findChild<QDialogButtonBox*>();
        auto* pSelection = pDialog->findChild<QCheckBox*>("checkBoxSelection");
        if (pButtons == nullptr || pSelection == nullptr) {
            ADD_FAILURE() << "the picture dialog has its buttons and its choice of the selection";
            pDialog->close(); // not left open over the rest of the run
            return;
        }
        if (pbOffered != nullptr)
            *pbOffered = pSelection->isEnabled();
        if (nDpi == 0) {
            pButtons->button(QDialogButtonBox::Cancel)->click();
            return;
        }
        pDialog->findChild<QSpinBox*>("spinBoxResolution")->setValue(nDpi);
        pDialog->findChild<QSpinBox*>("spinBoxFirstPage")->setValue(nFirst);
        pDialog->findChild<QSpinBox*>("spinBoxLastPage")->setValue(nLast);
        pSelection->setChecked(bOnlySelection);
        if (bOnlySelection)
            EXPECT_FALSE(pDialog->findChild<QSpinBox*>("spinBoxFirstPage")->isEnabled()) << "no page range for it";
        pButtons->button(QDialogButtonBox::Ok)->click();
    });
}

// The dark pixels of a picture file.
int InkOf(const QString& strPath)
{
    const QImage picture = QImage(strPath).convertToFormat(QImage::Format_Grayscale8);
    int nInk = 0;
    for (int y = 0; y < picture.height(); ++y)
        nInk += int(std::count_if(picture.constScanLine(y), picture.constScanLine(y) + picture.width(),
                                  [](uchar grey) { return grey < 128; }));
    return nInk;
}

TEST_F(ScoreViewPrintTest, SaveAsPngAndSvgWriteTheChosenPagesAtTheChosenResolution)
{
    CQuavermill4View* pView = OpenScore(120);
    ASSERT_NE(pView, nullptr);
    const int nPages = pView->GetScore()->GetPageCount();
    ASSERT_GE(nPages, 2);

    m_strAnswer = m_dir.filePath("pages.png");
    bool bOffered = true;
    AnswerPictureDialog(100, 2, 2, false, &bOffered);
    pView->ExportPictures(false);
    EXPECT_FALSE(bOffered) << "no selection to offer";
    ASSERT_EQ(m_requests.size(), 1U);
    EXPECT_EQ(m_requests[0].filter, "Portable Network Graphics (*.png)");
    EXPECT_EQ(m_requests[0].startPath, m_dir.filePath("sonatina.png"));
    EXPECT_TRUE(ScoreWindowMessages().empty());
    // Letter paper at 100 dots per inch, page 2 only.
    EXPECT_EQ(QImageReader(m_dir.filePath("pages-2.png")).size(), QSize(850, 1100));
    EXPECT_GT(InkOf(m_dir.filePath("pages-2.png")), 20000) << "staves and notes on the page";
    const QString strArtefacts = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strArtefacts);
    QFile::remove(strArtefacts + "/ScoreViewSavedPage-2.png");
    QFile::copy(m_dir.filePath("pages-2.png"), strArtefacts + "/ScoreViewSavedPage-2.png");

    // The SVG filter adds its extension to a name typed without one;
    // Cancel in the second dialog writes nothing.
    m_strAnswer = m_dir.filePath("vector");
    AnswerPictureDialog(0, 0, 0);
    pView->ExportPictures(true);
    AnswerPictureDialog(72, 1, 1);
    pView->ExportPictures(true);
    EXPECT_EQ(m_requests.back().filter, "Scalable Vector Graphics (*.svg)");
    QStringList files = FilesOfFolder();
    files.sort();
    EXPECT_EQ(files, (QStringList{"pages-2.png", "sonatina.xml", "vector-1.svg"}));
    QFile svg(m_dir.filePath("vector-1.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QByteArray text = svg.readAll();
    EXPECT_TRUE(text.contains("viewBox=\"0 0 612 792\"")) << "letter paper at 72 dots per inch";
    EXPECT_FALSE(text.contains("<text")) << "the text is drawn as outlines";
    EXPECT_TRUE(ScoreWindowMessages().empty());
}

TEST_F(ScoreViewPrintTest, SaveAsPngAndSvgOfTheSelectionWriteOnePictureOfItAtTheChosenResolution)
{
    CQuavermill4View* pView = OpenScore(8);
    ASSERT_NE(pView, nullptr);
    ScoreContext* pContext = pView->GetContext();
    // The layout places its entries when the pages are painted; the chords
    // of the first two measures are selected.
    pView->Invalidate(FALSE);
    ProcessPendingEvents();
    CGraphicEntryPool& pool = pView->GetScore()->GetRecordPools()->entries;
    const CSystemManager* pManager = pView->GetScore()->GetPart(0)->GetSystemManager();
    for (int i = 0; i < pool.GetCapacity(); ++i) {
        ChunkGraphicEntry& entry = pool[i];
        auto* pStem = entry.pool != nullptr ? dynamic_cast<CDurationChunk*>(entry.chunk) : nullptr;
        const CMeasure* pMeasure = pStem != nullptr && pStem->GetTag() == MakeTag("stem") && pStem->GetVerticalEvent() != nullptr
                                       ? pStem->GetVerticalEvent()->GetMeasure()
                                       : nullptr;
        if (pMeasure != nullptr && (pMeasure == pManager->GetSystem(0)->GetMeasure(0) || pMeasure == pManager->GetSystem(1)->GetMeasure(0)))
            pContext->GetSelection()->AddDrawnItem(&entry);
    }
    ASSERT_FALSE(pContext->GetSelection()->IsEmpty());
    const double dViewScale = pContext->GetScale();

    struct PictureCase {
        const char* pszName;
        int nDpi;
    } cases[] = {{"chords.png", 100}, {"chords-fine.png", 200}, {"chords.svg", 72}};
    QSize sizes[3];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].pszName);
        m_strAnswer = m_dir.filePath(cases[i].pszName);
        bool bOffered = false;
        AnswerPictureDialog(cases[i].nDpi, 1, 1, true, &bOffered);
        pView->ExportPictures(QString(cases[i].pszName).endsWith(".svg"));
        EXPECT_TRUE(bOffered);
        EXPECT_TRUE(ScoreWindowMessages().empty());
        EXPECT_EQ(pContext->GetScale(), dViewScale) << "the window keeps its zoom";
        EXPECT_FALSE(pContext->GetSelection()->IsEmpty()) << "and its selection";
        sizes[i] = i < 2 ? QImageReader(m_dir.filePath(cases[i].pszName)).size() : QSize();
    }
    // Two chords of a staff: far narrower and lower than the page (850 x
    // 1100 at 100 dots per inch), twice the pixels at twice the resolution.
    EXPECT_GT(sizes[0].width(), 40);
    EXPECT_LT(sizes[0].width(), 425);
    EXPECT_GT(sizes[0].height(), 20);
    EXPECT_LT(sizes[0].height(), 300);
    EXPECT_NEAR(sizes[1].width(), 2 * sizes[0].width(), 3);
    EXPECT_NEAR(sizes[1].height(), 2 * sizes[0].height(), 3);
    // Noteheads and stems; at twice the resolution every mark is twice as
    // long (hairlines are not twice as wide, so not four times the ink).
    EXPECT_GT(InkOf(m_dir.filePath("chords.png")), 500);
    EXPECT_GT(InkOf(m_dir.filePath("chords-fine.png")), 2 * InkOf(m_dir.filePath("chords.png")));
    QFile svg(m_dir.filePath("chords.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QByteArray text = svg.readAll();
    const QRegularExpressionMatch box = QRegularExpression("viewBox=\"0 0 (\\d+) (\\d+)\"").match(QString::fromUtf8(text));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_NEAR(box.captured(1).toInt(), sizes[0].width() * 72 / 100, 3);
    QStringList files = FilesOfFolder();
    files.sort();
    EXPECT_EQ(files, (QStringList{"chords-fine.png", "chords.png", "chords.svg", "sonatina.xml"}))
        << "one file each, under the name given";
    const QString strArtefacts = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strArtefacts);
    QFile::remove(strArtefacts + "/ScoreViewSavedSelection.png");
    QFile::copy(m_dir.filePath("chords-fine.png"), strArtefacts + "/ScoreViewSavedSelection.png");
}

TEST_F(ScoreViewPrintTest, ThePrinterPageFollowsThePageTemplate)
{
    struct PageCase {
        int nKind;
        int nWidth;
        int nHeight;
        int nOrientation;
        QPageSize::PageSizeId id;
        QSizeF inches; // upright
        QPageLayout::Orientation orientation;
    };
    const PageCase cases[] = {
        {PAPER_LETTER, 77724, 100584, 0, QPageSize::Letter, {8.5, 11}, QPageLayout::Portrait},
        {PAPER_A4, 75600, 106920, 0, QPageSize::A4, {8.27, 11.69}, QPageLayout::Portrait},
        {PAPER_LEGAL, 128016, 77724, 1, QPageSize::Legal, {8.5, 14}, QPageLayout::Landscape},
        // A custom paper of Letter's size is Letter.
        {PAPER_CUSTOM, 77724, 100584, 0, QPageSize::Letter, {8.5, 11}, QPageLayout::Portrait},
        {PAPER_CUSTOM, 91440, 45720, 1, QPageSize::Custom, {5, 10}, QPageLayout::Landscape},
        // A page whose orientation was never given (an imported one) lies as its sides say.
        {PAPER_NONE, 77724, 100584, ORIENTATION_NONE, QPageSize::Letter, {8.5, 11}, QPageLayout::Portrait},
        {PAPER_NONE, 100584, 77724, ORIENTATION_NONE, QPageSize::Letter, {8.5, 11}, QPageLayout::Landscape},
    };
    for (const PageCase& test : cases) {
        CPageTemplate pageTemplate;
        pageTemplate.paperKind = test.nKind;
        pageTemplate.width = test.nWidth;
        pageTemplate.height = test.nHeight;
        pageTemplate.orientation = test.nOrientation;
        const QPageLayout layout = PrintPageLayout(pageTemplate, QPageLayout());
        EXPECT_EQ(layout.pageSize().id(), test.id) << test.nKind;
        const QSizeF size = layout.pageSize().size(QPageSize::Inch);
        EXPECT_NEAR(size.width(), test.inches.width(), 0.01) << test.nKind;
        EXPECT_NEAR(size.height(), test.inches.height(), 0.01) << test.nKind;
        EXPECT_EQ(layout.orientation(), test.orientation) << test.nKind;
        EXPECT_EQ(layout.mode(), QPageLayout::FullPageMode);
        EXPECT_EQ(layout.margins(), QMarginsF(0, 0, 0, 0));
        EXPECT_EQ(layout.units(), QPageLayout::Inch);
    }
}

TEST_F(ScoreViewPrintTest, ExportNamesFollowTheDocument)
{
    CQuavermill4View* pView = OpenScore(4, "my.score.v2.xml");
    ASSERT_NE(pView, nullptr);
    CScoreWindowDoc* pDocument = pView->GetScoreDocument();

    pView->SavePdf();
    pView->ExportMusicXml();
    ASSERT_EQ(m_requests.size(), 2U);
    EXPECT_EQ(m_requests[0].startPath, m_dir.filePath("my.score.v2.pdf"));
    EXPECT_EQ(m_requests[1].startPath, m_dir.filePath("my.score.v2"));
    EXPECT_EQ(m_requests[1].filter, "Music XML (*.xml *.musicxml *.mxl)");

    // Without a path MusicXML offers the title alone: the extension it adds is cut again.
    pDocument->m_strPathName.Empty();
    pView->ExportMusicXml();
    ASSERT_EQ(m_requests.size(), 3U);
    EXPECT_EQ(m_requests[2].startPath, "Printed Sonatina");
}

// Sound output that renders and encodes as the test says, writing what it
// is asked to write.
class ScoreViewSoundFormats : public CDocumentFormats {
public:
    bool IsAudioExportAvailable() const override { return m_bAvailable; }
    bool RenderAudio(CQuavermill4Doc*, const CString& strWavPath, RenderedAudio* pRendered) override
    {
        m_strRendered = strWavPath.ToQString();
        QFile file(m_strRendered);
        file.open(QIODevice::WriteOnly);
        file.write("RIFF");
        pRendered->nSampleRate = 44100;
        return m_bRender;
    }
    bool EncodeMp3(const CString&, const CString& strMp3Path, const RenderedAudio&) override
    {
        QFile file(strMp3Path.ToQString());
        file.open(QIODevice::WriteOnly);
        file.write("ID3 partly");
        return m_bEncode;
    }
    bool m_bAvailable = true;
    bool m_bRender = true;
    bool m_bEncode = true;
    QString m_strRendered;
};

TEST_F(ScoreViewPrintTest, Mp3ExportLeavesNoFileWhenItCannotRenderOrEncode)
{
    CQuavermill4View* pView = OpenScore(4);
    ASSERT_NE(pView, nullptr);
    m_strAnswer = m_dir.filePath("played.mp3");

    // Without sound output nothing is asked and nothing written.
    ScoreViewSoundFormats sound;
    sound.m_bAvailable = false;
    CDocumentFormats* pPrevious = CDocumentFormats::Install(&sound);
    pView->ExportMp3();
    EXPECT_TRUE(m_requests.empty());
    ASSERT_EQ(ScoreWindowMessages().size(), 1U);
    EXPECT_NE(ScoreWindowMessages()[0].find("not available"), std::string::npos) << ScoreWindowMessages()[0];
    sound.m_bAvailable = true;
    struct Outcome {
        bool bRender;
        bool bEncode;
        bool bFile;
    };
    for (const Outcome& outcome : {Outcome{false, true, false}, Outcome{true, false, false}, Outcome{true, true, true}}) {
        ScoreWindowMessages().clear();
        sound.m_bRender = outcome.bRender;
        sound.m_bEncode = outcome.bEncode;
        pView->ExportMp3();
        EXPECT_EQ(QFile::exists(m_strAnswer), outcome.bFile) << outcome.bRender << outcome.bEncode;
        EXPECT_EQ(FilesOfFolder().size(), outcome.bFile ? 2 : 1) << FilesOfFolder().join(' ').toStdString();
        EXPECT_EQ(ScoreWindowMessages(), outcome.bFile ? std::vector<std::string>{}
                                                        : std::vector<std::string>{"Exporting to MP3 failed"});
        EXPECT_FALSE(sound.m_strRendered.isEmpty());
        EXPECT_FALSE(QFile::exists(sound.m_strRendered)) << "the rendering stayed in the temporary folder";
    }
    EXPECT_EQ(m_requests.back().startPath, m_dir.filePath("sonatina.mp3"));
    EXPECT_EQ(m_requests.back().filter, "MPEG Audio Layer 3 (*.mp3);;Waveform Audio (*.wav);;"
                                        "Free Lossless Audio Codec (*.flac)");
    CDocumentFormats::Install(pPrevious);

    // An empty answer ends the command silently.
    m_strAnswer.clear();
    QFile::remove(m_dir.filePath("played.mp3"));
    ScoreWindowMessages().clear();
    CDocumentFormats::Install(&sound);
    pView->ExportMp3();
    CDocumentFormats::Install(pPrevious);
    EXPECT_TRUE(ScoreWindowMessages().empty());
    EXPECT_EQ(FilesOfFolder(), QStringList{"sonatina.xml"});
}

// The score's playback rendered by FluidSynth and encoded by LAME: an MP3
// file under the chosen name, and nothing left in the temporary folder.
TEST_F(ScoreViewPrintTest, Mp3ExportRendersTheScoreIntoAnMp3File)
{
    CQuavermill4View* pView = OpenScore(4);
    ASSERT_NE(pView, nullptr);
    ASSERT_TRUE(CDocumentFormats::Current().IsAudioExportAvailable()) << "no General MIDI soundfont";
    const QStringList temporaries =
        QDir(QDir::tempPath()).entryList({"nativeAudioFile-*", "mid-*.mid"}, QDir::Files);
    m_strAnswer = m_dir.filePath("played.mp3");
    pView->ExportMp3();
    EXPECT_TRUE(ScoreWindowMessages().empty()) << ScoreWindowMessages().front();
    QFile mp3(m_strAnswer);
    ASSERT_TRUE(mp3.open(QIODevice::ReadOnly));
    const QByteArray head = mp3.read(4);
    ASSERT_EQ(head.size(), 4);
    // An MPEG audio frame's sync and layer III.
    EXPECT_EQ(quint8(head[0]), 0xFF);
    EXPECT_EQ(quint8(head[1]) & 0xE6, 0xE2);
    EXPECT_GT(mp3.size(), 1000);
    EXPECT_EQ(QDir(QDir::tempPath()).entryList({"nativeAudioFile-*", "mid-*.mid"}, QDir::Files), temporaries);
    EXPECT_EQ(FilesOfFolder(), (QStringList{"played.mp3", "sonatina.xml"}));
}

} // namespace
} // namespace qv
