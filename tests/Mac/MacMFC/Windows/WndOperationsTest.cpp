// Window operations on widgets: geometry, showing, enabling, focus, repaint
// requests, the cached device context, texts of windows and controls, check
// buttons, window timers, scroll bars, message boxes and data exchange.
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Core/Exceptions.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Mac/MacMFC/Windows/Timers.h"
#include "Mac/MacMFC/Windows/Wnd.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

#include "BackgroundWait.h"
#include "ModalBoxDriver.h"
#include "WndTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>
#include <memory>

namespace qv {
namespace {

using test::FlushDeferredDeletes;
using test::RunEventsUntil;

// A widget that counts its paint events.
class PaintCounter : public QWidget {
public:
    explicit PaintCounter(QWidget* pParent = nullptr) : QWidget(pParent) {}
    int m_nPaints = 0;

protected:
    // Draws nothing; the number of calls is all that the repaint tests need.
    void paintEvent(QPaintEvent*) override { ++m_nPaints; }
};

// A window over a widget the test owns; the window lets go of it first.
template <typename TWidget = QWidget>
struct Attached {
    explicit Attached(QWidget* pParent = nullptr) : widget(pParent) { wnd.Attach(&widget); }
    Attached(QWidget* pParent, int nID, DWORD nKind) : widget(pParent)
    {
        // The ID and kind are set before attaching, so they are already there when the window
        // first sees the widget.
        SetControlIDProperty(&widget, ControlID{nID, nKind});
        wnd.Attach(&widget);
    }
    // Members are destroyed in reverse order, the window before the widget. Detaching first means
    // that the window no longer has a widget when its own destructor runs.
    ~Attached() { wnd.Detach(); }

    // A member, not a heap object, so a parent widget must not delete it. Declare a child's
    // Attached after its parent's: it is then destroyed first and leaves the parent's list of
    // children.
    TWidget widget;
    CWnd wnd;
};

class WndOperationsTest : public ::testing::Test {
protected:
    // Posted tasks (timer expiries) run through the application's filter.
    void SetUp() override { QCoreApplication::instance()->installEventFilter(&m_tasks); }
    void TearDown() override { FlushDeferredDeletes(); }

