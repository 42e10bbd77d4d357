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

#include "Mac/MacMFC/Resources/ResourceMaps.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QWindow>

namespace qv {
namespace {

// The folder is found from the program's own location, so the test and the copy of itself it
// starts work out the same path, and the parent can look for files the child wrote. The folder is
// made first because saving a picture creates no folders.
QString RibbonArtefactPath(const char* pszName)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    return strFolder + "/RibbonOnScreen." + pszName + ".png";
}

// Runs the event loop for the full time, whatever happens. The short sleep keeps the loop from
// using a whole processor while no events are waiting.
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
    // The order within a list is the order of the buttons in the row. Only commands stand here, so
    // the undo and redo lists have no entry of their own; the loop below adds them beside Undo and
    // Redo.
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
            // Undo and Redo each become a group of two buttons, the command and its list. This is
            // how ID_UNDO_LIST gets onto the Tools page, where the German picture test looks for
            // it.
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

// Runs in the process that has a real X screen. One window serves both screenshots: shown at 1600
// pixels, then shrunk to 700, so the narrow part also tests that the scroll buttons appear on a
// resize.
void ShowRibbonOnThisScreen()
{
    // The palette belongs to the whole application and would reach later tests. The inner block
    // destroys the window before the palette is put back, and the theme outlives the window.
    const QPalette savedPalette = QApplication::palette();
    const auto pTheme = CreateApplicationTheme();
    {
        QMainWindow window;
        window.setWindowTitle("Ribbon");
        // The window owns the ribbon as its parent and deletes it, so there is no delete here.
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
        // An exposed window of the right width may still have layout and painting to do, and the
        // screenshot takes whatever is on the screen at that moment.
        WaitForRibbonEvents(800);
        // A child of a window not yet shown also counts as not visible, so this check says
        // something only after the wait above.
        EXPECT_FALSE(pPage->GetRightButton()->isVisible()) << "the Note Editor row fits 1600 pixels";
        // Window 0 means the whole screen, so this captures what the X server shows rather than a
        // fresh painting of the widget. The rectangle is in screen coordinates and meets the
        // ribbon only because the window was placed at 0, 0.
        const QPixmap wide = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1600, 200);
        EXPECT_TRUE(wide.save(RibbonArtefactPath("Wide")));

        window.setGeometry(0, 0, 700, 200);
        test::RunEventsUntil(
            [pPage] { return pPage->GetLeftButton()->isVisible() && pPage->GetRightButton()->isVisible(); });
        WaitForRibbonEvents(800);
        // The result of the wait above is not used, so these two lines are what reports a missing
        // scroll button.
        EXPECT_TRUE(pPage->GetLeftButton()->isVisible());
        EXPECT_TRUE(pPage->GetRightButton()->isVisible());
        // QRect::right() is the last pixel column inside the rectangle, x + width - 1. On a page
        // 700 pixels wide the two checks together accept 681 to 699.
        EXPECT_LT(pPage->GetRightButton()->geometry().right(), pPage->width()) << "inside the page";
        EXPECT_GT(pPage->GetRightButton()->geometry().right(), pPage->width() - 20) << "at its right end";
        // The buttons touch without gap or overlap: a left button covering columns 640 to 659
        // needs the right one to start at 660.
        EXPECT_EQ(pPage->GetLeftButton()->geometry().right() + 1, pPage->GetRightButton()->x());
        const QPixmap narrow = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 700, 200);
        EXPECT_TRUE(narrow.save(RibbonArtefactPath("Narrow")));
        // The screenshot shows the ribbon's blue strip above the tabs' pages.
        const QImage image = wide.toImage();
        // The point lies halfway across the 1600 pixels and six rows below the top. QColor::name()
        // gives lower-case digits, so the expected text must be lower case too.
        EXPECT_EQ(image.pixelColor(800, 6).name(), "#0b74c3");
    }
    QApplication::setPalette(savedPalette);
}

// The ribbon button of a command on a page, or null.
CQVToolBtn* FindRibbonButton(CBlueTabBar& ribbon, int nPage, int nCommand)
{
    // Commands such as ID_FILE_OPEN stand on several pages, hence the search within one page.
    // Buttons of a page that is not in front are not visible, so the caller must first show the
    // window and select the page.
    for (CQVToolBtn* pButton : ribbon.GetPage(nPage)->findChildren<CQVToolBtn*>()) {
        if (pButton->GetCommandId() == nCommand && pButton->isVisible())
            return pButton;
    }
    return nullptr;
}

// A resource picture painted as a button of the size paints it on the page.
QImage ResourcePicture(const QString& strPath, QSize size, QColor background)
{
    // Images of different formats do not compare equal, so this must be the format the test
    // converts the grabbed button to.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    // Normal mode serves the grey pictures as well: their look comes from the _grey file, and Qt's
    // disabled mode would alter it again.
    QIcon(strPath).paint(&painter, QRect(QPoint(0, 0), size), Qt::AlignLeft, QIcon::Normal, QIcon::Off);
    return image;
}

