/*
 * Exercises the MDI main frame and its child windows: opening documents, second windows on one
 * document, tiling, command enabling, captions and closing with a save question. Each test builds
 * its own MdiScene, drives the main frame's handlers directly and then reads the result from the
 * sub-windows of the MDI area. CaptionsOfArea and FramesOfArea turn that area into comparable
 * lists. Where a message box may appear, a MessageBoxLog must exist before the action, because it
 * records the texts and supplies the answers.
 */
#include "MDITestKit.h"

#include <gtest/gtest.h>

#include <QMdiSubWindow>

namespace qv::testing {

IMPLEMENT_DYNCREATE(MdiTestView, CScrollView)
IMPLEMENT_DYNCREATE(MdiTestChild, CMDIChildWnd)

namespace {

// The command-update object of a Window-menu command, on its own action.
struct MDIWindowCommandState {
    bool bEnabled;
    bool bChecked;
};

// Runs the frame's update handler against a throwaway action, so the states of the registered
// commands play no part in the result and are not changed by it.
MDIWindowCommandState MDIUpdateWindowCommand(CMDIFrameWnd& frame, UINT nID)
{
    QAction action;
    // Starts enabled, so a disabled result can only come from the handler.
    action.setEnabled(true);
    CCmdUI cmdUI;
    cmdUI.m_nID = nID;
    cmdUI.m_pAction = &action;
    frame.OnUpdateMDIWindowCmd(&cmdUI);
    return {action.isEnabled(), action.isChecked()};
}

TEST(MDIFrameTest, NewWindowShowsTheDocumentTwiceWithNumberedCaptions)
{
    MdiScene scene;
    TestDoc* pDoc = scene.NewDocument("Name");
    ASSERT_NE(pDoc, nullptr);
    ASSERT_EQ(scene.Area()->subWindowList().size(), 1);
    // With a single window the caption carries no number; the second window is what turns it into
    // "Name:1".
    EXPECT_EQ(CaptionsOfArea(scene.Area()), QStringList{"Name"});
    MdiTestView* pView = FirstViewOf(pDoc);
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->m_nInitialUpdates, 1);
    EXPECT_EQ(scene.m_pMainFrame->MDIGetActive(), pView->GetOwningFrame());

    scene.m_pMainFrame->OnWindowNew();