    // Not removed in TearDown: Qt drops an event filter when the filter object is destroyed, which
    // happens with the fixture after each test.
    GlobalEventFilter m_tasks;
};

// ------------------------------------------------------------------ geometry

TEST_F(WndOperationsTest, MovingAWindowSetsItsFrameRectangle)
{
    Attached<> top;
    // The last two arguments are width and height, so the right edge is 10 + 300 = 310 and the
    // bottom 20 + 200 = 220.
    top.wnd.MoveWindow(10, 20, 300, 200);
    CRect rect;
    ASSERT_TRUE(top.wnd.GetWindowRect(&rect));
    EXPECT_EQ(rect, CRect(10, 20, 310, 220));
    const CRect moved(30, 40, 130, 90);
    // The rectangle form takes edges instead: 130 - 30 gives a width of 100, and 90 - 40 a height
    // of 50.
    top.wnd.MoveWindow(&moved);
    EXPECT_EQ(top.widget.geometry(), QRect(30, 40, 100, 50));

    CWnd none;
    EXPECT_FALSE(none.GetWindowRect(&rect));
    none.MoveWindow(1, 2, 3, 4);
}

TEST_F(WndOperationsTest, ClientAndScreenCoordinates)
{
    Attached<> top;
    top.widget.setGeometry(100, 50, 200, 200);
    Attached<> child(&top.widget);
    child.widget.setGeometry(5, 7, 20, 20);

    // The child sits at (5, 7) in its parent, so its point (1, 1) is the parent's (6, 8).
    POINT point{1, 1};
    child.wnd.ClientToScreen(&point);
    EXPECT_EQ(CPoint(point), CPoint(top.widget.mapToGlobal(QPoint(6, 8))));
    child.wnd.ScreenToClient(&point);
    EXPECT_EQ(CPoint(point), CPoint(1, 1));

    // Both corners must move by the same amount, which keeps the size of 10 by 5.
    RECT rect{2, 3, 12, 8};
    child.wnd.ClientToScreen(&rect);
    const QPoint corner = child.widget.mapToGlobal(QPoint(2, 3));
    EXPECT_EQ(CRect(rect), CRect(corner.x(), corner.y(), corner.x() + 10, corner.y() + 5));
    child.wnd.ScreenToClient(&rect);
    EXPECT_EQ(CRect(rect), CRect(2, 3, 12, 8));
}

TEST_F(WndOperationsTest, SetWindowPosOnAControlAppliesOnlyWhatTheFlagsAllow)
{
    Attached<> parent;
    Attached<QLineEdit> edit(&parent.widget, 7, kKindEdit);
    edit.widget.setGeometry(4, 5, 60, 20);
    // The 99s must be ignored because of the flag; only the size of 80 by 30 is applied.
    EXPECT_TRUE(edit.wnd.SetWindowPos(nullptr, 99, 99, 80, 30, 0x0002 /*SWP_NOMOVE*/));
    EXPECT_EQ(edit.widget.geometry(), QRect(4, 5, 80, 30));
    EXPECT_TRUE(edit.wnd.SetWindowPos(nullptr, 10, 11, 1, 1, 0x0001 /*SWP_NOSIZE*/));
    EXPECT_EQ(edit.widget.geometry(), QRect(10, 11, 80, 30));
}

TEST_F(WndOperationsTest, SetWindowPosRaisesAWindowOnlyWithoutNoZOrder)
{
    Attached<> parent;
    Attached<> lower(&parent.widget);
    Attached<> upper(&parent.widget);
    lower.widget.setGeometry(1, 2, 30, 40);
    // Qt keeps child widgets in stacking order, and raising one moves it to the end of the list,
    // so the last child is the topmost.
    const auto topChild = [&] { return parent.widget.children().last(); };
    ASSERT_EQ(topChild(), &upper.widget);

    const UINT keep = 0x0001 | 0x0002; // SWP_NOSIZE | SWP_NOMOVE
    EXPECT_TRUE(lower.wnd.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, keep | 0x0004 /*SWP_NOZORDER*/));
    EXPECT_EQ(topChild(), &upper.widget);
    EXPECT_TRUE(lower.wnd.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, keep));
    EXPECT_EQ(topChild(), &lower.widget);
    EXPECT_EQ(lower.widget.geometry(), QRect(1, 2, 30, 40));

    // The zero size is ignored because of SWP_NOSIZE, while the move and the hiding both take
    // effect in one call.
    EXPECT_TRUE(lower.wnd.SetWindowPos(nullptr, 3, 4, 0, 0, 0x0001 | 0x0080 /*SWP_HIDEWINDOW*/));
    EXPECT_EQ(lower.widget.geometry(), QRect(3, 4, 30, 40));
    EXPECT_TRUE(lower.widget.isHidden());
    // Here the zero position is ignored, so the window stays at (3, 4) and only gets its new size.
    EXPECT_TRUE(lower.wnd.SetWindowPos(nullptr, 0, 0, 50, 60, 0x0002 | 0x0040 /*SWP_SHOWWINDOW*/));
    EXPECT_FALSE(lower.widget.isHidden());
    EXPECT_EQ(lower.widget.geometry(), QRect(3, 4, 50, 60));
}

