// "New score from part": the part is copied into a new score document that
// opens in a score window of the score template, beside its source.
#include "AppTestSupport.h"

#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "UI/EmfFrm.h"
#include "UI/MultiExtDocTemplate.h"
#include "UI/Quavermill4View.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(NewScoreFromPartTest, ThePartOpensInAScoreWindowOfTheScoreTemplate)
{
    CQuavermill4Doc source;
    auto* pScore = new CScore;
    source.SetScore(pScore);
    source.CreateTransaction();
    pScore->SetTitle("Suite");
    pScore->InsertPartUndoable(source.GetTransaction(), 0);
    pScore->InsertPartUndoable(source.GetTransaction(), 1);
    pScore->GetPart(0)->SetName("Prelude");
    pScore->GetPart(1)->SetName("Gigue");

    CQuavermill4Doc* pNew = testing::TheApp().CreateDocumentFromPart(&source, pScore->GetPart(1));
    testing::RunPostedTasks();
    ASSERT_NE(pNew, nullptr);
    EXPECT_TRUE(pNew->GetDocTemplate()->IsKindOf(RUNTIME_CLASS(CQuavermillMultiDocTemplate)));
    ASSERT_NE(pNew->GetScore(), nullptr);
    ASSERT_EQ(pNew->GetScore()->GetPartCount(), 1);
    EXPECT_STREQ(pNew->GetScore()->GetPart(0)->GetName().GetString(), "Gigue");
    EXPECT_STREQ(pNew->GetScore()->GetTitle().GetString(), "Suite");
    EXPECT_TRUE(pNew->GetPathName().IsEmpty());
    // Its window is a score frame whose panes are score views.
    POSITION pos = pNew->GetFirstViewPosition();
    auto* pView = dynamic_cast<CQuavermill4View*>(pNew->GetNextView(pos));
    ASSERT_NE(pView, nullptr);
    EXPECT_NE(dynamic_cast<CEMFFrame*>(pView->GetParentFrame()), nullptr);
    // The source keeps both parts.
    EXPECT_EQ(pScore->GetPartCount(), 2);
    pNew->OnCloseDocument();
    testing::RunPostedTasks();
}

} // namespace
} // namespace qv
