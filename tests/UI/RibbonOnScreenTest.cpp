// The ribbon as a real X window: the test program runs itself again under a
// virtual X server (xvfb-run) and there shows a main window with the ribbon
// filled as the main window fills it, takes screenshots of the screen, wide
// and narrow, and keeps them as test artefacts.
#include "UI/BlueTabBar.h"

#include "BackgroundWait.h"
#include "UI/QVToolBtn.h"
#include "UI/Theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QWindow>

namespace qv {
namespace {

QString RibbonArtefactPath(const char* pszName)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    return strFolder + "/RibbonOnScreen." + pszName + ".png";
}

void WaitForRibbonEvents(int nMilliseconds)
{
    const QDeadlineTimer deadline(nMilliseconds);
    while (!deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// The pages as the main window fills them (without the mini-console strips).
// -1 stands for a separator.
void FillRibbonPages(CBlueTabBar& ribbon)
{
    const std::pair<int, std::vector<int>> pages[] = {
        {RIBBON_INPUT_OUTPUT, {57601, 57603, 32867, 32863, 32818, 34109, 57607, -1, 57600, 32807, 32808, -1, 32925,
                               64719, -1}},
        {RIBBON_NOTE_EDITOR, {57601, 57603, 32818, -1, 33186, 32855, 32872, 32935, 32834, 32836, 32851, 33189, 32839,
                              33159, 16529, 16530, -1, 16531, 57643, 57644, 375, 33207, 32807, 32808, -1}},
        {RIBBON_TOOLS, {57601, 57603, 32818, -1, 33186, 32855, 32872, 32935, 32820, 32819, 32851, 33189, 32839, 33159,
                        32853, 63505, 63506, 57643, 57644, 375, 32807, 32808, -1}},
        {RIBBON_PLAYBACK, {57601, 57603, -1, 33186, 32855, 33134, 32872, 32935, 22464, 33174, -1, 33131, 33133, 33132,
                           375, 57643, 57644, 32807, 32808, 32809, -1}},
        {RIBBON_IMAGE_EDITOR, {57601, 57603, 32867, 32863, -1, 375, 57607, 32807, 32808, 142, 143, -1, 371, 32805, 374,
                               32771, 365, 373, 372, 33194, 33173, 34107, 57643, 57644, -1}},
        {RIBBON_PRINT_PREVIEW, {57607, 375, 32818, 33199}},
    };
    for (const auto& [page, commands] : pages) {
        for (const int command : commands) {
            if (command == -1)
                ribbon.AddSeparator(page);
            else if (command == 57643)
                ribbon.AddButtonGroup(page, {{57643, kRibbonUndoButton}, {34110, kRibbonUndoListButton}});
            else if (command == 57644)
                ribbon.AddButtonGroup(page, {{57644, kRibbonUndoButton}, {34111, kRibbonUndoListButton}});
            else
                ribbon.AddButton(page, command, &kRibbonButton);
        }
        ribbon.AddStretch(page);
    }
}

void ShowRibbonOnThisScreen()
{
    const QPalette savedPalette = QApplication::palette();
    const auto pTheme = CreateApplicationTheme();
    {
        QMainWindow window;
        window.setWindowTitle("Ribbon");
        auto* pRibbon = new CBlueTabBar(&window);
        window.addToolBar(Qt::TopToolBarArea, pRibbon);
        FillRibbonPages(*pRibbon);
        window.setCentralWidget(new QWidget);
        pRibbon->SetCurrentPage(RIBBON_NOTE_EDITOR);
        pRibbon->ShowPage(RIBBON_PRINT_PREVIEW, false);
        window.setGeometry(0, 0, 1600, 200);
        window.show();
        auto* pPage = static_cast<detail::QVQtBluePageWidget*>(pRibbon->GetPage(RIBBON_NOTE_EDITOR));
        // The X server shows and sizes the window in its own time, on a busy
        // machine later than the settling wait.
        test::RunEventsUntil([&] { return window.windowHandle()->isExposed() && pPage->width() > 700; });
        WaitForRibbonEvents(800);
        EXPECT_FALSE(pPage->GetRightButton()->isVisible()) << "the Note Editor row fits 1600 pixels";
        const QPixmap wide = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1600, 200);
        EXPECT_TRUE(wide.save(RibbonArtefactPath("Wide")));

        window.setGeometry(0, 0, 700, 200);
        test::RunEventsUntil(
            [pPage] { return pPage->GetLeftButton()->isVisible() && pPage->GetRightButton()->isVisible(); });
        WaitForRibbonEvents(800);
        EXPECT_TRUE(pPage->GetLeftButton()->isVisible());
        EXPECT_TRUE(pPage->GetRightButton()->isVisible());
        EXPECT_LT(pPage->GetRightButton()->geometry().right(), pPage->width()) << "inside the page";
        EXPECT_GT(pPage->GetRightButton()->geometry().right(), pPage->width() - 20) << "at its right end";
        EXPECT_EQ(pPage->GetLeftButton()->geometry().right() + 1, pPage->GetRightButton()->x());
        const QPixmap narrow = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 700, 200);
        EXPECT_TRUE(narrow.save(RibbonArtefactPath("Narrow")));
        // The screenshot shows the ribbon's blue strip above the tabs' pages.
        const QImage image = wide.toImage();
        EXPECT_EQ(image.pixelColor(800, 6).name(), "#0b74c3");
    }
    QApplication::setPalette(savedPalette);
}

TEST(RibbonOnScreen, ScreenshotUnderVirtualX)
{
    if (QGuiApplication::platformName() == "xcb") {
        ShowRibbonOnThisScreen();
        return;
    }
    const QString xvfbRun = QStandardPaths::findExecutable("xvfb-run");
    ASSERT_FALSE(xvfbRun.isEmpty()) << "xvfb-run is installed by set-up";
    for (const char* name : {"Wide", "Narrow"})
        QFile::remove(RibbonArtefactPath(name));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(xvfbRun, {"-a", "-s", "-screen 0 1600x400x24", QCoreApplication::applicationFilePath(),
                          "--gtest_filter=RibbonOnScreen.ScreenshotUnderVirtualX", "--gtest_color=no"});
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    for (const char* name : {"Wide", "Narrow"})
        EXPECT_TRUE(QFile::exists(RibbonArtefactPath(name))) << name;
}

} // namespace
} // namespace qv