TEST_F(WndOperationsTest, RepositionBarsAnswersOnlyTheQueries)
{
    Attached<> top;
    top.widget.resize(120, 80);
    const CRect given(5, 6, 7, 8);
    CRect out(1, 1, 1, 1);
    // Query 1 without a given rectangle answers the client area, 120 by 80.
    top.wnd.RepositionBars(0, 0xFFFF, 0, 1, &out, nullptr, TRUE);
    EXPECT_EQ(out, CRect(0, 0, 120, 80));
    // Query 0x8001 also answers with the rectangle, but the given one replaces the client area.
    top.wnd.RepositionBars(0, 0xFFFF, 0, 0x8001, &out, &given, TRUE);
    EXPECT_EQ(out, given);
    top.wnd.RepositionBars(0, 0xFFFF, 0, 1, &out, nullptr, FALSE);
    EXPECT_EQ(out, CRect(0, 0, 120, 80));
    // With a given rectangle and no stretching, the answer is an empty rectangle at the origin,
    // not a copy of the given one.
    top.wnd.RepositionBars(0, 0xFFFF, 0, 1, &out, &given, FALSE);
    EXPECT_TRUE(out.IsRectNull());
    // Values that no query would produce, to show that mode 0 leaves the output untouched.
    out = CRect(9, 9, 9, 9);
    top.wnd.RepositionBars(0, 0xFFFF, 0, 0, &out, nullptr, TRUE);
    EXPECT_EQ(out, CRect(9, 9, 9, 9));
}

TEST_F(WndOperationsTest, WindowGeometryIsSavedAndRestored)
{
    Attached<> top;
    top.widget.setGeometry(40, 50, 220, 110);
    const QByteArray saved = top.wnd.SaveWindowGeometry();
    EXPECT_FALSE(saved.isEmpty());
    top.widget.setGeometry(0, 0, 10, 10);
    EXPECT_TRUE(top.wnd.RestoreWindowGeometry(saved));
    // Only the size is compared; the position after restoring is not checked.
    EXPECT_EQ(top.widget.size(), QSize(220, 110));

    CWnd none;
    EXPECT_TRUE(none.SaveWindowGeometry().isEmpty());
    // Valid saved data does not help without a widget; the answer is still false.
    EXPECT_FALSE(none.RestoreWindowGeometry(saved));
}

// --------------------------------------------------------------- visibility

TEST_F(WndOperationsTest, ShowWindowCommandsOfWindows)
{
    Attached<> top;
    top.widget.setGeometry(20, 30, 200, 100);
    // The numbers are the Win32 show commands: 5 shows, 6 minimises, 1 shows normally, 3 maximises
    // and 0 hides. The commands 10 and -1 are refused.
    EXPECT_TRUE(top.wnd.ShowWindow(5));
    EXPECT_TRUE(top.wnd.IsWindowVisible());
    EXPECT_TRUE(top.wnd.ShowWindow(6));
    EXPECT_TRUE(top.wnd.IsIconic());
    EXPECT_TRUE(top.wnd.ShowWindow(1));
    top.widget.showNormal();
    EXPECT_TRUE(top.wnd.ShowWindow(3));
    EXPECT_TRUE(top.wnd.IsZoomed());
    EXPECT_TRUE(top.wnd.ShowWindow(0));
    EXPECT_FALSE(top.wnd.IsWindowVisible());
    EXPECT_FALSE(top.wnd.ShowWindow(10));
    EXPECT_FALSE(top.wnd.ShowWindow(-1));
}

TEST_F(WndOperationsTest, RestoringMovesBackToTheRectangleSavedBeforeMaximising)
{
    Attached<> top;
    top.widget.setGeometry(20, 30, 200, 100);
    top.widget.show();
    CRect before;
    top.wnd.GetWindowRect(&before);
    // Maximising is the step that stores the current rectangle for a later restore.
    top.wnd.ShowWindow(3);
    top.widget.showNormal();
    // Moves the widget elsewhere through Qt, so that the restore can only succeed from the
    // rectangle the window stored.
    top.widget.setGeometry(0, 0, 50, 50);
    EXPECT_TRUE(top.wnd.ShowWindow(9));
    CRect after;
    top.wnd.GetWindowRect(&after);
    EXPECT_EQ(after, before);
}

TEST_F(WndOperationsTest, ShowWindowCommandsOfControls)
{
    Attached<> parent;
    parent.widget.show();
    Attached<QLineEdit> edit(&parent.widget, 3, kKindEdit);
    EXPECT_TRUE(edit.wnd.ShowWindow(0));
    EXPECT_TRUE(edit.widget.isHidden());
    EXPECT_TRUE(edit.wnd.ShowWindow(5));
    EXPECT_FALSE(edit.widget.isHidden());
    EXPECT_FALSE(edit.wnd.ShowWindow(3)) << "controls are not maximised";
    EXPECT_FALSE(edit.wnd.ShowWindow(6));
}

