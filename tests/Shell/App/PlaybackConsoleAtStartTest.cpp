// "Keep Playback Console open": once a score's window shows, the Playback
// Console comes up on its model in the top-right corner of the screen.
#include "AppTestSupport.h"

#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/ApplicationProperty.h"
#include "UI/Consoles/MidiConsole.h"
#include "UI/Quavermill4View.h"
#include "UI/WindowPlacement.h"

#include "Mac/MacMFC/ModalBoxDriver.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QWidget>

using namespace qv;
using qv::testing::ModalBoxDriver;
using qv::testing::RunPostedTasks;
using qv::testing::ScorePaneOf;
using qv::testing::TheApp;
using qv::testing::WriteTestScore;

namespace {

// The property the test reads, sets for each pass and puts back at the end.
constexpr int kKeepConsoleOpen = 83;

// Writes a score into the folder and opens it through the application. The result is null when the
// file can't be written or when what opens is not a CQuavermill4Doc, so the caller has to check
// it.
CQuavermill4Doc* OpenConsoleTestScore(const QTemporaryDir& folder, const char* pszName)
{
    const QString strPath = folder.path() + "/" + pszName;
    if (!WriteTestScore(strPath, 1))
        return nullptr;
    auto* pDocument = dynamic_cast<CQuavermill4Doc*>(TheApp().OpenDocumentFile(strPath.toUtf8().constData()));
    RunPostedTasks();
    return pDocument;
}

// Leaves no console behind, whether or not one was open. The posted tasks run before it returns,
// so that a close finished later is over by then.
void CloseAnyConsole()
{
    if (CMidiConsole* pConsole = CMidiConsole::GetOpen())
        pConsole->Close();
    RunPostedTasks();
}

} // namespace

TEST(PlaybackConsoleAtStartTest, TheConsoleComesUpOnTheShownScoreOnlyWhenKeptOpen)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    CloseAnyConsole();
    // Kept so that the user's own choice can be put back after both passes have overwritten it.
    const bool bWasKept = ApplicationBoolProperty(kKeepConsoleOpen, false);

    // The pass without the console comes first; its check for no open console relies on
    // CloseAnyConsole above.
    for (const bool bKeep : {false, true}) {
        SetApplicationBoolProperty(kKeepConsoleOpen, bKeep);
        CQuavermill4Doc* pDocument = OpenConsoleTestScore(folder, bKeep ? "kept.roz" : "plain.roz");
        ASSERT_NE(pDocument, nullptr);
        ASSERT_NE(pDocument->GetMidi(), nullptr);
        CQuavermill4View* pView = ScorePaneOf(pDocument);
        ASSERT_NE(pView, nullptr);
        {
            // The driver stands by with the answer No while the timer handler runs, and m_bShown
            // then proves that no message box came up.
            ModalBoxDriver box(QMessageBox::No);
            // The start-up timer's handler is called directly, so the test need not wait for the
            // timer. The console is looked up only after the posted tasks have run.
            pView->OnTimer(CQuavermill4View::kStartupTimer);
            EXPECT_FALSE(box.m_bShown);
        }
        RunPostedTasks();
        CMidiConsole* pConsole = CMidiConsole::GetOpen();
        if (!bKeep) {
            EXPECT_EQ(pConsole, nullptr);
        } else {
            ASSERT_NE(pConsole, nullptr);
            // The console must work on the model of this very document, so the pointers are
            // compared and not the contents.
            EXPECT_EQ(pConsole->GetMidi(), pDocument->GetMidi());
            QWidget* pWindow = pConsole->GetSafeHwnd();
            ASSERT_NE(pWindow, nullptr);
            EXPECT_TRUE(pWindow->isVisible());
            RECT area{};
            GetScreenWorkArea(&area);
            // The frame's corner, or the window's own where the platform
            // puts the frame around it only later (the offscreen one).
            const QRect frame = pWindow->frameGeometry();
            const QRect client = pWindow->geometry();
            // x() plus width() gives the edge just past the window, where QRect::right() would
            // give one less. A frame at x 1040 with width 400 meets a work area whose right is
            // 1440.
            EXPECT_TRUE(frame.x() + frame.width() == int(area.right) || client.x() + client.width() == int(area.right))
                << frame.x() + frame.width() << " " << client.x() + client.width();
            EXPECT_TRUE(frame.y() == int(area.top) || client.y() == int(area.top)) << frame.y() << " " << client.y();

            // Asked again to show, the console stays; asked to close, it
            // goes a moment later, not under the caller.
            pDocument->ShowMidiConsole(true);
            RunPostedTasks();
            EXPECT_EQ(CMidiConsole::GetOpen(), pConsole);
            pDocument->ShowMidiConsole(false);
            EXPECT_EQ(CMidiConsole::GetOpen(), pConsole);
            RunPostedTasks();
            EXPECT_EQ(CMidiConsole::GetOpen(), nullptr);
        }
        // The document closes inside the loop, so the second pass starts without the first one's
        // score.
        pDocument->OnCloseDocument();
        RunPostedTasks();
    }
    // A failed EXPECT above doesn't end the test, so a console may still be open here.
    CloseAnyConsole();
    SetApplicationBoolProperty(kKeepConsoleOpen, bWasKept);
}
