// Page Setup from the score window: the dialog opens on the current part's
// page setup; OK changes it as one undo step "Page settings", Cancel leaves
// the score as it was.
#include "ScoreWindowKit.h"

#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Score/Part.h"
#include "Score/Pagging/ScoreContext.h"
#include "UI/DialogDocumentPageSetup.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>

namespace qv {
namespace {

using qv::testing::EditedScorePane;
using qv::testing::OpenMaximisedScorePane;
using qv::testing::RozFixture;
using qv::testing::ScoreRozBytes;
using qv::testing::ScoreWindowScene;

// Landscape chosen in the page setup once it shows, then OK or Cancel.
void AnswerPageSetupLater(bool bAccept)
{
    QTimer::singleShot(0, [bAccept] {
        auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(pDialog, nullptr);
        EXPECT_EQ(pDialog->windowTitle(), QString("Document Page Setup"));
        pDialog->findChild<QComboBox*>("comboBoxOrientation")->setCurrentText("Landscape");
        pDialog->findChild<QDialogButtonBox*>("buttonBox")
            ->button(bAccept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
            ->click();
    });
}

TEST(PageSetupCommand, OkIsOneStepPageSettingsAndCancelChangesNothing)
{
    // The built-in layouts of the library.
    QFile::remove(GetPageLayoutsPath(true).ToQString());
    ScoreWindowScene scene;
    EditedScorePane pane = OpenMaximisedScorePane(scene, RozFixture("score-notation"));
    ASSERT_NE(pane.pContext, nullptr);
    CPart* pPart = pane.pScore->GetPart(0);
    const std::vector<BYTE> before = ScoreRozBytes(pane.pScore);
    const int nSteps = pane.pDocument->GetHistory().GetStepCount();

    AnswerPageSetupLater(false);
    EXPECT_TRUE(pane.pContext->EditPageSetup(false));
    EXPECT_EQ(ScoreRozBytes(pane.pScore), before);
    EXPECT_EQ(pane.pDocument->GetHistory().GetStepCount(), nSteps);

    AnswerPageSetupLater(true);
    EXPECT_TRUE(pane.pContext->EditPageSetup(false));
    EXPECT_EQ(pPart->GetPageTemplates().GetOrientation(), ORIENTATION_LANDSCAPE);
    // The first page is laid out on the landscape layout the mode gives it.
    const CPageTemplate first = pPart->GetPageTemplates().GetPageTemplate(0);
    EXPECT_GT(first.width, first.height);
    ASSERT_EQ(pane.pDocument->GetHistory().GetStepCount(), nSteps + 1);
    EXPECT_EQ(pane.pDocument->GetHistory().GetListLabels(57643).front(), 44135);

    ASSERT_TRUE(pane.pContext->Undo());
    EXPECT_EQ(pPart->GetPageTemplates().GetOrientation(), ORIENTATION_PORTRAIT);
}

} // namespace
} // namespace qv