TEST_F(WndOperationsTest, ShowingWithoutAWidgetReportsNotAWindow)
{
    CWnd none;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(none.ShowWindow(1));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "CWnd::ShowWindow() : not a window\n");
}

TEST_F(WndOperationsTest, EnablingAnswersWhetherTheWindowWasDisabled)
{
    Attached<> top;
    // The result describes the state before the call: false while the window was still enabled,
    // then true for both calls made while it was disabled.
    EXPECT_FALSE(top.wnd.EnableWindow(FALSE));
    EXPECT_FALSE(top.wnd.IsWindowEnabled());
    EXPECT_TRUE(top.wnd.EnableWindow(FALSE));
    EXPECT_TRUE(top.wnd.EnableWindow(TRUE));
    EXPECT_TRUE(top.wnd.IsWindowEnabled());
    CWnd none;
    EXPECT_FALSE(none.EnableWindow(TRUE));
    EXPECT_FALSE(none.IsWindowEnabled());
}

TEST_F(WndOperationsTest, SetFocusAnswersTheControlThatHadTheFocus)
{
    Attached<> dialog;
    Attached<QLineEdit> first(&dialog.widget, 1, kKindEdit);
    Attached<QLineEdit> second(&dialog.widget, 2, kKindEdit);
    dialog.widget.show();
    // Qt gives keyboard focus only within the active window, so the dialog has to be active first.
    QApplication::setActiveWindow(&dialog.widget);
    first.widget.setFocus();
    ASSERT_TRUE(RunEventsUntil([&] { return first.widget.hasFocus(); }));
    // The previous focus is a Qt widget; the answer must be the window attached to it, so both
    // controls need one.
    EXPECT_EQ(second.wnd.SetFocus(), &first.wnd);
    EXPECT_TRUE(RunEventsUntil([&] { return second.widget.hasFocus(); }));
}

// ------------------------------------------------------------------ painting

TEST_F(WndOperationsTest, RedrawRepaintsAtOnceOrLater)
{
    Attached<PaintCounter> top;
    top.widget.resize(50, 50);
    top.widget.show();
    // Waits for the first paint, so that it is part of the starting count and not mistaken for a
    // requested one.
    RunEventsUntil([&] { return top.widget.m_nPaints > 0; });
    const int nPaints = top.widget.m_nPaints;
    // 0x0101 joins 0x0001 (invalidate) with 0x0100 (update now). The call below leaves out the
    // second, so its paint waits for the event loop.
    EXPECT_TRUE(top.wnd.RedrawWindow(nullptr, nullptr, 0x0101));
    EXPECT_EQ(top.widget.m_nPaints, nPaints + 1) << "RDW_UPDATENOW paints before returning";
    EXPECT_TRUE(top.wnd.RedrawWindow(nullptr, nullptr, 0x0001));
    EXPECT_EQ(top.widget.m_nPaints, nPaints + 1);
    EXPECT_TRUE(RunEventsUntil([&] { return top.widget.m_nPaints == nPaints + 2; }));
    top.wnd.Invalidate();
    EXPECT_TRUE(RunEventsUntil([&] { return top.widget.m_nPaints == nPaints + 3; }));
    CRgn region;
    EXPECT_TRUE(top.wnd.RedrawWindow(nullptr, &region, 0x0101));
    EXPECT_EQ(top.widget.m_nPaints, nPaints + 3) << "nothing is drawn for a region";
    EXPECT_FALSE(CWnd().RedrawWindow());
}

