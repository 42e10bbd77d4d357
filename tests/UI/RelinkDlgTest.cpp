// The part re-linking dialog: the part's staves listed with the system's
// ticked, a set of another size refused with its message, the same set
// applied without moving any measure, and two printed systems that show
// different staves of their bars merged into one.
#include "ScoreWindowKit.h"

#include "Ids/CommandIds.h"
#include "Ids/StringIds.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "UI/RelinkDlg.h"
#include "UI/Theme.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QListWidget>

#include <memory>

namespace qv {
namespace {

using qv::testing::EditedScorePane;
using qv::testing::OpenMaximisedScorePane;
using qv::testing::RozFixture;
using qv::testing::ScoreRozBytes;
using qv::testing::ScoreWindowMessages;
using qv::testing::ScoreWindowScene;

// The fixture's part with more staves below its own, all shown.
EditedScorePane OpenWithExtraStaves(ScoreWindowScene& scene, int nExtra)
{
    EditedScorePane pane = OpenMaximisedScorePane(scene, RozFixture("score-notation"));
    if (pane.pContext == nullptr)
        return pane;
    CTransaction* pTransaction = pane.pContext->GetTransaction();
    pTransaction->Begin(IDS_UNDO_CREATE_STAFF);
    for (int i = 1; i <= nExtra; ++i)
        pane.pScore->GetPart(0)->InsertStaffUndoable(pTransaction, CStaff::KIND_NORMAL, i);
    pTransaction->End();
    pane.pContext->RecalcCurrentPart();
    return pane;
}

// The staff list paints with the colours of the program's theme.
class RelinkDlg : public ::testing::Test {
protected:
    std::unique_ptr<CTheme> m_pTheme = CreateApplicationTheme(false);
};

// The dialog on the pane's current system.
void OpenRelinkDlg(CRelinkDlg& dialog, const EditedScorePane& pane)
{
    dialog.m_pContext = pane.pContext;
    ASSERT_TRUE(dialog.Create(CRelinkDlg::IDD));
}

TEST_F(RelinkDlg, AnotherNumberOfTicksIsRefusedAndTheSameTicksMoveNothing)
{
    ScoreWindowScene scene;
    EditedScorePane pane = OpenWithExtraStaves(scene, 2);
    ASSERT_NE(pane.pContext, nullptr);
    const std::vector<BYTE> before = ScoreRozBytes(pane.pScore);

    CRelinkDlg dialog;
    OpenRelinkDlg(dialog, pane);
    dialog.GetSafeHwnd()->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.GetSafeHwnd()->windowTitle(), QString("Re-link parts"));
    auto* pList = dialog.GetSafeHwnd()->findChild<QListWidget*>("listWidget");
    ASSERT_EQ(pList->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pList->item(i)->checkState(), Qt::Checked) << i;
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    dialog.GetSafeHwnd()->grab().save(strFolder + "/RelinkDlg.png");

    // Two of three ticked: one more to check.
    pList->item(1)->setCheckState(Qt::Unchecked);
    ScoreWindowMessages().clear();
    dialog.OnOK();
    ASSERT_EQ(ScoreWindowMessages().size(), 1U);
    EXPECT_EQ(ScoreWindowMessages().front(),
              "You cannot change number of parts in system.\nPlease check 1 part(s).");
    EXPECT_TRUE(dialog.GetSafeHwnd()->isVisible());
    EXPECT_EQ(ScoreRozBytes(pane.pScore), before);

