// File > Recognition: the recognition dialog lists the pages, Begin
// Recognition runs the job behind its progress window and opens the
// recognised score, unnamed for saving and named after the first page;
// Cancel opens nothing.
#include "AppTestSupport.h"

#include "Ids/PropertyIds.h"
#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Score/ApplicationProperty.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/SystemManager.h"
#include "UI/PageImages/RecognitionDlg.h"
#include "UI/Quavermill4View.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

namespace qv {
namespace {

using qv::testing::TheApp;

// An engraved page with truth, as the recognition's own tests use it.
QString EngravedPage()
{
    return QString::fromStdString(GOLDEN_PAGES_DIR) + "/s00104-verovio-p1-400dpi-g4.tif";
}

// The Recognition command with the page handed over as a scan hands its
// file, the dialog answered once it shows; the new document or null.
CQuavermill4Doc* Recognize(const QString& page, const char* pszButton)
{
    const std::vector<CDocument*> before = testing::OpenScoreDocuments();
    RecognitionPresetFile() = CString(page.toUtf8().constData());
    QTimer::singleShot(0, [pszButton] {
        QWidget* pDialog = QApplication::activeModalWidget();
        ASSERT_NE(pDialog, nullptr);
        EXPECT_EQ(pDialog->windowTitle(), QString("Begin Recognition"));
        auto* pButton = pszButton != nullptr
                            ? pDialog->findChild<QPushButton*>(pszButton)
                            : pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel);
        pButton->click();
    });
    TheApp().OnRecognition();
    testing::RunPostedTasks();
    for (CDocument* pDocument : testing::OpenScoreDocuments())
        if (std::find(before.begin(), before.end(), pDocument) == before.end())
            return dynamic_cast<CQuavermill4Doc*>(pDocument);
    return nullptr;
}

// What follows a run in the new score's window (the System Report, Unify
// Signatures, Save As) turned off, so that no modal window waits for an
// answer when the window's first tick comes during a test; each test turns
// on what it looks at.
class RecognitionCommand : public ::testing::Test {
protected:
    static constexpr int kShowSummary = 8249, kSaveAsAfter = 8250, kUnifyAfter = 530;
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i) {
            m_bWas[i] = ApplicationBoolProperty(kFollowing[i], true);
            SetApplicationBoolProperty(kFollowing[i], false);
        }
    }
    void TearDown() override
    {
        for (int i = 0; i < 3; ++i)
            SetApplicationBoolProperty(kFollowing[i], m_bWas[i]);
    }
    static constexpr int kFollowing[3] = {kShowSummary, kSaveAsAfter, kUnifyAfter};
    bool m_bWas[3] = {};
};

TEST_F(RecognitionCommand, BeginRecognitionOpensTheRecognisedScoreNamedAfterItsFirstPage)
{
    TheApp().SetString(PROP_SCORE_FOLDER, CString(testing::TestHome().toUtf8().constData()));
    CQuavermill4Doc* pDocument = Recognize(EngravedPage(), "beginRecognitionButton");
    ASSERT_NE(pDocument, nullptr);
    CScore* pScore = pDocument->GetScore();
    ASSERT_NE(pScore, nullptr);
    ASSERT_EQ(pScore->GetPartCount(), 1);
    EXPECT_GT(pScore->GetPart(0)->GetSystemManager()->GetSystemCount(), 0);
    EXPECT_EQ(pDocument->GetRecogStats()[1], 1) << "pages recognised";
    // Systems found on the pages; the finished score has at least one
    // measure column for each.
    EXPECT_GT(pDocument->GetRecogStats()[0], 0);
    EXPECT_LE(pDocument->GetRecogStats()[0], pScore->GetPart(0)->GetSystemManager()->GetSystemCount());
    EXPECT_EQ(pDocument->GetRecogList(), nullptr);
    // Saved under a name the user chooses, offered after the first page.
    EXPECT_TRUE(pDocument->IsSaveAsRequired());
    EXPECT_EQ(QString(pDocument->GetPathName().GetString()),
              testing::TestHome() + "/s00104-verovio-p1-400dpi-g4.roz");
    EXPECT_NE(pDocument->GetTransaction(), nullptr);
    EXPECT_NE(pDocument->GetMidi(), nullptr);
    EXPECT_EQ(TheApp().m_nFlags & kAppFlagRecognition, 0u);
    pDocument->SetModifiedFlag(FALSE);
    pDocument->OnCloseDocument();
    testing::RunPostedTasks();
}

