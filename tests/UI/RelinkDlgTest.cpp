// The part re-linking dialog: the part's staves listed with the system's
// ticked, a set of another size refused with its message, and the same set
// applied without moving any measure.
#include "ScoreWindowKit.h"

#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Staff.h"
#include "UI/RelinkDlg.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtWidgets/QListWidget>

namespace qv {
namespace {

using qv::testing::EditedScorePane;
using qv::testing::OpenMaximisedScorePane;
using qv::testing::RozFixture;
using qv::testing::ScoreRozBytes;
using qv::testing::ScoreWindowMessages;
using qv::testing::ScoreWindowScene;

// The fixture's part with two more staves: its system shows three.
EditedScorePane OpenThreeStaves(ScoreWindowScene& scene)
{
    EditedScorePane pane = OpenMaximisedScorePane(scene, RozFixture("score-notation"));
    if (pane.pContext == nullptr)
        return pane;
    CTransaction* pTransaction = pane.pContext->GetTransaction();
    pTransaction->Begin(44112);
    for (int i = 1; i < 3; ++i)
        pane.pScore->GetPart(0)->InsertStaffUndoable(pTransaction, CStaff::KIND_NORMAL, i);
    pTransaction->End();
    pane.pContext->RecalcCurrentPart();
    return pane;
}

TEST(RelinkDlg, AnotherNumberOfTicksIsRefusedAndTheSameTicksMoveNothing)
{
    ScoreWindowScene scene;
    EditedScorePane pane = OpenThreeStaves(scene);
    ASSERT_NE(pane.pContext, nullptr);
    const std::vector<BYTE> before = ScoreRozBytes(pane.pScore);

    CRelinkDlg dialog;
    dialog.m_pContext = pane.pContext;
    ASSERT_TRUE(dialog.Create(CRelinkDlg::IDD));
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

} // namespace
} // namespace qv
