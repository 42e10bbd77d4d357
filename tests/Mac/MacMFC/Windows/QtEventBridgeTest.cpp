/*
 * Drives the bridge that turns Qt events into MFC-style handler calls and checks both the calls
 * made and whether the widget still gets the event. In the window tests, Send passes an event
 * synchronously to a real widget whose window has an event filter on it; the window's handlers log
 * text lines, and the widget logs what got past the filter. Characters and cursor requests are
 * posted, so they show up only after DeliverPosted. Later tests cover tasks that run through a
 * filter on the application object, and small filters that call lambdas or step a spin box.
 */
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Mac/MacMFC/Windows/Wnd.h"

#include "WndTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSpinBox>
#include <QWheelEvent>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace qv {
namespace {

using test::FlushDeferredDeletes;

// A widget that records which events reach its own handlers.
class CReceiverWidget : public QWidget {
public:
    explicit CReceiverWidget(QWidget* pParent = nullptr) : QWidget(pParent) {}
    // Event type numbers in order of arrival. Send clears the list first, so afterwards it
    // describes one send only.
    std::vector<int> m_delivered;

protected:
    // Qt calls event filters before event(), so an entry here proves that the filter did not
    // consume the event.
    bool event(QEvent* pEvent) override
    {
        m_delivered.push_back(int(pEvent->type()));
        return QWidget::event(pEvent);
    }
};

// Builds one log line from the name and the values, separated by spaces: {5, 5, 6} with "ldown"
// gives "ldown 5 5 6". Taking long long lets UINT, int and short arguments share one list without
// narrowing.
std::string CallText(std::initializer_list<long long> values, const char* pszName)
{
    std::string text = pszName;
    for (long long value : values)
        text += " " + std::to_string(value);
    return text;
}

// A window over a CReceiverWidget that records its handler calls. Handlers
// named in m_defaultHandlers call the library's default instead.
class CEventWnd : public test::CTestWidgetWnd<CReceiverWidget> {
public:
    // Handler calls in order. The tests compare the whole list, so an extra, missing or swapped
    // call fails them.
    std::vector<std::string> m_calls;
    // When false, OnMouseActivate answers 0 instead of the library's result, and the press then
    // stops at the window.
    bool m_bActivateByDefault = true;
    bool m_bCloseByDefault = true;
    // Takes precedence over m_bCloseByDefault. With both false, OnClose only logs the call.
    bool m_bCloseCallsDefault = false;

    // The cast holds because the base class is instantiated with CReceiverWidget. After the window
    // is destroyed m_hWnd is null, and so is the result.
    CReceiverWidget* Receiver() const { return static_cast<CReceiverWidget*>(m_hWnd); }

