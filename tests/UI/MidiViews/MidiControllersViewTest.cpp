// The controllers lane as a person sees it under the piano roll: the same
// track on the same time axis (zoom, left column and scroll follow either
// pane), the chooser of velocity, tempo and the controllers, the value
// ruler, the tempo lane at 120 without tempo changes, and values drawn with
// the mouse as one undo step each. Screenshots are kept among the test
// artefacts.
#include "../ScoreWindowKit.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiValueEvents.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "UI/MidiViews/MidiControllersView.h"
#include "UI/MidiViews/MidiFrame.h"
#include "UI/MidiViews/MidiPianoRoll.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QtGui/QImage>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QWidget>

namespace qv {
namespace {

using qv::testing::KeepWindowShot;
using qv::testing::ProcessPendingEvents;
using qv::testing::ScoreWindowScene;
using qv::testing::SuiteFile;

// The window tests load a file into a score window scene, open the piano roll frame on it and
// drive the lane in its lower pane through the view's own mouse handlers. Open hands back this
// bundle of pointers, and DragThrough turns model points into pixels and reports what the lane
// reads back from them. ControlChanges and TempoChanges take snapshots of the MIDI model, which
// are compared before a stroke, after it and after undo, along with the undo count. Where a test
// changes the model or the mode and then reads the layout, it has the lane brought up to date
// first.
struct ControllersWindow {
    CQuavermill4Doc* pDocument = nullptr;
    CMidiFrame* pFrame = nullptr;
    CMidiPianoRoll* pRoll = nullptr;
    CMidiControllersView* pLane = nullptr;
};

// The drawing tests need a track that plays no staff, because the lane refuses strokes on one that
// does. Those for velocity and pan assert this before they draw.
std::string MidiFileWithoutStaves()
{
    return std::string(QV_SHARED_DATA_DIR) + "/midi-suite/test-2-tracks-type-1.mid";
}

// The control changes of one controller on the track, in time order.
std::vector<CMidiControlEvent*> ControlChanges(const CMidiTrack* pTrack, int nController)
{
    std::vector<CMidiControlEvent*> events;
    for (CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
        for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            // A measure holds events of several kinds in one list, so the cast picks out the
            // control changes and the number then picks the controller. The pointers still refer
            // to events of the measures, and the tests fetch the pan list again after each stroke
            // or undo.
            auto* pControl = dynamic_cast<CMidiControlEvent*>(pEvent);
            if (pControl != nullptr && pControl->GetController() == nController)
                events.push_back(pControl);
        }
    }
    return events;
}

// The tempo changes of the part's control track with their absolute times.
std::vector<std::pair<int, int>> TempoChanges(const CMidiPart* pPart)
{
    std::vector<std::pair<int, int>> tempos;
    for (CMidiSystem* pSystem = pPart->GetFirstSystem(); pSystem != nullptr; pSystem = pSystem->GetNext()) {
        // The measure at index 0 of a system is the one searched for tempo changes. A system
        // without it adds nothing to the result.
        const CMidiMeasure* pControl = pSystem->GetMeasure(0);
        if (pControl == nullptr)
            continue;
        for (CMidiTrackEvent* pEvent : pControl->GetEvents()) {
            // Each pair is time first, then microseconds per quarter, so a plain sort puts the
            // list in time order. A tempo of 120 appears as 60000000 / 120 = 500000.
            if (const auto* pTempo = dynamic_cast<const CMidiTempo*>(pEvent))
                tempos.emplace_back(pEvent->GetNominalTime(), pTempo->GetMicrosecondsPerQuarter());
        }
    }
    return tempos;
}

// The shuttle mode is static and so shared by all views. It is switched off before each test and
// on again afterwards, whatever it was before, so that the setting does not depend on the order of
// the tests.
class MidiControllersViewTest : public ::testing::Test {
protected:
    void SetUp() override { CMidiViewBase::SetShuttleMode(false); }
    void TearDown() override { CMidiViewBase::SetShuttleMode(true); }