TEST_F(WndOperationsTest, TheCachedContextLivesUntilTheLastRelease)
{
    Attached<> top;
    top.widget.resize(70, 30);
    CDC* pDC = top.wnd.GetDC();
    ASSERT_NE(pDC, nullptr);
    // The second GetDC returns the same context and counts as another use, so two releases are
    // needed below.
    EXPECT_EQ(top.wnd.GetDC(), pDC);
    // Kept separately because pDC must not be used after the last release; the handle then serves
    // only as a lookup key.
    HDC hDC = pDC->m_hDC;
    EXPECT_EQ(CDC::FromHandle(hDC), pDC);
    EXPECT_EQ(pDC->GetWindow(), &top.wnd);
    CRect clip;
    EXPECT_EQ(pDC->GetClipBox(&clip), NULLREGION) << "nothing clipped until a region is selected";
    // The box is the whole widget even though the result says that no region is set.
    EXPECT_EQ(clip, CRect(0, 0, 70, 30));
    EXPECT_GT(pDC->GetTextExtent(CString("measure")).cx, 0);

    EXPECT_TRUE(top.wnd.ReleaseDC(pDC));
    EXPECT_EQ(CDC::FromHandle(hDC), pDC);
    EXPECT_TRUE(top.wnd.ReleaseDC(pDC));
    EXPECT_EQ(CDC::FromHandle(hDC), nullptr);

    Attached<> other;
    CDC* pFirst = top.wnd.GetDC();
    CDC* pSecond = other.wnd.GetDC();
    EXPECT_TRUE(pFirst->m_hDC->isActive());
    EXPECT_TRUE(pSecond->m_hDC->isActive()) << "every window measures on a painter of its own";
    top.wnd.ReleaseDC(pFirst);
    other.wnd.ReleaseDC(pSecond);
}

// ---------------------------------------------------------------------- text

TEST_F(WndOperationsTest, TextOfWindowsAndControlsByKind)
{
    Attached<> dialog;
    // The text holds a note sign as three UTF-8 bytes, so the round trip also checks the
    // conversion to and from Qt's strings.
    dialog.wnd.SetWindowText("Tempo \xE2\x99\xA9");
    CString text;
    dialog.wnd.GetWindowText(text);
    EXPECT_EQ(text, "Tempo \xE2\x99\xA9");

    Attached<QLineEdit> edit(&dialog.widget, 1, kKindEdit);
    Attached<QPushButton> button(&dialog.widget, 2, kKindButton);
    Attached<QGroupBox> group(&dialog.widget, 3, kKindGroupBox);
    Attached<QLabel> label(&dialog.widget, 4, kKindStatic);
    Attached<QCheckBox> check(&dialog.widget, 5, kKindCheckBox);
    Attached<QComboBox> combo(&dialog.widget, 6, kKindComboBox);
    Attached<QComboBox> editCombo(&dialog.widget, 7, kKindEditComboBox);
    editCombo.widget.setEditable(true);

    edit.wnd.SetWindowText("Allegro");
    button.wnd.SetWindowText("OK");
    group.wnd.SetWindowText("Tempo");
    label.wnd.SetWindowText("Fine");
    check.wnd.SetWindowText("Loop");
    // Qt makes the first item added to an empty combo box the current one, which gives the box a
    // text to keep.
    combo.widget.addItem("first");
    combo.wnd.SetWindowText("ignored");
    editCombo.wnd.SetWindowText("typed");

    EXPECT_EQ(edit.widget.text(), "Allegro");
    EXPECT_EQ(button.widget.text(), "OK");
    EXPECT_EQ(group.widget.title(), "Tempo");
    EXPECT_EQ(label.widget.text(), "Fine");
    EXPECT_EQ(check.widget.text(), "Loop");
    EXPECT_EQ(combo.widget.currentText(), "first") << "a plain combo box keeps its text";
    EXPECT_EQ(editCombo.widget.currentText(), "typed");

    // Pairs each control with the text it should read back. The check box is the exception: its
    // text can be set, but reading leaves the caller's string as it was.
    const struct {
        CWnd* pWnd;
        const char* expected;
    } reads[] = {{&edit.wnd, "Allegro"}, {&button.wnd, "OK"},   {&group.wnd, "Tempo"},
                 {&label.wnd, "Fine"},   {&combo.wnd, "first"}, {&editCombo.wnd, "typed"},
                 {&check.wnd, "unchanged"}};
    for (const auto& read : reads) {
        // A fresh marker for each control shows whether GetWindowText wrote anything.
        CString value("unchanged");
        read.pWnd->GetWindowText(value);
        EXPECT_EQ(value, read.expected);
    }
}

