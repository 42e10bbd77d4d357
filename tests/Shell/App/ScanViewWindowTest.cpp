// The main frame's Scan View Window as a score window drives it: the show
// command and its check mark, a zoom chosen while hidden, the close box, a
// saved place pulled back onto the screen, and closing the last score.
#include "AppTestSupport.h"

#include "MainFrm.h"
#include "Quavermill4.h"
#include "UI/WindowPlacement.h"
#include "UI/ZoomWnd.h"

#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Commands/QVQtAction.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>

using namespace qv;
using qv::testing::RunPostedTasks;
using qv::testing::TheApp;

namespace {

class ScanViewWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qv::testing::NewScoreDocument();
        ASSERT_EQ(TheApp().CountDocuments(1), 1u);
        m_pZoom = TheApp().GetMainFrame()->GetZoomWnd();
        ASSERT_NE(m_pZoom, nullptr);
        ASSERT_NE(m_pZoom->GetSafeHwnd(), nullptr);
    }
    void TearDown() override
    {
        TheApp().CloseAllDocuments(FALSE);
        RunPostedTasks();
    }

    static void Trigger(int nID)
    {
        QVQtAction* pAction = GetCommandRegistry().FindAction(nID);
        ASSERT_NE(pAction, nullptr) << nID;
        pAction->trigger();
        GetCommandRegistry().UpdateAllActions();
    }
    static bool Checked(int nID) { return GetCommandRegistry().FindAction(nID)->isChecked(); }
    bool Visible() const { return m_pZoom->GetSafeHwnd()->isVisible(); }

    CZoomWnd* m_pZoom = nullptr;
};

TEST_F(ScanViewWindowTest, ShowCommandAndCloseBoxFollowEachOtherAndTheZoomChosenWins)
{
    EXPECT_FALSE(Visible());
    Trigger(288);
    EXPECT_TRUE(Visible());
    EXPECT_TRUE(m_pZoom->IsShown());
    EXPECT_TRUE(Checked(288));
    // The close box hides it through the command: the check mark clears.
    m_pZoom->GetSafeHwnd()->close();
    GetCommandRegistry().UpdateAllActions();
    EXPECT_FALSE(Visible());
    EXPECT_FALSE(m_pZoom->IsShown());
    EXPECT_FALSE(Checked(288));
    // Zoom 50 % while hidden shows it at 50 %.
    Trigger(286);
    EXPECT_TRUE(Visible());
    EXPECT_EQ(m_pZoom->GetZoomPercent(), 50);
    EXPECT_TRUE(Checked(286));
    EXPECT_FALSE(Checked(287));
    Trigger(64777);
    EXPECT_EQ(m_pZoom->GetViewMode(), CZoomWnd::kScoreView);
    Trigger(64776);
    EXPECT_EQ(m_pZoom->GetViewMode(), CZoomWnd::kImageView);
    Trigger(288);
    EXPECT_FALSE(Visible());
    // Hiding kept the flags for the next run.
    EXPECT_EQ(GetProfileIntById(296) & 0xFFFF, int(CZoomWnd::kImageView | 2));
}

TEST_F(ScanViewWindowTest, ASavedPlaceOffTheScreenIsPulledBackAndTheLastScoreClosingHidesIt)
{
    RECT area{};
    GetScreenWorkArea(&area);
    ASSERT_TRUE(WriteProfileRectById(297, RECT{area.right - 100, area.bottom - 50, area.right + 200,
                                               area.bottom + 250}));
    Trigger(288);
    const QRect placed = m_pZoom->GetSafeHwnd()->geometry();
    EXPECT_EQ(placed.size(), QSize(300, 300));
    EXPECT_EQ(placed.right(), area.right - 1);
    EXPECT_EQ(placed.bottom(), area.bottom - 1);
    TheApp().CloseAllDocuments(FALSE);
    RunPostedTasks();
    EXPECT_FALSE(Visible());
    EXPECT_FALSE(m_pZoom->IsShown());
}

} // namespace
