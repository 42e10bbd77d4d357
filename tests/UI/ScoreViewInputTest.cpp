// The score window's keys and its Hand and Zoom tools as a user meets them:
// a held Shift nudges until it is released and then gives back the tool
// and mode from before; Ctrl+Up/Down moves every note of the part a staff
// position in one step; a key drops a rubber band being drawn; Left and
// Right scroll later, and not at all once the window is gone; the hand drags
// the page; the image pane takes the mouse only for the Hand and Zoom tools,
// and a zoom band drawn there zooms both panes; every palette tool shows its
// own cursor over the page; a paint draws only what lies in its damaged
// rectangle.
#include "ScoreWindowKit.h"

#include "Ids/CommandIds.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Part.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEvent.h"
#include "UI/ScoreViewOperations.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Resources/Cursors.h"
#include "Mac/MacMFC/Resources/ResourceMaps.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollArea>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

namespace qv {
namespace {

using qv::testing::EditedScorePane;
using qv::testing::ProcessPendingEvents;
using qv::testing::RozFixture;
using qv::testing::ScoreRozBytes;
using qv::testing::ScoreWindowScene;

// A device that shows nothing and counts the drawing it is asked for: each
// text item, line, rectangle, path, polygon and picture counts one.
class CountingDevice : public QPaintDevice {
public:
    explicit CountingDevice(QSize size) : m_engine(&m_nCount), m_size(size) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    int Count() const { return m_nCount; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(int* pCount) : QPaintEngine(AllFeatures), m_pCount(pCount) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        Type type() const override { return User; }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++*m_pCount; }
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
        {
            ++*m_pCount;
        }
        void drawRects(const QRectF*, int n) override { *m_pCount += n; }
        void drawRects(const QRect*, int n) override { *m_pCount += n; }
        void drawLines(const QLineF*, int n) override { *m_pCount += n; }
        void drawLines(const QLine*, int n) override { *m_pCount += n; }
        void drawEllipse(const QRectF&) override { ++*m_pCount; }
        void drawPath(const QPainterPath&) override { ++*m_pCount; }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++*m_pCount; }
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override { ++*m_pCount; }
        void drawTextItem(const QPointF&, const QTextItem&) override { ++*m_pCount; }

    private:
        int* m_pCount;
    };
    int m_nCount = 0;
    mutable Engine m_engine;
    QSize m_size;
};

class ScoreViewInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetPaletteManager().ResetForTesting();
        m_pane = qv::testing::OpenMaximisedScorePane(m_scene, RozFixture("score-notation"));
        ASSERT_NE(m_pane.pContext, nullptr);
        m_pView = m_pane.pView;
    }
    void TearDown() override { GetPaletteManager().ResetForTesting(); }

    // A key as the keyboard sends it to the pane's window.
    void Key(QEvent::Type type, int nKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool bRepeat = false)
    {
        QKeyEvent event(type, nKey, modifiers, QString(), bRepeat);
        QCoreApplication::sendEvent(m_pView->GetSafeHwnd(), &event);
    }
    void Press(int nKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Key(QEvent::KeyPress, nKey, modifiers);
        Key(QEvent::KeyRelease, nKey, modifiers);
        ProcessPendingEvents();
    }
    // Both panes side by side; the image pane, with its editing context.
    CQuavermill4View* ShowImagePane()
    {
        ScoreWindowScene::FrameOf(m_pView)->GetSplitter().ShowBothPanes();
        ProcessPendingEvents();
        CQuavermill4View* pImage = ScoreWindowScene::PaneView(m_pane.pDocument, 0);
        return pImage != nullptr && pImage->GetContext() != nullptr ? pImage : nullptr;
    }
    // A point over the middle of the first staff, in client pixels.
    CPoint OverFirstStaff(int nRight) const
    {
        CDrawContext& context = m_pane.pContext->GetDrawContext();
        const DrawStaffEntry& staff = context.GetPageEntry(0)->staffEntries.at(0);
        const CPoint scroll = m_pView->GetScrollPosition();
        return CPoint(context.ToPixels(staff.left) + m_pView->GetRulerLeft() - scroll.x + nRight,
                      staff.top + 2 * staff.space + m_pView->GetRulerTop() - scroll.y);
    }
    QRect Client() const
    {
        CRect client;
        m_pView->GetClientRect(&client);
        return QRect(0, 0, int(client.right), int(client.bottom));
    }
    // What the pane's paint event for the damaged rectangle draws.
    int DrawingOf(const QRect& damaged) const
    {
        CountingDevice device(Client().size());
        QPaintEvent event(damaged);
        CDC dc(m_pView, new QPainter(&device), &event);
        m_pView->OnDraw(&dc);
        return device.Count();
    }
    // Twice the size: the page is wider and taller than the pane.
    void ZoomIn()
    {
        m_pView->OnZoomCommand(ID_ZOOM_100 + 1);
        ProcessPendingEvents();
    }
    // The pitch words of the first staff's chords, in order.
    std::vector<DWORD> FirstStaffPitches() const
    {
        std::vector<DWORD> words;
        const CStaff* pStaff = m_pane.pScore->GetPart(0)->GetSystemManager()->GetStaff(0);
        for (int i = 0; i < pStaff->GetMeasureCount(); ++i) {
            const CMeasure* pMeasure = pStaff->GetMeasure(i);
            for (CVerticalEventChunk* pEvent : pMeasure != nullptr ? pMeasure->CollectEvents()
                                                                    : std::vector<CVerticalEventChunk*>()) {
                for (int nSlot = 0; nSlot < CVerticalEventChunk::kVoiceSlots; ++nSlot) {
                    if (auto* pChord = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(nSlot))) {
                        for (const CNoteChunk* pNote : pChord->GetNotes())
                            words.push_back(pNote->GetPitchWord());
                    }
                }
            }
        }
        return words;
    }

    ScoreWindowScene m_scene;
    EditedScorePane m_pane;
    CQuavermill4View* m_pView = nullptr;
};

TEST_F(ScoreViewInputTest, AHeldShiftNudgesAndItsReleaseGivesBackTheToolAndModeFromBefore)
{
    CPaletteManager& palettes = GetPaletteManager();
    // A note tool in Insert mode, Properties and Select without a tool: the
    // last two leave nothing in the last-used list to come back to.
    const struct {
        DWORD dwMode;
        int nTool;
    } kCases[] = {{PM_INSERT | PM_AUTO_BEAMING, ID_TOOL_NOTE_8TH}, {PM_PROPERTIES, 0}, {PM_SELECT, 0}};
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.dwMode);
        palettes.ResetForTesting();
        palettes.SetModeFlags(PM_PALETTE_MASK, entry.dwMode);
        if (entry.nTool != 0) {
            ASSERT_EQ(palettes.SelectTool(entry.nTool), 1);
        }
        const PaletteSymbol before = palettes.GetCurrentSymbol();

        Key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
        EXPECT_EQ(palettes.GetMode() & PM_PALETTE_MASK, PM_NUDGE | PM_SHIFT_NUDGE);
        EXPECT_EQ(palettes.GetSelectedTool(), 0);
        // The key's repeats change nothing.
        Key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, true);
        EXPECT_EQ(palettes.GetMode() & PM_PALETTE_MASK, PM_NUDGE | PM_SHIFT_NUDGE);

        Key(QEvent::KeyRelease, Qt::Key_Shift);
        const PaletteSymbol after = palettes.GetCurrentSymbol();
        EXPECT_EQ(after.nModeBits, before.nModeBits);
        EXPECT_EQ(after.nTool, before.nTool);
        EXPECT_EQ(palettes.GetMode() & PM_SHIFT_NUDGE, 0u);
    }

    // Over a controller curve Shift keeps the curve's tools.
    palettes.ResetForTesting();
    m_pane.pContext->SetCurvesShown(true, false);
    Key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(palettes.GetMode() & PM_PALETTE_MASK, PM_INSERT);
    Key(QEvent::KeyRelease, Qt::Key_Shift);
    m_pane.pContext->SetCurvesShown(false, false);
}