TEST_F(WndOperationsTest, DialogItemTextAndNumbers)
{
    Attached<> dialog;
    Attached<QLineEdit> edit(&dialog.widget, 11, kKindEdit);
    dialog.wnd.SetDlgItemInt(11, 4294967295u, FALSE);
    EXPECT_EQ(edit.widget.text(), "-1");
    dialog.wnd.SetDlgItemText(11, "42 bars");
    CString text;
    // The result is the length of the text, 7 for "42 bars".
    EXPECT_EQ(dialog.wnd.GetDlgItemText(11, text), 7);
    EXPECT_EQ(text, "42 bars");
    BOOL bFound = FALSE;
    // Reading stops at the first character that is not a digit, and the trailing text still counts
    // as found.
    EXPECT_EQ(dialog.wnd.GetDlgItemInt(11, &bFound), 42u);
    EXPECT_TRUE(bFound);

    dialog.wnd.SetDlgItemText(99, "nowhere");
    // Filled beforehand to show that a missing control empties the string instead of leaving it.
    text = "old";
    EXPECT_EQ(dialog.wnd.GetDlgItemText(99, text), 0);
    EXPECT_TRUE(text.IsEmpty());
    // bFound is still TRUE from the call above, so this also proves that it is reset.
    EXPECT_EQ(dialog.wnd.GetDlgItemInt(99, &bFound), 0u);
    EXPECT_FALSE(bFound);
}

TEST_F(WndOperationsTest, CheckButtonsByIdAndKind)
{
    Attached<> dialog;
    Attached<QCheckBox> check(&dialog.widget, 20, kKindCheckBox);
    Attached<QRadioButton> radio1(&dialog.widget, 21, kKindRadioButton);
    Attached<QRadioButton> radio2(&dialog.widget, 22, kKindRadioButton);
    Attached<QRadioButton> radio3(&dialog.widget, 23, kKindRadioButton);
    // Switches off Qt's own exclusive behaviour, so that unchecking the other buttons is the work
    // of CheckRadioButton alone.
    for (QRadioButton* pRadio : {&radio1.widget, &radio2.widget, &radio3.widget})
        pRadio->setAutoExclusive(false);

    dialog.wnd.CheckDlgButton(20, 1);
    EXPECT_TRUE(check.widget.isChecked());
    EXPECT_EQ(dialog.wnd.IsDlgButtonChecked(20), 1u);
    dialog.wnd.CheckDlgButton(20, 2);
    EXPECT_TRUE(check.widget.isChecked()) << "only states 0 and 1 are set";
    dialog.wnd.CheckDlgButton(20, 0);
    EXPECT_EQ(dialog.wnd.IsDlgButtonChecked(20), 0u);
    EXPECT_EQ(dialog.wnd.IsDlgButtonChecked(77), 2u) << "no such button";

    radio1.widget.setChecked(true);
    // The first two numbers bound the group and the third is the button to check; the others in 21
    // to 23 are cleared.
    dialog.wnd.CheckRadioButton(21, 23, 22);
    EXPECT_FALSE(radio1.widget.isChecked());
    EXPECT_TRUE(radio2.widget.isChecked());
    EXPECT_FALSE(radio3.widget.isChecked());
    EXPECT_EQ(dialog.wnd.IsDlgButtonChecked(22), 1u);
}

// -------------------------------------------------------------------- timers

class CTickingWnd : public CWnd {
public:
    // Skips the base handler and only notes the id, in order of arrival.
    void OnTimer(UINT_PTR nIDEvent) override { m_ticks.push_back(nIDEvent); }
    std::vector<UINT_PTR> m_ticks;
};

