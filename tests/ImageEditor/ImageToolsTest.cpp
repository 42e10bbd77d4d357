// The image editor's mouse tools as the user works them: a rectangle dragged
// out and moved (or copied) elsewhere, erased, cut, cropped and pasted, lines
// and brush strokes drawn, a slanted line levelled, and the zoom tool; each
// change is one undo step. The presses reach the view as the window's mouse
// handlers get them, at 100 % so that window and page pixels agree.
#include "ImageDocFixture.h"

#include "Ids/CommandIds.h"
#include "Image/ImageOps.h"
#include "ImageEditor/SelectionTracker.h"
#include "Mac/MacMFC/WinApi/Clipboard.h"
#include "Mac/MacMFC/WinApi/ClipboardAccess.h"

#include <gtest/gtest.h>

namespace qv::testing {
namespace {

// ---------------------------------------------------------------- the tracker

TEST(SelectionTrackerTest, APointGrabsTheInsideAnEdgeACornerOrNothing)
{
    CSelectionTracker tracker;
    EXPECT_EQ(tracker.HitTest(CPoint(5, 5)), kTrackNone); // an empty rectangle grabs nothing
    tracker.m_rect = CRect(100, 100, 200, 160);
    const struct {
        CPoint pt;
        int nHit;
    } cases[] = {
        {{150, 130}, kTrackMove},       {{101, 130}, kTrackLeft},       {{199, 130}, kTrackRight},
        {{150, 101}, kTrackTop},        {{150, 158}, kTrackBottom},     {{100, 100}, kTrackTopLeft},
        {{200, 160}, kTrackBottomRight}, {{200, 100}, kTrackTopRight},   {{100, 160}, kTrackBottomLeft},
        {{96, 130}, kTrackLeft},        {{95, 130}, kTrackNone},        {{150, 163}, kTrackBottom},
        {{150, 164}, kTrackNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tracker.HitTest(c.pt), c.nHit) << c.pt.x << "," << c.pt.y;
    // While dragging, every point answers the drag's mode.
    tracker.StartTrack(CPoint(150, 130), nullptr, kTrackMove, 0);
    EXPECT_EQ(tracker.HitTest(CPoint(0, 0)), kTrackMove);
}

TEST(SelectionTrackerTest, TrackingMovesTheGrabbedSidesAndAnEmptyDragShrinksToAPoint)
{
    // Grabbed at (150, 130) and dragged to (160, 135).
    const CRect start(100, 100, 200, 160);
    const struct {
        int nMode;
        CRect expected;
    } cases[] = {
        {kTrackMove, CRect(110, 105, 210, 165)},        {kTrackLeft, CRect(160, 100, 200, 160)},
        {kTrackRight, CRect(100, 100, 160, 160)},       {kTrackTop, CRect(100, 135, 200, 160)},
        {kTrackBottom, CRect(100, 100, 200, 135)},      {kTrackTopLeft, CRect(160, 135, 200, 160)},
        {kTrackBottomRight, CRect(100, 100, 160, 135)}, {kTrackTopRight, CRect(100, 135, 160, 160)},
        {kTrackBottomLeft, CRect(160, 100, 200, 135)},  {kTrackBottomRightNew, CRect(150, 130, 160, 135)},
        {kTrackRubberBand, CRect(150, 130, 160, 135)},
    };
    for (const auto& c : cases) {
        CSelectionTracker tracker;
        tracker.m_rect = start;
        EXPECT_EQ(tracker.StartTrack(CPoint(150, 130), nullptr, c.nMode, 0), c.nMode);
        tracker.Track(CPoint(160, 135));
        EXPECT_EQ(tracker.m_rect, c.expected) << c.nMode;
        EXPECT_EQ(tracker.m_ptAnchor, CPoint(160, 135));
    }
    // A new rectangle dragged back onto its start ends empty, at that point.
    CSelectionTracker tracker;
    EXPECT_EQ(tracker.StartTrack(CPoint(40, 30), nullptr, kTrackNone, 0), kTrackBottomRight);
    tracker.Track(CPoint(80, 10));
    EXPECT_EQ(tracker.m_rect, CRect(40, 30, 80, 10)); // unnormalised while dragging
    tracker.Track(CPoint(40, 60));
    EXPECT_FALSE(tracker.EndTrack(TRUE));
    EXPECT_EQ(tracker.m_rect, CRect(40, 30, 40, 30));
    EXPECT_FALSE(tracker.IsTracking());
    // Dragged up and left, it is normalised at the end.
    tracker.StartTrack(CPoint(40, 30), nullptr, kTrackNone, 0);
    tracker.Track(CPoint(10, 5));
    EXPECT_TRUE(tracker.EndTrack(TRUE));
    EXPECT_EQ(tracker.m_rect, CRect(10, 5, 40, 30));
}

// ---------------------------------------------------------------- the tools

// A white page of 400 x 300 with a black square at (40, 40) of side 40.
ImagePtr SquarePage()
{
    return MakeBilevel(400, 300, [](int x, int y) { return x >= 40 && x < 80 && y >= 40 && y < 80; });
}

long CountInk(const ImageDesc* pPage, const CRect& rect)
{
    long nInk = 0;
    for (int y = int(rect.top); y < int(rect.bottom); ++y)
        for (int x = int(rect.left); x < int(rect.right); ++x)
            nInk += PixelSet(pPage, x, y) ? 1 : 0;
    return nInk;
}

class ImageToolsTest : public ImageDocFixture {
protected:
    // Opens the page at 100 % with the tool chosen.
    CImageDoc* OpenPage(const ImageDesc* pPage, int nTool)
    {
        const std::string path = Path("page.tif");
        EXPECT_EQ(SaveImagesAs(path.c_str(), &pPage, 1, kFormatTiffPackBits), kImageOk);
        CImageDoc* pDocument = Open(path);
        if (pDocument == nullptr)
            return nullptr;
        m_pView = ViewOf(pDocument);
        m_pView->OnZoom(ID_ZOOM_100);
        pDocument->SetTool(nTool);
        m_pView->GetParentFrame()->GetSafeHwnd()->showMaximized();
        ProcessPendingEvents();
        EXPECT_EQ(m_pView->GetDeviceScrollPosition(), CPoint(0, 0));
        return pDocument;
    }

    // A drag with the left (or right) button, in window coordinates.
    void Drag(CPoint from, CPoint to, bool bRight = false, const char* pszScreenshot = nullptr)
    {
        const UINT nButton = bRight ? MK_RBUTTON : MK_LBUTTON;
        if (bRight)
            m_pView->OnRButtonDown(nButton, from);
        else
            m_pView->OnLButtonDown(nButton, from);
        m_pView->OnMouseMove(nButton, CPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
        m_pView->OnMouseMove(nButton, to);
        if (pszScreenshot != nullptr) {
            m_pView->Invalidate(TRUE);
            ProcessPendingEvents();
            KeepScreenshot(pszScreenshot);
        }
        if (bRight)
            m_pView->OnRButtonUp(0, to);
        else
            m_pView->OnLButtonUp(0, to);
        ProcessPendingEvents();
    }

    void Click(CPoint at)
    {
        m_pView->OnLButtonDown(MK_LBUTTON, at);
        m_pView->OnLButtonUp(0, at);
        ProcessPendingEvents();
    }

    CImageView* m_pView = nullptr;
};

TEST_F(ImageToolsTest, ASelectionDraggedAwayLeavesWhiteAndLandsInOneUndoStep)
{
    ImagePtr pPage = SquarePage();
    CImageDoc* pDocument = OpenPage(pPage.get(), kImageToolSelect);
    ASSERT_NE(pDocument, nullptr);

    // The rectangle around the square; the panes show its corner and size.
    Drag(CPoint(30, 30), CPoint(90, 90));
    EXPECT_EQ(m_pView->GetTracker().m_rect, CRect(30, 30, 90, 90));
    EXPECT_EQ(Pane(m_pView, kImagePanePosition), "30,30");
    EXPECT_EQ(Pane(m_pView, kImagePaneSize), "60x60");
    EXPECT_EQ(pDocument->GetSelectionImage(), nullptr);
    EXPECT_FALSE(pDocument->IsModified());

    // Dragged from inside, 200 pixels to the right: white is left behind.
    Drag(CPoint(60, 60), CPoint(260, 60), false, "ImageToolsTest-MovingASelection");
    ASSERT_NE(pDocument->GetSelectionImage(), nullptr);
    EXPECT_EQ(Pane(m_pView, kImagePaneSize), "200x0");
    EXPECT_EQ(CountInk(pDocument->GetCurrentPage(), CRect(0, 0, 400, 300)), 0);

    // A click beside it puts it down there.
    Click(CPoint(350, 250));
    EXPECT_EQ(pDocument->GetSelectionImage(), nullptr);
    const ImageDesc* pMoved = pDocument->GetCurrentPage();
    EXPECT_EQ(GetImageType(pMoved), kImageBilevel);
    EXPECT_EQ(CountInk(pMoved, CRect(240, 40, 280, 80)), 40 * 40);
    EXPECT_EQ(CountInk(pMoved, CRect(0, 0, 400, 300)), 40 * 40);
    EXPECT_EQ(GetXRes(pMoved), GetXRes(pPage.get()));
    EXPECT_TRUE(pDocument->IsModified());
    KeepScreenshot("ImageToolsTest-SelectionPutDown");

    // One step: Undo gives back the page as it was before the drag.
    pDocument->OnUndo();
    EXPECT_EQ(CountInk(pDocument->GetCurrentPage(), CRect(40, 40, 80, 80)), 40 * 40);
    EXPECT_EQ(CountInk(pDocument->GetCurrentPage(), CRect(0, 0, 400, 300)), 40 * 40);
}

TEST_F(ImageToolsTest, ARightButtonDragCopiesTheSelectionAndThePageKeepsIt)
{
    ImagePtr pPage = SquarePage();
    CImageDoc* pDocument = OpenPage(pPage.get(), kImageToolSelect);
    ASSERT_NE(pDocument, nullptr);
    Drag(CPoint(30, 30), CPoint(90, 90));
    Drag(CPoint(60, 60), CPoint(60, 210), true);
    ASSERT_NE(pDocument->GetSelectionImage(), nullptr);
    Click(CPoint(350, 20));
    const ImageDesc* pResult = pDocument->GetCurrentPage();
    EXPECT_EQ(CountInk(pResult, CRect(40, 40, 80, 80)), 40 * 40);
    EXPECT_EQ(CountInk(pResult, CRect(40, 190, 80, 230)), 40 * 40);
    EXPECT_EQ(CountInk(pResult, CRect(0, 0, 400, 300)), 2 * 40 * 40);
}

TEST_F(ImageToolsTest, EraseCropAndCutWorkOnTheSelectionEachInOneUndoStep)
{
    ImagePtr pPage = SquarePage();
    CImageDoc* pDocument = OpenPage(pPage.get(), kImageToolSelect);
    ASSERT_NE(pDocument, nullptr);

    // A drag that ends where it began selects nothing: crop, copy, cut and
    // erase do nothing.
    Drag(CPoint(50, 50), CPoint(50, 50));
    EXPECT_TRUE(m_pView->GetTracker().GetNormalizedRect().IsRectEmpty());
    m_pView->OnCrop();
    m_pView->OnErase();
    EXPECT_EQ(CountInk(pDocument->GetCurrentPage(), CRect(0, 0, 400, 300)), 40 * 40);
    EXPECT_FALSE(pDocument->HasUndo());

    // Erase: the left half of the square goes.
    Drag(CPoint(30, 30), CPoint(61, 90));
    m_pView->OnErase();
    EXPECT_EQ(CountInk(pDocument->GetCurrentPage(), CRect(0, 0, 400, 300)), 20 * 40);
    EXPECT_TRUE(m_pView->GetTracker().GetNormalizedRect().IsRectEmpty());
    pDocument->OnUndo();
    EXPECT_EQ(CountInk(pDocument->GetCurrentPage(), CRect(0, 0, 400, 300)), 40 * 40);

    // Crop: the page becomes the rectangle.
    Drag(CPoint(20, 20), CPoint(120, 100));
    m_pView->OnCrop();
    EXPECT_EQ(GetImageWidth(pDocument->GetCurrentPage()), 100);
    EXPECT_EQ(GetImageHeight(pDocument->GetCurrentPage()), 80);
    EXPECT_EQ(CountInk(pDocument->GetCurrentPage(), CRect(20, 20, 60, 60)), 40 * 40);
    EXPECT_EQ(Pane(m_pView, kImagePaneSize), "100x80");
    pDocument->OnUndo();
    EXPECT_EQ(GetImageWidth(pDocument->GetCurrentPage()), 400);

    // Cut: white is left and the piece goes to the clipboard; pasted, it
    // is a selection the select tool puts down where it is dropped.
    Drag(CPoint(30, 30), CPoint(90, 90));
    // The program's clipboard, which its application object brings.
    IClipboardAccess* pBefore = GetClipboardAccess();
    SetClipboardAccess(&QtClipboardAccess());
    m_pView->OnCut();
    EXPECT_EQ(CountInk(pDocument->GetCurrentPage(), CRect(0, 0, 400, 300)), 0);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    pDocument->SetTool(kImageToolLine);
    m_pView->OnPaste();
    EXPECT_EQ(pDocument->GetTool(), kImageToolSelect);
    ASSERT_NE(pDocument->GetSelectionImage(), nullptr);
    EXPECT_EQ(GetImageType(pDocument->GetSelectionImage()), kImageBilevel);
    EXPECT_EQ(CountInk(pDocument->GetSelectionImage(), CRect(0, 0, 58, 58)), 40 * 40);
    // The piece sits at the window's corner; it is moved by 100 and put down.
    Drag(CPoint(30, 30), CPoint(130, 130), false, "ImageToolsTest-PastedPiece");
    Click(CPoint(390, 290));
    EXPECT_EQ(CountInk(pDocument->GetCurrentPage(), CRect(0, 0, 400, 300)), 40 * 40);
    EXPECT_EQ(CountInk(pDocument->GetCurrentPage(), CRect(110, 110, 150, 150)), 40 * 40);
    SetClipboardAccess(pBefore);
}

TEST_F(ImageToolsTest, OnAGreyPageTheToolsKeepEveryOtherGreyAndTheResolution)
{
    // Greys that vary along both axes, at 300 dpi.
    ImagePtr pPage = MakeImage(kImageGrey, 200, 120, [](int x, int y) { return (x * 7 + y * 3) % 256; });
    SetXRes(pPage.get(), 300);
    SetYRes(pPage.get(), 300);
    CImageDoc* pDocument = OpenPage(pPage.get(), kImageToolSelect);
    ASSERT_NE(pDocument, nullptr);
    Drag(CPoint(10, 10), CPoint(51, 31));
    m_pView->OnErase();
    const ImageDesc* pErased = pDocument->GetCurrentPage();
    ASSERT_EQ(GetImageType(pErased), kImageGrey);
    EXPECT_EQ(GetXRes(pErased), 300);
    EXPECT_EQ(GetYRes(pErased), 300);
    int nChanged = 0;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 200; ++x) {
            const bool bInside = x >= 11 && x < 50 && y >= 11 && y < 30;
            const int nExpected = bInside ? 255 : (x * 7 + y * 3) % 256;
            nChanged += GetImageRow(pErased, y)[x] != nExpected ? 1 : 0;
        }
    }
    EXPECT_EQ(nChanged, 0);
}

TEST_F(ImageToolsTest, LinesAndBrushStrokesArePaintedWithThePenAndUndoneInOneStep)
{
    ImagePtr pPage = SquarePage();
    CImageDoc* pDocument = OpenPage(pPage.get(), kImageToolLine);
    ASSERT_NE(pDocument, nullptr);
    pDocument->OnPenWidth(952); // 3 pixels
    Drag(CPoint(100, 200), CPoint(300, 200), false, "ImageToolsTest-DrawingALine");
    const ImageDesc* pLined = pDocument->GetCurrentPage();
    for (int x : {100, 200, 299}) {
        EXPECT_TRUE(PixelSet(pLined, x, 200)) << x;
        EXPECT_TRUE(PixelSet(pLined, x, 199)) << x;
        EXPECT_FALSE(PixelSet(pLined, x, 196)) << x;
    }
    EXPECT_FALSE(PixelSet(pLined, 320, 200));
    EXPECT_EQ(CountInk(pLined, CRect(40, 40, 80, 80)), 40 * 40);
    pDocument->OnUndo();
    EXPECT_FALSE(PixelSet(pDocument->GetCurrentPage(), 200, 200));

    // The white pen draws white across the square.
    pDocument->OnWhitePen();
    Drag(CPoint(30, 60), CPoint(90, 60));
    EXPECT_FALSE(PixelSet(pDocument->GetCurrentPage(), 60, 60));
    EXPECT_TRUE(PixelSet(pDocument->GetCurrentPage(), 60, 50));
    pDocument->OnBlackPen();

    // Brush: a stroke through the points, and a click leaves one dot of the
    // pen's width.
    pDocument->SetTool(kImageToolBrush);
    pDocument->OnPenWidth(956); // 10 pixels
    m_pView->OnLButtonDown(MK_LBUTTON, CPoint(150, 250));
    m_pView->OnMouseMove(MK_LBUTTON, CPoint(200, 270));
    m_pView->OnMouseMove(MK_LBUTTON, CPoint(250, 250));
    m_pView->Invalidate(TRUE);
    ProcessPendingEvents();
    KeepScreenshot("ImageToolsTest-BrushStroke");
    m_pView->OnLButtonUp(0, CPoint(250, 250));
    EXPECT_TRUE(PixelSet(pDocument->GetCurrentPage(), 175, 260));
    EXPECT_TRUE(PixelSet(pDocument->GetCurrentPage(), 200, 270));
    EXPECT_FALSE(PixelSet(pDocument->GetCurrentPage(), 200, 250));

    Click(CPoint(330, 100));
    const long nDot = CountInk(pDocument->GetCurrentPage(), CRect(310, 80, 350, 120));
    EXPECT_GT(nDot, 60);  // about a disc of diameter 10
    EXPECT_LT(nDot, 110);
    EXPECT_TRUE(PixelSet(pDocument->GetCurrentPage(), 330, 100));
    pDocument->OnUndo();
    EXPECT_EQ(CountInk(pDocument->GetCurrentPage(), CRect(310, 80, 350, 120)), 0);
    EXPECT_TRUE(PixelSet(pDocument->GetCurrentPage(), 200, 270)); // the stroke before stays
}

TEST_F(ImageToolsTest, TheDeskewToolLevelsTheDrawnLine)
{
    // A line that climbs 20 pixels over 300.
    ImagePtr pPage = MakeBilevel(400, 300, [](int x, int y) {
        return x >= 50 && x < 350 && std::abs(y - (200 - (x - 50) * 20 / 300)) <= 1;
    });
    CImageDoc* pDocument = OpenPage(pPage.get(), kImageToolDeskew);
    ASSERT_NE(pDocument, nullptr);
    Drag(CPoint(50, 200), CPoint(350, 180), false, "ImageToolsTest-DeskewLine");
    const ImageDesc* pLevel = pDocument->GetCurrentPage();
    ASSERT_NE(pLevel, pPage.get());
    // The ink now lies in a few rows.
    std::vector<long> rows;
    for (int y = 0; y < GetImageHeight(pLevel); ++y)
        rows.push_back(CountInk(pLevel, CRect(0, y, GetImageWidth(pLevel), y + 1)));
    long nWidest = 0;
    for (long n : rows)
        nWidest = std::max(nWidest, n);
    EXPECT_GT(nWidest, 200);
    EXPECT_EQ(GetImageWidth(pLevel), 400); // the page keeps its size
    pDocument->OnUndo();
    EXPECT_TRUE(PixelSet(pDocument->GetCurrentPage(), 50, 200));
    // A level line changes nothing.
    Drag(CPoint(50, 100), CPoint(350, 100));
    EXPECT_FALSE(pDocument->HasUndo());
}

TEST_F(ImageToolsTest, TheZoomToolStepsBetweenTenAndFourHundredPercent)
{
    ImagePtr pPage = SquarePage();
    CImageDoc* pDocument = OpenPage(pPage.get(), kImageToolZoom);
    ASSERT_NE(pDocument, nullptr);
    for (int i = 0; i < 4; ++i)
        Click(CPoint(350, 250));
    EXPECT_EQ(Pane(m_pView, kImagePaneZoom), "400%");
    // The clicked point is brought towards the middle.
    EXPECT_GT(m_pView->GetDeviceScrollPosition().x, 0);
    for (int i = 0; i < 15; ++i) {
        m_pView->OnRButtonDown(MK_RBUTTON, CPoint(10, 10));
        m_pView->OnRButtonUp(0, CPoint(10, 10));
    }
    EXPECT_EQ(Pane(m_pView, kImagePaneZoom), "10%");
    EXPECT_FALSE(pDocument->IsModified());
}

TEST_F(ImageToolsTest, AnotherToolDropsAPieceNotPutDownAndCancelDropsTheSelection)
{
    ImagePtr pPage = SquarePage();
    CImageDoc* pDocument = OpenPage(pPage.get(), kImageToolSelect);
    ASSERT_NE(pDocument, nullptr);
    Drag(CPoint(30, 30), CPoint(90, 90));
    Drag(CPoint(60, 60), CPoint(160, 60));
    ASSERT_NE(pDocument->GetSelectionImage(), nullptr);
    pDocument->SetTool(kImageToolBrush);
    EXPECT_EQ(pDocument->GetSelectionImage(), nullptr);
    EXPECT_EQ(m_pView->GetOverlay(), nullptr);
    // What was lifted is gone; Undo brings the square back.
    EXPECT_EQ(CountInk(pDocument->GetCurrentPage(), CRect(0, 0, 400, 300)), 0);
    pDocument->OnUndo();
    EXPECT_EQ(CountInk(pDocument->GetCurrentPage(), CRect(40, 40, 80, 80)), 40 * 40);

    pDocument->SetTool(kImageToolSelect);
    m_pView->OnSelectAll();
    EXPECT_EQ(m_pView->GetTracker().m_rect, CRect(0, 0, 400, 300));
    m_pView->OnKeyDown(0x1B, 1, 0); // Escape
    EXPECT_TRUE(m_pView->GetTracker().GetNormalizedRect().IsRectEmpty());
}

TEST_F(ImageToolsTest, SelectAllThenCropKeepsTheWholePageWithItsLastRowAndColumn)
{
    // Ink only along the right and bottom edges: a crop that lost them
    // would show as a smaller page without ink.
    ImagePtr pPage = MakeBilevel(400, 300, [](int x, int y) { return x == 399 || y == 299; });
    for (const int nZoom : {ID_ZOOM_100, ID_ZOOM_100 - 2}) { // 100 % and 33 %
        CImageDoc* pDocument = OpenPage(pPage.get(), kImageToolSelect);
        ASSERT_NE(pDocument, nullptr);
        m_pView->OnZoom(UINT(nZoom));
        m_pView->OnSelectAll();
        m_pView->OnCrop();
        const ImageDesc* pCropped = pDocument->GetCurrentPage();
        EXPECT_EQ(GetImageWidth(pCropped), 400) << nZoom;
        EXPECT_EQ(GetImageHeight(pCropped), 300) << nZoom;
        EXPECT_EQ(CountInk(pCropped, CRect(0, 0, 400, 300)), 400 + 300 - 1) << nZoom;
        pDocument->OnCloseDocument();
        ProcessPendingEvents();
    }
}

} // namespace
} // namespace qv::testing
