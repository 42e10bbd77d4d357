// The score window as a person first sees it: ROZ scores and MusicXML files
// open into a score frame whose score pane shows the laid-out pages, with
// the staff lines where the layout put them (a screenshot of each window is
// kept among the test artefacts); the status bar names part, page, paper
// and zoom; a click selects the object under it and the pointer highlights
// the object it rests on; a busy document shows "Please Wait..." until it is
// ready again.
#include "BackgroundWait.h"
#include "ScoreWindowKit.h"

#include "Ids/ToolIds.h"
#include "Mac/MacMFC/Frames/StatusBar.h"
#include "Shell/MenuTables.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Chunk.h"
#include "Score/Score.h"
#include "UI/Palettes/PaletteManager.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidgetAction>

namespace qv {
namespace {

using qv::testing::ProcessPendingEvents;
using qv::test::RunEventsUntil;
using qv::testing::RozFixture;
using qv::testing::ScoreWindowScene;
using qv::testing::SuiteFile;

void KeepScoreWindowShot(QWidget* pWindow, const QString& strName)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    EXPECT_TRUE(pWindow->grab().toImage().save(strFolder + "/" + strName + ".png")) << strName.toStdString();
}

// The share of dark pixels of a row of the image between two x (best of
// the row and its neighbours: a line may fall between two rows).
double DarkShare(const QImage& image, int y, int x1, int x2, int nSpread)
{
    double best = 0.0;
    for (int row = y - nSpread; row <= y + nSpread; ++row) {
        if (row < 0 || row >= image.height())
            continue;
        int dark = 0;
        for (int x = x1; x < x2; ++x)
            dark += qGray(image.pixel(x, row)) < 160 ? 1 : 0;
        best = std::max(best, double(dark) / std::max(1, x2 - x1));
    }
    return best;
}

// The score pane of the document, shown maximised in its frame.
CQuavermill4View* ShowScorePane(CScoreWindowDoc* pDocument)
{
    CQuavermill4View* pView = ScoreWindowScene::PaneView(pDocument, 1);
    if (pView == nullptr)
        return nullptr;
    if (CEMFFrame* pFrame = ScoreWindowScene::FrameOf(pView))
        pFrame->GetSafeHwnd()->showMaximized();
    for (int i = 0; i < 5; ++i)
        ProcessPendingEvents();
    return pView;
}

struct ScoreWindowCase {
    const char* name;
    std::string path;
    size_t staves; // the first staves of the first page that the score draws
};

class ScoreWindowTest : public ::testing::TestWithParam<ScoreWindowCase> {};

TEST_P(ScoreWindowTest, TheScorePaneShowsTheStaffLinesWhereTheLayoutPutThem)
{
    const ScoreWindowCase& c = GetParam();
    ScoreWindowScene scene(1400, 1000);
    CQuavermill4Doc* pDocument = scene.Open(c.path);
    ASSERT_NE(pDocument, nullptr) << (qv::testing::ScoreWindowMessages().empty()
                                          ? std::string()
                                          : qv::testing::ScoreWindowMessages().front());
    CQuavermill4View* pView = ShowScorePane(pDocument);
    ASSERT_NE(pView, nullptr);
    ASSERT_NE(pView->GetContext(), nullptr);
    KeepScoreWindowShot(scene.m_pMainFrame.get(), QString("ScoreWindowTest-") + c.name);

    QWidget* pViewport = pView->GetScrollArea()->viewport();
    const QImage image = pViewport->grab().toImage();
    ASSERT_GT(image.width(), 400);
    CDrawContext& context = pView->GetContext()->GetDrawContext();
    ASSERT_GT(context.GetPageCount(), 0);
    const DrawPageEntry* pPage = context.GetPageEntry(0);
    ASSERT_NE(pPage, nullptr);
    ASSERT_FALSE(pPage->staffEntries.empty());
    const CPoint scroll = pView->GetScrollPosition();
    int nProbed = 0;
    ASSERT_GE(pPage->staffEntries.size(), c.staves);
    for (size_t i = 0; i < c.staves; ++i) {
        const DrawStaffEntry& staff = pPage->staffEntries[i];
        if (((staff.topLinePos - staff.bottomLinePos) & 0xFFFF) != 8 || staff.space < 4) // five-line staves
            continue;
        const int x1 = context.ToPixels(staff.left) + pView->GetRulerLeft() - scroll.x + 2;
        const int x2 = std::min(image.width(), x1 + 60);
        const int top = staff.top + pView->GetRulerTop() - scroll.y;
        if (top + 4 * staff.space + 2 >= image.height() || x2 - x1 < 40)
            continue;
        for (int line = 0; line < 5; ++line) {
            const int y = top + line * staff.space; // the lines lie a whole space apart
            SCOPED_TRACE(::testing::Message() << "staff at " << top << ", line " << line << " at y " << y);
            EXPECT_GT(DarkShare(image, y, x1, x2, 1), 0.85);
            if (line < 4) {
                const int yBetween = top + line * staff.space + staff.space / 2;
                EXPECT_LT(DarkShare(image, yBetween, x1, x2, 0), 0.6);
            }
        }
        ++nProbed;
    }
    EXPECT_EQ(nProbed, int(c.staves)) << "a staff lay outside the window";
    EXPECT_TRUE(qv::testing::ScoreWindowMessages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, ScoreWindowTest,
    ::testing::Values(ScoreWindowCase{"ScoreNotationRoz", RozFixture("score-notation"), 1},
                      ScoreWindowCase{"Score586Roz", RozFixture("score-586"), 1},
                      ScoreWindowCase{"OldPagesRoz", RozFixture("old-299-pages"), 1},
                      ScoreWindowCase{"PitchesXml", SuiteFile("01a-Pitches-Pitches.xml"), 1},
                      ScoreWindowCase{"NotationsXml", SuiteFile("32ab-Notations3.xml"), 1},
                      ScoreWindowCase{"PianoStaffXml", SuiteFile("43a-PianoStaff.xml"), 2},
                      ScoreWindowCase{"TurkishPersianMusicxml", SuiteFile("01h-Pitches-TurkishPersian.musicxml"), 1}),
    [](const ::testing::TestParamInfo<ScoreWindowCase>& info) { return std::string(info.param.name); });

TEST(Quavermill4ViewTest, TheStatusBarNamesPartPagePaperAndZoom)
{
    ScoreWindowScene scene;
    CQuavermill4Doc* pDocument = scene.Open(SuiteFile("41a-MultiParts-Partorder.xml"));
    ASSERT_NE(pDocument, nullptr);
    CQuavermill4View* pView = ShowScorePane(pDocument);
    ASSERT_NE(pView, nullptr);
    CStatusBarMac* pBar = pView->GetParentFrame()->GetExistingStatusBar();
    ASSERT_NE(pBar, nullptr);
    const int nParts = pDocument->GetScore()->GetPartCount();
    EXPECT_EQ(std::string(pBar->GetPaneText(1).GetString()), " Part 1 / " + std::to_string(nParts));
    EXPECT_STREQ(pBar->GetPaneText(2).GetString(), " Page 1 / 1");
    EXPECT_STREQ(pBar->GetPaneText(10).GetString(), "100%");
    EXPECT_FALSE(pBar->GetPaneText(4).IsEmpty());

    // 99.2 % reads 100 %: the percentage is rounded up.
    pView->SetZoom(99.2 / CScrollZoomView::GetZoomCalibration());
    EXPECT_STREQ(pBar->GetPaneText(10).GetString(), "100%");
    pView->OnZoomCommand(ID_ZOOM_FIRST + 8); // 50%
    EXPECT_STREQ(pBar->GetPaneText(10).GetString(), " 50%");
}

// The zoom keeps what the user looks at: the point under the pointer for
// the Ctrl wheel, the centre of the view for a zoom command. The view used
// to jump to the page's right edge and the music went out of sight.
TEST(Quavermill4ViewTest, ZoomKeepsThePointUnderThePointerOrTheCentreOfTheView)
{
    ScoreWindowScene scene;
    CQuavermill4Doc* pDocument = scene.Open(SuiteFile("01a-Pitches-Pitches.xml"));
    ASSERT_NE(pDocument, nullptr);
    CQuavermill4View* pView = ShowScorePane(pDocument);
    ASSERT_NE(pView, nullptr);
    CRect client;
    pView->GetClientRect(&client);
    const auto layoutAt = [pView](CPoint at) { return pView->GetContext()->ToLayout(pView->ToDeskPixels(at)); };
    // Within three pixels at the zoom, in layout units (the scroll bars
    // move in whole steps).
    const auto near = [pView](CPoint a, CPoint b) {
        const double dPixel = 100.0 / pView->GetZoom();
        return std::abs(a.x - b.x) <= 3 * dPixel && std::abs(a.y - b.y) <= 3 * dPixel;
    };
    // A zoom command keeps the centre of the visible area (the rulers left
    // out; a scroll bar that comes with the zoom makes the area smaller).
    const auto middleNow = [pView] {
        CRect area;
        pView->GetClientRect(&area);
        return CPoint(int(area.right + CQuavermill4View::kRulerSize) / 2,
                      int(area.bottom + CQuavermill4View::kRulerSize) / 2);
    };
    const CPoint centre = layoutAt(middleNow());
    pView->OnZoomCommand(ID_ZOOM_FIRST + 10); // 200%
    EXPECT_TRUE(near(layoutAt(middleNow()), centre))
        << layoutAt(middleNow()).x << "," << layoutAt(middleNow()).y << " instead of " << centre.x << "," << centre.y;

    // The Ctrl wheel keeps the point under the pointer, right of and below
    // the centre (where zooming about the centre moved it away), in and out
    // again. (The page is wider than the view now: a point near the desk's
    // edge could not be kept at a zoom whose desk ends before it.)
    const double dBefore = pView->GetZoom();
    const CPoint pointer(client.right * 3 / 4, client.bottom * 2 / 3);
    CPoint screen = pointer;
    pView->ClientToScreen(&screen);
    const CPoint under = layoutAt(pointer);
    for (short delta : {120, 120, -120, -120, -120}) {
        pView->OnMouseWheel(MK_CONTROL, delta, screen);
        EXPECT_TRUE(near(layoutAt(pointer), under))
            << "zoom " << pView->GetZoom() << ": " << layoutAt(pointer).x << "," << layoutAt(pointer).y << " instead of "
            << under.x << "," << under.y;
    }
    EXPECT_NEAR(pView->GetZoom(), dBefore / CScrollZoomView::kZoomStep, 1e-9);

    // Zoom out (the menu's and the keys') keeps the centre as well.
    const CPoint now = layoutAt(middleNow());
    pView->ZoomOut();
    EXPECT_TRUE(near(layoutAt(middleNow()), now)) << layoutAt(middleNow()).x << "," << layoutAt(middleNow()).y;
    ProcessPendingEvents();
    KeepScoreWindowShot(pView->GetSafeHwnd(), "Quavermill4ViewTest-ZoomKeepsTheCentre");
}

TEST(Quavermill4ViewTest, ThePointerHighlightsAnObjectAndAPropertiesClickOpensItsDialog)
{
    // Properties mode: a click opens the object's dialog instead of inserting.
    GetPaletteManager().ResetForTesting();
    GetPaletteManager().SetModeFlags(PM_PALETTE_MASK, PM_PROPERTIES);
    struct PaletteReset {
        ~PaletteReset() { GetPaletteManager().ResetForTesting(); }
    } paletteReset;
    ScoreWindowScene scene;
    CQuavermill4Doc* pDocument = scene.Open(RozFixture("score-notation"));
    ASSERT_NE(pDocument, nullptr);
    CQuavermill4View* pView = ShowScorePane(pDocument);
    ASSERT_NE(pView, nullptr);
    ScoreContext* pContext = pView->GetContext();
    ASSERT_NE(pContext, nullptr);
    const QImage plain = pView->GetScrollArea()->viewport()->grab().toImage();

    // Walk the first staff line until the pointer rests on an object.
    CDrawContext& context = pContext->GetDrawContext();
    const DrawStaffEntry& staff = context.GetPageEntry(0)->staffEntries.at(0);
    const CPoint scroll = pView->GetScrollPosition();
    const int yMiddle = staff.top + 2 * staff.space + pView->GetRulerTop() - scroll.y;
    const int xStart = context.ToPixels(staff.left) + pView->GetRulerLeft() - scroll.x;
    CPoint hover;
    for (int x = xStart; x < xStart + 600 && pContext->GetHotItem() == nullptr; x += 2) {
        hover = CPoint(x, yMiddle);
        pView->OnMouseMove(0, hover);
    }
    ChunkGraphicEntry* pHot = pContext->GetHotItem();
    ASSERT_NE(pHot, nullptr) << "the pointer found no object on the first staff";
    ASSERT_NE(pHot->chunk, nullptr);
    ProcessPendingEvents();
    const QImage highlighted = pView->GetScrollArea()->viewport()->grab().toImage();
    EXPECT_NE(highlighted, plain) << "the highlighted object looks as before";
    KeepScoreWindowShot(pView->GetScrollArea(), "Quavermill4ViewTest-Hover");

    // The first object there is a barline: a click opens its measure
    // dialog, whose Cancel records nothing and selects nothing.
    ASSERT_EQ(pHot->chunk->GetTag(), MakeTag("brln"));
    const int nSteps = pDocument->GetHistory().GetUndoCount();
    bool bShown = false;
    qv::testing::WhenDialogShows("CBarlinePropertiesDlg", [&bShown](QWidget* pDialog) {
        bShown = true;
        pDialog->close();
    });
    pView->OnLButtonDown(MK_LBUTTON, hover);
    pView->OnLButtonUp(0, hover);
    EXPECT_TRUE(bShown);
    EXPECT_EQ(pDocument->GetHistory().GetUndoCount(), nSteps);
    EXPECT_TRUE(pContext->GetSelection()->IsEmpty());

    // The pointer leaving takes the highlight away.
    pView->OnMouseLeave();
    EXPECT_EQ(pContext->GetHotItem(), nullptr);
}

TEST(Quavermill4ViewTest, TheRightButtonOffersTheScoreMenuWhenNoToolWouldTakeIt)
{
    GetPaletteManager().ResetForTesting();
    struct PaletteReset {
        ~PaletteReset() { GetPaletteManager().ResetForTesting(); }
    } paletteReset;
    InstallMenuTable(); // as the application does at start-up
    ScoreWindowScene scene;
    CQuavermill4Doc* pDocument = scene.Open(RozFixture("score-notation"));
    ASSERT_NE(pDocument, nullptr);
    CQuavermill4View* pView = ShowScorePane(pDocument);
    ASSERT_NE(pView, nullptr);
    // Properties mode; Insert with no tool; Insert with the quarter note.
    const struct {
        DWORD dwMode;
        int nTool;
        bool bMenu;
    } kCases[] = {{PM_PROPERTIES, 0, true}, {PM_INSERT, 0, true}, {PM_INSERT, ID_TOOL_NOTE_8TH, false}};
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.nTool);
        GetPaletteManager().ResetForTesting();
        GetPaletteManager().SetModeFlags(PM_PALETTE_MASK, entry.dwMode);
        if (entry.nTool != 0)
            ASSERT_EQ(GetPaletteManager().SelectTool(entry.nTool), 1);
        pView->OnRButtonDown(0, CPoint(300, 300));
        pView->OnRButtonUp(0, CPoint(300, 300));
        ProcessPendingEvents();
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_EQ(pMenu != nullptr, entry.bMenu);
        if (pMenu == nullptr)
            continue;
        QStringList texts;
        for (QAction* pAction : pMenu->actions())
            texts.append(pAction->isSeparator() ? "-" : pAction->text());
        ASSERT_GE(texts.size(), 3);
        EXPECT_EQ(texts[1], QString("Line/Staff Spacing..."));
        EXPECT_EQ(texts.last(), QString("Go To..."));
        auto* pTitle = dynamic_cast<QWidgetAction*>(pMenu->actions().front());
        ASSERT_NE(pTitle, nullptr) << "no title row";
        QWidget* pTitleWidget = pTitle->requestWidget(pMenu);
        EXPECT_TRUE(pTitleWidget != nullptr && qobject_cast<QLabel*>(pTitleWidget) != nullptr
                    && qobject_cast<QLabel*>(pTitleWidget)->text() == QString("Score Properties"));
        if ((entry.dwMode & PM_PROPERTIES) != 0)
            KeepScoreWindowShot(pMenu, "Quavermill4ViewTest-ScoreContextMenu");
        pMenu->close();
        ProcessPendingEvents();
    }
}