// The Recognition command with the dialog filled by fill, then Begin
// Recognition; while the run goes on, a box titled WARNING is answered with
// answer. The new document or null, and the texts of the boxes answered.
CQuavermill4Doc* RecognizeListed(const std::function<void(CRecognitionDlg&)>& fill,
                                 QMessageBox::StandardButton answer, QStringList* pAsked)
{
    const std::vector<CDocument*> before = testing::OpenScoreDocuments();
    QTimer::singleShot(0, [fill] {
        QWidget* pDialog = QApplication::activeModalWidget();
        ASSERT_NE(pDialog, nullptr);
        auto* pRecognition = dynamic_cast<CRecognitionDlg*>(CWnd::FromHandlePermanent(pDialog));
        ASSERT_NE(pRecognition, nullptr);
        fill(*pRecognition);
        auto* pBegin = pDialog->findChild<QPushButton*>("beginRecognitionButton");
        EXPECT_TRUE(pBegin->isEnabled());
        if (pBegin->isEnabled())
            pBegin->click();
        else
            pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    // The failure question comes from a worker through the GUI thread while
    // the progress window is up.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [answer, pAsked] {
        for (QWidget* pWidget : QApplication::topLevelWidgets())
            if (auto* pBox = qobject_cast<QMessageBox*>(pWidget); pBox != nullptr && pBox->isVisible() &&
                                                                   pBox->windowTitle() == "WARNING") {
                pAsked->append(pBox->text());
                pBox->button(answer)->click();
            }
    });
    poll.start(50);
    TheApp().OnRecognition();
    testing::RunPostedTasks();
    poll.stop();
    for (CDocument* pDocument : testing::OpenScoreDocuments())
        if (std::find(before.begin(), before.end(), pDocument) == before.end())
            return dynamic_cast<CQuavermill4Doc*>(pDocument);
    return nullptr;
}

