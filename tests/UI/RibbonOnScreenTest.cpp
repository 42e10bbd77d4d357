// The ribbon as a real X window: the test program runs itself again under a
// virtual X server (xvfb-run) and there shows a main window with the ribbon
// filled as the main window fills it, takes screenshots of the screen, wide
// and narrow, and keeps them as test artefacts.
#include "UI/BlueTabBar.h"

#include "BackgroundWait.h"
#include "Ids/CommandIds.h"
#include "Ids/ToolIds.h"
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
        {RIBBON_INPUT_OUTPUT,
         {ID_FILE_OPEN, ID_FILE_SAVE, ID_SCAN, ID_RECOGNITION, ID_PAGE_SETUP, ID_PRINT_PREVIEW, ID_FILE_PRINT, -1,
          ID_FILE_NEW, ID_PREV_PAGE, ID_NEXT_PAGE, -1, ID_EXPORT_MUSICXML, ID_EXPORT_AUDIO, -1}},
        {RIBBON_NOTE_EDITOR,
         {ID_FILE_OPEN, ID_FILE_SAVE, ID_PAGE_SETUP, -1, ID_MODE_PROPERTIES, ID_MODE_SELECT, ID_PLAYBACK_CONSOLE,
          ID_MINI_CONSOLE, ID_MODE_INSERT, ID_MODE_DELETE_BY_GROUP, ID_TRANSPOSE, ID_VOICE_VISIBILITY, ID_VOICE_COLOUR,
          ID_HIDDEN_SYMBOLS, ID_TOOL_TEXT, ID_TOOL_LYRIC, -1, ID_TOOL_GUITAR_CHORD, ID_EDIT_UNDO, ID_EDIT_REDO,
          ID_ZOOM_TOOL, ID_MODE_HAND,
          ID_PREV_PAGE, ID_NEXT_PAGE, -1}},
        {RIBBON_TOOLS,
         {ID_FILE_OPEN, ID_FILE_SAVE, ID_PAGE_SETUP, -1, ID_MODE_PROPERTIES, ID_MODE_SELECT, ID_PLAYBACK_CONSOLE,
          ID_MINI_CONSOLE, ID_SCORE_STRUCTURE, ID_SYSTEM_MANAGER, ID_TRANSPOSE, ID_VOICE_VISIBILITY, ID_VOICE_COLOUR,
          ID_HIDDEN_SYMBOLS, ID_UNIFY_SIGNATURES, ID_AUTO_SPACING, ID_AUTO_BEAMING, ID_EDIT_UNDO, ID_EDIT_REDO,
          ID_ZOOM_TOOL, ID_PREV_PAGE, ID_NEXT_PAGE, -1}},
        {RIBBON_PLAYBACK,
         {ID_FILE_OPEN, ID_FILE_SAVE, -1, ID_MODE_PROPERTIES, ID_MODE_SELECT, ID_KARAOKE_VIEW, ID_PLAYBACK_CONSOLE,
          ID_MINI_CONSOLE, ID_PROGRAM_CHANGE, ID_AUTOMATIC_DRUM_TRACK, -1, ID_PIANO_ROLL, ID_MIDI_OVERVIEW,
          ID_EVENT_LIST, ID_ZOOM_TOOL, ID_EDIT_UNDO, ID_EDIT_REDO, ID_PREV_PAGE, ID_NEXT_PAGE, ID_VST_EDITOR, -1}},
        {RIBBON_IMAGE_EDITOR,
         {ID_FILE_OPEN, ID_FILE_SAVE, ID_SCAN, ID_RECOGNITION, -1, ID_ZOOM_TOOL, ID_FILE_PRINT, ID_PREV_PAGE,
          ID_NEXT_PAGE, ID_ROTATE_LEFT, ID_ROTATE_RIGHT, -1, ID_IMAGE_TOOL_SELECTION, ID_CROP, ID_IMAGE_TOOL_DESKEW,
          ID_INVERT, ID_DELETE_PAGE, ID_IMAGE_TOOL_BRUSH, ID_IMAGE_TOOL_LINE, ID_LINE_WIDTH, ID_PEN_TOGGLE,
          ID_CONVERT_TO_BW, ID_EDIT_UNDO, ID_EDIT_REDO, -1}},
        {RIBBON_PRINT_PREVIEW, {ID_FILE_PRINT, ID_ZOOM_TOOL, ID_PAGE_SETUP, ID_MAIN_VIEW}},
    };
    for (const auto& [page, commands] : pages) {
        for (const int command : commands) {
            if (command == -1)
                ribbon.AddSeparator(page);
            else if (command == ID_EDIT_UNDO)
                ribbon.AddButtonGroup(page, {{ID_EDIT_UNDO, kRibbonUndoButton}, {ID_UNDO_LIST, kRibbonUndoListButton}});
            else if (command == ID_EDIT_REDO)
                ribbon.AddButtonGroup(page, {{ID_EDIT_REDO, kRibbonUndoButton}, {ID_REDO_LIST, kRibbonUndoListButton}});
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