TEST(Quavermill4ViewTest, AScoreWithoutPagesShowsTheDeskAndNoStatusTexts)
{
    // A score of no parts lays out no page: the editing context cannot
    // sync, and the update stops before the status texts.
    ScoreWindowScene scene;
    CQuavermill4Doc source;
    source.SetScore(new CScore);
    source.CreateTransaction();
    CScoreWindowDoc* pDocument = scene.m_pTemplate->CreateDocumentFromPart(&source, nullptr);
    ASSERT_NE(pDocument, nullptr);
    ASSERT_EQ(pDocument->GetScore()->GetPageCount(), 0);
    CQuavermill4View* pView = ShowScorePane(pDocument);
    ASSERT_NE(pView, nullptr);
    ASSERT_NE(pView->GetContext(), nullptr);
    EXPECT_FALSE(pView->GetContext()->Sync());
    CStatusBarMac* pBar = pView->GetParentFrame()->GetExistingStatusBar();
    ASSERT_NE(pBar, nullptr);
    EXPECT_TRUE(pBar->GetPaneText(1).IsEmpty());
    EXPECT_TRUE(pBar->GetPaneText(2).IsEmpty());
    // The window paints its grey desk; a click and a key reach nothing.
    const QImage image = pView->GetScrollArea()->viewport()->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, image.height() / 2)), QColor(0xCC, 0xCC, 0xCC));
    pView->OnLButtonDown(MK_LBUTTON, CPoint(200, 200));
    pView->OnLButtonUp(0, CPoint(200, 200));
    pView->OnKeyDown(40, 1, 0);
    EXPECT_TRUE(pView->GetContext()->GetSelection()->IsEmpty());
}

