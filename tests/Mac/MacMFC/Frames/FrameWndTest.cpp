/*
 * Tests frame windows, control bars and the thread's idle step. Most tests use PlainFrame, which
 * owns a bare widget and counts its idle updates, and call the frame's handlers directly instead
 * of sending events. Command routing is followed through one list: frame and view both append to
 * the frame's m_handled, so its contents tell who ran and in which order. The status bar test
 * needs a full MDI scene, because prompts travel from child frames and command hooks to the main
 * window's bar.
 */
#include "MDITestKit.h"

#include "Ids/CommandIds.h"
#include "Mac/MacMFC/Frames/ControlBar.h"
#include "Mac/MacMFC/Windows/MsgDispatch.h"
#include "Mac/MacMFC/Threads/WinThread.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace qv::testing {
namespace {

// The next number, 33002, must stay out of both message maps below, as a test uses it as the
// unhandled command.
constexpr UINT kSharedCommand = 33001;

// A frame over a plain widget, as a subclass that builds its own widget has one.
class PlainFrame : public CFrameWnd {
public:
    PlainFrame()
    {
        Attach(new QWidget);
        m_pParentWnd = nullptr;
    }
    ~PlainFrame() override
    {
        // Detach separates the widget from the frame first, so the frame no longer refers to it
        // when it is deleted.
        QWidget* pWidget = Detach();
        delete pWidget;
    }
    void PostNcDestroy() override {} // owned by the test

    // Counts the call and then passes it on, so the normal refresh still happens.
    void OnIdleUpdateCmdUI() override
    {
        ++m_nIdleUpdates;
        CFrameWnd::OnIdleUpdateCmdUI();
    }
    void OnSharedCommand() { m_handled.push_back("frame"); }

    int m_nIdleUpdates = 0;
    std::vector<std::string> m_handled;

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PlainFrame, CFrameWnd)
    ON_COMMAND(kSharedCommand, OnSharedCommand)
END_MESSAGE_MAP()

// A view without widget that handles the same command as its frame.
class CommandView : public CView {
public:
    explicit CommandView(std::vector<std::string>* pHandled) : m_pHandled(pHandled) {}
    // Does nothing, because the test deletes the view itself.
    void PostNcDestroy() override {}
    void OnSharedCommand() { m_pHandled->push_back("view"); }

