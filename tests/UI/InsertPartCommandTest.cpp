// Insert part before or after the current part: the new score dialog for a
// part, whose OK inserts the part in one step "Insert part" and makes it
// current, and whose Cancel changes nothing.
#include "ScoreWindowKit.h"

#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/SystemManager.h"

#include <gtest/gtest.h>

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

// "Piano" chosen in the part dialog once it shows, then OK or Cancel.
void AnswerNewPartLater(bool bAccept)
{
    QTimer::singleShot(0, [bAccept] {
        auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(pDialog, nullptr);
        EXPECT_EQ(pDialog->windowTitle(), QString("New Part Settings"));
        pDialog->findChild<QComboBox*>("systemTypeComboBox")->setCurrentText("Piano");
        pDialog->findChild<QDialogButtonBox*>("buttonBox")
            ->button(bAccept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
            ->click();
    });
}

TEST(InsertPartCommand, OkInsertsThePartAfterTheCurrentOneAsOneStepAndCancelChangesNothing)
{
    ScoreWindowScene scene;
    EditedScorePane pane = OpenMaximisedScorePane(scene, RozFixture("score-notation"));
    ASSERT_NE(pane.pContext, nullptr);
    const int nParts = pane.pScore->GetPartCount();
    const std::vector<BYTE> before = ScoreRozBytes(pane.pScore);

    AnswerNewPartLater(false);
    pane.pContext->InsertNewPart(true);
    EXPECT_EQ(ScoreRozBytes(pane.pScore), before);

    AnswerNewPartLater(true);
    pane.pContext->InsertNewPart(true);
    ASSERT_EQ(pane.pScore->GetPartCount(), nParts + 1);
    EXPECT_EQ(pane.pScore->GetPart(nParts)->GetSystemManager()->GetStaffCount(), 2);
    EXPECT_EQ(pane.pContext->GetPartIndex(), nParts);
    EXPECT_EQ(pane.pDocument->GetHistory().GetListLabels(57643).front(), 44121);
    ASSERT_TRUE(pane.pContext->Undo());
    EXPECT_EQ(pane.pScore->GetPartCount(), nParts);
}

} // namespace
} // namespace qv