// Pixels of the colour in the image.
int CountPixelsOf(const QImage& image, QRgb colour)
{
    int nCount = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            nCount += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    return nCount;
}

TEST(Quavermill4ViewTest, ABusyDocumentShowsPleaseWaitAndItsScoreOnceReadyAgain)
{
    ScoreWindowScene scene;
    CQuavermill4Doc* pDocument = scene.Open(RozFixture("score-notation"));
    ASSERT_NE(pDocument, nullptr);
    CQuavermill4View* pView = ShowScorePane(pDocument);
    ASSERT_NE(pView, nullptr);
    QWidget* pViewport = pView->GetScrollArea()->viewport();
    ASSERT_GT(CountPixelsOf(pViewport->grab().toImage(), qRgb(255, 255, 255)), 10000) << "no white page shown";

    // While the document is busy nothing of the score is read: the desk
    // with the words at the top left, no page.
    pDocument->SetReady(false);
    const QImage busy = pViewport->grab().toImage();
    KeepScoreWindowShot(pViewport, "Quavermill4ViewTest-Busy");
    EXPECT_EQ(CountPixelsOf(busy, qRgb(255, 255, 255)), 0);
    const QImage corner = busy.copy(0, 0, 120, 30);
    EXPECT_GT(corner.width() * corner.height() - CountPixelsOf(corner, qRgb(0xCC, 0xCC, 0xCC)), 20)
        << "no words at the top left";
    // (the area's one-pixel frame aside)
    const QImage below = busy.copy(2, 40, busy.width() - 4, busy.height() - 42);
    EXPECT_EQ(CountPixelsOf(below, qRgb(0xCC, 0xCC, 0xCC)), below.width() * below.height());

    // The window looks again every half second: once the document is
    // ready it paints the score with nothing else asking it to.
    struct PaintCounter : QObject {
        int nPaints = 0;
        bool eventFilter(QObject*, QEvent* pEvent) override
        {
            nPaints += pEvent->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    auto runEventsFor = [&counter](int nMilliseconds) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < nMilliseconds && counter.nPaints == 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        }
    };
    // The window's timers reach it as posted tasks, as in the program.
    GlobalEventFilter tasks;
    qApp->installEventFilter(&tasks);
    ProcessPendingEvents();
    pViewport->installEventFilter(&counter);
    // Still busy: the look finds nothing to do, and nothing else repaints.
    runEventsFor(600);
    EXPECT_EQ(counter.nPaints, 0);
    pDocument->SetReady(true);
    // Its look comes as a posted task, late on a busy machine.
    RunEventsUntil([&counter] { return counter.nPaints > 0; });
    pViewport->removeEventFilter(&counter);
    qApp->removeEventFilter(&tasks);
    EXPECT_GT(counter.nPaints, 0) << "the window never looked again";
    EXPECT_GT(CountPixelsOf(pViewport->grab().toImage(), qRgb(255, 255, 255)), 10000);
}

} // namespace
} // namespace qv
