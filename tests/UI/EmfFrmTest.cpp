// The score frame's splitter: the image pane keeps number 0 and the score
// pane number 1 whether the panes lie top and bottom or side by side; the
// pane commands open one pane or both, and the pane state says which is
// open; the split position stops at 95 %; a pane that cannot be made is
// refused without a word; a score with its page images shows both panes.
#include "ScoreWindowKit.h"

#include "PostedTasks.h"

#include "Ids/CommandIds.h"
#include "Image/Gear.h"
#include "Image/ImageDesc.h"
#include "Image/ImageFiles.h"
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Score/Part.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtWidgets/QSplitter>

namespace qv {
namespace {

using qv::testing::ProcessPendingEvents;
using qv::testing::RozFixture;
using qv::testing::ScoreWindowScene;

class EmfFrmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pDocument = m_scene.Open(RozFixture("score-notation"));
        ASSERT_NE(m_pDocument, nullptr);
        m_pImage = ScoreWindowScene::PaneView(m_pDocument, 0);
        m_pScore = ScoreWindowScene::PaneView(m_pDocument, 1);
        ASSERT_NE(m_pImage, nullptr);
        ASSERT_NE(m_pScore, nullptr);
        m_pFrame = ScoreWindowScene::FrameOf(m_pScore);
        ASSERT_NE(m_pFrame, nullptr);
        m_pFrame->GetSafeHwnd()->showMaximized();
        ProcessPendingEvents();
    }

    CEMFSplitter& Splitter() { return m_pFrame->GetSplitter(); }
    bool IsChecked(UINT nID, void (CEMFFrame::*pfnUpdate)(CCmdUI*))
    {
        CCmdUI ui;
        ui.m_nID = nID;
        QAction action;
        ui.m_pAction = &action;
        (m_pFrame->*pfnUpdate)(&ui);
        EXPECT_TRUE(action.isEnabled());
        return action.isChecked();
    }

    ScoreWindowScene m_scene;
    CQuavermill4Doc* m_pDocument = nullptr;
    CQuavermill4View* m_pImage = nullptr;
    CQuavermill4View* m_pScore = nullptr;
    CEMFFrame* m_pFrame = nullptr;
};

TEST_F(EmfFrmTest, AScoreWithoutPageImagesOpensWithTheScorePaneAlone)
{
    EXPECT_EQ(Splitter().GetLayout(), CEMFSplitter::kLayoutRows);
    EXPECT_EQ(Splitter().GetPaneState(), 2);
    EXPECT_EQ(m_pImage->GetPaneCount(), 2);
    EXPECT_EQ(m_pScore->GetPartnerPane(), m_pImage);
    EXPECT_EQ(m_pImage->GetPartnerPane(), m_pScore);
    EXPECT_TRUE(m_pScore->IsScorePane());
    EXPECT_FALSE(m_pImage->IsScorePane());
    EXPECT_EQ(m_pFrame->GetActiveView(), m_pScore);
}

TEST_F(EmfFrmTest, APaneThatCannotBeMadeIsRefusedWithoutAWord)
{
    // A class that makes no window, and a place outside the splitter.
    qv::testing::ScoreWindowMessages().clear();
    EXPECT_FALSE(Splitter().CreateView(0, 0, RUNTIME_CLASS(CDocument), CSize(400, 300), nullptr));
    EXPECT_FALSE(Splitter().CreateView(5, 0, RUNTIME_CLASS(CQuavermill4View), CSize(400, 300), nullptr));
    EXPECT_TRUE(qv::testing::ScoreWindowMessages().empty());
    EXPECT_EQ(ScoreWindowScene::PaneView(m_pDocument, 0), m_pImage);
    EXPECT_EQ(ScoreWindowScene::PaneView(m_pDocument, 1), m_pScore);
    EXPECT_EQ(m_pScore->GetPartnerPane(), m_pImage);
}

// A score whose pages have their scans opens with the page images and the
// score half and half.
TEST(EmfFrmImagesTest, AScoreWithItsPageImagesOpensWithBothPanesHalfAndHalf)
{
    ScoreWindowScene scene;
    CQuavermill4Doc* pSource = scene.Open(RozFixture("score-notation"));
    ASSERT_NE(pSource, nullptr);
    QTemporaryDir folder;
    const std::string scan = folder.filePath("scan.tif").toStdString();
    {
        ImageDesc* pPage = NewBilevelImage(800, 1100);
        CGear maker;
        ASSERT_EQ(maker.SetImage(pPage), 0);
        DeleteImage(pPage);
        ASSERT_EQ(maker.Save(scan.c_str(), kFormatTiffG4, 0), 0);
    }
    CPart* pPart = pSource->GetScore()->GetPart(0);
    for (int i = 0; i < pPart->GetPageCount(); ++i)
        ASSERT_TRUE(pPart->GetPageImages().SetEntry(i, CString(scan.c_str()), 0));

    CScoreWindowDoc* pScanned = scene.m_pTemplate->CreateDocumentFromPart(pSource, pPart);
    ProcessPendingEvents();
    ASSERT_NE(pScanned, nullptr);
    CQuavermill4View* pScore = ScoreWindowScene::PaneView(pScanned, 1);
    ASSERT_NE(pScore, nullptr);
    CEMFFrame* pFrame = ScoreWindowScene::FrameOf(pScore);
    ASSERT_NE(pFrame, nullptr);
    pFrame->GetSafeHwnd()->showMaximized();
    ProcessPendingEvents();
    EXPECT_EQ(pFrame->GetSplitter().GetPaneState(), 0) << "both panes open";
    EXPECT_NEAR(pFrame->GetSplitter().GetSplitRatio(), 0.5f, 0.02f);
}

