// File > Recognition: the recognition dialog lists the pages, Begin
// Recognition runs the job behind its progress window and opens the
// recognised score, unnamed for saving and named after the first page;
// Cancel opens nothing.
#include "AppTestSupport.h"

#include "Quavermill4.h"
#include "Quavermill4Doc.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/SystemManager.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <vector>

namespace qv {
namespace {

using qv::testing::TheApp;

// An engraved page with truth, as the recognition's own tests use it.
QString EngravedPage()
{
    return QFileInfo(QString(__FILE__)).dir().absoluteFilePath(
        "../../tools/groundtruth/golden/pages/s00104-verovio-p1-400dpi-g4.tif");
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

TEST(RecognitionCommand, BeginRecognitionOpensTheRecognisedScoreNamedAfterItsFirstPage)
{
    TheApp().SetString(266, CString(testing::TestHome().toUtf8().constData()));
    CQuavermill4Doc* pDocument = Recognize(EngravedPage(), "beginRecognitionButton");
    ASSERT_NE(pDocument, nullptr);
    CScore* pScore = pDocument->GetScore();
    ASSERT_NE(pScore, nullptr);
    ASSERT_EQ(pScore->GetPartCount(), 1);
    EXPECT_GT(pScore->GetPart(0)->GetSystemManager()->GetSystemCount(), 0);
    EXPECT_EQ(pDocument->GetRecogStats()[1], 1) << "pages recognised";
    EXPECT_EQ(pDocument->GetRecogStats()[0], pScore->GetPart(0)->GetSystemManager()->GetSystemCount());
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

TEST(RecognitionCommand, CancelOpensNothing)
{
    EXPECT_EQ(Recognize(EngravedPage(), nullptr), nullptr);
    EXPECT_EQ(TheApp().m_nFlags & kAppFlagRecognition, 0u);
    // The handed-over file was listed once and is not offered again.
    EXPECT_TRUE(RecognitionPresetFile().IsEmpty());
}

} // namespace
} // namespace qv
