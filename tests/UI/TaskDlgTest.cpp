// The task window: its information line names the shortcut that opens it,
// hovering a task button describes the task, and closing it from outside
// leaves no open window behind.
#include "ScoreWindowKit.h"

#include "UI/TaskDlg.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QEnterEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

namespace qv {
namespace {

using qv::testing::ScoreWindowScene;

TEST(TaskDlg, HoverDescribesTheTaskAndLeavingShowsTheShortcutAgain)
{
    ScoreWindowScene scene;
    CTaskDlg dialog;
    ASSERT_TRUE(dialog.Create(CTaskDlg::IDD));
    dialog.GetSafeHwnd()->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(CTaskDlg::GetOpenTaskWindow(), &dialog);
    EXPECT_EQ(dialog.GetSafeHwnd()->windowTitle(), QString("Quavermill Task Window"));
    auto* pInfo = dialog.GetSafeHwnd()->findChild<QLabel*>("labelInfo");
    EXPECT_EQ(pInfo->text(), QString("Open at any time with Ctrl+Shift+T"));
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    dialog.GetSafeHwnd()->grab().save(strFolder + "/TaskDlg.png");

    auto* pScan = dialog.GetSafeHwnd()->findChild<QToolButton*>("btnScanMusic");
    QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(5, 5), QPointF(-1, -1));
    QCoreApplication::sendEvent(pScan, &enter);
    EXPECT_EQ(pInfo->text(), QString("Scan Score"));
    auto* pNew = dialog.GetSafeHwnd()->findChild<QToolButton*>("btnNewScore");
    QCoreApplication::sendEvent(pNew, &enter);
    EXPECT_EQ(pInfo->text(), QString("New Score"));
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(5, 5));
    QCoreApplication::sendEvent(pNew, &leave);
    EXPECT_EQ(pInfo->text(), QString("Open at any time with Ctrl+Shift+T"));

    CTaskDlg::CloseTaskWindow();
    EXPECT_EQ(CTaskDlg::GetOpenTaskWindow(), nullptr);
    EXPECT_FALSE(dialog.GetSafeHwnd() != nullptr && dialog.GetSafeHwnd()->isVisible());
    CTaskDlg::CloseTaskWindow(); // nothing open: nothing happens
}

} // namespace
} // namespace qv