// A score file opens into its window without waiting for its MIDI model:
// the frame and its views come up with the model still to be built, and it
// is built once the window has painted and the event loop is idle.
TEST(EmfFrmMidiModelTest, AScoreWindowComesUpBeforeItsMidiModelIsBuilt)
{
    ScoreWindowScene scene;
    auto* pDocument =
        static_cast<CQuavermill4Doc*>(scene.m_pTemplate->OpenDocumentFile(RozFixture("score-notation").c_str()));
    ASSERT_NE(pDocument, nullptr);
    ASSERT_NE(ScoreWindowScene::PaneView(pDocument, 1), nullptr);
    EXPECT_TRUE(pDocument->IsMidiModelPending());
    // The program's application runs the tasks posted to it.
    const test::PostedTasks tasks;
    for (int i = 0; i < 5 && pDocument->IsMidiModelPending(); ++i)
        ProcessPendingEvents();
    EXPECT_FALSE(pDocument->IsMidiModelPending()) << "the shown window builds the model when idle";
    EXPECT_NE(pDocument->GetMidi(), nullptr);
}

TEST_F(EmfFrmTest, ThePanesKeepTheirNumbersInBothLayouts)
{
    m_pFrame->OnSplitCommand(ID_SPLIT_VERTICAL);
    EXPECT_EQ(Splitter().GetLayout(), CEMFSplitter::kLayoutColumns);
    EXPECT_EQ(Splitter().GetPane(0, 0), m_pScore);
    EXPECT_EQ(Splitter().GetPane(0, 1), m_pImage);
    EXPECT_EQ(m_pScore->GetPaneIndex(), 1);
    EXPECT_EQ(m_pImage->GetPaneIndex(), 0);
    EXPECT_TRUE(IsChecked(ID_SPLIT_VERTICAL, &CEMFFrame::OnUpdateSplitCommand));
    EXPECT_FALSE(IsChecked(ID_SPLIT_HORIZONTAL, &CEMFFrame::OnUpdateSplitCommand));
    // Side by side both panes start at half the width.
    EXPECT_EQ(Splitter().GetPaneState(), 0);

    // A second "Vertical" changes nothing.
    m_pFrame->OnSplitCommand(ID_SPLIT_VERTICAL);
    EXPECT_EQ(Splitter().GetPane(0, 0), m_pScore);

    m_pFrame->OnSplitCommand(ID_SPLIT_HORIZONTAL);
    EXPECT_EQ(Splitter().GetLayout(), CEMFSplitter::kLayoutRows);
    EXPECT_EQ(Splitter().GetPane(0, 0), m_pImage);
    EXPECT_EQ(Splitter().GetPane(1, 0), m_pScore);
    auto* pQtSplitter = qobject_cast<QSplitter*>(Splitter().GetSafeHwnd());
    ASSERT_NE(pQtSplitter, nullptr);
    EXPECT_EQ(pQtSplitter->orientation(), Qt::Vertical);
    EXPECT_EQ(pQtSplitter->widget(0), m_pImage->GetSafeHwnd());
    EXPECT_EQ(m_pScore->GetPaneIndex(), 1);
}

TEST_F(EmfFrmTest, ThePaneCommandsOpenOnePaneOrBothInEitherLayout)
{
    for (UINT nLayoutCommand : {ID_SPLIT_HORIZONTAL, ID_SPLIT_VERTICAL}) {
        SCOPED_TRACE(nLayoutCommand);
        m_pFrame->OnSplitCommand(nLayoutCommand);
        ProcessPendingEvents();
        const struct {
            UINT command;
            int state;
        } cases[] = {{ID_VIEW_SCORE_ONLY, 2},
                     {ID_VIEW_IMAGE_ONLY, 1},
                     {ID_VIEW_BOTH_PANES, 0}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.command);
            m_pFrame->OnPaneCommand(c.command);
            EXPECT_EQ(Splitter().GetPaneState(), c.state);
            for (const auto& other : cases)
                EXPECT_EQ(IsChecked(other.command, &CEMFFrame::OnUpdatePaneCommand), other.command == c.command);
        }
    }
}

TEST_F(EmfFrmTest, TheSplitPositionStopsAt95Percent)
{
    // Beyond 95 % the split lies where 95 % puts it (and where the pane's
    // least size lets it).
    auto* pQtSplitter = qobject_cast<QSplitter*>(Splitter().GetSafeHwnd());
    ASSERT_NE(pQtSplitter, nullptr);
    for (UINT nLayoutCommand : {ID_SPLIT_HORIZONTAL, ID_SPLIT_VERTICAL}) {
        SCOPED_TRACE(nLayoutCommand);
        m_pFrame->OnSplitCommand(nLayoutCommand);
        const bool bColumns = nLayoutCommand == ID_SPLIT_VERTICAL;
        const int nLength = bColumns ? pQtSplitter->width() : pQtSplitter->height();
        Splitter().SetSplitPosition(nLength * 95 / 100);
        const QList<int> at95 = pQtSplitter->sizes();
        Splitter().SetSplitPosition(nLength * 2);
        EXPECT_EQ(pQtSplitter->sizes(), at95);
        // Side by side the position counts from the right: the image pane there gets it.
        const float fRatio = Splitter().GetSplitRatio();
        EXPECT_TRUE(bColumns ? fRatio < 0.2f : fRatio > 0.8f) << fRatio;
    }
}

} // namespace
} // namespace qv