// Groups the selected rows of the dialog into a part of that name.
void GroupRows(CRecognitionDlg& dialog, std::initializer_list<int> rows, const char* pszName)
{
    dialog.GetPageList().SetSel(-1, FALSE);
    for (int nRow : rows)
        dialog.GetPageList().SetSel(nRow, TRUE);
    QTimer::singleShot(0, [pszName] {
        QWidget* pName = QApplication::activeModalWidget();
        ASSERT_NE(pName, nullptr);
        ASSERT_EQ(pName->windowTitle(), QString("Part Name"));
        pName->findChild<QLineEdit*>("lineEdit")->setText(pszName);
        pName->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    dialog.OnGroupToScorePart();
}

TEST_F(RecognitionCommand, PagesGroupedIntoTwoPartsOpenInListOrderAndCancelOnAFailedPageOpensNothing)
{
    const QString pages = QDir::cleanPath(QFileInfo(EngravedPage()).absolutePath()) + "/";
    const QString first = pages + "s00101-verovio-p1-300dpi-g4.tif";
    const QString second = pages + "s00103-verovio-p1-300dpi-g4.tif";
    const QString third = QDir::cleanPath(EngravedPage());
    QStringList asked;
    // Listed sorted by name; the first two rows become the part Violin,
    // the third the part Guitar.
    CQuavermill4Doc* pDocument = RecognizeListed(
        [&](CRecognitionDlg& dialog) {
            for (const QString& page : {first, second, third})
                EXPECT_EQ(dialog.AddFile(CString(page.toUtf8().constData())), 1) << page.toStdString();
            GroupRows(dialog, {0, 1}, "Violin");
            GroupRows(dialog, {1}, "Guitar");
        },
        QMessageBox::Ok, &asked);
    ASSERT_NE(pDocument, nullptr);
    EXPECT_TRUE(asked.isEmpty());
    CScore* pScore = pDocument->GetScore();
    ASSERT_EQ(pScore->GetPartCount(), 2);
    const CPageImageList& violin = pScore->GetPart(0)->GetPageImages();
    const CPageImageList& guitar = pScore->GetPart(1)->GetPageImages();
    ASSERT_EQ(violin.GetCount(), 2);
    ASSERT_EQ(guitar.GetCount(), 1);
    EXPECT_EQ(QString(violin.GetEntry(0)->path.GetString()), first);
    EXPECT_EQ(QString(violin.GetEntry(1)->path.GetString()), second);
    EXPECT_EQ(QString(guitar.GetEntry(0)->path.GetString()), third);
    EXPECT_EQ(pDocument->GetRecogStats()[1], 3) << "pages recognised";
    EXPECT_TRUE(QString(pDocument->GetPathName().GetString()).endsWith("/Violin.roz"));
    pDocument->SetModifiedFlag(FALSE);
    pDocument->OnCloseDocument();
    testing::RunPostedTasks();

    // A page without staves among them: the question, and Cancel opens no
    // document.
    const QString raw = testing::TestHome() + "/blank.raw";
    QFile file(raw);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(600 * 800, char(255)));
    file.close();
    const QString blank = testing::TestHome() + "/blank.tif";
    ASSERT_EQ(QProcess::execute("raw2tiff", {"-w", "600", "-l", "800", "-d", "byte", "-p", "minisblack", raw, blank}), 0);
    EXPECT_EQ(RecognizeListed(
                  [&](CRecognitionDlg& dialog) {
                      for (const QString& page : {blank, first})
                          EXPECT_EQ(dialog.AddFile(CString(page.toUtf8().constData())), 1) << page.toStdString();
                      dialog.UpdateControls();
                  },
                  QMessageBox::Cancel, &asked),
              nullptr);
    EXPECT_EQ(asked, QStringList({"Recognition failed for page blank.tif, p. 1"}));
    EXPECT_EQ(TheApp().m_nFlags & kAppFlagRecognition, 0u);
}

TEST_F(RecognitionCommand, CancelOpensNothing)
{
    EXPECT_EQ(Recognize(EngravedPage(), nullptr), nullptr);
    EXPECT_EQ(TheApp().m_nFlags & kAppFlagRecognition, 0u);
    // The handed-over file was listed once and is not offered again.
    EXPECT_TRUE(RecognitionPresetFile().IsEmpty());
}

// The score window's first tick after a run, with any modal window that
// comes up read and answered by the named button; its title and summary,
// empty when none came.
std::pair<QString, QString> ShowFirstTick(CQuavermill4View* pView, const char* pszButton = "btnOpenScore")
{
    std::pair<QString, QString> seen;
    QTimer::singleShot(0, [&seen, pszButton] {
        QWidget* pDialog = QApplication::activeModalWidget();
        if (pDialog == nullptr)
            return;
        seen.first = pDialog->windowTitle();
        if (auto* pLabel = pDialog->findChild<QLabel*>("summaryLabel"))
            seen.second = pLabel->text();
        const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
        if (QDir().mkpath(strFolder))
            pDialog->grab().save(strFolder + "/SummaryAfterRecognition.png");
        if (auto* pOpen = pDialog->findChild<QPushButton*>(pszButton))
            pOpen->click();
        else
            pDialog->close();
    });
    pView->OnTimer(CQuavermill4View::kStartupTimer);
    testing::RunPostedTasks();
    return seen;
}

TEST_F(RecognitionCommand, TheSystemReportTellsTheRunOnceUnlessTurnedOff)
{
    TheApp().SetString(PROP_SCORE_FOLDER, CString(testing::TestHome().toUtf8().constData()));
    for (const bool bShow : {true, false}) {
        SCOPED_TRACE(bShow ? "shown" : "turned off");
        CQuavermill4Doc* pDocument = Recognize(EngravedPage(), "beginRecognitionButton");
        ASSERT_NE(pDocument, nullptr);
        // As if the window's first tick came only now, with the setting.
        pDocument->SetSummaryShown(false);
        SetApplicationBoolProperty(kShowSummary, bShow);
        CQuavermill4View* pView = testing::ScorePaneOf(pDocument);
        ASSERT_NE(pView, nullptr);
        const auto [title, summary] = ShowFirstTick(pView);
        // Off again before the next run, whose window ticks on its own.
        SetApplicationBoolProperty(kShowSummary, false);
        if (bShow) {
            const int* pStats = pDocument->GetRecogStats();
            EXPECT_EQ(title, QString("System Report"));
            EXPECT_TRUE(summary.contains(
                QString("Number of Systems Found = %1 system(s) found on 1 page(s)").arg(pStats[0])))
                << summary.toStdString();
            EXPECT_TRUE(summary.contains(QString("Largest System Found = %1 part(s)").arg(pStats[2])))
                << summary.toStdString();
            // Once for the document, also when its window's first tick comes again.
            EXPECT_EQ(ShowFirstTick(pView).first, QString());
        } else {
            EXPECT_EQ(title, QString());
        }
        EXPECT_TRUE(pDocument->IsSummaryShown());
        pDocument->SetModifiedFlag(FALSE);
        pDocument->OnCloseDocument();
        testing::RunPostedTasks();
    }
    // "Open Image Editor" opens the page in the image editor, once.
    SetApplicationBoolProperty(kShowSummary, false);
    CQuavermill4Doc* pDocument = Recognize(EngravedPage(), "beginRecognitionButton");
    ASSERT_NE(pDocument, nullptr);
    pDocument->SetSummaryShown(false);
    SetApplicationBoolProperty(kShowSummary, true);
    const QString title = ShowFirstTick(testing::ScorePaneOf(pDocument), "btnOpenImageEditor").first;
    SetApplicationBoolProperty(kShowSummary, false);
    ASSERT_EQ(title, QString("System Report"));
    CDocTemplate* pImages = TheApp().GetDocTemplateByMask(1u << kTemplateImage);
    ASSERT_NE(pImages, nullptr);
    std::vector<CDocument*> opened;
    for (POSITION pos = pImages->GetFirstDocPosition(); pos != nullptr;)
        opened.push_back(pImages->GetNextDoc(pos));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(QFileInfo(QString(opened[0]->GetPathName().GetString())).canonicalFilePath(),
              QFileInfo(EngravedPage()).canonicalFilePath());
    opened[0]->OnCloseDocument();
    pDocument->SetModifiedFlag(FALSE);
    pDocument->OnCloseDocument();
    testing::RunPostedTasks();
}

} // namespace
} // namespace qv