// At namespace scope because the procedure is a plain function and cannot capture a local flag.
bool s_bProcedureCalled = false;
void TimerProcedure(HWND, UINT, UINT_PTR, DWORD)
{
    s_bProcedureCalled = true;
}

TEST_F(WndOperationsTest, WindowTimersReportToOnTimer)
{
    QWidget widget;
    CTickingWnd wnd;
    wnd.Attach(&widget);
    EXPECT_EQ(wnd.SetTimer(7, 5, &TimerProcedure), 7u);
    // Waiting for three ticks from one SetTimer call shows that the timer repeats.
    ASSERT_TRUE(RunEventsUntil([&] { return wnd.m_ticks.size() >= 3; }));
    EXPECT_EQ(wnd.m_ticks[0], 7u);
    EXPECT_FALSE(s_bProcedureCalled) << "the procedure is kept, never called";

    EXPECT_EQ(wnd.SetTimer(7, 1000, nullptr), 7u) << "the same id replaces the timer";
    EXPECT_TRUE(wnd.KillTimer(7));
    // Had the second SetTimer added a timer instead of replacing it, one with id 7 would still be
    // left to kill here.
    EXPECT_FALSE(wnd.KillTimer(7));
    EXPECT_FALSE(wnd.KillTimer(8));
    const std::size_t ticks = wnd.m_ticks.size();
    QCoreApplication::processEvents();
    EXPECT_EQ(wnd.m_ticks.size(), ticks);
    wnd.Detach();
}