    // Only the listed types are turned into handler calls. The last two are the bridge's own event
    // types, which reach the widget through the posted queue; they must be listed too, or the
    // cursor and character handlers would stay silent.
    void InstallEventFilters() override
    {
        InstallEventFilter({QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseMove, QEvent::KeyPress, QEvent::KeyRelease, QEvent::Leave, QEvent::Move,
                            QEvent::Resize, QEvent::Show, QEvent::Hide, QEvent::Close, QEvent::Wheel,
                            QEvent::ContextMenu, QEvent::InputMethod, kSetCursorEventType, kCharEventType});
    }
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) override
    {
        m_calls.push_back("activate");
        return m_bActivateByDefault ? CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message) : 0;
    }
    void OnLButtonDown(UINT nFlags, CPoint pt) override { m_calls.push_back(CallText({nFlags, pt.x, pt.y}, "ldown")); }
    void OnLButtonUp(UINT nFlags, CPoint pt) override { m_calls.push_back(CallText({nFlags, pt.x, pt.y}, "lup")); }
    void OnRButtonDblClk(UINT nFlags, CPoint pt) override { m_calls.push_back(CallText({nFlags, pt.x, pt.y}, "rdbl")); }
    void OnMouseMove(UINT nFlags, CPoint pt) override { m_calls.push_back(CallText({nFlags, pt.x, pt.y}, "move")); }
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override
    {
        m_calls.push_back(CallText({nFlags, zDelta, pt.x, pt.y}, "wheel"));
        return TRUE;
    }
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override
    {
        m_calls.push_back(CallText({nChar, nRepCnt, nFlags}, "keydown"));
    }
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override
    {
        m_calls.push_back(CallText({nChar, nRepCnt, nFlags}, "keyup"));
    }
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override
    {
        m_calls.push_back(CallText({nChar, nRepCnt, nFlags}, "char"));
    }
    void OnMouseLeave() override { m_calls.push_back("leave"); }
    void OnMove(int x, int y) override { m_calls.push_back(CallText({x, y}, "moved")); }
    void OnSize(UINT nType, int cx, int cy) override { m_calls.push_back(CallText({nType, cx, cy}, "size")); }
    void OnShowWindow(BOOL bShow, UINT nStatus) override { m_calls.push_back(CallText({bShow, nStatus}, "show")); }
    void OnContextMenu(CWnd* pWnd, CPoint pt) override
    {
        // Logs whether the window is this one as 1 or 0, since a pointer value would differ from
        // run to run.
        m_calls.push_back(CallText({pWnd == this, pt.x, pt.y}, "context"));
    }
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override
    {
        m_calls.push_back(CallText({pWnd == this, nHitTest, message}, "setcursor"));
        return TRUE;
    }
    // Offers three ways to end a close: hand it on through Default, run the library's OnClose, or
    // do nothing beyond the log entry.
    void OnClose() override
    {
        m_calls.push_back("close");
        if (m_bCloseCallsDefault)
            Default();
        else if (m_bCloseByDefault)
            CWnd::OnClose();
    }
};

class QtEventBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_wnd.CreateEx(0, "", "", 0, 0, 0, 200, 100, nullptr, 0));
        // Creating the window may already call handlers, so the log is emptied to let each test
        // start from nothing.
        m_wnd.m_calls.clear();
    }
    void TearDown() override
    {
        // Also runs after the test whose close has already destroyed the window, so it must cope
        // with a window that has no widget left.
        m_wnd.DestroyWindow();
        FlushDeferredDeletes();
    }

    // Sends the event to the window's widget; true when the filter let it through.
    bool Send(QEvent& event)
    {
        // The pointer is fetched before sending because a close can reset m_hWnd while the event
        // is handled. The widget object itself must survive until its log has been read below.
        CReceiverWidget* pReceiver = m_wnd.Receiver();
        pReceiver->m_delivered.clear();
        QCoreApplication::sendEvent(pReceiver, &event);
        const auto& delivered = pReceiver->m_delivered;
        // Handling one event can cause others to be delivered in between, so the type is searched
        // for rather than compared with the last entry.
        return std::find(delivered.begin(), delivered.end(), int(event.type())) != delivered.end();
    }
    // Delivers only what is queued for this window's widget. With a null receiver Qt would deliver
    // the events posted to every object of the thread.
    void DeliverPosted() { QCoreApplication::sendPostedEvents(m_wnd.m_hWnd); }

    CEventWnd m_wnd;
};

// The local point (5, 6) and the global point (105, 106) differ, so a handler given the wrong one
// shows up in the log.
QMouseEvent MouseEvent(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return QMouseEvent(type, QPointF(5, 6), QPointF(105, 106), button, buttons, modifiers);
}

