// The Scan View Window on its own: where it first opens, its zoom table and
// view modes, and the page images it loads (a missing file loads none).
#include "UI/ZoomWnd.h"

#include "ScoreWindowKit.h"
#include "UI/WindowPlacement.h"

#include "Image/ImageDesc.h"
#include "Image/ImageFiles.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

namespace qv {
namespace {

TEST(ZoomWnd, FirstOpensAt256PixelsSquareOnTheRightEdgeAt25PercentTrackingTheImage)
{
    // Without a saved place (this program has no settings store) the first
    // place and flags apply.
    RECT saved{};
    const bool bSaved = GetProfileRectById(297, &saved) != FALSE;
    CZoomWnd window;
    ASSERT_TRUE(window.Create(CZoomWnd::IDD));
    QWidget* pWindow = window.GetSafeHwnd();
    EXPECT_EQ(pWindow->windowTitle(), QString("Scan View Window"));
    EXPECT_TRUE(pWindow->windowFlags().testFlag(Qt::Tool));
    pWindow->show();
    RECT area{};
    GetScreenWorkArea(&area);
    EXPECT_TRUE(QRect(QPoint(area.left, area.top), QPoint(area.right - 1, area.bottom - 1))
                    .contains(pWindow->geometry()));
    if (!bSaved) {
        EXPECT_EQ(pWindow->geometry(), QRect(area.right - 256, area.top + 100, 256, 256));
        EXPECT_EQ(window.GetZoomPercent(), 25);
        EXPECT_EQ(window.GetViewMode(), CZoomWnd::kImageView);
        EXPECT_EQ(window.GetTrackingBits(), CZoomWnd::kTracking);
    }
    pWindow->hide();
}

TEST(ZoomWnd, TheZoomTableAndViewModes)
{
    CZoomWnd window;
    const struct {
        UINT nCommand;
        int nIndex;
        int nPercent;
    } kZoomCases[] = {{285, 0, 100}, {286, 1, 50}, {287, 2, 25}};
    for (const auto& entry : kZoomCases) {
        SCOPED_TRACE(entry.nCommand);
        ASSERT_EQ(CZoomWnd::ZoomIndexFromCommand(entry.nCommand), entry.nIndex);
        EXPECT_EQ(window.SetZoom(entry.nIndex), entry.nIndex);
        EXPECT_EQ(window.GetZoomPercent(), entry.nPercent);
        EXPECT_NE(window.IsZoom(entry.nIndex), 0);
        EXPECT_EQ(window.IsZoom((entry.nIndex + 1) % 3), 0);
    }
    EXPECT_EQ(CZoomWnd::ZoomIndexFromCommand(288), -1);
    EXPECT_EQ(window.SetZoom(4), -1);
    EXPECT_EQ(window.IsZoom(7), 0);
    window.SetViewMode(CZoomWnd::kImageView, CZoomWnd::kScoreView);
    EXPECT_EQ(window.GetViewMode(), CZoomWnd::kScoreView);
    window.SetViewMode(CZoomWnd::kScoreView, CZoomWnd::kImageView);
    EXPECT_EQ(window.GetViewMode(), CZoomWnd::kImageView);
    // The tracking and zoom bits stay.
    EXPECT_EQ(window.GetTrackingBits(), CZoomWnd::kTracking);
    const CPoint point(40, 30);
    EXPECT_TRUE(window.ShowPoint(&point, 1));
    EXPECT_EQ(window.GetFocusPoint(), point);
    EXPECT_EQ(window.GetFocusKind(), 1);
}

TEST(ZoomWnd, APageLoadsOnceAndAMissingFileLoadsNone)
{
    CZoomWnd window;
    QTemporaryDir folder;
    const std::string missing = folder.filePath("gone.tif").toStdString();
    EXPECT_FALSE(window.SetImage(missing.c_str(), 0));
    EXPECT_EQ(window.GetImage(), nullptr);
    EXPECT_EQ(window.GetZoomedBitmap(50), nullptr);

    // A 200 x 100 page written by the image library.
    const std::string path = folder.filePath("page.tif").toStdString();
    {
        ImageDesc* pPage = NewBilevelImage(100, 200);
        CGear maker;
        ASSERT_EQ(maker.SetImage(pPage), 0);
        DeleteImage(pPage);
        ASSERT_EQ(maker.Save(path.c_str(), kFormatTiffG4, 0), 0);
    }
    EXPECT_TRUE(window.SetImage(path.c_str(), 0));
    ASSERT_NE(window.GetImage(), nullptr);
    // The same file, named in other letter case, is not loaded again.
    const std::string shouted = folder.filePath("PAGE.TIF").toStdString();
    EXPECT_FALSE(window.SetImage(shouted.c_str(), 0));
    EXPECT_NE(window.GetImage(), nullptr);
    CBitmap* pHalf = window.GetZoomedBitmap(50);
    ASSERT_NE(pHalf, nullptr);
    EXPECT_EQ(pHalf->GetSize(), CSize(100, 50));
    EXPECT_EQ(window.GetZoomedBitmap(50), pHalf);
    EXPECT_EQ(window.GetZoomedBitmap(25)->GetSize(), CSize(50, 25));
    EXPECT_FALSE(window.SetImage(nullptr, 0));
    EXPECT_EQ(window.GetImage(), nullptr);
}

} // namespace
} // namespace qv