    // Not owned: this is the list of the frame, which has to outlive the view's use of it.
    std::vector<std::string>* m_pHandled;

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CommandView, CView)
    ON_COMMAND(kSharedCommand, OnSharedCommand)
END_MESSAGE_MAP()

// A bar whose parent window the test sets.
class TestBar : public CControlBar {
public:
    void SetParentWindow(CWnd* pParent) { m_pParentWnd = pParent; }
};

TEST(FrameWndTest, CaptionJoinsDocumentWindowNumberAndFrameTitle)
{
    struct Case {
        DWORD dwStyle;
        int nWindow;
        const char* pszDocName;
        const char* pszCaption;
    };
    // The prefix style puts the document first, otherwise the frame title leads. Window number 0
    // adds no ":n", and without a document name the number is dropped too, leaving just "Score".
    const Case cases[] = {
        {FWS_ADDTOTITLE | FWS_PREFIXTITLE, 2, "Suite", "Suite:2 - Score"},
        {FWS_ADDTOTITLE | FWS_PREFIXTITLE, 0, "Suite", "Suite - Score"},
        {FWS_ADDTOTITLE, 3, "Suite", "Score - Suite:3"},
        {FWS_ADDTOTITLE | FWS_PREFIXTITLE, 2, nullptr, "Score"},
    };
    for (const Case& c : cases) {
        // A new frame for each case, so no caption carries over from the one before.
        PlainFrame frame;
        frame.m_strTitle = "Score";
        frame.m_dwFrameStyle = c.dwStyle;
        frame.m_nWindow = c.nWindow;
        frame.UpdateFrameTitleForDocument(c.pszDocName);
        EXPECT_EQ(frame.GetSafeHwnd()->windowTitle(), c.pszCaption) << c.pszCaption;
    }

    // Without the add-to-title style the caption is left alone.
    PlainFrame frame;
    frame.GetSafeHwnd()->setWindowTitle("kept");
    frame.OnUpdateFrameTitle(TRUE);
    EXPECT_EQ(frame.GetSafeHwnd()->windowTitle(), "kept");
}

TEST(FrameWndTest, ACommandBothViewAndFrameHandleRunsOnlyInTheView)
{
    PlainFrame frame;
    auto* pView = new CommandView(&frame.m_handled);
    pView->Create(nullptr, nullptr, 0, CRect(), &frame, AFX_IDW_PANE_FIRST);
    frame.SetActiveView(pView, FALSE);

    // The frame offers the command to its active view first; once the view has handled it, the
    // frame's own handler is not called.
    EXPECT_TRUE(frame.OnCmdMsg(kSharedCommand, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(frame.m_handled, std::vector<std::string>{"view"});

    // With no active view the frame's handler gets its turn. It also means the frame holds no
    // pointer to the view when that is deleted below.
    frame.SetActiveView(nullptr, FALSE);
    EXPECT_TRUE(frame.OnCmdMsg(kSharedCommand, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(frame.m_handled, (std::vector<std::string>{"view", "frame"}));
    EXPECT_FALSE(frame.OnCmdMsg(kSharedCommand + 1, CN_COMMAND, nullptr, nullptr));
    delete pView;
}

TEST(FrameWndTest, SystemCommandsAndActivation)
{
    PlainFrame frame;
    frame.GetSafeHwnd()->show();
    frame.ActivateFrame(-1); // visible and not minimised: only raised
    EXPECT_TRUE(frame.GetSafeHwnd()->isVisible());
    EXPECT_FALSE(frame.GetSafeHwnd()->isMaximized());

    // A system command other than the maximise one, 61488, must not change the window state.
    frame.OnSysCommand(0xF000, 0);
    EXPECT_FALSE(frame.GetSafeHwnd()->isMaximized());
    frame.OnSysCommand(61488, 0);
    EXPECT_TRUE(frame.GetSafeHwnd()->isMaximized());

    PlainFrame hidden;
    hidden.ActivateFrame(-1); // a hidden frame is shown normally
    EXPECT_TRUE(hidden.GetSafeHwnd()->isVisible());
}

TEST(FrameWndTest, IdleStepRefreshesFramesAndAppliesDelayedShows)
{
    CWinThread thread;
    PlainFrame delayed;
    // A pending show: the frame is still hidden, but the idle step has to show it.
    delayed.m_nShowDelay = 5;
    PlainFrame hidden;

    // Only the counts 0 and -1 refresh the frames here; a count of 1 leaves them alone.
    EXPECT_FALSE(thread.OnIdle(1));
    EXPECT_EQ(delayed.m_nIdleUpdates, 0);

    // The thread was never handed the frames, so it has to find them itself. It shows the delayed
    // one, resets its delay to -1 so that this happens once, and updates it.
    EXPECT_FALSE(thread.OnIdle(0));
    EXPECT_EQ(delayed.m_nIdleUpdates, 1);
    EXPECT_TRUE(delayed.GetSafeHwnd()->isVisible());
    EXPECT_EQ(delayed.m_nShowDelay, -1);
    EXPECT_EQ(hidden.m_nIdleUpdates, 0); // hidden and nothing to show

    // The count -1 refreshes like 0 but answers TRUE. The frame is visible by now, so it is
    // updated a second time without a delay.
    EXPECT_TRUE(thread.OnIdle(-1));
    EXPECT_EQ(delayed.m_nIdleUpdates, 2);
}

TEST(FrameWndTest, MainWindowOfTheThreadFallsBackToTheActiveWindow)
{
    CWinThread thread;
    PlainFrame mainFrame;
    PlainFrame activeFrame;
    // With neither member set, the application's active window is the answer. m_pMainWnd takes
    // precedence over it, and m_pActiveWnd over both.
    EXPECT_EQ(thread.GetMainWnd(), CWnd::FromHandle(QApplication::activeWindow()));
    thread.m_pMainWnd = &mainFrame;
    EXPECT_EQ(thread.GetMainWnd(), &mainFrame);
    thread.m_pActiveWnd = &activeFrame;
    EXPECT_EQ(thread.GetMainWnd(), &activeFrame);
}

TEST(ControlBarTest, DockingFrameAndFloatingState)
{
    PlainFrame dockSite;
    PlainFrame parentFrame;

    CControlBar outside; // in no frame window
    outside.m_pDockSite = &dockSite;
    EXPECT_EQ(outside.GetDockingFrame(), &dockSite);

    TestBar inside;
    inside.Attach(new QWidget(parentFrame.GetSafeHwnd()));
    inside.SetParentWindow(&parentFrame);
    // Both a parent frame and a dock site are set here, and the parent frame wins; the dock site
    // counts only for a bar outside any frame.
    inside.m_pDockSite = &dockSite;
    EXPECT_EQ(inside.GetDockingFrame(), &parentFrame);

    CDockBar floatingDock;
    floatingDock.m_bFloating = TRUE;
    CDockBar fixedDock;
    // A bar has no floating state of its own: it answers for its dock bar, and FALSE without one.
    EXPECT_FALSE(outside.IsFloating());
    outside.m_pDockBar = &fixedDock;
    EXPECT_FALSE(outside.IsFloating());
    outside.m_pDockBar = &floatingDock;
    EXPECT_TRUE(outside.IsFloating());
    EXPECT_TRUE(floatingDock.IsFloating());
    EXPECT_TRUE(floatingDock.IsDockBar());
    EXPECT_FALSE(inside.IsDockBar());
}

TEST(ControlBarTest, BarCheckTogglesTheBarOfTheCommand)
{
    PlainFrame frame;
    // A child widget is visible only while its parent is, so the frame must be shown before the
    // visibility checks.
    frame.GetSafeHwnd()->show();
    TestBar bar;
    bar.Attach(new QWidget(frame.GetSafeHwnd()));
    bar.SetParentWindow(&frame);
    bar.ShowWindow(SW_SHOWNORMAL);
    bar.SetDlgCtrlID(4711);
    // OnBarCheck finds bars by control ID among those added to the frame, so this must come before
    // the calls below. The IDs 0 and 4712 match no bar and give FALSE.
    frame.AddControlBar(&bar);

    EXPECT_FALSE(frame.OnBarCheck(0));
    EXPECT_FALSE(frame.OnBarCheck(4712));
    ASSERT_TRUE(bar.IsWindowVisible());
    EXPECT_TRUE(frame.OnBarCheck(4711));
    EXPECT_FALSE(bar.IsWindowVisible());
    EXPECT_TRUE(frame.OnBarCheck(4711));
    EXPECT_TRUE(bar.IsWindowVisible());

    // A delayed show waits for the idle refresh of the docking frame.
    frame.ShowControlBar(&bar, FALSE, TRUE);
    EXPECT_TRUE(bar.IsWindowVisible());
    // Holds the requested state, 0 for hide, while the bar is still on screen; the idleLayout flag
    // marks the frame as having layout work to do.
    EXPECT_EQ(bar.m_nDelayedShow, 0);
    EXPECT_NE(frame.m_nIdleFlags & CFrameWnd::idleLayout, 0U);
}

TEST(FrameWndTest, StatusBarShowsCommandPrompts)
{
    MdiScene scene;
    CStatusBarMac* pBar = scene.m_pMainFrame->GetStatusBar();
    ASSERT_NE(pBar, nullptr);
    scene.m_pMainFrame->ShowStatusBar(pBar);
    EXPECT_EQ(scene.m_pMainFrame->GetMessageBar(), pBar);

    // Only the command ID is passed; the frame looks up the prompt text for it.
    scene.m_pMainFrame->OnSetMessageString(ID_FILE_OPEN, 0);
    EXPECT_EQ(pBar->GetPaneText(0), CString("Open an existing document"));

    // Resting the pointer on a command's action shows its prompt too.
    ASSERT_NE(GetCommandTargetHooks().pfnShowCommandPrompt, nullptr);
    // Calls the hook directly, in place of a real pointer resting on an action.
    GetCommandTargetHooks().pfnShowCommandPrompt(scene.m_pMainFrame.get(), ID_FILE_PRINT);
    EXPECT_EQ(pBar->GetPaneText(0), CString("Print the active document"));

    // A document frame shows its prompts in the main window's bar.
    ASSERT_NE(scene.NewDocument("Suite"), nullptr);
    CMDIChildWnd* pChild = scene.m_pMainFrame->MDIGetActive();
    ASSERT_NE(pChild, nullptr);
    // The child frame has no message bar set up here and must hand back the main window's.
    EXPECT_EQ(pChild->GetMessageBar(), pBar);
}

} // namespace
} // namespace qv::testing