    // Opening stops at the first step that fails and returns the bundle as filled so far, with the
    // remaining pointers null. Callers therefore assert the panes they need before using them.
    ControllersWindow Open(const std::string& path)
    {
        ControllersWindow window;
        window.pDocument = m_scene.Open(path);
        if (window.pDocument == nullptr)
            return window;
        window.pFrame = dynamic_cast<CMidiFrame*>(OpenPianoRoll(window.pDocument, GetPianoRollTemplate()));
        if (window.pFrame == nullptr)
            return window;
        window.pFrame->GetSafeHwnd()->showMaximized();
        // Maximizing leads to resizing and layout work that can post further events, so the queue
        // is run several times before the panes are used.
        for (int i = 0; i < 5; ++i)
            ProcessPendingEvents();
        // The splitter has one column: row 0 is the piano roll and row 1 the controllers lane. A
        // pane of another type leaves its pointer null.
        window.pRoll = dynamic_cast<CMidiPianoRoll*>(window.pFrame->GetSplitter().GetPane(0, 0));
        window.pLane = dynamic_cast<CMidiControllersView*>(window.pFrame->GetSplitter().GetPane(1, 0));
        if (window.pLane != nullptr)
            window.pLane->OnUpdate(nullptr, kMidiHintRebuild, nullptr);
        return window;
    }

    // A drag in the lane through the model points (ticks, value units);
    // answers the points as the lane saw them in pixels.
    static std::vector<CPoint> DragThrough(CMidiControllersView* pLane, const std::vector<CPoint>& model)
    {
        // The list must not be empty, since the release uses its last point. The first point
        // presses the button, each later one moves the mouse, and a single point makes a plain
        // click.
        std::vector<CPoint> seen;
        for (size_t i = 0; i < model.size(); ++i) {
            const CPoint client = pLane->ModelToClient(model[i]);
            // A pixel can cover several ticks or value units, so the point read back may differ
            // from the one asked for. Expectations have to be built from these returned points,
            // not from the model points passed in.
            seen.push_back(pLane->ClientToModel(client));
            if (i == 0)
                pLane->OnLButtonDown(MK_LBUTTON, client);
            else
                pLane->OnMouseMove(MK_LBUTTON, client);
        }
        pLane->OnLButtonUp(0, pLane->ModelToClient(model.back()));
        return seen;
    }

