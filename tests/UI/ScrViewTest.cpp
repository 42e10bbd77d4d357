// The scrolling and zooming of a score view: the bars count in units of a
// step that keeps their range within 32760, scroll codes move the pixel
// position by lines, pages and the thumb, the Ctrl wheel zooms by the fourth
// root of two within the limits, and the zoom commands are enabled where the
// calibration reaches their percentage.
#include "ScoreWindowKit.h"

#include "Ids/CommandIds.h"
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"

#include <gtest/gtest.h>

#include <QtGui/QAction>

#include <cmath>

namespace qv {
namespace {

using qv::testing::RozFixture;
using qv::testing::ScoreWindowScene;

class ScrViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pDocument = m_scene.Open(RozFixture("score-notation"));
        ASSERT_NE(m_pDocument, nullptr);
        m_pView = ScoreWindowScene::PaneView(m_pDocument, 1);
        ASSERT_NE(m_pView, nullptr);
    }

    // The client size the bars leave to the score (less the rulers).
    CSize Usable() const
    {
        CRect client;
        m_pView->GetClientRect(&client);
        return CSize(client.right - m_pView->GetRulerLeft(), client.bottom - m_pView->GetRulerTop());
    }

    ScoreWindowScene m_scene;
    CQuavermill4Doc* m_pDocument = nullptr;
    CQuavermill4View* m_pView = nullptr;
};

TEST_F(ScrViewTest, TheStepKeepsTheBarsRangeWithin32760Units)
{
    struct Case {
        long range;
        int step;
        long units;
    };
    const Case cases[] = {
        {99000, 4, 24750}, // a total of 100,000 beside a client of 1,000
        {32760, 1, 32760}, // exactly the largest range a bar counts
        {32761, 2, 16380},
        {65519, 2, 32759},
        {65520, 3, 21840},
        {0, 1, 0},
    };
    const CSize usable = Usable();
    ASSERT_GT(usable.cx, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        // No vertical range: no vertical bar takes width from the client.
        m_pView->SetScrollSizes(CSize(usable.cx + c.range, usable.cy), CSize(40, 40));
        EXPECT_EQ(m_pView->GetRange().cx, c.range);
        EXPECT_EQ(m_pView->GetStepX(), c.step);
        EXPECT_EQ(m_pView->GetStepY(), 1);
        EXPECT_EQ(m_pView->GetRangeUnits().cx, c.units);
        // The bar counts in units; the view answers in pixels.
        CScrollBar* pBar = m_pView->GetScrollBarCtrl(SB_HORZ);
        ASSERT_NE(pBar, nullptr);
        int nMin = 0;
        int nMax = 0;
        pBar->GetScrollRange(&nMin, &nMax);
        EXPECT_LE(nMax, 32761);
        // The right end lies at the range, within the bar's last unit.
        m_pView->ScrollHorz(SB_BOTTOM, 0);
        EXPECT_EQ(m_pView->GetScrollPos(SB_HORZ), m_pView->GetScrollLimit(SB_HORZ));
        EXPECT_GE(m_pView->GetScrollPos(SB_HORZ), c.range - c.step);
        EXPECT_LE(m_pView->GetScrollPos(SB_HORZ), c.range + 2 * c.step);
        m_pView->ScrollHorz(SB_TOP, 0);
    }
}

