// The score view's commands in the running program: the print preview takes
// the main window's ribbon to its Print Preview mode and Main View brings the
// score's mode back; note-editing keys bring the Note Editor page forward; a
// command whose dialog is not built yet says so on the
// status bar and leaves the score alone.
#include "AppTestSupport.h"

#include "MainFrm.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Quavermill4.h"
#include "Quavermill4Doc.h"
#include "Score/Score.h"
#include "UI/BlueTabBar.h"
#include "UI/Quavermill4View.h"

#include <gtest/gtest.h>

#include <QtWidgets/QStatusBar>

namespace qv {
namespace {

TEST(ScoreViewRibbonTest, PrintPreviewIsRibbonModeFourAndMainViewGoesBackToTheScore)
{
    CQuavermill4Doc source;
    auto* pScore = new CScore;
    source.SetScore(pScore);
    pScore->InsertPartUndoable(source.CreateTransaction(), 0);
    CQuavermill4Doc* pDocument = testing::TheApp().CreateDocumentFromPart(&source, pScore->GetPart(0));
    testing::RunPostedTasks();
    ASSERT_NE(pDocument, nullptr);
    CMainFrame* pFrame = testing::TheApp().GetMainFrame();
    ASSERT_EQ(pFrame->GetRibbonMode(), kRibbonModeScore);
    ASSERT_NE(dynamic_cast<CQuavermill4View*>(QVQtAction::ResolveTarget(kCommandLevelView)), nullptr);

    GetCommandRegistry().FindAction(57609)->trigger();
    testing::RunPostedTasks();
    EXPECT_EQ(pFrame->GetRibbonMode(), kRibbonModePrintPreview);
    GetCommandRegistry().FindAction(33199)->trigger();
    testing::RunPostedTasks();
    EXPECT_EQ(pFrame->GetRibbonMode(), kRibbonModeScore);

    // A note-editing key brings the Note Editor page forward.
    pFrame->GetRibbon()->SetCurrentPage(RIBBON_TOOLS);
    ASSERT_EQ(pFrame->GetRibbon()->GetCurrentPage(), RIBBON_TOOLS);
    GetCommandRegistry().FindAction(32853)->trigger(); // Unify Signatures (U)
    EXPECT_EQ(pFrame->GetRibbon()->GetCurrentPage(), RIBBON_NOTE_EDITOR);

    pFrame->statusBar()->clearMessage();
    GetCommandRegistry().FindAction(32851)->trigger(); // Transpose
    EXPECT_EQ(pFrame->statusBar()->currentMessage(), QStringLiteral("Transpose not implemented."));
    EXPECT_EQ(pDocument->GetHistory().GetUndoCount(), 0);

    pDocument->OnCloseDocument();
    testing::RunPostedTasks();
}

} // namespace
} // namespace qv
