// Commands of the score window's Edit menu that open a dialog of their own:
// Add empty pages appends whole lines of empty measures to the current part
// as one step, and Guitar Chord Library opens the chord dialog without
// touching the score.
#include "ScoreWindowKit.h"

#include "Ids/CommandIds.h"
#include "Ids/StringIds.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Commands/QVQtAction.h"
#include "Score/Barline.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/SystemManager.h"
#include "Score/System.h"

#include <gtest/gtest.h>

#include <QtWidgets/QSpinBox>

namespace qv {
namespace {

using qv::testing::EditedScorePane;
using qv::testing::ProcessPendingEvents;
using qv::testing::KeepWindowShot;
using qv::testing::OpenMaximisedScorePane;
using qv::testing::RozFixture;
using qv::testing::ScoreRozBytes;
using qv::testing::ScoreWindowScene;
using qv::testing::WhenDialogShows;

constexpr int kAddEmptyPages = 906;
constexpr int kChordLibrary = 149;

class ScoreEditMenuCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pane = OpenMaximisedScorePane(m_scene, RozFixture("score-notation"));
        ASSERT_NE(m_pane.pContext, nullptr);
        ScoreWindowScene::FrameOf(m_pane.pView)->SetActiveView(m_pane.pView);
        ProcessPendingEvents();
        ASSERT_EQ(QVQtAction::ResolveTarget(kCommandLevelView), static_cast<CObject*>(m_pane.pView));
    }
    static void Trigger(int nID)
    {
        QVQtAction* pAction = GetCommandRegistry().FindAction(nID);
        ASSERT_NE(pAction, nullptr) << nID;
        pAction->trigger();
        ProcessPendingEvents();
    }
    CSystemManager* Systems() const { return m_pane.pScore->GetPart(0)->GetSystemManager(); }
    // Add empty pages with the dialog's OK: nSystems systems of nMeasures.
    static void AddEmptyPages(int nSystems, int nMeasures)
    {
        WhenDialogShows("CAddEmptyPagesDlg", [=](QWidget* pDialog) {
            pDialog->findChild<QSpinBox*>("spinBoxNSystems")->setValue(nSystems);
            pDialog->findChild<QSpinBox*>("spinBoxNMeasures")->setValue(nMeasures);
            pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        Trigger(kAddEmptyPages);
    }

    ScoreWindowScene m_scene;
    EditedScorePane m_pane;
};

TEST_F(ScoreEditMenuCommandsTest, AddEmptyPagesAppendsFullLinesOfEmptyMeasuresAsOneStep)
{
    CUndoHistory& history = m_pane.pDocument->GetHistory();
    const std::vector<BYTE> before = ScoreRozBytes(m_pane.pScore);
    const int nSystems = Systems()->GetSystemCount();
    CBarlineChunk* pOldEnd = Systems()->GetLastSystem()->GetRightBarline();
    ASSERT_EQ(pOldEnd->GetType(), CBarlineChunk::TYPE_FINAL);
    const int nSteps = history.GetUndoCount();
    const int nLinesOnPage = m_pane.pContext->GetCurrentPage()->GetLayoutCount();
    const int nColumnsOfLine = m_pane.pContext->GetCurrentLayout()->GetColumnCount();

    // Cancel: no step, the same score.
    bool bShown = false;
    WhenDialogShows("CAddEmptyPagesDlg", [&bShown](QWidget* pDialog) {
        bShown = true;
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    Trigger(kAddEmptyPages);
    ASSERT_TRUE(bShown);
    EXPECT_EQ(history.GetUndoCount(), nSteps);
    EXPECT_EQ(ScoreRozBytes(m_pane.pScore), before);

    // The dialog offers the counts of the page and line at hand; two systems
    // of four measures are asked for.
    int nOfferedSystems = 0;
    int nOfferedMeasures = 0;
    WhenDialogShows("CAddEmptyPagesDlg", [&](QWidget* pDialog) {
        auto* pSystems = pDialog->findChild<QSpinBox*>("spinBoxNSystems");
        auto* pMeasures = pDialog->findChild<QSpinBox*>("spinBoxNMeasures");
        nOfferedSystems = pSystems->value();
        nOfferedMeasures = pMeasures->value();
        pSystems->setValue(2);
        pMeasures->setValue(4);
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    Trigger(kAddEmptyPages);
    EXPECT_EQ(nOfferedSystems, nLinesOnPage);
    EXPECT_EQ(nOfferedMeasures, nColumnsOfLine);
    ASSERT_EQ(history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(history.GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_ADD_EMPTY_PAGES);
    ASSERT_EQ(Systems()->GetSystemCount(), nSystems + 8);
    // The new systems begin a page; each is a line of its own holding
    // exactly its four measures.
    CPart* pPart = m_pane.pScore->GetPart(0);
    const CSystemLayout* pLastOld = pPart->FindLayoutOfSystem(Systems()->GetSystem(nSystems - 1));
    const CSystemLayout* pFirstNew = pPart->FindLayoutOfSystem(Systems()->GetSystem(nSystems));
    ASSERT_NE(pLastOld, nullptr);
    ASSERT_NE(pFirstNew, nullptr);
    EXPECT_NE(pFirstNew->GetPage(), pLastOld->GetPage());
    EXPECT_EQ(pFirstNew->GetPage()->GetLayout(0), pFirstNew);
    for (int nFirst : {nSystems, nSystems + 4}) {
        SCOPED_TRACE(nFirst);
        const CSystemLayout* pLine = pPart->FindLayoutOfSystem(Systems()->GetSystem(nFirst));
        ASSERT_NE(pLine, nullptr);
        EXPECT_EQ(pLine->GetSystem(), Systems()->GetSystem(nFirst));
        EXPECT_EQ(pLine->GetColumnCount(), 4);
    }
    // The final barline stands at the score's new end; the old music ends
    // its last measure with a plain barline.
    EXPECT_EQ(pOldEnd->GetType(), CBarlineChunk::TYPE_SINGLE);
    EXPECT_EQ(Systems()->GetLastSystem()->GetRightBarline()->GetType(), CBarlineChunk::TYPE_FINAL);

    // The view shows the first new page.
    for (int i = 0; i < 10 && m_pane.pContext->GetCurrentPage() != pFirstNew->GetPage(); ++i)
        Trigger(ID_NEXT_PAGE); // Next Page
    EXPECT_EQ(m_pane.pContext->GetCurrentPage(), pFirstNew->GetPage());
    KeepWindowShot(ScoreWindowScene::FrameOf(m_pane.pView)->GetSafeHwnd(), "add_empty_pages");

    Trigger(ID_EDIT_UNDO); // Undo
    EXPECT_EQ(Systems()->GetSystemCount(), nSystems);
    EXPECT_EQ(ScoreRozBytes(m_pane.pScore), before);
}

TEST_F(ScoreEditMenuCommandsTest, AddEmptyPagesKeepsARepeatAtTheOldEndAndEndsTheScoreWithTheFinalBarline)
{
    CBarlineChunk* pOldEnd = Systems()->GetLastSystem()->GetRightBarline();
    pOldEnd->SetParam(CBarlineChunk::PARAM_TYPE, CBarlineChunk::TYPE_REPEAT_END);
    const std::vector<BYTE> before = ScoreRozBytes(m_pane.pScore);
    AddEmptyPages(1, 3);
    EXPECT_EQ(pOldEnd->GetType(), CBarlineChunk::TYPE_REPEAT_END);
    EXPECT_EQ(Systems()->GetLastSystem()->GetRightBarline()->GetType(), CBarlineChunk::TYPE_FINAL);
    Trigger(ID_EDIT_UNDO); // Undo
    EXPECT_EQ(ScoreRozBytes(m_pane.pScore), before);
}

TEST_F(ScoreEditMenuCommandsTest, GuitarChordLibraryOpensTheChordDialogAndLeavesTheScore)
{
    const std::vector<BYTE> before = ScoreRozBytes(m_pane.pScore);
    const int nSteps = m_pane.pDocument->GetHistory().GetUndoCount();
    QString strTitle;
    WhenDialogShows("CGuchMainDlg", [&strTitle](QWidget* pDialog) {
        strTitle = pDialog->windowTitle();
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    Trigger(kChordLibrary);
    EXPECT_EQ(strTitle, "Guitar Chord");
    EXPECT_EQ(m_pane.pDocument->GetHistory().GetUndoCount(), nSteps);
    EXPECT_EQ(ScoreRozBytes(m_pane.pScore), before);
}

} // namespace
} // namespace qv