    ScoreWindowScene m_scene{1400, 1000};
};

TEST_F(MidiControllersViewTest, UnderThePianoRollTheLaneShowsTheSameTrackOnTheSameTimeAxis)
{
    ControllersWindow window = Open(MidiFileWithoutStaves());
    ASSERT_NE(window.pRoll, nullptr);
    ASSERT_NE(window.pLane, nullptr);
    CMidiPianoRoll* pRoll = window.pRoll;
    CMidiControllersView* pLane = window.pLane;
    EXPECT_NE(pLane->GetTrack(), nullptr);
    EXPECT_EQ(pLane->GetTrack(), pRoll->GetTrack());
    EXPECT_EQ(pLane->GetLaneMode(), CMidiControllersView::kModeVelocity);
    // The lane lies under the roll, the roll taking the larger share.
    const QRect roll = pRoll->GetSafeHwnd()->geometry();
    const QRect lane = pLane->GetSafeHwnd()->geometry();
    // QRect::bottom() is top + height - 1, so a roll of height 600 starting at 0 has its bottom at
    // 599 and a lane directly below it starts at 600.
    EXPECT_GE(lane.top(), roll.bottom());
    EXPECT_GT(roll.height(), lane.height());

    // Zoom and left column follow either pane, without going back and forth.
    pRoll->SetHorzZoom(0.5);
    EXPECT_DOUBLE_EQ(pLane->GetHorzZoom(), 0.5);
    pLane->SetHorzZoom(0.125);
    EXPECT_DOUBLE_EQ(pRoll->GetHorzZoom(), 0.125);
    pRoll->SetLeftColumnWidth(140);
    EXPECT_EQ(pLane->GetLeftColumnWidth(), 140);

    // Scrolled along time (the play position followed, or a scroll bar
    // dragged), a tick stands at one x in both panes.
    pRoll->SetHorzZoom(3.0 * pRoll->GetContentRect().Width() / std::max(1, pRoll->GetContentLength()));
    const int nDivision = window.pDocument->GetMidi()->GetDivision();
    pRoll->ScrollToTime(4 * nDivision, true, 1, 0);
    ProcessPendingEvents();
    // Without a real scroll offset the comparison below would hold trivially, with both panes at
    // zero.
    ASSERT_GT(pRoll->GetScrollPos(SB_HORZ), 0);
    EXPECT_EQ(pLane->GetScrollPos(SB_HORZ), pRoll->GetScrollPos(SB_HORZ));
    auto* pLaneBar = qobject_cast<QAbstractSlider*>(pLane->GetScrollBarCtrl(SB_HORZ)->GetSafeHwnd());
    ASSERT_NE(pLaneBar, nullptr);
    // Halving a position above zero is sure to change the value, so Qt reports the change and the
    // roll has something to follow. This is the opposite direction to the scroll above.
    pLaneBar->setValue(pLaneBar->value() / 2);
    ProcessPendingEvents();
    EXPECT_EQ(pRoll->GetScrollPos(SB_HORZ), pLane->GetScrollPos(SB_HORZ));
    const int nTick = 6 * nDivision;
    EXPECT_EQ(pLane->ModelToClient(CPoint(nTick, 0)).x, pRoll->ModelToClient(CPoint(nTick, 0)).x);

    // Another track in the lane turns the roll to it too.
    CMidiTrack* pBefore = pRoll->GetTrack();
    // The step back and the step forward cancel out, so the roll must end on the track it began
    // with.
    pLane->OnPreviousTrack();
    EXPECT_NE(pLane->GetTrack(), pBefore);
    EXPECT_EQ(pRoll->GetTrack(), pLane->GetTrack());
    pLane->OnNextTrack();
    EXPECT_EQ(pRoll->GetTrack(), pBefore);

    // The view goes back to the start of time with the vertical position kept, so that the
    // screenshot shows the beginning of the track.
    pRoll->SetHorzZoom(0.25);
    pRoll->ScrollToPosition(CPoint(0, pRoll->GetScrollPos(SB_VERT)));
    ProcessPendingEvents();
    KeepWindowShot(window.pFrame->GetSafeHwnd(), "MidiControllersViewTest_UnderThePianoRoll");
}

TEST_F(MidiControllersViewTest, TheChooserListsVelocityTempoAndTheControllersAndSitsOnTheHeaderLine)
{
    ControllersWindow window = Open(MidiFileWithoutStaves());
    ASSERT_NE(window.pLane, nullptr);
    CGrCtControllerCmb* pChooser = window.pLane->GetChooser();
    ASSERT_NE(pChooser, nullptr);
    // The count is made up of velocity, tempo and the controllers 1 to 127.
    ASSERT_EQ(pChooser->GetCount(), 129);
    // A controller stands one place below its own number plus two fixed entries less one, so
    // number n is at index n + 1: 7 is at 8 and 127 at 128. The item data is the controller
    // number, while velocity and tempo carry values above 127 that no controller can have. The
    // leading blanks are part of the texts.
    const struct {
        int nIndex;
        const char* pszText;
        DWORD_PTR nData;
    } items[] = {
        {0, "VELOCITY", 255}, {1, "TEMPO", 254}, {2, " 1 - Modulation", 1}, {4, " 3", 3},
        {8, " 7 - Volume", 7}, {11, " 10 - Pan", 10}, {101, "100", 100}, {128, "127", 127},
    };
    for (const auto& item : items) {
        CString strText;
        pChooser->GetLBText(item.nIndex, strText);
        EXPECT_STREQ(static_cast<const char*>(strText), item.pszText) << item.nIndex;
        EXPECT_EQ(pChooser->GetItemData(item.nIndex), item.nData) << item.nIndex;
    }
    // Choosing Volume in the list makes the lane show controller 7.
    auto* pCombo = qobject_cast<QComboBox*>(pChooser->GetSafeHwnd());
    ASSERT_NE(pCombo, nullptr);
    // The index is changed on the Qt combo box itself, so the choice has to reach the lane through
    // the widget's signal. The lane mode is the list index, 8, and the controller is one less, 7.
    pCombo->setCurrentIndex(8);
    ProcessPendingEvents();
    EXPECT_EQ(window.pLane->GetLaneMode(), 8);
    EXPECT_EQ(window.pLane->GetController(), 7);

    // The field takes the largest of the heights 15, 17 and 20 that fits the header: 19 still
    // gives 17, and 25 stays at 20. It sits on the lower edge, so with a header of 25 it starts at
    // y = 5, and its right edge meets the end of the left column.
    const struct {
        int nHeader;
        int nField;
    } heights[] = {{16, 15}, {17, 17}, {18, 17}, {19, 17}, {20, 20}, {25, 20}};
    for (const auto& h : heights) {
        window.pLane->SetHeaderHeight(h.nHeader);
        const QRect field = pChooser->GetSafeHwnd()->geometry();
        EXPECT_EQ(field.height(), h.nField) << h.nHeader;
        EXPECT_EQ(field.y() + field.height(), h.nHeader) << h.nHeader;
        EXPECT_EQ(field.x() + field.width(), window.pLane->GetLeftColumnWidth()) << h.nHeader;
    }
}

TEST(MidiControllersRulerTest, LabelsStayFifteenPixelsApart)
{
    // A step's distance in pixels is step * height / range. For 128 units on 40 pixels a step of
    // 50 gives 15.6, which is enough; on 2000 pixels a step of 1 already does. With 280 units on
    // 20 pixels even 100 gives only about 7, yet 100 is still the answer, as it is for a height of
    // zero.
    const struct {
        int nRange;
        int nHeight;
        int nStep;
    } cases[] = {{128, 40, 50}, {128, 2000, 1}, {128, 600, 5}, {280, 100, 50}, {280, 20, 100}, {128, 0, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(CMidiControllersView::RulerStep(c.nRange, c.nHeight), c.nStep) << c.nRange << " in " << c.nHeight;
    // 300 at the top of the lane, 20 at its foot, and back.
    EXPECT_EQ(CMidiControllersView::TempoToUnits(300), 0);
    EXPECT_EQ(CMidiControllersView::TempoToUnits(20), 127);
    EXPECT_EQ(CMidiControllersView::UnitsToTempo(0), 300);
    EXPECT_EQ(CMidiControllersView::UnitsToTempo(127), 20);
}

TEST_F(MidiControllersViewTest, WithoutTempoChangesTheTempoLaneRunsAt120AcrossThePart)
{
    ControllersWindow window = Open(MidiFileWithoutStaves());
    ASSERT_NE(window.pLane, nullptr);
    CMidiControllersView* pLane = window.pLane;
    // The part's tempo changes taken away.
    CMidiPart* pPart = pLane->GetPart();
    ASSERT_NE(pPart, nullptr);
    for (CMidiSystem* pSystem = pPart->GetFirstSystem(); pSystem != nullptr; pSystem = pSystem->GetNext()) {
        CMidiMeasure* pControl = pSystem->GetMeasure(0);
        // The tempo changes are collected first and removed afterwards, so that no list is altered
        // while it is being walked.
        std::vector<CMidiTrackEvent*> tempos;
        // A system without a control measure is given an empty list, so nothing is collected and
        // the removal below does not touch the null pointer.
        for (CMidiTrackEvent* pEvent : pControl != nullptr ? pControl->GetEvents() : std::list<CMidiTrackEvent*>())
            if (dynamic_cast<CMidiTempo*>(pEvent) != nullptr)
                tempos.push_back(pEvent);
        for (CMidiTrackEvent* pEvent : tempos)
            pControl->RemoveEvent(pEvent, true);
    }
    // The mode is set after the removal, so the lane works out its carried values from a part that
    // has no tempo changes left.
    pLane->SetLaneMode(CMidiControllersView::kModeTempo);
    ProcessPendingEvents();
    ASSERT_FALSE(pLane->GetLayout().empty());
    const auto& cells = pLane->GetLayout().front();
    ASSERT_GE(cells.size(), 2u);
    // There is one carried value per cell, which is what allows both to be indexed together below.
    ASSERT_EQ(pLane->GetCarriedValues().size(), cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_TRUE(cells[i]->GetItems().empty()) << i;
        EXPECT_EQ(pLane->GetCarriedValues()[i], 120) << i;
    }
    // An orange line at the height of 120 in the first and the last cell.
    const QImage image = pLane->GetSafeHwnd()->grab().toImage();
    KeepWindowShot(window.pFrame->GetSafeHwnd(), "MidiControllersViewTest_TempoLane");
    const int y = pLane->ModelToClient(CPoint(0, CMidiControllersView::TempoToUnits(120))).y;
    for (const CMidiMeasureRect* pCell : {cells.front().get(), cells.back().get()}) {
        const int x = pLane->ModelToClient(CPoint((pCell->left + pCell->right) / 2, 0)).x;
        // The last cell may lie to the right of the grabbed image. It is skipped then, because
        // there is no pixel to read.
        if (x >= image.width())
            continue;
        EXPECT_EQ(QColor(image.pixel(x, y)), QColor(0xFF, 0x80, 0x00)) << x << "," << y;
    }
}

TEST_F(MidiControllersViewTest, DrawingLeftLaysThePressedTempoOverTheWayAndDrawingRightTakesChangesAway)
{
    ControllersWindow window = Open(MidiFileWithoutStaves());
    ASSERT_NE(window.pLane, nullptr);
    CMidiControllersView* pLane = window.pLane;
    pLane->SetLaneMode(CMidiControllersView::kModeTempo);
    const auto& cells = pLane->GetLayout().front();
    ASSERT_GE(cells.size(), 3u);
    const std::vector<std::pair<int, int>> before = TempoChanges(pLane->GetPart());
    const int nSteps = window.pDocument->GetHistory().GetUndoCount();
    // Both ends lie 40 ticks inside their bars, the second and the third, so the stroke crosses a
    // bar line.
    const int x1 = cells[1]->left + 40;
    const int x2 = cells[2]->left + 40;
    const int y = CMidiControllersView::TempoToUnits(60);

    // From x2 leftwards to x1: the pressed level holds from x1 on, the
    // changes passed over gone.
    const std::vector<CPoint> seen =
        DragThrough(pLane, {CPoint(x2, y), CPoint((x1 + x2) / 2, CMidiControllersView::TempoToUnits(200)),
                            CPoint(x1, CMidiControllersView::TempoToUnits(200))});
    // The stroke runs leftwards, so its last point is the earlier time and its first point the
    // later one.
    const int t1 = seen.back().x;
    const int t2 = seen.front().x;
    // The tempo comes from the height the lane read at the press, not from the 60 that was asked
    // for, because pixel rounding can shift it. An exact 60 would give 60000000 / 60 = 1000000.
    // The later points at 200 must have no influence.
    const int nMicroseconds = 60000000 / CMidiControllersView::UnitsToTempo(seen.front().y);
    std::vector<std::pair<int, int>> expected;
    for (const auto& change : before) {
        // Both ends belong to the stroke, so a change exactly at t1 or t2 is dropped from the
        // expected list too.
        if (change.first < t1 || change.first > t2)
            expected.push_back(change);
    }
    std::vector<std::pair<int, int>> left = expected;
    left.emplace_back(t1, nMicroseconds);
    // Expected and actual lists are both sorted, so the comparison does not depend on the order in
    // which the new change was put into its measure.
    std::sort(left.begin(), left.end());
    std::vector<std::pair<int, int>> after = TempoChanges(pLane->GetPart());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, left);
    KeepWindowShot(window.pFrame->GetSafeHwnd(), "MidiControllersViewTest_Tempo");

    // From x1 rightwards past x2: the change at x1 goes, none is added.
    DragThrough(pLane, {CPoint(x1, y), CPoint(x2 + 10, y)});
    std::vector<std::pair<int, int>> right = TempoChanges(pLane->GetPart());
    std::sort(right.begin(), right.end());
    EXPECT_EQ(right, expected);
    // Each stroke counts as one step, however many changes it adds or removes.
    EXPECT_EQ(window.pDocument->GetHistory().GetUndoCount(), nSteps + 2);
    ASSERT_TRUE(window.pDocument->GetHistory().Undo());
    std::vector<std::pair<int, int>> undone = TempoChanges(pLane->GetPart());
    std::sort(undone.begin(), undone.end());
    EXPECT_EQ(undone, left);
    ASSERT_TRUE(window.pDocument->GetHistory().Undo());
    // This comparison is made without sorting, so the undo must restore the order of the changes
    // as well as their times and values.
    EXPECT_EQ(TempoChanges(pLane->GetPart()), before);
}

TEST_F(MidiControllersViewTest, DrawingAcrossTheVelocitiesSetsThemOnTheLineAsOneStep)
{
    ControllersWindow window = Open(MidiFileWithoutStaves());
    ASSERT_NE(window.pLane, nullptr);
    CMidiControllersView* pLane = window.pLane;
    ASSERT_EQ(pLane->GetTrack()->GetStaff(), nullptr);
    const auto& cells = pLane->GetLayout().front();
    ASSERT_FALSE(cells.empty());
    const auto& stems = cells.front()->GetItems();
    // Three notes are needed so that at least one lies between the ends and tests the line itself,
    // not just its end points.
    ASSERT_GE(stems.size(), 3u);
    std::vector<CMidiNote*> notes;
    std::vector<int> before;
    for (const auto& pStem : stems) {
        // A stem leads to its note through GetObject. The null check stops the test if the lane
        // holds something else in velocity mode.
        notes.push_back(dynamic_cast<CMidiNote*>(pStem->GetObject()));
        ASSERT_NE(notes.back(), nullptr);
        before.push_back(notes.back()->GetNominalVelocity());
    }
    const int nSteps = window.pDocument->GetHistory().GetUndoCount();

    // From the top over the first note down to the foot at the last one of
    // the first measure, then the other way.
    for (bool bDescending : {true, false}) {
        const int x0 = notes.front()->GetNominalTime();
        const int x1 = notes.back()->GetNominalTime();
        const std::vector<CPoint> seen =
            DragThrough(pLane, {CPoint(x0, bDescending ? 0 : 127), CPoint(x1, bDescending ? 127 : 0)});
        // At the edges of the lane the way through pixels can give a height just outside 0 to 127,
        // so it is clamped before the line is computed.
        const CPoint a(seen[0].x, std::clamp(seen[0].y, 0, 127));
        const CPoint b(seen[1].x, std::clamp(seen[1].y, 0, 127));
        // The ends must fall exactly on the first and last note. Otherwise rounding could leave
        // one of these notes outside the stroke, and the line would not apply to it.
        ASSERT_EQ(a.x, x0);
        ASSERT_EQ(b.x, x1);
        for (size_t i = 0; i < notes.size(); ++i) {
            const int n = notes[i]->GetNominalTime();
            // This is a straight line in integers, with heights counted from the top. From (0, 0)
            // to (480, 127) a note at 240 gets 127 * 240 / 480 = 63 and so velocity 64. In the
            // other direction the product is negative and division truncates toward zero, giving
            // 127 - 63 = 64 and velocity 63. The first and last note must differ in time, or the
            // divisor would be zero.
            const int o = a.y + (b.y - a.y) * (n - a.x) / (b.x - a.x);
            EXPECT_EQ(notes[i]->GetNominalVelocity(), std::clamp(127 - o, 0, 127)) << i;
            // The stroke must reach both velocities of the note, not the nominal one alone.
            EXPECT_EQ(notes[i]->GetVelocity(), notes[i]->GetNominalVelocity()) << i;
        }
        if (bDescending) {
            EXPECT_GT(notes.front()->GetNominalVelocity(), notes.back()->GetNominalVelocity());
            KeepWindowShot(window.pFrame->GetSafeHwnd(), "MidiControllersViewTest_Velocities");
        } else {
            EXPECT_LT(notes.front()->GetNominalVelocity(), notes.back()->GetNominalVelocity());
        }
    }
    EXPECT_EQ(window.pDocument->GetHistory().GetUndoCount(), nSteps + 2);
    // There is one undo for each of the two strokes, after which the velocities from before the
    // first must be back.
    ASSERT_TRUE(window.pDocument->GetHistory().Undo());
    ASSERT_TRUE(window.pDocument->GetHistory().Undo());
    for (size_t i = 0; i < notes.size(); ++i)
        EXPECT_EQ(notes[i]->GetNominalVelocity(), before[i]) << i;
}

TEST_F(MidiControllersViewTest, DrawingPanAddsItsOwnEventsAsOneStepAndModulationStoresFourteenBits)
{
    ControllersWindow window = Open(MidiFileWithoutStaves());
    ASSERT_NE(window.pLane, nullptr);
    CMidiControllersView* pLane = window.pLane;
    CMidiTrack* pTrack = pLane->GetTrack();
    ASSERT_EQ(pTrack->GetStaff(), nullptr);
    const auto& cells = pLane->GetLayout().front();
    ASSERT_GE(cells.size(), 3u);
    const std::vector<CMidiControlEvent*> volumes = ControlChanges(pTrack, 7);
    std::vector<int> volumeValues;
    for (CMidiControlEvent* pVolume : volumes)
        volumeValues.push_back(pVolume->GetControlValue());
    // The track starts without any pan, so every pan event found later must come from a stroke.
    ASSERT_TRUE(ControlChanges(pTrack, 10).empty());
    const int nSteps = window.pDocument->GetHistory().GetUndoCount();

    // Pan drawn at 64 inside the second measure, from a quarter in to
    // past its middle: a change wherever the mouse went.
    pLane->SetLaneMode(11);
    const int nDivision = window.pDocument->GetMidi()->GetDivision();
    const int x0 = cells[1]->left + nDivision;
    // In a bar of four quarters at 480 ticks each, running from 1920 to 3840, the stroke would go
    // from 2400 to 2880 + 480 = 3360 and stay inside the bar.
    const int x1 = (cells[1]->left + cells[1]->right) / 2 + nDivision;
    const std::vector<CPoint> seen =
        DragThrough(pLane, {CPoint(x0, 127 - 64), CPoint((x0 + x1) / 2, 127 - 64), CPoint(x1, 127 - 64)});
    EXPECT_EQ(window.pDocument->GetHistory().GetUndoCount(), nSteps + 1);
    std::vector<CMidiControlEvent*> pans = ControlChanges(pTrack, 10);
    // The press and the two moves each leave one event, although all three are at the same height.
    ASSERT_EQ(pans.size(), 3u);
    EXPECT_EQ(pans[0]->GetNominalTime(), seen[0].x);
    EXPECT_EQ(pans[2]->GetNominalTime(), seen[2].x);
    // Pan has a fine partner: the drawn value is its coarse part.
    const int nDrawn = 127 - seen[0].y;
    for (CMidiControlEvent* pPan : pans) {
        // The coarse part sits above seven fine bits, so a drawn 64 is stored as 64 << 7 = 8192.
        EXPECT_EQ(pPan->GetControlValue(), nDrawn << 7);
        EXPECT_NE(pPan->GetInstrument(), nullptr);
    }
    // The lane: the default level up to the first change, then the drawn one.
    pLane->OnUpdate(nullptr, kMidiHintRebuild, nullptr);
    EXPECT_EQ(pLane->GetCarriedValues()[0], CMidiControllersView::kDefaultLevel);
    // The stroke begins a quarter into this cell, yet the cell already carries the drawn level, so
    // a carried value includes the changes within its own cell.
    EXPECT_EQ(pLane->GetCarriedValues()[1], nDrawn);
    EXPECT_EQ(pLane->GetCarriedValues().back(), nDrawn);
    KeepWindowShot(window.pFrame->GetSafeHwnd(), "MidiControllersViewTest_Pan");
    // Volume kept as it was.
    ASSERT_EQ(ControlChanges(pTrack, 7).size(), volumes.size());
    for (size_t i = 0; i < volumes.size(); ++i)
        EXPECT_EQ(volumes[i]->GetControlValue(), volumeValues[i]);

    // A second stroke over the first, rightwards at 100, leaves only its own
    // two ends; undo brings the three changes back with their values.
    const int nQuarter = nDivision;
    // The stroke starts half a quarter before the first pan event and ends half a quarter after
    // the last, so all three lie strictly inside it. Having only a press and one move, it leaves
    // two events.
    const std::vector<CPoint> over =
        DragThrough(pLane, {CPoint(x0 - nQuarter / 2, 127 - 100), CPoint(x1 + nQuarter / 2, 127 - 100)});
    pans = ControlChanges(pTrack, 10);
    ASSERT_EQ(pans.size(), 2u);
    EXPECT_EQ(pans[0]->GetCoarseValue(), 127 - over[0].y);
    EXPECT_EQ(window.pDocument->GetHistory().GetUndoCount(), nSteps + 2);
    ASSERT_TRUE(window.pDocument->GetHistory().Undo());
    pans = ControlChanges(pTrack, 10);
    // The list was fetched again after the undo, and the restored events must have their
    // instrument back as well as their value.
    ASSERT_EQ(pans.size(), 3u);
    for (CMidiControlEvent* pPan : pans) {
        EXPECT_EQ(pPan->GetCoarseValue(), nDrawn);
        EXPECT_NE(pPan->GetInstrument(), nullptr);
    }
    ASSERT_TRUE(window.pDocument->GetHistory().Undo());
    EXPECT_TRUE(ControlChanges(pTrack, 10).empty());
    pLane->OnUpdate(nullptr, kMidiHintRebuild, nullptr);

    // Modulation at the top of the lane: the coarse 127 of a 14-bit value.
    pLane->SetLaneMode(2);
    // One point makes a press and a release without a move, which is enough to add one event.
    // Height 0 stands for 127, stored as 127 * 128 = 16256.
    DragThrough(pLane, {CPoint(cells[2]->left, 0)});
    const std::vector<CMidiControlEvent*> modulation = ControlChanges(pTrack, 1);
    ASSERT_EQ(modulation.size(), 1u);
    EXPECT_EQ(modulation[0]->GetControlValue(), 127 * 128);
}

// Values are drawn only in notated times and never into a bar that
// repeats: such a stroke adds no event and no step.
TEST_F(MidiControllersViewTest, NothingIsDrawnInPerformedTimesNorIntoARepeatingBar)
{
    ControllersWindow window = Open(MidiFileWithoutStaves());
    ASSERT_NE(window.pLane, nullptr);
    CMidiControllersView* pLane = window.pLane;
    CMidiPart* pPart = pLane->GetPart();
    // Three systems are needed, because the second is made to repeat and the cells below are read
    // up to the third.
    ASSERT_GE(pPart->GetSystemCount(), 3);
    struct Refusal {
        const char* pszWhy;
        bool bPerformed;
        int nLane;
    };
    // In this order: the bar repeats from the second case on.
    for (const Refusal& c : {Refusal{"performed times", true, 11}, Refusal{"a repeating bar, pan", false, 11},
                             Refusal{"a repeating bar, tempo", false, CMidiControllersView::kModeTempo}}) {
        SCOPED_TRACE(c.pszWhy);
        pLane->SetTimeMode(c.bPerformed ? CMidiView::kTimeModePerformed : CMidiView::kTimeModeNotated);
        // Setting the count to 2 again in the third case changes nothing, as the bar already
        // repeats by then.
        if (!c.bPerformed)
            pPart->GetSystem(1)->SetBarCount(2);
        pLane->SetLaneMode(c.nLane);
        // The rebuild must come before the cells are read, so that the layout reflects the time
        // mode and the repeat just set.
        pLane->OnUpdate(nullptr, kMidiHintRebuild, nullptr);
        const auto& cells = pLane->GetLayout().front();
        ASSERT_GE(cells.size(), 3u);
        // The snapshots are taken anew in each case, after its setup, so only the stroke itself
        // can make a difference.
        const std::vector<std::pair<int, int>> tempos = TempoChanges(pPart);
        const int nSteps = window.pDocument->GetHistory().GetUndoCount();
        // Within the second bar's first pass.
        DragThrough(pLane, {CPoint(cells[1]->left + 20, 127 - 90), CPoint(cells[1]->left + 60, 127 - 90),
                            CPoint(cells[1]->right - 20, 127 - 30)});
        // Alone this proves little, because the button has been released by now. The event lists
        // and the undo count show that nothing was drawn.
        EXPECT_FALSE(pLane->IsDrawing());
        EXPECT_TRUE(ControlChanges(pLane->GetTrack(), 10).empty());
        EXPECT_EQ(TempoChanges(pPart), tempos);
        EXPECT_EQ(window.pDocument->GetHistory().GetUndoCount(), nSteps);
    }
}

TEST_F(MidiControllersViewTest, ValuesOfATrackThatPlaysAStaffAreNotDrawn)
{
    ControllersWindow window = Open(SuiteFile("01a-Pitches-Pitches.xml"));
    ASSERT_NE(window.pLane, nullptr);
    CMidiControllersView* pLane = window.pLane;
    ASSERT_NE(pLane->GetTrack(), nullptr);
    // The staff is the condition under test: the stroke below must be refused because of it, so
    // its absence would make the test meaningless.
    ASSERT_NE(pLane->GetTrack()->GetStaff(), nullptr);
    const int nSteps = window.pDocument->GetHistory().GetUndoCount();
    pLane->SetLaneMode(11);
    const auto& cells = pLane->GetLayout().front();
    ASSERT_FALSE(cells.empty());
    // The stroke runs across 190 ticks and between two heights, so if it were accepted it would
    // leave pan events and an undo step behind.
    DragThrough(pLane, {CPoint(cells[0]->left + 10, 20), CPoint(cells[0]->left + 200, 40)});
    EXPECT_FALSE(pLane->IsDrawing());
    EXPECT_TRUE(ControlChanges(pLane->GetTrack(), 10).empty());
    EXPECT_EQ(window.pDocument->GetHistory().GetUndoCount(), nSteps);
}

} // namespace
} // namespace qv
