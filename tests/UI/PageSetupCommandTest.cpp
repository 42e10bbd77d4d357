// Page Setup from the score window: the dialog opens on the current part's
// page setup; OK changes it as one undo step "Page settings", Cancel leaves
// the score as it was.
#include "ScoreWindowKit.h"

#include "Ids/CommandIds.h"
#include "Ids/StringIds.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Score/Part.h"
#include "Score/Pagging/ScoreContext.h"
#include "UI/DialogDocumentPageSetup.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

namespace qv {
namespace {

using qv::testing::AnswerDialogComboLater;
using qv::testing::EditedScorePane;
using qv::testing::OpenMaximisedScorePane;
using qv::testing::RozFixture;
using qv::testing::ScoreRozBytes;
using qv::testing::ScoreWindowScene;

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

    AnswerDialogComboLater("Document Page Setup", "comboBoxOrientation", "Landscape", false);
    EXPECT_TRUE(pane.pContext->EditPageSetup(false));
    EXPECT_EQ(ScoreRozBytes(pane.pScore), before);
    EXPECT_EQ(pane.pDocument->GetHistory().GetStepCount(), nSteps);

    AnswerDialogComboLater("Document Page Setup", "comboBoxOrientation", "Landscape", true);
    EXPECT_TRUE(pane.pContext->EditPageSetup(false));
    EXPECT_EQ(pPart->GetPageTemplates().GetOrientation(), ORIENTATION_LANDSCAPE);
    // The first page is laid out on the landscape layout the mode gives it.
    const CPageTemplate first = pPart->GetPageTemplates().GetPageTemplate(0);
    EXPECT_GT(first.width, first.height);
    ASSERT_EQ(pane.pDocument->GetHistory().GetStepCount(), nSteps + 1);
    EXPECT_EQ(pane.pDocument->GetHistory().GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_PAGE_SETTINGS);

    ASSERT_TRUE(pane.pContext->Undo());
    EXPECT_EQ(pPart->GetPageTemplates().GetOrientation(), ORIENTATION_PORTRAIT);
}

} // namespace
} // namespace qv