TEST_F(QtEventBridgeTest, PressWithTheDefaultActivationStillReachesTheWidget)
{
    QMouseEvent press = MouseEvent(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(Send(press));
    // The flags are 1 for the left button plus 4 for Shift, which makes 5; the point is the local
    // one.
    EXPECT_EQ(m_wnd.m_calls, (std::vector<std::string>{"activate", "ldown 5 5 6"})); // MK_LBUTTON | MK_SHIFT
}

TEST_F(QtEventBridgeTest, PressHandledByTheWindowIsConsumed)
{
    m_wnd.m_bActivateByDefault = false;
    // Two buttons and two modifiers at once show that the flags are combined: 1 + 2 + 8 + 16384 =
    // 16395.
    QMouseEvent press = MouseEvent(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton | Qt::RightButton,
                                   Qt::ControlModifier | Qt::MetaModifier);
    // Since OnMouseActivate answered 0 and OnLButtonDown did not call Default, the filter keeps
    // the press and marks it accepted.
    EXPECT_FALSE(Send(press));
    EXPECT_TRUE(press.isAccepted());
    EXPECT_EQ(m_wnd.m_calls, (std::vector<std::string>{"activate", "ldown 16395 5 6"})); // 1 | 2 | 8 | 0x4000

    // A side button activates the window and calls nothing more.
    m_wnd.m_calls.clear();
    QMouseEvent side = MouseEvent(QEvent::MouseButtonPress, Qt::BackButton, Qt::BackButton);
    Send(side);
    EXPECT_EQ(m_wnd.m_calls, (std::vector<std::string>{"activate"}));
}

TEST_F(QtEventBridgeTest, ReleasesAndDoubleClicksGoByButton)
{
    // The library's default of the middle-button handler calls Default, so the
    // widget still gets the release.
    QMouseEvent releaseMiddle = MouseEvent(QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton);
    EXPECT_TRUE(Send(releaseMiddle));
    // CEventWnd does not override the middle-button handler, so nothing is logged although the
    // library's handler ran.
    EXPECT_TRUE(m_wnd.m_calls.empty());

    QMouseEvent releaseLeft = MouseEvent(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(Send(releaseLeft));
    EXPECT_TRUE(releaseLeft.isAccepted());
    QMouseEvent dblClick = MouseEvent(QEvent::MouseButtonDblClick, Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(Send(dblClick));
    // The released button is no longer among the flags.
    EXPECT_EQ(m_wnd.m_calls, (std::vector<std::string>{"lup 0 5 6", "rdbl 2 5 6"}));
}

TEST_F(QtEventBridgeTest, WheelCallsHorizontalThenVerticalWithRoundedScreenPoint)
{
    // The angle delta holds 30 horizontally and -120 vertically, so one Qt event has to give two
    // wheel calls.
    QWheelEvent wheel(QPointF(1, 2), QPointF(10.5, -3.5), QPoint(), QPoint(30, -120), Qt::MiddleButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    Send(wheel);
    // The middle button gives 16, and the horizontal call adds 32768, hence 32784. The screen
    // point (10.5, -3.5) becomes (11, -4), so halves round away from zero; the local point (1, 2)
    // is not used.
    EXPECT_EQ(m_wnd.m_calls, (std::vector<std::string>{"wheel 32784 30 11 -4", "wheel 16 -120 11 -4"}));
}

TEST_F(QtEventBridgeTest, KeysReachTheHandlersAndTheirTextFollowsAsCharacters)
{
    // The last argument is the repeat count, which arrives as the 2 in "keydown 65 2 0".
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a", false, 2);
    EXPECT_FALSE(Send(press));
    EXPECT_EQ(m_wnd.m_calls, (std::vector<std::string>{"keydown 65 2 0"}));
    // The character event is only queued by the key press. Comparing the log before and after this
    // call proves that OnChar comes later than OnKeyDown.
    DeliverPosted();
    EXPECT_EQ(m_wnd.m_calls, (std::vector<std::string>{"keydown 65 2 0", "char 97 0 0"}));

    // Shift alone has no text: its character event brings no OnChar.
    m_wnd.m_calls.clear();
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, "");
    Send(shift);
    DeliverPosted();
    EXPECT_EQ(m_wnd.m_calls, (std::vector<std::string>{"keydown 16 1 0"}));

    m_wnd.m_calls.clear();
    QKeyEvent release(QEvent::KeyRelease, 0x01FFFFFF, Qt::NoModifier);
    Send(release);
    EXPECT_EQ(m_wnd.m_calls, (std::vector<std::string>{"keyup 0 1 0"})); // a key without code gives 0
}

TEST_F(QtEventBridgeTest, CommittedTextOutsideTheBasicPlaneGivesFullCodePoints)
{
    QInputMethodEvent input;
    // QString stores UTF-16, so each of these characters takes two code units. Three calls instead
    // of six show that the pairs are joined again, for example U+1D11E to 119070.
    input.setCommitString(QString::fromUcs4(U"\U0001D11E\U0001D122\U0001D15F"));
    Send(input);
    DeliverPosted();
    EXPECT_EQ(m_wnd.m_calls, (std::vector<std::string>{"char 119070 0 0", "char 119074 0 0", "char 119135 0 0"}));
}

TEST_F(QtEventBridgeTest, MouseMoveAsksForTheCursorAfterwards)
{
    m_wnd.m_hWnd->setMouseTracking(true); // Qt delivers moves without buttons only then
    QMouseEvent move = MouseEvent(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    Send(move);
    DeliverPosted();
    // The first 1 says that the window passed is this one; hit test 1 and message 0 follow. The
    // request was posted, so it comes after the move.
    EXPECT_EQ(m_wnd.m_calls, (std::vector<std::string>{"move 0 5 6", "setcursor 1 1 0"}));
}

TEST_F(QtEventBridgeTest, GeometryVisibilityAndContextMenuEvents)
{
    QMoveEvent move(QPoint(7, 8), QPoint(0, 0));
    QResizeEvent resize(QSize(30, 40), QSize(20, 10));
    QShowEvent show;
    QHideEvent hide;
    QEvent leave(QEvent::Leave);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(50, 60));
    // The log is compared in this order. Move and resize must report the new values (7, 8) and
    // (30, 40), and the menu its global point (50, 60) rather than the local (1, 1).
    for (QEvent* pEvent : std::initializer_list<QEvent*>{&move, &resize, &show, &hide, &leave, &menu})
        Send(*pEvent);
    EXPECT_EQ(m_wnd.m_calls, (std::vector<std::string>{"moved 7 8", "size 0 30 40", "show 1 0", "show 0 0", "leave",
                                                        "context 1 50 60"}));
}

TEST_F(QtEventBridgeTest, DefaultCloseDestroysTheWindowInsteadOfQt)
{
    // A QPointer turns null when its widget is deleted, so the deletion can be checked without
    // touching a dead object.
    QPointer<QWidget> pWidget = m_wnd.m_hWnd;
    QCloseEvent close;
    EXPECT_FALSE(Send(close));
    // A Qt event starts out accepted, so the filter must have cleared the flag; Qt takes an
    // ignored close as refused and leaves the widget alone.
    EXPECT_FALSE(close.isAccepted());
    EXPECT_EQ(m_wnd.m_hWnd, nullptr); // the library destroyed it
    FlushDeferredDeletes();
    EXPECT_TRUE(pWidget.isNull());
}

TEST_F(QtEventBridgeTest, CloseThatCallsDefaultIsLeftToQt)
{
    m_wnd.m_bCloseCallsDefault = true;
    QCloseEvent close;
    // Default lets the event through, so the widget's own close handling runs and the window stays
    // attached.
    EXPECT_TRUE(Send(close));
    EXPECT_TRUE(close.isAccepted());
    EXPECT_NE(m_wnd.m_hWnd, nullptr);
}

TEST_F(QtEventBridgeTest, EventsOutsideTheSetOrWithoutOwnerPassUntouched)
{
    CWnd other;
    QWidget widget;
    ASSERT_TRUE(other.Attach(&widget));
    other.InstallEventFilter({QEvent::Resize});
    Qt2MfcEventFilter* pFilter = other.GetEventFilter(&widget);
    ASSERT_NE(pFilter, nullptr);
    other.InstallEventFilter({QEvent::Move}); // the same filter learns more types
    EXPECT_EQ(other.GetEventFilter(&widget), pFilter);
    // The second call added Move to the existing set instead of replacing Resize.
    EXPECT_EQ(pFilter->GetEventTypes(), (std::set<int>{QEvent::Move, QEvent::Resize}));

    QMouseEvent press = MouseEvent(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    // The filter is called directly, so its answer can be read: false means that the event goes on
    // to the widget.
    EXPECT_FALSE(pFilter->eventFilter(&widget, &press));
    // Resize is in the set, so only the missing owner can make the filter let the next event pass.
    pFilter->SetOwner(nullptr);
    QResizeEvent resize(QSize(1, 1), QSize(2, 2));
    EXPECT_FALSE(pFilter->eventFilter(&widget, &resize));
    pFilter->SetOwner(&other);

    // Detaching happens while both objects exist. The widget is declared after the window and is
    // therefore destroyed first.
    other.Detach();
    EXPECT_EQ(other.GetEventFilter(&widget), nullptr);
}

TEST_F(QtEventBridgeTest, HandledInputRefreshesCommandStatesOnlyWhileThereIsAMainWindow)
{
    static int s_nUpdates = 0;
    // The static lets the update lambda count without a capture. Resetting it keeps the counts
    // right when the test is repeated in one process.
    s_nUpdates = 0;
    CommandEntry row;
    row.nLevel = kCommandLevelMainWindow;
    row.check = [](CObject*) { return true; };
    row.handler = [](CObject*) {};
    row.update = [](CObject*, CCmdUI*) { ++s_nUpdates; };
    // Nothing here takes the row out again. Its lambdas capture no locals, so it stays valid after
    // the test returns.
    GetCommandRegistry().AddCommand(31001, row);

    QMouseEvent press = MouseEvent(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    Send(press);
    EXPECT_EQ(s_nUpdates, 0); // no main window

    {
        // The main window is in place only until this block ends, so later tests do not see it.
        test::CMainWindowScope scope(test::SharedMainWindow());
        // The same press as before now refreshes once, so the main window is the only difference
        // between 0 and 1.
        Send(press);
        EXPECT_EQ(s_nUpdates, 1);
        QMouseEvent move = MouseEvent(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
        Send(move);
        EXPECT_EQ(s_nUpdates, 1); // moves do not refresh
        DeliverPosted();              // nor does the cursor request that follows
        EXPECT_EQ(s_nUpdates, 1);
    }
}

// ---------------------------------------------------------------- posted tasks

// Records the events that reach it.
class CEventSink : public QObject {
public:
    std::vector<int> m_types;

protected:
    // Runs only for events that the application's filter has let through.
    bool event(QEvent* pEvent) override
    {
        m_types.push_back(int(pEvent->type()));
        return QObject::event(pEvent);
    }
};

// A filter on the application object sees events for other objects of its thread before they do,
// which is how it can catch a task sent to a CEventSink.
class PostedTaskTest : public ::testing::Test {
protected:
    void SetUp() override { QCoreApplication::instance()->installEventFilter(&m_filter); }
    void TearDown() override { QCoreApplication::instance()->removeEventFilter(&m_filter); }
    GlobalEventFilter m_filter;
};

TEST_F(PostedTaskTest, TaskPostedFromAWorkerThreadRunsOnTheGuiThread)
{
    std::atomic<bool> bRan = false;
    std::thread::id ranOn;
    std::thread worker([&] {
        // The task refers to local variables of the test, so it has to run before the test
        // returns; sendPostedEvents below sees to that.
        PostTask([&] {
            ranOn = std::this_thread::get_id();
            bRan = true;
        });
    });
    worker.join();
    // Posting only queues the task. The worker has ended by now, and still nothing has run.
    EXPECT_FALSE(bRan);
    // Only events queued for the application object are delivered, so this also shows that
    // PostTask uses it as the receiver.
    QCoreApplication::sendPostedEvents(QCoreApplication::instance());
    EXPECT_TRUE(bRan);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(PostedTaskTest, TaskEventsCarryTheirResultAndHaveTheirOwnType)
{
    // 1 << 40 does not fit in 32 bits, so a result cut down to int would be noticed. The any_cast
    // also needs the exact result type.
    QVQtTaskEventTmpl<LONGLONG> task([] { return LONGLONG(1) << 40; });
    EXPECT_EQ(task.type(), QEvent::Type(1000));
    EXPECT_EQ(std::any_cast<LONGLONG>(task.Run()), LONGLONG(1) << 40);
    QVQtTaskEventTmpl<bool> flag([] { return true; });
    EXPECT_TRUE(std::any_cast<bool>(flag.Run()));
    // A task without a function must not try to call it; its result is an empty std::any.
    QVQtTaskEventTmpl<void> empty(nullptr);
    EXPECT_FALSE(empty.Run().has_value());
}

TEST_F(PostedTaskTest, OnlyOurOwnTaskEventsRunAsTasks)
{
    // Another event that happens to use type 1000 goes on to its receiver.
    CEventSink sink;
    QEvent foreign(QEvent::Type(1000));
    QCoreApplication::sendEvent(&sink, &foreign);
    EXPECT_EQ(sink.m_types, (std::vector<int>{1000}));

    int nRuns = 0;
    QVQtTaskEventTmpl<void> task([&] { ++nRuns; });
    QCoreApplication::sendEvent(&sink, &task);
    EXPECT_EQ(nRuns, 1);
    // The single entry is the foreign event from above. Both events have type number 1000, so the
    // filter must tell tasks apart by more than the number.
    EXPECT_EQ(sink.m_types.size(), 1u); // the task was consumed
}

// ---------------------------------------------------------------- lambda filters

TEST(LambdaEventFilterTest, FirstHandlerOfATypeStays)
{
    QObject parent;
    LambdaEventFilter filter(&parent);
    EXPECT_TRUE(filter.SetHandler(QEvent::Resize, [](QObject*, QEvent*) { return true; }));
    EXPECT_FALSE(filter.SetHandler(QEvent::Resize, [](QObject*, QEvent*) { return false; }));
    QResizeEvent resize(QSize(1, 1), QSize(1, 1));
    // The two handlers answer differently, so true proves that the refused second one did not
    // replace the first.
    EXPECT_TRUE(filter.eventFilter(&parent, &resize));
    QEvent other(QEvent::Move);
    EXPECT_FALSE(filter.eventFilter(&parent, &other));
}

TEST(LambdaEventFilterTest, ResizeHandlerKeepsTheChildAsLargeAsItsWatchedWidget)
{
    QWidget watched;
    auto* pChild = new QWidget(&watched);
    LambdaEventFilter* pFilter = InstallResizeHandler(&watched, pChild);
    ASSERT_NE(pFilter, nullptr);
    // As a child of the watched widget, the filter is deleted together with it and needs no other
    // owner.
    EXPECT_EQ(pFilter->parent(), &watched);
    watched.resize(120, 80);
    // The widget was never shown, and Qt holds back resize events of hidden widgets, so the test
    // sends one itself.
    QResizeEvent resize(QSize(120, 80), QSize(1, 1));
    QCoreApplication::sendEvent(&watched, &resize);
    EXPECT_EQ(pChild->geometry(), QRect(0, 0, 120, 80));
    EXPECT_EQ(InstallResizeHandler(nullptr, pChild), nullptr);
}

TEST(LambdaEventFilterTest, StepSpinFilterStepsByWheelAndArrowKeys)
{
    QSpinBox spin;
    spin.setRange(0, 10);
    spin.setValue(5);
    QWidget other;
    auto* pFilter = new QVQtStepSpinFilter(&spin, &other);
    other.installEventFilter(pFilter);

    QWheelEvent up(QPointF(), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                   false);
    QCoreApplication::sendEvent(&other, &up);
    EXPECT_EQ(spin.value(), 6);
    // A positive horizontal delta steps down, from 6 back to 5, while a positive vertical one
    // stepped up.
    QWheelEvent sideways(QPointF(), QPointF(), QPoint(), QPoint(120, 0), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&other, &sideways);
    EXPECT_EQ(spin.value(), 5);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // Calling the filter directly shows its answer: an arrow key is consumed, while the letter
    // below passes and leaves the value at 4.
    EXPECT_TRUE(pFilter->eventFilter(&other, &down));
    EXPECT_EQ(spin.value(), 4);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_FALSE(pFilter->eventFilter(&other, &letter));
    EXPECT_EQ(spin.value(), 4);
}

} // namespace
} // namespace qv