TEST_F(ScoreViewInputTest, CtrlUpAndDownMoveEveryNoteOfThePartAStaffPositionInOneStep)
{
    CUndoHistory& history = m_pane.pDocument->GetHistory();
    const int nSteps = history.GetUndoCount();
    const std::vector<BYTE> bytes = ScoreRozBytes(m_pane.pScore);
    const std::vector<DWORD> pitches = FirstStaffPitches();
    ASSERT_FALSE(pitches.empty());
    const CPoint scroll = m_pView->GetScrollPosition();

    Press(Qt::Key_Up, Qt::ControlModifier);
    ASSERT_EQ(history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(history.GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_EDIT_OBJECT_SHAPE);
    std::vector<DWORD> raised = FirstStaffPitches();
    ASSERT_EQ(raised.size(), pitches.size());
    for (size_t i = 0; i < pitches.size(); ++i)
        EXPECT_EQ(raised[i], pitches[i] + 1) << i;
    EXPECT_EQ(m_pView->GetScrollPosition(), scroll) << "Ctrl+Up scrolled instead";

    Press(Qt::Key_Down, Qt::ControlModifier);
    Press(Qt::Key_Down, Qt::ControlModifier);
    ASSERT_EQ(history.GetUndoCount(), nSteps + 3);
    raised = FirstStaffPitches();
    for (size_t i = 0; i < pitches.size(); ++i)
        EXPECT_EQ(raised[i], pitches[i] - 1) << i;

    while (history.GetUndoCount() > nSteps)
        ASSERT_TRUE(m_pane.pContext->Undo());
    EXPECT_EQ(ScoreRozBytes(m_pane.pScore), bytes);

    // Without Ctrl the arrows scroll and the score stays as it is.
    Press(Qt::Key_Down);
    EXPECT_EQ(history.GetUndoCount(), nSteps);
    EXPECT_GT(m_pView->GetScrollPosition().y, scroll.y);
}

TEST_F(ScoreViewInputTest, AKeyDropsTheRubberBandAndCtrlKeepsTheSelection)
{
    CPaletteManager& palettes = GetPaletteManager();
    palettes.SetModeFlags(PM_PALETTE_MASK, PM_SELECT);
    m_pane.pContext->SelectRange(-1, -1, -1);
    ASSERT_FALSE(m_pane.pContext->GetSelection()->IsEmpty());
    const CPoint start = OverFirstStaff(40);
    const CPoint corner = start + CSize(300, 200);

    // A band begun with Ctrl, Ctrl pressed again: the band goes, the
    // selection stays, and the release selects nothing more.
    m_pView->OnLButtonDown(MK_LBUTTON | MK_CONTROL, start);
    m_pView->OnMouseMove(MK_LBUTTON | MK_CONTROL, corner);
    ASSERT_TRUE(m_pane.pContext->IsDrawingRubberBand());
    Press(Qt::Key_Control, Qt::ControlModifier);
    EXPECT_FALSE(m_pane.pContext->IsDrawingRubberBand());
    const size_t nSelected = m_pane.pContext->GetSelection()->GetChunks().size();
    m_pView->OnLButtonUp(0, corner);
    EXPECT_EQ(m_pane.pContext->GetSelection()->GetChunks().size(), nSelected);
    EXPECT_FALSE(m_pane.pContext->GetSelection()->IsEmpty());

    // Another key drops the selection with the band.
    m_pView->OnLButtonDown(MK_LBUTTON | MK_CONTROL, start);
    m_pView->OnMouseMove(MK_LBUTTON | MK_CONTROL, corner);
    ASSERT_TRUE(m_pane.pContext->IsDrawingRubberBand());
    Press(Qt::Key_CapsLock);
    EXPECT_FALSE(m_pane.pContext->IsDrawingRubberBand());
    EXPECT_TRUE(m_pane.pContext->GetSelection()->IsEmpty());
    m_pView->OnLButtonUp(0, corner);
    EXPECT_TRUE(m_pane.pContext->GetSelection()->IsEmpty());
}

TEST_F(ScoreViewInputTest, LeftAndRightScrollLaterAndNothingOnceTheWindowIsGone)
{
    // The program's own task events run, as the application object runs them.
    GlobalEventFilter tasks;
    QCoreApplication::instance()->installEventFilter(&tasks);
    struct TasksOff {
        GlobalEventFilter* pTasks;
        ~TasksOff() { QCoreApplication::instance()->removeEventFilter(pTasks); }
    } tasksOff{&tasks};
    ZoomIn();
    m_pView->OnHScroll(SB_THUMBTRACK, 0, nullptr);
    const CPoint scroll = m_pView->GetScrollPosition();
    Key(QEvent::KeyPress, Qt::Key_Right);
    EXPECT_EQ(m_pView->GetScrollPosition(), scroll) << "scrolled at once";
    ProcessPendingEvents();
    const CPoint right = m_pView->GetScrollPosition();
    EXPECT_GT(right.x, scroll.x);
    Press(Qt::Key_Left);
    EXPECT_EQ(m_pView->GetScrollPosition(), scroll);

    // A scroll still waiting when the window closes finds no view.
    Key(QEvent::KeyPress, Qt::Key_Right);
    m_pane.pDocument->OnCloseDocument();
    ProcessPendingEvents();
}

TEST_F(ScoreViewInputTest, TheHandDragsThePageAndTheImagePaneTakesOnlyHandAndZoom)
{
    CPaletteManager& palettes = GetPaletteManager();
    palettes.SetModeFlags(PM_PALETTE_MASK, PM_HAND);
    ZoomIn();
    m_pView->OnHScroll(SB_THUMBTRACK, UINT(200 / std::max(1, m_pView->GetStepX())), nullptr);
    m_pView->OnVScroll(SB_THUMBTRACK, UINT(200 / std::max(1, m_pView->GetStepY())), nullptr);
    const CPoint scroll = m_pView->GetScrollPosition();
    const std::vector<BYTE> bytes = ScoreRozBytes(m_pane.pScore);
    m_pView->OnLButtonDown(MK_LBUTTON, CPoint(500, 400));
    EXPECT_EQ(palettes.GetCursorId(), 343) << "the hand does not grip";
    m_pView->OnMouseMove(MK_LBUTTON, CPoint(440, 350));
    m_pView->OnLButtonUp(0, CPoint(440, 350));
    const CPoint moved = m_pView->GetScrollPosition();
    EXPECT_NEAR(moved.x - scroll.x, 60, m_pView->GetStepX());
    EXPECT_NEAR(moved.y - scroll.y, 50, m_pView->GetStepY());
    EXPECT_EQ(palettes.GetCursorId(), 342);
    EXPECT_EQ(ScoreRozBytes(m_pane.pScore), bytes);

    // Both panes side by side: a Zoom click in the image pane zooms both,
    // an Insert click there changes nothing.
    CQuavermill4View* pImage = ShowImagePane();
    ASSERT_NE(pImage, nullptr);
    const CPoint click(200, 150);
    const double dZoom = pImage->GetZoom();
    palettes.SetModeFlags(PM_PALETTE_MASK, PM_INSERT);
    ASSERT_EQ(palettes.SelectTool(ID_TOOL_NOTE_8TH), 1);
    pImage->OnLButtonDown(MK_LBUTTON, click);
    pImage->OnLButtonUp(0, click);
    EXPECT_EQ(pImage->GetZoom(), dZoom);
    EXPECT_EQ(ScoreRozBytes(m_pane.pScore), bytes);

    palettes.ResetForTesting();
    palettes.SetModeFlags(PM_PALETTE_MASK, PM_ZOOM);
    pImage->OnLButtonDown(MK_LBUTTON, click);
    pImage->OnLButtonUp(0, click);
    EXPECT_NEAR(pImage->GetZoom(), dZoom * 1.4142135623730951, 1e-6);
    EXPECT_NEAR(m_pView->GetZoom(), pImage->GetZoom(), 1e-6);
}

TEST_F(ScoreViewInputTest, AZoomBandDrawnInTheImagePaneZoomsBothPanesToIt)
{
    CQuavermill4View* pImage = ShowImagePane();
    ASSERT_NE(pImage, nullptr);
    GetPaletteManager().SetModeFlags(PM_PALETTE_MASK, PM_ZOOM);
    const double dZoom = pImage->GetZoom();
    CRect client;
    pImage->GetClientRect(&client);
    const int nWidth = client.Width() - pImage->GetRulerLeft();
    // A band a quarter of the pane wide: four times the size.
    const CPoint from(pImage->GetRulerLeft() + 40, pImage->GetRulerTop() + 40);
    const CPoint to = from + CSize(nWidth / 4, 20);
    pImage->OnLButtonDown(MK_LBUTTON, from);
    pImage->OnMouseMove(MK_LBUTTON, from + CSize(30, 10));
    pImage->OnMouseMove(MK_LBUTTON, to);
    pImage->OnLButtonUp(0, to);
    ProcessPendingEvents();
    EXPECT_NEAR(pImage->GetZoom() / dZoom, 4.0, 0.1);
    EXPECT_NEAR(m_pView->GetZoom(), pImage->GetZoom(), 1e-6);
}

TEST_F(ScoreViewInputTest, ChoosingAPaletteToolShowsItsOwnCursorOverThePage)
{
    CPaletteManager& palettes = GetPaletteManager();
    QWidget* pPage = m_pView->GetScrollArea()->viewport();
    const CPoint onPage(m_pView->GetRulerLeft() + 200, m_pView->GetRulerTop() + 200);
    m_pView->OnLButtonDown(MK_LBUTTON, onPage);
    m_pView->OnLButtonUp(0, onPage);
    palettes.ResetForTesting();

    // Every tool that has a cursor: its picture, with the arrow's tip as hot
    // spot, different from every other tool's unless they share the file or
    // the palette shows them alike (the two kinds of repeat signs, both
    // "D.S. al Coda").
    const std::set<std::pair<int, int>> kAlike = {{ID_TOOL_LEFT_REPEAT, ID_TOOL_ENDING_START},
                                                  {ID_TOOL_RIGHT_REPEAT, ID_TOOL_ENDING_END},
                                                  {ID_TOOL_DA_CAPO_AL_SEGNO, ID_TOOL_DAL_SEGNO}};
    std::map<QByteArray, int> seen;
    int nTools = 0;
    for (int nTool = kFirstPaletteTool; nTool <= kLastPaletteTool; ++nTool) {
        if (FindCursorPath(nTool) == nullptr)
            continue;
        ++nTools;
        palettes.ResetForTesting();
        CScoreViewOperations::SelectPaletteTool(m_pView, nTool);
        if (palettes.GetSelectedTool() != nTool)
            continue; // a tool that only modifies another (beams, dots) is no main tool
        SCOPED_TRACE(nTool);
        EXPECT_EQ(palettes.GetCursorId(), nTool);
        const QCursor cursor = pPage->cursor();
        ASSERT_EQ(cursor.shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor.hotSpot(), QPoint(1, 1));
        const QImage image = cursor.pixmap().toImage();
        const QByteArray bytes(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes()));
        const auto [found, bNew] = seen.emplace(bytes, nTool);
        if (!bNew && kAlike.count({found->second, nTool}) == 0)
            EXPECT_STREQ(FindCursorPath(nTool), FindCursorPath(found->second)) << "looks like tool " << found->second;
    }
    EXPECT_GE(nTools, 150);
    EXPECT_GE(seen.size(), 140u);

    // Deleting, a note with its stem down and a note under a beam: the
    // pictures differ from the plain insert cursor.
    palettes.ResetForTesting();
    CScoreViewOperations::SelectPaletteTool(m_pView, ID_TOOL_NOTE_8TH);
    const QImage insert = pPage->cursor().pixmap().toImage();
    palettes.SetModeFlags(PM_PALETTE_MASK | PM_ALT_NOTE_CURSOR, PM_INSERT | PM_ALT_NOTE_CURSOR);
    CScoreViewOperations::UpdateToolCursor(m_pView);
    EXPECT_EQ(palettes.GetCursorId(), ID_TOOL_NOTE_8TH + 2048);
    const QImage stemDown = pPage->cursor().pixmap().toImage();
    palettes.SelectTool(ID_TOOL_RIGHT_BEAM);
    CScoreViewOperations::UpdateToolCursor(m_pView);
    EXPECT_EQ(palettes.GetCursorId(), ID_TOOL_NOTE_8TH + 2048 + 768);
    const QImage beamed = pPage->cursor().pixmap().toImage();
    palettes.SetModeFlags(PM_PALETTE_MASK | PM_ALT_NOTE_CURSOR, PM_DELETE);
    CScoreViewOperations::UpdateToolCursor(m_pView);
    EXPECT_EQ(palettes.GetCursorId(), ID_TOOL_NOTE_8TH + 512 + 768);
    const QImage deleting = pPage->cursor().pixmap().toImage();
    for (const QImage& other : {stemDown, beamed, deleting}) {
        EXPECT_EQ(other.size(), QSize(32, 32));
        EXPECT_NE(other, insert);
    }
    EXPECT_NE(stemDown, beamed);

    // A few of them side by side among the artefacts, to be looked at.
    const int kShown[] = {ID_TOOL_NOTE_QUARTER,
                          ID_TOOL_NOTE_QUARTER + 512,
                          ID_TOOL_NOTE_8TH + 2048,
                          ID_TOOL_NOTE_16TH + 2048,
                          ID_TOOL_NOTE_8TH + 768,
                          ID_TOOL_NOTE_32ND + 832,
                          ID_TOOL_NOTE_16TH + 2048 + 896,
                          ID_TOOL_SHARP,
                          ID_TOOL_REST_HALF,
                          ID_TOOL_TREBLE_CLEF,
                          ID_TOOL_TIME_2_2,
                          ID_TOOL_KEY_4_SHARPS,
                          ID_TOOL_PP,
                          ID_TOOL_ALLEGRO,
                          ID_TOOL_LEGATO};
    QImage sheet(int(std::size(kShown)) * 40, 40, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(200, 200, 200));
    QPainter painter(&sheet);
    for (std::size_t i = 0; i < std::size(kShown); ++i) {
        CCursor* pCursor = LoadCursorById(UINT(kShown[i]));
        ASSERT_NE(pCursor, nullptr) << kShown[i];
        painter.fillRect(int(i) * 40 + 4, 4, 32, 16, Qt::white);
        painter.drawPixmap(int(i) * 40 + 4, 4, pCursor->GetQCursor().pixmap());
    }
    painter.end();
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    EXPECT_TRUE(sheet.scaled(sheet.size() * 3).save(strFolder + "/ScoreView-ToolCursors.png"));

    // No rule and no tool: the arrow again.
    palettes.ResetForTesting();
    palettes.SetModeFlags(PM_PALETTE_MASK, PM_INSERT);
    CScoreViewOperations::UpdateToolCursor(m_pView);
    EXPECT_EQ(pPage->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ScoreViewInputTest, ASmallDamagedRectangleDrawsOnlyWhatLiesInIt)
{
    const QRect whole = Client();
    const int nWhole = DrawingOf(whole);
    // A small square over the first staff, where notes and lines are drawn.
    const CPoint staff = OverFirstStaff(60);
    const QRect small(int(staff.x), int(staff.y) - 24, 48, 48);
    ASSERT_TRUE(whole.contains(small));
    const int nSmall = DrawingOf(small);
    // The same square on the grey desk beside the page, away from the rulers.
    const QRect desk(whole.bottomRight() - QPoint(60, 60), QSize(48, 48));
    const int nDesk = DrawingOf(desk);

    // The square over the staff shows some of the score, but far from all
    // the whole pane needs; on the desk only the desk's fill is drawn.
    EXPECT_GT(nSmall, nDesk);
    EXPECT_LT(nSmall * 8, nWhole) << "whole " << nWhole << ", small " << nSmall;
    EXPECT_LE(nDesk, 2);
}

} // namespace
} // namespace qv
