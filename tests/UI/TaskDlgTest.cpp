// The task window: its information line names the shortcut that opens it,
// hovering a task button describes the task, and closing it from outside
// leaves no open window behind.
#include "ScoreWindowKit.h"

#include "UI/TaskDlg.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QEnterEvent>
#include <QtGui/QImage>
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
    const QImage shot = dialog.GetSafeHwnd()->grab().toImage();
    shot.save(strFolder + "/TaskDlg.png");

    // The title bar shows its pictures: light strokes of the logo below the
    // logo's white rule, and the close button drawn by its picture, not text.
    auto* pLogo = dialog.GetSafeHwnd()->findChild<QWidget*>("titleBarWidget");
    ASSERT_NE(pLogo, nullptr);
    const QRect logoArea(pLogo->mapTo(dialog.GetSafeHwnd(), QPoint(0, 6)), QSize(pLogo->width(), pLogo->height() - 6));
    int nLightPixels = 0;
    for (int y = logoArea.top(); y <= logoArea.bottom(); ++y)
        for (int x = logoArea.left(); x <= logoArea.right(); ++x)
            nLightPixels += qGray(shot.pixel(x, y)) > 200 ? 1 : 0;
    EXPECT_GT(nLightPixels, 200);
    EXPECT_TRUE(dialog.GetSafeHwnd()->findChild<QToolButton*>("btnClose")->text().isEmpty());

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
