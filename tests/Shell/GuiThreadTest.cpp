// Worker threads reach windows only through the GUI thread: a long job's task
// runs a function there or asks the user, and waits for the answer.
#include "Mac/MacMFC/ModalBoxDriver.h"
#include "Mac/MacMFC/Threads/GuiThread.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "UI/ProgressDlg.h"

#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

#include <thread>

using namespace qv;
using qv::testing::ModalBoxDriver;

namespace {

class GuiThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RecordMainThreadId();
        QCoreApplication::instance()->installEventFilter(&m_tasks);
    }

    GlobalEventFilter m_tasks;
};

} // namespace

TEST_F(GuiThreadTest, AProgressTaskRunsCodeAndAsksTheUserOnTheGuiThread)
{
    const std::thread::id guiThread = std::this_thread::get_id();
    std::thread::id ranOn;
    QWidget* pModalSeen = nullptr;
    int nAnswer = 0;
    CProgressDlg dialog([&](CProgressDlg*) {
        RunOnGuiThread([&] {
            ranOn = std::this_thread::get_id();
            pModalSeen = QApplication::activeModalWidget();
        });
        nAnswer = MessageBoxOnGuiThread(CString("Page 3 cannot be read. Go on?"), CString("Quavermill"),
                                                         MB_YESNO);
        return true;
    });
    ModalBoxDriver box(QMessageBox::Yes);
    EXPECT_TRUE(dialog.Run());
    EXPECT_EQ(ranOn, guiThread);
    EXPECT_EQ(nAnswer, IDYES);
    ASSERT_TRUE(box.m_bShown);
    EXPECT_EQ(box.m_strText, "Page 3 cannot be read. Go on?");
    // The box stands over the progress dialog, the modal window of the job.
    ASSERT_NE(pModalSeen, nullptr);
    EXPECT_EQ(box.m_pParent, pModalSeen);
}

TEST_F(GuiThreadTest, OnTheGuiThreadBothRunAtOnce)
{
    // A window-less task runs on the GUI thread: waiting there for a posted
    // request would never end.
    bool bRan = false;
    RunOnGuiThread([&] { bRan = true; });
    EXPECT_TRUE(bRan);
    ModalBoxDriver box(QMessageBox::Cancel);
    EXPECT_EQ(MessageBoxOnGuiThread(CString("Stop?"), CString("Quavermill"), MB_OKCANCEL), IDCANCEL);
    EXPECT_TRUE(box.m_bShown);
}