    EXPECT_EQ(CaptionsOfArea(scene.Area()), (QStringList{"Name:1", "Name:2"}));
    int nViews = 0;
    // GetNextView advances pos itself and sets it to null after the last view, which ends the
    // loop.
    for (POSITION pos = pDoc->GetFirstViewPosition(); pos != nullptr; pDoc->GetNextView(pos))
        ++nViews;
    EXPECT_EQ(nViews, 2);
    // Each frame's view sits in the frame's sub-window, routing to the one document.
    for (CFrameWnd* pFrame : FramesOfArea(scene.Area())) {
        ASSERT_NE(pFrame, nullptr);
        ASSERT_NE(pFrame->GetActiveView(), nullptr);
        EXPECT_EQ(pFrame->GetActiveDocument(), pDoc);
        EXPECT_TRUE(pFrame->GetSafeHwnd()->isAncestorOf(pFrame->GetActiveView()->GetSafeHwnd()));
    }
}

TEST(MDIFrameTest, NewWindowWithoutADocumentSaysTheCommandIsNotAvailable)
{
    MdiScene scene;
    MessageBoxLog boxes;
    scene.m_pMainFrame->OnWindowNew();
    // Has to stop the test on failure, since the next line indexes the first text.
    ASSERT_EQ(boxes.m_texts.size(), 1U);
    EXPECT_EQ(boxes.m_texts[0], "This command is not available.");
    EXPECT_TRUE(scene.Area()->subWindowList().isEmpty());
}

TEST(MDIFrameTest, StackedAndSideBySideShareTheAreaEqually)
{
    MdiScene scene;
    scene.m_pMainFrame->show();
    for (const char* pszTitle : {"A", "B", "C"})
        ASSERT_NE(scene.NewDocument(pszTitle), nullptr);
    scene.Area()->setFixedSize(1200, 900);
    // The expected rectangles are derived from the viewport as measured, not from the 1200 by 900
    // asked for, because frame borders may take part of that.
    const QSize area = scene.Area()->viewport()->size();

    ASSERT_TRUE(scene.m_pMainFrame->OnMDIWindowCmd(ID_WINDOW_TILE_HORZ));
    std::vector<QRect> rows;
    for (QMdiSubWindow* pWindow : scene.Area()->subWindowList())
        rows.push_back(pWindow->geometry());
    // Whole-number division: a height of 898 would give rows of 299 at 0, 299 and 598, with the
    // last pixel left unused.
    const int nRow = area.height() / 3;
    EXPECT_EQ(rows, (std::vector<QRect>{QRect(0, 0, area.width(), nRow), QRect(0, nRow, area.width(), nRow),
                                        QRect(0, 2 * nRow, area.width(), nRow)}));

    ASSERT_TRUE(scene.m_pMainFrame->OnMDIWindowCmd(ID_WINDOW_TILE_VERT));
    const int nColumn = area.width() / 3;
    EXPECT_EQ(scene.Area()->subWindowList()[1]->geometry(), QRect(nColumn, 0, nColumn, area.height()));

    // Tiling and cascading leave the sub-window mode and give distinct layouts.
    SetTabbedView(scene.Area(), true);
    ASSERT_TRUE(scene.m_pMainFrame->OnMDIWindowCmd(ID_WINDOW_CASCADE));
    EXPECT_FALSE(IsTabbedView(scene.Area()));
    const QList<QMdiSubWindow*> windows = scene.Area()->subWindowList();
    EXPECT_LT(windows[0]->geometry().top(), windows[1]->geometry().top());
    EXPECT_LT(windows[0]->geometry().left(), windows[1]->geometry().left());
    ASSERT_TRUE(scene.m_pMainFrame->OnMDIWindowCmd(ID_WINDOW_ARRANGE));
    // A null rectangle intersects nothing, so the first window passes. After that the box grows
    // around the windows seen so far, and each later window must lie outside that whole box, which
    // is stricter than comparing windows in pairs.
    QRect united;
    for (QMdiSubWindow* pWindow : windows) {
        EXPECT_FALSE(united.intersects(pWindow->geometry()));
        united = united.united(pWindow->geometry());
    }
    // New Window is not among the layout commands: OnMDIWindowCmd answers FALSE and the command
    // goes through OnWindowNew instead.
    EXPECT_FALSE(scene.m_pMainFrame->OnMDIWindowCmd(ID_WINDOW_NEW));
}

TEST(MDIFrameTest, WindowCommandsNeedAnActiveChild)
{
    MdiScene scene;
    EXPECT_FALSE(MDIUpdateWindowCommand(*scene.m_pMainFrame, ID_WINDOW_CASCADE).bEnabled);
    EXPECT_FALSE(MDIUpdateWindowCommand(*scene.m_pMainFrame, ID_WINDOW_NEW).bEnabled);
    ASSERT_NE(scene.NewDocument("A"), nullptr);
    EXPECT_TRUE(MDIUpdateWindowCommand(*scene.m_pMainFrame, ID_WINDOW_CASCADE).bEnabled);
    EXPECT_FALSE(MDIUpdateWindowCommand(*scene.m_pMainFrame, ID_WINDOW_NEW).bChecked);

    // A sub-window that belongs to no frame is no active child.
    QMdiSubWindow* pStranger = scene.Area()->addSubWindow(new QWidget);
    pStranger->show();
    scene.Area()->setActiveSubWindow(pStranger);
    EXPECT_EQ(scene.m_pMainFrame->MDIGetActive(), nullptr);
    // Without an active child the main frame reports itself as the active frame, so callers still
    // get a frame.
    EXPECT_EQ(scene.m_pMainFrame->GetActiveFrame(), scene.m_pMainFrame.get());
}

TEST(MDIFrameTest, AMaximizedChildLeavesTheMainCaptionAloneAndTheNextOpensMaximized)
{
    MdiScene scene;
    // Taken before a document is opened, so it is the bare title that the later captions are built
    // on.
    const QString strMainTitle = scene.m_pMainFrame->m_strTitle.ToQString();
    ASSERT_NE(scene.NewDocument("Adagio"), nullptr);
    EXPECT_EQ(scene.m_pMainFrame->windowTitle(), strMainTitle + " - Adagio");

    BOOL bMaximized = FALSE;
    CMDIChildWnd* pFirst = scene.m_pMainFrame->MDIGetActive(&bMaximized);
    ASSERT_NE(pFirst, nullptr);
    scene.m_pMainFrame->MDIMaximize(pFirst);
    // Refreshes the caption explicitly after maximizing; the document name must now be gone from
    // it.
    scene.m_pMainFrame->OnUpdateFrameTitle(TRUE);
    EXPECT_EQ(scene.m_pMainFrame->windowTitle(), strMainTitle);

    ASSERT_NE(scene.NewDocument("Largo"), nullptr);
    CMDIChildWnd* pSecond = scene.m_pMainFrame->MDIGetActive(&bMaximized);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_NE(pSecond, pFirst);
    // The flag was filled by the second MDIGetActive call, so it describes the new child, which
    // took over the maximized state without a MDIMaximize call of its own.
    EXPECT_TRUE(bMaximized);
    EXPECT_EQ(pSecond->GetSafeHwnd()->windowTitle(), "Largo");
}

TEST(MDIFrameTest, ClosingTheLastFrameOfAModifiedDocumentAsksToSave)
{
    MdiScene scene;
    TestDoc* pDoc = scene.NewDocument("Suite");
    ASSERT_NE(pDoc, nullptr);
    scene.m_pMainFrame->OnWindowNew();
    pDoc->SetModifiedFlag(TRUE);
    // Collected once, before anything closes. frames[0] stays usable through the first two blocks
    // because closing frames[1] and cancelling both leave it open.
    const std::vector<CFrameWnd*> frames = FramesOfArea(scene.Area());
    ASSERT_EQ(frames.size(), 2U);

    {
        // One of two frames closes without a question.
        MessageBoxLog boxes;
        frames[1]->GetSafeHwnd()->close();
        // Lets work queued by the close run before the area is inspected.
        ProcessPendingEvents();
        EXPECT_TRUE(boxes.m_texts.empty());
        // Back to one window, so the caption drops its number again.
        EXPECT_EQ(CaptionsOfArea(scene.Area()), QStringList{"Suite"});
    }
    {
        // The last one asks; Cancel keeps it open.
        MessageBoxLog boxes({QMessageBox::Cancel});
        frames[0]->GetSafeHwnd()->close();
        ProcessPendingEvents();
        ASSERT_EQ(boxes.m_texts.size(), 1U);
        EXPECT_EQ(boxes.m_texts[0], "Save changes to Suite?");
        EXPECT_EQ(CaptionsOfArea(scene.Area()), QStringList{"Suite"});
    }
    {
        // No closes it and the document with it.
        MessageBoxLog boxes({QMessageBox::No});
        frames[0]->GetSafeHwnd()->close();
        ProcessPendingEvents();
        EXPECT_EQ(boxes.m_texts.size(), 1U);
        EXPECT_TRUE(scene.Area()->subWindowList().isEmpty());
        // The document must leave its template's list too, not just lose its last window.
        EXPECT_EQ(scene.m_pTemplate->GetFirstDocPosition(), nullptr);
    }
}

} // namespace
} // namespace qv::testing
