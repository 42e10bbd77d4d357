// Insert part before or after the current part: the new score dialog for a
// part, whose OK inserts the part in one step "Insert part" and makes it
// current, and whose Cancel changes nothing.
#include "ScoreWindowKit.h"

#include "Ids/CommandIds.h"
#include "Ids/StringIds.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/SystemManager.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using qv::testing::AnswerDialogComboLater;
using qv::testing::EditedScorePane;
using qv::testing::OpenMaximisedScorePane;
using qv::testing::RozFixture;
using qv::testing::ScoreRozBytes;
using qv::testing::ScoreWindowScene;

TEST(InsertPartCommand, OkInsertsThePartAfterTheCurrentOneAsOneStepAndCancelChangesNothing)
{
    ScoreWindowScene scene;
    EditedScorePane pane = OpenMaximisedScorePane(scene, RozFixture("score-notation"));
    ASSERT_NE(pane.pContext, nullptr);
    const int nParts = pane.pScore->GetPartCount();
    const std::vector<BYTE> before = ScoreRozBytes(pane.pScore);

    AnswerDialogComboLater("New Part Settings", "systemTypeComboBox", "Piano", false);
    pane.pContext->InsertNewPart(true);
    EXPECT_EQ(ScoreRozBytes(pane.pScore), before);

    AnswerDialogComboLater("New Part Settings", "systemTypeComboBox", "Piano", true);
    pane.pContext->InsertNewPart(true);
    ASSERT_EQ(pane.pScore->GetPartCount(), nParts + 1);
    EXPECT_EQ(pane.pScore->GetPart(nParts)->GetSystemManager()->GetStaffCount(), 2);
    EXPECT_EQ(pane.pContext->GetPartIndex(), nParts);
    EXPECT_EQ(pane.pDocument->GetHistory().GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_INSERT_PART);
    ASSERT_TRUE(pane.pContext->Undo());
    EXPECT_EQ(pane.pScore->GetPartCount(), nParts);
}

} // namespace
} // namespace qv