TEST_F(ScrViewTest, ScrollCodesMoveByLinesPagesAndTheThumbWithinTheRange)
{
    const CSize usable = Usable();
    m_pView->SetScrollSizes(CSize(usable.cx + 99000, usable.cy + 5000), CSize(40, 30));
    // The bars that came up took their room from the client: sized again.
    qv::testing::ProcessPendingEvents();
    m_pView->SetScrollSizes(CSize(usable.cx + 99000, usable.cy + 5000), CSize(40, 30));
    ASSERT_EQ(m_pView->GetStepX(), 4);
    ASSERT_EQ(m_pView->GetStepY(), 1);
    const long page = m_pView->GetPageSize().cy;
    struct Case {
        const char* name;
        UINT code;
        UINT pos;
        CPoint expected;
    };
    // From (400, 1000): one line is the line size times the step.
    const Case cases[] = {
        {"line right", 0xFF01, 0, {400 + 4 * 40, 1000}},
        {"line left", 0xFF00, 0, {400 - 4 * 40, 1000}},
        {"line down", 0x01FF, 0, {400, 1000 + 30}},
        {"page down", 0x03FF, 0, {400, int(1000 + page)}},
        {"thumb track", 0xFF05, 2000, {8000, 1000}},
        {"thumb position moves nothing", 0xFF04, 2000, {400, 1000}},
        {"end scroll moves nothing", 0x08FF, 0, {400, 1000}},
        {"top", 0x06FF, 0, {400, 0}},
        {"left end", 0xFF06, 0, {0, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_pView->ScrollToPosition(CPoint(400, 1000));
        ASSERT_EQ(m_pView->GetScrollPosition(), CPoint(400, 1000));
        EXPECT_TRUE(m_pView->OnScroll(c.code, c.pos, TRUE));
        EXPECT_EQ(m_pView->GetScrollPosition(), c.expected);
    }
    // Beyond the ends the position stops at them, and still answers TRUE.
    m_pView->ScrollVert(SB_BOTTOM, 0);
    const int nBottom = m_pView->GetScrollPos(SB_VERT);
    EXPECT_EQ(nBottom, m_pView->GetScrollLimit(SB_VERT));
    EXPECT_NEAR(nBottom, m_pView->GetRange().cy, 1);
    EXPECT_TRUE(m_pView->OnScroll(0x01FF, 0, TRUE));
    EXPECT_EQ(m_pView->GetScrollPos(SB_VERT), nBottom);
    // A smaller total clamps the old position to the new range.
    m_pView->SetScrollSizes(CSize(usable.cx + 99000, usable.cy + 1000), CSize(40, 30));
    EXPECT_EQ(m_pView->GetScrollPos(SB_VERT), m_pView->GetScrollLimit(SB_VERT));
    EXPECT_NEAR(m_pView->GetScrollPos(SB_VERT), m_pView->GetRange().cy, 1);
}

TEST_F(ScrViewTest, TheCtrlWheelZoomsByTheFourthRootOfTwoWithinTheLimits)
{
    m_pView->SetZoom(1.0);
    const CPoint point(100, 100);
    m_pView->OnMouseWheel(MK_CONTROL, 120, point);
    EXPECT_DOUBLE_EQ(m_pView->GetZoom(), 1.189207115002721);
    for (int i = 0; i < 3; ++i)
        m_pView->OnMouseWheel(MK_CONTROL, 120, point);
    EXPECT_NEAR(m_pView->GetZoom(), 2.0, 1e-12);
    m_pView->OnMouseWheel(MK_CONTROL, -120, point);
    EXPECT_NEAR(m_pView->GetZoom(), 2.0 / 1.189207115002721, 1e-12);

    for (int i = 0; i < 40; ++i)
        m_pView->OnMouseWheel(MK_CONTROL, 120, point);
    EXPECT_DOUBLE_EQ(m_pView->GetZoom(), 14.11111111111111);
    for (int i = 0; i < 60; ++i)
        m_pView->OnMouseWheel(MK_CONTROL, -120, point);
    EXPECT_DOUBLE_EQ(m_pView->GetZoom(), 0.2160763888888889);

    // The horizontal wheel with Ctrl neither zooms nor scrolls.
    m_pView->SetZoom(1.0);
    const CPoint before = m_pView->GetScrollPosition();
    m_pView->OnMouseWheel(MK_CONTROL | MK_HWHEEL, 120, point);
    EXPECT_DOUBLE_EQ(m_pView->GetZoom(), 1.0);
    EXPECT_EQ(m_pView->GetScrollPosition(), before);
}

TEST_F(ScrViewTest, TheWheelWithoutCtrlScrollsOneLine)
{
    m_pView->SetZoom(4.0);
    const CSize line = m_pView->GetLineSize();
    ASSERT_GT(m_pView->GetRange().cy, 2 * line.cy);
    m_pView->ScrollToPosition(CPoint(0, 0));
    m_pView->OnMouseWheel(0, -120, CPoint(100, 100));
    EXPECT_EQ(m_pView->GetScrollPos(SB_VERT), line.cy * m_pView->GetStepY());
    m_pView->OnMouseWheel(0, 120, CPoint(100, 100));
    EXPECT_EQ(m_pView->GetScrollPos(SB_VERT), 0);
}

TEST(ScrollZoomViewTest, ZoomCommandsAreEnabledWhereTheCalibrationReachesThem)
{
    // The default calibration line of 4.3 inches.
    const double dCalibration = CScrollZoomView::GetZoomCalibration();
    ASSERT_DOUBLE_EQ(dCalibration, 4.3 * 0.291 * 72);
    EXPECT_NEAR(dCalibration * CScrollZoomView::kMinZoom, 19.47, 0.01);
    EXPECT_NEAR(dCalibration * CScrollZoomView::kMaxZoom, 1271.3, 0.1);
    const struct {
        UINT id;
        int percent;
        bool enabled;
    } cases[] = {{ID_ZOOM_8, 8, false},  {ID_ZOOM_10, 10, false},  {ID_ZOOM_12, 12, false}, {ID_ZOOM_14, 14, false},
                 {ID_ZOOM_16, 16, false},
                 {ID_ZOOM_20, 20, true},
                 {ID_ZOOM_25, 25, true},
                 {ID_ZOOM_33, 33, true},
                 {ID_ZOOM_50, 50, true},
                 {ID_ZOOM_100, 100, true},
                 {ID_ZOOM_200, 200, true},
                 {ID_ZOOM_400, 400, true},
                 {ID_ZOOM_800, 800, true},
                 {ID_ZOOM_1600, 1600, false},
                 {ID_ZOOM_FIT_WIDTH, 0, true},
                 {ID_ZOOM_FIT_HEIGHT, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(CScrollZoomView::ZoomCommandPercent(c.id), c.percent);
        EXPECT_EQ(CScrollZoomView::IsZoomCommandEnabled(c.id, dCalibration), c.enabled);
    }
}

TEST(ScrollZoomViewTest, AViewWithoutAZoomYetHasItsCentreAtTheTopLeft)
{
    // Before its first update a score view has no zoom; the first zoom
    // command asks for the visible centre then.
    CQuavermill4View view;
    ASSERT_EQ(view.GetZoom(), 0.0);
    EXPECT_EQ(view.GetVisibleCentre(true), CPoint(0, 0));
    EXPECT_EQ(view.GetVisibleCentre(false), CPoint(0, 0));
}

TEST_F(ScrViewTest, OneHundredPercentSetsTheCalibratedFactorAndTakesTheCheckMark)
{
    m_pView->OnZoomCommand(ID_ZOOM_FIRST + 10); // 200%
    m_pView->OnZoomCommand(ID_ZOOM_100);
    EXPECT_DOUBLE_EQ(m_pView->GetZoom(), 100.0 / (4.3 * 0.291 * 72));
    for (UINT nID : {ID_ZOOM_100, ID_ZOOM_100 + 1}) {
        CCmdUI ui;
        ui.m_nID = nID;
        QAction action;
        ui.m_pAction = &action;
        m_pView->OnUpdateZoomCommand(&ui);
        EXPECT_EQ(action.isChecked(), nID == ID_ZOOM_100) << nID;
        EXPECT_TRUE(action.isEnabled());
    }
    // The score view shows the percentage in the status bar, rounded up.
    CStatusBarMac* pBar = m_pView->GetParentFrame()->GetExistingStatusBar();
    ASSERT_NE(pBar, nullptr);
    EXPECT_STREQ(pBar->GetPaneText(10).GetString(), "100%");
}

} // namespace
} // namespace qv