    // The same staves again: OK closes and no measure moves.
    pList->item(1)->setCheckState(Qt::Checked);
    ScoreWindowMessages().clear();
    dialog.OnOK();
    EXPECT_TRUE(ScoreWindowMessages().empty());
    EXPECT_EQ(ScoreRozBytes(pane.pScore), before);
}

// The fixture's two bars with a second staff, each bar on a line of its
// own: the first line shows the upper staff, the second the lower one, as
// recognition leaves a system it took for two.
EditedScorePane OpenSplitSystem(ScoreWindowScene& scene)
{
    EditedScorePane pane = OpenWithExtraStaves(scene, 1);
    if (pane.pContext == nullptr)
        return pane;
    CSystemManager* pManager = pane.pScore->GetPart(0)->GetSystemManager();
    for (int column = 0; column < 2; ++column) {
        pManager->GetSystem(column)->SetWidth(60000);
        pManager->GetSystem(column)->GetMeasure(column == 0 ? 1 : 0)->SetVisible(false);
    }
    pane.pContext->RecalcCurrentPart();
    return pane;
}

TEST_F(RelinkDlg, MergeWithJoinsTheNextSystemInOneStepAndRefusesWithoutOne)
{
    ScoreWindowScene scene;
    EditedScorePane pane = OpenSplitSystem(scene);
    ASSERT_NE(pane.pContext, nullptr);
    CSystemManager* pManager = pane.pScore->GetPart(0)->GetSystemManager();
    const CScorePage* pPage = pane.pScore->GetPart(0)->GetPage(0);
    ASSERT_EQ(pPage->GetLayoutCount(), 2);
    const std::vector<BYTE> before = ScoreRozBytes(pane.pScore);
    const int nSteps = pane.pDocument->GetHistory().GetStepCount();

    CRelinkDlg dialog;
    OpenRelinkDlg(dialog, pane);
    auto* pList = dialog.GetSafeHwnd()->findChild<QListWidget*>("listWidget");
    ASSERT_EQ(pList->count(), 2);
    EXPECT_EQ(pList->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(pList->item(1)->checkState(), Qt::Unchecked);
    dialog.GetSafeHwnd()->findChild<QCheckBox*>("checkBoxMerge")->setChecked(true);

    ScoreWindowMessages().clear();
    dialog.OnNextSystem();
    EXPECT_TRUE(ScoreWindowMessages().empty());
    EXPECT_EQ(pManager->GetSystemCount(), 1);
    EXPECT_EQ(pane.pScore->GetPart(0)->GetPage(0)->GetLayoutCount(), 1);
    ASSERT_EQ(pane.pDocument->GetHistory().GetStepCount(), nSteps + 1);
    EXPECT_EQ(pane.pDocument->GetHistory().GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_MERGE);
    // The one line shows both staves now, and the list says so.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(pList->item(i)->checkState(), Qt::Checked) << i;
    EXPECT_TRUE(pManager->GetSystem(0)->GetMeasure(1)->IsVisible());

    // No system follows: refused, and nothing changes.
    const std::vector<BYTE> merged = ScoreRozBytes(pane.pScore);
    dialog.OnNextSystem();
    ASSERT_EQ(ScoreWindowMessages().size(), 1U);
    EXPECT_EQ(ScoreWindowMessages().front(), "Numbers of barlines in systems aren't equal or there are no barlines. \n"
                                             "Please check barlines before merging.");
    EXPECT_EQ(ScoreRozBytes(pane.pScore), merged);
    EXPECT_EQ(pane.pDocument->GetHistory().GetStepCount(), nSteps + 1);

    ASSERT_TRUE(pane.pContext->Undo());
    EXPECT_EQ(ScoreRozBytes(pane.pScore), before);
}

TEST_F(RelinkDlg, ASpannerFollowsItsMusicOntoTheTickedStaff)
{
    ScoreWindowScene scene;
    EditedScorePane pane = OpenSplitSystem(scene);
    ASSERT_NE(pane.pContext, nullptr);
    CSystemManager* pManager = pane.pScore->GetPart(0)->GetSystemManager();
    CTransaction* pTransaction = pane.pContext->GetTransaction();
    pTransaction->Begin(IDS_UNDO_CREATE_STAFF);
    CMeasure* pFirst = pManager->GetSystem(0)->GetMeasure(0);
    ASSERT_NE(pTransaction->CreateHairpinUndoable(pFirst, 1000, pFirst, 15000, 0), nullptr);
    pTransaction->End();
    const std::vector<BYTE> before = ScoreRozBytes(pane.pScore);

    // The first line's music goes from the upper staff to the lower one.
    CRelinkDlg dialog;
    OpenRelinkDlg(dialog, pane);
    auto* pList = dialog.GetSafeHwnd()->findChild<QListWidget*>("listWidget");
    pList->item(0)->setCheckState(Qt::Unchecked);
    pList->item(1)->setCheckState(Qt::Checked);
    dialog.OnOK();
    EXPECT_EQ(pManager->GetSystem(0)->GetMeasure(1), pFirst);
    EXPECT_TRUE(pManager->GetStaff(0)->GetLongChunks().empty());
    ASSERT_EQ(pManager->GetStaff(1)->GetLongChunks().size(), 1U) << "the hairpin stayed behind its ends";
    EXPECT_EQ(pane.pDocument->GetHistory().GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_RELINK);

    ASSERT_TRUE(pane.pContext->Undo());
    EXPECT_EQ(ScoreRozBytes(pane.pScore), before);
}

TEST_F(RelinkDlg, MergeWithJoinsIntoThePreviousSystem)
{
    ScoreWindowScene scene;
    EditedScorePane pane = OpenSplitSystem(scene);
    ASSERT_NE(pane.pContext, nullptr);
    CRelinkDlg dialog;
    OpenRelinkDlg(dialog, pane);
    // To the lower line first, then merge it upwards.
    dialog.OnNextSystem();
    ASSERT_EQ(pane.pContext->GetCurrentLayout(), pane.pScore->GetPart(0)->GetPage(0)->GetLayout(1));
    dialog.GetSafeHwnd()->findChild<QCheckBox*>("checkBoxMerge")->setChecked(true);
    ScoreWindowMessages().clear();
    dialog.OnPrevSystem();
    EXPECT_TRUE(ScoreWindowMessages().empty());
    EXPECT_EQ(pane.pScore->GetPart(0)->GetSystemManager()->GetSystemCount(), 1);
    EXPECT_EQ(pane.pDocument->GetHistory().GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_MERGE);
    auto* pList = dialog.GetSafeHwnd()->findChild<QListWidget*>("listWidget");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(pList->item(i)->checkState(), Qt::Checked) << i;
}

// Two lines of two bars, the upper showing the upper staff and the lower
// the lower one; the upper line's second bar shows no staff at all, so it
// has no free staff for the music below it and its merge is refused.
TEST_F(RelinkDlg, AMergeRefusedInALaterColumnIsTakenBackWholeWithTheNextAndKeptWithThePrevious)
{
    for (const bool bWithNext : {true, false}) {
        SCOPED_TRACE(bWithNext ? "with the next" : "with the previous");
        ScoreWindowScene scene;
        EditedScorePane pane = OpenWithExtraStaves(scene, 1);
        ASSERT_NE(pane.pContext, nullptr);
        CSystemManager* pManager = pane.pScore->GetPart(0)->GetSystemManager();
        CTransaction* pTransaction = pane.pContext->GetTransaction();
        pTransaction->Begin(IDS_UNDO_CREATE_STAFF);
        while (pManager->GetSystemCount() < 4)
            pManager->InsertSystemUndoable(pTransaction, pManager->GetSystemCount(), false);
        pTransaction->End();
        for (int column = 0; column < 4; ++column) {
            pManager->GetSystem(column)->SetWidth(30000);
            pManager->GetSystem(column)->GetMeasure(column < 2 ? 1 : 0)->SetVisible(false);
        }
        pManager->GetSystem(1)->GetMeasure(0)->SetVisible(false);
        pane.pContext->RecalcCurrentPart();
        const CScorePage* pPage = pane.pScore->GetPart(0)->GetPage(0);
        ASSERT_EQ(pPage->GetLayoutCount(), 2);
        ASSERT_EQ(pPage->GetLayout(0)->GetColumnCount(), 2);
        ASSERT_EQ(pPage->GetLayout(1)->GetColumnCount(), 2);
        const std::vector<BYTE> before = ScoreRozBytes(pane.pScore);
        const int nSteps = pane.pDocument->GetHistory().GetStepCount();

        CRelinkDlg dialog;
        OpenRelinkDlg(dialog, pane);
        if (!bWithNext)
            dialog.OnNextSystem();
        dialog.GetSafeHwnd()->findChild<QCheckBox*>("checkBoxMerge")->setChecked(true);
        ScoreWindowMessages().clear();
        if (bWithNext)
            dialog.OnNextSystem();
        else
            dialog.OnPrevSystem();
        // Only a column count that differs is reported to the user.
        EXPECT_TRUE(ScoreWindowMessages().empty());
        if (bWithNext) {
            EXPECT_EQ(ScoreRozBytes(pane.pScore), before) << "the first column's merge was not taken back";
            EXPECT_EQ(pane.pDocument->GetHistory().GetStepCount(), nSteps);
            EXPECT_EQ(pManager->GetSystemCount(), 4);
            continue;
        }
        // The first column merged before the refusal stays, as one step.
        EXPECT_EQ(pManager->GetSystemCount(), 3);
        EXPECT_TRUE(pManager->GetSystem(0)->GetMeasure(1)->IsVisible());
        ASSERT_EQ(pane.pDocument->GetHistory().GetStepCount(), nSteps + 1);
        EXPECT_EQ(pane.pDocument->GetHistory().GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_MERGE);
        ASSERT_TRUE(pane.pContext->Undo());
        EXPECT_EQ(ScoreRozBytes(pane.pScore), before);
    }
}

} // namespace
} // namespace qv
