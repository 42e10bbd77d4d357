/*
 * Tests scrolling views, form views and the parts of a view that need no window. The fixture shows
 * a document in a small frame, lets Qt settle the layout and then updates the scroll bars, so
 * positions and limits are real when a test starts. Scrolling is driven through the wheel and
 * scroll handlers and read back as a device position. The plain tests at the end call a view that
 * was never created and look only at the structures it fills in.
 */
#include "MDITestKit.h"

#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QPainter>

namespace qv::testing {
namespace {

// A document shown in a scrolling view of 1000 x 2000 pixels, with a
// viewport smaller than that.
class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pScene = std::make_unique<MdiScene>();
        m_pScene->m_pMainFrame->show();
        TestDoc* pDoc = m_pScene->NewDocument("Scroll");
        ASSERT_NE(pDoc, nullptr);
        m_pView = FirstViewOf(pDoc);
        ASSERT_NE(m_pView, nullptr);
        m_pView->GetOwningFrame()->GetSafeHwnd()->resize(420, 320);
        // The resize has to reach the viewport before UpdateBars works out the scroll range from
        // it.
        ProcessPendingEvents();
        m_pView->UpdateBars();
    }

    int VerticalPosition() const { return m_pView->GetScrollPos(SB_VERT); }

    std::unique_ptr<MdiScene> m_pScene;
    MdiTestView* m_pView = nullptr;
};

TEST_F(ScrollViewTest, DefaultPageAndLineSizesAreTenths)
{
    // A page is a tenth of the total size and a line a tenth of a page: 2000 gives 200, then 20.
    EXPECT_EQ(m_pView->m_pageDev, CSize(100, 200));
    EXPECT_EQ(m_pView->m_lineDev, CSize(10, 20));
    // The negative height counts by its amount, 800. Zero page sizes take the defaults 50 and 80;
    // of the line sizes, the given 7 is kept and the 0 becomes 80 / 10 = 8.
    m_pView->SetScrollSizes(MM_TEXT, CSize(500, -800), CSize(0, 0), CSize(7, 0));
    EXPECT_EQ(m_pView->GetTotalSize(), CSize(500, 800));
    EXPECT_EQ(m_pView->m_pageDev, CSize(50, 80));
    EXPECT_EQ(m_pView->m_lineDev, CSize(7, 8));
}

TEST_F(ScrollViewTest, TheViewLivesInAScrollAreaWithTheFramesBars)
{
    QVQtScrollArea* pArea = m_pView->GetScrollArea();
    ASSERT_NE(pArea, nullptr);
    // The scroll area is the view's window handle, so looking it up must lead back to this same
    // view.
    EXPECT_EQ(CWnd::FromHandle(pArea), m_pView);
    CFrameWnd* pFrame = m_pView->GetOwningFrame();
    ASSERT_NE(pFrame->GetFrameScrollBar(SB_VERT), nullptr);
    EXPECT_EQ(m_pView->GetScrollBarCtrl(SB_VERT), pFrame->GetFrameScrollBar(SB_VERT));
    EXPECT_EQ(m_pView->GetScrollBarCtrl(SB_HORZ), pFrame->GetFrameScrollBar(SB_HORZ));
    EXPECT_TRUE(m_pView->GetScrollBarCtrl(SB_VERT)->IsWindowEnabled());
}

TEST_F(ScrollViewTest, OneWheelNotchScrollsTwoLines)
{
    // A negative delta scrolls down. The line of 20 is doubled for the wheel, so one notch of 120
    // moves 40.
    EXPECT_TRUE(m_pView->OnMouseWheel(0, -120, CPoint()));
    EXPECT_EQ(VerticalPosition(), 40);
    EXPECT_EQ(m_pView->m_lineDev.cy, 20); // the doubled line is given back
    EXPECT_TRUE(m_pView->OnMouseWheel(0, 120, CPoint()));
    EXPECT_EQ(VerticalPosition(), 0);

    // Shift or Ctrl with the wheel leave the view alone.
    EXPECT_FALSE(m_pView->OnMouseWheel(MK_SHIFT, -120, CPoint()));
    EXPECT_FALSE(m_pView->OnMouseWheel(MK_CONTROL, -120, CPoint()));
    EXPECT_EQ(VerticalPosition(), 0);
}

TEST_F(ScrollViewTest, ScrollRequestsMoveByLinesAndStopAtTheLimit)
{
    // The vertical code goes in the high byte; 0xFF in the low byte is no scroll code, so nothing
    // is asked of the horizontal bar. SB_LINEDOWN, which is 1, becomes 0x1FF.
    const auto vertical = [](UINT nCode) { return (nCode << 8) | 0xFFu; };
    EXPECT_TRUE(m_pView->OnScroll(vertical(SB_LINEDOWN), 0));
    EXPECT_EQ(VerticalPosition(), 20);
    EXPECT_TRUE(m_pView->OnScroll(vertical(SB_PAGEDOWN), 0));
    // One line of 20 and one page of 200 add up to 220.
    EXPECT_EQ(VerticalPosition(), 220);

    EXPECT_TRUE(m_pView->OnScroll(vertical(SB_BOTTOM), 0));
    const int nLimit = VerticalPosition();
    EXPECT_GT(nLimit, 220);
    EXPECT_EQ(nLimit, m_pView->GetScrollLimit(SB_VERT));
    // At the limit the position cannot change, and FALSE reports that.
    EXPECT_FALSE(m_pView->OnScroll(vertical(SB_LINEDOWN), 0));
    EXPECT_EQ(VerticalPosition(), nLimit);

    EXPECT_TRUE(m_pView->OnScroll(vertical(SB_TOP), 0));
    EXPECT_EQ(VerticalPosition(), 0);
    // Without the do-scroll flag the answer comes without a move.
    EXPECT_TRUE(m_pView->OnScroll(vertical(SB_LINEDOWN), 0, FALSE));
    EXPECT_EQ(VerticalPosition(), 0);
}

