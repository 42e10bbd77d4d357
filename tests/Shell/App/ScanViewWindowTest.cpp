// The main frame's Scan View Window as a score window drives it: the show
// command and its check mark, a zoom chosen while hidden, the close box, a
// saved place pulled back onto the screen, and closing the last score.
#include "AppTestSupport.h"

#include "Ids/CommandIds.h"
#include "Image/Gear.h"
#include "Image/ImageDesc.h"
#include "Image/ImageFiles.h"
#include "Shell/MainFrm.h"
#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/PageImageList.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "UI/Quavermill4View.h"
#include "UI/WindowPlacement.h"
#include "UI/ZoomWnd.h"

#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Commands/QVQtAction.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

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
    Trigger(ID_SCAN_VIEW_SHOW);
    EXPECT_TRUE(Visible());
    EXPECT_TRUE(m_pZoom->IsShown());
    EXPECT_TRUE(Checked(ID_SCAN_VIEW_SHOW));
    // The close box hides it through the command: the check mark clears.
    m_pZoom->GetSafeHwnd()->close();
    GetCommandRegistry().UpdateAllActions();
    EXPECT_FALSE(Visible());
    EXPECT_FALSE(m_pZoom->IsShown());
    EXPECT_FALSE(Checked(ID_SCAN_VIEW_SHOW));
    // Zoom 50 % while hidden shows it at 50 %.
    Trigger(ID_SCAN_VIEW_ZOOM_50);
    EXPECT_TRUE(Visible());
    EXPECT_EQ(m_pZoom->GetZoomPercent(), 50);
    EXPECT_TRUE(Checked(ID_SCAN_VIEW_ZOOM_50));
    EXPECT_FALSE(Checked(ID_SCAN_VIEW_ZOOM_25));
    Trigger(ID_SCAN_VIEW_SCORE);
    EXPECT_EQ(m_pZoom->GetViewMode(), CZoomWnd::kScoreView);
    Trigger(ID_SCAN_VIEW_IMAGE);
    EXPECT_EQ(m_pZoom->GetViewMode(), CZoomWnd::kImageView);
    Trigger(ID_SCAN_VIEW_SHOW);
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
    Trigger(ID_SCAN_VIEW_SHOW);
    const QRect placed = m_pZoom->GetSafeHwnd()->geometry();
    EXPECT_EQ(placed.size(), QSize(300, 300));
    EXPECT_EQ(placed.right(), area.right - 1);
    EXPECT_EQ(placed.bottom(), area.bottom - 1);
    TheApp().CloseAllDocuments(FALSE);
    RunPostedTasks();
    EXPECT_FALSE(Visible());
    EXPECT_FALSE(m_pZoom->IsShown());
}

// In score view, once the scan of the page under the mouse is loaded, the
// window shows the score there at the scale its scan shows at: the staff
// lines of a new score come out dark on the grey ground.
TEST_F(ScanViewWindowTest, ScoreViewShowsTheScoreAroundThePointAtTheScansScale)
{
    const std::vector<CDocument*> documents = qv::testing::OpenScoreDocuments();
    ASSERT_FALSE(documents.empty());
    auto* pDocument = dynamic_cast<CQuavermill4Doc*>(documents.back());
    ASSERT_NE(pDocument, nullptr);
    CQuavermill4View* pView = qv::testing::ScorePaneOf(pDocument);
    ASSERT_NE(pView, nullptr);
    // A blank A4 page at 300 dpi as the part's first scan.
    QTemporaryDir folder;
    const std::string path = folder.filePath("scan.tif").toStdString();
    {
        ImageDesc* pPage = NewBilevelImage(3508, 2480);
        ASSERT_NE(pPage, nullptr);
        // The library leaves a new image's pixels as the allocator gave them:
        // a page of a megabyte may be memory freed earlier in the run.
        std::memset(pPage->bits, 0, std::size_t(pPage->bytesPerRow) * 3508);
        CGear maker;
        ASSERT_EQ(maker.SetImage(pPage), 0);
        DeleteImage(pPage);
        ASSERT_EQ(maker.Save(path.c_str(), kFormatTiffG4, 0), 0);
    }
    ASSERT_TRUE(pDocument->GetScore()->GetPart(0)->GetPageImages().SetEntry(0, CString(path.c_str()), 0));
    // Following the mouse, as the settings have it by default (another test
    // may have stored other flags).
    ASSERT_TRUE(WriteProfileIntById(296, 0x10104));
    Trigger(ID_SCAN_VIEW_ZOOM_NORMAL); // shown at 100 %
    ASSERT_NE(m_pZoom->GetTrackingBits() & CZoomWnd::kTracking, 0u);
    ASSERT_TRUE(Visible());

    // Down the middle of the first page: the image view loads the scan,
    // the score view draws what lies there.
    const auto darkPixels = [this] {
        const QImage shot = m_pZoom->GetSafeHwnd()->grab().toImage();
        int nDark = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                nDark += qGray(shot.pixel(x, y)) < 96 ? 1 : 0;
        return nDark;
    };
    int nMostDark = 0;
    for (int y = 120; y < 600 && nMostDark < 1000; y += 40) {
        const CPoint point(260, y);
        Trigger(ID_SCAN_VIEW_IMAGE);
        pView->OnMouseMove(0, point);
        ASSERT_NE(m_pZoom->GetImage(), nullptr) << y;
        EXPECT_EQ(darkPixels(), 0) << "the blank scan";
        Trigger(ID_SCAN_VIEW_SCORE);
        pView->OnMouseMove(0, point);
        nMostDark = std::max(nMostDark, darkPixels());
    }
    // Five staff lines across the window are over a thousand dark pixels.
    EXPECT_GE(nMostDark, 1000) << "no staff drawn";
    m_pZoom->GetSafeHwnd()->grab().save(QCoreApplication::applicationDirPath() + "/../artefacts/ScanViewScoreMode.png");
    Trigger(ID_SCAN_VIEW_IMAGE);
    Trigger(ID_SCAN_VIEW_SHOW);
}

} // namespace