TEST_F(WndOperationsTest, ExpiriesQueuedBeforeTheTimerGoesDoNothing)
{
    QWidget widget;
    CTickingWnd wnd;
    wnd.Attach(&widget);
    {
        CWndTimer live(&wnd, 3);
        // Called by hand in place of an expiry. It only posts the tick, which processEvents then
        // delivers.
        live.OnTimer();
        QCoreApplication::processEvents();
        EXPECT_EQ(wnd.m_ticks, std::vector<UINT_PTR>{3});
        // Posts a second tick that is still queued when the timer is destroyed at the end of the
        // block.
        live.OnTimer();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(wnd.m_ticks.size(), 1u) << "the expiry posted before the timer went is dropped";

    // A timer without a window may expire too; its tick has nowhere to go and is ignored.
    CWndTimer orphan(nullptr, 4);
    orphan.OnTimer();
    QCoreApplication::processEvents();
    EXPECT_EQ(wnd.m_ticks.size(), 1u);
    wnd.Detach();
}

// --------------------------------------------------------------- scroll bars

class CScrolledWnd : public CWnd {
public:
    // Answers the control for one bar at a time; other values, including SB_BOTH, give null. The
    // test sets the pointers, so it decides which bars exist.
    CScrollBar* GetScrollBarCtrl(int nBar) const override
    {
        return nBar == SB_HORZ ? m_pHorz : nBar == SB_VERT ? m_pVert : nullptr;
    }
    CScrollBar* m_pHorz = nullptr;
    CScrollBar* m_pVert = nullptr;
};

TEST_F(WndOperationsTest, ScrollBarOperationsGoThroughTheWindowsControls)
{
    QWidget widget;
    CScrolledWnd wnd;
    wnd.Attach(&widget);
    CScrollBar horz, vert;
    ASSERT_TRUE(horz.Create(0, CRect(0, 0, 100, 16), &wnd, 501));
    ASSERT_TRUE(vert.Create(SBS_VERT, CRect(0, 0, 16, 100), &wnd, 502));
    wnd.m_pHorz = &horz;

    wnd.SetScrollRange(SB_HORZ, 0, 50);
    EXPECT_EQ(wnd.GetScrollLimit(SB_HORZ), 50);
    wnd.SetScrollPos(SB_HORZ, 20);
    EXPECT_EQ(wnd.GetScrollPos(SB_HORZ), 20);
    SCROLLINFO info;
    // The mask asks for the position only, so the range set above is left alone.
    info.fMask = SIF_POS;
    info.nPos = 30;
    EXPECT_TRUE(wnd.SetScrollInfo(SB_HORZ, &info));
    EXPECT_EQ(wnd.GetScrollPos(SB_HORZ), 30);

    EXPECT_EQ(wnd.GetScrollPos(SB_VERT), 0) << "no vertical control yet";
    EXPECT_EQ(wnd.GetScrollLimit(SB_VERT), 0);
    // Without a control the two setters answer differently: SetScrollPos still reports success,
    // SetScrollInfo does not.
    EXPECT_TRUE(wnd.SetScrollPos(SB_VERT, 5));
    EXPECT_FALSE(wnd.SetScrollInfo(SB_VERT, &info));

    wnd.m_pVert = &vert;
    wnd.SetScrollRange(SB_VERT, 0, 10);
    wnd.EnableScrollBarCtrl(SB_BOTH, FALSE);
    for (CScrollBar* pBar : {&horz, &vert}) {
        // Starting at -1 makes sure that the 0 checked below was written by the call.
        int nMin = -1, nMax = -1;
        pBar->GetScrollRange(&nMin, &nMax);
        EXPECT_EQ(nMax, 0) << "disabling empties the range";
        EXPECT_FALSE(pBar->IsWindowEnabled());
    }
    wnd.EnableScrollBarCtrl(SB_VERT, TRUE);
    EXPECT_TRUE(vert.IsWindowEnabled());
    EXPECT_FALSE(horz.IsWindowEnabled());
    // The controls go while their parent widget and window still exist, and the window detaches
    // last.
    horz.DestroyWindow();
    vert.DestroyWindow();
    wnd.Detach();
}

// --------------------------------------------------- messages and exchange

TEST_F(WndOperationsTest, MessageBoxesDefaultToTheProductTitle)
{
    Attached<> top;
    {
        // The driver must exist before the call, because MessageBox does not return until the box
        // is answered. The block ends it before the second driver is made.
        testing::ModalBoxDriver driver(QMessageBox::Ok);
        EXPECT_EQ(top.wnd.MessageBox("Score saved.", nullptr, 0x40), 1);
        EXPECT_EQ(driver.m_strTitle, "Quavermill 64 ZR Ballader Edition");
        EXPECT_EQ(driver.m_strText, "Score saved.");
        EXPECT_EQ(driver.m_pParent, &top.widget);
    }
    testing::ModalBoxDriver driver(QMessageBox::No);
    // The No button comes back as the Win32 value 7, and the given title replaces the default one.
    EXPECT_EQ(top.wnd.MessageBox("Replace?", "Import", 0x24), 7);
    EXPECT_EQ(driver.m_strTitle, "Import");
}

class CExchangingWnd : public CWnd {
public:
    void DoDataExchange(CDataExchange* pDX) override
    {
        // Stored before either throw, so the direction is known even when the exchange fails.
        m_bSaved = pDX->m_bSaveAndValidate;
        if (m_nFailure == 1)
            AfxThrowUserException();
        if (m_nFailure == 2)
            AfxThrowFileException(CFileException::diskFull);
    }
    int m_nFailure = 0;
    // The starting value counts as true, so the first check for false passes only if
    // DoDataExchange really ran.
    BOOL m_bSaved = -1;
};

TEST_F(WndOperationsTest, UpdateDataTurnsExchangeFailuresIntoFalse)
{
    QWidget widget;
    CExchangingWnd wnd;
    wnd.Attach(&widget);
    EXPECT_TRUE(wnd.UpdateData(FALSE));
    EXPECT_FALSE(wnd.m_bSaved);
    wnd.m_nFailure = 1;
    EXPECT_FALSE(wnd.UpdateData(TRUE));
    EXPECT_TRUE(wnd.m_bSaved);
    // Both kinds of exception, the user's and the file's, have to end inside UpdateData and come
    // back as FALSE.
    wnd.m_nFailure = 2;
    EXPECT_FALSE(wnd.UpdateData());
    wnd.Detach();
}

} // namespace
} // namespace qv