TEST_F(ScrollViewTest, ACentredSmallDrawingIsOffsetByHalfTheSpareRoom)
{
    m_pView->m_bCenter = TRUE;
    m_pView->SetScrollSizes(MM_TEXT, CSize(100, 80));
    CRect client;
    m_pView->GetClientRect(&client);
    // Without spare width there would be nothing to centre and the offset below would mean
    // nothing.
    ASSERT_GT(client.right, 100);
    const int nOffset = (client.right - 100) / 2;
    // The offset shows up as a negative scroll position: a client width of 400 would give (400 -
    // 100) / 2 = 150, so -150 here and +150 as the viewport origin below.
    EXPECT_EQ(m_pView->GetDeviceScrollPosition().x, -nOffset);

    // Only gives the painter something to draw on; declared before the DC so that it outlives it.
    QImage image(10, 10, QImage::Format_ARGB32);
    CDC dc(nullptr, new QPainter(&image), nullptr);
    m_pView->OnPrepareDC(&dc, nullptr);
    EXPECT_EQ(dc.GetViewportOrg().x, nOffset);
}

TEST_F(ScrollViewTest, PrintPreviewSaysTheCommandIsNotAvailable)
{
    MessageBoxLog boxes;
    m_pView->OnFilePrintPreview();
    ASSERT_EQ(boxes.m_texts.size(), 1U);
    EXPECT_EQ(boxes.m_texts[0], "This command is not available.");
}

TEST_F(ScrollViewTest, AFormViewScrollsOverItsRectangleAndRemembersTheFocusedControl)
{
    CFrameWnd* pFrame = m_pView->GetOwningFrame();
    auto* pForm = new CFormView(0x12345);
    // Only the low 16 bits of the template number are kept.
    EXPECT_EQ(pForm->m_lpszTemplateName, 0x2345U);
    ASSERT_TRUE(pForm->Create(nullptr, nullptr, 0, CRect(0, 0, 300, 200), pFrame, 0xE901));
    // The scroll size comes from the rectangle passed to Create.
    EXPECT_EQ(pForm->GetTotalSize(), CSize(300, 200));
    EXPECT_EQ(pForm->GetDlgCtrlID(), 0xE901);
    EXPECT_EQ(pFrame->GetDlgItemFromMap(0xE901), pForm);
    ASSERT_NE(pForm->GetScrollArea(), nullptr);
    EXPECT_FALSE(pForm->GetScrollArea()->isHidden());
    EXPECT_EQ(pForm->m_pCreateContext, nullptr);

    auto* pEdit = new QLineEdit(pForm->GetScrollArea()->viewport());
    pEdit->show();
    m_pScene->m_pMainFrame->activateWindow();
    pEdit->setFocus();
    // Whether the edit gets the focus depends on the platform activating the window, so the check
    // is made only when it did.
    if (QApplication::focusWidget() == pEdit) {
        // Losing the activation is the moment at which the form notes the focused control.
        pForm->OnActivateFrame(WA_INACTIVE, pFrame);
        EXPECT_EQ(pForm->m_hWndFocus, pEdit);
    }
    // The window goes first, then the final cleanup runs; pForm is not used after that.
    pForm->DestroyWindow();
    pForm->OnNcDestroy();
}

TEST(ViewTest, PreCreateWindowTurnsTheBorderIntoAClientEdge)
{
    MdiTestView view;
    CREATESTRUCT cs;
    cs.style = LONG(WS_CHILD | WS_BORDER);
    EXPECT_TRUE(view.PreCreateWindow(cs));
    EXPECT_STREQ(cs.lpszClass, "AfxFrameOrView70s");
    // Just the two border bits are compared, so other style bits may change freely.
    EXPECT_EQ(DWORD(cs.style) & WS_BORDER, 0U);
    EXPECT_EQ(cs.dwExStyle & WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE);
}

TEST(ViewTest, PrepareDCKeepsPrintingForKnownPageCountsOrTheFirstPage)
{
    MdiTestView view;
    struct Case {
        int nMaxPage;
        UINT nCurPage;
        BOOL bContinue;
    };
    // A maximum of 0xFFFF stands for an unknown count: page 1 still prints and page 2 ends the
    // job. With a known maximum of 5, page 4 goes on.
    for (const Case& c : {Case{0xFFFF, 1, TRUE}, Case{0xFFFF, 2, FALSE}, Case{5, 4, TRUE}}) {
        CPrintInfo info;
        info.m_dialog.setMinMax(1, c.nMaxPage);
        info.m_nCurPage = c.nCurPage;
        // The qualified name calls the CView version even if MdiTestView overrides it.
        view.CView::OnPrepareDC(nullptr, &info);
        EXPECT_EQ(info.m_bContinuePrinting, c.bContinue) << c.nMaxPage << " " << c.nCurPage;
    }
}

} // namespace
} // namespace qv::testing