// The labels are drawn into the pictures, so a German interface shows the
// German pictures, and the English one where a picture has no German version
// (the undo list's arrow carries no label); the German ribbon is kept as artefacts.
TEST(RibbonOnScreen, InGermanTheButtonsShowTheGermanPictures)
{
    const QPalette savedPalette = QApplication::palette();
    const auto pTheme = CreateApplicationTheme();
    struct Case {
        const char* language;
        int page;
        int command;
        const char* picture;
    };
    // The paths stop before _color.svg or _grey.svg, which is added once the button's state is
    // known.
    const Case cases[] = {
        {"ger", RIBBON_INPUT_OUTPUT, ID_FILE_OPEN, ":/icons/ger/toolbars/input_output/Open"},
        {"ger", RIBBON_TOOLS, ID_UNIFY_SIGNATURES, ":/icons/ger/toolbars/tools/Unify Key Time"},
        {"ger", RIBBON_IMAGE_EDITOR, ID_CROP, ":/icons/ger/toolbars/image_editor/Crop Region"},
        {"ger", RIBBON_TOOLS, ID_UNDO_LIST, ":/icons/toolbars/tools/NarrowButton"},
        {"eng", RIBBON_INPUT_OUTPUT, ID_FILE_OPEN, ":/icons/toolbars/input_output/Open"},
        {"eng", RIBBON_TOOLS, ID_UNIFY_SIGNATURES, ":/icons/toolbars/tools/Unify Key Time"},
    };
    // The undo list case proves the fall back to the common picture only while no German one
    // exists.
    ASSERT_FALSE(QFile::exists(":/icons/ger/toolbars/tools/NarrowButton_color.svg"));
    ASSERT_FALSE(QFile::exists(":/icons/ger/toolbars/tools/NarrowButton_grey.svg"));
    for (const char* language : {"ger", "eng"}) {
        // The language is set before the window is built, and each language gets a new ribbon, so
        // no button is carried over from the other one.
        SetIconLanguage(language);
        QMainWindow window;
        auto* pRibbon = new CBlueTabBar(&window);
        window.addToolBar(Qt::TopToolBarArea, pRibbon);
        FillRibbonPages(*pRibbon);
        window.setCentralWidget(new QWidget);
        window.resize(1600, 160);
        window.show();
        for (const int page : {RIBBON_INPUT_OUTPUT, RIBBON_TOOLS, RIBBON_IMAGE_EDITOR}) {
            pRibbon->SetCurrentPage(page);
            QApplication::processEvents();
            for (const Case& c : cases) {
                // One side is made a std::string because comparing two char pointers would compare
                // addresses, not the text.
                if (c.page != page || std::string(c.language) != language)
                    continue;
                CQVToolBtn* pButton = FindRibbonButton(*pRibbon, page, c.command);
                ASSERT_NE(pButton, nullptr) << c.picture;
                // A command another test left without an enabled action shows its grey picture.
                const QString picture = c.picture + QString(pButton->isEnabled() ? "_color.svg" : "_grey.svg");
                const QImage shown = pButton->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
                // The button's corner pixel stands for its background, so transparent parts of the
                // picture blend with the same colour on both sides of an exact pixel comparison.
                EXPECT_EQ(shown, ResourcePicture(picture, shown.size(), shown.pixelColor(0, 0))) << language << " "
                                                                                                 << picture.toStdString();
            }
            if (std::string(language) == "ger") {
                const char* names[] = {"GermanInputOutput", "GermanTools", "GermanImageEditor"};
                const int index = page == RIBBON_INPUT_OUTPUT ? 0 : page == RIBBON_TOOLS ? 1 : 2;
                EXPECT_TRUE(window.grab().save(RibbonArtefactPath(names[index])));
            }
        }
    }
    SetIconLanguage(std::string());
    QApplication::setPalette(savedPalette);
}

// The test plays two roles. On another platform it starts this program again under xvfb-run with
// the xcb platform; that copy runs the same test, takes the first branch and returns, which ends
// the recursion.
TEST(RibbonOnScreen, ScreenshotUnderVirtualX)
{
    if (QGuiApplication::platformName() == "xcb") {
        ShowRibbonOnThisScreen();
        return;
    }
    const QString xvfbRun = QStandardPaths::findExecutable("xvfb-run");
    ASSERT_FALSE(xvfbRun.isEmpty()) << "xvfb-run is installed by set-up";
    // Screenshots left from an earlier run would satisfy the check at the end, so they go first.
    for (const char* name : {"Wide", "Narrow"})
        QFile::remove(RibbonArtefactPath(name));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    child.setProcessEnvironment(environment);
    // The child's own test messages appear in this program's output; otherwise a failure there
    // would show only as an exit code.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // With -a xvfb-run picks a free display number, so parallel runs do not collide. The screen
    // must be at least as large as the 1600 by 200 area grabbed. The filter names this very test
    // and must follow if it is renamed.
    child.start(xvfbRun, {"-a", "-s", "-screen 0 1600x400x24", QCoreApplication::applicationFilePath(),
                          "--gtest_filter=RibbonOnScreen.ScreenshotUnderVirtualX", "--gtest_color=no"});
    // False after two minutes, and also when the program could not be started.
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    // A filter that matches nothing can still end with exit code 0, so only the new files prove
    // that the child took its screenshots.
    for (const char* name : {"Wide", "Narrow"})
        EXPECT_TRUE(QFile::exists(RibbonArtefactPath(name))) << name;
}

} // namespace
} // namespace qv
